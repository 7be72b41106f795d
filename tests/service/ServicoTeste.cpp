/*
 * Runs the reference service for a test and drives its /dev/ admin interface over libcurl.
 * Elsewhere it is a local QProcess; on Windows the launcher runs it on Linux. Inicia stops any
 * earlier instance and starts the service on port 0 with its own database. It reads back the
 * address and polls /dev/saude until it gets 200. ProgramaFalha, Requisicoes, Limpa,
 * EnfileiraPedidos and AdminJson all go through Admin, so they need FUrl from a successful Inicia.
 * TServicosHttpEHttps pairs an HTTP and an HTTPS instance and picks one by the data row's "https"
 * column.
 */
#include "tests/service/ServicoTeste.h"

#include "dto/Erro.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/Lancador.h"

#include <curl/curl.h>
#include <memory>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <QUrl>

namespace {
// libcurl write callback: appends each chunk to the QByteArray given as WRITEDATA and returns the
// full byte count, as returning any other count makes curl abort the transfer.
size_t recebe(char* dados, size_t tamanho, size_t quantos, void* destino) {
    static_cast<QByteArray*>(destino)->append(dados, qsizetype(tamanho * quantos));
    return tamanho * quantos;
}

// Unique per program, process and instance: a program "tst-x" with pid 123, on its second call,
// gives "nuvem_tst_x_123_2".
QString nomeBanco() {
    static int contador = 0;
    QString nome = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower();
    nome.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QStringLiteral("nuvem_%1_%2_%3")
        .arg(nome)
        .arg(QCoreApplication::applicationPid())
        .arg(++contador);
}
} // namespace

TServicoTeste::TServicoTeste(bool https, QString banco)
    : FHttps(https), FBanco(banco.isEmpty() ? nomeBanco() : std::move(banco)) {}

// Stops the service first so it no longer holds the database; WITH (FORCE) ends any sessions still
// open. Without VARELO_PGPORT Inicia never started anything, so there is nothing to drop.
TServicoTeste::~TServicoTeste() {
    Para();
    if (qEnvironmentVariableIntValue("VARELO_PGPORT") > 0)
        ExecutaSqlTeste(QStringLiteral("postgres"),
                        QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(FBanco));
}

// Function-local statics: the certificates are made on the first call only and shared by every
// instance in the process, and the folder lasts until the program exits.
QString TServicoTeste::PastaCertificados() {
    static QTemporaryDir pasta;
    static const QString feita = NovosCertificados(pasta.path());
    return feita;
}

QString TServicoTeste::Ca() const {
    return FHttps ? PastaCertificados() + QStringLiteral("/ca.pem") : QString();
}

// On Windows the launcher is asked about the remote pid and "1" means it still runs; elsewhere the
// local QProcess state decides.
bool TServicoTeste::Rodando() const {
#ifdef Q_OS_WIN
    return FPidRemoto > 0 &&
           PedeAoLancador("GET", QStringLiteral("/servicos/%1").arg(FPidRemoto)).Texto ==
               QStringLiteral("1");
#else
    return FProcesso && FProcesso->state() == QProcess::Running;
#endif
}

