#pragma once

#include <cstdio>

class TVerificacao;
struct TConfiguracaoIni;

namespace exportador {

// The exporter's check (--verifica): arquivo.ini, the database, the emitter, the settings row,
// the service's table versions (read only) and the product picture folder. One line per step
// on `saida`; returns the exit status (0 only when every step passed).
int VerificaExportador(std::FILE* saida = stdout);
// The steps after arquivo.ini, with the values `ini` holds (the settings window tests what is
// typed before it is saved).
void VerificaExportador(TVerificacao& v, const TConfiguracaoIni& ini);

} // namespace exportador
