/*
 * Describes TEmitente's nine text fields with their keys in a static descriptor that is built on
 * the first call and reused afterwards.
 */
#include "dto/Dto.Emitente.h"

const TDescritor& TEmitente::DescritorClasse() {
    using C = TEmitente;
    // The emitter's document is its own Cnpjcpf, under "cnpjcpf". No CnpjcpfEmitente, Versao or
    // Deletado is registered, and every field is text.
    static const TDescritor d = TConstrutorDescritor<C>("TEmitente", true)
                                    .Texto("Bairro", &C::Bairro, "bairro")
                                    .Texto("Cnpjcpf", &C::Cnpjcpf, "cnpjcpf")
                                    .Texto("Email", &C::Email, "email")
                                    .Texto("Logradouro", &C::Logradouro, "logradouro")
                                    .Texto("Nomefantasia", &C::Nomefantasia, "nomefantasia")
                                    .Texto("Numero", &C::Numero, "numero")
                                    .Texto("Razaosocial", &C::Razaosocial, "razaosocial")
                                    .Texto("Responsavel", &C::Responsavel, "responsavel")
                                    .Texto("Telefone", &C::Telefone, "telefone")
                                    .Fim();
    return d;
}
