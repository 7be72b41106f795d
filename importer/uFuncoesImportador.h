#pragma once

#include <QString>

class TCliente;
class TClienteHttp;

namespace importador {

class IVisaoImportador;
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

// One import pass: fetches the waiting orders, stores each one (order, payment row, lines and
// instalments in one transaction, its client before on its own), confirms its local number to
// the service and updates the window. Only one pass runs per database at a time: a pass that
// finds another at work (any computer) does nothing but say so on the status line. An order
// already stored under its idnuvem with the same order date and time is not stored again,
// only confirmed again. An order that cannot be stored (unreadable, no usable idnuvem, an
// idnuvem a different local order has, a database refusal) stays unconfirmed, to be tried
// again by the next pass, while the others go in. The failures of a pass's orders (and of its
// confirmations) are logged and shown as it ends, one entry per reason naming the orders, each
// order only the first time it fails for that reason in this run of the program; the status
// line counts the orders left waiting with an error. That is no failure of the pass: the cycle
// goes on. The notice and the view's summary (IVisaoImportador::PassagemResumida) count only
// the orders the pass stored. When the program is ending (the view's DeveParar), the waits
// safe to drop (the list, the confirmations) end at once and the pass ends without an error. When
// the pass itself ends early (no list, a list that cannot be read, the connection lost) the error
// is logged and shown, and an EErro carrying the last service answer's text reaches the caller.
void ImportaPedidos(TDM1& dm, IVisaoImportador& visao, const TClienteHttp& http);
// The pass proper, without the lock that keeps a second pass off the same database (each order
// is still stored once: it is looked up again under a lock of its own before it is stored).
void ImportaPedidosSemTrava(TDM1& dm, IVisaoImportador& visao, const TClienteHttp& http);
// The status line of a pass skipped because another importer is at work on the database.
extern const QString MensagemOutraImportacao;
// The same with the service named by arquivo.ini.
void ImportaPedidos(TDM1& dm, IVisaoImportador& visao);
// Forgets which failed orders were logged and shown, as a new run of the program starts.
void EsqueceFalhasRegistradas();

} // namespace importador
