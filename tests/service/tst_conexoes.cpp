// Kept connections of the HTTP client, counted by a relay between it and the real service:
// calls made one after the other share one connection, over HTTP and HTTPS, from any client
// object or thread; a connection the service closed is replaced before the next request goes
// out; what one call set (the trusted authorities, the limits) never carries over to the next.
#include "bench/Rele.h"
#include "dto/Erro.h"
#include "shared/ClienteHttp.h"
#include "tests/common/ProgramaTeste.h"
#include "tests/service/ServicoTeste.h"

#include <atomic>
#include <memory>
#include <QtTest>
#include <thread>
#include <vector>

namespace {
const QString Token = QStringLiteral("11.222.333/0001-81");
const QString Corpo = QStringLiteral("{\"cnpjcpf_emitente\":\"11.222.333/0001-81\"}");

int status(const TClienteHttp& http) {
    return http.Post(QStringLiteral("/versaotabelas"), Token, Corpo).StatusCode;
}
} // namespace

class TstConexoes : public QObject {
    Q_OBJECT

    TServicoTeste FHttp{false};
    TServicoTeste FHttps{true};
    std::unique_ptr<TRele> FRele;

    TServicoTeste& servico(bool https) { return https ? FHttps : FHttp; }
    // A client of the service behind a fresh relay (no delay), trusting `ca` over HTTPS.
    TClienteHttp peloRele(bool https, const QString& ca) {
        const QUrl url(servico(https).Url());
        FRele = std::make_unique<TRele>(url.host().toStdString(), std::uint16_t(url.port()), 0);
        return TClienteHttp(QStringLiteral("%1://127.0.0.1:%2")
                                .arg(https ? QStringLiteral("https") : QStringLiteral("http"))
                                .arg(FRele->Porta()),
                            ca);
    }
    TClienteHttp peloRele(bool https) { return peloRele(https, servico(https).Ca()); }

    static void protocolos() {
        QTest::addColumn<bool>("https");
        QTest::newRow("http") << false;
        QTest::newRow("https") << true;
    }

private Q_SLOTS:
    void initTestCase() {
        for (TServicoTeste* s : {&FHttp, &FHttps}) {
            const QString erro = s->Inicia();
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
        }
    }
    void init() {
        FHttp.Limpa();
        FHttps.Limpa();
    }
    void cleanup() { FRele.reset(); }

    // A pass makes one call per order, and each program makes a new client object per pass:
    // all of them go over the connection the first call opened.
    void chamadasSeguidasUsamUmaConexao_data() { protocolos(); }
    void chamadasSeguidasUsamUmaConexao() {
        QFETCH(bool, https);
        const TClienteHttp primeiro = peloRele(https);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(status(primeiro), 200);
        const TClienteHttp outro(primeiro.UrlBase(), primeiro.Certificado());
        for (int i = 0; i < 10; ++i)
            QCOMPARE(status(outro), 200);
        QCOMPARE(servico(https).Requisicoes(0, QStringLiteral("/versaotabelas")).size(), 20);
        QCOMPARE(FRele->Conexoes(), 1);
    }

    // The service restarted between two calls (its connections closed, the same port): the
    // next call opens a new connection and its request reaches the service once.
    void conexaoFechadaPeloServicoEReaberta_data() { protocolos(); }
    void conexaoFechadaPeloServicoEReaberta() {
        QFETCH(bool, https);
        TServicoTeste& s = servico(https);
        const TClienteHttp http = peloRele(https);
        QCOMPARE(status(http), 200);
        s.DefineArgumentos({QStringLiteral("--porta"), QString::number(QUrl(s.Url()).port())});
        const QString erro = s.Inicia();
        s.DefineArgumentos({});
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(status(http), 200);
        QCOMPARE(s.Requisicoes(0, QStringLiteral("/versaotabelas")).size(), 1);
        QCOMPARE(FRele->Conexoes(), 2);
    }

