// One import pass or one export run against the arquivo.ini of a folder, without windows, for
// the fault runs: they start this program, kill it at random moments and start it again.
//   falhas_executor importa PASTA    one import pass
//   falhas_executor janela PASTA     the importer with its window (offscreen), started as at
//                                     log-on, its cycle running on its own for eight seconds
//                                     (short waits), then closed as "Sair" closes it
//   falhas_executor exporta PASTA    one export run
// Alerts go to the standard error stream (no presenter is installed). Exit code 0: the pass or
// run ended without error; 1: it ended in error; 2: no database connection; 3: bad arguments.
#include "dto/Erro.h"
#include "exporter/ConexaoExportador.h"
#include "exporter/IVisaoExportador.h"
#include "exporter/uDM1.h"
#include "exporter/uFuncoesExportador.h"
#include "importer/CicloImportador.h"
#include "importer/ConexaoImportador.h"
#include "importer/IVisaoImportador.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/uPrincipal.h"
#include "shared/ArquivoIni.h"
#include "shared/Caminhos.h"
#include "shared/ClienteHttp.h"
#include "shared/dbDMConexao.h"

#include <cstdio>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

struct TVisaoImportador : importador::IVisaoImportador {
    void MostraEmitente(const QString&, const QString&) override {}
    void DefineStatus(const QString&) override {}
    void DefineModo(bool) override {}
    void MostraAviso() override {}
};

struct TVisaoExportador : exportador::IVisaoExportador {
    void MostraEmitente(const QString&, const QString&) override {}
    void MostraProgresso(const QString&, const QString&, int, int, bool) override {}
};

void erro(const QString& texto) {
    std::fprintf(stderr, "erro: %s\n", texto.toUtf8().constData());
}

int importa() {
    importador::TModulosImportador modulos;
    TVisaoImportador visao;
    if (!importador::ConectarBanco(modulos, visao))
        return 2;
    int codigo = 0;
    try {
        importador::ImportaPedidos(*modulos.DM, visao);
    } catch (const std::exception& e) {
        erro(QString::fromUtf8(e.what()));
        codigo = 1;
    }
    return codigo;
}

// The window's cycle as the shop runs it: automatic passes, failures waited out and
// reconnected by itself. Its waits are shortened so that a run sees many of them.
int janela() {
    importador::TProgramaImportador programa(QStringLiteral("VareloImportadorAPI-falhas"), true);
    programa.Ciclo().tmImportaPedidos->setInterval(300);
    programa.Ciclo().Espera = [](int ms) { return qMin(ms, 700); };
    QTimer::singleShot(8000, &programa.Janela(), &importador::TFPrincipal::Sair1Click);
    programa.Inicia();
    return programa.Executa();
}

int exporta() {
    exportador::TModulosExportador modulos;
    if (!modulos.Cria())
        return 2;
    int codigo = 0;
    {
        const TConfiguracaoIni ini = TConfiguracaoIni::Le();
        TVisaoExportador visao;
        exportador::TExportador exportador(*modulos.DM, visao, TClienteHttp::DaConfiguracao(ini),
                                           ini.PastaImagens);
        if (!exportador::ConectarBanco(modulos, visao,
                                       [&] { exportador.CarregaDadosEmitente(); })) {
            codigo = 2;
        } else {
            try {
                exportador.ExportaTabelas();
            } catch (const std::exception& e) {
                erro(QString::fromUtf8(e.what()));
                codigo = 1;
            }
        }
    }
    return codigo;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool comJanela = argc == 3 && QLatin1String(argv[1]) == QLatin1String("janela");
    if (comJanela)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(comJanela ? new QApplication(argc, argv)
                                                    : new QCoreApplication(argc, argv));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || (args.at(1) != QLatin1String("importa") &&
                             args.at(1) != QLatin1String("exporta") && !comJanela)) {
        std::fprintf(stderr, "uso: falhas_executor importa|janela|exporta PASTA\n");
        return 3;
    }
    const bool importacao = args.at(1) != QLatin1String("exporta");
    // The configuration and the log live beside the executable: point it into the folder.
    DefineCaminhoExecutavel(QDir(args.at(2))
                                .filePath(importacao ? QStringLiteral("VareloImportadorAPI")
                                                     : QStringLiteral("VareloExportadorApi")));
    return comJanela ? janela() : importacao ? importa() : exporta();
}
