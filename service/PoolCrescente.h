#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

// The workers of the server: httplib gives each connection to one worker for as long as it
// stays open, so a fixed pool is held by as many idle connections as it has threads. This one
// starts a thread whenever a connection finds none free, up to a maximum; threads stay for the
// next connections.
class TPoolCrescente : public httplib::TaskQueue {
public:
    explicit TPoolCrescente(size_t maximo) : FMaximo(maximo) {}
    ~TPoolCrescente() override { shutdown(); }

    void enqueue(std::function<void()> tarefa) override;
    // Lets the queued tasks run, then ends every thread.
    void shutdown() override;

private:
    void Trabalha();

    std::mutex FTrava;
    std::condition_variable FTem; // a task or the end
    std::deque<std::function<void()>> FFila;
    std::vector<std::thread> FLinhas;
    size_t FMaximo;
    size_t FLivres = 0;
    bool FParando = false;
};
