/*
 * Builds the two-tab orders window and links it to the cycle through signals. Page requests and
 * "Tentar agora" go out as PaginaPedida and TentativaPedida; pages and the error list come back
 * into MostraPagina and MostraComErro. pede disables paging and shows "Lendo..." until a page
 * arrives. MostraPagina then stores the page actually shown in FPagina, which Anterior, Próxima
 * and Atualizar count from. Every cell is filled by linha, and the event filter on both tables
 * turns Ctrl+C into TextoSelecionado's text.
 */
#include "importer/ui/UPedidosImportados.h"

#include "importer/CicloImportador.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace importador {

namespace {
QTableWidget* tabela(QWidget* pai, const char* nome, const QStringList& colunas) {
    auto* t = new QTableWidget(0, int(colunas.size()), pai);
    t->setObjectName(QString::fromLatin1(nome));
    t->setHorizontalHeaderLabels(colunas);
    // Tables are read-only and select whole rows, so the rows Ctrl+C copies are the ones
    // highlighted.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setAlternatingRowColors(true);
    return t;
}

// A row; a cell shows its text's first line (a database error's own, without its severity
// word), and keeps the whole text for its tooltip and for Ctrl+C.
void linha(QTableWidget* t, int r, const QStringList& valores) {
    // The pattern is static, so it is built once. It is anchored at the start, so "ERROR:
    // duplicate key\nDETAIL: ..." shows only "duplicate key" in the cell.
    static const QRegularExpression severidade(QStringLiteral("^(ERRO|ERROR|FATAL|PANIC):\\s*"));
    for (int c = 0; c < valores.size(); ++c) {
        // An empty text gives an empty cell. Only the first line is shown, while UserRole and the
        // tooltip keep every line.
        QString primeira = valores[c].section(QLatin1Char('\n'), 0, 0).trimmed();
        primeira.remove(severidade);
        auto* item = new QTableWidgetItem(primeira);
        item->setData(Qt::UserRole, valores[c]);
        item->setToolTip(valores[c]);
        t->setItem(r, c, item);
    }
}

QString momento(const QDateTime& m) {
    // An invalid date gives an empty cell rather than any text.
    return m.isValid() ? m.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}
} // namespace

