#pragma once

#include "shared/ui/uCadastroClienteUtilOffline.h"
#include "shared/ui/UConfiguracoes.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QWidget>
#include <vector>

class TLinhaComando;
class TLinhaDeTrabalho;

// The wiring both window programs share. A program derives from it and makes, in its
// constructor and in this order, what it needs beyond the presenter of alerts (made before,
// by main): its single-instance guard, its worker on a thread of its own (IniciaTrabalho),
// then its windows (CriaJanela, the main one last with CriaJanelaPrincipal), which receive the
// worker they show. The windows show and forward; this object decides that the program ends,
// and ends it in one ordered step (Encerra). It also holds the offline forms and the settings
// window ("Configurações"), made on first use.
class TProgramaJanela : public QObject {
    Q_OBJECT
public:
    // `nomeConexao`: the name of the offline forms' own connection.
    explicit TProgramaJanela(const QString& nomeConexao);
    ~TProgramaJanela() override;

    // Shows the main window (when one was made), whose first show asks the worker to connect.
    // With no arquivo.ini anywhere, "Configurações" opens first, and the main window once it
    // is closed (saved or not).
    void Inicia();
    // Opens "Configurações" (made on first use), or brings it to the front.
    void AbreConfiguracoes();
    // The settings window, once opened (null before).
    TFConfiguracoes* Configuracoes() const { return FConfiguracoes; }
    // Runs the application's event loop until the program must end (Terminou); the end of
    // the session takes the road of the window's own close: SIGTERM/SIGINT on Linux, and on
    // Windows log-off and shutdown, which Qt reports as aboutToQuit while the system still
    // waits for the program. Ends in order (Encerra) and gives the exit status.
    int Executa();
    // The ordered end: the worker is asked to stop (its flag; the waits that are safe to drop
    // give up), its thread is waited for while this thread serves its events, then the windows
    // close and go, the last made first. Called again, nothing more happens.
    void Encerra();

    TFormulariosOffline& Formularios() { return FFormularios; }

Q_SIGNALS:
    // The program must end now, with `codigo` as its exit status.
    void Terminou(int codigo);

protected:
    // Puts the worker on its thread (see TLinhaDeTrabalho); `parar` asks it to stop.
    void IniciaTrabalho(QObject* trabalho, std::function<void()> parar);
    // Makes a window this object owns until the end, after the worker has gone.
    template <class TJanela, class... TArgs> TJanela* CriaJanela(TArgs&&... args) {
        auto janela = std::make_unique<TJanela>(std::forward<TArgs>(args)...);
        TJanela* criada = janela.get();
        FJanelas.push_back(std::move(janela));
        return criada;
    }
    // The main window: the one Inicia shows; the program ends when it says it was closed
    // (its signal Fechada).
    template <class TJanela, class... TArgs> TJanela* CriaJanelaPrincipal(TArgs&&... args) {
        TJanela* janela = CriaJanela<TJanela>(std::forward<TArgs>(args)...);
        FPrincipal = janela;
        connect(janela, &TJanela::Fechada, this, [this] { Termina(); });
        return janela;
    }
    // Whether Encerra was called: from then on the worker may be gone.
    bool Encerrando() const;
    // The program ends now (Terminou).
    void Termina(int codigo = 0);
    // The program ends once the alerts open now were answered, so that the user reads why
    // (the start-up connection failed). When the user chose "Configurar..." on the start-up
    // connection's alert, it waits instead while "Configurações" is open, and ends only if it
    // is closed without saving.
    void TerminaAposAlertas(int codigo = 0);
    // The worker connected: a failure mended from "Configurações" ends nothing any more.
    void ConexaoFeita();

    // The end of the session, while the main window exists: what its own close does.
    virtual void FimDaSessao() = 0;
    // "Configurações" for this program: opened by the main window's ConfiguracoesPedidas,
    // tested with the program's check `verifica`; once saved, the worker's slot `conecta` runs
    // in a queued call (after the work in hand), connecting again with what was saved.
    template <class TJanela, class TTrabalho>
    void DefineConfiguracoes(TJanela* janela, TFConfiguracoes::TVerifica verifica,
                             TTrabalho* trabalho, void (TTrabalho::*conecta)()) {
        connect(janela, &TJanela::ConfiguracoesPedidas, this, &TProgramaJanela::AbreConfiguracoes);
        FVerifica = std::move(verifica);
        FAposSalvar = [trabalho, conecta] {
            QMetaObject::invokeMethod(trabalho, conecta, Qt::QueuedConnection);
        };
    }

private:
    std::unique_ptr<TLinhaDeTrabalho> FLinha;
    std::vector<std::unique_ptr<QWidget>> FJanelas; // in the order made
    QWidget* FPrincipal = nullptr;
    TFormulariosOffline FFormularios;
    TFConfiguracoes::TVerifica FVerifica;
    std::function<void()> FAposSalvar;
    TFConfiguracoes* FConfiguracoes = nullptr;
    bool FConsertando = false;     // "Configurar..." was chosen on the connection's alert
    std::optional<int> FFimAdiado; // the end waiting on "Configurações" (its exit status)
    bool FEncerrado = false;
    bool FTerminou = false;
};

// What a program runs in each mode of its command line.
struct TModosPrograma {
    std::function<int(FILE*)> Verifica;              // --verifica, its report on the given stream
    std::function<int()> Servico;                    // --servico; null where the program has none
    std::function<int(const TLinhaComando&)> Janela; // the window program
};

// A program's main(): the command line is read before any application object exists, so that
// the modes without a window run where there is no display at all, with a QCoreApplication and
// the console that started them; help, version and a wrong option are answered alike for both
// programs. The window program gets a QApplication, and the options the toolkit did not take
// must be the program's own.
int ExecutaPrograma(int& argc, char** argv, bool comServico, const TModosPrograma& modos);
