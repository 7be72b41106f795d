#include "importer/CicloImportador.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/uPrincipal.h"
#include "shared/Caminhos.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/EsperaSinal.h"
#include "tests/common/LogTeste.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PassagemTeste.h"

#include <atomic>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// The database as the importer sees it through the network: a relay on a fixed port of
// 127.0.0.1 to the test cluster, which can go down (every session cut, new ones refused) and
// come back on the same port, as a database server that stops and starts again does.
class TReleBanco : public QObject {
public:
    explicit TReleBanco(quint16 portaBanco) : FPortaBanco(portaBanco) {
        connect(&FServidor, &QTcpServer::newConnection, this, &TReleBanco::aceita);
        // A free port, kept for the whole test.
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost);
        FPorta = livre.serverPort();
    }
    quint16 Porta() const { return FPorta; }

    bool Liga() {
        return FServidor.isListening() || FServidor.listen(QHostAddress::LocalHost, FPorta);
    }
    void Desliga() {
        FServidor.close();
        const QList<QTcpSocket*> abertos = FAbertos;
        FAbertos.clear();
        for (QTcpSocket* s : abertos) {
            s->abort();
            s->deleteLater();
        }
    }

private:
    void aceita() {
        while (QTcpSocket* cliente = FServidor.nextPendingConnection()) {
            auto* banco = new QTcpSocket(this);
            FAbertos << cliente << banco;
            banco->connectToHost(QHostAddress::LocalHost, FPortaBanco);
            connect(cliente, &QTcpSocket::readyRead, banco,
                    [cliente, banco] { banco->write(cliente->readAll()); });
            connect(banco, &QTcpSocket::readyRead, cliente,
                    [cliente, banco] { cliente->write(banco->readAll()); });
            connect(cliente, &QTcpSocket::disconnected, banco, &QTcpSocket::disconnectFromHost);
            connect(banco, &QTcpSocket::disconnected, cliente, &QTcpSocket::disconnectFromHost);
        }
    }

    QTcpServer FServidor;
    quint16 FPorta = 0;
    quint16 FPortaBanco;
    QList<QTcpSocket*> FAbertos;
};
} // namespace

// The importer with its window never stops importing by itself: after a failed pass (the
// service refusing the list, the database gone) its automatic cycle tries again with a growing
// wait, reconnecting when the database stopped answering, and brings in what was queued
// meanwhile without anyone touching it; each failure is shown and logged once. Started at
// log-on, it waits for a database that is not up yet.
class TstRecuperacao : public TTestePassagem {
    Q_OBJECT

public:
    TstRecuperacao() : TTestePassagem(QStringLiteral("tst_recuperacao_importador")) {}

private:
    const QString instancia = QStringLiteral("VareloImportadorAPI-recuperacao-%1")
                                  .arg(QCoreApplication::applicationPid());

    void defineModo(bool automatico) {
        QCOMPARE(ExecutaSqlTeste(banco, QStringLiteral("update configuracao set "
                                                       "importarpedidoautomaticoimportador = %1")
                                            .arg(automatico ? "true" : "false")),
                 QString());
    }

    // The program's cycle with short waits: the 6-second timer at 100 ms, each wait after a
    // failure at `esperaMs` (the chosen wait is still told by EsperaEscolhida).
    void encurta(importador::TProgramaImportador& programa, int esperaMs) {
        importador::TCicloImportador& ciclo = programa.Ciclo();
        ciclo.tmImportaPedidos->setInterval(100);
        ciclo.Espera = [esperaMs](int) { return esperaMs; };
        ciclo.ImportaPedidos = [this](importador::TDM1& dm, importador::IVisaoImportador& visao) {
            importador::ImportaPedidos(dm, visao, FServico.Cliente());
        };
    }

