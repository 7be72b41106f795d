/*
 * Builds the exporter's fixed-size main window by hand and ties it to the worker through signals.
 * After its first show the window asks the worker to connect and remembers whether an emitter was
 * found. A run or a wipe starts only while the buttons are enabled; disabled buttons mark work in
 * progress until the worker's Terminado enables them again, and closing is refused meanwhile. The
 * worker's progress and emitter data fill the labels and the bar.
 */
#include "exporter/ui/UPrincipal.h"

#include "exporter/ConexaoExportador.h"
#include "exporter/TrabalhoExportador.h"
#include "shared/ui/BotaoFigura.h"
#include "shared/ui/Figuras.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace exportador {

const QString TituloAplicacao = QStringLiteral("Exportador Pedido Varelo");

namespace {
// A centered, named label at fixed coordinates in its parent.
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, const QRect& area) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(area);
    return l;
}

QFont fonte(const QString& familia, int pixels, bool negrito = false) {
    QFont f(familia);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}
} // namespace

TFPrincipal::TFPrincipal(TTrabalhoExportador& trabalho, QWidget* parent)
    : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("TFPrincipal"));
    setWindowTitle(QStringLiteral("Exportação API 14"));
    // setWindowFlags replaces the Qt::Tool given to the base, leaving a normal window with title,
    // close and minimize buttons only.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Every child below is placed by absolute coordinates inside this 609 by 308 area.
    setFixedSize(609, 308);
    setFont(fonte(QStringLiteral("Tahoma"), 11));

    pnBarraAzul = new QWidget(this);
    pnBarraAzul->setObjectName(QStringLiteral("pnBarraAzul"));
    pnBarraAzul->setGeometry(0, 0, 609, 32);
    pnBarraAzul->setStyleSheet(QStringLiteral("background-color: #1A3783;"));
    btnConfiguracoes = CriaBotaoLink(pnBarraAzul, QStringLiteral("btnConfiguracoes"),
                                     QStringLiteral("Configurações"), QStringLiteral("white"));
    btnConfiguracoes->setGeometry(480, 3, 124, 26);
    connect(btnConfiguracoes, &QPushButton::clicked, this, &TFPrincipal::ConfiguracoesPedidas);

    imgLogo = rotulo(this, "imgLogo", QString(), QRect(0, 32, 266, 126));
    imgLogo->setPixmap(figuras::Logo(QSize(250, 110)));

    pnDadosEmitente = new QWidget(this);
    pnDadosEmitente->setObjectName(QStringLiteral("pnDadosEmitente"));
    pnDadosEmitente->setGeometry(272, 32, 336, 126);
    const QFont roboto = fonte(QStringLiteral("Roboto Bk"), 13);
    Label7 =
        rotulo(pnDadosEmitente, "Label7", QStringLiteral("Razão social"), QRect(0, 0, 336, 15));
    LblRazaoSocialEmitente =
        rotulo(pnDadosEmitente, "LblRazaoSocialEmitente", QString(), QRect(0, 15, 336, 15));
    Label6 = rotulo(pnDadosEmitente, "Label6", QStringLiteral("CNPJ"), QRect(0, 30, 336, 15));
    LblCnpjEmitente = rotulo(pnDadosEmitente, "LblCnpjEmitente", QString(), QRect(0, 45, 336, 15));
    for (QLabel* l : {Label7, LblRazaoSocialEmitente, Label6, LblCnpjEmitente})
        l->setFont(roboto);
    Label7->setStyleSheet(QStringLiteral("color: #0E66AD;"));
    Label6->setStyleSheet(QStringLiteral("color: #0E66AD;"));
    // Greyed until MostraEmitente gives them text.
    LblRazaoSocialEmitente->setEnabled(false);
    LblCnpjEmitente->setEnabled(false);

    pnCarregando = new QWidget(this);
    pnCarregando->setObjectName(QStringLiteral("pnCarregando"));
    pnCarregando->setGeometry(0, 161, 608, 52);
    lbCarregando1 = rotulo(pnCarregando, "lbCarregando1", QString(), QRect(0, 0, 608, 21));
    lbCarregando2 = rotulo(pnCarregando, "lbCarregando2", QString(), QRect(0, 31, 608, 21));
    // Hidden until the first MostraProgresso that asks for its labels.
    for (QLabel* l : {lbCarregando1, lbCarregando2}) {
        l->setFont(fonte(QStringLiteral("Segoe UI"), 16, true));
        l->hide();
    }

    imgLocal = rotulo(this, "imgLocal", QString(), QRect(0, 217, 78, 44));
    imgLocal->setPixmap(figuras::BancoLocal(QSize(78, 44)));
    pbStatus = new QProgressBar(this);
    pbStatus->setObjectName(QStringLiteral("pbStatus"));
    pbStatus->setGeometry(81, 219, 454, 44);
    // A range of 0..0 would make Qt draw a busy bar: an empty bar until the first run.
    pbStatus->setRange(0, 1);
    pbStatus->setValue(0);
    imgNuvem = rotulo(this, "imgNuvem", QString(), QRect(539, 217, 69, 44));
    imgNuvem->setPixmap(figuras::Nuvem(QSize(69, 44)));

    btnApagar = new QPushButton(QStringLiteral("Apagar Dados (Nuvem)"), this);
    btnApagar->setObjectName(QStringLiteral("btnApagar"));
    btnApagar->setGeometry(4, 263, 300, 46);
    btnApagar->setFont(fonte(QStringLiteral("Segoe UI"), 21, true));
    btnApagar->setStyleSheet(QStringLiteral("color: red;"));
    btnApagar->setFlat(true);
    btnExportar = new QPushButton(QStringLiteral("Exportar dados"), this);
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    btnExportar->setGeometry(306, 263, 300, 46);
    btnExportar->setFont(fonte(QStringLiteral("Segoe UI"), 21, true));
    btnExportar->setStyleSheet(QStringLiteral("color: #1A3783;"));
    btnExportar->setFlat(true);

    connect(btnExportar, &QPushButton::clicked, this, &TFPrincipal::btnExportarClick);
    connect(btnApagar, &QPushButton::clicked, this, &TFPrincipal::btnApagarClick);
    // Centered on the primary screen's free area; with no primary screen the system places it.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    // What the worker tells reaches the window through queued calls, in the order it was told;
    // what the window asks reaches the worker the same way. Qt drops both once it is gone.
    connect(&trabalho, &TTrabalhoExportador::EmitenteCarregado, this, &TFPrincipal::MostraEmitente);
    connect(&trabalho, &TTrabalhoExportador::Progresso, this, &TFPrincipal::MostraProgresso);
    connect(&trabalho, &TTrabalhoExportador::Conectado, this,
            [this](bool comEmitente) { FTemEmitente = comEmitente; });
    // A failed run or wipe logged and alerted its error: the window only goes back to rest.
    connect(&trabalho, &TTrabalhoExportador::Terminado, this, [this] {
        btnExportar->setEnabled(true);
        btnApagar->setEnabled(true);
    });
    connect(this, &TFPrincipal::ConexaoPedida, &trabalho, &TTrabalhoExportador::Conecta);
    connect(this, &TFPrincipal::ExportacaoPedida, &trabalho, &TTrabalhoExportador::Exporta);
    connect(this, &TFPrincipal::ApagamentoPedido, &trabalho, &TTrabalhoExportador::Apaga);
}

