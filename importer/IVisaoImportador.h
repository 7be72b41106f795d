#pragma once

#include <QString>

namespace importador {

// What the import work tells whoever shows it (the cycle, which passes it on to the window or
// to the headless journal; tests use a recorder).
class IVisaoImportador {
public:
    virtual ~IVisaoImportador() = default;
    // The emitter's company name and CNPJ/CPF, as stored.
    virtual void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) = 0;

    // The status line.
    virtual void DefineStatus(const QString& texto) = 0;
    // The mode at rest after the connection or a pass: automatic (passes on the 6-second
    // timer, the button off) or manual (no timer, the button on).
    virtual void DefineModo(bool automatico) = 0;
    // A pass is at the order with this idnuvem (its status line says so too).
    virtual void PedidoEmAndamento(int idnuvem) { Q_UNUSED(idnuvem) }
    // Shows the new-order notice (once per pass that stored orders).
    virtual void MostraAviso() = 0;
    // An order was stored (its commit succeeded) under this local number.
    virtual void PedidoGravado(int numero, int idnuvem) {
        Q_UNUSED(numero)
        Q_UNUSED(idnuvem)
    }
    // An order was not stored and waits at the service (0: an order that could not be read
    // far enough to know its id); `cliente` when known.
    virtual void PedidoComErro(int idnuvem, const QString& cliente, const QString& erro) {
        Q_UNUSED(idnuvem)
        Q_UNUSED(cliente)
        Q_UNUSED(erro)
    }
    // At the end of a pass that ended normally: how many orders it stored, how many it left
    // waiting with an error, and how many of its confirmations the service did not take.
    virtual void PassagemResumida(int gravados, int comErro, int confirmacoesRecusadas) {
        Q_UNUSED(gravados)
        Q_UNUSED(comErro)
        Q_UNUSED(confirmacoesRecusadas)
    }
    // Asked before each order: true ends the pass there, the orders stored so far kept whole
    // (the program is ending).
    virtual bool DeveParar() const { return false; }
};

} // namespace importador
