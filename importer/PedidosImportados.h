#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

class TConexao;

namespace importador {

// An order this importer stored, as the list of imported orders shows it.
struct TPedidoImportado {
    int Numero = 0;  // local number (codpedidovenda)
    int IdNuvem = 0; // the order's id at the service
    QString Cliente;
    double Total = 0;
    QDateTime Momento; // order date and time
    QString Vendedor;
};

// An order of this run that waits at the service with an error: it is tried again each pass.
struct TPedidoComErro {
    int IdNuvem = 0;
    QString Cliente; // empty when not known (an order that could not be read)
    QString Erro;
    int Tentativas = 0;
    QDateTime Ultima;
};

// How many imported orders a page shows.
constexpr int PedidosPorPagina = 50;

// One page (0 the first) of the orders stored from the service (the rows with an idnuvem),
// newest first. `haMais` tells whether another page follows. Throws EErro with the database's
// text.
QList<TPedidoImportado> LePedidosImportados(TConexao& conexao, int pagina, bool& haMais);

} // namespace importador

Q_DECLARE_METATYPE(importador::TPedidoImportado)
Q_DECLARE_METATYPE(importador::TPedidoComErro)
