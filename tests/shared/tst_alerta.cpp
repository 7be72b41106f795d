/*
 * Tests the modal alert shown by ExibeMensagem and PerguntaMensagem: its look and size, which
 * gestures close it and with what answer, Ctrl+C copying, trimming of huge texts, nesting, and
 * alerts raised from a worker thread. ExibeMensagem blocks in a modal loop, so each test first
 * builds a TCondutor whose timer finds the alert from inside that loop and runs the test's steps
 * on it. The steps send input through gesto and collect problems in a list, which is checked only
 * after the blocking call has returned. Each test function gets a fresh TApresentadorJanelas in
 * init, and cleanup destroys it and then requires that no alert window is left.
 */
#include "shared/ui/ApresentadorJanelas.h"
#include "shared/ui/uAlerta.h"
#include "tests/common/FotoTeste.h"

#include <atomic>
#include <functional>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <QWindow>

// Lets TTipoAlerta be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(TTipoAlerta)

namespace {
// Size and position expectations are computed from the primary screen's geometry.
QRect tela() {
    return QGuiApplication::primaryScreen()->geometry();
}

// Collects every top-level TFAlerta, shown or hidden; cleanup and the nesting test use it to count
// alerts that still exist.
QList<TFAlerta*> alertasAbertos() {
    QList<TFAlerta*> alertas;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (auto* alerta = qobject_cast<TFAlerta*>(janela))
            alertas.append(alerta);
    return alertas;
}

// Sends one named gesture to the alert the way the user's keyboard or mouse would reach it.
void gesto(TFAlerta* alerta, const QString& nome) {
    // Keys go to the alert's native window, so they reach it through the same path as real key
    // presses.
    QWindow* janela = alerta->windowHandle();
    if (nome == QLatin1String("Enter"))
        QTest::keyClick(janela, Qt::Key_Return);
    else if (nome == QLatin1String("Espaco"))
        QTest::keyClick(janela, Qt::Key_Space);
    else if (nome == QLatin1String("Esc"))
        QTest::keyClick(janela, Qt::Key_Escape);
    else if (nome == QLatin1String("Tab"))
        QTest::keyClick(janela, Qt::Key_Tab);
    else if (nome == QLatin1String("A"))
        QTest::keyClick(janela, Qt::Key_A);
    else if (nome == QLatin1String("CtrlC"))
        QTest::keyClick(janela, Qt::Key_C, Qt::ControlModifier);
    else if (nome == QLatin1String("AltF4"))
        QTest::keyClick(janela, Qt::Key_F4, Qt::AltModifier);
    else if (nome == QLatin1String("FechaPeloSistema")) {
        // What the window system sends on Alt+F4 or the task bar's close.
        QCloseEvent pedido;
        // Marked spontaneous so the alert sees a close coming from the window system, not a
        // close() called by the program.
        QSpontaneKeyEvent::setSpontaneous(&pedido);
        // Delivered at once, so the gesture's effect is visible when gesto returns.
        QCoreApplication::instance()->notify(janela, &pedido);
    } else if (nome == QLatin1String("ClicaConfirmar"))
        QTest::mouseClick(alerta->BtnConfirmar, Qt::LeftButton);
    else if (nome == QLatin1String("ClicaCancelar"))
        QTest::mouseClick(alerta->BtnCancelar, Qt::LeftButton);
    else
        qFatal("gesto desconhecido: %s", qPrintable(nome));
}

// Drives the alert showing Texto (a null one: any alert) once it is up and active, from the
// modal loop that shows it.
// Whatever the steps leave open is closed afterwards, so a faulty alert cannot hang the test.
class TCondutor : public QObject {
public:
    // The 5 ms timer starts here, so the conductor must be built before the call that shows the
    // alert. It drives at most one alert, because the timer is stopped once a matching alert is
    // found.
    TCondutor(const QString& texto, std::function<void(TFAlerta*)> passos)
        : textoEsperado(texto), passos(std::move(passos)) {
        connect(&relogio, &QTimer::timeout, this, &TCondutor::procura);
        relogio.start(5);
    }

