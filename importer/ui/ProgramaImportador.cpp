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
    DefineConfiguracoes(
        FJanela, [](TVerificacao& v, const TConfiguracaoIni& ini) { VerificaImportador(v, ini); },
        FCiclo, &TCicloImportador::Conecta);
}

// Ended before the guard goes, so that no other importer starts while this one still stores.
TProgramaImportador::~TProgramaImportador() {
    Encerra();
}

void TProgramaImportador::FimDaSessao() {
    FJanela->Sair1Click();
}

} // namespace importador
