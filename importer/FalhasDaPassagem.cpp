#include "importer/FalhasDaPassagem.h"

#include "shared/uFuncoesUteis.h"

#include <algorithm>
#include <iterator>
#include <QMutex>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <utility>

namespace importador {

namespace {

// What was logged and shown in this run of the program, so that what fails alike on every
// pass (an order the database refuses, a confirmation the service refuses) is reported the
// first time, not every 6 seconds, while a new error is reported again. Bounded: past its size
// the oldest are forgotten, and reported once more if they come back.
class TJaRelatados {
public:
    // True the first time `chave` is seen (and remembers it).
    bool Novo(const QString& chave) {
        const QMutexLocker trava(&FTrava);
        if (FChaves.contains(chave))
            return false;
        if (FOrdem.size() >= Maximo)
            FChaves.remove(FOrdem.dequeue());
        FChaves.insert(chave);
        FOrdem.enqueue(chave);
        return true;
    }
    void Esquece() {
        const QMutexLocker trava(&FTrava);
        FChaves.clear();
        FOrdem.clear();
    }

private:
    static constexpr qsizetype Maximo = 4096;
    QMutex FTrava;
    QSet<QString> FChaves;
    QQueue<QString> FOrdem;
};

TJaRelatados jaRelatados;

} // namespace

void RegistraErro(const QString& funcao, const QString& erro) {
    GravaLogErro(QString(), QString(), funcao, erro, true);
}

QString PrimeiraLinha(const QString& erro) {
    return erro.section(QLatin1Char('\n'), 0, 0);
}

void RegistraFalhaDoPedido(const QString& funcao, const QString& erro, const QString& motivo) {
    if (jaRelatados.Novo(funcao + QLatin1Char('\n') +
                         (motivo.isEmpty() ? PrimeiraLinha(erro) : motivo)))
        RegistraErro(funcao, erro);
}

QString MotivoDoBanco(const QString& erro) {
    static const QRegularExpression codigo(QStringLiteral("\\(([0-9A-Z]{5})\\)\\s*$"));
    const QRegularExpressionMatch m = codigo.match(erro);
    return m.hasMatch() ? QStringLiteral("SQLSTATE ") + m.captured(1) : PrimeiraLinha(erro);
}

void TFalhasDaPassagem::Adiciona(int idnuvem, const QString& funcao, const QString& motivo,
                                 const QString& texto, const QString& varios,
                                 const QString& causa) {
    const QString chave = funcao + QLatin1Char('\n') + motivo;
    auto it = std::find_if(FGrupos.begin(), FGrupos.end(),
                           [&](const TGrupo& g) { return g.Chave == chave; });
    if (it == FGrupos.end()) {
        FGrupos.push_back(TGrupo{chave, funcao, texto, varios, causa, {}});
        it = std::prev(FGrupos.end());
    }
    if (!it->Pedidos.contains(idnuvem) &&
        jaRelatados.Novo(QString::number(idnuvem) + QLatin1Char('\n') + chave))
        it->Pedidos << idnuvem;
}

void TFalhasDaPassagem::Relata() noexcept {
    for (const TGrupo& g : std::exchange(FGrupos, {})) {
        if (g.Pedidos.isEmpty())
            continue;
        QStringList numeros;
        for (int id : g.Pedidos)
            numeros << QStringLiteral("Nº%1").arg(id);
        try {
            RegistraErro(g.Funcao,
                         g.Pedidos.size() == 1
                             ? g.Texto
                             : g.Varios.arg(numeros.join(QStringLiteral(", "))) + g.Causa);
        } catch (...) {
            // The log could not take it: the orders are tried again all the same.
        }
    }
}

void EsqueceFalhasRegistradas() {
    jaRelatados.Esquece();
}

} // namespace importador
