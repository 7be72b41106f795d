/*
 * Lets tests reach the launcher over HTTP through libcurl, converts paths between Linux and Wine's
 * Z: drive, and gets a new certificate folder. On Windows builds NovosCertificados asks the
 * launcher and converts the folder it names; elsewhere it runs scripts/certificados itself.
 */
#include "tests/common/Lancador.h"

#include <curl/curl.h>
#include <memory>
#include <QDir>
#include <QProcess>

namespace {
// libcurl's write callback appends each chunk to the QByteArray given as CURLOPT_WRITEDATA.
// Returning the full count tells curl the whole chunk was taken; any other count makes it abort
// the transfer.
size_t recebe(char* dados, size_t tamanho, size_t quantos, void* destino) {
    static_cast<QByteArray*>(destino)->append(dados, qsizetype(tamanho * quantos));
    return tamanho * quantos;
}
} // namespace

QString CaminhoWindows(const QString& caminhoLinux) {
    // Only the drive is added and the separators are kept: "/tmp/x" gives "Z:/tmp/x".
    return QStringLiteral("Z:") + caminhoLinux;
}

QString CaminhoLinux(const QString& caminhoWindows) {
    // Backslashes become slashes, and a leading "Z:" in either case is dropped: "z:\tmp\x" gives
    // "/tmp/x".
    QString c = QDir::fromNativeSeparators(caminhoWindows);
    if (c.startsWith(QStringLiteral("Z:"), Qt::CaseInsensitive))
        c.remove(0, 2);
    return c;
}

TRespostaLancador PedeAoLancador(const char* metodo, const QString& caminho,
                                 const QByteArray& corpo) {
    // curl_easy_cleanup runs on every return path, including the early one when the request fails.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    CURL* c = curl.get();
    const QByteArray url = (qEnvironmentVariable("VARELO_LANCADOR") + caminho).toUtf8();
    QByteArray recebido;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo);
    if (qstrcmp(metodo, "POST") == 0) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.constData());
        // The body's length is passed explicitly, so curl sends exactly corpo.size() bytes and
        // does not look for a terminating zero.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recebe);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
    // NOSIGNAL keeps curl from using signals for its timeouts, which could disturb the other
    // threads of the test process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
    if (curl_easy_perform(c) != CURLE_OK)
        return {};
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return {int(status), QString::fromUtf8(recebido)};
}

QString NovosCertificados(const QString& pastaLocal) {
#ifdef Q_OS_WIN
    Q_UNUSED(pastaLocal);
    const TRespostaLancador r = PedeAoLancador("POST", QStringLiteral("/certificados"));
    // Any status other than 200 gives an empty path, which means failure.
    return r.Status == 200 ? CaminhoWindows(r.Texto) : QString();
#else
    QProcess p;
    p.start(QStringLiteral(VARELO_SOURCE_DIR "/scripts/certificados"), {pastaLocal});
    p.waitForFinished(60000);
    // A crash, a non-zero exit or a run that is still going after the wait all count as failure.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("scripts/certificados falhou: %s", p.readAllStandardError().constData());
        return {};
    }
    return pastaLocal;
#endif
}
