#include "shared/ClienteHttp.h"

#include "dto/Erro.h"
#include "shared/ArquivoIni.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <QElapsedTimer>
#include <vector>

namespace {
struct TLiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// curl_global_init is not thread-safe; it runs once, before the first request.
void iniciaCurl() {
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The kept connections of the process. Each easy handle keeps its connections and TLS
// sessions between transfers (curl_easy_reset leaves them); a call takes a handle out for its
// length and puts it back, so that no handle is ever used by two threads at once and calls
// made one after the other, from any client object or thread, go over the same connection.
// libcurl reuses a kept connection only for the same host, port and TLS settings (the trusted
// authorities included) and tests it before use: one the server has closed is replaced by a
// new connection before the request goes out.
class TConexoesGuardadas {
public:
    ~TConexoesGuardadas() {
        for (CURL* c : FLivres)
            curl_easy_cleanup(c);
    }
    CURL* Toma() {
        {
            const std::lock_guard trava(FTrava);
            if (!FLivres.empty()) {
                CURL* c = FLivres.back();
                FLivres.pop_back();
                return c;
            }
        }
        return curl_easy_init();
    }
    void Devolve(CURL* c) {
        // Every option of the last call goes, its connections stay.
        curl_easy_reset(c);
        {
            const std::lock_guard trava(FTrava);
            // As many as were busy at the same time, within reason.
            if (FLivres.size() < MaximoLivres) {
                FLivres.push_back(c);
                return;
            }
        }
        curl_easy_cleanup(c);
    }

private:
    static constexpr size_t MaximoLivres = 8;
    std::mutex FTrava;
    std::vector<CURL*> FLivres;
};

constexpr int SegundosReuso = 4;

TConexoesGuardadas& conexoes() {
    iniciaCurl();
    // Made after curl_global_init, so destroyed (its connections closed) before the TLS
    // library's own clean-up at exit.
    static TConexoesGuardadas guardadas;
    return guardadas;
}

// A handle of the pool for one call; back to it at the end, whatever happened.
class TCurlEmprestado {
public:
    TCurlEmprestado() : FCurl(conexoes().Toma()) {}
    ~TCurlEmprestado() {
        if (FCurl)
            conexoes().Devolve(FCurl);
    }
    TCurlEmprestado(const TCurlEmprestado&) = delete;
    TCurlEmprestado& operator=(const TCurlEmprestado&) = delete;
    CURL* get() const { return FCurl; }

private:
    CURL* FCurl;
};

struct TRecebido {
    QByteArray Corpo;
    qint64 Maximo = 0;
    bool Excedeu = false;
};

// The body, handed to libcurl as it asks. libcurl sends a request again by itself when a kept
// connection dies before any answer came; it must rewind the body for that, and the rewind is
// refused here: the service may have stored what the first one carried, and whether to send
// it again is the caller's decision (its attempts), not the transport's. A connection that
// was closed while idle is found dead before anything goes out, and replaced then.
struct TEnviado {
    QByteArray Corpo;
    qsizetype Posicao = 0;
    bool Reenvio = false;
};

size_t entrega(char* destino, size_t tamanho, size_t quantos, void* origem) {
    auto* e = static_cast<TEnviado*>(origem);
    const size_t n = std::min(tamanho * quantos, size_t(e->Corpo.size() - e->Posicao));
    std::memcpy(destino, e->Corpo.constData() + e->Posicao, n);
    e->Posicao += qsizetype(n);
    return n;
}

int volta(void* origem, curl_off_t, int) {
    static_cast<TEnviado*>(origem)->Reenvio = true;
    return CURL_SEEKFUNC_FAIL;
}

size_t recebe(char* dados, size_t tamanho, size_t quantos, void* destino) {
    auto* r = static_cast<TRecebido*>(destino);
    const size_t n = tamanho * quantos;
    if (r->Corpo.size() + qint64(n) > r->Maximo) {
        r->Excedeu = true;
        return 0; // libcurl ends the transfer
    }
    r->Corpo.append(dados, qsizetype(n));
    return n;
}

// libcurl's progress callback, called about once a second even while nothing moves: a
// non-zero answer ends the transfer.
int progresso(void* interrompe, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return (*static_cast<const std::function<bool()>*>(interrompe))() ? 1 : 0;
}

void adiciona(std::unique_ptr<curl_slist, TLiberaLista>& lista, const QByteArray& linha) {
    curl_slist* nova = curl_slist_append(lista.get(), linha.constData());
    if (!nova)
        throw EErro(QStringLiteral("Sem memória para montar a requisição"));
    lista.release();
    lista.reset(nova);
}
} // namespace

TClienteHttp::TClienteHttp(QString urlBase, QString certificado)
    : FUrlBase(std::move(urlBase)), FCertificado(std::move(certificado)) {
    while (FUrlBase.endsWith(QLatin1Char('/')))
        FUrlBase.chop(1);
}

TClienteHttp TClienteHttp::DaConfiguracao(const TConfiguracaoIni& config) {
    return TClienteHttp(config.ApiUrl, config.ApiCertificado);
}

void TClienteHttp::DefineLimites(int segundosConexao, int segundosParado) {
    FSegundosConexao = segundosConexao;
    FSegundosParado = segundosParado;
}

TRespostaHttp TClienteHttp::Post(const QString& caminho, const QString& token,
                                 const QString& corpoJson) const {
    const QByteArray url = (FUrlBase + QStringLiteral("/api/ordix") + caminho).toUtf8();
    const auto interrompida = [&url] {
        return EInterrompido(QStringLiteral("Chamada a %1 interrompida: o programa está "
                                            "encerrando")
                                 .arg(QString::fromUtf8(url)));
    };
    if (FInterrompe && FInterrompe())
        throw interrompida();
    const TCurlEmprestado curl;
    if (!curl.get())
        throw EErro(QStringLiteral("Não foi possível iniciar o cliente HTTP"));
    CURL* c = curl.get();

    const bool temCorpo = !corpoJson.trimmed().isEmpty();
    const QByteArray corpo = temCorpo ? corpoJson.toUtf8() : QByteArray();
    std::unique_ptr<curl_slist, TLiberaLista> cabecalhos;
    adiciona(cabecalhos, "Accept: application/json");
    // An empty value removes the header libcurl would add on its own.
    adiciona(cabecalhos, temCorpo ? "Content-Type: application/json" : "Content-Type:");
    adiciona(cabecalhos, "Expect:");
    if (!token.trimmed().isEmpty()) {
        // A line break would end the header and start another one of the sender's choosing.
        if (token.contains(QLatin1Char('\r')) || token.contains(QLatin1Char('\n')) ||
            token.contains(QChar(0)))
            throw EErro(QStringLiteral("Cabeçalho Authorization com quebra de linha recusado; "
                                       "nada foi enviado a %1")
                            .arg(QString::fromUtf8(url)));
        adiciona(cabecalhos, "Authorization: " + token.toUtf8());
    }

    char erro[CURL_ERROR_SIZE] = {};
    TRecebido recebido;
    recebido.Maximo = FTamanhoMaximo;
    const QByteArray certificado = FCertificado.toLocal8Bit();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    TEnviado enviado{corpo};
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &entrega);
    curl_easy_setopt(c, CURLOPT_READDATA, &enviado);
    curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, &volta);
    curl_easy_setopt(c, CURLOPT_SEEKDATA, &enviado);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recebe);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The extra file is added beside the system's folder of authorities (CAPATH stays at
    // libcurl's default), so a public certificate is still trusted.
    if (!certificado.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, certificado.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(FSegundosConexao));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(FSegundosParado));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(FSegundosTotal));
    // A connection idle for longer is not used again: servers commonly close theirs after
    // 5 s, and one closed while our request is on its way fails that call (see TEnviado).
    // Calls that follow each other, as a pass's or a run's do, stay well inside it.
    curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, long(SegundosReuso));
    // An announced length over the limit ends the call before the body comes.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(FTamanhoMaximo));
    // Handles are lent from a pool: the callback is set, or cleared, on every call.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, FInterrompe ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, FInterrompe ? &progresso : nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA,
                     FInterrompe ? const_cast<std::function<bool()>*>(&FInterrompe) : nullptr);

    // Our own clock, started before libcurl's: the total limit is told from the stall limit
    // by the time spent, and libcurl's own total may come out a hair under the limit it hit.
    QElapsedTimer relogio;
    relogio.start();
    const CURLcode r = curl_easy_perform(c);
    const qint64 decorridoMs = relogio.elapsed();
    if (recebido.Excedeu || r == CURLE_FILESIZE_EXCEEDED)
        throw EErro(QStringLiteral("Resposta de %1 maior que o limite de %2 bytes")
                        .arg(QString::fromUtf8(url))
                        .arg(FTamanhoMaximo));
    if (r == CURLE_OPERATION_TIMEDOUT && decorridoMs >= qint64(FSegundosTotal) * 1000)
        throw EErro(QStringLiteral("Tempo limite de %1 s excedido na comunicação com %2")
                        .arg(FSegundosTotal)
                        .arg(QString::fromUtf8(url)));
    if (r == CURLE_ABORTED_BY_CALLBACK)
        throw interrompida();
    if (enviado.Reenvio)
        throw EErro(QStringLiteral("Falha de comunicação com %1: a conexão caiu antes da resposta")
                        .arg(QString::fromUtf8(url)));
    if (r != CURLE_OK) {
        const QString motivo =
            erro[0] ? QString::fromUtf8(erro).trimmed() : QString::fromUtf8(curl_easy_strerror(r));
        throw EErro(QStringLiteral("Falha de comunicação com %1: %2 (curl %3)")
                        .arg(QString::fromUtf8(url), motivo)
                        .arg(int(r)));
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return {int(status), QString::fromUtf8(recebido.Corpo)};
}
