// The exporter's calls against the real service: attempts and their outcome, bodies and
// headers as sent, the version call's reading and error rules.
#include "dto/Dto.Cliente.h"
#include "dto/Dto.CodigoBarra.h"
#include "dto/Dto.Configuracao.h"
#include "dto/Dto.FormaPagamento.h"
#include "dto/Dto.Funcionario.h"
#include "dto/Dto.Grupo.h"
#include "dto/Dto.HistoricoPedido.h"
#include "dto/Dto.Marca.h"
#include "dto/Dto.Produto.h"
#include "dto/Dto.TabelaPreco.h"
#include "dto/Dto.TabelaPrecoVendedor.h"
#include "dto/Dto.Vendedor.h"
#include "dto/Dto.VinculoProdutoCfop.h"
#include "dto/Erro.h"
#include "exporter/ApiExportador.h"
#include "exporter/TabelasExportadas.h"
#include "tests/common/PortaLivre.h"
#include "tests/service/ServicoTeste.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace exportador;

// Runs against a TServicoTeste started once in initTestCase; init calls Limpa before each test,
// and the request counts below assume the service's log then starts empty.
class TstApi : public QObject {
    Q_OBJECT

    TServicoTeste FServico{false};
    // Sent as the Authorization header of table calls and as the emitter key the service stores
    // data under.
    const QString FToken = QStringLiteral("12.345.678/0001-90");

    // Scripts one answer per status, in order, for caminho, with bodies "resposta 1", "resposta 2"
    // and so on, so a test can tell which attempt's answer came back; {404, 404, 404} ends with
    // "resposta 3".
    void falhas(const QString& caminho, const QList<int>& status) {
        for (int i = 0; i < status.size(); ++i)
            FServico.ProgramaFalha({{"caminho", caminho},
                                    {"tipo", "status"},
                                    {"status", status[i]},
                                    {"corpo", QStringLiteral("resposta %1").arg(i + 1)}});
    }
    // Scripts one answer with the given raw body; respostaInvalida and versaoTabelas treat it as a
    // status-200 answer.
    void texto(const QString& caminho, const QString& corpo) {
        FServico.ProgramaFalha({{"caminho", caminho}, {"tipo", "texto"}, {"corpo", corpo}});
    }
    // A list sent as the export sends it: to the endpoint of its table's entry.
    TRetornoPtr atualiza(const TClienteHttp& http, const char* tabela, const TJsonDTO& lista,
                         int tentativa = 1) {
        // TabelaExportada maps the table's name to its endpoint, so "ExportaCliente" goes to
        // "/atualizacliente".
        return ApiAtualizaTabela(http, FToken, TabelaExportada(tabela).Caminho, lista, tentativa);
    }
    // The first client carries quotes and accented letters, so the body comparison checks the text
    // is sent exactly as AsJson renders it; the second is marked deleted.
    static void duasPessoas(TListaCliente& lista) {
        TCliente* a = lista.Items.Novo();
        a->Codcliente = 1;
        a->Razaosocialnome = QStringLiteral("Conceição \"Ltda\"");
        TCliente* b = lista.Items.Novo();
        b->Codcliente = 2;
        b->Deletado = true;
    }

private Q_SLOTS:
    void initTestCase() {
        // An empty string means the service started; otherwise its text is the failure shown.
        const QString erro = FServico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }
    void init() { FServico.Limpa(); }

