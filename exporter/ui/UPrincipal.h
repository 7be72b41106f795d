#pragma once

#include "exporter/IVisaoExportador.h"

#include <functional>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class TEmitente;
class TVersao;

namespace exportador {

class TExportador;

// The application title, also the caption of the standard error box.
extern const QString TituloAplicacao;

// The exporter's main window: the emitter, the progress area and the two buttons. It shows
// the work it is given (DefineExportador): at its first show it empties the progress area and
// connects, loading the emitter; its buttons run the exporter's run and wipe.
class TFPrincipal : public QWidget, public IVisaoExportador {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // The exporter the window drives, made on this window as its view; it must outlive the
    // window's use of it. Without one the buttons refuse as without an emitter.
    void DefineExportador(TExportador* exportador) { FExportador = exportador; }
    TExportador* Exportador() const { return FExportador; }

    // The business and the service's versions as the exporter holds them (null until loaded).
    TEmitente* Emitente() const;
    TVersao* Versoes() const;

    void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) override;
    void MostraProgresso(const QString& rotulo1, const QString& rotulo2, int posicao, int maximo,
                         bool mostraRotulos) override;
    void ProcessaMensagens() override;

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
    void btnExportarClick();
    void btnApagarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    // Runs a run or a wipe with both buttons disabled (so a close request is refused too).
    void Executa(const std::function<void()>& trabalho);
    bool FMostrado = false;
    TExportador* FExportador = nullptr;
};

} // namespace exportador
