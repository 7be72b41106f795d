/*
 * Drives the "Pedidos importados" window of a real TProgramaImportador that is connected to the
 * test database and service. Orders come in two ways: inserted straight into pedidovenda with SQL,
 * or queued at the test service and imported by passes. Those passes are started only through the
 * main window's "import now" handler and are counted through PassagemTerminada. The window fills
 * its tables asynchronously, so first reads use QTRY_COMPARE, and cells are read through celula.
 * Each test removes the rows or trigger it adds, so the next test starts from the demo data.
 */
#include "importer/CicloImportador.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/UPedidosImportados.h"
#include "importer/ui/uPrincipal.h"
#include "shared/Caminhos.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/EsperaSinal.h"
#include "tests/common/FotoTeste.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PassagemTeste.h"

#include <QClipboard>
#include <QtTest>

using importador::TFPedidosImportados;

// "Pedidos importados": the orders stored from the service, read from the database a page at a
// time, newest first; the orders of this run waiting with an error, tried again at once on
// request; a row copied as text.
class TstPedidosImportados : public TTestePassagem {
    Q_OBJECT

public:
    // The base class receives the name of this test's own database.
    TstPedidosImportados() : TTestePassagem(QStringLiteral("tst_pedidosimportados_importador")) {}

private:
    // The lock name carries the process id, so parallel runs do not share the single-instance
    // lock; cleanupTestCase deletes its file.
    const QString instancia = QStringLiteral("VareloImportadorAPI-pedidosimportados-%1")
                                  .arg(QCoreApplication::applicationPid());

    // ExecutaSqlTeste returns an empty string on success and the database's error text otherwise,
    // so QCOMPARE prints that text; a failure returns from this helper only, and the calling test
    // goes on marked failed.
    void executa(const QString& sql) { QCOMPARE(ExecutaSqlTeste(banco, sql), QString()); }

    // The program connected, in manual mode, its passes on the test's service.
    void inicia(importador::TProgramaImportador& programa) {
        // Passes use the client of the test service instead of the configured one.
        programa.Ciclo().ImportaPedidos = [this](importador::TDM1& dm,
                                                 importador::IVisaoImportador& visao) {
            importador::ImportaPedidos(dm, visao, FServico.Cliente());
        };
        // The counter is attached before Inicia, so a Conectado emitted during the start is still
        // counted.
        TContaSinal conectado(&programa.Ciclo(), &importador::TCicloImportador::Conectado);
        programa.Inicia();
        QVERIFY(conectado.Espera());
    }

    static QString celula(const QTableWidget* t, int r, int c) {
        // A cell that was never filled has no item, so an empty string is returned instead of
        // dereferencing null.
        return t->item(r, c) ? t->item(r, c)->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        preparaPassagem();
        soltaModulos();
        // With automatic import off, the program runs in manual mode and only the test starts
        // passes.
        executa(QStringLiteral("update configuracao set importarpedidoautomaticoimportador = "
                               "false"));
    }
    void init() {
        limpaPassagem();
        soltaModulos();
    }
    void cleanupTestCase() { QFile::remove(importador::TInstanciaUnica::CaminhoTrava(instancia)); }

    // 120 orders from the service besides the demo's one, and one typed in locally (no
    // idnuvem): three pages of 50, 50 and 21, newest first, without the local one.
    void paginas() {
        // g runs from 1 to 120, giving idnuvem 5001..5120, valortotalpedido 1000.5..1060 and times
        // 08:01..10:00; g=120 gives the first row below: 5120, R$ 1.060,00, 10:00. The extra local
        // row has no idnuvem and must not appear.
        executa(QStringLiteral(
            "insert into pedidovenda (codcliente, codvendedor, valortotalpedido, datapedido, "
            "horapedido, idnuvem) select 1, 1, 1000 + g * 0.5, date '2026-12-01', "
            "time '08:00' + g * interval '1 minute', 5000 + g from generate_series(1, 120) g;"
            "insert into pedidovenda (codcliente, valortotalpedido) values (1, 7)"));
        importador::TProgramaImportador programa(instancia);
        inicia(programa);
        TFPedidosImportados& janela = programa.Pedidos();
        janela.Abre();
        QTRY_COMPARE(janela.Importados->rowCount(), 50);
        QCOMPARE(celula(janela.Importados, 0, 1), QStringLiteral("5120"));
        // The currency text uses a no-break space (U+00A0) after R$.
        QCOMPARE(celula(janela.Importados, 0, 3), QStringLiteral("R$\u00A01.060,00"));
        QCOMPARE(celula(janela.Importados, 0, 4), QStringLiteral("01/12/2026 10:00"));
        QVERIFY(!celula(janela.Importados, 0, 2).isEmpty());
        QVERIFY(!celula(janela.Importados, 0, 5).isEmpty());
        QVERIFY(!janela.Anterior->isEnabled());
        QVERIFY(janela.Proxima->isEnabled());
        QCOMPARE(janela.Pagina->text(), QStringLiteral("Página 1"));
        QVERIFY(SalvaFoto(&janela, QStringLiteral("importador-pedidos-importados.png")));

        janela.Proxima->click();
        QTRY_COMPARE(janela.Pagina->text(), QStringLiteral("Página 2"));
        // Page 2 begins 50 below the first row of page 1: 5120 - 50 = 5070.
        QCOMPARE(celula(janela.Importados, 0, 1), QStringLiteral("5070"));
        janela.Proxima->click();
        QTRY_COMPARE(janela.Pagina->text(), QStringLiteral("Página 3"));
        // 121 listed orders in pages of 50: 50 + 50 + 21. The last row of page 3 is the demo's
        // order, after 5001..5020.
        QCOMPARE(janela.Importados->rowCount(), 21);
        QCOMPARE(celula(janela.Importados, 20, 1), QStringLiteral("1187"));
        QVERIFY(!janela.Proxima->isEnabled());
        janela.Anterior->click();
        QTRY_COMPARE(janela.Pagina->text(), QStringLiteral("Página 2"));
        // SQL's and binds tighter than or, so this deletes the 120 generated rows plus the one
        // local row worth 7.
        executa(QStringLiteral("delete from pedidovenda where idnuvem between 5001 and 5120 or "
                               "idnuvem is null and valortotalpedido = 7"));
    }

