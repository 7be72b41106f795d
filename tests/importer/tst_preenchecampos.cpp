// Copying objects into table rows by column name, and the importer's data module queries,
// against the real database.
#include "dto/Dto.Cliente.h"
#include "dto/Dto.Parcela.h"
#include "dto/Dto.Pedido.h"
#include "dto/Dto.ProdutoPedido.h"
#include "importer/ConexaoImportador.h"
#include "importer/PreencheCampos.h"
#include "importer/UDM1.h"
#include "shared/Caminhos.h"
#include "shared/Remessa.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/importer/VisaoGravadora.h"

#include <iterator>
#include <QTemporaryDir>
#include <QtTest>

using importador::PreencheCampos;

namespace {
// An object whose properties are named at run time, to reach every case of the copy.
class TCopia : public TJsonDTO {
public:
    // The rows of nomesEConversoes give this property other spellings of the same name, and each
    // must still reach column cnpjcpf_emitente.
    TCopia() : TCopia("CnpjcpfEmitente") {}
    explicit TCopia(const char* nomeCnpj) {
        TConstrutorDescritor<TCopia> c("TCopia", true);
        // Each property meets a different case of the copy: text into an integer column (Codigo),
        // a name in capitals (NOME), a date and a time column, a property with no column
        // (SemColuna), and a list named like the column parcelas.
        c.Texto(nomeCnpj, &TCopia::Cnpj, nullptr)
            .Texto("Codigo", &TCopia::Codigo, nullptr)
            .Texto("NOME", &TCopia::Nome, nullptr)
            .Real("Valor", &TCopia::Valor, nullptr)
            .Booleano("Ativo", &TCopia::Ativo, nullptr)
            .DataHora("Quando", &TCopia::Quando, nullptr, true)
            .DataHora("Hora", &TCopia::Hora, nullptr, true)
            .Inteiro("SemColuna", &TCopia::SemColuna, nullptr)
            .Lista<TParcela, &TCopia::Parcelas>("Parcelas", "parcelas");
        // Descritor hands out the descriptor built here, so it has to be kept for as long as the
        // object lives.
        FD = c.Fim();
    }
    const TDescritor& Descritor() const override { return FD; }

    QString Cnpj;
    QString Codigo;
    QString Nome;
    double Valor = 0;
    bool Ativo = false;
    // A zero date is the empty one: copied into a date column it reads back as 1899-12-30, as
    // pedidoNaLinhaDoPedido checks.
    TDateTime Quando = 0;
    TDateTime Hora = 0;
    qint32 SemColuna = 0;
    TLista<TParcela> Parcelas;

private:
    TDescritor FD;
};
} // namespace

// Each class of object the importer copies into rows, and the data module's query of its
// table.
const struct {
    const char* Nome;
    // Returns the class descriptor with no object, so propriedadesEColunas can read its properties
    // without building one.
    const TDescritor& (*Classe)();
    // Member pointer into the data module, applied to the connected module with .* in
    // propriedadesEColunas.
    TDataset importador::TDM1::*Tabela;
} Copias[] = {
    {"pedido", &TPedido::DescritorClasse, &importador::TDM1::TabPedido},
    {"linha do pedido", &TProdutoPedido::DescritorClasse, &importador::TDM1::TabProdutoPedido},
    {"parcela", &TParcela::DescritorClasse, &importador::TDM1::TabParcelas},
    {"cliente", &TCliente::DescritorClasse, &importador::TDM1::TabCliente},
};

