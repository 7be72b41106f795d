#pragma once

#include <cstdio>

class TVerificacao;
struct TConfiguracaoIni;

namespace importador {

// The importer's check (--verifica): arquivo.ini, the database, the emitter, the settings row
// and the service's order list (read only: nothing is imported or confirmed). One line per
// step on `saida`; returns the exit status (0 only when every step passed).
int VerificaImportador(std::FILE* saida = stdout);
// The steps after arquivo.ini, with the values `ini` holds (the settings window tests what is
// typed before it is saved).
void VerificaImportador(TVerificacao& v, const TConfiguracaoIni& ini);

} // namespace importador
