// The service's random fault mode: with a seed and a rate each request to /api/ordix fails on
// its own with one of the known kinds; a faulted request stores nothing, the log and the
// counts say which fault each got, a seed replays the same faults, scripted faults come first.
#include "dto/Dto.Grupo.h"
#include "dto/Dto.Pedido.h"
#include "dto/Erro.h"
#include "tests/service/ServicoTeste.h"

#include <map>
#include <QtTest>
#include <set>

namespace {
// Used both as the token of every call and as the tenant filter of the admin queries.
const QString Emitente = QStringLiteral("11.222.333/0001-44");

// What the client saw of one request.
struct TVisto {
    // Set when Post threw EErro. Status then stays 0 and Corpo stays empty.
    bool Fechada = false; // no answer at all
    int Status = 0;
    QString Corpo;
};

// Builds a batch that holds a single group whose code and name come from `codigo`; for example, 3
// gives codgrupo 3 named "grupo 3".
QByteArray loteDeUmGrupo(int codigo) {
    TListaGrupo l;
    TGrupo* g = l.Items.Novo();
    g->Codgrupo = codigo;
    g->Nomegrupo = QStringLiteral("grupo %1").arg(codigo);
    return l.AsJsonUtf8();
}

// The body posted to /dev/falhas. The delay defaults to 20 ms, so the "atraso" faults stay short.
QJsonObject modo(double semente, double taxa, int atrasoMs = 20) {
    return {
        {"aleatorio", QJsonObject{{"semente", semente}, {"taxa", taxa}, {"atraso_ms", atrasoMs}}}};
}
} // namespace

// initTestCase_data adds global rows, so every test function runs once for each row.
// FServicos.Atual() is the service that the current row talks to, and opcaoDeInicio and
// opcaoInvalidaRecusada read the row's `https` value directly.
class TstFalhasAleatorias : public QObject {
    Q_OBJECT

private:
    TServicosHttpEHttps FServicos;

    const TServicoTeste& servico() { return FServicos.Atual(); }
    // A failed QCOMPARE here returns from this helper only. The test goes on, but it is already
    // marked as failed.
    void ligaAleatorio(double semente, double taxa) {
        const TRespostaHttp r = servico().Admin("POST", QStringLiteral("/dev/falhas"),
                                                QJsonDocument(modo(semente, taxa)).toJson());
        QCOMPARE(r.StatusCode, 200);
    }
    // Any status, 5xx included, is returned as the client saw it. Only a thrown EErro counts as no
    // answer.
    TVisto envia(const QString& caminho, const QByteArray& corpo) {
        TVisto v;
        try {
            const TRespostaHttp r =
                servico().Cliente().Post(caminho, Emitente, QString::fromUtf8(corpo));
            v.Status = r.StatusCode;
            v.Corpo = r.Corpo;
        } catch (const EErro&) {
            v.Fechada = true;
        }
        return v;
    }
    // Sends group `i` alone in a batch, for i = 1..n, one after the other.
    std::vector<TVisto> enviaGrupos(int n) {
        std::vector<TVisto> vistos;
        for (int i = 1; i <= n; ++i)
            vistos.push_back(envia(QStringLiteral("/atualizagrupo"), loteDeUmGrupo(i)));
        return vistos;
    }
    // The emitente is percent-encoded so that the CNPJ's punctuation travels as one query value.
    std::set<int> gruposGuardados() {
        std::set<int> codigos;
        const QJsonArray a =
            servico()
                .AdminJson(QStringLiteral("/dev/registros?tabela=grupo&emitente=") +
                           QString::fromUtf8(QUrl::toPercentEncoding(Emitente)))
                .array();
        for (const QJsonValue& v : a)
            codigos.insert(v.toObject().value("codgrupo").toInt());
        return codigos;
    }
    // The service's fault state: "aleatorio" holds the mode, or null when the mode is off, and
    // "aplicadas" holds the counts of faults applied.
    QJsonObject falhas() { return servico().AdminJson(QStringLiteral("/dev/falhas")).object(); }

private slots:
    void initTestCase_data() { TServicosHttpEHttps::Colunas(); }
    void initTestCase() { QCOMPARE(FServicos.Inicia(), QString()); }
    // The random mode is turned off first, so no fault left by an earlier test reaches the reset
    // or this test's own setup requests.
    void init() {
        servico().Admin("DELETE", QStringLiteral("/dev/falhas"));
        servico().Limpa();
    }

