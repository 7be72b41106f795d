// Orders the pass refuses or cannot store, and that none of them holds the others back: an
// idnuvem that cannot name the order, an idnuvem a different local order already has, orders
// of any size, an order refused on every pass, an order the reader cannot read, text the
// database cannot hold; the automatic cycle (the window's and the headless one) goes on.
#include "dto/Erro.h"
#include "importer/CicloImportador.h"
#include "importer/ConexaoImportador.h"
#include "importer/InstanciaUnica.h"
#include "importer/ServicoImportador.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/uPrincipal.h"
#include "shared/Caminhos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/EsperaSinal.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PassagemTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/importer/VisaoGravadora.h"
#include "tests/service/ServicoTeste.h"

#include <optional>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An order of a scenario: the pass before which it reaches the service, its size, its texts,
// and whether the database refuses it (a line of a product the shop does not have) or the
// list brings it unreadable (an order date the reader refuses, a null among its lines).
struct TPedidoDoCenario {
    enum TTipo { Bom, Recusado, Ilegivel, LinhaNula };
    TTipo Tipo = Bom;
    int Chegada = 0; // the pass, from 0
    int Linhas = 1;
    int Parcelas = 0;
    QString Observacao;      // of the order
    QString ObservacaoLinha; // of each line
};

} // namespace

Q_DECLARE_METATYPE(QList<TPedidoDoCenario>)

class TstPedidosRecusados : public TTestePassagem {
    Q_OBJECT

public:
    TstPedidosRecusados() : TTestePassagem(QStringLiteral("tst_pedidosrecusados_importador")) {}

private:
    // A lock name of this run's own for the window's single-instance check.
    const QString instancia =
        QStringLiteral("VareloImportadorAPI-teste-%1").arg(QCoreApplication::applicationPid());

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

    static std::shared_ptr<TPedido> monta(const TPedidoDoCenario& c, int indice) {
        std::shared_ptr<TPedido> p = pedidosteste::PedidoSimples(1 + indice % 3);
        p->Horapedido = pedidosteste::Hora(9, indice, 0);
        p->Observacao = c.Observacao;
        p->Produtos.Clear();
        for (int l = 0; l < c.Linhas; ++l)
            p->Produtos.Add(pedidosteste::Linha(
                c.Tipo == TPedidoDoCenario::Recusado && l == 0 ? 4242 : 1 + l % 5, 1 + l % 7, 2.5,
                c.ObservacaoLinha));
        for (int k = 0; k < c.Parcelas; ++k) {
            auto parcela = std::make_unique<TParcela>();
            parcela->Dataemissao = pedidosteste::Data(2026, 12, 11);
            parcela->Datavencimento = EncodeDateTime(QDate(2027, 1, 1).addDays(k));
            parcela->Valorparcela = 1;
            parcela->Indice = k;
            p->Parcelas.Add(std::move(parcela));
        }
        return p;
    }

    // The orders of `pedidos` that arrive before pass `passagem` are queued (their ids go to
    // `ids`); the list of this pass then brings the unreadable ones with an order date the
    // reader refuses, or with a null after their lines.
    void chegam(const QList<TPedidoDoCenario>& pedidos, int passagem, QList<int>& ids) {
        for (int i = 0; i < pedidos.size(); ++i)
            if (pedidos[i].Chegada == passagem)
                ids[i] = filateste::Enfileira(FServico, {monta(pedidos[i], i)}).value(0);
        QHash<int, TPedidoDoCenario::TTipo> ilegiveis;
        for (int i = 0; i < pedidos.size(); ++i)
            if ((pedidos[i].Tipo == TPedidoDoCenario::Ilegivel ||
                 pedidos[i].Tipo == TPedidoDoCenario::LinhaNula) &&
                pedidos[i].Chegada <= passagem)
                ilegiveis.insert(ids[i], pedidos[i].Tipo);
        if (ilegiveis.isEmpty())
            return;
        QJsonArray itens = filateste::Pendentes(FServico);
        for (QJsonValueRef v : itens) {
            QJsonObject pedido = v.toObject();
            const int idnuvem = pedido.value("idnuvem").toInt();
            if (!ilegiveis.contains(idnuvem))
                continue;
            if (ilegiveis.value(idnuvem) == TPedidoDoCenario::Ilegivel) {
                pedido.insert("datapedido", "13/12/2026");
            } else {
                QJsonArray linhas = pedido.value("produtos").toArray();
                linhas.append(QJsonValue::Null);
                pedido.insert("produtos", linhas);
            }
            v = pedido;
        }
        FServico.ProgramaFalha(
            {{"caminho", "/getpedidos"},
             {"tipo", "texto"},
             {"corpo",
              QString::fromUtf8(
                  QJsonDocument(QJsonObject{{"Items", itens}}).toJson(QJsonDocument::Compact))}});
    }

