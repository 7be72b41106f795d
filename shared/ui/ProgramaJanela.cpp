/*
 * Carries a window program from its command line to its end. ExecutaPrograma runs either a
 * windowless mode or the window program. TProgramaJanela runs the event loop, opens the settings
 * window, and turns a failed start-up connection either into an end or into a wait on that window.
 * FConsertando, FFimAdiado and FTerminou hold the state of the end: Termina emits Terminou at most
 * once, and Encerra stops the worker before the windows go.
 */
#include "shared/ui/ProgramaJanela.h"

#include "shared/ArquivoIni.h"
#include "shared/ConexaoBanco.h"
#include "shared/LinhaComando.h"
#include "shared/LinhaDeTrabalho.h"
#include "shared/SinaisDeEncerramento.h"
#include "shared/uFuncoesUteis.h"
#include "shared/ui/ApresentadorJanelas.h"

#include <cstdio>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <utility>

TProgramaJanela::TProgramaJanela(const QString& nomeConexao) : FFormularios(nomeConexao) {
    // The start-up connection's alert offers to mend the settings.
    if (auto* janelas = dynamic_cast<TApresentadorJanelas*>(ApresentadorAtual()))
        janelas->OfereceAcao(MensagemFalhaConexao, QStringLiteral("Configurar..."), [this] {
            // Marks that the user chose to mend the settings, so TerminaAposAlertas waits on the
            // settings window instead of ending.
            FConsertando = true;
            AbreConfiguracoes();
        });
}

TProgramaJanela::~TProgramaJanela() {
    Encerra();
}

void TProgramaJanela::Inicia() {
    if (!QFileInfo(CaminhoArquivoIni()).isFile()) {
        // First run: nothing is set up yet, and a connection with the defaults would only fail.
        AbreConfiguracoes();
        connect(
            FConfiguracoes, &QDialog::finished, this,
            [this] {
                if (FPrincipal && !Encerrando())
                    FPrincipal->show();
            },
            Qt::SingleShotConnection);
        return;
    }
    if (FPrincipal)
        FPrincipal->show();
}

void TProgramaJanela::AbreConfiguracoes() {
    if (!FConfiguracoes) {
        // Made through CriaJanela, so the settings window is owned with the other windows and
        // destroyed in order by Encerra.
        FConfiguracoes = CriaJanela<TFConfiguracoes>(FVerifica);
        connect(FConfiguracoes, &TFConfiguracoes::Salvo, this, [this] {
            if (!Encerrando() && FAposSalvar)
                FAposSalvar();
        });
        connect(FConfiguracoes, &QDialog::finished, this, [this](int resultado) {
            // Closed without saving while the program waited on it: the end it put off.
            const std::optional<int> fim = std::exchange(FFimAdiado, std::nullopt);
            if (fim && resultado != QDialog::Accepted)
                Termina(*fim);
        });
    }
    FConfiguracoes->show();
    FConfiguracoes->raise();
    FConfiguracoes->activateWindow();
}

int TProgramaJanela::Executa() {
    // The program ends when it says so, never because its last window closed (the loading
    // window closing, the main window hidden in the tray).
    QApplication::setQuitOnLastWindowClosed(false);
    QObject contexto;
    connect(
        this, &TProgramaJanela::Terminou, &contexto,
        [](int codigo) { QCoreApplication::exit(codigo); }, Qt::QueuedConnection);
    TSinaisDeEncerramento sinais([this] {
        if (FPrincipal)
            FimDaSessao();
    });
    // On aboutToQuit, the worker stops while the loop still runs. The call after exec then finds
    // FEncerrado set, and only waits on the worker.
    connect(qApp, &QCoreApplication::aboutToQuit, &contexto, [this] { Encerra(); });
    const int resultado = QCoreApplication::exec();
    Encerra();
    return resultado;
}

void TProgramaJanela::Encerra() {
    if (FEncerrado) {
        // Asked again from inside the wait (the session's end during a close): only waits.
        if (FLinha)
            FLinha->Encerra();
        return;
    }
    FEncerrado = true;
    if (auto* janelas = dynamic_cast<TApresentadorJanelas*>(ApresentadorAtual()))
        janelas->OfereceAcao(MensagemFalhaConexao, QString(), {});
    if (FLinha)
        FLinha->Encerra();
    // The raw pointers are cleared before the windows are destroyed, so nothing reaches them
    // through these fields afterwards.
    FPrincipal = nullptr;
    FConfiguracoes = nullptr;
    // pop_back destroys the windows one at a time, the last made first, an order that vector's
    // clear() does not promise.
    while (!FJanelas.empty())
        FJanelas.pop_back();
}

void TProgramaJanela::IniciaTrabalho(QObject* trabalho, std::function<void()> parar) {
    FLinha = std::make_unique<TLinhaDeTrabalho>(trabalho, std::move(parar));
}

bool TProgramaJanela::Encerrando() const {
    return FEncerrado || (FLinha && FLinha->Encerrando());
}

void TProgramaJanela::Termina(int codigo) {
    // std::exchange returns the old flag, so only the first call emits Terminou.
    if (std::exchange(FTerminou, true))
        return;
    Q_EMIT Terminou(codigo);
}

void TProgramaJanela::TerminaAposAlertas(int codigo) {
    // The QPointer finds out whether this object was destroyed before the alerts were answered.
    AposAlertas([programa = QPointer<TProgramaJanela>(this), codigo] {
        if (!programa)
            return;
        if (programa->FConsertando && !programa->Encerrando()) {
            // The user mends the settings (again, when a saved change did not connect either).
            programa->FFimAdiado = codigo;
            programa->AbreConfiguracoes();
            return;
        }
        programa->Termina(codigo);
    });
}

void TProgramaJanela::ConexaoFeita() {
    FConsertando = false;
    FFimAdiado.reset();
}

namespace {
int semJanela(const TLinhaComando& linha, const TModosPrograma& modos) {
    // A negative value means that no common option (help, version, a wrong option) answered the
    // command line.
    if (const int comum = linha.RespondeComum(); comum >= 0)
        return comum;
    if (linha.Modo() == TLinhaComando::TModo::Servico && modos.Servico)
        return modos.Servico();
    if (linha.Modo() == TLinhaComando::TModo::Verifica)
        return modos.Verifica(stdout);
    if (linha.Modo() == TLinhaComando::TModo::GravaConfiguracoes) {
        const QString erro = GravaConfiguracoesDe(linha.ArquivoConfiguracoes());
        if (erro.isEmpty())
            return 0;
        std::fprintf(stderr, "As configurações não foram salvas: %s\n", erro.toUtf8().constData());
        return 1;
    }
    return 2; // every other mode was answered above
}
} // namespace

int ExecutaPrograma(int& argc, char** argv, bool comServico, const TModosPrograma& modos) {
    TLinhaComando linha(comServico);
    // This first pass reads the raw argv before any application object exists.
    linha.Analisa(ArgumentosDe(argc, argv), true);
    if (linha.SemJanela()) {
        LigaConsoleDoPai();
        QCoreApplication app(argc, argv);
        return semJanela(linha, modos);
    }
    QApplication app(argc, argv);
    // This second pass reads the arguments that the QApplication left after taking its own
    // options.
    linha.Analisa(QCoreApplication::arguments(), false);
    if (linha.SemJanela()) {
        LigaConsoleDoPai();
        return semJanela(linha, modos);
    }
    return modos.Janela(linha);
}
