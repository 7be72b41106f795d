#pragma once

#include "shared/uFuncoesUteis.h"

#include <functional>
#include <QHash>
#include <QList>
#include <QPointer>

class TFAlerta;
class TFCarregando;

// The alert and the loading window on screen. Installs itself on construction and uninstalls
// itself (closing the loading window) on destruction; the program keeps one for its whole run.
class TApresentadorJanelas : public IApresentador {
public:
    TApresentadorJanelas();
    ~TApresentadorJanelas() override;
    TApresentadorJanelas(const TApresentadorJanelas&) = delete;
    TApresentadorJanelas& operator=(const TApresentadorJanelas&) = delete;

    // Every call builds its own alert, so an alert requested while another is open (from a
    // timer running in the modal loop) is shown on its own and never closes the outer one.
    bool ExibeMensagem(const QString& Texto, TTipoAlerta Tipo, const QString& CaptionConfirmar,
                       const QString& CaptionCancelar) override;
    // The work's alerts: shown application-modal without a loop of their own, one window per
    // alert (the newest on top); `resposta` gets the answer when the user closes it.
    void MostraMensagem(const QString& Texto, TTipoAlerta Tipo, const QString& CaptionConfirmar,
                        const QString& CaptionCancelar,
                        const std::function<void(bool)>& resposta) override;
    void AposAlertas(const std::function<void()>& depois) override;
    void ExibeCarregando(bool Fechar) override;
    void AtualizaCarregando(const QString& Texto) override;

    // The loading window while it exists, else null.
    static TFCarregando* JanelaCarregando();
    // The alerts MostraMensagem shows that are still open, oldest first.
    QList<TFAlerta*> AlertasAbertos() const;

    // Offers, on the alerts the work shows with the text `texto`, a button `rotulo` beside
    // "Fechar": pressed, `acao` runs on this thread once the alert has closed, before what
    // waits for the alerts (AposAlertas). The start-up connection's failure offers
    // "Configurar...". A null `acao` withdraws it.
    void OfereceAcao(const QString& texto, const QString& rotulo, std::function<void()> acao);

private:
    void aoFecharAlerta();

    struct TAcao {
        QString Rotulo;
        std::function<void()> Executa;
    };
    QHash<QString, TAcao> FAcoes;

    QList<QPointer<TFAlerta>> FAbertos;
    QList<std::function<void()>> FDepois;
};
