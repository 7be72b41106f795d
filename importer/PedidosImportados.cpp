/*
 * Reads one page of imported orders, newest first, with the client's and the salesperson's names
 * joined in. It fetches one extra row to tell whether another page follows.
 */
#include "importer/PedidosImportados.h"

#include "shared/Dataset.h"

namespace importador {

QList<TPedidoImportado> LePedidosImportados(TConexao& conexao, int pagina, bool& haMais) {
    // One row more than a page: whether another page follows.
    TDataset q(conexao,
               QStringLiteral("select p.codpedidovenda, p.idnuvem, c.razaosocialnome, "
                              "p.valortotalpedido, p.datapedido, p.horapedido, v.nome "
                              "from pedidovenda p "
                              "left join cliente c on c.codcliente = p.codcliente "
                              "left join vendedor v on v.codvendedor = p.codvendedor "
                              "where p.idnuvem is not null "
                              "order by p.codpedidovenda desc limit :quantos offset :inicio"));
    q.SetParametro(QStringLiteral("quantos"), PedidosPorPagina + 1);
    // A negative page is read as page 0; page 2 starts at row 100.
    q.SetParametro(QStringLiteral("inicio"), qMax(0, pagina) * PedidosPorPagina);
    q.Open();
    QList<TPedidoImportado> pedidos;
    // This is set only after Open succeeds, so if the query throws, the caller's haMais keeps its
    // old value.
    haMais = false;
    for (; !q.Eof(); q.Next()) {
        // The 51st row only sets haMais and is never returned.
        if (pedidos.size() == PedidosPorPagina) {
            haMais = true;
            break;
        }
        TPedidoImportado p;
        p.Numero = q.FieldByName(QStringLiteral("codpedidovenda")).toInt();
        p.IdNuvem = q.FieldByName(QStringLiteral("idnuvem")).toInt();
        p.Cliente = q.AsString(QStringLiteral("razaosocialnome"));
        p.Total = q.FieldByName(QStringLiteral("valortotalpedido")).toDouble();
        // The order's date and time come from separate columns and are joined here.
        p.Momento = QDateTime(q.FieldByName(QStringLiteral("datapedido")).toDate(),
                              q.FieldByName(QStringLiteral("horapedido")).toTime());
        p.Vendedor = q.AsString(QStringLiteral("nome"));
        pedidos << p;
    }
    q.Close();
    return pedidos;
}

} // namespace importador
