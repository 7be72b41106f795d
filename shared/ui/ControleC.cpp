/*
 * Holds the pieces the data-aware controls share. TRealceTitulo bolds the title label while its
 * control has the focus and restores the label's earlier style afterwards, and FDentro keeps each
 * enter paired with one exit. TVinculoCampo subscribes to a dataset's change notices for one
 * column, calls the control's display callback on them, and writes values back, showing in an
 * alert any refusal by the dataset.
 */
#include "shared/ui/ControleC.h"

#include "dto/Erro.h"
#include "shared/uFuncoesUteis.h"

#include <QLabel>
#include <QWidget>

TEstiloFonte TEstiloFonte::De(const QFont& fonte) {
    return {fonte.bold(), fonte.italic(), fonte.underline(), fonte.strikeOut()};
}

void TEstiloFonte::Aplica(QLabel* label) const {
    QFont fonte = label->font();
    fonte.setBold(Negrito);
    fonte.setItalic(Italico);
    fonte.setUnderline(Sublinhado);
    fonte.setStrikeOut(Riscado);
    label->setFont(fonte);
}

// Required shows as bold plus underline; setting it false clears all four bits, including any
// italic or strike-out the label had.
void TRealceTitulo::SetObrigatorio(bool valor) {
    FObrigatorio = valor;
    if (FTitulo) {
        TEstiloFonte estilo;
        estilo.Negrito = valor;
        estilo.Sublinhado = valor;
        estilo.Aplica(FTitulo);
    }
}

void TRealceTitulo::FocoEntra(QWidget* sender, Qt::FocusReason motivo,
                              const TNotifyEvent& onEnter) {
    // FDentro makes entering happen once: a second focus-in without a focus-out between them
    // cannot overwrite FOldStyle with the bold style.
    if (motivo == Qt::PopupFocusReason || FDentro)
        return;
    FDentro = true;
    Entra(sender, onEnter);
}

void TRealceTitulo::FocoSai(QWidget* sender, Qt::FocusReason motivo, const TNotifyEvent& onExit) {
    if (motivo == Qt::PopupFocusReason || !FDentro)
        return;
    // Focus lost to another window while this one stays visible, such as an alert on top, is not
    // leaving; if the window was hidden, it counts as leaving.
    if (motivo == Qt::ActiveWindowFocusReason && sender->window()->isVisible())
        return;
    FDentro = false;
    Sai(sender, onExit);
}

void TRealceTitulo::Entra(QObject* sender, const TNotifyEvent& onEnter) {
    if (FTitulo) {
        // Saved before bolding so that Sai restores what the label had, including the bold and
        // underline of the required flag.
        FOldStyle = TEstiloFonte::De(FTitulo->font());
        TEstiloFonte negrito;
        negrito.Negrito = true;
        negrito.Aplica(FTitulo);
    }
    if (onEnter)
        onEnter(sender);
}

void TRealceTitulo::Sai(QObject* sender, const TNotifyEvent& onExit) {
    if (FTitulo)
        FOldStyle.Aplica(FTitulo);
    if (onExit)
        onExit(sender);
}

void TVinculoCampo::Liga(TDataset* dataset, const QString& coluna, std::function<void()> mostra) {
    // The previous subscription token is released first, before the link is bound to the new
    // dataset.
    FToken.reset();
    FDataset = dataset;
    FColuna = coluna;
    FMostra = std::move(mostra);
    if (FDataset) {
        FToken = FDataset->Observa([this](const QString& alterada) {
            // The control's own write needs no redisplay: it already shows what was typed.
            if (!FGravando &&
                (alterada.isEmpty() || alterada.compare(FColuna, Qt::CaseInsensitive) == 0))
                FMostra();
        });
    }
    // Shows the current value at once, also when no dataset was given.
    if (FMostra)
        FMostra();
}

QVariant TVinculoCampo::Valor() const {
    if (!Ligado())
        return {};
    return FDataset->FieldByName(FColuna);
}

int TVinculoCampo::Tamanho() const {
    if (!Ligado() || !FDataset->Active())
        return 0;
    try {
        // Coluna may throw EErro; that is treated as an unknown width and gives 0.
        const std::optional<TColuna> c = FDataset->Coluna(FColuna);
        return c ? c->Tamanho : 0;
    } catch (const EErro&) {
        return 0;
    }
}

bool TVinculoCampo::Grava(const QVariant& valor) {
    if (!Ligado())
        return false;
    try {
        // While FGravando is set, the notice raised by this write is ignored by the Observa
        // handler; it is cleared on both the success and the failure path.
        FGravando = true;
        FDataset->SetCampo(FColuna, valor);
        FGravando = false;
        return true;
    } catch (const EErro& e) {
        FGravando = false;
        ExibeMensagem(e.Mensagem(), TTipoAlerta::TAPressioneESC);
        // Shown again so that the control drops the refused text and shows what the column
        // actually holds.
        if (FMostra)
            FMostra();
        return false;
    }
}
