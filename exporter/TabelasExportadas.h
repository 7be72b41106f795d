#pragma once

#include "dto/Dto.Versao.h"
#include "dto/Pkg.Json.DTO.h"

#include <memory>
#include <QStringList>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class QSqlRecord;
class TDataset;

namespace exportador {

class TExportador;

// One change-log query: a master table (alias, key) with its change log, fully joined so that
// deletions (no master row) and, for a version below 0, rows never changed both come back.
// The data module writes its text (uDM1.cpp).
struct TConsultaAlteracoes {
    const char* Tabela = nullptr;      // "cliente c", or the source of the joins
    const char* Chave = nullptr;       // "c.codcliente"
    const char* Log = nullptr;         // "offline_cliente"
    const char* Juncoes = "";          // before the change log's join
    const char* Condicoes = "";        // ANDed after the two common ones
    const char* Colunas = nullptr;     // master columns, as selected
    const char* Agrupamento = nullptr; // the same columns without expressions; null: Colunas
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
    // Called before the query is opened; null: nothing.
    void (TExportador::*AntesDaConsulta)() = nullptr;
    // Called on each record once the columns filled it, with its row; null: nothing.
    void (TExportador::*AoLerLinha)(TObjetoDTO& registro, const TDataset& linha) = nullptr;
    // Space-separated, in lower case: the query's columns that fill no field (read by
    // AoLerLinha), and the fields that no column fills (AoLerLinha fills them, or the service
    // has them at their defaults). Those every table shares are in NomesSemPar.
    const char* ColunasSemCampo = "";
    const char* CamposSemColuna = "";
};

// The exported tables, in the order of a run (the emitter goes before them, on its own).
std::span<const TTabelaExportada> TabelasExportadas();
// The entry of a procedure ("ExportaCliente"); raises EErro when there is none.
const TTabelaExportada& TabelaExportada(std::string_view nome);
// An entry's place in TabelasExportadas(); raises EErro for one that is not there.
std::size_t IndiceTabela(const TTabelaExportada& tabela);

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
