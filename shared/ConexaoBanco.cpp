/*
 * Connects the main database connection with the settings file's values and runs the start-up
 * steps around it. ConectarBanco reads the settings and has ConectaComIni copy host, port,
 * database, login, password and SSL settings onto the connection and connect it. It then activates
 * the connection module on that connection and calls the optional AbreConsultas and
 * DepoisDeConectar callbacks, in that order. An EErro at any step is logged, is shown with the
 * failure alert only when GravaLogErro returns true, and becomes a false result.
 */
#include "shared/ConexaoBanco.h"

#include "dto/Erro.h"
#include "shared/ArquivoIni.h"
#include "shared/Conexao.h"
#include "shared/dbDMConexao.h"
#include "shared/uFuncoesUteis.h"

const QString MensagemFalhaConexao =
    QStringLiteral("Não foi possível estabelecer conexão com o Banco de dados!");

namespace {
int portaComoInteiro(const QString& texto) {
    bool ok = false;
    const int porta = texto.toInt(&ok);
    if (!ok)
        throw EErro(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return porta;
}
} // namespace

void ConectaComIni(TConexao& conexao, const TConfiguracaoIni& ini) {
    // Disconnecting first makes the new settings apply to a connection that was already open; a
    // port that is not a number throws before Connect, leaving it disconnected.
    conexao.Disconnect();
    conexao.Server = ini.Host;
    conexao.Password = ini.Senha;
    conexao.User = ini.Login;
    conexao.Database = ini.Nome;
    conexao.Port = portaComoInteiro(ini.Porta);
    conexao.ModoSsl = ini.Ssl;
    conexao.CertificadoSsl = ini.SslCertificado;
    conexao.Connect();
}

bool ConectarBanco(const TPassosConexao& passos) {
    ExibeCarregando(false);
    AtualizaCarregando(QStringLiteral("Conectando ao banco de dados..."));

    const TConfiguracaoIni ini = TConfiguracaoIni::Le();
    try {
        if (!passos.Principal || !passos.Modulo)
            throw EErro(QStringLiteral("O módulo de dados não foi criado"));
        ConectaComIni(*passos.Principal, ini);

        AtivarDB(*passos.Modulo, *passos.Principal, 0);

        if (passos.AbreConsultas)
            passos.AbreConsultas();

        ExibeCarregando(true);

        if (passos.DepoisDeConectar)
            passos.DepoisDeConectar();
        return true;
    } catch (const EErro& e) {
        ExibeCarregando(true);
        // A failure already reported (a worker trying again) is not shown again.
        if (GravaLogErro(QString(), QString(), QStringLiteral("ConectarBanco"), e.Mensagem(),
                         false))
            ExibeMensagem(MensagemFalhaConexao, TTipoAlerta::TAPressioneESC);
        return false;
    }
}
