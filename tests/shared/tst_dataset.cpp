// Editing through the dataset helper against the back-office schema: a new row takes the
// table's defaults from the server, text is cut to the column's width, values always travel
// bound, an update writes only what changed, cached changes wait for ApplyUpdates, Cancel
// leaves nothing behind.

#include "dto/Erro.h"
#include "shared/Conexao.h"
#include "shared/Dataset.h"
#include "shared/Remessa.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"

#include <libpq-fe.h>
#include <QDate>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#ifdef Q_OS_WIN
#include <winsock2.h>
using socklen_t = int;
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {
const QString Banco = QStringLiteral("tst_dataset");
const QString SqlCliente =
    QStringLiteral("select codcliente, codcidade, razaosocialnome, cnpjcpf, numero, datacadastro,"
                   " inativo, nascimento, codigoficha from cliente c"
                   " where c.codcliente = :codcliente");

// One value read straight from the database, beside the dataset.
QVariant consulta(TConexao& conexao, const QString& sql, const QVariantMap& p = {}) {
    QSqlQuery q = ExecutaSql(conexao, sql, p);
    return q.next() ? q.value(0) : QVariant();
}
} // namespace

class TstDataset : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void novaLinhaTemOsPadroesDoServidor();
    void colunasComTiposELarguras();
    void valoresTomamOTipoDaColuna();
    void postSemCacheInsereNaHora();
    void cacheEsperaApplyUpdatesECancelDescarta();
    void alteracaoGravaSoOQueMudouPelaChave();
    void alteracaoDeLinhaQueSumiuFalha();
    void avisosDasMudancas();
    void erroDuranteALeituraLevanta_data();
    void erroDuranteALeituraLevanta();
    void textoCortadoEmCaracteres_data();
    void textoCortadoEmCaracteres();
    void conexaoComKeepalives_data();
    void conexaoComKeepalives();
    void remessaEmPartes();
    void parteRecusadaNoEnvio();
    void conexaoPerdidaComParteNoAr_data();
    void conexaoPerdidaComParteNoAr();
    void padroesSorteadosDeUmaVez();
    void erroNoCommit_data();
    void erroNoCommit();

private:
    TConexao* FConexao = nullptr;
};

void TstDataset::initTestCase() {
    QCOMPARE(CriaBancoTeste(Banco), QString());
    FConexao = new TConexao(QStringLiteral("tst_dataset"));
    ApontaParaTeste(*FConexao, Banco);
    FConexao->Connect();
}

void TstDataset::cleanupTestCase() {
    delete FConexao;
}

void TstDataset::init() {
    QCOMPARE(ExecutaSqlTeste(Banco, QStringLiteral("delete from cliente")), QString());
}

void TstDataset::novaLinhaTemOsPadroesDoServidor() {
    TDataset tab(*FConexao, SqlCliente);
    tab.SetParametro(QStringLiteral("codcliente"), -1);
    tab.Open();
    QVERIFY(tab.IsEmpty());
    const qint64 proximo =
        consulta(*FConexao, QStringLiteral("select last_value + 1 from cliente_codcliente_seq"))
            .toLongLong();
    tab.Insert();
    QCOMPARE(tab.Estado(), TEstadoDataset::Inserindo);
    // The key is drawn from the sequence at once, the other defaults evaluated likewise.
    QVERIFY(tab.FieldByName(QStringLiteral("codcliente")).toLongLong() >= proximo - 1);
    QVERIFY(tab.FieldByName(QStringLiteral("codcliente")).toInt() > 0);
    QCOMPARE(tab.FieldByName(QStringLiteral("datacadastro")).toDate(),
             consulta(*FConexao, QStringLiteral("select current_date")).toDate());
    QCOMPARE(tab.FieldByName(QStringLiteral("inativo")).toBool(), false);
    QVERIFY(tab.FieldByName(QStringLiteral("razaosocialnome")).isNull());
    QVERIFY(tab.FieldByName(QStringLiteral("nascimento")).isNull());
}

