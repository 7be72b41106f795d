#include "exporter/ApiExportador.h"

#include "shared/ChamadaApi.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace exportador {

QString MensagemErroServidor(int status, const QString& corpo) {
    return QStringLiteral("O servidor respondeu com o status %1: %2").arg(status).arg(corpo);
}

QString MensagemRespostaInvalida(const QString& corpo) {
    // A proxy's error page can be long; its start says enough.
    return QStringLiteral("Resposta inválida do servidor (status 200 sem JSON): %1")
        .arg(corpo.left(200));
}

QString CorpoCnpj(const QString& token) {
    // A quote or backslash in the stored document must not break the body or add members.
    QByteArray texto = QJsonDocument(QJsonArray{token}).toJson(QJsonDocument::Compact);
    texto = texto.mid(1, texto.size() - 2);
    return QStringLiteral("{\"cnpjcpf_emitente\":") + QString::fromUtf8(texto) + QLatin1Char('}');
}

namespace {
// Every exporter call raises a server error of its last attempt and wants the service's JSON
// receipt (a 200 without one, such as a proxy's page or an answer cut short, does not prove
// the data arrived: taking it as sent would let the run save a version past rows the service
// never got). Only the version request judges its body by its own reading rules, and hides
// every failure.
constexpr api::TPoliticaTentativas Envio{.ErroNoServidor = &MensagemErroServidor,
                                         .SemRecibo = &MensagemRespostaInvalida};
constexpr api::TPoliticaTentativas LeituraVersoes{.SemConexaoEmErro = true};

TRetornoPtr Envia(const TClienteHttp& http, const QString& caminho, const QString& token,
                  const QString& corpo, int tentativa) {
    TRetornoPtr retorno;
    api::Chama(http, caminho, token, corpo, tentativa, Envio, retorno);
    return retorno;
}

TRetornoPtr EnviaObjeto(const TClienteHttp& http, const char* caminho, const QString& token,
                        const TJsonDTO& objeto, int tentativa) {
    return Envia(http, QLatin1String(caminho), token, objeto.AsJson(), tentativa);
}
} // namespace

TRetornoPtr ApiAtualizaTabela(const TClienteHttp& http, const QString& token, const char* caminho,
                              const TJsonDTO& lista, int tentativa) {
    return EnviaObjeto(http, caminho, token, lista, tentativa);
}

TRetornoPtr ApiSalvaVersao(const TClienteHttp& http, const QString& token, const TVersao& versao,
                           int tentativa) {
    return EnviaObjeto(http, "/salvaversao", token, versao, tentativa);
}

TRetornoPtr ApiVersaoTabelas(const TClienteHttp& http, const QString& token,
                             std::unique_ptr<TVersao>& versao, int tentativa) {
    versao.reset();
    TRetornoPtr retorno;
    api::Chama(http, QStringLiteral("/versaotabelas"), token, CorpoCnpj(token), tentativa,
               LeituraVersoes, retorno, [&versao](const TRetorno& aceito) {
                   // A version object of zeros only sends more.
                   auto lida = std::make_unique<TVersao>();
                   lida->SetAsJson(aceito.Mensagem);
                   versao = std::move(lida);
               });
    return retorno;
}

TRetornoPtr ApiApagaTabelas(const TClienteHttp& http, const QString& token, int tentativa) {
    return Envia(http, QStringLiteral("/apagatabelas"), token, CorpoCnpj(token), tentativa);
}

TRetornoPtr ApiAtualizaEmitente(const TClienteHttp& http, const TEmitente& emitente,
                                int tentativa) {
    return EnviaObjeto(http, "/atualizaemitente", emitente.Cnpjcpf, emitente, tentativa);
}

} // namespace exportador
