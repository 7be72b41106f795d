/*
 * Runs a cloud-service call as a loop of POST attempts. Tenta posts, judges each answer under the
 * policy, and stops at the first accepted answer or at the last attempt. When the policy asks,
 * Chama turns any error except EInterrompido into the no-connection message.
 */
#include "shared/ChamadaApi.h"

#include "dto/Erro.h"
#include "shared/ClienteHttp.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace api {

const QString MensagemSemConexao = QStringLiteral("Sem Conexão com o Servidor, Tente Novamente");

std::unique_ptr<TRetorno> RespostaParaRetorno(const TRespostaHttp& resposta) {
    auto retorno = std::make_unique<TRetorno>();
    retorno->StatusCode = resposta.StatusCode;
    retorno->Mensagem = resposta.Corpo;
    return retorno;
}

namespace {
// An empty or non-JSON body fails the parse, so it counts as no receipt.
bool CorpoJson(const QString& corpo) {
    QJsonParseError erro;
    QJsonDocument::fromJson(corpo.toUtf8(), &erro);
    return erro.error == QJsonParseError::NoError;
}

void Tenta(const TClienteHttp& http, const QString& caminho, const QString& token,
           const QString& corpo, int tentativa, const TPoliticaTentativas& politica,
           std::unique_ptr<TRetorno>& retorno,
           const std::function<void(const TRetorno&)>& aoAceitar) {
    // Counting starts at the caller's number: with `tentativa` 1 and UltimaTentativa 3 there are
    // three posts, and a start at or past the last makes exactly one.
    for (;; ++tentativa) {
        const TRespostaHttp resposta = http.Post(caminho, token, corpo);
        const bool ultima = tentativa >= politica.UltimaTentativa;
        // Raised before `retorno` is replaced, so it keeps the previous attempt's answer.
        if (ultima && politica.ErroNoServidor && resposta.StatusCode >= 500)
            throw EErro(politica.ErroNoServidor(resposta.StatusCode, resposta.Corpo));
        const bool semRecibo =
            resposta.StatusCode == 200 && politica.SemRecibo && !CorpoJson(resposta.Corpo);
        if (semRecibo && ultima)
            throw EErro(politica.SemRecibo(resposta.Corpo));
        retorno = RespostaParaRetorno(resposta);
        if (retorno->StatusCode == 200 && !semRecibo) {
            if (aoAceitar)
                aoAceitar(*retorno);
            return;
        }
        // A refused last answer stays in `retorno` and nothing is raised.
        if (ultima)
            return;
    }
}
} // namespace

void Chama(const TClienteHttp& http, const QString& caminho, const QString& token,
           const QString& corpo, int tentativa, const TPoliticaTentativas& politica,
           std::unique_ptr<TRetorno>& retorno,
           const std::function<void(const TRetorno&)>& aoAceitar) {
    if (!politica.SemConexaoEmErro) {
        Tenta(http, caminho, token, corpo, tentativa, politica, retorno, aoAceitar);
        return;
    }
    try {
        Tenta(http, caminho, token, corpo, tentativa, politica, retorno, aoAceitar);
    } catch (const EInterrompido&) {
        // Caught first so that a shutdown is not reported as a lost connection.
        throw; // nothing failed: the program is ending
    } catch (const std::exception&) {
        throw EErro(MensagemSemConexao);
    }
}

} // namespace api
