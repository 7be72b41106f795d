/*
 * Runs the importer's start-up connection, importador::ConectarBanco, against a real server, with
 * each test writing its own arquivo.ini into a temporary folder that DefineCaminhoExecutavel makes
 * the program's folder. Three databases are created once in initTestCase: one with the demo
 * script, one with the demo but no configuracaonfce table, and one built without the demo script,
 * whose emitente comes back empty. All tests call ConectarBanco on the same member modulos.
 * Success is read from the recording view and presenter, and failure from the function names in
 * the log and from the alert texts.
 */
#include "importer/ConexaoImportador.h"
#include "importer/ModoImportacao.h"
#include "shared/Caminhos.h"
#include "shared/ConexaoBanco.h"
#include "shared/uFuncoesUteis.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/LogTeste.h"
#include "tests/common/PortaLivre.h"
#include "tests/importer/VisaoGravadora.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

// The importer's start-up connection against the real server.
class TstConexao : public QObject {
    Q_OBJECT

    importador::TModulosImportador modulos;

    QTemporaryDir pasta;
    const QString banco = QStringLiteral("tst_conexao_importador");
    const QString bancoSemNfce = QStringLiteral("tst_conexao_importador_sem_nfce");
    const QString bancoSemEmitente = QStringLiteral("tst_conexao_importador_sem_emitente");

