#include "importer/ui/UAlertaPedido.h"
#include "tests/common/FotoTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

using importador::TFAlertaPedido;

// The new-order notice: its slide, step by step, driven by calling the timer handlers with the
// time elapsed; and once with real timers, to its end.
class TstAlertaPedido : public QObject {
    Q_OBJECT

    // Runs one slide to its end, one timer event per millisecond; returns the number of
    // distinct positions it went through (its steps) and the time of its last event.
    static QPair<int, int> sobe(TFAlertaPedido& a) {
        int passos = 0, ms = 0;
        for (int y = a.y(); ms < 10000; ++ms) {
            a.SobeAvisoEm(ms);
            if (!a.TimerSobeAviso->isActive())
                return {passos + (a.y() != y), ms};
            if (a.y() != y) {
                // Each step is one 2-pixel move, never a jump.
                if (y - a.y() != 2)
                    return {-1, ms};
                y = a.y();
                ++passos;
            }
        }
        return {passos, ms};
    }
    static QPair<int, int> desce(TFAlertaPedido& a) {
        int passos = 0, ms = 0;
        for (int y = a.y(); ms < 10000; ++ms) {
            a.DesceAvisoEm(ms);
            if (!a.TimerDesceAviso->isActive())
                return {passos + (a.y() != y), ms};
            if (a.y() != y) {
                if (a.y() - y != 2)
                    return {-1, ms};
                y = a.y();
                ++passos;
            }
        }
        return {passos, ms};
    }

    static bool parado(const TFAlertaPedido& a) {
        return !a.isVisible() && !a.TimerSobeAviso->isActive() && !a.TimerEspera->isActive() &&
               !a.TimerDesceAviso->isActive();
    }

