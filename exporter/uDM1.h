#pragma once

#include "exporter/TabelasExportadas.h"
#include "shared/Conexao.h"
#include "shared/Dataset.h"
#include "shared/ModuloDados.h"

#include <memory>
#include <vector>

namespace exportador {

// The exporter's data module: the main connection and its queries. Each exported table
// (TabelasExportadas) has its query, and QVersao reads the tables' local versions; the entries
// give their text (TextoConsulta, TextoVersoes).
class TDM1 {
public:
    // `nomeConexao`: the connection's name among the process's (two modules need two names).
    explicit TDM1(const QString& nomeConexao = QStringLiteral("exportador.ZConnection1"));

    TConexao ZConnection1;
    TDataset TabEmitente;
    TDataset QVersao;

    // The query of an exported table; raises EErro for an entry that is not in the table.
    TDataset& Consulta(const TTabelaExportada& tabela);

private:
    std::vector<std::unique_ptr<TDataset>> FConsultas; // in the order of TabelasExportadas()
};

// Opens a change-log query for `versao` (closed first).
void AbreAlteracoes(TDataset& consulta, int versao);
// The number of rows of a change-log query just opened, read from its first row (each row
// carries it in its last column, total_alteracoes); 0 when it gave none.
int TotalAlteracoes(const TDataset& consulta);
// The number of rows that a change-log query gives for `versao`, counted by the server, so
// the rows themselves are read one at a time.
int ContaAlteracoes(TConexao& conexao, const TDataset& consulta, int versao);

// The modules of one exporter worker (see TModulosDados).
using TModulosExportador = TModulosDados<TDM1>;

} // namespace exportador
