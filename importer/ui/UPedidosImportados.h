#pragma once

#include "importer/PedidosImportados.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QWidget>

namespace importador {

class TCicloImportador;

// "Pedidos importados": what went through and what is waiting. The first tab pages through the
// orders this importer stored, read from the database by the cycle (the rows with an idnuvem:
// the database is the record, nothing is kept besides), newest first; the second lists the
// orders of this run that wait at the service with an error, with "Tentar agora". Ctrl+C
// copies the selected rows as text, a line per row and a tab between columns.
class TFPedidosImportados : public QWidget {
    Q_OBJECT
public:
    explicit TFPedidosImportados(TCicloImportador& ciclo, QWidget* parent = nullptr);

    QTabWidget* Abas;
    QTableWidget* Importados;
    QTableWidget* ComErro;
    QLabel* Pagina;
    QPushButton* Anterior;
    QPushButton* Proxima;
    QPushButton* Atualizar;
    QPushButton* TentarAgora;

    // Shows the window on its first page (read anew).
    void Abre();
    // The selected rows of the table shown, as Ctrl+C copies them.
    QString TextoSelecionado() const;

public Q_SLOTS:
    void MostraPagina(int pagina, const QList<importador::TPedidoImportado>& pedidos, bool haMais,
                      const QString& erro);
    void MostraComErro(const QList<importador::TPedidoComErro>& pedidos);

Q_SIGNALS:
    void PaginaPedida(int pagina);
    void TentativaPedida();

protected:
    // Ctrl+C on either table: its selected rows (a table view would copy one cell).
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void pede(int pagina);

    int FPagina = 0;
};

} // namespace importador
