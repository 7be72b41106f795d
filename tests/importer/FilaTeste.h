#pragma once

// The reference service's queue of orders as the importer's tests use it.

#include "tests/importer/PedidosTeste.h"
#include "tests/service/ServicoTeste.h"

#include <memory>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>

namespace filateste {

// Queues the orders for the demo emitter; their idnuvem, in order.
inline QList<int> Enfileira(const TServicoTeste& servico,
                            const QList<std::shared_ptr<TPedido>>& pedidos) {
    QByteArray json = "[";
    for (const auto& p : pedidos)
        json += (json.size() > 1 ? "," : "") + p->AsJsonUtf8();
    json += "]";
    QList<int> ids;
    for (const QJsonValue& v :
         servico.EnfileiraPedidos(pedidosteste::Emitente, json).value("pedidos").toArray())
        ids << v.toObject().value("idnuvem").toInt();
    return ids;
}

// The local number the service holds for each order (0 when unconfirmed).
inline QMap<int, int> NumerosNaNuvem(const TServicoTeste& servico) {
    QMap<int, int> m;
    for (const QJsonValue& v :
         servico.AdminJson("/dev/pedidos?emitente=34.719.526%2F0001-48").array())
        m.insert(v.toObject().value("idnuvem").toInt(), v.toObject().value("codpedido").toInt());
    return m;
}

// Whether every scripted fault was taken: a fault is taken as its request arrives, so a program
// whose call the service holds is then inside that call.
inline bool FalhasTomadas(const TServicoTeste& servico) {
    return servico.AdminJson(QStringLiteral("/dev/falhas"))
        .object()
        .value("programadas")
        .toArray()
        .isEmpty();
}

// What /getpedidos would answer now: the orders' JSON objects.
inline QJsonArray Pendentes(const TServicoTeste& servico) {
    return servico.AdminJson("/dev/pendentes?emitente=34.719.526%2F0001-48")
        .object()
        .value("Items")
        .toArray();
}

} // namespace filateste
