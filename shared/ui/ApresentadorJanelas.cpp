/*
 * Puts the presenter on screen with real windows. Waited alerts run a modal loop of their own.
 * Told alerts are shown without one and kept in FAbertos until their finished signal delivers the
 * answer, runs any offered action and releases the AposAlertas queue. The loading window is held
 * in one file-level guarded pointer that every instance shares; it is created on the first show
 * and deleted on close. Construction installs the object as the presenter, and destruction closes
 * the loading window, deletes the alerts still open and uninstalls the object only while it is
 * still the current presenter.
 */
#include "shared/ui/ApresentadorJanelas.h"

#include "shared/ui/uAlerta.h"
#include "shared/ui/UCarregando.h"

#include <memory>
#include <QLabel>
#include <QPushButton>
#include <utility>

namespace {
// A guarded pointer, so it reads null once the window is deleted by anyone; it belongs to the
// file, not to an instance, which is why JanelaCarregando can be static.
QPointer<TFCarregando> carregando;

void fechaCarregando() {
    // Forgotten before it goes, so nothing run by its destruction finds it half gone.
    TFCarregando* janela = carregando.data();
    carregando = nullptr;
    delete janela;
}
} // namespace

TApresentadorJanelas::TApresentadorJanelas() {
    InstalaApresentador(this);
}

TApresentadorJanelas::~TApresentadorJanelas() {
    fechaCarregando();
    // Alerts still open when the program ends go with it, unanswered.
    for (const QPointer<TFAlerta>& alerta : std::exchange(FAbertos, {}))
        delete alerta.data();
    // Uninstalls only when no other presenter has replaced this one since, so destroying an old
    // presenter never removes a newer one.
    if (ApresentadorAtual() == this)
        InstalaApresentador(nullptr);
}

namespace {
// An alert of kind Tipo with Texto, ready to be shown.
std::unique_ptr<TFAlerta> criaAlerta(const QString& Texto, TTipoAlerta Tipo,
                                     const QString& CaptionConfirmar,
                                     const QString& CaptionCancelar) {
    auto alerta = std::make_unique<TFAlerta>();
    DefineTextoAlerta(alerta.get(), Texto);

    // TAPressioneESC is the only kind without buttons; Label2 is shown in their place.
    const bool comBotoes = Tipo != TTipoAlerta::TAPressioneESC;
    alerta->GridPanel1->setVisible(comBotoes);
    alerta->BtnConfirmar->setVisible(comBotoes);
    alerta->BtnCancelar->setVisible(comBotoes);
    alerta->Label2->setVisible(!comBotoes);
    // TANaoSim gets the same captions as TASimNao here; only TipoAlerta, set below, tells the two
    // apart.
    switch (Tipo) {
    case TTipoAlerta::TAConfirmaCancela:
        alerta->BtnConfirmar->setText(QStringLiteral("Confirmar"));
        alerta->BtnCancelar->setText(QStringLiteral("Cancelar"));
        break;
    case TTipoAlerta::TASimNao:
    case TTipoAlerta::TANaoSim:
        alerta->BtnConfirmar->setText(QStringLiteral("Sim"));
        alerta->BtnCancelar->setText(QStringLiteral("Não"));
        break;
    case TTipoAlerta::TAPressioneESC:
        break;
    case TTipoAlerta::TAPersonalizado:
        alerta->BtnConfirmar->setText(CaptionConfirmar);
        alerta->BtnCancelar->setText(CaptionCancelar);
        break;
    }
    alerta->TipoAlerta = Tipo;
    return alerta;
}
} // namespace

bool TApresentadorJanelas::ExibeMensagem(const QString& Texto, TTipoAlerta Tipo,
                                         const QString& CaptionConfirmar,
                                         const QString& CaptionCancelar) {
    const auto alerta = criaAlerta(Texto, Tipo, CaptionConfirmar, CaptionCancelar);
    // exec runs a local event loop, so this call blocks until the dialog closes while timers and
    // other events keep being served; the unique_ptr deletes the alert on return.
    alerta->exec();
    return alerta->Resposta;
}

