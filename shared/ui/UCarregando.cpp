/*
 * Builds the frameless loading window. A scaled blue-frame image fills it, and a white panel inset
 * by the frame width holds a group box with a message, a progress bar that a 1 ms timer keeps
 * cycling, and a ring of fading dots that an 80 ms timer turns. Escape only hides the window. Each
 * resize places the image and the panel again, because they are positioned by hand rather than by
 * a layout.
 */
#include "shared/ui/UCarregando.h"

#include "shared/ui/uAlerta.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The width of frame image left showing around the white panel. The panel's own margins double it.
constexpr int Moldura = 3;
}

TIndicadorAtividade::TIndicadorAtividade(QWidget* parent)
    : QWidget(parent), relogio(new QTimer(this)) {
    setFixedSize(sizeHint());
    relogio->setInterval(80);
    connect(relogio, &QTimer::timeout, this, &TIndicadorAtividade::Avanca);
    relogio->start();
}

bool TIndicadorAtividade::Animando() const {
    return relogio->isActive();
}

void TIndicadorAtividade::Avanca() {
    // The head steps round the ring, wrapping from Pontos - 1 back to 0.
    passo = (passo + 1) % Pontos;
    update();
}

void TIndicadorAtividade::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.translate(width() / 2.0, height() / 2.0);
    const qreal lado = qMin(width(), height());
    const qreal raioPonto = lado / 12.0;
    // The ring's radius keeps each dot inside the widget with a pixel to spare. For a side of 48:
    // the dot radius is 4, and the ring radius is 24 - 4 - 1 = 19.
    const qreal raioAnel = lado / 2.0 - raioPonto - 1;
    for (int i = 0; i < Pontos; ++i) {
        // The dots behind the head fade out, which gives the ring its sense of direction.
        const int atraso = (passo - i + Pontos) % Pontos;
        QColor cor(0x2F, 0x74, 0xC8);
        // Opacity falls linearly from 1.0 at the head to 0.2 at the largest delay.
        cor.setAlphaF(1.0 - 0.8 * atraso / (Pontos - 1));
        pintor.save();
        pintor.rotate(360.0 * i / Pontos);
        pintor.setBrush(cor);
        pintor.drawEllipse(QPointF(0, -raioAnel), raioPonto, raioPonto);
        pintor.restore();
    }
}

TFCarregando::TFCarregando(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FCarregando"));
    setWindowTitle(QStringLiteral("Carregando"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ImagemMolduraAzul());
    Image1->setScaledContents(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette branco = Panel1->palette();
    branco.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(branco);

    GroupBox1 = new QGroupBox(Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* borda = new QVBoxLayout(Panel1);
    borda->setContentsMargins(2 * Moldura, 2 * Moldura, 2 * Moldura, 2 * Moldura);
    borda->addWidget(GroupBox1);

    Label1 = new QLabel(QStringLiteral("Processando..."), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    // The message gets a fixed 70 pixels, enough for wrapped text at 21 pixels, so a longer
    // message does not shift the bar.
    Label1->setFixedHeight(70);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setStyleHint(QFont::SansSerif);
    arial.setPixelSize(21);
    arial.setBold(true);
    Label1->setFont(arial);

    ProgressBar1 = new QProgressBar(GroupBox1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedHeight(21);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    ActivityIndicator1 = new TIndicadorAtividade(GroupBox1);
    ActivityIndicator1->setObjectName(QStringLiteral("ActivityIndicator1"));

    auto* coluna = new QVBoxLayout(GroupBox1);
    // The bottom margin matches the frame width. The stretches above and below the indicator
    // centre it in the space that remains.
    coluna->setContentsMargins(6, 0, 6, Moldura);
    coluna->setSpacing(0);
    coluna->addWidget(Label1);
    coluna->addWidget(ProgressBar1);
    coluna->addStretch(1);
    coluna->addWidget(ActivityIndicator1, 0, Qt::AlignHCenter);
    coluna->addStretch(1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TFCarregando::Timer1Timer);
    Timer1->start();

    resize(512, 159);
    // The window is centred on the primary screen, and left where it is when there is none.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->geometry().x() + tela->geometry().width() / 2 - width() / 2,
             tela->geometry().y() + tela->geometry().height() / 2 - height() / 2);
}

void TFCarregando::Timer1Timer() {
    // The bar cannot hold a value past its maximum, so the wrap is decided before it is set.
    const int proximo = ProgressBar1->value() + PassoBarra;
    // In the range 0..100, any step that would reach 100 or more restarts the bar at 1 instead.
    if (proximo < ProgressBar1->maximum()) {
        ProgressBar1->setValue(proximo);
        return;
    }
    ProgressBar1->setValue(1);
}

void TFCarregando::keyPressEvent(QKeyEvent* evento) {
    // Escape hides the window without closing it. Both timers keep running while it is hidden.
    if (evento->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void TFCarregando::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    // The image stretches over the whole window, and the panel covers all of it but a Moldura-wide
    // border, so the image shows as a frame.
    Image1->setGeometry(rect());
    Panel1->setGeometry(rect().adjusted(Moldura, Moldura, -Moldura, -Moldura));
}
