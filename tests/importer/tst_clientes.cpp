// Finding or creating an order's client against the real database and the reference service:
// by code, by document, created; the report to the service and its failures; a refused insert.
#include "dto/Erro.h"
#include "importer/ApiImportador.h"
#include "importer/ConexaoImportador.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "shared/Caminhos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/LogTeste.h"
#include "tests/importer/PedidosTeste.h"
#include "tests/importer/VisaoGravadora.h"
#include "tests/service/ServicoTeste.h"

#include <QTemporaryDir>
#include <QtTest>

using importador::GetCodCliente;

// Each case runs against one database made in initTestCase and one test service. init empties the
// service's record, the log, the presenter and the registered failures, so every row starts clean.
class TstClientes : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    const QString banco = QStringLiteral("tst_clientes_importador");
    TServicoTeste FServico;
    TApresentadorGravador apresentador;
    // Connected by ConectarBanco in initTestCase and shared by all cases; cleanupTestCase resets
    // it.
    importador::TModulosImportador modulos;

    QVariant consulta(const QString& sql) { return ConsultaTeste(banco, sql); }
    // Counting cliente rows before and after a call shows whether it inserted one.
    int clientes() { return consulta("select count(*) from cliente").toInt(); }

    // A client the service holds for the demo emitter (its id), as an order would bring it.
    std::unique_ptr<TCliente> clienteDaNuvem(const QString& documento, int codcliente) {
        // The order is queued in the service under the emitter so the service assigns an id to its
        // client. That id is read back from the reply and set on a new client object along with
        // the given local code. The id is later compared with the report body and with the
        // service's client list.
        auto pedido = pedidosteste::PedidoCompleto(pedidosteste::ClienteNovo(documento));
        const QJsonObject r =
            FServico.EnfileiraPedidos(pedidosteste::Emitente, pedido->AsJsonUtf8());
        auto c = pedidosteste::ClienteNovo(documento);
        c->ID = r.value("pedidos").toArray().at(0).toObject().value("idcliente").toInt();
        c->Codcliente = codcliente;
        return c;
    }

    // The requests the service received on the path where the importer reports a client's local
    // code.
    QJsonArray relatos() { return FServico.Requisicoes(0, QStringLiteral("/atualizacodcliente")); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloImportadorAPI")));
        QCOMPARE(CriaBancoTeste(banco, {QStringLiteral("demo.sql")}), QString());
        // A client without a document, which an empty document must not find.
        QCOMPARE(ExecutaSqlTeste(banco, "insert into cliente (razaosocialnome, cnpjcpf) values"
                                        " ('Consumidor sem documento', '')"),
                 QString());
        // The ini is written into the folder of the executable path set above before ConectarBanco
        // runs.
        EscreveArquivoIni(pasta.path(), banco);
        TVisaoGravadora visao;
        QVERIFY(importador::ConectarBanco(modulos, visao));
        const QString erro = FServico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }
    // The modules are reset here, at the end of the test case, instead of waiting for the object's
    // destruction.
    void cleanupTestCase() { modulos = {}; }
    void init() {
        FServico.Limpa();
        logteste::Limpa();
        apresentador.Limpa();
        importador::EsqueceFalhasRegistradas();
    }

    // esperado: the local code returned, 0 for a client created now. falha: what the service
    // does with the report ("" answers, "recusa" 404 three times, "fechar" no answer).
    void resolucao_data() {
        QTest::addColumn<int>("codcliente");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("falha");
        QTest::addColumn<int>("esperado");
        QTest::addColumn<bool>("reporta");
        QTest::addColumn<QString>("erroNoLog");
        // The local row wins over what the object says: no report, nothing written.
        QTest::newRow("pelo código") << 5 << "999.999.999-99"
                                     << "" << 5 << false << "";
        // Code 0 falls back to the document, which matches local client 2. That code is returned
        // and reported.
        QTest::newRow("pelo documento") << 0 << "40.521.789/0001-40"
                                        << "" << 2 << true << "";
        // Code 4242 has no row, so the lookup goes on by document and finds client 4.
        QTest::newRow("código apagado, pelo documento") << 4242 << "528.173.946-82"
                                                        << "" << 4 << true << "";
        // The same digits without punctuation do not match the stored formatted text, so a new
        // client is made.
        QTest::newRow("documento escrito de outro jeito") << 0 << "40521789000140"
                                                          << "" << 0 << true << "";
        QTest::newRow("novo") << 0 << "111.444.777-35"
                              << "" << 0 << true << "";
        // A quote in the document must be stored and read back exactly as given; this is checked
        // through cnpjcpf below.
        QTest::newRow("documento com aspa") << 0 << "12'3 or ''='"
                                            << "" << 0 << true << "";
        QTest::newRow("documento vazio") << 0 << ""
                                         << "" << 0 << true << "";
        QTest::newRow("documento em branco") << 0 << "   "
                                             << "" << 0 << true << "";
        // A refused report still returns the client found by document, but the error is logged and
        // shown.
        QTest::newRow("relato recusado") << 0 << "18.362.057/0001-04"
                                         << "recusa" << 1 << true << "resposta recusada";
        QTest::newRow("relato sem conexão")
            << 0 << "18.362.057/0001-04"
            << "fechar" << 1 << true << importador::MensagemSemConexao;
        // A new client is still inserted when its report is refused, since expected 0 sends the
        // check to the insert branch.
        QTest::newRow("novo, relato recusado") << 0 << "222.333.444-05"
                                               << "recusa" << 0 << true << "resposta recusada";
    }
    void resolucao() {
        QFETCH(int, codcliente);
        QFETCH(QString, documento);
        QFETCH(QString, falha);
        QFETCH(int, esperado);
        QFETCH(bool, reporta);
        QFETCH(QString, erroNoLog);
        const auto cliente = clienteDaNuvem(documento, codcliente);
        if (falha == QLatin1String("recusa"))
            FServico.ProgramaFalha({{"caminho", "/atualizacodcliente"},
                                    {"tipo", "status"},
                                    {"status", 404},
                                    {"vezes", 3},
                                    {"corpo", "resposta recusada"}});
        else if (falha == QLatin1String("fechar"))
            FServico.ProgramaFalha({{"caminho", "/atualizacodcliente"}, {"tipo", "fechar"}});
        const int antes = clientes();

        const int codigo = GetCodCliente(*modulos.DM, *cliente, FServico.Cliente());

        // An existing client leaves the row count unchanged. A new one adds exactly one row, which
        // holds the highest codcliente and stores the document exactly as given.
        if (esperado > 0) {
            QCOMPARE(codigo, esperado);
            QCOMPARE(clientes(), antes);
        } else {
            QCOMPARE(clientes(), antes + 1);
            QCOMPARE(consulta("select max(codcliente) from cliente").toInt(), codigo);
            QCOMPARE(
                consulta(
                    QStringLiteral("select cnpjcpf from cliente where codcliente = %1").arg(codigo))
                    .toString(),
                documento);
        }
        const QJsonArray r = relatos();
        // No report means no request. "recusa" refuses three times and expects three requests, so
        // the report is retried. "fechar" records a single request.
        QCOMPARE(r.size(), !reporta ? 0 : falha == QLatin1String("recusa") ? 3 : 1);
        if (reporta)
            QCOMPARE(r.at(0).toObject().value("corpo").toString(),
                     QStringLiteral("{\"cnpjcpf_emitente\":\"34.719.526\\/0001-48\","
                                    "\"codcliente\":%1,\"id\":%2}")
                         .arg(codigo)
                         .arg(cliente->ID));
        // Only after a report the service accepted does its client list have to carry the new
        // local code.
        if (reporta && falha.isEmpty()) {
            // The service now knows the local code of its client.
            const QJsonArray nuvem =
                FServico.AdminJson("/dev/clientes?emitente=34.719.526%2F0001-48").array();
            bool achou = false;
            for (const QJsonValue& c : nuvem)
                if (c.toObject().value("id").toInt() == cliente->ID)
                    achou = c.toObject().value("codcliente").toInt() == codigo;
            QVERIFY(achou);
        }
        // A failure writes one log line, "GetCodCliente : <client json> => <error>", and shows the
        // bare error through the presenter.
        if (erroNoLog.isEmpty()) {
            QCOMPARE(logteste::Descritas(), QStringList());
            QCOMPARE(apresentador.Textos(), QStringList());
        } else {
            QCOMPARE(logteste::Descritas(),
                     QStringList{"GetCodCliente : " + cliente->AsJson() + " => " + erroNoLog});
            QCOMPARE(apresentador.Textos(), QStringList{erroNoLog});
        }
    }

    // A created client carries every column the object has, cut to the column's width.
    void clienteNovoColunaAColuna() {
        auto cliente = clienteDaNuvem("987.654.321-00", 0);
        // 60 x's plus the letters ÁÉÍÓÚ make 65 characters, and exactly those 65 are expected
        // back. The accented letters count one each, and " ficou de fora" is cut off.
        cliente->Razaosocialnome =
            QString(60, QLatin1Char('x')) + QStringLiteral("ÁÉÍÓÚ ficou de fora");
        const int codigo = GetCodCliente(*modulos.DM, *cliente, FServico.Cliente());
        const QString sql =
            QStringLiteral("select razaosocialnome, nomefantasia, cnpjcpf, inscricaoestadualrg,"
                           " inscricaomunicipal, contato, cep, logradouro, numero, complemento,"
                           " bairro, codcidade, telefone, fax, celular, email, codvendedor,"
                           " tipopreco, acrescimoindividual, inativo, exibirnodispositivo,"
                           " pedidocomst, datacadastro = current_date from cliente where"
                           " codcliente = %1")
                .arg(codigo);
        QSqlDatabase db = modulos.DM->ZConnection1.Banco();
        QSqlQuery q(db);
        // The last column compares datacadastro with current_date, so it reads back as true. Every
        // value is compared through toString, for example 1.25 and 1.
        QVERIFY(q.exec(sql) && q.next());
        const QVariantList esperado{QString(60, QLatin1Char('x')) + QStringLiteral("ÁÉÍÓÚ"),
                                    "Quitanda do João",
                                    "987.654.321-00",
                                    "10.999.888-7",
                                    "55123",
                                    "João Araújo",
                                    "74000-100",
                                    "Rua 4",
                                    "88",
                                    "Fundos",
                                    "Setor Oeste",
                                    1,
                                    "(62)3222-1100",
                                    "(62)3222-1101",
                                    "(62)99999-0001",
                                    "joao@quitanda.example.com",
                                    2,
                                    "VAREJO",
                                    1.25,
                                    false,
                                    true,
                                    true,
                                    true};
        for (int i = 0; i < esperado.size(); ++i)
            QCOMPARE(q.value(i).toString(), esperado[i].toString());
    }

    // A new client the database refuses is logged and shown, nothing is reported, and the
    // caller learns of it: the order cannot go on without a client row.
    void insercaoRecusada() {
        // The check constraint makes the database refuse a client named RECUSADO.
        QCOMPARE(ExecutaSqlTeste(banco, "alter table cliente add constraint sem_recusado"
                                        " check (razaosocialnome <> 'RECUSADO')"),
                 QString());
        auto cliente = clienteDaNuvem("555.666.777-88", 0);
        cliente->Razaosocialnome = QStringLiteral("RECUSADO");
        const int antes = clientes();
        QString erro;
        // The exception is caught so its message can be checked after the constraint is dropped.
        try {
            GetCodCliente(*modulos.DM, *cliente, FServico.Cliente());
        } catch (const EErro& e) {
            erro = e.Mensagem();
        }
        // The constraint is dropped before any assertion because a failing QCOMPARE returns from
        // this slot, which would otherwise leave the table altered for the later cases.
        QCOMPARE(ExecutaSqlTeste(banco, "alter table cliente drop constraint sem_recusado"),
                 QString());
        // The message names the constraint, so the database's own error reaches the caller.
        QVERIFY2(erro.contains(QStringLiteral("sem_recusado")), qPrintable(erro));
        QCOMPARE(clientes(), antes);
        // No row was made, so nothing is reported to the service.
        QCOMPARE(relatos().size(), 0);
        // The server's message has LF line ends; the log writes every line CR LF.
        QCOMPARE(logteste::Descritas(),
                 QStringList{"GetCodCliente : " + cliente->AsJson() + " => " +
                             QString(erro).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))});
        QCOMPARE(apresentador.Textos(), QStringList{erro});

        // The data module is left ready for the next client.
        cliente->Razaosocialnome = QStringLiteral("Aceito");
        // The same data module must insert the next client and return a code greater than the
        // earlier row count.
        QVERIFY(GetCodCliente(*modulos.DM, *cliente, FServico.Cliente()) > antes);
    }

    // A new client without a document can be found again only by the code the service holds:
    // when the service does not take the code, no row is made (the order waits for the next
    // pass) and the next try makes exactly one.
    void semDocumentoSemRelato_data() {
        QTest::addColumn<QString>("falha");
        QTest::addColumn<QString>("erroNoLog");
        QTest::newRow("relato recusado") << "recusa"
                                         << "resposta recusada";
        QTest::newRow("relato sem conexão") << "fechar" << importador::MensagemSemConexao;
    }
    void semDocumentoSemRelato() {
        QFETCH(QString, falha);
        QFETCH(QString, erroNoLog);
        // An empty document, so the client has no document a later lookup could use.
        const auto cliente = clienteDaNuvem(QString(), 0);
        if (falha == QLatin1String("recusa"))
            FServico.ProgramaFalha({{"caminho", "/atualizacodcliente"},
                                    {"tipo", "status"},
                                    {"status", 404},
                                    {"vezes", 3},
                                    {"corpo", "resposta recusada"}});
        else
            FServico.ProgramaFalha({{"caminho", "/atualizacodcliente"}, {"tipo", "fechar"}});
        const int antes = clientes();

        // The failed report makes the call throw with no row inserted, and the error is logged and
        // shown once.
        QVERIFY_THROWS_EXCEPTION(EErro, GetCodCliente(*modulos.DM, *cliente, FServico.Cliente()));
        QCOMPARE(clientes(), antes);
        QCOMPARE(logteste::Descritas(),
                 QStringList{"GetCodCliente : " + cliente->AsJson() + " => " + erroNoLog});
        QCOMPARE(apresentador.Textos(), QStringList{erroNoLog});

        // The second try inserts exactly one row, and the service then holds that row's code for
        // its client id.
        const int codigo = GetCodCliente(*modulos.DM, *cliente, FServico.Cliente());
        QCOMPARE(clientes(), antes + 1);
        bool achou = false;
        for (const QJsonValue& c :
             FServico.AdminJson("/dev/clientes?emitente=34.719.526%2F0001-48").array())
            if (c.toObject().value("id").toInt() == cliente->ID)
                achou = c.toObject().value("codcliente").toInt() == codigo;
        QVERIFY(achou);
    }

    // A lookup that fails is the database's error and reaches the caller untouched.
    void consultaFalhando() {
        // Renaming cnpjcpf makes the lookup by document fail in the database.
        QCOMPARE(ExecutaSqlTeste(banco, "alter table cliente rename column cnpjcpf to documento"),
                 QString());
        const auto cliente = clienteDaNuvem("111.222.333-96", 0);
        // The failed lookup throws EErro, and the column is renamed back before any assertion so a
        // failure here cannot leave the table altered.
        QVERIFY_THROWS_EXCEPTION(EErro, GetCodCliente(*modulos.DM, *cliente, FServico.Cliente()));
        QCOMPARE(ExecutaSqlTeste(banco, "alter table cliente rename column documento to cnpjcpf"),
                 QString());
        // Unlike a refused insert, a failed lookup writes nothing to the log and sends no report.
        QCOMPARE(logteste::Descritas(), QStringList());
        QCOMPARE(relatos().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstClientes)
#include "tst_clientes.moc"
