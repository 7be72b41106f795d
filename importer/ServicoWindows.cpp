#include "importer/ServicoWindows.h"

#include "importer/ServicoImportador.h"
#include "shared/Caminhos.h"
#include "shared/uFuncoesUteis.h"

#ifdef Q_OS_WIN
#include <atomic>
#include <QDir>
#include <string>
#include <thread>
#include <windows.h>
#endif

namespace importador {

const QString NomeServicoWindows = QStringLiteral("VareloImportadorAPI");
const QString MensagemServicoWindows = QStringLiteral("Importação feita pelo serviço do Windows");

#ifndef Q_OS_WIN

bool ServicoWindowsEmExecucao() {
    return false;
}

std::optional<int> ExecutaComoServicoWindows(TServicoImportador&) {
    return std::nullopt;
}

#else

bool ServicoWindowsEmExecucao() {
    SC_HANDLE gerente = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!gerente)
        return false;
    bool rodando = false;
    const std::wstring nome = NomeServicoWindows.toStdWString();
    if (SC_HANDLE servico = OpenServiceW(gerente, nome.c_str(), SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS estado{};
        rodando = QueryServiceStatus(servico, &estado) && estado.dwCurrentState == SERVICE_RUNNING;
        CloseServiceHandle(servico);
    }
    CloseServiceHandle(gerente);
    return rodando;
}

namespace {

// The service manager calls back on threads of its own: the dispatcher's (the control
// handler) and one it makes for the service's main function. The importer itself runs on the
// program's main thread, as it does from a console; they meet here.
struct TServicoEmExecucao {
    TServicoImportador* Servico = nullptr;
    SERVICE_STATUS_HANDLE Alca = nullptr;
    HANDLE Iniciado = nullptr;            // the main function started and reported it running
    HANDLE DespachanteTerminou = nullptr; // the dispatcher returned (or never connected)
    HANDLE ImportadorTerminou = nullptr;  // the main thread's importer ended
    std::atomic<bool> Parando{false};
    std::atomic<DWORD> Checkpoint{0};
    std::atomic<int> Resultado{0};
};
TServicoEmExecucao emExecucao;

// How long the manager is told a stop may take before it asks again: the order in hand is
// stored and confirmed first, and a slow service answer takes up to its time-out.
constexpr DWORD EsperaParadaMs = 60000;

void informa(DWORD estado, DWORD espera = 0) {
    SERVICE_STATUS s{};
    s.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    s.dwCurrentState = estado;
    s.dwControlsAccepted =
        estado == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    if (estado == SERVICE_STOPPED && emExecucao.Resultado.load() != 0) {
        s.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
        s.dwServiceSpecificExitCode = DWORD(emExecucao.Resultado.load());
    }
    s.dwCheckPoint = estado == SERVICE_STOP_PENDING ? ++emExecucao.Checkpoint : 0;
    s.dwWaitHint = espera;
    SetServiceStatus(emExecucao.Alca, &s);
}

DWORD WINAPI aoControle(DWORD controle, DWORD, void*, void*) {
    switch (controle) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        // As SIGTERM on Linux: the cycle ends after the order in hand.
        emExecucao.Parando.store(true);
        informa(SERVICE_STOP_PENDING, EsperaParadaMs);
        emExecucao.Servico->Para();
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI servicoPrincipal(DWORD, LPWSTR*) {
    const std::wstring nome = NomeServicoWindows.toStdWString();
    emExecucao.Alca = RegisterServiceCtrlHandlerExW(nome.c_str(), aoControle, nullptr);
    if (!emExecucao.Alca)
        return; // the dispatcher returns, and the main thread sees it
    informa(SERVICE_RUNNING);
    SetEvent(emExecucao.Iniciado);
    // While a stop is in hand the manager hears from us every few seconds, so that it does
    // not take a long last order for a hung service.
    while (WaitForSingleObject(emExecucao.ImportadorTerminou, 5000) == WAIT_TIMEOUT)
        if (emExecucao.Parando.load())
            informa(SERVICE_STOP_PENDING, EsperaParadaMs);
    // The last word: after it the manager may end the process.
    informa(SERVICE_STOPPED);
}

} // namespace

std::optional<int> ExecutaComoServicoWindows(TServicoImportador& servico) {
    emExecucao.Servico = &servico;
    emExecucao.Iniciado = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    emExecucao.DespachanteTerminou = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    emExecucao.ImportadorTerminou = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The dispatcher holds its thread until the service has stopped: it gets one of its own,
    // and this thread stays Qt's.
    std::thread despachante([] {
        static wchar_t nome[64];
        NomeServicoWindows.toWCharArray(nome);
        SERVICE_TABLE_ENTRYW tabela[] = {{nome, servicoPrincipal}, {nullptr, nullptr}};
        // Fails at once (ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) when no manager started us.
        StartServiceCtrlDispatcherW(tabela);
        SetEvent(emExecucao.DespachanteTerminou);
    });
    HANDLE quais[] = {emExecucao.Iniciado, emExecucao.DespachanteTerminou};
    const bool comoServico = WaitForMultipleObjects(2, quais, FALSE, INFINITE) == WAIT_OBJECT_0;
    std::optional<int> resultado;
    if (comoServico) {
        const QString pasta = PastaDadosDoPrograma();
        QDir().mkpath(pasta);
        DefinePastaLog(pasta);
        resultado = servico.Executa();
        emExecucao.Resultado.store(*resultado);
        SetEvent(emExecucao.ImportadorTerminou);
    }
    despachante.join();
    for (HANDLE h :
         {emExecucao.Iniciado, emExecucao.DespachanteTerminou, emExecucao.ImportadorTerminou})
        CloseHandle(h);
    emExecucao.Servico = nullptr;
    return resultado;
}

#endif

} // namespace importador
