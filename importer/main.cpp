#include "importer/CicloImportador.h"
#include "importer/ServicoImportador.h"
#include "importer/UDM1.h"
#include "importer/ui/UAlertaPedido.h"
#include "importer/ui/uPrincipal.h"
#include "importer/VerificacaoImportador.h"
#include "shared/Conexao.h"
#include "shared/LinhaComando.h"
#include "shared/SinaisDeEncerramento.h"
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
    QObject::connect(
        &principal, &importador::TFPrincipal::ProgramaEncerrado, &app,
        [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // The end of the session takes the road of "Sair": the order in hand is stored and
    // confirmed whole, or left for the next run. On Linux the session sends SIGTERM; on
    // Windows, log-off and shutdown reach Qt as window messages, and it says aboutToQuit while
    // the system still waits for the program (it ends the process once that returns).
    TSinaisDeEncerramento sinais([&principal] { principal.Sair1Click(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &principal,
                     [&principal] { principal.EncerraTrabalho(); });
    // The offline client forms, created hidden, work on a connection of the window thread (the
    // cycle's connection belongs to the cycle's thread), made once the cycle has connected.
    // What connects them lives in an object of its own, gone before they are: a connection the
    // cycle tells of late finds nobody to call.
    TConexao formularios(QStringLiteral("importador.Formularios"));
    CriaFormulariosOffline(formularios);
    auto aoConectar = std::make_unique<QObject>();
    QObject::connect(&principal.Ciclo(), &importador::TCicloImportador::Conectado, aoConectar.get(),
                     [&formularios](bool conectou) {
                         if (conectou)
                             ConectaFormulariosOffline(formularios);
                     });
    principal.show();
    const int resultado = QApplication::exec();
    // The end, in order: the cycle and its thread first (what it still tells arrives while it
    // is waited for), then what its signals reach, then the windows (as the scope ends).
    principal.EncerraTrabalho();
    aoConectar.reset();
    LiberaFormulariosOffline();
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
