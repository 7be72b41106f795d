/*
 * Reads and writes INI files line by line with the same matching rules on both sides, so the line
 * GravaValoresIni replaces is the one LeValorIni would read. The two helpers secaoDaLinha and
 * linhaDaChave keep the two in step. The file also chooses which arquivo.ini to use among the
 * candidate folders, and loads or saves the whole set of known keys as TConfiguracaoIni. A system
 * folder set by DefinePastaConfiguracaoSistema lives in a function-local static and is consulted
 * each time the candidates are built.
 */
#include "shared/ArquivoIni.h"

#include "shared/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

const QString UrlApiPadrao = QStringLiteral("https://api.varelo.com.br");

namespace {
constexpr int TamanhoMaximoValor = 2047;

QString pastaImagensPadrao() {
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\varelo\\IMAGENS\\PRODUTOS\\");
#else
    return QDir::homePath() + QStringLiteral("/varelo/IMAGENS/PRODUTOS/");
#endif
}
// The section a line opens ("[bd]" gives "bd"), or a null text when it opens none.
QString secaoDaLinha(const QString& linha) {
    const QString l = linha.trimmed();
    if (!l.startsWith(QLatin1Char('[')))
        return {};
    const int fim = l.indexOf(QLatin1Char(']'));
    // A header without ']' still names a section: for "[bd", indexOf gives -1 and mid takes the
    // rest, "bd".
    return l.mid(1, fim < 0 ? -1 : fim - 1).trimmed();
}

// For "  Host = x" and the key "host" this is true. The text before the first '=' is trimmed and
// compared without regard to case; a line without '=' never matches.
bool linhaDaChave(const QString& linha, const QString& chave) {
    const QString l = linha.trimmed();
    const int igual = l.indexOf(QLatin1Char('='));
    return igual >= 0 && l.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) == 0;
}

} // namespace

QString LeValorIni(const QString& arquivo, const QString& secao, const QString& chave,
                   const QString& padrao) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return padrao;
    // Lines are split on '\n' only. In a CRLF file each line keeps its '\r', which trimmed()
    // removes from both headers and values.
    const QString texto = QString::fromUtf8(f.readAll());
    bool naSecao = false;
    for (const QString& linha : texto.split(QLatin1Char('\n'))) {
        // Each section header resets the scope. A section name that appears again is searched
        // again, so the first matching key in any section of that name wins.
        if (const QString nome = secaoDaLinha(linha); !nome.isNull()) {
            naSecao = nome.compare(secao, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only the first '=' separates key and value, so "a=b=c" gives "b=c".
        if (naSecao && linhaDaChave(linha, chave))
            return linha.mid(linha.indexOf(QLatin1Char('=')) + 1)
                .trimmed()
                .left(TamanhoMaximoValor);
    }
    return padrao;
}

namespace {
void gravaValor(QStringList& linhas, const TValorIni& v) {
    QString valor = v.Valor;
    // "\r\n" is replaced first so that it becomes one blank, not two.
    valor.replace(QLatin1String("\r\n"), QLatin1String(" "));
    valor.replace(QLatin1Char('\r'), QLatin1Char(' '));
    valor.replace(QLatin1Char('\n'), QLatin1Char(' '));
    bool naSecao = false;
    int fimDaPrimeira = -1; // the last non-blank line of the first section of that name
    bool primeiraAcabou = false;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString secao = secaoDaLinha(linhas[i]);
        if (!secao.isNull()) {
            if (naSecao)
                primeiraAcabou = true;
            naSecao = secao.compare(v.Secao, Qt::CaseInsensitive) == 0;
            // The end of the section starts at its header line, so a key added to an empty section
            // goes right under the header.
            if (naSecao && fimDaPrimeira < 0)
                fimDaPrimeira = i;
            continue;
        }
        // Only non-blank lines move the end, so a new key lands before the blank lines that
        // separate the next section.
        if (naSecao && !primeiraAcabou && !linhas[i].trimmed().isEmpty())
            fimDaPrimeira = i;
        if (!naSecao || !linhaDaChave(linhas[i], v.Chave))
            continue;
        // The line the reader reads: the first of that key in a section of that name.
        if (valor.isNull()) {
            linhas.removeAt(i);
        } else {
            const QString l = linhas[i].trimmed();
            // The key keeps its spelling and loses the blanks around '=': "  HOST = a" becomes
            // "HOST=b".
            linhas[i] = l.left(l.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + valor;
        }
        return;
    }
    // Removing a key that is not there changes nothing.
    if (valor.isNull())
        return;
    const QString linha = v.Chave + QLatin1Char('=') + valor;
    if (fimDaPrimeira >= 0) {
        linhas.insert(fimDaPrimeira + 1, linha);
        return;
    }
    // A blank line separates the new section unless the text is empty or already ends in a blank
    // line.
    if (!linhas.isEmpty() && !linhas.last().trimmed().isEmpty())
        linhas << QString();
    linhas << QLatin1Char('[') + v.Secao + QLatin1Char(']') << linha;
}
} // namespace

QString GravaValoresIni(const QString& arquivo, const QList<TValorIni>& valores) {
    QString texto;
    QFile f(arquivo);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("não foi possível ler %1: %2").arg(arquivo, f.errorString());
        texto = QString::fromUtf8(f.readAll());
        f.close();
    }
    // Line ends are reduced to LF for the split, and each line gets CR LF back when written.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast(); // the end of the last line, not a line
    for (const TValorIni& v : valores)
        gravaValor(linhas, v);
    // Creates the folder first, so the first save into a new configuration folder works.
    QDir().mkpath(QFileInfo(arquivo).path());
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // leaves the old file as it was.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        return QStringLiteral("não foi possível gravar %1: %2").arg(arquivo, saida.errorString());
    for (const QString& linha : linhas)
        saida.write(linha.toUtf8() + QByteArrayLiteral("\r\n"));
    if (!saida.commit())
        return QStringLiteral("não foi possível gravar %1: %2").arg(arquivo, saida.errorString());
    return {};
}

