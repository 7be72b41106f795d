#include "importer/ApiImportador.h"

#include "dto/Erro.h"
#include "shared/ChamadaApi.h"

#include <optional>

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

const QString MensagemListaIlegivel = QStringLiteral("Lista de pedidos ilegível: ");

void ApiGetPedidos(const TClienteHttp& http, const TAttRequest& requisicao,
                   std::unique_ptr<TRetorno>& retorno, std::unique_ptr<TListaPedido>& lista,
                   std::vector<TItemIlegivel>& ilegiveis, int tentativa) {
    lista.reset();
    ilegiveis.clear();
    // An answer that came and cannot be read is no failure of the connection: it is raised
    // with the reader's message, past the policy that words every failure as one.
    std::optional<QString> ilegivel;
    api::Chama(http, QStringLiteral("/getpedidos"), requisicao.CnpjcpfEmitente, requisicao.AsJson(),
               tentativa, SemConexao, retorno, [&](const TRetorno& aceito) {
                   auto pedidos = std::make_unique<TListaPedido>();
                   try {
                       ilegiveis = LeListaJsonDTO(*pedidos, aceito.Mensagem.toUtf8(),
                                                  QByteArrayLiteral("idnuvem"));
                   } catch (const EJsonDTO& e) {
                       ilegivel = e.Mensagem();
                       return;
                   }
                   lista = std::move(pedidos);
               });
    if (ilegivel)
        throw EErro(MensagemListaIlegivel + *ilegivel);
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
