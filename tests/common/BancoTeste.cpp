/*
 * Builds and queries throwaway PostgreSQL databases on the test server described by the VARELO_PG*
 * variables, and prepares a program's folder to use them. Every helper reads the server's settings
 * afresh through TServidorTeste::DoAmbiente. All SQL goes through executa, which opens a
 * connection of its own under a unique name, runs the text, then closes and removes the
 * connection. CriaBancoTeste first drops and recreates the database through the "postgres"
 * database, then loads the scripts into the new one. PreparaProgramaTeste chains these steps with
 * writing the program's arquivo.ini.
 */
#include "tests/common/BancoTeste.h"

#include "shared/Caminhos.h"
#include "shared/Conexao.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

namespace {
QString textoErro(const QSqlError& e) {
    return e.text();
}

// Runs `sql` on database `banco` through a connection of its own.
QString executa(const QString& banco, const QString& sql, QVariant* primeiro = nullptr) {
    // A new UUID in each name keeps repeated calls from reusing a name in Qt's process-wide
    // connection list, where a second addDatabase under the same name would replace the first.
    const QString nome = QStringLiteral("teste-") + QUuid::createUuid().toString();
    QString erro;
    {
        QSqlDatabase db = AbreConexaoTeste(nome, banco);
        if (!db.isOpen()) {
            erro = textoErro(db.lastError());
        } else {
            QSqlQuery q(db);
            // Only the first column of the first row is read, and only when `primeiro` is given; a
            // query with no rows leaves it untouched.
            if (!q.exec(sql))
                erro = textoErro(q.lastError());
            else if (primeiro && q.next())
                *primeiro = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return erro;
}
} // namespace

TServidorTeste TServidorTeste::DoAmbiente() {
    TServidorTeste s;
    s.Host = qEnvironmentVariable("VARELO_PGHOST", QStringLiteral("127.0.0.1"));
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, which makes
    // Disponivel() false.
    s.Porta = qEnvironmentVariableIntValue("VARELO_PGPORT");
    s.Usuario = qEnvironmentVariable("VARELO_PGUSER", QStringLiteral("postgres"));
    s.Senha = qEnvironmentVariable("VARELO_PGPASSWORD");
    return s;
}

QSqlDatabase AbreConexaoTeste(const QString& conexao, const QString& banco) {
    const TServidorTeste s = TServidorTeste::DoAmbiente();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conexao);
    db.setHostName(s.Host);
    db.setPort(s.Porta);
    db.setUserName(s.Usuario);
    db.setPassword(s.Senha);
    db.setDatabaseName(banco);
    // The result of open() is not checked here; callers see a failure through isOpen() and
    // lastError().
    db.open();
    return db;
}

void ApontaParaTeste(TConexao& conexao, const QString& banco) {
    const TServidorTeste s = TServidorTeste::DoAmbiente();
    conexao.Server = s.Host;
    conexao.Port = s.Porta;
    conexao.User = s.Usuario;
    conexao.Password = s.Senha;
    conexao.Database = banco;
}

QString CriaBancoTeste(const QString& nome, const QStringList& scriptsExtras) {
    if (!TServidorTeste::DoAmbiente().Disponivel())
        return QStringLiteral("VARELO_PGPORT não definido: rode os testes com scripts/test");
    QString erro = executa(QStringLiteral("postgres"),
                           QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(nome));
    if (erro.isEmpty())
        erro = executa(
            QStringLiteral("postgres"),
            QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(nome));
    // backoffice.sql always goes in first, followed by the extra scripts in the order given; for
    // example {"demo.sql"} loads backoffice.sql and then demo.sql.
    QStringList scripts{QStringLiteral("backoffice.sql")};
    scripts += scriptsExtras;
    for (const QString& script : scripts) {
        // The first error stops the loading. A script that cannot be opened returns at once with
        // its path.
        if (!erro.isEmpty())
            break;
        QFile f(QStringLiteral(VARELO_SOURCE_DIR "/db/") + script);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("não abriu ") + f.fileName();
        // Each file runs as one SQL text on the new database, so its statements run in the file's
        // own order.
        erro = executa(nome, QString::fromUtf8(f.readAll()));
    }
    return erro;
}

QVariant ConsultaTeste(const QString& nome, const QString& sql) {
    QVariant valor;
    // The error text is dropped; on any failure `valor` stays an invalid QVariant.
    executa(nome, sql, &valor);
    return valor;
}

QString ExecutaSqlTeste(const QString& nome, const QString& sql) {
    return executa(nome, sql);
}

void EscreveArquivoIni(const QString& pasta, const QString& nome, const QString& senha,
                       const QString& extra) {
    const TServidorTeste s = TServidorTeste::DoAmbiente();
    QFile f(pasta + QStringLiteral("/arquivo.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The file uses CR LF line ends, and `extra` is appended as it stands, so its own sections
    // must use CR LF as well.
    f.write(QStringLiteral("[bd]\r\nhost=%1\r\nnome=%2\r\n[dadosbanco]\r\nlogin=%3\r\nsenha=%4\r\n"
                           "porta=%5\r\n")
                .arg(s.Host, nome, s.Usuario, senha.isNull() ? s.Senha : senha)
                .arg(s.Porta)
                .toUtf8() +
            extra.toUtf8());
}

QString PreparaProgramaTeste(const QString& pasta, const QString& executavel,
                             const QString& banco) {
    // The executable's path is set before anything else, so the program finds its arquivo.ini and
    // log in `pasta`.
    DefineCaminhoExecutavel(pasta + QLatin1Char('/') + executavel);
    const QString erro = CriaBancoTeste(banco, {QStringLiteral("demo.sql")});
    if (erro.isEmpty())
        EscreveArquivoIni(pasta, banco);
    return erro;
}