namespace {
QString& pastaSistemaDefinida() {
    // Lives for the whole process; an empty text means the normal system folder.
    static QString pasta;
    return pasta;
}
} // namespace

void DefinePastaConfiguracaoSistema(const QString& pasta) {
    pastaSistemaDefinida() = pasta;
}

QStringList CandidatosArquivoIni() {
    const QString nome = QStringLiteral("/arquivo.ini");
    QStringList lista{PastaExecutavel() + nome};
#ifdef Q_OS_WIN
    lista << (pastaSistemaDefinida().isEmpty() ? PastaDadosDoPrograma() : pastaSistemaDefinida()) +
                 nome;
#else
    lista << PastaXdg("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/varelo") +
                 nome;
    const QString sistema =
        pastaSistemaDefinida().isEmpty() ? QStringLiteral("/etc/varelo") : pastaSistemaDefinida();
    lista << sistema + nome;
#endif
    return lista;
}

QString CaminhoParaGravarIni() {
    const QString lido = CaminhoArquivoIni();
    // An existing file is rewritten where it was found, even in a lower-priority folder.
    if (QFileInfo(lido).isFile())
        return lido;
    const QStringList candidatos = CandidatosArquivoIni();
    if (PastaAceitaArquivos(QFileInfo(candidatos.first()).path()))
        return candidatos.first();
    // The list always holds at least two entries, so at(1) exists.
    return candidatos.at(1);
}

QString GravaConfiguracoesDe(const QString& origem) {
    if (!QFileInfo(origem).isFile())
        return QStringLiteral("arquivo não encontrado: %1").arg(QDir::toNativeSeparators(origem));
    const QString erro =
        GravaValoresIni(CaminhoParaGravarIni(), TConfiguracaoIni::Le(origem).ComoValoresIni());
    // The values hold the database password: the copy goes whether they were written or not.
    QFile::remove(origem);
    return erro;
}

QString CaminhoArquivoIni() {
    const QStringList candidatos = CandidatosArquivoIni();
    for (const QString& caminho : candidatos)
        if (QFileInfo(caminho).isFile())
            return caminho;
    // When no candidate exists, the one beside the executable is returned, and every read then
    // gives its default.
    return candidatos.first();
}

TConfiguracaoIni TConfiguracaoIni::Le(const QString& arquivo) {
    TConfiguracaoIni c;
    // Each key opens and scans the file on its own, and each falls back to its own default.
    c.Host = LeValorIni(arquivo, QStringLiteral("bd"), QStringLiteral("host"),
                        QStringLiteral("127.0.0.1"));
    c.Senha = LeValorIni(arquivo, QStringLiteral("dadosbanco"), QStringLiteral("senha"),
                         QStringLiteral("X83PLUMAGE47"));
    c.Login = LeValorIni(arquivo, QStringLiteral("dadosbanco"), QStringLiteral("login"),
                         QStringLiteral("postgres"));
    c.Porta = LeValorIni(arquivo, QStringLiteral("dadosbanco"), QStringLiteral("porta"),
                         QStringLiteral("5432"));
    c.Nome =
        LeValorIni(arquivo, QStringLiteral("bd"), QStringLiteral("nome"), QStringLiteral("varelo"));
    c.Ssl = LeValorIni(arquivo, QStringLiteral("bd"), QStringLiteral("ssl"), QString());
    c.SslCertificado =
        LeValorIni(arquivo, QStringLiteral("bd"), QStringLiteral("certificado"), QString());
    c.ApiUrl = LeValorIni(arquivo, QStringLiteral("api"), QStringLiteral("url"), UrlApiPadrao);
    c.ApiCertificado =
        LeValorIni(arquivo, QStringLiteral("api"), QStringLiteral("certificado"), QString());
    c.PastaImagens = LeValorIni(arquivo, QStringLiteral("imagens"), QStringLiteral("pasta"),
                                pastaImagensPadrao());
    return c;
}

QList<TValorIni> TConfiguracaoIni::ComoValoresIni() const {
    const auto v = [](const char* secao, const char* chave, const QString& valor) {
        return TValorIni{QString::fromLatin1(secao), QString::fromLatin1(chave), valor};
    };
    // An optional key left empty is left out (null), not written empty.
    const auto opcional = [](const QString& valor) { return valor.isEmpty() ? QString() : valor; };
    // Only Ssl and the two certificates are nulled when empty, which removes their keys. The other
    // keys are always written, even when empty.
    return {v("bd", "host", Host),
            v("bd", "nome", Nome),
            v("bd", "ssl", opcional(Ssl)),
            v("bd", "certificado", opcional(SslCertificado)),
            v("dadosbanco", "login", Login),
            v("dadosbanco", "senha", Senha),
            v("dadosbanco", "porta", Porta),
            v("api", "url", ApiUrl),
            v("api", "certificado", opcional(ApiCertificado)),
            v("imagens", "pasta", PastaImagens)};
}
