// The fault runs of tests/falhas for longer, by hand: orders queued on the reference service,
// faults at random, the importer killed at random and PostgreSQL restarted once per round, on a
// cluster and a service of its own. Prints one line (orders, faults, kills, lost, doubled,
// half-stored, ...) and fails when anything was lost, doubled or half-stored, or when the run
// could not set up what it measures (its "preparação falhou" lines).
//   soak_falhas [--semente N] [--pedidos N] [--taxa 0.2] [--segundos S] [--exportador]
// --segundos runs rounds of --pedidos orders (seeds N, N+1, ...) until that time has passed.
#include "tests/falhas/CenarioExportacao.h"
#include "tests/falhas/CenarioImportacao.h"
#include "tests/falhas/ClusterProprio.h"
#include "tests/service/ServicoTeste.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser linha;
    linha.addHelpOption();
    linha.addOption({QStringLiteral("semente"), QStringLiteral("semente (padrão: sorteada)"),
                     QStringLiteral("N")});
    linha.addOption({QStringLiteral("pedidos"), QStringLiteral("pedidos por rodada"),
                     QStringLiteral("N"), QStringLiteral("2000")});
    linha.addOption({QStringLiteral("taxa"), QStringLiteral("chance de falha por requisição"),
                     QStringLiteral("T"), QStringLiteral("0.2")});
    linha.addOption({QStringLiteral("segundos"),
                     QStringLiteral("rodadas até passar este tempo (padrão: uma rodada)"),
                     QStringLiteral("S"), QStringLiteral("0")});
    linha.addOption({QStringLiteral("exportador"),
                     QStringLiteral("também a exportação sob falhas, uma por rodada")});
    linha.process(app);

    const quint64 semente = linha.isSet(QStringLiteral("semente"))
                                ? linha.value(QStringLiteral("semente")).toULongLong()
                                : QRandomGenerator::system()->generate();
    std::printf("semente %llu\n", static_cast<unsigned long long>(semente));
    std::fflush(stdout);

    TClusterProprio cluster;
    const QString erro = cluster.Inicia();
    if (!erro.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 2;
    }
    cluster.ExportaAmbiente();
    TServicoTeste servico(false, QStringLiteral("soak_servico"));
    const QString erroServico = servico.Inicia();
    if (!erroServico.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erroServico));
        return 2;
    }

    QTemporaryDir pasta;
    pasta.setAutoRemove(false);
    const int pedidos = linha.value(QStringLiteral("pedidos")).toInt();
    const qint64 segundos = linha.value(QStringLiteral("segundos")).toLongLong();
    TResultadoImportacao total;
    bool exportacaoOk = true;
    QElapsedTimer relogio;
    relogio.start();
    for (int rodada = 0; rodada == 0 || relogio.elapsed() < segundos * 1000; ++rodada) {
        TOpcoesImportacao o;
        o.Semente = semente + quint64(rodada);
        o.Pedidos = pedidos;
        o.Taxa = linha.value(QStringLiteral("taxa")).toDouble();
        o.Ondas = qMax(3, pedidos / 100);
        o.MaxMortes = qMax(30, pedidos / 10);
        o.MaxExecucoes = 20000;
        o.LimiteMs = qMax<qint64>(1800000, segundos * 1000);
        o.Pasta = pasta.path();
        const TResultadoImportacao r = RodaImportacao(cluster, servico, o);
        total.Pedidos += r.Pedidos;
        total.NaoEnfileirados += r.NaoEnfileirados;
        total.Preparo += r.Preparo;
        total.Falhas += r.Falhas;
        total.Mortes += r.Mortes;
        total.Execucoes += r.Execucoes;
        total.Reiniciou = total.Reiniciou || r.Reiniciou;
        total.Perdidos += r.Perdidos;
        total.Dobrados += r.Dobrados;
        total.MeioGravados += r.MeioGravados;
        total.NaoConfirmados += r.NaoConfirmados;
        total.ConfirmacoesErradas += r.ConfirmacoesErradas;
        total.ClientesDobrados += r.ClientesDobrados;
        total.Problemas += r.Problemas;
        if (linha.isSet(QStringLiteral("exportador"))) {
            TOpcoesExportacao e;
            e.Semente = semente + quint64(rodada);
            e.Taxa = o.Taxa;
            e.Pasta = pasta.path();
            e.LimiteMs = 600000;
            const TResultadoExportacao re = RodaExportacao(cluster, servico, e);
            std::printf("%s\n", qPrintable(re.Linha()));
            for (const QString& p : re.Preparo + re.Problemas)
                std::printf("  %s\n", qPrintable(p));
            exportacaoOk = exportacaoOk && re.Preparo.isEmpty() && re.Ok();
        }
    }
    std::printf("%s\n", qPrintable(total.Linha()));
    for (const QString& p : total.Preparo.mid(0, 20) + total.Problemas.mid(0, 20))
        std::printf("  %s\n", qPrintable(p));
    const bool ok = total.Preparo.isEmpty() && total.Ok() && exportacaoOk;
    if (ok)
        pasta.setAutoRemove(true);
    else
        std::printf("saída e log em %s\n", qPrintable(pasta.path()));
    return ok ? 0 : 1;
}
