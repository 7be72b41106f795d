#pragma once

#include "dto/Dto.Retorno.h"
#include "shared/EnvioEmSegundoPlano.h"

#include <memory>
#include <optional>
#include <QList>
#include <QString>
#include <vector>

class TClienteHttp;

namespace importador {

class TFalhasDaPassagem;

// Tells the service the local numbers of the stored orders. The confirmations of a group go
// out on a thread of their own, one after another in the order of the orders, while the pass
// writes the next group. Their outcomes are judged on the pass's thread (the log and the
// alert belong there), in the same order, once the next group is written, before any other
// call of the service, and when the pass ends. Nothing here ends the pass.
class TConfirmacoes {
public:
    struct TConfirmacao {
        int IdNuvem = 0;
        int Numero = 0;
    };

    TConfirmacoes(const TClienteHttp& http, std::unique_ptr<TRetorno>& ultima,
                  TFalhasDaPassagem& falhas)
        : FHttp(http), FUltima(ultima), FFalhas(falhas) {}
    ~TConfirmacoes() { Conclui(); }
    TConfirmacoes(const TConfirmacoes&) = delete;
    TConfirmacoes& operator=(const TConfirmacoes&) = delete;

    // Starts the confirmations of a group, once those of the group before are in.
    void Envia(const QString& emitente, const QList<TConfirmacao>& grupo);

    // The mean time of the confirmations that are in, in milliseconds; -1 before the first.
    double MediaMs() const { return FConcluidas ? FTotalMs / FConcluidas : -1; }
    // How many confirmations of the pass the service did not take.
    int Recusadas() const { return FRecusadas; }

    // Waits for the confirmations that are out and records their outcomes; the last one's
    // answer is then the pass's last answer from the service.
    void Conclui() noexcept;

private:
    struct TResultado {
        int IdNuvem = 0;
        std::unique_ptr<TRetorno> Retorno; // the last answer that came
        std::optional<QString> Erro;       // what the call raised
        bool Interrompida = false;         // given up as the program ends: no failure
        double Ms = 0;
    };

    // A confirmation the service did not take goes to the pass's failures, under the status
    // it answered (or, when no answer came, the transport's error).
    void julga(const TResultado& r);

    const TClienteHttp& FHttp;
    std::unique_ptr<TRetorno>& FUltima;
    TFalhasDaPassagem& FFalhas;
    int FRecusadas = 0;
    std::vector<TResultado> FResultados; // the thread's while a group is out
    double FTotalMs = 0;
    int FConcluidas = 0;
    std::optional<TEnvioEmSegundoPlano> FEnvio;
};

} // namespace importador
