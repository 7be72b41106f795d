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

std::unique_ptr<TExportador> CriaExportador(IVisaoExportador& visao) {
    CriaDM();
    if (!DM1())
        return nullptr;
    const TConfiguracaoIni ini = TConfiguracaoIni::Le();
    return std::make_unique<TExportador>(*DM1(), visao, TClienteHttp::DaConfiguracao(ini),
                                         ini.PastaImagens);
}

bool PodeEnviar(bool temEmitente) {
    if (temEmitente)
        return true;
    ExibeMensagem(MensagemSemEmitente, TTipoAlerta::TAPressioneESC);
    return false;
}

bool ConectarBanco(IVisaoExportador& visao, const std::function<void()>& carregaEmitente) {
    TPassosConexao passos;
    passos.CriaDM = []() -> TConexao* {
        CriaDM();
        return DM1() ? &DM1()->ZConnection1 : nullptr;
    };
    passos.AbreConsultas = [&visao] {
        TDM1& dm = *DM1();
        dm.TabEmitente.Close();
        dm.TabEmitente.Open();
        visao.MostraEmitente(dm.TabEmitente.AsString(QStringLiteral("razaosocial")),
                             dm.TabEmitente.AsString(QStringLiteral("cnpjcpf")));
    };
    passos.DepoisDeConectar = carregaEmitente;
    return ::ConectarBanco(passos);
}

} // namespace exportador
