/*
 * Describes the version record: Emitente and CnpjCpf_Emitente first, then one integer per table,
 * each bound to a lower-case key. CnpjCpf_Emitente maps to "cnpjcpf_emitente", the same key the
 * other records use for their CnpjcpfEmitente. Like TProduto and TRetorno, and unlike the table
 * rows, it is built with true as the second argument.
 */
#include "dto/Dto.Versao.h"

const TDescritor& TVersao::DescritorClasse() {
    using C = TVersao;
    static const TDescritor d =
        TConstrutorDescritor<C>("TVersao", true)
            .Inteiro("Emitente", &C::Emitente, "emitente")
            .Texto("CnpjCpf_Emitente", &C::CnpjCpf_Emitente, "cnpjcpf_emitente")
            .Inteiro("Produto", &C::Produto, "produto")
            .Inteiro("HistoricoPedido", &C::HistoricoPedido, "historicopedido")
            .Inteiro("CodBarra", &C::CodBarra, "codbarra")
            .Inteiro("Funcionario", &C::Funcionario, "funcionario")
            .Inteiro("TabelaPrecovendedor", &C::TabelaPrecovendedor, "tabelaprecovendedor")
            .Inteiro("FormaPagamento", &C::FormaPagamento, "formapagamento")
            .Inteiro("Cliente", &C::Cliente, "cliente")
            .Inteiro("ProdutosST", &C::ProdutosST, "produtosst")
            .Inteiro("Vendedor", &C::Vendedor, "vendedor")
            .Inteiro("TabelaPreco", &C::TabelaPreco, "tabelapreco")
            .Inteiro("Marca", &C::Marca, "marca")
            .Inteiro("Dispositivo", &C::Dispositivo, "dispositivo")
            .Inteiro("Grupo", &C::Grupo, "grupo")
            .Fim();
    return d;
}
