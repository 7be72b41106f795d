// One import pass or one export run against the arquivo.ini of a folder, without windows, for
// the fault runs: they start this program, kill it at random moments and start it again.
//   falhas_executor importa PASTA    one import pass
//   falhas_executor exporta PASTA    one export run
// Alerts go to the standard error stream (no presenter is installed). Exit code 0: the pass or
// run ended without error; 1: it ended in error; 2: no database connection; 3: bad arguments.
#include "dto/Erro.h"
#include "exporter/ConexaoExportador.h"
#include "exporter/IVisaoExportador.h"
#include "exporter/uDM1.h"
#include "exporter/uFuncoesExportador.h"
#include "importer/ConexaoImportador.h"
#include "importer/IVisaoImportador.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "shared/ArquivoIni.h"
#include "shared/Caminhos.h"
#include "shared/ClienteHttp.h"
#include "shared/dbDMConexao.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>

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
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 ||
        (args.at(1) != QLatin1String("importa") && args.at(1) != QLatin1String("exporta"))) {
        std::fprintf(stderr, "uso: falhas_executor importa|exporta PASTA\n");
        return 3;
    }
    const bool importacao = args.at(1) == QLatin1String("importa");
    // The configuration and the log live beside the executable: point it into the folder.
    DefineCaminhoExecutavel(QDir(args.at(2))
                                .filePath(importacao ? QStringLiteral("VareloImportadorAPI")
                                                     : QStringLiteral("VareloExportadorApi")));
    return importacao ? importa() : exporta();
}
