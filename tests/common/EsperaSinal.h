#pragma once

#include <QObject>
#include <QtTest>

// Counts a signal of an object that may live on another thread (a program's worker), as the
// test's thread sees it: each emission is queued to this thread, behind whatever the worker
// queued to it before (the window's updates), so once the count is reached those are done.
class TContaSinal {
public:
    template <class O, class S> TContaSinal(O* objeto, S sinal) {
        QObject::connect(
            objeto, sinal, &FContexto, [this] { ++FVezes; }, Qt::QueuedConnection);
    }
    int Vezes() const { return FVezes; }
    // Waits (running this thread's event loop) until the signal came `vezes` times in all.
    bool Espera(int vezes = 1, int ms = 60000) {
        return QTest::qWaitFor([&] { return FVezes >= vezes; }, ms);
    }

private:
    QObject FContexto;
    int FVezes = 0;
};
