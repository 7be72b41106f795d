// The HTTP client against the real service: TLS verification, headers and body as sent,
// transport failures reported as errors, and the stall limit.
#include "dto/Erro.h"
#include "shared/ClienteHttp.h"
#include "tests/service/ServicoTeste.h"

#include <QTcpServer>
#include <QtTest>

// Each test talks to one of two copies of the real service, one plain and one over TLS. Both are
// started once for the whole case and reset before every test function, so a test may use either
// one.
class TstClienteHttp : public QObject {
    Q_OBJECT

private:
    // Started without TLS: its Url() is an http address, and falhasDeTransporte reuses it under an
    // https scheme to reach a server that does not speak TLS.
    TServicoTeste FHttp{false};
    TServicoTeste FHttps{true};

    // The last request the service logged.
    QJsonObject ultima(const TServicoTeste& s) {
        // Reads the service's own log of the requests it received. An empty log gives an empty
        // object, so the checks that follow fail on missing values instead of indexing past the
        // end.
        const QJsonArray r = s.Requisicoes();
        return r.isEmpty() ? QJsonObject() : r.last().toObject();
    }

private slots:
    // If either service fails to start, the returned error text fails the case before any test
    // function runs.
    void initTestCase() {
        QString erro = FHttp.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        erro = FHttps.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }
    // Both services are reset, whichever one the test then uses, so nothing scripted or logged by
    // an earlier test is seen by the next.
    void init() {
        FHttp.Limpa();
        FHttps.Limpa();
    }

    // The rows pair what is sent with what the service must log and answer. A token of only spaces
    // goes out with no Authorization header and gets 401. A body of one space counts as no body at
    // all and gets 400.
    void enviaCabecalhosECorpo_data() {
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<bool>("comAutorizacao");
        QTest::addColumn<int>("status");
        QTest::newRow("http") << false << "12.345.678/0001-90"
                              << "{\"cnpjcpf_emitente\":\"x\"}" << true << 200;
        QTest::newRow("https") << true << "12.345.678/0001-90"
                               << "{\"a\":\"\\u00E7\"}" << true << 200;
        QTest::newRow("token em branco") << true << "  "
                                         << "{\"cnpjcpf_emitente\":\"\"}" << false << 401;
        // No body at all: the service refuses it as no JSON.
        QTest::newRow("corpo em branco") << false << "123"
                                         << " " << true << 400;
    }
    void enviaCabecalhosECorpo() {
        QFETCH(bool, https);
        QFETCH(QString, token);
        QFETCH(QString, corpo);
        QFETCH(bool, comAutorizacao);
        QFETCH(int, status);
        // Selects the service from the row; `ultima` must then read the log of that same service.
        const TServicoTeste& s = https ? FHttps : FHttp;
        const TRespostaHttp r = s.Cliente().Post(QStringLiteral("/versaotabelas"), token, corpo);
        const QJsonObject req = ultima(s);
        QCOMPARE(req.value(QStringLiteral("caminho")).toString(), QStringLiteral("/versaotabelas"));
        bool existe = false;
        // The out flag tells an absent header from one sent with an empty value, which a plain
        // string comparison could not do.
        const QString autorizacao =
            CabecalhoRegistrado(req, QStringLiteral("Authorization"), &existe);
        QCOMPARE(existe, comAutorizacao);
        if (comAutorizacao)
            QCOMPARE(autorizacao, token);
        QCOMPARE(CabecalhoRegistrado(req, QStringLiteral("Accept")),
                 QStringLiteral("application/json"));
        // Bodies are judged after trimming: for the row with " ", temCorpo is false, so the
        // service must log an empty body and no Content-Type.
        const bool temCorpo = !corpo.trimmed().isEmpty();
        QCOMPARE(req.value(QStringLiteral("corpo")).toString(), temCorpo ? corpo : QString());
        QCOMPARE(CabecalhoRegistrado(req, QStringLiteral("Content-Type")),
                 temCorpo ? QStringLiteral("application/json") : QString());
        QCOMPARE(r.StatusCode, status);
        // Refusals such as 401 and 400 also come back with a JSON object body.
        QVERIFY(r.Corpo.startsWith(QLatin1Char('{')));
    }

