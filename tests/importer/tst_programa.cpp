#include "importer/CicloImportador.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/uPrincipal.h"
#include "shared/Caminhos.h"
#include "shared/Conexao.h"
#include "shared/ui/ApresentadorJanelas.h"
#include "shared/ui/uAlerta.h"
#include "tests/common/EsperaSinal.h"
#include "tests/common/FotoTeste.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PassagemTeste.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QThread>
#ifdef VARELO_COM_REDE
#include <QTcpServer>
#include <QTcpSocket>
#endif
#include <QtTest>

namespace {
// The critical messages of the process: a connection destroyed on another thread than the one
// that made it says so there.
QMutex travaMensagens;
QStringList mensagensCriticas;
QtMessageHandler tratadorAnterior = nullptr;

void guardaMensagem(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if (tipo == QtCriticalMsg) {
        const QMutexLocker trava(&travaMensagens);
        mensagensCriticas << texto;
    }
    tratadorAnterior(tipo, contexto, texto);
}

QStringList criticas() {
    const QMutexLocker trava(&travaMensagens);
    return mensagensCriticas;
}
} // namespace

// Who makes what and who ends what in the importer with its windows, each rule by the way it
// would break: the program closed while its cycle connects, closed while an alert raised by
// the work is open, and its connections used only on the thread that made them.
class TstPrograma : public TTestePassagem {
    Q_OBJECT

public:
    TstPrograma() : TTestePassagem(QStringLiteral("tst_programa_importador")) {}

private:
    const QString instancia =
        QStringLiteral("VareloImportadorAPI-programa-%1").arg(QCoreApplication::applicationPid());

private Q_SLOTS:
    void initTestCase() {
        tratadorAnterior = qInstallMessageHandler(guardaMensagem);
        preparaPassagem();
        soltaModulos();
    }
    void init() {
        limpaPassagem();
        soltaModulos();
        const QMutexLocker trava(&travaMensagens);
        mensagensCriticas.clear();
    }
    void cleanupTestCase() {
        qInstallMessageHandler(tratadorAnterior);
        QFile::remove(importador::TInstanciaUnica::CaminhoTrava(instancia));
    }

    // The detector itself: a connection made on one thread and destroyed on another is
    // reported, naming both threads.
    void conexaoDestruidaEmOutraLinhaEDenunciada() {
        QThread linha;
        linha.setObjectName(QStringLiteral("outra"));
        linha.start();
        QObject contexto;
        contexto.moveToThread(&linha);
        TConexao* conexao = nullptr;
        QMetaObject::invokeMethod(
            &contexto, [&conexao] { conexao = new TConexao(QStringLiteral("tst_programa.outra")); },
            Qt::BlockingQueuedConnection);
        QCOMPARE(conexao->Linha(), &linha);
        delete conexao;
        linha.quit();
        linha.wait();
        QCOMPARE(criticas().size(), 1);
        QVERIFY2(criticas().first().contains(QStringLiteral("\"outra\"")),
                 qPrintable(criticas().first()));
    }