void TstDataset::colunasComTiposELarguras() {
    TDataset tab(*FConexao, SqlCliente);
    tab.SetParametro(QStringLiteral("codcliente"), -1);
    tab.Open();
    const QList<TColuna> colunas = tab.Colunas();
    QStringList nomes;
    for (const TColuna& c : colunas)
        nomes.append(c.Nome);
    QCOMPARE(nomes, QStringList({"codcliente", "codcidade", "razaosocialnome", "cnpjcpf", "numero",
                                 "datacadastro", "inativo", "nascimento", "codigoficha"}));
    const auto coluna = [&](const QString& nome) { return *tab.Coluna(nome); };
    QCOMPARE(coluna(QStringLiteral("razaosocialnome")).Tamanho, 65);
    QCOMPARE(coluna(QStringLiteral("razaosocialnome")).Tipo,
             QStringLiteral("character varying(65)"));
    QCOMPARE(coluna(QStringLiteral("cnpjcpf")).Tamanho, 18);
    QCOMPARE(coluna(QStringLiteral("codcliente")).Tamanho, 0);
    QCOMPARE(coluna(QStringLiteral("codcliente")).Obrigatorio, true);
    QVERIFY(coluna(QStringLiteral("codcliente")).Padrao.contains(QStringLiteral("nextval")));
    QCOMPARE(coluna(QStringLiteral("nascimento")).TipoQt.id(), int(QMetaType::QDate));
    QCOMPARE(coluna(QStringLiteral("inativo")).TipoQt.id(), int(QMetaType::Bool));

    // A computed column is listed too, with the width of its cast, outside the table.
    TDataset cidades(*FConexao, QStringLiteral("select codcidade, cast(nomecidade || ' - ' || uf as"
                                               " varchar(50)) as nomecidade from cidade"));
    cidades.Open();
    const TColuna nome = *cidades.Coluna(QStringLiteral("nomecidade"));
    QCOMPARE(nome.DaTabela, false);
    QCOMPARE(nome.Tamanho, 50);
}

void TstDataset::valoresTomamOTipoDaColuna() {
    TDataset tab(*FConexao, SqlCliente);
    tab.SetParametro(QStringLiteral("codcliente"), -1);
    tab.Open();
    tab.Insert();
    tab.SetCampo(QStringLiteral("razaosocialnome"), QString(70, QLatin1Char('x')));
    QCOMPARE(tab.AsString(QStringLiteral("razaosocialnome")).size(), 65);
    tab.SetCampo(QStringLiteral("codcidade"), QStringLiteral("12"));
    QCOMPARE(tab.FieldByName(QStringLiteral("codcidade")), QVariant(12));
    tab.SetCampo(QStringLiteral("codcidade"), QString());
    QVERIFY(tab.FieldByName(QStringLiteral("codcidade")).isNull());
    tab.SetCampo(QStringLiteral("nascimento"), QDate(1990, 5, 17));
    QCOMPARE(tab.FieldByName(QStringLiteral("nascimento")).toDate(), QDate(1990, 5, 17));
    QVERIFY_THROWS_EXCEPTION(EErro,
                             tab.SetCampo(QStringLiteral("codcidade"), QStringLiteral("doze")));
    QVERIFY_THROWS_EXCEPTION(EErro, tab.SetCampo(QStringLiteral("naoexiste"), 1));
}

void TstDataset::postSemCacheInsereNaHora() {
    TDataset tab(*FConexao, SqlCliente);
    tab.SetParametro(QStringLiteral("codcliente"), -1);
    tab.Open();
    tab.Insert();
    const int codigo = tab.FieldByName(QStringLiteral("codcliente")).toInt();
    // Quotes and SQL in a value are data; accents and symbols survive the trip.
    const QString nome = QStringLiteral("D'Ávila'); delete from cliente; -- ç€");
    tab.SetCampo(QStringLiteral("razaosocialnome"), nome);
    tab.Post();
    QCOMPARE(tab.Estado(), TEstadoDataset::Navegando);
    QVERIFY(!tab.AtualizacoesPendentes());
    const QVariantMap p{{QStringLiteral("c"), codigo}};
    QCOMPARE(consulta(*FConexao,
                      QStringLiteral("select razaosocialnome from cliente where codcliente = :c"),
                      p)
                 .toString(),
             nome);
    // Columns outside the statement took their table defaults.
    QCOMPARE(
        consulta(*FConexao,
                 QStringLiteral("select exibirnodispositivo from cliente where codcliente = :c"), p)
            .toBool(),
        true);
    QCOMPARE(tab.FieldByName(QStringLiteral("codcliente")).toInt(), codigo);
}

