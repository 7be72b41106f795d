// Closing ends the programs soon and in order, whatever their work is doing. Run against the
// built programs, as the end of a session reaches them on Linux (SIGTERM takes the road of
// "Sair"), and, for the importer's window, in the test's own process with the program's
// wiring. scripts/test also runs it against the programs built with AddressSanitizer, where
// anything that outlives what it points to at the end fails the run.
#include "bench/Rele.h"
#include "importer/CicloImportador.h"
#include "importer/InstanciaUnica.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/uPrincipal.h"
#include "shared/Caminhos.h"
#include "shared/dbDMConexao.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/EsperaSinal.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/service/ServicoTeste.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstEncerramento : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    const QString banco = QStringLiteral("tst_encerramento_importador");
    TServicoTeste FServico;
    TApresentadorGravador apresentador;

    QVariant consulta(const QString& sql) { return ConsultaTeste(banco, sql); }

    // arquivo.ini in `dir`: the test database on `porta` (the server's own when 0), and the
    // service.
    void escreveIni(const QString& dir, int porta = 0) {
        const TServidorTeste s = TServidorTeste::DoAmbiente();
        QFile f(dir + QStringLiteral("/arquivo.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[bd]\r\nhost=%1\r\nnome=%2\r\n[dadosbanco]\r\nlogin=%3\r\n"
                               "senha=%4\r\nporta=%5\r\n[api]\r\nurl=%6\r\n")
                    .arg(s.Host, banco, s.Usuario, s.Senha)
                    .arg(porta > 0 ? porta : s.Porta)
                    .arg(FServico.Url())
                    .toUtf8());
    }

    // A copy of a built program in a folder of its own (its log goes there), with arquivo.ini.
    QString instala(const QTemporaryDir& dir, const char* original, int porta = 0) {
        const QString programa = dir.filePath(QFileInfo(QString::fromUtf8(original)).fileName());
        if (!QFile::copy(QString::fromUtf8(original), programa))
            return {};
        escreveIni(dir.path(), porta);
        return programa;
    }

    // Starts a program with its window on the offscreen platform.
    static void inicia(QProcess& processo, const QString& programa) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("DISPLAY"));
        ambiente.remove(QStringLiteral("WAYLAND_DISPLAY"));
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Qt's own allocations at exit are not what this looks for.
        ambiente.insert(QStringLiteral("ASAN_OPTIONS"),
                        QStringLiteral("detect_leaks=0:abort_on_error=1"));
        processo.setProcessEnvironment(ambiente);
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(programa, {});
    }

    // The program ended by itself, normally, and nothing was reported by AddressSanitizer.
    static void confereFim(QProcess& processo, int msLimite) {
        QVERIFY2(processo.waitForFinished(msLimite), "o programa não terminou");
        const QString saida = QString::fromUtf8(processo.readAll());
        QVERIFY2(!saida.contains(QStringLiteral("AddressSanitizer")), qPrintable(saida));
        QCOMPARE(processo.exitStatus(), QProcess::NormalExit);
        QVERIFY2(processo.exitCode() == 0, qPrintable(saida));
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

    // Every stored order is whole (the full test order: two lines, two instalments), and every
    // number the service holds is the stored order's.
    void confereGravados() {
        QCOMPARE(consulta("select count(*) from pedidovenda p where idnuvem > 0 and"
                          " ((select count(*) from produtopedidovenda l"
                          "   where l.codpedidovenda = p.codpedidovenda) <> 2 or"
                          "  (select count(*) from pgtopedidoimportacao i"
                          "   where i.codpedidoimportacao = p.codpedidovenda) <> 2)")
                     .toInt(),
                 0);
        const QMap<int, int> nuvem = filateste::NumerosNaNuvem(FServico);
        for (auto it = nuvem.cbegin(); it != nuvem.cend(); ++it)
            if (it.value() > 0)
                QCOMPARE(consulta(QStringLiteral("select codpedidovenda from pedidovenda where"
                                                 " idnuvem = %1")
                                      .arg(it.key()))
                             .toInt(),
                         it.value());
    }

    int enfileira() {
        const QJsonObject resposta = FServico.EnfileiraPedidos(
            pedidosteste::Emitente, pedidosteste::PedidoCompleto()->AsJsonUtf8());
        return resposta.value("pedidos").toArray().first().toObject().value("idnuvem").toInt();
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
        apresentador.Limpa();
        importador::EsqueceFalhasRegistradas();
        QCOMPARE(ExecutaSqlTeste(banco, "delete from pgtopedidoimportacao;"
                                        " delete from pedidovenda where idnuvem > 0"),
                 QString());
    }

    // Closed while its start-up connection is still on its way (a slow link to the database):
    // the program waits for that step, and the connection that succeeds after the window is
    // gone reaches nothing that is gone too (the offline forms, which the connection opens,
    // are released only after the work has ended).
    void fechaDuranteAConexao_data() {
        QTest::addColumn<QString>("programa");
        QTest::newRow("importador") << QStringLiteral(VARELO_IMPORTADOR);
        QTest::newRow("exportador") << QStringLiteral(VARELO_EXPORTADOR);
    }
    void fechaDuranteAConexao() {
        QFETCH(QString, programa);
        const TServidorTeste s = TServidorTeste::DoAmbiente();
        TRele lento(s.Host.toStdString(), std::uint16_t(s.Porta), 150);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copia = instala(dir, qPrintable(programa), lento.Porta());
        QVERIFY(!copia.isEmpty());

        QProcess processo;
        inicia(processo, copia);
        QVERIFY(processo.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lento.Conexoes() > 0, 60000);
        processo.terminate(); // SIGTERM: the session ends
        confereFim(processo, 120000);
        qInfo("conexões pelo link lento: %d", lento.Conexoes());
    }

    // Closed while the service holds an order's confirmation for two minutes: the program
    // gives the wait up (confirming again is harmless) and ends at once; the order is stored
    // whole. Started again right after, it confirms the order with the number it has.
    void fechaComConfirmacaoSegura() {
        const int idnuvem = enfileira();
        FServico.ProgramaFalha(
            {{"caminho", "/atualizacodpedido"}, {"tipo", "atraso"}, {"atraso_ms", 120000}});
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copia = instala(dir, VARELO_IMPORTADOR);
        QVERIFY(!copia.isEmpty());

        QProcess processo;
        inicia(processo, copia);
        QVERIFY(processo.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filateste::FalhasTomadas(FServico), 60000);
        QElapsedTimer relogio;
        relogio.start();
        processo.terminate();
        // Well before the service answers.
        confereFim(processo, 30000);
        qInfo("encerrado %lld ms depois do pedido", relogio.elapsed());
        QCOMPARE(armazenados(), QSet<int>{idnuvem});
        confereGravados();

        QProcess denovo;
        inicia(denovo, copia);
        QVERIFY(denovo.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filateste::NumerosNaNuvem(FServico).value(idnuvem) > 0, 60000);
        denovo.terminate();
        confereFim(denovo, 30000);
        QCOMPARE(armazenados(), QSet<int>{idnuvem});
        confereGravados();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("VareloImportadorAPI.log"))));
    }

    // The window, wired as the program wires it, asked to close twice while the service holds a
    // confirmation: the second request (which quits the application again) comes while the
    // work is waited for, and does not end that wait early (which would then block without
    // serving the window thread); the work ends without waiting for the service.
    void fechaDuasVezes() {
        const int idnuvem = enfileira();
        FServico.ProgramaFalha(
            {{"caminho", "/atualizacodpedido"}, {"tipo", "atraso"}, {"atraso_ms", 120000}});
        const QString instancia =
            QStringLiteral("VareloImportadorAPI-teste-%1").arg(QCoreApplication::applicationPid());
        importador::TProgramaImportador programa(instancia);
        importador::TFPrincipal& janela = programa.Janela();
        TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
        programa.Inicia();
        QVERIFY(conectado.Espera());
        QMetaObject::invokeMethod(programa.Ciclo().tmImportaPedidos, "timeout");
        QTRY_VERIFY_WITH_TIMEOUT(filateste::FalhasTomadas(FServico), 60000);

        QElapsedTimer relogio;
        relogio.start();
        // "Sair" ends the application's loop; then, as the program does, the work is waited
        // for, and a second close comes during that wait.
        QTimer::singleShot(0, &janela, &importador::TFPrincipal::Sair1Click);
        QTimer::singleShot(300, &janela, [&janela] { janela.close(); });
        QCOMPARE(programa.Executa(), 0);
        const qint64 ms = relogio.elapsed();
        qInfo("trabalho encerrado %lld ms depois do primeiro pedido", ms);
        QVERIFY2(ms < 30000, "esperou o serviço");
        QCOMPARE(armazenados(), QSet<int>{idnuvem});
        confereGravados();
        QFile::remove(importador::TInstanciaUnica::CaminhoTrava(instancia));
    }
};

QTEST_MAIN(TstEncerramento)
#include "tst_encerramento.moc"
