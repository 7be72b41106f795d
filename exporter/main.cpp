#include "exporter/ui/ProgramaExportador.h"
#include "exporter/VerificacaoExportador.h"
#include "shared/ui/ApresentadorJanelas.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("VareloExportadorApi"));
    TModosPrograma modos;
    modos.Verifica = [](std::FILE* saida) { return exportador::VerificaExportador(saida); };
    // The window program, wired in order: the presenter of alerts, then the exporter (its
    // worker on a thread of its own, its window). The end of the session closes the window as
    // its close box does (refused while a run or a wipe is under way).
    modos.Janela = [](const TLinhaComando&) {
        TApresentadorJanelas apresentador;
        exportador::TProgramaExportador programa;
        programa.Inicia();
        return programa.Executa();
    };
    return ExecutaPrograma(argc, argv, false, modos);
}
