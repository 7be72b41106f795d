#pragma once

#include "service/ServicoApi.h"

#include <optional>
#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <string>
#include <vector>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
} // namespace httplib

// Small pieces shared by the server's routes: answers, texts and parameters.
void Responde(httplib::Response& res, const TResposta& r);
void RespondeJson(httplib::Response& res, const QJsonDocument& doc, int status = 200);
void RespondeMensagem(httplib::Response& res, int status, const QString& mensagem);
QString TextoUtf8(const std::string& s);
QString Parametro(const httplib::Request& req, const char* nome);
QByteArray NumeroOuNulo(const std::optional<int>& v);
// Stored records are already JSON text: they are answered as they are kept, member order
// included, rather than re-encoded.
QByteArray ArrayJson(const std::vector<QByteArray>& itens);

constexpr size_t TamanhoMaximoCorpo = size_t(64) << 20;
// Reads the body of a POST into `corpo`. Routes read it so rather than let httplib do it, which
// refuses a form-encoded body over 8 KiB: a client that does not say "application/json" is
// served too. False when the body is over the limit or cut short, with the refusal answered.
bool LeCorpo(const httplib::Request& req, const httplib::ContentReader& leitor, QByteArray& corpo,
             httplib::Response& res);
