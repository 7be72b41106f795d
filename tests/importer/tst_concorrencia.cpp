// Import passes that meet on one database: two importers at once (separate processes, one
// queue of orders on the reference service), a pass that finds another one at work, a pass
// that runs without the pass lock, and passes after the server dropped the connection, between
// passes or with orders out in the pipeline.
#include "dto/Erro.h"
#include "importer/ConexaoImportador.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "shared/Caminhos.h"
#include "shared/ClienteHttp.h"
#include "shared/Dataset.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PassagemTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/importer/VisaoGravadora.h"
#include "tests/service/ServicoTeste.h"

#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// The advisory lock keys other sessions see in pg_locks (two-int form): the pass holds
// (class, 0) for its whole length, an order being stored holds (order class, idnuvem).
constexpr int ClassePassagem = 0x56524C49;
constexpr int ClassePedido = 0x56524C50;

// Started as "--passa FOLDER URL [--sem-trava] [--segue-apos-erro]": connects with
// FOLDER/arquivo.ini and runs passes until one finds the list empty. Writes "conectado" once
// connected. A pass that raises ends it with status 3, or with --segue-apos-erro writes
// "passagem falhou" and the next pass follows, as the automatic cycle would.
int passaAteEsvaziar(const QString& pasta, const QString& url, bool semTrava, bool segue) {
    DefineCaminhoExecutavel(pasta + QStringLiteral("/VareloImportadorAPI"));
    TApresentadorGravador apresentador;
    TVisaoGravadora visao;
    importador::TModulosImportador modulos;
    if (!importador::ConectarBanco(modulos, visao))
        return 2;
    std::puts("conectado");
    std::fflush(stdout);
    const TClienteHttp http(url);
    for (int i = 0; i < 500; ++i) {
        const qsizetype antes = visao.Status.size();
        try {
            if (semTrava)
                importador::ImportaPedidosSemTrava(*modulos.DM, visao, http);
            else
                importador::ImportaPedidos(*modulos.DM, visao, http);
        } catch (const EErro& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.Mensagem()));
            if (!segue)
                return 3;
            std::puts("passagem falhou");
            std::fflush(stdout);
            continue;
        }
        bool importou = false;
        bool pulou = false;
        for (qsizetype j = antes; j < visao.Status.size(); ++j) {
            importou = importou || visao.Status[j].startsWith(QStringLiteral("Importando"));
            pulou = pulou || visao.Status[j] == importador::MensagemOutraImportacao;
        }
        if (!importou && !pulou)
            break;
        if (pulou)
            QThread::msleep(20); // the other one is at work: look again a little later
    }
    return 0;
}

} // namespace

class TstConcorrencia : public TTestePassagem {
    Q_OBJECT

public:
    TstConcorrencia() : TTestePassagem(QStringLiteral("tst_concorrencia_importador")) {}

private:
    // A session of the test's own, to hold locks as another importer would.
    const QString sessao = QStringLiteral("tst_concorrencia_sessao");

    bool naSessao(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(sessao));
        return q.exec(sql);
    }

    // One request per order: a list of them all in one body is refused by the service (413)
    // once it passes some tens of kilobytes.
    QList<int> enfileira(int quantos, int codcliente = 1) {
        QList<int> ids;
        for (int i = 0; i < quantos; ++i) {
            std::shared_ptr<TPedido> p = pedidosteste::PedidoSimples(codcliente + i % 3, 1 + i % 5);
            // Each order its own time, so that none is taken for another.
            p->Horapedido = pedidosteste::Hora(8 + i / 60, i % 60, 0);
            ids << filateste::Enfileira(FServico, {p});
        }
        return ids;
    }

    // A folder with its own arquivo.ini (and log) for a helper process.
    QString pastaDoAjudante(const QString& nome) {
        const QString p = pasta.filePath(nome);
        QDir().mkpath(p);
        EscreveArquivoIni(p, banco);
        return p;
    }

    void iniciaAjudante(QProcess& processo, const QString& nome, bool semTrava,
                        bool segue = false) {
        QStringList argumentos{QStringLiteral("--passa"), pastaDoAjudante(nome), FServico.Url()};
        if (semTrava)
            argumentos << QStringLiteral("--sem-trava");
        if (segue)
            argumentos << QStringLiteral("--segue-apos-erro");
        processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo.start(QCoreApplication::applicationFilePath(), argumentos);
        QVERIFY(processo.waitForStarted());
    }

    static void esperaLinha(QProcess& processo, const QByteArray& linha) {
        QByteArray saida;
        while (!saida.contains('\n') && processo.waitForReadyRead(60000))
            saida += processo.readAllStandardOutput();
        saida.replace("\r\n", "\n"); // a line written on Windows ends in CR LF
        QCOMPARE(saida, linha + '\n');
    }