void TApresentadorJanelas::MostraMensagem(const QString& Texto, TTipoAlerta Tipo,
                                          const QString& CaptionConfirmar,
                                          const QString& CaptionCancelar,
                                          const std::function<void(bool)>& resposta) {
    // A told alert with an action offered gets its two buttons, the action's and "Fechar"; the
    // answer told stays no.
    const auto oferta = FAcoes.constFind(Texto);
    // An offered action is taken up only by a told alert of the kind without buttons, and only
    // when its text equals the key given to OfereceAcao exactly.
    const bool comAcao = oferta != FAcoes.cend() && Tipo == TTipoAlerta::TAPressioneESC;
    // Released from the unique_ptr because the finished handler below becomes the owner and
    // deletes it with deleteLater.
    TFAlerta* alerta = comAcao
                           ? criaAlerta(Texto, TTipoAlerta::TAPersonalizado, oferta->Rotulo,
                                        QStringLiteral("Fechar"))
                                 .release()
                           : criaAlerta(Texto, Tipo, CaptionConfirmar, CaptionCancelar).release();
    alerta->setWindowModality(Qt::ApplicationModal);
    FAbertos << alerta;
    // Copied out of the hash before the lambda captures it, so withdrawing or replacing the offer
    // while this alert is open does not change what it runs.
    const std::function<void()> acao = comAcao ? oferta->Executa : std::function<void()>();
    // The handler removes the alert from FAbertos before anything else, so the aoFecharAlerta call
    // at its end finds it gone; the action runs before the answer is delivered and before the
    // waiting callbacks.
    QObject::connect(alerta, &QDialog::finished, alerta, [this, alerta, resposta, acao] {
        alerta->deleteLater();
        FAbertos.removeAll(alerta);
        if (acao && alerta->Resposta)
            acao();
        if (resposta)
            resposta(acao ? false : alerta->Resposta);
        aoFecharAlerta();
    });
    alerta->show();
}

void TApresentadorJanelas::OfereceAcao(const QString& texto, const QString& rotulo,
                                       std::function<void()> acao) {
    if (acao)
        FAcoes.insert(texto, {rotulo, std::move(acao)});
    else
        FAcoes.remove(texto);
}

// Queued first and then checked at once: with no alert open, this callback and any queued before
// it run immediately.
void TApresentadorJanelas::AposAlertas(const std::function<void()>& depois) {
    FDepois << depois;
    aoFecharAlerta();
}

void TApresentadorJanelas::aoFecharAlerta() {
    // Entries whose alert was deleted elsewhere, such as by the destructor, read null and are
    // dropped before the emptiness test.
    FAbertos.removeAll(nullptr);
    if (!FAbertos.isEmpty())
        return;
    // Taken first: what runs may raise another alert or ask to wait again.
    for (const std::function<void()>& depois : std::exchange(FDepois, {}))
        depois();
}

QList<TFAlerta*> TApresentadorJanelas::AlertasAbertos() const {
    QList<TFAlerta*> abertos;
    for (const QPointer<TFAlerta>& alerta : FAbertos)
        if (alerta)
            abertos << alerta.data();
    return abertos;
}

void TApresentadorJanelas::ExibeCarregando(bool Fechar) {
    if (Fechar) {
        fechaCarregando();
        return;
    }
    // A loading window that still exists is reused, so repeated calls raise the same window
    // instead of stacking new ones.
    if (!carregando)
        carregando = new TFCarregando();
    carregando->show();
    carregando->raise();
    carregando->activateWindow();
}

void TApresentadorJanelas::AtualizaCarregando(const QString& Texto) {
    // Empty text is ignored and the previous caption stays; with no loading window open the update
    // is dropped.
    if (!carregando || Texto.isEmpty())
        return;
    carregando->Label1->setText(Texto);
}

TFCarregando* TApresentadorJanelas::JanelaCarregando() {
    return carregando.data();
}
