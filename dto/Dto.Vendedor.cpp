/*
 * Maps the eight salesperson fields to their JSON keys in a descriptor built on the first call.
 * The writer writes each key exactly as given, so the spelling of
 * Ultilizarmultiplosprecostabelapreco must stay as it is in both the member and the key.
 */
#include "dto/Dto.Vendedor.h"

const TDescritor& TVendedor::DescritorClasse() {
    using C = TVendedor;
    static const TDescritor d =
        TConstrutorDescritor<C>("TVendedor", false)
            .Texto("CnpjcpfEmitente", &C::CnpjcpfEmitente, "cnpjcpf_emitente")
            .Inteiro("Codfuncionario", &C::Codfuncionario, "codfuncionario")
            .Inteiro("Codvendedor", &C::Codvendedor, "codvendedor")
            .Booleano("Deletado", &C::Deletado, "deletado")
            .Texto("Nome", &C::Nome, "nome")
            .Booleano("Ultilizarmultiplosprecostabelapreco",
                      &C::Ultilizarmultiplosprecostabelapreco,
                      "ultilizarmultiplosprecostabelapreco")
            .Real("Valormaxdesconto", &C::Valormaxdesconto, "valormaxdesconto")
            .Inteiro("Versao", &C::Versao, "versao")
            .Fim();
    return d;
}
