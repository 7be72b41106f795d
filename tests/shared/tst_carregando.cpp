/*
 * Tests the loading window that ExibeCarregando and AtualizaCarregando drive through the window
 * presenter: its look and placement, the progress bar's wrap cycle, Esc hiding it versus closing
 * destroying it, and calls made with no window. ExibeCarregando(false) shows the window and
 * ExibeCarregando(true) destroys it before returning. Each test gets a fresh TApresentadorJanelas
 * in init, and cleanup destroys it and checks that no loading window is left, neither the
 * presenter's current one nor any live top-level TFCarregando. Tests hold the window in a QPointer
 * where a destroyed window must read as null.
 */
#include "shared/ui/ApresentadorJanelas.h"
#include "shared/ui/UCarregando.h"
#include "tests/common/FotoTeste.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <QWindow>

namespace {
// Posted deferred deletions run first, so a window already scheduled for deletion is gone from the
// top-level list before the count.
int janelasDeCarregando() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int total = 0;
    for (QWidget* janela : QApplication::topLevelWidgets())
        total += qobject_cast<TFCarregando*>(janela) != nullptr;
    return total;
}
} // namespace

class TestCarregando : public QObject {
    Q_OBJECT

private slots:
    void init() { apresentador = std::make_unique<TApresentadorJanelas>(); }

    // The presenter goes first, so these checks also prove that destroying it takes any loading
    // window with it.
    void cleanup() {
        apresentador.reset();
        QCOMPARE(TApresentadorJanelas::JanelaCarregando(), nullptr);
        QCOMPARE(janelasDeCarregando(), 0);
    }