    // Each request gets its fault or none; what a faulted request saw matches its kind, and
    // exactly the groups of the requests let through are stored.
    void falhadaNaoGuardaNada_data() {
        // Rate 1 must fault every request and rate 0 none; rate 0.5 uses its own seed.
        QTest::addColumn<double>("taxa");
        QTest::addColumn<int>("semente");
        QTest::newRow("taxa 1") << 1.0 << 11;
        QTest::newRow("taxa 0") << 0.0 << 11;
        QTest::newRow("taxa 0,5") << 0.5 << 12;
    }
    void falhadaNaoGuardaNada() {
        QFETCH(double, taxa);
        QFETCH(int, semente);
        const int n = 60;
        ligaAleatorio(semente, taxa);
        const std::vector<TVisto> vistos = enviaGrupos(n);
        // The log entries are matched to `vistos` by position, which holds because the requests go
        // out one after the other.
        const QJsonArray log = servico().Requisicoes(0, QStringLiteral("/atualizagrupo"));
        QCOMPARE(log.size(), n);

        std::set<int> esperados;
        std::map<QString, int> porTipo;
        for (int i = 0; i < n; ++i) {
            const QJsonObject entrada = log.at(i).toObject();
            const QString tipo = entrada.value("falha").toString();
            const TVisto& v = vistos[size_t(i)];
            // An unfaulted request must have been stored, so group i + 1 joins the expected set.
            if (tipo.isEmpty()) {
                QCOMPARE(v.Status, 200);
                QCOMPARE(entrada.value("aleatoria").toBool(), false);
                esperados.insert(i + 1);
                continue;
            }
            ++porTipo[tipo];
            QCOMPARE(entrada.value("aleatoria").toBool(), true);
            // A closed connection: the client threw, and the service logged status 0 because it
            // sent no answer.
            if (tipo == QLatin1String("fechar")) {
                QVERIFY(v.Fechada);
                QCOMPARE(entrada.value("status").toInt(), 0);
            } else if (tipo == QLatin1String("naojson")) {
                QCOMPARE(v.Status, 200);
                QVERIFY(QJsonDocument::fromJson(v.Corpo.toUtf8()).isNull());
            } else {
                QVERIFY2(tipo == QLatin1String("status") || tipo == QLatin1String("atraso"),
                         qPrintable(tipo));
                QVERIFY2(v.Status >= 500 && v.Status <= 599, qPrintable(v.Corpo));
                QVERIFY(!v.Corpo.isEmpty());
                QCOMPARE(entrada.value("status").toInt(), v.Status);
            }
        }
        QCOMPARE(gruposGuardados(), esperados);

        // With n = 60 and rate 0.5, the faulted count must fall strictly between 15 (n / 4) and 45
        // (3 * n / 4).
        const int falhadas = n - int(esperados.size());
        if (taxa == 0.0)
            QCOMPARE(falhadas, 0);
        else if (taxa == 1.0)
            QCOMPARE(falhadas, n);
        else
            QVERIFY2(falhadas > n / 4 && falhadas < 3 * n / 4,
                     qPrintable(QString::number(falhadas)));
        // Any nonzero rate, 1.0 included, must have produced each of the four kinds at least once
        // in these 60 requests.
        if (taxa > 0)
            for (const char* tipo : {"status", "fechar", "atraso", "naojson"})
                QVERIFY2(porTipo[QLatin1String(tipo)] > 0, tipo);

        // The counts agree with the log.
        const QJsonObject aplicadas =
            falhas().value("aplicadas").toObject().value("aleatorias").toObject();
        QCOMPARE(aplicadas.value("total").toInt(), falhadas);
        for (const auto& [tipo, quantas] : porTipo)
            QCOMPARE(aplicadas.value(tipo).toInt(), quantas);
    }

