#include "bench/Rele.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Relogio = std::chrono::steady_clock;

struct TPacote {
    Relogio::time_point Hora; // when it is delivered
    std::string Dados;
    bool Fim = false;         // the sender closed its side
    std::size_t Escritos = 0; // bytes of Dados already delivered
};

// One direction of a connection.
struct TSentido {
    int De;
    int Para;
    bool Lendo = true;     // the sender may still send
    bool Entregue = false; // its close was delivered
    bool Cheio = false;    // a due packet waits for room on Para
    std::deque<TPacote> Fila;
};

// Delivers the packets that are due, as far as the destination takes them without waiting:
// a write that blocked while the other side is blocked writing back (an echo, an answer sent
// while the request still arrives) would stop both for good. False when the destination failed.
bool Entrega(TSentido& s, Relogio::time_point agora) {
    s.Cheio = false;
    while (!s.Fila.empty() && s.Fila.front().Hora <= agora) {
        TPacote& p = s.Fila.front();
        if (p.Fim) {
            ::shutdown(s.Para, SHUT_WR);
            s.Entregue = true;
        } else {
            while (p.Escritos < p.Dados.size()) {
                const ssize_t k = ::send(s.Para, p.Dados.data() + p.Escritos,
                                         p.Dados.size() - p.Escritos, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (k < 0 && errno == EINTR)
                    continue;
                if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    s.Cheio = true;
                    return true;
                }
                if (k < 0)
                    return false;
                p.Escritos += static_cast<std::size_t>(k);
            }
        }
        s.Fila.pop_front();
    }
    return true;
}

void SemAtrasoDeNagle(int fd) {
    const int um = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
}

} // namespace

TRele::TRele(std::string hostDestino, std::uint16_t portaDestino, int atrasoMs)
    : FHost(std::move(hostDestino)), FPortaDestino(portaDestino), FAtrasoMs(atrasoMs) {
    if (::pipe2(FParar, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    FEscuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    if (FEscuta < 0 || ::bind(FEscuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(FEscuta, 512) != 0 ||
        ::getsockname(FEscuta, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        if (FEscuta >= 0)
            ::close(FEscuta);
        ::close(FParar[0]);
        ::close(FParar[1]);
        throw std::runtime_error("o relé não conseguiu escutar em 127.0.0.1");
    }
    FPorta = ntohs(a.sin_port);
    FAceitador = std::thread(&TRele::Aceita, this);
}

TRele::~TRele() {
    const char c = 0;
    (void)!::write(FParar[1], &c, 1);
    FAceitador.join();
    for (TConexao& c : FAbertas)
        c.Fio.join();
    ::close(FEscuta);
    ::close(FParar[0]);
    ::close(FParar[1]);
}

int TRele::Conecta() const {
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (::getaddrinfo(FHost.c_str(), std::to_string(FPortaDestino).c_str(), &dica, &lista) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = lista; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(lista);
    return fd;
}

void TRele::Aceita() {
    for (;;) {
        pollfd fds[2] = {{FEscuta, POLLIN, 0}, {FParar[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        const int cliente = ::accept4(FEscuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0)
            continue;
        const int servidor = Conecta();
        if (servidor < 0) {
            ::close(cliente);
            continue;
        }
        SemAtrasoDeNagle(cliente);
        SemAtrasoDeNagle(servidor);
        ++FConexoes;
        std::lock_guard<std::mutex> trava(FTrava);
        for (auto i = FAbertas.begin(); i != FAbertas.end();) {
            if (i->Acabou) {
                i->Fio.join();
                i = FAbertas.erase(i);
            } else {
                ++i;
            }
        }
        TConexao& c = FAbertas.emplace_back();
        c.Fio = std::thread(&TRele::Encaminha, this, cliente, servidor, &c);
    }
}

// Both directions of one connection in one thread: read what arrives, stamp it with its time
// of delivery, deliver what is due. The client's connect() completed at once on the loopback,
// while over a real link it takes one round trip: its first bytes are held back by that much.
void TRele::Encaminha(int cliente, int servidor, TConexao* conexao) {
    const auto atraso = std::chrono::milliseconds(FAtrasoMs);
    const Relogio::time_point conectado = Relogio::now() + 2 * atraso;
    TSentido sentidos[2] = {{cliente, servidor, true, false, {}},
                            {servidor, cliente, true, false, {}}};
    int ultimo = -1; // the direction of the last bytes read, for the count of exchanges
    bool falhou = false;
    std::string buffer(1 << 16, '\0');
    while (!falhou && !(sentidos[0].Entregue && sentidos[1].Entregue)) {
        Relogio::time_point agora = Relogio::now();
        for (TSentido& s : sentidos)
            falhou = falhou || !Entrega(s, agora);
        if (falhou || (sentidos[0].Entregue && sentidos[1].Entregue))
            break;

        // Wait for bytes, room for a due packet, the next delivery or the stop. fds[1 + i] is
        // the socket direction i reads from, which is also the one direction 1 - i writes to.
        pollfd fds[3] = {{FParar[0], POLLIN, 0}};
        for (int i = 0; i < 2; ++i) {
            const short eventos =
                short((sentidos[i].Lendo ? POLLIN : 0) | (sentidos[1 - i].Cheio ? POLLOUT : 0));
            fds[1 + i] = {eventos ? sentidos[i].De : -1, eventos, 0};
        }
        timespec espera{};
        timespec* limite = nullptr;
        agora = Relogio::now();
        Relogio::duration proxima = Relogio::duration::max();
        for (const TSentido& s : sentidos)
            if (!s.Fila.empty() && !s.Cheio)
                proxima = std::min(proxima, s.Fila.front().Hora - agora);
        if (proxima != Relogio::duration::max()) {
            const auto ns = std::max<std::int64_t>(
                0, std::chrono::duration_cast<std::chrono::nanoseconds>(proxima).count());
            espera.tv_sec = static_cast<time_t>(ns / 1000000000);
            espera.tv_nsec = static_cast<long>(ns % 1000000000);
            limite = &espera;
        }
        if (::ppoll(fds, 3, limite, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        for (int i = 0; i < 2; ++i) {
            TSentido& s = sentidos[i];
            if (!s.Lendo || !(fds[1 + i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t lidos = ::recv(s.De, buffer.data(), buffer.size(), 0);
            if (lidos < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            agora = Relogio::now();
            const Relogio::time_point hora = (i == 0 ? std::max(agora, conectado) : agora) + atraso;
            if (lidos > 0) {
                s.Fila.push_back({hora, buffer.substr(0, static_cast<std::size_t>(lidos))});
                if (i == 1 && ultimo == 0)
                    ++FTrocas;
                ultimo = i;
            } else {
                // Closed or reset: the close travels like the data.
                s.Lendo = false;
                s.Fila.push_back({hora, {}, true});
            }
        }
    }
    ::close(cliente);
    ::close(servidor);
    conexao->Acabou = true;
}
