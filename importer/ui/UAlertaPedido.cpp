/*
 * Drives the new-order notice through three timers that run one after another: the rise timer
 * moves the window up, the wait timer fires once after a second, and the descent timer moves it
 * down and hides it. Both slides read FInicioSlide, which is restarted at the start of each slide.
 * PassoNoTempo turns the elapsed milliseconds into a step, and only reaching the last step stops a
 * slide. Every position is counted from Base, and a slide starts 100 pixels below it, so the
 * window begins out of sight.
 */
#include "importer/ui/UAlertaPedido.h"

#include "shared/ui/Figuras.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>

namespace importador {

namespace {
const QColor Fundo(38, 58, 83);
constexpr int Passo = 2;

QRect tela() {
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen, a fixed 1024 x 768 area still gives the positions something to
    // work from.
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}
} // namespace

TFAlertaPedido::TFAlertaPedido(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("TFAlertaPedido"));
    setWindowTitle(QStringLiteral("Alerta"));
    // Together with WindowDoesNotAcceptFocus, this means the notice does not take the focus from
    // whatever window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // 335 x 74 inside a 1-pixel frame.
    setFixedSize(337, 76);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Fundo);
    setPalette(p);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedWidth(64);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(figuras::IconePedido(56));
    Label1 = new QLabel(QStringLiteral("Pedido novo Importado"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setBold(true);
    f.setPixelSize(19);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: rgb(255, 255, 128);"));
    layout->addWidget(Image1);
    layout->addWidget(Label1, 1);

    auto timer = [this](const char* nome, int intervalo) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setInterval(intervalo);
        return t;
    };
    // A tick shorter than a step (15.6 ms), so that no step is skipped where timers keep time.
    TimerSobeAviso = timer("TimerSobeAviso", 10);
    TimerEspera = timer("TimerEspera", 1000);
    TimerDesceAviso = timer("TimerDesceAviso", 10);
    TimerSobeAviso->setTimerType(Qt::PreciseTimer);
    TimerDesceAviso->setTimerType(Qt::PreciseTimer);
    connect(TimerSobeAviso, &QTimer::timeout, this, &TFAlertaPedido::SobeAviso);
    connect(TimerEspera, &QTimer::timeout, this, &TFAlertaPedido::TimerEsperaTimer);
    connect(TimerDesceAviso, &QTimer::timeout, this, &TFAlertaPedido::DesceAviso);
}

int TFAlertaPedido::Base() const {
    return tela().height() - height();
}

// While visible (rising, resting or descending), the running slide keeps its timers and start
// time. Only a notice that has already hidden starts over.
void TFAlertaPedido::Mostra() {
    if (isVisible())
        return;
    FormShow();
    show();
}

void TFAlertaPedido::FormShow() {
    // The window starts at the right edge, 100 pixels below Base. On a 768-pixel screen Base is
    // 692, so the top starts at 792, below the screen.
    move(tela().width() - width(), Base() + 100);
    FInicioSlide.start();
    TimerSobeAviso->start();
}

int TFAlertaPedido::PassoNoTempo(qint64 ms, int passos) {
    // For example, 500 ms gives 500 * 64 / 1000 = 32 steps. 2000 ms gives 128, which is clamped to
    // 71 for the rise. A negative time gives 0.
    return int(qBound(qint64(0), ms * PassosPorSegundo / 1000, qint64(passos)));
}

void TFAlertaPedido::SobeAviso() {
    SobeAvisoEm(FInicioSlide.elapsed());
}

void TFAlertaPedido::DesceAviso() {
    DesceAvisoEm(FInicioSlide.elapsed());
}

// The end of a slide is decided by the step count alone, never by where the window stands, so
// a screen that changed size or a window manager that held the window cannot keep it going.
void TFAlertaPedido::SobeAvisoEm(qint64 ms) {
    const int passo = PassoNoTempo(ms, PassosSubida);
    // At step 71 the top is Base + 100 - 142 = Base - 42, which leaves the bottom edge 42 pixels
    // above the screen's bottom.
    move(x(), Base() + 100 - Passo * passo);
    if (passo == PassosSubida) {
        TimerSobeAviso->stop();
        // TimerEsperaTimer stops this timer on its first timeout, so the rest lasts a single
        // second.
        TimerEspera->start();
    }
}

void TFAlertaPedido::TimerEsperaTimer() {
    TimerEspera->stop();
    // Restarting the clock makes the descent count its steps from zero.
    FInicioSlide.start();
    TimerDesceAviso->start();
}

void TFAlertaPedido::DesceAvisoEm(qint64 ms) {
    const int passo = PassoNoTempo(ms, PassosDescida);
    // The descent starts at the rise's last position, Base - 42. After 72 steps it reaches Base +
    // 100 - 142 + 144 = Base + 102, two pixels below where the rise began.
    move(x(), Base() + 100 - Passo * PassosSubida + Passo * passo);
    if (passo == PassosDescida) {
        TimerDesceAviso->stop();
        hide();
    }
}

void TFAlertaPedido::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter g(this);
    // A translucent yellow frame is drawn over the default painting, in the 1-pixel margin the
    // layout leaves. The -1 adjustment keeps the right and bottom lines inside the widget.
    g.setPen(QColor(255, 255, 128, 90));
    g.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace importador
