#include "importer/ServicoImportador.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/VerificacaoImportador.h"
#include "shared/LinhaComando.h"
#include "shared/ui/ApresentadorJanelas.h"

#include <cstdio>
#include <QApplication>

namespace {
const QString NomePrograma = QStringLiteral("VareloImportadorAPI");

// The modes without a window: no widget application is made, so they run where there is no
// display at all (over SSH, under systemd).
int semJanela(const TLinhaComando& linha) {
    if (const int comum = linha.RespondeComum(); comum >= 0)
        return comum;
    switch (linha.Modo()) {
    case TLinhaComando::TModo::Verifica:
        return importador::VerificaImportador(stdout);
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

// The window program, wired in order: the presenter of alerts, then the importer (its guard,
// its cycle on a thread of its own, its windows). The end of the session takes the road of
// "Sair": the order in hand is stored and confirmed whole, or left for the next run.
int comJanela() {
    TApresentadorJanelas apresentador;
    importador::TProgramaImportador programa;
    if (!programa.Unico())
        return 0;
    programa.Inicia();
    return programa.Executa();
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
    return comJanela();
}
