#pragma once

#include "shared/ui/ProgramaJanela.h"
#include "shared/ui/uCadastroClienteUtilOffline.h"

#include <memory>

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
    ~TProgramaExportador() override;

    // The worker; not to be touched once the program ends.
    TTrabalhoExportador& Trabalho() const { return *FTrabalho; }
    TFPrincipal& Janela() const { return *FJanela; }
    TFormulariosOffline& Formularios() { return FFormularios; }

    // Shows the window, whose first show asks the worker to connect.
    void Inicia();

protected:
    void FimDaSessao() override;
    void FechaJanelas() override;

private:
    TTrabalhoExportador* FTrabalho; // on its thread, until the program ends
    std::unique_ptr<TFPrincipal> FJanela;
    TFormulariosOffline FFormularios{QStringLiteral("exportador.Formularios")};
};

} // namespace exportador
