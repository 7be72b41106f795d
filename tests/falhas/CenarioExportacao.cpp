/*
 * Runs the export scenario under faults. It builds the test database from the demo script and adds
 * bulk clients and products. It clears the tenant's data on the service and turns service faults
 * on. It then alternates rounds of random local inserts, updates and deletes with runs of the
 * external exporter, which may be killed or see PostgreSQL restarted. Afterwards it retries
 * faulted runs until one exits with code 0, switches faults off and does one clean run. Last,
 * confere compares the service's records and version fields with the local rows and change logs,
 * and everything found accumulates in the one result FR.
 */
#include "tests/falhas/CenarioExportacao.h"

#include "tests/common/BancoTeste.h"
#include "tests/falhas/ClusterProprio.h"
#include "tests/falhas/ExecucaoFalhas.h"
#include "tests/service/ServicoTeste.h"

#include <cmath>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {

// A tenant of its own, so that the import run's orders on the same service stay apart.
const QString Emitente = QStringLiteral("07.415.263/0001-09");

// One table as the service holds it and as the local rows give it: the query returns the key
// and then the compared columns, named as the record's members.
struct TTabelaComparada {
    // Sent as the tabela query parameter to the service and used as the prefix of every message
    // about this table.
    const char* Tabela;
    // The JSON field that holds each service record's key; its number is matched against the first
    // column of Sql.
    const char* Chave;
    // The first selected column must be the key, and the remaining columns must line up one to
    // one, in order, with Campos.
    const char* Sql;
    QStringList Campos;
};

// Each entry is checked in order by confere. The local query's filters decide which rows the
// service must hold: vinculoprodutocfop only where cstcsosn is '201', historicopedido only order
// items with a positive quantity. Any service record outside that set is reported as deleted
// locally.
const TTabelaComparada Tabelas[] = {
    {"cliente",
     "codcliente",
     "select codcliente, razaosocialnome, email from cliente",
     {"razaosocialnome", "email"}},
    {"produto",
     "codproduto",
     "select codproduto, descricao, preco from produto",
     {"descricao", "preco"}},
    {"grupo", "codgrupo", "select codgrupo, nomegrupo from grupo", {"nomegrupo"}},
    {"marca", "codmarca", "select codmarca, marcadescricao from marca", {"marcadescricao"}},
    {"codigobarra",
     "codcodigobarra",
     "select codcodigobarra, codigobarra from codigobarra",
     {"codigobarra"}},
    {"tabelapreco",
     "codtabpreco",
     "select tpp.codtabpreco, tpp.preco from tabelaprecoproduto tpp"
     " join tabelapreco tp on tp.codtabelapreco = tpp.codtabelapreco",
     {"preco"}},
    {"tabelaprecovendedor",
     "codtabelaprecovendedor",
     "select codtabelaprecovendedor, codtabelapreco from tabelaprecovendedor",
     {"codtabelapreco"}},
    {"funcionario", "codfuncionario", "select codfuncionario, nome from funcionario", {"nome"}},
    {"vendedor", "codvendedor", "select codvendedor, nome from vendedor", {"nome"}},
    {"formapagamento",
     "codformapagamento",
     "select codformapagamento, descricao from formapagamento",
     {"descricao"}},
    {"vinculoprodutocfop",
     "codvinculoprodutocfop",
     "select codvinculoprodutocfop, aliquotaicms from vinculoprodutocfop"
     " where cstcsosn = '201'",
     {"aliquotaicms"}},
    {"historicopedido",
     "codprodutopedidovenda",
     "select ppv.codprodutopedidovenda, ppv.quantidade from produtopedidovenda ppv"
     " join pedidovenda pv on pv.codpedidovenda = ppv.codpedidovenda where ppv.quantidade > 0",
     {"quantidade"}},
};