    // A whole run of the program: the cycle connects, runs a pass and the program is closed.
    // Its modules were made on the cycle's thread and go with it there: nothing is reported.
    void modulosNaLinhaDoCiclo() {
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(1)});
        TApresentadorJanelas janelas;
        importador::TProgramaImportador programa(instancia);
        QPointer<QObject> ciclo(&programa.Ciclo());
        QThread* linhaDoCiclo = programa.Ciclo().thread();
        QVERIFY(linhaDoCiclo != QThread::currentThread());
        programa.Ciclo().ImportaPedidos = [this](importador::TDM1& dm,
                                                 importador::IVisaoImportador& visao) {
            // The module the cycle passes down is its own, made on its thread.
            QCOMPARE(dm.ZConnection1.Linha(), QThread::currentThread());
            importador::ImportaPedidos(dm, visao, FServico.Cliente());
        };
        TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
        TContaSinal passou(&programa.Ciclo(), &importador::TCicloImportador::PassagemTerminada);
        programa.Inicia();
        QVERIFY(conectado.Espera());
        programa.Janela().btnImportarClick();
        QVERIFY(passou.Espera());
        QCOMPARE(pedidosDe(ids.first()), 1);
        QTimer::singleShot(0, &programa.Janela(), &importador::TFPrincipal::Sair1Click);
        QCOMPARE(programa.Executa(), 0);
        QVERIFY(!ciclo);
        QVERIFY(!programa.Formularios().Criados());
        QCOMPARE(criticas(), QStringList());
    }

    // Closed while the cycle waits for a database that accepted the connection and says
    // nothing: the program ends once that attempt gives up (the server hangs up after 2 s),
    // its failure alert raised late shows without holding the end, and nothing is destroyed
    // on the wrong thread.
    void fechadoDuranteAConexao() {
#ifndef VARELO_COM_REDE
        QSKIP("sem Qt Network nesta compilação");
#else
        QTcpServer mudo;
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> aceitos;
        connect(&mudo, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = mudo.nextPendingConnection()) {
                aceitos << s;
                QTimer::singleShot(2000, s, [s] { s->abort(); });
            }
        });
        QTemporaryDir outra;
        const auto volta = qScopeGuard([this] {
            DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloImportadorAPI")));
        });
        DefineCaminhoExecutavel(outra.filePath(QStringLiteral("VareloImportadorAPI")));
        {
            QFile ini(outra.filePath(QStringLiteral("arquivo.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[bd]\r\nhost=127.0.0.1\r\nnome=varelo\r\n[dadosbanco]\r\n"
                                     "porta=%1\r\nlogin=postgres\r\nsenha=x\r\n")
                          .arg(mudo.serverPort())
                          .toUtf8());
        }
        TApresentadorJanelas janelas;
        importador::TProgramaImportador programa(instancia);
        QPointer<QObject> ciclo(&programa.Ciclo());
        programa.Inicia();
        QTRY_VERIFY(!aceitos.isEmpty());
        QVERIFY(TApresentadorJanelas::JanelaCarregando());
        QElapsedTimer relogio;
        relogio.start();
        QTimer::singleShot(0, &programa.Janela(), &importador::TFPrincipal::Sair1Click);
        QCOMPARE(programa.Executa(), 0);
        QVERIFY2(relogio.elapsed() < 9000, qPrintable(QString::number(relogio.elapsed())));
        QVERIFY(!ciclo);
        QCOMPARE(TApresentadorJanelas::JanelaCarregando(), nullptr);
        QCOMPARE(criticas(), QStringList());
#endif
    }

    // An alert the work raised is open and unanswered: the cycle goes on past it (its next
    // pass ends), and a close ends the program in order with the alert still up.
    void fechadoComAlertaDoTrabalhoAberto() {
        FServico.ProgramaFalha({{"caminho", "/getpedidos"},
                                {"tipo", "status"},
                                {"status", 500},
                                {"vezes", 6},
                                {"corpo", "fora do ar"}});
        TApresentadorJanelas janelas;
        importador::TProgramaImportador programa(instancia);
        QPointer<QObject> ciclo(&programa.Ciclo());
        programa.Ciclo().ImportaPedidos = [this](importador::TDM1& dm,
                                                 importador::IVisaoImportador& visao) {
            importador::ImportaPedidos(dm, visao, FServico.Cliente());
        };
        TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
        TContaSinal passou(&programa.Ciclo(), &importador::TCicloImportador::PassagemTerminada);
        programa.Inicia();
        QVERIFY(conectado.Espera());
        programa.Janela().btnImportarClick();
        QVERIFY(passou.Espera(1));
        QTRY_VERIFY(!janelas.AlertasAbertos().isEmpty());
        QCoreApplication::processEvents();
        QStringList textos;
        for (TFAlerta* a : janelas.AlertasAbertos())
            textos << a->texto->text();
        QVERIFY2(textos.size() == 1, qPrintable(textos.join(" | ")));
        QPointer<TFAlerta> alerta = janelas.AlertasAbertos().first();
        QVERIFY(alerta->isVisible());
        QVERIFY(SalvaFoto(alerta.data(), QStringLiteral("importador-alerta-do-trabalho.png")));
        // Not waiting on the alert: another pass runs and ends while it is open.
        QMetaObject::invokeMethod(&programa.Ciclo(), &importador::TCicloImportador::ImportaAgora,
                                  Qt::QueuedConnection);
        QVERIFY(passou.Espera(2));
        QVERIFY(alerta);

        QTimer::singleShot(0, &programa.Janela(), &importador::TFPrincipal::Sair1Click);
        QCOMPARE(programa.Executa(), 0);
        QVERIFY(!ciclo);
        QCOMPARE(criticas(), QStringList());
    }
};

QTEST_MAIN(TstPrograma)
#include "tst_programa.moc"
