#include "shared/uFuncoesUteis.h"

#include "shared/Caminhos.h"
#include "shared/Relogio.h"

#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <type_traits>

namespace {
IApresentador* apresentador = nullptr;
// Lives on the thread that installed the presenter: calls from other threads are queued to it.
std::unique_ptr<QObject> contextoApresentador;

// Runs `chamada` on the presenter's thread and gives back its result.
template <class F> auto noApresentador(F chamada) {
    QObject* contexto = contextoApresentador.get();
    if (!contexto || contexto->thread() == QThread::currentThread())
        return chamada();
    using R = decltype(chamada());
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(contexto, chamada, Qt::BlockingQueuedConnection);
    } else {
        R resultado{};
        QMetaObject::invokeMethod(
            contexto, [&] { resultado = chamada(); }, Qt::BlockingQueuedConnection);
        return resultado;
    }
}

// The short date of the current locale and a time with seconds, as the entry's stamp.
QString textoDataHora(const QDateTime& momento) {
    return QLocale().toString(momento.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           momento.time().toString(QStringLiteral("HH:mm:ss"));
}

bool gravaEntrada(const QString& Modulo, const QString& Tabela, const QString& Funcao,
                  const QString& Erro) {
    const QString pastaFoto = PastaLog() + QStringLiteral("/LOG");
    if (!QDir().mkpath(pastaFoto))
        return false;

    QFile arquivo(CaminhoArquivoLog());
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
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
    entrada += QStringLiteral("Modulo      : ") + Modulo + crlf;
    entrada += QStringLiteral("Tabela      : ") + Tabela + crlf;
    entrada += QStringLiteral("Função      : ") + Funcao + crlf;
    entrada += QStringLiteral("Foto        : ") + foto + crlf;
    entrada += QStringLiteral("Erro        : ") + Erro + crlf;
    entrada += tracos + crlf;

    const QByteArray bytes = entrada.toUtf8();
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

bool ExibeMensagem(const QString& Texto, TTipoAlerta Tipo, const QString& CaptionConfirmar,
                   const QString& CaptionCancelar) {
    if (!apresentador) {
        std::fprintf(stderr, "%s\n", Texto.toLocal8Bit().constData());
        return false;
    }
    return noApresentador([&] {
        return apresentador
                   ? apresentador->ExibeMensagem(Texto, Tipo, CaptionConfirmar, CaptionCancelar)
                   : false;
    });
}

void ExibeCarregando(bool Fechar) {
    noApresentador([&] {
        if (apresentador)
            apresentador->ExibeCarregando(Fechar);
    });
}

void AtualizaCarregando(const QString& Texto) {
    noApresentador([&] {
        if (apresentador)
            apresentador->AtualizaCarregando(Texto);
    });
}

QString PastaLog() {
#ifdef Q_OS_WIN
    // Windows answers "writable" for a folder whose permissions refuse the user (a per-machine
    // install under Program Files): only making a file there tells.
    QTemporaryFile prova(PastaExecutavel() + QStringLiteral("/.varelo-XXXXXX"));
    if (!QFileInfo(PastaExecutavel()).isDir() || !prova.open()) {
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

void GravaLogErro(const QString& Modulo, const QString& Tabela, const QString& Funcao,
                  const QString& Erro, bool MostrarAlerta) {
    if (!gravaEntrada(Modulo, Tabela, Funcao, Erro))
        std::fprintf(stderr, "Não foi possível gravar o log %s: %s\n",
                     CaminhoArquivoLog().toLocal8Bit().constData(), Erro.toLocal8Bit().constData());
    if (MostrarAlerta)
        ExibeMensagem(Erro, TTipoAlerta::TAPressioneESC);
}
