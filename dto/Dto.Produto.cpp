/*
 * Describes TProduto's fields to the generic JSON code and joins its bar codes into one text.
 * DescritorClasse builds a table once, and each entry in it pairs a field name, the member and its
 * JSON key. Each entry is typed as text, integer, real, boolean, date, nested object or list.
 * GetCodigos only reads CodigodeBarras.
 */
#include "dto/Dto.Produto.h"

#include <QStringList>

QString TProduto::GetCodigos() const {
    // Takes each bar code's Codigobarra in list order, so the codes "789" and "123" give "789,
    // 123" and an empty list gives an empty text.
    QStringList codigos;
    for (const TCodigoBarra* c : CodigodeBarras)
        codigos << c->Codigobarra;
    return codigos.join(QStringLiteral(", "));
}

const TDescritor& TProduto::DescritorClasse() {
    using C = TProduto;
    // This is a function-local static, so the table is built on the first call and the same
    // reference is returned after that. A zero DataUltimoPedido decodes to
    // 1899-12-30T00:00:00.000Z.
    static const TDescritor d =
        TConstrutorDescritor<C>("TProduto", true)
            .Texto("Aplicacao", &C::Aplicacao, "aplicacao")
            .Texto("CnpjcpfEmitente", &C::CnpjcpfEmitente, "cnpjcpf_emitente")
            .Texto("Codalternativoa", &C::Codalternativoa, "codalternativoa")
            .Inteiro("Codgrupo", &C::Codgrupo, "codgrupo")
            .Inteiro("Codmarca", &C::Codmarca, "codmarca")
            .Inteiro("Codproduto", &C::Codproduto, "codproduto")
            .Booleano("Deletado", &C::Deletado, "deletado")
            .Texto("Descricao", &C::Descricao, "descricao")
            .Texto("Foto", &C::Foto, "foto")
            .Real("Mva", &C::Mva, "mva")
            .Texto("Ncm", &C::Ncm, "ncm")
            .Real("Pesoparacalculo", &C::Pesoparacalculo, "pesoparacalculo")
            .Real("Preco", &C::Preco, "preco")
            .Real("Precorevenda", &C::Precorevenda, "precorevenda")
            .Real("Precorevista", &C::Precorevista, "precorevista")
            .Booleano("Promocao", &C::Promocao, "promocao")
            .Real("Quantidade", &C::Quantidade, "quantidade")
            .Texto("Tipo", &C::Tipo, "tipo")
            .Texto("Unidademedida", &C::Unidademedida, "unidademedida")
            .Inteiro("Versao", &C::Versao, "versao")
            .Booleano("ExibirTablet", &C::ExibirTablet, "exibirtablet")
            .Booleano("Inativo", &C::Inativo, "inativo")
            .Texto("Grupo", &C::Grupo, "grupo")
            .Texto("Marca", &C::Marca, "marca")
            .Lista<TCodigoBarra, &C::CodigodeBarras>("CodigodeBarras", "codigodebarras")
            .Objeto<TVinculoProdutoCfop, &C::FAliquotaST>("AliquotaST", nullptr)
            .DataHora("DataUltimoPedido", &C::DataUltimoPedido, "dataultimopedido", false)
            .Fim();
    return d;
}
