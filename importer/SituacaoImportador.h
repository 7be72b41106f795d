#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace importador {

// What the importer is doing, as its tray icon shows it.
enum class TEstadoImportador {
    Importando, // connecting, or a pass at work
    EmDia,      // the last pass went well and left nothing waiting
    ComErro,    // the last pass went well, but orders wait with an error
    SemConexao, // the last attempt failed (database or service): waiting to try again
    Pausado,    // paused by the user until resumed, or until the program starts again
};

// The importer's situation at a glance: its state and what the user wants to know of it
// without opening the log.
struct TSituacaoImportador {
    TEstadoImportador Estado = TEstadoImportador::Importando;
    QDateTime UltimaVerificacao; // when the last pass that read the order list ended
    int UltimoPedido = 0;        // local number of the last order stored in this run (0: none)
    QDateTime UltimoPedidoEm;
    int PedidosComErro = 0;          // orders left waiting with an error by the last pass
    QDateTime ProximaTentativa;      // waiting after a failure: when the next attempt runs
    bool PeloServicoWindows = false; // the last pass found the Windows service importing

    bool operator==(const TSituacaoImportador&) const = default;
};

// The situation in words, for the tray's tooltip: the state on the first line ("Em dia",
// "Sem conexão · nova tentativa às 14:33:10"...), then what is known of the run, as in
// "Última verificação 14:32:05 · último pedido Nº 1234 às 14:20 · 1 pedido com erro".
QString TextoDaSituacao(const TSituacaoImportador& situacao);

} // namespace importador

Q_DECLARE_METATYPE(importador::TSituacaoImportador)