    void janelaNova() {
        ExibeCarregando(false);
        TFCarregando* janela = TApresentadorJanelas::JanelaCarregando();
        QVERIFY(janela);
        QVERIFY(janela->isVisible());
        QVERIFY(janela->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(janela->windowTitle(), QStringLiteral("Carregando"));
        QCOMPARE(janela->size(), QSize(512, 159));
        const QRect tela = QGuiApplication::primaryScreen()->geometry();
        // The window is centred with integer halves: on a 1920x1080 screen it sits at 960 - 256 =
        // 704 and 540 - 79 = 461.
        QCOMPARE(janela->pos(), QPoint(tela.width() / 2 - 256, tela.height() / 2 - 159 / 2));
        QCOMPARE(janela->Label1->text(), QStringLiteral("Processando..."));
        QCOMPARE(janela->ProgressBar1->minimum(), 0);
        QCOMPARE(janela->ProgressBar1->maximum(), 100);
        QCOMPARE(janela->Timer1->interval(), 1);
        QVERIFY(janela->Timer1->isActive());
        QVERIFY(janela->ActivityIndicator1->Animando());

        // Both animations really run while messages flow.
        const int passo = janela->ActivityIndicator1->Passo();
        // QTRY_VERIFY processes events until the check holds, which is what lets the 1 ms timer
        // and the indicator advance.
        QTRY_VERIFY(janela->ActivityIndicator1->Passo() != passo);
        QTRY_VERIFY(janela->ProgressBar1->value() > 0);

        AtualizaCarregando(QStringLiteral("Conectando ao banco de dados..."));
        QCOMPARE(janela->Label1->text(), QStringLiteral("Conectando ao banco de dados..."));
        // With the timer stopped and the bar fixed at 46, the saved picture is the same on every
        // run.
        janela->Timer1->stop();
        janela->ProgressBar1->setValue(46);
        QVERIFY(SalvaFoto(janela, QStringLiteral("carregando.png")));
    }

    // From 0 the bar steps by 5 to 95 and wraps to 1; from then on it runs 6, 11, ..., 96 and
    // wraps to 1 again. No step lets pending messages through, the wrap included: a close
    // queued meanwhile runs after the step, never inside it.
    void cicloDaBarra() {
        ExibeCarregando(false);
        QPointer<TFCarregando> janela = TApresentadorJanelas::JanelaCarregando();
        janela->Timer1->stop();
        // 19 values from 5 to 95, then three laps of 1 followed by 19 values from 6 to 96: 79
        // steps in all.
        QList<int> esperado;
        for (int v = 5; v <= 95; v += 5)
            esperado.append(v);
        for (int volta = 0; volta < 3; ++volta) {
            esperado.append(1);
            for (int v = 6; v <= 96; v += 5)
                esperado.append(v);
        }

        // The close is queued, so it can only run if some step gives the event loop a turn;
        // QVERIFY(janela) after each step catches that.
        QMetaObject::invokeMethod(
            this, [] { ExibeCarregando(true); }, Qt::QueuedConnection);
        QList<int> valores;
        for (qsizetype i = 0; i < esperado.size(); ++i) {
            janela->Timer1Timer();
            QVERIFY(janela);
            valores.append(janela->ProgressBar1->value());
        }
        QCOMPARE(valores, esperado);
        // Only now does control return to the event loop, letting the queued close run and null
        // the QPointer.
        QTRY_VERIFY(!janela);
        QCOMPARE(TApresentadorJanelas::JanelaCarregando(), nullptr);
    }

    // Esc only hides the window: showing it again brings back the same one with its text.
    void escEsconde() {
        ExibeCarregando(false);
        QPointer<TFCarregando> janela = TApresentadorJanelas::JanelaCarregando();
        AtualizaCarregando(QStringLiteral("Conectando ao banco de dados..."));

        QTest::keyClick(janela->windowHandle(), Qt::Key_Escape);
        QVERIFY(janela);
        QVERIFY(!janela->isVisible());
        // Hiding keeps the presenter's pointer to the same window object.
        QCOMPARE(TApresentadorJanelas::JanelaCarregando(), janela.data());

        ExibeCarregando(false);
        QCOMPARE(TApresentadorJanelas::JanelaCarregando(), janela.data());
        QVERIFY(janela->isVisible());
        QCOMPARE(janela->Label1->text(), QStringLiteral("Conectando ao banco de dados..."));
    }

    void fecharDestroiEUmaNovaRecomeca() {
        ExibeCarregando(false);
        QPointer<TFCarregando> primeira = TApresentadorJanelas::JanelaCarregando();
        AtualizaCarregando(QStringLiteral("Conectando ao banco de dados..."));
        ExibeCarregando(true);
        // The QPointer is already null, so the window was destroyed during the call and not merely
        // hidden.
        QVERIFY(!primeira);
        QCOMPARE(TApresentadorJanelas::JanelaCarregando(), nullptr);

        ExibeCarregando(false);
        TFCarregando* segunda = TApresentadorJanelas::JanelaCarregando();
        QVERIFY(segunda);
        // The new window starts from the default text, not the text given to the destroyed one.
        QCOMPARE(segunda->Label1->text(), QStringLiteral("Processando..."));
        QCOMPARE(janelasDeCarregando(), 1);
    }

    void semJanelaNadaAcontece() {
        // Both calls must do nothing and create no window when none is open.
        ExibeCarregando(true);
        AtualizaCarregando(QStringLiteral("Conectando ao banco de dados..."));
        QCOMPARE(TApresentadorJanelas::JanelaCarregando(), nullptr);
        QCOMPARE(janelasDeCarregando(), 0);
    }

    void textoVazioNaoMuda() {
        ExibeCarregando(false);
        AtualizaCarregando(QStringLiteral("Conectando ao banco de dados..."));
        // An empty string leaves the label's current text.
        AtualizaCarregando(QString());
        QCOMPARE(TApresentadorJanelas::JanelaCarregando()->Label1->text(),
                 QStringLiteral("Conectando ao banco de dados..."));
    }

private:
    std::unique_ptr<TApresentadorJanelas> apresentador;
};

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(TestCarregando)
#include "tst_carregando.moc"
