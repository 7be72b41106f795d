#pragma once

#include <QString>

namespace importador {

class TDM1;

// The worker's data module, when its connection is open; raises EErro otherwise.
TDM1& ModuloConectado(TDM1& dm);

// The business's CNPJ or CPF from the data module: the CnpjcpfEmitente of the service's calls.
QString CnpjEmitente(TDM1& dm);

} // namespace importador
