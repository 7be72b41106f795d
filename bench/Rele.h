#pragma once

// A long-distance link on the loopback, for the benchmarks: a TCP relay that delivers every
// byte a fixed time after it arrived, in each direction, in order.
//
//   TRele rele("127.0.0.1", portaDoServico, 20);   // 20 ms one way, 40 ms per round trip
//   TClienteHttp http(QStringLiteral("http://127.0.0.1:%1").arg(rele.Porta()));
//
// It listens on a free port of 127.0.0.1 and opens one connection to the destination for each
// connection it accepts; a close (or half-close) travels with the same delay as the data.
// Bandwidth is not limited: only the delay is added. Linux (POSIX sockets, poll).

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

class TRele {
public:
    // Throws std::runtime_error when it cannot listen.
    TRele(std::string hostDestino, std::uint16_t portaDestino, int atrasoMs);
    ~TRele();
    TRele(const TRele&) = delete;
    TRele& operator=(const TRele&) = delete;

    std::uint16_t Porta() const { return FPorta; }
    int AtrasoMs() const { return FAtrasoMs; }
    // Connections accepted so far (each costs the client one round trip before its first byte).
    int Conexoes() const { return FConexoes; }
    // Exchanges seen so far: a burst of bytes from the client followed by bytes from the
    // server. Over plain HTTP without pipelining, one per request and answer (two when the
    // client waits for "100 Continue" before its body).
    int Trocas() const { return FTrocas; }

private:
    struct TConexao {
        std::thread Fio;
        std::atomic<bool> Acabou{false};
    };
    void Aceita();
    void Encaminha(int cliente, int servidor, TConexao* conexao);
    int Conecta() const;

    std::string FHost;
    std::uint16_t FPortaDestino;
    int FAtrasoMs;
    int FEscuta = -1;
    int FParar[2] = {-1, -1}; // a pipe: its read end turns readable when the relay stops
    std::uint16_t FPorta = 0;
    std::atomic<int> FConexoes{0};
    std::atomic<int> FTrocas{0};
    std::mutex FTrava;
    std::list<TConexao> FAbertas;
    std::thread FAceitador;
};
