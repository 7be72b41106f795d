#include "shared/Verificacao.h"

#include "dto/Erro.h"
#include "shared/ArquivoIni.h"
#include "shared/ClienteHttp.h"
#include "shared/Conexao.h"
#include "shared/Dataset.h"

#include <QFileInfo>
#include <QSqlQuery>

bool TVerificacao::Passo(const QString& nome, const std::function<QString()>& passo) {
    QString texto;
    bool ok = false;
    try {
        texto = passo();
        ok = true;
    } catch (const std::exception& e) {
        texto = MensagemDe(e);
    }
    // One line per step, whatever the reason's text holds.
    texto = texto.simplified();
    const QString linha =
        QStringLiteral("%1 %2: %3\n")
            .arg(ok ? QStringLiteral("OK    ") : QStringLiteral("FALHOU"), nome, texto);
    std::fputs(linha.toUtf8().constData(), FSaida);
    std::fflush(FSaida);
    if (!ok)
        ++FFalhas;
    return ok;
}

namespace verificacao {

const QString SemBanco = QStringLiteral("não verificado: sem conexão com o banco de dados");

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
    if (!QFileInfo(caminho).isFile())
        throw EErro(QStringLiteral("nenhum arquivo.ini em %1; valem os valores padrão")
                        .arg(CandidatosArquivoIni().join(QStringLiteral(", "))));
    return QStringLiteral("lido de %1").arg(caminho);
}

QString Banco(TConexao& conexao, const TConfiguracaoIni& ini) {
    const QString onde =
        QStringLiteral("%1:%2, banco %3, usuário %4").arg(ini.Host, ini.Porta, ini.Nome, ini.Login);
    bool portaOk = false;
    const int porta = ini.Porta.toInt(&portaOk);
    if (!portaOk)
        throw EErro(QStringLiteral("%1: '%2' não é um valor inteiro válido").arg(onde, ini.Porta));
    conexao.Disconnect();
    conexao.Server = ini.Host;
    conexao.Port = porta;
    conexao.Database = ini.Nome;
    conexao.User = ini.Login;
    conexao.Password = ini.Senha;
    try {
        conexao.Connect();
        QSqlQuery versao = ExecutaSql(conexao, QStringLiteral("show server_version"));
        const QString texto = versao.next() ? versao.value(0).toString() : QString();
        return QStringLiteral("%1; PostgreSQL %2").arg(onde, texto);
    } catch (const EErro& e) {
        throw EErro(QStringLiteral("%1: %2").arg(onde, e.Mensagem()));
    }
}

QString Servico(const TClienteHttp& http, const QString& caminho, const QString& token,
                const QString& corpo, const std::function<QString(const QString&)>& resume) {
    const QString url = http.UrlBase() + QStringLiteral("/api/ordix") + caminho;
    const bool https = url.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive);
    // The client verifies every certificate; a failure of it comes back as a transport error.
    const TRespostaHttp resposta = http.Post(caminho, token, corpo);
    if (resposta.StatusCode != 200)
        throw EErro(QStringLiteral("%1 respondeu %2%3: %4")
                        .arg(url)
                        .arg(resposta.StatusCode)
                        .arg(token.trimmed().isEmpty()
                                 ? QStringLiteral(" (pedido sem o CNPJ/CPF do emitente)")
                                 : QString(),
                             resposta.Corpo.left(300)));
    QString resumo;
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
    QString seguranca = QStringLiteral("sem TLS (http)");
    if (https)
        seguranca = http.Certificado().isEmpty() ? QStringLiteral("certificado verificado")
                                                 : autoridades.arg(http.Certificado());
    return QStringLiteral("%1: %2; %3").arg(url, resumo, seguranca);
}

} // namespace verificacao
