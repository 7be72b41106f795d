/*
 * Declares the price-table row as a TObjetoDTO whose members are plain values with zero or empty
 * defaults. It also declares TListaTabelaPreco, a TListaPaginada of such rows; the descriptor maps
 * every member.
 */
#pragma once

#include "dto/Pkg.Json.DTO.h"

// The price of one product in one price table.
class TTabelaPreco : public TObjetoDTO {
public:
    QString CnpjcpfEmitente;
    qint32 Codproduto = 0;
    qint32 Codtabelapreco = 0;
    qint32 Codtabpreco = 0;
    bool Deletado = false;
    QString Descricao;
    double Preco = 0;
    double Precofaccao = 0;
    double Precominimo = 0;
    QString Regiao;
    qint32 Versao = 0;

    const TDescritor& Descritor() const override { return DescritorClasse(); }
    static const TDescritor& DescritorClasse();
};

class TListaTabelaPreco : public TListaPaginada<TTabelaPreco> {};