// Stopping first makes a second Inicia a restart. Port 0 lets the service choose a free port,
// which is why the address has to be read back afterwards.
QString TServicoTeste::Inicia() {
    Para();
    if (qEnvironmentVariableIntValue("VARELO_PGPORT") <= 0)
        return QStringLiteral("VARELO_PGPORT não definido: rode os testes com scripts/test");
    QStringList args{QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--bd-nome"),
                     FBanco};
    if (FHttps) {
        const QString pasta = PastaCertificados();
        args << QStringLiteral("--certificado") << pasta + QStringLiteral("/servidor.pem")
             << QStringLiteral("--chave") << pasta + QStringLiteral("/servidor.key");
    }
    args << FArgumentos;
#ifdef Q_OS_WIN
    // The service runs on Linux, started by the launcher: paths go over in Linux's form, and
    // over HTTPS the address is named, as Schannel does not match an IP address in a
    // certificate.
    for (QString& a : args)
        if (a.startsWith(QStringLiteral("Z:"), Qt::CaseInsensitive))
            a = CaminhoLinux(a);
    const TRespostaLancador r =
        PedeAoLancador("POST", QStringLiteral("/servicos"), args.join(QLatin1Char('\n')).toUtf8());
    if (r.Status != 200)
        return QStringLiteral("servidor-nuvem não iniciou pelo lançador (%1): %2")
            .arg(r.Status)
            .arg(r.Texto);
    // The launcher answers "<pid> <url>"; the pid is kept for Rodando, Pid and Para.
    FPidRemoto = r.Texto.section(QLatin1Char(' '), 0, 0).toLongLong();
    FUrl = r.Texto.section(QLatin1Char(' '), 1);
    FUrl.replace(QStringLiteral("://127.0.0.1:"), QStringLiteral("://localhost:"));
#else
    FProcesso = std::make_unique<QProcess>();
    // The service's stderr goes to the test's own stderr, while stdout stays readable for the
    // address line.
    FProcesso->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The service ends with this program, even when a crash leaves no time to stop it.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("VARELO_SERVICO_PAI"),
                    QString::number(QCoreApplication::applicationPid()));
    FProcesso->setProcessEnvironment(ambiente);
    FProcesso->start(QStringLiteral(VARELO_SERVIDOR_NUVEM), args);
    if (!FProcesso->waitForStarted(10000))
        return QStringLiteral("servidor-nuvem não iniciou: ") + FProcesso->errorString();
    QByteArray saida;
    // Reads until a whole line arrives or 30 s pass. A 200 ms wait with no data also checks
    // whether the process died, so a crash at start is reported at once with its exit code.
    const QDeadlineTimer prazo(30000);
    while (!saida.contains('\n') && !prazo.hasExpired()) {
        if (!FProcesso->waitForReadyRead(200) && FProcesso->state() != QProcess::Running)
            return QStringLiteral("servidor-nuvem terminou ao iniciar (código %1)")
                .arg(FProcesso->exitCode());
        saida += FProcesso->readAllStandardOutput();
    }
    // Only the first line counts; it must read "URL <address>", and mid(4) drops the prefix.
    const QByteArray linha = saida.left(saida.indexOf('\n')).trimmed();
    if (!linha.startsWith("URL "))
        return QStringLiteral("servidor-nuvem não informou o endereço: ") +
               QString::fromUtf8(saida);
    FUrl = QString::fromUtf8(linha.mid(4));
#endif
    // It listens before it prints its address. Under Wine a first exchange has been seen to
    // fail once (cause not found): a few tries, and the last error in the message.
    TRespostaHttp saude;
    // Up to three tries, a second apart from the second one on. The first 200 returns an empty
    // error; otherwise the last status and body go into the message.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        if (tentativa > 0)
            QThread::msleep(1000);
        saude = Admin("GET", QStringLiteral("/dev/saude"));
        if (saude.StatusCode == 200)
            return QString();
    }
    return QStringLiteral("servidor-nuvem não responde em %1 (%2: %3)")
        .arg(FUrl)
        .arg(saude.StatusCode)
        .arg(saude.Corpo);
}

// Ends a remote service through the launcher, then asks the local process to end. It is killed if
// it takes more than 10 s, and the QProcess is destroyed.
void TServicoTeste::Para() {
#ifdef Q_OS_WIN
    if (FPidRemoto > 0)
        PedeAoLancador("DELETE", QStringLiteral("/servicos/%1").arg(FPidRemoto));
    FPidRemoto = 0;
#endif
    if (!FProcesso)
        return;
    if (FProcesso->state() != QProcess::NotRunning) {
        FProcesso->terminate();
        if (!FProcesso->waitForFinished(10000)) {
            FProcesso->kill();
            FProcesso->waitForFinished(5000);
        }
    }
    FProcesso.reset();
}

qint64 TServicoTeste::Pid() const {
#ifdef Q_OS_WIN
    return Rodando() ? FPidRemoto : 0;
#else
    return Rodando() ? FProcesso->processId() : 0;
#endif
}

