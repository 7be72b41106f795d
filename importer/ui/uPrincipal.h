#pragma once

#include "importer/InstanciaUnica.h"

#include <functional>
#include <memory>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWidget>

class TLinhaDeTrabalho;

namespace importador {

class TCicloImportador;
class TFAlertaPedido;

// The importer's main window: the emitter it works for, the import state, the button to import
// by hand and the notification-area icon. The work (connection, timer, passes) is its cycle's,
// on a thread of its own: the window shows what the cycle tells and stays responsive while a
// pass waits for the database or the service.
class TFPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFPrincipal(TFAlertaPedido* aviso = nullptr,
                         const QString& nomeInstancia = QStringLiteral("VareloImportadorAPI"),
                         QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // The cycle the window shows; its parts may be replaced (tests) before the first show.
    TCicloImportador& Ciclo() const { return *FCiclo; }
    // Stops the cycle (the order in hand is stored and confirmed, or left for the next run)
    // and waits for its thread to end, serving this thread's events meanwhile. Nothing the
    // cycle tells arrives after it. The program's end calls it before it releases what those
    // signals reach; the destructor calls it too.
    void EncerraTrabalho();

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
    QAction* Sair1;
    bool Encerrar = false;

    // The platform's standard error box (one OK button, the application title as caption); a
    // failed pass's error reaches it.
    std::function<void(const QString&)> MostraErroPadrao;

public Q_SLOTS:
    void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf);
    void DefineStatus(const QString& texto);
    void btnImportarClick();
    void ApplicationEvents1Minimize();
    void RxTrayIcon1DblClick();
    void PMSAbrirClick();
    void Sair1Click();

Q_SIGNALS:
    // The program must end (second instance, no database connection, window closed).
    void ProgramaEncerrado();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QString& nomeInstancia);
    void FormShow();
    void MostraJanela();
    void aoModo(bool automatico);
    void aoFimDaPassagem(bool falhou, const QString& erro);

    TFAlertaPedido* FAviso;
    std::unique_ptr<TInstanciaUnica> FInstancia;
    TCicloImportador* FCiclo; // on its thread, owned by FLinha
    std::unique_ptr<TLinhaDeTrabalho> FLinha;
    bool FEncerrando = false; // EncerraTrabalho was called: FCiclo is not to be touched
    bool FAutomatico = false;
};

} // namespace importador