TFPedidosImportados::TFPedidosImportados(TCicloImportador& ciclo, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TFPedidosImportados"));
    setWindowTitle(QStringLiteral("Pedidos importados"));
    resize(760, 420);

    Abas = new QTabWidget(this);
    // The pages are made without a parent; addTab hands them to Abas.
    auto* paginaImportados = new QWidget;
    Importados = tabela(paginaImportados, "Importados",
                        {QStringLiteral("Nº"), QStringLiteral("Id na nuvem"),
                         QStringLiteral("Cliente"), QStringLiteral("Total"),
                         QStringLiteral("Data e hora"), QStringLiteral("Vendedor")});
    Anterior = new QPushButton(QStringLiteral("< Anterior"), paginaImportados);
    Proxima = new QPushButton(QStringLiteral("Próxima >"), paginaImportados);
    Atualizar = new QPushButton(QStringLiteral("Atualizar"), paginaImportados);
    Pagina = new QLabel(paginaImportados);
    auto* barra = new QHBoxLayout;
    barra->addWidget(Atualizar);
    barra->addStretch();
    barra->addWidget(Anterior);
    barra->addWidget(Pagina);
    barra->addWidget(Proxima);
    auto* v1 = new QVBoxLayout(paginaImportados);
    v1->addWidget(Importados);
    v1->addLayout(barra);
    Abas->addTab(paginaImportados, QStringLiteral("Importados"));

    auto* paginaErro = new QWidget;
    ComErro =
        tabela(paginaErro, "ComErro",
               {QStringLiteral("Id na nuvem"), QStringLiteral("Cliente"), QStringLiteral("Erro"),
                QStringLiteral("Tentativas"), QStringLiteral("Última tentativa")});
    TentarAgora = new QPushButton(QStringLiteral("Tentar agora"), paginaErro);
    auto* barra2 = new QHBoxLayout;
    barra2->addStretch();
    barra2->addWidget(TentarAgora);
    auto* v2 = new QVBoxLayout(paginaErro);
    v2->addWidget(ComErro);
    v2->addLayout(barra2);
    Abas->addTab(paginaErro, QStringLiteral("Com erro (0)"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(Abas);

    connect(Anterior, &QPushButton::clicked, this, [this] { pede(FPagina - 1); });
    connect(Proxima, &QPushButton::clicked, this, [this] { pede(FPagina + 1); });
    // Atualizar reads again the page last shown.
    connect(Atualizar, &QPushButton::clicked, this, [this] { pede(FPagina); });
    connect(TentarAgora, &QPushButton::clicked, this, &TFPedidosImportados::TentativaPedida);
    // The cycle reads on its thread; what it read arrives as a queued call.
    connect(this, &TFPedidosImportados::PaginaPedida, &ciclo,
            &TCicloImportador::ListaPedidosImportados);
    connect(this, &TFPedidosImportados::TentativaPedida, &ciclo, &TCicloImportador::ImportaAgora);
    connect(&ciclo, &TCicloImportador::PedidosImportadosListados, this,
            &TFPedidosImportados::MostraPagina);
    connect(&ciclo, &TCicloImportador::PedidosComErroMudaram, this,
            &TFPedidosImportados::MostraComErro);
    // The filter sees the tables' key events before the tables do, so it can replace their own
    // copy.
    Importados->installEventFilter(this);
    ComErro->installEventFilter(this);
    // An empty first page sets the initial state before any read: "Nenhum pedido importado", with
    // Anterior and Próxima off.
    MostraPagina(0, {}, false, {});
}

void TFPedidosImportados::Abre() {
    // Abre always reads page 0 anew, so reopening the window shows the newest orders.
    pede(0);
    show();
    raise();
    activateWindow();
}

void TFPedidosImportados::pede(int pagina) {
    // Both paging buttons stay off until the reply arrives, so no second request is counted from
    // an FPagina the reply has not yet set.
    Anterior->setEnabled(false);
    Proxima->setEnabled(false);
    Pagina->setText(QStringLiteral("Lendo..."));
    // A negative page is asked for as page 0.
    Q_EMIT PaginaPedida(qMax(0, pagina));
}

void TFPedidosImportados::MostraPagina(int pagina, const QList<TPedidoImportado>& pedidos,
                                       bool haMais, const QString& erro) {
    // FPagina takes the page the cycle answered, not the one that was asked for.
    FPagina = pagina;
    const QLocale local(QLocale::Portuguese, QLocale::Brazil);
    // setRowCount drops the rows beyond the new count, so a shorter page leaves no rows of the
    // previous one.
    Importados->setRowCount(int(pedidos.size()));
    for (int r = 0; r < pedidos.size(); ++r) {
        const TPedidoImportado& p = pedidos[r];
        // The total is formatted as Brazilian currency with the "R$" symbol.
        linha(Importados, r,
              {QString::number(p.Numero), QString::number(p.IdNuvem), p.Cliente,
               local.toCurrencyString(p.Total, QStringLiteral("R$")), momento(p.Momento),
               p.Vendedor});
    }
    Importados->resizeColumnsToContents();
    // Anterior is enabled from the second page on; Próxima only when the cycle said there are
    // more.
    Anterior->setEnabled(pagina > 0);
    Proxima->setEnabled(haMais);
    // An error takes precedence over an empty page. Page numbers show one-based, so page 0 reads
    // "Página 1".
    Pagina->setText(!erro.isEmpty()     ? QStringLiteral("Não foi possível ler: %1").arg(erro)
                    : pedidos.isEmpty() ? QStringLiteral("Nenhum pedido importado")
                                        : QStringLiteral("Página %1").arg(pagina + 1));
}

void TFPedidosImportados::MostraComErro(const QList<TPedidoComErro>& pedidos) {
    ComErro->setRowCount(int(pedidos.size()));
    for (int r = 0; r < pedidos.size(); ++r) {
        const TPedidoComErro& p = pedidos[r];
        linha(ComErro, r,
              {p.IdNuvem > 0 ? QString::number(p.IdNuvem) : QStringLiteral("?"), p.Cliente, p.Erro,
               QString::number(p.Tentativas), p.Ultima.toString(QStringLiteral("dd/MM HH:mm:ss"))});
    }
    ComErro->resizeColumnsToContents();
    // Index 1 is the error tab, the second one added.
    Abas->setTabText(1, QStringLiteral("Com erro (%1)").arg(pedidos.size()));
}

QString TFPedidosImportados::TextoSelecionado() const {
    // Tab 0 reads Importados; any other index reads ComErro.
    const QTableWidget* t = Abas->currentIndex() == 0 ? Importados : ComErro;
    QStringList linhas;
    for (int r = 0; r < t->rowCount(); ++r) {
        bool selecionada = false;
        QStringList celulas;
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem* item = t->item(r, c);
            // A row counts as selected when any one of its cells is.
            selecionada = selecionada || (item && item->isSelected());
            // Each cell copies its full text from UserRole with newlines turned into spaces, so a
            // row stays on one line of the result. A missing item gives an empty column.
            celulas << (item ? item->data(Qt::UserRole)
                                   .toString()
                                   .replace(QLatin1Char('\n'), QLatin1Char(' '))
                             : QString());
        }
        if (selecionada)
            linhas << celulas.join(QLatin1Char('\t'));
    }
    // With nothing selected the result is an empty string.
    return linhas.join(QLatin1Char('\n'));
}

bool TFPedidosImportados::eventFilter(QObject* objeto, QEvent* evento) {
    // ShortcutOverride is accepted too, so a shortcut bound to the same keys does not take them
    // first. Only the KeyPress writes to the clipboard, so one Ctrl+C copies once.
    if ((objeto == Importados || objeto == ComErro) &&
        (evento->type() == QEvent::KeyPress || evento->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(evento)->matches(QKeySequence::Copy)) {
        if (evento->type() == QEvent::KeyPress)
            QApplication::clipboard()->setText(TextoSelecionado());
        evento->accept();
        return true;
    }
    // All other events and objects go to the default handling.
    return QWidget::eventFilter(objeto, evento);
}

} // namespace importador
