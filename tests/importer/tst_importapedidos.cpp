// The import pass against the real database and the reference service: one full order stored
// column by column in every setting, the failure table, and that an order is stored once.
#include "dto/Erro.h"
#include "importer/ApiImportador.h"
#include "importer/ConexaoImportador.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "shared/Caminhos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PassagemTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/importer/VisaoGravadora.h"
#include "tests/service/ServicoTeste.h"

#include <optional>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TstImportaPedidos : public TTestePassagem {
    Q_OBJECT

public:
    TstImportaPedidos() : TTestePassagem(QStringLiteral("tst_importapedidos_importador")) {}

private:
    // Every column of the first row, as text.
    QStringList linha(const QString& sql) {
        QSqlQuery q(modulos.DM->ZConnection1.Banco());
        QStringList valores;
        if (q.exec(sql) && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                valores << (q.isNull(i) ? QStringLiteral("null") : q.value(i).toString());
        return valores;
    }

    static QString texto(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

    void configura(bool automatico, bool multiplo, bool fechado) {
        QCOMPARE(
            ExecutaSqlTeste(banco, QStringLiteral("update configuracao set"
                                                  " importarpedidoautomaticoimportador = %1,"
                                                  " utilizamultiplopgtopedido = %2,"
                                                  " gravarpedidofechadoimportadoordixmobile"
                                                  " = %3")
                                       .arg(texto(automatico), texto(multiplo), texto(fechado))),
            QString());
        TVisaoGravadora visao;
        QVERIFY(importador::ConectarBanco(modulos, visao));
    }

    QList<int> enfileira(const QList<std::shared_ptr<TPedido>>& pedidos) {
        return filateste::Enfileira(FServico, pedidos);
    }
    QMap<int, int> numerosNaNuvem() { return filateste::NumerosNaNuvem(FServico); }

private Q_SLOTS:
    void initTestCase() {
        preparaPassagem();
        configura(true, false, false);
    }
    void cleanupTestCase() { modulos = {}; }
    void init() { limpaPassagem(); }

    void pedidoCompleto_data() {
        QTest::addColumn<bool>("multiplo");
        QTest::addColumn<bool>("fechado");
        QTest::newRow("uma forma, aberto") << false << false;
        QTest::newRow("uma forma, fechado") << false << true;
        QTest::newRow("várias formas, aberto") << true << false;
        QTest::newRow("várias formas, fechado") << true << true;
    }
    void pedidoCompleto() {
        QFETCH(bool, multiplo);
        QFETCH(bool, fechado);
        const auto volta = qScopeGuard([this] { configura(true, false, false); });
        configura(true, multiplo, fechado);
        const int idnuvem = enfileira({pedidosteste::PedidoCompleto()}).value(0);
        const int idcliente = FServico.AdminJson("/dev/pedidos?emitente=34.719.526%2F0001-48")
                                  .array()
                                  .at(0)
                                  .toObject()
                                  .value("idcliente")
                                  .toInt();
        TVisaoGravadora visao;
        QCOMPARE(passa(visao), std::nullopt);

        const int numero =
            consulta(QStringLiteral("select codpedidovenda from pedidovenda where idnuvem = %1")
                         .arg(idnuvem))
                .toInt();
        const int codcliente =
            consulta("select codcliente from cliente where cnpjcpf = '123.456.789-09'").toInt();
        QVERIFY(numero > 3 && codcliente > 7);
        const QString n = QString::number(numero);
        QCOMPARE(
            linha("select datapedido, dataentrega, horapedido, codcliente, codvendedor,"
                  " codformapagamento, desconto, acrescimo, valortotalprodutos,"
                  " valortotalpedido, observacao, tipo, condicional, faturamento, stpedido,"
                  " tipobonificacaoapp, status, idnuvem from pedidovenda where"
                  " codpedidovenda = " +
                  n),
            (QStringList{"2026-12-10", "2026-12-14", "14:35:12.000", QString::number(codcliente),
                         "2", multiplo ? "null" : "4", "1.5", "0.75", "100.7", "99.95",
                         "Entregar após as 14h — portão azul ☺", "P", "N", "BOLETO", "true",
                         "false", fechado ? "F " : "A ", QString::number(idnuvem)}));
        QCOMPARE(linha("select count(*), min(codformapagamento), min(valorpagamento), min(troco)"
                       " from pgtopedidovenda where codpedidovenda = " +
                       n),
                 (multiplo ? QStringList{"1", "4", "100.7", "0"}
                           : QStringList{"0", "null", "null", "null"}));
        QCOMPARE(linha("select string_agg(concat_ws('|', codproduto, quantidade, valorunitario,"
                       " valortotal, descontoitem, descontoitemporcentagem, acrescimoitem,"
                       " acrescimoitemporcentagem, observacaoitem, outros, precoalterado,"
                       " sequencia is not null), ';' order by codprodutopedidovenda)"
                       " from produtopedidovenda where codpedidovenda = " +
                       n),
                 QStringList{"3|2|18.9|37.8|0.5|1.32|0.25|0.66|Moído fino|7|t|t;"
                             "5|9|6.99|62.9|0|0|0|0||0|f|t"});
        QCOMPARE(linha("select string_agg(concat_ws('|', codpedidowebimportacao,"
                       " codformapagamento, dataemissao, datavencimento, valorparcela, numeronf),"
                       " ';' order by codpgtopedidoimportacao) from pgtopedidoimportacao where"
                       " codpedidoimportacao = " +
                       n),
                 QStringList{QStringLiteral("%1|4|2026-12-10|2027-01-09|50|0;"
                                            "%1|4|2026-12-10|2027-02-08|49.95|0")
                                 .arg(idnuvem)});

        // What the service heard: the list, the new client's code, the order's number.
        const QJsonArray reqs = FServico.Requisicoes();
        QCOMPARE(reqs.size(), 3);
        QStringList caminhos, corpos;
        for (const QJsonValue& r : reqs) {
            caminhos << r.toObject().value("caminho").toString();
            corpos << r.toObject().value("corpo").toString();
            bool autorizacao = false;
            for (const QJsonValue& c : r.toObject().value("cabecalhos").toArray())
                if (c.toArray().at(0).toString() == QLatin1String("Authorization"))
                    autorizacao = c.toArray().at(1).toString() == pedidosteste::Emitente;
            QVERIFY(autorizacao);
        }
        QCOMPARE(caminhos,
                 (QStringList{"/getpedidos", "/atualizacodcliente", "/atualizacodpedido"}));
        QCOMPARE(corpos.at(1), QStringLiteral("{\"cnpjcpf_emitente\":\"34.719.526\\/0001-48\","
                                              "\"codcliente\":%1,\"id\":%2}")
                                   .arg(codcliente)
                                   .arg(idcliente));
        QCOMPARE(corpos.at(2), QStringLiteral("{\"codpedido\":%1,\"idnuvem\":%2,"
                                              "\"cnpjcpf_emitente\":\"34.719.526\\/0001-48\"}")
                                   .arg(numero)
                                   .arg(idnuvem));
        QCOMPARE(numerosNaNuvem().value(idnuvem), numero);

        QCOMPARE(visao.Status, (QStringList{QStringLiteral("Importando Pedido Nº%1").arg(idnuvem),
                                            "Importação Automática"}));
        QCOMPARE(visao.EmAndamento, QList<int>{idnuvem});
        QCOMPARE(visao.Avisos, 1);
        QVERIFY(visao.TimerLigado);
        QVERIFY(!visao.BotaoHabilitado);
        QCOMPARE(logteste::Descritas(), QStringList());
        QCOMPARE(apresentador.Textos(), QStringList());
    }

    void listaVazia_data() {
        QTest::addColumn<bool>("automatico");
        QTest::newRow("automático") << true;
        QTest::newRow("manual") << false;
    }
    void listaVazia() {
        QFETCH(bool, automatico);
        const auto volta = qScopeGuard([this] { configura(true, false, false); });
        configura(automatico, false, false);
        TVisaoGravadora visao;
        visao.BotaoHabilitado = automatico;
        const int antes = consulta("select count(*) from pedidovenda").toInt();
        QCOMPARE(passa(visao), std::nullopt);
        QCOMPARE(consulta("select count(*) from pedidovenda").toInt(), antes);
        QCOMPARE(visao.Avisos, 0);
        QCOMPARE(visao.TimerLigado, automatico);
        QCOMPARE(visao.BotaoHabilitado, !automatico);
        QCOMPARE(visao.Status.last(), automatico ? QStringLiteral("Importação Automática")
                                                 : QStringLiteral("Nenhum Novo Pedido"));
    }

    // Three orders of existing clients; the second one's product comes from `produto`.
    // roteiro: faults scripted on the service. log: a pattern per entry. gravados and
    // confirmados: which of the three orders end stored and confirmed ("SSN": 1st, 2nd yes).
    void falhas_data() {
        QTest::addColumn<QJsonArray>("roteiro");
        QTest::addColumn<int>("produto");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("erro"); // pattern of the raised text; empty: none raised
        QTest::addColumn<QString>("gravados");
        QTest::addColumn<QString>("confirmados");
        QTest::addColumn<QString>("preparo"); // SQL run before the pass (undone after)
        const QJsonObject lista503{{"caminho", "/getpedidos"},
                                   {"tipo", "status"},
                                   {"status", 503},
                                   {"vezes", 3},
                                   {"corpo", "fora do ar"}};
        QTest::newRow("lista recusada")
            << QJsonArray{lista503} << 5 << QStringList{"ImportaPedidos => fora do ar"}
            << "fora do ar"
            << "NNN"
            << "NNN"
            << "";
        QTest::newRow("serviço inalcançável")
            << QJsonArray{QJsonObject{{"caminho", "/getpedidos"}, {"tipo", "fechar"}}} << 5
            << QStringList{"ImportaPedidos => " + importador::MensagemSemConexao} << "^$"
            << "NNN"
            << "NNN"
            << "";
        // The list itself cannot be read: the log names the reading error, not the connection.
        QTest::newRow("lista ilegível")
            << QJsonArray{QJsonObject{
                   {"caminho", "/getpedidos"}, {"tipo", "texto"}, {"corpo", "{\"Items\":5}"}}}
            << 5
            << QStringList{"ImportaPedidos => Lista de pedidos ilegível: Invalid JSON value for "
                           "TListaPaginada.Items"}
            << "^\\{\"Items\":5\\}$"
            << "NNN"
            << "NNN"
            << "";
        // An element of the list that is no order at all: it alone is set aside.
        QTest::newRow("pedido que não é objeto")
            << QJsonArray{QJsonObject{
                   {"caminho", "/getpedidos"}, {"tipo", "texto"}, {"corpo", "[1]"}}}
            << 5
            << QStringList{"ImportaPedidos => 1º pedido da lista não importado: ilegível: Invalid "
                           "array element for TListaPaginada.Items"}
            << ""
            << "NNN"
            << "NNN"
            << "";
        // The second order's line names a product the shop does not have: nothing of it is
        // kept, the first and the third are stored and confirmed; the pass itself went well.
        QTest::newRow("erro do banco no segundo pedido")
            << QJsonArray{} << 4242
            << QStringList{"ImportaPedidos => Pedido Nº\\d+ não importado: .*produtopedidovenda.*"}
            << ""
            << "SNS"
            << "SNS"
            << "";
        // The database refuses the second order only as it commits (a deferred constraint
        // trigger on its line): every statement of its part went well, yet nothing of it was
        // kept. It is neither confirmed nor counted; the first and the third are.
        QTest::newRow("commit recusado no segundo pedido")
            << QJsonArray{} << 3
            << QStringList{"ImportaPedidos => Pedido Nº\\d+ não importado: .*produto 3 recusado "
                           "no commit.*"}
            << ""
            << "SNS"
            << "SNS"
            << "create or replace function recusa_produto_3() returns trigger language plpgsql"
               " as $$ begin if new.codproduto = 3 then raise exception 'produto 3 recusado no"
               " commit'; end if; return null; end $$; create constraint trigger recusa_produto_3"
               " after insert on produtopedidovenda deferrable initially deferred for each row"
               " execute function recusa_produto_3()";
        QTest::newRow("confirmação recusada")
            << QJsonArray{QJsonObject{{"caminho", "/atualizacodpedido"},
                                      {"tipo", "status"},
                                      {"status", 404},
                                      {"vezes", 3},
                                      {"corpo", "desconhecido"}}}
            << 5 << QStringList{"AtualizaCodpedido => desconhecido"} << ""
            << "SSS"
            << "NSS"
            << "";
        QTest::newRow("confirmação sem conexão")
            << QJsonArray{QJsonObject{{"caminho", "/atualizacodpedido"}, {"tipo", "fechar"}}} << 5
            << QStringList{"ImportaPedidos => .*/api/ordix/atualizacodpedido.* - $"} << ""
            << "SSS"
            << "NSS"
            << "";
        // Each confirmation answers late: the pass still ends with all three in.
        QTest::newRow("confirmações demoradas")
            << QJsonArray{QJsonObject{{"caminho", "/atualizacodpedido"},
                                      {"tipo", "atraso"},
                                      {"atraso_ms", 300},
                                      {"vezes", 3}}}
            << 5 << QStringList{} << ""
            << "SSS"
            << "SSS"
            << "";
        QTest::newRow("confirmação com erro do servidor")
            << QJsonArray{QJsonObject{{"caminho", "/atualizacodpedido"},
                                      {"tipo", "status"},
                                      {"status", 503},
                                      {"vezes", 3},
                                      {"corpo", "ocupado"}}}
            << 5
            << QStringList{"ImportaPedidos => Erro no servidor \\(HTTP 503\\): ocupado - ocupado"}
            << ""
            << "SSS"
            << "NSS"
            << "";
    }
    void falhas() {
        QFETCH(QJsonArray, roteiro);
        QFETCH(int, produto);
        QFETCH(QStringList, log);
        QFETCH(QString, erro);
        QFETCH(QString, gravados);
        QFETCH(QString, confirmados);
        QFETCH(QString, preparo);
        if (!preparo.isEmpty())
            QCOMPARE(ExecutaSqlTeste(banco, preparo), QString());
        struct TDesfaz {
            QString Banco;
            bool Ativo;
            ~TDesfaz() {
                if (Ativo)
                    ExecutaSqlTeste(Banco, QStringLiteral("drop trigger recusa_produto_3 on "
                                                          "produtopedidovenda"));
            }
        } desfaz{banco, !preparo.isEmpty()};
        const QList<int> ids =
            enfileira({pedidosteste::PedidoSimples(1), pedidosteste::PedidoSimples(2, produto),
                       pedidosteste::PedidoSimples(3)});
        for (const QJsonValue& f : roteiro)
            FServico.ProgramaFalha(f.toObject());
        TVisaoGravadora visao;
        visao.BotaoHabilitado = false;

        const std::optional<QString> levantado = passa(visao);

        QCOMPARE(levantado.has_value(), !erro.isEmpty());
        if (levantado)
            QVERIFY2(QRegularExpression(erro).match(*levantado).hasMatch(), qPrintable(*levantado));
        const QStringList entradas = logteste::Descritas();
        QCOMPARE(entradas.size(), log.size());
        for (int i = 0; i < log.size(); ++i)
            QVERIFY2(QRegularExpression("^" + log[i] + "$",
                                        QRegularExpression::DotMatchesEverythingOption)
                         .match(entradas[i])
                         .hasMatch(),
                     qPrintable(entradas[i]));
        // Each log entry was shown once, with its error text.
        QCOMPARE(apresentador.Alertas.size(), log.size());

        const QMap<int, int> nuvem = numerosNaNuvem();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pedidosDe(ids[i]), gravados[i] == QLatin1Char('S') ? 1 : 0);
            QCOMPARE(nuvem.value(ids[i]) > 0, confirmados[i] == QLatin1Char('S'));
        }
        // No line, payment or instalment is left without its order.
        QCOMPARE(consulta("select count(*) from produtopedidovenda l where not exists"
                          " (select 1 from pedidovenda p where p.codpedidovenda ="
                          " l.codpedidovenda)")
                     .toInt(),
                 0);
        QCOMPARE(consulta("select count(*) from produtopedidovenda l join pedidovenda p using"
                          " (codpedidovenda) where p.idnuvem = " +
                          QString::number(ids[1]))
                     .toInt(),
                 gravados[1] == QLatin1Char('S') ? 1 : 0);
        // A pass that ended early leaves the window as it was: the timer stays off. The notice
        // tells of orders that came in.
        QCOMPARE(visao.TimerLigado, !levantado.has_value());
        QCOMPARE(visao.Avisos, gravados.contains(QLatin1Char('S')) ? 1 : 0);
    }

    // The order-line key sequence only moves forward: keys another session drew, or a
    // sequence set ahead, are never handed out again, and lines inserted with keys of their
    // own above the sequence are stepped over. The first line of the order takes the key
    // right after the highest one taken.
    void sequenciaDasLinhas_data() {
        QTest::addColumn<QString>("preparo");
        QTest::newRow("chaves sacadas por outra sessão")
            << "select nextval('produtopedidovenda_codprodutopedidovenda_seq')"
               " from generate_series(1, 5)";
        QTest::newRow("sequência adiante, ainda sem uso")
            << "select setval('produtopedidovenda_codprodutopedidovenda_seq',"
               " (select max(codprodutopedidovenda) + 50 from produtopedidovenda), false)";
        QTest::newRow("linha com chave acima da sequência")
            << "insert into produtopedidovenda (codprodutopedidovenda, codpedidovenda,"
               " codproduto) values ((select max(codprodutopedidovenda) + 20 from"
               " produtopedidovenda), 1, 1)";
        // Drawn key by key, this gap cost seconds inside the order's transaction.
        QTest::newRow("linha com chave 50 milhões adiante")
            << "insert into produtopedidovenda (codprodutopedidovenda, codpedidovenda,"
               " codproduto) values ((select max(codprodutopedidovenda) + 50000000 from"
               " produtopedidovenda), 1, 1)";
    }
    void sequenciaDasLinhas() {
        QFETCH(QString, preparo);
        const int linhasDemo =
            consulta("select max(codprodutopedidovenda) from produtopedidovenda where"
                     " codpedidovenda <= 3")
                .toInt();
        QCOMPARE(ExecutaSqlTeste(banco, preparo), QString());
        const int tomada =
            consulta("select greatest((select max(codprodutopedidovenda) from produtopedidovenda),"
                     " (select case when is_called then last_value else last_value - 1 end from"
                     " produtopedidovenda_codprodutopedidovenda_seq))")
                .toInt();
        const int idnuvem = enfileira({pedidosteste::PedidoCompleto()}).value(0);
        TVisaoGravadora visao;
        QElapsedTimer relogio;
        relogio.start();
        QCOMPARE(passa(visao), std::nullopt);
        qInfo("passagem: %lld ms", relogio.elapsed());
        QCOMPARE(linha("select count(*), min(codprodutopedidovenda) from produtopedidovenda l"
                       " join pedidovenda p using (codpedidovenda) where p.idnuvem = " +
                       QString::number(idnuvem)),
                 (QStringList{"2", QString::number(tomada + 1)}));
        QCOMPARE(ExecutaSqlTeste(banco, QStringLiteral("delete from produtopedidovenda where"
                                                       " codpedidovenda <= 3 and"
                                                       " codprodutopedidovenda > %1")
                                            .arg(linhasDemo)),
                 QString());
    }

    // A line key so near the end of the sequence that moving past it would leave no keys:
    // the sequence stays below it, the orders are stored with the keys below it, and the
    // operator is told once per run, naming the table and the key.
    void chaveNoFimDaSequencia() {
        const int linhasDemo =
            consulta("select max(codprodutopedidovenda) from produtopedidovenda where"
                     " codpedidovenda <= 3")
                .toInt();
        QCOMPARE(ExecutaSqlTeste(banco, "insert into produtopedidovenda (codprodutopedidovenda,"
                                        " codpedidovenda, codproduto) values (2147483000, 1, 1)"),
                 QString());
        TVisaoGravadora visao;
        for (int passagem = 0; passagem < 2; ++passagem) {
            const int idnuvem = enfileira({pedidosteste::PedidoCompleto()}).value(0);
            QCOMPARE(passa(visao), std::nullopt);
            QCOMPARE(pedidosDe(idnuvem), 1);
            QCOMPARE(consulta("select count(*) from produtopedidovenda l join pedidovenda p using"
                              " (codpedidovenda) where p.idnuvem = " +
                              QString::number(idnuvem) +
                              " and l.codprodutopedidovenda < 2147483000")
                         .toInt(),
                     2);
        }
        const QStringList entradas = logteste::Descritas();
        QCOMPARE(entradas.size(), 1);
        QVERIFY2(entradas[0].contains("chave 2147483000") &&
                     entradas[0].contains("produtopedidovenda"),
                 qPrintable(entradas[0]));
        QCOMPARE(apresentador.Alertas.size(), 1);
        QCOMPARE(ExecutaSqlTeste(banco, QStringLiteral("delete from produtopedidovenda where"
                                                       " codpedidovenda <= 3 and"
                                                       " codprodutopedidovenda > %1")
                                            .arg(linhasDemo)),
                 QString());
    }

    // A confirmation lost on the way: the next pass finds the order listed again, stores
    // nothing and confirms it with the number it already has.
    void confirmacaoPerdida() {
        const int idnuvem = enfileira({pedidosteste::PedidoCompleto()}).value(0);
        FServico.ProgramaFalha({{"caminho", "/atualizacodpedido"}, {"tipo", "fechar"}});
        TVisaoGravadora visao;
        QCOMPARE(passa(visao), std::nullopt);
        QCOMPARE(numerosNaNuvem().value(idnuvem), 0);
        const int numero =
            consulta(QStringLiteral("select codpedidovenda from pedidovenda where idnuvem = %1")
                         .arg(idnuvem))
                .toInt();
        const int clientes = consulta("select count(*) from cliente").toInt();
        const int linhas = consulta("select count(*) from produtopedidovenda").toInt();

        const qint64 antes =
            qint64(FServico.Requisicoes().last().toObject().value("numero").toDouble());
        QCOMPARE(passa(visao), std::nullopt);
        QCOMPARE(pedidosDe(idnuvem), 1);
        QCOMPARE(consulta("select count(*) from cliente").toInt(), clientes);
        QCOMPARE(consulta("select count(*) from produtopedidovenda").toInt(), linhas);
        QCOMPARE(numerosNaNuvem().value(idnuvem), numero);
        QStringList caminhos;
        for (const QJsonValue& r : FServico.Requisicoes(antes))
            caminhos << r.toObject().value("caminho").toString();
        QCOMPARE(caminhos, (QStringList{"/getpedidos", "/atualizacodpedido"}));
        // Confirmed again, not stored: no news for the notice.
        QCOMPARE(visao.Avisos, 1);
    }

    // The service hears the pass's calls one at a time, in the order of the orders: the new
    // client of the second order is reported only once the first order's confirmation, which
    // answers late, is in.
    void chamadasEmOrdem() {
        const QList<int> ids =
            enfileira({pedidosteste::PedidoSimples(1), pedidosteste::PedidoCompleto()});
        FServico.ProgramaFalha(
            {{"caminho", "/atualizacodpedido"}, {"tipo", "atraso"}, {"atraso_ms", 500}});
        TVisaoGravadora visao;
        QCOMPARE(passa(visao), std::nullopt);
        QStringList caminhos;
        for (const QJsonValue& r : FServico.Requisicoes())
            caminhos << r.toObject().value("caminho").toString();
        QCOMPARE(caminhos, (QStringList{"/getpedidos", "/atualizacodpedido", "/atualizacodcliente",
                                        "/atualizacodpedido"}));
        const QMap<int, int> nuvem = numerosNaNuvem();
        for (int idnuvem : ids) {
            QCOMPARE(pedidosDe(idnuvem), 1);
            QVERIFY(nuvem.value(idnuvem) > 3);
        }
        QCOMPARE(logteste::Descritas(), QStringList());
    }

    // A longer list, written in groups of orders per round trip: two orders that the
    // database refuses (a product the shop does not have) fail alone, whatever group they
    // fall in, and are reported in one entry naming both; every other order is stored whole
    // once and confirmed with its number.
    void pedidosRecusadosEmGrupos() {
        QList<std::shared_ptr<TPedido>> pedidos;
        for (int i = 0; i < 16; ++i)
            pedidos << pedidosteste::PedidoSimples(1 + i % 7, i == 5 || i == 10 ? 4242 : 5);
        const QList<int> ids = enfileira(pedidos);
        TVisaoGravadora visao;
        QCOMPARE(passa(visao), std::nullopt);
        const QStringList log = logteste::Descritas();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log[0].startsWith(QStringLiteral("ImportaPedidos => Pedidos Nº%1, Nº%2 não "
                                                  "importados: ")
                                       .arg(ids[5])
                                       .arg(ids[10])),
                 qPrintable(log[0]));
        const QMap<int, int> nuvem = numerosNaNuvem();
        for (int i = 0; i < ids.size(); ++i) {
            const bool recusado = i == 5 || i == 10;
            QCOMPARE(pedidosDe(ids[i]), recusado ? 0 : 1);
            QCOMPARE(nuvem.value(ids[i]),
                     recusado ? 0
                              : consulta(QStringLiteral("select codpedidovenda from pedidovenda"
                                                        " where idnuvem = %1")
                                             .arg(ids[i]))
                                    .toInt());
        }
        QCOMPARE(consulta("select count(*) from produtopedidovenda l join pedidovenda p using"
                          " (codpedidovenda) where p.codpedidovenda > 3")
                     .toInt(),
                 14);
    }

    // An order the list carries twice is stored once and confirmed twice with one number.
    void pedidoRepetidoNaLista() {
        const int idnuvem = enfileira({pedidosteste::PedidoSimples(2)}).value(0);
        const QJsonArray itens = FServico.AdminJson("/dev/pendentes?emitente=34.719.526%2F0001-48")
                                     .object()
                                     .value("Items")
                                     .toArray();
        QCOMPARE(itens.size(), 1);
        FServico.ProgramaFalha(
            {{"caminho", "/getpedidos"},
             {"tipo", "texto"},
             {"corpo", QString::fromUtf8(
                           QJsonDocument(QJsonObject{{"Items", QJsonArray{itens[0], itens[0]}}})
                               .toJson(QJsonDocument::Compact))}});
        TVisaoGravadora visao;
        QCOMPARE(passa(visao), std::nullopt);
        QCOMPARE(pedidosDe(idnuvem), 1);
        const QJsonArray confirmacoes = FServico.Requisicoes(0, "/atualizacodpedido");
        QCOMPARE(confirmacoes.size(), 2);
        QCOMPARE(confirmacoes[0].toObject().value("corpo"),
                 confirmacoes[1].toObject().value("corpo"));
        QCOMPARE(
            numerosNaNuvem().value(idnuvem),
            consulta(QStringLiteral("select codpedidovenda from pedidovenda where idnuvem = %1")
                         .arg(idnuvem))
                .toInt());
    }

    // Two orders of one new client without a document in one list: the second order still
    // carries no client code (the list is older than the client), yet it gets the row the
    // first one made.
    void clienteSemDocumentoDuasVezes() {
        auto primeiro = pedidosteste::PedidoCompleto(pedidosteste::ClienteNovo(QString()));
        const QJsonObject r =
            FServico.EnfileiraPedidos(pedidosteste::Emitente, primeiro->AsJsonUtf8());
        const int idcliente =
            r.value("pedidos").toArray().at(0).toObject().value("idcliente").toInt();
        auto cliente = pedidosteste::ClienteNovo(QString());
        cliente->ID = idcliente;
        auto segundo = pedidosteste::PedidoCompleto(std::move(cliente));
        segundo->Horapedido = pedidosteste::Hora(15, 0, 0);
        const QJsonObject r2 =
            FServico.EnfileiraPedidos(pedidosteste::Emitente, segundo->AsJsonUtf8());
        QCOMPARE(r2.value("pedidos").toArray().at(0).toObject().value("idcliente").toInt(),
                 idcliente);
        const int clientes = consulta("select count(*) from cliente").toInt();
        TVisaoGravadora visao;
        QCOMPARE(passa(visao), std::nullopt);
        QCOMPARE(consulta("select count(*) from cliente").toInt(), clientes + 1);
        QCOMPARE(consulta("select count(distinct codcliente) from pedidovenda where"
                          " codpedidovenda > 3")
                     .toInt(),
                 1);
        QCOMPARE(consulta("select count(*) from pedidovenda where codpedidovenda > 3").toInt(), 2);
    }

    // A new client the database refuses: shown once by the client step, once by the pass;
    // the order is not stored with a code no client row holds, and the pass goes on.
    void clienteRecusado() {
        QCOMPARE(ExecutaSqlTeste(banco, "alter table cliente add constraint sem_recusado"
                                        " check (razaosocialnome <> 'RECUSADO')"),
                 QString());
        auto cliente = pedidosteste::ClienteNovo(QStringLiteral("321.654.987-00"));
        cliente->Razaosocialnome = QStringLiteral("RECUSADO");
        const int idnuvem = enfileira({pedidosteste::PedidoCompleto(std::move(cliente))}).value(0);
        TVisaoGravadora visao;
        const std::optional<QString> levantado = passa(visao);
        QCOMPARE(ExecutaSqlTeste(banco, "alter table cliente drop constraint sem_recusado"),
                 QString());
        QCOMPARE(levantado, std::nullopt);
        QCOMPARE(pedidosDe(idnuvem), 0);
        QCOMPARE(logteste::Funcoes().size(), 2);
        QVERIFY(logteste::Funcoes().at(0).startsWith("GetCodCliente : {"));
        QCOMPARE(logteste::Funcoes().at(1), QStringLiteral("ImportaPedidos"));
        QCOMPARE(apresentador.Alertas.size(), 2);
        QVERIFY(apresentador.Textos().at(1).contains("sem_recusado"));
    }

    // The pass the window runs reads the service's address and certificate from arquivo.ini.
    void servicoDoArquivoIni() {
        TServicoTeste https(true);
        const QString erro = https.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        EscreveArquivoIni(pasta.path(), banco);
        QFile ini(pasta.filePath("arquivo.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[api]\r\nurl=%1\r\ncertificado=%2\r\n")
                      .arg(https.Url(), https.Ca())
                      .toUtf8());
        ini.close();
        auto pedido = pedidosteste::PedidoSimples(1);
        const int idnuvem = https.EnfileiraPedidos(pedidosteste::Emitente, pedido->AsJsonUtf8())
                                .value("pedidos")
                                .toArray()
                                .at(0)
                                .toObject()
                                .value("idnuvem")
                                .toInt();
        TVisaoGravadora visao;
        importador::ImportaPedidos(*modulos.DM, visao);
        EscreveArquivoIni(pasta.path(), banco);
        QCOMPARE(pedidosDe(idnuvem), 1);
        QCOMPARE(https.Requisicoes().size(), 2);
        QCOMPARE(logteste::Descritas(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstImportaPedidos)
#include "tst_importapedidos.moc"
