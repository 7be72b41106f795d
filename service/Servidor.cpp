#include "service/Servidor.h"

#include "dto/Erro.h"
#include "service/PoolCrescente.h"
#include "service/RespostaHttp.h"

#include <arpa/inet.h>
#include <chrono>
#include <dirent.h>
#include <httplib.h>
#include <openssl/ssl.h>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <sys/socket.h>
#include <thread>

namespace {
const QString Prefixo = QStringLiteral("/api/ordix");
// Marks an answer made by a scripted fault, which goes out exactly as scripted.
const char* const CabecalhoFalha = "X-Falha-Programada";
const char* const CabecalhoFalhaAleatoria = "X-Falha-Aleatoria";

int porta(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// The socket of the request's connection: the TLS session knows it; for plain HTTP it is the
// open socket whose two ends have the request's ports.
int socketDaRequisicao(const httplib::Request& req) {
    if (req.ssl)
        return SSL_get_fd(req.ssl);
    DIR* pasta = opendir("/proc/self/fd");
    if (!pasta)
        return -1;
    int achado = -1;
    while (dirent* e = readdir(pasta)) {
        const int fd = atoi(e->d_name);
        if (fd <= 2 || fd == dirfd(pasta))
            continue;
        sockaddr_storage local{}, remoto{};
        socklen_t n1 = sizeof local, n2 = sizeof remoto;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &n1) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&remoto), &n2) != 0)
            continue;
        if (porta(local) == req.local_port && porta(remoto) == req.remote_port) {
            achado = fd;
            break;
        }
    }
    closedir(pasta);
    return achado;
}

// Ends the connection at once: the client receives no status line at all. The server's own
// attempt to answer afterwards fails quietly and closes the socket.
void fechaConexao(const httplib::Request& req) {
    const int fd = socketDaRequisicao(req);
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
}

bool clienteLoopback(const httplib::Request& req) {
    QHostAddress a;
    return a.setAddress(TextoUtf8(req.remote_addr)) && a.isLoopback();
}

// The name in a Host header or an origin, without its port and brackets.
QString semPorta(const QString& host) {
    if (host.startsWith(QLatin1Char('[')))
        return host.mid(1, host.indexOf(QLatin1Char(']')) - 1);
    return host.count(QLatin1Char(':')) == 1 ? host.section(QLatin1Char(':'), 0, 0) : host;
}

// A page elsewhere can make the browser send its requests here, under a name of its own that
// resolves to this machine (DNS rebinding): the Host header then carries that name.
bool hostLoopback(const httplib::Request& req) {
    return req.has_header("Host") &&
           EnderecoLoopback(semPorta(TextoUtf8(req.get_header_value("Host"))).toLower());
}

} // namespace

TServidor::TServidor(const TOpcoes& opcoes, TArmazem& armazem)
    : FOpcoes(opcoes), FArmazem(armazem), FApi(armazem) {
    if (FOpcoes.FalhasAleatorias)
        FFalhas.LigaAleatorio(*FOpcoes.FalhasAleatorias);
}

TServidor::~TServidor() = default;

