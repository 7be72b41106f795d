// The back-office database of db/: the schema loads (also a second time, also through psql),
// the change logs follow every insert, update and delete, the statements of both programs run
// against it, its references refuse orphans, and the demo business is sound.

#include "dto/Erro.h"
#include "exporter/TabelasExportadas.h"
#include "exporter/uDM1.h"
#include "importer/UDM1.h"
#include "shared/CadastroClienteOffline.h"
#include "shared/Caminhos.h"
#include "shared/Conexao.h"
#include "shared/Dataset.h"
#include "shared/dbDMConexao.h"
#include "shared/Documentos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

// Each database is created by CriaBancoTeste in initTestCase: BancoEsquema holds the schema only,
// BancoDemo also holds demo.sql, and BancoPsql is built separately by carregaPeloPsql.
const QString BancoEsquema = QStringLiteral("tst_backoffice");
const QString BancoDemo = QStringLiteral("tst_backoffice_demo");
const QString BancoPsql = QStringLiteral("tst_backoffice_psql");

// The script is read from the db folder of the source tree; an empty string comes back when the
// file cannot be opened.
QString LeScript(const QString& nome) {
    QFile f(QStringLiteral(VARELO_SOURCE_DIR "/db/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A connection of the test's own to one database of the test server.
class TSessao {
public:
    // A UUID connection name lets any number of sessions coexist in QSqlDatabase's registry; a
    // failed open is reported through Erro instead of being thrown.
    explicit TSessao(const QString& banco) : FNome(QUuid::createUuid().toString()) {
        const QSqlDatabase db = AbreConexaoTeste(FNome, banco);
        if (!db.isOpen())
            Erro = db.lastError().text();
    }
    // The inner scope drops the local QSqlDatabase handle before removeDatabase, which Qt expects,
    // because it warns while a connection is still referenced.
    ~TSessao() {
        {
            QSqlDatabase db = QSqlDatabase::database(FNome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FNome);
    }
    // Copying is forbidden because two copies would both remove the same connection name.
    TSessao(const TSessao&) = delete;
    TSessao& operator=(const TSessao&) = delete;

    // Passing false looks the connection up without trying to reopen it.
    QSqlDatabase Banco() const { return QSqlDatabase::database(FNome, false); }

    // Runs the statement, with bound values when there are any; Erro holds the server's text
    // (empty on success) and ErroCodigo its SQLSTATE.
    QSqlQuery Executa(const QString& sql, const QVariantMap& parametros = {}) {
        QSqlQuery q(Banco());
        // Forward-only is enough because every caller reads the rows once, in order.
        q.setForwardOnly(true);
        bool ok;
        // Without parameters the text goes to exec directly, so a string holding several
        // statements separated by ';' can run in one call.
        if (parametros.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (auto it = parametros.cbegin(); ok && it != parametros.cend(); ++it)
                q.bindValue(QLatin1Char(':') + it.key(), it.value());
            ok = ok && q.exec();
        }
        // Both error fields are reset on every call, so a failure never lingers into the next
        // check.
        Erro = ok ? QString() : q.lastError().text();
        ErroCodigo = ok ? QString() : q.lastError().nativeErrorCode();
        return q;
    }

    // The first column of the first row (invalid when there is none or the statement failed).
    QVariant Valor(const QString& sql, const QVariantMap& parametros = {}) {
        // Executa has already set Erro, so callers check it after reading the value.
        QSqlQuery q = Executa(sql, parametros);
        return q.next() ? q.value(0) : QVariant();
    }

    // The rows of a change log above `desde`, oldest first: the key, marked when deleted.
    QStringList NovasAlteracoes(const QString& tabelaLog, int desde) {
        // The table name and id are spliced into the text, not bound, because a table name cannot
        // be a bound parameter.
        QSqlQuery q = Executa(QStringLiteral("select codigo, deletado from %1 where id > %2 "
                                             "order by id")
                                  .arg(tabelaLog)
                                  .arg(desde));
        QStringList linhas;
        while (q.next())
            linhas << q.value(0).toString() +
                          (q.value(1).toBool() ? QStringLiteral(" excluído") : QString());
        return linhas;
    }

    int UltimaAlteracao(const QString& tabelaLog) {
        // coalesce makes an empty log report 0, and NovasAlteracoes(log, 0) then returns every row
        // of the log.
        return Valor(QStringLiteral("select coalesce(max(id), 0) from %1").arg(tabelaLog)).toInt();
    }

    QString Erro;
    QString ErroCodigo;

private:
    QString FNome;
};

// Counts by consuming the query, so the query cannot be read again afterwards.
int ContaLinhas(QSqlQuery& q) {
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// The programs' own statements, from their data modules. The modules are never connected
// here: the test runs their text on its own sessions, inside its own transactions.
class TModulos {
public:
    // Registers each dataset under "<program>.<name>" so that data rows can refer to a statement
    // by text.
    TModulos() {
        for (auto [nome, consulta] : std::initializer_list<std::pair<const char*, TDataset*>>{
                 {"importador.TabEmitente", &Importador.TabEmitente},
                 {"importador.QConfiguracao", &Importador.QConfiguracao},
                 {"importador.TabPedido", &Importador.TabPedido},
                 {"importador.TabProdutoPedido", &Importador.TabProdutoPedido},
                 {"importador.TabPgtoPedido", &Importador.TabPgtoPedido},
                 {"importador.TabParcelas", &Importador.TabParcelas},
                 {"importador.TabCliente", &Importador.TabCliente},
                 {"importador.QPedidoImportado", &Importador.QPedidoImportado},
                 {"importador.QFalhaSePedidoGravado", &Importador.QFalhaSePedidoGravado},
                 {"importador.QClientesExistentes", &Importador.QClientesExistentes},
                 {"importador.QAtualizaSequencia", &Importador.QAtualizaSequencia},
                 {"exportador.TabEmitente", &Exportador.TabEmitente},
                 {"exportador.QVersao", &Exportador.QVersao},
                 {"cadastro.TabCliente", &Cadastro.TabCliente},
                 {"cadastro.QListaCidade", &Cadastro.QListaCidade},
                 {"cadastro.QConfiguracao", &Cadastro.QConfiguracao},
                 {"cadastro.QProximoCodFicha", &Cadastro.QProximoCodFicha},
                 {"cadastro.QVerificaCnpj", &Cadastro.QVerificaCnpj},
             })
            FConsultas.insert(QString::fromLatin1(nome), consulta);
        // The exported tables' queries, by their procedures: "exportador.ExportaCliente".
        for (const exportador::TTabelaExportada& t : exportador::TabelasExportadas())
            FConsultas.insert(QStringLiteral("exportador.") + QLatin1String(t.Nome),
                              &Exportador.Consulta(t));
    }

    // The statement of a module's query ("exportador.ExportaCliente"), with `condicao` in place of
    // its own when given, as the programs set it; empty for an unknown name.
    QString Texto(const QString& nome, const QString& condicao = {}) const {
        // An unknown name finds a null pointer and yields an empty text, which
        // consultasDosProgramas reports as an unknown query.
        TDataset* consulta = FConsultas.value(nome);
        if (!consulta)
            return {};
        return condicao.isEmpty() ? consulta->TextoSql() : consulta->TextoSql(condicao);
    }

private:
    importador::TDM1 Importador;
    exportador::TDM1 Exportador{QStringLiteral("tst_backoffice.exportador")};
    // ConexaoCadastro has to be declared before Cadastro, because members are built in declaration
    // order and Cadastro keeps a reference to it.
    TConexao ConexaoCadastro{QStringLiteral("tst_backoffice.cadastro")};
    TCadastroClienteOffline Cadastro{ConexaoCadastro};
    QHash<QString, TDataset*> FConsultas;
};

} // namespace

// Every test reuses the sessions that initTestCase opens; the tests that change data do so inside
// a transaction that a scope guard rolls back, so each test sees the databases as they were
// loaded.
class TstBackoffice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void esquemaCarregaDeNovoSobreDados_data();
    void esquemaCarregaDeNovoSobreDados();
    void carregaPeloPsql();
    void colunasDosProgramas_data();
    void colunasDosProgramas();

    void logDeAlteracoes_data();
    void logDeAlteracoes();
    void logDaChaveTrocadaEDosDependentes_data();
    void logDaChaveTrocadaEDosDependentes();
    void consultaDeAlteracoesSegueOLog();

    void consultasDeInicio();
    void ativarDBSemErros_data();
    void ativarDBSemErros();
    void consultasDosProgramas_data();
    void consultasDosProgramas();
    void consultasDeAlteracoes_data();
    void consultasDeAlteracoes();

    void referenciasRecusamOrfaos_data();
    void referenciasRecusamOrfaos();
    void pedidoDoAplicativoSemCodigosConhecidos();

    void demoTemDocumentosValidos();

private:
    // Holds the log file that AtivarDB may write, well away from the real executable's folder.
    QTemporaryDir FPasta;
    // One connection per database for the whole run: logging in costs more than most checks.
    std::unique_ptr<TSessao> FEsquema;
    std::unique_ptr<TSessao> FDemo;
    std::unique_ptr<TModulos> FModulos;
};

// CriaBancoTeste returns an empty string on success and the error text otherwise; both databases
// have to exist before any session opens on them.
void TstBackoffice::initTestCase() {
    QVERIFY(FPasta.isValid());
    // Errors of AtivarDB are logged beside the executable: keep them in a folder of the test.
    DefineCaminhoExecutavel(FPasta.filePath(QStringLiteral("tst_backoffice")));
    const QString esquema = CriaBancoTeste(BancoEsquema);
    QVERIFY2(esquema.isEmpty(), qPrintable(esquema));
    const QString demo = CriaBancoTeste(BancoDemo, {QStringLiteral("demo.sql")});
    QVERIFY2(demo.isEmpty(), qPrintable(demo));
    FEsquema = std::make_unique<TSessao>(BancoEsquema);
    QVERIFY2(FEsquema->Erro.isEmpty(), qPrintable(FEsquema->Erro));
    FDemo = std::make_unique<TSessao>(BancoDemo);
    // TModulos needs no database: it only holds the statements' text.
    FModulos = std::make_unique<TModulos>();
    QVERIFY2(FDemo->Erro.isEmpty(), qPrintable(FDemo->Erro));
}

// The sessions close and remove their connections here; FModulos is left to the test object's
// destructor.
void TstBackoffice::cleanupTestCase() {
    FEsquema.reset();
    FDemo.reset();
}

// ---------------------------------------------------------------------------------------------
// Loading

void TstBackoffice::esquemaCarregaDeNovoSobreDados_data() {
    QTest::addColumn<QString>("banco");
    QTest::newRow("esquema vazio") << BancoEsquema;
    QTest::newRow("com a demonstração") << BancoDemo;
}

// Installers run the schema on databases that already hold it; nothing may fail or be lost.
void TstBackoffice::esquemaCarregaDeNovoSobreDados() {
    QFETCH(QString, banco);
    // Picks the session already open on the chosen database, so reloading the schema never needs a
    // new login.
    TSessao& s = banco == BancoDemo ? *FDemo : *FEsquema;
    const int clientes = s.Valor(QStringLiteral("select count(*) from cliente")).toInt();
    const int versao = s.UltimaAlteracao(QStringLiteral("offline_cliente"));

    // Runs the whole schema script again over the loaded database, as an installer would.
    const QString erro = ExecutaSqlTeste(banco, LeScript(QStringLiteral("backoffice.sql")));
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    // The same number of clients and the same top log id prove that the reload neither removed
    // rows nor wrote to the change log.
    QCOMPARE(s.Valor(QStringLiteral("select count(*) from cliente")).toInt(), clientes);
    QCOMPARE(s.UltimaAlteracao(QStringLiteral("offline_cliente")), versao);
    // Still three triggers per table: a second load must not double the change logs.
    QCOMPARE(s.Valor(QStringLiteral("select count(*) from pg_trigger where tgrelid = "
                                    "to_regclass('cliente') and not tgisinternal"))
                 .toInt(),
             3);
}

// The demo script loads both files with psql, stopping at the first error.
void TstBackoffice::carregaPeloPsql() {
#ifdef Q_OS_WIN
    QSKIP("os scripts são carregados pelo psql do Linux (scripts/demo); sob o Wine não há psql");
#endif
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    QVERIFY2(!psql.isEmpty(), "psql não encontrado no PATH");
    // Drops and recreates the database on every run so psql always loads into an empty one; FORCE
    // ends any session still connected to it.
    QCOMPARE(
        ExecutaSqlTeste(QStringLiteral("postgres"),
                        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(BancoPsql)),
        QString());
    QCOMPARE(ExecutaSqlTeste(QStringLiteral("postgres"),
                             QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE "
                                            "template0")
                                 .arg(BancoPsql)),
             QString());

    // The server settings come from the environment, and PGPASSWORD hands the password to psql so
    // it never asks for one.
    const TServidorTeste s = TServidorTeste::DoAmbiente();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PGPASSWORD"), s.Senha);
    for (const QString& script : {QStringLiteral("backoffice.sql"), QStringLiteral("demo.sql")}) {
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // -X skips the user's psqlrc, and ON_ERROR_STOP=1 makes psql stop with a non-zero exit
        // code at the first failing statement; the schema has to load before the demo data that
        // depends on it.
        p.start(psql, {QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-v"),
                       QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), s.Host,
                       QStringLiteral("-p"), QString::number(s.Porta), QStringLiteral("-U"),
                       s.Usuario, QStringLiteral("-d"), BancoPsql, QStringLiteral("-f"),
                       QStringLiteral(VARELO_SOURCE_DIR "/db/") + script});
        QVERIFY(p.waitForFinished(60000));
        // The merged output is shown as the failure message, so psql's own error reaches the log.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(script + QStringLiteral(": ") + QString::fromUtf8(p.readAll())));
    }
    // A row from demo.sql proves the second script really ran, not merely that psql exited
    // cleanly.
    TSessao sessao(BancoPsql);
    QCOMPARE(sessao.Valor(QStringLiteral("select razaosocial from emitente")).toString(),
             QStringLiteral("Distribuidora Serra Dourada Ltda"));
}

void TstBackoffice::colunasDosProgramas_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("padrao"); // "*": any

    const QString vc = QStringLiteral("character varying(%1)");
    const QString dp = QStringLiteral("double precision");
    const QString in = QStringLiteral("integer");
    const QString bo = QStringLiteral("boolean");
    // Builds a default exactly as pg_get_expr prints it: seq("cliente_codcliente_seq") gives
    // "nextval('cliente_codcliente_seq'::regclass)".
    auto seq = [](const char* nome) {
        return QStringLiteral("nextval('%1'::regclass)").arg(QLatin1String(nome));
    };
    // The row is named "table.column", and a default of "*" leaves the column's default unchecked.
    auto linha = [](const char* tabela, const char* coluna, const QString& tipo,
                    const QString& padrao = QStringLiteral("*")) {
        QTest::addRow("%s.%s", tabela, coluna)
            << QString::fromLatin1(tabela) << QString::fromLatin1(coluna) << tipo << padrao;
    };

    // Keys the importer draws from their sequences when it starts a row.
    linha("pedidovenda", "codpedidovenda", in, seq("pedidovenda_codpedidovenda_seq"));
    linha("produtopedidovenda", "codprodutopedidovenda", in,
          seq("produtopedidovenda_codprodutopedidovenda_seq"));
    linha("produtopedidovenda", "sequencia", in, seq("produtopedidovenda_sequencia_seq"));
    linha("pgtopedidovenda", "codpgtopedidovenda", in,
          seq("pgtopedidovenda_codpgtopedidovenda_seq"));
    linha("pgtopedidoimportacao", "codpgtopedidoimportacao", in,
          seq("pgtopedidoimportacao_codpgtopedidoimportacao_seq"));
    linha("cliente", "codcliente", in, seq("cliente_codcliente_seq"));
    linha("emitente", "codemitente", in, seq("emitente_codemitente_seq"));

    // Settings and columns the importer leaves to their defaults.
    linha("configuracao", "importarpedidoautomaticoimportador", bo, QStringLiteral("true"));
    linha("configuracao", "utilizamultiplopgtopedido", bo, QStringLiteral("false"));
    linha("configuracao", "gravarpedidofechadoimportadoordixmobile", bo, QStringLiteral("false"));
    linha("pgtopedidovenda", "troco", dp, QStringLiteral("0"));
    linha("pgtopedidoimportacao", "numeronf", in, QStringLiteral("0"));

    // Types and widths the importer cuts its values to.
    linha("emitente", "razaosocial", vc.arg(60));
    linha("emitente", "cnpjcpf", vc.arg(18));
    linha("pedidovenda", "datapedido", QStringLiteral("date"));
    linha("pedidovenda", "horapedido", QStringLiteral("time without time zone"));
    linha("pedidovenda", "observacao", vc.arg(1000));
    linha("pedidovenda", "tipo", QStringLiteral("character(1)"));
    linha("pedidovenda", "condicional", QStringLiteral("character(1)"));
    linha("pedidovenda", "faturamento", vc.arg(10));
    linha("pedidovenda", "status", QStringLiteral("character(2)"));
    linha("pedidovenda", "valortotalprodutos", dp);
    linha("pedidovenda", "idnuvem", in);
    linha("produtopedidovenda", "observacaoitem", vc.arg(1000));
    linha("produtopedidovenda", "precoalterado", bo);
    linha("pgtopedidoimportacao", "datavencimento", QStringLiteral("date"));
    linha("cliente", "razaosocialnome", vc.arg(65));
    linha("cliente", "nomefantasia", vc.arg(41));
    linha("cliente", "cnpjcpf", vc.arg(18));
    linha("cliente", "inscricaoestadualrg", vc.arg(20));
    linha("cliente", "inscricaomunicipal", vc.arg(10));
    linha("cliente", "contato", vc.arg(30));
    linha("cliente", "cep", vc.arg(9));
    linha("cliente", "numero", vc.arg(20));
    linha("cliente", "complemento", vc.arg(40));
    linha("cliente", "email", vc.arg(1000));
    linha("cliente", "tipopreco", vc.arg(15));
    linha("cliente", "acrescimoindividual", dp);

    // Read by the exporter with fixed-width types.
    linha("cidade", "uf", QStringLiteral("character(2)"));
    linha("produto", "ncm", QStringLiteral("character(10)"));
    linha("codigobarra", "codigobarra", vc.arg(14));
}

