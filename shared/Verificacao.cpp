/*
 * Runs and reports the program's self-check. Passo runs one step, counts it as OK when the step
 * returns a summary and as failed when it throws. It then hands the one-line result to a callback
 * or writes it to the output stream. The verificacao functions are the steps themselves (emitente
 * row, configuration query, ini file, database connection, cloud service), each returning a
 * summary or throwing EErro. EmPalavrasDaLoja rewrites a step's raw result in plainer words by
 * matching fragments of library errors against two tables.
 */
#include "shared/Verificacao.h"

#include "dto/Erro.h"
#include "shared/ArquivoIni.h"
#include "shared/ClienteHttp.h"
#include "shared/Conexao.h"
#include "shared/ConexaoBanco.h"
#include "shared/Dataset.h"

#include <QFileInfo>
#include <QSqlQuery>

bool TVerificacao::Passo(const QString& nome, const std::function<QString()>& passo) {
    QString texto;
    bool ok = false;
    // Only std::exception is caught. Any other thrown type leaves Passo without counting a failure
    // or reporting the step.
    try {
        texto = passo();
        ok = true;
    } catch (const std::exception& e) {
        texto = MensagemDe(e);
    }
    // One line per step, whatever the reason's text holds.
    texto = texto.simplified();
    if (!ok)
        ++FFalhas;
    // With a callback, the caller decides how to show the step, and nothing is written to FSaida.
    if (FAoPasso) {
        FAoPasso(nome, ok, texto);
        return ok;
    }
    std::fputs((Linha(nome, ok, texto) + QLatin1Char('\n')).toUtf8().constData(), FSaida);
    // Each step's line appears as soon as the step ends, not when the stream's buffer fills.
    std::fflush(FSaida);
    return ok;
}

QString TVerificacao::Linha(const QString& nome, bool ok, const QString& texto) {
    // "OK" is padded to the width of "FALHOU", so the step names line up in a column.
    return QStringLiteral("%1 %2: %3")
        .arg(ok ? QStringLiteral("OK    ") : QStringLiteral("FALHOU"), nome, texto);
}