int TServidor::Liga() {
    if (FOpcoes.Https()) {
        const QByteArray cert = FOpcoes.Certificado.toLocal8Bit();
        const QByteArray chave = FOpcoes.Chave.toLocal8Bit();
        FServidor = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) {
            return SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION) == 1 &&
                   SSL_CTX_use_certificate_chain_file(&ctx, cert.constData()) == 1 &&
                   SSL_CTX_use_PrivateKey_file(&ctx, chave.constData(), SSL_FILETYPE_PEM) == 1 &&
                   SSL_CTX_check_private_key(&ctx) == 1;
        });
    } else {
        FServidor = std::make_unique<httplib::Server>();
    }
    if (!FServidor->is_valid())
        throw EErro(QStringLiteral("certificado ou chave inválidos: %1, %2")
                        .arg(FOpcoes.Certificado, FOpcoes.Chave));
    const int linhas = FOpcoes.Linhas;
    FServidor->new_task_queue = [linhas] { return new TPoolCrescente(size_t(linhas)); };
    FServidor->set_payload_max_length(TamanhoMaximoCorpo);
    FServidor->set_read_timeout(60);
    FServidor->set_write_timeout(60);
    FServidor->set_keep_alive_max_count(100000);
    FServidor->set_tcp_nodelay(true);
    // httplib's own options share the port (SO_REUSEPORT) with any later process of the same
    // user, which then takes part of the connections; only a restart's port still in TIME_WAIT
    // may be bound again.
    FServidor->set_socket_options([this](int s) {
        const int sim = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        FSocketEscuta = s;
    });
    RegistraRotas();
    RegistraAdmin();

    const std::string endereco = FOpcoes.Endereco.toStdString();
    if (FOpcoes.Porta == 0) {
        FPorta = FServidor->bind_to_any_port(endereco);
        if (FPorta <= 0)
            throw EErro(QStringLiteral("não foi possível escutar em %1").arg(FOpcoes.Endereco));
    } else {
        if (!FServidor->bind_to_port(endereco, FOpcoes.Porta))
            throw EErro(QStringLiteral("não foi possível escutar em %1:%2")
                            .arg(FOpcoes.Endereco)
                            .arg(FOpcoes.Porta));
        FPorta = FOpcoes.Porta;
    }
    // httplib listens with a queue of 5 connections not yet taken; the kernel drops those
    // beyond it, and their clients send again only a second or more later. Clients that open
    // a connection per request overflow it as soon as the service is busy.
    if (FSocketEscuta >= 0)
        ::listen(FSocketEscuta, SOMAXCONN);
    return FPorta;
}

QString TServidor::Url() const {
    QString host = FOpcoes.Endereco;
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("%1://%2:%3")
        .arg(FOpcoes.Https() ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(FPorta);
}

// The service's own pages: this scheme and port on a loopback name or address.
bool TServidor::OrigemPropria(const QString& origem) const {
    const QUrl url(origem, QUrl::StrictMode);
    const QString esquema = FOpcoes.Https() ? QStringLiteral("https") : QStringLiteral("http");
    return url.isValid() && url.scheme() == esquema && url.path().isEmpty() &&
           url.port(FOpcoes.Https() ? 443 : 80) == FPorta && EnderecoLoopback(url.host());
}

bool TServidor::Escuta() {
    return FServidor->listen_after_bind();
}

void TServidor::Para() {
    if (FServidor)
        FServidor->stop();
}

void TServidor::RegistraRotas() {
    FServidor->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/dev/", 0) != 0)
            return httplib::Server::HandlerResponse::Unhandled;
        QString motivo;
        if (!clienteLoopback(req))
            motivo = QStringLiteral("Administração só pelo loopback");
        else if (!hostLoopback(req))
            motivo = QStringLiteral("Administração só por um nome ou endereço loopback no Host");
        else if (req.has_header("Origin") &&
                 !OrigemPropria(TextoUtf8(req.get_header_value("Origin"))))
            motivo = QStringLiteral("Administração recusada a páginas de outra origem");
        if (motivo.isEmpty())
            return httplib::Server::HandlerResponse::Unhandled;
        RespondeMensagem(res, 403, motivo);
        return httplib::Server::HandlerResponse::Handled;
    });
    // Every failure answer carries a JSON message, also those httplib makes itself (unknown
    // path, a body over the limit).
    FServidor->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty() || res.has_header(CabecalhoFalha) ||
            res.has_header(CabecalhoFalhaAleatoria))
            return;
        const QString motivo = res.status == 404   ? QStringLiteral("caminho desconhecido")
                               : res.status == 413 ? QStringLiteral("corpo acima de 64 MiB")
                                                   : QStringLiteral("requisição recusada");
        RespondeMensagem(
            res, res.status,
            QStringLiteral("%1 %2: %3").arg(TextoUtf8(req.method), TextoUtf8(req.path), motivo));
    });
    FServidor->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
            QString mensagem = QStringLiteral("Erro interno");
            try {
                std::rethrow_exception(e);
            } catch (const EErro& erro) {
                mensagem = erro.Mensagem();
            } catch (const std::exception& erro) {
                mensagem = QString::fromUtf8(erro.what());
            } catch (...) {
            }
            RespondeMensagem(res, 500, mensagem);
        });
    FServidor->Post(R"(/api/ordix/([A-Za-z]+))",
                    [this](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& leitor) {
                        QByteArray corpo;
                        if (LeCorpo(req, leitor, corpo, res))
                            TrataApi(req, std::move(corpo), res);
                    });
}

