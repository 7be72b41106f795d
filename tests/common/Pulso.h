#pragma once

// How freely this thread's event loop runs while a program's worker waits: a short timer on
// this thread (the window thread, in the window tests) counts its beats and the longest gap
// between two, as a person would feel a window that repaints and answers or one that freezes.

#include <functional>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

struct TPulso {
    int Batidas = 0;
    qint64 MaiorIntervaloMs = 0;
};

// Runs this thread's event loop for `ms`, with a 20 ms timer beating; `noInicio` runs at the
// first beat (the request that starts the work), `noMeio` once halfway (a photograph).
inline TPulso MedePulso(int ms, const std::function<void()>& noInicio,
                        const std::function<void()>& noMeio) {
    TPulso pulso;
    QElapsedTimer relogio, desdeAUltima;
    relogio.start();
    desdeAUltima.start();
    bool inicioFeito = !noInicio;
    bool meioFeito = !noMeio;
    QTimer batida;
    batida.setInterval(20);
    QObject::connect(&batida, &QTimer::timeout, [&] {
        ++pulso.Batidas;
        pulso.MaiorIntervaloMs = qMax(pulso.MaiorIntervaloMs, desdeAUltima.restart());
        if (!inicioFeito) {
            inicioFeito = true;
            noInicio();
        }
        if (!meioFeito && relogio.elapsed() >= ms / 2) {
            meioFeito = true;
            noMeio();
        }
    });
    batida.start();
    QTest::qWait(ms);
    pulso.MaiorIntervaloMs = qMax(pulso.MaiorIntervaloMs, desdeAUltima.elapsed());
    return pulso;
}

// Whether a photograph shows a window drawn: neither empty nor of one colour.
inline bool FotoDesenhada(const QImage& foto) {
    if (foto.isNull())
        return false;
    const QRgb primeira = foto.pixel(0, 0);
    for (int y = 0; y < foto.height(); y += 3)
        for (int x = 0; x < foto.width(); x += 3)
            if (foto.pixel(x, y) != primeira)
                return true;
    return false;
}
