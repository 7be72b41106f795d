/*
 * Turns the service's command line into TOpcoes. Each option's default is the value the caller's
 * TOpcoes already holds, while the database options fall back to VARELO_PG* variables and then to
 * a default TConfigBanco. Checks run in a fixed order, and the first failure sets the message and
 * returns, leaving the later fields of `opcoes` unchanged.
 */
#include "service/Opcoes.h"

#include <QCommandLineParser>
#include <QHostAddress>

bool EnderecoLoopback(const QString& endereco) {
    if (endereco == QLatin1String("localhost"))
        return true;
    QHostAddress a;
    return a.setAddress(endereco) && a.isLoopback();
}

bool LeOpcoes(const QStringList& argumentos, TOpcoes& opcoes, QString& saida, int& codigo) {
    const TConfigBanco padrao;
    // Environment values only replace the built-in defaults; an option given on the command line
    // still wins over them.
    const QString host = qEnvironmentVariable("VARELO_PGHOST", padrao.Host);
    // Kept as text: an unusable VARELO_PGPORT is reported by the database port check below, just
    // like a bad --bd-porta.
    const QString porta = qEnvironmentVariable("VARELO_PGPORT", QString::number(padrao.Porta));
    const QString usuario = qEnvironmentVariable("VARELO_PGUSER", padrao.Usuario);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Serviço de nuvem de referência: recebe os cadastros do exportador e entrega os\n"
        "pedidos ao importador, sob /api/ordix; administração em /dev/ (só loopback).\n"
        "A senha do banco vem de --bd-senha ou da variável VARELO_PGPASSWORD."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra esta ajuda."));
    // The defaults come from `opcoes` itself, so a caller can preset the address, port and thread
    // count before parsing.
    const QCommandLineOption endereco(
        QStringLiteral("endereco"),
        QStringLiteral("Endereço de escuta, só loopback (padrão: %1).").arg(opcoes.Endereco),
        QStringLiteral("ip"), opcoes.Endereco);
    const QCommandLineOption portaOp(
        QStringLiteral("porta"), QStringLiteral("Porta de escuta; 0 (o padrão) escolhe uma livre."),
        QStringLiteral("n"), QString::number(opcoes.Porta));
    const QCommandLineOption certificado(
        QStringLiteral("certificado"),
        QStringLiteral("Certificado do servidor (PEM, com a cadeia); liga o HTTPS."),
        QStringLiteral("arquivo"));
    const QCommandLineOption chave(QStringLiteral("chave"),
                                   QStringLiteral("Chave privada do certificado (PEM)."),
                                   QStringLiteral("arquivo"));
    const QCommandLineOption linhas(
        QStringLiteral("linhas"),
        QStringLiteral("Máximo de linhas de execução, uma por conexão aberta, criadas conforme\n"
                       "a necessidade (padrão: %1).")
            .arg(opcoes.Linhas),
        QStringLiteral("n"), QString::number(opcoes.Linhas));
    const QCommandLineOption bdHost(
        QStringLiteral("bd-host"),
        QStringLiteral("Servidor PostgreSQL do serviço (padrão: %1).").arg(host),
        QStringLiteral("host"), host);
    const QCommandLineOption bdPorta(QStringLiteral("bd-porta"),
                                     QStringLiteral("Porta do PostgreSQL (padrão: %1).").arg(porta),
                                     QStringLiteral("n"), porta);
    const QCommandLineOption bdUsuario(
        QStringLiteral("bd-usuario"),
        QStringLiteral("Usuário do PostgreSQL (padrão: %1).").arg(usuario), QStringLiteral("nome"),
        usuario);
    const QCommandLineOption bdSenha(QStringLiteral("bd-senha"),
                                     QStringLiteral("Senha do PostgreSQL."),
                                     QStringLiteral("senha"));
    const QCommandLineOption bdNome(
        QStringLiteral("bd-nome"),
        QStringLiteral("Banco do serviço, criado com as tabelas quando falta (padrão: %1).")
            .arg(padrao.Nome),
        QStringLiteral("nome"), padrao.Nome);
    const QCommandLineOption falhas(
        QStringLiteral("falhas-aleatorias"),
        QStringLiteral("Falhas aleatórias em /api/ordix: cada requisição falha com a chance TAXA\n"
                       "(0 a 1), sorteada a partir da SEMENTE; ATRASO_MS é a espera do tipo\n"
                       "atraso (padrão: 1000)."),
        QStringLiteral("semente:taxa[:atraso_ms]"));
    p.addOptions({help, endereco, portaOp, certificado, chave, linhas, bdHost, bdPorta, bdUsuario,
                  bdSenha, bdNome, falhas});

    // Unknown options or a missing value end here with exit code 2.
    if (!p.parse(argumentos)) {
        saida = p.errorText() + QLatin1Char('\n');
        codigo = 2;
        return false;
    }
    // Help returns false with code 0, so the caller prints it and exits without starting the
    // service.
    if (p.isSet(help)) {
        saida = p.helpText();
        codigo = 0;
        return false;
    }
    // Every error return from here on carries exit code 2.
    codigo = 2;
    if (!p.positionalArguments().isEmpty()) {
        saida = QStringLiteral("argumento inesperado: %1\n").arg(p.positionalArguments().first());
        return false;
    }
    bool ok = false;
    opcoes.Endereco = p.value(endereco);
    if (!EnderecoLoopback(opcoes.Endereco)) {
        saida =
            QStringLiteral("o serviço só escuta em endereços loopback: %1\n").arg(opcoes.Endereco);
        return false;
    }
    // 0 is allowed and means a free port chosen at start; 65535 is the largest TCP port.
    opcoes.Porta = p.value(portaOp).toInt(&ok);
    if (!ok || opcoes.Porta < 0 || opcoes.Porta > 65535) {
        saida = QStringLiteral("porta inválida: %1\n").arg(p.value(portaOp));
        return false;
    }
    opcoes.Certificado = p.value(certificado);
    opcoes.Chave = p.value(chave);
    // One without the other is refused: HTTPS needs both files, and Https() looks only at the
    // certificate.
    if (opcoes.Certificado.isEmpty() != opcoes.Chave.isEmpty()) {
        saida = QStringLiteral("--certificado e --chave andam juntos\n");
        return false;
    }
    opcoes.Linhas = p.value(linhas).toInt(&ok);
    if (!ok || opcoes.Linhas < 2 || opcoes.Linhas > 1024) {
        saida = QStringLiteral("--linhas deve estar entre 2 e 1024\n");
        return false;
    }
    opcoes.Banco.Host = p.value(bdHost);
    opcoes.Banco.Porta = p.value(bdPorta).toInt(&ok);
    if (!ok) {
        saida = QStringLiteral("porta do banco inválida: %1\n").arg(p.value(bdPorta));
        return false;
    }
    opcoes.Banco.Usuario = p.value(bdUsuario);
    // The option wins when given, even if empty. Otherwise the variable is used, and an unset
    // variable gives an empty password.
    opcoes.Banco.Senha =
        p.isSet(bdSenha) ? p.value(bdSenha) : qEnvironmentVariable("VARELO_PGPASSWORD");
    opcoes.Banco.Nome = p.value(bdNome);
    // Without the option, FalhasAleatorias keeps whatever the caller set; with it, a text
    // LeModoAleatorio rejects stops here.
    if (p.isSet(falhas)) {
        opcoes.FalhasAleatorias = LeModoAleatorio(p.value(falhas));
        if (!opcoes.FalhasAleatorias) {
            saida = QStringLiteral("--falhas-aleatorias: use SEMENTE:TAXA[:ATRASO_MS], com TAXA de "
                                   "0 a 1 e ATRASO_MS de 0 a 600000: %1\n")
                        .arg(p.value(falhas));
            return false;
        }
    }
    // This is the only path that returns true, with code 0 and `saida` left untouched.
    codigo = 0;
    return true;
}
