/*
 * Declares the tax link as a flat TObjetoDTO, with rates and MVA held as double and codes as
 * qint32, plus a TListaPaginada of such links.
 */
#pragma once

#include "dto/Pkg.Json.DTO.h"

// The tax link of a product for one issuing state.
class TVinculoProdutoCfop : public TObjetoDTO {
public:
    double Aliquotaicms = 0;
    QString CnpjcpfEmitente;
    qint32 Codproduto = 0;
    qint32 Codvinculoprodutocfop = 0;
    bool Deletado = false;
    double Mva = 0;
    QString Ufemissao;
    qint32 Versao = 0;

    const TDescritor& Descritor() const override { return DescritorClasse(); }
    static const TDescritor& DescritorClasse();
};

class TListaVinculoProdutoCfop : public TListaPaginada<TVinculoProdutoCfop> {};
