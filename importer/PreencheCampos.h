#pragma once

#include <QString>
#include <QStringList>

class TDataset;
class TObjetoDTO;
class TDescritor;
struct TCampo;

namespace importador {

// Copies every scalar property of `objeto` into the same-named column of the row that `query`
// is inserting or editing (names compared without regard to case; ColunaDaPropriedade). A
// property named in PropriedadesSemColuna, or without such a column, is passed over, and a
// value the column cannot take is skipped, the column keeping what it had. Objects and lists
// are never copied.
void PreencheCampos(TDataset& query, const TObjetoDTO& objeto);

// The column a property goes to: its name, but for the one spelt differently
// ("CnpjcpfEmitente" goes to "cnpjcpf_emitente").
QString ColunaDaPropriedade(const TCampo& campo);

// The properties of the objects the importer copies into rows (orders, order lines,
// instalments, clients) that no column of their table takes, as their class names them. Every
// other scalar property of those classes has its column.
QStringList PropriedadesSemColuna(const TDescritor& classe);

} // namespace importador
