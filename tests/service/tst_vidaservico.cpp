// The reference service started by a test program ends with that program, even when the
// program is killed where it can stop nothing: a crashed test must not leave a service
// holding its port and database.
#include "tests/service/ServicoTeste.h"

#include <csignal>
#include <cstdio>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

namespace {

// Alive: the process exists and is not a zombie waiting for a parent that reaps nothing.
bool vivo(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray texto = stat.readAll();
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the
    // last one.
    const qsizetype fim = texto.lastIndexOf(')');
    return fim >= 0 && texto.mid(fim + 2, 1) != "Z";
}

// The child: starts a service, prints its process id, and waits to be killed.
int filho() {
    TServicoTeste servico;
    const QString erro = servico.Inicia();
    if (!erro.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    std::printf("%lld\n", servico.Pid());
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

class TstVidaServico : public QObject {
    Q_OBJECT

private slots:
    void terminaComOProgramaDeTeste() {
        QProcess programa;
        programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        programa.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--filho")});
        QVERIFY(programa.waitForStarted());
        QByteArray saida;
        while (!saida.contains('\n') && programa.waitForReadyRead(60000))
            saida += programa.readAllStandardOutput();
        const qint64 pid = saida.trimmed().toLongLong();
        QVERIFY2(pid > 0, saida.constData());
        const auto semSobras = qScopeGuard([pid] {
            if (vivo(pid))
                ::kill(pid_t(pid), SIGKILL);
        });
        QVERIFY(vivo(pid));

        ::kill(pid_t(programa.processId()), SIGKILL);
        QVERIFY(programa.waitForFinished());
        QCOMPARE(programa.exitStatus(), QProcess::CrashExit);

        QTRY_VERIFY_WITH_TIMEOUT(!vivo(pid), 60000);
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--filho") == 0)
        return filho();
    TstVidaServico t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_vidaservico.moc"
