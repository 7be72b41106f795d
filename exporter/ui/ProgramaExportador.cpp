#include "exporter/ui/ProgramaExportador.h"

#include "exporter/TrabalhoExportador.h"
#include "exporter/ui/UPrincipal.h"

namespace exportador {

// A run or a wipe in hand goes to its end: the worker has nothing to interrupt.
TProgramaExportador::TProgramaExportador() : FTrabalho(new TTrabalhoExportador) {
    IniciaTrabalho(FTrabalho, {});
    FJanela = std::make_unique<TFPrincipal>(*FTrabalho);
    connect(FJanela.get(), &TFPrincipal::Fechada, this, [this] { Termina(); });
}

TProgramaExportador::~TProgramaExportador() {
    Encerra();
}

void TProgramaExportador::Inicia() {
    FJanela->show();
}

void TProgramaExportador::FimDaSessao() {
    if (FJanela)
        FJanela->close();
}

void TProgramaExportador::FechaJanelas() {
    FJanela.reset();
    FTrabalho = nullptr;
}

} // namespace exportador
