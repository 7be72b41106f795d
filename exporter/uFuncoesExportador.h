#pragma once

#include "dto/Dto.Emitente.h"
#include "dto/Dto.Versao.h"
#include "dto/Pkg.Json.DTO.h"
#include "shared/ClienteHttp.h"

#include <memory>
#include <QString>

class TDataset;
class TEnvioEmSegundoPlano;

namespace exportador {

class IVisaoExportador;
class TDM1;
struct TTabelaExportada;

// Where the time of the batched tables goes, in nanoseconds summed over the tables; the
// benchmark hands one to TExportador::Tempos. The exporter's thread reads and fills the next batch
// while the sending thread writes the last one's JSON and waits for the service, so the parts
// overlap: Espera is the sending time the reading did not hide.
struct TTemposExportacao {
    qint64 Consulta = 0;  // opening the change-log queries (the count included)
    qint64 Leitura = 0;   // fetching the rows
    qint64 Registros = 0; // filling the records (the pictures included)
    qint64 Espera = 0;    // the exporter's thread waiting for the sending thread
    qint64 Envio = 0;     // the sending thread's own work: JSON text and HTTP (its CPU time)
    qint64 Servico = 0;   // the rest of the sending thread's calls: the service answering
    int Lotes = 0;
};

// The exporter's work on one data module, one view and one service: the emitter, the
// progress area, the versions and the export procedures. Every procedure runs on the thread
// that made the data module (the worker's, in the program) and reports a failure by raising
// EErro (after its log entries and alerts), which ends the run; ExportaEmitente alone lets the
// run go on.
class TExportador {
public:
    // `pastaImagens`: the product picture folder; a picture's path is the folder followed by
    // the product's "imagem" as stored.
    TExportador(TDM1& dm, IVisaoExportador& visao, TClienteHttp http, QString pastaImagens);
    ~TExportador();

    // The business itself (its Cnpjcpf is the token of every request); null until loaded.
    std::unique_ptr<TEmitente> Emitente;
    // The service's versions of the current run; null before the first run.
    std::unique_ptr<TVersao> Versoes;

    void CarregaDadosEmitente();

    // One complete export run; its first error ends it (raised to the caller) before the
    // versions are saved, so the next run sends again what this one moved.
    void ExportaTabelas();
    // Asks the service to delete everything it holds for the emitter; a refusal or a failure
    // is only logged.
    void ApagarTabelas();

    // The progress area: "Exportando <texto>" over "0 de <total>" (the bare text over nothing
    // when the total is 0); one record more; everything emptied.
    void IniciaProgresso(const QString& texto, int total);
    void AvancaProgresso();
    void LimpaProgresso();

    void CarregaVersoes();
    void ExportaVersoes();

    void ExportaEmitente();
    // One exported table each (TabelasExportadas), as a run sends it.
    void ExportaConfiguracao();
    void ExportaFormaPagamento();
    void ExportaCliente();
    void ExportaGrupo();
    void ExportaMarca();
    void ExportaCodigoBarra();
    void ExportaProduto();
    void ExportaTabelaPreco();
    void ExportaTabelaPrecoVendedor();
    void ExportaFuncionario();
    void ExportaVendedor();
    void ExportaVinculoProdutoCfop();
    void ExportaHistoricoPedido();

    // The picture switch as the last configuration row read left it (both flags true).
    bool ExportaImagens() const { return FUsarMetodoImagemPasta && FExportarImagem; }

    static constexpr int TamanhoLote = 500;

    // Set by a benchmark to learn where the time goes; null costs nothing.
    TTemposExportacao* Tempos = nullptr;

private:
    // Sends an exported table in batches (the rows changed since the service's version, or
    // every row of a table without one) and raises the service's version of it; a table whose
    // version the service holds already is skipped.
    void Exporta(const TTabelaExportada& tabela);
    // What a table's Tratamento adds to a record once the columns filled it.
    void Trata(const TTabelaExportada& tabela, TObjetoDTO& registro, const TDataset& linha);
    void AdicionaFoto(TObjetoDTO& registro, const TDataset& linha);
    QString Token() const;
    int VersaoLocal(const char* coluna) const;

    TDM1& FDM;
    IVisaoExportador& FVisao;
    TClienteHttp FHttp;
    QString FPastaImagens;
    QString FRotulo1;
    int FPosicao = 0;
    int FMaximo = 0;
    bool FUsarMetodoImagemPasta = false;
    bool FExportarImagem = false;
    // Last, so that it ends (waiting for its call) before the client it uses goes.
    std::unique_ptr<TEnvioEmSegundoPlano> FEnvio;
};

} // namespace exportador
