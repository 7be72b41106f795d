/*
 * Shared helpers for the fault runs: result bookkeeping, set-up steps retried a few times, reads
 * and wipes of the reference service through its admin interface, control of the service's random
 * fault mode, running falhas_executor with a kill timer and a midway hook, and one-off database
 * queries. RodaExecutorContando wraps RodaExecutor, restarting the cluster from the hook and
 * folding kills and hangs into a TResultadoFalhas.
 */
#include "tests/falhas/ExecucaoFalhas.h"

#include "tests/common/BancoTeste.h"
#include "tests/falhas/ClusterProprio.h"
#include "tests/service/ServicoTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <QUuid>

// The counter grows on every call, even after the list of descriptions is full, so a count can
// exceed twenty.
void TResultadoFalhas::Anota(int& contador, const QString& texto) {
    ++contador;
    Anota(texto);
}

void TResultadoFalhas::Anota(const QString& texto) {
    if (Problemas.size() < 20)
        Problemas << texto;
}

void TResultadoFalhas::AnotaPreparo(const QString& texto) {
    if (Preparo.size() < 20)
        Preparo << QStringLiteral("preparação falhou: ") + texto;
}

QString TentaPreparo(const std::function<QString(int tentativa)>& passo) {
    constexpr int Tentativas = 3;
    QString erro;
    for (int tentativa = 0; tentativa < Tentativas; ++tentativa) {
        // Waits grow with the try number: none before the first try, 250 ms before the second, 500
        // ms before the third. At most 750 ms are spent waiting.
        if (tentativa > 0)
            QThread::msleep(250 * tentativa);
        erro = passo(tentativa);
        if (erro.isEmpty())
            break;
    }
    return erro;
}

QString ApagaDadosDoServico(const TServicoTeste& servico, const QString& emitente) {
    // The emitter is percent-encoded so that characters such as `&`, `=` or spaces cannot break
    // the query string.
    const QString caminho = QStringLiteral("/dev/dados?emitente=") +
                            QString::fromUtf8(QUrl::toPercentEncoding(emitente));
    const QString erro = TentaPreparo([&](int) {
        const TRespostaHttp r = servico.Admin("DELETE", caminho);
        return r.StatusCode == 200
                   ? QString()
                   : QStringLiteral("%1: %2").arg(QString::number(r.StatusCode), r.Corpo);
    });
    // The prefix is added only to a non-empty error, so success stays empty.
    return erro.isEmpty() ? erro : QStringLiteral("dados do serviço não apagados: ") + erro;
}

QJsonDocument LeServico(const TServicoTeste& servico, const QString& caminho, QString& erro) {
    const TRespostaHttp r = servico.Admin("GET", caminho);
    QJsonParseError leitura;
    // The body is parsed before the status is checked, and the document is returned even when
    // `erro` is set. A bad status is reported in preference to a parse error.
    const QJsonDocument d = QJsonDocument::fromJson(r.Corpo.toUtf8(), &leitura);
    if (r.StatusCode != 200)
        // In one pass: the path's percent signs are not place markers.
        erro = QStringLiteral("%1 respondeu %2: %3")
                   .arg(caminho, QString::number(r.StatusCode), r.Corpo);
    else if (leitura.error != QJsonParseError::NoError)
        erro = QStringLiteral("%1 respondeu com o que não é JSON: %2")
                   .arg(caminho, leitura.errorString());
    else
        erro.clear();
    return d;
}

TSaidaExecutor RodaExecutorContando(TResultadoFalhas& resultado, TClusterProprio& cluster,
                                    const QString& modo, const QString& nome, const QString& pasta,
                                    int matarEmMs, int meioMs) {
    // The hook runs inside RodaExecutor's wait loop, so the executor keeps running while
    // PostgreSQL restarts. Reiniciou is set even when the restart fails; that failure shows up in
    // Problemas instead.
    const TSaidaExecutor saida = RodaExecutor(modo, pasta, matarEmMs, meioMs, [&] {
        const QString erro = cluster.Reinicia();
        if (!erro.isEmpty())
            resultado.Problemas << QStringLiteral("PostgreSQL não reiniciou: ") + erro;
        resultado.Reiniciou = true;
    });
    // A hung run is not counted as a death, only as a problem.
    resultado.Mortes += saida.Morto ? 1 : 0;
    if (saida.Travou)
        resultado.Problemas << nome + QStringLiteral(" não terminou em dois minutos");
    return saida;
}

