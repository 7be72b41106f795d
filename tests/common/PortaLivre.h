#pragma once

// A TCP port of 127.0.0.1 that nothing listens on: one the system handed out and that was
// closed again at once. Plain sockets, so that the tests need no Qt Network.
int PortaLivre();
