#pragma once

#include "importer/IVisaoImportador.h"
#include "importer/PedidosImportados.h"
#include "importer/SituacaoImportador.h"
#include "importer/UDM1.h"

#include <atomic>
#include <functional>
#include <QMap>
#include <QObject>
#include <QSet>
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
// request, the automatic mode and the growing wait after failed passes: it never stops
// importing by itself.
// The window and the headless importer (--servico) both run it, on a thread of its own
// (TLinhaDeTrabalho). It owns its data modules: made on its thread at the first connection,
// destroyed with it, on that thread; the passes get them by reference. The others only
// connect to its signals and call its slots through queued calls (Qt drops those once it is
// gone). A request cannot start a second pass while one runs: requests are handled one after
// another on the cycle's thread.
class TCicloImportador : public QObject, private IVisaoImportador {
    Q_OBJECT
public:
    // `semJanela`: the headless cycle. It connects by itself and runs a pass every 6 seconds
    // whatever the mode. With a window, the window asks for the connection at each show and
    // the timer follows the mode. Both, in automatic mode, go on after a failed pass (or
    // connection) with a growing wait (EsperaAposPasso), connecting again when the database
    // stopped answering. Each failure is logged and shown once per run.
    explicit TCicloImportador(bool semJanela, QObject* parent = nullptr);

    // With a window: a start-up connection that fails is tried again with the growing wait
    // (the program was started at log-on, maybe before the database), instead of being the
    // end. Set before the cycle starts.
    bool EsperaOBanco = false;

    // What the cycle runs, on its thread, with its modules; tests may replace them before it
    // starts.
    std::function<bool(TModulosImportador&, IVisaoImportador&)> Conexao; // start-up connection
    std::function<void(TDM1&, IVisaoImportador&)> ImportaPedidos; // one pass; EErro: it failed
    std::function<double()> Sorteio;                              // 0 to 1, for the jitter
    // How long the wait chosen before the next headless pass really lasts (tests shorten it).
    std::function<int(int ms)> Espera;
    // With a window, asked before each pass: whether the Windows service is running, which
    // then imports instead; tests stand in for the service manager.
    std::function<bool()> ServicoWindowsAtivo;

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
    // One pass now (the window's button, the tray's "Importar agora"), connecting first when
    // the connection was lost; a wait before the next attempt is cut short. Also when paused,
    // which it stays.
    void ImportaAgora();
    // With a window: no pass starts by itself while paused (the timer and the wait after a
    // failure are off); resuming tries at once. The pause ends with the program.
    void Pausa(bool pausado);
    // Reads a page of the orders stored from the service (PedidosImportadosListados).
    void ListaPedidosImportados(int pagina);

Q_SIGNALS:
    void EmitenteCarregado(const QString& razaoSocial, const QString& cnpjcpf);
    void StatusDefinido(const QString& texto);
    void ModoDefinido(bool automatico);
    void PedidoImportando(int idnuvem);
    // A pass stored orders: the new-order notice.
    void PedidosChegaram();
    // A connection the window asked for (Conecta) is over (false: it failed, logged and
    // shown).
    void Conectado(bool conectou);
    void PassagemIniciada();
    // A pass is over; `erro` is the text of a pass that failed (`falhou`), which the pass
    // logged and alerted already. With a window, also an attempt whose connection failed
    // (empty `erro`): the connection reported its failure.
    void PassagemTerminada(bool falhou, const QString& erro);
    // The cycle waits `ms` before its next attempt, after `falhasSeguidas` failures (0: the
    // headless cycle's normal 6 s).
    void EsperaEscolhida(int ms, int falhasSeguidas);
    // The cycle ended after a stop request; nothing more runs.
    void Encerrado();
    // The situation changed (the tray's icon and tooltip show it).
    void SituacaoMudou(const importador::TSituacaoImportador& situacao);
    // The orders of this run that wait with an error changed.
    void PedidosComErroMudaram(const QList<importador::TPedidoComErro>& pedidos);
    // A page asked for with ListaPedidosImportados; `erro` when it could not be read.
    void PedidosImportadosListados(int pagina, const QList<importador::TPedidoImportado>& pedidos,
                                   bool haMais, const QString& erro);

private:
    // IVisaoImportador: what the connection and the passes tell, passed on as signals.
    void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) override;
    void DefineStatus(const QString& texto) override;
    void DefineModo(bool automatico) override;
    void PedidoEmAndamento(int idnuvem) override;
    void MostraAviso() override;
    void PedidoGravado(int numero, int idnuvem) override;
    void PedidoComErro(int idnuvem, const QString& cliente, const QString& erro) override;
    // After a pass that ended normally: the orders it did not find failing any more go.
    void atualizaPedidosComErro();
    void PassagemResumida(int gravados, int comErro, int confirmacoesRecusadas) override;
    bool DeveParar() const override { return FParar.load(); }

    void aoTimer();
    // The start-up connection (the modules made on this thread); Conectado tells how it went.
    void conecta();
    // Runs one pass; false when it failed.
    bool passagem();
    // One attempt: connects when there is no usable connection, then a pass; then the wait
    // before the next one.
    void tentativa();
    // After an attempt (`ok`: its pass ended normally): the wait before the next one, where
    // the cycle goes on by itself.
    void depoisDaTentativa(bool ok);
    // Whether the connection still answers; a failed pass may have lost it.
    bool conexaoResponde();
    void ligaTimer(bool ligado);
    void vigia();
    // Enters the new situation and tells it, when it changed.
    void defineSituacao(const TSituacaoImportador& situacao);
    // The situation as it stands, in `estado` (waiting for `proxima`, when given).
    TSituacaoImportador comEstado(TEstadoImportador estado, const QDateTime& proxima = {}) const;
    // The state between passes: paused, or what the last pass left.
    TEstadoImportador estadoEmRepouso() const;
    // The state after an attempt, from what it did.
    void situacaoAposTentativa(bool ok, const QDateTime& proxima);

    const bool FSemJanela;
    TModulosImportador FModulos; // made on this cycle's thread by the first connection
    bool FConectado = false;
    bool FAutomatico = false; // the mode the settings ask for, as last read
    bool FEncerrado = false;
    int FFalhas = 0;
    bool FSoRecusas = false;   // the last pass stored nothing and had confirmations refused
    bool FPeloServico = false; // the last pass found the Windows service importing
    bool FPausado = false;
    int FComErro = 0; // orders the last pass left waiting with an error
    TSituacaoImportador FSituacao;
    // The orders of this run waiting with an error, by idnuvem (or, without one, by text), and
    // those the pass in hand found failing.
    QMap<QString, TPedidoComErro> FPedidosComErro;
    QSet<QString> FFalharamNestaPassagem;
    bool FPedidosComErroMudaram = false;
    QTimer* FVigia;
    QTimer* FProxima; // the wait before the next attempt (headless, or after a failure)
    std::atomic<bool> FParar{false};
    std::atomic<bool> FTimerLigado{false};
    std::atomic<bool> FOcupado{false};
};

} // namespace importador