    // arquivo.ini of the program folder with the database behind `porta`.
    void iniNaPorta(quint16 porta) {
        const QString caminho = pasta.filePath(QStringLiteral("arquivo.ini"));
        QFile ini(caminho);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(ini.readAll());
        ini.close();
        texto.replace(QRegularExpression(QStringLiteral("porta=\\d+")),
                      QStringLiteral("porta=%1").arg(porta));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(texto.toUtf8());
    }
    static quint16 portaDoBanco() { return quint16(TServidorTeste::DoAmbiente().Porta); }

    static int alertasCom(const TApresentadorGravador& a, const QString& trecho) {
        int n = 0;
        for (const auto& alerta : a.Alertas)
            n += alerta.Texto.contains(trecho) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase() {
        preparaPassagem();
        soltaModulos();
        defineModo(true);
    }
    void init() {
        iniNaPorta(portaDoBanco());
        limpaPassagem();
        soltaModulos();
    }
    void cleanupTestCase() {
        iniNaPorta(portaDoBanco());
        QFile::remove(importador::TInstanciaUnica::CaminhoTrava(instancia));
    }

    // The service refuses the list for two passes (three tries each), then lists two orders:
    // they are stored by themselves, the failure was shown and logged once, and the status
    // line said when the next try would be.
    void falhaDepoisPedidos() {
        FServico.ProgramaFalha({{"caminho", "/getpedidos"},
                                {"tipo", "status"},
                                {"status", 500},
                                {"vezes", 6},
                                {"corpo", "fora do ar"}});
        const QList<int> ids = filateste::Enfileira(
            FServico, {pedidosteste::PedidoSimples(1), pedidosteste::PedidoSimples(2)});
        importador::TProgramaImportador programa(instancia);
        encurta(programa, 100);
        QSignalSpy esperas(&programa.Ciclo(), &importador::TCicloImportador::EsperaEscolhida);
        QSignalSpy status(&programa.Ciclo(), &importador::TCicloImportador::StatusDefinido);
        programa.Inicia();
        QTRY_VERIFY_WITH_TIMEOUT(pedidosDe(ids[0]) == 1 && pedidosDe(ids[1]) == 1, 20000);
        QCOMPARE(esperas.size(), 2);
        QCOMPARE(esperas[0][1].toInt(), 1);
        QCOMPARE(esperas[1][1].toInt(), 2);
        QVERIFY(esperas[1][0].toInt() > esperas[0][0].toInt());
        QStringList textos;
        for (const QList<QVariant>& s : status)
            textos << s.first().toString();
        QVERIFY2(textos.filter(QStringLiteral("Falha na importação: nova tentativa às")).size() ==
                     2,
                 qPrintable(textos.join(" | ")));
        QCOMPARE(alertasCom(apresentador, QStringLiteral("fora do ar")), 1);
        QCOMPARE(logteste::Descritas(), QStringList{"ImportaPedidos => fora do ar"});
        // Back to the 6-second timer.
        QTRY_VERIFY(programa.Janela().lbStatus->text() == QStringLiteral("Importação Automática"));
        QTRY_COMPARE(programa.Janela().Situacao().Estado, importador::TEstadoImportador::EmDia);
    }

    // "Importar agora" from the tray during the wait after a failure tries at once, in
    // automatic mode too, where the button comes back for that.
    void importarAgoraDuranteAEspera() {
        FServico.ProgramaFalha({{"caminho", "/getpedidos"},
                                {"tipo", "status"},
                                {"status", 500},
                                {"vezes", 3},
                                {"corpo", "fora do ar"}});
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(1)});
        importador::TProgramaImportador programa(instancia);
        encurta(programa, 10 * 60 * 1000);
        TContaSinal esperou(&programa.Ciclo(), &importador::TCicloImportador::EsperaEscolhida);
        programa.Inicia();
        QVERIFY(esperou.Espera(1, 20000));
        QTRY_VERIFY(programa.Janela().btnImportar->isEnabled());
        programa.Janela().PMSImportarAgoraClick();
        QTRY_COMPARE_WITH_TIMEOUT(pedidosDe(ids[0]), 1, 10000);
        QTRY_VERIFY(!programa.Janela().btnImportar->isEnabled());
    }

    // Paused from the tray: nothing is imported by itself, the icon and the status line say
    // so; resumed, the queued order comes in at once, and the tooltip names it.
    void pausaERetoma() {
        importador::TProgramaImportador programa(instancia);
        encurta(programa, 100);
        importador::TFPrincipal& janela = programa.Janela();
        TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
        programa.Inicia();
        QVERIFY(conectado.Espera());
        QTRY_COMPARE(janela.Situacao().Estado, importador::TEstadoImportador::EmDia);
        janela.PMSPausarClick();
        QCOMPARE(janela.PMSPausar->text(), QStringLiteral("Retomar importação"));
        QTRY_COMPARE(janela.Situacao().Estado, importador::TEstadoImportador::Pausado);
        QTRY_COMPARE(janela.lbStatus->text(), QStringLiteral("Importação pausada"));
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(1)});
        QTest::qWait(1000); // ten rounds of the shortened timer
        QCOMPARE(pedidosDe(ids[0]), 0);
        QVERIFY(!programa.Ciclo().TimerLigado());

        janela.PMSPausarClick();
        QCOMPARE(janela.PMSPausar->text(), QStringLiteral("Pausar importação"));
        QTRY_COMPARE_WITH_TIMEOUT(pedidosDe(ids[0]), 1, 10000);
        QTRY_COMPARE(janela.Situacao().Estado, importador::TEstadoImportador::EmDia);
        const int numero =
            consulta(QStringLiteral("select codpedidovenda from pedidovenda where idnuvem = %1")
                         .arg(ids[0]))
                .toInt();
        QVERIFY2(janela.RxTrayIcon1->toolTip().contains(
                     QStringLiteral("último pedido Nº %1 às").arg(numero)),
                 qPrintable(janela.RxTrayIcon1->toolTip()));
        QVERIFY(
            janela.RxTrayIcon1->toolTip().startsWith(QStringLiteral("Em dia\nÚltima verificação")));
        QVERIFY(apresentador.Alertas.isEmpty());
    }

    // The database goes away under the window and comes back: the cycle waits, connects
    // again and stores what was queued meanwhile; the lost connection is shown once.
    void bancoParadoEVolta() {
        TReleBanco rele(portaDoBanco());
        QVERIFY(rele.Liga());
        iniNaPorta(rele.Porta());
        importador::TProgramaImportador programa(instancia);
        encurta(programa, 100);
        TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
        QSignalSpy esperas(&programa.Ciclo(), &importador::TCicloImportador::EsperaEscolhida);
        programa.Inicia();
        QVERIFY(conectado.Espera());
        QTest::qWait(300);
        rele.Desliga();
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(1)});
        QTRY_VERIFY_WITH_TIMEOUT(esperas.size() >= 3, 20000);
        QCOMPARE(pedidosDe(ids[0]), 0);
        QVERIFY(rele.Liga());
        QTRY_COMPARE_WITH_TIMEOUT(pedidosDe(ids[0]), 1, 20000);
        QVERIFY2(apresentador.Alertas.size() <= 2, qPrintable(apresentador.Textos().join(" | ")));
        QTRY_VERIFY(programa.Janela().lbStatus->text() == QStringLiteral("Importação Automática"));
        QVERIFY(!programa.Janela().isHidden());
    }

    // Started at log-on before the database: the program does not end; it waits, shows the
    // failure once, and imports once the database is up. Started by hand, the same failure
    // ends it after its alert.
    void inicioDaSessaoSemBanco() {
        TReleBanco rele(portaDoBanco());
        iniNaPorta(rele.Porta());
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(1)});
        {
            importador::TProgramaImportador programa(instancia, true);
            encurta(programa, 100);
            QSignalSpy fim(&programa, &importador::TProgramaImportador::Terminou);
            QSignalSpy esperas(&programa.Ciclo(), &importador::TCicloImportador::EsperaEscolhida);
            programa.Inicia();
            QTRY_VERIFY_WITH_TIMEOUT(esperas.size() >= 3, 20000);
            QVERIFY(fim.isEmpty());
            QCOMPARE(alertasCom(apresentador, QStringLiteral("Banco de dados")), 1);
            QVERIFY2(programa.Janela().lbStatus->text().startsWith(
                         QStringLiteral("Sem conexão: nova tentativa às")),
                     qPrintable(programa.Janela().lbStatus->text()));
            QTRY_COMPARE(programa.Janela().Situacao().Estado,
                         importador::TEstadoImportador::SemConexao);
            QVERIFY(programa.Janela().Situacao().ProximaTentativa.isValid());
            QVERIFY(programa.Janela().RxTrayIcon1->toolTip().startsWith(
                QStringLiteral("Sem conexão · nova tentativa às")));
            QVERIFY(rele.Liga());
            QTRY_COMPARE_WITH_TIMEOUT(pedidosDe(ids[0]), 1, 20000);
            QVERIFY(!programa.Janela().edtCnpj->text().isEmpty());
            QVERIFY(fim.isEmpty());
        }
        rele.Desliga();
        apresentador.Limpa();
        importador::TProgramaImportador programa(instancia);
        QSignalSpy fim(&programa, &importador::TProgramaImportador::Terminou);
        programa.Inicia();
        QTRY_VERIFY_WITH_TIMEOUT(!fim.isEmpty(), 20000);
        QCOMPARE(alertasCom(apresentador, QStringLiteral("Banco de dados")), 1);
    }

    // Another importer imports: the window imports nothing and says who does, on the status
    // line and in the tooltip (the Windows service in the shop's words: the window then does
    // not even try). Once the other is gone, the window imports again by itself.
    void outroImportadorComAPassagem_data() {
        QTest::addColumn<bool>("servicoWindows");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("dica");
        QTest::newRow("serviço do Windows")
            << true << QStringLiteral("Importação feita pelo serviço do Windows")
            << QStringLiteral("Importação feita pelo serviço do Windows\nÚltima verificação");
        QTest::newRow("outro importador")
            << false << QStringLiteral("Outro importador já está importando os pedidos")
            << QStringLiteral("Em dia\nÚltima verificação");
    }
    void outroImportadorComAPassagem() {
        QFETCH(bool, servicoWindows);
        QFETCH(QString, status);
        QFETCH(QString, dica);
        const QString sessao = QStringLiteral("tst_recuperacao_outro");
        {
            QSqlDatabase outro = AbreConexaoTeste(sessao, banco);
            QVERIFY(QSqlQuery(outro).exec(
                QStringLiteral("select pg_advisory_lock(%1, 0)").arg(0x56524C49)));
        }
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(1)});
        {
            std::atomic<bool> servico{servicoWindows}; // outlives the program's cycle
            importador::TProgramaImportador programa(instancia);
            encurta(programa, 100);
            programa.Ciclo().ServicoWindowsAtivo = [&servico] { return servico.load(); };
            importador::TFPrincipal& janela = programa.Janela();
            programa.Inicia();
            QTRY_COMPARE_WITH_TIMEOUT(janela.lbStatus->text(), status, 10000);
            QTRY_VERIFY2(janela.RxTrayIcon1->toolTip().startsWith(dica),
                         qPrintable(janela.RxTrayIcon1->toolTip()));
            QTest::qWait(500); // five rounds of the shortened timer
            QCOMPARE(pedidosDe(ids[0]), 0);
            QCOMPARE(janela.Situacao().Estado, importador::TEstadoImportador::EmDia);
            QTRY_VERIFY(programa.Ciclo().TimerLigado());

            servico = false;
            QSqlDatabase::database(sessao).close();
            QTRY_COMPARE_WITH_TIMEOUT(pedidosDe(ids[0]), 1, 10000);
            QTRY_VERIFY(janela.RxTrayIcon1->toolTip().startsWith(QStringLiteral("Em dia\n")));
            QVERIFY(apresentador.Alertas.isEmpty());
        }
        QSqlDatabase::removeDatabase(sessao);
    }
};

QTEST_MAIN(TstRecuperacao)
#include "tst_recuperacao.moc"
