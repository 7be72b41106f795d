#pragma once

#include "tests/service/ServicoTeste.h"

#include <QJsonArray>
#include <QJsonObject>

// Counts requests in the reference service's own log without fetching their bodies (an export
// logs hundreds of megabytes): a request to an endpoint that no program calls (letters only, as the
// service routes them) marks the log, and the requests between two marks are the difference of
// their numbers, less one.
//
//   const qint64 antes = MarcaRegistro(servico);
//   ... the run ...
//   const qint64 requisicoes = MarcaRegistro(servico) - antes - 1;
inline qint64 MarcaRegistro(const TServicoTeste& servico) {
    const QString marca = QStringLiteral("/marcadobenchmark");
    servico.Admin("POST", QStringLiteral("/api/ordix") + marca, "{}");
    const QJsonArray marcas = servico.Requisicoes(0, marca);
    return marcas.isEmpty() ? 0
                            : marcas.last().toObject().value(QStringLiteral("numero")).toInteger();
}
