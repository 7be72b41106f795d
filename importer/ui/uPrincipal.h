#pragma once

#include "importer/SituacaoImportador.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWidget>

namespace importador {

class TCicloImportador;
class TFAlertaPedido;
class TFPedidosImportados;

// The importer's main window: the emitter it works for, the import state, the button to import
// by hand and the notification-area icon. It shows the cycle it is given (connection, timer,
// passes, on a thread of its own) and forwards the user's requests to it as queued signals, so
// it stays responsive while a pass waits for the database or the service, and holds nothing
// of the cycle that could outlive it. Whether the program ends is the program's decision
// (TProgramaImportador): the window only says that it was closed.
class TFPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFPrincipal(TCicloImportador& ciclo, TFAlertaPedido* aviso = nullptr,
                         TFPedidosImportados* pedidos = nullptr, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* lbRazaosocial;
    QLabel* edtRazaoSocial;
    QLabel* lbcnpj;
    QLabel* edtCnpj;
    QLabel* lbStatus;
    QPushButton* btnImportar;
    QLabel* Label1;
    QSystemTrayIcon* RxTrayIcon1;
    QMenu* PMRxAplication;
    QAction* PMSAbrir;
    QAction* PMSImportarAgora;
    QAction* PMSPausar;  // "Pausar importação" / "Retomar importação"
    QAction* PMSPedidos; // "Pedidos importados"
    QAction* PMSPastaLog;
    QAction* PMSConfiguracoes;
    QPushButton* btnConfiguracoes;
    QAction* Sair1;

    // The tray's icon for a state: the importer's icon with the state's mark.
    static QIcon IconeDoEstado(TEstadoImportador estado);
    // The situation the tray shows now.
    const TSituacaoImportador& Situacao() const { return FSituacao; }

public Q_SLOTS:
    void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf);
    void DefineStatus(const QString& texto);
    void btnImportarClick();
    void ApplicationEvents1Minimize();
    void RxTrayIcon1DblClick();
    void PMSAbrirClick();
    // The tray's "Importar agora": a pass now, in any mode, also during the wait after a
    // failure.
    void PMSImportarAgoraClick();
    void PMSPausarClick();
    // Opens the folder of the log file in the desktop's file manager.
    void PMSPastaLogClick();
    // The tray's icon and tooltip (and the status line's tooltip) show the situation.
    void MostraSituacao(const importador::TSituacaoImportador& situacao);
    void Sair1Click();

Q_SIGNALS:
    // Requests for the cycle: connect again (each show), import now (the button).
    void ConexaoPedida();
    void ImportacaoPedida();
    // The tray's pause entry: pause (true) or resume.
    void PausaPedida(bool pausado);
    // The window was closed (its close box, the tray's "Sair"): the program ends.
    void Fechada();
    // "Configurações" (the tray's entry, the window's button).
    void ConfiguracoesPedidas();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void MostraJanela();
    void aoModo(bool automatico);

    TFAlertaPedido* FAviso;
    TFPedidosImportados* FPedidos;
    bool FFechada = false;
    bool FOcupado = false; // a connection or a pass asked for or under way
    bool FAutomatico = false;
    bool FPausado = false;
    TSituacaoImportador FSituacao;
};

} // namespace importador