// The programs cut text to these widths and draw keys from these sequences by name.
void TstBackoffice::colunasDosProgramas() {
    QFETCH(QString, tabela);
    QFETCH(QString, coluna);
    QFETCH(QString, tipo);
    QFETCH(QString, padrao);
    TSessao& s = *FEsquema;
    // format_type prints a type with its width, such as "character varying(60)"; the left join
    // keeps columns that have no default, which coalesce turns into ''. An unknown table makes
    // to_regclass null, so no row comes back and "coluna ausente" fails.
    QSqlQuery q = s.Executa(
        QStringLiteral("select format_type(a.atttypid, a.atttypmod), "
                       "coalesce(pg_get_expr(d.adbin, d.adrelid), '') from pg_attribute a "
                       "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
                       "where a.attrelid = to_regclass(:tabela) and a.attname = :coluna "
                       "and not a.attisdropped"),
        {{QStringLiteral("tabela"), tabela}, {QStringLiteral("coluna"), coluna}});
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QVERIFY2(q.next(), "coluna ausente");
    QCOMPARE(q.value(0).toString(), tipo);
    if (padrao != QStringLiteral("*"))
        QCOMPARE(q.value(1).toString(), padrao);
}

// ---------------------------------------------------------------------------------------------
// Change logs

void TstBackoffice::logDeAlteracoes_data() {
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("preparo");
    QTest::addColumn<QString>("insercao");  // inserts the row with key 900
    QTest::addColumn<QString>("alteracao"); // SET clause that changes it

    // Rows with key 901 that the child tables' inserts refer to, so that their foreign keys are
    // satisfied.
    const QString produto =
        QStringLiteral("insert into produto (codproduto, descricao) values (901, 'Produto');");
    const QString tabelaPreco = QStringLiteral(
        "insert into tabelapreco (codtabelapreco, descricao) values (901, 'Tabela');");
    // The row takes its name from the table, and the change log checked is offline_ followed by
    // that name.
    auto linha = [](const char* tabela, const char* chave, const QString& preparo,
                    const char* insercao, const char* alteracao) {
        QTest::newRow(tabela) << QString::fromLatin1(tabela) << QString::fromLatin1(chave)
                              << preparo << QString::fromUtf8(insercao)
                              << QString::fromUtf8(alteracao);
    };
    linha("configuracao", "codconfiguracao", {},
          "insert into configuracao (codconfiguracao) values (900)", "restaurante = true");
    linha("configuracao2", "codconfiguracao2", {},
          "insert into configuracao2 (codconfiguracao2) values (900)",
          "pdvexibecodfichacliente = true");
    linha("configuracaonfce", "codconfiguracao", {},
          "insert into configuracaonfce (codconfiguracao) values (900)", "webservicesambiente = 1");
    linha("regimetributario", "codregime", {},
          "insert into regimetributario (codregime, nomeregime) values (900, 'Lucro Real')",
          "nomeregime = 'Lucro Presumido'");
    // An emitter needs a city and a tax regime to exist before it can be inserted.
    linha("emitente", "codemitente",
          QStringLiteral("insert into cidade (codcidade, nomecidade, uf) values (901, 'Goiás', "
                         "'GO'); insert into regimetributario (codregime, nomeregime) values "
                         "(901, 'Simples Nacional');"),
          "insert into emitente (codemitente, codcidade, codregime, razaosocial, cnpjcpf) values "
          "(900, 901, 901, 'Empresa', '34.719.526/0001-48')",
          "razaosocial = 'Empresa Nova'");
    linha("funcionario", "codfuncionario", {},
          "insert into funcionario (codfuncionario, nome) values (900, 'Fulano')",
          "senha = 'nova'");
    linha("vendedor", "codvendedor", {},
          "insert into vendedor (codvendedor, nome) values (900, 'Vendedor')",
          "valormaxdesconto = 10");
    linha("cliente", "codcliente", {},
          "insert into cliente (codcliente, razaosocialnome) values (900, 'Cliente')",
          "inativo = true");
    linha("setor", "codsetor", {}, "insert into setor (codsetor, nomesetor) values (900, 'Setor')",
          "nomesetor = 'Outro'");
    linha("grupo", "codgrupo", {}, "insert into grupo (codgrupo, nomegrupo) values (900, 'Grupo')",
          "nomegrupo = 'Outro'");
    linha("marca", "codmarca", {},
          "insert into marca (codmarca, marcadescricao) values (900, 'Marca')",
          "marcadescricao = 'Outra'");
    linha("produto", "codproduto", {},
          "insert into produto (codproduto, descricao) values (900, 'Produto')", "preco = 12.5");
    linha("codigobarra", "codcodigobarra", produto,
          "insert into codigobarra (codcodigobarra, codproduto, codigobarra) values "
          "(900, 901, '7896314001016')",
          "codigobarra = '7896314001023'");
    linha("vinculoprodutocfop", "codvinculoprodutocfop", produto,
          "insert into vinculoprodutocfop (codvinculoprodutocfop, codproduto, ufemissao, "
          "cstcsosn) values (900, 901, 'GO', '201')",
          "aliquotaicms = 17");
    linha("tabelaprecoproduto", "codtabpreco", produto + tabelaPreco,
          "insert into tabelaprecoproduto (codtabpreco, codtabelapreco, codproduto, preco) "
          "values (900, 901, 901, 10)",
          "preco = 11");
    linha("tabelaprecovendedor", "codtabelaprecovendedor",
          tabelaPreco + QStringLiteral("insert into vendedor (codvendedor, nome) values (901, "
                                       "'Vendedor'); insert into tabelapreco (codtabelapreco, "
                                       "descricao) values (902, 'Outra');"),
          "insert into tabelaprecovendedor (codtabelaprecovendedor, codvendedor, codtabelapreco) "
          "values (900, 901, 901)",
          "codtabelapreco = 902");
    linha("formapagamento", "codformapagamento", {},
          "insert into formapagamento (codformapagamento, descricao) values (900, 'PIX')",
          "parcelas = 2");
    // An order line needs a product, a client and an order with that client before it can be
    // inserted.
    linha("produtopedidovenda", "codprodutopedidovenda",
          produto + QStringLiteral("insert into cliente (codcliente) values (901); insert into "
                                   "pedidovenda (codpedidovenda, codcliente) values (901, 901);"),
          "insert into produtopedidovenda (codprodutopedidovenda, codpedidovenda, codproduto, "
          "quantidade) values (900, 901, 901, 1)",
          "quantidade = 3");
}

