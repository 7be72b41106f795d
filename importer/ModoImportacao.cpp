#include "importer/ModoImportacao.h"

#include "importer/IVisaoImportador.h"
#include "importer/UDM1.h"

namespace importador {

bool ImportacaoAutomatica(const TDM1& dm) {
    return dm.QConfiguracao.FieldByName(QStringLiteral("importarpedidoautomaticoimportador"))
        .toBool();
}

void AplicaModo(IVisaoImportador& visao, bool automatico) {
    visao.LigaTimer(automatico);
    visao.HabilitaBotao(!automatico);
}

QString StatusDoModo(bool automatico) {
    return automatico ? QStringLiteral("Importação Automática") : QString();
}

void IniciaModo(IVisaoImportador& visao) {
    const TDM1* dm = DM1();
    const bool automatico = dm && ImportacaoAutomatica(*dm);
    AplicaModo(visao, automatico);
    visao.DefineStatus(StatusDoModo(automatico));
}

} // namespace importador