    // After pass `passagem`: every good order that has arrived is stored once, whole, with its
    // texts less their NUL characters, and confirmed with its number; the others are neither
    // stored nor confirmed.
    void confere(const QList<TPedidoDoCenario>& pedidos, const QList<int>& ids, int passagem) {
        const QMap<int, int> nuvem = filateste::NumerosNaNuvem(FServico);
        for (int i = 0; i < pedidos.size(); ++i) {
            const TPedidoDoCenario& c = pedidos[i];
            if (c.Chegada > passagem)
                continue;
            const QString rotulo =
                QStringLiteral("pedido %1 após a passagem %2").arg(i).arg(passagem);
            if (c.Tipo != TPedidoDoCenario::Bom) {
                QVERIFY2(pedidosDe(ids[i]) == 0, qPrintable(rotulo));
                QVERIFY2(nuvem.value(ids[i]) == 0, qPrintable(rotulo));
                continue;
            }
            QVERIFY2(pedidosDe(ids[i]) == 1, qPrintable(rotulo));
            const QString n = QString::number(numeroDe(ids[i]));
            QVERIFY2(nuvem.value(ids[i]) == n.toInt(), qPrintable(rotulo));
            QCOMPARE(consulta("select observacao from pedidovenda where codpedidovenda = " + n)
                         .toString(),
                     QString(c.Observacao).remove(QChar()));
            QCOMPARE(consulta(QStringLiteral("select count(*) from produtopedidovenda where"
                                             " codpedidovenda = %1 and coalesce(observacaoitem,"
                                             " '') = '%2'")
                                  .arg(n, QString(c.ObservacaoLinha).remove(QChar())))
                         .toInt(),
                     c.Linhas);
            QCOMPARE(consulta("select count(*) from pgtopedidoimportacao where"
                              " codpedidoimportacao = " +
                              n)
                         .toInt(),
                     c.Parcelas);
        }
    }

private Q_SLOTS:
    void initTestCase() { preparaPassagem(); }
    void cleanupTestCase() {
        modulos = {};
        QFile::remove(importador::TInstanciaUnica::CaminhoTrava(instancia));
    }
    void init() { limpaPassagem(); }

