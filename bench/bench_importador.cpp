// One import pass measured against the real database and the reference service.
//
//   bench_importador [N] [--rele [MS]]
//       queues 1,000 orders of ten lines each on the service, imports them in one pass (N
//       rounds, default 1), and prints orders per second beside psql running the same INSERT
//       statements in one session; then the peak memory of the process. With --rele, one more
//       pass through a relay that delays each direction by MS milliseconds (default 20), beside
//       its ideal: the requests the service logged x the round trip + the loopback pass.
//
// Needs the VARELO_PG* variables of a PostgreSQL cluster (scripts/pg-dev writes them).
#include "bench/Alvo.h"
#include "bench/Psql.h"
#include "bench/Registro.h"
#include "bench/Rele.h"
#include "dto/Erro.h"
#include "importer/ConexaoImportador.h"
#include "importer/IVisaoImportador.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "shared/Caminhos.h"
#include "shared/uFuncoesUteis.h"
#include "tests/common/BancoTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/service/ServicoTeste.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <sys/resource.h>

namespace {
// These two counts drive both the queued JSON and the psql script, and passagem checks the
// database against them: 1000 orders × 10 lines means exactly 10,000 produtopedidovenda rows are
// expected.
constexpr int Pedidos = 1000;
constexpr int Linhas = 10;

// A view whose methods all do nothing, so ImportaPedidos can run with no interface.
class TVisaoMuda : public importador::IVisaoImportador {
public:
    void MostraEmitente(const QString&, const QString&) override {}
    void DefineStatus(const QString&) override {}
    void DefineModo(bool) override {}
    void MostraAviso() override {}
};

class TApresentadorMudo : public IApresentador {
public:
    // Every alert is printed and counted, and the reply is always false. Alertas is never reset,
    // so one alert in any pass makes that pass and every later one throw in passagem.
    bool ExibeMensagem(const QString& t, TTipoAlerta, const QString&, const QString&) override {
        std::fprintf(stderr, "alerta: %s\n", qPrintable(t));
        ++Alertas;
        return false;
    }
    void ExibeCarregando(bool) override {}
    void AtualizaCarregando(const QString&) override {}
    int Alertas = 0;
};

// ru_maxrss is the largest resident size the process has reached so far, not its current size, so
// it only ever grows between calls.
long picoKb() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

// The orders of one pass: clients of the demo business by code, ten demo products each. In
// small arrays: the service's admin interface takes bodies of a few kilobytes.
QList<QByteArray> listaDePedidos() {
    // Orders are joined into JSON arrays. A batch closes once its text passes 3000 bytes, or at
    // the last order, so a batch exceeds 3000 by at most one order. For example, at 800 bytes per
    // order the fourth order brings it to 3200 and closes a batch of four.
    QList<QByteArray> lotes;
    QByteArray json;
    for (int i = 0; i < Pedidos; ++i) {
        // The client code cycles through 1..7, the same `1 + i % 7` that insercoes uses, so both
        // paths write orders for the same clients.
        auto p = pedidosteste::PedidoSimples(1 + i % 7);
        p->Observacao = QStringLiteral("Pedido de teste nº %1").arg(i);
        p->Produtos.Clear();
        for (int l = 1; l <= Linhas; ++l)
            p->Produtos.Add(pedidosteste::Linha(l, l, 2.5, QStringLiteral("linha %1").arg(l)));
        json += (json.isEmpty() ? "[" : ",") + p->AsJsonUtf8();
        if (json.size() > 3000 || i == Pedidos - 1) {
            lotes << json + ']';
            json.clear();
        }
    }
    return lotes;
}

// The INSERT statements the pass sends for the same orders, in one psql session.
QByteArray insercoes() {
    // With ON_ERROR_STOP, psql stops at the first failed statement instead of timing a script that
    // only partly ran.
    QByteArray sql = "\\set ON_ERROR_STOP on\n";
    for (int i = 0; i < Pedidos; ++i) {
        // Each order gets its own idnuvem, 900000 + i, and the same observation text as the queued
        // order with the same i.
        sql += QStringLiteral(
                   "insert into pedidovenda (datapedido, horapedido, codcliente, codvendedor,"
                   " codformapagamento, valortotalprodutos, valortotalpedido, observacao,"
                   " status, idnuvem) values ('2026-12-11', '00:00:00', %1, 0, 1, 10, 10,"
                   " 'Pedido de teste nº %2', 'A', %3);\n")
                   .arg(1 + i % 7)
                   .arg(i)
                   .arg(900000 + i)
                   .toUtf8();
        // currval ties each line to the order inserted just before it. This works only because the
        // whole script runs in one session. Line l has quantity l and total 2.5 × l; for example,
        // l = 4 gives 10.
        for (int l = 1; l <= Linhas; ++l)
            sql += QStringLiteral("insert into produtopedidovenda (codpedidovenda, codproduto,"
                                  " quantidade, valorunitario, valortotal, observacaoitem)"
                                  " values (currval('pedidovenda_codpedidovenda_seq'), %1, %1,"
                                  " 2.5, %2, 'linha %1');\n")
                       .arg(l)
                       .arg(2.5 * l)
                       .toUtf8();
    }
    return sql;
}

int contagem(const QString& banco, const QString& sql) {
    return ConsultaTeste(banco, sql).toInt();
}

// TBench holds references. Everything it refers to is a local of the same try block in main, so it
// must not outlive that block.
struct TBench {
    QString Banco;
    importador::TDM1& DM;
    importador::IVisaoImportador& Visao;
    TServicoTeste& Servico;
    TApresentadorMudo& Mudo;
    QList<QByteArray> Lotes;
};

// Queues the orders, imports them through `http` and checks that every order, line and
// confirmation arrived; the seconds of the pass alone. `requisicoes`: the requests the service
// logged during the pass, by endpoint.
double passagem(TBench& b, const TClienteHttp& http, QMap<QString, int>* requisicoes = nullptr) {
    b.Servico.Limpa();
    int enfileirados = 0;
    // Each enqueue reply lists the orders it accepted under "pedidos". Unless the sum over all
    // batches is exactly Pedidos, the pass stops before importing.
    for (const QByteArray& lote : b.Lotes) {
        const QJsonObject fila = b.Servico.EnfileiraPedidos(pedidosteste::Emitente, lote);
        enfileirados += fila.value(QStringLiteral("pedidos")).toArray().size();
    }
    if (enfileirados != Pedidos)
        throw EErro(QStringLiteral("o serviço recebeu %1 pedidos").arg(enfileirados));
    // Only codpedidovenda 1 to 3 are kept. The orders of an earlier pass, or psql's rows, can then
    // never be counted as this pass's.
    ExecutaSqlTeste(b.Banco, QStringLiteral("delete from pedidovenda where codpedidovenda > 3"));

    // The log mark is taken before the timer starts, and the second mark right after the import.
    // Counting only entries numbered from the first mark up to the second leaves out the checks'
    // own admin requests made afterwards.
    const qint64 marca = MarcaRegistro(b.Servico);
    QElapsedTimer relogio;
    relogio.start();
    importador::ImportaPedidos(b.DM, b.Visao, http);
    // Only ImportaPedidos is timed. Queueing, cleanup and the checks below are excluded.
    const double segundos = relogio.elapsed() / 1000.0;
    if (requisicoes) {
        const qint64 fim = MarcaRegistro(b.Servico);
        for (const QJsonValue& r : b.Servico.Requisicoes(marca))
            if (r.toObject().value(QStringLiteral("numero")).toInteger() < fim)
                ++(*requisicoes)[r.toObject().value(QStringLiteral("caminho")).toString()];
    }

    // Rows need both a code above 3 and an idnuvem. main nulled idnuvem on the pre-existing
    // orders, so only orders that carry an idnuvem are counted.
    const int gravados =
        contagem(b.Banco, QStringLiteral("select count(*) from pedidovenda where idnuvem is"
                                         " not null and codpedidovenda > 3"));
    const int linhas = contagem(
        b.Banco,
        QStringLiteral("select count(*) from produtopedidovenda where codpedidovenda > 3"));
    const int pendentes =
        b.Servico.AdminJson(QStringLiteral("/dev/pendentes?emitente=34.719.526%2F0001-48"))
            .object()
            .value(QStringLiteral("Items"))
            .toArray()
            .size();
    // A complete pass means 1000 orders, 10,000 lines, no order still pending at the service for
    // the emitter, and no alert so far.
    if (gravados != Pedidos || linhas != Pedidos * Linhas || pendentes != 0 || b.Mudo.Alertas)
        throw EErro(QStringLiteral("passagem incompleta: %1 pedidos, %2 linhas, %3 sem "
                                   "confirmação")
                        .arg(gravados)
                        .arg(linhas)
                        .arg(pendentes));
    return segundos;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TApresentadorMudo mudo;
    // Alerts raised during import reach mudo and are counted. The presenter is removed again only
    // on a normal exit.
    InstalaApresentador(&mudo);
    const QStringList args = app.arguments();
    int rodadas = 1;
    int atrasoRele = -1; // no relay
    // "--rele" followed by a number takes it as the delay and skips it; otherwise the delay is 20.
    // Any other argument sets the rounds, at least 1, so a non-number counts as 1. For example, "3
    // --rele 50" gives 3 rounds at 50 ms, while "--rele 3" gives one round at 3 ms.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rele")) {
            bool ok = false;
            const int ms = args.value(i + 1).toInt(&ok);
            atrasoRele = ok ? ms : 20;
            i += ok ? 1 : 0;
        } else {
            rodadas = qMax(1, args[i].toInt());
        }
    }
    try {
        const QString banco = QStringLiteral("bench_importador");
        if (const QString erro = CriaBancoTeste(banco, {QStringLiteral("demo.sql")});
            !erro.isEmpty())
            throw EErro(erro);
        QTemporaryDir pasta;
        // The executable path points into the temporary folder, and the ini for the bench database
        // is written there, before ConectarBanco runs.
        DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloImportadorAPI")));
        EscreveArquivoIni(pasta.path(), banco);
        TVisaoMuda visao;
        importador::TModulosImportador modulos;
        if (!importador::ConectarBanco(modulos, visao))
            throw EErro(QStringLiteral("sem conexão com o banco"));

        TServicoTeste servico(false, QStringLiteral("bench_importador_servico"));
        if (const QString erro = servico.Inicia(); !erro.isEmpty())
            throw EErro(erro);
        // The batches are built once and reused by every pass, including the relay pass.
        TBench b{banco, *modulos.DM, visao, servico, mudo, listaDePedidos()};
        const QByteArray sql = insercoes();
        // The demo's own imported order must not stand for one of these.
        ExecutaSqlTeste(banco, QStringLiteral("update pedidovenda set idnuvem = null"));
        // Taken before any pass, so the final figure shows what the passes added to the peak.
        const long picoAntes = picoKb();

        // Keeps only the last round's time. The relay's ideal uses that time as its loopback term.
        double passagemLocal = 0;
        for (int r = 0; r < rodadas; ++r) {
            passagemLocal = passagem(b, servico.Cliente());
            // The psql script then starts from the same rows as the import did. Its own rows are
            // removed by the next passagem.
            ExecutaSqlTeste(banco,
                            QStringLiteral("delete from pedidovenda where codpedidovenda > 3"));
            const double base = SegundosPsql(banco, sql);
            std::printf("passagem: %d pedidos x %d linhas em %.2f s = %.0f pedidos/s;"
                        " psql com os mesmos INSERTs: %.2f s = %.0f pedidos/s\n",
                        Pedidos, Linhas, passagemLocal, Pedidos / passagemLocal, base,
                        Pedidos / base);
            // base / passagemLocal is the import's orders per second over psql's. For example,
            // psql at 2.0 s and the pass at 1.0 s give 2.0, which meets the target of at least
            // 1.5.
            ImprimeAlvo(QStringLiteral("importação, pedidos/s / psql"), base / passagemLocal,
                        TAlvo::AoMenos(1.5));
        }
        std::printf("pico de memória: %ld kB (antes da primeira passagem: %ld kB)\n", picoKb(),
                    picoAntes);

        if (atrasoRele >= 0) {
            const QUrl url(servico.Url());
            TRele rele(url.host().toStdString(), static_cast<std::uint16_t>(url.port()),
                       atrasoRele);
            const TClienteHttp http(QStringLiteral("http://127.0.0.1:%1").arg(rele.Porta()));
            QMap<QString, int> porCaminho;
            const double longe = passagem(b, http, &porCaminho);
            int requisicoes = 0;
            QStringList detalhe;
            for (auto i = porCaminho.cbegin(); i != porCaminho.cend(); ++i) {
                requisicoes += i.value();
                detalhe << QStringLiteral("%1 %2").arg(i.value()).arg(i.key());
            }
            // The round trip is twice the one-way delay. At 20 ms with 3000 logged requests, the
            // ideal is 3000 × 0.04 s = 120 s plus the loopback pass.
            const double idaEVolta = 2 * atrasoRele / 1000.0;
            const double ideal = requisicoes * idaEVolta + passagemLocal;
            std::printf("pelo relé (%d ms cada sentido): %.2f s; %d requisições no registro do"
                        " serviço (%s), %.2f por pedido; %d conexões TCP, %d trocas;"
                        " ideal %d x %.0f ms + %.2f s = %.2f s\n",
                        atrasoRele, longe, requisicoes,
                        qPrintable(detalhe.join(QStringLiteral(", "))),
                        double(requisicoes) / Pedidos, rele.Conexoes(), rele.Trocas(), requisicoes,
                        idaEVolta * 1000, passagemLocal, ideal);
            // The pass through the relay may take at most 1.2 times that ideal.
            ImprimeAlvo(QStringLiteral("importação pelo relé, tempo / ideal"), longe / ideal,
                        TAlvo::NoMaximo(1.2));
        }
    } catch (const EErro& e) {
        std::fprintf(stderr, "erro: %s\n", qPrintable(e.Mensagem()));
        return 1;
    }
    InstalaApresentador(nullptr);
    return 0;
}
