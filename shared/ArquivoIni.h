#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads values from an INI file the way Windows does: section and key names without regard to
// letter case, the value is the text after the first '=' without surrounding blanks, a key
// present with an empty value gives the empty string, and a missing file, section or key gives
// the default. Values are cut to 2047 characters.
QString LeValorIni(const QString& arquivo, const QString& secao, const QString& chave,
                   const QString& padrao);

// One value to write into an INI file; a null value removes the key.
struct TValorIni {
    QString Secao;
    QString Chave;
    QString Valor;
};

// Writes `valores` into the INI file `arquivo` the way LeValorIni reads them, touching nothing
// else: the line the reader would read is replaced (its key keeps its spelling), a key not yet
// there goes at the end of the first section of that name, a section not yet there at the end
// of the file; comments, unknown keys and sections stay as they were, and every line ends in
// CR LF. A line break in a value becomes a blank. The file is replaced whole or not at all.
// Returns the error in words, or an empty text.
QString GravaValoresIni(const QString& arquivo, const QList<TValorIni>& valores);

// The places arquivo.ini is looked for, first choice first. Beside the executable always
// comes first (older installs and hand-made folders); then, for an installed program, on
// Windows the program data folder (C:\ProgramData\Varelo\), elsewhere
// $XDG_CONFIG_HOME/varelo/ (default ~/.config/varelo/) and /etc/varelo/.
QStringList CandidatosArquivoIni();

// The arquivo.ini the programs read: the first of CandidatosArquivoIni() that exists, else the
// one beside the executable (which is missing, so every value takes its default).
QString CaminhoArquivoIni();

// Where "Configurações" saves: the arquivo.ini read, when there is one; else beside the
// executable when that folder can be written, else (an installed program) the second place
// of CandidatosArquivoIni(): the program data folder on Windows, $XDG_CONFIG_HOME/varelo/
// elsewhere.
QString CaminhoParaGravarIni();

// --grava-configuracoes: the values of the INI file `origem` (as TConfiguracaoIni reads them)
// written into CaminhoParaGravarIni(), then `origem` removed. The settings window hands its
// values this way to a copy of the program run as administrator. The error in words, or empty.
QString GravaConfiguracoesDe(const QString& origem);

// The system-wide folder searched last (normally /etc/varelo; on Windows the program data
// folder). Tests point it at a folder of their own; an empty text puts the normal one back.
void DefinePastaConfiguracaoSistema(const QString& pasta);

// The keys of arquivo.ini, each with its default.
struct TConfiguracaoIni {
    QString Host;
    QString Senha;
    QString Login;
    QString Porta;
    QString Nome;
    QString Ssl;            // [bd] ssl: libpq's sslmode (empty: libpq's default)
    QString SslCertificado; // [bd] certificado: the authorities that sign the server's certificate
    QString ApiUrl;
    QString ApiCertificado;
    QString PastaImagens;

    static TConfiguracaoIni Le(const QString& arquivo = CaminhoArquivoIni());
    // The values as GravaValoresIni writes them back, under the keys Le reads.
    QList<TValorIni> ComoValoresIni() const;
};

// The production address of the cloud service, used when [api] url is absent.
extern const QString UrlApiPadrao;
