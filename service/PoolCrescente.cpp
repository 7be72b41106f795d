/*
 * A thread pool for httplib that grows on demand: enqueue adds a thread only while queued tasks
 * outnumber idle threads, and shutdown lets the queue drain before joining.
 */
#include "service/PoolCrescente.h"

void TPoolCrescente::enqueue(std::function<void()> tarefa) {
    std::lock_guard<std::mutex> trava(FTrava);
    FFila.push_back(std::move(tarefa));
    // For example, one idle thread and two queued tasks start a new thread, while two idle threads
    // mean one is woken instead.
    if (FLivres < FFila.size() && FLinhas.size() < FMaximo)
        FLinhas.emplace_back([this] { Trabalha(); });
    else
        FTem.notify_one();
}

void TPoolCrescente::Trabalha() {
    std::unique_lock<std::mutex> trava(FTrava);
    for (;;) {
        ++FLivres;
        FTem.wait(trava, [&] { return FParando || !FFila.empty(); });
        --FLivres;
        // The queue is empty here only when stopping, so queued tasks run before any thread ends.
        if (FFila.empty())
            return;
        std::function<void()> tarefa = std::move(FFila.front());
        FFila.pop_front();
        trava.unlock();
        tarefa();
        trava.lock();
    }
}

void TPoolCrescente::shutdown() {
    std::vector<std::thread> linhas;
    {
        std::lock_guard<std::mutex> trava(FTrava);
        FParando = true;
        // The threads are joined outside the lock, because each worker needs the lock to see
        // FParando and return.
        linhas.swap(FLinhas);
    }
    FTem.notify_all();
    for (std::thread& t : linhas)
        t.join();
}
