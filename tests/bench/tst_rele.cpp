// The delaying relay of the benchmarks: bytes arrive whole and in order in both directions,
// closes travel with the data, many connections at once, and the real service answers
// through it. Times are never asserted.
#include "bench/Rele.h"
#include "tests/service/ServicoTeste.h"

#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <QtTest>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A plain TCP echo server: each connection gets back what it sent, then a close once the
// client has closed its side.
class TEco {
public:
    TEco() {
        FEscuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ::bind(FEscuta, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(FEscuta, 256);
        ::getsockname(FEscuta, reinterpret_cast<sockaddr*>(&a), &n);
        FPorta = ntohs(a.sin_port);
        FAceitador = std::thread([this] {
            for (;;) {
                const int c = ::accept4(FEscuta, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    return;
                FFios.emplace_back([c] {
                    std::vector<char> b(1 << 15);
                    for (;;) {
                        const ssize_t k = ::recv(c, b.data(), b.size(), 0);
                        if (k <= 0)
                            break;
                        for (ssize_t f = 0; f < k;) {
                            const ssize_t e = ::send(c, b.data() + f, size_t(k - f), MSG_NOSIGNAL);
                            if (e <= 0)
                                break;
                            f += e;
                        }
                    }
                    ::shutdown(c, SHUT_WR);
                    ::close(c);
                });
            }
        });
    }
    ~TEco() {
        ::shutdown(FEscuta, SHUT_RDWR);
        ::close(FEscuta);
        FAceitador.join();
        for (std::thread& t : FFios)
            t.join();
    }
    std::uint16_t Porta() const { return FPorta; }

private:
    int FEscuta = -1;
    std::uint16_t FPorta = 0;
    std::thread FAceitador;
    std::vector<std::thread> FFios; // only the acceptor adds to it
};

int Conecta(std::uint16_t porta) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(porta);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Bytes that differ from position to position and from one connection to another.
QByteArray Padrao(int tamanho, int semente) {
    QByteArray b(tamanho, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(semente) * 7919u;
    for (int i = 0; i < tamanho; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// Sends `dados` in pieces of `pedaco` bytes (from a thread of its own, so that the echo can
// flow back meanwhile), closes the sending side, and returns everything received until the
// other side closed.
QByteArray IdaEVolta(std::uint16_t porta, const QByteArray& dados, int pedaco) {
    const int fd = Conecta(porta);
    if (fd < 0)
        return "sem conexão";
    std::thread escritor([&] {
        for (qsizetype f = 0; f < dados.size();) {
            const ssize_t e =
                ::send(fd, dados.constData() + f, size_t(qMin<qsizetype>(pedaco, dados.size() - f)),
                       MSG_NOSIGNAL);
            if (e <= 0)
                break;
            f += e;
        }
        ::shutdown(fd, SHUT_WR);
    });
    QByteArray recebido;
    std::vector<char> b(1 << 16);
    for (;;) {
        const ssize_t k = ::recv(fd, b.data(), b.size(), 0);
        if (k <= 0)
            break;
        recebido.append(b.data(), k);
    }
    escritor.join();
    ::close(fd);
    return recebido;
}

} // namespace

class TstRele : public QObject {
    Q_OBJECT
private slots:
    void bytesEmOrdem_data() {
        QTest::addColumn<int>("atrasoMs");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<int>("pedaco");
        QTest::newRow("sem atraso, um byte") << 0 << 1 << 1;
        QTest::newRow("sem atraso, nada enviado") << 0 << 0 << 1;
        QTest::newRow("5 ms, mensagem curta") << 5 << 300 << 7;
        // More than the loopback's buffers hold, while the echo answers: the relay must keep
        // reading the answer while the other side is still being written.
        QTest::newRow("5 ms, 32 MB em pedaços") << 5 << (32 << 20) << 100000;
        QTest::newRow("20 ms, 1 MB byte a byte em rajadas") << 20 << (1 << 20) << 1;
    }
    void bytesEmOrdem() {
        QFETCH(int, atrasoMs);
        QFETCH(int, tamanho);
        QFETCH(int, pedaco);
        TEco eco;
        TRele rele("127.0.0.1", eco.Porta(), atrasoMs);
        const QByteArray dados = Padrao(tamanho, tamanho);
        const QByteArray volta = IdaEVolta(rele.Porta(), dados, pedaco);
        QCOMPARE(volta.size(), dados.size());
        QVERIFY(volta == dados);
        QCOMPARE(rele.Conexoes(), 1);
    }

    void muitasConexoesAoMesmoTempo() {
        TEco eco;
        auto rele = std::make_unique<TRele>("127.0.0.1", eco.Porta(), 10);
        // One connection stays open and idle: stopping the relay must not wait for it.
        const int parada = Conecta(rele->Porta());
        QVERIFY(parada >= 0);

        constexpr int Quantas = 48;
        std::vector<QByteArray> enviados(Quantas), recebidos(Quantas);
        std::vector<std::thread> fios;
        for (int i = 0; i < Quantas; ++i)
            enviados[i] = Padrao(50000 + 997 * i, i);
        for (int i = 0; i < Quantas; ++i)
            fios.emplace_back(
                [&, i] { recebidos[i] = IdaEVolta(rele->Porta(), enviados[i], 4096); });
        for (std::thread& t : fios)
            t.join();
        for (int i = 0; i < Quantas; ++i)
            QVERIFY2(recebidos[i] == enviados[i], qPrintable(QString::number(i)));
        QCOMPARE(rele->Conexoes(), Quantas + 1);

        rele.reset();
        // The relay closed the idle connection as it stopped.
        char c;
        QCOMPARE(::recv(parada, &c, 1, 0), ssize_t(0));
        ::close(parada);
    }

    // The destination closes first (it answers and hangs up): the client still gets every
    // byte before the close.
    void fechamentoDoDestinoChegaDepoisDosDados() {
        TServicoTeste servico;
        const QString erro = servico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const QUrl url(servico.Url());
        TRele rele(url.host().toStdString(), std::uint16_t(url.port()), 5);
        const int fd = Conecta(rele.Porta());
        // The admin interface answers only a loopback Host.
        const QByteArray pedido =
            "GET /dev/saude HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(rele.Porta()) +
            "\r\nConnection: close\r\n\r\n";
        QCOMPARE(::send(fd, pedido.constData(), size_t(pedido.size()), MSG_NOSIGNAL),
                 ssize_t(pedido.size()));
        QByteArray resposta;
        char b[4096];
        for (ssize_t k; (k = ::recv(fd, b, sizeof b, 0)) > 0;)
            resposta.append(b, k);
        ::close(fd);
        QVERIFY2(resposta.startsWith("HTTP/1.1 200"), resposta.constData());
        QVERIFY2(resposta.contains("\"ok\""), resposta.constData());
    }

    // The programs' HTTP client through the relay to the real service: the calls arrive as
    // sent and each request and its answer count as one exchange.
    void clienteHttpPeloRele() {
        TServicoTeste servico;
        const QString erro = servico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const QUrl url(servico.Url());
        TRele rele(url.host().toStdString(), std::uint16_t(url.port()), 20);
        const TClienteHttp http(QStringLiteral("http://127.0.0.1:%1").arg(rele.Porta()));
        const QString corpo = QStringLiteral("{\"cnpjcpf_emitente\":\"11.222.333/0001-81\"}");
        for (int i = 0; i < 3; ++i) {
            const TRespostaHttp r = http.Post(QStringLiteral("/versaotabelas"),
                                              QStringLiteral("11.222.333/0001-81"), corpo);
            QCOMPARE(r.StatusCode, 200);
        }
        const QJsonArray log = servico.Requisicoes(0, QStringLiteral("/versaotabelas"));
        QCOMPARE(log.size(), 3);
        for (const QJsonValue& v : log)
            QCOMPARE(v.toObject().value(QStringLiteral("corpo")).toString(), corpo);
        QCOMPARE(rele.Trocas(), 3);
    }
};

QTEST_GUILESS_MAIN(TstRele)
#include "tst_rele.moc"
