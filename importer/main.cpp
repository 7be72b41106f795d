#include "importer/ServicoImportador.h"
#include "importer/ServicoWindows.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/VerificacaoImportador.h"
#include "shared/LinhaComando.h"
#include "shared/ui/ApresentadorJanelas.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("VareloImportadorAPI"));
    TModosPrograma modos;
    modos.Verifica = [](std::FILE* saida) { return importador::VerificaImportador(saida); };
    // Without a window (over SSH, under systemd, as a Windows service): alerts go to standard
    // error with their date. The service manager's stop, as SIGTERM, ends it after the order
    // in hand.
    modos.Servico = [] {
        importador::TApresentadorDiario diario;
        InstalaApresentador(&diario);
        importador::TServicoImportador servico;
        std::optional<int> resultado = importador::ExecutaComoServicoWindows(servico);
        if (!resultado) {
            importador::InstalaSinaisParada(servico);
            resultado = servico.Executa();
        }
        InstalaApresentador(nullptr);
        return *resultado;
    };
    // The window program, wired in order: the presenter of alerts, then the importer (its
    // guard, its cycle on a thread of its own, its windows). The end of the session takes the
    // road of "Sair": the order in hand is stored and confirmed whole, or left for the next run.
    // Started by the session's log-on entry, it waits for a database that is not up yet.
    modos.Janela = [](const TLinhaComando& linha) {
        TApresentadorJanelas apresentador;
        importador::TProgramaImportador programa(QStringLiteral("VareloImportadorAPI"),
                                                 linha.InicioSessao());
        if (!programa.Unico())
            return 0;
        programa.Inicia();
        return programa.Executa();
    };
    return ExecutaPrograma(argc, argv, true, modos);
}
