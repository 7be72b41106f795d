/*
 * Ties an order line to its product and describes the line's fields for the JSON code. setProduto
 * keeps Codproduto in step with the product that is attached. The descriptor nests that product
 * under the key "produto", so a written line carries both the code and the full product record.
 */
#include "dto/Dto.ProdutoPedido.h"

void TProdutoPedido::setProduto(std::unique_ptr<TProduto> valor) {
    FProduto = std::move(valor);
    // A null product leaves Codproduto as it was, while a product whose Codproduto is 42 sets the
    // line's code to 42.
    if (FProduto)
        Codproduto = FProduto->Codproduto;
}

const TDescritor& TProdutoPedido::DescritorClasse() {
    using C = TProdutoPedido;
    // Built once, on the first call; the writer writes an absent product as null.
    static const TDescritor d =
        TConstrutorDescritor<C>("TProdutoPedido", true)
            .Real("Acrescimoitem", &C::Acrescimoitem, "acrescimoitem")
            .Real("Acrescimoitemporcentagem", &C::Acrescimoitemporcentagem,
                  "acrescimoitemporcentagem")
            .Texto("CnpjcpfEmitente", &C::CnpjcpfEmitente, "cnpjcpf_emitente")
            .Inteiro("Codpedidovenda", &C::Codpedidovenda, "codpedidovenda")
            .Inteiro("Codproduto", &C::Codproduto, "codproduto")
            .Real("Descontoitem", &C::Descontoitem, "descontoitem")
            .Real("Descontoitemporcentagem", &C::Descontoitemporcentagem, "descontoitemporcentagem")
            .Inteiro("Id", &C::Id, "id")
            .Inteiro("Idpedidoapp", &C::Idpedidoapp, "idpedidoapp")
            .Texto("Observacaoitem", &C::Observacaoitem, "observacaoitem")
            .Real("Quantidade", &C::Quantidade, "quantidade")
            .Real("Valortotal", &C::Valortotal, "valortotal")
            .Real("Valorunitario", &C::Valorunitario, "valorunitario")
            .Objeto<TProduto, &C::FProduto>("Produto", "produto")
            .Real("ValorST", &C::ValorST, "valorst")
            .Inteiro("Outros", &C::Outros, "outros")
            .Booleano("PrecoAlterado", &C::PrecoAlterado, "precoalterado")
            .Fim();
    return d;
}
