#include "exporter/uDM1.h"

#include "dto/Erro.h"
#include "shared/uFuncoesUteis.h"

#include <QStringList>

namespace exportador {

const QString ColunaTotal = QStringLiteral("total_alteracoes");
// Counted by the server in the same execution: the sort that orders the rows has them all
// before the first one leaves, so the count costs little, while a count of its own would run
// the whole query a second time. It comes last, so that the columns keep their places.
const QString ColunaTotalAlteracoes = QStringLiteral(", count(*) over () as ") + ColunaTotal;

namespace {

const char* const TabelasVersao[][2] = {
    {"offline_configuracao", "versao_configuracao"},
    {"offline_configuracao2", "versao_configuracao2"},
    {"offline_configuracaonfce", "versao_configuracaonfce"},
    {"offline_funcionario", "versao_funcionario"},
    {"offline_modeloserie", "versao_modeloserie"},
    {"offline_caixa", "versao_caixa"},
    {"offline_regimetributario", "versao_regimetributario"},
    {"offline_emitente", "versao_emitente"},
    {"offline_cliente", "versao_cliente"},
    {"offline_planoconta", "versao_planoconta"},
    {"offline_formapagamento", "versao_formapagamento"},
    {"offline_cfop", "versao_cfop"},
    {"offline_aliquotaecf", "versao_aliquotaecf"},
    {"offline_setor", "versao_setor"},
    {"offline_grupo", "versao_grupo"},
    {"offline_produto", "versao_produto"},
    {"offline_codigobarra", "versao_codigobarra"},
    {"offline_produtoorigemfinal", "versao_produtoorigemfinal"},
    {"offline_promocao", "versao_promocao"},
    {"offline_promocaoproduto", "versao_promocaoproduto"},
    {"offline_corcaixa", "versao_corcaixa"},
    {"offline_marca", "versao_marca"},
    {"offline_tabelaprecoproduto", "versao_tabelapreco"},
    {"offline_tabelaprecovendedor", "versao_tabelaprecovendedor"},
    {"offline_vendedor", "versao_vendedor"},
    {"offline_vinculoprodutocfop", "versao_vinculoprodutocfop"},
    {"offline_produtopedidovenda", "versao_historicopedido"},
};

QString textoVersao() {
    QStringList colunas;
    for (const auto& t : TabelasVersao)
        colunas.append(QStringLiteral("(select COALESCE(max(id),0) from %1) as %2")
                           .arg(QLatin1String(t[0]), QLatin1String(t[1])));
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", "));
}

QString textoAlteracoes(const TConsultaAlteracoes& c) {
    const QString chave = QLatin1String(c.Chave);
    const QString nome = chave.mid(chave.indexOf(QLatin1Char('.')) + 1);
    QString sql = QStringLiteral("select COALESCE(o.deletado,false) as deletado, case when %1 is "
                                 "null then o.codigo else %1 end as %2, %3%4 from %5 ")
                      .arg(chave, nome, QLatin1String(c.Colunas), ColunaTotalAlteracoes,
                           QLatin1String(c.Tabela));
    if (*c.Juncoes)
        sql += QLatin1String(c.Juncoes) + QLatin1Char(' ');
    sql += QStringLiteral("full join %1 o on o.codigo=%2 where case when o.deletado = false and "
                          "%2 is null then false else true end and case when :versao > -1 then "
                          "o.id > :versao else true end")
               .arg(QLatin1String(c.Log), chave);
    if (*c.Condicoes)
        sql += QLatin1Char(' ') + QLatin1String(c.Condicoes);
    sql += QStringLiteral(" group by o.deletado, o.codigo, %1, %2 order by o.deletado desc")
               .arg(chave, QLatin1String(c.Agrupamento ? c.Agrupamento : c.Colunas));
    return sql;
}

} // namespace

TDM1::TDM1(const QString& nomeConexao)
    : ZConnection1(nomeConexao),
      TabEmitente(ZConnection1,
                  QStringLiteral("select codemitente, razaosocial, telefone, cnpjcpf, email, "
                                 "nomefantasia, responsavel, logradouro, numero, bairro from "
                                 "emitente")),
      QVersao(ZConnection1, textoVersao()) {
    for (const TTabelaExportada& t : TabelasExportadas())
        FConsultas.push_back(std::make_unique<TDataset>(
            ZConnection1,
            t.Alteracoes.Tabela ? textoAlteracoes(t.Alteracoes) : QString::fromUtf8(t.Consulta)));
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