void TstDataset::cacheEsperaApplyUpdatesECancelDescarta() {
    TDataset tab(*FConexao, SqlCliente);
    tab.CachedUpdates = true;
    tab.SetParametro(QStringLiteral("codcliente"), -1);
    tab.Open();
    tab.Insert();
    tab.SetCampo(QStringLiteral("razaosocialnome"), QStringLiteral("Pendente"));
    tab.Post();
    QVERIFY(tab.AtualizacoesPendentes());
    QCOMPARE(tab.AsString(QStringLiteral("razaosocialnome")), QStringLiteral("Pendente"));
    QCOMPARE(consulta(*FConexao, QStringLiteral("select count(*) from cliente")).toInt(), 0);
    tab.Cancel();
    QVERIFY(!tab.AtualizacoesPendentes());
    QCOMPARE(tab.Estado(), TEstadoDataset::Navegando);
    QVERIFY(tab.IsEmpty());
    tab.ApplyUpdates();
    QCOMPARE(consulta(*FConexao, QStringLiteral("select count(*) from cliente")).toInt(), 0);

    // ApplyUpdates posts the row being edited first.
    tab.Insert();
    tab.SetCampo(QStringLiteral("razaosocialnome"), QStringLiteral("Gravado"));
    tab.ApplyUpdates();
    QVERIFY(!tab.AtualizacoesPendentes());
    QCOMPARE(consulta(*FConexao, QStringLiteral("select razaosocialnome from cliente")).toString(),
             QStringLiteral("Gravado"));
}

void TstDataset::alteracaoGravaSoOQueMudouPelaChave() {
    QCOMPARE(ExecutaSqlTeste(
                 Banco, QStringLiteral("insert into cliente (codcliente, razaosocialnome, numero)"
                                       " values (501, 'Antes', '10'), (502, 'Outro', '20')")),
             QString());
    TDataset tab(*FConexao, SqlCliente);
    tab.SetParametro(QStringLiteral("codcliente"), 501);
    tab.Open();
    // Someone else changes another column meanwhile; the update must not put it back.
    QCOMPARE(ExecutaSqlTeste(
                 Banco, QStringLiteral("update cliente set numero = '11' where codcliente = 501")),
             QString());
    tab.Edit();
    tab.SetCampo(QStringLiteral("razaosocialnome"), QStringLiteral("Depois"));
    tab.Cancel();
    QCOMPARE(tab.AsString(QStringLiteral("razaosocialnome")), QStringLiteral("Antes"));
    tab.SetCampo(QStringLiteral("razaosocialnome"), QStringLiteral("Depois")); // edits by itself
    QCOMPARE(tab.Estado(), TEstadoDataset::Editando);
    tab.Post();
    QCOMPARE(
        consulta(*FConexao, QStringLiteral("select razaosocialnome || '/' || numero from cliente"
                                           " where codcliente = 501"))
            .toString(),
        QStringLiteral("Depois/11"));
    QCOMPARE(tab.AsString(QStringLiteral("numero")), QStringLiteral("11"));
    QCOMPARE(consulta(*FConexao,
                      QStringLiteral("select razaosocialnome from cliente where codcliente = 502"))
                 .toString(),
             QStringLiteral("Outro"));
}

