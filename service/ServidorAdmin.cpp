/*
 * Serves the admin routes under "/dev/" on the server that TServidor builds. They check health,
 * list tenants, read and queue a tenant's orders, clients and records, script faults, and read or
 * clear the request log. Each handler works directly on the same store (FArmazem), API service
 * (FApi), fault schedule (FFalhas) and request log (FRegistro) that the "/api/ordix" routes use,
 * so what is set here changes what the shop's requests get. RegistraAdmin needs FServidor to exist
 * already. POST handlers act only when LeCorpo returns true.
 */
#include "service/Servidor.h"

#include "service/RespostaHttp.h"

#include <httplib.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A fault path may be given with or without this prefix; it is stripped, so
// "/api/ordix/getpedidos" and "/getpedidos" schedule the same fault.
const QString Prefixo = QStringLiteral("/api/ordix");

// The faults applied per kind, with their total.
QJsonObject contagem(const TContagemFalhas& c) {
    // One key per kind, named by TFalha::NomeDoTipo, plus "total". Counts go in as double because
    // QJsonValue stores numbers as double. For example, counts 2, 0 and 1 over three kinds give a
    // total of 3.
    QJsonObject o;
    qint64 total = 0;
    for (int t = 0; t < TFalha::QuantosTipos; ++t) {
        o.insert(TFalha::NomeDoTipo(TFalha::TTipo(t)), double(c[size_t(t)]));
        total += c[size_t(t)];
    }
    o.insert(QStringLiteral("total"), double(total));
    return o;
}
} // namespace

void TServidor::ProgramaAleatorio(const QJsonValue& v, httplib::Response& res) {
    const QJsonObject o = v.toObject();
    // An absent or non-numeric seed reads as -1, so it fails the range check below; an absent rate
    // does the same.
    const double semente = o.value(QStringLiteral("semente")).toDouble(-1);
    TModoAleatorio m;
    m.Taxa = o.value(QStringLiteral("taxa")).toDouble(-1);
    // An absent atraso_ms keeps the default that TModoAleatorio already holds.
    m.AtrasoMs = o.value(QStringLiteral("atraso_ms")).toInt(m.AtrasoMs);
    // A non-object value also reaches here, as an empty object whose reads fall to -1. The 2^53
    // bound keeps every accepted seed an exact integer in a double. The qint64 round trip rejects
    // fractions such as 1.5.
    if (!v.isObject() || semente < 0 || semente > 9007199254740992.0 ||
        semente != double(qint64(semente)) || !(m.Taxa >= 0 && m.Taxa <= 1) || m.AtrasoMs < 0 ||
        m.AtrasoMs > 600000) {
        RespondeMensagem(res, 400,
                         QStringLiteral("Modo aleatório inválido: {\"semente\": inteiro ≥ 0, "
                                        "\"taxa\": de 0 a 1, \"atraso_ms\": de 0 a 600000}"));
        return;
    }
    // The checks above make this conversion exact.
    m.Semente = quint64(semente);
    FFalhas.LigaAleatorio(m);
    RespondeMensagem(
        res, 200,
        QStringLiteral("Falhas aleatórias: semente %1, taxa %2").arg(m.Semente).arg(m.Taxa));
}

