// The reference service's sessions on its own database, ended by the server while the service
// runs (what a PostgreSQL restart or an administrator does to them): the service opens new ones
// and answers every request that follows, the queueing of orders and the endpoints the
// programs call alike. A session that dies while a request's transaction runs refuses that
// request alone, with nothing of it stored, and the service goes on.
#include "dto/Dto.Pedido.h"
#include "tests/common/BancoTeste.h"
#include "tests/service/ServicoTeste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <thread>
#include <vector>

namespace {
const QString Emitente = QStringLiteral("12.345.678/0001-90");

QString emitenteNaUrl() {
    return QString::fromUtf8(QUrl::toPercentEncoding(Emitente));
}

QByteArray pedido(const QString& cliente) {
    TPedido p;
    p.Razaosocialnome = cliente;
    return p.AsJsonUtf8();
}

// The service's sessions on its database, as the server lists them.
const QString SessoesDoServico =
    QStringLiteral("from pg_stat_activity where datname = current_database() and"
                   " application_name = 'servidor-nuvem'");
} // namespace

class TstBancoDoServico : public QObject {
    Q_OBJECT

    TServicoTeste FServico;
    const QString FNome = QStringLiteral("tst_bancodoservico_sessao");
    const QString FNomeVigia = QStringLiteral("tst_bancodoservico_vigia");

