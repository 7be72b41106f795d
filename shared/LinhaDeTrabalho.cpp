#include "shared/LinhaDeTrabalho.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <utility>

TLinhaDeTrabalho::TLinhaDeTrabalho(QObject* trabalho, std::function<void()> parar,
                                   const std::function<void()>& inicio)
    : FTrabalho(trabalho), FParar(std::move(parar)) {
    FTrabalho->setParent(nullptr);
    FTrabalho->moveToThread(&FThread);
    FThread.setObjectName(QStringLiteral("trabalho"));
    FThread.start();
    if (inicio)
        QMetaObject::invokeMethod(FTrabalho, inicio, Qt::QueuedConnection);
}

TLinhaDeTrabalho::~TLinhaDeTrabalho() {
    Encerra();
}

void TLinhaDeTrabalho::Encerra() {
    if (FThread.isFinished() || !FThread.isRunning())
        return;
    if (!std::exchange(FEncerrando, true)) {
        if (FParar)
            FParar();
        // After the call in hand and whatever was queued before. The object is deleted as the
        // thread ends, on the thread (a thread's end runs its deferred deletions), never from
        // inside a call of its own.
        QMetaObject::invokeMethod(
            FTrabalho,
            [trabalho = FTrabalho, linha = &FThread] {
                trabalho->deleteLater();
                linha->quit();
            },
            Qt::QueuedConnection);
    }
    // Not a nested event loop: a request to quit the application (a second close, a late
    // failed connection) would end it, and a wait without events would then hang on the first
    // alert the work asks this thread to show.
    while (!FThread.wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // What the worker told just before its end (an alert, a last status) arrives now, not
    // after this returns.
    QCoreApplication::sendPostedEvents();
}
