// The exporter's command line, run as the real program without any display: --help,
// --version, and the check (--verifica) against the real database and the reference service
// over HTTPS, with the picture folder.
#include "tests/common/BancoTeste.h"
#include "tests/common/ProgramaTeste.h"
#include "tests/service/ServicoTeste.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Every row of verifica shares one database and one service. Each row resets what it depends on:
// the picture flags through imagensLigadas and the ini through escreveIni.
class TstLinhaComando : public QObject {
    Q_OBJECT

    const QString banco = QStringLiteral("tst_linhacomando_exportador");
    // The reference service, started once in initTestCase. Its Ca() is the authority written to
    // the ini for the rows whose certificate must check.
    TServicoTeste FServico{true};
    // A separate temporary folder handed to CaEstranha, so the "certificado de outra autoridade"
    // row gets a certificate the service's authority did not issue.
    QTemporaryDir outra;
    // The picture folder. It holds exactly one file, 1.jpg, which the passing row expects counted
    // as "(1 arquivo(s))".
    QTemporaryDir imagens;

    // The password goes through to EscreveArquivoIni unchanged. The [api] and [imagens] sections
    // are appended with CRLF line ends after what that helper writes.
    void escreveIni(const QString& pasta, const QString& senha, const QString& ca,
                    const QString& pastaImagens) {
        QVERIFY(QDir().mkpath(pasta));
        EscreveArquivoIni(
            pasta, banco, senha,
            QStringLiteral("[api]\r\nurl=%1\r\ncertificado=%2\r\n[imagens]\r\npasta=%3\r\n")
                .arg(FServico.Url(), ca, pastaImagens));
    }

    // One %1 fills both statements, so false gives "usarmetodoimagempasta = false" and
    // "exportarimagemprodutoordix = false". A row never inherits the previous row's setting.
    void imagensLigadas(bool ligadas) {
        QCOMPARE(ExecutaSqlTeste(banco, QStringLiteral("update configuracao set"
                                                       " usarmetodoimagempasta = %1;"
                                                       " update configuracao2 set"
                                                       " exportarimagemprodutoordix = %1")
                                            .arg(ligadas ? "true" : "false")),
                 QString());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(outra.isValid());
        QVERIFY(imagens.isValid());
        QFile foto(imagens.filePath(QStringLiteral("1.jpg")));
        // Opening for writing creates the file empty; only its existence matters for the folder's
        // file count.
        QVERIFY(foto.open(QIODevice::WriteOnly));
        QCOMPARE(CriaBancoTeste(banco, {QStringLiteral("demo.sql")}), QString());
        const QString erro = FServico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    void ajudaEVersao_data() {
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<QString>("contem");
        // --help must mention the check option, and --version must print the program name with its
        // version.
        QTest::newRow("--help") << "--help"
                                << "--verifica";
        QTest::newRow("--version") << "--version"
                                   << "VareloExportadorApi 16";
    }
    void ajudaEVersao() {
        QFETCH(QString, opcao);
        QFETCH(QString, contem);
        TProgramaTeste programa(QStringLiteral(VARELO_EXPORTADOR));
        const TSaidaPrograma s = programa.Executa({opcao});
        QVERIFY2(s.Codigo == 0, qPrintable(s.Erros));
        QVERIFY(s.Linhas.join(QLatin1Char('\n')).contains(contem));
        // The importer's own option is not offered here.
        QVERIFY(!s.Linhas.join(QLatin1Char('\n')).contains(QStringLiteral("--servico")));
        // The importer's option is refused with exit code 2, not ignored.
        QCOMPARE(programa.Executa({QStringLiteral("--servico")}).Codigo, 2);
    }

    void verifica_data() {
        QTest::addColumn<QString>("senha"); // null: the right one
        QTest::addColumn<bool>("caCerta");
        QTest::addColumn<bool>("pastaExiste");
        QTest::addColumn<bool>("enviaImagens");
        QTest::addColumn<QStringList>("falhos");
        QTest::newRow("tudo certo") << QString() << true << true << true << QStringList{};
        QTest::newRow("senha errada")
            << QStringLiteral("errada") << true << true << true
            << QStringList{"banco de dados", "emitente", "configurações", "serviço de nuvem"};
        QTest::newRow("certificado de outra autoridade")
            << QString() << false << true << true << QStringList{"serviço de nuvem"};
        QTest::newRow("sem a pasta de imagens")
            << QString() << true << false << true << QStringList{"pasta de imagens"};
        // With both picture flags off, a missing folder is not a failure, so the check passes.
        QTest::newRow("sem a pasta, imagens desligadas")
            << QString() << true << false << false << QStringList{};
    }
    void verifica() {
        QFETCH(QString, senha);
        QFETCH(bool, caCerta);
        QFETCH(bool, pastaExiste);
        QFETCH(bool, enviaImagens);
        QFETCH(QStringList, falhos);

        imagensLigadas(enviaImagens);
        TProgramaTeste programa(QStringLiteral(VARELO_EXPORTADOR));
        // The ini is written next to the executable under test, choosing the right or the foreign
        // authority and an existing or missing folder by the row.
        escreveIni(programa.PastaExecutavel(), senha,
                   caCerta ? FServico.Ca() : CaEstranha(outra.path()),
                   pastaExiste ? imagens.path() : imagens.filePath(QStringLiteral("nada")));

        const TSaidaPrograma s = programa.Executa({QStringLiteral("--verifica")});
        const QString saida = s.Linhas.join(QLatin1Char('\n'));
        // Exit code 0 when no step fails and 1 otherwise; the message shows the output and errors
        // on mismatch.
        QVERIFY2(s.Codigo == (falhos.isEmpty() ? 0 : 1), qPrintable(saida + s.Erros));
        // Six lines in every case: index 4 is the service's line and index 5 the picture folder's.
        QCOMPARE(s.Linhas.size(), 6);
        QCOMPARE(PassosFalhos(s.Linhas), falhos);
        if (falhos.isEmpty()) {
            QVERIFY2(saida.contains(QStringLiteral("versões das tabelas recebidas; certificado "
                                                   "verificado")),
                     qPrintable(saida));
            if (pastaExiste)
                QVERIFY2(s.Linhas[5].contains(QStringLiteral("(1 arquivo(s))")), qPrintable(saida));
        }
        // With the foreign authority, the service's line must speak of the certificate,
        // case-insensitively.
        if (!caCerta)
            QVERIFY2(s.Linhas[4].contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
                     qPrintable(saida));
        // The check sends nothing: the service knows no emitter afterwards.
        QCOMPARE(FServico.Requisicoes(0, QStringLiteral("/atualizaemitente")).size(), 0);
    }
};

// No QApplication with a display is needed, since only the separate program is run.
QTEST_GUILESS_MAIN(TstLinhaComando)
#include "tst_linhacomando.moc"
