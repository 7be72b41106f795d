#include "shared/Caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& caminhoDefinido() {
    static QString caminho;
    return caminho;
}
} // namespace

QString CaminhoExecutavel() {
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
    if (!valor.isEmpty() && QDir::isAbsolutePath(valor))
        return QDir::cleanPath(valor);
    return QDir::homePath() + QLatin1Char('/') + padrao;
}
