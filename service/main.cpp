#include "dto/Erro.h"
#include "service/Armazem.h"
#include "service/Opcoes.h"
#include "service/Servidor.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <pthread.h>
#include <QCoreApplication>
#include <thread>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

// A test program that starts the service names itself in VARELO_SERVICO_PAI: when that
// process dies, even by SIGKILL where it cannot stop us, the service ends too instead of
// holding its port and database for ever. False when the parent is already gone.
bool SegueOPai() {
    const QByteArray pai = qgetenv("VARELO_SERVICO_PAI");
    if (pai.isEmpty())
        return true;
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    // Checked after the call: a parent that died before it would never send the signal.
    return QByteArray::number(::getppid()) == pai;
}

} // namespace

// servidor-nuvem: the reference cloud service. Prints "URL <address>" once it listens, then
// serves until SIGINT or SIGTERM.
int main(int argc, char* argv[]) {
    // glibc gives each new thread an arena of its own, up to eight per core, and the workers
    // start as connections come: under load each worker ends up alone on its arena, which a
    // batch fills and then empties completely, so every batch hands its pages back to the
    // kernel and faults them in again (about a third of the CPU time of a batch). Workers
    // that share a few arenas keep them in use. Set before any other thread exists.
    mallopt(M_ARENA_MAX, int(std::max(2u, std::thread::hardware_concurrency())));
    // Likewise for the texts of a batch (the body, its copies, the array parameters, a few
    // hundred kilobytes each): from the arenas, which keep what they got, instead of a mapping
    // of their own each that is faulted in page by page. Bodies near the limit still get one.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    if (!SegueOPai())
        return 1;
    QCoreApplication app(argc, argv);
    TOpcoes opcoes;
    QString saida;
    int codigo = 0;
    if (!LeOpcoes(QCoreApplication::arguments(), opcoes, saida, codigo)) {
        std::fputs(saida.toLocal8Bit().constData(), codigo == 0 ? stdout : stderr);
        return codigo;
    }

    // A client that goes away mid-answer must not end the process; the stop signals are
    // taken by one thread of our own rather than by whichever thread they hit.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    try {
        TArmazem armazem(opcoes.Banco);
        TServidor servidor(opcoes, armazem);
        servidor.Liga();
        std::printf("URL %s\n", servidor.Url().toUtf8().constData());
        std::fflush(stdout);
        std::thread vigia([&] {
            int sinal = 0;
            sigwait(&sinais, &sinal);
            servidor.Para();
        });
        const bool ok = servidor.Escuta();
        // Escuta can also end on its own (a failing socket); wake the watcher then.
        pthread_kill(vigia.native_handle(), SIGTERM);
        vigia.join();
        return ok ? 0 : 1;
    } catch (const EErro& e) {
        std::fprintf(stderr, "servidor-nuvem: %s\n", e.what());
        return 1;
    }
}
