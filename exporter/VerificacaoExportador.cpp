/*
 * Runs the exporter's check as named steps on a TVerificacao, each a lambda that returns a line of
 * text or throws EErro. The steps share locals, so their order matters: the database step's result
 * gates the emitter and settings steps, the emitter step fills the token the service step sends,
 * and the settings step records whether pictures are sent. That last value decides whether a
 * missing picture folder fails the check.
 */
#include "exporter/VerificacaoExportador.h"

#include "dto/Dto.Versao.h"
#include "dto/Erro.h"
#include "exporter/ApiExportador.h"
#include "exporter/uDM1.h"
#include "shared/ArquivoIni.h"
#include "shared/ClienteHttp.h"
#include "shared/Verificacao.h"

#include <optional>
#include <QDir>

namespace exportador {

int VerificaExportador(std::FILE* saida) {
    TVerificacao v(saida);
    v.Passo(QStringLiteral("arquivo.ini"), [] { return verificacao::ArquivoIni(); });
    VerificaExportador(v, TConfiguracaoIni::Le());
    return v.CodigoSaida();
}

void VerificaExportador(TVerificacao& v, const TConfiguracaoIni& ini) {
    TModulosExportador modulos;
    modulos.Cria();
    TDM1* dm = modulos.DM.get();
    const bool banco = v.Passo(QStringLiteral("banco de dados"), [&ini, dm] {
        if (!dm)
            throw EErro(QStringLiteral("o módulo de dados não foi criado"));
        return verificacao::Banco(dm->ZConnection1, ini);
    });

    // Filled by the emitter step; the service step has no gate of its own and still runs, with an
    // empty token, when that step fails.
    QString token;
    v.Passo(QStringLiteral("emitente"), [&] {
        if (!banco)
            throw EErro(verificacao::SemBanco);
        return verificacao::Emitente(dm->TabEmitente, token);
    });

    // Whether pictures are sent at all; unknown without the settings row.
    std::optional<bool> enviaImagens;
    v.Passo(QStringLiteral("configurações"), [&] {
        if (!banco)
            throw EErro(verificacao::SemBanco);
        return verificacao::Configuracoes(
            dm->Consulta(TabelaExportada("ExportaConfiguracao")), [&](TDataset& q) {
                const bool pasta = q.FieldByName(QStringLiteral("usarmetodoimagempasta")).toBool();
                const bool exporta =
                    q.FieldByName(QStringLiteral("exportarimagemprodutoordix")).toBool();
                // Set only when the settings row was read. Otherwise it stays empty, and because
                // an empty optional does not compare equal to false, a missing folder then still
                // fails.
                enviaImagens = pasta && exporta;
                return QStringLiteral("imagens pela pasta: %1; exportar imagens: %2")
                    .arg(verificacao::SimNao(pasta), verificacao::SimNao(exporta));
            });
    });

    v.Passo(QStringLiteral("serviço de nuvem"), [&] {
        return verificacao::Servico(TClienteHttp::DaConfiguracao(ini),
                                    QStringLiteral("/versaotabelas"), token, CorpoCnpj(token),
                                    [](const QString& corpo) {
                                        // Parsing the body is the whole check; the versions read
                                        // are dropped and nothing is sent back to the service.
                                        TVersao versao;
                                        versao.SetAsJson(corpo);
                                        return QStringLiteral("versões das tabelas recebidas");
                                    });
    });

    v.Passo(QStringLiteral("pasta de imagens"), [&] {
        const QDir pasta(ini.PastaImagens);
        if (pasta.exists())
            return QStringLiteral("%1 (%2 arquivo(s))")
                .arg(pasta.absolutePath())
                .arg(pasta.entryList(QDir::Files).size());
        if (enviaImagens == false)
            return QStringLiteral("%1 não existe, mas o envio de imagens está desligado")
                .arg(ini.PastaImagens);
        throw EErro(QStringLiteral("%1 não existe").arg(ini.PastaImagens));
    });
}

} // namespace exportador
