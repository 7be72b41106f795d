// New rows gathered and written in one statement per table (the import pass stores each order
// that way): what a row did not set takes the table's default, keys follow the rows' order, a
// refused batch leaves nothing behind, and orders of every size are stored whole.
#include "importer/UDM1.h"
#include "tests/common/LogTeste.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PassagemTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/importer/VisaoGravadora.h"

#include <QtTest>

class TstGravacaoEmLote : public TTestePassagem {
    Q_OBJECT

public:
    TstGravacaoEmLote() : TTestePassagem(QStringLiteral("tst_gravacaoemlote_importador")) {}

private:
    int linhas() { return consulta("select count(*) from produtopedidovenda").toInt(); }

    // The lines table of the data module, gathering its new rows.
    TDataset& itensEmLote() {
        TDataset& itens = modulos.DM->TabProdutoPedido;
        itens.Close();
        itens.InsercaoEmLote = true;
        itens.Open();
        return itens;
    }

    static std::unique_ptr<TProdutoPedido> linha(int produto, double quantidade) {
        return pedidosteste::Linha(produto, quantidade, 1.25,
                                   QStringLiteral("produto %1").arg(produto));
    }

private Q_SLOTS:
    void initTestCase() { preparaPassagem(); }
    void cleanupTestCase() { modulos = {}; }
    void init() { limpaPassagem(); }
    void cleanup() { modulos.DM->TabProdutoPedido.InsercaoEmLote = false; }

    // Nothing reaches the table before the apply; then all rows in one go, keys in the rows'
    // order, a column left alone with its default, one set to null null (its default is not
    // used), text cut to width.
    void umaGravacaoParaTodasAsLinhas() {
        TDataset& itens = itensEmLote();
        const int antes = linhas();
        itens.Insert();
        itens.SetCampo("codpedidovenda", 1);
        itens.SetCampo("codproduto", 2);
        itens.SetCampo("quantidade", 3.5);
        itens.SetCampo("observacaoitem", QString(1001, QLatin1Char('x')));
        QVERIFY(itens.FieldByName("codprodutopedidovenda").isNull());
        itens.Insert(); // posts the first
        itens.SetCampo("codpedidovenda", 1);
        itens.SetCampo("codproduto", 3);
        itens.SetCampo("sequencia", QVariant());
        itens.SetCampo("outros", 9);
        itens.UsaPadrao("outros");
        itens.Post();
        itens.Insert();
        itens.SetCampo("codpedidovenda", 1);
        itens.SetCampo("codproduto", 4);
        itens.SetCampo("sequencia", 77);
        itens.Post();
        QVERIFY(itens.AtualizacoesPendentes());
        QCOMPARE(linhas(), antes);

        itens.ApplyUpdates();
        QVERIFY(!itens.AtualizacoesPendentes());
        QCOMPARE(linhas(), antes + 3);
        const int ultima = itens.FieldByName("codprodutopedidovenda").toInt();
        QCOMPARE(itens.FieldByName("codproduto").toInt(), 4);
        QCOMPARE(itens.FieldByName("sequencia").toInt(), 77);
        QCOMPARE(consulta(QStringLiteral("select string_agg(concat_ws('|', codprodutopedidovenda,"
                                         " codproduto, quantidade, length(observacaoitem),"
                                         " observacaoitem is null, outros, sequencia is not"
                                         " null), ';' order by codprodutopedidovenda) from"
                                         " produtopedidovenda where codprodutopedidovenda >= %1")
                              .arg(ultima - 2))
                     .toString(),
                 QStringLiteral("%1|2|3.5|1000|f|0|t;%2|3|0|t|0|f;%3|4|0|t|0|t")
                     .arg(ultima - 2)
                     .arg(ultima - 1)
                     .arg(ultima));
        QCOMPARE(consulta(QStringLiteral("select sequencia from produtopedidovenda where"
                                         " codprodutopedidovenda = %1")
                              .arg(ultima))
                     .toInt(),
                 77);
        QCOMPARE(ExecutaSqlTeste(banco, "delete from produtopedidovenda where codpedidovenda = 1"
                                        " and codproduto > 1"),
                 QString());
    }

    // One refused row refuses the batch: none of its rows is written, the database's text is
    // raised, Cancel clears what waited and the next batch goes in. Cancel before the apply
    // drops every row gathered.
    void loteRecusadoOuCancelado() {
        TDataset& itens = itensEmLote();
        const int antes = linhas();
        for (int produto : {2, 4242, 3}) {
            itens.Insert();
            itens.SetCampo("codpedidovenda", 1);
            itens.SetCampo("codproduto", produto);
        }
        try {
            itens.ApplyUpdates();
            QFAIL("a batch with a missing product was written");
        } catch (const EErro& e) {
            QVERIFY2(e.Mensagem().contains("produtopedidovenda"), qPrintable(e.Mensagem()));
        }
        QCOMPARE(linhas(), antes);
        itens.Cancel();
        QVERIFY(!itens.AtualizacoesPendentes());

        for (int produto : {2, 3}) {
            itens.Insert();
            itens.SetCampo("codpedidovenda", 1);
            itens.SetCampo("codproduto", produto);
        }
        itens.Cancel();
        QVERIFY(!itens.AtualizacoesPendentes());
        itens.ApplyUpdates();
        QCOMPARE(linhas(), antes);

        itens.Insert();
        itens.SetCampo("codpedidovenda", 1);
        itens.SetCampo("codproduto", 2);
        itens.ApplyUpdates();
        QCOMPARE(linhas(), antes + 1);
        QCOMPARE(ExecutaSqlTeste(banco, "delete from produtopedidovenda where codpedidovenda = 1"
                                        " and codproduto > 1"),
                 QString());
    }

