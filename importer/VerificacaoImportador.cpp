/*
 * Checks an importer installation one step at a time, with each outcome recorded by TVerificacao:
 * the ini file, the database through a fresh data module, the issuer, the configuration flags and
 * the cloud service's order list. Steps that need the database throw verificacao::SemBanco when
 * its step failed, so they still report instead of being skipped. The issuer step fills the token
 * that the service step sends.
 */
#include "importer/VerificacaoImportador.h"

#include "dto/Dto.AttRequest.h"
#include "dto/Dto.Pedido.h"
#include "dto/Erro.h"
#include "importer/UDM1.h"
#include "shared/ArquivoIni.h"
#include "shared/ClienteHttp.h"
#include "shared/Verificacao.h"

namespace importador {

int VerificaImportador(std::FILE* saida) {
    TVerificacao v(saida);
    v.Passo(QStringLiteral("arquivo.ini"), [] { return verificacao::ArquivoIni(); });
    // The ini step's outcome stops nothing: the configuration is read here whatever that step
    // reported.
    VerificaImportador(v, TConfiguracaoIni::Le());
    return v.CodigoSaida();
}

void VerificaImportador(TVerificacao& v, const TConfiguracaoIni& ini) {
    TModulosImportador modulos;
    modulos.Cria();
    TDM1* dm = modulos.DM.get();
    // dm is checked inside the step, so an uncreated module fails this step instead of crashing,
    // and banco then gates the next database steps.
    const bool banco = v.Passo(QStringLiteral("banco de dados"), [&ini, dm] {
        if (!dm)
            throw EErro(QStringLiteral("o módulo de dados não foi criado"));
        return verificacao::Banco(dm->ZConnection1, ini);
    });

    QString token;
    v.Passo(QStringLiteral("emitente"), [&] {
        if (!banco)
            throw EErro(verificacao::SemBanco);
        return verificacao::Emitente(dm->TabEmitente, token);
    });

    v.Passo(QStringLiteral("configurações"), [&] {
        if (!banco)
            throw EErro(verificacao::SemBanco);
        return verificacao::Configuracoes(dm->QConfiguracao, [](TDataset& q) {
            const auto ligado = [&q](const char* coluna) {
                return verificacao::SimNao(q.FieldByName(QLatin1String(coluna)).toBool());
            };
            return QStringLiteral("importação automática: %1; vários pagamentos por pedido: %2; "
                                  "pedido gravado fechado: %3")
                .arg(ligado("importarpedidoautomaticoimportador"),
                     ligado("utilizamultiplopgtopedido"),
                     ligado("gravarpedidofechadoimportadoordixmobile"));
        });
    });

    // Ignores banco: the service is checked from the ini alone, with whatever token the issuer
    // step left.
    v.Passo(QStringLiteral("serviço de nuvem"), [&] {
        TAttRequest requisicao;
        requisicao.CnpjcpfEmitente = token;
        return verificacao::Servico(
            TClienteHttp::DaConfiguracao(ini), QStringLiteral("/getpedidos"), token,
            requisicao.AsJson(), [](const QString& corpo) {
                // Read as the pass reads it: an order it cannot read is
                // counted, and holds no other back.
                TListaPedido lista;
                // For example, four readable orders and one unreadable give "4 pedido(s)
                // aguardando importação, 1 ilegível(is)".
                const std::vector<TItemIlegivel> ilegiveis =
                    LeListaJsonDTO(lista, corpo.toUtf8(), QByteArrayLiteral("idnuvem"));
                QString resumo =
                    QStringLiteral("%1 pedido(s) aguardando importação").arg(lista.Items.Count());
                if (!ilegiveis.empty())
                    resumo += QStringLiteral(", %1 ilegível(is)").arg(ilegiveis.size());
                return resumo;
            });
    });
}

} // namespace importador
