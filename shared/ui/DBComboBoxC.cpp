/*
 * Binds a combo box of fixed items to a column through TVinculoCampo: a pick by the user writes
 * the item's text, and a change of the column selects the item with that text.
 */
#include "shared/ui/DBComboBoxC.h"

#include <QFocusEvent>

TDBComboBoxC::TDBComboBoxC(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // activated fires only for choices the user makes, not for the setCurrentIndex in mostra, so a
    // redisplay never writes back.
    connect(this, &QComboBox::activated, this, [this](int) {
        if (FVinculo.Ligado())
            FVinculo.Grava(currentText());
    });
}

void TDBComboBoxC::SetDataField(TDataset* dataset, const QString& coluna) {
    FVinculo.Liga(dataset, coluna, [this] { mostra(); });
}

void TDBComboBoxC::mostra() {
    // MatchFixedString compares case-insensitively; a value with no matching item gives -1, which
    // clears the selection.
    const int i = findText(FVinculo.Valor().toString(), Qt::MatchFixedString);
    if (i != currentIndex())
        setCurrentIndex(i);
}

void TDBComboBoxC::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    FRealce.FocoEntra(this, e->reason(), _OnEnter);
}

void TDBComboBoxC::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    FRealce.FocoSai(this, e->reason(), _OnExit);
}
