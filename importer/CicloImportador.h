#pragma once

#include "importer/IVisaoImportador.h"
#include "importer/UDM1.h"

#include <atomic>
#include <functional>
#include <QObject>
#include <QString>

class QTimer;

namespace importador {

// The first wait after a failed pass, and its ceiling.
constexpr int EsperaNormalMs = 6000;
constexpr int EsperaMaximaMs = 5 * 60 * 1000;

// The wait before the next pass after `falhasSeguidas` failed passes in a row (0: the last
// pass succeeded, the normal 6 s). From the first failure on: 6 s doubling up to 5 minutes,
// less up to a fifth drawn by `sorteio` (0 to 1), so that importers that failed together do
// not all come back at the same moment.
int EsperaAposPasso(int falhasSeguidas, double sorteio);

// The importer's work: the start-up connection, the import passes on the 6-second timer or on
// request, the automatic mode and, without a window, the growing wait after failed passes.
// The window and the headless importer (--servico) both run it, on a thread of its own
// (TLinhaDeTrabalho). It owns its data modules: made on its thread at the first connection,
// destroyed with it, on that thread; the passes get them by reference. The others only
// connect to its signals and call its slots through queued calls (Qt drops those once it is
// gone). A request cannot start a second pass while one runs: requests are handled one after
// another on the cycle's thread.
class TCicloImportador : public QObject, private IVisaoImportador {
    Q_OBJECT
public:
    // `semJanela`: the headless cycle. It connects by itself, runs a pass every 6 seconds
    // whatever the mode, and after a failed pass (or connection) waits longer each time and
    // connects again. With a window, the window asks for the connection at each show, the
    // timer follows the mode, and a failed pass leaves it off.
    explicit TCicloImportador(bool semJanela, QObject* parent = nullptr);

    // What the cycle runs, on its thread, with its modules; tests may replace them before it
    // starts.
    std::function<bool(TModulosImportador&, IVisaoImportador&)> Conexao; // start-up connection
    std::function<void(TDM1&, IVisaoImportador&)> ImportaPedidos; // one pass; EErro: it failed
    std::function<double()> Sorteio;                              // 0 to 1, for the jitter
    // How long the wait chosen before the next headless pass really lasts (tests shorten it).
    std::function<int(int ms)> Espera;

    // Asks the cycle to end after the order in hand; the waits that are safe to drop (the
    // list, the confirmations) give up. Safe from any thread and from a signal handler;
    // Encerrado follows within a tenth of a second once no pass runs.
    void Para() { FParar.store(true); }
    // Whether the 6-second timer is on, and whether a pass or a connection is in hand; safe
    // from any thread.
    bool TimerLigado() const { return FTimerLigado.load(); }
    bool Ocupado() const { return FOcupado.load(); }

    // The 6-second timer, on the cycle's thread.
    QTimer* tmImportaPedidos;

public Q_SLOTS:
    // With a window: connects (again), shows the emitter and puts the cycle at rest in the mode
    // the settings ask for. Without: starts the cycle, which connects before its first pass
    // and again after a failed one.
    void Conecta();
    // One pass now (the window's button).
    void ImportaAgora();

Q_SIGNALS:
    void EmitenteCarregado(const QString& razaoSocial, const QString& cnpjcpf);
    void StatusDefinido(const QString& texto);
    void ModoDefinido(bool automatico);
    void PedidoImportando(int idnuvem);
    // A pass stored orders: the new-order notice.
    void PedidosChegaram();
    // A connection is over (false: it failed, logged and shown).
    void Conectado(bool conectou);
    void PassagemIniciada();
    // A pass is over; `erro` is the text of a pass that failed (`falhou`), which the pass
    // logged and alerted already.
    void PassagemTerminada(bool falhou, const QString& erro);
    // The headless cycle waits `ms` before its next pass, after `falhasSeguidas` failures.
    void EsperaEscolhida(int ms, int falhasSeguidas);
    // The cycle ended after a stop request; nothing more runs.
    void Encerrado();

private:
    // IVisaoImportador: what the connection and the passes tell, passed on as signals.
    void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) override;
    void DefineStatus(const QString& texto) override;
    void DefineModo(bool automatico) override;
    void PedidoEmAndamento(int idnuvem) override;
    void MostraAviso() override;
    void PassagemResumida(int gravados, int confirmacoesRecusadas) override;
    bool DeveParar() const override { return FParar.load(); }

    void aoTimer();
    // The start-up connection (the modules made on this thread); Conectado tells how it went.
    void conecta();
    // Runs one pass; false when it failed.
    bool passagem();
    void proximoPassoSemJanela();
    void ligaTimer(bool ligado);
    void vigia();

    const bool FSemJanela;
    TModulosImportador FModulos; // made on this cycle's thread by the first connection
    bool FConectado = false;
    bool FEncerrado = false;
    int FFalhas = 0;
    bool FSoRecusas = false; // the last pass stored nothing and had confirmations refused
    QTimer* FVigia;
    QTimer* FProxima; // headless: the wait before the next pass
    std::atomic<bool> FParar{false};
    std::atomic<bool> FTimerLigado{false};
    std::atomic<bool> FOcupado{false};
};

} // namespace importador
