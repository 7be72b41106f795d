// lancador-servicos: lets the test programs built for Windows, which run under Wine, start and
// stop the reference service (a Linux program) as the Linux test programs do with QProcess.
// Wine starts a Linux program but gives the caller neither its output nor its exit, so this
// small native server does it for them, over HTTP on the loopback:
//
//   POST   /servicos        body: the service's arguments, one a line -> "PID URL"
//   GET    /servicos/PID    "1" while that service runs, "0" after
//   DELETE /servicos/PID    SIGTERM, SIGKILL after 10 s; answers once it has ended
//   POST   /certificados    a new throwaway CA and server certificate -> their folder
//
// Every service it started ends with it (SIGTERM on exit; the service also follows its parent).
// Usage: lancador-servicos SERVIDOR-NUVEM SCRIPT-CERTIFICADOS; prints "URL <address>" once it
// listens, ends on SIGINT or SIGTERM.

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string servidorNuvem;
std::string scriptCertificados;
std::string pastaTrabalho;
std::mutex trava;
std::map<pid_t, bool> filhos; // pid -> still running

// Starts `programa` with `args`, its standard output into `saida`; -1 on failure.
pid_t inicia(const std::string& programa, const std::vector<std::string>& args,
             const std::string& saida) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int fd = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    const std::string pai = std::to_string(::getppid());
    ::setenv("VARELO_SERVICO_PAI", pai.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(programa.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(programa.c_str(), argv.data());
    ::_exit(127);
}

// Collects the exit of the process if it ended; true while it runs.
bool rodando(pid_t pid) {
    auto it = filhos.find(pid);
    if (it == filhos.end() || !it->second)
        return false;
    int estado = 0;
    if (::waitpid(pid, &estado, WNOHANG) == pid)
        it->second = false;
    return it->second;
}

void para(pid_t pid) {
    if (!rodando(pid))
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200 && rodando(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (rodando(pid)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        filhos[pid] = false;
    }
}

std::string leArquivo(const std::string& caminho) {
    std::ifstream f(caminho);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void iniciaServico(const httplib::Request& req, httplib::Response& res) {
    std::vector<std::string> args;
    std::istringstream linhas(req.body);
    for (std::string linha; std::getline(linhas, linha);)
        if (!linha.empty())
            args.push_back(linha);
    static int contador = 0;
    std::string saida;
    pid_t pid;
    {
        std::lock_guard<std::mutex> g(trava);
        saida = pastaTrabalho + "/servico-" + std::to_string(++contador) + ".out";
        pid = inicia(servidorNuvem, args, saida);
        if (pid < 0) {
            res.status = 500;
            res.set_content("fork falhou", "text/plain");
            return;
        }
        filhos[pid] = true;
    }
    for (int i = 0; i < 600; ++i) {
        const std::string texto = leArquivo(saida);
        const auto fim = texto.find('\n');
        if (fim != std::string::npos && texto.rfind("URL ", 0) == 0) {
            res.set_content(std::to_string(pid) + " " + texto.substr(4, fim - 4), "text/plain");
            return;
        }
        {
            std::lock_guard<std::mutex> g(trava);
            if (!rodando(pid)) {
                res.status = 500;
                res.set_content("servidor-nuvem terminou ao iniciar: " + texto, "text/plain");
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::lock_guard<std::mutex> g(trava);
    para(pid);
    res.status = 500;
    res.set_content("servidor-nuvem não informou o endereço", "text/plain");
}

void certificados(const httplib::Request&, httplib::Response& res) {
    static int contador = 0;
    std::string pasta;
    {
        std::lock_guard<std::mutex> g(trava);
        pasta = pastaTrabalho + "/certificados-" + std::to_string(++contador);
    }
    const std::string comando = "'" + scriptCertificados + "' '" + pasta + "' >/dev/null";
    if (std::system(comando.c_str()) != 0) {
        res.status = 500;
        res.set_content("scripts/certificados falhou", "text/plain");
        return;
    }
    res.set_content(pasta, "text/plain");
}

httplib::Server* servidor = nullptr;
void aoSinal(int) {
    if (servidor)
        servidor->stop();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: lancador-servicos SERVIDOR-NUVEM SCRIPT-CERTIFICADOS\n");
        return 2;
    }
    servidorNuvem = argv[1];
    scriptCertificados = argv[2];
    char modelo[] = "/tmp/varelo-lancador.XXXXXX";
    if (!::mkdtemp(modelo))
        return 1;
    pastaTrabalho = modelo;
    ::chmod(modelo, 0755);

    httplib::Server s;
    servidor = &s;
    s.Post("/servicos", iniciaServico);
    s.Get(R"(/servicos/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> g(trava);
        res.set_content(rodando(std::stoi(req.matches[1])) ? "1" : "0", "text/plain");
    });
    s.Delete(R"(/servicos/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> g(trava);
        para(std::stoi(req.matches[1]));
        res.set_content("0", "text/plain");
    });
    s.Post("/certificados", certificados);
    std::signal(SIGINT, aoSinal);
    std::signal(SIGTERM, aoSinal);
    const int porta = s.bind_to_any_port("127.0.0.1");
    if (porta <= 0)
        return 1;
    std::printf("URL http://127.0.0.1:%d\n", porta);
    std::fflush(stdout);
    s.listen_after_bind();
    std::lock_guard<std::mutex> g(trava);
    for (auto& [pid, vivo] : filhos)
        para(pid);
    std::system(("rm -rf '" + pastaTrabalho + "'").c_str());
    return 0;
}