    // The bottom right-hand corner of the screen as it stands: the screen itself where the
    // platform can photograph it (a real X server, Xvfb), else the notice drawn where it is.
    static QImage canto(const TFAlertaPedido& a) {
        const QRect tela = QGuiApplication::primaryScreen()->geometry();
        const QRect area(tela.width() - 420, tela.height() - 220, 420, 220);
        QImage foto = QGuiApplication::primaryScreen()
                          ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                          .toImage();
        if (foto.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
            foto = QImage(area.size(), QImage::Format_RGB32);
            foto.fill(QColor(90, 90, 90));
            QPainter g(&foto);
            g.drawPixmap(a.pos() - area.topLeft(), const_cast<TFAlertaPedido&>(a).grab());
        }
        return foto;
    }

private Q_SLOTS:
    void aparencia() {
        TFAlertaPedido a;
        QCOMPARE(a.size(), QSize(337, 76)); // 335 x 74 inside a 1-pixel frame
        QVERIFY(a.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(a.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(a.Label1->text(), QStringLiteral("Pedido novo Importado"));
        QVERIFY(a.Label1->font().bold());
        QCOMPARE(a.Label1->font().pixelSize(), 19);
        QCOMPARE(a.palette().color(QPalette::Window), QColor(38, 58, 83));
        // Ticks shorter than a step (1/64 s), so no step is skipped.
        QVERIFY(a.TimerSobeAviso->interval() < 1000 / TFAlertaPedido::PassosPorSegundo);
        QCOMPARE(a.TimerEspera->interval(), 1000);
        QVERIFY(a.TimerDesceAviso->interval() < 1000 / TFAlertaPedido::PassosPorSegundo);
        for (QTimer* t : {a.TimerSobeAviso, a.TimerEspera, a.TimerDesceAviso})
            QVERIFY(!t->isActive());
        QVERIFY(!a.isVisible());

        QVERIFY(SalvaFoto(&a, QStringLiteral("aviso-pedido.png")));
    }

    void deslizaSobeEsperaEDesce() {
        TFAlertaPedido a;
        const QRect tela = QGuiApplication::primaryScreen()->geometry();
        const int b = tela.height() - a.height();
        QCOMPARE(a.Base(), b);

        a.Mostra();
        QVERIFY(a.isVisible());
        QCOMPARE(a.pos(), QPoint(tela.width() - a.width(), b + 100));
        QVERIFY(a.TimerSobeAviso->isActive());

        // 71 steps of 2 pixels at 64 a second: a little over a second.
        QCOMPARE(sobe(a), qMakePair(71, 1110));
        QCOMPARE(a.y(), b - 42);
        QVERIFY(a.TimerEspera->isActive());

        // Shown again while visible: the running notice goes on untouched.
        a.Mostra();
        QCOMPARE(a.y(), b - 42);
        QVERIFY(a.TimerEspera->isActive());
        QVERIFY(!a.TimerSobeAviso->isActive());

        a.TimerEsperaTimer();
        QVERIFY(!a.TimerEspera->isActive());
        QVERIFY(a.TimerDesceAviso->isActive());
        QCOMPARE(desce(a), qMakePair(72, 1125));
        QCOMPARE(a.y(), b + 102);
        QVERIFY(!a.isVisible());

        // After it disappeared, a new show starts again from below the screen.
        a.Mostra();
        QCOMPARE(a.y(), b + 100);
        QVERIFY(a.TimerSobeAviso->isActive());
    }

    // A window manager that keeps the window where it wants it (here: at an odd offset, or
    // stuck at the top of the screen) does not keep the slide going: it ends on time.
    void posicaoRecusadaAindaPara_data() {
        QTest::addColumn<int>("desvio"); // added to the top after each step; 0: stuck at y 0
        QTest::newRow("desvio ímpar") << 1;
        QTest::newRow("presa no topo") << 0;
    }
    void posicaoRecusadaAindaPara() {
        QFETCH(int, desvio);
        TFAlertaPedido a;
        a.Mostra();
        int ms = 0;
        for (; a.TimerSobeAviso->isActive() && ms < 10000; ++ms) {
            a.SobeAvisoEm(ms);
            a.move(a.x(), desvio ? a.y() + desvio : 0);
        }
        QCOMPARE(ms, 1111); // the event at 1110 ms was the last
        QVERIFY(a.TimerEspera->isActive());
        a.TimerEsperaTimer();
        for (ms = 0; a.TimerDesceAviso->isActive() && ms < 10000; ++ms) {
            a.DesceAvisoEm(ms);
            a.move(a.x(), desvio ? a.y() + desvio : 0);
        }
        QCOMPARE(ms, 1126);
        QVERIFY(parado(a));
    }

    // A timer that fires late (a blocked thread, a slow platform) jumps to where the time says.
    void eventoAtrasadoPulaParaOTempo() {
        TFAlertaPedido a;
        a.Mostra();
        a.SobeAvisoEm(500); // 32 steps in
        QCOMPARE(a.y(), a.Base() + 100 - 64);
        a.SobeAvisoEm(60000);
        QCOMPARE(a.y(), a.Base() - 42);
        QVERIFY(!a.TimerSobeAviso->isActive());
        QVERIFY(a.TimerEspera->isActive());
    }

    // With real timers the whole run ends (hidden, every timer stopped), and a picture of the
    // screen's corner is taken at three moments of the rise. Run under Xvfb
    // (QT_QPA_PLATFORM=xcb) it photographs the real screen and prints the rise time.
    void subidaComTimersReais() {
        TFAlertaPedido a;
        QElapsedTimer relogio;
        QList<QImage> fotos;
        qint64 subida = -1;
        QTimer observador;
        observador.setInterval(1);
        connect(&observador, &QTimer::timeout, this, [&] {
            const qint64 agora = relogio.elapsed();
            if (subida < 0 && a.TimerEspera->isActive())
                subida = agora;
            if ((fotos.size() == 0 && agora >= 350) || (fotos.size() == 1 && agora >= 750) ||
                (fotos.size() == 2 && subida >= 0))
                fotos << canto(a);
        });
        relogio.start();
        a.Mostra();
        observador.start();
        QTRY_VERIFY_WITH_TIMEOUT(parado(a), 20000);
        observador.stop();
        QVERIFY(subida > 0);
        QCOMPARE(fotos.size(), 3);
        qInfo("subida do aviso: %lld ms (plataforma %s)", subida,
              qPrintable(QGuiApplication::platformName()));

        QImage tira(fotos[0].width() * 3 + 20, fotos[0].height(), QImage::Format_RGB32);
        tira.fill(Qt::white);
        QPainter g(&tira);
        for (int i = 0; i < 3; ++i)
            g.drawImage(i * (fotos[0].width() + 10), 0, fotos[i]);
        g.end();
        QVERIFY(SalvaFoto(tira, QStringLiteral("aviso-subida-") + QGuiApplication::platformName() +
                                    QStringLiteral(".png")));
    }
};

QTEST_MAIN(TstAlertaPedido)
#include "tst_alertapedido.moc"
