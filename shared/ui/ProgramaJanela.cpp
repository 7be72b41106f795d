#include "shared/ui/ProgramaJanela.h"

#include "shared/LinhaDeTrabalho.h"
#include "shared/SinaisDeEncerramento.h"
#include "shared/uFuncoesUteis.h"

#include <QApplication>
#include <QPointer>
#include <utility>

TProgramaJanela::TProgramaJanela() = default;

TProgramaJanela::~TProgramaJanela() {
    // A derived program ends itself in its own destructor, while its windows still exist;
    // this one only makes sure of it.
    if (FLinha)
        FLinha->Encerra();
}

int TProgramaJanela::Executa() {
    // The program ends when it says so, never because its last window closed (the loading
    // window closing, the main window hidden in the tray).
    QApplication::setQuitOnLastWindowClosed(false);
    QObject contexto;
    connect(
        this, &TProgramaJanela::Terminou, &contexto,
        [](int codigo) { QCoreApplication::exit(codigo); }, Qt::QueuedConnection);
    TSinaisDeEncerramento sinais([this] { FimDaSessao(); });
    connect(qApp, &QCoreApplication::aboutToQuit, &contexto, [this] { Encerra(); });
    const int resultado = QCoreApplication::exec();
    Encerra();
    return resultado;
}

void TProgramaJanela::Encerra() {
    if (FEncerrado) {
        // Asked again from inside the wait (the session's end during a close): only waits.
        if (FLinha)
            FLinha->Encerra();
        return;
    }
    FEncerrado = true;
    if (FLinha)
        FLinha->Encerra();
    FechaJanelas();
}

void TProgramaJanela::IniciaTrabalho(QObject* trabalho, std::function<void()> parar) {
    FLinha = std::make_unique<TLinhaDeTrabalho>(trabalho, std::move(parar));
}

bool TProgramaJanela::Encerrando() const {
    return FEncerrado || (FLinha && FLinha->Encerrando());
}

void TProgramaJanela::Termina(int codigo) {
    if (std::exchange(FTerminou, true))
        return;
    Q_EMIT Terminou(codigo);
}

void TProgramaJanela::TerminaAposAlertas(int codigo) {
    AposAlertas([programa = QPointer<TProgramaJanela>(this), codigo] {
        if (programa)
            programa->Termina(codigo);
    });
}
