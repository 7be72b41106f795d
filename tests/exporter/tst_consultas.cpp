// The exporter's data module on real data: the version query, the configuration query and the
// change-log queries (deletions, repeated changes, the whole table, the extra conditions).
#include "dto/Dto.HistoricoPedido.h"
#include "exporter/uDM1.h"
#include "tests/common/BancoTeste.h"

#include <ctime>
#include <QtTest>

using exportador::TDM1;

class TstConsultas : public QObject {
    Q_OBJECT

    const QString FBanco = QStringLiteral("tst_consultas_exportador");
    std::unique_ptr<TDM1> FDM;

    void sql(const QString& texto) { QCOMPARE(ExecutaSqlTeste(FBanco, texto), QString()); }
    int versao(const QString& log) {
        return ConsultaTeste(FBanco, QStringLiteral("select coalesce(max(id),0) from ") + log)
            .toInt();
    }
    // Every row of a change-log query: key, deletado and one more column.
    struct TLinha {
        int Chave;
        bool Deletado;
        QVariant Coluna;
    };
    QList<TLinha> linhas(TDataset& q, int versao, const QString& chave, const QString& coluna) {
        exportador::AbreAlteracoes(q, versao);
        QList<TLinha> r;
        for (; !q.Eof(); q.Next())
            r.append({q.FieldByName(chave).toInt(), q.FieldByName("deletado").toBool(),
                      q.FieldByName(coluna)});
        // The separate count agrees with the rows read.
        const int n = exportador::ContaAlteracoes(FDM->ZConnection1, q, versao);
        if (n != r.size())
            qWarning("count %d, rows %lld", n, qlonglong(r.size()));
        return n == r.size() ? r : QList<TLinha>{};
    }

