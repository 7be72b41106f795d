#include "importer/ui/ProgramaImportador.h"

#include "importer/CicloImportador.h"
#include "importer/ui/UAlertaPedido.h"
#include "importer/ui/UPedidosImportados.h"
#include "importer/ui/uPrincipal.h"
#include "importer/VerificacaoImportador.h"
#include "shared/uFuncoesUteis.h"

namespace importador {

TProgramaImportador::TProgramaImportador(const QString& nomeInstancia, bool inicioSessao)
    : TProgramaJanela(QStringLiteral("importador.Formularios")), FInstancia(nomeInstancia) {
    if (FInstancia.JaExistia()) {
        ExibeMensagem(QStringLiteral("Varelo Importador Já Está Sendo Executado!"),
                      TTipoAlerta::TAPressioneESC);
        return;
    }
    FCiclo = new TCicloImportador(false);
    FCiclo->EsperaOBanco = inicioSessao;
    IniciaTrabalho(FCiclo, [ciclo = FCiclo] { ciclo->Para(); });
    // The connection failed: its alert was raised before this arrives, and the program ends
    // once the user answered it; started at log-on, the cycle tries again by itself.
    if (!inicioSessao)
        connect(FCiclo, &TCicloImportador::Conectado, this, [this](bool conectou) {
            if (conectou)
                ConexaoFeita();
            else
                TerminaAposAlertas();
        });
    FAviso = CriaJanela<TFAlertaPedido>();
    FPedidos = CriaJanela<TFPedidosImportados>(*FCiclo);
    FJanela = CriaJanelaPrincipal<TFPrincipal>(*FCiclo, FAviso, FPedidos);
    connect(FJanela, &TFPrincipal::ConfiguracoesPedidas, this,
            &TProgramaImportador::AbreConfiguracoes);
    DefineVerificacao(
        [](TVerificacao& v, const TConfiguracaoIni& ini) { VerificaImportador(v, ini); });
}

void TProgramaImportador::ConfiguracoesSalvas() {
    // The cycle connects again, with what was saved.
    QMetaObject::invokeMethod(FCiclo, &TCicloImportador::Conecta, Qt::QueuedConnection);
}

// Ended before the guard goes, so that no other importer starts while this one still stores.
TProgramaImportador::~TProgramaImportador() {
    Encerra();
}

void TProgramaImportador::FimDaSessao() {
    FJanela->Sair1Click();
}

} // namespace importador
