#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class TConexao;

// The throwaway PostgreSQL cluster that scripts/test starts, described by the VARELO_PG*
// variables. Each test program builds its own database from db/backoffice.sql.
struct TServidorTeste {
    QString Host;
    int Porta = 0;
    QString Usuario;
    QString Senha;

    static TServidorTeste DoAmbiente(); // QSKIP-free: fails the test when unset
    bool Disponivel() const { return Porta > 0; }
};

// Adds the connection `conexao` to the database `banco` of the test server and opens it; on
// failure the connection is returned closed, with the reason in lastError(). The caller removes
// it (QSqlDatabase::removeDatabase) when done.
QSqlDatabase AbreConexaoTeste(const QString& conexao, const QString& banco);

// Points one of the programs' connections at the database `banco` of the test server; the
// caller connects it.
void ApontaParaTeste(TConexao& conexao, const QString& banco);

// Drops and creates the database `nome` and loads db/backoffice.sql (and, when given, more
// scripts of db/ such as demo.sql) into it. Returns an empty text on success, the error otherwise.
QString CriaBancoTeste(const QString& nome, const QStringList& scriptsExtras = {});

// Runs SQL text (several statements allowed) on the database `nome`; empty text on success.
QString ExecutaSqlTeste(const QString& nome, const QString& sql);

// The first column of the first row of a query on the database `nome` (invalid on error).
QVariant ConsultaTeste(const QString& nome, const QString& sql);

// Writes an arquivo.ini in `pasta` that points at the test server and the database `nome`;
// with `senha` in place of the server's password when it is not null, and `extra` (more
// sections, CR LF line ends) at the end.
void EscreveArquivoIni(const QString& pasta, const QString& nome, const QString& senha = {},
                       const QString& extra = {});

// Sets a program up in `pasta` as a test runs it in this process: its executable's path there
// (so its arquivo.ini and log are there), the database `banco` built with the demo business,
// and an arquivo.ini pointing at it. Empty text on success, the error otherwise.
QString PreparaProgramaTeste(const QString& pasta, const QString& executavel, const QString& banco);