void TstDataset::alteracaoDeLinhaQueSumiuFalha() {
    QCOMPARE(
        ExecutaSqlTeste(Banco, QStringLiteral("insert into cliente (codcliente) values (601)")),
        QString());
    TDataset tab(*FConexao, SqlCliente);
    tab.SetParametro(QStringLiteral("codcliente"), 601);
    tab.Open();
    QCOMPARE(ExecutaSqlTeste(Banco, QStringLiteral("delete from cliente")), QString());
    tab.SetCampo(QStringLiteral("razaosocialnome"), QStringLiteral("Ninguém"));
    QVERIFY_THROWS_EXCEPTION(EErro, tab.Post());
    QCOMPARE(tab.Estado(), TEstadoDataset::Editando);
}

void TstDataset::avisosDasMudancas() {
    TDataset tab(*FConexao, SqlCliente);
    tab.SetParametro(QStringLiteral("codcliente"), -1);
    QStringList avisos;
    auto token = tab.Observa([&](const QString& coluna) {
        avisos.append(coluna.isEmpty() ? QStringLiteral("*") : coluna);
    });
    tab.Open();
    tab.Insert();
    tab.SetCampo(QStringLiteral("RazaoSocialNome"), QStringLiteral("x"));
    tab.Cancel();
    QCOMPARE(avisos, QStringList({"*", "*", "razaosocialnome", "*"}));
    token.reset();
    tab.Close();
    QCOMPARE(avisos.size(), 4);
}

// The driver streams a forward-only result: an error that arrives while rows are fetched must
// be raised, never taken for the end of the rows.
void TstDataset::erroDuranteALeituraLevanta_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("parametros");
    QTest::newRow("sem valores ligados")
        << QStringLiteral("select g, 1/(g-3) from generate_series(1,5) g") << QVariantMap();
    QTest::newRow("com valores ligados")
        << QStringLiteral("select g, 1/(g-:tres) from generate_series(1,:cinco) g")
        << QVariantMap{{QStringLiteral("tres"), 3}, {QStringLiteral("cinco"), 5}};
}

void TstDataset::erroDuranteALeituraLevanta() {
    QFETCH(QString, sql);
    QFETCH(QVariantMap, parametros);
    TDataset q(*FConexao, sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.SetParametro(it.key(), it.value());
    QList<int> lidas;
    QString erro;
    try {
        for (q.Open(); !q.Eof(); q.Next())
            lidas.append(q.FieldByName(QStringLiteral("g")).toInt());
    } catch (const EErro& e) {
        erro = e.Mensagem();
    }
    QVERIFY2(erro.contains(QStringLiteral("division by zero")), qPrintable(erro));
    // Whatever the driver delivered before the failing row, never the rows after it.
    QVERIFY(lidas.size() <= 2);
    // The connection is still usable afterwards.
    QCOMPARE(consulta(*FConexao, QStringLiteral("select 42")).toInt(), 42);
}

// A column's width counts characters (code points), as the server does: a character outside
// the basic plane is one character, and a cut never splits it.
void TstDataset::textoCortadoEmCaracteres_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    const QString emoji = QStringLiteral("\U0001F600"); // two UTF-16 units, one character
    const QString nota = QStringLiteral("\U0001D11E");
    QTest::newRow("18 emojis cabem") << emoji.repeated(18) << emoji.repeated(18);
    QTest::newRow("20 emojis: 18") << emoji.repeated(20) << emoji.repeated(18);
    QTest::newRow("corte no meio do par")
        << QStringLiteral("12345678901234567") + nota + QStringLiteral("x")
        << QStringLiteral("12345678901234567") + nota;
    QTest::newRow("acentos") << QStringLiteral("ÁÉÍÓÚáéíóúçÇãõâêôàü!")
                             << QStringLiteral("ÁÉÍÓÚáéíóúçÇãõâêôà");
    // Text in the database cannot hold NUL: the character goes, the rest stays (and counts).
    const QString nul(1, QChar());
    QTest::newRow("NUL") << nul + QStringLiteral("12") + nul + nul + QStringLiteral(" 34") + nul
                         << QStringLiteral("12 34");
    QTest::newRow("NUL não conta na largura")
        << QStringLiteral("123456789") + nul + QStringLiteral("012345678") + nul +
               QStringLiteral("9x")
        << QStringLiteral("123456789012345678");
}