    // No order holds the others back, and none stops the automatic cycle: orders too large
    // for one statement are stored whole; an order refused on every pass, or unreadable, is
    // logged and shown once however many passes list it, stays unconfirmed, and the orders
    // that arrive meanwhile are stored by the next pass; NUL characters, which the database
    // cannot hold in text, are dropped and the rest of the text kept. The window's timer is on
    // again after each pass and no error box is shown; the headless importer waits the normal
    // 6 s. log: a pattern per entry of the whole run; status: the status line at the end.
    void nenhumPedidoSeguraOsOutros_data() {
        QTest::addColumn<QString>("ciclo");
        QTest::addColumn<QList<TPedidoDoCenario>>("pedidos");
        QTest::addColumn<int>("passagens");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("status");
        using T = TPedidoDoCenario;
        const QString automatico = QStringLiteral("Importação Automática");
        const QString umComErro = QStringLiteral("Importação Automática - 1 pedido com erro");
        const QString nul(1, QChar());
        for (const QString& ciclo : {QStringLiteral("janela"), QStringLiteral("serviço")}) {
            auto linha = [&](const char* nome) {
                return &QTest::newRow(
                    qPrintable(ciclo + QStringLiteral(": ") + QString::fromUtf8(nome)));
            };
            *linha("pedido de 6.000 linhas")
                << ciclo << QList<T>{{.Linhas = 6000}, {}} << 1 << QStringList{} << automatico;
            *linha("pedido de 11.000 parcelas")
                << ciclo << QList<T>{{.Parcelas = 11000}, {}} << 1 << QStringList{} << automatico;
            *linha("pedido recusado em toda passagem, outros chegam depois")
                << ciclo << QList<T>{{.Tipo = T::Recusado}, {}, {.Chegada = 1}, {.Chegada = 2}} << 3
                << QStringList{"ImportaPedidos => Pedido Nº\\d+ não importado: "
                               ".*produtopedidovenda.*"}
                << umComErro;
            *linha("pedido ilegível entre dois bons")
                << ciclo << QList<T>{{}, {.Tipo = T::Ilegivel}, {}} << 2
                << QStringList{"ImportaPedidos => Pedido Nº\\d+ não importado: campo datapedido "
                               "ilegível: Invalid date string: 13/12/2026"}
                << umComErro;
            *linha("linha nula num pedido entre dois bons")
                << ciclo << QList<T>{{}, {.Tipo = T::LinhaNula, .Linhas = 2}, {}} << 2
                << QStringList{"ImportaPedidos => Pedido Nº\\d+ não importado: campo "
                               "produtos\\[2\\] ilegível: Invalid array element for "
                               "TPedido.Produtos"}
                << umComErro;
            *linha("NUL nas observações do pedido e da linha")
                << ciclo
                << QList<T>{{.Linhas = 2,
                             .Observacao =
                                 QStringLiteral("Entregar") + nul + QStringLiteral(" amanhã cedo"),
                             .ObservacaoLinha = nul + QStringLiteral("Moer") + nul +
                                                QStringLiteral(" bem fino") + nul}}
                << 1 << QStringList{} << automatico;
        }
    }
    void nenhumPedidoSeguraOsOutros() {
        QFETCH(QString, ciclo);
        QFETCH(QList<TPedidoDoCenario>, pedidos);
        QFETCH(int, passagens);
        QFETCH(QStringList, log);
        QFETCH(QString, status);
        QList<int> ids(pedidos.size(), 0);
        auto passagem = [this](importador::TDM1& dm, importador::IVisaoImportador& visao) {
            importador::ImportaPedidos(dm, visao, FServico.Cliente());
        };
        QString statusFinal;
        // The cycle connects on its own thread.
        soltaModulos();
        if (ciclo == QLatin1String("janela")) {
            importador::TProgramaImportador programa(instancia);
            importador::TFPrincipal& janela = programa.Janela();
            programa.Ciclo().ImportaPedidos = passagem;
            TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
            TContaSinal fim(&programa.Ciclo(), &importador::TCicloImportador::PassagemTerminada);
            janela.show();
            QVERIFY(conectado.Espera());
            for (int p = 0; p < passagens; ++p) {
                chegam(pedidos, p, ids);
                QVERIFY2(programa.Ciclo().TimerLigado(), qPrintable(QString::number(p)));
                QMetaObject::invokeMethod(programa.Ciclo().tmImportaPedidos, "timeout");
                QVERIFY(fim.Espera(p + 1));
                confere(pedidos, ids, p);
                if (QTest::currentTestFailed())
                    return;
            }
            QVERIFY(programa.Ciclo().TimerLigado());
            statusFinal = janela.lbStatus->text();
        } else {
            importador::TServicoImportador servico;
            QStringList statusDoServico;
            QObject::connect(
                &servico.Ciclo(), &importador::TCicloImportador::StatusDefinido, &servico.Ciclo(),
                [&](const QString& texto) { statusDoServico << texto; }, Qt::DirectConnection);
            servico.Ciclo().ImportaPedidos = passagem;
            QList<int> esperas;
            servico.Espera = [&](int ms) {
                esperas << ms;
                confere(pedidos, ids, int(esperas.size()) - 1);
                if (esperas.size() == passagens || QTest::currentTestFailed())
                    servico.Para();
                else
                    chegam(pedidos, int(esperas.size()), ids);
                return 0;
            };
            chegam(pedidos, 0, ids);
            QCOMPARE(servico.Executa(), 0);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(esperas, QList<int>(passagens, importador::EsperaNormalMs));
            statusFinal = statusDoServico.value(statusDoServico.size() - 1);
        }
        QCOMPARE(statusFinal, status);
        const QStringList entradas = logteste::Descritas();
        QCOMPARE(entradas.size(), log.size());
        for (int i = 0; i < log.size(); ++i)
            QVERIFY2(casa(log[i], entradas[i]), qPrintable(entradas[i]));
        QCOMPARE(apresentador.Alertas.size(), log.size());
    }

