#pragma once

#include <optional>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class TConexao;
struct pg_conn;

// Statements sent to the server together and run there one after another, each with its
// values bound: one round trip for them all, where one by one each would wait for the one
// before. The server runs them inside the transaction in progress, or, without one, as one
// transaction of their own.
class TRemessa {
public:
    explicit TRemessa(TConexao& conexao);
    ~TRemessa();
    TRemessa(const TRemessa&) = delete;
    TRemessa& operator=(const TRemessa&) = delete;
    // Adds a statement with ":name" placeholders (outside quoted text); its position.
    int Adiciona(const QString& sql, const QVariantMap& parametros = {});
    // Adds a statement written with the server's own placeholders ("$1", "$2", ...) and their
    // values in that order; its position.
    int AdicionaPosicional(const QString& sql, const QVariantList& valores);
    bool Vazia() const { return FComandos.isEmpty(); }
    // Sends them all and waits for every answer; the rows of each statement (values as the
    // server writes them, null as a null QVariant). The first statement that fails raises
    // EErro with the database's text, and none after it is run; the remessa is empty again
    // either way.
    QList<QList<QVariantList>> Executa();

    // Closes a part, the statements added since the last part, and sends it: the server runs
    // it while the next part is put together. Outside a transaction each part runs as one
    // transaction of its own, and a part that fails is rolled back alone: the next parts
    // still run. A statement libpq refuses to send (more values than the protocol carries)
    // fails its part the same way, none of the part being kept. Never raises: a connection
    // that fails on the way is raised by ExecutaPartes. Once a part is out, nothing else may
    // use the connection until the answers are read (ExecutaPartes, or the destructor, which
    // drops them).
    void FechaParte();
    // Drops the statements added since the last part was closed.
    void DescartaParte();
    struct TResultado {
        // The rows of each statement by position; none for a statement that did not run.
        QList<QList<QVariantList>> Respostas;
        // By part: the statement that failed (-1 when the part was committed; the position
        // after its last statement when the commit itself failed) and its error.
        QList<int> Falhas;
        QStringList Erros;
    };
    // Sends every part (statements added after the last FechaParte make one more) and waits
    // for every answer. Raises EErro only when the answers stop coming (the connection
    // failed); the remessa is empty again either way. Whatever failed, the connection is
    // left free for the next statement, or closed when the server can no longer answer
    // (made again by TConexao::ReconectaSePerdida).
    TResultado ExecutaPartes();

private:
    struct TComando {
        QString Sql;
        QList<QByteArray> Valores;
        QList<bool> Nulos;
    };
    // A statement of a part that libpq would not send, and its reason.
    struct TRecusa {
        int Comando = 0;
        QString Erro;
    };
    void perdeConexao(const QString& erro);
    void encerraPipeline(pg_conn* c) noexcept;

    TConexao& FConexao;
    QList<TComando> FComandos;
    QList<int> FPartes;           // where each closed part ends
    QHash<int, TRecusa> FRecusas; // by part
    // The connection failed while parts went out: nothing more is sent.
    std::optional<QString> FPerdida;
    bool FEmPipeline = false;
    qsizetype FEnviados = 0; // statements sent
    int FPartesEnviadas = 0; // parts sent with their Sync
};

// Whether a transaction is open on the connection (an explicit one, or one that failed and
// waits for its rollback).
bool EmTransacao(TConexao& conexao);
