/*
 * Sends each group's order-number confirmations in the background, then judges the results on the
 * caller's thread. Refusals go to the pass's failures, while times and the last answer are added
 * up. Envia calls Conclui for the group before it starts the new one, so FResultados belongs to
 * the background task only between those two calls.
 */
#include "importer/Confirmacoes.h"

#include "dto/Dto.Pedido.h"
#include "dto/Erro.h"
#include "importer/ApiImportador.h"
#include "importer/FalhasDaPassagem.h"
#include "shared/ClienteHttp.h"

#include <QElapsedTimer>
#include <utility>

namespace importador {

void TConfirmacoes::Envia(const QString& emitente, const QList<TConfirmacao>& grupo) {
    // The group before is settled first, because FResultados must not be touched while its thread
    // is still writing it.
    Conclui();
    if (grupo.isEmpty())
        return;
    if (!FEnvio)
        FEnvio.emplace();
    FEnvio->Inicia([this, emitente, grupo] {
        for (const TConfirmacao& c : grupo) {
            TResultado& r = FResultados.emplace_back();
            r.IdNuvem = c.IdNuvem;
            QElapsedTimer relogio;
            relogio.start();
            try {
                TAtualizaCodpedido confirmacao;
                confirmacao.CnpjcpfEmitente = emitente;
                confirmacao.IdNuvem = c.IdNuvem;
                confirmacao.CodPedido = c.Numero;
                ApiAtualizaCodPedido(FHttp, confirmacao, r.Retorno, 1);
            } catch (const EInterrompido&) {
                r.Interrompida = true;
            } catch (const std::exception& e) {
                r.Erro = MensagemDe(e);
            }
            // Nanoseconds divided by 1e6 give milliseconds with a fraction: 2,500,000 ns gives 2.5
            // ms.
            r.Ms = relogio.nsecsElapsed() / 1e6;
        }
    });
}

void TConfirmacoes::Conclui() noexcept {
    if (!FEnvio || !FEnvio->Pendente())
        return;
    FEnvio->Descarta();
    // Exchanging leaves FResultados empty for the next group before any result is judged.
    std::vector<TResultado> resultados = std::exchange(FResultados, {});
    for (TResultado& r : resultados) {
        try {
            julga(r);
        } catch (...) {
            // Out of memory on the way: the confirmation itself is over either way.
        }
        FTotalMs += r.Ms;
        ++FConcluidas;
        // Each result overwrites FUltima, so after the loop it holds the last answer of the group,
        // which is null if none came.
        FUltima = std::move(r.Retorno);
    }
}

void TConfirmacoes::julga(const TResultado& r) {
    // With no answer the status is 0, so such a result counts as refused unless it was
    // interrupted.
    const int status = r.Retorno ? r.Retorno->StatusCode : 0;
    if (r.Interrompida || (!r.Erro && status == 200))
        return;
    ++FRecusadas;
    const QString corpo = r.Retorno ? r.Retorno->Mensagem : QString();
    const QString endpoint = QStringLiteral("/atualizacodpedido ");
    if (r.Erro) {
        const QString causa = *r.Erro + QStringLiteral(" - ") + corpo;
        FFalhas.Adiciona(r.IdNuvem, QStringLiteral("ImportaPedidos"),
                         endpoint + (status >= 500 ? QStringLiteral("HTTP %1").arg(status)
                                                   : PrimeiraLinha(*r.Erro)),
                         causa, QStringLiteral("Confirmação dos pedidos %1 falhou: "), causa);
    } else {
        FFalhas.Adiciona(r.IdNuvem, QStringLiteral("AtualizaCodpedido"),
                         endpoint + QStringLiteral("HTTP %1").arg(status), corpo,
                         QStringLiteral("Confirmação dos pedidos %1 recusada: "), corpo);
    }
}

} // namespace importador
