/*
 * Maps the reply's message text and status code to the keys "mensagem" and "statuscode" in one
 * static descriptor.
 */
#include "dto/Dto.Retorno.h"

const TDescritor& TRetorno::DescritorClasse() {
    using C = TRetorno;
    static const TDescritor d = TConstrutorDescritor<C>("TRetorno", true)
                                    .Texto("Mensagem", &C::Mensagem, "mensagem")
                                    .Inteiro("StatusCode", &C::StatusCode, "statuscode")
                                    .Fim();
    return d;
}
