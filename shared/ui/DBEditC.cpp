/*
 * Binds a line edit to a dataset column. The binding's callback refreshes the text from the
 * column's value, and each edit the user makes is written straight back through the binding. Focus
 * changes drive the title highlight and the enter and exit handlers, and an optional key filter
 * limits typing to digits, separators and backspace.
 */
#include "shared/ui/DBEditC.h"

#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>

QString TextoDoValor(const QVariant& valor) {
    if (valor.isNull())
        return {};
    if (valor.metaType().id() == QMetaType::QDate)
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return valor.toString();
}

TDBEditC::TDBEditC(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& texto) {
        if (FVinculo.Ligado())
            FVinculo.Grava(texto);
    });
}

void TDBEditC::SetDataField(TDataset* dataset, const QString& coluna) {
    FVinculo.Liga(dataset, coluna, [this] { mostra(); });
}

void TDBEditC::mostra() {
    const int tamanho = FVinculo.Tamanho();
    // A column whose size is zero or less falls back to 32767, the edit's widest limit, so no text
    // is cut short.
    setMaxLength(tamanho > 0 ? tamanho : 32767);
    const QString texto = TextoDoValor(FVinculo.Valor());
    // The text is set only when the value differs, so a refresh that brings back the text just
    // typed leaves the edit and its cursor as they are.
    if (texto != text())
        setText(texto);
}

bool PassaFiltro(const QKeyEvent* e, bool (*permitida)(QChar)) {
    // Only keys that type a character are filtered: arrows, Delete and the like type none.
    if (e->text().isEmpty() || e->text().front() == QChar(0x7f))
        return true;
    return permitida(e->text().front());
}

bool TDBEditC::TeclaNumerica(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') ||
           c == QLatin1Char('.') || c == QLatin1Char('\b');
}

void TDBEditC::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    FRealce.FocoEntra(this, e->reason(), _OnEnter);
}

void TDBEditC::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    FRealce.FocoSai(this, e->reason(), _OnExit);
}

void TDBEditC::keyPressEvent(QKeyEvent* e) {
    // A refused key is accepted, so it reaches neither the edit nor its parent.
    if (FSomenteNumeros && !PassaFiltro(e, TeclaNumerica)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}
