#include "importer/UDM1.h"

#include "dto/Erro.h"
#include "shared/ModuloDados.h"
#include "shared/uFuncoesUteis.h"

namespace importador {

namespace {
std::unique_ptr<TDM1> modulo;
}

TDM1::TDM1()
    : ZConnection1(QStringLiteral("importador.ZConnection1")),
      TabEmitente(ZConnection1,
                  QStringLiteral("select codemitente, razaosocial, telefone, cnpjcpf, email, "
                                 "nomefantasia, responsavel, logradouro, numero, bairro from "
                                 "emitente")),
      QConfiguracao(ZConnection1,
                    QStringLiteral("select c.IMPORTARPEDIDOAUTOMATICOIMPORTADOR, "
                                   "c.utilizamultiplopgtopedido, "
                                   "c.GravarPedidoFechadoImportadoOrdixMobile from configuracao "
                                   "c, configuracao2 c2")),
      TabPedido(ZConnection1, QStringLiteral("select * from pedidovenda where codpedidovenda = 0")),
      TabProdutoPedido(ZConnection1,
                       QStringLiteral("select * from produtopedidovenda where codpedidovenda= 0")),
      TabPgtoPedido(ZConnection1,
                    QStringLiteral("select * from pgtopedidovenda where codpedidovenda = 0")),
      TabParcelas(ZConnection1, QStringLiteral("select * from pgtopedidoimportacao where "
                                               "codpedidoimportacao =0")),
      TabCliente(ZConnection1, QStringLiteral("Select * from cliente")),
      QPedidoImportado(ZConnection1,
                       QStringLiteral("select idnuvem, codpedidovenda, datapedido, horapedido "
                                      "from pedidovenda where idnuvem = any(cast(:idnuvens as "
                                      "integer[])) order by codpedidovenda")),
      // The cast's text depends on the row, so the server evaluates it only for a row found.
      QPedidoAindaNaoGravado(
          ZConnection1,
          QStringLiteral("select cast('pedido já gravado: ' || codpedidovenda as integer) from "
                         "pedidovenda where idnuvem = :idnuvem limit 1")),
      QClientesExistentes(ZConnection1,
                          QStringLiteral("select codcliente from cliente where codcliente = "
                                         "any(cast(:codigos as integer[]))")),
      // The sequence is set only when a key above the last one it handed out is in the table
      // (is_called false: last_value itself was not handed out yet). Never lower: a key
      // another session has drawn would be handed out again.
      QAtualizaSequencia(
          ZConnection1,
          QStringLiteral("select setval('produtopedidovenda_codprodutopedidovenda_seq', t.maior) "
                         "from (select max(codprodutopedidovenda) as maior from "
                         "produtopedidovenda) t, produtopedidovenda_codprodutopedidovenda_seq s "
                         "where t.maior > case when s.is_called then s.last_value else "
                         "s.last_value - 1 end")) {
    for (TDataset* q : {&TabPedido, &TabProdutoPedido, &TabPgtoPedido, &TabParcelas, &TabCliente})
        q->CachedUpdates = true;
}

void TDM1::ExecutaSQL(TDataset& query) {
    ExecutaSql(ZConnection1, query.TextoSql());
}

TDM1* DM1() {
    return modulo.get();
}

void CriaDM() {
    CriaModuloDados(modulo, LiberaDM);
}

void LiberaDM() {
    modulo.reset();
}

} // namespace importador
