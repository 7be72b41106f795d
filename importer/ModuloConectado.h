#pragma once

#include <QString>

namespace importador {

class TDM1;

// The program's data module with its connection open; raises EErro otherwise.
TDM1& ModuloConectado();

// The business's CNPJ or CPF from the data module: the CnpjcpfEmitente of the service's calls.
QString CnpjEmitente(TDM1& dm);

} // namespace importador
