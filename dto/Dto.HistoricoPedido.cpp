/*
 * Registers THistoricoPedido's fourteen fields in a descriptor built once on the first call. False
 * goes to the builder, as for the other TObjetoDTO types.
 */
#include "dto/Dto.HistoricoPedido.h"

const TDescritor& THistoricoPedido::DescritorClasse() {
    using C = THistoricoPedido;
    // Datapedido gets the same trailing true as TPedido's dates, which TPedido's header documents
    // as "" on the wire when zero. The quantity and the three amounts are registered as reals.
    static const TDescritor d =
        TConstrutorDescritor<C>("THistoricoPedido", false)
            .Texto("CnpjcpfEmitente", &C::CnpjcpfEmitente, "cnpjcpf_emitente")
            .Inteiro("Codcliente", &C::Codcliente, "codcliente")
            .Inteiro("Codpedidovenda", &C::Codpedidovenda, "codpedidovenda")
            .Inteiro("Codproduto", &C::Codproduto, "codproduto")
            .Inteiro("Codprodutopedidovenda", &C::Codprodutopedidovenda, "codprodutopedidovenda")
            .Inteiro("Codvendedor", &C::Codvendedor, "codvendedor")
            .DataHora("Datapedido", &C::Datapedido, "datapedido", true)
            .Booleano("Deletado", &C::Deletado, "deletado")
            .Real("Quantidade", &C::Quantidade, "quantidade")
            .Real("Valortotalpedido", &C::Valortotalpedido, "valortotalpedido")
            .Real("Valortotalprodutos", &C::Valortotalprodutos, "valortotalprodutos")
            .Real("Valorunitario", &C::Valorunitario, "valorunitario")
            .Inteiro("Versao", &C::Versao, "versao")
            .Inteiro("IdNuvem", &C::IdNuvem, "idnuvem")
            .Fim();
    return d;
}
