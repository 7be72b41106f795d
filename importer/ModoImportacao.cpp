/*
 * Reads the importer's mode from the settings query and turns a mode and a count of orders with
 * errors into status lines. IniciaModo applies these in order after the start-up connection.
 */
#include "importer/ModoImportacao.h"

#include "importer/IVisaoImportador.h"
#include "importer/UDM1.h"

namespace importador {

bool ImportacaoAutomatica(const TDM1& dm) {
    return dm.QConfiguracao.FieldByName(QStringLiteral("importarpedidoautomaticoimportador"))
        .toBool();
}

void AplicaModo(IVisaoImportador& visao, bool automatico) {
    visao.DefineModo(automatico);
}

QString StatusDoModo(bool automatico, int comErro) {
    const QString modo = automatico ? QStringLiteral("Importação Automática") : QString();
    // A count of zero or less adds nothing, so manual mode with no errors gives an empty status.
    if (comErro <= 0)
        return modo;
    const QString pendentes = comErro == 1 ? QStringLiteral("1 pedido com erro")
                                           : QStringLiteral("%1 pedidos com erro").arg(comErro);
    // For example, automatic mode with 3 errors gives "Importação Automática - 3 pedidos com
    // erro", and manual mode gives only "3 pedidos com erro".
    return modo.isEmpty() ? pendentes : modo + QStringLiteral(" - ") + pendentes;
}

QString StatusDaEspera(bool conectado, const QDateTime& proxima) {
    // Only the time of day is shown, not the date.
    const QString hora = proxima.toString(QStringLiteral("HH:mm:ss"));
    return conectado ? QStringLiteral("Falha na importação: nova tentativa às %1").arg(hora)
                     : QStringLiteral("Sem conexão: nova tentativa às %1").arg(hora);
}

void IniciaModo(const TDM1& dm, IVisaoImportador& visao) {
    const bool automatico = ImportacaoAutomatica(dm);
    AplicaModo(visao, automatico);
    visao.DefineStatus(StatusDoModo(automatico));
}

} // namespace importador