// Each insert, real update and delete adds one row with a higher id; an update that changes
// nothing adds none, so saving an unchanged form does not resend the record.
void TstBackoffice::logDeAlteracoes() {
    QFETCH(QString, tabela);
    QFETCH(QString, chave);
    QFETCH(QString, preparo);
    QFETCH(QString, insercao);
    QFETCH(QString, alteracao);
    // The schema-only database is used so that key 900 cannot collide with demo rows.
    TSessao& s = *FEsquema;
    QVERIFY(s.Banco().transaction());
    // The guard rolls back even when a QVERIFY or QCOMPARE returns early, so no test row leaves
    // data behind.
    const auto desfaz = qScopeGuard([&] { s.Banco().rollback(); });
    if (!preparo.isEmpty()) {
        s.Executa(preparo);
        QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    }
    const QString log = QStringLiteral("offline_") + tabela;
    const QString altera =
        QStringLiteral("update %1 set %2 where %3 = 900").arg(tabela, alteracao, chave);

    // Each step records the log's top id before it acts, so NovasAlteracoes shows only what that
    // step logged.
    const int inicio = s.UltimaAlteracao(log);
    s.Executa(insercao);
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QCOMPARE(s.NovasAlteracoes(log, inicio), QStringList{QStringLiteral("900")});

    const int inserido = s.UltimaAlteracao(log);
    s.Executa(altera);
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QCOMPARE(s.NovasAlteracoes(log, inserido), QStringList{QStringLiteral("900")});

    const int alterado = s.UltimaAlteracao(log);
    QVERIFY(alterado > inserido);
    // The same update again changes no value, so the log must not grow.
    s.Executa(altera);
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QCOMPARE(s.NovasAlteracoes(log, alterado), QStringList());

    s.Executa(QStringLiteral("delete from %1 where %2 = 900").arg(tabela, chave));
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    // The no-op update logged nothing, so reading from alterado shows only the deletion.
    QCOMPARE(s.NovasAlteracoes(log, alterado), QStringList{QStringLiteral("900 excluído")});
    QVERIFY(s.UltimaAlteracao(log) > alterado);
}

