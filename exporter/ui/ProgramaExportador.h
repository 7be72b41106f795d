#pragma once

#include "shared/ui/ProgramaJanela.h"

namespace exportador {

class TFPrincipal;
class TTrabalhoExportador;

// The exporter with its window, wired in one place, in this order: the worker on its thread,
// then the main window that shows it. The program ends when the window is closed (refused
// during a run or a wipe); a failed start-up connection leaves it open, without emitter.
class TProgramaExportador : public TProgramaJanela {
    Q_OBJECT
public:
    TProgramaExportador();

    // The worker and the window; neither is to be touched once the program ends.
    TTrabalhoExportador& Trabalho() const { return *FTrabalho; }
    TFPrincipal& Janela() const { return *FJanela; }

protected:
    void FimDaSessao() override;

private:
    TTrabalhoExportador* FTrabalho; // on its thread, until the program ends
    TFPrincipal* FJanela;
};

} // namespace exportador
