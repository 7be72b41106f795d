/*
 * Shows a borderless alert. A blue gradient label fills the whole dialog, and a white panel inset
 * by Moldura pixels holds the message, the button row and the Esc hint; resizeEvent keeps both
 * geometries in step. Every key press in the dialog or a child reaches eventFilter, where
 * TrataTecla copies the text on Ctrl+C, swallows Alt+F4 and rejects on Esc, while closeEvent
 * refuses system closes. DefineTextoAlerta sets the text with zero-width breaks in long runs, and
 * AjustaTamanhoAlerta measures it at half the screen width and centres the box.
 */
#include "shared/ui/uAlerta.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Frame width in pixels: the panel's inset from the dialog edges, its inner margins and half the
// gap between the buttons.
constexpr int Moldura = 3;
// Floor for both the initial size and every size AjustaTamanhoAlerta computes.
constexpr int LarguraMinima = 406;
constexpr int AlturaMinima = 136;

QFont fonte(const QString& familia, int pixels, bool negrito) {
    QFont f(familia);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

QPushButton* criaBotao(const QString& nome, const QString& legenda, QWidget* pai) {
    auto* botao = new QPushButton(legenda, pai);
    botao->setObjectName(nome);
    botao->setFixedSize(75, 28);
    return botao;
}

// Blanks and control characters at either end do not count when the box is sized.
QString aparaBrancos(const QString& texto) {
    // Anything at or below U+0020 counts as blank, so "\n  erro\t" becomes "erro".
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 0x20)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// Invisible but a legal wrap point for the label; TrataTecla strips it again on Ctrl+C.
constexpr QChar EspacoZero(0x200B);

QRect areaDaTela() {
    const QScreen* tela = QGuiApplication::primaryScreen();
    // Falls back to 1024 x 768 when no primary screen exists.
    return tela ? tela->geometry() : QRect(0, 0, 1024, 768);
}

// The label wraps only where a word may end, so a run wider than `largura` would stretch the
// box past the screen: it gets a zero-width space wherever it fills most of a line.
QString comQuebrasNasPalavrasLongas(const QString& texto, const QFontMetrics& metricas,
                                    int largura) {
    // Breaks come at 90% of the width: with 960 px that is 864 px.
    const int limite = largura * 9 / 10;
    QString saida;
    saida.reserve(texto.size());
    int ocupado = 0;
    for (qsizetype i = 0; i < texto.size();) {
        // A surrogate pair is measured and copied as one character, so a break never lands between
        // its halves.
        const qsizetype n =
            texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate() ? 2
                                                                                                : 1;
        const QString caractere = texto.mid(i, n);
        i += n;
        // Whitespace resets the count because the label can already wrap there.
        if (caractere[0].isSpace()) {
            ocupado = 0;
        } else {
            const int avanco = metricas.horizontalAdvance(caractere);
            // Requiring ocupado > 0 means a single glyph wider than the limit is still emitted,
            // with no break inserted before it.
            if (ocupado > 0 && ocupado + avanco > limite) {
                saida += EspacoZero;
                ocupado = 0;
            }
            ocupado += avanco;
        }
        saida += caractere;
    }
    return saida;
}
} // namespace

QPixmap ImagemMolduraAzul() {
    // The 17 x 64 image is stretched by setScaledContents, so its size only sets the gradient's
    // resolution.
    QImage imagem(17, 64, QImage::Format_RGB32);
    QPainter pintor(&imagem);
    QLinearGradient gradiente(0, 0, 0, imagem.height());
    gradiente.setColorAt(0, QColor(0xA8, 0xD4, 0xF8));
    gradiente.setColorAt(1, QColor(0x2F, 0x74, 0xC8));
    pintor.fillRect(imagem.rect(), gradiente);
    pintor.end();
    return QPixmap::fromImage(imagem);
}

