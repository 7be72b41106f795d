// The reference service under hostile input: refused requests leave the stored state as it was,
// bodies at the size limit keep memory bounded, the admin interface answers only its owner,
// a wipe keeps the orders not imported yet (also one queued while it runs), and idle
// connections do not starve the service.
#include "dto/Dto.Grupo.h"
#include "dto/Dto.Pedido.h"
#include "dto/Dto.Retorno.h"
#include "dto/Dto.Versao.h"
#include "dto/Erro.h"
#include "tests/common/BancoTeste.h"
#include "tests/service/ServicoTeste.h"

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <netinet/in.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {
const QString Emitente = QStringLiteral("12.345.678/0001-90");

QString emitenteNaUrl() {
    return QString::fromUtf8(QUrl::toPercentEncoding(Emitente));
}

QByteArray repete(const QByteArray& inicio, const QByteArray& item, qsizetype vezes,
                  const QByteArray& fim) {
    QByteArray r = inicio;
    r.reserve(inicio.size() + (item.size() + 1) * vezes + fim.size());
    for (qsizetype i = 0; i < vezes; ++i) {
        if (i > 0)
            r += ',';
        r += item;
    }
    return r + fim;
}

// A memory figure of a process from /proc (VmHWM: the peak resident; VmRSS: now), in MiB.
qint64 memoriaMiB(qint64 pid, const QByteArray& campo) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith(campo + ':'))
            return linha.mid(campo.size() + 1).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}
} // namespace

class TstServicoHostil : public QObject {
    Q_OBJECT

private:
    TServicosHttpEHttps FServicos;

    const TServicoTeste& servico() { return FServicos.Atual(); }
    TRespostaHttp post(const QString& caminho, const QByteArray& corpo) {
        return servico().Cliente().Post(caminho, Emitente, QString::fromUtf8(corpo));
    }
    // Everything the service holds for the tenant, and the faults waiting.
    QByteArray estado() {
        QByteArray e;
        for (const QString& c :
             {QStringLiteral("/dev/registros?emitente=%1"),
              QStringLiteral("/dev/registros?tabela=grupo&emitente=%1"),
              QStringLiteral("/dev/registros?tabela=configuracao&emitente=%1"),
              QStringLiteral("/dev/versao?emitente=%1"), QStringLiteral("/dev/pedidos?emitente=%1"),
              QStringLiteral("/dev/clientes?emitente=%1"), QStringLiteral("/dev/falhas")}) {
            const TRespostaHttp r = servico().Admin("GET", c.arg(emitenteNaUrl()));
            e += QByteArray::number(r.StatusCode) + ' ' + r.Corpo.toUtf8() + '\n';
        }
        return e;
    }
    QJsonArray pedidosGuardados() {
        return servico()
            .AdminJson(QStringLiteral("/dev/pedidos?emitente=") + emitenteNaUrl())
            .array();
    }

private slots:
    void initTestCase_data() { TServicosHttpEHttps::Colunas(); }
    void initTestCase() { QCOMPARE(FServicos.Inicia(), QString()); }
    // A tenant holding groups, a configuration, versions and an order.
    void init() {
        servico().Limpa();
        TListaGrupo grupos;
        for (int i : {1, 2}) {
            TGrupo* g = grupos.Items.Novo();
            g->Codgrupo = i;
            g->Nomegrupo = QStringLiteral("grupo %1").arg(i);
        }
        QCOMPARE(post(QStringLiteral("/atualizagrupo"), grupos.AsJsonUtf8()).StatusCode, 200);
        QCOMPARE(
            post(QStringLiteral("/atualizaconfiguracao"), R"({"items":[{"cnpjcpf_emitente":"x"}]})")
                .StatusCode,
            200);
        TVersao v;
        v.Grupo = 4;
        QCOMPARE(post(QStringLiteral("/salvaversao"), v.AsJsonUtf8()).StatusCode, 200);
        TPedido p;
        p.Razaosocialnome = QStringLiteral("Ana");
        QCOMPARE(
            servico().EnfileiraPedidos(Emitente, p.AsJsonUtf8()).value("pedidos").toArray().size(),
            1);
    }

