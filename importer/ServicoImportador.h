#pragma once

#include "importer/CicloImportador.h"
#include "shared/uFuncoesUteis.h"

#include <atomic>
#include <functional>
#include <memory>
#include <QString>

namespace importador {

// The headless importer (--servico): the importer's cycle without windows, on its thread like
// the window's. Its alerts go to the log and to the standard error stream, and the journal
// (standard error) gets a line at the start, for each order in hand, for each failed pass
// with the wait before the next attempt, and at the end. A failed pass (or connection) does
// not stop the cycle. A stop request ends it after the order in hand.
class TServicoImportador {
public:
    TServicoImportador();
    // Gives SIGTERM and SIGINT their default action back when they were sent here.
    ~TServicoImportador();
    TServicoImportador(const TServicoImportador&) = delete;
    TServicoImportador& operator=(const TServicoImportador&) = delete;

    // The cycle Executa will run; tests replace its parts before that.
    TCicloImportador& Ciclo() { return *FCiclo; }
    // Called on this object's thread with each wait the cycle chose; gives how long it really
    // lasts (the wait itself by default; tests shorten it and look at the database).
    std::function<int(int ms)> Espera;

    // Runs the cycle until a stop is requested; returns the exit status (0).
    int Executa();
    // Asks the cycle to end after the order in hand (safe from a signal handler).
    void Para();

private:
    std::unique_ptr<TCicloImportador> FCiclo; // until Executa hands it to its thread
    std::atomic<TCicloImportador*> FEmExecucao{nullptr};
    std::atomic<bool> FParar{false};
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