void TstDataset::textoCortadoEmCaracteres() {
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    TDataset tab(*FConexao, SqlCliente);
    tab.SetParametro(QStringLiteral("codcliente"), -1);
    tab.Open();
    tab.Insert();
    tab.SetCampo(QStringLiteral("cnpjcpf"), texto); // character varying(18)
    QCOMPARE(tab.AsString(QStringLiteral("cnpjcpf")), esperado);
    tab.Post();
    const QVariantMap p{{QStringLiteral("c"), tab.FieldByName(QStringLiteral("codcliente"))}};
    QCOMPARE(
        consulta(*FConexao, QStringLiteral("select cnpjcpf from cliente where codcliente = :c"), p)
            .toString(),
        esperado);

    // The same text bound to a statement sent with a remessa (the import pass's way), and to a
    // statement of the driver's.
    TRemessa remessa(*FConexao);
    const int lido = remessa.Adiciona(QStringLiteral("select cast(:t as varchar)"),
                                      {{QStringLiteral("t"), texto}});
    QCOMPARE(remessa.Executa().value(lido),
             (QList<QVariantList>{{QString(texto).remove(QChar())}}));
    QCOMPARE(consulta(*FConexao, QStringLiteral("select cast(:t as varchar)"),
                      {{QStringLiteral("t"), texto}})
                 .toString(),
             QString(texto).remove(QChar()));
}

// A dead link must fail within about a minute: the socket the connection really uses carries
// TCP keepalives and a limit on unacknowledged data.
void TstDataset::conexaoComKeepalives_data() {
    QTest::addColumn<int>("nivel");
    QTest::addColumn<int>("opcao");
    QTest::addColumn<int>("valor");
    QTest::newRow("SO_KEEPALIVE") << int(SOL_SOCKET) << int(SO_KEEPALIVE) << 1;
    // On Windows libpq sets the times through WSAIoctl, which cannot be read back, and there
    // is no limit on unacknowledged data.
#ifndef Q_OS_WIN
    QTest::newRow("TCP_KEEPIDLE") << int(IPPROTO_TCP) << int(TCP_KEEPIDLE) << 20;
    QTest::newRow("TCP_KEEPINTVL") << int(IPPROTO_TCP) << int(TCP_KEEPINTVL) << 10;
    QTest::newRow("TCP_KEEPCNT") << int(IPPROTO_TCP) << int(TCP_KEEPCNT) << 4;
    QTest::newRow("TCP_USER_TIMEOUT") << int(IPPROTO_TCP) << int(TCP_USER_TIMEOUT) << 60000;
#endif
}

void TstDataset::conexaoComKeepalives() {
    QFETCH(int, nivel);
    QFETCH(int, opcao);
    QFETCH(int, valor);
    const QVariant handle = FConexao->Banco().driver()->handle();
    QCOMPARE(QByteArray(handle.typeName()), QByteArray("pg_conn*"));
    PGconn* pg = *static_cast<PGconn* const*>(handle.constData());
    const int socket = PQsocket(pg);
    QVERIFY(socket >= 0);
    int lido = 0; // Windows may fill only the first byte of a BOOL option
    socklen_t tamanho = sizeof(lido);
    QCOMPARE(getsockopt(socket, nivel, opcao, reinterpret_cast<char*>(&lido), &tamanho), 0);
    QCOMPARE(lido, valor);
}

