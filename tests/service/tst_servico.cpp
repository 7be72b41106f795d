// The reference service over real HTTP and HTTPS: every endpoint with bodies written by the
// DTO classes, tenants kept apart, refusals, the order life cycle, versions, scripted faults,
// the request log, limits, and data kept across a restart.
#include "dto/Dto.AttRequest.h"
#include "dto/Dto.Cliente.h"
#include "dto/Dto.CodigoBarra.h"
#include "dto/Dto.Configuracao.h"
#include "dto/Dto.Emitente.h"
#include "dto/Dto.FormaPagamento.h"
#include "dto/Dto.Funcionario.h"
#include "dto/Dto.Grupo.h"
#include "dto/Dto.HistoricoPedido.h"
#include "dto/Dto.Marca.h"
#include "dto/Dto.Pedido.h"
#include "dto/Dto.Produto.h"
#include "dto/Dto.Retorno.h"
#include "dto/Dto.TabelaPreco.h"
#include "dto/Dto.TabelaPrecoVendedor.h"
#include "dto/Dto.Vendedor.h"
#include "dto/Dto.Versao.h"
#include "dto/Dto.VinculoProdutoCfop.h"
#include "dto/Erro.h"
#include "tests/common/BancoTeste.h"
#include "tests/service/ServicoTeste.h"

#include <QProcess>
#include <QtTest>

namespace {
// Two tenant identifiers in different formats. The post helper hands the tenant to the client. The
// request log test shows it arrives as the Authorization header value.
const QString EmitenteA = QStringLiteral("12.345.678/0001-90");
const QString EmitenteB = QStringLiteral("987.654.321-00");

// A batch of a list wrapper L: items given by key (property `chave`), deleted mark and a text
// put into CnpjcpfEmitente to tell versions apart. Also each item's own JSON text.
struct TLote {
    // Corpo is the whole list serialised once all items are in. Itens holds each item's JSON in
    // the order given, so a stored record can be compared with exactly what was sent for it.
    QByteArray Corpo;
    std::vector<QByteArray> Itens;
};
// Codigo goes into the key property named by the caller. Deletado is written only if the DTO has
// such a field, and is otherwise dropped. Texto lands in CnpjcpfEmitente so that two versions of
// one key differ in content.
struct TItemLote {
    int Codigo;
    bool Deletado;
    QString Texto;
};
// Writes fields by name through the item's descriptor, so one template builds a batch for every
// list type in CasosLote. Each item's JSON is taken after all its fields are set, so it matches
// what that item contributes to Corpo.
template <class L> TLote lote(const char* chave, const std::vector<TItemLote>& itens) {
    L lista;
    TLote r;
    for (const TItemLote& i : itens) {
        auto* item = lista.Items.Novo();
        const TDescritor& d = item->Descritor();
        // With a null key, as for the configuration table, the key field keeps its default value.
        if (chave)
            d.Campo(QString::fromLatin1(chave))->Grava(*item, i.Codigo);
        if (const TCampo* del = d.Campo(u"Deletado"))
            del->Grava(*item, i.Deletado);
        d.Campo(u"CnpjcpfEmitente")->Grava(*item, i.Texto);
        r.Itens.push_back(EscreveJsonDTO(*item));
    }
    // Serialised only after the loop, so Corpo carries every item in the given order.
    r.Corpo = lista.AsJsonUtf8();
    return r;
}

// One row per batch endpoint. The path is posted to, the table name is what /dev/registros is
// queried with, and the key property decides whether items merge by key or replace the table.
struct TCasoLote {
    const char* Caminho;
    const char* Tabela;
    const char* Chave; // nullptr: the batch replaces the table
    // A pointer to one lote<L> instantiation, so rows with different DTO list types fit in one
    // array.
    TLote (*Monta)(const char*, const std::vector<TItemLote>&);
};
// Drives loteGravaPorChaveERemoveDeletados; each row's name is its path, and the row index is the
// test datum.
const TCasoLote CasosLote[] = {
    {"/atualizacliente", "cliente", "Codcliente", &lote<TListaCliente>},
    {"/atualizacodigobarra", "codigobarra", "Codcodigobarra", &lote<TListaCodigoBarra>},
    {"/atualizaconfiguracao", "configuracao", nullptr, &lote<TListaConfiguracao>},
    {"/atualizaformapagamento", "formapagamento", "Codformapagamento", &lote<TListaFormaPagamento>},
    {"/atualizafuncionario", "funcionario", "Codfuncionario", &lote<TListaFuncionario>},
    {"/atualizagrupo", "grupo", "Codgrupo", &lote<TListaGrupo>},
    {"/atualizahistoricopedido", "historicopedido", "Codprodutopedidovenda",
     &lote<TListaHistoricoPedido>},
    {"/atualizamarca", "marca", "Codmarca", &lote<TListaMarca>},
    {"/atualizaproduto", "produto", "Codproduto", &lote<TListaProduto>},
    {"/atualizatabelapreco", "tabelapreco", "Codtabpreco", &lote<TListaTabelaPreco>},
    {"/atualizatabelaprecovendedor", "tabelaprecovendedor", "Codtabelaprecovendedor",
     &lote<TListaTabelaPrecoVendedor>},
    {"/atualizavendedor", "vendedor", "Codvendedor", &lote<TListaVendedor>},
    {"/atualizavinculoprodutocfop", "vinculoprodutocfop", "Codvinculoprodutocfop",
     &lote<TListaVinculoProdutoCfop>},
};

// Every public endpoint; the 401 and 400 tests run once per entry.
const char* const TodosOsCaminhos[] = {
    "/getpedidos",
    "/atualizacodcliente",
    "/atualizacodpedido",
    "/atualizacliente",
    "/atualizacodigobarra",
    "/atualizaconfiguracao",
    "/atualizaformapagamento",
    "/atualizafuncionario",
    "/atualizagrupo",
    "/atualizahistoricopedido",
    "/atualizamarca",
    "/atualizaproduto",
    "/atualizatabelapreco",
    "/atualizatabelaprecovendedor",
    "/atualizavendedor",
    "/atualizavinculoprodutocfop",
    "/salvaversao",
    "/versaotabelas",
    "/apagatabelas",
    "/atualizaemitente",
};

// Parses so that QCOMPARE checks JSON values, not text, making key order and spacing irrelevant.
// Arrays stay arrays; anything else, including text that fails to parse, goes through object(),
// which yields an empty object when the document holds none.
QJsonValue json(const QByteArray& texto) {
    const QJsonDocument d = QJsonDocument::fromJson(texto);
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

// An order as the mobile app sends it: a client, two lines and one instalment.
QByteArray pedidoDoAplicativo(const QString& nomeCliente, int idCliente = 0) {
    // Two lines of 2 × 7.5 = 15 each give 30, which matches the single instalment. With idCliente
    // left at 0 the client carries no id; cicloDeVidaDoPedido passes the id returned for the first
    // order to test that it is kept.
    TPedido p;
    p.Codvendedor = 3;
    p.Idapp = 41;
    p.Datapedido = EncodeDateTime(QDate(2024, 3, 5), QTime(10, 0));
    p.Observacao = QStringLiteral("entregar à tarde");
    auto c = std::make_unique<TCliente>();
    c->Cnpjcpf = QStringLiteral("111.222.333-44");
    c->Razaosocialnome = nomeCliente;
    c->ID = idCliente;
    // The order takes ownership of the client, the lines and the instalment through the moved
    // unique_ptrs.
    p.setCliente(std::move(c));
    for (int codproduto : {10, 20}) {
        auto l = std::make_unique<TProdutoPedido>();
        l->Codproduto = codproduto;
        l->Quantidade = 2;
        l->Valorunitario = 7.5;
        p.AddProduto(std::move(l));
    }
    auto parcela = std::make_unique<TParcela>();
    parcela->Valorparcela = 30;
    parcela->Numero = 1;
    p.AddParcela(std::move(parcela));
    return p.AsJsonUtf8();
}
} // namespace

// Every slot runs once per row of the global data set up by Colunas. Slots read that row's https
// flag with QFETCH_GLOBAL, and the helpers below reach the service through servico().
class TstServico : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and emptied before each test by init.
    TServicosHttpEHttps FServicos;

