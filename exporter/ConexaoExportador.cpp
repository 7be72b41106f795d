/*
 * Joins the exporter's main window to its worker modules: the exporter is built on arquivo.ini's
 * settings once the modules exist, sending waits for a loaded emitter, and the shared connection
 * routine gets the exporter's connection, a step that reopens and shows the emitter, and the
 * emitter loader.
 */
#include "exporter/ConexaoExportador.h"

#include "exporter/IVisaoExportador.h"
#include "exporter/uDM1.h"
#include "exporter/uFuncoesExportador.h"
#include "shared/ArquivoIni.h"
#include "shared/ClienteHttp.h"
#include "shared/ConexaoBanco.h"
#include "shared/uFuncoesUteis.h"

namespace exportador {

const QString MensagemSemEmitente =
    QStringLiteral("Banco de dados não conectado! Os dados do emitente não foram carregados.");

std::unique_ptr<TExportador> CriaExportador(TModulosExportador& modulos, IVisaoExportador& visao) {
    if (!modulos.Cria())
        return nullptr;
    const TConfiguracaoIni ini = TConfiguracaoIni::Le();
    return std::make_unique<TExportador>(*modulos.DM, visao, TClienteHttp::DaConfiguracao(ini),
                                         ini.PastaImagens);
}

bool PodeEnviar(bool temEmitente) {
    if (temEmitente)
        return true;
    ExibeMensagem(MensagemSemEmitente, TTipoAlerta::TAPressioneESC);
    return false;
}

bool ConectarBanco(TModulosExportador& modulos, IVisaoExportador& visao,
                   const std::function<void()>& carregaEmitente) {
    TPassosConexao passos;
    // The connection and module are filled in only when the modules exist; the steps go to
    // ::ConectarBanco in either case.
    if (modulos.Cria()) {
        passos.Principal = &modulos.DM->ZConnection1;
        passos.Modulo = modulos.Conexao.get();
    }
    passos.AbreConsultas = [&modulos, &visao] {
        TDM1& dm = *modulos.DM;
        // Closing before Open makes the query run again, so a reconnect shows the emitter as
        // stored now.
        dm.TabEmitente.Close();
        dm.TabEmitente.Open();
        visao.MostraEmitente(dm.TabEmitente.AsString(QStringLiteral("razaosocial")),
                             dm.TabEmitente.AsString(QStringLiteral("cnpjcpf")));
    };
    passos.DepoisDeConectar = carregaEmitente;
    return ::ConectarBanco(passos);
}

} // namespace exportador
