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
    connect(FJanela, &TFPrincipal::ConfiguracoesPedidas, this,
            &TProgramaExportador::AbreConfiguracoes);
    DefineVerificacao(
        [](TVerificacao& v, const TConfiguracaoIni& ini) { VerificaExportador(v, ini); });
}

void TProgramaExportador::ConfiguracoesSalvas() {
    // Connected again, with what was saved (after a run in hand, which goes to its end).
    QMetaObject::invokeMethod(FTrabalho, &TTrabalhoExportador::Conecta, Qt::QueuedConnection);
}

void TProgramaExportador::FimDaSessao() {
    FJanela->close();
}

} // namespace exportador