    // Every helper goes through here, so a test never picks the protocol itself.
    const TServicoTeste& servico() { return FServicos.Atual(); }
    // The body bytes are decoded with fromUtf8 before sending. Raw invalid bytes therefore cannot
    // pass through this path, which is why corpoQueNaoEUtf8 uses Admin instead.
    TRespostaHttp post(const QString& caminho, const QString& emitente, const QByteArray& corpo) {
        return servico().Cliente().Post(caminho, emitente, QString::fromUtf8(corpo));
    }
    // Any status other than 200 leaves an empty list, so a refused tenant counts 0 orders. The
    // returned pointer is owned by the caller's unique_ptr, which each call replaces. Pointers
    // taken from an earlier result are therefore not valid after the next call.
    TListaPedido* pedidos(const QString& emitente, std::unique_ptr<TListaPedido>& lista) {
        TAttRequest a;
        a.CnpjcpfEmitente = emitente;
        const TRespostaHttp r = post(QStringLiteral("/getpedidos"), emitente, a.AsJsonUtf8());
        lista = std::make_unique<TListaPedido>();
        if (r.StatusCode == 200)
            lista->SetAsJson(r.Corpo);
        return lista.get();
    }
    // The records the service keeps for a tenant's table.
    QJsonArray registros(const QString& emitente, const QString& tabela) {
        // The tenant is percent-encoded because it contains '/', which would otherwise split the
        // query path. Table names are plain letters and go in as they are.
        return servico()
            .AdminJson(QStringLiteral("/dev/registros?emitente=%1&tabela=%2")
                           .arg(QString::fromUtf8(QUrl::toPercentEncoding(emitente)), tabela))
            .array();
    }
    // The request body is built by hand with the cnpjcpf_emitente key. The reply is parsed
    // whatever its status.
    std::unique_ptr<TVersao> versao(const QString& emitente) {
        auto v = std::make_unique<TVersao>();
        const TRespostaHttp r =
            post(QStringLiteral("/versaotabelas"), emitente,
                 QByteArrayLiteral("{\"cnpjcpf_emitente\":\"") + emitente.toUtf8() + "\"}");
        v->SetAsJson(r.Corpo);
        return v;
    }

private slots:
    // Defines the global columns, including the https flag read with QFETCH_GLOBAL, so the whole
    // suite repeats per protocol.
    void initTestCase_data() { TServicosHttpEHttps::Colunas(); }
    // Inicia returns an error text, and an empty text means the services came up.
    void initTestCase() { QCOMPARE(FServicos.Inicia(), QString()); }
    // Clearing before each test lets counts such as size() == 0 assume an empty store.
    void init() { servico().Limpa(); }

