/*
 * Declares the mobile-side settings as plain fields, each defaulting to false, 0 or empty until
 * filled, with a simple, non-paginated list type.
 */
#pragma once

#include "dto/Pkg.Json.DTO.h"

// The business's settings for the mobile side.
class TConfiguracao : public TJsonDTO {
public:
    bool Alteracaoprecobalcao = false;
    bool Alterarprecoprodutodispositivo = false;
    bool Atualizarcadastroclientevarelo = false;
    bool Camposfacultativoscadastroclienteordixmobile = false;
    bool Clienteporvendedor = false;
    QString CnpjcpfEmitente;
    bool Exibirestoquedispositivo = false;
    bool Exportaprodutonegativo = false;
    bool Exportarimagemprodutoordix = false;
    bool Ultilizardadoscontratuaiscadastrocliente = false;
    bool Ultilizarestoquenegativodispositovos = false;
    bool Usarmetodoimagempasta = false;
    bool Utilizaracrescimoindividual = false;
    bool Utilizarmultiplosprecospedidovenda = false;
    bool Utilizarvalormaxdescontoporvendedorapppedido = false;
    bool Utilizarvendedortabelapreco = false;
    // This is the one numeric setting; like the switches, it stays 0 when never set.
    qint32 Casasdecimaisquantidadeapp = 0;
    bool Ordixpesquisaprodutocodalternativo = false;

    const TDescritor& Descritor() const override { return DescritorClasse(); }
    static const TDescritor& DescritorClasse();
};

// This list is a TListaSimples, while most lists in these files are TListaPaginada; TFuncionario's
// list is the other simple one.
class TListaConfiguracao : public TListaSimples<TConfiguracao> {};