void TstBackoffice::logDaChaveTrocadaEDosDependentes_data() {
    QTest::addColumn<QString>("alteracao");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QStringList>("esperado");

    // Renaming key 7 to 70 is logged as 7 deleted and then 70 changed.
    QTest::newRow("chave do cliente trocada")
        << QStringLiteral("update cliente set codcliente = 70 where codcliente = 7")
        << QStringLiteral("offline_cliente")
        << QStringList{QStringLiteral("7 excluído"), QStringLiteral("70")};
    // In the demo, city 2 has clients 2 and 3, and both are logged again when the city is renamed.
    QTest::newRow("nome da cidade: seus clientes")
        << QStringLiteral("update cidade set nomecidade = 'Goiania' where codcidade = 2")
        << QStringLiteral("offline_cliente")
        << QStringList{QStringLiteral("2"), QStringLiteral("3")};
    QTest::newRow("descrição da tabela de preço: seus preços")
        << QStringLiteral("update tabelapreco set descricao = 'Distribuidores do DF' "
                          "where codtabelapreco = 3")
        << QStringLiteral("offline_tabelaprecoproduto")
        << QStringList{QStringLiteral("19"), QStringLiteral("20"), QStringLiteral("21"),
                       QStringLiteral("22")};
    QTest::newRow("pedido fechado: suas linhas")
        << QStringLiteral("update pedidovenda set status = 'F' where codpedidovenda = 3")
        << QStringLiteral("offline_produtopedidovenda")
        << QStringList{QStringLiteral("6"), QStringLiteral("7")};
    // Assigning status to itself changes nothing, so the order's lines are not logged.
    QTest::newRow("pedido sem mudança: nada")
        << QStringLiteral("update pedidovenda set status = status where codpedidovenda = 3")
        << QStringLiteral("offline_produtopedidovenda") << QStringList();
}