// Parts of one remessa run one after another, each as a transaction of its own: a failing
// statement rolls its own part back and skips the rest of that part, the next parts still
// commit, and the connection is free for the next statement. A part dropped before sending
// never runs.
void TstDataset::remessaEmPartes() {
    const QString insere =
        QStringLiteral("insert into cliente (razaosocialnome) values (:nome) returning "
                       "razaosocialnome");
    TRemessa remessa(*FConexao);
    remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("A")}});
    remessa.FechaParte();
    remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("B")}});
    const int falha = remessa.Adiciona(QStringLiteral("select cast(:texto as integer)"),
                                       {{QStringLiteral("texto"), QStringLiteral("não é número")}});
    remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("C")}});
    remessa.FechaParte();
    remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("descartado")}});
    remessa.DescartaParte();
    remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("D")}});
    const int contagem = remessa.Adiciona(QStringLiteral("select count(*) from cliente"));

    const TRemessa::TResultado r = remessa.ExecutaPartes();
    QCOMPARE(r.Falhas, (QList<int>{-1, falha, -1}));
    QCOMPARE(r.Erros.size(), 3);
    QVERIFY(r.Erros[0].isEmpty() && r.Erros[2].isEmpty());
    QVERIFY2(r.Erros[1].contains(QStringLiteral("não é número")), qPrintable(r.Erros[1]));
    QCOMPARE(r.Respostas.size(), 6);
    QCOMPARE(r.Respostas[0], (QList<QVariantList>{{QStringLiteral("A")}}));
    QCOMPARE(r.Respostas[1], (QList<QVariantList>{{QStringLiteral("B")}}));
    QVERIFY(r.Respostas[falha].isEmpty() && r.Respostas[falha + 1].isEmpty());
    QCOMPARE(r.Respostas[4], (QList<QVariantList>{{QStringLiteral("D")}}));
    QCOMPARE(r.Respostas[contagem], (QList<QVariantList>{{QStringLiteral("2")}}));
    QCOMPARE(consulta(*FConexao, QStringLiteral("select string_agg(razaosocialnome, ',' order by"
                                                " razaosocialnome) from cliente"))
                 .toString(),
             QStringLiteral("A,D"));

    // A remessa of one part raises its error, as a single statement would.
    remessa.Adiciona(QStringLiteral("select cast('x' as integer)"));
    QVERIFY_THROWS_EXCEPTION(EErro, remessa.Executa());
    QCOMPARE(consulta(*FConexao, QStringLiteral("select count(*) from cliente")).toInt(), 2);

    // A part that went out is run by the server even when its answers are never read (an
    // error on the way): they are dropped, and the connection serves the next statement.
    {
        TRemessa abandonada(*FConexao);
        abandonada.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("E")}});
        abandonada.FechaParte();
        abandonada.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("nunca")}});
    }
    QCOMPARE(consulta(*FConexao, QStringLiteral("select string_agg(razaosocialnome, ',' order by"
                                                " razaosocialnome) from cliente"))
                 .toString(),
             QStringLiteral("A,D,E"));
}

// libpq refuses a statement of more than 65,535 values before anything of it goes out, in the
// middle of a part whose first statements are out already. The part is dropped whole (none of
// its statements is committed), with libpq's reason; the parts around it run, and the
// connection serves the next statement.
void TstDataset::parteRecusadaNoEnvio() {
    const QString insere = QStringLiteral("insert into cliente (razaosocialnome) values (:nome)");
    QStringList marcadores;
    QVariantList valores;
    for (int i = 1; i <= 70000; ++i) {
        marcadores << QLatin1Char('$') + QString::number(i);
        valores << i;
    }
    TRemessa remessa(*FConexao);
    remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("A")}});
    remessa.FechaParte();
    remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("B")}});
    const int grande = remessa.AdicionaPosicional(
        QStringLiteral("select greatest(%1)").arg(marcadores.join(QLatin1Char(','))), valores);
    remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("B2")}});
    remessa.FechaParte();
    remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("C")}});

    const TRemessa::TResultado r = remessa.ExecutaPartes();
    QCOMPARE(r.Falhas, (QList<int>{-1, grande, -1}));
    QVERIFY2(r.Erros[1].contains(QStringLiteral("65535")), qPrintable(r.Erros[1]));
    QCOMPARE(r.Respostas.size(), 5);
    QCOMPARE(consulta(*FConexao, QStringLiteral("select string_agg(razaosocialnome, ',' order by"
                                                " razaosocialnome) from cliente"))
                 .toString(),
             QStringLiteral("A,C"));

    // Alone, the same refusal is raised as the statement's error.
    remessa.AdicionaPosicional(
        QStringLiteral("select greatest(%1)").arg(marcadores.join(QLatin1Char(','))), valores);
    QVERIFY_THROWS_EXCEPTION(EErro, remessa.Executa());
    QCOMPARE(consulta(*FConexao, QStringLiteral("select 42")).toInt(), 42);
}

