#pragma once

#include "shared/Conexao.h"
#include "shared/Dataset.h"
#include "shared/ModuloDados.h"

#include <memory>

namespace importador {

// The importer's data module: the main connection and its queries. The order tables' queries
// match no row: they serve to insert, each new row drawing its key from the table's sequence.
class TDM1 {
public:
    TDM1();

    TConexao ZConnection1;
    TDataset TabEmitente;
    TDataset QConfiguracao;
    TDataset TabPedido;
    TDataset TabProdutoPedido;
    TDataset TabPgtoPedido;
    TDataset TabParcelas;
    // Its condition is replaced before each lookup, with the value bound.
    TDataset TabCliente;
    // Orders already stored, with their order date and time: parameter :idnuvens, the
    // service's ids as an array literal ("{12,13}").
    TDataset QPedidoImportado;
    // Fails (an integer cast of a text that is no number) when an order holds :idnuvem
    // already, and gives no row otherwise: it stops a transaction that would store an order
    // twice.
    TDataset QFalhaSePedidoGravado;
    // The client codes of a pass's orders that name a row: parameter :codigos, an array
    // literal like :idnuvens.
    TDataset QClientesExistentes;
    // Moves the order-line key sequence up to the highest key present, in case rows were
    // inserted with keys of their own: never down, whatever other sessions draw meanwhile,
    // in one short statement whatever the gap. A key too near the sequence's end is left
    // alone and comes back (chavealta, with seqmax). Its text goes into an order's part of
    // the pass's remessa, before the order's lines.
    TDataset QAtualizaSequencia;
};

// The modules of one importer worker (see TModulosDados).
using TModulosImportador = TModulosDados<TDM1>;

} // namespace importador