    void loteGravaPorChaveERemoveDeletados_data() {
        QTest::addColumn<int>("caso");
        for (int i = 0; i < int(std::size(CasosLote)); ++i)
            QTest::newRow(CasosLote[i].Caminho) << i;
    }
    void loteGravaPorChaveERemoveDeletados() {
        QFETCH(int, caso);
        const TCasoLote& c = CasosLote[caso];
        const QString tabela = QLatin1String(c.Tabela);
        // Quotes, solidi and reverse solidi survive the storage unchanged.
        const TLote primeiro =
            c.Monta(c.Chave, {{1, false, "um"}, {2, false, QStringLiteral("dois \"/\\ ç")}});
        // Both items are new, so the service must store two records, in the order they were sent.
        TRespostaHttp r = post(QLatin1String(c.Caminho), EmitenteA, primeiro.Corpo);
        QCOMPARE(r.StatusCode, 200);
        TRetorno retorno;
        retorno.SetAsJson(r.Corpo);
        // The body is a TRetorno that repeats the HTTP status.
        QCOMPARE(retorno.StatusCode, 200);
        QJsonArray guardados = registros(EmitenteA, tabela);
        QCOMPARE(guardados.size(), 2);
        QCOMPARE(guardados.at(0), json(primeiro.Itens[0]));
        QCOMPARE(guardados.at(1), json(primeiro.Itens[1]));

        // Keyed tables: item 1 removed, item 2 replaced. The configuration is replaced whole.
        const TLote segundo = c.Chave ? c.Monta(c.Chave, {{1, true, "um"}, {2, false, "dois!"}})
                                      : c.Monta(c.Chave, {{0, false, "dois!"}});
        r = post(QLatin1String(c.Caminho), EmitenteA, segundo.Corpo);
        QCOMPARE(r.StatusCode, 200);
        guardados = registros(EmitenteA, tabela);
        // Keyed case: item 1 is deleted and item 2 is overwritten, leaving 1 record equal to the
        // "dois!" item. Itens.back() is that item in both branches.
        QCOMPARE(guardados.size(), 1);
        QCOMPARE(guardados.at(0), json(segundo.Itens.back()));
    }

    // An empty batch is accepted and stores nothing. In the second batch the last entry per key
    // decides. Key 5 ends as "b", which is kept. Key 6 ends as "d", marked deleted, so nothing is
    // kept. One record remains, equal to Itens[1].
    void loteVazioEUltimoDaChaveVence() {
        QCOMPARE(post(QStringLiteral("/atualizagrupo"), EmitenteA,
                      lote<TListaGrupo>("Codgrupo", {}).Corpo)
                     .StatusCode,
                 200);
        QCOMPARE(registros(EmitenteA, QStringLiteral("grupo")).size(), 0);
        const TLote l = lote<TListaGrupo>(
            "Codgrupo", {{5, false, "a"}, {5, false, "b"}, {6, false, "c"}, {6, true, "d"}});
        QCOMPARE(post(QStringLiteral("/atualizagrupo"), EmitenteA, l.Corpo).StatusCode, 200);
        const QJsonArray guardados = registros(EmitenteA, QStringLiteral("grupo"));
        QCOMPARE(guardados.size(), 1);
        QCOMPARE(guardados.at(0), json(l.Itens[1]));
    }

    // A second post for the same tenant replaces the first record instead of adding one. The
    // single stored record equals the later JSON, which includes the phone.
    void emitenteEGuardadoESubstituido() {
        TEmitente e;
        e.Cnpjcpf = EmitenteA;
        e.Razaosocial = QStringLiteral("Comércio Exemplo Ltda");
        QCOMPARE(post(QStringLiteral("/atualizaemitente"), EmitenteA, e.AsJsonUtf8()).StatusCode,
                 200);
        e.Telefone = QStringLiteral("(11) 5555-0000");
        QCOMPARE(post(QStringLiteral("/atualizaemitente"), EmitenteA, e.AsJsonUtf8()).StatusCode,
                 200);
        const QJsonArray guardados = registros(EmitenteA, QStringLiteral("emitente"));
        QCOMPARE(guardados.size(), 1);
        QCOMPARE(guardados.at(0), json(e.AsJsonUtf8()));
    }

    // A tenant with no saved version reads -1 in every integer field and gets its own identifier
    // back.
    void versoesNovoEmitenteDepoisDeSalvarEDepoisDeApagar() {
        const auto nova = versao(EmitenteA);
        for (const TCampo& c : nova->Descritor().Campos)
            if (c.Tipo == TTipoCampo::Inteiro)
                QCOMPARE(c.Le(*nova).toInt(), -1);
        QCOMPARE(nova->CnpjCpf_Emitente, EmitenteA);

        TVersao v;
        v.Cliente = 7;
        v.Produto = 12;
        v.Dispositivo = 3;
        v.CnpjCpf_Emitente = EmitenteA;
        QCOMPARE(post(QStringLiteral("/salvaversao"), EmitenteA, v.AsJsonUtf8()).StatusCode, 200);
        // The whole saved version reads back unchanged, while tenant B still sees -1.
        QCOMPARE(versao(EmitenteA)->AsJson(), v.AsJson());
        QCOMPARE(versao(EmitenteB)->Cliente, -1);

        QCOMPARE(post(QStringLiteral("/atualizagrupo"), EmitenteA,
                      lote<TListaGrupo>("Codgrupo", {{1, false, "g"}}).Corpo)
                     .StatusCode,
                 200);
        // The body spells tenant A with the JSON escape for '/'. Wiping resets the version fields
        // to -1 and removes the tenant's records.
        QCOMPARE(post(QStringLiteral("/apagatabelas"), EmitenteA,
                      QByteArrayLiteral("{\"cnpjcpf_emitente\":\"12.345.678\\/0001-90\"}"))
                     .StatusCode,
                 200);
        QCOMPARE(versao(EmitenteA)->Cliente, -1);
        QCOMPARE(versao(EmitenteA)->Produto, -1);
        QCOMPARE(registros(EmitenteA, QStringLiteral("grupo")).size(), 0);
    }

