#pragma once

#include "importer/UDM1.h"

namespace importador {

class IVisaoImportador;

// The importer's start-up connection on its worker's modules (made now when absent): connects,
// reopens the emitter and settings queries and shows the emitter in the window. False after a
// failure (logged and shown).
bool ConectarBanco(TModulosImportador& modulos, IVisaoImportador& visao);

} // namespace importador
