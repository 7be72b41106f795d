#include "exporter/ui/ProgramaExportador.h"
#include "exporter/VerificacaoExportador.h"
#include "shared/LinhaComando.h"
#include "shared/ui/ApresentadorJanelas.h"

#include <cstdio>
#include <QApplication>

namespace {
const QString NomePrograma = QStringLiteral("VareloExportadorApi");

// The modes without a window: no widget application is made, so they run where there is no
// display at all (over SSH, in a script).
int semJanela(const TLinhaComando& linha) {
    if (const int comum = linha.RespondeComum(); comum >= 0)
        return comum;
    switch (linha.Modo()) {
    case TLinhaComando::TModo::Verifica:
        return exportador::VerificaExportador(stdout);
    default:
        return 2; // every other mode was answered above
    }
}

// The window program, wired in order: the presenter of alerts, then the exporter (its worker
// on a thread of its own, its window). The end of the session closes the window as its close
// box does (refused while a run or a wipe is under way).
int comJanela() {
    TApresentadorJanelas apresentador;
    exportador::TProgramaExportador programa;
    programa.Inicia();
    return programa.Executa();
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
    return comJanela();
}
