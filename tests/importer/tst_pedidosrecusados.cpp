// Orders the pass refuses or cannot store: an idnuvem that cannot name the order, an idnuvem
// a different local order already has, and failures that must not hold back the other orders
// of the list.
#include "dto/Erro.h"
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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TstPedidosRecusados : public TTestePassagem {
    Q_OBJECT

public:
    TstPedidosRecusados() : TTestePassagem(QStringLiteral("tst_pedidosrecusados_importador")) {}

private:
    int numeroDe(int idnuvem) {
        return consulta(QStringLiteral("select codpedidovenda from pedidovenda where idnuvem = %1")
                            .arg(idnuvem))
            .toInt();
    }

    static bool casa(const QString& padrao, const QString& texto) {
        return QRegularExpression(QStringLiteral("^") + padrao + QStringLiteral("$"),
                                  QRegularExpression::DotMatchesEverythingOption)
            .match(texto)
            .hasMatch();
    }

private Q_SLOTS:
    void initTestCase() { preparaPassagem(); }
    void cleanupTestCase() { importador::LiberaDM(); }
    void init() { limpaPassagem(); }

    // The middle one of three orders carries `idnuvem` as this JSON text (empty: no member).
    // It could never be confirmed, so it would be stored again on every pass: it is refused
    // with a log entry and an alert, and the other two are stored and confirmed.
    void idnuvemInutilizavel_data() {
        QTest::addColumn<QString>("idnuvem");
        QTest::newRow("ausente") << "";
        QTest::newRow("nulo") << "null";
        QTest::newRow("zero") << "0";
        QTest::newRow("negativo") << "-5";
        QTest::newRow("acima de 32 bits") << "2147483648";
        QTest::newRow("fracionário") << "12.5";
        QTest::newRow("texto") << "\"doze\"";
    }
    void idnuvemInutilizavel() {
        QFETCH(QString, idnuvem);
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(1),
                                                               pedidosteste::PedidoSimples(2),
                                                               pedidosteste::PedidoSimples(3)});
        QStringList itens;
        for (const QJsonValue& v : filateste::Pendentes(FServico))
            itens << QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        QCOMPARE(itens.size(), 3);
        const QRegularExpression membro(QStringLiteral("\"idnuvem\":-?\\d+,?"));
        QVERIFY(membro.match(itens[1]).hasMatch());
        itens[1].replace(
            membro, idnuvem.isEmpty() ? QString() : QStringLiteral("\"idnuvem\":%1,").arg(idnuvem));
        FServico.ProgramaFalha(
            {{"caminho", "/getpedidos"},
             {"tipo", "texto"},
             {"corpo", QStringLiteral("{\"Items\":[%1]}").arg(itens.join(','))}});
        const int antes = consulta("select count(*) from pedidovenda").toInt();
        TVisaoGravadora visao;

        const std::optional<QString> levantado = passa(visao);

        QVERIFY(levantado.has_value());
        const QString recusa =
            QStringLiteral("Pedido de Cliente 2 em 11/12/2026 não importado: idnuvem ausente ou "
                           "inválido \\(.*\\)");
        QVERIFY2(casa(recusa, *levantado), qPrintable(*levantado));
        QCOMPARE(consulta("select count(*) from pedidovenda").toInt(), antes + 2);
        const QMap<int, int> nuvem = filateste::NumerosNaNuvem(FServico);
        for (int i : {0, 2}) {
            QCOMPARE(pedidosDe(ids[i]), 1);
            QCOMPARE(nuvem.value(ids[i]), numeroDe(ids[i]));
        }
        QCOMPARE(FServico.Requisicoes(0, "/atualizacodpedido").size(), 2);
        const QStringList log = logteste::Descritas();
        QCOMPARE(log.size(), 1);
        QVERIFY2(casa(QStringLiteral("ImportaPedidos => ") + recusa, log[0]), qPrintable(log[0]));
        QCOMPARE(apresentador.Alertas.size(), 1);
        QVERIFY(!visao.TimerLigado);
    }

    // A local order already has the listed order's idnuvem. Only with the same order date and
    // time is it the same order (confirmed again with its number); otherwise the two are
    // different orders: nothing stored (not even the new client), nothing confirmed, a log
    // entry and an alert naming both numbers, and the next order of the list still goes in.
    void idnuvemDeOutroPedido_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("hora");
        QTest::addColumn<bool>("mesmo");
        QTest::newRow("mesma data e hora") << "2026-12-10"
                                           << "14:35:12" << true;
        QTest::newRow("outra data") << "2025-01-02"
                                    << "14:35:12" << false;
        QTest::newRow("outra hora") << "2026-12-10"
                                    << "14:35:13" << false;
        QTest::newRow("sem data nem hora") << "null"
                                           << "null" << false;
    }
    void idnuvemDeOutroPedido() {
        QFETCH(QString, data);
        QFETCH(QString, hora);
        QFETCH(bool, mesmo);
        const QList<int> ids = filateste::Enfileira(
            FServico, {pedidosteste::PedidoCompleto(), pedidosteste::PedidoSimples(2)});
        auto literal = [](const QString& v) {
            return v == QLatin1String("null") ? v : QLatin1Char('\'') + v + QLatin1Char('\'');
        };
        const int local =
            consulta(QStringLiteral("insert into pedidovenda (codcliente, datapedido, horapedido,"
                                    " idnuvem) values (1, %1, %2, %3) returning codpedidovenda")
                         .arg(literal(data), literal(hora))
                         .arg(ids[0]))
                .toInt();
        QVERIFY(local > 3);
        const int clientes = consulta("select count(*) from cliente").toInt();
        TVisaoGravadora visao;

        const std::optional<QString> levantado = passa(visao);

        QCOMPARE(pedidosDe(ids[0]), 1);
        QCOMPARE(numeroDe(ids[0]), local);
        QCOMPARE(consulta("select count(*) from cliente").toInt(), clientes);
        QCOMPARE(consulta(QStringLiteral("select count(*) from produtopedidovenda where"
                                         " codpedidovenda = %1")
                              .arg(local))
                     .toInt(),
                 0);
        const QMap<int, int> nuvem = filateste::NumerosNaNuvem(FServico);
        QCOMPARE(nuvem.value(ids[0]), mesmo ? local : 0);
        QCOMPARE(pedidosDe(ids[1]), 1);
        QCOMPARE(nuvem.value(ids[1]), numeroDe(ids[1]));
        if (mesmo) {
            QCOMPARE(levantado, std::nullopt);
            QCOMPARE(logteste::Descritas(), QStringList());
            QCOMPARE(apresentador.Textos(), QStringList());
            return;
        }
        const QString conflito =
            QStringLiteral("Pedido Nº%1 não importado: o pedido local %2 já tem esse idnuvem,"
                           " com outra data ou hora .*")
                .arg(ids[0])
                .arg(local);
        QVERIFY(levantado.has_value());
        QVERIFY2(casa(conflito, *levantado), qPrintable(*levantado));
        const QStringList log = logteste::Descritas();
        QCOMPARE(log.size(), 1);
        QVERIFY2(casa(QStringLiteral("ImportaPedidos => ") + conflito, log[0]), qPrintable(log[0]));
        QCOMPARE(apresentador.Alertas.size(), 1);
        QVERIFY(casa(conflito, apresentador.Alertas[0].Texto));
    }

    // Two failing orders among four (a product the shop does not have, a new client the
    // database refuses): the other two are stored and confirmed; then the pass ends in the
    // error naming both failed orders, which stay unconfirmed and fail again on the next pass
    // without the others being stored twice.
    void falhasNaoSeguramOsOutros() {
        QCOMPARE(ExecutaSqlTeste(banco, "alter table cliente add constraint sem_recusado"
                                        " check (razaosocialnome <> 'RECUSADO')"),
                 QString());
        auto recusado = pedidosteste::ClienteNovo(QStringLiteral("321.654.987-00"));
        recusado->Razaosocialnome = QStringLiteral("RECUSADO");
        const QList<int> ids = filateste::Enfileira(
            FServico,
            {pedidosteste::PedidoSimples(1), pedidosteste::PedidoSimples(2, 4242),
             pedidosteste::PedidoSimples(3), pedidosteste::PedidoCompleto(std::move(recusado))});

        for (int passagem = 0; passagem < 2; ++passagem) {
            logteste::Limpa();
            apresentador.Limpa();
            TVisaoGravadora visao;
            const std::optional<QString> levantado = passa(visao);

            const QString falha2 =
                QStringLiteral("Pedido Nº%1 não importado: .*produtopedidovenda.*").arg(ids[1]);
            const QString falha4 =
                QStringLiteral("Pedido Nº%1 não importado: .*sem_recusado.*").arg(ids[3]);
            QVERIFY(levantado.has_value());
            QVERIFY2(casa(falha2 + QStringLiteral("\n") + falha4, *levantado),
                     qPrintable(*levantado));
            const QStringList log = logteste::Descritas();
            QCOMPARE(log.size(), 3);
            QVERIFY2(casa(QStringLiteral("ImportaPedidos => ") + falha2, log[0]),
                     qPrintable(log[0]));
            QVERIFY(log[1].startsWith(QStringLiteral("GetCodCliente : {")));
            QVERIFY2(casa(QStringLiteral("ImportaPedidos => ") + falha4, log[2]),
                     qPrintable(log[2]));
            QCOMPARE(apresentador.Alertas.size(), 3);

            const QMap<int, int> nuvem = filateste::NumerosNaNuvem(FServico);
            for (int i = 0; i < 4; ++i) {
                const bool bom = i == 0 || i == 2;
                QCOMPARE(pedidosDe(ids[i]), bom ? 1 : 0);
                QCOMPARE(nuvem.value(ids[i]), bom ? numeroDe(ids[i]) : 0);
            }
            // The automatic cycle stays off, as after any failed pass.
            QVERIFY(!visao.TimerLigado);
        }
        QCOMPARE(ExecutaSqlTeste(banco, "alter table cliente drop constraint sem_recusado"),
                 QString());
    }
};

QTEST_GUILESS_MAIN(TstPedidosRecusados)
#include "tst_pedidosrecusados.moc"
