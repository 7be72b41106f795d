#include "shared/SinaisDeEncerramento.h"

#include <utility>

#ifndef Q_OS_WIN
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <QSocketNotifier>
#include <unistd.h>

namespace {
// The pipe the handler writes a byte into: a signal handler may do little more, and the event
// loop reads it on the program's own thread.
int tubo[2] = {-1, -1};
std::atomic<int> recebidos{0};

void define(int sinal, void (*tratador)(int)) {
    struct sigaction acao {};
    acao.sa_handler = tratador;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    sigaction(sinal, &acao, nullptr);
}

// Only what is safe in a signal handler: atomics, sigaction, raise and write.
void aoSinal(int sinal) {
    if (recebidos.fetch_add(1) > 0) {
        define(sinal, SIG_DFL);
        std::raise(sinal);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t escrito = write(tubo[1], &byte, 1);
}
} // namespace

TSinaisDeEncerramento::TSinaisDeEncerramento(std::function<void()> aoPedido, QObject* parent)
    : QObject(parent), FAoPedido(std::move(aoPedido)) {
    if (pipe(tubo) != 0)
        return;
    for (int f : tubo)
        fcntl(f, F_SETFD, FD_CLOEXEC);
    recebidos.store(0);
    FAviso = new QSocketNotifier(tubo[0], QSocketNotifier::Read, this);
    connect(FAviso, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t lido = read(tubo[0], &byte, 1);
        FAviso->setEnabled(false);
        if (FAoPedido)
            FAoPedido();
    });
    define(SIGTERM, aoSinal);
    define(SIGINT, aoSinal);
}

TSinaisDeEncerramento::~TSinaisDeEncerramento() {
    if (!FAviso)
        return;
    // The handlers go first: a signal from now on finds the default action, not the pipe.
    define(SIGTERM, SIG_DFL);
    define(SIGINT, SIG_DFL);
    delete FAviso;
    FAviso = nullptr;
    for (int& f : tubo) {
        close(f);
        f = -1;
    }
}

#else

TSinaisDeEncerramento::TSinaisDeEncerramento(std::function<void()> aoPedido, QObject* parent)
    : QObject(parent), FAoPedido(std::move(aoPedido)) {}

TSinaisDeEncerramento::~TSinaisDeEncerramento() = default;

#endif