    void requisicaoHostilNaoMudaNada_data() {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("status");
        // Shapes that would read as an empty or zero-keyed batch.
        QTest::newRow("items objeto") << "/atualizagrupo" << QByteArray(R"({"items":{}})") << 400;
        QTest::newRow("Items nulo") << "/atualizagrupo" << QByteArray(R"({"Items":null})") << 400;
        QTest::newRow("items texto")
            << "/atualizacliente" << QByteArray(R"({"items":"[]"})") << 400;
        QTest::newRow("configuração com items objeto")
            << "/atualizaconfiguracao" << QByteArray(R"({"items":{}})") << 400;
        QTest::newRow("registro nulo")
            << "/atualizagrupo" << QByteArray(R"({"items":[null]})") << 400;
        QTest::newRow("registro número") << "/atualizagrupo" << QByteArray(R"([1,2])") << 400;
        QTest::newRow("chave ausente")
            << "/atualizagrupo" << QByteArray(R"({"items":[{"codgrupo":3},{"nomegrupo":"x"}]})")
            << 400;
        QTest::newRow("chave texto")
            << "/atualizagrupo" << QByteArray(R"({"items":[{"codgrupo":"abc"}]})") << 400;
        QTest::newRow("chave nula")
            << "/atualizagrupo" << QByteArray(R"({"items":[{"codgrupo":null}]})") << 400;
        QTest::newRow("chave booleana")
            << "/atualizagrupo" << QByteArray(R"({"items":[{"codgrupo":true}]})") << 400;
        QTest::newRow("chave fracionária")
            << "/atualizagrupo" << QByteArray(R"({"items":[{"codgrupo":1.5}]})") << 400;
        QTest::newRow("chave além de 32 bits")
            << "/atualizagrupo" << QByteArray(R"({"items":[{"codgrupo":99999999999}]})") << 400;
        QTest::newRow("chave objeto")
            << "/atualizagrupo" << QByteArray(R"({"items":[{"codgrupo":{}}]})") << 400;
        QTest::newRow("chave repetida, a última inválida")
            << "/atualizagrupo" << QByteArray(R"({"items":[{"codgrupo":1,"codgrupo":"x"}]})")
            << 400;
        QTest::newRow("array de registros sem chave")
            << "/atualizacliente" << QByteArray(R"([{"codcliente":5},{}])") << 400;
        QTest::newRow("versão vazia") << "/salvaversao" << QByteArray("{}") << 400;
        QTest::newRow("versão só com o emitente")
            << "/salvaversao" << QByteArray(R"({"cnpjcpf_emitente":"x"})") << 400;
        QTest::newRow("versão com outra coisa")
            << "/salvaversao" << QByteArray(R"({"Items":[]})") << 400;
        // More records than any batch of the programs, or values than any record set needs.
        QTest::newRow("registros vazios acima do teto")
            << "/atualizagrupo" << repete("{\"items\":[", "{}", 5001, "]}") << 413;
        QTest::newRow("registros válidos acima do teto")
            << "/atualizagrupo" << repete("[", "{\"codgrupo\":7}", 5001, "]") << 413;
        QTest::newRow("valores demais")
            << "/atualizagrupo" << repete("{\"items\":[],\"x\":[", "0", 1000001, "]}") << 413;
    }
    void requisicaoHostilNaoMudaNada() {
        QFETCH(QString, caminho);
        QFETCH(QByteArray, corpo);
        QFETCH(int, status);
        const QByteArray antes = estado();
        const TRespostaHttp r = post(caminho, corpo);
        QCOMPARE(r.StatusCode, status);
        TRetorno m;
        m.SetAsJson(r.Corpo);
        QCOMPARE(m.StatusCode, status);
        QVERIFY(!m.Mensagem.isEmpty());
        QCOMPARE(estado(), antes);
    }

    // The largest bodies the service takes: it answers each, the caps hold, and its peak
    // memory stays a small multiple of the body (printed; a machine's figure, not asserted).
    void corposNoLimite_data() {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("status");
        const qsizetype limite = (qsizetype(64) << 20) - 64;
        QTest::newRow("registros vazios") << repete("{\"items\":[", "{}", limite / 3, "]}") << 413;
        QTest::newRow("números") << repete("{\"items\":[],\"x\":[", "0", limite / 2, "]}") << 413;
        QTest::newRow("registros com chave")
            << repete("[", "{\"codgrupo\":1}", limite / 15, "]") << 413;
        QTest::newRow("chave enorme")
            << "{\"items\":[{\"" + QByteArray(limite, 'k') + "\":1}]}" << 400;
        QTest::newRow("um registro enorme")
            << "{\"items\":[{\"codgrupo\":9,\"nomegrupo\":\"" + QByteArray(limite, 'n') + "\"}]}"
            << 200;
    }
    void corposNoLimite() {
        QFETCH_GLOBAL(bool, https);
        if (https)
            QSKIP("the body is read the same way over both protocols");
        QFETCH(QByteArray, corpo);
        QFETCH(int, status);
        QCOMPARE(post(QStringLiteral("/atualizagrupo"), corpo).StatusCode, status);
        QCOMPARE(servico().Admin("GET", QStringLiteral("/dev/saude")).StatusCode, 200);
        qInfo("memória do serviço: pico até aqui %lld MiB, agora %lld MiB (corpo de %lld MiB)",
              memoriaMiB(servico().Pid(), "VmHWM"), memoriaMiB(servico().Pid(), "VmRSS"),
              qint64(corpo.size() >> 20));
    }