    // The query of an exported table, by its procedure.
    TDataset& consulta(const char* tabela) {
        return FDM->Consulta(exportador::TabelaExportada(tabela));
    }
    // The change-log queries in the order of todasAbrem_data's rows.
    TDataset& consultaDeAlteracoes(int indice) {
        const char* tabelas[] = {"ExportaFormaPagamento",
                                 "ExportaCliente",
                                 "ExportaGrupo",
                                 "ExportaMarca",
                                 "ExportaCodigoBarra",
                                 "ExportaProduto",
                                 "ExportaTabelaPreco",
                                 "ExportaTabelaPrecoVendedor",
                                 "ExportaFuncionario",
                                 "ExportaVendedor",
                                 "ExportaVinculoProdutoCfop",
                                 "ExportaHistoricoPedido"};
        return consulta(tabelas[indice]);
    }

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(CriaBancoTeste(FBanco), QString());
        FDM = std::make_unique<TDM1>();
        ApontaParaTeste(FDM->ZConnection1, FBanco);
        FDM->ZConnection1.Connect();
    }
    void cleanupTestCase() { FDM.reset(); }

    // One column per version a run moves, the emitter's and each entry's, at 0 while its change
    // log is empty; a change log no entry reads is left alone.
    void versoes() {
        FDM->QVersao.Close();
        FDM->QVersao.Open();
        QStringList esperadas{QLatin1String(exportador::ColunaVersaoEmitente)};
        for (const exportador::TTabelaExportada& t : exportador::TabelasExportadas())
            if (t.ColunaVersao)
                esperadas << QLatin1String(t.ColunaVersao);
        QStringList colunas;
        for (int i = 0; i < FDM->QVersao.Registro().count(); ++i) {
            colunas << FDM->QVersao.Registro().fieldName(i);
            QCOMPARE(FDM->QVersao.Registro().value(i).toInt(), 0);
        }
        QCOMPARE(colunas, esperadas);
        sql("insert into marca (marcadescricao) values ('A'), ('B')");
        FDM->QVersao.Close();
        FDM->QVersao.Open();
        QCOMPARE(FDM->QVersao.FieldByName("versao_marca").toInt(), versao("offline_marca"));
        QVERIFY(FDM->QVersao.FieldByName("versao_marca").toInt() > 0);
        QCOMPARE(FDM->QVersao.FieldByName("versao_cliente").toInt(), 0);
    }

    // No row while a configuration table is empty; one per pair of rows otherwise.
    void configuracao() {
        TDataset& configuracao = consulta("ExportaConfiguracao");
        configuracao.Close();
        configuracao.Open();
        QVERIFY(configuracao.IsEmpty());
        QCOMPARE(configuracao.Registro().count(), 17);
        const auto limpa =
            qScopeGuard([this] { sql("delete from configuracao; delete from configuracao2"); });
        sql("insert into configuracao (usarmetodoimagempasta) values (true);"
            "insert into configuracao2 (exportarimagemprodutoordix, casasdecimaisquantidadeapp) "
            "values (true, 3)");
        configuracao.Close();
        configuracao.Open();
        QVERIFY(!configuracao.Eof());
        QCOMPARE(configuracao.FieldByName("usarmetodoimagempasta").toBool(), true);
        QCOMPARE(configuracao.FieldByName("casasdecimaisquantidadeapp").toInt(), 3);
    }

    // Changes after a version: a deletion keeps its key, an insert then delete gives only the
    // delete, three changes one row; rows untouched since the version stay out; deletions
    // come first.
    void alteracoesDesdeUmaVersao() {
        TDataset& clientes = consulta("ExportaCliente");
        sql("insert into cidade (nomecidade, uf) values ('Lages', 'SC');"
            "insert into cliente (codcliente, razaosocialnome, codcidade) values "
            "(101, 'Ana', (select max(codcidade) from cidade)), (102, 'Bia', null), "
            "(103, 'Caio', null)");
        const int v = versao("offline_cliente");
        sql("update cliente set razaosocialnome = 'Ana 1' where codcliente = 101;"
            "update cliente set razaosocialnome = 'Ana 2' where codcliente = 101;"
            "update cliente set razaosocialnome = 'Ana 3' where codcliente = 101;"
            "delete from cliente where codcliente = 102;"
            "insert into cliente (codcliente, razaosocialnome) values (104, 'Davi');"
            "delete from cliente where codcliente = 104");
        const QList<TLinha> r = linhas(clientes, v, "codcliente", "razaosocialnome");
        QCOMPARE(r.size(), 3);
        QVERIFY(r[0].Deletado && r[1].Deletado);
        QCOMPARE((QSet<int>{r[0].Chave, r[1].Chave}), (QSet<int>{102, 104}));
        QVERIFY(r[0].Coluna.isNull());
        QCOMPARE(r[2].Chave, 101);
        QVERIFY(!r[2].Deletado);
        QCOMPARE(r[2].Coluna.toString(), QStringLiteral("Ana 3"));
        QCOMPARE(clientes.Registro().fieldName(1), QStringLiteral("codcliente"));
        // The city comes from the extra join.
        exportador::AbreAlteracoes(clientes, v);
        while (clientes.FieldByName("codcliente").toInt() != 101)
            clientes.Next();
        QCOMPARE(clientes.FieldByName("nomecidade").toString(), QStringLiteral("Lages"));
        QCOMPARE(clientes.FieldByName("uf").toString(), QStringLiteral("SC"));
        // Nothing after the current version.
        QCOMPARE(
            linhas(clientes, versao("offline_cliente"), "codcliente", "razaosocialnome").size(), 0);
    }

    // -1 gives every master row, rows without any change-log row first; 0 only logged rows.
    void tabelaInteira() {
        TDataset& grupos = consulta("ExportaGrupo");
        sql("insert into setor (nomesetor) values ('S');"
            "insert into grupo (codgrupo, nomegrupo) values (201, 'G1'), (202, 'G2');"
            "delete from offline_grupo;"
            "update grupo set nomegrupo = 'G2b' where codgrupo = 202");
        QList<TLinha> r = linhas(grupos, -1, "codgrupo", "nomegrupo");
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].Chave, 201);
        QCOMPARE(r[1].Chave, 202);
        r = linhas(grupos, 0, "codgrupo", "nomegrupo");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].Coluna.toString(), QStringLiteral("G2b"));
        r = linhas(grupos, -5, "codgrupo", "nomegrupo");
        QCOMPARE(r.size(), 2);
    }

    // Order lines: deleted lines, lines of quantity 0 or less never come; a missing order
    // date reads as the time of the query.
    void historicoPedido() {
        TDataset& historico = consulta("ExportaHistoricoPedido");
        sql("insert into produto (codproduto, descricao) values (301, 'P');"
            "insert into cliente (codcliente, razaosocialnome) values (302, 'C');"
            "insert into pedidovenda (codpedidovenda, codcliente, datapedido, idnuvem) values "
            "(401, 302, null, 77);"
            "insert into produtopedidovenda (codprodutopedidovenda, codpedidovenda, codproduto,"
            " quantidade, valorunitario) values (501, 401, 301, 2, 10), (502, 401, 301, 0, 10),"
            " (503, 401, 301, 1, 5);"
            "delete from produtopedidovenda where codprodutopedidovenda = 503");
        const QList<TLinha> r = linhas(historico, 0, "codprodutopedidovenda", "datapedido");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].Chave, 501);
        QVERIFY(r[0].Coluna.toDateTime().isValid());
        QVERIFY(qAbs(r[0].Coluna.toDateTime().secsTo(QDateTime::currentDateTime())) < 3600 * 24);
        exportador::AbreAlteracoes(historico, 0);
        QCOMPARE(historico.FieldByName("idnuvem").toInt(), 77);
        QCOMPARE(historico.FieldByName("valorunitario").toDouble(), 10.0);
    }

    // The order's date reaches the history record as the day it is, whatever the machine's
    // time zone (TZ) and the server's (its timezone setting): the value read is the wall-clock
    // time the server gives, never shifted into the machine's zone.
    void historicoNaHoraDoServidor_data() {
        QTest::addColumn<QByteArray>("tzMaquina");
        QTest::addColumn<QString>("tzServidor");
        QTest::addColumn<QDate>("data");
        QTest::newRow("máquina UTC, servidor Tóquio")
            << QByteArray("UTC") << "Asia/Tokyo" << QDate(2018, 11, 4);
        QTest::newRow("máquina São Paulo, servidor UTC")
            << QByteArray("America/Sao_Paulo") << "UTC" << QDate(2018, 11, 4);
        QTest::newRow("máquina Tóquio, servidor São Paulo")
            << QByteArray("Asia/Tokyo") << "America/Sao_Paulo" << QDate(2018, 11, 5);
        QTest::newRow("máquina São Paulo, servidor Los Angeles, 1993")
            << QByteArray("America/Sao_Paulo") << "America/Los_Angeles" << QDate(1993, 10, 17);
        QTest::newRow("ambos São Paulo, meia-noite que não existe")
            << QByteArray("America/Sao_Paulo") << "America/Sao_Paulo" << QDate(2018, 11, 4);
    }
    void historicoNaHoraDoServidor() {
        QFETCH(QByteArray, tzMaquina);
        QFETCH(QString, tzServidor);
        QFETCH(QDate, data);
        TDataset& historico = consulta("ExportaHistoricoPedido");
        const QByteArray tzOriginal = qgetenv("TZ");
        auto fuso = [](const QByteArray& tz) {
            if (tz.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", tz);
            tzset();
        };
        fuso(tzMaquina);
        const auto volta = qScopeGuard([&] {
            fuso(tzOriginal);
            sql(QStringLiteral("alter database %1 reset timezone").arg(FBanco));
            FDM->ZConnection1.Connect();
        });
        sql(QStringLiteral(
                "truncate produtopedidovenda, offline_produtopedidovenda;"
                "delete from pedidovenda where codpedidovenda = 801;"
                "insert into produto (codproduto, descricao) values (802, 'P') on conflict do "
                "nothing;"
                "insert into cliente (codcliente, razaosocialnome) values (803, 'C') on conflict "
                "do nothing;"
                "insert into pedidovenda (codpedidovenda, codcliente, datapedido) values "
                "(801, 803, '%1');"
                "insert into produtopedidovenda (codprodutopedidovenda, codpedidovenda, "
                "codproduto, quantidade, valorunitario) values (804, 801, 802, 1, 1)")
                .arg(data.toString(Qt::ISODate)));
        // The server's setting, as a new session finds it.
        sql(QStringLiteral("alter database %1 set timezone to '%2'").arg(FBanco, tzServidor));
        FDM->ZConnection1.Connect();
        // The server's own text of the same value in the same session.
        QSqlQuery texto = ExecutaSql(
            FDM->ZConnection1,
            QStringLiteral("select to_char(COALESCE(datapedido, now()), "
                           "'YYYY-MM-DD\"T\"HH24:MI:SS') from pedidovenda where codpedidovenda "
                           "= 801"));
        QVERIFY(texto.next());
        const QDateTime servidor =
            QDateTime::fromString(texto.value(0).toString() + QLatin1Char('Z'), Qt::ISODate);

        exportador::AbreAlteracoes(historico, 0);
        QVERIFY(!historico.Eof());
        const QDateTime lido = historico.FieldByName("datapedido").toDateTime();
        QCOMPARE(lido.date(), data);
        QCOMPARE(lido.date(), servidor.date());
        QCOMPARE(lido.time(), servidor.time());
        THistoricoPedido registro;
        QVERIFY(registro.Descritor()
                    .Campo(u"Datapedido")
                    ->Grava(registro, historico.FieldByName("datapedido")));
        QCOMPARE(TextoDataHora(registro.Datapedido),
                 servidor.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ")).toLatin1());
    }

    // Tax links: only those of CST/CSOSN 201, never a deleted one.
    void vinculoProdutoCfop() {
        sql("insert into produto (codproduto, descricao) values (601, 'Q');"
            "insert into vinculoprodutocfop (codvinculoprodutocfop, codproduto, ufemissao, "
            "cstcsosn) values (701, 601, 'SC', '201'), (702, 601, 'PR', '101'), "
            "(703, 601, 'RS', '201');"
            "delete from vinculoprodutocfop where codvinculoprodutocfop = 703");
        const QList<TLinha> r =
            linhas(consulta("ExportaVinculoProdutoCfop"), 0, "codvinculoprodutocfop", "ufemissao");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].Chave, 701);
        QCOMPARE(r[0].Coluna.toString(), QStringLiteral("SC"));
    }

    // Every change-log query opens on the schema and gives its key under its own name.
    void todasAbrem_data() {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("chave");
        const QStringList chaves{"codformapagamento",
                                 "codcliente",
                                 "codgrupo",
                                 "codmarca",
                                 "codcodigobarra",
                                 "codproduto",
                                 "codtabpreco",
                                 "codtabelaprecovendedor",
                                 "codfuncionario",
                                 "codvendedor",
                                 "codvinculoprodutocfop",
                                 "codprodutopedidovenda"};
        for (int i = 0; i < chaves.size(); ++i)
            QTest::newRow(qPrintable(chaves[i])) << i << chaves[i];
    }
    void todasAbrem() {
        QFETCH(int, indice);
        QFETCH(QString, chave);
        TDataset& q = consultaDeAlteracoes(indice);
        exportador::AbreAlteracoes(q, -1);
        QCOMPARE(q.Registro().fieldName(0), QStringLiteral("deletado"));
        QCOMPARE(q.Registro().fieldName(1), chave);
        QVERIFY(q.TextoSql().contains(QLatin1String("o.id > :versao")));
    }

    // The export reads each query once: the total its rows carry is the number of rows it
    // gives (and what a count of its own finds), and the values read by place are the row's.
    void totalEValoresPorPosicao_data() { todasAbrem_data(); }
    void totalEValoresPorPosicao() {
        QFETCH(int, indice);
        sql("insert into grupo (codgrupo, nomegrupo) values (901, 'G901'), (902, 'G902')"
            " on conflict do nothing;"
            "delete from grupo where codgrupo = 902;"
            "insert into marca (codmarca, marcadescricao) values (901, 'M901')"
            " on conflict do nothing;"
            "insert into funcionario (codfuncionario, nome) values (901, 'F901')"
            " on conflict do nothing");
        TDataset& q = consultaDeAlteracoes(indice);
        for (const int versao : {-1, 0}) {
            exportador::AbreAlteracoes(q, versao);
            const int total = exportador::TotalAlteracoes(q);
            int lidas = 0;
            for (; !q.Eof(); q.Next()) {
                ++lidas;
                QCOMPARE(exportador::TotalAlteracoes(q), total);
                for (int i = 0; i < q.Registro().count(); ++i) {
                    const QVariant porNome = q.FieldByName(q.Registro().fieldName(i));
                    QCOMPARE(q.Valor(i).isNull(), porNome.isNull());
                    QCOMPARE(q.Valor(i), porNome);
                }
                QVERIFY(q.Valor(q.Registro().count()).isNull());
            }
            QCOMPARE(lidas, total);
            QCOMPARE(exportador::ContaAlteracoes(FDM->ZConnection1, q, versao), total);
            QVERIFY(q.Valor(0).isNull());
        }
        // The tables with rows of their own make the case: these three have some.
        if (indice == 2 || indice == 3 || indice == 8) {
            exportador::AbreAlteracoes(q, -1);
            QVERIFY(exportador::TotalAlteracoes(q) > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TstConsultas)
#include "tst_consultas.moc"
