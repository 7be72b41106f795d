#pragma once

#include "dto/Dto.Versao.h"
#include "dto/Pkg.Json.DTO.h"

#include <memory>
#include <QString>
#include <QStringList>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class QSqlRecord;

namespace exportador {

// One change-log query: a master table (alias, key) with its change log, fully joined so that
// deletions (no master row) and, for a version below 0, rows never changed both come back.
// Its text is TextoConsulta's.
struct TConsultaAlteracoes {
    const char* Tabela = nullptr;      // "cliente c", or the source of the joins
    const char* Chave = nullptr;       // "c.codcliente"
    const char* Log = nullptr;         // "offline_cliente"
    const char* Juncoes = "";          // before the change log's join
    const char* Condicoes = "";        // ANDed after the two common ones
    const char* Colunas = nullptr;     // master columns, as selected
    const char* Agrupamento = nullptr; // the same columns without expressions; null: Colunas
};

// What the work does with a table beyond filling its records from the columns.
enum class TTratamento {
    Nenhum,
    // The configuration sets the run's picture switch: off before the query (a table without a
    // row leaves it off), then as its row says.
    ChaveDasImagens,
    // A product's record gets the picture its column "imagem" names, when the switch is on.
    FotoDoProduto,
};

// An exported table: its query, its list and endpoint, its version, and what differs between
// the tables that TExportador::Exporta sends. A run sends them in the order of
// TabelasExportadas(). The query's columns fill the fields of the list's items by JSON key,
// without regard to case; every column must fill one, but for those named in ColunasSemCampo.
struct TTabelaExportada {
    const char* Nome = nullptr;     // the procedure ("ExportaCliente"), the function of its log
    const char* Legenda = nullptr;  // the progress caption; null: no progress
    TConsultaAlteracoes Alteracoes; // the change-log query; without its Tabela, Consulta
    const char* Consulta = nullptr; // a query without change log, read whole on every run
    std::unique_ptr<TJsonDTO> (*CriaLista)() = nullptr;
    const char* Caminho = nullptr;      // the service's endpoint: "/atualizacliente"
    const char* ColunaVersao = nullptr; // QVersao's column; null: no version, sent on every run
    qint32 TVersao::*CampoVersao = nullptr;
    bool LoteUnico = false; // every row in one request, sent even when there is none
    TTratamento Tratamento = TTratamento::Nenhum;
    // Space-separated, in lower case: the query's columns that fill no field (its Tratamento
    // reads them), and the fields that no column fills (its Tratamento fills them, or the
    // service has them at their defaults). Those every table shares are in NomesSemPar.
    const char* ColunasSemCampo = "";
    const char* CamposSemColuna = "";
};

// The exported tables, in the order of a run (the emitter goes before them, on its own).
std::span<const TTabelaExportada> TabelasExportadas();
// The entry of a procedure ("ExportaCliente"); raises EErro when there is none.
const TTabelaExportada& TabelaExportada(std::string_view nome);
// An entry's place in TabelasExportadas(); raises EErro for one that is not there.
std::size_t IndiceTabela(const TTabelaExportada& tabela);

// The SQL of an entry's query: its change-log query, which takes the parameter "versao" (0 or
// more: the rows changed after that version; -1 or less: every row), or its Consulta.
QString TextoConsulta(const TTabelaExportada& tabela);
// The last column of every change-log query: its number of rows, on each row. Its name, and
// the column as it stands in the queries' text.
extern const QString ColunaTotal;
extern const QString ColunaTotalAlteracoes;

// The emitter is sent on its own before the tables, but its version moves like theirs.
inline constexpr const char* LogEmitente = "offline_emitente";
inline constexpr const char* ColunaVersaoEmitente = "versao_emitente";
// The local versions, one row: for the emitter and each entry with a version, the last
// number of its change log (0 while it is empty), in the column named by ColunaVersaoEmitente
// or the entry's ColunaVersao.
QString TextoVersoes();

// The fields every list item may have that the exporter fills itself: the emitter's document
// (the token) on every record, the local version on the records of a versioned table.
inline constexpr const char* CampoEmitente = "cnpjcpf_emitente";
inline constexpr const char* CampoVersao = "versao";

// The names of a table's query and records that have no partner on the other side, in lower
// case: its own (ColunasSemCampo, CamposSemColuna) and those of every table like it (the row
// count of a change-log query; the emitter's document and the version).
struct TNomesSemPar {
    QStringList Colunas;
    QStringList Campos;
};
TNomesSemPar NomesSemPar(const TTabelaExportada& tabela);

// The fields of a list item that the columns of `linha` fill, by column. A column that fills
// no field, unless NomesSemPar names it, raises EErro naming the table and the column: a
// value that would never reach the service.
std::vector<std::pair<int, const TCampo*>>
CamposDasColunas(const TTabelaExportada& tabela, const QSqlRecord& linha, const TDescritor& item);

} // namespace exportador
