#include "importer/UDM1.h"

#include "shared/ModuloDados.h"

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
      QFalhaSePedidoGravado(
          ZConnection1,
          QStringLiteral("select cast('pedido já gravado: ' || codpedidovenda as integer) from "
                         "pedidovenda where idnuvem = :idnuvem limit 1")),
      QClientesExistentes(ZConnection1,
                          QStringLiteral("select codcliente from cliente where codcliente = "
                                         "any(cast(:codigos as integer[]))")),
      // The sequence moves only by drawing keys, as many as lie between the last one it
      // handed out (is_called false: last_value itself was not handed out yet) and the highest
      // in the table, none when the table holds no higher one. Each draw is atomic and only
      // goes forward, and keys other sessions draw meanwhile push it further: no key is ever
      // handed out twice. Setting it (setval) to the value read could move it back past keys
      // drawn between the reading and the setting. A gap costs one draw per missing key, once.
      // The last key drawn comes back; no row when nothing moved.
      QAtualizaSequencia(
          ZConnection1,
          QStringLiteral("select max(nextval('produtopedidovenda_codprodutopedidovenda_seq')) "
                         "from (select max(codprodutopedidovenda) as maior from "
                         "produtopedidovenda) t, produtopedidovenda_codprodutopedidovenda_seq s, "
                         "generate_series(1, t.maior - case when s.is_called then s.last_value "
                         "else s.last_value - 1 end) having count(*) > 0")) {
    for (TDataset* q : {&TabPedido, &TabProdutoPedido, &TabPgtoPedido, &TabParcelas, &TabCliente})
        q->CachedUpdates = true;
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
