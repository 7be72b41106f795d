// The importer's command line, run as the real program without any display: --help,
// --version, mistakes, and the check (--verifica) against the real database and the reference
// service over HTTPS: every step OK, and each fault named on its own line.
#include "tests/common/BancoTeste.h"
#include "tests/common/ProgramaTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/service/ServicoTeste.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TstLinhaComando : public QObject {
    Q_OBJECT

    const QString banco = QStringLiteral("tst_linhacomando_importador");
    // A single service serves every row. Rows that program faults or queue orders call Limpa on it
    // first.
    TServicoTeste FServico{true};
    // Holds the foreign authority made by CaEstranha and the values file of gravaConfiguracoes;
    // all of it is removed with the object.
    QTemporaryDir outra;

    // arquivo.ini in `pasta` for the test database and the service over HTTPS.
    void escreveIni(const QString& pasta, const QString& senha, const QString& ca) {
        // The XDG folder may not exist yet. A failed QVERIFY here returns from this helper only,
        // and the caller still runs the program.
        QVERIFY(QDir().mkpath(pasta));
        // A null senha is taken as the right password. %1 is the service URL and %2 the authority
        // file; lines end in CRLF, like the rest of arquivo.ini.
        EscreveArquivoIni(
            pasta, banco, senha,
            QStringLiteral("[api]\r\nurl=%1\r\ncertificado=%2\r\n").arg(FServico.Url(), ca));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(outra.isValid());
        // CriaBancoTeste returns an empty string on success, otherwise the error text, which
        // QCOMPARE prints.
        QCOMPARE(CriaBancoTeste(banco, {QStringLiteral("demo.sql")}), QString());
        const QString erro = FServico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    void semJanela_data() {
        // saidaContem is searched for in stdout and errosContem in stderr. An empty string is
        // contained in any text, so "" checks nothing.
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("saidaContem");
        QTest::addColumn<QString>("errosContem");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--servico"
                                << "";
        QTest::newRow("-h lista --verifica") << QStringList{"-h"} << 0 << "--verifica"
                                             << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "VareloImportadorAPI 16"
                                   << "";
        // Option mistakes exit with code 2, and stderr names the offending option.
        QTest::newRow("opção desconhecida com --verifica")
            << QStringList{"--verifica", "--nada"} << 2 << ""
            << "nada";
        // --verifica and --servico cannot be combined; the error names --servico.
        QTest::newRow("--verifica e --servico juntos")
            << QStringList{"--verifica", "--servico"} << 2 << ""
            << "--servico";
        // Without a display, a mistaken option is reported, not a display error.
        QTest::newRow("só opção desconhecida") << QStringList{"--nada"} << 2 << ""
                                               << "nada";
    }
    void semJanela() {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QString, saidaContem);
        QFETCH(QString, errosContem);
        TProgramaTeste programa(QStringLiteral(VARELO_IMPORTADOR));
        const TSaidaPrograma s = programa.Executa(argumentos);
        // The exit code is checked with QVERIFY2, so that stderr is printed when it differs.
        QVERIFY2(s.Codigo == codigo, qPrintable(s.Erros));
        QVERIFY2(s.Linhas.join(QLatin1Char('\n')).contains(saidaContem),
                 qPrintable(s.Linhas.join(QLatin1Char('\n'))));
        QVERIFY2(s.Erros.contains(errosContem), qPrintable(s.Erros));
    }

    void verifica_data() {
        // "junto" puts arquivo.ini beside the executable; "xdg" puts it in ConfigXdg()/varelo.
        QTest::addColumn<QString>("lugarIni"); // "junto", "xdg"
        QTest::addColumn<QString>("senha");    // null: the right one
        QTest::addColumn<bool>("caCerta");
        QTest::addColumn<QString>("lista"); // "": the queue; "recusada": 503; "ilegível"
        // Names of the steps expected to fail, in output order. When empty, the exit code must be
        // 0 and the detail texts are checked.
        QTest::addColumn<QStringList>("falhos");
        QTest::newRow("tudo certo, junto ao executável")
            << "junto" << QString() << true << "" << QStringList{};
#ifndef Q_OS_WIN // there arquivo.ini is read beside the executable only
        QTest::newRow("tudo certo, em XDG_CONFIG_HOME")
            << "xdg" << QString() << true << "" << QStringList{};
#endif
        // With a wrong password, all four steps after the arquivo.ini line fail, though the file
        // itself is still read.
        QTest::newRow("senha errada")
            << "junto" << QStringLiteral("errada") << true << ""
            << QStringList{"banco de dados", "emitente", "configurações", "serviço de nuvem"};
        // Only the service step fails, and its line must mention the certificate.
        QTest::newRow("certificado de outra autoridade")
            << "junto" << QString() << false << "" << QStringList{"serviço de nuvem"};
        QTest::newRow("serviço recusa a lista")
            << "junto" << QString() << true << "recusada" << QStringList{"serviço de nuvem"};
        // The service answers; an order the pass could not read is counted apart.
        QTest::newRow("pedido ilegível na lista")
            << "junto" << QString() << true << "ilegível" << QStringList{};
    }
    void verifica() {
        QFETCH(QString, lugarIni);
        QFETCH(QString, senha);
        QFETCH(bool, caCerta);
        QFETCH(QString, lista);
        QFETCH(QStringList, falhos);

        FServico.Limpa();
        TProgramaTeste programa(QStringLiteral(VARELO_IMPORTADOR));
        const QString pastaIni = lugarIni == QStringLiteral("junto")
                                     ? programa.PastaExecutavel()
                                     : programa.ConfigXdg() + QStringLiteral("/varelo");
        escreveIni(pastaIni, senha, caCerta ? FServico.Ca() : CaEstranha(outra.path()));
        // "vezes" 1 makes the service refuse only one list request, with a 503.
        if (lista == QLatin1String("recusada"))
            FServico.ProgramaFalha(
                {{"caminho", "/getpedidos"}, {"tipo", "status"}, {"status", 503}, {"vezes", 1}});
        // The body replaces the service's list. Of its two items, the reader counts one waiting
        // and one unreadable, which the count text below must show.
        if (lista == QStringLiteral("ilegível"))
            FServico.ProgramaFalha(
                {{"caminho", "/getpedidos"},
                 {"tipo", "texto"},
                 {"corpo", "{\"Items\":[{\"datapedido\":\"13/12/2026\",\"idnuvem\":5},"
                           "{\"idnuvem\":6}]}"}});
        // Orders waiting at the service stay waiting: the check imports nothing.
        FServico.EnfileiraPedidos(pedidosteste::Emitente,
                                  pedidosteste::PedidoCompleto()->AsJsonUtf8());
        // The order count is taken before the check, to prove afterwards that --verifica stored
        // nothing.
        const int antes = ConsultaTeste(banco, "select count(*) from pedidovenda").toInt();

        const TSaidaPrograma s = programa.Executa({QStringLiteral("--verifica")});
        const QString saida = s.Linhas.join(QLatin1Char('\n'));
        // Exit code 1 if any step fails, 0 otherwise.
        QVERIFY2(s.Codigo == (falhos.isEmpty() ? 0 : 1), qPrintable(saida + s.Erros));
        // Always five lines: arquivo.ini, then banco de dados, emitente, configurações and serviço
        // de nuvem.
        QCOMPARE(s.Linhas.size(), 5);
        QCOMPARE(PassosFalhos(s.Linhas), falhos);
        // "OK" plus five spaces is as wide as "FALHOU ", so the step names line up.
        QVERIFY2(s.Linhas[0].startsWith(QStringLiteral("OK     arquivo.ini: lido de ") + pastaIni +
                                        QStringLiteral("/arquivo.ini")),
                 qPrintable(saida));
        if (falhos.isEmpty()) {
            QVERIFY2(saida.contains(QStringLiteral("PostgreSQL 1")), qPrintable(saida));
            QVERIFY2(saida.contains(QStringLiteral("34.719.526/0001-48")), qPrintable(saida));
            // Only rows with no failures get here, so a non-empty lista can only be "ilegível",
            // which adds the unreadable count.
            QVERIFY2(saida.contains(QStringLiteral("1 pedido(s) aguardando importação") +
                                    (lista.isEmpty() ? QStringLiteral(";")
                                                     : QStringLiteral(", 1 ilegível(is);"))),
                     qPrintable(saida));
            QVERIFY2(saida.contains(QStringLiteral("certificado verificado")), qPrintable(saida));
        }
        if (!caCerta)
            QVERIFY2(s.Linhas[4].contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
                     qPrintable(saida));
        if (lista == QLatin1String("recusada"))
            QVERIFY2(s.Linhas[4].contains(QStringLiteral("503")), qPrintable(saida));
        QCOMPARE(ConsultaTeste(banco, "select count(*) from pedidovenda").toInt(), antes);
    }

    // The database link as arquivo.ini asks ([bd] ssl and certificado): in clear when TLS is
    // turned off, encrypted when required, and with verify-full the server's certificate
    // checked against the given authority. A mode libpq does not know, or a certificate of
    // another authority, fails the database line, in words.
    void verificaTls_data() {
        QTest::addColumn<QString>("chaves"); // the [bd] keys; <ca>: the cluster's authority
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("linhaBanco");
        QTest::newRow("disable") << "ssl=disable" << true << "; conexão sem criptografia";
        QTest::newRow("modo desconhecido")
            << "ssl=obrigatoria" << false << "'obrigatoria' não é um modo válido";
        QTest::newRow("require") << "ssl=require" << true << "; conexão criptografada (TLS";
        QTest::newRow("verify-full, a autoridade do servidor")
            << "ssl=verify-full\r\ncertificado=<ca>" << true << "; conexão criptografada (TLS";
        QTest::newRow("verify-full, modo em maiúsculas")
            << "ssl=VERIFY-FULL\r\ncertificado=<ca>" << true << "; conexão criptografada (TLS";
        QTest::newRow("verify-full, outra autoridade")
            << "ssl=verify-full\r\ncertificado=<outra>" << false << "certificate verify failed";
    }
    void verificaTls() {
        QFETCH(QString, chaves);
        QFETCH(bool, ok);
        QFETCH(QString, linhaBanco);
        FServico.Limpa();
        TProgramaTeste programa(QStringLiteral(VARELO_IMPORTADOR));
        // Path to the authority of the cluster, taken from the environment. If the variable is
        // unset, <ca> becomes empty.
        QString ca = qEnvironmentVariable("VARELO_PGSSLCA");
#ifdef Q_OS_WIN
        ca = CaminhoWindows(ca); // the cluster's files, seen from Wine
#endif
        chaves.replace(QStringLiteral("<ca>"), ca);
        chaves.replace(QStringLiteral("<outra>"), CaEstranha(outra.path()));
        // {} is a null password, taken as the right one. The [bd] keys of the row follow the [api]
        // section.
        EscreveArquivoIni(programa.PastaExecutavel(), banco, {},
                          QStringLiteral("[api]\r\nurl=%1\r\ncertificado=%2\r\n[bd]\r\n%3\r\n")
                              .arg(FServico.Url(), FServico.Ca(), chaves));
        const TSaidaPrograma s = programa.Executa({QStringLiteral("--verifica")});
        const QString saida = s.Linhas.join(QLatin1Char('\n'));
        QVERIFY2(s.Linhas.size() == 5, qPrintable(saida + s.Erros));
        QVERIFY2(s.Linhas[1].startsWith(ok ? QStringLiteral("OK     banco de dados")
                                           : QStringLiteral("FALHOU banco de dados")),
                 qPrintable(saida));
        QVERIFY2(s.Linhas[1].contains(linhaBanco), qPrintable(saida));
    }

    // What the settings window hands to a copy of the program run as administrator: the values
    // of a file of its own go into arquivo.ini (comments and unknown keys kept), and that file,
    // which holds the password, goes whatever happened.
    void gravaConfiguracoes_data() {
        QTest::addColumn<bool>("comValores");
        QTest::newRow("valores gravados") << true;
        QTest::newRow("arquivo de valores ausente") << false;
    }
    void gravaConfiguracoes() {
        QFETCH(bool, comValores);
        TProgramaTeste programa(QStringLiteral(VARELO_IMPORTADOR));
        const QString ini = programa.PastaExecutavel() + QStringLiteral("/arquivo.ini");
        // A comment line, a key to be replaced and an unknown key, so the test can show the first
        // and last are kept in place.
        const QByteArray antes = "; da loja\r\n[bd]\r\nhost=antigo\r\nextra=1\r\n";
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(antes);
        f.close();
        const QString valores = outra.filePath(QStringLiteral("valores.ini"));
        QFile v(valores);
        QVERIFY(v.open(QIODevice::WriteOnly));
        // New host for [bd], plus a password in a section the file does not have yet.
        v.write("[bd]\r\nhost=novo\r\n[dadosbanco]\r\nsenha=segredo\r\n");
        v.close();
        if (!comValores)
            QVERIFY(QFile::remove(valores));

        // The path is passed with native separators, as the settings window would pass it.
        const TSaidaPrograma s = programa.Executa(
            {QStringLiteral("--grava-configuracoes"), QDir::toNativeSeparators(valores)});
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray depois = f.readAll();
        // The values file holds the password, so it must be gone whether or not the settings were
        // saved.
        QVERIFY(!QFile::exists(valores));
        if (!comValores) {
            // Without a values file: exit 1, a message in stderr, and arquivo.ini byte for byte
            // unchanged.
            QCOMPARE(s.Codigo, 1);
            QVERIFY2(s.Erros.contains(QStringLiteral("não foram salvas")), qPrintable(s.Erros));
            QCOMPARE(depois, antes);
            return;
        }
        QVERIFY2(s.Codigo == 0, qPrintable(s.Erros));
        // The host is replaced on its own line; the comment, the section order, extra=1 and the
        // CRLF endings are kept.
        QVERIFY2(depois.startsWith("; da loja\r\n[bd]\r\nhost=novo\r\nextra=1\r\n"),
                 depois.constData());
        QVERIFY(depois.contains("senha=segredo\r\n"));
    }
};

// A core application, with no GUI, matching a program that runs here without a display.
QTEST_GUILESS_MAIN(TstLinhaComando)
#include "tst_linhacomando.moc"
