#pragma once

#include <functional>
#include <memory>
#include <QObject>

class TLinhaDeTrabalho;

// The wiring both window programs share. A program derives from it and makes, in its
// constructor and in this order, what it needs beyond the presenter of alerts (made before,
// by main): its single-instance guard, its worker on a thread of its own (IniciaTrabalho),
// then its windows, which receive the worker they show. The windows show and forward; this
// object decides that the program ends, and ends it in one ordered step (Encerra).
class TProgramaJanela : public QObject {
    Q_OBJECT
public:
    TProgramaJanela();
    ~TProgramaJanela() override;

    // Runs the application's event loop until the program must end (Terminou); the end of
    // the session takes the road of the window's own close: SIGTERM/SIGINT on Linux, and on
    // Windows log-off and shutdown, which Qt reports as aboutToQuit while the system still
    // waits for the program. Ends in order (Encerra) and gives the exit status.
    int Executa();
    // The ordered end: the worker is asked to stop (its flag; the waits that are safe to drop
    // give up), its thread is waited for while this thread serves its events, then the windows
    // close and go. Called again, nothing more happens.
    void Encerra();

Q_SIGNALS:
    // The program must end now, with `codigo` as its exit status.
    void Terminou(int codigo);

protected:
    // Puts the worker on its thread (see TLinhaDeTrabalho); `parar` asks it to stop.
    void IniciaTrabalho(QObject* trabalho, std::function<void()> parar);
    // Whether Encerra was called: from then on the worker may be gone.
    bool Encerrando() const;
    // The program ends now (Terminou).
    void Termina(int codigo = 0);
    // The program ends once the alerts open now were answered, so that the user reads why
    // (the start-up connection failed).
    void TerminaAposAlertas(int codigo = 0);

    // The end of the session: what the window's own close does.
    virtual void FimDaSessao() = 0;
    // Closes and destroys the windows; the worker is gone by then.
    virtual void FechaJanelas() = 0;

private:
    std::unique_ptr<TLinhaDeTrabalho> FLinha;
    bool FEncerrado = false;
    bool FTerminou = false;
};
