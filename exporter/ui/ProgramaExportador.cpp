#include "exporter/ui/ProgramaExportador.h"

#include "exporter/TrabalhoExportador.h"
#include "exporter/ui/UPrincipal.h"

namespace exportador {

// A run or a wipe in hand goes to its end: the worker has nothing to interrupt.
TProgramaExportador::TProgramaExportador()
    : TProgramaJanela(QStringLiteral("exportador.Formularios")),
      FTrabalho(new TTrabalhoExportador) {
    IniciaTrabalho(FTrabalho, {});
    FJanela = CriaJanelaPrincipal<TFPrincipal>(*FTrabalho);
}

void TProgramaExportador::FimDaSessao() {
    FJanela->close();
}

} // namespace exportador
