/*
 * Builds the tray's tooltip text from a situation: a state line chosen by textoDoEstado, then a
 * second line with only the facts this run has established, joined by " · ".
 */
#include "importer/SituacaoImportador.h"

#include "importer/ServicoWindows.h"

#include <QStringList>

namespace importador {

namespace {
QString hora(const QDateTime& momento, const char* formato = "HH:mm:ss") {
    return momento.toString(QString::fromLatin1(formato));
}

// The Windows service's message replaces "Em dia" only; every other state reads as usual even
// while the service imports.
QString textoDoEstado(const TSituacaoImportador& s) {
    if (s.PeloServicoWindows && s.Estado == TEstadoImportador::EmDia)
        return MensagemServicoWindows;
    switch (s.Estado) {
    case TEstadoImportador::Importando:
        return QStringLiteral("Importando pedidos");
    case TEstadoImportador::EmDia:
        return QStringLiteral("Em dia");
    case TEstadoImportador::ComErro:
        return QStringLiteral("Pedidos com erro");
    case TEstadoImportador::SemConexao:
        // An invalid ProximaTentativa means no attempt is scheduled, which gives the bare "Sem
        // conexão".
        return s.ProximaTentativa.isValid() ? QStringLiteral("Sem conexão · nova tentativa às %1")
                                                  .arg(hora(s.ProximaTentativa))
                                            : QStringLiteral("Sem conexão");
    case TEstadoImportador::Pausado:
        return QStringLiteral("Importação pausada");
    }
    return {};
}
} // namespace

QString TextoDaSituacao(const TSituacaoImportador& s) {
    QStringList fatos;
    if (s.UltimaVerificacao.isValid())
        fatos << QStringLiteral("Última verificação %1").arg(hora(s.UltimaVerificacao));
    if (s.UltimoPedido > 0)
        fatos << QStringLiteral("último pedido Nº %1 às %2")
                     .arg(s.UltimoPedido)
                     .arg(hora(s.UltimoPedidoEm, "HH:mm"));
    // At 0 no fact is added; 1 takes the singular wording, and 3 gives "3 pedidos com erro".
    if (s.PedidosComErro == 1)
        fatos << QStringLiteral("1 pedido com erro");
    else if (s.PedidosComErro > 1)
        fatos << QStringLiteral("%1 pedidos com erro").arg(s.PedidosComErro);
    const QString estado = textoDoEstado(s);
    // With no facts the text is the state line alone, with no trailing line break.
    return fatos.isEmpty() ? estado
                           : estado + QLatin1Char('\n') + fatos.join(QStringLiteral(" · "));
}

} // namespace importador
