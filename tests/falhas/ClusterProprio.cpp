/*
 * Sets up and drives a PostgreSQL server private to one fault run. Inicia finds initdb, creates
 * the data folder and a password file, initialises the cluster and starts it on a free loopback
 * port. Reinicia stops the server at once and starts it again, while Para and the destructor stop
 * it only when FRodando says it runs. Every server program goes through roda and executa, which
 * run it as the postgres user under root and turn a failed exit or a timeout into error text.
 * FBin, FDados and FPorta are set only in Inicia, so Reinicia and ExportaAmbiente depend on it
 * having succeeded.
 */
#include "tests/falhas/ClusterProprio.h"

#include <pwd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <unistd.h>

namespace {

bool root() {
    return ::geteuid() == 0;
}

// initdb and postgres refuse to run as root.
QProcess* executa(QProcess& p, const QString& programa, const QStringList& argumentos) {
    if (root())
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                            programa} +
                    argumentos);
    else
        p.start(programa, argumentos);
    return &p;
}

// Output and errors are merged, so a failure's text carries both. The result is empty only on a
// normal exit with code 0. On timeout the process is killed and reaped before returning.
QString roda(const QString& programa, const QStringList& argumentos, int prazoMs = 120000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    executa(p, programa, argumentos);
    if (!p.waitForFinished(prazoMs)) {
        p.kill();
        p.waitForFinished();
        return programa + QStringLiteral(": não terminou");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return programa + QStringLiteral(" falhou: ") + QString::fromLocal8Bit(p.readAll());
    return {};
}

// Listening on port 0 lets the system pick a free port. The port is released when `s` is destroyed
// on return, and the result is 0 if the bind fails.
int portaLivre() {
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
}

// Without root the programs run as the current user, who already owns these files. Under root, a
// missing postgres user or a failed chown gives false.
bool entregaAoPostgres(const QString& caminho) {
    if (!root())
        return true;
    const passwd* pw = ::getpwnam("postgres");
    return pw && ::chown(QFile::encodeName(caminho).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

} // namespace

TClusterProprio::~TClusterProprio() {
    Para();
}

QString TClusterProprio::Inicia() {
    // Folders are tried in the order 15, 16, 17, and the loop stops at the first one with an
    // executable initdb.
    for (const char* versao : {"15", "16", "17"}) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(QLatin1String(versao));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()) {
            FBin = bin;
            break;
        }
    }
    if (FBin.isEmpty())
        return QStringLiteral("PostgreSQL (initdb) não encontrado");
    if (!FPasta.isValid())
        return QStringLiteral("pasta temporária não criada");
    // The folder is under /tmp, which the postgres user can always pass through; only the
    // folder itself is opened to it.
    if (!entregaAoPostgres(FPasta.path()))
        return QStringLiteral("não entregou a pasta ao usuário postgres");
    FDados = FPasta.filePath(QStringLiteral("dados"));
    const QString senha = FPasta.filePath(QStringLiteral("senha"));
    QDir().mkpath(FDados);
    QFile f(senha);
    if (!f.open(QIODevice::WriteOnly) || f.write(Senha().toUtf8() + '\n') < 0)
        return QStringLiteral("não gravou ") + senha;
    f.close();
    if (!entregaAoPostgres(FDados) || !entregaAoPostgres(senha))
        return QStringLiteral("não entregou a pasta ao usuário postgres");
    const QString erro =
        roda(FBin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), FDados, QStringLiteral("-U"), QStringLiteral("postgres"),
              QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--pwfile=") + senha,
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")});
    // The password file exists only for initdb's --pwfile and is removed whether or not initdb
    // succeeded.
    QFile::remove(senha);
    if (!erro.isEmpty())
        return erro;
    // A port found free may be taken before the server binds it: try a few.
    QString ultimo;
    // Each try draws a new port. After five failures the last error is returned, and FPorta keeps
    // the last port tried.
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        FPorta = portaLivre();
        ultimo = Sobe();
        if (ultimo.isEmpty())
            return {};
    }
    return ultimo;
}

QString TClusterProprio::PgCtl(const QStringList& argumentos) const {
    return roda(FBin + QStringLiteral("/pg_ctl"),
                QStringList{QStringLiteral("-D"), FDados} + argumentos);
}

QString TClusterProprio::Sobe() {
    // No Unix socket: the folder for it would have to be the postgres user's.
    const QString erro = PgCtl({QStringLiteral("-w"), QStringLiteral("-l"),
                                FDados + QStringLiteral("/servidor.log"), QStringLiteral("-o"),
                                QStringLiteral("-p %1 -h 127.0.0.1 -c unix_socket_directories='' "
                                               "-c max_connections=100 -c fsync=off")
                                    .arg(FPorta),
                                QStringLiteral("start")});
    // FRodando follows the outcome of the start, so Para only stops a server that came up.
    FRodando = erro.isEmpty();
    return erro;
}

QString TClusterProprio::Reinicia() {
    const QString erro = PgCtl({QStringLiteral("-w"), QStringLiteral("-m"),
                                QStringLiteral("immediate"), QStringLiteral("stop")});
    // If the stop fails, FRodando keeps its value and no start is tried.
    if (!erro.isEmpty())
        return erro;
    FRodando = false;
    return Sobe();
}

void TClusterProprio::Para() {
    if (!FRodando)
        return;
    // The stop's error text is ignored here, and FRodando is cleared either way.
    PgCtl({QStringLiteral("-w"), QStringLiteral("-m"), QStringLiteral("immediate"),
           QStringLiteral("stop")});
    FRodando = false;
}

void TClusterProprio::ExportaAmbiente() const {
    // These change this process's environment, so only processes started afterwards inherit them.
    qputenv("VARELO_PGHOST", "127.0.0.1");
    qputenv("VARELO_PGPORT", QByteArray::number(FPorta));
    qputenv("VARELO_PGUSER", "postgres");
    qputenv("VARELO_PGPASSWORD", Senha().toUtf8());
}
