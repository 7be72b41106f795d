#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace importador {

// The small notice that slides up in the bottom right-hand corner when a pass stored orders,
// rests for a second and slides down again. Each slide goes by 2-pixel steps, 71 up and 72
// down, at the pace a 64 Hz system timer gives them (a little over a second); the step shown
// is taken from the time elapsed since the slide began, not from the number of timer events,
// which some platforms deliver far faster or slower than asked. So a slide lasts the same
// everywhere and always ends, whatever position the window manager allowed the window.
class TFAlertaPedido : public QWidget {
    Q_OBJECT
public:
    explicit TFAlertaPedido(QWidget* parent = nullptr);

    // Shows the notice; while one is under way it goes on undisturbed.
    void Mostra();

    QLabel* Image1;
    QLabel* Label1;
    QTimer* TimerSobeAviso;
    QTimer* TimerEspera;
    QTimer* TimerDesceAviso;

    // B: the top at which the window's bottom edge lies on the screen's bottom edge.
    int Base() const;

    static constexpr int PassosSubida = 71;
    static constexpr int PassosDescida = 72;
    static constexpr int PassosPorSegundo = 64;
    // The step reached `ms` milliseconds into a slide of `passos` steps.
    static int PassoNoTempo(qint64 ms, int passos);

    // One timer event of each slide at `ms` milliseconds into it; the slots below use the
    // time actually elapsed.
    void SobeAvisoEm(qint64 ms);
    void DesceAvisoEm(qint64 ms);

public Q_SLOTS:
    void SobeAviso();
    void DesceAviso();
    void TimerEsperaTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FormShow();

    QElapsedTimer FInicioSlide;
};

} // namespace importador
