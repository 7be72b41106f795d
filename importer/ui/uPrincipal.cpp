/*
 * Builds the main window with fixed geometries, plus its tray menu and tray icon, and wires them
 * to the cycle. FFechada blocks requests once the window has closed. FOcupado is set when a
 * connection or a pass is asked for and cleared by Conectado or PassagemTerminada. FAutomatico,
 * taken from the cycle's mode, decides whether the Importar button is enabled at rest. A show made
 * by the program queues FormShow, which asks the cycle to connect. Minimising hides the window to
 * the tray when there is one, and closing emits Fechada only once.
 */
#include "importer/ui/uPrincipal.h"

#include "importer/CicloImportador.h"
#include "importer/ui/UAlertaPedido.h"
#include "importer/ui/UPedidosImportados.h"
#include "shared/uFuncoesUteis.h"
#include "shared/ui/BotaoFigura.h"
#include "shared/ui/Figuras.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <utility>

namespace importador {

namespace {
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, const QRect& area, int pixels,
               bool negrito, const QString& cor = QString()) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(area);
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(negrito);
    l->setFont(f);
    // With no colour given, the label keeps the palette's text colour.
    if (!cor.isEmpty())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(cor));
    return l;
}
} // namespace

TFPrincipal::TFPrincipal(TCicloImportador& ciclo, TFAlertaPedido* aviso,
                         TFPedidosImportados* pedidos, QWidget* parent)
    : QWidget(parent, Qt::Window), FAviso(aviso), FPedidos(pedidos) {
    setObjectName(QStringLiteral("TFPrincipal"));
    setWindowTitle(QStringLiteral("Varelo Importação Versão: 16"));
    // Only the system menu and the minimise button; the close box of the system menu stays.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // There is no layout: each child is placed at an absolute geometry within these 401 x 328
    // pixels.
    setFixedSize(401, 328);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setWindowIcon(QIcon(figuras::IconeBandeja(64)));

    // Image1 is a label that shows the logo pixmap; its text and font are unused.
    Image1 = rotulo(this, "Image1", QString(), QRect(0, 0, 401, 146), 12, false);
    Image1->setPixmap(figuras::Logo(QSize(380, 140)));
    const QString azul = QStringLiteral("#0E66AD");
    lbRazaosocial = rotulo(this, "lbRazaosocial", QStringLiteral("Razão social"),
                           QRect(0, 150, 401, 17), 13, true, azul);
    edtRazaoSocial = rotulo(this, "edtRazaoSocial", QString(), QRect(0, 167, 401, 19), 14, false,
                            QStringLiteral("#404040"));
    lbcnpj = rotulo(this, "lbcnpj", QStringLiteral("CNPJ"), QRect(0, 190, 401, 17), 13, true, azul);
    edtCnpj = rotulo(this, "edtCnpj", QString(), QRect(0, 207, 401, 19), 14, false,
                     QStringLiteral("#404040"));
    lbStatus = rotulo(this, "lbStatus", QString(), QRect(0, 232, 401, 20), 14, true,
                      QStringLiteral("#1A3783"));

    btnImportar = new QPushButton(QStringLiteral(" Importar"), this);
    btnImportar->setObjectName(QStringLiteral("btnImportar"));
    btnImportar->setGeometry(136, 256, 129, 40);
    btnImportar->setIcon(QIcon(figuras::IconeImportar(28)));
    btnImportar->setIconSize(QSize(28, 28));
    connect(btnImportar, &QPushButton::clicked, this, &TFPrincipal::btnImportarClick);

    btnConfiguracoes = CriaBotaoLink(this, QStringLiteral("btnConfiguracoes"),
                                     QStringLiteral("Configurações"), azul);
    btnConfiguracoes->setGeometry(290, 264, 104, 26);
    connect(btnConfiguracoes, &QPushButton::clicked, this, &TFPrincipal::ConfiguracoesPedidas);

    Label1 = rotulo(this, "Label1",
                    QStringLiteral("Pedidos são baixados automaticamente de 6 em 6 segundos"),
                    QRect(0, 302, 401, 20), 11, true, QStringLiteral("#404040"));

    PMRxAplication = new QMenu(this);
    PMRxAplication->setObjectName(QStringLiteral("PMRxAplication"));
    PMSAbrir = PMRxAplication->addAction(QStringLiteral("Abrir"));
    PMSAbrir->setObjectName(QStringLiteral("PMSAbrir"));
    PMSImportarAgora = PMRxAplication->addAction(QStringLiteral("Importar agora"));
    PMSImportarAgora->setObjectName(QStringLiteral("PMSImportarAgora"));
    connect(PMSImportarAgora, &QAction::triggered, this, &TFPrincipal::PMSImportarAgoraClick);
    PMSPausar = PMRxAplication->addAction(QStringLiteral("Pausar importação"));
    PMSPausar->setObjectName(QStringLiteral("PMSPausar"));
    connect(PMSPausar, &QAction::triggered, this, &TFPrincipal::PMSPausarClick);
    PMSPedidos = PMRxAplication->addAction(QStringLiteral("Pedidos importados"));
    PMSPedidos->setObjectName(QStringLiteral("PMSPedidos"));
    // Without a list window the entry is disabled, and the slot checks again before opening it.
    PMSPedidos->setEnabled(FPedidos != nullptr);
    connect(PMSPedidos, &QAction::triggered, this, [this] {
        if (FPedidos)
            FPedidos->Abre();
    });
    PMSPastaLog = PMRxAplication->addAction(QStringLiteral("Abrir pasta do log"));
    PMSPastaLog->setObjectName(QStringLiteral("PMSPastaLog"));
    connect(PMSPastaLog, &QAction::triggered, this, &TFPrincipal::PMSPastaLogClick);
    PMSConfiguracoes = PMRxAplication->addAction(QStringLiteral("Configurações..."));
    PMSConfiguracoes->setObjectName(QStringLiteral("PMSConfiguracoes"));
    connect(PMSConfiguracoes, &QAction::triggered, this, &TFPrincipal::ConfiguracoesPedidas);
    Sair1 = PMRxAplication->addAction(QStringLiteral("Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    connect(PMSAbrir, &QAction::triggered, this, &TFPrincipal::PMSAbrirClick);
    connect(Sair1, &QAction::triggered, this, &TFPrincipal::Sair1Click);

    // The tray icon starts with the mark of Importando. MostraSituacao replaces it only when a
    // state differs from the one stored in FSituacao.
    RxTrayIcon1 = new QSystemTrayIcon(IconeDoEstado(TEstadoImportador::Importando), this);
    RxTrayIcon1->setObjectName(QStringLiteral("RxTrayIcon1"));
    RxTrayIcon1->setToolTip(QStringLiteral("Importador de Pedidos Quandor"));
    // The tray's context menu holds every action above, including "Sair", the way out while the
    // window is hidden.
    RxTrayIcon1->setContextMenu(PMRxAplication);
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason motivo) {
                // Several desktops report a click on a tray icon only as one activation,
                // never as a double-click: both bring the window back.
                if (motivo == QSystemTrayIcon::DoubleClick || motivo == QSystemTrayIcon::Trigger)
                    RxTrayIcon1DblClick();
            });
    RxTrayIcon1->show();

    // The window is centred on the primary screen's available area. Without a screen it keeps its
    // default position.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    // What the cycle tells reaches the window through queued calls (it lives on another
    // thread), in the order it was told; what the window asks reaches the cycle the same way.
    // Qt drops both directions once the cycle is gone.
    connect(&ciclo, &TCicloImportador::EmitenteCarregado, this, &TFPrincipal::MostraEmitente);
    connect(&ciclo, &TCicloImportador::StatusDefinido, this, &TFPrincipal::DefineStatus);
    connect(&ciclo, &TCicloImportador::ModoDefinido, this, &TFPrincipal::aoModo);
    connect(&ciclo, &TCicloImportador::PedidosChegaram, this, [this] {
        if (FAviso)
            FAviso->Mostra();
    });
    connect(&ciclo, &TCicloImportador::PassagemIniciada, this, [this] {
        // PassagemIniciada arrives for every pass, including those the cycle starts on its own, so
        // the button is off during any pass.
        FOcupado = true;
        btnImportar->setEnabled(false);
    });
    // A failed pass logged and alerted its error: the window only goes back to rest.
    connect(&ciclo, &TCicloImportador::PassagemTerminada, this, [this] {
        FOcupado = false;
        // At rest the button follows the mode: it is enabled only in manual mode.
        btnImportar->setEnabled(!FAutomatico);
    });
    // Conectado, whatever its result, ends the busy state that FormShow set.
    connect(&ciclo, &TCicloImportador::Conectado, this, [this] { FOcupado = false; });
    connect(&ciclo, &TCicloImportador::SituacaoMudou, this, &TFPrincipal::MostraSituacao);
    connect(this, &TFPrincipal::PausaPedida, &ciclo, &TCicloImportador::Pausa);
    // Waiting after a failure: the button tries again at once, in either mode.
    connect(&ciclo, &TCicloImportador::EsperaEscolhida, this, [this] {
        // The check keeps the button off if a pass or connection is still asked for or running.
        if (!FOcupado)
            btnImportar->setEnabled(true);
    });
    connect(this, &TFPrincipal::ConexaoPedida, &ciclo, &TCicloImportador::Conecta);
    connect(this, &TFPrincipal::ImportacaoPedida, &ciclo, &TCicloImportador::ImportaAgora);
}