TFAlerta::TFAlerta(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FAlerta"));
    setAutoFillBackground(true);
    QPalette paleta = palette();
    // The dialog's background takes the button colour, which shows only where the gradient does
    // not cover.
    paleta.setColor(QPalette::Window, paleta.color(QPalette::Button));
    setPalette(paleta);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ImagemMolduraAzul());
    Image1->setScaledContents(true);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    QPalette branco = Panel2->palette();
    branco.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(branco);

    texto = new QLabel(Panel2);
    texto->setObjectName(QStringLiteral("texto"));
    // Messages carry error texts from anywhere; they are never read as markup.
    texto->setTextFormat(Qt::PlainText);
    texto->setWordWrap(true);
    texto->setAlignment(Qt::AlignCenter);
    texto->setFont(fonte(QStringLiteral("MS Reference Sans Serif"), 16, true));

    GridPanel1 = new QWidget(Panel2);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    GridPanel1->setFixedHeight(28);
    BtnConfirmar =
        criaBotao(QStringLiteral("BtnConfirmar"), QStringLiteral("Confirmar"), GridPanel1);
    BtnCancelar = criaBotao(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"), GridPanel1);
    auto* grade = new QGridLayout(GridPanel1);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setHorizontalSpacing(2 * Moldura);
    // Equal stretch on both columns, with the buttons aligned toward each other, keeps the pair
    // centred with a 6 px gap.
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(1, 1);
    grade->addWidget(BtnConfirmar, 0, 0, Qt::AlignRight);
    grade->addWidget(BtnCancelar, 0, 1, Qt::AlignLeft);

    Label2 = new QLabel(QStringLiteral("Pressione ESC para continuar."), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFixedHeight(17);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(fonte(QStringLiteral("MS Sans Serif"), 13, false));

    // The message keeps the space left by whichever bottom row is shown, so a text that
    // wrapped to many lines is never cut by the buttons.
    auto* coluna = new QVBoxLayout(Panel2);
    coluna->setContentsMargins(Moldura, Moldura, Moldura, Moldura);
    coluna->setSpacing(0);
    coluna->addWidget(texto, 1);
    coluna->addWidget(GridPanel1);
    coluna->addWidget(Label2);

    connect(BtnConfirmar, &QPushButton::clicked, this, &TFAlerta::BtnConfirmarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFAlerta::BtnCancelarClick);

    // Every key passes through the window first, whichever control has the focus.
    installEventFilter(this);
    // Only the children that exist at this point get the filter.
    for (QWidget* filho : findChildren<QWidget*>())
        filho->installEventFilter(this);

    resize(LarguraMinima, AlturaMinima);
}

void TFAlerta::BtnConfirmarClick() {
    Resposta = true;
    accept();
}

void TFAlerta::BtnCancelarClick() {
    Resposta = false;
    reject();
}

bool TFAlerta::eventFilter(QObject* objeto, QEvent* evento) {
    // Returning true consumes the key, so the focused control does not handle it as well.
    if (evento->type() == QEvent::KeyPress && TrataTecla(static_cast<QKeyEvent*>(evento)))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

bool TFAlerta::TrataTecla(const QKeyEvent* tecla) {
    // Only Ctrl, Alt and Shift are compared, so Ctrl+Shift+C does not copy.
    const Qt::KeyboardModifiers modificadores =
        tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (tecla->key() == Qt::Key_C && modificadores == Qt::ControlModifier) {
        // The copy drops the zero-width spaces that were added for wrapping.
        QGuiApplication::clipboard()->setText(QString(texto->text()).remove(EspacoZero));
        return true;
    }
    if (tecla->key() == Qt::Key_F4 && (modificadores & Qt::AltModifier))
        return true;
    if (tecla->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

void TFAlerta::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Reset on every showing, so only a confirm pressed during this showing leaves it true.
    Resposta = false;
    // With TANaoSim the focus starts on Cancelar, so Enter or Space acts on it.
    if (!BtnConfirmar->isHidden())
        (TipoAlerta == TTipoAlerta::TANaoSim ? BtnCancelar : BtnConfirmar)->setFocus();
    raise();
    Label2->setText(QStringLiteral("Pressione ESC Para Continuar."));
}

void TFAlerta::closeEvent(QCloseEvent* evento) {
    // A close asked by the system (Alt+F4, the task bar) is refused like the key itself:
    // the alert ends only through Esc or its buttons.
    if (evento->spontaneous()) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TFAlerta::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    // With a 406 x 136 dialog, the panel is 400 x 130 at (3, 3).
    Image1->setGeometry(rect());
    Panel2->setGeometry(rect().adjusted(Moldura, Moldura, -Moldura, -Moldura));
}

void AjustaTamanhoAlerta(TFAlerta* Alerta, const QString& Texto) {
    const QRect area = areaDaTela();
    const QFontMetrics metricas(Alerta->texto->font());
    // The wrap width is half the screen, e.g. 960 px on a 1920 px screen.
    const QString aparado =
        comQuebrasNasPalavrasLongas(aparaBrancos(Texto), metricas, area.width() / 2);
    const int alinhamento =
        Alerta->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // An empty text gives an empty rectangle, so the box falls back to its minimum size.
    const QRect medida =
        aparado.isEmpty()
            ? QRect()
            : metricas.boundingRect(QRect(0, 0, area.width() / 2, 0),
                                    alinhamento | Qt::TextWordWrap | Qt::TextExpandTabs, aparado);

    // A 300 px measure plus 16 is 316, below 406, so the width becomes 406.
    const int largura = qMax(medida.width() + 16, LarguraMinima);
    // Texts come cut to a screenful; a screen smaller still gets a box cut at its height.
    const int altura = qMin(qMax(medida.height() + 50, AlturaMinima), area.height());
    Alerta->resize(largura, altura);
    // Centred on the screen area, including any offset a screen has within the desktop.
    Alerta->move(area.x() + area.width() / 2 - largura / 2,
                 area.y() + area.height() / 2 - altura / 2);
}

void DefineTextoAlerta(TFAlerta* Alerta, const QString& Texto) {
    // The label gets the untrimmed text with breaks, while AjustaTamanhoAlerta measures the
    // trimmed version of it.
    Alerta->texto->setText(comQuebrasNasPalavrasLongas(Texto, QFontMetrics(Alerta->texto->font()),
                                                       areaDaTela().width() / 2));
    AjustaTamanhoAlerta(Alerta, Texto);
}