class TstPreencheCampos : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    // A database of this test's own, so its rows and the copia table meet no other test.
    const QString banco = QStringLiteral("tst_preenchecampos_importador");
    TApresentadorGravador apresentador;
    importador::TModulosImportador modulos;

    QVariant consulta(const QString& sql) { return ConsultaTeste(banco, sql); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        // The ini written below is placed beside this path, so the connection reads this test's
        // database settings.
        DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloImportadorAPI")));
        QCOMPARE(CriaBancoTeste(banco, {QStringLiteral("demo.sql")}), QString());
        // nome is five characters wide to force the cut, and padrao (42) and parcelas (7) have
        // defaults the copy must leave alone.
        QCOMPARE(ExecutaSqlTeste(banco, "create table copia (id serial primary key,"
                                        " cnpjcpf_emitente varchar(18), codigo integer,"
                                        " nome varchar(5), valor double precision, ativo boolean,"
                                        " quando date, hora time, padrao integer default 42,"
                                        " parcelas integer default 7)"),
                 QString());
        EscreveArquivoIni(pasta.path(), banco);
        TVisaoGravadora visao;
        // Fills modulos; every test reaches the data module through modulos.DM, so the connection
        // must succeed first.
        QVERIFY(importador::ConectarBanco(modulos, visao));
    }
    // Drops the modules, and with them the connection, before the temporary folder goes.
    void cleanupTestCase() { modulos = {}; }

    // codigo: the text offered to an integer column; null when it cannot be taken.
    void nomesEConversoes_data() {
        QTest::addColumn<QByteArray>("nomeCnpj");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QVariant>("esperado");
        // "12" reaches the integer column as 12, and " 7 " as 7 once its spaces are dropped.
        QTest::newRow("CnpjcpfEmitente") << QByteArray("CnpjcpfEmitente") << "12" << QVariant(12);
        QTest::newRow("CNPJCPFEMITENTE") << QByteArray("CNPJCPFEMITENTE") << " 7 " << QVariant(7);
        // Text that is no integer leaves the column null instead of failing the copy.
        QTest::newRow("cnpjcpfemitente, letras num inteiro")
            << QByteArray("cnpjcpfemitente") << "abc" << QVariant();
    }
    void nomesEConversoes() {
        QFETCH(QByteArray, nomeCnpj);
        QFETCH(QString, codigo);
        QFETCH(QVariant, esperado);
        TCopia objeto(nomeCnpj.constData());
        objeto.Cnpj = QStringLiteral("12.345.678/0001-90");
        objeto.Codigo = codigo;
        // Eleven characters into varchar(5): the first five are kept, the accented ones counted as
        // one character each.
        objeto.Nome = QStringLiteral("ÇãoÊx!extra");
        objeto.Valor = 1234.5678;
        objeto.Ativo = true;
        objeto.Quando = pedidosteste::Data(2026, 12, 31);
        objeto.Hora = pedidosteste::Hora(23, 59, 58);
        objeto.SemColuna = 99;
        // One parcel in the list; the parcelas column still has to read 7 afterwards.
        objeto.Parcelas.Novo();

        // id is serial, so no row has id 0: the query opens empty, with the columns of copia, for
        // the insert.
        TDataset q(modulos.DM->ZConnection1, QStringLiteral("select * from copia where id = 0"));
        // The insert is held in the dataset until ApplyUpdates, which also brings back the id the
        // database gave the row.
        q.CachedUpdates = true;
        q.Open();
        q.Insert();
        PreencheCampos(q, objeto);
        q.ApplyUpdates();
        const QString id = q.FieldByName("id").toString();
        // %1 takes the column to read back, one query per column.
        const QString linha = "select %1 from copia where id = " + id;
        QCOMPARE(consulta(linha.arg("cnpjcpf_emitente")).toString(), objeto.Cnpj);
        const QVariant lido = consulta(linha.arg("codigo"));
        if (esperado.isValid())
            QCOMPARE(lido.toInt(), esperado.toInt());
        else
            QVERIFY(lido.isNull());
        QCOMPARE(consulta(linha.arg("nome")).toString(), QStringLiteral("ÇãoÊx"));
        QCOMPARE(consulta(linha.arg("valor")).toDouble(), 1234.5678);
        QCOMPARE(consulta(linha.arg("ativo")).toBool(), true);
        QCOMPARE(consulta(linha.arg("quando")).toDate(), QDate(2026, 12, 31));
        QCOMPARE(consulta(linha.arg("hora")).toTime(), QTime(23, 59, 58));
        // A column without a property, and one named like a list, keep their defaults.
        QCOMPARE(consulta(linha.arg("padrao")).toInt(), 42);
        QCOMPARE(consulta(linha.arg("parcelas")).toInt(), 7);
    }

    // The order's own copy: width cut, an empty date as the zero date, the key overwritten
    // by the object's until the caller puts its own back.
    void pedidoNaLinhaDoPedido() {
        auto pedido = pedidosteste::PedidoCompleto();
        // 999 letters and "ção" make 1002 characters; the column keeps 1000, the 999 letters and
        // "ç".
        pedido->Observacao = QString(999, QLatin1Char('a')) + QStringLiteral("ção");
        pedido->Dataentrega = 0;
        pedido->Codpedidovenda = 777;
        TDataset& tab = modulos.DM->TabPedido;
        tab.Close();
        tab.Open();
        tab.Insert();
        // The insert has already filled the key with the table's next number; it is kept so it can
        // be put back after the copy.
        const int numero = tab.FieldByName("codpedidovenda").toInt();
        QVERIFY(numero > 3);
        PreencheCampos(tab, *pedido);
        QCOMPARE(tab.FieldByName("codpedidovenda").toInt(), 777);
        // Puts the table's own key back over the object's 777, and codcliente 1 is set so the row
        // can be applied.
        tab.SetCampo("codpedidovenda", numero);
        tab.SetCampo("codcliente", 1);
        tab.ApplyUpdates();
        const QString linha =
            "select %1 from pedidovenda where codpedidovenda = " + QString::number(numero);
        QCOMPARE(consulta(linha.arg("observacao")).toString(),
                 QString(999, QLatin1Char('a')) + QStringLiteral("ç"));
        QCOMPARE(consulta(linha.arg("dataentrega")).toDate(), QDate(1899, 12, 30));
        QCOMPARE(consulta(linha.arg("datapedido")).toDate(), QDate(2026, 12, 10));
        QCOMPARE(consulta(linha.arg("horapedido")).toTime(), QTime(14, 35, 12));
        QCOMPARE(consulta(linha.arg("tipo")).toString(), QStringLiteral("P"));
        QCOMPARE(consulta(linha.arg("status")).toString(), QStringLiteral("X "));
        QCOMPARE(consulta(linha.arg("stpedido")).toBool(), true);
    }

    // The objects the importer copies into rows against their tables as the data module
    // opens them: each property has its column, but for those the importer declares without
    // one, which indeed have none.
    void propriedadesEColunas_data() {
        QTest::addColumn<int>("indice");
        // One row per entry of Copias, named after it.
        for (int i = 0; i < int(std::size(Copias)); ++i)
            QTest::newRow(Copias[i].Nome) << i;
    }
    void propriedadesEColunas() {
        QFETCH(int, indice);
        const TDescritor& classe = Copias[indice].Classe();
        TDataset& tab = (*modulos.DM).*Copias[indice].Tabela;
        tab.Close();
        tab.Open();
        QStringList semColuna;
        // Only scalar properties need a column; lists such as Parcelas are left out of the check.
        for (const TCampo& c : classe.Campos)
            if (c.Escalar() && !tab.TemCampo(importador::ColunaDaPropriedade(c)))
                semColuna << c.Nome;
        QStringList declaradas = importador::PropriedadesSemColuna(classe);
        // Both lists are sorted so their order does not matter, and joined so a failed comparison
        // shows every name on each side.
        semColuna.sort();
        declaradas.sort();
        QCOMPARE(semColuna.join(QLatin1Char(' ')), declaradas.join(QLatin1Char(' ')));
        tab.Close();
    }

    void consultasDoModulo() {
        importador::TDM1& dm = *modulos.DM;
        // A client code that matches no row reads 0.
        dm.TabCliente.Close();
        // 4242 matches no client; on the empty result FieldByName reads 0.
        dm.TabCliente.SetCondicao("codcliente = :c", {{"c", 4242}});
        dm.TabCliente.Open();
        QCOMPARE(dm.TabCliente.FieldByName("codcliente").toInt(), 0);
        dm.TabCliente.Close();

        // Lines inserted with keys of their own put the sequence behind: the statement moves
        // it past them, and each apply inserts only the line started since the one before.
        QCOMPARE(ExecutaSqlTeste(banco, "insert into produtopedidovenda (codprodutopedidovenda,"
                                        " codpedidovenda, codproduto) values (5000, 1, 1)"),
                 QString());
        // Runs the data module's sequence statement on the module's own connection, after the line
        // inserted with key 5000.
        TRemessa remessa(dm.ZConnection1);
        remessa.Adiciona(dm.QAtualizaSequencia.TextoSql());
        remessa.Executa();
        TDataset& itens = dm.TabProdutoPedido;
        itens.Close();
        itens.Open();
        const int antes = consulta("select count(*) from produtopedidovenda").toInt();
        // Product 2 gets key 5001 and the count grows by 1; product 3 gets 5002 and the count
        // grows by 2, so each apply inserted only its own line.
        for (int produto : {2, 3}) {
            itens.Insert();
            itens.SetCampo("codpedidovenda", 1);
            itens.SetCampo("codproduto", produto);
            itens.ApplyUpdates();
            QCOMPARE(itens.FieldByName("codprodutopedidovenda").toInt(), 5000 + produto - 1);
            QCOMPARE(consulta("select count(*) from produtopedidovenda").toInt(),
                     antes + produto - 1);
        }
    }
};

// No GUI application is started: none of these tests shows a window.
QTEST_GUILESS_MAIN(TstPreencheCampos)
#include "tst_preenchecampos.moc"