    void devolveStatusECorpoComoVieram_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("corpo");
        // The body of the 503 row is plain text with non-ASCII characters. It must come back
        // unchanged and unparsed, and the empty 404 body must come back as an empty string.
        QTest::newRow("503") << 503 << "Servi\u00E7o indispon\u00EDvel";
        QTest::newRow("201") << 201 << "{\"ok\":true}";
        QTest::newRow("404 vazio") << 404 << "";
    }
    void devolveStatusECorpoComoVieram() {
        QFETCH(int, status);
        QFETCH(QString, corpo);
        // The service is scripted to answer /getpedidos with exactly this status and body.
        FHttps.ProgramaFalha(
            {{"caminho", "/getpedidos"}, {"tipo", "status"}, {"status", status}, {"corpo", corpo}});
        const TRespostaHttp r =
            FHttps.Cliente().Post(QStringLiteral("/getpedidos"), QStringLiteral("1"), "{}");
        QCOMPARE(r.StatusCode, status);
        QCOMPARE(r.Corpo, corpo);
    }

    // Each case must end in an error that names the address, never in a status.
    void falhasDeTransporte_data() {
        QTest::addColumn<QString>("caso");
        QTest::newRow("autoridade desconhecida") << "ca";
        QTest::newRow("conexão fechada sem resposta") << "fechar";
        QTest::newRow("servidor parado além do limite") << "atraso";
        QTest::newRow("porta sem servidor") << "recusada";
        QTest::newRow("https falando com http") << "protocolo";
    }
    void falhasDeTransporte() {
        QFETCH(QString, caso);
        TClienteHttp cliente = FHttps.Cliente();
        if (caso == QLatin1String("ca")) {
            // Built from the URL alone, with no authority given, so the test service's certificate
            // fails verification.
            cliente = TClienteHttp(FHttps.Url());
        } else if (caso == QLatin1String("fechar")) {
            FHttps.ProgramaFalha({{"caminho", "/getpedidos"}, {"tipo", "fechar"}});
        } else if (caso == QLatin1String("atraso")) {
            // libcurl measures the speed over the last few seconds, so the silence must last
            // a while longer than the limit itself.
            cliente.DefineLimites(10, 1);
            FHttps.ProgramaFalha(
                {{"caminho", "/getpedidos"}, {"tipo", "atraso"}, {"atraso_ms", 8000}});
        } else if (caso == QLatin1String("recusada")) {
            // Asks the system for a free local port, then closes it, so that connecting to it is
            // refused because nothing listens there.
            QTcpServer livre;
            QVERIFY(livre.listen(QHostAddress::LocalHost));
            const quint16 porta = livre.serverPort();
            livre.close();
            cliente = TClienteHttp(QStringLiteral("http://127.0.0.1:%1").arg(porta));
        } else if (caso == QLatin1String("protocolo")) {
            // The plain service's address with the scheme swapped to https, trusting the TLS
            // service's authority: the TLS handshake meets a server that answers in plain HTTP.
            cliente = TClienteHttp(
                QString(FHttp.Url()).replace(QStringLiteral("http:"), QStringLiteral("https:")),
                FHttps.Ca());
        }
        try {
            // Any HTTP answer, whatever its status, means the failure was not reported as an
            // error.
            const TRespostaHttp r = cliente.Post(QStringLiteral("/getpedidos"), "1", "{}");
            QFAIL(qPrintable(QStringLiteral("respondeu %1").arg(r.StatusCode)));
        } catch (const EErro& e) {
            // The call is for /getpedidos, yet the message must show /api/ordix/getpedidos, the
            // full address the client built.
            QVERIFY2(e.Mensagem().contains(QStringLiteral("/api/ordix/getpedidos")),
                     qPrintable(e.Mensagem()));
        }
    }

    // A slow answer ends at the total time limit, a big one at the size limit, each with its
    // own error; a header value that could start another header is never sent.
    void limitesDaChamada_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        // The second column is a fragment that the thrown message must contain.
        QTest::newRow("tempo total") << "tempo"
                                     << "Tempo limite de 1 s excedido";
        QTest::newRow("resposta grande") << "tamanho"
                                         << "maior que o limite de 500 bytes";
        QTest::newRow("CR LF no cabeçalho") << "crlf"
                                            << "quebra de linha";
        QTest::newRow("LF no cabeçalho") << "lf"
                                         << "quebra de linha";
    }
    void limitesDaChamada() {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        TClienteHttp cliente = FHttps.Cliente();
        QString token = QStringLiteral("1");
        if (caso == QLatin1String("tempo")) {
            // Well inside the stall limit: only the total limit can end it.
            cliente.DefineLimiteTotal(1);
            FHttps.ProgramaFalha(
                {{"caminho", "/getpedidos"}, {"tipo", "atraso"}, {"atraso_ms", 4000}});
        } else if (caso == QLatin1String("tamanho")) {
            cliente.DefineTamanhoMaximoResposta(500);
            // One byte over the 500-byte limit set just above.
            FHttps.ProgramaFalha({{"caminho", "/getpedidos"},
                                  {"tipo", "texto"},
                                  {"corpo", QString(501, QLatin1Char('x'))}});
        } else if (caso == QLatin1String("crlf")) {
            // A token that would end the Authorization line and add a header of its own. The
            // client must refuse it before anything is sent.
            token = QStringLiteral("1\r\nX-Injetado: sim");
        } else {
            token = QStringLiteral("1\nX-Injetado: sim");
        }
        // The log size before the call, so the check below can tell that a refused header sent no
        // request at all.
        const int antes = FHttps.Requisicoes().size();
        try {
            const TRespostaHttp r = cliente.Post(QStringLiteral("/getpedidos"), token, "{}");
            QFAIL(qPrintable(QStringLiteral("respondeu %1").arg(r.StatusCode)));
        } catch (const EErro& e) {
            QVERIFY2(e.Mensagem().contains(mensagem), qPrintable(e.Mensagem()));
        }
        if (caso == QLatin1String("crlf") || caso == QLatin1String("lf"))
            QCOMPARE(FHttps.Requisicoes().size(), antes); // nothing went out
        // Exactly at the limit is still an answer.
        if (caso == QLatin1String("tamanho")) {
            FHttps.ProgramaFalha({{"caminho", "/getpedidos"},
                                  {"tipo", "texto"},
                                  {"corpo", QString(500, QLatin1Char('y'))}});
            // With a body of exactly 500 bytes and the same limit, the answer is returned in full.
            QCOMPARE(cliente.Post(QStringLiteral("/getpedidos"), "1", "{}").Corpo.size(), 500);
        }
    }

    // The same client recovers at the next call: nothing of a failed exchange is kept.
    void depoisDeUmaFalhaAProximaChamadaFunciona() {
        // The scripted close is consumed by the first call: the second call on the same const
        // client object gets 200.
        FHttps.ProgramaFalha({{"caminho", "/getpedidos"}, {"tipo", "fechar"}});
        const TClienteHttp cliente = FHttps.Cliente();
        QVERIFY_THROWS_EXCEPTION(EErro, cliente.Post(QStringLiteral("/getpedidos"), "1", "{}"));
        QCOMPARE(cliente.Post(QStringLiteral("/getpedidos"), "1", "{}").StatusCode, 200);
    }
};

QTEST_GUILESS_MAIN(TstClienteHttp)
#include "tst_clientehttp.moc"
