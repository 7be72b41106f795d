// Both programs under faults, end to end: the reference service failing at random, the
// programs run as separate processes and killed with SIGKILL at random moments, PostgreSQL
// restarted in the middle. Afterwards nothing may be lost, doubled or half-stored. The runs
// use a PostgreSQL cluster and a service of their own (the shared cluster is never
// restarted). The seed is printed first; VARELO_FALHAS_SEMENTE=N replays a run.
#include "tests/common/BancoTeste.h"
#include "tests/falhas/CenarioExportacao.h"
#include "tests/falhas/CenarioImportacao.h"
#include "tests/falhas/ClusterProprio.h"
#include "tests/service/ServicoTeste.h"

#include <memory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class TstFalhas : public QObject {
    Q_OBJECT

    TClusterProprio FCluster;
    std::unique_ptr<TServicoTeste> FServico;
    quint64 FSemente = 0;

    // The failure text: the seed to replay, the counts and the first problems; the folder
    // with the processes' output and the programs' log is kept.
    QString relato(QTemporaryDir& pasta, const QString& linha, const QStringList& problemas) {
        pasta.setAutoRemove(false);
        return QStringLiteral("semente %1 (VARELO_FALHAS_SEMENTE=%1 repete): %2\n%3\nsaída e log "
                              "em %4")
            .arg(FSemente)
            .arg(linha, problemas.join(QLatin1Char('\n')), pasta.path());
    }

private Q_SLOTS:
    void initTestCase() {
        const QByteArray semente = qgetenv("VARELO_FALHAS_SEMENTE");
        FSemente =
            semente.isEmpty() ? QRandomGenerator::system()->generate() : semente.toULongLong();
        qInfo("semente %llu", static_cast<unsigned long long>(FSemente));
        const QString erro = FCluster.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        FCluster.ExportaAmbiente();
        FServico = std::make_unique<TServicoTeste>(false, QStringLiteral("falhas_servico"));
        const QString erroServico = FServico->Inicia();
        QVERIFY2(erroServico.isEmpty(), qPrintable(erroServico));
    }
    void cleanupTestCase() {
        FServico.reset();
        FCluster.Para();
    }

    // What a run sets up is told apart from what it measures. The service's database refuses
    // the first queueings of orders (a trigger the test puts on its table): the run queues
    // them again, and orders the service never took are a failed set-up, never orders the
    // importer lost. A short run, without kills or restart.
    void preparacaoSeparada_data() {
        QTest::addColumn<int>("recusas");
        QTest::addColumn<int>("naoEnfileirados");
        QTest::newRow("fila recusada duas vezes") << 2 << 0;
        QTest::newRow("fila sempre recusada") << 1000000 << 8;
    }
    void preparacaoSeparada() {
        QFETCH(int, recusas);
        QFETCH(int, naoEnfileirados);
        const QString banco = FServico->Banco();
        QCOMPARE(ExecutaSqlTeste(
                     banco, QStringLiteral("create sequence teste_recusas;"
                                           "create function teste_recusa() returns trigger"
                                           " language plpgsql as $$ begin"
                                           " if nextval('teste_recusas') <= %1 then"
                                           " raise exception 'fila recusada pelo teste'; end if;"
                                           " return null; end $$;"
                                           "create trigger teste_recusa before insert on pedido"
                                           " for each statement execute function teste_recusa()")
                                .arg(recusas)),
                 QString());
        const auto remove = qScopeGuard([&] {
            ExecutaSqlTeste(banco, QStringLiteral("drop trigger teste_recusa on pedido;"
                                                  "drop function teste_recusa();"
                                                  "drop sequence teste_recusas"));
        });
        QTemporaryDir pasta;
        TOpcoesImportacao o;
        o.Semente = FSemente;
        o.Pedidos = 8;
        o.Ondas = 2;
        o.Taxa = 0;
        o.MaxMortes = 0;
        o.ReiniciaPostgres = false;
        o.Pasta = pasta.path();
        const TResultadoImportacao r = RodaImportacao(FCluster, *FServico, o);
        qInfo("%s", qPrintable(r.Linha()));
        QVERIFY2(r.Ok(), qPrintable(relato(pasta, r.Linha(), r.Preparo + r.Problemas)));
        QCOMPARE(r.NaoEnfileirados, naoEnfileirados);
        QCOMPARE(r.Preparo.isEmpty(), naoEnfileirados == 0);
        for (const QString& p : r.Preparo) {
            qInfo("%s", qPrintable(p));
            QVERIFY2(p.startsWith(QStringLiteral("preparação falhou: ")), qPrintable(p));
        }
    }

private:
    // An import run with these options, and its invariants: every order stored once and
    // whole, confirmed with its local number, no client created twice, PostgreSQL restarted.
    void importa(TOpcoesImportacao o) {
        QTemporaryDir pasta;
        o.Pasta = pasta.path();
        const TResultadoImportacao r = RodaImportacao(FCluster, *FServico, o);
        qInfo("%s", qPrintable(r.Linha()));
        QVERIFY2(r.Preparo.isEmpty(),
                 qPrintable(relato(pasta, r.Linha(), r.Preparo + r.Problemas)));
        QVERIFY2(r.Reiniciou, qPrintable(relato(pasta, r.Linha(), r.Problemas)));
        QVERIFY2(r.Ok(), qPrintable(relato(pasta, r.Linha(), r.Problemas)));
    }

private Q_SLOTS:
    // A few hundred orders of every shape, in waves, one pass per execution.
    void importacao() {
        TOpcoesImportacao o;
        o.Semente = FSemente;
        o.Pedidos = 300;
        importa(o);
    }

    // The same with the window's cycle running by itself in each execution: PostgreSQL is
    // restarted under it and it reconnects without being started again.
    void importacaoPelaJanela() {
        TOpcoesImportacao o;
        o.Semente = FSemente + 1;
        o.Pedidos = 120;
        o.Ondas = 4;
        o.MaxMortes = 6;
        o.PelaJanela = true;
        importa(o);
    }

    // Local changes between runs killed at random; afterwards the service's records equal the
    // local rows and its versions the change logs' maxima.
    void exportacao() {
        QTemporaryDir pasta;
        TOpcoesExportacao o;
        o.Semente = FSemente;
        o.Pasta = pasta.path();
        const TResultadoExportacao r = RodaExportacao(FCluster, *FServico, o);
        qInfo("%s", qPrintable(r.Linha()));
        QVERIFY2(r.Preparo.isEmpty(),
                 qPrintable(relato(pasta, r.Linha(), r.Preparo + r.Problemas)));
        QVERIFY2(r.Reiniciou, qPrintable(relato(pasta, r.Linha(), r.Problemas)));
        QVERIFY2(r.Ok(), qPrintable(relato(pasta, r.Linha(), r.Problemas)));
    }
};

QTEST_GUILESS_MAIN(TstFalhas)
#include "tst_falhas.moc"
