#pragma once

// The test programs built for Windows run under Wine, where the Linux programs the tests need
// (the reference service, scripts/certificados) cannot be run with QProcess: Wine starts them
// but hands back neither their output nor their exit. tests/windows/LancadorServicos.cpp, run
// natively by scripts/windows, starts them instead; VARELO_LANCADOR holds its address.

#include <QByteArray>
#include <QString>

// The Windows name of a Linux path under Wine's Z: drive, and back.
QString CaminhoWindows(const QString& caminhoLinux);
QString CaminhoLinux(const QString& caminhoWindows);

struct TRespostaLancador {
    int Status = 0; // 0: the launcher could not be reached
    QString Texto;
};

// A request to the launcher ("GET", "POST" or "DELETE").
TRespostaLancador PedeAoLancador(const char* metodo, const QString& caminho,
                                 const QByteArray& corpo = {});

// A new throwaway certificate authority and server certificate (scripts/certificados), made
// by the launcher on Windows and here elsewhere; the folder in this system's own form, empty
// on failure.
QString NovosCertificados(const QString& pastaLocal);
