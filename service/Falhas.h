#pragma once

#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QString>

// A fault scripted on purpose for the next requests to an endpoint, or drawn at random.
struct TFalha {
    enum class TTipo {
        Status,  // answer with Status and Corpo
        Atraso,  // wait AtrasoMs, then answer normally (a random one: answer Status, Corpo)
        Fechar,  // close the connection without an answer
        NaoJson, // answer 200 with a body that is not JSON
        Texto,   // answer 200 with Corpo as it is
    };
    static constexpr int QuantosTipos = 5;

    TTipo Tipo = TTipo::Status;
    QString Caminho; // "/getpedidos", ... or "*" for every endpoint
    int Vezes = 1;
    int Status = 500;
    QByteArray Corpo;
    int AtrasoMs = 0;
    // Drawn by the random mode: such a request is never processed, whatever its kind.
    bool Aleatoria = false;

    static std::optional<TTipo> TipoDoNome(const QString& nome);
    static QString NomeDoTipo(TTipo tipo);
};

// The random mode: each request independently fails with probability Taxa.
struct TModoAleatorio {
    quint64 Semente = 0;
    double Taxa = 0;
    int AtrasoMs = 1000; // the wait of the delay kind
};

// How many faults of each kind were applied, indexed by TFalha::TTipo.
using TContagemFalhas = std::array<qint64, TFalha::QuantosTipos>;

// The faults: scripted ones, consumed in the order they were added (a fault applies to the
// next `Vezes` requests of its endpoint and then disappears), and the random mode, consulted
// only when no scripted fault applies.
class TFalhas {
public:
    void Adiciona(TFalha falha);
    // The fault that applies to this request of `caminho`, counted as used.
    std::optional<TFalha> Proxima(const QString& caminho);
    // Removes the scripted faults and turns the random mode off; the counts stay readable.
    void Limpa();
    // Removes the scripted faults only.
    void LimpaProgramadas();
    std::deque<TFalha> Pendentes() const;

    // Starts the random mode afresh: the generator from the seed, its counts at zero.
    void LigaAleatorio(const TModoAleatorio& modo);
    std::optional<TModoAleatorio> Aleatorio() const;
    TContagemFalhas AplicadasAleatorias() const;
    TContagemFalhas AplicadasProgramadas() const;

private:
    quint64 Sorteia();
    double SorteiaFracao();
    std::optional<TFalha> SorteiaFalha();

    mutable std::mutex FTrava;
    std::deque<TFalha> FFila;
    std::optional<TModoAleatorio> FAleatorio;
    quint64 FEstado = 0;
    TContagemFalhas FAleatorias{};
    TContagemFalhas FProgramadas{};
};

// Reads "SEED:RATE" or "SEED:RATE:DELAY_MS"; nullopt when the text is not one.
std::optional<TModoAleatorio> LeModoAleatorio(const QString& texto);