void TFPrincipal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows not reported by the window system ask for a connection. The call is queued, so
    // FormShow runs after the show has been handled.
    if (!event->spontaneous())
        QMetaObject::invokeMethod(this, &TFPrincipal::FormShow, Qt::QueuedConnection);
}

void TFPrincipal::FormShow() {
    // A show from the tray while a pass runs does not reconnect under it, nor one at the end.
    if (FFechada || FOcupado)
        return;
    // Clearing the status keeps the previous connection's text from standing while the new one is
    // tried.
    lbStatus->clear();
    FOcupado = true;
    Q_EMIT ConexaoPedida();
}

void TFPrincipal::btnImportarClick() {
    // The slot can be called directly as well as by the click, and the check keeps a disabled
    // button from starting a pass.
    if (btnImportar->isEnabled())
        PMSImportarAgoraClick();
}

void TFPrincipal::PMSImportarAgoraClick() {
    if (FFechada || FOcupado)
        return;
    // Off until the pass is over: a second click cannot ask for another.
    btnImportar->setEnabled(false);
    FOcupado = true;
    Q_EMIT ImportacaoPedida();
}

void TFPrincipal::PMSPausarClick() {
    if (FFechada)
        return;
    // The flag is toggled here, and the entry's text names what the next click will do.
    FPausado = !FPausado;
    PMSPausar->setText(FPausado ? QStringLiteral("Retomar importação")
                                : QStringLiteral("Pausar importação"));
    Q_EMIT PausaPedida(FPausado);
}