    // Statuses scripted for the first attempts (200 after them): how many requests, the
    // outcome, or an error on a server status of the third attempt.
    void tentativas_data() {
        QTest::addColumn<QList<int>>("status");
        QTest::addColumn<int>("requisicoes");
        QTest::addColumn<int>("final");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("erro");
        // No scripted failure: the first attempt gets 200 and no retry follows.
        QTest::newRow("200 na primeira") << QList<int>{} << 1 << 200 << "" << false;
        // 404 is retried up to the third attempt and then returned, not raised, with the third
        // answer's body.
        QTest::newRow("404 três vezes")
            << QList<int>{404, 404, 404} << 3 << 404 << "resposta 3" << false;
        QTest::newRow("503, 503, 200") << QList<int>{503, 503} << 3 << 200 << "" << false;
        // Only 200 counts as accepted, so 201 is retried like a refusal.
        QTest::newRow("201 conta como recusa")
            << QList<int>{201, 201, 201} << 3 << 201 << "resposta 3" << false;
        // A server status on the third attempt raises; 503 on the first two only leads to another
        // try.
        QTest::newRow("503 três vezes") << QList<int>{503, 503, 503} << 3 << 0 << "" << true;
        // Earlier 404s are retried, and the 500 on the last attempt still raises.
        QTest::newRow("500 só na terceira") << QList<int>{404, 404, 500} << 3 << 0 << "" << true;
    }
    void tentativas() {
        QFETCH(QList<int>, status);
        QFETCH(int, requisicoes);
        QFETCH(int, final);
        QFETCH(QString, mensagem);
        QFETCH(bool, erro);
        falhas(QStringLiteral("/atualizacliente"), status);
        TListaCliente lista;
        duasPessoas(lista);
        TRetornoPtr r;
        bool levantou = false;
        try {
            // Attempt 1 allows up to three requests.
            r = atualiza(FServico.Cliente(), "ExportaCliente", lista, 1);
        } catch (const EErro& e) {
            levantou = true;
            // The error text names the last status received, e.g. "503".
            QVERIFY(e.Mensagem().contains(QString::number(status.last())));
        }
        QCOMPARE(levantou, erro);
        const QJsonArray log = FServico.Requisicoes();
        QCOMPARE(log.size(), requisicoes);
        for (const QJsonValue& v : log) {
            const QJsonObject req = v.toObject();
            QCOMPARE(req.value("caminho").toString(), QStringLiteral("/atualizacliente"));
            // Every attempt resends the same body and the same three headers.
            QCOMPARE(req.value("corpo").toString(), lista.AsJson());
            QCOMPARE(CabecalhoRegistrado(req, QStringLiteral("Authorization")), FToken);
            QCOMPARE(CabecalhoRegistrado(req, QStringLiteral("Accept")),
                     QStringLiteral("application/json"));
            QCOMPARE(CabecalhoRegistrado(req, QStringLiteral("Content-Type")),
                     QStringLiteral("application/json"));
        }
        // After a raise r was never set, so only the request log can be checked.
        if (erro)
            return;
        QCOMPARE(r->StatusCode, final);
        if (!mensagem.isEmpty())
            QCOMPARE(r->Mensagem, mensagem);
    }

    // A 200 whose body is no JSON cannot be the service's receipt (a proxy's page, a cut
    // answer): the batch may not be stored, so it is tried again and never taken as sent.
    void respostaInvalida_data() {
        QTest::addColumn<QStringList>("corpos");
        QTest::addColumn<int>("requisicoes");
        QTest::addColumn<bool>("erro");
        // The page is retried and the next answer is the default 200 receipt, so two requests and
        // no error.
        QTest::newRow("página, depois recibo") << QStringList{"<html>ok</html>"} << 2 << false;
        // Three unreadable answers use up all attempts and end in an error.
        QTest::newRow("cortada, vazia, página")
            << QStringList{"{\"mensagem\":", "", "<html>ok</html>"} << 3 << true;
    }
    void respostaInvalida() {
        QFETCH(QStringList, corpos);
        QFETCH(int, requisicoes);
        QFETCH(bool, erro);
        for (const QString& corpo : corpos)
            texto(QStringLiteral("/atualizacliente"), corpo);
        TListaCliente lista;
        duasPessoas(lista);
        bool levantou = false;
        try {
            TRetornoPtr r = atualiza(FServico.Cliente(), "ExportaCliente", lista, 1);
            QCOMPARE(r->StatusCode, 200);
        } catch (const EErro& e) {
            levantou = true;
            // Only the first 20 characters are compared, so the check does not depend on which
            // body MensagemRespostaInvalida works into its text.
            QVERIFY2(e.Mensagem().startsWith(MensagemRespostaInvalida(QString()).left(20)),
                     qPrintable(e.Mensagem()));
        }
        QCOMPARE(levantou, erro);
        QCOMPARE(FServico.Requisicoes().size(), requisicoes);
    }