    // Only a request for this service from this machine reaches /dev/: a page of another site
    // (its Origin) or a name that resolves here (its Host) is refused.
    void adminSoParaOProprio_data() {
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QByteArrayList>("cabecalhos"); // "%o": the service's own origin
        QTest::addColumn<int>("status");
        const QString saude = QStringLiteral("/dev/saude");
        QTest::newRow("sem nada") << QByteArray("GET") << saude << QByteArrayList{} << 200;
        QTest::newRow("host localhost")
            << QByteArray("GET") << saude << QByteArrayList{"Host: localhost:1"} << 200;
        QTest::newRow("host ::1") << QByteArray("GET") << saude << QByteArrayList{"Host: [::1]:1"}
                                  << 200;
        QTest::newRow("host 127.0.0.2")
            << QByteArray("GET") << saude << QByteArrayList{"Host: 127.0.0.2"} << 200;
        QTest::newRow("origem própria")
            << QByteArray("GET") << saude << QByteArrayList{"Origin: %o"} << 200;
        QTest::newRow("host de fora")
            << QByteArray("GET") << saude << QByteArrayList{"Host: exemplo.com.br"} << 403;
        QTest::newRow("host parecido")
            << QByteArray("GET") << saude << QByteArrayList{"Host: localhost.exemplo.com.br:80"}
            << 403;
        QTest::newRow("host endereço de rede")
            << QByteArray("GET") << saude << QByteArrayList{"Host: 192.168.0.10"} << 403;
        QTest::newRow("sem host") << QByteArray("GET") << saude << QByteArrayList{"Host:"} << 403;
        QTest::newRow("origem de outro site")
            << QByteArray("GET") << saude << QByteArrayList{"Origin: http://exemplo.com.br"} << 403;
        QTest::newRow("origem nula")
            << QByteArray("GET") << saude << QByteArrayList{"Origin: null"} << 403;
        QTest::newRow("origem local de outra porta")
            << QByteArray("GET") << saude << QByteArrayList{"Origin: http://127.0.0.1:1"} << 403;
        QTest::newRow("página programa falha")
            << QByteArray("POST") << QStringLiteral("/dev/falhas")
            << QByteArrayList{"Origin: http://exemplo.com.br", "Content-Type: text/plain"} << 403;
        QTest::newRow("página apaga os dados")
            << QByteArray("DELETE") << QStringLiteral("/dev/dados")
            << QByteArrayList{"Origin: http://exemplo.com.br"} << 403;
        QTest::newRow("rebinding enfileira pedido")
            << QByteArray("POST") << QStringLiteral("/dev/pedidos?emitente=x")
            << QByteArrayList{"Host: exemplo.com.br:8080"} << 403;
    }
    void adminSoParaOProprio() {
        QFETCH(QByteArray, metodo);
        QFETCH(QString, caminho);
        QFETCH(QByteArrayList, cabecalhos);
        QFETCH(int, status);
        const QUrl url(servico().Url());
        const QByteArray propria =
            QStringLiteral("%1://127.0.0.1:%2").arg(url.scheme()).arg(url.port()).toUtf8();
        for (QByteArray& c : cabecalhos)
            c.replace("%o", propria);
        const QByteArray antes = estado();
        const QByteArray corpo = caminho.startsWith(QLatin1String("/dev/falhas"))
                                     ? R"({"caminho":"*","tipo":"fechar","vezes":9})"
                                     : R"({"razaosocialnome":"Bia"})";
        const TRespostaHttp r = servico().Admin(metodo.constData(), caminho, corpo, cabecalhos);
        QCOMPARE(r.StatusCode, status);
        if (status == 403) {
            TRetorno m;
            m.SetAsJson(r.Corpo);
            QCOMPARE(m.StatusCode, 403);
            QCOMPARE(estado(), antes);
        }
    }

