#include "importer/ServicoImportador.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "importer/ui/UAlertaPedido.h"
#include "importer/ui/uPrincipal.h"
#include "importer/VerificacaoImportador.h"
#include "shared/dbDMConexao.h"
#include "shared/LinhaComando.h"
#include "shared/ui/ApresentadorJanelas.h"
#include "shared/ui/uCadastroClienteUtilOffline.h"

#include <cstdio>
#include <memory>
#include <QApplication>

namespace {
const QString NomePrograma = QStringLiteral("VareloImportadorAPI");

// The modes without a window: no widget application is made, so they run where there is no
// display at all (over SSH, under systemd).
int semJanela(const TLinhaComando& linha) {
    if (const int comum = linha.RespondeComum(); comum >= 0)
        return comum;
    switch (linha.Modo()) {
    case TLinhaComando::TModo::Verifica: {
        const int resultado = importador::VerificaImportador(stdout);
        importador::LiberaDM();
        return resultado;
    }
    case TLinhaComando::TModo::Servico: {
        importador::TApresentadorDiario diario;
        InstalaApresentador(&diario);
        importador::TServicoImportador servico;
        importador::InstalaSinaisParada(servico);
        const int resultado = servico.Executa();
        InstalaApresentador(nullptr);
        LiberaDMConexao();
        importador::LiberaDM();
        return resultado;
    }
    default:
        return 2; // every other mode was answered above
    }
}

int comJanela(QApplication& app) {
    QApplication::setQuitOnLastWindowClosed(false);

    TApresentadorJanelas apresentador; // alerts and the loading window from now on

    importador::TFAlertaPedido aviso;
    importador::TFPrincipal principal(&aviso);
    principal.ImportaPedidos = [](importador::IVisaoImportador& v) {
        importador::ImportaPedidos(v);
    };
    QObject::connect(
        &principal, &importador::TFPrincipal::ProgramaEncerrado, &app,
        [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // The offline client forms work on the data module's connection; created hidden.
    importador::CriaDM();
    if (importador::DM1())
        CriaFormulariosOffline(importador::DM1()->ZConnection1);
    principal.show();
    const int resultado = QApplication::exec();
    // Forms first (they use the data module's connection), then the connections, while the
    // SQL drivers are still loaded.
    LiberaFormulariosOffline();
    LiberaDMConexao();
    importador::LiberaDM();
    return resultado;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(NomePrograma);
    TLinhaComando linha(true);
    // Decided before any application object exists: only the window needs a display.
    linha.Analisa(ArgumentosDe(argc, argv), true);
    if (linha.SemJanela()) {
        LigaConsoleDoPai();
        QCoreApplication app(argc, argv);
        return semJanela(linha);
    }
    QApplication app(argc, argv);
    // What the toolkit did not take (-platform, -style...) must be ours, or it is a mistake.
    linha.Analisa(QCoreApplication::arguments(), false);
    if (linha.SemJanela()) {
        LigaConsoleDoPai();
        return semJanela(linha);
    }
    return comJanela(app);
}
