#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <QTimeZone>

// A PostgreSQL connection of the programs (the data modules' ZConnection1 and the connection
// module's DBPostgres). Never prompts for anything; the values come from arquivo.ini. Text
// travels as UTF-8 so every character survives the trip.
//
// A connection belongs to the thread that made it (Qt SQL allows no other): its name gets a
// number of its own, so that two workers' modules never share one, and a destruction on
// another thread is reported as a critical message, naming both threads.
class TConexao {
public:
    explicit TConexao(const QString& nomeConexao, QString nomeAplicacao = QString());
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    QString Server;
    int Port = 5432;
    QString Database;
    QString User;
    QString Password;
    // How the link is encrypted: libpq's sslmode ("disable", "prefer", "require",
    // "verify-full"...; empty: libpq's default) and, for the modes that check the server's
    // certificate, the file of the authorities that sign it.
    QString ModoSsl;
    QString CertificadoSsl;

    // Opens the connection with the values above; throws EErro with the server's text.
    void Connect();
    void Disconnect();
    // A session the server ended (a restart, an administrator) leaves the driver believing it
    // is open: asks the server and connects again when it does not answer; throws EErro with
    // the server's text when that fails too.
    void ReconectaSePerdida();
    bool Connected() const;
    QSqlDatabase Banco() const;
    const QString& NomeConexao() const { return FNome; }
    // The thread that made the connection, the only one that may use it.
    QThread* Linha() const { return FLinha; }
    // The session's time zone as the server named it at Connect (the programs never change
    // it): the zone a timestamptz is shown in.
    QTimeZone FusoHorario() const { return FFuso; }

private:
    QString FNome;
    QString FAplicacao;
    QThread* FLinha;
    QString FNomeLinha;
    QTimeZone FFuso = QTimeZone::utc();
};