    // The test's own sessions on the service's database: one holds locks in transactions, the
    // other watches the server's sessions outside any (inside one it would see the list as
    // the transaction first read it).
    QSqlDatabase sessao() { return QSqlDatabase::database(FNome); }
    QSqlDatabase vigia() { return QSqlDatabase::database(FNomeVigia); }
    int conta(const QString& sql) {
        QSqlQuery q(vigia());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    // The service's sessions, those that `mais` ("and ...") leaves.
    int sessoesDoServico(const QString& mais = {}) {
        return conta(QStringLiteral("select count(*) ") + SessoesDoServico + mais);
    }
    // Ends every session of the service as a restart or an administrator would: the server
    // tells each why and closes it. Returns once they are gone.
    void encerraSessoesDoServico() {
        QSqlQuery q(vigia());
        QVERIFY2(q.exec(QStringLiteral("select pg_terminate_backend(pid) ") + SessoesDoServico),
                 qPrintable(q.lastError().text()));
        QTRY_COMPARE_WITH_TIMEOUT(sessoesDoServico(), 0, 60000);
    }
    // `n` order lists asked for at once and held by a lock of the test's session until each
    // holds a session of the service; then let go. The answers' statuses (none when they
    // were never held all at once).
    std::vector<int> listasAoMesmoTempo(int n) {
        std::vector<int> status(size_t(n), 0);
        QSqlQuery q(sessao());
        if (!q.exec(QStringLiteral("begin")) ||
            !q.exec(QStringLiteral("lock table pedido in access exclusive mode")))
            return status;
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([this, i, &status] {
                status[size_t(i)] =
                    FServico.Cliente()
                        .Post(QStringLiteral("/getpedidos"), Emitente, QStringLiteral("{}"))
                        .StatusCode;
            });
        const bool juntas = QTest::qWaitFor(
            [&] { return sessoesDoServico(QStringLiteral(" and wait_event_type = 'Lock'")) == n; },
            60000);
        q.exec(QStringLiteral("commit"));
        for (std::thread& t : threads)
            t.join();
        if (!juntas)
            status.clear();
        return status;
    }
    TRespostaHttp enfileira(const QString& cliente) {
        return FServico.Admin("POST", QStringLiteral("/dev/pedidos?emitente=") + emitenteNaUrl(),
                              pedido(cliente));
    }
    int idnuvemDaFila(const TRespostaHttp& fila) {
        return QJsonDocument::fromJson(fila.Corpo.toUtf8())
            .object()
            .value(QStringLiteral("pedidos"))
            .toArray()
            .at(0)
            .toObject()
            .value(QStringLiteral("idnuvem"))
            .toInt();
    }
    // The request `qual` as the tests below make it: one order queued for "Depois", the
    // order list, or the order `numero` confirmed as local number 501.
    TRespostaHttp chama(const QString& qual, int numero) {
        if (qual == QLatin1String("/dev/pedidos"))
            return enfileira(QStringLiteral("Depois"));
        QByteArray corpo = "{}";
        if (qual == QLatin1String("/atualizacodpedido")) {
            TAtualizaCodpedido a;
            a.IdNuvem = numero;
            a.CodPedido = 501;
            corpo = a.AsJsonUtf8();
        }
        return FServico.Cliente().Post(qual, Emitente, QString::fromUtf8(corpo));
    }
    // The clients' names of the orders the service holds, with whether each was confirmed.
    QStringList guardados() {
        QStringList nomes;
        for (const QJsonValue& v :
             FServico.AdminJson(QStringLiteral("/dev/pedidos?emitente=") + emitenteNaUrl())
                 .array()) {
            const QJsonObject o = v.toObject();
            nomes << o.value(QStringLiteral("pedido"))
                             .toObject()
                             .value(QStringLiteral("razaosocialnome"))
                             .toString() +
                         (o.value(QStringLiteral("confirmado")).toBool() ? QStringLiteral(" ✓")
                                                                         : QString());
        }
        return nomes;
    }

private Q_SLOTS:
    void initTestCase() {
        const QString erro = FServico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        for (const QString& nome : {FNome, FNomeVigia}) {
            const QSqlDatabase db = AbreConexaoTeste(nome, FServico.Banco());
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        }
    }
    void cleanupTestCase() {
        QSqlDatabase::removeDatabase(FNome);
        QSqlDatabase::removeDatabase(FNomeVigia);
    }
    void init() { FServico.Limpa(); }

    // Several sessions rest in the service's pool when the server ends them all; whichever
    // request comes first, it and every one after it are answered, one at a time and several
    // at once (each then finds an ended session in the pool).
    void sessoesEncerradasPeloServidor_data() {
        QTest::addColumn<QString>("primeira");
        QTest::newRow("fila de pedidos (/dev/pedidos)") << "/dev/pedidos";
        QTest::newRow("/getpedidos") << "/getpedidos";
        QTest::newRow("/atualizacodpedido") << "/atualizacodpedido";
    }
    void sessoesEncerradasPeloServidor() {
        QFETCH(QString, primeira);
        const int antes = idnuvemDaFila(enfileira(QStringLiteral("Antes")));
        QVERIFY(antes > 0);
        constexpr int Sessoes = 6;
        QCOMPARE(listasAoMesmoTempo(Sessoes), std::vector<int>(Sessoes, 200));
        QVERIFY(sessoesDoServico() >= Sessoes);
        encerraSessoesDoServico();

        for (const QString& qual :
             {primeira, QStringLiteral("/dev/pedidos"), QStringLiteral("/getpedidos"),
              QStringLiteral("/atualizacodpedido"), QStringLiteral("/getpedidos")}) {
            const TRespostaHttp r = chama(qual, antes);
            QVERIFY2(r.StatusCode == 200, qPrintable(qual + QStringLiteral(": ") + r.Corpo));
        }
        QCOMPARE(listasAoMesmoTempo(Sessoes + 2), std::vector<int>(Sessoes + 2, 200));

        QStringList esperados{QStringLiteral("Antes ✓"), QStringLiteral("Depois")};
        if (primeira == QLatin1String("/dev/pedidos"))
            esperados << QStringLiteral("Depois");
        QCOMPARE(guardados(), esperados);
    }

    // A session ended while a queueing's transaction waits inside it: that queueing is refused
    // (its statements may have run, so they are not sent again), nothing of it is stored, and
    // the next one is stored once.
    void sessaoEncerradaDuranteATransacao() {
        QSqlQuery q(sessao());
        // The queueing takes this tenant's lock inside its transaction, and waits for it here.
        QVERIFY(q.exec(QStringLiteral("begin")));
        QVERIFY(
            q.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('%1'))").arg(Emitente)));
        TRespostaHttp interrompida;
        std::thread t([&] { interrompida = enfileira(QStringLiteral("Interrompido")); });
        auto solta = qScopeGuard([&] {
            q.exec(QStringLiteral("rollback"));
            t.join();
        });
        QTRY_COMPARE_WITH_TIMEOUT(sessoesDoServico(QStringLiteral(" and wait_event_type = 'Lock'")),
                                  1, 60000);
        QSqlQuery fim(vigia());
        QVERIFY(fim.exec(QStringLiteral("select pg_terminate_backend(pid) ") + SessoesDoServico +
                         QStringLiteral(" and wait_event_type = 'Lock'")));
        solta.dismiss();
        t.join();
        QVERIFY(q.exec(QStringLiteral("rollback")));
        QCOMPARE(interrompida.StatusCode, 500);
        QVERIFY2(QJsonDocument::fromJson(interrompida.Corpo.toUtf8())
                     .object()
                     .value(QStringLiteral("mensagem"))
                     .toString()
                     .startsWith(QStringLiteral("Erro no banco do serviço")),
                 qPrintable(interrompida.Corpo));

        const TRespostaHttp depois = enfileira(QStringLiteral("Depois"));
        QVERIFY2(depois.StatusCode == 200, qPrintable(depois.Corpo));
        QCOMPARE(guardados(), QStringList{QStringLiteral("Depois")});
        QCOMPARE(conta(QStringLiteral("select count(*) from cliente")), 1);
    }
};

QTEST_GUILESS_MAIN(TstBancoDoServico)
#include "tst_bancodoservico.moc"