// The server ends the session while parts are out (a restart, an administrator): the parts
// added after it cannot run. Whether the answers are read (the error is raised) or the
// remessa is dropped unread (as when an error is on its way), nothing waits for answers that
// will never come and nothing aborts the program; the connection is made again afterwards.
void TstDataset::conexaoPerdidaComParteNoAr_data() {
    QTest::addColumn<bool>("lida");
    QTest::newRow("respostas lidas") << true;
    QTest::newRow("remessa abandonada") << false;
}

void TstDataset::conexaoPerdidaComParteNoAr() {
    QFETCH(bool, lida);
    const int pid = consulta(*FConexao, QStringLiteral("select pg_backend_pid()")).toInt();
    QVERIFY(pid > 0);
    const QString insere = QStringLiteral("insert into cliente (razaosocialnome) values (:nome)");
    QString erro;
    try {
        TRemessa remessa(*FConexao);
        remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("antes")}});
        remessa.FechaParte();
        // The first part committed; then the session ends under the open pipeline.
        QTRY_COMPARE_WITH_TIMEOUT(
            ConsultaTeste(Banco, QStringLiteral("select count(*) from cliente")).toInt(), 1, 60000);
        QCOMPARE(ConsultaTeste(Banco, QStringLiteral("select pg_terminate_backend(%1)").arg(pid))
                     .toBool(),
                 true);
        QTRY_COMPARE_WITH_TIMEOUT(
            ConsultaTeste(Banco, QStringLiteral("select count(*) from pg_stat_activity where pid"
                                                " = %1")
                                     .arg(pid))
                .toInt(),
            0, 60000);
        // Enough parts for the writes to meet the closed socket.
        for (int i = 0; i < 5; ++i) {
            remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("depois")}});
            remessa.FechaParte();
        }
        if (lida)
            remessa.ExecutaPartes();
    } catch (const EErro& e) {
        erro = e.Mensagem();
    }
    QCOMPARE(erro.isEmpty(), !lida);
    FConexao->ReconectaSePerdida();
    QCOMPARE(consulta(*FConexao, QStringLiteral("select string_agg(razaosocialnome, ',') from"
                                                " cliente"))
                 .toString(),
             QStringLiteral("antes"));
}

// A column's default drawn many times in one statement: consecutive keys of its sequence,
// which the rows written later take as they are.
void TstDataset::padroesSorteadosDeUmaVez() {
    TDataset tab(*FConexao, SqlCliente);
    tab.SetParametro(QStringLiteral("codcliente"), -1);
    tab.Open();
    const QVariantList chaves = tab.Padroes(QStringLiteral("codcliente"), 5);
    QCOMPARE(chaves.size(), 5);
    for (int i = 1; i < chaves.size(); ++i)
        QCOMPARE(chaves[i].toInt(), chaves[0].toInt() + i);
    QVERIFY(consulta(*FConexao, QStringLiteral("select last_value from cliente_codcliente_seq"))
                .toInt() == chaves.last().toInt());
    QVERIFY_THROWS_EXCEPTION(EErro, tab.Padroes(QStringLiteral("razaosocialnome"), 1));
}

QTEST_GUILESS_MAIN(TstDataset)
#include "tst_dataset.moc"

// The commit can fail after every statement went well (a deferred constraint, a serialization
// failure, a full disk): the database then kept nothing, so the write must not look done.
// A deferred constraint trigger refuses the client named "recusado no commit" only when the
// transaction commits. forma: how the rows are written; the row "B" is the refused one.
void TstDataset::erroNoCommit_data() {
    QTest::addColumn<QString>("forma");
    QTest::newRow("parte de uma remessa") << "partes";
    QTest::newRow("remessa de uma parte") << "remessa";
    QTest::newRow("linha gravada (Post)") << "post";
    QTest::newRow("linhas em cache (ApplyUpdates)") << "cache";
    QTest::newRow("lote num comando") << "lote";
    QTest::newRow("lote em vários comandos") << "lote grande";
}

