#include "tests/common/PortaLivre.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

int PortaLivre() {
#ifdef _WIN32
    WSADATA dados;
    // Winsock must be started before the first socket call on Windows.
    WSAStartup(MAKEWORD(2, 2), &dados);
    using TSocket = SOCKET;
    using TTamanho = int;
#else
    using TSocket = int;
    using TTamanho = socklen_t;
#endif
    const TSocket s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to pick any unused port.
    endereco.sin_port = 0;
    int porta = 0;
    TTamanho tamanho = sizeof endereco;
    if (::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
        porta = ntohs(endereco.sin_port);
#ifdef _WIN32
    ::closesocket(s);
#else
    ::close(s);
#endif
    return porta;
}