// A record that carries a parent's columns (a client its city's name, a price its table's
// description, a history line its order's totals) is sent again when the parent changes; a
// changed key is sent as the old key deleted and the new one changed.
void TstBackoffice::logDaChaveTrocadaEDosDependentes() {
    QFETCH(QString, alteracao);
    QFETCH(QString, log);
    QFETCH(QStringList, esperado);
    // The demo database is used because these rows depend on its clients, prices and orders.
    TSessao& s = *FDemo;
    QVERIFY(s.Banco().transaction());
    const auto desfaz = qScopeGuard([&] { s.Banco().rollback(); });
    const int antes = s.UltimaAlteracao(log);
    s.Executa(alteracao);
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QCOMPARE(s.NovasAlteracoes(log, antes), esperado);
}

// The change log as the exporter reads it: since a version, one row per changed client, the
// deletions first; a client added and deleted in between goes only as a deletion.
void TstBackoffice::consultaDeAlteracoesSegueOLog() {
    // The schema-only database lets the test choose its own client keys without clashing with demo
    // rows.
    TSessao& s = *FEsquema;
    QVERIFY(s.Banco().transaction());
    const auto desfaz = qScopeGuard([&] { s.Banco().rollback(); });
    // Without parameters Executa passes the whole text to exec, so these inserts run in one call.
    s.Executa(QStringLiteral(
        "insert into cidade (codcidade, nomecidade, uf) values (1, 'Anápolis', 'GO');"
        "insert into cliente (codcliente, razaosocialnome, codcidade) values "
        "(1, 'Um', 1), (2, 'Dois', 1), (3, 'Três', 1), (5, 'Cinco', 1)"));
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    // Everything logged after this version is what the exporter must send.
    const int versao = s.UltimaAlteracao(QStringLiteral("offline_cliente"));
    QVERIFY(versao > 0);
    // Client 1 changes twice and must appear once; 2 is deleted; 3 becomes 30, which is 3 deleted
    // plus 30 changed; 4 is inserted and deleted, which leaves only a deletion.
    s.Executa(
        QStringLiteral("update cliente set razaosocialnome = 'Um A' where codcliente = 1;"
                       "update cliente set razaosocialnome = 'Um B' where codcliente = 1;"
                       "delete from cliente where codcliente = 2;"
                       "update cliente set codcliente = 30 where codcliente = 3;"
                       "insert into cliente (codcliente, razaosocialnome) values (4, 'Quatro');"
                       "delete from cliente where codcliente = 4"));
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));

    QSqlQuery q = s.Executa(FModulos->Texto(QStringLiteral("exportador.ExportaCliente")),
                            {{QStringLiteral("versao"), versao}});
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QStringList excluidos;
    QStringList alterados;
    // Becomes true at the first changed row, so any deletion after it breaks the deletions-first
    // order.
    bool alteradoVisto = false;
    while (q.next()) {
        const QString codigo = q.value(QStringLiteral("codcliente")).toString();
        if (q.value(QStringLiteral("deletado")).toBool()) {
            QVERIFY2(!alteradoVisto, "exclusões vêm primeiro");
            // A deleted client has no row left to join, so its columns come back null.
            QVERIFY(q.value(QStringLiteral("razaosocialnome")).isNull());
            excluidos << codigo;
        } else {
            alteradoVisto = true;
            alterados << codigo + QLatin1Char(' ') +
                             q.value(QStringLiteral("razaosocialnome")).toString() +
                             QLatin1Char(' ') + q.value(QStringLiteral("nomecidade")).toString();
        }
    }
    // Only the grouping is checked, so each group is sorted before it is compared.
    excluidos.sort();
    alterados.sort();
    QCOMPARE(excluidos,
             (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    QCOMPARE(alterados,
             (QStringList{QStringLiteral("1 Um B Anápolis"), QStringLiteral("30 Três Anápolis")}));

    // The local version moved to the last change, and nothing lies above it.
    QSqlQuery v = s.Executa(FModulos->Texto(QStringLiteral("exportador.QVersao")));
    QVERIFY(v.next());
    // versao_cliente in QVersao has to equal the log's top id, and asking the export query for
    // changes above it then returns nothing.
    const int local = v.value(QStringLiteral("versao_cliente")).toInt();
    QCOMPARE(local, s.UltimaAlteracao(QStringLiteral("offline_cliente")));
    QSqlQuery nada = s.Executa(FModulos->Texto(QStringLiteral("exportador.ExportaCliente")),
                               {{QStringLiteral("versao"), local}});
    QCOMPARE(ContaLinhas(nada), 0);
}

// ---------------------------------------------------------------------------------------------
// The programs' statements

// The connection module's start-up queries, exactly as the programs open them.
void TstBackoffice::consultasDeInicio() {
    const TServidorTeste servidor = TServidorTeste::DoAmbiente();
    TDMConexao dm;
    dm.DBPostgres.Server = servidor.Host;
    dm.DBPostgres.Port = servidor.Porta;
    dm.DBPostgres.Password = servidor.Senha;
    dm.DBPostgres.Database = BancoDemo;
    try {
        // Any failure from Connect or from the opens below arrives as EErro, which the catch turns
        // into a test failure with its message.
        dm.DBPostgres.Connect();

        // The filter is removed before a new one is set, in the same order in which the programs
        // set it.
        dm.QFuncionarioLogado.RemoveCondicao();
        dm.QFuncionarioLogado.SetCondicao(QStringLiteral("codfuncionario = :codfuncionario"),
                                          {{QStringLiteral("codfuncionario"), 1}});
        dm.QFuncionarioLogado.Open();
        QCOMPARE(dm.QFuncionarioLogado.AsString(QStringLiteral("nomefuncionario")),
                 QStringLiteral("Helena Batista Moura"));
        QCOMPARE(dm.QFuncionarioLogado.FieldByName(QStringLiteral("administrador")).toBool(), true);

        dm.QConfiguracao.Open();
        QVERIFY(!dm.QConfiguracao.IsEmpty());
        QCOMPARE(dm.QConfiguracao.FieldByName(QStringLiteral("saircomesc")).toBool(), true);

        dm.QConfiguracaoNFCe.Open();
        QVERIFY(!dm.QConfiguracaoNFCe.IsEmpty());
        QCOMPARE(dm.QConfiguracaoNFCe.AsString(QStringLiteral("danftipo")), QStringLiteral("0"));

        dm.TabEmitente.Open();
        QCOMPARE(dm.TabEmitente.AsString(QStringLiteral("cnpjcpf")),
                 QStringLiteral("34.719.526/0001-48"));
        QCOMPARE(dm.TabEmitente.AsString(QStringLiteral("nomecidade")), QStringLiteral("Anápolis"));
        QCOMPARE(dm.TabEmitente.AsString(QStringLiteral("uf")), QStringLiteral("GO"));
        QCOMPARE(dm.TabEmitente.FieldByName(QStringLiteral("codigomunicipio")).toInt(), 5201108);
        QCOMPARE(dm.TabEmitente.FieldByName(QStringLiteral("regimetrib")).toInt(), 1);
    } catch (const EErro& e) {
        QFAIL(qPrintable(e.Mensagem()));
    }
}

void TstBackoffice::ativarDBSemErros_data() {
    QTest::addColumn<QString>("banco");
    QTest::newRow("tabelas vazias") << BancoEsquema;
    QTest::newRow("demonstração") << BancoDemo;
}

// AtivarDB shows any failing start-up query to the user; on this schema none fails.
void TstBackoffice::ativarDBSemErros() {
    QFETCH(QString, banco);
    const TServidorTeste servidor = TServidorTeste::DoAmbiente();
    // Collects whatever AtivarDB would show to the user, so an empty list means no start-up query
    // failed.
    TApresentadorGravador apresentador;
    TConexao principal(QStringLiteral("tst_backoffice.principal"));
    principal.Server = servidor.Host;
    principal.Port = servidor.Porta;
    principal.Password = servidor.Senha;
    principal.Database = banco;
    TDMConexao modulo;
    AtivarDB(modulo, principal, 0);
    QCOMPARE(apresentador.Textos(), QStringList());
    // initTestCase pointed the executable into FPasta, so this log path is the test's own and does
    // not exist before the test runs.
    QVERIFY(!QFile::exists(CaminhoArquivoLog()));
}

void TstBackoffice::consultasDosProgramas_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("parametros");
    QTest::addColumn<int>("linhas");

    // The lambda captures this for FModulos, which exists here because QtTest runs initTestCase
    // before any _data function.
    auto linha = [this](const char* consulta, int linhas, const QVariantMap& parametros = {},
                        const char* condicao = "") {
        const QString sql =
            FModulos->Texto(QString::fromLatin1(consulta), QString::fromLatin1(condicao));
        // The condition is added to the row name because importador.TabCliente appears twice with
        // different filters.
        QTest::newRow((QByteArray(consulta) + ' ' + condicao).constData())
            << sql << parametros << linhas;
    };
    // Importer
    linha("importador.TabEmitente", 1);
    linha("importador.QConfiguracao", 1);
    linha("importador.TabPedido", 0);
    linha("importador.TabProdutoPedido", 0);
    linha("importador.TabPgtoPedido", 0);
    linha("importador.TabParcelas", 0);
    // The condition given here replaces the statement's own, as the program does when it searches
    // a client by code.
    linha("importador.TabCliente", 1, {{QStringLiteral("codcliente"), 5}},
          "codcliente = :codcliente");
    linha("importador.TabCliente", 1, {{QStringLiteral("cnpjcpf"), QStringLiteral("96421507867")}},
          "cnpjcpf = :cnpjcpf");
    linha("importador.QPedidoImportado", 0, {{QStringLiteral("idnuvens"), QStringLiteral("{0}")}});
    linha("importador.QFalhaSePedidoGravado", 0, {{QStringLiteral("idnuvem"), 0}});
    // Of codes 1, 5 and 9999, only the first two exist in the demo, so two rows come back.
    linha("importador.QClientesExistentes", 2,
          {{QStringLiteral("codigos"), QStringLiteral("{1,5,9999}")}});
    // The demo's keys came from the sequence: nothing to move.
    linha("importador.QAtualizaSequencia", 0);
    // Exporter
    linha("exportador.TabEmitente", 1);
    linha("exportador.QVersao", 1);
    linha("exportador.ExportaConfiguracao", 1);
    // Offline client form and city picker
    linha("cadastro.TabCliente", 1, {{QStringLiteral("codcliente"), 4}});
    linha("cadastro.QListaCidade", 6);
    linha("cadastro.QConfiguracao", 1);
    linha("cadastro.QProximoCodFicha", 1);
    linha("cadastro.QVerificaCnpj", 1,
          {{QStringLiteral("codcliente"), 0},
           {QStringLiteral("cnpjformatado"), QStringLiteral("18.362.057/0001-04")},
           {QStringLiteral("cnpjsemformatar"), QStringLiteral("18362057000104")}});
}

