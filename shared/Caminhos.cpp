/*
 * Finds where the programs' files go: the executable's path, which a setter can override, and its
 * folder, the XDG base folders, whether a folder accepts new files, and Windows' program data
 * folder.
 */
#include "shared/Caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#ifdef Q_OS_WIN
#include <windows.h>
// after windows.h, whose types it uses
#include <shlobj.h>
#endif

namespace {
// A function-local static, built on first use; it stays empty until DefineCaminhoExecutavel sets
// it.
QString& caminhoDefinido() {
    static QString caminho;
    return caminho;
}
} // namespace

QString CaminhoExecutavel() {
    // Setting an empty path again brings back the real executable's path.
    if (!caminhoDefinido().isEmpty())
        return caminhoDefinido();
    return QCoreApplication::applicationFilePath();
}

QString PastaExecutavel() {
    return QFileInfo(CaminhoExecutavel()).absolutePath();
}

void DefineCaminhoExecutavel(const QString& caminho) {
    caminhoDefinido() = caminho;
}

QString PastaXdg(const char* variavel, const QString& padrao) {
    const QString valor = qEnvironmentVariable(variavel);
    // A relative value is ignored and falls back to the home folder plus `padrao`.
    if (!valor.isEmpty() && QDir::isAbsolutePath(valor))
        return QDir::cleanPath(valor);
    return QDir::homePath() + QLatin1Char('/') + padrao;
}

bool PastaAceitaArquivos(const QString& pasta) {
    const QFileInfo info(pasta);
    if (!info.isDir())
        return false;
#ifdef Q_OS_WIN
    // The probe file is removed when it goes out of scope.
    QTemporaryFile prova(pasta + QStringLiteral("/.varelo-XXXXXX"));
    return prova.open();
#else
    return info.isWritable();
#endif
}

QString PastaDadosDoPrograma() {
#ifdef Q_OS_WIN
    // The known folder, not %ProgramData%: a service's environment may name another one.
    PWSTR caminho = nullptr;
    QString pasta;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &caminho)))
        pasta = QString::fromWCharArray(caminho);
    // Freed whether or not the call succeeded.
    CoTaskMemFree(caminho);
    if (pasta.isEmpty() || !QDir::isAbsolutePath(pasta))
        pasta = QStringLiteral("C:/ProgramData");
    return QDir::fromNativeSeparators(pasta) + QStringLiteral("/Varelo");
#else
    return {};
#endif
}
