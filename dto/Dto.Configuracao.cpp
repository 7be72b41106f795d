/*
 * Describes TConfiguracao for the JSON layer: sixteen boolean switches, the integer
 * Casasdecimaisquantidadeapp and the emitter document, each tied to a key. The descriptor is a
 * function-local static, so it is built once on the first call and shared by every later one.
 */
#include "dto/Dto.Configuracao.h"

// TConfiguracao registers no Versao or Deletado, unlike lookup tables such as TGrupo or TMarca.
// Its true flag matches the other TJsonDTO descriptors.
const TDescritor& TConfiguracao::DescritorClasse() {
    using C = TConfiguracao;
    // Each key is spelled out as the third argument, including the "ultilizar" keys as they stand.
    // Renaming a member does not change its key, and editing a key string changes the name that
    // field goes under.
    static const TDescritor d =
        TConstrutorDescritor<C>("TConfiguracao", true)
            .Booleano("Alteracaoprecobalcao", &C::Alteracaoprecobalcao, "alteracaoprecobalcao")
            .Booleano("Alterarprecoprodutodispositivo", &C::Alterarprecoprodutodispositivo,
                      "alterarprecoprodutodispositivo")
            .Booleano("Atualizarcadastroclientevarelo", &C::Atualizarcadastroclientevarelo,
                      "atualizarcadastroclientevarelo")
            .Booleano("Camposfacultativoscadastroclienteordixmobile",
                      &C::Camposfacultativoscadastroclienteordixmobile,
                      "camposfacultativoscadastroclienteordixmobile")
            .Booleano("Clienteporvendedor", &C::Clienteporvendedor, "clienteporvendedor")
            .Texto("CnpjcpfEmitente", &C::CnpjcpfEmitente, "cnpjcpf_emitente")
            .Booleano("Exibirestoquedispositivo", &C::Exibirestoquedispositivo,
                      "exibirestoquedispositivo")
            .Booleano("Exportaprodutonegativo", &C::Exportaprodutonegativo,
                      "exportaprodutonegativo")
            .Booleano("Exportarimagemprodutoordix", &C::Exportarimagemprodutoordix,
                      "exportarimagemprodutoordix")
            .Booleano("Ultilizardadoscontratuaiscadastrocliente",
                      &C::Ultilizardadoscontratuaiscadastrocliente,
                      "ultilizardadoscontratuaiscadastrocliente")
            .Booleano("Ultilizarestoquenegativodispositovos",
                      &C::Ultilizarestoquenegativodispositovos,
                      "ultilizarestoquenegativodispositovos")
            .Booleano("Usarmetodoimagempasta", &C::Usarmetodoimagempasta, "usarmetodoimagempasta")
            .Booleano("Utilizaracrescimoindividual", &C::Utilizaracrescimoindividual,
                      "utilizaracrescimoindividual")
            .Booleano("Utilizarmultiplosprecospedidovenda", &C::Utilizarmultiplosprecospedidovenda,
                      "utilizarmultiplosprecospedidovenda")
            .Booleano("Utilizarvalormaxdescontoporvendedorapppedido",
                      &C::Utilizarvalormaxdescontoporvendedorapppedido,
                      "utilizarvalormaxdescontoporvendedorapppedido")
            .Booleano("Utilizarvendedortabelapreco", &C::Utilizarvendedortabelapreco,
                      "utilizarvendedortabelapreco")
            .Inteiro("Casasdecimaisquantidadeapp", &C::Casasdecimaisquantidadeapp,
                     "casasdecimaisquantidadeapp")
            .Booleano("Ordixpesquisaprodutocodalternativo", &C::Ordixpesquisaprodutocodalternativo,
                      "ordixpesquisaprodutocodalternativo")
            .Fim();
    // Returns a reference to the static, which lives until program exit, so callers may keep it.
    return d;
}