void TServidor::RegistraAdmin() {
    auto& s = *FServidor;
    using httplib::ContentReader;
    using httplib::Request;
    using httplib::Response;

    // Needs no state; it always answers {"ok":true}.
    s.Get("/dev/saude", [](const Request&, Response& res) {
        RespondeJson(res, QJsonDocument(QJsonObject{{QStringLiteral("ok"), true}}));
    });

    s.Get("/dev/emitentes", [this](const Request&, Response& res) {
        QJsonArray lista;
        for (const QString& e : FArmazem.Emitentes())
            lista.append(e);
        RespondeJson(res, QJsonDocument(lista));
    });

    // The answer is whatever EnfileiraPedidos returns for the tenant named in "emitente".
    s.Post("/dev/pedidos", [this](const Request& req, Response& res, const ContentReader& leitor) {
        QByteArray corpo;
        if (LeCorpo(req, leitor, corpo, res))
            Responde(res, FApi.EnfileiraPedidos(Parametro(req, "emitente"), corpo));
    });

    s.Get("/dev/pedidos", [this](const Request& req, Response& res) {
        std::vector<QByteArray> lista;
        // The JSON is assembled as raw bytes, so p.Json is spliced in unchanged. "confirmado"
        // follows whether CodPedido tests true.
        for (const TPedidoGuardado& p : FArmazem.Pedidos(Parametro(req, "emitente")))
            lista.push_back("{\"idnuvem\":" + QByteArray::number(p.IdNuvem) +
                            ",\"idcliente\":" + QByteArray::number(p.IdCliente) +
                            ",\"confirmado\":" + (p.CodPedido ? "true" : "false") +
                            ",\"codpedido\":" + NumeroOuNulo(p.CodPedido) + ",\"codcliente\":" +
                            NumeroOuNulo(p.CodCliente) + ",\"pedido\":" + p.Json + '}');
        Responde(res, {200, ArrayJson(lista)});
    });

    // What "/getpedidos" would answer now, without counting as a request of the shop.
    s.Get("/dev/pendentes", [this](const Request& req, Response& res) {
        Responde(res, {200, FApi.ListaPedidosJson(Parametro(req, "emitente"))});
    });

    s.Get("/dev/clientes", [this](const Request& req, Response& res) {
        std::vector<QByteArray> lista;
        for (const TClienteGuardado& c : FArmazem.Clientes(Parametro(req, "emitente")))
            lista.push_back("{\"id\":" + QByteArray::number(c.Id) + ",\"codcliente\":" +
                            NumeroOuNulo(c.CodCliente) + ",\"cliente\":" + c.Json + '}');
        Responde(res, {200, ArrayJson(lista)});
    });

    s.Get("/dev/registros", [this](const Request& req, Response& res) {
        const QString emitente = Parametro(req, "emitente");
        const QString tabela = Parametro(req, "tabela");
        // Without "tabela" the answer is an object of record counts per table of the tenant, such
        // as {"t": 3}; with it, the answer is that table's records as an array.
        if (tabela.isEmpty()) {
            QJsonObject contagem;
            for (const QString& t : FArmazem.Tabelas(emitente))
                contagem.insert(t, double(FArmazem.ContaRegistros(emitente, t)));
            RespondeJson(res, QJsonDocument(contagem));
            return;
        }
        std::vector<QByteArray> lista;
        for (const TRegistroGuardado& r : FArmazem.Registros(emitente, tabela))
            lista.push_back(r.Json);
        Responde(res, {200, ArrayJson(lista)});
    });

    s.Get("/dev/versao", [this](const Request& req, Response& res) {
        Responde(res, {200, FApi.VersaoJson(Parametro(req, "emitente"))});
    });

    s.Post("/dev/falhas", [this](const Request& req, Response& res, const ContentReader& leitor) {
        QByteArray corpo;
        if (!LeCorpo(req, leitor, corpo, res))
            return;
        // A body that is not a JSON object gives an empty object here. It fails the isObject check
        // below and gets a 400.
        const QJsonDocument d = QJsonDocument::fromJson(corpo);
        const QJsonObject o = d.object();
        // The random mode takes precedence: once "aleatorio" is present, every other key in the
        // body is ignored.
        if (o.contains(QStringLiteral("aleatorio"))) {
            ProgramaAleatorio(o.value(QStringLiteral("aleatorio")), res);
            return;
        }
        // An unknown kind name gives an empty optional, which is rejected below.
        const auto tipo = TFalha::TipoDoNome(o.value(QStringLiteral("tipo")).toString());
        QString caminho = o.value(QStringLiteral("caminho")).toString();
        if (caminho.startsWith(Prefixo))
            caminho = caminho.mid(Prefixo.size());
        if (!d.isObject() || !tipo || caminho.isEmpty()) {
            RespondeMensagem(res, 400,
                             QStringLiteral("Falha inválida: informe caminho e tipo (status, "
                                            "atraso, fechar, naojson, texto), ou aleatorio"));
            return;
        }
        TFalha f;
        f.Tipo = *tipo;
        f.Caminho = caminho;
        // Defaults: one time, status 500, empty body, no delay.
        f.Vezes = o.value(QStringLiteral("vezes")).toInt(1);
        f.Status = o.value(QStringLiteral("status")).toInt(500);
        f.Corpo = o.value(QStringLiteral("corpo")).toString().toUtf8();
        f.AtrasoMs = o.value(QStringLiteral("atraso_ms")).toInt(0);
        // The defaults are checked too, so an explicit "vezes": 0 or "status": 42 is refused
        // before anything is scheduled.
        if (f.Vezes < 1 || f.Status < 100 || f.Status > 599 || f.AtrasoMs < 0 ||
            f.AtrasoMs > 600000) {
            RespondeMensagem(res, 400,
                             QStringLiteral("Falha inválida: vezes ≥ 1, status de 100 a 599, "
                                            "atraso_ms de 0 a 600000"));
            return;
        }
        FFalhas.Adiciona(f);
        RespondeMensagem(res, 200, QStringLiteral("Falha programada"));
    });

    s.Get("/dev/falhas", [this](const Request&, Response& res) {
        QJsonArray programadas;
        for (const TFalha& f : FFalhas.Pendentes())
            programadas.append(QJsonObject{{QStringLiteral("caminho"), f.Caminho},
                                           {QStringLiteral("tipo"), TFalha::NomeDoTipo(f.Tipo)},
                                           {QStringLiteral("vezes"), f.Vezes},
                                           {QStringLiteral("status"), f.Status},
                                           {QStringLiteral("corpo"), QString::fromUtf8(f.Corpo)},
                                           {QStringLiteral("atraso_ms"), f.AtrasoMs}});
        // Stays null while the random mode is off.
        QJsonValue aleatorio = QJsonValue::Null;
        if (const std::optional<TModoAleatorio> m = FFalhas.Aleatorio())
            aleatorio = QJsonObject{{QStringLiteral("semente"), double(m->Semente)},
                                    {QStringLiteral("taxa"), m->Taxa},
                                    {QStringLiteral("atraso_ms"), m->AtrasoMs}};
        // "aplicadas" counts faults already applied, per kind, kept apart for scripted and random
        // ones.
        RespondeJson(
            res,
            QJsonDocument(QJsonObject{
                {QStringLiteral("programadas"), programadas},
                {QStringLiteral("aleatorio"), aleatorio},
                {QStringLiteral("aplicadas"),
                 QJsonObject{
                     {QStringLiteral("programadas"), contagem(FFalhas.AplicadasProgramadas())},
                     {QStringLiteral("aleatorias"), contagem(FFalhas.AplicadasAleatorias())}}}}));
    });

    s.Delete("/dev/falhas", [this](const Request&, Response& res) {
        FFalhas.Limpa();
        RespondeMensagem(res, 200, QStringLiteral("Falhas removidas"));
    });

    s.Get("/dev/requisicoes", [this](const Request& req, Response& res) {
        // A missing or non-numeric "desde" becomes 0.
        const qint64 desde = Parametro(req, "desde").toLongLong();
        QJsonArray lista;
        for (const TRequisicao& r : FRegistro.Desde(desde, Parametro(req, "caminho"))) {
            QJsonArray cabecalhos;
            // Headers go out as [name, value] pairs, which keeps repeated names and their order.
            for (const auto& [nome, valor] : r.Cabecalhos)
                cabecalhos.append(QJsonArray{nome, valor});
            lista.append(QJsonObject{{QStringLiteral("numero"), double(r.Numero)},
                                     {QStringLiteral("caminho"), r.Caminho},
                                     {QStringLiteral("cabecalhos"), cabecalhos},
                                     {QStringLiteral("corpo"), QString::fromUtf8(r.Corpo)},
                                     {QStringLiteral("status"), r.Status},
                                     {QStringLiteral("falha"), r.Falha},
                                     {QStringLiteral("aleatoria"), r.FalhaAleatoria}});
        }
        RespondeJson(res, QJsonDocument(lista));
    });

    s.Delete("/dev/requisicoes", [this](const Request&, Response& res) {
        FRegistro.Limpa();
        RespondeMensagem(res, 200, QStringLiteral("Registro de requisições limpo"));
    });

    // Everything of one tenant, or of every tenant when none is given; the scripted faults and
    // the request log are cleared with it. The random mode is a setting, not data: it stays.
    s.Delete("/dev/dados", [this](const Request& req, Response& res) {
        const QString emitente = Parametro(req, "emitente");
        if (emitente.isEmpty()) {
            FArmazem.ApagaTudo();
            FFalhas.LimpaProgramadas();
            FRegistro.Limpa();
        } else {
            // With a tenant only its stored data goes; the scripted faults and the request log
            // stay.
            FArmazem.ApagaEmitente(emitente);
        }
        RespondeMensagem(res, 200, QStringLiteral("Dados apagados"));
    });
}