    // Records, a version and an order belong to A. Tenant B must see none of them and cannot
    // confirm A's order.
    void emitentesSeparados() {
        QCOMPARE(post(QStringLiteral("/atualizacliente"), EmitenteA,
                      lote<TListaCliente>("Codcliente", {{1, false, "a"}}).Corpo)
                     .StatusCode,
                 200);
        TVersao v;
        v.Cliente = 4;
        QCOMPARE(post(QStringLiteral("/salvaversao"), EmitenteA, v.AsJsonUtf8()).StatusCode, 200);
        // EnfileiraPedidos returns the service's answer, and each entry under "pedidos" carries
        // the order's idnuvem.
        const QJsonObject fila = servico().EnfileiraPedidos(EmitenteA, pedidoDoAplicativo("Ana"));
        const int idnuvem =
            fila.value("pedidos").toArray().at(0).toObject().value("idnuvem").toInt();
        QVERIFY(idnuvem > 0);

        QCOMPARE(registros(EmitenteB, QStringLiteral("cliente")).size(), 0);
        QCOMPARE(versao(EmitenteB)->Cliente, -1);
        std::unique_ptr<TListaPedido> l;
        QCOMPARE(pedidos(EmitenteB, l)->Items.Count(), 0);
        TAtualizaCodpedido a;
        a.IdNuvem = idnuvem;
        a.CodPedido = 9;
        // B names an idnuvem that exists only for A, and the service answers as if it were
        // unknown.
        QCOMPARE(post(QStringLiteral("/atualizacodpedido"), EmitenteB, a.AsJsonUtf8()).StatusCode,
                 404);
        // B's wipe leaves A whole.
        QCOMPARE(post(QStringLiteral("/apagatabelas"), EmitenteB, "{}").StatusCode, 200);
        // An empty body is enough for the wipe, because the tenant comes from the request's
        // authorization.
        QCOMPARE(pedidos(EmitenteA, l)->Items.Count(), 1);
        QCOMPARE(registros(EmitenteA, QStringLiteral("cliente")).size(), 1);
        QCOMPARE(versao(EmitenteA)->Cliente, 4);
    }

    // Follows one order from the app's queue, through the shop learning the client code, to
    // confirmation. It also checks the admin view of all orders.
    void cicloDeVidaDoPedido() {
        const QJsonObject fila =
            servico().EnfileiraPedidos(EmitenteA, pedidoDoAplicativo(QStringLiteral("José")));
        const QJsonObject criado = fila.value("pedidos").toArray().at(0).toObject();
        const int idnuvem = criado.value("idnuvem").toInt();
        const int idcliente = criado.value("idcliente").toInt();
        QVERIFY(idnuvem > 0);
        QVERIFY(idcliente > 0);

        std::unique_ptr<TListaPedido> lista;
        QCOMPARE(pedidos(EmitenteA, lista)->Items.Count(), 1);
        TPedido* p = lista->Items.First();
        QCOMPARE(p->IdNuvem, idnuvem);
        QCOMPARE(p->Idcliente, idcliente);
        // The shop has not yet reported a code for the client, so it reads 0.
        QCOMPARE(p->Codcliente, 0);
        QVERIFY(p->Cliente());
        QCOMPARE(p->Cliente()->ID, idcliente);
        QCOMPARE(p->Cliente()->Razaosocialnome, QStringLiteral("José"));
        QCOMPARE(p->Produtos.Count(), 2);
        QCOMPARE(p->Parcelas.Count(), 1);
        QCOMPARE(p->Observacao, QStringLiteral("entregar à tarde"));
        QCOMPARE(p->Datapedido, EncodeDateTime(QDate(2024, 3, 5), QTime(10, 0)));

        // The shop reports the client's local code: the order now carries it.
        TAtualizaCliente ac;
        ac.CnpjcpfEmitente = EmitenteA;
        ac.Codcliente = 77;
        ac.Id = idcliente;
        QCOMPARE(post(QStringLiteral("/atualizacodcliente"), EmitenteA, ac.AsJsonUtf8()).StatusCode,
                 200);
        QCOMPARE(pedidos(EmitenteA, lista)->Items.First()->Codcliente, 77);
        QCOMPARE(lista->Items.First()->Cliente()->Codcliente, 77);
        // An id the service never issued is refused with 404.
        ac.Id = idcliente + 1000;
        QCOMPARE(post(QStringLiteral("/atualizacodcliente"), EmitenteA, ac.AsJsonUtf8()).StatusCode,
                 404);

        // A second order of the same client keeps its id and comes with the code at once.
        const QJsonObject fila2 = servico().EnfileiraPedidos(
            EmitenteA, pedidoDoAplicativo(QStringLiteral("José"), idcliente));
        QCOMPARE(fila2.value("pedidos").toArray().at(0).toObject().value("idcliente").toInt(),
                 idcliente);
        QCOMPARE(pedidos(EmitenteA, lista)->Items.Count(), 2);
        // Last() is the second order. It carries 77 without a new report because the client id was
        // reused.
        QCOMPARE(lista->Items.Last()->Codcliente, 77);

        // Confirmed, the first order is no longer listed; an unknown idnuvem is refused.
        TAtualizaCodpedido ap;
        ap.CnpjcpfEmitente = EmitenteA;
        ap.IdNuvem = idnuvem;
        ap.CodPedido = 500;
        QCOMPARE(post(QStringLiteral("/atualizacodpedido"), EmitenteA, ap.AsJsonUtf8()).StatusCode,
                 200);
        // Only the unconfirmed second order is still listed.
        QCOMPARE(pedidos(EmitenteA, lista)->Items.Count(), 1);
        QVERIFY(lista->Items.First()->IdNuvem != idnuvem);
        ap.IdNuvem = 999999;
        QCOMPARE(post(QStringLiteral("/atualizacodpedido"), EmitenteA, ap.AsJsonUtf8()).StatusCode,
                 404);

        // The admin listing keeps confirmed orders too, in creation order. The first order shows
        // confirmado true with codpedido 500, and the second shows false with a null codpedido.
        const QJsonArray vistos =
            servico()
                .AdminJson(QStringLiteral("/dev/pedidos?emitente=") +
                           QString::fromUtf8(QUrl::toPercentEncoding(EmitenteA)))
                .array();
        QCOMPARE(vistos.size(), 2);
        QCOMPARE(vistos.at(0).toObject().value("confirmado").toBool(), true);
        QCOMPARE(vistos.at(0).toObject().value("codpedido").toInt(), 500);
        QCOMPARE(vistos.at(1).toObject().value("confirmado").toBool(), false);
        QVERIFY(vistos.at(1).toObject().value("codpedido").isNull());
    }