    // The middle one of three orders carries `idnuvem` as this JSON text (empty: no member).
    // It could never be confirmed, so it would be stored again on every pass: it is refused
    // with a log entry and an alert, and the other two are stored and confirmed. The pass
    // itself went well: the cycle goes on, the status line counts the order left waiting.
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

        QCOMPARE(passa(visao), std::nullopt);

        const QString recusa =
            QStringLiteral("Pedido de Cliente 2 em 11/12/2026 não importado: idnuvem ausente ou "
                           "inválido \\(.*\\)");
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
        QVERIFY(visao.TimerLigado);
        QCOMPARE(visao.Status.last(), QStringLiteral("Importação Automática - 1 pedido com erro"));
    }

    // A local order already has the listed order's idnuvem. Only with the same order date and
    // time is it the same order (confirmed again with its number); otherwise the two are
    // different orders: nothing stored (not even the new client), nothing confirmed, a log
    // entry and an alert naming both numbers, and the next order of the list still goes in.
    // The pass goes well either way.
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

        QCOMPARE(passa(visao), std::nullopt);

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
            QCOMPARE(logteste::Descritas(), QStringList());
            QCOMPARE(apresentador.Textos(), QStringList());
            return;
        }
        const QString conflito =
            QStringLiteral("Pedido Nº%1 não importado: o pedido local %2 já tem esse idnuvem,"
                           " com outra data ou hora .*")
                .arg(ids[0])
                .arg(local);
        const QStringList log = logteste::Descritas();
        QCOMPARE(log.size(), 1);
        QVERIFY2(casa(QStringLiteral("ImportaPedidos => ") + conflito, log[0]), qPrintable(log[0]));
        QCOMPARE(apresentador.Alertas.size(), 1);
        QVERIFY(casa(conflito, apresentador.Alertas[0].Texto));
    }

    // Two failing orders among four (a product the shop does not have, a new client the
    // database refuses): the other two are stored and confirmed, the failed ones logged and
    // shown (the client step's entry too) on the first pass only; they stay unconfirmed and
    // fail again on the next pass without the others being stored twice. Neither pass fails.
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
            QCOMPARE(passa(visao), std::nullopt);

            const QString falha2 =
                QStringLiteral("Pedido Nº%1 não importado: .*produtopedidovenda.*").arg(ids[1]);
            const QString falha4 =
                QStringLiteral("Pedido Nº%1 não importado: .*sem_recusado.*").arg(ids[3]);
            // The client step reports as it fails; the orders' failures come as the pass ends.
            const QStringList log = logteste::Descritas();
            QCOMPARE(log.size(), passagem == 0 ? 3 : 0);
            QCOMPARE(apresentador.Alertas.size(), log.size());
            if (passagem == 0) {
                QVERIFY(log[0].startsWith(QStringLiteral("GetCodCliente : {")));
                QVERIFY2(casa(QStringLiteral("ImportaPedidos => ") + falha2, log[1]),
                         qPrintable(log[1]));
                QVERIFY2(casa(QStringLiteral("ImportaPedidos => ") + falha4, log[2]),
                         qPrintable(log[2]));
            }

            const QMap<int, int> nuvem = filateste::NumerosNaNuvem(FServico);
            for (int i = 0; i < 4; ++i) {
                const bool bom = i == 0 || i == 2;
                QCOMPARE(pedidosDe(ids[i]), bom ? 1 : 0);
                QCOMPARE(nuvem.value(ids[i]), bom ? numeroDe(ids[i]) : 0);
            }
            QVERIFY(visao.TimerLigado);
            QCOMPARE(visao.Status.last(),
                     QStringLiteral("Importação Automática - 2 pedidos com erro"));
            QCOMPARE(visao.Avisos, passagem == 0 ? 1 : 0);
        }
        QCOMPARE(ExecutaSqlTeste(banco, "alter table cliente drop constraint sem_recusado"),
                 QString());
    }

    // The service refuses every confirmation (status 400, a body that changes every time, as
    // a time stamp would) of three orders over four passes. They are stored once, by the first
    // pass; the refusal is logged and shown once, in one entry naming the three; the notice
    // comes once, for the pass that stored them. The headless cycle, whose later passes only
    // confirm again what the service keeps refusing, waits longer each time instead of asking
    // every 6 s; the window's timer stays on and no error box is shown.
    void confirmacaoSempreRecusada_data() {
        QTest::addColumn<QString>("ciclo");
        QTest::newRow("janela") << "janela";
        QTest::newRow("serviço") << "serviço";
    }
    void confirmacaoSempreRecusada() {
        QFETCH(QString, ciclo);
        const int passagens = 4;
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(1),
                                                               pedidosteste::PedidoSimples(2),
                                                               pedidosteste::PedidoSimples(3)});
        // Three attempts per order and pass.
        for (int i = 0; i < passagens * 3 * 3; ++i)
            FServico.ProgramaFalha({{"caminho", "/atualizacodpedido"},
                                    {"tipo", "status"},
                                    {"status", 400},
                                    {"corpo", QStringLiteral("recusado às 10:00:%1").arg(i)}});
        auto passagem = [this](importador::TDM1& dm, importador::IVisaoImportador& visao) {
            importador::ImportaPedidos(dm, visao, FServico.Cliente());
        };
        soltaModulos();
        int avisos = 0;
        if (ciclo == QLatin1String("janela")) {
            importador::TProgramaImportador programa(instancia);
            importador::TFPrincipal& janela = programa.Janela();
            programa.Ciclo().ImportaPedidos = passagem;
            TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
            TContaSinal fim(&programa.Ciclo(), &importador::TCicloImportador::PassagemTerminada);
            TContaSinal chegaram(&programa.Ciclo(), &importador::TCicloImportador::PedidosChegaram);
            janela.show();
            QVERIFY(conectado.Espera());
            for (int p = 0; p < passagens; ++p) {
                QVERIFY(programa.Ciclo().TimerLigado());
                QMetaObject::invokeMethod(programa.Ciclo().tmImportaPedidos, "timeout");
                QVERIFY(fim.Espera(p + 1));
            }
            avisos = chegaram.Vezes();
        } else {
            importador::TServicoImportador servico;
            servico.Ciclo().ImportaPedidos = passagem;
            servico.Ciclo().Sorteio = [] { return 0.0; };
            TContaSinal chegaram(&servico.Ciclo(), &importador::TCicloImportador::PedidosChegaram);
            QList<int> esperas;
            servico.Espera = [&](int ms) {
                esperas << ms;
                if (esperas.size() == passagens)
                    servico.Para();
                return 0;
            };
            QCOMPARE(servico.Executa(), 0);
            QCOMPARE(esperas, (QList<int>{6000, 6000, 12000, 24000}));
            avisos = chegaram.Vezes();
        }
        const QMap<int, int> nuvem = filateste::NumerosNaNuvem(FServico);
        for (int id : ids) {
            QCOMPARE(pedidosDe(id), 1);
            QCOMPARE(nuvem.value(id), 0);
        }
        const QStringList log = logteste::Descritas();
        QCOMPARE(log.size(), 1);
        QVERIFY2(casa(QStringLiteral("AtualizaCodpedido => Confirmação dos pedidos Nº%1, Nº%2, "
                                     "Nº%3 recusada: recusado às 10:00:\\d+")
                          .arg(ids[0])
                          .arg(ids[1])
                          .arg(ids[2]),
                      log[0]),
                 qPrintable(log[0]));
        QCOMPARE(apresentador.Alertas.size(), 1);
        QCOMPARE(avisos, 1);
    }
};

QTEST_MAIN(TstPedidosRecusados)
#include "tst_pedidosrecusados.moc"