    // A batch holding more values than one statement may bind goes out in several statements,
    // still written all or nothing: one refused row (the last) leaves none of them behind;
    // otherwise every row is written, in order, and the current row is the last.
    void loteAcimaDoLimiteDeValores_data() {
        QTest::addColumn<bool>("recusado");
        QTest::newRow("todas as linhas") << false;
        QTest::newRow("última linha recusada") << true;
    }
    void loteAcimaDoLimiteDeValores() {
        QFETCH(bool, recusado);
        TDataset& itens = itensEmLote();
        const int antes = linhas();
        const int quantas = MaximoValoresPorComando / 3 + 100;
        for (int i = 0; i < quantas; ++i) {
            itens.Insert();
            itens.SetCampo("codpedidovenda", 1);
            itens.SetCampo("codproduto", recusado && i == quantas - 1 ? 4242 : 2 + i % 3);
            itens.SetCampo("quantidade", i);
        }
        if (recusado) {
            QVERIFY_THROWS_EXCEPTION(EErro, itens.ApplyUpdates());
            itens.Cancel();
            QCOMPARE(linhas(), antes);
            return;
        }
        itens.ApplyUpdates();
        QCOMPARE(linhas(), antes + quantas);
        QCOMPARE(itens.FieldByName("quantidade").toInt(), quantas - 1);
        QCOMPARE(consulta(QStringLiteral("select count(distinct quantidade) from"
                                         " produtopedidovenda where codpedidovenda = 1 and"
                                         " codproduto > 1"))
                     .toInt(),
                 quantas);
        QCOMPARE(ExecutaSqlTeste(banco, "delete from produtopedidovenda where codpedidovenda = 1"
                                        " and codproduto > 1"),
                 QString());
    }

    // Orders of different sizes in one pass (no line, several, one; instalments or none):
    // each one's lines and instalments with it, in list order, keys one after another.
    void pedidosDeTamanhosDiferentes() {
        const QList<QList<int>> produtos{{}, {1, 2, 3}, {4}, {5, 3, 1}};
        const QList<int> parcelas{0, 2, 1, 0};
        QList<std::shared_ptr<TPedido>> pedidos;
        for (int i = 0; i < produtos.size(); ++i) {
            auto p = pedidosteste::PedidoSimples(1 + i);
            p->Horapedido = pedidosteste::Hora(10, i, 0);
            p->Produtos.Clear();
            for (int produto : produtos[i])
                p->Produtos.Add(linha(produto, produto + i));
            for (int n = 1; n <= parcelas[i]; ++n) {
                auto parcela = std::make_unique<TParcela>();
                parcela->Dataemissao = pedidosteste::Data(2026, 12, 11);
                parcela->Datavencimento = pedidosteste::Data(2027, n, 11);
                parcela->Valorparcela = 10.0 / parcelas[i];
                parcela->Indice = n - 1;
                p->Parcelas.Add(std::move(parcela));
            }
            pedidos << std::move(p);
        }
        const QList<int> ids = filateste::Enfileira(FServico, pedidos);
        QCOMPARE(ids.size(), produtos.size());

        TVisaoGravadora visao;
        const std::optional<QString> erro = passa(visao);
        QVERIFY2(!erro, qPrintable(logteste::Descritas().join('\n')));
        QCOMPARE(logteste::Descritas(), QStringList());

        for (int i = 0; i < produtos.size(); ++i) {
            const QString numero =
                consulta(QStringLiteral("select codpedidovenda from pedidovenda where idnuvem"
                                        " = %1")
                             .arg(ids[i]))
                    .toString();
            QVERIFY(numero.toInt() > 3);
            QCOMPARE(consulta("select codcliente from pedidovenda where codpedidovenda = " + numero)
                         .toInt(),
                     1 + i);
            QStringList esperadas;
            for (int produto : produtos[i])
                esperadas << QStringLiteral("%1|%2|produto %1").arg(produto).arg(produto + i);
            QCOMPARE(consulta("select string_agg(concat_ws('|', codproduto, quantidade,"
                              " observacaoitem), ';' order by codprodutopedidovenda) from"
                              " produtopedidovenda where codpedidovenda = " +
                              numero)
                         .toString(),
                     esperadas.join(';'));
            QCOMPARE(consulta("select coalesce(max(codprodutopedidovenda) -"
                              " min(codprodutopedidovenda) + 1, 0) from produtopedidovenda"
                              " where codpedidovenda = " +
                              numero)
                         .toInt(),
                     produtos[i].size());
            QStringList vencimentos;
            for (int n = 1; n <= parcelas[i]; ++n)
                vencimentos
                    << QStringLiteral("%1|2027-%2-11").arg(ids[i]).arg(n, 2, 10, QLatin1Char('0'));
            QCOMPARE(consulta("select string_agg(concat_ws('|', codpedidowebimportacao,"
                              " datavencimento), ';' order by codpgtopedidoimportacao) from"
                              " pgtopedidoimportacao where codpedidoimportacao = " +
                              numero)
                         .toString(),
                     vencimentos.join(';'));
        }
        // Outside a pass the module's tables start rows as before: the key at once.
        TDataset& tab = modulos.DM->TabPedido;
        QVERIFY(!tab.InsercaoEmLote);
        tab.Insert();
        QVERIFY(tab.FieldByName("codpedidovenda").toInt() > 3);
        tab.Cancel();
    }
};

QTEST_GUILESS_MAIN(TstGravacaoEmLote)
#include "tst_gravacaoemlote.moc"
