#pragma once

#include "tests/common/BancoTeste.h"

#include <QString>

// What the client record's tests (the record without its window, and the form) start from.
namespace cadastroteste {

// Replaces every client with two: 900 complete with a masked CPF, 901 with a bare CNPJ and no
// address. Empty text on success, the error otherwise.
inline QString PoeClientesIniciais(const QString& banco) {
    return ExecutaSqlTeste(banco, QStringLiteral("delete from cliente;"
                                                 "insert into cliente (codcliente, razaosocialnome,"
                                                 " cnpjcpf, logradouro, numero, bairro, codcidade,"
                                                 " cep) values"
                                                 " (900, 'Existente CPF', '529.982.247-25',"
                                                 "  'Rua B', '5', 'Vila',"
                                                 "  (select min(codcidade) from cidade),"
                                                 "  '11000-000'),"
                                                 " (901, 'Existente CNPJ', '11222333000181', null,"
                                                 "  null, null, null, null)"));
}

// The form's switches in the back office's settings: birth date required, phone required,
// card number shown. Empty text on success, the error otherwise.
inline QString Configura(const QString& banco, bool nascimento, bool telefone, bool ficha) {
    return ExecutaSqlTeste(banco, QStringLiteral("update configuracao set"
                                                 " pdvdatanascimentoclienteobrigatoria = %1,"
                                                 " pdvtelefoneclienteobrigatorio = %2;"
                                                 "update configuracao2 set"
                                                 " pdvexibecodfichacliente = %3")
                                      .arg(nascimento ? "true" : "false",
                                           telefone ? "true" : "false", ficha ? "true" : "false"));
}

} // namespace cadastroteste