// Every other statement the two programs and their forms run, on the demo business.
void TstBackoffice::consultasDosProgramas() {
    QFETCH(QString, sql);
    QFETCH(QVariantMap, parametros);
    QFETCH(int, linhas);
    // An empty text means TModulos knew no statement by that name.
    QVERIFY2(!sql.isEmpty(), "consulta desconhecida");
    TSessao& s = *FDemo;
    QSqlQuery q = s.Executa(sql, parametros);
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QCOMPARE(ContaLinhas(q), linhas);
}

void TstBackoffice::consultasDeAlteracoes_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("colunaVersao");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("linhas");

    auto linha = [this](const char* consulta, const char* versao, const char* chave, int linhas) {
        QTest::newRow(consulta) << FModulos->Texto(QStringLiteral("exportador.") +
                                                   QString::fromLatin1(consulta))
                                << QString::fromLatin1(versao) << QString::fromLatin1(chave)
                                << linhas;
    };
    linha("ExportaFormaPagamento", "versao_formapagamento", "codformapagamento", 6);
    linha("ExportaCliente", "versao_cliente", "codcliente", 7);
    linha("ExportaGrupo", "versao_grupo", "codgrupo", 5);
    linha("ExportaMarca", "versao_marca", "codmarca", 5);
    linha("ExportaCodigoBarra", "versao_codigobarra", "codcodigobarra", 11);
    linha("ExportaProduto", "versao_produto", "codproduto", 10);
    // Nine active products in two tables, four in the third.
    linha("ExportaTabelaPreco", "versao_tabelapreco", "codtabpreco", 22);
    linha("ExportaTabelaPrecoVendedor", "versao_tabelaprecovendedor", "codtabelaprecovendedor", 5);
    linha("ExportaFuncionario", "versao_funcionario", "codfuncionario", 4);
    linha("ExportaVendedor", "versao_vendedor", "codvendedor", 3);
    // Only CST 201 links.
    linha("ExportaVinculoProdutoCfop", "versao_vinculoprodutocfop", "codvinculoprodutocfop", 4);
    // The zeroed line of order 2 stays out.
    linha("ExportaHistoricoPedido", "versao_historicopedido", "codprodutopedidovenda", 6);
}

