/*
 * Maps the eight fields of a product's tax link to their JSON keys once, on the first call.
 * TProduto nests one such object as AliquotaST, so this descriptor is also walked whenever a
 * product carrying one is written.
 */
#include "dto/Dto.VinculoProdutoCfop.h"

const TDescritor& TVinculoProdutoCfop::DescritorClasse() {
    using C = TVinculoProdutoCfop;
    static const TDescritor d =
        TConstrutorDescritor<C>("TVinculoProdutoCfop", false)
            .Real("Aliquotaicms", &C::Aliquotaicms, "aliquotaicms")
            .Texto("CnpjcpfEmitente", &C::CnpjcpfEmitente, "cnpjcpf_emitente")
            .Inteiro("Codproduto", &C::Codproduto, "codproduto")
            .Inteiro("Codvinculoprodutocfop", &C::Codvinculoprodutocfop, "codvinculoprodutocfop")
            .Booleano("Deletado", &C::Deletado, "deletado")
            .Real("Mva", &C::Mva, "mva")
            .Texto("Ufemissao", &C::Ufemissao, "ufemissao")
            .Inteiro("Versao", &C::Versao, "versao")
            .Fim();
    return d;
}
