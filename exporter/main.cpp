#include "exporter/TrabalhoExportador.h"
#include "exporter/uDM1.h"
#include "exporter/ui/UPrincipal.h"
#include "exporter/VerificacaoExportador.h"
#include "shared/Conexao.h"
#include "shared/LinhaComando.h"
#include "shared/SinaisDeEncerramento.h"
#include "shared/ui/ApresentadorJanelas.h"
#include "shared/ui/uCadastroClienteUtilOffline.h"

#include <cstdio>
#include <memory>
#include <QApplication>
#include <QWindow>

namespace {
const QString NomePrograma = QStringLiteral("VareloExportadorApi");

// The modes without a window: no widget application is made, so they run where there is no
// display at all (over SSH, in a script).
int semJanela(const TLinhaComando& linha) {
    if (const int comum = linha.RespondeComum(); comum >= 0)
        return comum;
    switch (linha.Modo()) {
    case TLinhaComando::TModo::Verifica: {
        const int resultado = exportador::VerificaExportador(stdout);
        exportador::LiberaDM();
        return resultado;
    }
    default:
        return 2; // every other mode was answered above
    }
}

int comJanela(QApplication& app) {
    TApresentadorJanelas apresentador; // alerts and the loading window from now on

    exportador::TFPrincipal principal;
    // The end of the session closes the window as its close box does (refused while a run or
    // a wipe is under way); see the importer's main.cpp.
    TSinaisDeEncerramento sinais([&principal] { principal.close(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &principal,
                     [&principal] { principal.EncerraTrabalho(); });
    // The offline client forms, created hidden, work on a connection of the window thread (the
    // worker's connection belongs to the worker's thread), made once the worker has connected.
    // What connects them lives in an object of its own, gone before they are.
    TConexao formularios(QStringLiteral("exportador.Formularios"));
    CriaFormulariosOffline(formularios);
    auto aoConectar = std::make_unique<QObject>();
    QObject::connect(&principal.Trabalho(), &exportador::TTrabalhoExportador::Conectado,
                     aoConectar.get(), [&formularios](bool conectou) {
                         if (conectou)
                             ConectaFormulariosOffline(formularios);
                     });
    principal.show();
    // The program ends with its main window, not with whichever window closed last (the
    // loading window closing after the connection would otherwise end it).
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(principal.windowHandle(), &QWindow::visibleChanged, &app, [](bool visivel) {
        if (!visivel)
            QCoreApplication::quit();
    });
    const int resultado = QApplication::exec();
    // The end, in order: the worker and its thread first, then what its signals reach, then
    // the windows (as the scope ends).
    principal.EncerraTrabalho();
    aoConectar.reset();
    LiberaFormulariosOffline();
    return resultado;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(NomePrograma);
    TLinhaComando linha(false);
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
