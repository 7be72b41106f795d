#include "importer/ui/ProgramaImportador.h"

#include "importer/CicloImportador.h"
#include "importer/ui/UAlertaPedido.h"
#include "importer/ui/uPrincipal.h"
#include "shared/uFuncoesUteis.h"

namespace importador {

TProgramaImportador::TProgramaImportador(const QString& nomeInstancia) : FInstancia(nomeInstancia) {
    if (FInstancia.JaExistia()) {
        ExibeMensagem(QStringLiteral("Varelo Importador Já Está Sendo Executado!"),
                      TTipoAlerta::TAPressioneESC);
        return;
    }
    FCiclo = new TCicloImportador(false);
    IniciaTrabalho(FCiclo, [ciclo = FCiclo] { ciclo->Para(); });
    // The start-up connection failed: its alert was raised before this arrives, and the
    // program ends once the user answered it.
    connect(FCiclo, &TCicloImportador::Conectado, this, [this](bool conectou) {
        if (!conectou)
            TerminaAposAlertas();
    });
    FAviso = std::make_unique<TFAlertaPedido>();
    FJanela = std::make_unique<TFPrincipal>(*FCiclo, FAviso.get());
    connect(FJanela.get(), &TFPrincipal::Fechada, this, [this] { Termina(); });
}

TProgramaImportador::~TProgramaImportador() {
    Encerra();
}

void TProgramaImportador::Inicia() {
    if (FJanela)
        FJanela->show();
}

void TProgramaImportador::FimDaSessao() {
    if (FJanela)
        FJanela->Sair1Click();
}

void TProgramaImportador::FechaJanelas() {
    FJanela.reset();
    FAviso.reset();
    FCiclo = nullptr;
}

} // namespace importador
