#pragma once

// Runs a built program the way an installed one runs: a copy of it in a folder of its own,
// without any display, with its own home and XDG folders, and collects what it printed.

#include "tests/common/Lancador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

struct TSaidaPrograma {
    int Codigo = -1;
    QStringList Linhas; // standard output, one entry per line
    QString Erros;      // standard error
};

class TProgramaTeste {
public:
    // `original`: the built executable; the copy keeps its name.
    explicit TProgramaTeste(const QString& original) {
        FExecutavel = FPasta.filePath(QStringLiteral("bin/") + QFileInfo(original).fileName());
        QDir().mkpath(FPasta.filePath(QStringLiteral("bin")));
        QDir().mkpath(Home());
        QFile::copy(original, FExecutavel);
    }

    QString Executavel() const { return FExecutavel; }
    QString PastaExecutavel() const { return FPasta.filePath(QStringLiteral("bin")); }
    QString Home() const { return FPasta.filePath(QStringLiteral("home")); }
    QString ConfigXdg() const { return FPasta.filePath(QStringLiteral("config")); }
    QString EstadoXdg() const { return FPasta.filePath(QStringLiteral("estado")); }

    TSaidaPrograma Executa(const QStringList& argumentos, int msLimite = 120000) const {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            ambiente.remove(QString::fromLatin1(v));
        ambiente.insert(QStringLiteral("HOME"), Home());
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigXdg());
        ambiente.insert(QStringLiteral("XDG_STATE_HOME"), EstadoXdg());
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.start(FExecutavel, argumentos);
        TSaidaPrograma s;
        if (!p.waitForStarted() || !p.waitForFinished(msLimite)) {
            p.kill();
            p.waitForFinished();
            s.Erros = QStringLiteral("não terminou: ") + p.errorString();
            return s;
        }
        s.Codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.Linhas = QString::fromUtf8(p.readAllStandardOutput())
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        s.Erros = QString::fromUtf8(p.readAllStandardError());
        return s;
    }

private:
    QTemporaryDir FPasta;
    QString FExecutavel;
};

// A certificate authority that signed nothing the service uses: trusting it instead of the
// right one must fail the certificate check. Made by scripts/certificados in `pasta`.
inline QString CaEstranha(const QString& pasta) {
    return NovosCertificados(pasta) + QStringLiteral("/ca.pem");
}

// The check's lines that failed, by step name ("FALHOU banco de dados: ..." gives
// "banco de dados").
inline QStringList PassosFalhos(const QStringList& linhas) {
    QStringList nomes;
    for (const QString& l : linhas)
        if (l.startsWith(QStringLiteral("FALHOU ")))
            nomes << l.mid(7, l.indexOf(QLatin1Char(':')) - 7);
    return nomes;
}
