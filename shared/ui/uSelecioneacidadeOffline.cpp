/*
 * Shows a city picker over a TModeloListaCidade it holds by reference, so the list must outlive
 * the dialog. Typing in Edit1 moves the grid's current row to the row Localiza finds. Confirmar,
 * Cancelar and Esc each leave a different FEscolhida, then end through the overridden done, which
 * empties the search box without running a search. An event filter on the dialog and its children
 * bolds whichever control has the focus. It also makes Enter move forward or press the focused
 * button, and makes Esc close the picker.
 */
#include "shared/ui/uSelecioneacidadeOffline.h"

#include "shared/ModeloListaCidade.h"
#include "shared/uFuncoesUteis.h"
#include "shared/ui/BotaoFigura.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

namespace {
// Turns the widget's own font bold or plain; the filter uses this to mark the control that has the
// focus.
void negrito(QWidget* w, bool valor) {
    QFont fonte = w->font();
    fonte.setBold(valor);
    w->setFont(fonte);
}
} // namespace

TFSelecaoCidadeOffline::TFSelecaoCidadeOffline(TModeloListaCidade& cidades, QWidget* parent)
    : QDialog(parent), FCidades(cidades) {
    setObjectName(QStringLiteral("FSelecaoCidadeOffline"));
    setWindowTitle(QStringLiteral("Selecione a cidade"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(406, 307);
    setFont(FonteFormulario(font()));

    Label1 = new QLabel(QStringLiteral("Nome Cidade"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 200, 14);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 24, 390, 21);
    connect(Edit1, &QLineEdit::textChanged, this, &TFSelecaoCidadeOffline::Edit1Change);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(8, 52, 390, 187);
    // The grid shows the shared model directly. It allows single-row selection only and no
    // editing.
    DBGrid1->setModel(&cidades);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("pnlBotoes"));
    faixa->setGeometry(0, 247, 406, 60);
    faixa->setAutoFillBackground(true);
    QPalette branca = faixa->palette();
    branca.setColor(QPalette::Window, Qt::white);
    faixa->setPalette(branca);
    BitBtn1 = CriaBotaoFigura(faixa, QStringLiteral("BitBtn1"), QStringLiteral("Confirmar"),
                              TFigura::Confirmar);
    BitBtn1->move(276, 5);
    BitBtn2 = CriaBotaoFigura(faixa, QStringLiteral("BitBtn2"), QStringLiteral("Cancelar"),
                              TFigura::Cancelar);
    BitBtn2->move(339, 5);
    connect(BitBtn1, &QToolButton::clicked, this, &TFSelecaoCidadeOffline::BitBtn1Click);
    connect(BitBtn2, &QToolButton::clicked, this, &TFSelecaoCidadeOffline::BitBtn2Click);

    setTabOrder(Edit1, DBGrid1);
    setTabOrder(DBGrid1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    // Keys are seen by the form before its controls.
    installEventFilter(this);
    // findChildren is recursive, so the buttons inside the button strip are filtered too. Only
    // widgets that exist at this point are covered.
    for (QWidget* filho : findChildren<QWidget*>())
        filho->installEventFilter(this);
}

// With no valid current row, for example an empty list, the result is 0.
int TFSelecaoCidadeOffline::CidadeAtual() const {
    const QModelIndex atual = DBGrid1->currentIndex();
    return atual.isValid() ? FCidades.Cidade(atual.row()).Codcidade : 0;
}

void TFSelecaoCidadeOffline::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    // The last choice is cleared on every show, so an earlier use is never returned. The grid
    // starts on the first row when the list has any rows.
    FEscolhida.reset();
    if (FCidades.rowCount() > 0)
        DBGrid1->setCurrentIndex(FCidades.index(0, 0));
    Edit1->setFocus();
}

// When Localiza returns a negative row, the grid stays where it was.
void TFSelecaoCidadeOffline::Edit1Change(const QString& texto) {
    const int linha = FCidades.Localiza(texto);
    if (linha < 0)
        return;
    const QModelIndex indice = FCidades.index(linha, 0);
    DBGrid1->setCurrentIndex(indice);
    DBGrid1->scrollTo(indice);
}

void TFSelecaoCidadeOffline::BitBtn1Click() {
    FEscolhida = CidadeAtual();
    done(QDialog::Accepted);
}

void TFSelecaoCidadeOffline::BitBtn2Click() {
    FEscolhida.reset();
    Edit1->clear();
    done(QDialog::Rejected);
}

// Esc differs from Cancelar: it leaves 0, which makes the caller clear the city, where Cancelar
// leaves nothing and the city is kept.
void TFSelecaoCidadeOffline::fechaComEsc() {
    FEscolhida = 0;
    done(QDialog::Rejected);
}

void TFSelecaoCidadeOffline::done(int resultado) {
    {
        // Emptying the box is not a search: the list stays on the chosen city.
        const QSignalBlocker bloqueio(Edit1);
        Edit1->clear();
    }
    QDialog::done(resultado);
}

// Focus changes caused by window activation or popups are ignored, so the bold marking follows
// only moves inside the form. Esc is caught from any filtered widget. Enter moves from Edit1 to
// the grid and from the grid to Confirmar, and presses any tool button that has the focus.
bool TFSelecaoCidadeOffline::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::FocusIn || tipo == QEvent::FocusOut) {
        const auto* foco = static_cast<QFocusEvent*>(evento);
        if (foco->reason() == Qt::ActiveWindowFocusReason || foco->reason() == Qt::PopupFocusReason)
            return false;
        const bool entra = tipo == QEvent::FocusIn;
        if (objeto == Edit1)
            negrito(Label1, entra);
        else if (objeto == DBGrid1)
            negrito(DBGrid1, entra);
        else if (objeto == BitBtn1 || objeto == BitBtn2)
            negrito(static_cast<QWidget*>(objeto), entra);
        return false;
    }
    if (tipo != QEvent::KeyPress)
        return false;
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Escape) {
        fechaComEsc();
        return true;
    }
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter)
        return false;
    if (objeto == Edit1) {
        DBGrid1->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (objeto == DBGrid1) {
        BitBtn1->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (auto* botao = qobject_cast<QToolButton*>(objeto)) {
        botao->click();
        return true;
    }
    return false;
}
