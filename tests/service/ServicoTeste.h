#pragma once

#include "shared/ClienteHttp.h"

#include <memory>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class QProcess;

// The reference service (build/bin/servidor-nuvem) run by a test: its own process on a free
// port of 127.0.0.1, over HTTP or HTTPS (a throwaway CA made once per test program), with a
// database of its own on the test cluster (VARELO_PG*). Stopped when destroyed.
class TServicoTeste {
public:
    // `banco` empty: a name made from the program's name and process id.
    explicit TServicoTeste(bool https = false, QString banco = {});
    ~TServicoTeste();
    TServicoTeste(const TServicoTeste&) = delete;
    TServicoTeste& operator=(const TServicoTeste&) = delete;

    // Options of servidor-nuvem added to the ones Inicia gives (such as "--falhas-aleatorias").
    void DefineArgumentos(QStringList argumentos) { FArgumentos = std::move(argumentos); }
    // Starts the process and waits until it answers; the error text otherwise.
    QString Inicia();
    void Para();
    bool Rodando() const;

    QString Url() const { return FUrl; } // without "/api/ordix"
    QString Ca() const;                  // the CA file to trust over HTTPS, empty over HTTP
    QString Banco() const { return FBanco; }
    qint64 Pid() const; // of the running process, 0 when none
    TClienteHttp Cliente() const { return TClienteHttp(FUrl, Ca()); }

    // The admin interface under /dev/ ("GET", "POST" or "DELETE"), with extra header lines
    // ("Origin: ...", "Host: ..." in place of curl's own, "Host:" to send none). When no answer
    // came, status 0 and curl's error as the body.
    TRespostaHttp Admin(const char* metodo, const QString& caminho, const QByteArray& corpo = {},
                        const QByteArrayList& cabecalhos = {}) const;
    QJsonDocument AdminJson(const QString& caminho) const;
    // Scripts a fault: {"caminho":..., "tipo":..., "vezes":..., "status":..., ...}.
    void ProgramaFalha(const QJsonObject& falha) const;
    // The requests received after number `desde`, of one endpoint when `caminho` is given.
    QJsonArray Requisicoes(qint64 desde = 0, const QString& caminho = {}) const;
    // Removes every tenant's data, the faults and the request log.
    void Limpa() const;
    // Queues orders (TPedido JSON, or an array of them) for `emitente`; the service's answer.
    QJsonObject EnfileiraPedidos(const QString& emitente, const QByteArray& json) const;

    // The folder with ca.pem, servidor.pem and servidor.key, made once per process.
    static QString PastaCertificados();

private:
    bool FHttps;
    QString FBanco;
    QString FUrl;
    QStringList FArgumentos;
    std::unique_ptr<QProcess> FProcesso;
    qint64 FPidRemoto = 0; // on Windows: the service's Linux process, started by the launcher
};

// The same service over HTTP and over HTTPS, for test programs that run every test on both:
// initTestCase_data calls Colunas, and Atual gives the service of the row being run.
class TServicosHttpEHttps {
public:
    static void Colunas();
    QString Inicia();
    void Limpa() const;
    const TServicoTeste& Atual() const;

    TServicoTeste Http{false};
    TServicoTeste Https{true};
};

// A header of a request from the service's log (TServicoTeste::Requisicoes), by name whatever
// its case; `existe` says whether the request had it at all.
QString CabecalhoRegistrado(const QJsonObject& requisicao, const QString& nome,
                            bool* existe = nullptr);
