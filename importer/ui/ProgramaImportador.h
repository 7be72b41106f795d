#pragma once

#include "importer/InstanciaUnica.h"
#include "shared/ui/ProgramaJanela.h"
#include "shared/ui/uCadastroClienteUtilOffline.h"

#include <memory>

namespace importador {

class TCicloImportador;
class TFAlertaPedido;
class TFPrincipal;

// The importer with its windows, wired in one place, in this order: the single-instance
// guard, the cycle on its thread, the notice window, the main window that shows the cycle.
// The program ends when the main window is closed, and when the start-up connection failed
// (once its alert was answered); another importer already running makes nothing but the
// guard and its alert.
class TProgramaImportador : public TProgramaJanela {
    Q_OBJECT
public:
    explicit TProgramaImportador(const QString& nomeInstancia = QStringLiteral("VareloImportadorAPI"));
    ~TProgramaImportador() override;

    // False when another importer held the guard: its alert was shown and nothing else made.
    bool Unico() const { return !FInstancia.JaExistia(); }
    // The cycle; its parts may be replaced (tests) before Inicia. Not to be touched once the
    // program ends.
    TCicloImportador& Ciclo() const { return *FCiclo; }
    TFPrincipal& Janela() const { return *FJanela; }
    TFAlertaPedido& Aviso() const { return *FAviso; }
    TFormulariosOffline& Formularios() { return FFormularios; }

    // Shows the main window, whose show asks the cycle to connect.
    void Inicia();

protected:
    void FimDaSessao() override;
    void FechaJanelas() override;

private:
    TInstanciaUnica FInstancia;
    TCicloImportador* FCiclo = nullptr; // on its thread, until the program ends
    std::unique_ptr<TFAlertaPedido> FAviso;
    std::unique_ptr<TFPrincipal> FJanela;
    TFormulariosOffline FFormularios{QStringLiteral("importador.Formularios")};
};

} // namespace importador