    // An order the database refuses waits with its error and its tries; the row copies as
    // text; once the database takes it, "Tentar agora" stores it and the list empties.
    void comErroETentarAgora() {
        // The trigger refuses any pedidovenda insert whose total is 10. The assertions below
        // expect that to be the order of PedidoSimples(2).
        executa(QStringLiteral(
            "create or replace function recusa_teste() returns trigger language plpgsql as $$ "
            "begin if new.valortotalpedido = 10 then raise exception 'pedido recusado pelo "
            "teste'; end if; return new; end $$;"
            "create trigger recusa_teste before insert on pedidovenda for each row execute "
            "function recusa_teste()"));
        // The guard drops the trigger on any exit, including an early return after a failed
        // QVERIFY; "if exists" covers the normal path, where it was already dropped before the
        // retry.
        const auto tira = qScopeGuard([this] {
            executa(QStringLiteral("drop trigger if exists recusa_teste on pedidovenda"));
        });
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(2)});
        importador::TProgramaImportador programa(instancia);
        inicia(programa);
        TFPedidosImportados& janela = programa.Pedidos();
        TContaSinal passou(&programa.Ciclo(), &importador::TCicloImportador::PassagemTerminada);
        // Two manual passes: the refused order stays waiting, and its tries column must read 2.
        // Espera(i) waits for the i-th end of a pass.
        for (int i = 1; i <= 2; ++i) {
            programa.Janela().PMSImportarAgoraClick();
            QVERIFY(passou.Espera(i));
        }
        QTRY_COMPARE(janela.ComErro->rowCount(), 1);
        QCOMPARE(celula(janela.ComErro, 0, 0), QString::number(ids[0]));
        QCOMPARE(celula(janela.ComErro, 0, 1), QStringLiteral("Cliente 2"));
        // The database's first line, without its severity word; the whole text on Ctrl+C.
        QCOMPARE(celula(janela.ComErro, 0, 2), QStringLiteral("pedido recusado pelo teste"));
        QCOMPARE(celula(janela.ComErro, 0, 3), QStringLiteral("2"));
        QCOMPARE(janela.Abas->tabText(1), QStringLiteral("Com erro (1)"));

        janela.Abre();
        janela.Abas->setCurrentIndex(1);
        janela.ComErro->selectRow(0);
        janela.ComErro->setFocus();
        // The clipboard is set to a known text first, so a copy that did nothing cannot pass the
        // startsWith check.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        QTest::keySequence(janela.ComErro, QKeySequence::Copy);
        const QString copiado = QGuiApplication::clipboard()->text();
        QVERIFY2(copiado.startsWith(QString::number(ids[0]) + QStringLiteral("\tCliente 2\t")),
                 qPrintable(copiado));
        // The copy holds the full error text, including the trigger function's context, yet stays
        // on one line.
        QVERIFY2(copiado.contains(QStringLiteral("pedido recusado pelo teste")) &&
                     copiado.contains(QStringLiteral("recusa_teste()")) && !copiado.contains('\n'),
                 qPrintable(copiado));
        QVERIFY(SalvaFoto(&janela, QStringLiteral("importador-pedidos-com-erro-lista.png")));

        executa(QStringLiteral("drop trigger recusa_teste on pedidovenda"));
        // Once the trigger is gone, the retry stores the order, and both the table and the tab
        // count drop to zero.
        janela.TentarAgora->click();
        QTRY_COMPARE(pedidosDe(ids[0]), 1);
        QTRY_COMPARE(janela.ComErro->rowCount(), 0);
        QCOMPARE(janela.Abas->tabText(1), QStringLiteral("Com erro (0)"));
    }
};

// QTEST_MAIN builds a GUI application, which the widgets, the key sequence and the clipboard need.
QTEST_MAIN(TstPedidosImportados)
#include "tst_pedidosimportados.moc"
