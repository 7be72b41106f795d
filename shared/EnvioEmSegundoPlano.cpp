/*
 * Runs one task at a time on its own thread. Inicia stores the task under FTrava and wakes
 * trabalha. trabalha runs it, then records its exception and FTerminada. Aguarda waits for
 * FTerminada and rethrows. The destructor collects the last task, sets FFim and joins.
 */
#include "shared/EnvioEmSegundoPlano.h"

#include <utility>

// FThread is the last member declared, so the mutex, condition variable and flags already exist
// when trabalha starts.
TEnvioEmSegundoPlano::TEnvioEmSegundoPlano() : FThread([this] { trabalha(); }) {}

TEnvioEmSegundoPlano::~TEnvioEmSegundoPlano() {
    // A task still queued would run anyway, because trabalha leaves only when no task waits.
    Descarta();
    {
        std::lock_guard trava(FTrava);
        FFim = true;
    }
    FSinal.notify_all();
    FThread.join();
}

void TEnvioEmSegundoPlano::Inicia(std::function<void()> tarefa) {
    // Two tasks out at once would break the order of the requests.
    Descarta();
    {
        std::lock_guard trava(FTrava);
        FTarefa = std::move(tarefa);
        FTerminada = false;
        FErro = nullptr;
    }
    // Left outside the lock because only the calling thread reads or writes it.
    FPendente = true;
    FSinal.notify_all();
}

void TEnvioEmSegundoPlano::Aguarda() {
    if (!FPendente)
        return;
    std::exception_ptr erro;
    {
        std::unique_lock trava(FTrava);
        // The predicate guards against spurious wakeups and against a notify sent before the wait
        // began.
        FSinal.wait(trava, [this] { return FTerminada; });
        erro = std::exchange(FErro, nullptr);
    }
    FPendente = false;
    if (erro)
        std::rethrow_exception(erro);
}

void TEnvioEmSegundoPlano::Descarta() noexcept {
    try {
        Aguarda();
    } catch (...) {
    }
}

void TEnvioEmSegundoPlano::trabalha() {
    for (;;) {
        std::function<void()> tarefa;
        {
            std::unique_lock trava(FTrava);
            FSinal.wait(trava, [this] { return FFim || FTarefa; });
            if (!FTarefa)
                return;
            tarefa = std::move(FTarefa);
            // A moved-from std::function is left in an unspecified state, so it is emptied here;
            // the wait predicate then sees no task.
            FTarefa = nullptr;
        }
        std::exception_ptr erro;
        try {
            tarefa();
        } catch (...) {
            erro = std::current_exception();
        }
        // The batch the task held goes now, not when the next task comes.
        tarefa = nullptr;
        {
            std::lock_guard trava(FTrava);
            FErro = erro;
            FTerminada = true;
        }
        FSinal.notify_all();
    }
}