    // The answer keeps the list under "Items", the key the shop's reader takes.
    void listaDePedidosEmItems() {
        servico().EnfileiraPedidos(EmitenteA, pedidoDoAplicativo(QStringLiteral("Ana")));
        TAttRequest a;
        const TRespostaHttp r = post(QStringLiteral("/getpedidos"), EmitenteA, a.AsJsonUtf8());
        const QJsonObject o = QJsonDocument::fromJson(r.Corpo.toUtf8()).object();
        QCOMPARE(o.value("Items").toArray().size(), 1);
        QCOMPARE(o.value("total").toInt(), 1);
        // Only the capitalised key is present, and total equals the number of listed orders.
        QVERIFY(!o.contains("items"));
    }

    void semAutorizacao401_data() {
        QTest::addColumn<QString>("caminho");
        for (const char* c : TodosOsCaminhos)
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    // An empty tenant means no authorization. Each endpoint answers 401, and the TRetorno body
    // repeats the status with a non-empty message.
    void semAutorizacao401() {
        QFETCH(QString, caminho);
        const TRespostaHttp r = post(caminho, QString(), "{}");
        QCOMPARE(r.StatusCode, 401);
        TRetorno m;
        m.SetAsJson(r.Corpo);
        QCOMPARE(m.StatusCode, 401);
        QVERIFY(!m.Mensagem.isEmpty());
    }

    void corpoInvalido400_data() {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QByteArray>("corpo");
        // A truncated JSON body is sent to every endpoint, and the rows after the loop add
        // specific malformed shapes.
        for (const char* c : TodosOsCaminhos)
            QTest::newRow(c) << QString::fromLatin1(c) << QByteArray("{\"items\":[{\"codigo\":");
        QTest::newRow("texto solto") << "/atualizacliente" << QByteArray("ok");
        QTest::newRow("número") << "/salvaversao" << QByteArray("42");
        QTest::newRow("array onde vai objeto") << "/atualizaemitente" << QByteArray("[]");
        QTest::newRow("lixo depois do JSON") << "/atualizagrupo" << QByteArray("{\"items\":[]} x");
        QTest::newRow("data inválida")
            << "/atualizahistoricopedido"
            << QByteArray("{\"items\":[{\"datapedido\":\"05/03/2024\"}]}");
        // 100000 opening brackets: the service must answer 400 and stay up, as checked after each
        // row.
        QTest::newRow("aninhamento sem fim") << "/atualizagrupo" << QByteArray(100000, '[');
        QTest::newRow("UTF-8 inválido") << "/atualizagrupo" << QByteArray("{\"items\":\"\xff\"}");
    }
    // After each refusal, no group record exists and /versaotabelas still answers 200, so a bad
    // body neither stops the service nor stores anything.
    void corpoInvalido400() {
        QFETCH(QString, caminho);
        QFETCH(QByteArray, corpo);
        const TRespostaHttp r = post(caminho, EmitenteA, corpo);
        QCOMPARE(r.StatusCode, 400);
        TRetorno m;
        m.SetAsJson(r.Corpo);
        QCOMPARE(m.StatusCode, 400);
        QVERIFY(!m.Mensagem.isEmpty());
        // The service is still up and unchanged.
        QCOMPARE(registros(EmitenteA, QStringLiteral("grupo")).size(), 0);
        QCOMPARE(post(QStringLiteral("/versaotabelas"), EmitenteA, "{}").StatusCode, 200);
    }

    // Byte sequences that are not UTF-8, inside a record that is otherwise whole, sent as
    // they are (the programs' client would have replaced them): refused, nothing stored.
    void corpoQueNaoEUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        // Only the first row is valid UTF-8, so it alone expects 200 and one stored record.
        QTest::newRow("UTF-8 bom") << QByteArray("S\xc3\xa3o \xe2\x82\xac \xf0\x9f\x99\x82") << 200;
        QTest::newRow("byte solto") << QByteArray("\xff") << 400;
        QTest::newRow("forma longa") << QByteArray("\xc0\xaf") << 400;
        QTest::newRow("metade de par substituto") << QByteArray("\xed\xa0\x80") << 400;
        QTest::newRow("além de U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << 400;
        QTest::newRow("sequência cortada") << QByteArray("\xe2\x82") << 400;
    }
    void corpoQueNaoEUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        // Admin sends the bytes unchanged to the full path under /api/ordix, with the tenant as
        // the raw Authorization value, bypassing the UTF-8 decoding in post.
        const TRespostaHttp r = servico().Admin(
            "POST", QStringLiteral("/api/ordix/atualizagrupo"),
            "{\"items\":[{\"codgrupo\":1,\"nomegrupo\":\"" + bytes + "\"}]}",
            {"Content-Type: application/json", "Authorization: " + EmitenteA.toUtf8()});
        QCOMPARE(r.StatusCode, status);
        QCOMPARE(registros(EmitenteA, QStringLiteral("grupo")).size(), status == 200 ? 1 : 0);
    }