private Q_SLOTS:
    void initTestCase() {
        preparaPassagem();

        const QSqlDatabase db = AbreConexaoTeste(sessao, banco);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    }
    void cleanupTestCase() {
        modulos = {};
        QSqlDatabase::database(sessao).close();
    }
    void init() { limpaPassagem(); }

    // Two importers on one database, both polling one queue: every order is stored once and
    // confirmed with the number it was stored under. The confirmations are slowed down so
    // that the passes overlap.
    void doisImportadores() {
        const QList<int> ids = enfileira(40);
        QCOMPARE(ids.size(), 40);
        FServico.ProgramaFalha({{"caminho", "/atualizacodpedido"},
                                {"tipo", "atraso"},
                                {"atraso_ms", 50},
                                {"vezes", 40}});
        QProcess a, b;
        iniciaAjudante(a, QStringLiteral("a"), false);
        iniciaAjudante(b, QStringLiteral("b"), false);
        QVERIFY(a.waitForFinished(300000) && b.waitForFinished(300000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        const QMap<int, int> nuvem = filateste::NumerosNaNuvem(FServico);
        for (int idnuvem : ids) {
            QCOMPARE(pedidosDe(idnuvem), 1);
            QCOMPARE(
                nuvem.value(idnuvem),
                consulta(QStringLiteral("select codpedidovenda from pedidovenda where idnuvem = %1")
                             .arg(idnuvem))
                    .toInt());
        }
        QCOMPARE(consulta("select count(*) from produtopedidovenda l join pedidovenda p using"
                          " (codpedidovenda) where p.codpedidovenda > 3")
                     .toInt(),
                 40);
    }

    // Another importer holds the pass: this pass asks the service nothing, stores nothing,
    // says so on the status line and keeps the automatic cycle going, without an alert.
    void passagemOcupada() {
        const int idnuvem = enfileira(1).value(0);
        QVERIFY(naSessao(QStringLiteral("select pg_advisory_lock(%1, 0)").arg(ClassePassagem)));
        TVisaoGravadora visao;
        importador::ImportaPedidos(*modulos.DM, visao, FServico.Cliente());
        QVERIFY(naSessao(QStringLiteral("select pg_advisory_unlock(%1, 0)").arg(ClassePassagem)));

        QCOMPARE(FServico.Requisicoes().size(), 0);
        QCOMPARE(pedidosDe(idnuvem), 0);
        QCOMPARE(visao.Status, QStringList{importador::MensagemOutraImportacao});
        QCOMPARE(visao.Status.last(),
                 QStringLiteral("Outro importador já está importando os pedidos"));
        QVERIFY(visao.TimerLigado);
        QCOMPARE(visao.Avisos, 0);
        QCOMPARE(logteste::Descritas(), QStringList());
        QCOMPARE(apresentador.Textos(), QStringList());

        // Free again: the next pass imports, and leaves the lock free behind it.
        importador::ImportaPedidos(*modulos.DM, visao, FServico.Cliente());
        QCOMPARE(pedidosDe(idnuvem), 1);
        QCOMPARE(consulta(QStringLiteral("select count(*) from pg_locks where locktype ="
                                         " 'advisory' and classid = %1 and database = (select"
                                         " oid from pg_database where datname ="
                                         " current_database())")
                              .arg(ClassePassagem))
                     .toInt(),
                 0);
    }

    // Two passes without the pass lock reach one order at the same moment: it is stored
    // once, and both confirm it with that one number. The test holds the order's lock until
    // both wait for it, so they meet inside the store whatever the machine's speed.
    void semTravaDaPassagem() {
        const int idnuvem = enfileira(1).value(0);
        QVERIFY(naSessao(
            QStringLiteral("select pg_advisory_lock(%1, %2)").arg(ClassePedido).arg(idnuvem)));
        QProcess a, b;
        iniciaAjudante(a, QStringLiteral("a"), true);
        iniciaAjudante(b, QStringLiteral("b"), true);
        esperaLinha(a, "conectado");
        esperaLinha(b, "conectado");
        const QString esperando =
            QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and not"
                           " granted and classid = %1 and objid = %2 and objsubid = 2")
                .arg(ClassePedido)
                .arg(idnuvem);
        QTRY_COMPARE_WITH_TIMEOUT(consulta(esperando).toInt(), 2, 60000);
        QVERIFY(naSessao(
            QStringLiteral("select pg_advisory_unlock(%1, %2)").arg(ClassePedido).arg(idnuvem)));
        QVERIFY(a.waitForFinished(60000) && b.waitForFinished(60000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        QCOMPARE(pedidosDe(idnuvem), 1);
        const QJsonArray confirmacoes = FServico.Requisicoes(0, "/atualizacodpedido");
        QCOMPARE(confirmacoes.size(), 2);
        QCOMPARE(confirmacoes[0].toObject().value("corpo"),
                 confirmacoes[1].toObject().value("corpo"));
        QCOMPARE(
            filateste::NumerosNaNuvem(FServico).value(idnuvem),
            consulta(QStringLiteral("select codpedidovenda from pedidovenda where idnuvem = %1")
                         .arg(idnuvem))
                .toInt());
    }

    // The server dropped the pass's connection (as a restart does): the next pass connects
    // again by itself and imports.
    void conexaoDerrubada() {
        QSqlQuery q =
            ExecutaSql(modulos.DM->ZConnection1, QStringLiteral("select pg_backend_pid()"));
        QVERIFY(q.next());
        const int pid = q.value(0).toInt();
        q = QSqlQuery();
        QVERIFY(pid > 0);
        QCOMPARE(consulta(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)).toBool(),
                 true);
        QTRY_COMPARE_WITH_TIMEOUT(
            consulta(
                QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid))
                .toInt(),
            0, 60000);
        const int idnuvem = enfileira(1).value(0);
        TVisaoGravadora visao;
        importador::ImportaPedidos(*modulos.DM, visao, FServico.Cliente());
        QCOMPARE(pedidosDe(idnuvem), 1);
        QVERIFY(filateste::NumerosNaNuvem(FServico).value(idnuvem) > 0);
        QCOMPARE(logteste::Descritas(), QStringList());
    }

    // The order-line key sequence is moved past a line inserted with a key of its own; another
    // session draws keys from it meanwhile. No key it drew may be handed out again: the move
    // is made forward only, by drawing keys, never by setting the sequence to a value read a
    // moment before. To make the meeting certain, the other session holds the sequence (a
    // change of it in an open transaction) until the pass waits on it, draws its keys past
    // the line's, then lets the pass go on.
    void sequenciaDasLinhasComOutraSessao() {
        const QString sequencia = QStringLiteral("produtopedidovenda_codprodutopedidovenda_seq");
        const qint64 ultima =
            consulta(QStringLiteral("select case when is_called then last_value else last_value"
                                    " - 1 end from %1")
                         .arg(sequencia))
                .toLongLong();
        QCOMPARE(ExecutaSqlTeste(banco, QStringLiteral("insert into produtopedidovenda"
                                                       " (codprodutopedidovenda, codpedidovenda,"
                                                       " codproduto) values (%1, 1, 1)")
                                            .arg(ultima + 20)),
                 QString());
        const int idnuvem = enfileira(1).value(0);
        QVERIFY(naSessao(QStringLiteral("begin")));
        QVERIFY(naSessao(QStringLiteral("alter sequence %1 increment by 1").arg(sequencia)));
        QProcess ajudante;
        iniciaAjudante(ajudante, QStringLiteral("sequencia"), false);
        esperaLinha(ajudante, "conectado");
        QTRY_COMPARE_WITH_TIMEOUT(
            consulta(QStringLiteral("select count(*) from pg_locks where relation ="
                                    " '%1'::regclass and not granted")
                         .arg(sequencia))
                .toInt(),
            1, 60000);
        QSqlQuery sacadas(QSqlDatabase::database(sessao));
        QVERIFY(sacadas.exec(
            QStringLiteral("select nextval('%1') from generate_series(1, 40)").arg(sequencia)));
        QSet<qint64> daOutra;
        while (sacadas.next())
            daOutra.insert(sacadas.value(0).toLongLong());
        QCOMPARE(daOutra.size(), 40);
        QVERIFY(daOutra.contains(ultima + 21));
        QVERIFY(naSessao(QStringLiteral("commit")));
        QVERIFY(ajudante.waitForFinished(120000));
        QCOMPARE(ajudante.exitCode(), 0);

        QSqlQuery linhas = ExecutaSql(
            modulos.DM->ZConnection1,
            QStringLiteral("select l.codprodutopedidovenda from produtopedidovenda l join"
                           " pedidovenda p using (codpedidovenda) where p.idnuvem = :idnuvem"),
            {{QStringLiteral("idnuvem"), idnuvem}});
        int contadas = 0;
        while (linhas.next()) {
            ++contadas;
            const qint64 chave = linhas.value(0).toLongLong();
            QVERIFY2(!daOutra.contains(chave) && chave > ultima + 20,
                     qPrintable(QString::number(chave)));
        }
        QCOMPARE(contadas, 1);
        QCOMPARE(ExecutaSqlTeste(banco, QStringLiteral("delete from produtopedidovenda where"
                                                       " codprodutopedidovenda = %1")
                                            .arg(ultima + 20)),
                 QString());
    }

    // The server ends the pass's session while a group of orders is out in the pipeline: one
    // order's part was committed, the next one's waits for its lock (held by the test, as by
    // another importer). The pass raises the connection's error, logged; nothing aborts and no
    // read waits for answers that will never come. The next pass connects again, stores the
    // order that was cut off and confirms the others with the numbers they were stored under.
    void conexaoCaiComPipelineAberto() {
        const QList<int> ids = enfileira(4);
        QCOMPARE(ids.size(), 4);
        // The groups hold one order, then two: the third order waits in the second group.
        QVERIFY(naSessao(
            QStringLiteral("select pg_advisory_lock(%1, %2)").arg(ClassePedido).arg(ids[2])));
        QProcess ajudante;
        iniciaAjudante(ajudante, QStringLiteral("interrompido"), false, true);
        esperaLinha(ajudante, "conectado");
        const QString esperando =
            QStringLiteral("select pid from pg_locks where locktype = 'advisory' and not"
                           " granted and classid = %1 and objid = %2 and objsubid = 2")
                .arg(ClassePedido)
                .arg(ids[2]);
        QTRY_VERIFY_WITH_TIMEOUT(consulta(esperando).toInt() > 0, 60000);
        const int pid = consulta(esperando).toInt();
        QVERIFY(consulta(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)).toBool());
        esperaLinha(ajudante, "passagem falhou");
        QVERIFY(naSessao(
            QStringLiteral("select pg_advisory_unlock(%1, %2)").arg(ClassePedido).arg(ids[2])));
        QVERIFY(ajudante.waitForFinished(120000));
        QCOMPARE(ajudante.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ajudante.exitCode(), 0);

        QFile log(pasta.filePath(QStringLiteral("interrompido/VareloImportadorAPI.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray registrado = log.readAll();
        QVERIFY2(registrado.contains("terminating connection due to administrator command"),
                 registrado.constData());
        const QMap<int, int> nuvem = filateste::NumerosNaNuvem(FServico);
        for (int idnuvem : ids) {
            QCOMPARE(pedidosDe(idnuvem), 1);
            QCOMPARE(
                nuvem.value(idnuvem),
                consulta(QStringLiteral("select codpedidovenda from pedidovenda where idnuvem = %1")
                             .arg(idnuvem))
                    .toInt());
        }
    }
};

int main(int argc, char* argv[]) {
    if (argc >= 4 && qstrcmp(argv[1], "--passa") == 0) {
        QCoreApplication app(argc, argv);
        bool semTrava = false;
        bool segue = false;
        for (int i = 4; i < argc; ++i) {
            semTrava = semTrava || qstrcmp(argv[i], "--sem-trava") == 0;
            segue = segue || qstrcmp(argv[i], "--segue-apos-erro") == 0;
        }
        return passaAteEsvaziar(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                semTrava, segue);
    }
    QCoreApplication app(argc, argv);
    TstConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_concorrencia.moc"