// The service's version fields and the change log each one follows.
const char* const Versoes[][2] = {
    {"emitente", "offline_emitente"},
    {"produto", "offline_produto"},
    {"historicopedido", "offline_produtopedidovenda"},
    {"codbarra", "offline_codigobarra"},
    {"funcionario", "offline_funcionario"},
    {"tabelaprecovendedor", "offline_tabelaprecovendedor"},
    {"formapagamento", "offline_formapagamento"},
    {"cliente", "offline_cliente"},
    {"produtosst", "offline_vinculoprodutocfop"},
    {"vendedor", "offline_vendedor"},
    {"tabelapreco", "offline_tabelaprecoproduto"},
    {"marca", "offline_marca"},
    {"grupo", "offline_grupo"},
};

// Treats an empty or null local value as equal to a null, missing or empty remote one. JSON
// numbers are compared as doubles within 1e-6, so a local 10.5 matches a remote 10.5000000001.
// Anything else is compared as text.
bool mesmoValor(const QVariant& local, const QJsonValue& remoto) {
    if (local.isNull() || local.toString().isEmpty())
        return remoto.isNull() || remoto.isUndefined() || remoto.toString().isEmpty();
    if (remoto.isDouble())
        return std::fabs(local.toDouble() - remoto.toDouble()) < 1e-6;
    return local.toString() == remoto.toString();
}

// One export scenario. Its random source and fault source are both seeded with Semente + 1, while
// the import scenario seeds them with Semente itself.
class TExportacao {
public:
    // Keeps references to the cluster, service and options, so all three must outlive the object.
    TExportacao(TClusterProprio& cluster, const TServicoTeste& servico, const TOpcoesExportacao& o)
        : FCluster(cluster), FServico(servico), FO(o), FSorteio(o.Semente + 1),
          FFalhas(servico, o.Semente + 1, o.Taxa) {}

    // Results accumulate in FR, so a second call would start from the first call's counts.
    TResultadoExportacao Roda();

private:
    // Percent-encodes the tenant's document for a query string, so its '/' does not reach the URL
    // raw.
    QString emitenteUrl() const { return QString::fromUtf8(QUrl::toPercentEncoding(Emitente)); }
    // A local change is set-up: one the database still refuses after a few tries is a failed
    // set-up. The checks compare the service with the local rows as they are, so a change
    // left undone costs them nothing.
    void sql(const QString& texto) {
        // An empty text means the statement went through. Otherwise the refusal is recorded as a
        // set-up failure and the scenario carries on.
        const QString erro = TentaPreparo([&](int) { return ExecutaSqlTeste(FO.Banco, texto); });
        if (!erro.isEmpty())
            FR.AnotaPreparo(QStringLiteral("alteração local recusada: ") + erro);
    }
    // "where <coluna> % m = k" for a random m and k: a random share of the rows.
    QString parte(const char* coluna, int de, int ate) {
        // m is drawn before k, and the order of draws matters for replaying a seed. For example, m
        // = 57 and k = 12 give "codcliente % 57 = 12", about one row in 57.
        const int m = FSorteio.Entre(de, ate);
        return QStringLiteral("%1 % %2 = %3")
            .arg(QLatin1String(coluna))
            .arg(m)
            .arg(FSorteio.Entre(0, m - 1));
    }
    // Adds the bulk data the first run exports.
    void carga();
    // Applies one round of random local changes; muito also rewrites every client.
    void alteraLocal(int rodada, bool muito);
    // Starts one exporter run; -1 means no kill or no restart.
    TSaidaExecutor executa(int matar, int meio);
    // Compares the service with the local database once the runs are over.
    void confere();

    TClusterProprio& FCluster;
    const TServicoTeste& FServico;
    const TOpcoesExportacao& FO;
    // Every random choice of the run is drawn from this source in a fixed order, so a given
    // Semente replays the same rounds.
    TSorteio FSorteio;
    TFalhasServico FFalhas;
    // Everything the run counts and reports; Roda returns a copy of it.
    TResultadoExportacao FR;
};

