/*
 * Declares a brand row with description, version and deletion fields, and a paginated list type.
 */
#pragma once

#include "dto/Pkg.Json.DTO.h"

// A brand.
class TMarca : public TObjetoDTO {
public:
    QString CnpjcpfEmitente;
    qint32 Codmarca = 0;
    QString Marcadescricao;
    qint32 Versao = 0;
    bool Deletado = false;

    const TDescritor& Descritor() const override { return DescritorClasse(); }
    static const TDescritor& DescritorClasse();
};

class TListaMarca : public TListaPaginada<TMarca> {};
