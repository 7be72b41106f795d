#include "dto/Erro.h"
#include "importer/CicloImportador.h"
#include "importer/InstanciaUnica.h"
#include "importer/ModoImportacao.h"
#include "importer/ServicoWindows.h"
#include "importer/uFuncoesImportador.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/UAlertaPedido.h"
#include "importer/ui/uPrincipal.h"
#include "shared/Caminhos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/EsperaSinal.h"
#include "tests/common/FotoTeste.h"
#include "tests/common/LogTeste.h"

#include <cstdio>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using importador::IVisaoImportador;
using importador::TCicloImportador;
using importador::TFPrincipal;

// The importer's main window on the offscreen platform, against the real database.
class TstPrincipal : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    const QString banco = QStringLiteral("tst_principal_importador");
    // A lock name of this run's own: neither a running importer on this desktop nor another
    // run of these tests (in /tmp when there is no runtime folder) can hold it.
    const QString instancia =
        QStringLiteral("VareloImportadorAPI-teste-%1").arg(QCoreApplication::applicationPid());

    void defineModo(bool automatico) {
        QCOMPARE(ExecutaSqlTeste(banco, QStringLiteral("update configuracao set "
                                                       "importarpedidoautomaticoimportador = %1")
                                            .arg(automatico ? "true" : "false")),
                 QString());
    }

    // Shows the window and waits for the connection its show asks the cycle for (none when
    // the window is to end at once).
    static void mostra(importador::TProgramaImportador& programa) {
        TContaSinal conectado(&programa.Ciclo(), &TCicloImportador::Conectado);
        programa.Inicia();
        QVERIFY(QTest::qWaitForWindowExposed(&programa.Janela()));
        QVERIFY(conectado.Espera());
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        QCOMPARE(PreparaProgramaTeste(pasta.path(), QStringLiteral("VareloImportadorAPI"), banco),
                 QString());
    }
    void cleanupTestCase() { QFile::remove(importador::TInstanciaUnica::CaminhoTrava(instancia)); }

    void aparencia() {
        TApresentadorGravador apresentador;
        importador::TProgramaImportador programa(instancia);
        importador::TFPrincipal& janela = programa.Janela();
        QCOMPARE(janela.size(), QSize(401, 328));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Varelo Importação Versão: 16"));
        QCOMPARE(janela.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(!(janela.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(janela.Image1->height(), 146);
        QCOMPARE(janela.lbRazaosocial->text(), QStringLiteral("Razão social"));
        QCOMPARE(janela.lbcnpj->text(), QStringLiteral("CNPJ"));
        QCOMPARE(janela.Label1->text(),
                 QStringLiteral("Pedidos são baixados automaticamente de 6 em 6 segundos"));
        QVERIFY(janela.lbStatus->font().bold());
        QVERIFY(janela.Label1->font().bold());
        QCOMPARE(programa.Ciclo().tmImportaPedidos->interval(), 6000);
        QVERIFY(!programa.Ciclo().TimerLigado());
        QCOMPARE(janela.RxTrayIcon1->toolTip(), QStringLiteral("Importador de Pedidos Quandor"));
        QStringList menu;
        for (const QAction* a : janela.PMRxAplication->actions())
            menu << a->text();
        QCOMPARE(menu,
                 (QStringList{"Abrir", "Importar agora", "Pausar importação", "Pedidos importados",
                              "Abrir pasta do log", "Configurações...", "Sair"}));
        for (const char* nome : {"Image1", "lbRazaosocial", "edtRazaoSocial", "lbcnpj", "edtCnpj",
                                 "lbStatus", "btnImportar", "btnConfiguracoes", "Label1"})
            QVERIFY2(janela.findChild<QWidget*>(QString::fromLatin1(nome)), nome);
        QVERIFY(apresentador.Alertas.isEmpty());
    }

    void modoAutomaticoEManual() {
        TApresentadorGravador apresentador;
        importador::TProgramaImportador programa(instancia);
        importador::TFPrincipal& janela = programa.Janela();

        defineModo(true);
        mostra(programa);
        QVERIFY(!janela.edtRazaoSocial->text().isEmpty());
        QVERIFY(!janela.edtCnpj->text().isEmpty());
        QCOMPARE(janela.lbStatus->text(), QStringLiteral("Importação Automática"));
        QVERIFY(!janela.btnImportar->isEnabled());
        QVERIFY(programa.Ciclo().TimerLigado());
        QVERIFY(SalvaFoto(&janela, QStringLiteral("importador-automatico.png")));

        // Shown again from the tray: it reconnects and reads the mode anew.
        defineModo(false);
        janela.hide();
        TContaSinal conectado(&programa.Ciclo(), &TCicloImportador::Conectado);
        janela.PMSAbrirClick();
        QVERIFY(conectado.Espera());
        QCOMPARE(janela.lbStatus->text(), QString());
        QVERIFY(janela.btnImportar->isEnabled());
        QVERIFY(!programa.Ciclo().TimerLigado());
        QCOMPARE(apresentador.Carregando.count(QStringLiteral("abre")), 2);
        QVERIFY(SalvaFoto(&janela, QStringLiteral("importador-manual.png")));
        QVERIFY(apresentador.Alertas.isEmpty());
    }

    // The longest status texts fit the status line whole: another importer (or the Windows
    // service) at work, and the automatic mode with orders waiting with an error.
    void statusLongos_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("foto");
        QTest::newRow("outra importação")
            << importador::MensagemOutraImportacao << "importador-outra-importacao.png";
        QTest::newRow("serviço do Windows")
            << importador::MensagemServicoWindows << "importador-servico-windows.png";
        QTest::newRow("pedidos com erro")
            << importador::StatusDoModo(true, 999) << "importador-pedidos-com-erro.png";
        const QDateTime tarde(QDate(2026, 12, 14), QTime(23, 58, 58));
        QTest::newRow("falha, esperando")
            << importador::StatusDaEspera(true, tarde) << "importador-falha-esperando.png";
        QTest::newRow("sem conexão, esperando")
            << importador::StatusDaEspera(false, tarde) << "importador-sem-conexao-esperando.png";
    }
    void statusLongos() {
        QFETCH(QString, texto);
        QFETCH(QString, foto);
        TApresentadorGravador apresentador;
        importador::TProgramaImportador programa(instancia);
        importador::TFPrincipal& janela = programa.Janela();
        defineModo(true);
        mostra(programa);
        janela.DefineStatus(texto);
        QCOMPARE(janela.lbStatus->text(), texto);
        QVERIFY(QFontMetrics(janela.lbStatus->font()).horizontalAdvance(texto) <=
                janela.lbStatus->width());
        QVERIFY(SalvaFoto(&janela, foto));
    }

    // The timer is switched off before a pass; a pass that fails leaves it off and its error
    // is shown once, in the alert (no error box after it); a click during a pass does not
    // start another.
    void cicloDoTimer() {
        TApresentadorGravador apresentador;
        importador::TProgramaImportador programa(instancia);
        importador::TFPrincipal& janela = programa.Janela();
        defineModo(false);
        logteste::Limpa();

        // The passes run on the cycle's thread: the first one waits there until the test has
        // clicked, the second one fails.
        std::atomic<int> passos{0};
        std::atomic<bool> timerDuranteOPasso{true};
        QSemaphore emAndamento, solta;
        programa.Ciclo().ImportaPedidos = [&](importador::TDM1&, IVisaoImportador& visao) {
            const int passo = ++passos;
            timerDuranteOPasso = programa.Ciclo().TimerLigado();
            if (passo > 1)
                throw EErro(QStringLiteral("resposta do servidor"));
            emAndamento.release();
            solta.acquire();
            visao.DefineModo(true);
        };
        mostra(programa);
        TContaSinal fim(&programa.Ciclo(), &TCicloImportador::PassagemTerminada);

        QVERIFY(janela.btnImportar->isEnabled());
        janela.btnImportarClick();
        QVERIFY(QTest::qWaitFor([&] { return emAndamento.tryAcquire(); }, 60000));
        QVERIFY(!janela.btnImportar->isEnabled());
        janela.btnImportarClick(); // ignored: a pass is running
        solta.release();
        QVERIFY(fim.Espera(1));
        QTest::qWait(100);
        QCOMPARE(passos.load(), 1);
        QVERIFY(!timerDuranteOPasso);
        QVERIFY(programa.Ciclo().TimerLigado());

        QMetaObject::invokeMethod(programa.Ciclo().tmImportaPedidos, "timeout");
        QVERIFY(fim.Espera(2));
        QCOMPARE(passos.load(), 2);
        QVERIFY(!timerDuranteOPasso);
        QCOMPARE(apresentador.Textos(), QStringList{QStringLiteral("resposta do servidor")});
        QCOMPARE(logteste::Funcoes(), QStringList{QStringLiteral("ImportaPedidos")});
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!w->inherits("QMessageBox"));
        QVERIFY(!programa.Ciclo().TimerLigado());
        QVERIFY(!programa.Ciclo().Ocupado());
    }

    void fecharEncerraOPrograma() {
        TApresentadorGravador apresentador;
        importador::TProgramaImportador programa(instancia);
        importador::TFPrincipal& janela = programa.Janela();
        QSignalSpy fim(&programa, &importador::TProgramaImportador::Terminou);
        mostra(programa);
        QPointer<QObject> ciclo(&programa.Ciclo());
        QPointer<QWidget> guarda(&janela);
        janela.Sair1Click();
        QCOMPARE(fim.count(), 1);
        // The end in order: the cycle is gone (on its thread), then the windows.
        programa.Encerra();
        QVERIFY(!ciclo);
        QVERIFY(!guarda);
    }

    void semBancoEncerra() {
        QTemporaryDir outra;
        const auto volta = qScopeGuard([this] {
            DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloImportadorAPI")));
        });
        DefineCaminhoExecutavel(outra.filePath(QStringLiteral("VareloImportadorAPI")));
        {
            QFile ini(outra.filePath(QStringLiteral("arquivo.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[dadosbanco]\nporta=abc\n");
        }
        TApresentadorGravador apresentador;
        importador::TProgramaImportador programa(instancia);
        QSignalSpy fim(&programa, &importador::TProgramaImportador::Terminou);
        mostra(programa);
        // It ends once the alert was answered (the recorder answers at once).
        QTRY_COMPARE(fim.count(), 1);
        QCOMPARE(apresentador.Textos(),
                 QStringList{
                     QStringLiteral("Não foi possível estabelecer conexão com o Banco de dados!")});
    }

    // Another process holds the importer's lock: this start shows the alert and ends without
    // connecting, and the other process is not disturbed.
    void segundaInstancia() {
        [[maybe_unused]] const QString trava = importador::TInstanciaUnica::CaminhoTrava(instancia);
        {
            QProcess primeira;
            primeira.start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--segura-trava"), instancia});
            QVERIFY(primeira.waitForStarted());
            // The other process says when it holds the lock; however long a loaded machine
            // takes to start it, this start looks only after that.
            QByteArray saida;
            while (!saida.contains('\n') && primeira.state() == QProcess::Running)
                if (primeira.waitForReadyRead(60000))
                    saida += primeira.readAllStandardOutput();
                else
                    break;
            QCOMPARE(saida.trimmed(), QByteArray("trava")); // CR LF on Windows
            QCOMPARE(primeira.state(), QProcess::Running);

            TApresentadorGravador apresentador;
            importador::TProgramaImportador programa(instancia);
            QVERIFY(!programa.Unico());
            QCOMPARE(apresentador.Textos(),
                     QStringList{QStringLiteral("Varelo Importador Já Está Sendo Executado!")});
            // Nothing else was made: no window, no cycle, no connection.
            QVERIFY(QApplication::topLevelWidgets().isEmpty());
            QVERIFY(apresentador.Carregando.isEmpty());
            QCOMPARE(primeira.state(), QProcess::Running);
            primeira.kill();
            primeira.waitForFinished();
        }

        // Once the other process is gone, the name is free again.
        {
            importador::TProgramaImportador outra(instancia);
            QVERIFY(outra.Unico());
#ifdef Q_OS_WIN
            // The named mutex is held: a further start sees it.
            const importador::TInstanciaUnica terceira(instancia);
            QVERIFY(terceira.JaExistia());
#else
            QVERIFY(QProcess::execute(QStringLiteral("flock"),
                                      {QStringLiteral("-n"), trava, QStringLiteral("true")}) != 0);
#endif
        }
    }
};

// Started with "--segura-trava NAME", the program only holds the importer's lock, as a first
// instance would, and writes the line "trava" once it holds it.
int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--segura-trava") == 0) {
        importador::TInstanciaUnica primeira(QString::fromLocal8Bit(argv[2]));
        if (primeira.JaExistia())
            return 1;
        // The test waits for this line before it looks at the lock.
        std::puts("trava");
        std::fflush(stdout);
        // Held until the test closes our input (or dies), so no stray process keeps the lock.
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    QApplication app(argc, argv);
    TstPrincipal teste;
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_principal.moc"
