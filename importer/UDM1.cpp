#include "importer/UDM1.h"

namespace importador {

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
      // The sequence is moved past the highest key in the table (lines inserted with keys of
      // their own), never down, whatever other sessions draw meanwhile. A small gap is drawn
      // key by key (each draw is atomic and only goes forward, and keys drawn meanwhile push it
      // further). A larger one is jumped with one setval, decided in the same statement as
      // the reading: another session would have to draw more than the whole gap (over 1,000
      // keys) within that statement to be overtaken, where setting a value read earlier (a
      // separate statement) lost any key drawn in between. So a stray key far ahead costs one
      // short statement, whatever the gap. A key so near the sequence's end that moving past
      // it would leave it nearly exhausted is left alone (the lines keep drawing the keys below
      // it, which are free): the row then says so, with the key and the sequence's maximum, for
      // the pass to report. No row when nothing was to be done.
      QAtualizaSequencia(
          ZConnection1,
          QStringLiteral(
              "select case when t.maior > q.seqmax - 10000000 then t.maior end as chavealta, "
              "q.seqmax, case when t.maior > q.seqmax - 10000000 then null "
              "when t.maior - s.ultima <= 1000 then (select "
              "max(nextval('produtopedidovenda_codprodutopedidovenda_seq')) from "
              "generate_series(1, t.maior - s.ultima)) "
              "else setval('produtopedidovenda_codprodutopedidovenda_seq', t.maior) end "
              "from (select max(codprodutopedidovenda) as maior from produtopedidovenda) t, "
              "(select case when is_called then last_value else last_value - 1 end as ultima "
              "from produtopedidovenda_codprodutopedidovenda_seq) s, pg_sequence q "
              "where q.seqrelid = cast('produtopedidovenda_codprodutopedidovenda_seq' as "
              "regclass) and t.maior > s.ultima")) {
    for (TDataset* q : {&TabPedido, &TabProdutoPedido, &TabPgtoPedido, &TabParcelas, &TabCliente})
        q->CachedUpdates = true;
}

} // namespace importador