void TstDataset::erroNoCommit() {
    QFETCH(QString, forma);
    QCOMPARE(ExecutaSqlTeste(
                 Banco, QStringLiteral(
                            "create or replace function recusa_no_commit() returns trigger"
                            " language plpgsql as $$ begin if new.razaosocialnome = 'recusado no"
                            " commit' then raise exception 'cliente recusado no commit'; end if;"
                            " return null; end $$;"
                            " create constraint trigger recusa_no_commit after insert on cliente"
                            " deferrable initially deferred for each row execute function"
                            " recusa_no_commit()")),
             QString());
    struct TRemove {
        ~TRemove() {
            ExecutaSqlTeste(Banco, QStringLiteral("drop trigger recusa_no_commit on cliente"));
        }
    } remove;
    const QString recusado = QStringLiteral("recusado no commit");
    const QString insere = QStringLiteral("insert into cliente (razaosocialnome) values (:nome)");
    auto nomes = [this] {
        return consulta(*FConexao, QStringLiteral("select coalesce(string_agg(razaosocialnome,"
                                                  " ',' order by razaosocialnome), '') from"
                                                  " cliente"))
            .toString();
    };

    if (forma == QLatin1String("partes")) {
        TRemessa remessa(*FConexao);
        remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("A")}});
        remessa.FechaParte();
        remessa.Adiciona(insere, {{QStringLiteral("nome"), recusado}});
        remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("B2")}});
        remessa.FechaParte();
        remessa.Adiciona(insere, {{QStringLiteral("nome"), QStringLiteral("C")}});
        const TRemessa::TResultado r = remessa.ExecutaPartes();
        QCOMPARE(r.Falhas.size(), 3);
        QCOMPARE(r.Falhas[0], -1);
        QVERIFY2(r.Falhas[1] >= 0, "a parte desfeita no commit parece gravada");
        QVERIFY2(r.Erros[1].contains(QStringLiteral("cliente recusado no commit")),
                 qPrintable(r.Erros[1]));
        QCOMPARE(r.Falhas[2], -1);
        QCOMPARE(r.Respostas.size(), 4);
        QCOMPARE(nomes(), QStringLiteral("A,C"));
    } else if (forma == QLatin1String("remessa")) {
        TRemessa remessa(*FConexao);
        remessa.Adiciona(insere, {{QStringLiteral("nome"), recusado}});
        QVERIFY_THROWS_EXCEPTION(EErro, remessa.Executa());
        QCOMPARE(nomes(), QString());
    } else {
        TDataset tab(*FConexao, SqlCliente);
        tab.SetParametro(QStringLiteral("codcliente"), -1);
        tab.CachedUpdates = forma == QLatin1String("cache");
        tab.InsercaoEmLote = forma.startsWith(QLatin1String("lote"));
        tab.Open();
        // A batch too large for one statement goes in several, all or nothing.
        const int linhas = forma == QLatin1String("lote grande") ? 66000 : 1;
        for (int i = 0; i < linhas; ++i) {
            tab.Insert();
            tab.SetCampo(QStringLiteral("razaosocialnome"),
                         i == linhas - 1 ? recusado : QStringLiteral("lote %1").arg(i));
        }
        if (forma == QLatin1String("post"))
            QVERIFY_THROWS_EXCEPTION(EErro, tab.Post());
        else
            QVERIFY_THROWS_EXCEPTION(EErro, tab.ApplyUpdates());
        QCOMPARE(ConsultaTeste(Banco, QStringLiteral("select count(*) from cliente")).toInt(), 0);
    }
    // The connection serves the next statement.
    QCOMPARE(consulta(*FConexao, QStringLiteral("select 42")).toInt(), 42);
}
