#pragma once

#include <functional>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <random>

class TClusterProprio;
class TServicoTeste;

// The random source of a fault run: one seed gives the same choices (orders, changes, kill
// moments); only the timing of the processes differs from one run to the next.
class TSorteio {
public:
    explicit TSorteio(quint64 semente) : FGerador(semente) {}
    // A whole number from `de` to `ate`, both included.
    int Entre(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(FGerador); }
    // True with the chance `p` (0 to 1).
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(FGerador) < p; }

private:
    std::mt19937_64 FGerador;
};

// The reference service failing at random (its random fault mode): each request to
// /api/ordix independently gets a fault (a 5xx with a body, a closed connection, a body that
// is not JSON, a delay) with the chance `taxa`, drawn from the seed.
class TFalhasServico {
public:
    TFalhasServico(const TServicoTeste& servico, quint64 semente, double taxa)
        : FServico(servico), FSemente(semente), FTaxa(taxa) {}

    // Turns the faults on; the error text, empty on success.
    QString Liga();
    // No fault from now on; the faults applied since Liga.
    int Desliga();

private:
    const TServicoTeste& FServico;
    quint64 FSemente;
    double FTaxa;
};

// How one run of falhas_executor ended.
struct TSaidaExecutor {
    int Codigo = -1;     // exit code when it ended by itself
    bool Morto = false;  // killed with SIGKILL on purpose
    bool Travou = false; // still running after two minutes: killed
};

// Runs `falhas_executor modo pasta` (its output appended to pasta/executor.out). When
// `matarEmMs` >= 0 the process is killed with SIGKILL after that time if still running; when
// `meioMs` >= 0, `noMeio` runs once after that time if the process still runs.
TSaidaExecutor RodaExecutor(const QString& modo, const QString& pasta, int matarEmMs,
                            int meioMs = -1, const std::function<void()>& noMeio = {});

// What both fault runs count: the service's faults, the kills, the runs of the program, the
// restart of PostgreSQL, and the problems found.
struct TResultadoFalhas {
    int Falhas = 0;
    int Mortes = 0;
    int Execucoes = 0;
    bool Reiniciou = false;
    QStringList Problemas; // the first ones, described
    // What the run could not set up (orders the service never queued, local changes the
    // database refused), apart from what it measures: the first ones, described.
    QStringList Preparo;

    // Counts one problem in `contador`, keeping its description among the first twenty.
    void Anota(int& contador, const QString& texto);
    // Keeps a description among the first twenty.
    void Anota(const QString& texto);
    // Keeps a set-up failure among the first twenty, as "preparação falhou: <texto>".
    void AnotaPreparo(const QString& texto);
};

// A set-up step (orders queued, a local change, the service's data wiped) tried up to three
// times with a short wait between tries, so that a passing fault of the service or of the
// database does not spoil what the run measures: `passo` gets the try's number (0 first) and
// returns its error text, empty once done. The last try's error, empty on success.
QString TentaPreparo(const std::function<QString(int tentativa)>& passo);

// Removes everything the service holds for `emitente` (tried as a set-up step); the error
// text, empty on success.
QString ApagaDadosDoServico(const TServicoTeste& servico, const QString& emitente);

// What the service's admin interface answers to GET `caminho`, for a run that checks it:
// `erro` receives the status and body of an answer other than 200 with JSON, so that a failed
// read is told as such and never taken for an empty state.
QJsonDocument LeServico(const TServicoTeste& servico, const QString& caminho, QString& erro);

// RodaExecutor with PostgreSQL restarted after `meioMs` (when >= 0) if the run still runs;
// the kill, a run that hung (`nome`: "uma exportação", "uma passagem") and the restart are
// counted in `resultado`.
TSaidaExecutor RodaExecutorContando(TResultadoFalhas& resultado, TClusterProprio& cluster,
                                    const QString& modo, const QString& nome, const QString& pasta,
                                    int matarEmMs, int meioMs);

// Every row of a query on the database `banco` of the VARELO_PG* cluster, through a
// connection of its own; `erro` receives the error text.
QList<QVariantList> ConsultaLinhas(const QString& banco, const QString& sql,
                                   QString* erro = nullptr);

// Writes pasta/arquivo.ini for the database `banco` of the VARELO_PG* cluster and the service
// at `url`; pictures are looked for in pasta/fotos.
void EscreveConfiguracao(const QString& pasta, const QString& banco, const QString& url);
