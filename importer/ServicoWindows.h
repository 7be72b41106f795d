#pragma once

#include <optional>
#include <QString>

namespace importador {

class TServicoImportador;

// The name the installer registers the Windows service under (sc.exe, the service manager).
extern const QString NomeServicoWindows;
// The tray importer's status while the Windows service imports the orders.
extern const QString MensagemServicoWindows;

// Whether the importer's Windows service is running on this PC (false elsewhere, and when
// the service manager cannot be asked).
bool ServicoWindowsEmExecucao();

// On Windows, when the service manager started this process (`--servico` registered as a
// service): runs `servico` as that service until the manager stops it, or the PC shuts down,
// after the order in hand; the log goes to the program data folder (%ProgramData%\Varelo),
// which the service's account can write. Returns the exit status. Started any other way (a
// console, a script), and on Linux, returns nothing at once: the caller runs it itself.
std::optional<int> ExecutaComoServicoWindows(TServicoImportador& servico);

} // namespace importador