namespace verificacao {

// EmPalavrasDaLoja compares a failed step's text to this exact string to recognise a step skipped
// for lack of a database.
const QString SemBanco = QStringLiteral("não verificado: sem conexão com o banco de dados");

// Reopens the dataset so the check reads current data. `token` receives the first row's CNPJ/CPF
// before the blank check, so the caller also gets it back when the step fails for being blank.
QString Emitente(TDataset& tab, QString& token) {
    tab.Close();
    tab.Open();
    if (tab.IsEmpty())
        throw EErro(QStringLiteral("a tabela emitente não tem nenhuma linha"));
    token = tab.AsString(QStringLiteral("cnpjcpf"));
    const QString razao = tab.AsString(QStringLiteral("razaosocial"));
    if (token.trimmed().isEmpty())
        throw EErro(QStringLiteral("o emitente %1 não tem CNPJ/CPF").arg(razao));
    return QStringLiteral("%1, CNPJ/CPF %2").arg(razao, token);
}

// An empty result fails before `resume` runs, so `resume` can rely on a current row.
QString Configuracoes(TDataset& q, const std::function<QString(TDataset&)>& resume) {
    q.Close();
    q.Open();
    if (q.IsEmpty())
        throw EErro(QStringLiteral("as tabelas configuracao e configuracao2 não têm linhas"));
    return resume(q);
}

QString SimNao(bool valor) {
    return valor ? QStringLiteral("sim") : QStringLiteral("não");
}

QString ArquivoIni() {
    const QString caminho = CaminhoArquivoIni();
    // isFile is false both for a missing path and for a directory. The failure lists every place
    // the file was looked for.
    if (!QFileInfo(caminho).isFile())
        throw EErro(QStringLiteral("nenhum arquivo.ini em %1; valem os valores padrão")
                        .arg(CandidatosArquivoIni().join(QStringLiteral(", "))));
    return QStringLiteral("lido de %1").arg(caminho);
}

QString Banco(TConexao& conexao, const TConfiguracaoIni& ini) {
    const QString onde =
        QStringLiteral("%1:%2, banco %3, usuário %4").arg(ini.Host, ini.Porta, ini.Nome, ini.Login);
    // Only EErro gets the server, database and user prefixed. Other exceptions pass through
    // unchanged.
    try {
        ConectaComIni(conexao, ini);
        // The server's version and how this session travels, in one round trip.
        QSqlQuery sessao = ExecutaSql(
            conexao, QStringLiteral("select current_setting('server_version'), ssl, version"
                                    " from pg_stat_ssl where pid = pg_backend_pid()"));
        // pg_stat_ssl gives one row per backend, so filtering on this session's pid yields at most
        // one row. No row at all becomes an error.
        if (!sessao.next())
            throw EErro(QStringLiteral("o servidor não descreveu a sessão"));
        const QString criptografia =
            sessao.value(1).toBool()
                ? QStringLiteral("conexão criptografada (%1)").arg(sessao.value(2).toString())
                : QStringLiteral("conexão sem criptografia");
        return QStringLiteral("%1; PostgreSQL %2; %3")
            .arg(onde, sessao.value(0).toString(), criptografia);
    } catch (const EErro& e) {
        throw EErro(QStringLiteral("%1: %2").arg(onde, e.Mensagem()));
    }
}

QString Servico(const TClienteHttp& http, const QString& caminho, const QString& token,
                const QString& corpo, const std::function<QString(const QString&)>& resume) {
    // The full URL is built only for messages; the request itself goes through Post with the bare
    // path.
    const QString url = http.UrlBase() + QStringLiteral("/api/ordix") + caminho;
    const bool https = url.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive);
    // The client verifies every certificate; a failure of it comes back as a transport error.
    const TRespostaHttp resposta = http.Post(caminho, token, corpo);
    // Only 200 counts as success. The first 300 characters of the body are kept, and a blank token
    // adds a note that TraducoesServico matches ahead of the status code.
    if (resposta.StatusCode != 200)
        throw EErro(QStringLiteral("%1 respondeu %2%3: %4")
                        .arg(url)
                        .arg(resposta.StatusCode)
                        .arg(token.trimmed().isEmpty()
                                 ? QStringLiteral(" (pedido sem o CNPJ/CPF do emitente)")
                                 : QString(),
                             resposta.Corpo.left(300)));
    QString resumo;
    // Anything `resume` throws while parsing becomes "resposta ilegível", which the service table
    // also recognises.
    try {
        resumo = resume(resposta.Corpo);
    } catch (const std::exception& e) {
        throw EErro(
            QStringLiteral("%1: resposta ilegível: %2").arg(url, QString::fromUtf8(e.what())));
    }
    // With a file of authorities, OpenSSL trusts them besides the system's; Windows' own TLS
    // trusts only the file's.
#ifdef Q_OS_WIN
    const QString autoridades = QStringLiteral("certificado verificado (autoridades de %1)");
#else
    const QString autoridades =
        QStringLiteral("certificado verificado (autoridades do sistema e %1)");
#endif
    // Plain http reports no TLS. https without a certificate file reports plain verification; with
    // a file, the file's path is named.
    QString seguranca = QStringLiteral("sem TLS (http)");
    if (https)
        seguranca = http.Certificado().isEmpty() ? QStringLiteral("certificado verificado")
                                                 : autoridades.arg(http.Certificado());
    return QStringLiteral("%1: %2; %3").arg(url, resumo, seguranca);
}

