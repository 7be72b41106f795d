#include "exporter/ui/ProgramaExportador.h"

#include "exporter/TrabalhoExportador.h"
#include "exporter/ui/UPrincipal.h"
#include "exporter/VerificacaoExportador.h"

namespace exportador {

// A run or a wipe in hand goes to its end: the worker has nothing to interrupt.
TProgramaExportador::TProgramaExportador()
    : TProgramaJanela(QStringLiteral("exportador.Formularios")),
      FTrabalho(new TTrabalhoExportador) {
    IniciaTrabalho(FTrabalho, {});
    FJanela = CriaJanelaPrincipal<TFPrincipal>(*FTrabalho);
    DefineConfiguracoes(
        FJanela, [](TVerificacao& v, const TConfiguracaoIni& ini) { VerificaExportador(v, ini); },
        FTrabalho, &TTrabalhoExportador::Conecta);
}

void TProgramaExportador::FimDaSessao() {
    FJanela->close();
}

} // namespace exportador
