#include "shared/Conexao.h"

#include "dto/Erro.h"

#include <atomic>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
// A dead or unreachable server must not freeze the window for ever.
constexpr int TempoLimiteConexao = 10;
std::atomic<int> conexoesFeitas{0};

// libpq's sslmode values.
const QStringList ModosSsl{QStringLiteral("disable"),   QStringLiteral("allow"),
                           QStringLiteral("prefer"),    QStringLiteral("require"),
                           QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// The options of the encrypted link, for the driver's option list (';' between options, a
// value in quotes as libpq reads it). Values come from arquivo.ini: a mode libpq does not know,
// or a path that would end the option early, is refused here in words the shop understands.
QString opcoesSsl(const QString& modo, const QString& certificado) {
    QString opcoes;
    if (!modo.isEmpty()) {
        if (!ModosSsl.contains(modo.toLower()))
            throw EErro(QStringLiteral("[bd] ssl: '%1' não é um modo válido (use disable, "
                                       "prefer, require ou verify-full)")
                            .arg(modo));
        opcoes += QStringLiteral(";sslmode=") + modo.toLower();
    }
    if (!certificado.isEmpty()) {
        if (certificado.contains(QLatin1Char(';')))
            throw EErro(QStringLiteral("[bd] certificado: o caminho não pode conter ';'"));
        QString valor = certificado;
        valor.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        valor.replace(QLatin1Char('\''), QStringLiteral("\\'"));
        opcoes += QStringLiteral(";sslrootcert='") + valor + QLatin1Char('\'');
    }
    return opcoes;
}
} // namespace

TConexao::TConexao(const QString& nomeConexao, QString nomeAplicacao)
    : FNome(QStringLiteral("%1#%2").arg(nomeConexao).arg(++conexoesFeitas)),
      FAplicacao(std::move(nomeAplicacao)), FLinha(QThread::currentThread()),
      FNomeLinha(FLinha->objectName()) {
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FNome);
}

TConexao::~TConexao() {
    if (QThread::currentThread() != FLinha)
        qCritical("conexão %s destruída na linha \"%s\", feita na linha \"%s\"", qPrintable(FNome),
                  qPrintable(QThread::currentThread()->objectName()), qPrintable(FNomeLinha));
    {
        QSqlDatabase db = QSqlDatabase::database(FNome, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(FNome);
}

void TConexao::Connect() {
    QSqlDatabase db = QSqlDatabase::database(FNome, false);
    if (!db.isValid())
        throw EErro(QStringLiteral("Driver do PostgreSQL (QPSQL) não disponível"));
    if (db.isOpen())
        db.close();
    db.setHostName(Server);
    db.setPort(Port);
    db.setDatabaseName(Database);
    db.setUserName(User);
    db.setPassword(Password);
    // A link that dies without a word (a cable, a sleeping router) is noticed within about a
    // minute: TCP keepalives after 20 s of silence, then 4 probes 10 s apart; data sent and
    // not acknowledged for 60 s ends the connection too. A slow query is not cut: the server
    // answers the probes while it works.
    QString opcoes = QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=20;"
                                    "keepalives_interval=10;keepalives_count=4;"
                                    "tcp_user_timeout=60000")
                         .arg(TempoLimiteConexao);
    if (!FAplicacao.isEmpty())
        opcoes += QStringLiteral(";application_name=") + FAplicacao;
    opcoes += opcoesSsl(ModoSsl, CertificadoSsl);
    db.setConnectOptions(opcoes);
    if (!db.open()) {
        const QSqlError erro = db.lastError();
        throw EErro(erro.databaseText().isEmpty() ? erro.text() : erro.databaseText().trimmed());
    }
    QSqlQuery fuso(db);
    if (fuso.exec(QStringLiteral("select current_setting('TimeZone')")) && fuso.next()) {
        const QTimeZone zona(fuso.value(0).toString().toUtf8());
        // A zone Qt does not know by that name: the driver's own reading, local time.
        FFuso = zona.isValid() ? zona : QTimeZone::systemTimeZone();
    }
}

void TConexao::ReconectaSePerdida() {
    {
        QSqlDatabase db = Banco();
        if (db.isOpen()) {
            QSqlQuery teste(db);
            if (teste.exec(QStringLiteral("select 1")))
                return;
        }
    }
    Connect();
}

void TConexao::Disconnect() {
    QSqlDatabase db = QSqlDatabase::database(FNome, false);
    if (db.isOpen())
        db.close();
}

bool TConexao::Connected() const {
    return QSqlDatabase::database(FNome, false).isOpen();
}

QSqlDatabase TConexao::Banco() const {
    return QSqlDatabase::database(FNome, false);
}