    // A later attempt number makes fewer attempts; none is made above the third.
    void numeroDaTentativa() {
        // Starting at attempt 2 leaves attempts 2 and 3, so two requests go out and the third
        // scripted 404 is never used.
        falhas(QStringLiteral("/atualizamarca"), {404, 404, 404});
        TRetornoPtr r = atualiza(FServico.Cliente(), "ExportaMarca", TListaMarca(), 2);
        QCOMPARE(r->StatusCode, 404);
        QCOMPARE(FServico.Requisicoes().size(), 2);
    }

    // Every exported table reaches its own endpoint; the service stores what it got.
    void caminhos() {
        // The log lists requests in call order, which the loop below relies on when it pairs each
        // entry with esperados.
        const TClienteHttp http = FServico.Cliente();
        TListaGrupo grupos;
        grupos.Items.Novo()->Codgrupo = 7;
        QCOMPARE(atualiza(http, "ExportaGrupo", grupos)->StatusCode, 200);
        QCOMPARE(atualiza(http, "ExportaCodigoBarra", TListaCodigoBarra())->StatusCode, 200);
        QCOMPARE(atualiza(http, "ExportaConfiguracao", TListaConfiguracao())->StatusCode, 200);
        QCOMPARE(atualiza(http, "ExportaFormaPagamento", TListaFormaPagamento())->StatusCode, 200);
        QCOMPARE(atualiza(http, "ExportaFuncionario", TListaFuncionario())->StatusCode, 200);
        QCOMPARE(atualiza(http, "ExportaHistoricoPedido", TListaHistoricoPedido())->StatusCode,
                 200);
        QCOMPARE(atualiza(http, "ExportaProduto", TListaProduto())->StatusCode, 200);
        QCOMPARE(atualiza(http, "ExportaTabelaPreco", TListaTabelaPreco())->StatusCode, 200);
        QCOMPARE(
            atualiza(http, "ExportaTabelaPrecoVendedor", TListaTabelaPrecoVendedor())->StatusCode,
            200);
        QCOMPARE(atualiza(http, "ExportaVendedor", TListaVendedor())->StatusCode, 200);
        QCOMPARE(
            atualiza(http, "ExportaVinculoProdutoCfop", TListaVinculoProdutoCfop())->StatusCode,
            200);
        TVersao versao;
        versao.Cliente = 12;
        // The version is saved under the emitter sent as FToken.
        QCOMPARE(ApiSalvaVersao(http, FToken, versao)->StatusCode, 200);
        const QStringList esperados{"/atualizagrupo",
                                    "/atualizacodigobarra",
                                    "/atualizaconfiguracao",
                                    "/atualizaformapagamento",
                                    "/atualizafuncionario",
                                    "/atualizahistoricopedido",
                                    "/atualizaproduto",
                                    "/atualizatabelapreco",
                                    "/atualizatabelaprecovendedor",
                                    "/atualizavendedor",
                                    "/atualizavinculoprodutocfop",
                                    "/salvaversao"};
        const QJsonArray log = FServico.Requisicoes();
        QCOMPARE(log.size(), esperados.size());
        for (int i = 0; i < esperados.size(); ++i)
            QCOMPARE(log[i].toObject().value("caminho").toString(), esperados[i]);
        // An empty list still has its wrapper as the body.
        QCOMPARE(log[1].toObject().value("corpo").toString(), TListaCodigoBarra().AsJson());
        // Reads the stored version back through the service's admin path; the token is
        // percent-encoded because its "/" would otherwise break the query.
        QCOMPARE(FServico
                     .AdminJson(QStringLiteral("/dev/versao?emitente=") +
                                QUrl::toPercentEncoding(FToken))
                     .object()
                     .value("cliente")
                     .toInt(),
                 12);
    }

