#include "shared/uFuncoesUteis.h"

#include "shared/Caminhos.h"
#include "shared/Dataset.h"
#include "shared/Relogio.h"

#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QThreadStorage>
#include <utility>

namespace {
IApresentador* apresentador = nullptr;
thread_local int alertasDestaLinha = 0;

// The entries a thread already reported, when it asked for each once (RelataUmaVezPorLinha).
struct TRelatados {
    static constexpr int Maximo = 4096;
    QSet<QString> Chaves;
    QList<QString> Ordem; // the oldest first, forgotten past Maximo

    // False when `chave` was reported already; otherwise remembers it.
    bool Novo(const QString& chave) {
        if (Chaves.contains(chave))
            return false;
        Chaves.insert(chave);
        Ordem.append(chave);
        if (Ordem.size() > Maximo)
            Chaves.remove(Ordem.takeFirst());
        return true;
    }
};
// Qt's own per-thread storage, which frees it as the thread ends: a thread_local object with a
// destructor is not safe with MinGW's emulated thread-local storage.
QThreadStorage<TRelatados*> relatadosDestaLinha;
// Lives on the thread that installed the presenter: calls from other threads are queued to it.
std::unique_ptr<QObject> contextoApresentador;

// Runs `chamada` on the presenter's thread: at once when called there (or when there is no
// presenter), otherwise as a queued call, without waiting for it.
template <class F> void noApresentador(F chamada) {
    QObject* contexto = contextoApresentador.get();
    if (!contexto || contexto->thread() == QThread::currentThread())
        chamada();
    else
        QMetaObject::invokeMethod(contexto, std::move(chamada), Qt::QueuedConnection);
}

// The short date of the current locale and a time with seconds, as the entry's stamp.
QString textoDataHora(const QDateTime& momento) {
    return QLocale().toString(momento.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           momento.time().toString(QStringLiteral("HH:mm:ss"));
}

// The length of the line break at `i` (CR LF is one), 0 when there is none. Besides CR and
// LF, what some readers break lines at: NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
qsizetype quebraEm(QStringView texto, qsizetype i) {
    switch (texto[i].unicode()) {
    case u'\r':
        return i + 1 < texto.size() && texto[i + 1] == u'\n' ? 2 : 1;
    case u'\n':
    case 0x85:
    case 0x2028:
    case 0x2029:
        return 1;
    default:
        return 0;
    }
}

// Code points: a surrogate pair counts once.
qsizetype contaCaracteres(QStringView texto) {
    qsizetype n = texto.size();
    for (qsizetype i = 0; i + 1 < texto.size(); ++i)
        if (texto[i].isHighSurrogate() && texto[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

// The mark that stands for the part of a text left out.
QString marcaDeCorte(QStringView deixado) {
    const qsizetype n = contaCaracteres(deixado);
    return QStringLiteral("[... texto cortado: mais %1 %2]")
        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n),
             n == 1 ? QStringLiteral("caractere") : QStringLiteral("caracteres"));
}

// A control character as the log shows it: C0 ones (but the tab) and DEL as their pictures,
// C1 ones as the replacement character. So a terminal showing the file runs no escape
// sequence of a text, and tools do not take the file for binary over a NUL.
QChar controleVisivel(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t')
        return QChar(char16_t(0x2400 + u));
    if (u == 0x7F)
        return QChar(char16_t(0x2421));
    if (u >= 0x80 && u < 0xA0)
        return QChar(QChar::ReplacementCharacter);
    return c;
}

bool pareceTraco(QChar c) {
    switch (c.unicode()) {
    case 0x2212: // minus sign
    case 0x23AF: // horizontal line extension
    case 0x2500: // box drawings, light and heavy horizontal
    case 0x2501:
    case 0x2550: // box drawings, double horizontal
        return true;
    default:
        return c.category() == QChar::Punctuation_Dash;
    }
}

// A line of a value that a person or a tool could take for the start of an entry or of a
// field: dashes only (blanks and invisible characters aside), or a field's label first.
bool pareceInicioDeEntrada(const QString& linha) {
    static const QRegularExpression rotulo(
        QStringLiteral("^[\\s\\p{Cf}]*(data\\s*/\\s*hora|m[oó]dulo|tabela|fun[çc][ãa]o|foto|"
                       "erro)\\s*:"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    bool tracos = false;
    for (const QChar c : linha) {
        if (c.isSpace() || c.category() == QChar::Other_Format)
            continue;
        if (!pareceTraco(c)) {
            tracos = false;
            break;
        }
        tracos = true;
    }
    return tracos || rotulo.match(linha).hasMatch();
}

// A value as an entry writes it (see GravaLogErro). Its first line follows the field's label,
// so only the lines after it can pass for anything else.
QString valorDoLog(const QString& valor) {
    const QString cortado = CortaEmCaracteres(valor, MaximoCaracteresLog);
    QStringList linhas;
    QString linha;
    for (qsizetype i = 0; i < cortado.size();) {
        if (const qsizetype quebra = quebraEm(cortado, i)) {
            linhas << linha;
            linha.clear();
            i += quebra;
        } else {
            linha += controleVisivel(cortado[i++]);
        }
    }
    linhas << linha;
    for (qsizetype i = 1; i < linhas.size(); ++i)
        if (pareceInicioDeEntrada(linhas[i]))
            linhas[i].prepend(QStringLiteral("> "));
    if (cortado.size() < valor.size())
        linhas << marcaDeCorte(QStringView(valor).sliced(cortado.size()));
    return linhas.join(QStringLiteral("\r\n"));
}

// The log file's older generations: NOME.1 (the most recent) to NOME.GeracoesLog. The
// oldest is dropped, each other takes the next number, and the file itself becomes NOME.1.
void giraLog(const QString& caminho) {
    const auto geracao = [&caminho](int n) {
        return caminho + QLatin1Char('.') + QString::number(n);
    };
    QFile::remove(geracao(GeracoesLog));
    for (int n = GeracoesLog - 1; n >= 1; --n)
        QFile::rename(geracao(n), geracao(n + 1));
    QFile::rename(caminho, geracao(1));
}

// The threads of a program write one entry at a time, so that a rotation never falls inside
// another thread's entry.
QMutex travaLog;

bool gravaEntrada(const QString& Modulo, const QString& Tabela, const QString& Funcao,
                  const QString& Erro) {
    const QString pastaFoto = PastaLog() + QStringLiteral("/LOG");
    if (!QDir().mkpath(pastaFoto))
        return false;

    QString carimbo = textoDataHora(Agora());
    carimbo.replace(QLatin1Char('/'), QLatin1Char('-'));
    carimbo.replace(QLatin1Char(' '), QLatin1Char('_'));
    carimbo.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString foto =
        QDir::toNativeSeparators(pastaFoto + QLatin1Char('/') + Modulo + QLatin1Char('_') +
                                 carimbo + QStringLiteral(".bmp"));

    const QString tracos(70, QLatin1Char('-'));
    const QString crlf = QStringLiteral("\r\n");
    QString entrada;
    entrada += tracos + crlf;
    entrada += QStringLiteral("Data / Hora : ") + textoDataHora(Agora()) + crlf;
    entrada += QStringLiteral("Modulo      : ") + valorDoLog(Modulo) + crlf;
    entrada += QStringLiteral("Tabela      : ") + valorDoLog(Tabela) + crlf;
    entrada += QStringLiteral("Função      : ") + valorDoLog(Funcao) + crlf;
    entrada += QStringLiteral("Foto        : ") + valorDoLog(foto) + crlf;
    entrada += QStringLiteral("Erro        : ") + valorDoLog(Erro) + crlf;
    entrada += tracos + crlf;

    const QByteArray bytes = entrada.toUtf8();
    const QMutexLocker trava(&travaLog);
    const QString caminho = CaminhoArquivoLog();
    // Rotated before it passes the limit: an entry is never split across two files.
    const qint64 tamanho = QFileInfo(caminho).size();
    if (tamanho > 0 && tamanho + bytes.size() > TamanhoMaximoLog)
        giraLog(caminho);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool gravou = arquivo.write(bytes) == bytes.size();
    arquivo.close();
    return gravou && arquivo.error() == QFileDevice::NoError;
}
} // namespace

void InstalaApresentador(IApresentador* novo) {
    apresentador = novo;
    contextoApresentador.reset(novo ? new QObject : nullptr);
}

IApresentador* ApresentadorAtual() {
    return apresentador;
}

QString TextoDeAlerta(const QString& Texto) {
    qsizetype fim = CortaEmCaracteres(Texto, MaximoCaracteresAlerta).size();
    int linhas = 1;
    for (qsizetype i = 0; i < fim;) {
        const qsizetype quebra = quebraEm(Texto, i);
        if (quebra == 0) {
            ++i;
        } else if (++linhas > MaximoLinhasAlerta) {
            fim = i;
        } else {
            i += quebra;
        }
    }
    if (fim == Texto.size())
        return Texto;
    return Texto.left(fim) + QLatin1Char('\n') + marcaDeCorte(QStringView(Texto).sliced(fim));
}

int AlertasDestaLinha() {
    return alertasDestaLinha;
}

void RelataFalhaSemAlerta(const QString& Funcao, const QString& Erro, int alertasAntes) {
    if (!Erro.isEmpty() && alertasDestaLinha == alertasAntes)
        GravaLogErro(QString(), QString(), Funcao, Erro, true);
}

bool ExibeMensagem(const QString& Texto, TTipoAlerta Tipo, const QString& CaptionConfirmar,
                   const QString& CaptionCancelar) {
    ++alertasDestaLinha;
    const QString texto = TextoDeAlerta(Texto);
    if (!apresentador) {
        std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
        return false;
    }
    QObject* contexto = contextoApresentador.get();
    if (contexto->thread() == QThread::currentThread())
        return apresentador->ExibeMensagem(texto, Tipo, CaptionConfirmar, CaptionCancelar);
    noApresentador([=] {
        if (apresentador)
            apresentador->MostraMensagem(texto, Tipo, CaptionConfirmar, CaptionCancelar, {});
    });
    return false;
}

void PerguntaMensagem(const QString& Texto, TTipoAlerta Tipo, QObject* receptor,
                      const std::function<void(bool)>& resposta, const QString& CaptionConfirmar,
                      const QString& CaptionCancelar) {
    // The answer travels back as a queued call to the receiver, which Qt drops when the
    // receiver is gone by then.
    ++alertasDestaLinha;
    auto responde = [alvo = QPointer<QObject>(receptor), resposta](bool r) {
        if (alvo)
            QMetaObject::invokeMethod(
                alvo.data(), [resposta, r] { resposta(r); }, Qt::QueuedConnection);
    };
    const QString texto = TextoDeAlerta(Texto);
    if (!apresentador) {
        std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
        responde(false);
        return;
    }
    noApresentador([=] {
        if (apresentador)
            apresentador->MostraMensagem(texto, Tipo, CaptionConfirmar, CaptionCancelar, responde);
        else
            responde(false);
    });
}

void AposAlertas(const std::function<void()>& depois) {
    noApresentador([depois] {
        if (apresentador)
            apresentador->AposAlertas(depois);
        else
            depois();
    });
}

void ExibeCarregando(bool Fechar) {
    noApresentador([Fechar] {
        if (apresentador)
            apresentador->ExibeCarregando(Fechar);
    });
}

void AtualizaCarregando(const QString& Texto) {
    noApresentador([Texto] {
        if (apresentador)
            apresentador->AtualizaCarregando(Texto);
    });
}

namespace {
QMutex mutexPastaLog;
QString pastaLogDefinida;
} // namespace

void DefinePastaLog(const QString& pasta) {
    const QMutexLocker trava(&mutexPastaLog);
    pastaLogDefinida = QDir::fromNativeSeparators(pasta);
}

QString PastaLog() {
    {
        const QMutexLocker trava(&mutexPastaLog);
        if (!pastaLogDefinida.isEmpty())
            return pastaLogDefinida;
    }
#ifdef Q_OS_WIN
    // Not beside an installed copy (its uninstaller beside it), whose folder only
    // administrators may change, and which an upgrade replaces whole: its log belongs to the
    // user who runs it. Nor where files cannot be made (Windows only tells by trying).
    if (QFileInfo::exists(PastaExecutavel() + QStringLiteral("/desinstalar.exe")) ||
        !PastaAceitaArquivos(PastaExecutavel())) {
        QString local = qEnvironmentVariable("LOCALAPPDATA");
        if (local.isEmpty() || !QDir::isAbsolutePath(local))
            local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return QDir::fromNativeSeparators(local) + QStringLiteral("/Varelo");
    }
#else
    const QFileInfo pasta(PastaExecutavel());
    if (!pasta.isDir() || !pasta.isWritable())
        return PastaXdg("XDG_STATE_HOME", QStringLiteral(".local/state")) +
               QStringLiteral("/varelo");
#endif
    return PastaExecutavel();
}

QString CaminhoArquivoLog() {
    const QFileInfo info(CaminhoExecutavel());
    const QString nome = info.suffix().isEmpty() ? info.fileName() + QStringLiteral(".log")
                                                 : info.completeBaseName() + QStringLiteral(".log");
    return PastaLog() + QLatin1Char('/') + nome;
}

void RelataUmaVezPorLinha() {
    if (!relatadosDestaLinha.hasLocalData())
        relatadosDestaLinha.setLocalData(new TRelatados);
}

bool GravaLogErro(const QString& Modulo, const QString& Tabela, const QString& Funcao,
                  const QString& Erro, bool MostrarAlerta) {
    if (relatadosDestaLinha.hasLocalData() &&
        !relatadosDestaLinha.localData()->Novo(Modulo + QChar(0x1f) + Tabela + QChar(0x1f) +
                                               Funcao + QChar(0x1f) + Erro)) {
        // Shown before: it counts as shown, so that the end of the failed run does not
        // report it again in other words (RelataFalhaSemAlerta).
        if (MostrarAlerta)
            ++alertasDestaLinha;
        return false;
    }
    if (!gravaEntrada(Modulo, Tabela, Funcao, Erro))
        std::fprintf(stderr, "Não foi possível gravar o log %s: %s\n",
                     CaminhoArquivoLog().toLocal8Bit().constData(),
                     valorDoLog(Erro).toLocal8Bit().constData());
    if (MostrarAlerta)
        ExibeMensagem(Erro, TTipoAlerta::TAPressioneESC);
    return true;
}
