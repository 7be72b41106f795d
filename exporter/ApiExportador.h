#pragma once

#include "dto/Dto.Emitente.h"
#include "dto/Dto.Retorno.h"
#include "dto/Dto.Versao.h"
#include "shared/ChamadaApi.h"
#include "shared/ClienteHttp.h"

#include <memory>

// The exporter's calls of the cloud service. Each one POSTs its payload's JSON with the
// emitter's CNPJ/CPF as "Authorization" and tries again, up to the third attempt, while the
// status is not 200; the outcome of the last attempt comes back for the caller to judge.
// `tentativa` is 1 for every caller. A transport failure raises EErro at once; a status of 500
// or more on the third attempt raises EErro too (but in ApiVersaoTabelas). Nothing is logged
// or shown here.
namespace exportador {

using TRetornoPtr = std::unique_ptr<TRetorno>;

// The raised error of a server status on the last attempt.
QString MensagemErroServidor(int status, const QString& corpo);
// A status 200 whose body is no JSON, on every attempt: the service's receipt never came.
QString MensagemRespostaInvalida(const QString& corpo);
// The error that replaces every failure of ApiVersaoTabelas.
using api::MensagemSemConexao;

// The body {"cnpjcpf_emitente":"..."}, the token written as a JSON string.
QString CorpoCnpj(const QString& token);

// Sends a list of an exported table to its endpoint (TTabelaExportada::Caminho).
TRetornoPtr ApiAtualizaTabela(const TClienteHttp& http, const QString& token, const char* caminho,
                              const TJsonDTO& lista, int tentativa = 1);
TRetornoPtr ApiSalvaVersao(const TClienteHttp& http, const QString& token, const TVersao& versao,
                           int tentativa = 1);

// The service's versions: on a status of 200 `versao` receives a new TVersao read from the
// body (a body that is not JSON, empty, an array or null leaves every version at 0); after
// three refusals it stays null. Every error raised inside, a body that cannot fill the version
// object included, becomes EErro(MensagemSemConexao).
TRetornoPtr ApiVersaoTabelas(const TClienteHttp& http, const QString& token,
                             std::unique_ptr<TVersao>& versao, int tentativa = 1);
// Asks the service to delete everything it holds for the emitter.
TRetornoPtr ApiApagaTabelas(const TClienteHttp& http, const QString& token, int tentativa = 1);
// Sends the emitter itself; its Cnpjcpf is the token.
TRetornoPtr ApiAtualizaEmitente(const TClienteHttp& http, const TEmitente& emitente,
                                int tentativa = 1);

} // namespace exportador