// The exporter's change-log queries with the version bound: the whole table for -1 and for 0
// (every demo row was logged when it was inserted), nothing at the local version.
void TstBackoffice::consultasDeAlteracoes() {
    QFETCH(QString, sql);
    QFETCH(QString, colunaVersao);
    QFETCH(QString, chave);
    QFETCH(int, linhas);
    TSessao& s = *FDemo;
    // The local versions come from the same QVersao statement the exporter runs, one column per
    // table.
    QSqlQuery versoes = s.Executa(FModulos->Texto(QStringLiteral("exportador.QVersao")));
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QVERIFY(versoes.next());
    const int local = versoes.value(colunaVersao).toInt();
    QVERIFY(local > 0);

    // Both -1 and 0 lie below every logged id, so each must return the whole table with no
    // deletions and only positive keys.
    for (const int versao : {-1, 0}) {
        QSqlQuery q = s.Executa(sql, {{QStringLiteral("versao"), versao}});
        QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
        int n = 0;
        while (q.next()) {
            ++n;
            QVERIFY(!q.value(QStringLiteral("deletado")).toBool());
            QVERIFY(q.value(chave).toInt() > 0);
        }
        QCOMPARE(n, linhas);
    }
    // Asking from the local version itself returns nothing, because no log row lies above it.
    QSqlQuery nada = s.Executa(sql, {{QStringLiteral("versao"), local}});
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QCOMPARE(ContaLinhas(nada), 0);
}

