#include "shared/LinhaDeTrabalho.h"

#include <QEventLoop>

TLinhaDeTrabalho::TLinhaDeTrabalho(QObject* trabalho, const std::function<void()>& inicio)
    : FTrabalho(trabalho) {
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
    QEventLoop espera;
    QObject::connect(&FThread, &QThread::finished, &espera, &QEventLoop::quit);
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
    if (!FThread.isFinished())
        espera.exec();
    FThread.wait();
}
