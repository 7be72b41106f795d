#include "exporter/ConexaoExportador.h"
#include "exporter/TrabalhoExportador.h"
#include "exporter/uDM1.h"
#include "exporter/uFuncoesExportador.h"
#include "exporter/ui/ProgramaExportador.h"
#include "exporter/ui/UPrincipal.h"
#include "shared/Caminhos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/EsperaSinal.h"
#include "tests/common/FotoTeste.h"
#include "tests/common/LogTeste.h"
#include "tests/common/Pulso.h"
#include "tests/service/ServicoTeste.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using exportador::TFPrincipal;

// The exporter's window driving whole runs and wipes against the demo database and the real
// reference service.
class TstJanela : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    const QString banco = QStringLiteral("tst_janela_exportador");
    TServicoTeste servico;

    void escreveIni(const QString& porta) {
        const TServidorTeste s = TServidorTeste::DoAmbiente();
        QFile f(pasta.filePath(QStringLiteral("arquivo.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            QStringLiteral("[bd]\nhost=%1\nnome=%2\n[dadosbanco]\nlogin=%3\nsenha=%4\nporta=%5\n"
                           "[api]\nurl=%6\n[imagens]\npasta=%7\n")
                .arg(s.Host, banco, s.Usuario, s.Senha, porta, servico.Url(),
                     pasta.filePath(QStringLiteral("imagens")))
                .toUtf8());
    }

    // Shows the window and waits for the connection its first show asks the worker for.
    static void mostra(exportador::TProgramaExportador& programa) {
        TFPrincipal& janela = programa.Janela();
        TContaSinal conectado(&programa.Trabalho(), &exportador::TTrabalhoExportador::Conectado);
        programa.Inicia();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(conectado.Espera());
    }

    // Clicks a button and, when the window took the click (its buttons went off), waits for
    // the worker to finish the run or the wipe.
    static void clica(exportador::TProgramaExportador& programa, void (TFPrincipal::*clique)()) {
        TFPrincipal& janela = programa.Janela();
        TContaSinal fim(&programa.Trabalho(), &exportador::TTrabalhoExportador::Terminado);
        (janela.*clique)();
        if (!janela.btnExportar->isEnabled())
            QVERIFY(fim.Espera(1, 300000));
    }

    qint64 ultimaRequisicao() {
        const QJsonArray r = servico.Requisicoes();
        return r.isEmpty() ? 0 : qint64(r.last().toObject().value("numero").toDouble());
    }

    QStringList caminhosDesde(qint64 desde) {
        QStringList caminhos;
        for (const QJsonValue& v : servico.Requisicoes(desde))
            caminhos << v.toObject().value("caminho").toString();
        return caminhos;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloExportadorApi")));
        QCOMPARE(CriaBancoTeste(banco, {QStringLiteral("demo.sql")}), QString());
        QCOMPARE(servico.Inicia(), QString());
        escreveIni(QString::number(TServidorTeste::DoAmbiente().Porta));
    }

    void exportacaoCompletaESegunda() {
        TApresentadorGravador apresentador;
        exportador::TProgramaExportador programa;
        TFPrincipal& janela = programa.Janela();
        mostra(programa);
        QVERIFY(janela.TemEmitente());
        QVERIFY(SalvaFoto(&janela, QStringLiteral("exportador-antes.png")));

        // Looked at while the run lets messages through: both buttons off, close refused.
        bool viuDurante = false;
        bool botoesDesligados = false;
        bool fechamentoRecusado = false;
        QTimer espia;
        espia.setInterval(0);
        connect(&espia, &QTimer::timeout, this, [&] {
            if (viuDurante || janela.btnExportar->isEnabled())
                return;
            viuDurante = true;
            botoesDesligados = !janela.btnApagar->isEnabled();
            fechamentoRecusado = !janela.close() && janela.isVisible();
            QVERIFY(SalvaFoto(&janela, QStringLiteral("exportador-durante.png")));
        });
        espia.start();

        clica(programa, &TFPrincipal::btnExportarClick);
        espia.stop();
        QCOMPARE(apresentador.Textos(), QStringList());
        QVERIFY(viuDurante);
        QVERIFY(botoesDesligados);
        QVERIFY(fechamentoRecusado);
        QVERIFY(janela.btnExportar->isEnabled());
        QCOMPARE(janela.lbCarregando1->text(), QStringLiteral("Exportação Finalizada"));
        QCOMPARE(janela.lbCarregando2->text(), QString());
        QCOMPARE(janela.pbStatus->value(), 0);
        QVERIFY(!servico.Requisicoes(0, QStringLiteral("/atualizacliente")).isEmpty());
        QVERIFY(!servico.Requisicoes(0, QStringLiteral("/atualizaproduto")).isEmpty());
        QCOMPARE(servico.Requisicoes(0, QStringLiteral("/salvaversao")).size(), 1);
        QVERIFY(SalvaFoto(&janela, QStringLiteral("exportador-depois.png")));

        // Nothing changed since: only the versions, the configuration (and the payment
        // forms, sent whole) travel again.
        const qint64 antes = ultimaRequisicao();
        clica(programa, &TFPrincipal::btnExportarClick);
        const QStringList segunda = caminhosDesde(antes);
        QSet<QString> enviados(segunda.begin(), segunda.end());
        QVERIFY2(enviados.contains(QStringLiteral("/atualizaconfiguracao")),
                 qPrintable(segunda.join(' ')));
        QVERIFY(enviados.contains(QStringLiteral("/salvaversao")));
        const QSet<QString> permitidos{
            QStringLiteral("/versaotabelas"), QStringLiteral("/atualizaconfiguracao"),
            QStringLiteral("/atualizaformapagamento"), QStringLiteral("/salvaversao")};
        QVERIFY2(enviados.subtract(permitidos).isEmpty(), qPrintable(segunda.join(' ')));
        QCOMPARE(janela.lbCarregando1->text(), QStringLiteral("Exportação Finalizada"));
        QVERIFY(apresentador.Alertas.isEmpty());

        // A run whose product batch is refused stops with one alert: the clients changed
        // before it reached the service, the versions were not saved.
        QFile::remove(pasta.filePath(QStringLiteral("VareloExportadorApi.log")));
        QCOMPARE(ExecutaSqlTeste(
                     banco, QStringLiteral("update cliente set contato = 'Novo contato' where "
                                           "codcliente = 1; update produto set preco = preco + 1 "
                                           "where codproduto = 1")),
                 QString());
        servico.ProgramaFalha({{"caminho", "/atualizaproduto"},
                               {"tipo", "status"},
                               {"status", 422},
                               {"vezes", 3},
                               {"corpo", "lote recusado"}});
        const qint64 antesFalha = ultimaRequisicao();
        clica(programa, &TFPrincipal::btnExportarClick);
        // One failure, one alert and one log entry: no second alert, no error box after it.
        QCOMPARE(apresentador.Textos(), QStringList{QStringLiteral("lote recusado")});
        QCOMPARE(logteste::Funcoes(), QStringList{QStringLiteral("ExportaProduto")});
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!w->inherits("QMessageBox"));
        const QStringList caminhos = caminhosDesde(antesFalha);
        QVERIFY(caminhos.contains(QStringLiteral("/atualizacliente")));
        QCOMPARE(caminhos.count(QStringLiteral("/atualizaproduto")), 3);
        QVERIFY(!caminhos.contains(QStringLiteral("/salvaversao")));
        QVERIFY(!apresentador.Alertas.isEmpty());
        QVERIFY(janela.btnExportar->isEnabled());

        // The next run sends the clients again, since their version was not saved.
        const qint64 antesDeNovo = ultimaRequisicao();
        clica(programa, &TFPrincipal::btnExportarClick);
        // One failure, one alert: no error box after it.
        QCOMPARE(apresentador.Alertas.size(), 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!w->inherits("QMessageBox"));
        QVERIFY(caminhosDesde(antesDeNovo).contains(QStringLiteral("/atualizacliente")));
        QCOMPARE(janela.lbCarregando1->text(), QStringLiteral("Exportação Finalizada"));
    }

    void apagar() {
        TApresentadorGravador apresentador;
        exportador::TProgramaExportador programa;
        TFPrincipal& janela = programa.Janela();
        mostra(programa);
        clica(programa, &TFPrincipal::btnApagarClick);
        QCOMPARE(janela.lbCarregando1->text(), QStringLiteral("Tabelas Apagadas"));

        QFile::remove(pasta.filePath(QStringLiteral("VareloExportadorApi.log")));
        servico.ProgramaFalha({{"caminho", "/apagatabelas"},
                               {"tipo", "status"},
                               {"status", 404},
                               {"vezes", 3},
                               {"corpo", "desconhecido"}});
        clica(programa, &TFPrincipal::btnApagarClick);
        QCOMPARE(janela.lbCarregando1->text(), QString());
        QCOMPARE(janela.lbCarregando2->text(), QString());
        QCOMPARE(logteste::Funcoes(), (QStringList{"ApagarTabelas", "ApagarTabelas"}));
        QVERIFY(apresentador.Alertas.isEmpty());
    }

    // The service holds a batch of clients for 15 s: the run waits on the worker's thread, and
    // the window thread goes on (a timer there keeps beating, the window is drawn with the run's
    // progress, a close is refused); once the answer comes the run ends as usual.
    void respondeEnquantoOServicoSegura() {
        TApresentadorGravador apresentador;
        exportador::TProgramaExportador programa;
        TFPrincipal& janela = programa.Janela();
        mostra(programa);
        QCOMPARE(ExecutaSqlTeste(banco, QStringLiteral("update cliente set contato = 'Outro "
                                                       "contato' where codcliente = 1")),
                 QString());
        constexpr int Segura = 15000;
        servico.ProgramaFalha(
            {{"caminho", "/atualizacliente"}, {"tipo", "atraso"}, {"atraso_ms", Segura}});
        TContaSinal fim(&programa.Trabalho(), &exportador::TTrabalhoExportador::Terminado);
        QElapsedTimer relogio;
        relogio.start();
        // The run starts at the first beat; the clients come early in it, so for 8 s the run
        // waits on the held batch while the window thread beats freely and the window is drawn.
        QImage foto;
        const TPulso pulso = MedePulso(
            8000, [&] { janela.btnExportarClick(); }, [&] { foto = janela.grab().toImage(); });
        // The fault was taken: the service did hold the batch.
        QVERIFY(servico.AdminJson(QStringLiteral("/dev/falhas"))
                    .object()
                    .value("programadas")
                    .toArray()
                    .isEmpty());
        QVERIFY2(pulso.MaiorIntervaloMs < 1000,
                 qPrintable(QString::number(pulso.MaiorIntervaloMs)));
        QVERIFY2(pulso.Batidas >= 100, qPrintable(QString::number(pulso.Batidas)));
        QCOMPARE(fim.Vezes(), 0);
        QVERIFY(FotoDesenhada(foto));
        QVERIFY(SalvaFoto(foto, QStringLiteral("exportador-servico-segurando.png")));
        QCOMPARE(janela.lbCarregando1->text(), QStringLiteral("Exportando Clientes"));
        QVERIFY(!janela.btnExportar->isEnabled());
        QVERIFY(!janela.close());
        QVERIFY(janela.isVisible());

        QVERIFY(fim.Espera(1, 300000));
        QVERIFY(relogio.elapsed() >= Segura);
        QCOMPARE(janela.lbCarregando1->text(), QStringLiteral("Exportação Finalizada"));
        QVERIFY(janela.btnExportar->isEnabled());
        QVERIFY(apresentador.Alertas.isEmpty());
    }

    // Without a database at start-up there is no emitter: a click is refused, nothing is sent.
    void semEmitenteRecusa() {
        escreveIni(QStringLiteral("abc"));
        TApresentadorGravador apresentador;
        exportador::TProgramaExportador programa;
        TFPrincipal& janela = programa.Janela();
        mostra(programa);
        QVERIFY(!janela.TemEmitente());
        apresentador.Limpa();
        const qint64 antes = ultimaRequisicao();
        clica(programa, &TFPrincipal::btnExportarClick);
        clica(programa, &TFPrincipal::btnApagarClick);
        QCOMPARE(apresentador.Textos(),
                 (QStringList{exportador::MensagemSemEmitente, exportador::MensagemSemEmitente}));
        QVERIFY(caminhosDesde(antes).isEmpty());
        escreveIni(QString::number(TServidorTeste::DoAmbiente().Porta));
    }
};

QTEST_MAIN(TstJanela)
#include "tst_janela.moc"