QString TFalhasServico::Liga() {
    // The seed is reduced modulo 2^52 so it fits exactly in a JSON number. For example, a seed of
    // 2^52+5 sends 5.
    const QJsonObject aleatorio{{QStringLiteral("semente"), double(FSemente % (1ull << 52))},
                                {QStringLiteral("taxa"), FTaxa},
                                // Short delays: the run stays short, the kind still shows.
                                {QStringLiteral("atraso_ms"), 300}};
    const TRespostaHttp r =
        FServico.Admin("POST", QStringLiteral("/dev/falhas"),
                       QJsonDocument(QJsonObject{{QStringLiteral("aleatorio"), aleatorio}})
                           .toJson(QJsonDocument::Compact));
    return r.StatusCode == 200 ? QString()
                               : QStringLiteral("modo de falhas aleatórias recusado: ") + r.Corpo;
}

int TFalhasServico::Desliga() {
    FServico.Admin("DELETE", QStringLiteral("/dev/falhas"));
    // The total is read after the faults are turned off. A missing field anywhere on the path
    // gives 0.
    return FServico.AdminJson(QStringLiteral("/dev/falhas"))
        .object()
        .value(QStringLiteral("aplicadas"))
        .toObject()
        .value(QStringLiteral("aleatorias"))
        .toObject()
        .value(QStringLiteral("total"))
        .toInt();
}

TSaidaExecutor RodaExecutor(const QString& modo, const QString& pasta, int matarEmMs, int meioMs,
                            const std::function<void()>& noMeio) {
    TSaidaExecutor saida;
    QProcess p;
    // Both streams go to the same file in append mode, so the output of every execution in the
    // folder accumulates there.
    p.setStandardOutputFile(QDir(pasta).filePath(QStringLiteral("executor.out")),
                            QIODevice::Append);
    p.setStandardErrorFile(QDir(pasta).filePath(QStringLiteral("executor.out")), QIODevice::Append);
    p.start(QStringLiteral(VARELO_FALHAS_EXECUTOR), {modo, pasta});
    // A process that does not start within 30 s yields the defaults: Codigo -1, neither Morto nor
    // Travou.
    if (!p.waitForStarted(30000))
        return saida;
    QElapsedTimer relogio;
    relogio.start();
    // A negative meioMs counts as already done, so the hook never runs.
    bool meioFeito = meioMs < 0;
    constexpr int Limite = 120000;
    while (!p.waitForFinished(10)) {
        if (p.state() == QProcess::NotRunning)
            break;
        const qint64 passou = relogio.elapsed();
        if (!meioFeito && passou >= meioMs) {
            meioFeito = true;
            if (noMeio)
                noMeio();
            // After the hook, the loop waits again before checking the kill time, so a slow hook
            // can push the kill later than matarEmMs.
            continue;
        }
        // The kill is counted as on purpose only if it happened before the two-minute limit. For
        // example, with matarEmMs 200000 the limit is reached first, so the run ends as Travou.
        if ((matarEmMs >= 0 && passou >= matarEmMs) || passou >= Limite) {
            p.kill();
            p.waitForFinished(30000);
            saida.Morto = passou < Limite;
            saida.Travou = !saida.Morto;
            return saida;
        }
    }
    // A crash (not a normal exit) gives -1, the same as the default.
    saida.Codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return saida;
}

QList<QVariantList> ConsultaLinhas(const QString& banco, const QString& sql, QString* erro) {
    // A fresh connection name on each call keeps calls from sharing a registered connection. The
    // inner scope destroys `db` before removeDatabase, which needs the connection out of use.
    const QString nome = QStringLiteral("falhas-") + QUuid::createUuid().toString();
    QList<QVariantList> linhas;
    {
        QSqlDatabase db = AbreConexaoTeste(nome, banco);
        QString texto;
        if (!db.isOpen()) {
            texto = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                texto = q.lastError().text();
            // Reading stops at the first error; the rows read so far are still returned.
            while (texto.isEmpty() && q.next()) {
                QVariantList valores;
                for (int i = 0; i < q.record().count(); ++i)
                    valores << q.value(i);
                linhas << valores;
            }
            if (texto.isEmpty() && q.lastError().isValid())
                texto = q.lastError().text();
        }
        if (erro)
            *erro = texto;
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return linhas;
}

void EscreveConfiguracao(const QString& pasta, const QString& banco, const QString& url) {
    // The base file is written first, then the [api] and [imagens] sections are appended with CRLF
    // line ends. If the append cannot open the file, nothing is added and no error is reported.
    EscreveArquivoIni(pasta, banco);
    QDir(pasta).mkpath(QStringLiteral("fotos"));
    QFile f(QDir(pasta).filePath(QStringLiteral("arquivo.ini")));
    if (f.open(QIODevice::Append))
        f.write(QStringLiteral("[api]\r\nurl=%1\r\n[imagens]\r\npasta=%2\r\n")
                    .arg(url, QDir(pasta).filePath(QStringLiteral("fotos")))
                    .toUtf8());
}