    // An order whose confirmation failed stays pending; every other one is confirmed.
    void confirmacaoFalhadaNaoConfirma() {
        QByteArrayList fila;
        for (int i = 0; i < 30; ++i) {
            TPedido p;
            p.Razaosocialnome = QStringLiteral("Cliente %1").arg(i);
            fila << p.AsJsonUtf8();
        }
        // The orders are queued before the random mode is turned on, so none of them is faulted at
        // creation.
        const QJsonObject resposta =
            servico().EnfileiraPedidos(Emitente, '[' + fila.join(',') + ']');
        const QJsonArray criados = resposta.value("pedidos").toArray();
        QVERIFY2(criados.size() == 30, QJsonDocument(resposta).toJson().constData());

        ligaAleatorio(3, 0.5);
        std::set<int> confirmados;
        for (int i = 0; i < criados.size(); ++i) {
            TAtualizaCodpedido a;
            a.IdNuvem = criados.at(i).toObject().value("idnuvem").toInt();
            a.CodPedido = 1000 + i;
            const TVisto v = envia(QStringLiteral("/atualizacodpedido"), a.AsJsonUtf8());
            // Sent one at a time, so the last /atualizacodpedido entry in the log belongs to this
            // request.
            const QJsonObject entrada =
                servico().Requisicoes(0, QStringLiteral("/atualizacodpedido")).last().toObject();
            if (entrada.value("falha").toString().isEmpty()) {
                QCOMPARE(v.Status, 200);
                confirmados.insert(a.IdNuvem);
            }
        }
        // Seed 3 must yield a mix, at least one confirmation let through and at least one faulted,
        // or the check below proves nothing.
        QVERIFY(!confirmados.empty());
        QVERIFY(confirmados.size() < size_t(criados.size()));
        const QJsonArray vistos =
            servico()
                .AdminJson(QStringLiteral("/dev/pedidos?emitente=") +
                           QString::fromUtf8(QUrl::toPercentEncoding(Emitente)))
                .array();
        // Every queued order is still listed, and confirmado is true exactly for those whose
        // confirmation was let through.
        QCOMPARE(vistos.size(), criados.size());
        for (const QJsonValue& v : vistos) {
            const QJsonObject o = v.toObject();
            QCOMPARE(o.value("confirmado").toBool(),
                     confirmados.count(o.value("idnuvem").toInt()) > 0);
        }
    }

    // The same seed and the same requests give the same faults; another seed, others.
    void sementeRepeteAsFalhas() {
        // The log is cleared and the mode is posted again on every run. The test expects this to
        // restart the draw from the seed, so that two runs with 99 match.
        auto sequencia = [&](int semente) {
            servico().Admin("DELETE", QStringLiteral("/dev/requisicoes"));
            ligaAleatorio(semente, 0.5);
            for (int i = 0; i < 40; ++i)
                envia(QStringLiteral("/versaotabelas"), "{}");
            QStringList tipos;
            // An entry with no fault yields an empty string, so the list has one entry for every
            // request, faulted or not.
            for (const QJsonValue& r : servico().Requisicoes())
                tipos << r.toObject().value("falha").toString();
            return tipos;
        };
        const QStringList primeira = sequencia(99);
        QCOMPARE(primeira.size(), 40);
        QCOMPARE(sequencia(99), primeira);
        QVERIFY(sequencia(100) != primeira);
    }

    void programadaVemAntesDaAleatoria() {
        // Rate 1 would fault every request, so any normal-looking answer must come from the
        // scripted fault.
        ligaAleatorio(5, 1.0);
        servico().ProgramaFalha(
            {{"caminho", "/versaotabelas"}, {"tipo", "texto"}, {"corpo", "42"}});
        const TVisto v = envia(QStringLiteral("/versaotabelas"), "{}");
        QCOMPARE(v.Status, 200);
        QCOMPARE(v.Corpo, QStringLiteral("42"));
        // It is logged under the scripted kind, marked not random, and the random total stays 0.
        const QJsonObject entrada = servico().Requisicoes().last().toObject();
        QCOMPARE(entrada.value("falha").toString(), QStringLiteral("texto"));
        QCOMPARE(entrada.value("aleatoria").toBool(), false);
        QCOMPARE(falhas()
                     .value("aplicadas")
                     .toObject()
                     .value("aleatorias")
                     .toObject()
                     .value("total")
                     .toInt(),
                 0);
        // Off again: requests are answered normally; the counts stay readable.
        envia(QStringLiteral("/versaotabelas"), "{}");
        QCOMPARE(servico().Admin("DELETE", QStringLiteral("/dev/falhas")).StatusCode, 200);
        QVERIFY(falhas().value("aleatorio").isNull());
        QCOMPARE(falhas()
                     .value("aplicadas")
                     .toObject()
                     .value("aleatorias")
                     .toObject()
                     .value("total")
                     .toInt(),
                 1);
        QCOMPARE(envia(QStringLiteral("/versaotabelas"), "{}").Status, 200);
    }

