// The importer's window while the reference service holds the order list for 15 s: the pass
// waits on the cycle's thread, and the window thread goes on (a timer there keeps beating, the
// window is drawn, the tray brings it back); once the answer comes the order is stored.
#include "importer/CicloImportador.h"
#include "importer/ui/ProgramaImportador.h"
#include "importer/ui/uPrincipal.h"
#include "tests/common/EsperaSinal.h"
#include "tests/common/FotoTeste.h"
#include "tests/common/Pulso.h"
#include "tests/importer/FilaTeste.h"
#include "tests/importer/PassagemTeste.h"

#include <QtTest>

using importador::TCicloImportador;

class TstJanelaResponde : public TTestePassagem {
    Q_OBJECT

public:
    TstJanelaResponde() : TTestePassagem(QStringLiteral("tst_janelaresponde_importador")) {}

private:
    const QString instancia =
        QStringLiteral("VareloImportadorAPI-teste-%1").arg(QCoreApplication::applicationPid());

private Q_SLOTS:
    void initTestCase() { preparaPassagem(); }
    void init() { limpaPassagem(); }
    void cleanupTestCase() { modulos = {}; }

    void respondeEnquantoOServicoSegura() {
        soltaModulos();
        const QList<int> ids = filateste::Enfileira(FServico, {pedidosteste::PedidoSimples(1)});
        QCOMPARE(ids.size(), 1);
        constexpr int Segura = 15000;
        FServico.ProgramaFalha(
            {{"caminho", "/getpedidos"}, {"tipo", "atraso"}, {"atraso_ms", Segura}});

        importador::TProgramaImportador programa(instancia);
        importador::TFPrincipal& janela = programa.Janela();
        programa.Ciclo().ImportaPedidos = [this](importador::TDM1& dm,
                                                 importador::IVisaoImportador& visao) {
            importador::ImportaPedidos(dm, visao, FServico.Cliente());
        };
        TContaSinal conectado(&programa.Ciclo(), &TCicloImportador::Conectado);
        TContaSinal inicio(&programa.Ciclo(), &TCicloImportador::PassagemIniciada);
        TContaSinal fim(&programa.Ciclo(), &TCicloImportador::PassagemTerminada);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(conectado.Espera());

        QElapsedTimer relogio;
        relogio.start();
        // The pass starts at the first beat; for 8 s, well inside the hold, the window thread
        // beats freely and the window is drawn.
        QImage foto;
        const TPulso pulso = MedePulso(
            8000, [&] { QMetaObject::invokeMethod(programa.Ciclo().tmImportaPedidos, "timeout"); },
            [&] { foto = janela.grab().toImage(); });
        QVERIFY2(pulso.MaiorIntervaloMs < 1000,
                 qPrintable(QString::number(pulso.MaiorIntervaloMs)));
        QVERIFY2(pulso.Batidas >= 100, qPrintable(QString::number(pulso.Batidas)));
        QCOMPARE(inicio.Vezes(), 1);
        QCOMPARE(fim.Vezes(), 0); // the service still holds the list
        QVERIFY(FotoDesenhada(foto));
        QVERIFY(SalvaFoto(foto, QStringLiteral("importador-servico-segurando.png")));

        // Hidden to the tray and brought back while the pass still waits: it shows at once and
        // does not reconnect under the pass.
        janela.hide();
        Q_EMIT janela.RxTrayIcon1->activated(QSystemTrayIcon::Trigger);
        QVERIFY(janela.isVisible());
        QCOMPARE(conectado.Vezes(), 1);

        QVERIFY(fim.Espera(1, 120000));
        QVERIFY(relogio.elapsed() >= Segura);
        QCOMPARE(pedidosDe(ids[0]), 1);
        QCOMPARE(filateste::NumerosNaNuvem(FServico).value(ids[0]) > 0, true);
        QCOMPARE(janela.lbStatus->text(), QStringLiteral("Importação Automática"));
        QVERIFY(apresentador.Alertas.isEmpty());
    }
};

QTEST_MAIN(TstJanelaResponde)
#include "tst_janelaresponde.moc"
