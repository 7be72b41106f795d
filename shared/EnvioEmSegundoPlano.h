#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// One thread of its own for the service's calls, so that the calling thread prepares the next
// call (reads and fills the next batch, stores the next order) while the service answers the
// last one. One task at a time: a task is started, and collected before the next may start,
// so requests leave one by one and in order, and at most one task's data is out of the
// calling thread's hands.
class TEnvioEmSegundoPlano {
public:
    TEnvioEmSegundoPlano();
    ~TEnvioEmSegundoPlano(); // waits for the task in hand
    TEnvioEmSegundoPlano(const TEnvioEmSegundoPlano&) = delete;
    TEnvioEmSegundoPlano& operator=(const TEnvioEmSegundoPlano&) = delete;

    // Starts `tarefa` there; the task started before must have been collected.
    void Inicia(std::function<void()> tarefa);
    // Waits for the task started last and raises what it raised; nothing when none is out.
    void Aguarda();
    // Waits for the task started last and forgets its outcome (a failure already stops the
    // work, and what the task sent cannot be called back).
    void Descarta() noexcept;
    bool Pendente() const { return FPendente; }
    // Runs `tarefa` there and waits for it.
    void Executa(std::function<void()> tarefa) {
        Inicia(std::move(tarefa));
        Aguarda();
    }

private:
    void trabalha();

    std::mutex FTrava;
    std::condition_variable FSinal;
    std::function<void()> FTarefa; // the task to run; empty when none waits
    bool FTerminada = false;       // the task started last has run
    bool FFim = false;
    std::exception_ptr FErro;
    bool FPendente = false; // started and not yet collected (calling thread only)
    std::thread FThread;
};