    void modoInvalidoRecusado_data() {
        QTest::addColumn<QByteArray>("corpo");
        // Each body must be refused with 400 and leave the mode off.
        QTest::newRow("sem taxa") << QByteArray(R"({"aleatorio":{"semente":1}})");
        QTest::newRow("taxa acima de 1") << QByteArray(R"({"aleatorio":{"semente":1,"taxa":1.5}})");
        QTest::newRow("taxa negativa") << QByteArray(R"({"aleatorio":{"semente":1,"taxa":-0.1}})");
        QTest::newRow("semente negativa")
            << QByteArray(R"({"aleatorio":{"semente":-1,"taxa":0.5}})");
        QTest::newRow("semente fracionária")
            << QByteArray(R"({"aleatorio":{"semente":1.5,"taxa":0.5}})");
        QTest::newRow("atraso negativo")
            << QByteArray(R"({"aleatorio":{"semente":1,"taxa":0.5,"atraso_ms":-1}})");
        QTest::newRow("não é objeto") << QByteArray(R"({"aleatorio":true})");
    }
    void modoInvalidoRecusado() {
        QFETCH(QByteArray, corpo);
        QCOMPARE(servico().Admin("POST", QStringLiteral("/dev/falhas"), corpo).StatusCode, 400);
        QVERIFY(falhas().value("aleatorio").isNull());
    }

    // Set from the start, the mode is on before the first request; DELETE turns it off.
    void opcaoDeInicio() {
        QFETCH_GLOBAL(bool, https);
        TServicoTeste s(https);
        // The option reads as seed:rate:delay, which the three checks below confirm: 8, 1.0 and 10
        // ms.
        s.DefineArgumentos({QStringLiteral("--falhas-aleatorias"), QStringLiteral("8:1:10")});
        const QString erro = s.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const QJsonObject modo =
            s.AdminJson(QStringLiteral("/dev/falhas")).object().value("aleatorio").toObject();
        QCOMPARE(modo.value("semente").toInt(), 8);
        QCOMPARE(modo.value("taxa").toDouble(), 1.0);
        QCOMPARE(modo.value("atraso_ms").toInt(), 10);
        for (int i = 0; i < 5; ++i) {
            bool respondidaNormalmente = false;
            try {
                const TRespostaHttp r = s.Cliente().Post(QStringLiteral("/versaotabelas"), Emitente,
                                                         QStringLiteral("{}"));
                // A normal answer is a 200 whose body contains "cnpjcpf". With rate 1, none of the
                // five may be one, whether the fault closed the connection or answered otherwise.
                respondidaNormalmente = r.StatusCode == 200 && r.Corpo.contains("cnpjcpf");
            } catch (const EErro&) {
            }
            QVERIFY(!respondidaNormalmente);
        }
        s.Admin("DELETE", QStringLiteral("/dev/falhas"));
        QCOMPARE(s.Cliente()
                     .Post(QStringLiteral("/versaotabelas"), Emitente, QStringLiteral("{}"))
                     .StatusCode,
                 200);
    }

    void opcaoInvalidaRecusada_data() {
        QTest::addColumn<QString>("valor");
        QTest::newRow("sem taxa") << "7";
        QTest::newRow("taxa acima de 1") << "7:2";
        QTest::newRow("semente não numérica") << "x:0.5";
        QTest::newRow("atraso não numérico") << "7:0.5:x";
    }
    void opcaoInvalidaRecusada() {
        QFETCH_GLOBAL(bool, https);
        // The option is checked at startup, before any protocol is involved, so the plain row is
        // enough.
        if (https)
            QSKIP("options do not depend on the protocol");
        QFETCH(QString, valor);
        QProcess p;
        // Starts the server binary with only the bad option. It must exit with code 2 and name the
        // option on standard error.
        p.start(QStringLiteral(VARELO_SERVIDOR_NUVEM),
                {QStringLiteral("--falhas-aleatorias"), valor});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("--falhas-aleatorias"));
    }
};

QTEST_GUILESS_MAIN(TstFalhasAleatorias)
#include "tst_falhasaleatorias.moc"
