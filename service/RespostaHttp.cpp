/*
 * Helpers for the server's routes: they write a status and body as an httplib JSON answer, turn
 * httplib's UTF-8 strings into QString, build JSON fragments by hand, and read a POST body chunk
 * by chunk under TamanhoMaximoCorpo. When LeCorpo returns false it has already answered the
 * refusal.
 */
#include "service/RespostaHttp.h"

#include <httplib.h>

void Responde(httplib::Response& res, const TResposta& r) {
    res.status = r.Status;
    // Every answer is labelled JSON, even a scripted fault's text or HTML.
    res.set_content(r.Corpo.constData(), size_t(r.Corpo.size()), "application/json");
}

void RespondeJson(httplib::Response& res, const QJsonDocument& doc, int status) {
    Responde(res, {status, doc.toJson(QJsonDocument::Compact)});
}

void RespondeMensagem(httplib::Response& res, int status, const QString& mensagem) {
    Responde(res, RespostaMensagem(status, mensagem));
}

QString TextoUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString Parametro(const httplib::Request& req, const char* nome) {
    return TextoUtf8(req.get_param_value(nome));
}

QByteArray NumeroOuNulo(const std::optional<int>& v) {
    // For example, 5 gives "5" and an empty optional gives "null".
    return v ? QByteArray::number(*v) : QByteArrayLiteral("null");
}

QByteArray ArrayJson(const std::vector<QByteArray>& itens) {
    QByteArray r = "[";
    // Commas go only between items: {a,b} gives [a,b], and an empty vector gives [].
    for (size_t i = 0; i < itens.size(); ++i) {
        if (i > 0)
            r += ',';
        r += itens[i];
    }
    return r + ']';
}

bool LeCorpo(const httplib::Request& req, const httplib::ContentReader& leitor, QByteArray& corpo,
             httplib::Response& res) {
    const uint64_t anunciado = req.get_header_value<uint64_t>("Content-Length");
    corpo.reserve(qsizetype(std::min<uint64_t>(anunciado, TamanhoMaximoCorpo)));
    bool excedeu = anunciado > TamanhoMaximoCorpo;
    // Each chunk is checked against the running total. Returning false stops the reader, so
    // inteiro is false both on overflow and when the read fails.
    const bool inteiro = !excedeu && leitor([&](const char* dados, size_t tamanho) {
        excedeu = size_t(corpo.size()) + tamanho > TamanhoMaximoCorpo;
        if (!excedeu)
            corpo.append(dados, qsizetype(tamanho));
        return !excedeu;
    });
    if (inteiro)
        return true;
    // The rest of the body is never read: the connection must end.
    res.set_header("Connection", "close");
    // excedeu tells an oversized body (413) from one cut short (400).
    RespondeMensagem(res, excedeu ? 413 : 400,
                     excedeu ? QStringLiteral("Corpo acima de 64 MiB")
                             : QStringLiteral("Corpo incompleto"));
    return false;
}