// The generated values follow from the series index. For client g = 7: codcidade 1 + 7 % 6 = 2,
// codvendedor 2, cnpjcpf '00000000007'. For product g = 1234: preco 1 + 234 / 10.0 = 24.4.
void TExportacao::carga() {
    // Every emitente row gets the scenario's document, so the exporter works under the tenant the
    // checks read.
    sql(QStringLiteral("update emitente set cnpjcpf = '%1'").arg(Emitente));
    sql(QStringLiteral(
            "insert into cliente (razaosocialnome, nomefantasia, cnpjcpf, codcidade, "
            "codvendedor, email, tipopreco) select 'Cliente carga ' || g, 'Carga ' || g, "
            "lpad(g::text, 11, '0'), 1 + g % 6, 1 + g % 2, 'c' || g || '@exemplo.com', 'VAREJO' "
            "from generate_series(1, %1) g")
            .arg(FO.Clientes));
    sql(QStringLiteral("insert into produto (descricao, codgrupo, codmarca, preco, precorevenda, "
                       "quantidade, imagem) select 'Produto carga ' || g, 1 + g % 5, 1 + g % 5, "
                       "1 + (g % 1000) / 10.0, 1 + (g % 900) / 10.0, g % 50, 'nao-existe.jpg' "
                       "from generate_series(1, %1) g")
            .arg(FO.Produtos));
    // Two statements in one text. Only products with codes above 10 get a barcode and a price
    // item, on table 1 + code % 3 at 90% of the product's price.
    sql(QStringLiteral("insert into codigobarra (codproduto, codigobarra) select codproduto, "
                       "'789' || lpad(codproduto::text, 10, '0') from produto where "
                       "codproduto > 10;"
                       "insert into tabelaprecoproduto (codtabelapreco, codproduto, preco) "
                       "select 1 + codproduto % 3, codproduto, preco * 0.9 from produto where "
                       "codproduto > 10"));
}

