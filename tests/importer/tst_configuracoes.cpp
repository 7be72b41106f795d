// "Configurações" in the importer, against the real database and the reference service: the
// first run opens it instead of failing to connect; "Testar conexão" shows each step as it
// completes, in plain words; "Salvar" writes arquivo.ini and the importer connects with it;
// the diagnosis never carries the password. Photographed at each stage.
#include "importer/CicloImportador.h"
#include "importer/InstanciaUnica.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/uPrincipal.h"
#include "shared/ArquivoIni.h"
#include "shared/Caminhos.h"
#include "shared/ConexaoBanco.h"
#include "shared/uFuncoesUteis.h"
#include "shared/ui/ApresentadorJanelas.h"
#include "shared/ui/uAlerta.h"
#include "shared/ui/UConfiguracoes.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/EsperaSinal.h"
#include "tests/common/FotoTeste.h"
#include "tests/service/ServicoTeste.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The tests share one temporary folder, which holds the program and arquivo.ini, one reference
// service, and the recording presenter. Tests that rewrite the ini or the presenter restore them
// for the ones after.
class TstConfiguracoes : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    const QString banco = QStringLiteral("tst_configuracoes_importador");
    // The process id in the instance name keeps this run's single-instance lock file apart from
    // others; cleanupTestCase removes that file.
    const QString instancia = QStringLiteral("VareloImportadorAPI-configuracoes-%1")
                                  .arg(QCoreApplication::applicationPid());
    TServicoTeste FServico{true};
    TApresentadorGravador apresentador;

    QString arquivoIni() const { return pasta.filePath(QStringLiteral("arquivo.ini")); }

    // The form filled in for the test database and service, with `senha`.
    void preenche(TFConfiguracoes& c, const QString& senha) {
        // Host, port, user and database come from the test environment, but the password is a
        // parameter, so a wrong one can be tried with everything else right.
        const TServidorTeste s = TServidorTeste::DoAmbiente();
        c.edtServidor->setText(s.Host);
        c.edtPorta->setText(QString::number(s.Porta));
        c.edtBanco->setText(banco);
        c.edtUsuario->setText(s.Usuario);
        c.edtSenha->setText(senha);
        c.edtEndereco->setText(FServico.Url());
        c.edtCertificadoServico->setText(FServico.Ca());
    }

    // The visible rows of the check list, one per step, in display order; LinhasDoTeste gives the
    // same steps in the form the diagnosis uses.
    static QStringList linhas(const TFConfiguracoes& c) {
        QStringList l;
        for (int i = 0; i < c.lstTeste->count(); ++i)
            l << c.lstTeste->item(i)->text();
        return l;
    }

    static void testa(TFConfiguracoes& c) {
        // The counter is armed before the click, so a TesteTerminado sent before the wait starts
        // is still counted.
        TContaSinal fim(&c, &TFConfiguracoes::TesteTerminado);
        c.btnTestar->click();
        QVERIFY(fim.Espera(1, 60000));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        QCOMPARE(PreparaProgramaTeste(pasta.path(), QStringLiteral("VareloImportadorAPI"), banco),
                 QString());
        const QString erro = FServico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }
    void init() {
        FServico.Limpa();
        apresentador.Limpa();
    }
    void cleanupTestCase() { QFile::remove(importador::TInstanciaUnica::CaminhoTrava(instancia)); }

    // No arquivo.ini anywhere: the settings open first, with the defaults; filled in, tested
    // (each step OK) and saved, arquivo.ini holds them and the importer connects with it.
    void primeiraExecucao() {
        // Without the ini the program takes the first-run path and opens the settings instead of
        // the main window.
        QFile::remove(arquivoIni());
        importador::TProgramaImportador programa(instancia);
        programa.Inicia();
        TFConfiguracoes* c = programa.Configuracoes();
        QVERIFY(c);
        QVERIFY(QTest::qWaitForWindowExposed(c));
        QVERIFY(programa.Janela().isHidden());
        QVERIFY2(c->lbArquivo->text().startsWith(QStringLiteral("Nenhum arquivo.ini encontrado")),
                 qPrintable(c->lbArquivo->text()));
        QCOMPARE(c->edtServidor->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(c->edtPorta->text(), QStringLiteral("5432"));
        QCOMPARE(c->edtBanco->text(), QStringLiteral("varelo"));
        QVERIFY(SalvaFoto(c, QStringLiteral("configuracoes-primeira-vez.png")));

        preenche(*c, TServidorTeste::DoAmbiente().Senha);
        // The service's answer held a while: the window is photographed while it tests.
        FServico.ProgramaFalha(
            {{"caminho", "/getpedidos"}, {"tipo", "atraso"}, {"atraso_ms", 1500}, {"vezes", 1}});
        TContaSinal fim(c, &TFConfiguracoes::TesteTerminado);
        c->btnTestar->click();
        // The button is disabled as soon as it is clicked, so a second check cannot start while
        // one runs.
        QVERIFY(!c->btnTestar->isEnabled());
        // Three lines means the database, emitente and settings steps have finished while the
        // service's answer is still held.
        QTRY_VERIFY_WITH_TIMEOUT(c->lstTeste->count() >= 3, 20000);
        QCOMPARE(c->btnTestar->text(), QStringLiteral("Testando..."));
        QVERIFY(SalvaFoto(c, QStringLiteral("configuracoes-testando.png")));
        QVERIFY(fim.Espera(1, 60000));
        const QStringList l = linhas(*c);
        QCOMPARE(l.size(), 4);
        QVERIFY2(l[0].startsWith(QStringLiteral("Banco de dados: conectado, PostgreSQL 1")),
                 qPrintable(l.join('\n')));
        QVERIFY2(l[1].startsWith(QStringLiteral("Emitente: ")), qPrintable(l.join('\n')));
        QVERIFY2(l[3].startsWith(QStringLiteral("Serviço: respondeu; 0 pedido(s)")),
                 qPrintable(l.join('\n')));
        // In LinhasDoTeste every step that passed starts with "OK ".
        for (const QString& linha : c->LinhasDoTeste())
            QVERIFY2(linha.startsWith(QStringLiteral("OK ")), qPrintable(linha));
        QVERIFY(c->btnTestar->isEnabled());
        QVERIFY(SalvaFoto(c, QStringLiteral("configuracoes-tudo-certo.png")));

        // Armed before the click because saving starts the connection.
        TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
        c->btnSalvar->click();
        QVERIFY(c->isHidden());
        const TConfiguracaoIni salvo = TConfiguracaoIni::Le(arquivoIni());
        QCOMPARE(salvo.Nome, banco);
        QCOMPARE(salvo.ApiUrl, FServico.Url());
        QVERIFY(salvo.Ssl.isEmpty()); // the default mode leaves the key out
        QVERIFY(conectado.Espera());
        QVERIFY(QTest::qWaitForWindowExposed(&programa.Janela()));
        // The CNPJ field fills after Conectado, through the event loop, so it is polled.
        QTRY_VERIFY(!programa.Janela().edtCnpj->text().isEmpty());
        QVERIFY2(apresentador.Alertas.isEmpty(), qPrintable(apresentador.Textos().join(" | ")));
    }

    // A step that fails says what to look at; the steps that need the database say they were
    // not checked. The diagnosis carries the check's lines, the version and the log's end,
    // never the password.
    void falhas_data() {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("servicoNoAr");
        QTest::addColumn<QStringList>("esperado"); // the start of each line
        // A wrong password that also holds a semicolon. The database line must still be the
        // refused-credentials one, and the same text is used later to check that the diagnosis
        // hides it.
        QTest::newRow("senha errada")
            << QStringLiteral("s3nha-errada;secreta") << true
            << QStringList{"Banco de dados: usuário ou senha recusados pelo servidor",
                           "Emitente: não verificado (sem o banco de dados)",
                           "Configurações: não verificado (sem o banco de dados)",
                           "Serviço: não verificado (sem o CNPJ/CPF do emitente"};
        QTest::newRow("serviço fora do ar")
            << QString() << false
            << QStringList{"Banco de dados: conectado", "Emitente: ", "Configurações: ",
                           "Serviço: não atendeu: confira o endereço e a internet"};
    }
    void falhas() {
        QFETCH(QString, senha);
        QFETCH(bool, servicoNoAr);
        QFETCH(QStringList, esperado);
        importador::TProgramaImportador programa(instancia);
        programa.AbreConfiguracoes();
        TFConfiguracoes& c = *programa.Configuracoes();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        // A null QString in the row means the environment's password; isNull keeps that apart from
        // a deliberately empty one.
        preenche(c, senha.isNull() ? TServidorTeste::DoAmbiente().Senha : senha);
        if (!servicoNoAr) {
            // A port where nothing answers.
            QString url = FServico.Url();
            url.replace(QRegularExpression(QStringLiteral(":\\d+$")), QStringLiteral(":1"));
            c.edtEndereco->setText(url);
        }
        testa(c);
        const QStringList l = linhas(c);
        QCOMPARE(l.size(), esperado.size());
        for (int i = 0; i < l.size(); ++i)
            QVERIFY2(l[i].startsWith(esperado[i]), qPrintable(l.join('\n')));
        QVERIFY(SalvaFoto(&c, QStringLiteral("configuracoes-falha-%1.png")
                                  .arg(QTest::currentDataTag())
                                  .replace(' ', '-')));

        // A log entry carrying the password, so the diagnosis, which includes the log's end, has
        // to mask it.
        GravaLogErro(QStringLiteral("Teste"), QString(), QStringLiteral("Teste"),
                     QStringLiteral("senha usada: ") + c.edtSenha->text(), false);
        const QString d = c.Diagnostico();
        QVERIFY2(d.startsWith(QCoreApplication::applicationName() + QStringLiteral(" 16\n")),
                 qPrintable(d));
        QVERIFY2(d.contains(c.LinhasDoTeste().at(1)), qPrintable(d));
        QVERIFY2(d.contains(QStringLiteral("senha usada: ********")), qPrintable(d));
        QVERIFY2(!d.contains(c.edtSenha->text()), qPrintable(d));
        c.close();
    }

    // Started by hand with a database that does not answer: the alert offers "Configurar...".
    // Chosen, the program does not end while the settings are open: saved with the right
    // port, it connects; closed without saving, it ends as it would have.
    void configurarNoAlertaDaConexao_data() {
        QTest::addColumn<bool>("salva");
        QTest::newRow("salva e conecta") << true;
        QTest::newRow("fecha sem salvar") << false;
    }
    void configurarNoAlertaDaConexao() {
        QFETCH(bool, salva);
        // The ini is rewritten for each row and then given port 1, so the first connection attempt
        // fails.
        EscreveArquivoIni(pasta.path(), banco);
        const QString ini = arquivoIni();
        QCOMPARE(GravaValoresIni(ini, {{QStringLiteral("dadosbanco"), QStringLiteral("porta"),
                                        QStringLiteral("1")}}),
                 QString());
        {
            // Inside this block the windowed presenter opens real alert windows; after it ends,
            // the recording presenter is installed again and the ini rewritten with the right port
            // for later tests.
            TApresentadorJanelas janelas;
            importador::TProgramaImportador programa(instancia);
            QSignalSpy fim(&programa, &importador::TProgramaImportador::Terminou);
            programa.Inicia();
            QTRY_COMPARE_WITH_TIMEOUT(janelas.AlertasAbertos().size(), 1, 20000);
            TFAlerta* alerta = janelas.AlertasAbertos().first();
            // U+200B characters are stripped from the shown text before comparing it with the
            // plain message.
            QCOMPARE(alerta->texto->text().remove(QChar(0x200B)), MensagemFalhaConexao);
            QVERIFY(alerta->BtnConfirmar->isVisible());
            QCOMPARE(alerta->BtnConfirmar->text(), QStringLiteral("Configurar..."));
            QCOMPARE(alerta->BtnCancelar->text(), QStringLiteral("Fechar"));
            QVERIFY(SalvaFoto(alerta, QStringLiteral("alerta-conexao-configurar.png")));
            alerta->BtnConfirmar->click();
            QTRY_VERIFY(programa.Configuracoes() && programa.Configuracoes()->isVisible());
            TFConfiguracoes& c = *programa.Configuracoes();
            // The short wait lets queued events run, so an end triggered by leaving the alert
            // would reach the spy before it is checked.
            QTest::qWait(300);
            QVERIFY(fim.isEmpty());
            if (salva) {
                c.edtPorta->setText(QString::number(TServidorTeste::DoAmbiente().Porta));
                TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
                c.btnSalvar->click();
                QVERIFY(conectado.Espera());
                QTRY_VERIFY(!programa.Janela().edtCnpj->text().isEmpty());
                QTest::qWait(300);
                QVERIFY(fim.isEmpty());
            } else {
                c.btnFechar->click();
                // Closing without saving ends the program through Terminou, as a connection
                // failure without "Configurar..." would.
                QTRY_VERIFY(!fim.isEmpty());
            }
        }
        InstalaApresentador(&apresentador);
        EscreveArquivoIni(pasta.path(), banco);
    }
};

// Widgets and window photos need the full GUI application here.
QTEST_MAIN(TstConfiguracoes)
#include "tst_configuracoes.moc"
