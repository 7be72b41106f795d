/*
 * Starts the exporter's main window against a database built from demo.sql and checks that a good
 * connection shows the emitter. A bad port must leave the window open with its caption blank, and
 * the settings dialog must be able to mend the port and reconnect. Each test writes arquivo.ini
 * into the temporary folder, builds a TProgramaExportador, and calls mostra. mostra starts
 * counting Conectado before Inicia, so a connection made during start-up is not missed. The
 * recorder's alerts, texts and loading steps are read to prove what the user saw.
 */
#include "exporter/ConexaoExportador.h"
#include "exporter/TrabalhoExportador.h"
#include "exporter/uDM1.h"
#include "exporter/uFuncoesExportador.h"
#include "exporter/ui/ProgramaExportador.h"
#include "exporter/ui/UPrincipal.h"
#include "shared/Caminhos.h"
#include "shared/ConexaoBanco.h"
#include "shared/ui/UConfiguracoes.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/EsperaSinal.h"
#include "tests/common/FotoTeste.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using exportador::TFPrincipal;

// The exporter's main window at start-up, against the real database.
class TstPrincipal : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    const QString banco = QStringLiteral("tst_principal_exportador");

    // Shows the window and waits for the connection its first show asks the worker for.
    static void mostra(exportador::TProgramaExportador& programa) {
        TFPrincipal& janela = programa.Janela();
        // Built before Inicia so that a Conectado emitted while starting is counted.
        TContaSinal conectado(&programa.Trabalho(), &exportador::TTrabalhoExportador::Conectado);
        programa.Inicia();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(conectado.Espera());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        // The executable path points into the temporary folder, so the arquivo.ini the tests write
        // in pasta is the one the program reads.
        DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloExportadorApi")));
        QCOMPARE(CriaBancoTeste(banco, {QStringLiteral("demo.sql")}), QString());
    }

    void conectaEMostraOEmitente() {
        EscreveArquivoIni(pasta.path(), banco);
        TApresentadorGravador apresentador;
        exportador::TProgramaExportador programa;
        TFPrincipal& janela = programa.Janela();
        // Size and plain caption are checked before mostra, while nothing is connected yet.
        QCOMPARE(janela.size(), QSize(609, 308));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Exportação API 14"));
        mostra(programa);
        const QString razao =
            ConsultaTeste(banco, QStringLiteral("select razaosocial from emitente limit 1"))
                .toString();
        QVERIFY(!razao.isEmpty());
        // After connecting, the caption gains " - " and the company name read from the emitente
        // table.
        QCOMPARE(janela.windowTitle(), QStringLiteral("Exportação API 14 - ") + razao);
        QCOMPARE(janela.LblRazaoSocialEmitente->text(), razao);
        QCOMPARE(janela.LblCnpjEmitente->text(),
                 ConsultaTeste(banco, QStringLiteral("select cnpjcpf from emitente limit 1"))
                     .toString());
        QVERIFY(apresentador.Alertas.isEmpty());
        // Exactly one loading message, opened and closed once around the connection.
        QCOMPARE(apresentador.Carregando,
                 (QStringList{"abre", "Conectando ao banco de dados...", "fecha"}));
        QVERIFY(SalvaFoto(&janela, QStringLiteral("exportador-inicio.png")));
    }

    // Without a database the exporter stays open, with its caption and labels untouched.
    void semBancoFicaAberto() {
        QFile ini(pasta.filePath(QStringLiteral("arquivo.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only a non-numeric port: the connection fails, and exactly one MensagemFalhaConexao
        // alert is shown.
        ini.write("[dadosbanco]\nporta=abc\n");
        ini.close();
        TApresentadorGravador apresentador;
        exportador::TProgramaExportador programa;
        TFPrincipal& janela = programa.Janela();
        mostra(programa);
        QCOMPARE(apresentador.Textos(), QStringList{MensagemFalhaConexao});
        QVERIFY(janela.isVisible());
        QCOMPARE(janela.windowTitle(), QStringLiteral("Exportação API 14"));
        QVERIFY(janela.LblRazaoSocialEmitente->text().isEmpty());
    }

    // The same start, mended from the window: "Configurações" (the blue bar's) tests the
    // exporter's steps with the port typed, and once saved the worker connects with it.
    void configuracoesCorrigemAPorta() {
        // The test database's arquivo.ini, with a wrong port and a comment of the user's.
        EscreveArquivoIni(pasta.path(), banco);
        QFile ini(pasta.filePath(QStringLiteral("arquivo.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(ini.readAll());
        ini.close();
        // Only the digits of the port become "abc", so the host, name and login stay those of the
        // test database.
        texto.replace(QRegularExpression(QStringLiteral("porta=\\d+")),
                      QStringLiteral("porta=abc"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A hand-written comment with CRLF at the top, checked after saving.
        ini.write("; escrito à mão\r\n" + texto.toUtf8());
        ini.close();
        TApresentadorGravador apresentador;
        exportador::TProgramaExportador programa;
        TFPrincipal& janela = programa.Janela();
        mostra(programa);
        QVERIFY(janela.LblRazaoSocialEmitente->text().isEmpty());

        janela.btnConfiguracoes->click();
        TFConfiguracoes* c = programa.Configuracoes();
        QVERIFY(c && QTest::qWaitForWindowExposed(c));
        // The dialog shows the bad port exactly as read from the file.
        QCOMPARE(c->edtPorta->text(), QStringLiteral("abc"));
        c->edtPorta->setText(QString::number(TServidorTeste::DoAmbiente().Porta));
        TContaSinal testado(c, &TFConfiguracoes::TesteTerminado);
        c->btnTestar->click();
        // Allows up to 60 s for the five checks, which include reaching the service.
        QVERIFY(testado.Espera(1, 60000));
        QCOMPARE(c->LinhasDoTeste().size(), 5); // database, emitter, settings, service, pictures
        QVERIFY2(c->LinhasDoTeste().first().startsWith(QStringLiteral("OK     banco de dados")),
                 qPrintable(c->LinhasDoTeste().join('\n')));

        // Subscribed before clicking Salvar, since saving makes the worker connect again.
        TContaSinal conectado(&programa.Trabalho(), &exportador::TTrabalhoExportador::Conectado);
        c->btnSalvar->click();
        QVERIFY(conectado.Espera());
        // QTRY because the labels may fill after the signal arrives.
        QTRY_VERIFY(!janela.LblRazaoSocialEmitente->text().isEmpty());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // Saving kept the user's comment line at the top of the file.
        QVERIFY(ini.readAll().startsWith("; escrito à mão\r\n"));
    }
};

QTEST_MAIN(TstPrincipal)
#include "tst_principal.moc"
