#pragma once

// Pictures of windows taken by the tests, kept in one folder (VARELO_SHOTS, else the working
// folder) so that a person can look at what each window showed.

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

inline QString PastaFotos() {
    const QString pasta = qEnvironmentVariable("VARELO_SHOTS", QDir::currentPath());
    QDir().mkpath(pasta);
    return pasta;
}

// `nome`: the file's name in the folder, its ending choosing the format.
inline bool SalvaFoto(const QImage& imagem, const QString& nome) {
    return imagem.save(PastaFotos() + QLatin1Char('/') + nome);
}

inline bool SalvaFoto(QWidget* janela, const QString& nome) {
    return janela->grab().save(PastaFotos() + QLatin1Char('/') + nome);
}
