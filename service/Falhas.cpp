/*
 * Decides which fault, if any, each request receives. Scripted faults wait in a queue and are
 * matched by path in order of addition, each spent one request at a time. Only when none matches
 * is a seeded generator asked for a random fault. One mutex guards the queue, the generator state
 * and the separate per-kind counts of scripted and random faults.
 */
#include "service/Falhas.h"

#include <QStringList>

namespace {
struct TNomeTipo {
    const char* Nome;
    TFalha::TTipo Tipo;
};
constexpr TNomeTipo Nomes[] = {
    {"status", TFalha::TTipo::Status}, {"atraso", TFalha::TTipo::Atraso},
    {"fechar", TFalha::TTipo::Fechar}, {"naojson", TFalha::TTipo::NaoJson},
    {"texto", TFalha::TTipo::Texto},
};

// The kinds the random mode draws from; "texto" needs a body someone chose.
constexpr TFalha::TTipo TiposAleatorios[] = {TFalha::TTipo::Status, TFalha::TTipo::Fechar,
                                             TFalha::TTipo::Atraso, TFalha::TTipo::NaoJson};
constexpr int StatusAleatorios[] = {500, 502, 503};
} // namespace

std::optional<TFalha::TTipo> TFalha::TipoDoNome(const QString& nome) {
    for (const TNomeTipo& n : Nomes)
        if (nome == QLatin1String(n.Nome))
            return n.Tipo;
    return std::nullopt;
}

QString TFalha::NomeDoTipo(TTipo tipo) {
    for (const TNomeTipo& n : Nomes)
        if (n.Tipo == tipo)
            return QLatin1String(n.Nome);
    return {};
}

void TFalhas::Adiciona(TFalha falha) {
    // A fault with no uses left would never apply, so it is dropped rather than queued.
    if (falha.Vezes <= 0)
        return;
    std::lock_guard<std::mutex> trava(FTrava);
    FFila.push_back(std::move(falha));
}

std::optional<TFalha> TFalhas::Proxima(const QString& caminho) {
    std::lock_guard<std::mutex> trava(FTrava);
    // The first fault added whose path equals `caminho`, or is "*", wins; later matches keep
    // waiting.
    for (auto i = FFila.begin(); i != FFila.end(); ++i) {
        if (i->Caminho != caminho && i->Caminho != QLatin1String("*"))
            continue;
        TFalha usada = *i;
        // The copy above keeps Vezes as it was before this use; the loop returns right after the
        // erase, so the erased iterator is not touched again.
        if (--i->Vezes <= 0)
            FFila.erase(i);
        ++FProgramadas[size_t(usada.Tipo)];
        return usada;
    }
    // Runs with FTrava still held, which also guards FEstado and FAleatorias, both changed by
    // SorteiaFalha.
    return SorteiaFalha();
}

// splitmix64: small, and the same sequence on every platform and library, which a seed that
// replays a failing run needs (the standard distributions differ between libraries).
quint64 TFalhas::Sorteia() {
    // The state moves by a fixed step each call, so a seed replays only if the calls come in the
    // same order.
    quint64 z = (FEstado += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double TFalhas::SorteiaFracao() {
    // Keeps the top 53 bits, the width of a double's mantissa, and scales them by 2^-53, giving a
    // value in [0, 1).
    return double(Sorteia() >> 11) * 0x1.0p-53;
}

std::optional<TFalha> TFalhas::SorteiaFalha() {
    // With Taxa 0 the fraction is never below it, so no fault is drawn; with Taxa 1 it always is.
    // Each request costs one draw here and two more when it fails.
    if (!FAleatorio || SorteiaFracao() >= FAleatorio->Taxa)
        return std::nullopt;
    TFalha f;
    f.Aleatoria = true;
    f.Caminho = QStringLiteral("*");
    f.Tipo = TiposAleatorios[Sorteia() % std::size(TiposAleatorios)];
    f.Status = StatusAleatorios[Sorteia() % std::size(StatusAleatorios)];
    if (f.Tipo == TFalha::TTipo::Atraso) {
        // The wait stands for a server that gave up: it ends in a time-out answer.
        f.AtrasoMs = FAleatorio->AtrasoMs;
        f.Status = 504;
    }
    f.Corpo = QStringLiteral("Falha aleatória (%1)").arg(TFalha::NomeDoTipo(f.Tipo)).toUtf8();
    ++FAleatorias[size_t(f.Tipo)];
    return f;
}

void TFalhas::Limpa() {
    std::lock_guard<std::mutex> trava(FTrava);
    FFila.clear();
    FAleatorio.reset();
}

void TFalhas::LimpaProgramadas() {
    std::lock_guard<std::mutex> trava(FTrava);
    FFila.clear();
}

std::deque<TFalha> TFalhas::Pendentes() const {
    std::lock_guard<std::mutex> trava(FTrava);
    return FFila;
}

void TFalhas::LigaAleatorio(const TModoAleatorio& modo) {
    std::lock_guard<std::mutex> trava(FTrava);
    FAleatorio = modo;
    // Resetting the state to the seed restarts the sequence; the scripted counts are left as they
    // are.
    FEstado = modo.Semente;
    FAleatorias = {};
}

std::optional<TModoAleatorio> TFalhas::Aleatorio() const {
    std::lock_guard<std::mutex> trava(FTrava);
    return FAleatorio;
}

TContagemFalhas TFalhas::AplicadasAleatorias() const {
    std::lock_guard<std::mutex> trava(FTrava);
    return FAleatorias;
}

TContagemFalhas TFalhas::AplicadasProgramadas() const {
    std::lock_guard<std::mutex> trava(FTrava);
    return FProgramadas;
}

std::optional<TModoAleatorio> LeModoAleatorio(const QString& texto) {
    const QStringList partes = texto.split(QLatin1Char(':'));
    if (partes.size() < 2 || partes.size() > 3)
        return std::nullopt;
    TModoAleatorio m;
    // ok3 starts true because the delay part is optional. For example, "7:0.25" gives seed 7, rate
    // 0.25 and the default delay of 1000.
    bool ok1 = false, ok2 = false, ok3 = true;
    m.Semente = partes[0].toULongLong(&ok1);
    m.Taxa = partes[1].toDouble(&ok2);
    if (partes.size() == 3)
        m.AtrasoMs = partes[2].toInt(&ok3);
    // Written as !(a && b), so a NaN rate, which fails both comparisons, is rejected too.
    if (!ok1 || !ok2 || !ok3 || !(m.Taxa >= 0 && m.Taxa <= 1) || m.AtrasoMs < 0 ||
        m.AtrasoMs > 600000)
        return std::nullopt;
    return m;
}