    // The emitter's own document is the token; a repeat sends the same emitter again.
    void emitente() {
        // One 404 then the default 200, so two requests, both authorised with e.Cnpjcpf rather
        // than FToken.
        falhas(QStringLiteral("/atualizaemitente"), {404});
        TEmitente e;
        e.Cnpjcpf = QStringLiteral("98.765.432/0001-10");
        e.Razaosocial = QStringLiteral("Padaria Sol");
        TRetornoPtr r = ApiAtualizaEmitente(FServico.Cliente(), e);
        QCOMPARE(r->StatusCode, 200);
        const QJsonArray log = FServico.Requisicoes();
        QCOMPARE(log.size(), 2);
        for (const QJsonValue& v : log) {
            QCOMPARE(CabecalhoRegistrado(v.toObject(), "Authorization"), e.Cnpjcpf);
            QCOMPARE(v.toObject().value("corpo").toString(), e.AsJson());
        }
    }

    // The document goes into the CNPJ body as a JSON string: quotes and backslashes cannot
    // break the body or add members. A blank token sends no Authorization header.
    void corpoCnpj_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("pontuado") << "12.345.678/0001-90";
        // Contains a quote, a comma and a backslash that would close the string and add a member
        // "x" if the token were pasted into the body unescaped.
        QTest::newRow("aspas e barra") << "12\",\"x\":\"1\\";
        QTest::newRow("acento") << "Conceição";
        // An empty token must still give a valid body, only without the header.
        QTest::newRow("vazio") << "";
    }
    void corpoCnpj() {
        QFETCH(QString, token);
        std::unique_ptr<TVersao> versao;
        // Both calls send the same body; their results are not checked, only what reached the
        // service.
        ApiVersaoTabelas(FServico.Cliente(), token, versao);
        ApiApagaTabelas(FServico.Cliente(), token);
        const QJsonArray log = FServico.Requisicoes();
        QVERIFY(log.size() >= 2);
        for (const QJsonValue& v : log) {
            const QJsonObject req = v.toObject();
            QJsonParseError erro;
            const QJsonDocument corpo =
                QJsonDocument::fromJson(req.value("corpo").toString().toUtf8(), &erro);
            QCOMPARE(erro.error, QJsonParseError::NoError);
            // The token adds no keys beside cnpjcpf_emitente.
            QCOMPARE(corpo.object().keys(), QStringList{"cnpjcpf_emitente"});
            QCOMPARE(corpo.object().value("cnpjcpf_emitente").toString(), token);
            bool existe = false;
            // The third argument reports whether the header was sent at all, separating a missing
            // header from an empty one.
            CabecalhoRegistrado(req, QStringLiteral("Authorization"), &existe);
            QCOMPARE(existe, !token.isEmpty());
        }
        QCOMPARE(log.first().toObject().value("caminho").toString(),
                 QStringLiteral("/versaotabelas"));
        QCOMPARE(log.last().toObject().value("caminho").toString(),
                 QStringLiteral("/apagatabelas"));
        // Exact output for a plain token: no spaces and "/" left as it is.
        QCOMPARE(CorpoCnpj(QStringLiteral("1.2/3")),
                 QStringLiteral("{\"cnpjcpf_emitente\":\"1.2/3\"}"));
    }

    // Bodies of a status-200 answer: what fills the versions and what ends in the
    // no-connection error.
    void versaoTabelas_data() {
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<int>("cliente");
        QTest::addColumn<bool>("erro");
        // A JSON object fills matching fields, keeping a negative value such as produto −1.
        QTest::newRow("objeto") << "{\"cliente\":5,\"produto\":-1}" << 5 << false;
        // Non-JSON, empty, array and null bodies give a zeroed TVersao with no error.
        QTest::newRow("não JSON") << "<html>erro</html>" << 0 << false;
        QTest::newRow("vazio") << "" << 0 << false;
        QTest::newRow("array") << "[1,2]" << 0 << false;
        QTest::newRow("null") << "null" << 0 << false;
        // A bare JSON string, number or boolean raises the no-connection error and leaves versao
        // null.
        QTest::newRow("texto") << "\"abc\"" << 0 << true;
        QTest::newRow("número") << "42" << 0 << true;
        QTest::newRow("booleano") << "true" << 0 << true;
    }
    void versaoTabelas() {
        QFETCH(QString, corpo);
        QFETCH(int, cliente);
        QFETCH(bool, erro);
        texto(QStringLiteral("/versaotabelas"), corpo);
        std::unique_ptr<TVersao> versao;
        try {
            TRetornoPtr r = ApiVersaoTabelas(FServico.Cliente(), FToken, versao);
            QVERIFY(!erro);
            QCOMPARE(r->StatusCode, 200);
            QVERIFY(versao);
            QCOMPARE(versao->Cliente, cliente);
            if (cliente == 0) {
                // With a zero client every integer field, walked through the descriptor, must also
                // read 0, so no partial fill goes unnoticed.
                for (const TCampo& c : versao->Descritor().Campos)
                    if (c.Tipo == TTipoCampo::Inteiro)
                        QCOMPARE(c.Le(*versao).toInt(), 0);
            } else {
                QCOMPARE(versao->Produto, -1);
            }
        } catch (const EErro& e) {
            QVERIFY(erro);
            QCOMPARE(e.Mensagem(), MensagemSemConexao);
            QVERIFY(!versao);
        }
        // A 200 answer to the version call is never retried, even when its body is unreadable.
        QCOMPARE(FServico.Requisicoes().size(), 1);
    }

    // A server error status three times is returned, not raised, and hands no versions over.
    void versaoTabelasRecusada() {
        falhas(QStringLiteral("/versaotabelas"), {503, 503, 503});
        // versao starts filled so the test can show the call resets it.
        std::unique_ptr<TVersao> versao = std::make_unique<TVersao>();
        TRetornoPtr r = ApiVersaoTabelas(FServico.Cliente(), FToken, versao);
        // After three 503s the last answer is returned with the third body rather than raised.
        QCOMPARE(r->StatusCode, 503);
        QCOMPARE(r->Mensagem, QStringLiteral("resposta 3"));
        QVERIFY(!versao);
        QCOMPARE(FServico.Requisicoes().size(), 3);
    }

    // No server listening: one attempt, an error at once.
    void semConexao() {
        // A port with nothing listening, so each connection attempt is refused.
        const int porta = PortaLivre();
        QVERIFY(porta > 0);
        const TClienteHttp http(QStringLiteral("http://127.0.0.1:%1").arg(porta));
        // A refused connection raises at once instead of using the retries.
        QVERIFY_THROWS_EXCEPTION(EErro, atualiza(http, "ExportaGrupo", TListaGrupo()));
        std::unique_ptr<TVersao> versao;
        try {
            ApiVersaoTabelas(http, FToken, versao);
            QFAIL("sem erro");
        } catch (const EErro& e) {
            // The version call turns a refused connection into MensagemSemConexao.
            QCOMPARE(e.Mensagem(), MensagemSemConexao);
        }
    }
};

// Generates a main that creates a QCoreApplication, with no GUI, before running the slots; the moc
// include below is needed because this Q_OBJECT class is defined in the .cpp file.
QTEST_GUILESS_MAIN(TstApi)
#include "tst_api.moc"