    // A connection that dies after the request went out is a transport failure like any
    // other: the request is not sent again behind the caller's back (the caller's attempts
    // decide that), and the next call works.
    void conexaoQueCaiNoMeioNaoReenvia_data() { protocolos(); }
    void conexaoQueCaiNoMeioNaoReenvia() {
        QFETCH(bool, https);
        TServicoTeste& s = servico(https);
        const TClienteHttp http = peloRele(https);
        QCOMPARE(status(http), 200); // the connection is kept now
        s.ProgramaFalha({{"caminho", "/versaotabelas"}, {"tipo", "fechar"}});
        try {
            const int r = status(http);
            QFAIL(qPrintable(QStringLiteral("respondeu %1").arg(r)));
        } catch (const EErro& e) {
            QVERIFY2(e.Mensagem().contains(QStringLiteral("/api/ordix/versaotabelas")),
                     qPrintable(e.Mensagem()));
        }
        QCOMPARE(s.Requisicoes(0, QStringLiteral("/versaotabelas")).size(), 2);
        QCOMPARE(status(http), 200);
        QCOMPARE(s.Requisicoes(0, QStringLiteral("/versaotabelas")).size(), 3);
    }

    // A connection verified with the right authority is never lent to a client that trusts
    // another one, or only the system's: their calls still fail the certificate check.
    void autoridadeDeOutraChamadaNaoVale_data() {
        QTest::addColumn<QString>("caso");
        QTest::newRow("só as do sistema") << "sistema";
        QTest::newRow("autoridade estranha") << "estranha";
    }
    void autoridadeDeOutraChamadaNaoVale() {
        QFETCH(QString, caso);
        QTemporaryDir pasta;
        const QString ca = caso == QLatin1String("estranha") ? CaEstranha(pasta.path()) : QString();
        const TClienteHttp certo = peloRele(true);
        QCOMPARE(status(certo), 200);
        const TClienteHttp errado(certo.UrlBase(), ca);
        QVERIFY_THROWS_EXCEPTION(EErro, status(errado));
        QCOMPARE(status(certo), 200);
        QVERIFY_THROWS_EXCEPTION(EErro, status(errado));
        QCOMPARE(FHttps.Requisicoes(0, QStringLiteral("/versaotabelas")).size(), 2);
    }

    // The size limit of one client is not the next one's.
    void limitesDeOutraChamadaNaoValem() {
        const TClienteHttp normal = peloRele(true);
        QCOMPARE(status(normal), 200);
        TClienteHttp pequeno(normal.UrlBase(), normal.Certificado());
        pequeno.DefineTamanhoMaximoResposta(5);
        QVERIFY_THROWS_EXCEPTION(EErro, status(pequeno));
        QCOMPARE(status(normal), 200);
    }

    // Threads calling at the same time each get a connection of their own (never one in use),
    // and keep it for their next calls.
    void variasThreadsAoMesmoTempo_data() { protocolos(); }
    void variasThreadsAoMesmoTempo() {
        QFETCH(bool, https);
        const TClienteHttp http = peloRele(https);
        constexpr int Threads = 4, Chamadas = 25;
        std::atomic<int> aceitas{0};
        std::vector<std::thread> fios;
        for (int t = 0; t < Threads; ++t)
            fios.emplace_back([&] {
                for (int i = 0; i < Chamadas; ++i) {
                    try {
                        if (status(http) == 200)
                            ++aceitas;
                    } catch (const EErro&) {
                    }
                }
            });
        for (std::thread& f : fios)
            f.join();
        QCOMPARE(aceitas.load(), Threads * Chamadas);
        QCOMPARE(servico(https).Requisicoes(0, QStringLiteral("/versaotabelas")).size(),
                 Threads * Chamadas);
        QVERIFY2(FRele->Conexoes() <= Threads, qPrintable(QString::number(FRele->Conexoes())));
    }
};

QTEST_GUILESS_MAIN(TstConexoes)
#include "tst_conexoes.moc"
