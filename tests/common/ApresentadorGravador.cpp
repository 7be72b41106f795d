/*
 * Implements the recording presenter: alerts are kept with their type, loading calls are logged in
 * order, and answers come from the queue set in advance.
 */
#include "tests/common/ApresentadorGravador.h"

bool TApresentadorGravador::ExibeMensagem(const QString& Texto, TTipoAlerta Tipo, const QString&,
                                          const QString&) {
    Alertas.append({Texto, Tipo});
    // Each alert uses up one queued answer, first to last; once the queue is empty, every further
    // alert answers false.
    return Respostas.isEmpty() ? false : Respostas.takeFirst();
}

void TApresentadorGravador::ExibeCarregando(bool Fechar) {
    Carregando.append(Fechar ? QStringLiteral("fecha") : QStringLiteral("abre"));
    CarregandoVisivel = !Fechar;
}

void TApresentadorGravador::AtualizaCarregando(const QString& Texto) {
    // Texts sent while the loading window is closed, and empty texts, are not recorded.
    if (CarregandoVisivel && !Texto.isEmpty())
        Carregando.append(Texto);
}

QStringList TApresentadorGravador::Textos() const {
    QStringList t;
    for (const auto& a : Alertas)
        t.append(a.Texto);
    return t;
}

void TApresentadorGravador::Limpa() {
    Alertas.clear();
    Carregando.clear();
}