    // Set once the steps have run; tests check it to catch an alert that never came up or never
    // matched.
    bool Conduziu = false;
    // Set when the steps left the alert visible and the conductor had to reject it; tests expect
    // this to stay false.
    bool FicouAberto = false;

private:
    // Runs on every tick until a match. It also waits for isActiveWindow, since key clicks sent to
    // an inactive alert would be lost.
    void procura() {
        auto* alerta = qobject_cast<TFAlerta*>(QApplication::activeModalWidget());
        if (!alerta || !alerta->isActiveWindow() ||
            (!textoEsperado.isNull() && alerta->texto->text() != textoEsperado))
            return;
        // Stopped before the steps run, because steps that spin nested event loops (qWaitFor, or
        // another alert) would otherwise re-enter procura and drive another alert a second time.
        relogio.stop();
        Conduziu = true;
        // The steps may close and delete the alert, so it is only touched again through this
        // guard.
        QPointer<TFAlerta> guarda(alerta);
        passos(alerta);
        if (guarda && guarda->isVisible()) {
            FicouAberto = true;
            // Rejecting lets the modal loop end, so the call under test returns and the test can
            // report failure instead of hanging.
            guarda->reject();
        }
        // The gestures' own event processing (QTest's key clicks process events) can take the
        // alert's end for itself before its modal loop sees it; on Windows that loop then
        // sleeps until some next message comes. One is sent so it looks again.
        QCoreApplication::eventDispatcher()->wakeUp();
    }

    // Null means any alert matches; otherwise the label's text must be exactly this.
    QString textoEsperado;
    std::function<void(TFAlerta*)> passos;
    QTimer relogio;
};

// Runs the gestures in order: all but the last must leave the alert open, the last must close
// it. Returns the problems found.
QStringList executaGestos(TFAlerta* alerta, const QStringList& gestos) {
    QStringList problemas;
    QPointer<TFAlerta> guarda(alerta);
    for (qsizetype i = 0; i < gestos.size(); ++i) {
        gesto(alerta, gestos.at(i));
        const bool aberto = guarda && guarda->isVisible();
        const bool ultimo = i == gestos.size() - 1;
        // A problem is exactly the case where the open state disagrees with being last: open after
        // the last gesture, or closed before it.
        if (aberto == ultimo)
            problemas.append(gestos.at(i) +
                             (ultimo ? " deixou o alerta aberto" : " fechou o alerta"));
        // After the alert closes, the remaining gestures would target a window that is gone, so
        // the loop stops.
        if (!aberto)
            break;
    }
    return problemas;
}

// Sixty words, "palavra0" to "palavra59", joined by single blanks: long enough to wrap at half the
// screen width.
QString textoLongo() {
    QStringList palavras;
    for (int i = 0; i < 60; ++i)
        palavras.append(QStringLiteral("palavra%1").arg(i));
    return palavras.join(QLatin1Char(' '));
}
} // namespace

class TestAlerta : public QObject {
    Q_OBJECT

private slots:
    // Each test function starts with a new presenter, so alerts from one test cannot leak into the
    // next.
    void init() { apresentador = std::make_unique<TApresentadorJanelas>(); }

    // The presenter goes first, so cleanup checks that no alert outlives it.
    void cleanup() {
        apresentador.reset();
        QVERIFY2(alertasAbertos().isEmpty(), "um alerta sobreviveu à chamada que o mostrou");
    }

    // confirmar and cancelar are the captions passed in; the legenda columns are the captions
    // expected on screen (empty: no buttons); foco is the expected focused button's objectName
    // (empty: none); foto is a screenshot file, empty for none.
    void aparencia_data() {
        QTest::addColumn<TTipoAlerta>("tipo");
        QTest::addColumn<QString>("confirmar");
        QTest::addColumn<QString>("cancelar");
        QTest::addColumn<QString>("legendaConfirmar");
        QTest::addColumn<QString>("legendaCancelar");
        QTest::addColumn<QString>("foco");
        QTest::addColumn<QString>("foto");

        // The custom captions passed here must be ignored; only TAPersonalizado uses them, as its
        // row shows.
        QTest::newRow("ConfirmaCancela") << TTipoAlerta::TAConfirmaCancela << "ignorada"
                                         << "ignorada"
                                         << "Confirmar"
                                         << "Cancelar"
                                         << "BtnConfirmar"
                                         << "alerta-confirma.png";
        QTest::newRow("SimNao") << TTipoAlerta::TASimNao << ""
                                << ""
                                << "Sim"
                                << "Não"
                                << "BtnConfirmar"
                                << "";
        // Empty expected captions make comBotoes false: no button row, only the "Pressione ESC"
        // hint.
        QTest::newRow("PressioneESC") << TTipoAlerta::TAPressioneESC << ""
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "alerta.png";
        // Same captions as SimNao, but the focus must start on the cancel button.
        QTest::newRow("NaoSim") << TTipoAlerta::TANaoSim << ""
                                << ""
                                << "Sim"
                                << "Não"
                                << "BtnCancelar"
                                << "";
        QTest::newRow("Personalizado") << TTipoAlerta::TAPersonalizado << "Gravar"
                                       << "Descartar"
                                       << "Gravar"
                                       << "Descartar"
                                       << "BtnConfirmar"
                                       << "";
    }

