#include "importer/ServicoImportador.h"

#include "shared/ArquivoIni.h"
#include "shared/LinhaDeTrabalho.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <QDateTime>
#include <QEventLoop>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace importador {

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

TServicoImportador::TServicoImportador() : FCiclo(std::make_unique<TCicloImportador>(true)) {
    Espera = [](int ms) { return ms; };
}

void TServicoImportador::Para() {
    FParar.store(true);
    if (TCicloImportador* ciclo = FEmExecucao.load())
        ciclo->Para();
}

int TServicoImportador::Executa() {
    EscreveDiario(QStringLiteral("importador sem janela iniciado; arquivo.ini: %1; log: %2")
                      .arg(CaminhoArquivoIni(), CaminhoArquivoLog()));
    TCicloImportador* ciclo = FCiclo.release();
    // The journal is written from the cycle's thread: a line is one write of its own.
    QObject::connect(
        ciclo, &TCicloImportador::EmitenteCarregado, ciclo,
        [](const QString& razaoSocial, const QString& cnpjcpf) {
            EscreveDiario(
                QStringLiteral("conectado; emitente %1, CNPJ/CPF %2").arg(razaoSocial, cnpjcpf));
        });
    QObject::connect(ciclo, &TCicloImportador::PedidoImportando, ciclo, [](int idnuvem) {
        EscreveDiario(QStringLiteral("Importando Pedido Nº%1").arg(idnuvem));
    });
    // The wait is asked of this thread, which runs its event loop meanwhile.
    QObject contexto;
    ciclo->Espera = [this, &contexto](int ms) {
        int real = ms;
        QMetaObject::invokeMethod(
            &contexto, [&] { real = Espera(ms); }, Qt::BlockingQueuedConnection);
        return real;
    };
    QObject::connect(ciclo, &TCicloImportador::EsperaEscolhida, ciclo, [](int ms, int falhas) {
        if (falhas > 0)
            EscreveDiario(QStringLiteral("falha %1 seguida; nova tentativa em %2 s")
                              .arg(falhas)
                              .arg(ms / 1000.0, 0, 'f', 1));
    });
    QEventLoop espera;
    QObject::connect(ciclo, &TCicloImportador::Encerrado, &espera, &QEventLoop::quit);
    {
        TLinhaDeTrabalho linha(
            ciclo, [ciclo] { ciclo->Para(); }, [ciclo] { ciclo->Conecta(); });
        FEmExecucao.store(ciclo);
        if (FParar.load())
            ciclo->Para();
        espera.exec();
        FEmExecucao.store(nullptr);
    }
    EscreveDiario(QStringLiteral("importador sem janela encerrado"));
    return 0;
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