    // The wipe of master data keeps what the phones sent and the shop has not imported yet.
    void apagaTabelasMantemPedidosPendentes() {
        TPedido p;
        p.Razaosocialnome = QStringLiteral("Caio");
        const QJsonArray criados =
            servico()
                .EnfileiraPedidos(Emitente, '[' + p.AsJsonUtf8() + ',' + p.AsJsonUtf8() + ']')
                .value("pedidos")
                .toArray();
        QCOMPARE(criados.size(), 2);
        TAtualizaCodpedido a;
        a.IdNuvem = criados.at(0).toObject().value("idnuvem").toInt();
        a.CodPedido = 321;
        QCOMPARE(post(QStringLiteral("/atualizacodpedido"), a.AsJsonUtf8()).StatusCode, 200);
        QCOMPARE(pedidosGuardados().size(), 3);

        QCOMPARE(post(QStringLiteral("/apagatabelas"), "{}").StatusCode, 200);
        const QJsonArray restantes = pedidosGuardados();
        QCOMPARE(restantes.size(), 2);
        for (const QJsonValue& v : restantes)
            QCOMPARE(v.toObject().value("confirmado").toBool(), false);
        TListaPedido lista;
        lista.SetAsJson(post(QStringLiteral("/getpedidos"), "{}").Corpo);
        QCOMPARE(lista.Items.Count(), 2);
        for (const TPedido* pendente : lista.Items) {
            QVERIFY(pendente->Cliente());
            QCOMPARE(pendente->Cliente()->ID, pendente->Idcliente);
        }
        // Their clients stay; the confirmed order's own client goes with it.
        QCOMPARE(servico()
                     .AdminJson(QStringLiteral("/dev/clientes?emitente=") + emitenteNaUrl())
                     .array()
                     .size(),
                 2);
        QVERIFY(servico()
                    .AdminJson(QStringLiteral("/dev/registros?emitente=") + emitenteNaUrl())
                    .object()
                    .isEmpty());
        TVersao v;
        v.SetAsJson(post(QStringLiteral("/versaotabelas"), "{}").Corpo);
        QCOMPARE(v.Grupo, -1);
    }

