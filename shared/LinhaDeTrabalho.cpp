#include "shared/LinhaDeTrabalho.h"

#include <QEventLoop>

TLinhaDeTrabalho::TLinhaDeTrabalho(QObject* trabalho, const std::function<void()>& inicio)
    : FTrabalho(trabalho) {
    FTrabalho->setParent(nullptr);
    FTrabalho->moveToThread(&FThread);
    // The object goes with its thread's end, on that thread, so whatever it made there (the
    // connections of its data module) is destroyed where it was made.
    QObject::connect(&FThread, &QThread::finished, FTrabalho, &QObject::deleteLater);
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
    // After the call in hand and whatever was queued before.
    QMetaObject::invokeMethod(
        FTrabalho,
        [this] {
            delete FTrabalho;
            FTrabalho = nullptr;
            FThread.quit();
        },
        Qt::QueuedConnection);
    if (!FThread.isFinished())
        espera.exec();
    FThread.wait();
}