    void corpoAcimaDoLimite413() {
        QByteArray corpo = "{\"items\":[],\"x\":\"";
        // 64 << 20 is 67,108,864 bytes. The body exceeds that by 16 padding bytes plus the JSON
        // around them, and must be refused with 413. The follow-up request shows the service still
        // answers.
        corpo += QByteArray((64 << 20) + 16, 'a');
        corpo += "\"}";
        const TRespostaHttp r = post(QStringLiteral("/atualizagrupo"), EmitenteA, corpo);
        QCOMPARE(r.StatusCode, 413);
        QCOMPARE(post(QStringLiteral("/versaotabelas"), EmitenteA, "{}").StatusCode, 200);
    }

    // An unknown path gets 404 and a TRetorno body repeating that status.
    void caminhoDesconhecido404() {
        const TRespostaHttp r = post(QStringLiteral("/naoexiste"), EmitenteA, "{}");
        QCOMPARE(r.StatusCode, 404);
        TRetorno m;
        m.SetAsJson(r.Corpo);
        QCOMPARE(m.StatusCode, 404);
    }

    void falhasProgramadas_data() {
        QTest::addColumn<QJsonObject>("falha");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("corpo"); // "*": not checked
        QTest::newRow("status com corpo")
            << QJsonObject{{"tipo", "status"}, {"status", 503}, {"corpo", "fora do ar"}} << 503
            << "fora do ar";
        QTest::newRow("texto") << QJsonObject{{"tipo", "texto"}, {"corpo", "42"}} << 200 << "42";
        QTest::newRow("não JSON") << QJsonObject{{"tipo", "naojson"}} << 200 << "*";
        QTest::newRow("atraso") << QJsonObject{{"tipo", "atraso"}, {"atraso_ms", 300}} << 200
                                << "*";
        // Status -1 marks a fault that closes the connection without a reply. The client then
        // throws EErro instead of returning a response.
        QTest::newRow("fechar") << QJsonObject{{"tipo", "fechar"}} << -1 << "*";
    }
    void falhasProgramadas() {
        QFETCH(QJsonObject, falha);
        QFETCH(int, status);
        QFETCH(QString, corpo);
        // Every row targets /versaotabelas and is used up after two requests.
        falha.insert("caminho", "/versaotabelas");
        falha.insert("vezes", 2);
        servico().ProgramaFalha(falha);
        // Another endpoint is not affected.
        QCOMPARE(post(QStringLiteral("/getpedidos"), EmitenteA, "{}").StatusCode, 200);
        for (int i = 0; i < 2; ++i) {
            if (status < 0) {
                QVERIFY_THROWS_EXCEPTION(EErro,
                                         post(QStringLiteral("/versaotabelas"), EmitenteA, "{}"));
                continue;
            }
            const TRespostaHttp r = post(QStringLiteral("/versaotabelas"), EmitenteA, "{}");
            QCOMPARE(r.StatusCode, status);
            if (corpo != QLatin1String("*"))
                QCOMPARE(r.Corpo, corpo);
            // The naojson fault must send a body that does not parse as JSON.
            if (falha.value("tipo") == QLatin1String("naojson"))
                QVERIFY(QJsonDocument::fromJson(r.Corpo.toUtf8()).isNull());
            if (falha.value("tipo") == QLatin1String("atraso"))
                QCOMPARE(versao(EmitenteA)->Cliente, -1); // answered normally
        }
        // Used up: the third request is answered normally.
        QCOMPARE(versao(EmitenteA)->Cliente, -1);
        // The log since entry 0 for this path has at least the two faulted requests and the normal
        // third one. Its first entry names the fault type under "falha".
        const QJsonArray log = servico().Requisicoes(0, QStringLiteral("/versaotabelas"));
        QVERIFY(log.size() >= 3);
        QCOMPARE(log.at(0).toObject().value("falha").toString(), falha.value("tipo").toString());
    }

    void falhaEmTodosOsCaminhos() {
        // "*" applies to every path. With no count given, one request uses the fault up, and the
        // next call is answered 200.
        servico().ProgramaFalha({{"caminho", "*"}, {"tipo", "status"}, {"status", 500}});
        QCOMPARE(post(QStringLiteral("/atualizamarca"), EmitenteA, "{}").StatusCode, 500);
        QCOMPARE(post(QStringLiteral("/atualizamarca"), EmitenteA, "{}").StatusCode, 200);
        const TRespostaHttp recusada = servico().Admin("POST", QStringLiteral("/dev/falhas"),
                                                       R"({"caminho":"/x","tipo":"explodir"})");
        // /dev/falhas refuses an unknown fault type and a status such as 42 with 400.
        QCOMPARE(recusada.StatusCode, 400);
        QCOMPARE(servico()
                     .Admin("POST", QStringLiteral("/dev/falhas"),
                            R"({"caminho":"/x","tipo":"status","status":42})")
                     .StatusCode,
                 400);
    }