    // An order queued by /dev/pedidos for a client the service holds, while a wipe removes that
    // client (it had no order left to import): the order is not stored without its client.
    // The test's own session on the service's database makes the meeting certain: it holds the
    // queue at the drawing of the order's id until the wipe is over ("antes"), or at the
    // storing of the order until the wipe has started ("durante").
    void limpezaDuranteAFila_data() {
        QTest::addColumn<bool>("antes");
        QTest::newRow("limpeza antes da gravação") << true;
        QTest::newRow("limpeza durante a gravação") << false;
    }
    void limpezaDuranteAFila() {
        QFETCH(bool, antes);
        // A client whose only order was imported: a wipe removes it.
        TPedido primeiro;
        primeiro.Razaosocialnome = QStringLiteral("Bia");
        const QJsonObject criado = servico()
                                       .EnfileiraPedidos(Emitente, primeiro.AsJsonUtf8())
                                       .value("pedidos")
                                       .toArray()
                                       .at(0)
                                       .toObject();
        const int idcliente = criado.value("idcliente").toInt();
        TAtualizaCodpedido a;
        a.IdNuvem = criado.value("idnuvem").toInt();
        a.CodPedido = 77;
        QCOMPARE(post(QStringLiteral("/atualizacodpedido"), a.AsJsonUtf8()).StatusCode, 200);

        const QString nome = QStringLiteral("tst_servicohostil_sessao");
        const auto fecha = qScopeGuard([&] { QSqlDatabase::removeDatabase(nome); });
        QSqlDatabase db = AbreConexaoTeste(nome, servico().Banco());
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery sessao(db);
        auto esperando = [&] {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select count(*) from pg_stat_activity where datname ="
                                  " current_database() and wait_event_type = 'Lock'"));
            return q.next() ? q.value(0).toInt() : -1;
        };
        QVERIFY(sessao.exec(QStringLiteral("begin")));
        if (antes) {
            // The queue waits for its id; the sequence is held by a change in this transaction.
            QVERIFY(
                sessao.exec(QStringLiteral("alter sequence pedido_idnuvem_seq increment by 1")));
        } else {
            // The queue waits to store its order under the id this transaction holds.
            QVERIFY(sessao.exec(QStringLiteral("insert into pedido (idnuvem, emitente, idcliente,"
                                               " json) select case when is_called then"
                                               " last_value + 1 else last_value end, 'x', 0, '{}'"
                                               " from pedido_idnuvem_seq")));
        }
        TPedido segundo;
        segundo.Razaosocialnome = QStringLiteral("Bia");
        auto cliente = std::make_unique<TCliente>();
        cliente->ID = idcliente;
        cliente->Razaosocialnome = QStringLiteral("Bia");
        segundo.setCliente(std::move(cliente));
        const TServicoTeste& s = servico();
        const QByteArray corpo = segundo.AsJsonUtf8();
        QJsonObject fila;
        std::thread enfileira([&] { fila = s.EnfileiraPedidos(Emitente, corpo); });
        QTRY_COMPARE_WITH_TIMEOUT(esperando(), 1, 60000);
        std::atomic<int> limpeza{0};
        std::thread limpa([&] {
            limpeza = s.Cliente().Post(QStringLiteral("/apagatabelas"), Emitente, "{}").StatusCode;
        });
        if (antes)
            QTRY_COMPARE_WITH_TIMEOUT(limpeza.load(), 200, 60000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(limpeza.load() != 0 || esperando() == 2, 60000);
        QVERIFY(sessao.exec(antes ? QStringLiteral("commit") : QStringLiteral("rollback")));
        enfileira.join();
        limpa.join();
        QCOMPARE(limpeza.load(), 200);
        QCOMPARE(fila.value("pedidos").toArray().at(0).toObject().value("idcliente").toInt(),
                 idcliente);

        QVERIFY(sessao.exec(QStringLiteral("select count(*) from pedido p where not exists"
                                           " (select 1 from cliente c where c.id = p.idcliente)")));
        QVERIFY(sessao.next());
        QCOMPARE(sessao.value(0).toInt(), 0);
        TListaPedido lista;
        lista.SetAsJson(post(QStringLiteral("/getpedidos"), "{}").Corpo);
        bool listado = false;
        for (const TPedido* p : lista.Items)
            listado = listado || (p->Cliente() && p->Cliente()->ID == idcliente);
        QVERIFY(listado);
    }

    // Connections that send nothing, or a request a byte at a time, hold no worker the others
    // need: with 200 of them open the service still answers.
    void conexoesOciosasNaoTravamOServico() {
        QFETCH_GLOBAL(bool, https);
        const QUrl url(servico().Url());
        std::vector<int> sockets;
        const auto fecha = qScopeGuard([&] {
            for (int s : sockets)
                ::close(s);
        });
        for (int i = 0; i < 200; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            QVERIFY(s >= 0);
            sockets.push_back(s);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(quint16(url.port()));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QCOMPARE(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            // Over HTTP half of them begin a request and never finish it.
            if (!https && i % 2 == 0) {
                const char inicio[] = "POST /api/ordix/getpedidos HTTP/1.1\r\nX-Lento: ";
                QVERIFY(::send(s, inicio, sizeof inicio - 1, MSG_NOSIGNAL) > 0);
            }
        }
        std::atomic<bool> parar{false};
        std::thread gotejador([&] {
            while (!parar) {
                for (size_t i = 0; i < sockets.size() && !https; i += 2)
                    ::send(sockets[i], "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                for (int n = 0; n < 10 && !parar; ++n)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        QElapsedTimer relogio;
        relogio.start();
        const int status = servico().Admin("GET", QStringLiteral("/dev/saude")).StatusCode;
        const qint64 ms = relogio.elapsed();
        parar = true;
        gotejador.join();
        QCOMPARE(status, 200);
        qInfo("/dev/saude com 200 conexões ociosas abertas: %lld ms", ms);
    }

    // Connections that arrive faster than the service takes them (every client of the load
    // test opens one per request) wait in the kernel's queue. A short queue drops the rest,
    // which the clients only send again a second or more later: the service is stopped here so
    // that it takes none, and each of a burst of 200 must still be established.
    void rajadaDeConexoesEsperaNaFila() {
        const qint64 pid = servico().Pid();
        QVERIFY(pid > 0);
        const QUrl url(servico().Url());
        std::vector<int> sockets;
        const auto fecha = qScopeGuard([&] {
            ::kill(pid_t(pid), SIGCONT);
            for (int s : sockets)
                ::close(s);
        });
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        int estabelecidas = 0;
        for (int i = 0; i < 200; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            QVERIFY(s >= 0);
            sockets.push_back(s);
            // A connection left out of the queue would wait for ever; this bounds the wait.
            const timeval espera{2, 0};
            ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof espera);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(quint16(url.port()));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                break;
            ++estabelecidas;
        }
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        QCOMPARE(estabelecidas, 200);
        QCOMPARE(servico().Admin("GET", QStringLiteral("/dev/saude")).StatusCode, 200);
    }
};

QTEST_GUILESS_MAIN(TstServicoHostil)
#include "tst_servicohostil.moc"
