/*
 * Connects the importer's worker to the database through the shared connection steps. It supplies
 * the worker's own connection objects and a step that reopens the emitter and settings queries and
 * hands the emitter to the view.
 */
#include "importer/ConexaoImportador.h"

#include "importer/IVisaoImportador.h"
#include "importer/UDM1.h"
#include "shared/ConexaoBanco.h"

namespace importador {

bool ConectarBanco(TModulosImportador& modulos, IVisaoImportador& visao) {
    TPassosConexao passos;
    // The worker's connection objects are handed to the steps only when Cria returns true.
    if (modulos.Cria()) {
        passos.Principal = &modulos.DM->ZConnection1;
        passos.Modulo = modulos.Conexao.get();
    }
    passos.AbreConsultas = [&modulos, &visao] {
        TDM1& dm = *modulos.DM;
        dm.TabEmitente.Close();
        dm.TabEmitente.Open();
        dm.QConfiguracao.Close();
        dm.QConfiguracao.Open();
        visao.MostraEmitente(dm.TabEmitente.AsString(QStringLiteral("razaosocial")),
                             dm.TabEmitente.AsString(QStringLiteral("cnpjcpf")));
    };
    return ::ConectarBanco(passos);
}

} // namespace importador