// The round number goes into the written texts, so each round's values differ from the previous
// round's.
void TExportacao::alteraLocal(int rodada, bool muito) {
    // A round that reads for a while: every client's email changes, so the exporter has many rows
    // to send while PostgreSQL is restarted.
    const QString r = QString::number(rodada);
    if (muito) // a run that reads for a while
        sql(QStringLiteral("update cliente set email = 'r%1-' || codcliente || '@exemplo.com'")
                .arg(r));
    // Adds 0 to 40 clients with a null email. Both %1 get the round, and the 'R' prefix keeps
    // their documents apart from the bulk clients' digits.
    sql(QStringLiteral("insert into cliente (razaosocialnome, cnpjcpf, codcidade, email) select "
                       "'Cliente r%1-' || g, 'R%1-' || g, 1, null from generate_series(1, %2) g")
            .arg(r)
            .arg(FSorteio.Entre(0, 40)));
    // The two-argument arg fills %1 and %2 in one pass, so the '%' inside parte's text is not read
    // again.
    sql(QStringLiteral("update cliente set razaosocialnome = 'Alterado r%1 ' || codcliente, "
                       "email = 'a%1@exemplo.com' where %2")
            .arg(r, parte("codcliente", 20, 300)));
    // Keeps client codes 1 to 7 and any client that has orders, so the delete never touches a row
    // an order points to.
    sql(QStringLiteral("delete from cliente c where c.codcliente > 7 and %1 and not exists "
                       "(select 1 from pedidovenda p where p.codcliente = c.codcliente)")
            .arg(parte("c.codcliente", 50, 500)));
    // From 0 to 10 new products this round; with 0 the statement below inserts nothing.
    const int novos = FSorteio.Entre(0, 10);
    // One statement: each new product costs its series index g, gets barcode 'R' plus round plus
    // code, and gets a price item on table 2 at that price.
    sql(QStringLiteral(
            "with n as (insert into produto (descricao, codgrupo, codmarca, preco) select "
            "'Produto r%1-' || g, 1, 1, g from generate_series(1, %2) g returning codproduto, "
            "preco), b as (insert into codigobarra (codproduto, codigobarra) select codproduto, "
            "'R%1' || codproduto from n) insert into tabelaprecoproduto (codtabelapreco, "
            "codproduto, preco) select 2, codproduto, preco from n")
            .arg(r)
            .arg(novos));
    // Renames a share of the products and raises their price by 1.
    sql(QStringLiteral("update produto set descricao = 'Produto r%1 ' || codproduto, preco = "
                       "preco + 1 where %2")
            .arg(r, parte("codproduto", 20, 200)));
    // Deletes only product codes above 10 that no order item uses.
    sql(QStringLiteral("delete from produto p where p.codproduto > 10 and %1 and not exists "
                       "(select 1 from produtopedidovenda i where i.codproduto = p.codproduto)")
            .arg(parte("p.codproduto", 50, 400)));
    // Raises a share of the price items by 0.5.
    sql(QStringLiteral("update tabelaprecoproduto set preco = preco + 0.5 where %1")
            .arg(parte("codtabpreco", 10, 100)));
    // Each small table changes only by chance, one row at a time. A drawn code with no row changes
    // nothing.
    if (FSorteio.Chance(0.4))
        sql(QStringLiteral("update grupo set nomegrupo = 'Grupo r%1' where codgrupo = %2")
                .arg(r)
                .arg(FSorteio.Entre(1, 5)));
    if (FSorteio.Chance(0.4))
        sql(QStringLiteral("update marca set marcadescricao = 'Marca r%1' where codmarca = %2")
                .arg(r)
                .arg(FSorteio.Entre(1, 5)));
    if (FSorteio.Chance(0.3))
        sql(QStringLiteral("update vendedor set nome = 'Vendedor r%1' where codvendedor = %2")
                .arg(r)
                .arg(FSorteio.Entre(1, 3)));
    // Targets the lowest funcionario code, whatever codes exist.
    if (FSorteio.Chance(0.3))
        sql(QStringLiteral("update funcionario set nome = 'Funcionário r%1' where "
                           "codfuncionario = (select min(codfuncionario) from funcionario)")
                .arg(r));
    if (FSorteio.Chance(0.3))
        sql(QStringLiteral("update formapagamento set descricao = 'Forma r%1' where "
                           "codformapagamento = %2")
                .arg(r)
                .arg(FSorteio.Entre(1, 6)));
    if (FSorteio.Chance(0.3))
        sql(QStringLiteral("update vinculoprodutocfop set aliquotaicms = aliquotaicms + 1 where "
                           "codvinculoprodutocfop = %1")
                .arg(FSorteio.Entre(1, 5)));
    if (FSorteio.Chance(0.3))
        sql(QStringLiteral("update tabelaprecovendedor set codtabelapreco = %1 where "
                           "codtabelaprecovendedor = %2")
                .arg(FSorteio.Entre(1, 3))
                .arg(FSorteio.Entre(1, 5)));
    // Adds an item to the lowest-coded order with unit price 1, so valortotal equals the quantity
    // drawn from 1 to 9. It feeds the historicopedido check.
    if (FSorteio.Chance(0.4))
        sql(QStringLiteral("insert into produtopedidovenda (codpedidovenda, codproduto, "
                           "quantidade, valorunitario, valortotal) select min(codpedidovenda), "
                           "%1, %2, 1, %2 from pedidovenda")
                .arg(FSorteio.Entre(1, 10))
                .arg(FSorteio.Entre(1, 9)));
}

// Each run is counted in FR.Execucoes before it starts.
TSaidaExecutor TExportacao::executa(int matar, int meio) {
    ++FR.Execucoes;
    return RodaExecutorContando(FR, FCluster, QStringLiteral("exporta"),
                                QStringLiteral("uma exportação"), FO.Pasta, matar, meio);
}

