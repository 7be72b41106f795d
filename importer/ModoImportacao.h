#pragma once

#include <QDateTime>
#include <QString>

namespace importador {

class IVisaoImportador;
class TDM1;

// Whether the importer imports on its 6-second timer (automatic) or only when the button is
// clicked (manual): the back office's setting, as the settings query opened by the start-up
// connection read it.
bool ImportacaoAutomatica(const TDM1& dm);

// The work at rest in a mode: automatic, the timer on and the button off; manual, the timer
// off and the button on.
void AplicaModo(IVisaoImportador& visao, bool automatico);
// The status line of a mode at rest: "Importação Automática", or nothing in manual mode;
// followed by how many orders the last pass left waiting with an error, when it left any.
QString StatusDoModo(bool automatico, int comErro = 0);

// The status line while the cycle waits after a failed attempt, with the time of the next
// one: "Falha na importação: nova tentativa às 14:33:10", or, when the database could not be
// reached, "Sem conexão: nova tentativa às 14:33:10".
QString StatusDaEspera(bool conectado, const QDateTime& proxima);

// After the start-up connection: the window at rest in the mode the settings ask for.
void IniciaModo(const TDM1& dm, IVisaoImportador& visao);

} // namespace importador
