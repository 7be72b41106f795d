#pragma once

#include "importer/IVisaoImportador.h"
#include "shared/uFuncoesUteis.h"

#include <atomic>
#include <functional>
#include <QString>

namespace importador {

// The first wait after a failed pass, and its ceiling.
constexpr int EsperaNormalMs = 6000;
constexpr int EsperaMaximaMs = 5 * 60 * 1000;

// The wait before the next pass after `falhasSeguidas` failed passes in a row (0: the last
// pass succeeded, the normal 6 s). From the first failure on: 6 s doubling up to 5 minutes,
// less up to a fifth drawn by `sorteio` (0 to 1), so that importers that failed together do
// not all come back at the same moment.
int EsperaAposPasso(int falhasSeguidas, double sorteio);

// The headless importer (--servico): the polling cycle without windows. Each pass is the same
// as the window's; its alerts go to the log and to the standard error stream. A failed pass
// (or connection) does not stop the cycle: the next attempt comes after a growing wait, and
// the connection is made again first. A stop request ends the cycle after the order in hand.
class TServicoImportador : public IVisaoImportador {
public:
    TServicoImportador();
    // Gives SIGTERM and SIGINT their default action back when they were sent here.
    ~TServicoImportador() override;
    TServicoImportador(const TServicoImportador&) = delete;
    TServicoImportador& operator=(const TServicoImportador&) = delete;

    // What the cycle runs; tests may replace them.
    std::function<bool()> Conecta;                         // the start-up connection
    std::function<void(IVisaoImportador&)> ImportaPedidos; // one pass; EErro when it failed
    std::function<void(int ms)> Espera;                    // sleeps, returning early on a stop
    std::function<double()> Sorteio;                       // 0 to 1, for the jitter

    // Runs passes until a stop is requested; returns the exit status (0).
    int Executa();
    // Asks the cycle to end after the order in hand (safe from a signal handler).
    void Para() { FParar.store(true); }

    // IVisaoImportador
    void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) override;
    void DefineStatus(const QString& texto) override;
    void HabilitaBotao(bool) override {}
    void LigaTimer(bool) override {}
    void ProcessaMensagens() override {}
    void MostraAviso() override {}
    bool DeveParar() const override { return FParar.load(); }

private:
    std::atomic<bool> FParar{false};
    int FPedidosNaPassagem = 0;
};

// Alerts of the headless importer: written to the standard error stream (the log entry was
// made by whoever raised them); a question is answered no.
class TApresentadorDiario : public IApresentador {
public:
    bool ExibeMensagem(const QString& Texto, TTipoAlerta Tipo, const QString& CaptionConfirmar,
                       const QString& CaptionCancelar) override;
    void ExibeCarregando(bool) override {}
    void AtualizaCarregando(const QString&) override {}
};

// A line on the standard error stream with the date and time, for the service's journal.
void EscreveDiario(const QString& texto);

// Sends SIGTERM and SIGINT to `servico`'s Para while it lives, and says so on the standard
// error stream. A second one ends the process at once with the signal's default action: a
// call stuck for long (a server that does not answer) must not hold a stop asked for twice.
void InstalaSinaisParada(TServicoImportador& servico);

} // namespace importador