void TServidor::TrataApi(const httplib::Request& req, QByteArray corpo, httplib::Response& res) {
    const QString caminho = TextoUtf8(req.path).mid(Prefixo.size());
    TRequisicao entrada;
    entrada.Caminho = caminho;
    for (const auto& [nome, valor] : req.headers)
        entrada.Cabecalhos.emplace_back(TextoUtf8(nome), TextoUtf8(valor));
    entrada.Corpo = std::move(corpo);

    std::optional<TFalha> falha = FFalhas.Proxima(caminho);
    if (falha) {
        entrada.Falha = TFalha::NomeDoTipo(falha->Tipo);
        entrada.FalhaAleatoria = falha->Aleatoria;
    }
    if (falha && falha->Tipo == TFalha::TTipo::Atraso)
        std::this_thread::sleep_for(std::chrono::milliseconds(falha->AtrasoMs));

    TResposta resposta;
    bool fechar = false;
    if (falha && falha->Aleatoria &&
        (falha->Tipo == TFalha::TTipo::Status || falha->Tipo == TFalha::TTipo::Atraso)) {
        // A random fault never lets the request through, so that it stores nothing.
        resposta = RespostaMensagem(falha->Status, QString::fromUtf8(falha->Corpo));
    } else if (falha && falha->Tipo == TFalha::TTipo::Status) {
        resposta = {falha->Status, falha->Corpo};
    } else if (falha && falha->Tipo == TFalha::TTipo::Texto) {
        resposta = {200, falha->Corpo};
    } else if (falha && falha->Tipo == TFalha::TTipo::NaoJson) {
        resposta = {200, QByteArrayLiteral("<html><body>Servi\xc3\xa7o em manuten\xc3\xa7\xc3\xa3o"
                                           "</body></html>")};
    } else if (falha && falha->Tipo == TFalha::TTipo::Fechar) {
        fechar = true;
    } else if (!TServicoApi::Conhece(caminho)) {
        resposta = RespostaMensagem(404, QStringLiteral("Endpoint desconhecido: ") + caminho);
    } else {
        const QString emitente = TextoUtf8(req.get_header_value("Authorization"));
        if (emitente.trimmed().isEmpty()) {
            resposta = RespostaMensagem(401, QStringLiteral("Cabeçalho Authorization ausente"));
        } else {
            try {
                resposta = FApi.Trata(caminho, emitente, entrada.Corpo);
            } catch (const EErro& e) {
                resposta = RespostaMensagem(500, e.Mensagem());
            } catch (const std::exception& e) {
                resposta = RespostaMensagem(500, QString::fromUtf8(e.what()));
            }
        }
    }
    entrada.Status = fechar ? 0 : resposta.Status;
    FRegistro.Adiciona(std::move(entrada));
    if (fechar) {
        fechaConexao(req);
        res.status = 500;
        return;
    }
    if (falha && (falha->Aleatoria || falha->Tipo != TFalha::TTipo::Atraso))
        res.set_header(falha->Aleatoria ? CabecalhoFalhaAleatoria : CabecalhoFalha,
                       TFalha::NomeDoTipo(falha->Tipo).toStdString());
    Responde(res, resposta);
}
