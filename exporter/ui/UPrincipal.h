#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace exportador {

class TTrabalhoExportador;

// The application title, also the caption of the standard error box.
extern const QString TituloAplicacao;

// The exporter's main window: the emitter, the progress area and the two buttons. It shows the
// worker it is given (on a thread of its own) and forwards the user's requests to it as queued
// signals: at the window's first show the worker empties the progress area and connects,
// loading the emitter; the buttons ask it for a run or a wipe, and the window stays responsive
// while the service answers. It holds nothing of the worker that could outlive it.
class TFPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFPrincipal(TTrabalhoExportador& trabalho, QWidget* parent = nullptr);

    // Whether the worker loaded the emitter at the connection.
    bool TemEmitente() const { return FTemEmitente; }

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
    QPushButton* btnConfiguracoes;
    QPushButton* btnApagar;
    QPushButton* btnExportar;

public Q_SLOTS:
    void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf);
    void MostraProgresso(const QString& rotulo1, const QString& rotulo2, int posicao, int maximo,
                         bool mostraRotulos);
    void btnExportarClick();
    void btnApagarClick();

Q_SIGNALS:
    // Requests for the worker: the start-up connection, a run, a wipe.
    void ConexaoPedida();
    void ExportacaoPedida();
    void ApagamentoPedido();
    // The window was closed (not during a run or a wipe, which it refuses): the program ends.
    void Fechada();
    // The blue bar's "Configurações".
    void ConfiguracoesPedidas();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    // Asks the worker for a run or a wipe; both buttons stay disabled until it is over (so a
    // close request is refused too).
    void Executa(void (TFPrincipal::*pedido)());
    bool FMostrado = false;
    bool FTemEmitente = false;
};

} // namespace exportador