namespace {
// A null Palavras means the text after the last ": " is kept as it stands.
struct TTraducao {
    const char* Trecho; // in the check's text, without regard to case
    const char* Palavras;
};

// What the database library says, and what the shop should look at.
const TTraducao TraducoesBanco[] = {
    {"password authentication failed", "usuário ou senha recusados pelo servidor"},
    {"no password supplied", "falta a senha"},
    {"database \"", "o banco informado não existe no servidor: confira o nome do banco"},
    {"role \"", "o usuário informado não existe no servidor"},
    {"could not translate host name", "servidor não encontrado: confira o nome do servidor"},
    {"connection refused",
     "o servidor recusou a conexão: confira o servidor, a porta e se o PostgreSQL está rodando"},
    {"timeout expired", "o servidor não respondeu em 10 s: confira o servidor e a rede"},
    {"timed out", "o servidor não respondeu em 10 s: confira o servidor e a rede"},
    {"ssl support is not compiled in",
     "esta versão não criptografa a conexão com o banco: use disable ou prefer"},
    {"root certificate file",
     "falta o arquivo de certificado do banco (necessário com verify-full)"},
    {"certificate verify failed",
     "o certificado do servidor não confere com o arquivo de certificado do banco"},
    {"does not match host name",
     "o certificado do servidor é de outro nome: confira o nome do servidor"},
    {"server does not support ssl", "o servidor não aceita conexão criptografada"},
    {"não é um", nullptr}, // our own words already: kept as they are
};

// The first matching row wins, so the order matters. A 401 without a token reports the missing
// CNPJ/CPF rather than the 401, and "respondeu 404" must come before the bare "respondeu".
const TTraducao TraducoesServico[] = {
    {"sem o CNPJ/CPF do emitente", "não verificado (sem o CNPJ/CPF do emitente, lido do banco)"},
    {"timeout was reached", "não respondeu em 10 s: confira o endereço e a internet"},
    {"timed out", "não respondeu em 10 s: confira o endereço e a internet"},
    {"could not resolve", "endereço não encontrado: confira o endereço e a internet"},
    {"couldn't connect", "não atendeu: confira o endereço e a internet"},
    {"failed to connect", "não atendeu: confira o endereço e a internet"},
    {"a conexão caiu", "a conexão caiu antes da resposta: confira a internet"},
    {"tempo limite", "demorou demais para responder: tente de novo mais tarde"},
    {"schannel", "a conexão segura com o serviço falhou: confira o endereço e o certificado"},
    {"certificate", "o certificado do serviço não confere: confira o arquivo de certificado"},
    {"ssl", "a conexão segura com o serviço falhou: confira o endereço e o certificado"},
    {"respondeu 401", "recusou o acesso (401): confira o CNPJ/CPF do emitente"},
    {"respondeu 403", "recusou o acesso (403): confira o CNPJ/CPF do emitente"},
    {"respondeu 404", "não conhece este endereço (404): confira o endereço do serviço"},
    {"respondeu", "respondeu com erro: tente de novo mais tarde"},
    {"resposta ilegível", "respondeu algo que não é o serviço: confira o endereço"},
};

// Matching ignores case and runs in table order. `outro` is returned when no row matches.
template <size_t N>
QString traduz(const TTraducao (&tabela)[N], const QString& texto, const QString& outro) {
    for (const TTraducao& t : tabela)
        if (texto.contains(QString::fromUtf8(t.Trecho), Qt::CaseInsensitive))
            return t.Palavras ? QString::fromUtf8(t.Palavras)
                              : texto.mid(texto.lastIndexOf(QStringLiteral(": ")) + 2);
    return outro;
}
} // namespace

// For example, a database text "h:5432, banco b, usuário u; PostgreSQL X; conexão sem
// criptografia" becomes "Banco de dados: conectado, PostgreSQL X; conexão sem criptografia". For
// the service, the first ": " follows the URL, since "https:" is followed by "/".
QString EmPalavrasDaLoja(const QString& nome, bool ok, const QString& texto) {
    // What follows "servidor:porta, banco x, usuário y;" or "endereço:".
    const auto depoisDe = [&texto](const QString& marca) {
        // Without the marker, the whole text is kept.
        const int i = texto.indexOf(marca);
        return i < 0 ? texto : texto.mid(i + marca.size());
    };
    QString titulo = nome;
    QString palavras = texto;
    if (nome == QStringLiteral("banco de dados")) {
        titulo = QStringLiteral("Banco de dados");
        palavras = ok ? QStringLiteral("conectado, ") + depoisDe(QStringLiteral("; "))
                      : traduz(TraducoesBanco, texto, QStringLiteral("não conectou: ") + texto);
    } else if (nome == QStringLiteral("serviço de nuvem")) {
        titulo = QStringLiteral("Serviço");
        palavras = ok ? QStringLiteral("respondeu; ") + depoisDe(QStringLiteral(": "))
                      : traduz(TraducoesServico, texto, QStringLiteral("não respondeu: ") + texto);
    } else if (!ok && texto == SemBanco) {
        palavras = QStringLiteral("não verificado (sem o banco de dados)");
    }
    // Guards against an empty step name before capitalising its first letter.
    if (!titulo.isEmpty())
        titulo[0] = titulo[0].toUpper();
    return titulo + QStringLiteral(": ") + palavras;
}

} // namespace verificacao
