#include "importer/ApiImportador.h"

#include "shared/ChamadaApi.h"

namespace importador {

namespace {
QString erroNoServidor(int status, const QString& corpo) {
    return QStringLiteral("Erro no servidor (HTTP %1): %2").arg(status).arg(corpo);
}

// The order list and the client report hide every failure behind one message; the
// confirmation lets transport errors through and raises a server error of its last attempt.
constexpr api::TPoliticaTentativas SemConexao{.SemConexaoEmErro = true};
constexpr api::TPoliticaTentativas Confirmacao{.ErroNoServidor = &erroNoServidor};
} // namespace

void ApiGetPedidos(const TClienteHttp& http, const TAttRequest& requisicao,
                   std::unique_ptr<TRetorno>& retorno, std::unique_ptr<TListaPedido>& lista,
                   int tentativa) {
    lista.reset();
    api::Chama(http, QStringLiteral("/getpedidos"), requisicao.CnpjcpfEmitente, requisicao.AsJson(),
               tentativa, SemConexao, retorno, [&lista](const TRetorno& aceito) {
                   auto pedidos = std::make_unique<TListaPedido>();
                   pedidos->SetAsJson(aceito.Mensagem);
                   lista = std::move(pedidos);
               });
}

void ApiAtualizaCodCliente(const TClienteHttp& http, const TAtualizaCliente& cliente,
                           std::unique_ptr<TRetorno>& retorno, int tentativa) {
    api::Chama(http, QStringLiteral("/atualizacodcliente"), cliente.CnpjcpfEmitente,
               cliente.AsJson(), tentativa, SemConexao, retorno);
}

void ApiAtualizaCodPedido(const TClienteHttp& http, const TAtualizaCodpedido& pedido,
                          std::unique_ptr<TRetorno>& retorno, int tentativa) {
    api::Chama(http, QStringLiteral("/atualizacodpedido"), pedido.CnpjcpfEmitente, pedido.AsJson(),
               tentativa, Confirmacao, retorno);
}

} // namespace importador