    // Both requests are logged, including the one refused with 401. The body is kept as text equal
    // to the bytes sent, including non-ASCII and escaped characters.
    void registroDeRequisicoes() {
        const QByteArray corpo = lote<TListaMarca>("Codmarca", {{1, false, "Ç/\""}}).Corpo;
        post(QStringLiteral("/atualizamarca"), EmitenteA, corpo);
        post(QStringLiteral("/atualizamarca"), QString(), corpo);
        const QJsonArray log = servico().Requisicoes(0, QStringLiteral("/atualizamarca"));
        QCOMPARE(log.size(), 2);
        const QJsonObject r = log.at(0).toObject();
        QCOMPARE(r.value("corpo").toString().toUtf8(), corpo);
        QCOMPARE(r.value("status").toInt(), 200);
        QCOMPARE(log.at(1).toObject().value("status").toInt(), 401);
        QStringList cabecalhos;
        // Headers are logged as [name, value] pairs. Names are lower-cased before comparing so
        // their case on the wire does not matter.
        for (const QJsonValue& c : r.value("cabecalhos").toArray())
            cabecalhos << c.toArray().at(0).toString().toLower() + QLatin1Char('=') +
                              c.toArray().at(1).toString();
        QVERIFY(cabecalhos.contains(QStringLiteral("authorization=") + EmitenteA));
        QVERIFY(cabecalhos.contains(QStringLiteral("accept=application/json")));
        // Only what came after a number.
        const qint64 ultimo = log.at(1).toObject().value("numero").toInteger();
        // Requisicoes(n) returns only entries numbered after n, so asking from the last entry's
        // number gives nothing.
        QCOMPARE(servico().Requisicoes(ultimo).size(), 0);
    }

    // A tenant whose name begins with another's, a table whose name begins with another's
    // ("tabelapreco", "tabelaprecovendedor"): each keeps its own records, and removing one
    // tenant's master data leaves the other's.
    void nomesQueComecamComOutros() {
        // EmitenteA is a prefix of this tenant.
        const QString outro = EmitenteA + QStringLiteral("0");
        const auto envia = [this](const char* caminho, const QString& emitente, const TLote& l) {
            QCOMPARE(post(QLatin1String(caminho), emitente, l.Corpo).StatusCode, 200);
        };
        envia("/atualizagrupo", EmitenteA, lote<TListaGrupo>("Codgrupo", {{1, false, "a"}}));
        envia("/atualizagrupo", outro,
              lote<TListaGrupo>("Codgrupo", {{1, false, "b"}, {2, false, "c"}}));
        envia("/atualizatabelapreco", EmitenteA,
              lote<TListaTabelaPreco>("Codtabpreco", {{1, false, "d"}}));
        envia("/atualizatabelaprecovendedor", EmitenteA,
              lote<TListaTabelaPrecoVendedor>("Codtabelaprecovendedor",
                                              {{1, false, "e"}, {2, false, "f"}}));
        QCOMPARE(registros(EmitenteA, QStringLiteral("grupo")).size(), 1);
        QCOMPARE(registros(outro, QStringLiteral("grupo")).size(), 2);
        QCOMPARE(registros(EmitenteA, QStringLiteral("tabelapreco")).size(), 1);
        QCOMPARE(registros(EmitenteA, QStringLiteral("tabelaprecovendedor")).size(), 2);

        // Wiping A empties both tables whose names share a prefix, while the longer-named tenant
        // keeps its two groups.
        QCOMPARE(post(QStringLiteral("/apagatabelas"), EmitenteA, "{}").StatusCode, 200);
        QCOMPARE(registros(EmitenteA, QStringLiteral("grupo")).size(), 0);
        QCOMPARE(registros(EmitenteA, QStringLiteral("tabelaprecovendedor")).size(), 0);
        QCOMPARE(registros(outro, QStringLiteral("grupo")).size(), 2);
    }

    // Uses its own TServicoTeste instead of the shared one, so stopping and restarting it leaves
    // the other tests' services running.
    void dadosMantidosAoReiniciar() {
        QFETCH_GLOBAL(bool, https);
        TServicoTeste s(https);
        QString erro = s.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        TClienteHttp c = s.Cliente();
        QCOMPARE(
            c.Post(QStringLiteral("/atualizaproduto"), EmitenteA,
                   QString::fromUtf8(lote<TListaProduto>("Codproduto", {{8, false, "p"}}).Corpo))
                .StatusCode,
            200);
        TVersao v;
        v.Produto = 8;
        // AsJson already gives a QString, so it is passed to the client directly.
        QCOMPARE(c.Post(QStringLiteral("/salvaversao"), EmitenteA, v.AsJson()).StatusCode, 200);
        const QJsonObject fila = s.EnfileiraPedidos(EmitenteA, pedidoDoAplicativo("Bia"));
        const int idnuvem =
            fila.value("pedidos").toArray().at(0).toObject().value("idnuvem").toInt();

        // Stopped and started again on the same object. The product, the version and the pending
        // order must all be there afterwards.
        s.Para();
        erro = s.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        c = s.Cliente();
        QCOMPARE(s.AdminJson(QStringLiteral("/dev/registros?emitente=") +
                             QString::fromUtf8(QUrl::toPercentEncoding(EmitenteA)) +
                             QStringLiteral("&tabela=produto"))
                     .array()
                     .size(),
                 1);
        TVersao lida;
        lida.SetAsJson(c.Post(QStringLiteral("/versaotabelas"), EmitenteA, "{}").Corpo);
        QCOMPARE(lida.Produto, 8);
        TListaPedido lista;
        lista.SetAsJson(c.Post(QStringLiteral("/getpedidos"), EmitenteA, "{}").Corpo);
        QCOMPARE(lista.Items.Count(), 1);
        QCOMPARE(lista.Items.First()->IdNuvem, idnuvem);
        // New ids go on from where they were.
        const QJsonObject fila2 = s.EnfileiraPedidos(EmitenteA, pedidoDoAplicativo("Bia"));
        // The idnuvem sequence continues after the restart: a new order gets a larger id than the
        // one issued before it.
        QVERIFY(fila2.value("pedidos").toArray().at(0).toObject().value("idnuvem").toInt() >
                idnuvem);
    }

