#pragma once

#include <functional>
#include <QObject>
#include <QThread>

// A thread of its own for a program's work object, so that the window thread never waits on
// the database or the service. The work object is made on the calling thread, moved to the
// new thread and started there by `inicio` (a queued call: it runs once the thread's event
// loop turns). Everything the work object makes from then on (its data module, its timers)
// lives on that thread. The window talks to it only through signals and queued calls.
class TLinhaDeTrabalho {
public:
    TLinhaDeTrabalho(QObject* trabalho, const std::function<void()>& inicio = {});
    // Ends the thread as Encerra does.
    ~TLinhaDeTrabalho();
    TLinhaDeTrabalho(const TLinhaDeTrabalho&) = delete;
    TLinhaDeTrabalho& operator=(const TLinhaDeTrabalho&) = delete;

    // Destroys the work object on its thread, once what it is doing is over (the call in hand
    // runs to its end), and waits for the thread to end. The wait keeps serving the calling
    // thread's events, whatever asks the application to quit meanwhile: an alert the work
    // still raises is shown and answered. Called again (from inside that wait, say), it only
    // waits.
    void Encerra();

private:
    QThread FThread;
    QObject* FTrabalho;
    bool FEncerrando = false;
};
