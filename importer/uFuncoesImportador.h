#pragma once

// The pass's callers also reach what it is made of: the client resolution (GetCodCliente) and
// the reporting of its failures (EsqueceFalhasRegistradas).
#include "importer/FalhasDaPassagem.h"
#include "importer/ResolucaoCliente.h"

#include <QString>

class TClienteHttp;

namespace importador {

class IVisaoImportador;
class TDM1;

// One import pass: fetches the waiting orders, stores each one (order, payment row, lines and
// instalments in one transaction, its client before on its own), confirms its local number to
// the service and updates the window. Only one pass runs per database at a time: a pass that
// finds another at work (any computer) does nothing but say so on the status line. An order
// already stored under its idnuvem with the same order date and time is not stored again,
// only confirmed again. An order that cannot be stored (unreadable, no usable idnuvem, an
// idnuvem a different local order has, a database refusal) stays unconfirmed, to be tried
// again by the next pass, while the others go in. The failures of a pass's orders (and of its
// confirmations) are logged and shown as it ends, one entry per reason naming the orders, each
// order only the first time it fails for that reason in this run of the program; the status
// line counts the orders left waiting with an error. That is no failure of the pass: the cycle
// goes on. The notice and the view's summary (IVisaoImportador::PassagemResumida) count only
// the orders the pass stored. When the program is ending (the view's DeveParar), the waits
// safe to drop (the list, the confirmations) end at once and the pass ends without an error. When
// the pass itself ends early (no list, a list that cannot be read, the connection lost) the error
// is logged and shown, and an EErro carrying the last service answer's text reaches the caller.
void ImportaPedidos(TDM1& dm, IVisaoImportador& visao, const TClienteHttp& http);
// The pass proper, without the lock that keeps a second pass off the same database (each order
// is still stored once: it is looked up again under a lock of its own before it is stored).
void ImportaPedidosSemTrava(TDM1& dm, IVisaoImportador& visao, const TClienteHttp& http);
// The status line of a pass skipped because another importer is at work on the database.
extern const QString MensagemOutraImportacao;
// The same with the service named by arquivo.ini.
void ImportaPedidos(TDM1& dm, IVisaoImportador& visao);

} // namespace importador
