/*
 * Builds the exporter's queries on one connection and gives helpers for change-log queries:
 * opening one for a version, reading the total each row carries, or having the server count its
 * rows. TDM1 makes one query per exported table, in TabelasExportadas order.
 */
#include "exporter/uDM1.h"

#include "dto/Erro.h"
#include "shared/uFuncoesUteis.h"

namespace exportador {

TDM1::TDM1(const QString& nomeConexao)
    : ZConnection1(nomeConexao),
      TabEmitente(ZConnection1,
                  QStringLiteral("select codemitente, razaosocial, telefone, cnpjcpf, email, "
                                 "nomefantasia, responsavel, logradouro, numero, bairro from "
                                 "emitente")),
      QVersao(ZConnection1, TextoVersoes()) {
    // Only this order ties a query to its table; Consulta finds it through IndiceTabela, which
    // must follow the same order.
    for (const TTabelaExportada& t : TabelasExportadas())
        FConsultas.push_back(std::make_unique<TDataset>(ZConnection1, TextoConsulta(t)));
}

TDataset& TDM1::Consulta(const TTabelaExportada& tabela) {
    return *FConsultas.at(IndiceTabela(tabela));
}

void AbreAlteracoes(TDataset& consulta, int versao) {
    consulta.Close();
    consulta.SetParametro(QStringLiteral("versao"), versao);
    consulta.Open();
}

int ContaAlteracoes(TConexao& conexao, const TDataset& consulta, int versao) {
    // Wrapping the query text as a subquery lets the server count without sending the rows.
    QSqlQuery q = ExecutaSql(conexao,
                             QStringLiteral("select count(*) from (") + consulta.TextoSql() +
                                 QStringLiteral(") alteracoes"),
                             {{QStringLiteral("versao"), versao}});
    return q.next() ? q.value(0).toInt() : 0;
}

int TotalAlteracoes(const TDataset& consulta) {
    return consulta.FieldByName(ColunaTotal).toInt();
}

} // namespace exportador
