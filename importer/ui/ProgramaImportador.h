#pragma once

#include "importer/InstanciaUnica.h"
#include "shared/ui/ProgramaJanela.h"

namespace importador {

class TCicloImportador;
class TFAlertaPedido;
class TFPedidosImportados;
class TFPrincipal;

// The importer with its windows, wired in one place, in this order: the single-instance
// guard, the cycle on its thread, the notice window, the list of imported orders, the main
// window that shows the cycle. The program ends when the main window is closed, and when the
// connection asked for at a show failed (once its alert was answered), unless it was started
// at log-on (`inicioSessao`): the cycle then waits for the database. Another importer already
// running makes nothing but the guard and its alert.
class TProgramaImportador : public TProgramaJanela {
    Q_OBJECT
public:
    explicit TProgramaImportador(
        const QString& nomeInstancia = QStringLiteral("VareloImportadorAPI"),
        bool inicioSessao = false);
    ~TProgramaImportador() override;

    // False when another importer held the guard: its alert was shown and nothing else made.
    bool Unico() const { return !FInstancia.JaExistia(); }
    // The cycle and the windows; the cycle's parts may be replaced (tests) before Inicia.
    // None is to be touched once the program ends.
    TCicloImportador& Ciclo() const { return *FCiclo; }
    TFPrincipal& Janela() const { return *FJanela; }
    TFAlertaPedido& Aviso() const { return *FAviso; }
    TFPedidosImportados& Pedidos() const { return *FPedidos; }

protected:
    void FimDaSessao() override;

private:
    TInstanciaUnica FInstancia;
    TCicloImportador* FCiclo = nullptr; // on its thread, until the program ends
    TFAlertaPedido* FAviso = nullptr;
    TFPedidosImportados* FPedidos = nullptr;
    TFPrincipal* FJanela = nullptr;
};

} // namespace importador