void TFPrincipal::PMSPastaLogClick() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(PastaLog()));
}

QIcon TFPrincipal::IconeDoEstado(TEstadoImportador estado) {
    // In the order of TEstadoImportador.
    static constexpr figuras::TSelo selos[] = {figuras::TSelo::Seta, figuras::TSelo::Visto,
                                               figuras::TSelo::Exclamacao, figuras::TSelo::Cruz,
                                               figuras::TSelo::Pausa};
    QIcon icone;
    // Six sizes let the platform pick the one that fits its tray.
    for (int lado : {16, 20, 24, 32, 48, 64})
        icone.addPixmap(figuras::IconeBandeja(lado, selos[int(estado)]));
    return icone;
}

void TFPrincipal::MostraSituacao(const TSituacaoImportador& situacao) {
    // The icon is rebuilt only when the state changes; the tooltips are updated on every call.
    if (situacao.Estado != FSituacao.Estado)
        RxTrayIcon1->setIcon(IconeDoEstado(situacao.Estado));
    FSituacao = situacao;
    const QString texto = TextoDaSituacao(situacao);
    RxTrayIcon1->setToolTip(texto);
    lbStatus->setToolTip(texto);
}

void TFPrincipal::aoModo(bool automatico) {
    FAutomatico = automatico;
    // Switching to automatic turns the button off; switching to manual turns it on.
    btnImportar->setEnabled(!automatico);
}

void TFPrincipal::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The minimise is handled through a queued call, so the hide runs after this state change has
    // been processed.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QMetaObject::invokeMethod(this, &TFPrincipal::ApplicationEvents1Minimize,
                                  Qt::QueuedConnection);
}

void TFPrincipal::ApplicationEvents1Minimize() {
    // Without a notification area the window could never be brought back: it stays minimised.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
}

void TFPrincipal::MostraJanela() {
    // Only the minimised bit is cleared, so a maximised state is kept.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TFPrincipal::RxTrayIcon1DblClick() {
    MostraJanela();
}

void TFPrincipal::PMSAbrirClick() {
    MostraJanela();
}

void TFPrincipal::Sair1Click() {
    close();
}

void TFPrincipal::closeEvent(QCloseEvent* event) {
    // The tray icon is hidden so none is left behind once the window is closed.
    RxTrayIcon1->hide();
    event->accept();
    // std::exchange returns the previous value, so Fechada is emitted only on the first close.
    // Later closes just hide the icon and accept.
    if (!std::exchange(FFechada, true))
        Q_EMIT Fechada();
}

void TFPrincipal::MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) {
    // The cycle sends both texts at once, and each replaces the label's text as it is.
    edtRazaoSocial->setText(razaoSocial);
    edtCnpj->setText(cnpjcpf);
}

void TFPrincipal::DefineStatus(const QString& texto) {
    // Only the status text is set here; its tooltip comes from MostraSituacao.
    lbStatus->setText(texto);
}

} // namespace importador