    // scripts/servico, as scripts/demo and the benchmarks use it.
    void scriptIniciaOServico() {
        QFETCH_GLOBAL(bool, https);
        QTemporaryDir pasta;
        // The process id in the database name keeps concurrent runs from sharing a database.
        const QString banco =
            QStringLiteral("nuvem_script_%1").arg(QCoreApplication::applicationPid());
        QProcess p;
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        // The script finds the build through VARELO_BUILD, set to the parent of the directory that
        // holds the server binary.
        amb.insert(
            QStringLiteral("VARELO_BUILD"),
            QFileInfo(QStringLiteral(VARELO_SERVIDOR_NUVEM)).absoluteDir().absoluteFilePath(".."));
        p.setProcessEnvironment(amb);
        QStringList args{QStringLiteral(VARELO_SOURCE_DIR "/scripts/servico"), "--banco", banco,
                         "--pasta", pasta.path()};
        if (https)
            args << QStringLiteral("--https");
        p.start(QStringLiteral("bash"), args);
        QVERIFY(p.waitForFinished(60000));
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        // The script prints the URL, the CA file and the process id on one line. A CA of '' is a
        // shell-quoted empty value and means no CA.
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("VARELO_API_URL=(\\S*) VARELO_API_CA=(\\S*) VARELO_API_PID=(\\d+)"))
                .match(saida);
        QVERIFY2(m.hasMatch(), qPrintable(saida));
        const QString url = m.captured(1);
        const QString ca = m.captured(2) == QLatin1String("''") ? QString() : m.captured(2);
        const qint64 pid = m.captured(3).toLongLong();
        // Runs on every exit from the test after this point: it stops the script's service and
        // drops its database with FORCE.
        const auto para = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("kill"), {QString::number(pid)});
            ExecutaSqlTeste(QStringLiteral("postgres"),
                            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(banco));
        });
        // HTTPS must give an https URL and a CA file, and plain HTTP must give neither.
        QCOMPARE(url.startsWith(QLatin1String("https://")), https);
        QCOMPARE(ca.isEmpty(), !https);
        const TRespostaHttp r =
            TClienteHttp(url, ca).Post(QStringLiteral("/versaotabelas"), EmitenteA, "{}");
        QCOMPARE(r.StatusCode, 200);
    }

    void opcoesRecusadas_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("endereço fora do loopback") << QStringList{"--endereco", "0.0.0.0"};
        QTest::newRow("certificado sem chave") << QStringList{"--certificado", "x.pem"};
        QTest::newRow("porta inválida") << QStringList{"--porta", "70000"};
        QTest::newRow("certificado inexistente")
            << QStringList{"--certificado", "/nao/existe.pem", "--chave", "/nao/existe.key"};
    }
    // The server binary is started directly with each set of options, and it must exit non-zero
    // with a message on standard error. The test runs only in the plain HTTP row, so each case
    // runs once.
    void opcoesRecusadas() {
        QFETCH_GLOBAL(bool, https);
        if (https)
            QSKIP("options do not depend on the protocol");
        QFETCH(QStringList, args);
        QProcess p;
        p.start(QStringLiteral(VARELO_SERVIDOR_NUVEM), args);
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(!p.readAllStandardError().isEmpty());
    }

    // A second service given the port of one already running must refuse it, not share it
    // and answer part of the requests with its own data.
    void portaOcupadaRecusada() {
        QFETCH_GLOBAL(bool, https);
        if (https)
            QSKIP("the port does not depend on the protocol");
        QProcess p;
        // Same port and same database as the running service, so the only difference is the
        // occupied port.
        p.start(QStringLiteral(VARELO_SERVIDOR_NUVEM),
                {QStringLiteral("--porta"), QString::number(QUrl(servico().Url()).port()),
                 QStringLiteral("--bd-nome"), servico().Banco()});
        // If the second process is still listening, the guard kills it and waits for it to end
        // before the test returns.
        const auto para = qScopeGuard([&] {
            p.kill();
            p.waitForFinished();
        });
        // Finishing within 30 s means the process exited instead of serving. It must exit non-zero
        // and say it could not listen ("escutar").
        QVERIFY2(p.waitForFinished(30000), "o segundo serviço escutou na mesma porta");
        QVERIFY(p.exitCode() != 0);
        QVERIFY(p.readAllStandardError().contains("escutar"));
    }

    void ajudaListaAsOpcoes() {
        QFETCH_GLOBAL(bool, https);
        if (https)
            QSKIP("options do not depend on the protocol");
        QProcess p;
        // --help must exit 0 and name every option on standard output.
        p.start(QStringLiteral(VARELO_SERVIDOR_NUVEM), {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray ajuda = p.readAllStandardOutput();
        for (const char* opcao : {"--endereco", "--porta", "--certificado", "--chave", "--bd-host",
                                  "--bd-porta", "--bd-usuario", "--bd-senha", "--bd-nome"})
            QVERIFY2(ajuda.contains(opcao), opcao);
    }
};

// Runs the suite with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstServico)
#include "tst_servico.moc"
