#pragma once

#include "dto/Erro.h"

#include <functional>
#include <QByteArray>
#include <QString>

struct TConfiguracaoIni;

// The answer of one exchange: HTTP status and body text, unparsed.
struct TRespostaHttp {
    int StatusCode = 0;
    QString Corpo;
};

// A call given up because the program is ending (see TClienteHttp::DefineInterrupcao).
class EInterrompido : public EErro {
public:
    using EErro::EErro;
};

// Blocking HTTP client of the cloud service (libcurl easy interface), one request per call.
// Connections (and TLS sessions) are kept for the whole process and shared by every client
// object: calls that follow each other within a few seconds go over one connection, from any
// thread, and a connection is never used by two calls at once. One that the server closed is
// replaced before the request goes out; one that dies after it went out fails the call like
// any transport failure, and nothing is sent again here. Only TLS 1.2 or newer, certificates always
// verified against the system's authorities plus, when given, a PEM file of more. A dead server
// cannot hold a call for ever: connecting gives up after 10 s, a transfer that moves no byte for 60
// s is abandoned, and no call lasts more than 10 minutes in all. An answer larger than 256 MiB is
// abandoned too. A transport failure, or one of these limits, raises EErro with the address and the
// reason.
//
// The total limit only has to stop a server that trickles bytes for ever: the largest request
// (500 products with their pictures, some 25 MB) needs about 200 s on a 1 Mbit/s uplink, and
// a limit it could reach would fail that table on every run. The size limit bounds the memory
// a misbehaving server can take; a real answer (the list of waiting orders is the largest) is
// far below it, and one refused would stop every import pass.
class TClienteHttp {
public:
    // `urlBase` is the service's address without "/api/ordix" (http or https).
    explicit TClienteHttp(QString urlBase, QString certificado = {});
    // From arquivo.ini's [api] url and certificado.
    static TClienteHttp DaConfiguracao(const TConfiguracaoIni& config);

    // POST to base + "/api/ordix" + caminho with "Accept: application/json"; "Authorization"
    // carries `token` unchanged unless it is blank, and `corpoJson` goes as the body with
    // "Content-Type: application/json" unless it is blank. Any status is returned as it came.
    TRespostaHttp Post(const QString& caminho, const QString& token,
                       const QString& corpoJson) const;

    QString UrlBase() const { return FUrlBase; }
    QString Certificado() const { return FCertificado; }

    // Limits in whole seconds; the defaults are 10 and 60. Tests shorten them.
    void DefineLimites(int segundosConexao, int segundosParado);
    // The whole call, in seconds (default 600), and the answer's body, in bytes (256 MiB).
    void DefineLimiteTotal(int segundos) { FSegundosTotal = segundos; }
    void DefineTamanhoMaximoResposta(qint64 bytes) { FTamanhoMaximo = bytes; }
    // Asked before a call and about once a second while it waits (from the calling thread):
    // true gives the call up, raising EInterrompido, whether or not the request went out.
    // Only for calls that are safe to make again (the service must not mind a second one).
    void DefineInterrupcao(std::function<bool()> interrompe) {
        FInterrompe = std::move(interrompe);
    }

private:
    QString FUrlBase;
    QString FCertificado;
    int FSegundosConexao = 10;
    int FSegundosParado = 60;
    int FSegundosTotal = 600;
    qint64 FTamanhoMaximo = qint64(256) * 1024 * 1024;
    std::function<bool()> FInterrompe;
};
