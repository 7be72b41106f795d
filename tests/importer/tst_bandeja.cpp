// The importer's tray icon: a single click brings the hidden window back, as a double-click
// does, because several desktops report only single activations.
#include "importer/UDM1.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/uPrincipal.h"
#include "shared/Caminhos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"

#include <QTemporaryDir>
#include <QtTest>

using importador::TFPrincipal;

class TstBandeja : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    const QString banco = QStringLiteral("tst_bandeja_importador");

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        QCOMPARE(PreparaProgramaTeste(pasta.path(), QStringLiteral("VareloImportadorAPI"), banco),
                 QString());
    }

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
        importador::TProgramaImportador programa(QStringLiteral("VareloImportadorAPI-bandeja-%1")
                                                     .arg(QCoreApplication::applicationPid()));
        importador::TFPrincipal& janela = programa.Janela();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QTRY_COMPARE(janela.edtCnpj->text(), QStringLiteral("34.719.526/0001-48"));
        janela.hide();
        janela.edtCnpj->clear();

        Q_EMIT janela.RxTrayIcon1->activated(QSystemTrayIcon::ActivationReason(motivo));
        QCOMPARE(janela.isVisible(), mostra);
        if (mostra) {
            // Shown again, the window connects again, as from the menu's "Abrir".
            QTRY_COMPARE(janela.edtCnpj->text(), QStringLiteral("34.719.526/0001-48"));
        }
        QVERIFY(apresentador.Alertas.isEmpty());
    }
};

QTEST_MAIN(TstBandeja)
#include "tst_bandeja.moc"