    // What each kind shows, where the focus starts, and that a short message gets the
    // smallest box, centred.
    void aparencia() {
        QFETCH(TTipoAlerta, tipo);
        QFETCH(QString, confirmar);
        QFETCH(QString, cancelar);
        QFETCH(QString, legendaConfirmar);
        QFETCH(QString, legendaCancelar);
        QFETCH(QString, foco);
        QFETCH(QString, foto);
        // Leading blanks and a trailing newline must stay in the label, yet the box is still the
        // minimum size.
        const QString mensagem = QStringLiteral("  Pedido 12 gravado.\n");
        const bool comBotoes = !legendaConfirmar.isEmpty();

        QStringList problemas;
        auto confere = [&](bool certo, const QString& oque) {
            if (!certo)
                problemas.append(oque);
        };
        TCondutor condutor(mensagem, [&](TFAlerta* alerta) {
            confere(alerta->TipoAlerta == tipo, "TipoAlerta");
            // Resposta must start false, so closing without choosing answers no.
            confere(!alerta->Resposta, "Resposta começa verdadeira");
            confere(alerta->texto->text() == mensagem, "o texto foi alterado");
            confere(alerta->GridPanel1->isVisible() == comBotoes, "linha de botões");
            confere(alerta->BtnConfirmar->isVisible() == comBotoes, "BtnConfirmar visível");
            confere(alerta->BtnCancelar->isVisible() == comBotoes, "BtnCancelar visível");
            confere(alerta->Label2->isVisible() == !comBotoes, "Label2 visível");
            confere(alerta->Label2->text() == "Pressione ESC Para Continuar.", "Label2");
            if (comBotoes) {
                confere(alerta->BtnConfirmar->text() == legendaConfirmar, "legenda confirmar");
                confere(alerta->BtnCancelar->text() == legendaCancelar, "legenda cancelar");
            }
            QWidget* focado = QApplication::focusWidget();
            // Focus on the alert itself counts as no focused button.
            const QString nomeFocado = focado && focado != alerta ? focado->objectName() : "";
            confere(nomeFocado == foco, "foco em '" + nomeFocado + "'");
            confere(alerta->windowFlags().testFlag(Qt::FramelessWindowHint), "tem moldura");
            // 406x136 is the smallest box. Centring subtracts half of it from the screen's centre:
            // on a 1920x1080 screen that is (960 - 203, 540 - 68) = (757, 472).
            confere(alerta->size() == QSize(406, 136),
                    QStringLiteral("tamanho %1x%2").arg(alerta->width()).arg(alerta->height()));
            confere(alerta->pos() == QPoint(tela().width() / 2 - 203, tela().height() / 2 - 68),
                    "não está centrado");
            if (!foto.isEmpty())
                confere(SalvaFoto(alerta, foto), "foto não gravada");
            // Esc closes every kind with a false answer, as the respostas rows require, so the
            // call below returns false.
            gesto(alerta, "Esc");
        });

        QCOMPARE(ExibeMensagem(mensagem, tipo, confirmar, cancelar), false);
        QVERIFY(condutor.Conduziu);
        QVERIFY(!condutor.FicouAberto);
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join("; ")));
    }

    // Each row lists gestures, of which only the last may close the alert, and the answer
    // ExibeMensagem must return.
    void respostas_data() {
        QTest::addColumn<TTipoAlerta>("tipo");
        QTest::addColumn<QStringList>("gestos");
        QTest::addColumn<bool>("resposta");

        const auto cc = TTipoAlerta::TAConfirmaCancela;
        const auto sn = TTipoAlerta::TASimNao;
        const auto esc = TTipoAlerta::TAPressioneESC;
        const auto ns = TTipoAlerta::TANaoSim;
        const auto pe = TTipoAlerta::TAPersonalizado;
        QTest::newRow("ConfirmaCancela Enter") << cc << QStringList{"Enter"} << true;
        QTest::newRow("ConfirmaCancela Espaço") << cc << QStringList{"Espaco"} << true;
        QTest::newRow("ConfirmaCancela Esc") << cc << QStringList{"Esc"} << false;
        // Tab moves the focus from Confirmar to Cancelar, so Enter then answers no.
        QTest::newRow("ConfirmaCancela Tab Enter") << cc << QStringList{"Tab", "Enter"} << false;
        QTest::newRow("ConfirmaCancela clique Confirmar")
            << cc << QStringList{"ClicaConfirmar"} << true;
        QTest::newRow("ConfirmaCancela clique Cancelar")
            << cc << QStringList{"ClicaCancelar"} << false;
        QTest::newRow("SimNao Enter") << sn << QStringList{"Enter"} << true;
        QTest::newRow("SimNao Esc") << sn << QStringList{"Esc"} << false;
        QTest::newRow("SimNao Tab Espaço") << sn << QStringList{"Tab", "Espaco"} << false;
        QTest::newRow("NaoSim Enter") << ns << QStringList{"Enter"} << false;
        QTest::newRow("NaoSim Espaço") << ns << QStringList{"Espaco"} << false;
        // NaoSim starts with the focus on Não, so Tab moves it to Sim and Enter answers yes.
        QTest::newRow("NaoSim Tab Enter") << ns << QStringList{"Tab", "Enter"} << true;
        QTest::newRow("NaoSim clique Sim") << ns << QStringList{"ClicaConfirmar"} << true;
        QTest::newRow("PressioneESC Esc") << esc << QStringList{"Esc"} << false;
        // Without buttons, only Esc closes the alert; every earlier key must leave it open.
        QTest::newRow("PressioneESC só fecha com Esc")
            << esc << QStringList{"Enter", "Espaco", "A", "Tab", "Enter", "Esc"} << false;
        QTest::newRow("Personalizado Enter") << pe << QStringList{"Enter"} << true;
        QTest::newRow("Personalizado Esc") << pe << QStringList{"Esc"} << false;
        // Alt+F4 must leave the alert open; the following Enter then decides the answer.
        QTest::newRow("Alt+F4 não fecha") << sn << QStringList{"AltF4", "Enter"} << true;
        QTest::newRow("Alt+F4 não fecha sem botões") << esc << QStringList{"AltF4", "Esc"} << false;
        QTest::newRow("fechar pelo sistema não fecha")
            << cc << QStringList{"FechaPeloSistema", "Enter"} << true;
        // Ctrl+C copies without closing, and without moving the focus off Não.
        QTest::newRow("Ctrl+C não fecha") << ns << QStringList{"CtrlC", "Tab", "Enter"} << true;
    }

    void respostas() {
        QFETCH(TTipoAlerta, tipo);
        QFETCH(QStringList, gestos);
        QFETCH(bool, resposta);

        const QString mensagem = QStringLiteral("Deseja continuar?");
        QStringList problemas;
        TCondutor condutor(mensagem,
                           [&](TFAlerta* alerta) { problemas = executaGestos(alerta, gestos); });

        // The captions "Ok" and "Voltar" are passed so the rows cover every kind with the same
        // call.
        QCOMPARE(ExibeMensagem(mensagem, tipo, "Ok", "Voltar"), resposta);
        QVERIFY(condutor.Conduziu);
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join("; ")));
        QVERIFY(!condutor.FicouAberto);
    }

    void ctrlCCopiaAMensagem_data() {
        QTest::addColumn<TTipoAlerta>("tipo");
        QTest::newRow("sem botões") << TTipoAlerta::TAPressioneESC;
        QTest::newRow("foco num botão") << TTipoAlerta::TANaoSim;
    }

    void ctrlCCopiaAMensagem() {
        QFETCH(TTipoAlerta, tipo);
        // Tabs, CR LF, markup characters, an accented letter and a trailing blank: the copy must
        // be the message exactly, untrimmed and unescaped.
        const QString mensagem = QStringLiteral("\tErro ao gravar:\r\nchave <duplicada> & ç ");
        // Primed with a known value, so a Ctrl+C that copies nothing still fails the comparison.
        QGuiApplication::clipboard()->setText("antes");
        QString copiado;
        TCondutor condutor(mensagem, [&](TFAlerta* alerta) {
            gesto(alerta, "CtrlC");
            copiado = QGuiApplication::clipboard()->text();
            gesto(alerta, "Esc");
        });

        QCOMPARE(ExibeMensagem(mensagem, tipo), false);
        QVERIFY(condutor.Conduziu);
        QCOMPARE(copiado, mensagem);
    }

    // Null, only blanks and control characters, and short text must all give the minimum box.
    void tamanhoMinimo_data() {
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("vazia") << QString();
        QTest::newRow("só brancos e controles") << QStringLiteral(" \t\r\n\x01 \n");
        QTest::newRow("curta") << QStringLiteral("Ok");
    }

    void tamanhoMinimo() {
        QFETCH(QString, mensagem);
        // AjustaTamanhoAlerta is called on an alert that is never shown, so size and position are
        // checked without a modal loop.
        TFAlerta alerta;
        AjustaTamanhoAlerta(&alerta, mensagem);
        QCOMPARE(alerta.size(), QSize(406, 136));
        QCOMPARE(alerta.pos(), QPoint(tela().width() / 2 - 406 / 2, tela().height() / 2 - 136 / 2));
    }

    // Blanks and control characters at either end do not change the size.
    void tamanhoIgnoraBrancosNasPontas() {
        TFAlerta limpo;
        AjustaTamanhoAlerta(&limpo, textoLongo());
        TFAlerta comBrancos;
        // Same long text with CR LF, blanks and tabs around it; the geometry must match the clean
        // text's exactly.
        AjustaTamanhoAlerta(&comBrancos, "\r\n\r\n  \t" + textoLongo() + "  \r\n\r\n\r\n");
        QCOMPARE(comBrancos.geometry(), limpo.geometry());
    }

    void mensagemLonga_data() {
        QTest::addColumn<TTipoAlerta>("tipo");
        QTest::newRow("com botões") << TTipoAlerta::TAConfirmaCancela;
        QTest::newRow("com a dica") << TTipoAlerta::TAPressioneESC;
    }

    // A long message wraps at half the screen, the box grows in height and stays centred, and
    // every wrapped line is visible above the bottom row.
    void mensagemLonga() {
        QFETCH(TTipoAlerta, tipo);
        const QString mensagem = textoLongo();
        const int metade = tela().width() / 2;
        // Line spacing of the label's font, taken from a fresh alert before any is shown.
        const int linha = QFontMetrics(TFAlerta().texto->font()).lineSpacing();

        QStringList problemas;
        auto confere = [&](bool certo, const QString& oque) {
            if (!certo)
                problemas.append(oque);
        };
        TCondutor condutor(mensagem, [&](TFAlerta* alerta) {
            const QSize tamanho = alerta->size();
            const QString medida =
                QStringLiteral("%1x%2").arg(tamanho.width()).arg(tamanho.height());
            // At least the minimum width, and at most half the screen width plus 16 pixels.
            confere(tamanho.width() >= 406 && tamanho.width() <= metade + 16, "largura " + medida);
            // Tall enough for 50 pixels plus four lines of text.
            confere(tamanho.height() >= 50 + 4 * linha, "altura " + medida);
            confere(alerta->pos() == QPoint(tela().width() / 2 - tamanho.width() / 2,
                                            tela().height() / 2 - tamanho.height() / 2),
                    "não está centrado");
            QLabel* texto = alerta->texto;
            // heightForWidth at the label's width must fit in its height, so no wrapped line is
            // cut off.
            confere(texto->heightForWidth(texto->width()) <= texto->height(),
                    QStringLiteral("texto cortado: precisa de %1, tem %2")
                        .arg(texto->heightForWidth(texto->width()))
                        .arg(texto->height()));
            // The bottom row is the button panel when it is shown, or the hint otherwise.
            QWidget* linhaDeBaixo =
                alerta->GridPanel1->isVisible() ? alerta->GridPanel1 : alerta->Label2;
            confere(texto->geometry().bottom() < linhaDeBaixo->geometry().top(),
                    "o texto invade a linha de baixo");
            // Only the row with buttons saves a screenshot.
            if (tipo == TTipoAlerta::TAConfirmaCancela)
                SalvaFoto(alerta, QStringLiteral("alerta-longo.png"));
            gesto(alerta, "Esc");
        });

        QCOMPARE(ExibeMensagem(mensagem, tipo), false);
        QVERIFY(condutor.Conduziu);
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join("; ")));
    }

    // Texts from the service can be of any size and shape (a refusal's 1 MB body, an error
    // page, JSON without a blank). The alert shows at most a screenful of them: their start, up
    // to 20 lines and 800 characters, and a last line telling how much was left out; the box
    // stays on the screen, every line shown above the bottom row.
    void textoEnormeCabeNaTela_data() {
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foto");
        QString prosa;
        // Grows by whole sentences until it reaches 1 << 20 = 1048576 characters.
        for (int i = 0; prosa.size() < (1 << 20); ++i)
            prosa +=
                QStringLiteral("Recusado pelo servidor, tentativa %1 de enviar o lote. ").arg(i);
        QTest::newRow("corpo de 1 MB") << prosa << "alerta-texto-enorme.png";
        QString linhas;
        for (int i = 0; i < 300; ++i)
            linhas += QStringLiteral("<tr><td>linha %1</td></tr>\n").arg(i);
        QTest::newRow("página HTML") << QStringLiteral("<html>\n<body>\n<table>\n") + linhas +
                                            QStringLiteral("</table>\n</body>\n</html>\n")
                                     << "";
        // Lines ending in a bare CR must count as lines for the 20-line limit.
        QTest::newRow("linhas separadas por CR")
            << QStringLiteral("Erro 500\r").repeated(200) << "";
        // 5000 characters without a blank, which can only wrap where the alert inserts zero-width
        // spaces.
        QTest::newRow("JSON sem espaços")
            << QStringLiteral("{\"erro\":\"") + QString(5000, QLatin1Char('x')) +
                   QStringLiteral("\"}")
            << "alerta-json-sem-espacos.png";
    }
    void textoEnormeCabeNaTela() {
        QFETCH(QString, mensagem);
        QFETCH(QString, foto);
        QStringList problemas;
        auto confere = [&](bool certo, const QString& oque) {
            if (!certo)
                problemas.append(oque);
        };
        QString mostrado;
        QString copiado;
        // A null text matches any alert, since the label shows a trimmed text rather than the
        // message.
        TCondutor condutor(QString(), [&](TFAlerta* alerta) {
            // A run without blanks gets zero-width spaces where it may wrap, nothing else.
            mostrado = alerta->texto->text();
            // After the zero-width spaces are removed, the shown text can be compared with the
            // start of the message.
            mostrado.remove(QChar(0x200B));
            const QRect area = alerta->screen()->geometry();
            // The frame, not only the client area, must fit inside the screen.
            confere(area.contains(alerta->frameGeometry()),
                    QStringLiteral("fora da tela: %1,%2 %3x%4")
                        .arg(alerta->x())
                        .arg(alerta->y())
                        .arg(alerta->width())
                        .arg(alerta->height()));
            QLabel* texto = alerta->texto;
            confere(texto->heightForWidth(texto->width()) <= texto->height(),
                    QStringLiteral("texto cortado: precisa de %1, tem %2")
                        .arg(texto->heightForWidth(texto->width()))
                        .arg(texto->height()));
            // Every row uses TAPressioneESC, so the bottom row is always the hint.
            confere(texto->geometry().bottom() < alerta->Label2->geometry().top(),
                    "o texto invade a linha de baixo");
            if (!foto.isEmpty())
                confere(SalvaFoto(alerta, foto), "foto não gravada");
            // The copy must be what is shown (checked below), not the whole message.
            gesto(alerta, "CtrlC");
            copiado = QGuiApplication::clipboard()->text();
            gesto(alerta, "Esc");
        });

        QCOMPARE(ExibeMensagem(mensagem, TTipoAlerta::TAPressioneESC), false);
        QVERIFY(condutor.Conduziu);
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join("; ")));
        QCOMPARE(copiado, mostrado);

        // Counts CR LF, bare CR and bare LF each as one line break.
        static const QRegularExpression quebra(QStringLiteral("\\r\\n|[\\r\\n]"));
        // The last LF separates the kept start from the notice line; fim > 0 requires both to
        // exist.
        const qsizetype fim = mostrado.lastIndexOf(QLatin1Char('\n'));
        QVERIFY2(fim > 0, qPrintable(mostrado.left(200)));
        const QString inicio = mostrado.left(fim);
        // What is kept must be an unaltered prefix of the message.
        QVERIFY(mensagem.startsWith(inicio));
        QVERIFY2(inicio.size() <= 800, qPrintable(QString::number(inicio.size())));
        QVERIFY2(inicio.split(quebra).size() <= 20, qPrintable(inicio.left(200)));
        // The notice counts the characters left out, in Brazilian Portuguese format: for example,
        // 800 kept out of 5012 reads "mais 4.212 caracteres".
        QCOMPARE(mostrado.mid(fim + 1), QStringLiteral("[... texto cortado: mais %1 caracteres]")
                                            .arg(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                                     .toString(mensagem.size() - inicio.size())));
    }

    // An alert requested from a timer while another is open gets a window of its own; the
    // outer one stays, blocked, and still gives its own answer afterwards.
    void alertaDentroDeAlerta() {
        const QString externa = QStringLiteral("Confirma a exportação?");
        const QString interna = QStringLiteral("Falha na importação do pedido 12");
        QPointer<TFAlerta> janelaExterna;
        QPointer<TFAlerta> janelaInterna;
        QStringList problemas;
        auto confere = [&](bool certo, const QString& oque) {
            if (!certo)
                problemas.append(oque);
        };
        bool respostaInterna = true;

        // The outer conductor's timer is already stopped when this runs, so only the inner
        // conductor can pick up the inner alert.
        TCondutor condutorExterno(externa, [&](TFAlerta* alerta) {
            janelaExterna = alerta;
            // Built inside the outer steps, so its timer fires in the event loops spun below.
            TCondutor condutorInterno(interna, [&](TFAlerta* outro) {
                janelaInterna = outro;
                confere(outro != janelaExterna, "a mesma janela foi reaproveitada");
                confere(alertasAbertos().size() == 2, "não há duas janelas");
                confere(janelaExterna && janelaExterna->isVisible(), "a externa sumiu");
                confere(janelaExterna && janelaExterna->texto->text() == externa,
                        "a externa perdeu seu texto");
                // The outer alert is blocked while the inner one is up.
                gesto(janelaExterna, "Esc");
                confere(janelaExterna && janelaExterna->isVisible(), "a externa fechou por baixo");
                gesto(outro, "Esc");
            });
            // Shown from a zero timer, so it runs inside the qWaitFor loop below, like an alert
            // raised by some handler.
            QTimer::singleShot(
                0, [&] { respostaInterna = ExibeMensagem(interna, TTipoAlerta::TAPressioneESC); });
            // Waits in this loop, like any handler would, until the inner alert is gone.
            confere(QTest::qWaitFor([&] { return condutorInterno.Conduziu && !janelaInterna; }),
                    "a interna não foi destruída");
            confere(janelaExterna && janelaExterna->isVisible(), "a externa sumiu depois");
            confere(janelaExterna && janelaExterna->texto->text() == externa,
                    "a externa perdeu seu texto depois");
            // After the inner alert is gone, the focus must be back on the outer alert's Sim
            // button.
            confere(janelaExterna && janelaExterna->focusWidget() == janelaExterna->BtnConfirmar,
                    "a externa perdeu o foco em Sim");
            // Enter on Sim makes the outer call return true, as checked below.
            gesto(alerta, "Enter");
        });

        QCOMPARE(ExibeMensagem(externa, TTipoAlerta::TASimNao), true);
        QVERIFY(condutorExterno.Conduziu);
        QVERIFY(!condutorExterno.FicouAberto);
        QCOMPARE(respostaInterna, false);
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join("; ")));
        // The outer alert must also be destroyed once its call returns.
        QVERIFY(!janelaExterna);
    }

    // The work runs on a thread of its own and never waits for a window: its alerts are
    // shown modal for the user while it goes on, a question's answer comes back to it as a
    // queued call, and what waits for the alerts (the end after a failed connection) runs
    // once the user closed every one.
    void alertasDoTrabalhoNaoEsperam() {
        QThread linha;
        QObject trabalho;
        trabalho.moveToThread(&linha);
        linha.start();
        // Queues a callable to run on the worker thread's event loop.
        auto noTrabalho = [&trabalho](auto chamada) {
            QMetaObject::invokeMethod(&trabalho, chamada, Qt::QueuedConnection);
        };

        // Atomics, because these are written on the worker thread and read here.
        std::atomic<int> passos{0};
        std::atomic<bool> retornoAlerta{true};
        std::atomic<QThread*> linhaDaResposta{nullptr};
        std::atomic<int> resposta{-1};
        noTrabalho([&] {
            // On the worker thread this returns at once with false instead of waiting, as checked
            // below.
            retornoAlerta =
                ExibeMensagem(QStringLiteral("Falha na passagem"), TTipoAlerta::TAPressioneESC);
            // The answer is delivered to trabalho, so it runs on the worker thread, as checked
            // below.
            PerguntaMensagem(QStringLiteral("Continuar?"), TTipoAlerta::TASimNao, &trabalho,
                             [&](bool r) {
                                 linhaDaResposta = QThread::currentThread();
                                 resposta = r;
                             });
            passos = 1;
        });
        // Both alerts are up and the work went on past them, unanswered.
        QTRY_COMPARE(apresentador->AlertasAbertos().size(), 2);
        QTRY_COMPARE(passos.load(), 1);
        QVERIFY(!retornoAlerta.load());
        // A second queued call that runs proves the worker's event loop is not blocked by the
        // alerts.
        noTrabalho([&] { passos = 2; });
        QTRY_COMPARE(passos.load(), 2);

        // Alerts are listed in the order they were opened.
        const QList<TFAlerta*> abertos = apresentador->AlertasAbertos();
        QCOMPARE(abertos.at(0)->texto->text(), QStringLiteral("Falha na passagem"));
        QCOMPARE(abertos.at(1)->texto->text(), QStringLiteral("Continuar?"));
        for (TFAlerta* alerta : abertos) {
            QVERIFY(alerta->isVisible());
            QCOMPARE(alerta->windowModality(), Qt::ApplicationModal);
        }

        bool depois = false;
        AposAlertas([&] { depois = true; });
        // Processing events is not enough: the callback must wait until every alert has closed.
        QCoreApplication::processEvents();
        QVERIFY(!depois);
        // Answering the question delivers yes on the worker thread, but the first alert keeps the
        // callback waiting.
        gesto(abertos.at(1), "ClicaConfirmar");
        QTRY_COMPARE(resposta.load(), 1);
        QCOMPARE(linhaDaResposta.load(), &linha);
        QVERIFY(!depois);
        // Closing the last alert releases the callback.
        gesto(abertos.at(0), "Esc");
        QTRY_VERIFY(depois);
        QTRY_VERIFY(alertasAbertos().isEmpty());

        // The thread is stopped before it is destroyed at the end of the scope.
        linha.quit();
        linha.wait();
    }

    // The program's end with a work alert open: the alert goes with the presenter, no answer
    // ever reaches a receiver that is gone.
    void alertaAbertoNoFim() {
        auto receptor = std::make_unique<QObject>();
        bool respondeu = false;
        PerguntaMensagem(QStringLiteral("Continuar?"), TTipoAlerta::TASimNao, receptor.get(),
                         [&](bool) { respondeu = true; });
        QCOMPARE(apresentador->AlertasAbertos().size(), 1);
        QPointer<TFAlerta> alerta = apresentador->AlertasAbertos().at(0);
        // The receiver is destroyed before the user answers.
        receptor.reset();
        gesto(alerta, "ClicaConfirmar");
        // Flushes deferred deletions, so an alert deleted with deleteLater after closing is gone
        // by the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alerta);
        // Any queued answer would run here; it must not reach the destroyed receiver.
        QCoreApplication::processEvents();
        QVERIFY(!respondeu);

        // This time the receiver lives on, but the presenter is destroyed with the alert still
        // open.
        PerguntaMensagem(QStringLiteral("De novo?"), TTipoAlerta::TASimNao, this,
                         [&](bool) { respondeu = true; });
        alerta = apresentador->AlertasAbertos().at(0);
        apresentador.reset();
        // Destroying the presenter destroys the open alert along with it.
        QVERIFY(!alerta);
        QCoreApplication::processEvents();
        // Even with its receiver alive, no answer is delivered for an alert that was never
        // answered.
        QVERIFY(!respondeu);
    }

private:
    // Rebuilt by init and destroyed by cleanup, or earlier by a test that covers the presenter's
    // end.
    std::unique_ptr<TApresentadorJanelas> apresentador;
};

QTEST_MAIN(TestAlerta)
#include "tst_alerta.moc"
