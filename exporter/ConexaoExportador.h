#pragma once

#include "exporter/uDM1.h"

#include <functional>
#include <memory>
#include <QString>

namespace exportador {

class IVisaoExportador;
class TExportador;

// The exporter's work for its main window on the worker's modules (made now when absent): the
// exporter object on arquivo.ini's service address and picture folder. Null when the modules
// could not be made (logged and shown); the window then stays without work.
std::unique_ptr<TExportador> CriaExportador(TModulosExportador& modulos, IVisaoExportador& visao);

// Shown when a run or a wipe is asked for without an emitter (no database at start-up).
extern const QString MensagemSemEmitente;
// Whether a run or a wipe may start: only with an emitter loaded, since its CNPJ/CPF is the
// token of every request. Otherwise shows MensagemSemEmitente and says no.
bool PodeEnviar(bool temEmitente);

// The exporter's start-up connection: connects, reopens the emitter query and shows the
// emitter; then runs carregaEmitente (loading the emitter object), whose errors also fail the
// connection. False after a failure (logged and shown); the program stays open.
bool ConectarBanco(TModulosExportador& modulos, IVisaoExportador& visao,
                   const std::function<void()>& carregaEmitente = {});

} // namespace exportador