TRespostaHttp TServicoTeste::Admin(const char* metodo, const QString& caminho,
                                   const QByteArray& corpo,
                                   const QByteArrayList& cabecalhos) const {
    // Each call has its own easy handle, freed by the unique_ptr on every return path.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    CURL* c = curl.get();
    const QByteArray url = (FUrl + caminho).toUtf8();
    const QByteArray ca = Ca().toLocal8Bit();
    QByteArray recebido;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo);
    // Only POST sends `corpo`; other methods ignore it.
    if (qstrcmp(metodo, "POST") == 0) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    }
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> lista(nullptr, &curl_slist_free_all);
    // Ownership goes out through release and back through reset, so the list is freed when Admin
    // returns.
    for (const QByteArray& linha : cabecalhos)
        lista.reset(curl_slist_append(lista.release(), linha.constData()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recebe);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
    // NOSIGNAL keeps curl from using signals for its timeouts; CURLOPT_TIMEOUT caps the whole
    // transfer at 120 s.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // With no answer the status is 0 and the body is curl's error buffer, or curl's generic text
    // when the buffer stayed empty.
    if (const CURLcode codigo = curl_easy_perform(c); codigo != CURLE_OK)
        return {0, QString::fromLocal8Bit(*erro ? erro : curl_easy_strerror(codigo))};
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return {int(status), QString::fromUtf8(recebido)};
}

QJsonDocument TServicoTeste::AdminJson(const QString& caminho) const {
    // A body that is not JSON gives a null document, whose array() and object() are empty.
    return QJsonDocument::fromJson(Admin("GET", caminho).Corpo.toUtf8());
}

void TServicoTeste::ProgramaFalha(const QJsonObject& falha) const {
    const TRespostaHttp r =
        Admin("POST", QStringLiteral("/dev/falhas"), QJsonDocument(falha).toJson());
    // Throws so that a test never goes on without the fault it scripted.
    if (r.StatusCode != 200)
        throw EErro(QStringLiteral("falha não programada: ") + r.Corpo);
}

QJsonArray TServicoTeste::Requisicoes(qint64 desde, const QString& caminho) const {
    QString url = QStringLiteral("/dev/requisicoes?desde=%1").arg(desde);
    if (!caminho.isEmpty())
        url += QStringLiteral("&caminho=") + caminho;
    return AdminJson(url).array();
}

void TServicoTeste::Limpa() const {
    Admin("DELETE", QStringLiteral("/dev/dados"));
}

QJsonObject TServicoTeste::EnfileiraPedidos(const QString& emitente, const QByteArray& json) const {
    // The emitente is percent-encoded, so the '/' in a CNPJ becomes %2F.
    const TRespostaHttp r = Admin("POST",
                                  QStringLiteral("/dev/pedidos?emitente=") +
                                      QString::fromUtf8(QUrl::toPercentEncoding(emitente)),
                                  json);
    return QJsonDocument::fromJson(r.Corpo.toUtf8()).object();
}

// Every test of the program then runs twice, once per row.
void TServicosHttpEHttps::Colunas() {
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

QString TServicosHttpEHttps::Inicia() {
    const QString erro = Http.Inicia();
    // HTTPS starts only after HTTP did; the first error is returned.
    return erro.isEmpty() ? Https.Inicia() : erro;
}

void TServicosHttpEHttps::Limpa() const {
    Http.Limpa();
    Https.Limpa();
}

const TServicoTeste& TServicosHttpEHttps::Atual() const {
    // Reads the current row's global "https" column, so it only works inside a test function of a
    // program whose initTestCase_data called Colunas.
    QFETCH_GLOBAL(bool, https);
    return https ? Https : Http;
}

// The log keeps headers as [name, value] pairs and the first name that matches wins. A missing
// header gives an empty string, so only `existe` tells absence from an empty value.
QString CabecalhoRegistrado(const QJsonObject& requisicao, const QString& nome, bool* existe) {
    for (const QJsonValue& c : requisicao.value(QStringLiteral("cabecalhos")).toArray()) {
        const QJsonArray par = c.toArray();
        if (par.at(0).toString().compare(nome, Qt::CaseInsensitive) == 0) {
            if (existe)
                *existe = true;
            return par.at(1).toString();
        }
    }
    if (existe)
        *existe = false;
    return {};
}
