#pragma once

#include <functional>
#include <QHash>
#include <QSet>

class TCliente;
class TClienteHttp;
class TPedido;

namespace importador {

class TDM1;

// The local code of an order's client: the row with the object's Codcliente, else the row
// with its document exactly as typed, else a new row made from the object. When the service
// may not know the code yet (found by document or created), the code is reported to it; a
// report that fails is logged and shown and the code is still returned. A new client without
// a document is the exception: only the service's code can find it again, so it is reported
// before its row is committed, and when the service does not take the code no row is made and
// EErro is raised (the order waits for the next pass). A lookup error, or a new client the
// database refuses (logged and shown first), raises EErro: the order cannot be stored without
// a client row. Its log entries, like those of a failed order, come once per run of the
// program for one text: the same order fails the same way on every pass.
int GetCodCliente(TDM1& dm, const TCliente& cliente, const TClienteHttp& http);

// What the pass knows of its orders' clients: the codes that name a row (looked up once for
// the whole list), and the codes of the clients without a document that it resolved, by the
// service's id.
struct TClientesDaPassagem {
    QSet<int> Existentes;
    QHash<int, int> Resolvidos;
    // Called before a client is looked up or made, which may call the service.
    std::function<void()> AntesDoServico;
};

// The local client of an order. An order that arrives without its client object can only
// name a client by its code; it never gets a stranger's or an empty new row.
int ClienteDoPedido(TDM1& dm, const TPedido& pedido, const TClienteHttp& http,
                    TClientesDaPassagem& clientes);

} // namespace importador
