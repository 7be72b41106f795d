#pragma once

#include "dto/Dto.AttRequest.h"
#include "dto/Dto.Cliente.h"
#include "dto/Dto.Pedido.h"
#include "dto/Dto.Retorno.h"
#include "shared/ChamadaApi.h"

#include <memory>
#include <QString>
#include <vector>

class TClienteHttp;

namespace importador {

// What the order list and the client report raise for any failure of theirs (transport, TLS,
// an order list that cannot be read).
using api::MensagemSemConexao;

// The importer's three calls. Each posts its object's JSON to its endpoint with the object's
// CnpjcpfEmitente as the token, and sends it again while the status is not 200, up to the
// third attempt (`tentativa` is the number of the first one). `retorno` receives the outcome
// of every attempt, replacing the one before: after an error it still holds the last answer
// that arrived (or stays as it was when none did).

// "/getpedidos". `lista` receives the orders when the status is 200 and is emptied otherwise.
// The list is read order by order: an order that cannot be read is left out of it and
// described in `ilegiveis` (with its idnuvem as written, when it has one), so that it holds
// no other back. Raises EErro(MensagemSemConexao) for any failure of the exchange, and
// EErro(MensagemListaIlegivel + the reader's message) when the list itself cannot be read.
void ApiGetPedidos(const TClienteHttp& http, const TAttRequest& requisicao,
                   std::unique_ptr<TRetorno>& retorno, std::unique_ptr<TListaPedido>& lista,
                   std::vector<TItemIlegivel>& ilegiveis, int tentativa = 1);
extern const QString MensagemListaIlegivel;

// "/atualizacodcliente". Raises EErro(MensagemSemConexao) for any failure.
void ApiAtualizaCodCliente(const TClienteHttp& http, const TAtualizaCliente& cliente,
                           std::unique_ptr<TRetorno>& retorno, int tentativa = 1);

// "/atualizacodpedido". Transport errors reach the caller as they are; a server error status
// (500 or above) at the third attempt raises EErro, leaving `retorno` with the attempt before.
void ApiAtualizaCodPedido(const TClienteHttp& http, const TAtualizaCodpedido& pedido,
                          std::unique_ptr<TRetorno>& retorno, int tentativa = 1);

} // namespace importador
