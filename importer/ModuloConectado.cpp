/*
 * Lets the data module be used only while its connection is open, and reads the emitter's document
 * from the emitter table.
 */
#include "importer/ModuloConectado.h"

#include "dto/Erro.h"
#include "importer/UDM1.h"

namespace importador {

TDM1& ModuloConectado(TDM1& dm) {
    if (!dm.ZConnection1.Connected())
        throw EErro(QStringLiteral("Sem conexão com o banco de dados"));
    return dm;
}

QString CnpjEmitente(TDM1& dm) {
    return dm.TabEmitente.AsString(QStringLiteral("cnpjcpf"));
}

} // namespace importador
