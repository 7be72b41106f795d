// The importer's tray icon: a single click brings the hidden window back, as a double-click
// does, because several desktops report only single activations.
#include "importer/UDM1.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/uPrincipal.h"
#include "shared/Caminhos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/FotoTeste.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using importador::TFPrincipal;

// Checks three things: how the tray icon reacts to each activation reason, that the icons for the
// five importer states can be told apart, and the tooltip text for each state. Every slot runs
// inside the temporary program folder that initTestCase prepares once.
class TstBandeja : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    // Test database name, passed to PreparaProgramaTeste together with the program name.
    const QString banco = QStringLiteral("tst_bandeja_importador");

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        // PreparaProgramaTeste reports success with an empty string and failure with a message, so
        // the message shows up in the failed comparison.
        QCOMPARE(PreparaProgramaTeste(pasta.path(), QStringLiteral("VareloImportadorAPI"), banco),
                 QString());
    }

    // Only Trigger and DoubleClick are expected to bring the window back; Context and MiddleClick
    // leave it hidden. Reasons are stored as int and cast back in ativacao.
    void ativacao_data() {
        QTest::addColumn<int>("motivo");
        QTest::addColumn<bool>("mostra");
        QTest::newRow("clique simples") << int(QSystemTrayIcon::Trigger) << true;
        QTest::newRow("clique duplo") << int(QSystemTrayIcon::DoubleClick) << true;
        QTest::newRow("menu de contexto") << int(QSystemTrayIcon::Context) << false;
        QTest::newRow("botão do meio") << int(QSystemTrayIcon::MiddleClick) << false;
    }
    void ativacao() {
        QFETCH(int, motivo);
        QFETCH(bool, mostra);
        TApresentadorGravador apresentador;
        // The process id suffix gives each test process its own program name.
        importador::TProgramaImportador programa(QStringLiteral("VareloImportadorAPI-bandeja-%1")
                                                     .arg(QCoreApplication::applicationPid()));
        importador::TFPrincipal& janela = programa.Janela();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // The CNPJ field only fills once the window has connected, so QTRY_COMPARE keeps polling
        // until the text matches or the timeout runs out.
        QTRY_COMPARE(janela.edtCnpj->text(), QStringLiteral("34.719.526/0001-48"));
        // Hiding the window and clearing the field means a refilled field after activation can
        // only come from a new connection, never from leftover text.
        janela.hide();
        janela.edtCnpj->clear();

        // Emitting activated directly runs the same handling a tray click would, without needing a
        // real system tray.
        Q_EMIT janela.RxTrayIcon1->activated(QSystemTrayIcon::ActivationReason(motivo));
        QCOMPARE(janela.isVisible(), mostra);
        if (mostra) {
            // Shown again, the window connects again, as from the menu's "Abrir".
            QTRY_COMPARE(janela.edtCnpj->text(), QStringLiteral("34.719.526/0001-48"));
        }
        // No row, whether shown or not, may raise an alert through the presenter.
        QVERIFY(apresentador.Alertas.isEmpty());
    }

    // Each state's icon is told apart from every other at 16 pixels, also by someone who does
    // not see colours: their grey levels differ in many pixels, not only their hues.
    void iconesDosEstados() {
        using importador::TEstadoImportador;
        // The order of this list fixes the i and j indices printed in a failure message.
        const QList<TEstadoImportador> estados = {
            TEstadoImportador::Importando, TEstadoImportador::EmDia, TEstadoImportador::ComErro,
            TEstadoImportador::SemConexao, TEstadoImportador::Pausado};
        QList<QImage> cinzas;
        for (TEstadoImportador e : estados)
            cinzas << TFPrincipal::IconeDoEstado(e).pixmap(16, 16).toImage().convertToFormat(
                QImage::Format_Grayscale8);
        // Every pair is compared once (j starts after i). A pixel counts when the grey levels
        // differ by more than 60 out of 255, for example 40 against 110 gives 70 and counts. At
        // least 6 of the 256 pixels must count.
        for (int i = 0; i < cinzas.size(); ++i) {
            QCOMPARE(cinzas[i].size(), QSize(16, 16));
            for (int j = i + 1; j < cinzas.size(); ++j) {
                int diferentes = 0;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        diferentes +=
                            qAbs(qGray(cinzas[i].pixel(x, y)) - qGray(cinzas[j].pixel(x, y))) > 60;
                QVERIFY2(diferentes >= 6, qPrintable(QStringLiteral("estados %1 e %2: %3 pixels")
                                                         .arg(i)
                                                         .arg(j)
                                                         .arg(diferentes)));
            }
        }
        // A photograph: the five states at 16, 24 and 32 pixels, then enlarged four times.
        QImage foto(5 * 80, 3 * 40 + 70, QImage::Format_ARGB32);
        // The layout uses five 80-pixel columns and three 40-pixel rows, one per size. Below them
        // sits a 70-pixel band holding the 16-pixel icon drawn into a 64×64 rectangle, which is
        // four times larger.
        foto.fill(QColor(0x30, 0x30, 0x30));
        QPainter g(&foto);
        for (int i = 0; i < estados.size(); ++i) {
            const QIcon icone = TFPrincipal::IconeDoEstado(estados[i]);
            for (int k = 0; k < 3; ++k) {
                const int lado = QList<int>{16, 24, 32}[k];
                g.drawPixmap(i * 80 + 20, k * 40 + 4, icone.pixmap(lado, lado));
            }
            g.drawImage(QRect(i * 80 + 8, 3 * 40 + 4, 64, 64), icone.pixmap(16, 16).toImage());
        }
        g.end();
        // SalvaFoto returning false fails the test, so the picture must actually be written.
        QVERIFY(SalvaFoto(foto, QStringLiteral("bandeja-estados.png")));
    }

    // The tooltip says the state, then what is known of the run.
    void textoDaSituacao_data() {
        using importador::TEstadoImportador;
        // comFatos decides whether the check, last-order times and number are filled in; comErro
        // is copied into PedidosComErro.
        QTest::addColumn<int>("estado");
        QTest::addColumn<bool>("comFatos");
        QTest::addColumn<int>("comErro");
        QTest::addColumn<QString>("texto");
        // With no facts known, the text is only the state phrase, with no second line.
        QTest::newRow("no começo")
            << int(TEstadoImportador::Importando) << false << 0 << "Importando pedidos";
        QTest::newRow("em dia") << int(TEstadoImportador::EmDia) << true << 0
                                << "Em dia\nÚltima verificação 14:32:05 · último pedido Nº 1234 às "
                                   "14:20";
        // One order with an error gives the singular "pedido"; three give the plural in the "sem
        // conexão" row.
        QTest::newRow("com erro") << int(TEstadoImportador::ComErro) << true << 1
                                  << "Pedidos com erro\nÚltima verificação 14:32:05 · último "
                                     "pedido Nº 1234 às 14:20 · 1 pedido com erro";
        QTest::newRow("sem conexão") << int(TEstadoImportador::SemConexao) << true << 3
                                     << "Sem conexão · nova tentativa às 14:33:10\nÚltima "
                                        "verificação 14:32:05 · último pedido Nº 1234 às 14:20 · "
                                        "3 pedidos com erro";
        QTest::newRow("pausado") << int(TEstadoImportador::Pausado) << false << 0
                                 << "Importação pausada";
    }
    void textoDaSituacao() {
        QFETCH(int, estado);
        QFETCH(bool, comFatos);
        QFETCH(int, comErro);
        QFETCH(QString, texto);
        importador::TSituacaoImportador s;
        s.Estado = importador::TEstadoImportador(estado);
        // The date is fixed but only the times appear in the text. UltimoPedidoEm is 14:20:41 and
        // the text shows "14:20", because the last order is written to the minute while the last
        // check keeps its seconds (14:32:05).
        const QDate dia(2026, 12, 14);
        if (comFatos) {
            s.UltimaVerificacao = QDateTime(dia, QTime(14, 32, 5));
            s.UltimoPedido = 1234;
            s.UltimoPedidoEm = QDateTime(dia, QTime(14, 20, 41));
        }
        s.PedidosComErro = comErro;
        // Only SemConexao gets a next attempt time, and its first line adds "nova tentativa às
        // 14:33:10".
        if (s.Estado == importador::TEstadoImportador::SemConexao)
            s.ProximaTentativa = QDateTime(dia, QTime(14, 33, 10));
        QCOMPARE(importador::TextoDaSituacao(s), texto);
    }
};

QTEST_MAIN(TstBandeja)
#include "tst_bandeja.moc"
