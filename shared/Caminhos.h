#pragma once

#include <QString>

// The running executable's full path. The configuration file and the log live beside it.
// Tests point it at a folder of their own so that each test has its own files.
QString CaminhoExecutavel();
QString PastaExecutavel();
void DefineCaminhoExecutavel(const QString& caminho);

// An XDG base folder ("XDG_CONFIG_HOME", "XDG_STATE_HOME"): the variable when it holds an
// absolute path (a relative one is to be ignored), else `padrao` under the home folder
// (".config", ".local/state").
QString PastaXdg(const char* variavel, const QString& padrao);

// Whether files can be made in `pasta`. On Windows only making one tells: the folder's
// attributes say "writable" where its access rules refuse the user (under Program Files).
bool PastaAceitaArquivos(const QString& pasta);

// Windows' program data folder for this system (normally C:\ProgramData\Varelo): arquivo.ini of
// an installed copy and the service's log. Empty elsewhere.
QString PastaDadosDoPrograma();
