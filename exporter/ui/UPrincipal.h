#pragma once

#include <functional>
#include <memory>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class TLinhaDeTrabalho;

namespace exportador {

class TTrabalhoExportador;

// The application title, also the caption of the standard error box.
extern const QString TituloAplicacao;

// The exporter's main window: the emitter, the progress area and the two buttons. The work is
// its worker's, on a thread of its own: at the window's first show the worker empties the
// progress area and connects, loading the emitter; the buttons ask it for a run or a wipe, and
// the window stays responsive while the service answers.
class TFPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;
    // Waits for the worker to end (a run or a wipe in hand goes to its end; the window refuses
    // to close during one), serving this thread's events meanwhile. Nothing the worker tells
    // arrives after it. The program's end calls it before it releases what those signals
    // reach; the destructor calls it too.
    void EncerraTrabalho();

    // The worker the window shows (its connection, runs and wipes).
    TTrabalhoExportador& Trabalho() const { return *FTrabalho; }
    // Whether the worker loaded the emitter at the connection.
    bool TemEmitente() const;

    QWidget* pnBarraAzul;
    QLabel* imgLogo;
    QWidget* pnDadosEmitente;
    QLabel* Label7;
    QLabel* LblRazaoSocialEmitente;
    QLabel* Label6;
    QLabel* LblCnpjEmitente;
    QWidget* pnCarregando;
    QLabel* lbCarregando1;
    QLabel* lbCarregando2;
    QLabel* imgLocal;
    QProgressBar* pbStatus;
    QLabel* imgNuvem;
    QPushButton* btnApagar;
    QPushButton* btnExportar;

    // The platform's standard error box (one OK button, the application title as caption).
    std::function<void(const QString&)> MostraErroPadrao;

public Q_SLOTS:
    void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf);
    void MostraProgresso(const QString& rotulo1, const QString& rotulo2, int posicao, int maximo,
                         bool mostraRotulos);
    void btnExportarClick();
    void btnApagarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    // Asks the worker for a run or a wipe; both buttons stay disabled until it is over (so a
    // close request is refused too).
    void Executa(void (TTrabalhoExportador::*trabalho)());
    void aoTerminar(bool falhou, const QString& erro);
    bool FMostrado = false;
    TTrabalhoExportador* FTrabalho; // on its thread, owned by FLinha
    std::unique_ptr<TLinhaDeTrabalho> FLinha;
    bool FEncerrando = false; // EncerraTrabalho was called: FTrabalho is not to be touched
};

} // namespace exportador
