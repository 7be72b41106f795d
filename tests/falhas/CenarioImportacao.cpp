/*
 * Runs the import scenario under faults. It draws a seeded set of orders and queues them on the
 * service in waves. It then runs the importer, either one pass per run or the window's cycle,
 * again and again, while the service fails at random, runs are killed and PostgreSQL may be
 * restarted once. TPedidoEsperado holds what each order must become and receives the service id
 * when it is queued. TImportacao carries the random source, the fault switch, the new clients' ids
 * and the result through queueing and checking. confere then requires every queued order to be
 * stored exactly once, with the expected date, client, items, installments and payment, and
 * confirmed on the service with its local code. confereClientes requires that no client document
 * be stored twice.
 */
#include "tests/falhas/CenarioImportacao.h"

#include "tests/common/BancoTeste.h"
#include "tests/falhas/ClusterProprio.h"
#include "tests/falhas/ExecucaoFalhas.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/service/ServicoTeste.h"

#include <cmath>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <vector>

namespace {

// The demo database's clients (db/demo.sql), by code: their documents.
const char* const DocumentosDemo[] = {
    "18.362.057/0001-04", "40.521.789/0001-40", "62.109.435/0002-07", "528.173.946-82",
    "713.608.259-59",     "280.457.163-71",     "96421507867"};

// One drawn item: product code, quantity, unit price and the total rounded to cents.
struct TLinha {
    int Produto;
    double Quantidade, Unitario, Total;
};
// One installment: number from 1, value and due date.
struct TParcelaEsperada {
    int Numero;
    double Valor;
    QDate Vencimento;
};

// One queued order and what it must become.
struct TPedidoEsperado {
    // The wave, from 0, in which the order is queued.
    int Onda = 0;
    // Date and time the order carries, compared with what is stored.
    QDate Data;
    QTime Hora;
    // Payment form from 1 to 4. It is also the form expected on installments and payments.
    int Forma = 1;
    int CodigoDemo = 0; // a demo client named by its code...
    QString Documento;  // ...or a client found (demo) or created (new) by its document
    int Novo = -1;      // index of the new client, -1 for a demo client
    // Items in drawn order; confere expects them stored in this same order.
    std::vector<TLinha> Linhas;
    std::vector<TParcelaEsperada> Parcelas;
    // Sum of the item totals, also sent as the order total.
    double TotalProdutos = 0;
    int Numero = 0;  // its place in the run, written in its observation
    int IdNuvem = 0; // 0 until the service queued it
};

// The order's own text: it finds the order among the service's (see jaEnfileirados).
QString observacao(const TPedidoEsperado& e) {
    // Numero is unique within a run, so this text tells one order from all others on the service.
    return QStringLiteral("Pedido de teste de falhas ☺ nº %1").arg(e.Numero);
}

// Turns a whole number of cents into a value: 1234 gives 12.34.
double centavos(int c) {
    return c / 100.0;
}
// Tolerance for values that come back from the database as doubles.
bool igual(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// Builds a document from the seed and the index. For seed 1 and i = 5: "901.000.005-01". Texts are
// distinct for indices below one million.
QString documentoNovo(quint64 semente, int i) {
    return QStringLiteral("%1.%2.%3-%4")
        .arg(900 + int(semente % 100), 3, 10, QLatin1Char('0'))
        .arg(i / 1000, 3, 10, QLatin1Char('0'))
        .arg(i % 1000, 3, 10, QLatin1Char('0'))
        .arg(int(semente % 97), 2, 10, QLatin1Char('0'));
}

// New clients come from a pool of a quarter of the orders, at least 1. With 40 orders, 10 new
// clients share the orders that pick a new client.
std::vector<TPedidoEsperado> sorteiaPedidos(TSorteio& s, const TOpcoesImportacao& o) {
    const int novos = qMax(1, o.Pedidos / 4);
    std::vector<TPedidoEsperado> pedidos(size_t(o.Pedidos));
    for (int i = 0; i < o.Pedidos; ++i) {
        TPedidoEsperado& p = pedidos[size_t(i)];
        p.Numero = i + 1;
        // Spreads orders evenly over waves: 40 orders in 4 waves put orders 0 to 9 in wave 0 and
        // 10 to 19 in wave 1. With no orders the loop never divides.
        p.Onda = i * o.Ondas / o.Pedidos;
        // A day drawn within a year of a fixed start, and a time of day to the second.
        p.Data = QDate(2026, 1, 1).addDays(s.Entre(0, 364));
        p.Hora = QTime(0, 0).addSecs(s.Entre(0, 86399));
        p.Forma = s.Entre(1, 4);
        // About 35% of orders name a demo client by code, 15% give a demo client's document, and
        // 50% use a new client.
        const int tipo = s.Entre(0, 99);
        if (tipo < 35) {
            p.CodigoDemo = s.Entre(1, 7);
        } else if (tipo < 50) {
            p.Documento = QLatin1String(DocumentosDemo[s.Entre(0, 6)]);
        } else {
            p.Novo = s.Entre(0, novos - 1);
            p.Documento = documentoNovo(o.Semente, p.Novo);
        }
        // About 3% of orders carry no items.
        const int linhas = s.Chance(0.03) ? 0 : s.Entre(1, 6);
        for (int l = 0; l < linhas; ++l) {
            // Product 1 to 10, quantity 1 to 20, unit price 1.00 to 50.00.
            TLinha linha{s.Entre(1, 10), double(s.Entre(1, 20)), centavos(s.Entre(100, 5000)), 0};
            // Rounding to cents drops floating-point noise: 7 × 12.34 gives 86.38.
            linha.Total = std::round(linha.Quantidade * linha.Unitario * 100) / 100;
            p.TotalProdutos += linha.Total;
            p.Linhas.push_back(linha);
        }
        // From 0 to 3 installments of 5.00 to 200.00 each, due 30, 60 and 90 days after the order
        // date.
        const int parcelas = s.Entre(0, 3);
        for (int n = 1; n <= parcelas; ++n)
            p.Parcelas.push_back({n, centavos(s.Entre(500, 20000)), p.Data.addDays(30 * n)});
    }
    return pedidos;
}

// Turns an expected order into the importer's JSON for the fixed tenant. idCliente is 0 for a new
// client whose first order has not yet been queued.
QByteArray jsonDoPedido(const TPedidoEsperado& e, int idCliente) {
    TPedido p;
    p.CnpjcpfEmitente = pedidosteste::Emitente;
    p.Datapedido = EncodeDateTime(e.Data);
    p.Dataentrega = EncodeDateTime(e.Data.addDays(3));
    // The time alone is sent as a date-time on a fixed base day.
    p.Horapedido = EncodeDateTime(QDate(1899, 12, 30), e.Hora);
    p.Codvendedor = 1;
    p.Codformapagamento = e.Forma;
    p.Valortotalprodutos = e.TotalProdutos;
    p.Valortotalpedido = e.TotalProdutos;
    p.Tipo = QStringLiteral("P");
    p.Observacao = observacao(e);
    std::unique_ptr<TCliente> c;
    if (e.CodigoDemo > 0) {
        c = std::make_unique<TCliente>();
        c->Codcliente = e.CodigoDemo;
        c->Razaosocialnome = QStringLiteral("Cliente %1").arg(e.CodigoDemo);
    } else {
        // A new client is built from its document and carries the service id already known for it,
        // if any.
        c = pedidosteste::ClienteNovo(e.Documento);
        c->Razaosocialnome = QStringLiteral("Cliente novo ") + e.Documento;
        c->ID = idCliente;
    }
    // The name is copied before setCliente takes the pointer, because c is empty after the move.
    p.Razaosocialnome = c->Razaosocialnome;
    p.setCliente(std::move(c));
    for (const TLinha& l : e.Linhas) {
        auto linha = std::make_unique<TProdutoPedido>();
        linha->Codproduto = l.Produto;
        linha->Quantidade = l.Quantidade;
        linha->Valorunitario = l.Unitario;
        linha->Valortotal = l.Total;
        p.Produtos.Add(std::move(linha));
    }
    // Indice counts from 0 and Numero from 1.
    int indice = 0;
    for (const TParcelaEsperada& pe : e.Parcelas) {
        auto parcela = std::make_unique<TParcela>();
        parcela->Dataemissao = EncodeDateTime(e.Data);
        parcela->Datavencimento = EncodeDateTime(pe.Vencimento);
        parcela->Valorparcela = pe.Valor;
        parcela->Numero = pe.Numero;
        parcela->Indice = indice++;
        p.Parcelas.Add(std::move(parcela));
    }
    return p.AsJsonUtf8();
}

// One import scenario. Its random and fault sources are seeded with Semente itself.
class TImportacao {
public:
    TImportacao(TClusterProprio& cluster, const TServicoTeste& servico, const TOpcoesImportacao& o)
        : FCluster(cluster), FServico(servico), FO(o), FSorteio(o.Semente),
          FFalhas(servico, o.Semente, o.Taxa) {}

    TResultadoImportacao Roda();

private:
    // Percent-encodes the tenant's document for a query string.
    QString emitenteUrl() const {
        return QString::fromUtf8(QUrl::toPercentEncoding(pedidosteste::Emitente));
    }
    // Orders the service would list now; -1 when it did not answer.
    int pendentes() const {
        QString erro;
        const QJsonDocument d =
            LeServico(FServico, QStringLiteral("/dev/pendentes?emitente=") + emitenteUrl(), erro);
        // -1 never equals 0, so a failed read neither starts a wave early nor ends the loop.
        return erro.isEmpty() ? d.object().value(QStringLiteral("Items")).toArray().size() : -1;
    }
    void enfileira(int onda);
    void enfileiraGrupo(QList<TPedidoEsperado*> grupo, int onda);
    QString jaEnfileirados(QList<TPedidoEsperado*>& grupo);
    void registra(TPedidoEsperado& p, const QJsonObject& criado);
    void confere();
    void confereClientes();

    TClusterProprio& FCluster;
    const TServicoTeste& FServico;
    const TOpcoesImportacao& FO;
    TSorteio FSorteio;
    TFalhasServico FFalhas;
    // Filled once before the first queueing and never resized afterwards, so the pointers the
    // queueing methods hold stay valid.
    std::vector<TPedidoEsperado> FPedidos;
    QHash<int, int> FIdsNovos; // new client's index -> the service's client id
    // Drawn once per run. It sets the database's multiple-payment option and picks which payment
    // check confere applies.
    bool FMultiplo = false;
    TResultadoImportacao FR;
};

// For example, a wave with orders A and B for new client 3, which has no id yet, plus C for a demo
// client: A and C are sent first, and B is sent after A's answer stored the id, so B's JSON
// carries it.
void TImportacao::enfileira(int onda) {
    // A new client keeps one id on the service for all its orders: an order whose client is
    // new in this wave waits until its first order got the id.
    QList<TPedidoEsperado*> primeiros, depois;
    QSet<int> vistos;
    for (TPedidoEsperado& p : FPedidos) {
        if (p.Onda != onda)
            continue;
        // An order goes to the second group only when its new client has no id yet and an earlier
        // order of this wave already uses it.
        if (p.Novo >= 0 && !FIdsNovos.contains(p.Novo) && vistos.contains(p.Novo))
            depois << &p;
        else
            primeiros << &p;
        if (p.Novo >= 0)
            vistos.insert(p.Novo);
    }
    // The first group is queued before the second, and an empty group is skipped.
    for (const QList<TPedidoEsperado*>& grupo : {primeiros, depois})
        if (!grupo.isEmpty())
            enfileiraGrupo(grupo, onda);
}

// Queues the orders as a set-up step: a queueing the service refused is tried again, and
// orders it still did not take are a failed set-up, left out of what the run measures (they
// never existed on the service, so the importer cannot have lost them).
void TImportacao::enfileiraGrupo(QList<TPedidoEsperado*> grupo, int onda) {
    // Kept for the message, because grupo shrinks as orders are taken.
    const int total = int(grupo.size());
    // The first try posts at once. Each later try first removes the orders the service already
    // holds. A failed read becomes that try's error, and an empty group counts as done.
    const QString erro = TentaPreparo([&](int tentativa) {
        if (tentativa > 0)
            if (const QString e = jaEnfileirados(grupo); !e.isEmpty() || grupo.isEmpty())
                return e;
        // One JSON array, with a comma before each order after the first; size above 1 means
        // something follows '['.
        QByteArray json = "[";
        for (const TPedidoEsperado* p : grupo)
            json += (json.size() > 1 ? "," : "") + jsonDoPedido(*p, FIdsNovos.value(p->Novo));
        json += "]";
        const TRespostaHttp r =
            FServico.Admin("POST", QStringLiteral("/dev/pedidos?emitente=") + emitenteUrl(), json);
        // A body that is not JSON, or has no "pedidos", gives an empty array and so fails the size
        // check.
        const QJsonArray criados = QJsonDocument::fromJson(r.Corpo.toUtf8())
                                       .object()
                                       .value(QStringLiteral("pedidos"))
                                       .toArray();
        // A group is taken only whole: status 200 and one created entry per order sent. Anything
        // else returns the status and body as the error.
        if (r.StatusCode != 200 || criados.size() != grupo.size())
            return QStringLiteral("%1: %2").arg(QString::number(r.StatusCode), r.Corpo.trimmed());
        // Created entries are matched to the sent orders by position.
        for (int i = 0; i < grupo.size(); ++i)
            registra(*grupo[i], criados.at(i).toObject());
        // An empty group is how success is seen after TentaPreparo returns.
        grupo.clear();
        return QString();
    });
    if (grupo.isEmpty())
        return;
    // Orders left over keep IdNuvem 0, so confere skips them. The wave is reported counting from
    // 1.
    FR.NaoEnfileirados += int(grupo.size());
    FR.AnotaPreparo(QStringLiteral("%1 de %2 pedidos da onda %3 não enfileirados: %4")
                        .arg(QString::number(grupo.size()), QString::number(total),
                             QString::number(onda + 1), erro));
}

// Before a queueing is tried again: the orders of `grupo` the service holds already (a
// refused answer does not prove that nothing was stored) are found by their observation,
// take their ids and leave `grupo`, so that no order is queued twice. The error text when
// the service's orders could not be read.
QString TImportacao::jaEnfileirados(QList<TPedidoEsperado*>& grupo) {
    QString erro;
    const QJsonDocument d =
        LeServico(FServico, QStringLiteral("/dev/pedidos?emitente=") + emitenteUrl(), erro);
    if (!erro.isEmpty())
        return erro;
    // Service entries are indexed by the observation inside their "pedido" object.
    QHash<QString, QJsonObject> porObservacao;
    for (const QJsonValue& v : d.array())
        porObservacao.insert(v.toObject()
                                 .value(QStringLiteral("pedido"))
                                 .toObject()
                                 .value(QStringLiteral("observacao"))
                                 .toString(),
                             v.toObject());
    // Each found order takes its ids and leaves the group; the others stay for the next post.
    for (auto p = grupo.begin(); p != grupo.end();) {
        const auto achado = porObservacao.constFind(observacao(**p));
        if (achado == porObservacao.cend()) {
            ++p;
        } else {
            registra(**p, *achado);
            p = grupo.erase(p);
        }
    }
    return {};
}

// Stores the service id. Only the first registered order of a new client fixes that client's id,
// and later orders never overwrite it.
void TImportacao::registra(TPedidoEsperado& p, const QJsonObject& criado) {
    p.IdNuvem = criado.value(QStringLiteral("idnuvem")).toInt();
    if (p.Novo >= 0 && !FIdsNovos.contains(p.Novo))
        FIdsNovos.insert(p.Novo, criado.value(QStringLiteral("idcliente")).toInt());
}

TResultadoImportacao TImportacao::Roda() {
    // Set before any set-up step, so the count is reported even when set-up fails.
    FR.Pedidos = FO.Pedidos;
    const QString erroBanco = CriaBancoTeste(FO.Banco, {QStringLiteral("demo.sql")});
    if (!erroBanco.isEmpty()) {
        FR.AnotaPreparo(QStringLiteral("banco não criado: ") + erroBanco);
        return FR;
    }
    // Drawn first from the random source, so it is fixed by the seed.
    FMultiplo = FSorteio.Chance(0.5);
    // The demo's own imported order (idnuvem 1187) must not stand for a queued one: a long
    // run reaches that id, and a matching id with another date is a conflict, not a loss.
    const QString sql = QStringLiteral("update pedidovenda set idnuvem = null;"
                                       "update configuracao set "
                                       "importarpedidoautomaticoimportador = true, "
                                       "utilizamultiplopgtopedido = %1")
                            .arg(FMultiplo ? QStringLiteral("true") : QStringLiteral("false"));
    if (const QString erro = TentaPreparo([&](int) { return ExecutaSqlTeste(FO.Banco, sql); });
        !erro.isEmpty()) {
        FR.AnotaPreparo(QStringLiteral("configuração do banco recusada: ") + erro);
        return FR;
    }
    // Written only after the database configuration was accepted.
    EscreveConfiguracao(FO.Pasta, FO.Banco, FServico.Url());
    if (const QString erro = ApagaDadosDoServico(FServico, pedidosteste::Emitente);
        !erro.isEmpty()) {
        FR.AnotaPreparo(erro);
        return FR;
    }
    // Orders are drawn after set-up and before faults start, so the seed alone decides them.
    FPedidos = sorteiaPedidos(FSorteio, FO);
    if (const QString erro = FFalhas.Liga(); !erro.isEmpty()) {
        FR.AnotaPreparo(erro);
        return FR;
    }

    QElapsedTimer relogio;
    relogio.start();
    // Counts waves queued so far. The first wave is queued before any run.
    int ondas = 0;
    enfileira(ondas++);
    // Ends at MaxExecucoes runs or at the time limit, whichever comes first.
    for (; FR.Execucoes < FO.MaxExecucoes && relogio.elapsed() < FO.LimiteMs; ++FR.Execucoes) {
        int espera = pendentes();
        // A new wave comes on every third run (Execucoes 2, 5, 8 …) or as soon as nothing is
        // pending.
        if (ondas < FO.Ondas && (FR.Execucoes % 3 == 2 || espera == 0)) {
            enfileira(ondas++);
            espera = pendentes();
        }
        // The window's cycle runs for seconds: it is killed later, and PostgreSQL restarted
        // under it while it runs on its own, so that it must wait and reconnect by itself.
        const int matar = FR.Mortes < FO.MaxMortes && FSorteio.Chance(0.7)
                              ? FSorteio.Entre(20, FO.PelaJanela ? 6000 : 1500)
                              : -1;
        // Once, in the middle of the run and while a pass runs (or connects).
        const int meio = FO.ReiniciaPostgres && !FR.Reiniciou && ondas * 2 > FO.Ondas
                             ? FSorteio.Entre(30, FO.PelaJanela ? 3000 : 400)
                             : -1;
        // The window's cycle or a single pass, chosen by PelaJanela.
        const TSaidaExecutor saida = RodaExecutorContando(
            FR, FCluster, FO.PelaJanela ? QStringLiteral("janela") : QStringLiteral("importa"),
            FO.PelaJanela ? QStringLiteral("a janela") : QStringLiteral("uma passagem"), FO.Pasta,
            matar, meio);
        // Stops once every wave is queued, the restart happened or was not wanted, the run exited
        // with 0 and nothing is pending. The increment counts this last run, which break would
        // skip.
        if (ondas == FO.Ondas && (FR.Reiniciou || !FO.ReiniciaPostgres) && saida.Codigo == 0 &&
            pendentes() == 0) {
            ++FR.Execucoes;
            break;
        }
    }
    // Faults end before checking, so the checking reads are not faulted.
    FR.Falhas = FFalhas.Desliga();
    confere();
    return FR;
}

void TImportacao::confere() {
    QString erro;
    // Every stored order of the run, by idnuvem.
    const QList<QVariantList> pedidos = ConsultaLinhas(
        FO.Banco,
        QStringLiteral("select pv.idnuvem, pv.codpedidovenda, pv.datapedido, pv.horapedido,"
                       " pv.codcliente, c.cnpjcpf, pv.codformapagamento, pv.valortotalprodutos"
                       " from pedidovenda pv left join cliente c on c.codcliente = pv.codcliente"
                       " where pv.idnuvem is not null order by pv.codpedidovenda"),
        &erro);
    // Without the orders nothing can be checked, so this is a problem that fails Ok.
    if (!erro.isEmpty()) {
        FR.Problemas << QStringLiteral("consulta dos pedidos: ") + erro;
        return;
    }
    // Stored orders are grouped by idnuvem, so an order stored twice shows up as two rows.
    QHash<int, QList<QVariantList>> porId;
    for (const QVariantList& l : pedidos)
        porId[l.at(0).toInt()] << l;
    // Items, installments and payments are keyed by the local order code, which confere reads from
    // each stored order.
    QHash<int, QList<QVariantList>> linhas, parcelas, pagamentos;
    for (const QVariantList& l : ConsultaLinhas(
             FO.Banco, QStringLiteral("select codpedidovenda, codproduto, quantidade,"
                                      " valorunitario, valortotal from produtopedidovenda"
                                      " order by codprodutopedidovenda")))
        linhas[l.at(0).toInt()] << l;
    for (const QVariantList& l : ConsultaLinhas(
             FO.Banco, QStringLiteral("select codpedidoimportacao, codpedidowebimportacao,"
                                      " valorparcela, datavencimento, codformapagamento"
                                      " from pgtopedidoimportacao"
                                      " order by codpgtopedidoimportacao")))
        parcelas[l.at(0).toInt()] << l;
    for (const QVariantList& l : ConsultaLinhas(
             FO.Banco, QStringLiteral("select codpedidovenda, codformapagamento, valorpagamento"
                                      " from pgtopedidovenda")))
        pagamentos[l.at(0).toInt()] << l;

    QString erroNuvem;
    const QJsonDocument nuvem =
        LeServico(FServico, QStringLiteral("/dev/pedidos?emitente=") + emitenteUrl(), erroNuvem);
    // A failed read is noted, and the local checks still run; only the confirmation checks are
    // skipped.
    if (!erroNuvem.isEmpty())
        FR.Anota(QStringLiteral("confirmações não conferidas: ") + erroNuvem);
    QHash<int, QJsonObject> naNuvem;
    for (const QJsonValue& v : nuvem.array())
        naNuvem.insert(v.toObject().value(QStringLiteral("idnuvem")).toInt(), v.toObject());

    // Only queued orders are checked, in the order they were drawn.
    for (const TPedidoEsperado& e : FPedidos) {
        // Never queued: a failed set-up, already told; nothing the importer could lose.
        if (e.IdNuvem <= 0)
            continue;
        const QString nome = QStringLiteral("pedido idnuvem %1").arg(e.IdNuvem);
        const QList<QVariantList> guardados = porId.value(e.IdNuvem);
        if (guardados.isEmpty()) {
            FR.Anota(FR.Perdidos, nome + QStringLiteral(": não gravado"));
            continue;
        }
        // A doubled order is counted once and not checked further.
        if (guardados.size() > 1) {
            FR.Anota(FR.Dobrados,
                     nome + QStringLiteral(": gravado %1 vezes").arg(guardados.size()));
            continue;
        }
        const QVariantList& g = guardados.first();
        const int numero = g.at(1).toInt();
        QStringList diferencas;
        // The stored time is compared with its milliseconds dropped.
        if (g.at(2).toDate() != e.Data ||
            g.at(3).toTime().addMSecs(-g.at(3).toTime().msec()) != e.Hora)
            diferencas << QStringLiteral("data/hora");
        // A client given by code must match the stored code. One given by document must match the
        // stored client's document, which covers both demo and new clients.
        const bool clienteCerto =
            e.CodigoDemo > 0 ? g.at(4).toInt() == e.CodigoDemo : g.at(5).toString() == e.Documento;
        if (!clienteCerto)
            diferencas << QStringLiteral("cliente");
        const QList<QVariantList>& ls = linhas.value(numero);
        // Items must match in count and, in codprodutopedidovenda order, in product, quantity,
        // unit price and total.
        bool linhasCertas = ls.size() == int(e.Linhas.size());
        for (int i = 0; linhasCertas && i < ls.size(); ++i) {
            const TLinha& l = e.Linhas[size_t(i)];
            linhasCertas =
                ls[i].at(1).toInt() == l.Produto && igual(ls[i].at(2).toDouble(), l.Quantidade) &&
                igual(ls[i].at(3).toDouble(), l.Unitario) && igual(ls[i].at(4).toDouble(), l.Total);
        }
        if (!linhasCertas)
            diferencas << QStringLiteral("linhas (%1 de %2)").arg(ls.size()).arg(e.Linhas.size());
        const QList<QVariantList>& ps = parcelas.value(numero);
        bool parcelasCertas = ps.size() == int(e.Parcelas.size());
        // Each installment must carry the order's service id, its value, its due date and the
        // order's payment form.
        for (int i = 0; parcelasCertas && i < ps.size(); ++i) {
            const TParcelaEsperada& p = e.Parcelas[size_t(i)];
            parcelasCertas = ps[i].at(1).toInt() == e.IdNuvem &&
                             igual(ps[i].at(2).toDouble(), p.Valor) &&
                             ps[i].at(3).toDate() == p.Vencimento && ps[i].at(4).toInt() == e.Forma;
        }
        if (!parcelasCertas)
            diferencas
                << QStringLiteral("parcelas (%1 de %2)").arg(ps.size()).arg(e.Parcelas.size());
        const QList<QVariantList>& pg = pagamentos.value(numero);
        // With multiple payments the order needs exactly one payment row, with its form and the
        // products total. Without them it needs no payment rows and its own form.
        const bool pagamentoCerto = FMultiplo
                                        ? pg.size() == 1 && pg.first().at(1).toInt() == e.Forma &&
                                              igual(pg.first().at(2).toDouble(), e.TotalProdutos)
                                        : pg.isEmpty() && g.at(6).toInt() == e.Forma;
        if (!pagamentoCerto)
            diferencas << QStringLiteral("pagamento");
        // One count per order, however many parts differ, with all of them named.
        if (!diferencas.isEmpty())
            FR.Anota(FR.MeioGravados, nome + QStringLiteral(" (nº %1): difere em ").arg(numero) +
                                          diferencas.join(QStringLiteral(", ")));

        if (!erroNuvem.isEmpty())
            continue;
        // An order the service does not list gives an empty object, which reads as not confirmed.
        const QJsonObject noServico = naNuvem.value(e.IdNuvem);
        if (!noServico.value(QStringLiteral("confirmado")).toBool())
            FR.Anota(FR.NaoConfirmados, nome + QStringLiteral(": não confirmado no serviço"));
        else if (noServico.value(QStringLiteral("codpedido")).toInt() != numero)
            FR.Anota(FR.ConfirmacoesErradas,
                     nome + QStringLiteral(": confirmado como %1, gravado como %2")
                                .arg(noServico.value(QStringLiteral("codpedido")).toInt())
                                .arg(numero));
    }
    confereClientes();
}

// Only the demo documents and the new clients' documents are checked; any other document stored
// twice is not reported.
void TImportacao::confereClientes() {
    QSet<QString> documentos;
    for (const char* d : DocumentosDemo)
        documentos.insert(QLatin1String(d));
    for (const TPedidoEsperado& e : FPedidos)
        if (e.Novo >= 0)
            documentos.insert(e.Documento);
    QHash<QString, int> contagem;
    for (const QVariantList& l :
         ConsultaLinhas(FO.Banco, QStringLiteral("select cnpjcpf, count(*) from cliente"
                                                 " group by cnpjcpf")))
        contagem.insert(l.at(0).toString(), l.at(1).toInt());
    // A document never stored reads as count 0.
    for (const QString& d : std::as_const(documentos))
        if (contagem.value(d) > 1)
            FR.Anota(FR.ClientesDobrados,
                     QStringLiteral("cliente %1 gravado %2 vezes").arg(d).arg(contagem.value(d)));
}

} // namespace

// Passes only when every loss and mismatch counter is 0 and Problemas is empty.
bool TResultadoImportacao::Ok() const {
    return Perdidos == 0 && Dobrados == 0 && MeioGravados == 0 && NaoConfirmados == 0 &&
           ConfirmacoesErradas == 0 && ClientesDobrados == 0 && Problemas.isEmpty();
}

// One summary line, with the counts in a fixed order.
QString TResultadoImportacao::Linha() const {
    return QStringLiteral("pedidos %1, não enfileirados %2, falhas %3, mortes %4, perdidos %5, "
                          "dobrados %6, meio-gravados %7, não confirmados %8, confirmações "
                          "erradas %9, clientes dobrados %10, passagens %11, PostgreSQL "
                          "reiniciado %12")
        .arg(Pedidos)
        .arg(NaoEnfileirados)
        .arg(Falhas)
        .arg(Mortes)
        .arg(Perdidos)
        .arg(Dobrados)
        .arg(MeioGravados)
        .arg(NaoConfirmados)
        .arg(ConfirmacoesErradas)
        .arg(ClientesDobrados)
        .arg(Execucoes)
        .arg(Reiniciou ? QStringLiteral("sim") : QStringLiteral("não"));
}

// The scenario object lives only for this call.
TResultadoImportacao RodaImportacao(TClusterProprio& cluster, const TServicoTeste& servico,
                                    const TOpcoesImportacao& opcoes) {
    return TImportacao(cluster, servico, opcoes).Roda();
}
