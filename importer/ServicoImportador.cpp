#include "importer/ServicoImportador.h"

#include "dto/Erro.h"
#include "importer/ConexaoImportador.h"
#include "importer/uFuncoesImportador.h"
#include "shared/ArquivoIni.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace importador {

int EsperaAposPasso(int falhasSeguidas, double sorteio) {
    if (falhasSeguidas <= 0)
        return EsperaNormalMs;
    qint64 base = EsperaNormalMs;
    for (int i = 1; i < falhasSeguidas && base < EsperaMaximaMs; ++i)
        base *= 2;
    base = qMin<qint64>(base, EsperaMaximaMs);
    const double fracao = qBound(0.0, sorteio, 1.0);
    return int(base - qint64(fracao * double(base) / 5));
}

void EscreveDiario(const QString& texto) {
    const QString linha =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
        QLatin1Char(' ') + texto + QLatin1Char('\n');
    std::fputs(linha.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

bool TApresentadorDiario::ExibeMensagem(const QString& Texto, TTipoAlerta, const QString&,
                                        const QString&) {
    EscreveDiario(QStringLiteral("ALERTA: ") + Texto);
    return false;
}

TServicoImportador::TServicoImportador() {
    Conecta = [this] { return ConectarBanco(*this); };
    ImportaPedidos = [](IVisaoImportador& visao) { ::importador::ImportaPedidos(visao); };
    Espera = [this](int ms) {
        // Short naps, so that a stop request is seen within a tenth of a second.
        const QDeadlineTimer prazo(ms);
        while (!DeveParar() && !prazo.hasExpired())
            QThread::msleep(quint32(qBound<qint64>(qint64(1), prazo.remainingTime(), qint64(100))));
    };
    Sorteio = [] { return QRandomGenerator::global()->generateDouble(); };
}

int TServicoImportador::Executa() {
    EscreveDiario(QStringLiteral("importador sem janela iniciado; arquivo.ini: %1; log: %2")
                      .arg(CaminhoArquivoIni(), CaminhoArquivoLog()));
    int falhas = 0;
    bool conectado = false;
    while (!DeveParar()) {
        bool ok = false;
        if (!conectado)
            conectado = Conecta();
        if (conectado && !DeveParar()) {
            try {
                ImportaPedidos(*this);
                ok = true;
            } catch (const std::exception&) {
                // The pass logged and alerted its error; the database may be what failed, so
                // the next attempt connects again.
                conectado = false;
            }
        }
        if (DeveParar())
            break;
        falhas = ok ? 0 : falhas + 1;
        const int ms = EsperaAposPasso(falhas, Sorteio());
        if (!ok)
            EscreveDiario(QStringLiteral("falha %1 seguida; nova tentativa em %2 s")
                              .arg(falhas)
                              .arg(ms / 1000.0, 0, 'f', 1));
        Espera(ms);
    }
    EscreveDiario(QStringLiteral("importador sem janela encerrado"));
    return 0;
}

void TServicoImportador::MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) {
    EscreveDiario(QStringLiteral("conectado; emitente %1, CNPJ/CPF %2").arg(razaoSocial, cnpjcpf));
}

void TServicoImportador::DefineStatus(const QString& texto) {
    // Only the orders in progress are worth a line; the idle texts are for a window.
    if (texto.startsWith(QStringLiteral("Importando")))
        EscreveDiario(texto);
}

namespace {
std::atomic<TServicoImportador*> servicoSinalizado{nullptr};
std::atomic<int> sinaisRecebidos{0};

void defineTratador(int sinal, void (*tratador)(int)) {
#ifdef Q_OS_WIN
    std::signal(sinal, tratador);
#else
    struct sigaction acao {};
    acao.sa_handler = tratador;
    sigemptyset(&acao.sa_mask);
    // Calls in progress (a database query, an HTTP exchange) go on; the cycle looks at the
    // request between orders.
    acao.sa_flags = SA_RESTART;
    sigaction(sinal, &acao, nullptr);
#endif
}

// Only what is safe in a signal handler: atomics, sigaction, raise and write.
void aoSinalParada(int sinal) {
    TServicoImportador* servico = servicoSinalizado.load();
    if (sinaisRecebidos.fetch_add(1) > 0 || !servico) {
        // Asked again (or nothing left to ask): the signal's own action, now.
        defineTratador(sinal, SIG_DFL);
        std::raise(sinal);
        return;
    }
    servico->Para();
#ifndef Q_OS_WIN
    static const char aviso[] = "sinal de parada recebido: o importador termina depois do pedido "
                                "em andamento; outro sinal o encerra na hora\n";
    [[maybe_unused]] const ssize_t escritos = write(STDERR_FILENO, aviso, sizeof aviso - 1);
#endif
}
} // namespace

TServicoImportador::~TServicoImportador() {
    TServicoImportador* este = this;
    if (servicoSinalizado.load() != this)
        return;
    // The handlers go first: a signal from now on must find no pointer to this object.
    defineTratador(SIGTERM, SIG_DFL);
    defineTratador(SIGINT, SIG_DFL);
    servicoSinalizado.compare_exchange_strong(este, nullptr);
}

void InstalaSinaisParada(TServicoImportador& servico) {
    sinaisRecebidos.store(0);
    servicoSinalizado.store(&servico);
    defineTratador(SIGINT, aoSinalParada);
    defineTratador(SIGTERM, aoSinalParada);
}

} // namespace importador
