#include "importer/TravaImportacao.h"

#include "dto/Erro.h"
#include "shared/Conexao.h"
#include "shared/Dataset.h"

namespace importador {

namespace {
bool tentaTravar(TConexao& conexao) {
    QSqlQuery q = ExecutaSql(conexao, QStringLiteral("select pg_try_advisory_lock(:classe, 0)"),
                             {{QStringLiteral("classe"), ClasseTravaPassagem}});
    return q.next() && q.value(0).toBool();
}
} // namespace

bool TravaPassagem(TConexao& conexao) {
    // The connection stays open between passes; the server may have ended it meanwhile, and
    // only the first statement tells. Whatever failed, one new connection is tried.
    if (conexao.Connected()) {
        try {
            return tentaTravar(conexao);
        } catch (const EErro&) {
        }
    }
    conexao.Connect();
    return tentaTravar(conexao);
}

void LiberaPassagem(TConexao& conexao) noexcept {
    // A connection closed on the way (the server ended it) holds no lock any more.
    if (!conexao.Connected())
        return;
    try {
        ExecutaSql(conexao, QStringLiteral("select pg_advisory_unlock(:classe, 0)"),
                   {{QStringLiteral("classe"), ClasseTravaPassagem}});
    } catch (...) {
    }
}

void TravaPedido(TRemessa& remessa, int idnuvem) {
    remessa.Adiciona(
        QStringLiteral("select pg_advisory_xact_lock(:classe, :idnuvem)"),
        {{QStringLiteral("classe"), ClasseTravaPedido}, {QStringLiteral("idnuvem"), idnuvem}});
}

bool ConexaoViva(TConexao& conexao) noexcept {
    try {
        ExecutaSql(conexao, QStringLiteral("select 1"));
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace importador