TResultadoExportacao TExportacao::Roda() {
    // Without the database nothing can run, so the scenario ends here with only the set-up failure
    // recorded.
    const QString erroBanco = CriaBancoTeste(FO.Banco, {QStringLiteral("demo.sql")});
    if (!erroBanco.isEmpty()) {
        FR.AnotaPreparo(QStringLiteral("banco não criado: ") + erroBanco);
        return FR;
    }
    // The bulk data must be in place before the exporter's configuration is written and any run
    // starts.
    carga();
    EscreveConfiguracao(FO.Pasta, FO.Banco, FServico.Url());
    // Clearing the tenant on the service leaves only what this run's exports wrote.
    if (const QString erro = ApagaDadosDoServico(FServico, Emitente); !erro.isEmpty()) {
        FR.AnotaPreparo(erro);
        return FR;
    }
    // Faults are switched on only after the service was cleared.
    if (const QString erro = FFalhas.Liga(); !erro.isEmpty()) {
        FR.AnotaPreparo(erro);
        return FR;
    }

    QElapsedTimer relogio;
    relogio.start();
    // FR.Rodadas is the loop counter, so it reports how many rounds ran before the round count or
    // the time limit stopped them.
    for (; FR.Rodadas < FO.Rodadas && relogio.elapsed() < FO.LimiteMs; ++FR.Rodadas) {
        // The first round at or after half of the rounds is the restart round; with 12 rounds that
        // is round 6. It stays true in later rounds for as long as FR.Reiniciou is false.
        const bool reinicia = !FR.Reiniciou && FR.Rodadas >= FO.Rodadas / 2;
        // Round 0 exports the loaded data unchanged.
        if (FR.Rodadas > 0)
            alteraLocal(FR.Rodadas, reinicia);
        // A restart round is never also killed. Otherwise there is a 60% chance of a kill after a
        // delay from 30 to 1200, while fewer than MaxMortes kills have happened.
        const int matar = !reinicia && FR.Mortes < FO.MaxMortes && FSorteio.Chance(0.6)
                              ? FSorteio.Entre(30, 1200)
                              : -1;
        executa(matar, reinicia ? FSorteio.Entre(50, 400) : -1);
    }
    // Under faults until one run gets through, then one run without faults: what is left
    // must be what the runs before left behind, nothing else.
    for (int i = 0; i < 30 && relogio.elapsed() < FO.LimiteMs + 60000; ++i)
        if (executa(-1, -1).Codigo == 0)
            break;
    // Desliga returns the count of faults, reported as FR.Falhas.
    FR.Falhas = FFalhas.Desliga();
    // A clean run that ends in error is a problem that fails Ok, and the message points to the run
    // folder.
    if (executa(-1, -1).Codigo != 0)
        FR.Problemas
            << QStringLiteral("a exportação sem falhas terminou em erro (veja %1)").arg(FO.Pasta);
    // The comparison runs even when the clean run failed, so the differences are still listed.
    confere();
    return FR;
}