void TFPrincipal::MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) {
    // Appends to the title as it stands, e.g. "Exportação API 14" becomes "Exportação API 14 - "
    // followed by the name.
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + razaoSocial);
    LblRazaoSocialEmitente->setText(razaoSocial);
    LblCnpjEmitente->setText(cnpjcpf);
}

void TFPrincipal::MostraProgresso(const QString& rotulo1, const QString& rotulo2, int posicao,
                                  int maximo, bool mostraRotulos) {
    lbCarregando1->setText(rotulo1);
    lbCarregando2->setText(rotulo2);
    // A range of 0..0 would make Qt draw a busy bar: an empty progress area shows an empty bar.
    pbStatus->setRange(0, qMax(1, maximo));
    pbStatus->setValue(maximo > 0 ? posicao : 0);
    // The labels are only ever shown here, never hidden, so once a run showed them they stay
    // visible, even when LimpaProgresso empties them.
    if (mostraRotulos) {
        lbCarregando1->setVisible(true);
        lbCarregando2->setVisible(true);
    }
}

void TFPrincipal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show asks for the connection; restoring a minimized window does not
    // reconnect.
    if (!FMostrado) {
        FMostrado = true;
        // Queued so the request goes after the show event has finished.
        QMetaObject::invokeMethod(this, &TFPrincipal::FormShow, Qt::QueuedConnection);
    }
}

void TFPrincipal::FormShow() {
    Q_EMIT ConexaoPedida();
}

void TFPrincipal::Executa(void (TFPrincipal::*pedido)()) {
    // A disabled export button means work in progress, so a second click does nothing.
    if (!btnExportar->isEnabled())
        return;
    // A refusal here leaves both buttons enabled and sends nothing.
    if (!PodeEnviar(FTemEmitente))
        return;
    // Both disabled before the request; only the worker's Terminado enables them again.
    btnExportar->setEnabled(false);
    btnApagar->setEnabled(false);
    Q_EMIT(this->*pedido)();
}

void TFPrincipal::btnExportarClick() {
    Executa(&TFPrincipal::ExportacaoPedida);
}

void TFPrincipal::btnApagarClick() {
    Executa(&TFPrincipal::ApagamentoPedido);
}

void TFPrincipal::closeEvent(QCloseEvent* event) {
    // A run or a wipe in progress keeps the window (and the program) open.
    if (!btnExportar->isEnabled()) {
        // Ignored while either job runs, since the export button is disabled for both.
        event->ignore();
        return;
    }
    event->accept();
    // Fechada is emitted only for a close that was accepted.
    Q_EMIT Fechada();
}

} // namespace exportador
