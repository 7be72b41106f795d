/*
 * Declares the salesperson as a flat TObjetoDTO. Its list type, TListaVendedor, derives from
 * TListaSimples rather than from TListaPaginada, which the other table lists here use.
 */
#pragma once

#include "dto/Pkg.Json.DTO.h"

// A salesperson.
class TVendedor : public TObjetoDTO {
public:
    QString CnpjcpfEmitente;
    qint32 Codfuncionario = 0;
    qint32 Codvendedor = 0;
    bool Deletado = false;
    QString Nome;
    bool Ultilizarmultiplosprecostabelapreco = false;
    double Valormaxdesconto = 0;
    qint32 Versao = 0;

    const TDescritor& Descritor() const override { return DescritorClasse(); }
    static const TDescritor& DescritorClasse();
};

class TListaVendedor : public TListaSimples<TVendedor> {};