    // Truncate matters because a shorter ini written over a longer one would otherwise keep the
    // tail of the previous test's file.
    void escreveIni(const QString& texto) {
        QFile f(pasta.filePath(QStringLiteral("arquivo.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }

    // The port goes in as text so that a value that is not a number, such as "abc", can be
    // written. Only the host comes from the environment; the database name, login and password are
    // whatever the row under test needs.
    QString iniPara(const QString& nome, const QString& senha, const QString& porta,
                    const QString& login = QStringLiteral("postgres")) {
        const TServidorTeste s = TServidorTeste::DoAmbiente();
        return QStringLiteral("[bd]\nhost=%1\nnome=%2\n[dadosbanco]\nlogin=%3\nsenha=%4\n"
                              "porta=%5\n")
            .arg(s.Host, nome, login, senha, porta);
    }

    QString porta() { return QString::number(TServidorTeste::DoAmbiente().Porta); }
    QString senha() { return TServidorTeste::DoAmbiente().Senha; }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloImportadorAPI")));
        // These helpers return an empty string on success and the error text otherwise, so a
        // QCOMPARE against QString() prints the error when it fails.
        QCOMPARE(CriaBancoTeste(banco, {QStringLiteral("demo.sql")}), QString());
        QCOMPARE(CriaBancoTeste(bancoSemNfce, {QStringLiteral("demo.sql")}), QString());
        // With the table gone, only the second connection's query has nothing to read, which
        // semConfiguracaoNfce relies on.
        QCOMPARE(ExecutaSqlTeste(bancoSemNfce, QStringLiteral("drop table configuracaonfce")),
                 QString());
        QCOMPARE(CriaBancoTeste(bancoSemEmitente), QString());
    }

    // The log is deleted before each test, so logteste::Funcoes reports only the entries this test
    // produced.
    void init() { QFile::remove(CaminhoArquivoLog()); }

    void conectaEMostraOEmitente() {
        escreveIni(iniPara(banco, senha(), porta()));
        TApresentadorGravador apresentador;
        TVisaoGravadora visao;
        QVERIFY(importador::ConectarBanco(modulos, visao));
        QCOMPARE(visao.Razao,
                 ConsultaTeste(banco, QStringLiteral("select razaosocial from emitente limit 1"))
                     .toString());
        QCOMPARE(visao.Cnpj,
                 ConsultaTeste(banco, QStringLiteral("select cnpjcpf from emitente limit 1"))
                     .toString());
        QVERIFY(!visao.Razao.isEmpty());
        QVERIFY(apresentador.Alertas.isEmpty());
        // The loading indicator is opened, given one message and closed, in that order; an empty
        // function list means nothing was logged as an error.
        QCOMPARE(apresentador.Carregando,
                 (QStringList{"abre", "Conectando ao banco de dados...", "fecha"}));
        QVERIFY(logteste::Funcoes().isEmpty());

        // Shown again from the tray: the file is read again and both connections are remade.
        QVERIFY(importador::ConectarBanco(modulos, visao));
        // Chamadas counts how often the view was handed the emitente: once per successful
        // connection, so two after the second call.
        QCOMPARE(visao.Chamadas, 2);
    }

    void falhas_data() {
        QTest::addColumn<QString>("ini");
        const QString p = porta();
        QTest::newRow("senha errada") << iniPara(banco, QStringLiteral("errada"), p);
        QTest::newRow("porta abc") << iniPara(banco, senha(), QStringLiteral("abc"));
        // A port from PortaLivre, where the test expects nothing to be listening.
        QTest::newRow("servidor inalcançável")
            << iniPara(banco, senha(), QString::number(PortaLivre()));
        QTest::newRow("banco inexistente") << iniPara(QStringLiteral("nao_existe"), senha(), p);
    }

    void falhas() {
        QFETCH(QString, ini);
        escreveIni(ini);
        TApresentadorGravador apresentador;
        TVisaoGravadora visao;
        QVERIFY(!importador::ConectarBanco(modulos, visao));
        // Every failure kind in the table ends the same way: logged under ConectarBanco, one alert
        // with the fixed text, the indicator closed and the view never called.
        QCOMPARE(logteste::Funcoes(), QStringList{QStringLiteral("ConectarBanco")});
        QCOMPARE(apresentador.Textos(), QStringList{MensagemFalhaConexao});
        QCOMPARE(apresentador.Carregando.last(), QStringLiteral("fecha"));
        QCOMPARE(visao.Chamadas, 0);
    }

    // The second connection fails alone: its raw error is shown and start-up goes on.
    void semConfiguracaoNfce() {
        escreveIni(iniPara(bancoSemNfce, senha(), porta()));
        TApresentadorGravador apresentador;
        TVisaoGravadora visao;
        QVERIFY(importador::ConectarBanco(modulos, visao));
        // This failure is logged under AtivarDB rather than ConectarBanco, and ConectarBanco still
        // returns true.
        QCOMPARE(logteste::Funcoes(), QStringList{QStringLiteral("AtivarDB")});
        QCOMPARE(apresentador.Alertas.size(), 1);
        QVERIFY(apresentador.Alertas.first().Texto.contains(QStringLiteral("configuracaonfce")));
        QVERIFY(!visao.Razao.isEmpty());
    }

    // A configured login other than "postgres": the second connection keeps "postgres" with the
    // configured password and is refused, while the main one works.
    void loginProprioRecusadoNaSegundaConexao() {
        // The DO block creates the role only when it is missing, so a server kept from an earlier
        // run does not fail on a duplicate role. The grant lets the main connection read the
        // tables as that role.
        QCOMPARE(
            ExecutaSqlTeste(
                banco, QStringLiteral("do $$ begin if not exists (select from pg_roles where "
                                      "rolname = 'vendas') then create role vendas login "
                                      "password 'outra-senha'; end if; end $$; "
                                      "grant select on all tables in schema public to vendas")),
            QString());
        escreveIni(
            iniPara(banco, QStringLiteral("outra-senha"), porta(), QStringLiteral("vendas")));
        TApresentadorGravador apresentador;
        TVisaoGravadora visao;
        QVERIFY(importador::ConectarBanco(modulos, visao));
        QCOMPARE(logteste::Funcoes(), QStringList{QStringLiteral("AtivarDB")});
        QCOMPARE(apresentador.Alertas.size(), 1);
        QVERIFY(!visao.Razao.isEmpty());
    }

    // The mode the window starts in is the one the setting had when the connection read it:
    // a later change waits for the next connection (the pass reads the same query).
    void modoDaConfiguracao_data() {
        QTest::addColumn<bool>("automatico");
        QTest::newRow("automático") << true;
        QTest::newRow("manual") << false;
    }

    void modoDaConfiguracao() {
        QFETCH(bool, automatico);
        auto defineModo = [this](bool valor) {
            QCOMPARE(ExecutaSqlTeste(banco, QStringLiteral("update configuracao set"
                                                           " importarpedidoautomaticoimportador"
                                                           " = %1")
                                                .arg(valor ? "true" : "false")),
                     QString());
        };
        // The demo's setting again for the tests that follow, whatever fails here.
        const auto restaura = qScopeGuard([&] { defineModo(true); });
        escreveIni(iniPara(banco, senha(), porta()));
        TApresentadorGravador apresentador;
        TVisaoGravadora visao;
        // The view starts in the opposite state from the mode under test, so the checks below
        // prove that IniciaModo set both fields rather than leaving them unchanged.
        visao.BotaoHabilitado = automatico;
        visao.TimerLigado = !automatico;
        defineModo(automatico);
        QVERIFY(importador::ConectarBanco(modulos, visao));
        // The setting is flipped after connecting; IniciaModo must still follow the value read
        // when the connection was made.
        defineModo(!automatico);
        importador::IniciaModo(*modulos.DM, visao);
        QCOMPARE(visao.TimerLigado, automatico);
        QCOMPARE(visao.BotaoHabilitado, !automatico);
        QCOMPARE(visao.Status,
                 QStringList{automatico ? QStringLiteral("Importação Automática") : QString()});

        // Connecting again reads the flipped setting, so the window state turns over.
        QVERIFY(importador::ConectarBanco(modulos, visao));
        importador::IniciaModo(*modulos.DM, visao);
        QCOMPARE(visao.TimerLigado, !automatico);
        QCOMPARE(visao.BotaoHabilitado, automatico);
    }

    void emitenteVazio() {
        escreveIni(iniPara(bancoSemEmitente, senha(), porta()));
        TApresentadorGravador apresentador;
        TVisaoGravadora visao;
        QVERIFY(importador::ConectarBanco(modulos, visao));
        // With an empty emitente the view is still called once, with empty reason and CNPJ, and no
        // alert is raised.
        QCOMPARE(visao.Chamadas, 1);
        QVERIFY(visao.Razao.isEmpty());
        QVERIFY(visao.Cnpj.isEmpty());
        QVERIFY(apresentador.Alertas.isEmpty());
    }
};

// No widgets are needed here, since the view and presenter are recording doubles.
QTEST_GUILESS_MAIN(TstConexao)
#include "tst_conexao.moc"
