#pragma once

#include <QList>
#include <QString>
#include <vector>

namespace importador {

// Writes a log entry for `funcao` and shows it as an alert.
void RegistraErro(const QString& funcao, const QString& erro);

// An error's first line: the lines after it hold the server's detail, which may name the row
// as this pass made it (a key drawn anew on every pass).
QString PrimeiraLinha(const QString& erro);

// Logs and shows an order's failure the first time it fails for this reason in this run (by
// default, the error's first line).
void RegistraFalhaDoPedido(const QString& funcao, const QString& erro,
                           const QString& motivo = QString());

// What makes two database errors the same: the server's error code (SQLSTATE, which the
// error's text ends with), or, without one, its first line.
QString MotivoDoBanco(const QString& erro);

// The failures of a pass's orders, reported when the pass ends: one log entry and one alert
// per function and reason, naming the orders that failed for it and had not been reported for
// it in this run yet. Several orders refused alike make one alert, not one each, and an order
// refused alike on every pass is reported once. The reason is never a text the service wrote
// (it may carry a time stamp): an endpoint and an HTTP status, a database error code.
class TFalhasDaPassagem {
public:
    // `texto`: the entry of this order alone; `varios`: the start of the entry that names
    // several (its "%1" becomes their list), followed by `causa`.
    void Adiciona(int idnuvem, const QString& funcao, const QString& motivo, const QString& texto,
                  const QString& varios, const QString& causa);

    // Writes the entries (and shows the alerts) of the failures gathered, once.
    void Relata() noexcept;

private:
    struct TGrupo {
        QString Chave;
        QString Funcao;
        QString Texto;
        QString Varios;
        QString Causa;
        QList<int> Pedidos;
    };
    std::vector<TGrupo> FGrupos;
};

// Forgets which failed orders were logged and shown, as a new run of the program starts.
void EsqueceFalhasRegistradas();

} // namespace importador