void TExportacao::confere() {
    for (const TTabelaComparada& t : Tabelas) {
        const QString tabela = QLatin1String(t.Tabela);
        QString erro;
        // A failed local query is a problem that fails Ok, and the table is skipped.
        const QList<QVariantList> locais = ConsultaLinhas(FO.Banco, QLatin1String(t.Sql), &erro);
        if (!erro.isEmpty()) {
            FR.Problemas << tabela + QStringLiteral(": ") + erro;
            continue;
        }
        // A read that failed is told as such, never taken for a table the service lacks.
        const QJsonDocument lidos = LeServico(
            FServico,
            QStringLiteral("/dev/registros?emitente=%1&tabela=%2").arg(emitenteUrl(), tabela),
            erro);
        // A failed service read is only noted, and the table is skipped.
        if (!erro.isEmpty()) {
            FR.Anota(tabela + QStringLiteral(": não conferida: ") + erro);
            continue;
        }
        // Service records are keyed by their key field read as a number. If two records share a
        // key, the later one in the array wins.
        QHash<qint64, QJsonObject> remotos;
        for (const QJsonValue& v : lidos.array())
            remotos.insert(qint64(v.toObject().value(QLatin1String(t.Chave)).toDouble()),
                           v.toObject());
        for (const QVariantList& l : locais) {
            // The first column of every Sql is the key.
            const qint64 chave = l.at(0).toLongLong();
            const auto remoto = remotos.constFind(chave);
            if (remoto == remotos.cend()) {
                // A local row with no record on the service is a record difference.
                FR.Anota(FR.RegistrosDiferentes,
                         QStringLiteral("%1 %2: falta no serviço").arg(tabela).arg(chave));
                continue;
            }
            // Local column i + 1 is compared with the service field named Campos[i]. Each
            // differing field counts once.
            for (int i = 0; i < t.Campos.size(); ++i)
                if (!mesmoValor(l.at(i + 1), remoto->value(t.Campos.at(i))))
                    FR.Anota(FR.RegistrosDiferentes,
                             QStringLiteral("%1 %2: %3 local \"%4\", no serviço \"%5\"")
                                 .arg(tabela)
                                 .arg(chave)
                                 .arg(t.Campos.at(i), l.at(i + 1).toString(),
                                      remoto->value(t.Campos.at(i)).toVariant().toString()));
            // Matched records leave the map, so what remains afterwards is only what the service
            // holds beyond the local rows.
            remotos.remove(chave);
        }
        // Every leftover service record counts as deleted locally.
        for (auto i = remotos.cbegin(); i != remotos.cend(); ++i)
            FR.Anota(
                FR.RegistrosDiferentes,
                QStringLiteral("%1 %2: no serviço, apagado localmente").arg(tabela).arg(i.key()));
    }
    // A failed read of the versions is noted and ends the check.
    QString erro;
    const QJsonObject versao =
        LeServico(FServico, QStringLiteral("/dev/versao?emitente=") + emitenteUrl(), erro).object();
    if (!erro.isEmpty()) {
        FR.Anota(QStringLiteral("versões não conferidas: ") + erro);
        return;
    }
    for (const auto& v : Versoes) {
        // An empty change log gives 0 through coalesce.
        const int local =
            ConsultaTeste(FO.Banco,
                          QStringLiteral("select coalesce(max(id), 0) from ") + QLatin1String(v[1]))
                .toInt();
        // A field missing on the service reads as -2, which never equals an empty log's 0.
        const int remota = versao.value(QLatin1String(v[0])).toInt(-2);
        if (local != remota)
            FR.Anota(FR.VersoesDiferentes, QStringLiteral("versão %1: local %2, no serviço %3")
                                               .arg(QLatin1String(v[0]))
                                               .arg(local)
                                               .arg(remota));
    }
}

} // namespace

// Passes only with no record differences, no version differences and an empty Problemas list.
// Counts such as Execucoes or Falhas do not decide it.
bool TResultadoExportacao::Ok() const {
    return RegistrosDiferentes == 0 && VersoesDiferentes == 0 && Problemas.isEmpty();
}

// One summary line, with the counts in a fixed order.
QString TResultadoExportacao::Linha() const {
    return QStringLiteral("exportações %1 (rodadas %2), falhas %3, mortes %4, registros "
                          "diferentes %5, versões diferentes %6, PostgreSQL reiniciado %7")
        .arg(Execucoes)
        .arg(Rodadas)
        .arg(Falhas)
        .arg(Mortes)
        .arg(RegistrosDiferentes)
        .arg(VersoesDiferentes)
        .arg(Reiniciou ? QStringLiteral("sim") : QStringLiteral("não"));
}

// The scenario object lives only for this call, so its references never outlive the caller's
// arguments.
TResultadoExportacao RodaExportacao(TClusterProprio& cluster, const TServicoTeste& servico,
                                    const TOpcoesExportacao& opcoes) {
    return TExportacao(cluster, servico, opcoes).Roda();
}