// ---------------------------------------------------------------------------------------------
// References

void TstBackoffice::referenciasRecusamOrfaos_data() {
    QTest::addColumn<QString>("sql"); // %1: the referenced code
    QTest::addColumn<int>("valido");
    QTest::addColumn<int>("orfao");

    // Each row runs its statement first with a code that exists and then with one that does not.
    auto linha = [](const char* nome, const char* sql, int valido, int orfao) {
        QTest::newRow(nome) << QString::fromLatin1(sql) << valido << orfao;
    };
    linha("linha de pedido: produto",
          "insert into produtopedidovenda (codpedidovenda, codproduto, quantidade) "
          "values (1, %1, 1)",
          1, 9999);
    linha("linha de pedido: pedido",
          "insert into produtopedidovenda (codpedidovenda, codproduto, quantidade) "
          "values (%1, 1, 1)",
          1, 9999);
    linha("pedido: cliente", "insert into pedidovenda (codcliente) values (%1)", 1, 9999);
    linha("pagamento: pedido",
          "insert into pgtopedidovenda (codpedidovenda, codformapagamento, valorpagamento) "
          "values (%1, 1, 10)",
          1, 9999);
    // Order 3 is the one given for the parcel, and 9999 matches no order.
    linha("parcela: pedido",
          "insert into pgtopedidoimportacao (codpedidoimportacao, valorparcela) values (%1, 10)", 3,
          9999);
    linha("código de barras: produto",
          "insert into codigobarra (codproduto, codigobarra) values (%1, '7890000000000')", 1,
          9999);
    linha("preço: tabela de preço",
          "insert into tabelaprecoproduto (codtabelapreco, codproduto) values (%1, 1)", 1, 9999);
    // Deleting: a product or client without orders goes, one with orders stays.
    linha("produto vendido não se exclui", "delete from produto where codproduto = %1", 8, 1);
    linha("cliente com pedidos não se exclui", "delete from cliente where codcliente = %1", 6, 1);
}

void TstBackoffice::referenciasRecusamOrfaos() {
    QFETCH(QString, sql);
    QFETCH(int, valido);
    QFETCH(int, orfao);
    TSessao& s = *FDemo;
    QVERIFY(s.Banco().transaction());
    const auto desfaz = qScopeGuard([&] { s.Banco().rollback(); });
    // The valid statement must succeed, which proves that the orphan's failure comes from the
    // missing reference alone.
    s.Executa(sql.arg(valido));
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    s.Executa(sql.arg(orfao));
    QCOMPARE(s.ErroCodigo, QStringLiteral("23503")); // foreign_key_violation
}

// Clients and orders from the mobile side carry 0 for a salesperson, city or payment form the
// device did not know; the back office must take them as they come.
void TstBackoffice::pedidoDoAplicativoSemCodigosConhecidos() {
    TSessao& s = *FDemo;
    QVERIFY(s.Banco().transaction());
    const auto desfaz = qScopeGuard([&] { s.Banco().rollback(); });
    // Codes of 0 for the city and salesperson must be accepted, and returning hands back the key
    // the sequence drew.
    const int cliente =
        s.Valor(QStringLiteral("insert into cliente (razaosocialnome, codcidade, codvendedor) "
                               "values ('Novo', 0, 0) returning codcliente"))
            .toInt();
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    QVERIFY(cliente > 7); // the sequence follows the demo's own keys
    // An order with salesperson and payment form 0 and a cloud id must also be accepted.
    s.Executa(QStringLiteral("insert into pedidovenda (codcliente, codvendedor, "
                             "codformapagamento, idnuvem) values (%1, 0, 0, 1532)")
                  .arg(cliente));
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
}

// ---------------------------------------------------------------------------------------------
// Demo business

void TstBackoffice::demoTemDocumentosValidos() {
    TSessao& s = *FDemo;
    // The demo has exactly one emitter, and its CNPJ is stored formatted as 00.000.000/0000-00.
    QCOMPARE(s.Valor(QStringLiteral("select count(*) from emitente")).toInt(), 1);
    const QString cnpj = s.Valor(QStringLiteral("select cnpjcpf from emitente")).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}\\.\\d{3}\\.\\d{3}/\\d{4}-\\d{2}$"))
                 .match(cnpj)
                 .hasMatch(),
             qPrintable(cnpj));

    // Every document in the demo, from the emitter, its responsible person, the clients and the
    // employees, has to pass ValidaCnpjCpf.
    QSqlQuery q = s.Executa(QStringLiteral(
        "select cnpjcpf from emitente union all select cpfresponsavel from emitente "
        "union all select cnpjcpf from cliente union all select cpf from funcionario"));
    QVERIFY2(s.Erro.isEmpty(), qPrintable(s.Erro));
    int cpfs = 0;
    int cnpjs = 0;
    while (q.next()) {
        const QString documento = q.value(0).toString();
        QVERIFY2(ValidaCnpjCpf(documento), qPrintable(documento));
        (documento.count(QRegularExpression(QStringLiteral("\\d"))) == 11 ? cpfs : cnpjs)++;
    }
    QVERIFY(cpfs >= 2);
    QVERIFY(cnpjs >= 2);
    // The demo emitter's CNPJ with its last digit changed, and a CPF whose check digits do not
    // match, must both be rejected.
    QVERIFY(!ValidaCnpjCpf(QStringLiteral("34.719.526/0001-49")));
    QVERIFY(!ValidaCnpjCpf(QStringLiteral("528.173.946-28")));
}

QTEST_MAIN(TstBackoffice)
#include "tst_backoffice.moc"
