/*
 * Registers TParcela's eight fields in a descriptor built once, on the first call. Both dates
 * carry the same trailing true as TPedido's date fields.
 */
#include "dto/Dto.Parcela.h"

const TDescritor& TParcela::DescritorClasse() {
    using C = TParcela;
    // Indice is the field that TPedido::AddParcela and ParcelaExiste use to match instalments.
    static const TDescritor d =
        TConstrutorDescritor<C>("TParcela", true)
            .Texto("CnpjcpfEmitente", &C::CnpjcpfEmitente, "cnpjcpf_emitente")
            .DataHora("Dataemissao", &C::Dataemissao, "dataemissao", true)
            .DataHora("Datavencimento", &C::Datavencimento, "datavencimento", true)
            .Inteiro("Id", &C::Id, "id")
            .Inteiro("Idpedidoapp", &C::Idpedidoapp, "idpedidoapp")
            .Real("Valorparcela", &C::Valorparcela, "valorparcela")
            .Inteiro("Numero", &C::Numero, "numero")
            .Inteiro("Indice", &C::Indice, "indice")
            .Fim();
    return d;
}
