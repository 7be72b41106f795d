#pragma once

#include <functional>
#include <QObject>
#include <QThread>

// A thread of its own for a program's worker, so that the window thread never waits on the
// database or the service. The worker is made on the calling thread, moved to the new thread
// and started there by `inicio` (a queued call: it runs once the thread's event loop turns).
// Everything the worker makes from then on (its data modules, its timers) lives on that
// thread. The window and the headless mode talk to it only through signals and queued calls.
class TLinhaDeTrabalho {
public:
    // `parar` asks the worker to stop soon (from this thread: a flag it looks at, waits it
    // gives up); null when the worker has nothing to interrupt.
    TLinhaDeTrabalho(QObject* trabalho, std::function<void()> parar = {},
                     const std::function<void()>& inicio = {});
    // Ends the thread as Encerra does.
    ~TLinhaDeTrabalho();
    TLinhaDeTrabalho(const TLinhaDeTrabalho&) = delete;
    TLinhaDeTrabalho& operator=(const TLinhaDeTrabalho&) = delete;

    // The ordered end of the worker: asks it to stop, then destroys it on its thread once what
    // it is doing is over (the call in hand runs to its end), and waits for the thread to end.
    // The wait keeps serving the calling thread's events (what the worker still tells arrives,
    // the windows repaint), whatever asks the application to quit meanwhile. Called again
    // (from inside that wait, say), it only waits. From its first call on, the worker may be
    // gone at any moment: nothing may touch it but through queued signals.
    void Encerra();
    // Whether Encerra was called.
    bool Encerrando() const { return FEncerrando; }

private:
    QThread FThread;
    QObject* FTrabalho;
    std::function<void()> FParar;
    bool FEncerrando = false;
};
