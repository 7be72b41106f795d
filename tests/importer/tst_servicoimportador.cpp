// The headless importer (--servico) against the real database and the reference service: a
// pass imports, a refused order list makes it wait longer each time (the waits it chose, not
// real time), SIGTERM to the real program ends it after the order in hand, stored whole, a
// second SIGTERM ends it at once, and the signals are the service object's only while it lives.
#include "importer/ServicoImportador.h"
#include "importer/UDM1.h"
#include "shared/Caminhos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/LogTeste.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/service/ServicoTeste.h"

#include <atomic>
#include <csignal>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using importador::TServicoImportador;

class TstServicoImportador : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    const QString banco = QStringLiteral("tst_servicoimportador_importador");
    TServicoTeste FServico;

    QVariant consulta(const QString& sql) { return ConsultaTeste(banco, sql); }

    // arquivo.ini in `dir` pointing at the test database and the service.
    void escreveIni(const QString& dir) {
        EscreveArquivoIni(dir, banco);
        QFile f(dir + QStringLiteral("/arquivo.ini"));
        QVERIFY(f.open(QIODevice::Append));
        f.write(QStringLiteral("[api]\r\nurl=%1\r\n").arg(FServico.Url()).toUtf8());
    }

    // A copy of the built program in `dir`, with arquivo.ini beside it; its path.
    QString instala(const QTemporaryDir& dir) {
        const QString programa = dir.filePath(QStringLiteral("VareloImportadorAPI"));
        if (QFile::copy(QStringLiteral(VARELO_IMPORTADOR), programa))
            escreveIni(dir.path());
        return programa;
    }

    // Starts the headless importer, without any display.
    static void iniciaSemJanela(QProcess& processo, const QString& programa) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            ambiente.remove(QString::fromLatin1(v));
        processo.setProcessEnvironment(ambiente);
        processo.start(programa, {QStringLiteral("--servico")});
    }

    // Queues `n` full orders, one request each; their ids at the service.
    QList<int> enfileira(int n) {
        QList<int> ids;
        for (int i = 0; i < n; ++i) {
            const QJsonObject resposta = FServico.EnfileiraPedidos(
                pedidosteste::Emitente, pedidosteste::PedidoCompleto()->AsJsonUtf8());
            for (const QJsonValue& v : resposta.value("pedidos").toArray())
                ids << v.toObject().value("idnuvem").toInt();
        }
        return ids;
    }

    // The orders the service holds a local number for.
    QSet<int> confirmados() {
        QSet<int> s;
        for (const QJsonValue& v :
             FServico.AdminJson("/dev/pedidos?emitente=34.719.526%2F0001-48").array())
            if (v.toObject().value("codpedido").toInt() > 0)
                s.insert(v.toObject().value("idnuvem").toInt());
        return s;
    }

    QSet<int> armazenados() {
        QSet<int> s;
        const QString lista =
            consulta("select string_agg(idnuvem::text, ',') from pedidovenda where idnuvem > 0")
                .toString();
        for (const QString& id : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
            s.insert(id.toInt());
        return s;
    }

    // Every stored order has its two lines and its two instalments (the full test order).
    void confereInteiros() {
        QCOMPARE(consulta("select count(*) from pedidovenda p where idnuvem > 0 and"
                          " ((select count(*) from produtopedidovenda l"
                          "   where l.codpedidovenda = p.codpedidovenda) <> 2 or"
                          "  (select count(*) from pgtopedidoimportacao i"
                          "   where i.codpedidoimportacao = p.codpedidovenda) <> 2)")
                     .toInt(),
                 0);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloImportadorAPI")));
        QCOMPARE(CriaBancoTeste(banco, {QStringLiteral("demo.sql")}), QString());
        const QString erro = FServico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        escreveIni(pasta.path());
    }
    void init() {
        FServico.Limpa();
        logteste::Limpa();
        QCOMPARE(ExecutaSqlTeste(banco, "delete from pgtopedidoimportacao;"
                                        " delete from pedidovenda where idnuvem > 0"),
                 QString());
    }

    // The schedule: 6 s after a pass that went well; after failures 6 s doubling up to
    // 5 minutes, each less up to a fifth by the draw.
    void esperas_data() {
        QTest::addColumn<int>("falhas");
        QTest::addColumn<double>("sorteio");
        QTest::addColumn<int>("esperado");
        QTest::newRow("passagem boa") << 0 << 0.9 << 6000;
        QTest::newRow("1ª falha") << 1 << 0.0 << 6000;
        QTest::newRow("1ª falha, sorteio máximo") << 1 << 1.0 << 4800;
        QTest::newRow("2ª falha") << 2 << 0.0 << 12000;
        QTest::newRow("3ª falha, meio sorteio") << 3 << 0.5 << 21600;
        QTest::newRow("6ª falha") << 6 << 0.0 << 192000;
        QTest::newRow("7ª falha: teto de 5 minutos") << 7 << 0.0 << 300000;
        QTest::newRow("1000ª falha") << 1000 << 0.0 << 300000;
        QTest::newRow("no teto, sorteio máximo") << 50 << 1.0 << 240000;
    }
    void esperas() {
        QFETCH(int, falhas);
        QFETCH(double, sorteio);
        QFETCH(int, esperado);
        QCOMPARE(importador::EsperaAposPasso(falhas, sorteio), esperado);
    }

    void passagemImporta() {
        TApresentadorGravador apresentador;
        const QList<int> ids = enfileira(2);
        QCOMPARE(ids.size(), 2);

        TServicoImportador servico;
        QList<int> esperas;
        servico.Espera = [&](int ms) {
            esperas << ms;
            servico.Para();
            return 0;
        };
        QCOMPARE(servico.Executa(), 0);

        QCOMPARE(esperas, QList<int>{6000});
        QCOMPARE(armazenados(), QSet<int>(ids.begin(), ids.end()));
        QCOMPARE(confirmados(), armazenados());
        confereInteiros();
        QVERIFY(apresentador.Alertas.isEmpty());
        QVERIFY(logteste::Entradas().isEmpty());
    }

    // Three passes refused (each pass asks three times), then the service answers: the waits
    // grow, the connection is made again before each new attempt, and the wait goes back to
    // 6 s once a pass went well. Nothing is stored while refused, everything afterwards.
    void listaRecusadaEspera_data() {
        QTest::addColumn<double>("sorteio");
        QTest::addColumn<QList<int>>("esperado");
        QTest::newRow("sem sorteio") << 0.0 << QList<int>{6000, 12000, 24000, 6000};
        QTest::newRow("sorteio máximo") << 1.0 << QList<int>{4800, 9600, 19200, 6000};
    }
    void listaRecusadaEspera() {
        QFETCH(double, sorteio);
        QFETCH(QList<int>, esperado);
        TApresentadorGravador apresentador;
        const QList<int> ids = enfileira(1);
        FServico.ProgramaFalha({{"caminho", "/getpedidos"},
                                {"tipo", "status"},
                                {"status", 503},
                                {"corpo", "{\"mensagem\":\"em manutenção\"}"},
                                {"vezes", 9}});

        TServicoImportador servico;
        std::atomic<int> conexoes{0};
        const auto conecta = servico.Ciclo().Conexao;
        servico.Ciclo().Conexao = [&](importador::TModulosImportador& modulos,
                                      importador::IVisaoImportador& visao) {
            ++conexoes;
            return conecta(modulos, visao);
        };
        servico.Ciclo().Sorteio = [=] { return sorteio; };
        QList<int> esperas;
        QList<bool> armazenadoNaEspera;
        servico.Espera = [&](int ms) {
            esperas << ms;
            armazenadoNaEspera << !armazenados().isEmpty();
            if (esperas.size() == 4)
                servico.Para();
            return 0;
        };
        QCOMPARE(servico.Executa(), 0);

        QCOMPARE(esperas, esperado);
        QCOMPARE(armazenadoNaEspera, (QList<bool>{false, false, false, true}));
        QCOMPARE(conexoes.load(), 4);
        QCOMPARE(armazenados(), QSet<int>(ids.begin(), ids.end()));
        QCOMPARE(confirmados(), armazenados());
        // Three refused passes, one failure: one log entry and one alert (written out, nobody
        // to click it), not one per pass.
        QCOMPARE(logteste::Funcoes().count(QStringLiteral("ImportaPedidos")), 1);
        QCOMPARE(apresentador.Textos().count(QStringLiteral("{\"mensagem\":\"em manutenção\"}")),
                 1);
    }

    // Without a database the cycle connects once per attempt and waits longer each time;
    // nothing is asked of the service meanwhile.
    void semBancoUmaConexaoPorTentativa() {
        TApresentadorGravador apresentador;
        TServicoImportador servico;
        std::atomic<int> conexoes{0};
        servico.Ciclo().Conexao = [&](importador::TModulosImportador&,
                                      importador::IVisaoImportador&) {
            ++conexoes;
            return false;
        };
        servico.Ciclo().Sorteio = [] { return 0.0; };
        QList<int> esperas;
        servico.Espera = [&](int ms) {
            esperas << ms;
            if (esperas.size() == 3)
                servico.Para();
            return 0;
        };
        QCOMPARE(servico.Executa(), 0);
        QCOMPARE(esperas, (QList<int>{6000, 12000, 24000}));
        QCOMPARE(conexoes.load(), 3);
        QVERIFY(FServico.Requisicoes(0, QStringLiteral("/getpedidos")).isEmpty());
    }

    // The handlers of SIGTERM and SIGINT reach the service object only while it lives: once it
    // ends, both take their default action again, instead of calling into an object that no
    // longer exists.
    void sinaisSoEnquantoOServicoVive() {
        auto tratador = [](int sinal) {
#ifdef Q_OS_WIN
            // No way to look without setting: the handler is put back at once.
            const auto atual = std::signal(sinal, SIG_DFL);
            std::signal(sinal, atual);
            return atual;
#else
            struct sigaction atual {};
            sigaction(sinal, nullptr, &atual);
            return atual.sa_handler;
#endif
        };
        {
            TServicoImportador servico;
            importador::InstalaSinaisParada(servico);
            for (int sinal : {SIGTERM, SIGINT})
                QVERIFY(tratador(sinal) != SIG_DFL);
        }
        for (int sinal : {SIGTERM, SIGINT})
            QVERIFY(tratador(sinal) == SIG_DFL);
    }

    // The real program, waiting for the order list, which the service holds for two minutes:
    // the list is a wait safe to drop (nothing was taken yet), so SIGTERM ends the program at
    // once, normally, without an error in the log.
    void sinalDesisteDaLista() {
#ifdef Q_OS_WIN
        QSKIP("no Windows não há SIGTERM entre processos: QProcess::terminate manda WM_CLOSE");
#endif
        QTemporaryDir instalado;
        QVERIFY(instalado.isValid());
        const QString programa = instala(instalado);
        QVERIFY(QFile::exists(programa));
        FServico.ProgramaFalha(
            {{"caminho", "/getpedidos"}, {"tipo", "atraso"}, {"atraso_ms", 120000}});
        QProcess processo;
        iniciaSemJanela(processo, programa);
        QVERIFY(processo.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filateste::FalhasTomadas(FServico), 60000);
        processo.terminate();
        // Well before the service answers.
        QVERIFY(processo.waitForFinished(30000));
        const QString erros = QString::fromUtf8(processo.readAllStandardError());
        QCOMPARE(processo.exitStatus(), QProcess::NormalExit);
        QVERIFY2(processo.exitCode() == 0, qPrintable(erros));
        QVERIFY(!QFile::exists(instalado.filePath(QStringLiteral("VareloImportadorAPI.log"))));
    }

    // The real program, stuck in a call that is not safe to drop (a new client's code reported
    // to the service, which answers after two minutes, longer than the client's stall limit):
    // the first SIGTERM asks for the stop after the call, and says so; a second one ends the
    // process at once, by the signal, without waiting for the call.
    void segundoSinalEncerraNaHora() {
#ifdef Q_OS_WIN
        QSKIP("no Windows não há SIGTERM entre processos: QProcess::terminate manda WM_CLOSE");
#endif
        QTemporaryDir instalado;
        QVERIFY(instalado.isValid());
        const QString programa = instala(instalado);
        QVERIFY(QFile::exists(programa));
        QCOMPARE(enfileira(1).size(), 1);
        FServico.ProgramaFalha(
            {{"caminho", "/atualizacodcliente"}, {"tipo", "atraso"}, {"atraso_ms", 120000}});

        QProcess processo;
        processo.setReadChannel(QProcess::StandardError);
        iniciaSemJanela(processo, programa);
        QVERIFY(processo.waitForStarted());
        // The fault is taken when the request arrives: the program is then inside the call.
        QTRY_VERIFY_WITH_TIMEOUT(filateste::FalhasTomadas(FServico), 60000);
        processo.terminate();
        QByteArray erros;
        while (!erros.contains("sinal de parada recebido") && processo.waitForReadyRead(60000))
            erros += processo.readAllStandardError();
        QVERIFY2(erros.contains("sinal de parada recebido"), erros.constData());
        processo.terminate();
        QVERIFY(processo.waitForFinished(120000));
        erros += processo.readAllStandardError();
        QCOMPARE(processo.exitStatus(), QProcess::CrashExit);
        QVERIFY2(!erros.contains("importador sem janela encerrado"), erros.constData());
    }

    // The real program, without any display: SIGTERM while orders are being stored ends it
    // after the order in hand; what is stored is whole, the confirmation in flight may be given
    // up (confirming again is harmless), and the rest waits at the service. The next run,
    // started right after, confirms what was stored and stores the rest, each once.
    void sigtermTerminaDepoisDoPedido() {
#ifdef Q_OS_WIN
        QSKIP("no Windows, QProcess::terminate manda WM_CLOSE, que um programa sem janela não "
              "recebe; lá o importador sem janela termina com Ctrl+C no console (SIGINT)");
#endif
        QTemporaryDir instalado;
        QVERIFY(instalado.isValid());
        const QString programa = instala(instalado);
        QVERIFY(QFile::exists(programa));

        const QList<int> ids = enfileira(20);
        QCOMPARE(ids.size(), 20);
        // Each confirmation takes a while, so the signal finds the program in mid-pass.
        FServico.ProgramaFalha({{"caminho", "/atualizacodpedido"},
                                {"tipo", "atraso"},
                                {"atraso_ms", 400},
                                {"vezes", 20}});

        QProcess processo;
        iniciaSemJanela(processo, programa);
        QVERIFY(processo.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!armazenados().isEmpty(), 60000);
        processo.terminate(); // SIGTERM
        QVERIFY(processo.waitForFinished(60000));
        const QString erros = QString::fromUtf8(processo.readAllStandardError());

        QCOMPARE(processo.exitStatus(), QProcess::NormalExit);
        QVERIFY2(processo.exitCode() == 0, qPrintable(erros));
        QVERIFY2(erros.contains(QStringLiteral("importador sem janela encerrado")),
                 qPrintable(erros));
        const QSet<int> guardados = armazenados();
        QVERIFY2(!guardados.isEmpty() && guardados.size() < ids.size(),
                 qPrintable(QString::number(guardados.size())));
        confereInteiros();
        QVERIFY(guardados.contains(confirmados()));
        QVERIFY(!QFile::exists(instalado.filePath(QStringLiteral("VareloImportadorAPI.log"))));

        FServico.Admin("DELETE", QStringLiteral("/dev/falhas"));
        QProcess denovo;
        iniciaSemJanela(denovo, programa);
        QVERIFY(denovo.waitForStarted());
        const QSet<int> todos(ids.cbegin(), ids.cend());
        QTRY_VERIFY_WITH_TIMEOUT(confirmados() == todos, 60000);
        denovo.terminate();
        QVERIFY(denovo.waitForFinished(60000));
        QCOMPARE(armazenados(), todos);
        QCOMPARE(consulta("select count(*) from pedidovenda where idnuvem > 0").toInt(),
                 ids.size());
        confereInteiros();
    }
};

QTEST_GUILESS_MAIN(TstServicoImportador)
#include "tst_servicoimportador.moc"
