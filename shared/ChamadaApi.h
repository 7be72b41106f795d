#pragma once

#include "dto/Dto.Retorno.h"

#include <functional>
#include <memory>
#include <QString>

class TClienteHttp;
struct TRespostaHttp;

// The steps every call of the cloud service shares, in both programs: one POST per attempt,
// repeated while the status is not 200, up to the last attempt; what each program raises on
// the way is its policy.
namespace api {

// What a call whose policy hides its failures raises for any of them (transport, TLS, an
// answer that cannot be read).
extern const QString MensagemSemConexao;

// The outcome of one exchange as the callers judge it: status and body, unparsed.
std::unique_ptr<TRetorno> RespostaParaRetorno(const TRespostaHttp& resposta);

struct TPoliticaTentativas {
    // Attempts are numbered from the caller's first one up to this.
    int UltimaTentativa = 3;
    // Set: a status of 500 or more on the last attempt raises EErro with this text instead
    // of being returned.
    QString (*ErroNoServidor)(int status, const QString& corpo) = nullptr;
    // Set: a status 200 whose body is no JSON counts as a failed attempt, and on the last one
    // raises EErro with this text.
    QString (*SemRecibo)(const QString& corpo) = nullptr;
    // Every error raised inside the call, `aoAceitar` included, becomes
    // EErro(MensagemSemConexao).
    bool SemConexaoEmErro = false;
};

// Posts `corpo` (none when blank) to `caminho` with `token` as "Authorization" under
// `politica`. `retorno` receives the outcome of each attempt as it arrives, replacing the one
// before: after an error it still holds the last answer that came (or stays as it was when
// none did). `aoAceitar` runs on the accepted answer (status 200).
void Chama(const TClienteHttp& http, const QString& caminho, const QString& token,
           const QString& corpo, int tentativa, const TPoliticaTentativas& politica,
           std::unique_ptr<TRetorno>& retorno,
           const std::function<void(const TRetorno&)>& aoAceitar = {});

} // namespace api
