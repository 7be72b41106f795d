#include "service/Armazem.h"

#include "dto/Erro.h"

#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <map>
#include <poll.h>
#include <QtEndian>
#include <set>
#include <string>

namespace {
struct TLiberaResultado {
    void operator()(PGresult* r) const { PQclear(r); }
};
using TResultado = std::unique_ptr<PGresult, TLiberaResultado>;

// A statement's parameter: a text, or a value in PostgreSQL's binary form.
struct TParametro {
    TParametro(QByteArray valor, bool binario = false)
        : Valor(std::move(valor)), Binario(binario) {}
    QByteArray Valor;
    bool Binario;
};

// A text[] in PostgreSQL's binary form: each element goes as it is behind its length, with
// nothing to escape here and nothing for the server to parse. Other element types are cast
// from it in the statement.
TParametro arrayTexto(const std::vector<QByteArray>& itens) {
    constexpr quint32 OidTexto = 25;
    qsizetype tamanho = 20;
    for (const QByteArray& i : itens)
        tamanho += 4 + i.size();
    QByteArray r(tamanho, Qt::Uninitialized);
    char* o = r.data();
    const auto inteiro = [&o](quint32 v) {
        qToBigEndian(v, o);
        o += 4;
    };
    // Dimensions (none for an empty array), no nulls, the element type.
    inteiro(itens.empty() ? 0 : 1);
    inteiro(0);
    inteiro(OidTexto);
    if (!itens.empty()) {
        inteiro(quint32(itens.size()));
        inteiro(1); // lower bound
        for (const QByteArray& i : itens) {
            inteiro(quint32(i.size()));
            std::memcpy(o, i.constData(), size_t(i.size()));
            o += i.size();
        }
    }
    r.truncate(o - r.constData());
    return {std::move(r), true};
}

QString texto(const PGresult* r, int linha, int coluna) {
    return QString::fromUtf8(PQgetvalue(r, linha, coluna), PQgetlength(r, linha, coluna));
}

QByteArray bytes(const PGresult* r, int linha, int coluna) {
    return QByteArray(PQgetvalue(r, linha, coluna), PQgetlength(r, linha, coluna));
}

std::optional<int> inteiroOuNulo(const PGresult* r, int linha, int coluna) {
    if (PQgetisnull(r, linha, coluna))
        return std::nullopt;
    return QByteArray(PQgetvalue(r, linha, coluna)).toInt();
}

// The records' one-column index key (column k): the tenant and the table, each behind its
// length in bytes, then \x01, then the record's key. One column keeps the index small and each
// comparison short; the lengths keep a tenant's name from passing for the start of another's.
// So a tenant, or one of its tables, is one range of the index: k >= Inicio AND k < Fim.
QByteArray comTamanho(const QString& texto) {
    const QByteArray b = texto.toUtf8();
    return QByteArray::number(b.size()) + ':' + b;
}

struct TFaixa {
    QByteArray Inicio, Fim;
};

TFaixa faixaDoEmitente(const QString& emitente) {
    // What follows the tenant is a table's length: digits, which sort below ':'.
    const QByteArray inicio = comTamanho(emitente);
    return {inicio, inicio + ':'};
}

TFaixa faixaDaTabela(const QString& emitente, const QString& tabela) {
    const QByteArray inicio = comTamanho(emitente) + comTamanho(tabela) + '\x01';
    QByteArray fim = inicio;
    fim.back() = '\x02';
    return {inicio, fim};
}
} // namespace

// One libpq connection; statements take their values as bound parameters.
class TArmazem::TConexao {
public:
    explicit TConexao(PGconn* c) : FConexao(c) {}
    ~TConexao() { PQfinish(FConexao); }
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    bool Boa() const { return PQstatus(FConexao) == CONNECTION_OK; }

    // Whether the server ended this connection while it rested in the pool: a restart of
    // PostgreSQL, pg_terminate_backend, an idle timeout. The server then says why and closes
    // its end, so the socket has something to read (the message, the end of the stream).
    // Resting, a session gets nothing else: the service listens for no notification and
    // leaves no result unread. So anything to read, or an error, means it is not to be used.
    // A poll that does not wait: no round trip to the server for every loan.
    bool EncerradaPeloServidor() const {
        if (!Boa())
            return true;
        pollfd p{PQsocket(FConexao), POLLIN, 0};
        return ::poll(&p, 1, 0) != 0;
    }

    TResultado Executa(const char* sql, const std::vector<TParametro>& parametros = {}) {
        std::vector<const char*> valores;
        std::vector<int> tamanhos, formatos;
        for (const TParametro& p : parametros) {
            valores.push_back(p.Valor.constData());
            tamanhos.push_back(int(p.Valor.size()));
            formatos.push_back(p.Binario ? 1 : 0);
        }
        if (parametros.empty())
            return confere(PQexec(FConexao, sql));
        // A statement with values is prepared once per connection: the server then neither
        // parses it again nor plans it for each batch's values.
        auto [nome, novo] = FPreparados.try_emplace(sql, "p" + std::to_string(FPreparados.size()));
        if (novo) {
            try {
                confere(PQprepare(FConexao, nome->second.c_str(), sql, 0, nullptr));
            } catch (...) {
                FPreparados.erase(nome);
                throw;
            }
        }
        return confere(PQexecPrepared(FConexao, nome->second.c_str(), int(valores.size()),
                                      valores.data(), tamanhos.data(), formatos.data(), 0));
    }

private:
    TResultado confere(PGresult* resultado) {
        TResultado r(resultado);
        const ExecStatusType s = PQresultStatus(r.get());
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            throw EErro(QStringLiteral("Erro no banco do serviço: ") +
                        QString::fromUtf8(PQerrorMessage(FConexao)).trimmed());
        return r;
    }

    PGconn* FConexao;
    std::map<std::string, std::string> FPreparados; // statement -> its name on this connection
};

// Lends a pooled connection for one call (never one the server ended, see Pega) and gives it
// back afterwards, unless it broke.
class TEmprestimo {
public:
    explicit TEmprestimo(TArmazem& a) : FArmazem(a), FConexao(a.Pega()) {}
    ~TEmprestimo() {
        if (FConexao->Boa()) {
            FArmazem.Devolve(std::move(FConexao));
        } else {
            FConexao.reset();
            FArmazem.Descarta();
        }
    }
    TEmprestimo(const TEmprestimo&) = delete;
    TEmprestimo& operator=(const TEmprestimo&) = delete;
    TArmazem::TConexao* operator->() { return FConexao.get(); }

private:
    TArmazem& FArmazem;
    std::unique_ptr<TArmazem::TConexao> FConexao;
};

namespace {
// Inside a transaction: waits for the other wipes and queues of these tenants to end, and holds
// them off until it ends. Always in the same order, so that two never wait for each other.
void travaEmitentes(TEmprestimo& c, std::vector<QByteArray> emitentes) {
    std::sort(emitentes.begin(), emitentes.end());
    emitentes.erase(std::unique(emitentes.begin(), emitentes.end()), emitentes.end());
    for (const QByteArray& e : emitentes)
        c->Executa("SELECT pg_advisory_xact_lock(hashtext($1))", {e});
}

// Runs `trabalho` inside a transaction: a failure rolls back and is raised again.
template <typename F> void emTransacao(TEmprestimo& c, F trabalho) {
    c->Executa("BEGIN");
    try {
        trabalho();
        c->Executa("COMMIT");
    } catch (...) {
        try {
            c->Executa("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}
} // namespace

TArmazem::TArmazem(TConfigBanco config) : FConfig(std::move(config)) {
    CriaBancoSeFaltar();
    CriaTabelas();
}

TArmazem::~TArmazem() = default;

std::unique_ptr<TArmazem::TConexao> TArmazem::Conecta(const QString& banco) const {
    const QByteArray host = FConfig.Host.toUtf8();
    const QByteArray porta = QByteArray::number(FConfig.Porta);
    const QByteArray usuario = FConfig.Usuario.toUtf8();
    const QByteArray senha = FConfig.Senha.toUtf8();
    const QByteArray nome = banco.toUtf8();
    const char* chaves[] = {
        "host", "port", "user", "password", "dbname", "client_encoding", "application_name",
        nullptr};
    const char* valores[] = {host.constData(),    porta.constData(),
                             usuario.constData(), senha.constData(),
                             nome.constData(),    "UTF8",
                             "servidor-nuvem",    nullptr};
    PGconn* conexao = PQconnectdbParams(chaves, valores, 0);
    // "already exists, skipping" and the like are of no use to anyone reading the output.
    PQsetNoticeProcessor(
        conexao, [](void*, const char*) {}, nullptr);
    auto c = std::make_unique<TConexao>(conexao);
    if (!c->Boa())
        throw EErro(QStringLiteral("Sem conexão com o banco do serviço (%1:%2/%3)")
                        .arg(FConfig.Host)
                        .arg(FConfig.Porta)
                        .arg(banco));
    return c;
}

namespace {
constexpr int MaximoConexoes = 32;
} // namespace

// A pooled connection the server ended while it rested (PostgreSQL restarted, a session
// terminated) is never lent: it is dropped and a new connection takes its place before the
// caller sends anything, so a restart costs no request. Nothing is ever sent twice: a
// connection that dies once a statement went out (the server stopped in the middle of it, or
// of a COMMIT) fails that call, and TEmprestimo drops it, because the statement may have run,
// or a commit may stand though its answer never came; only the caller can tell whether trying
// again is safe. The check does not see a connection ended between it and the first
// statement: that rare request fails, as one in the middle of the restart itself would.
std::unique_ptr<TArmazem::TConexao> TArmazem::Pega() {
    std::unique_ptr<TConexao> livre;
    {
        std::unique_lock<std::mutex> trava(FTrava);
        FLiberada.wait(trava, [&] { return !FLivres.empty() || FAbertas < MaximoConexoes; });
        if (!FLivres.empty()) {
            livre = std::move(FLivres.back());
            FLivres.pop_back();
        } else {
            ++FAbertas;
        }
    }
    if (livre && !livre->EncerradaPeloServidor())
        return livre;
    livre.reset(); // its place in the count goes to the new connection
    try {
        return Conecta(FConfig.Nome);
    } catch (...) {
        Descarta();
        throw;
    }
}

void TArmazem::Devolve(std::unique_ptr<TConexao> conexao) {
    {
        std::lock_guard<std::mutex> trava(FTrava);
        FLivres.push_back(std::move(conexao));
    }
    FLiberada.notify_one();
}

void TArmazem::Descarta() {
    {
        std::lock_guard<std::mutex> trava(FTrava);
        --FAbertas;
    }
    FLiberada.notify_one();
}

void TArmazem::CriaBancoSeFaltar() {
    auto c = Conecta(QStringLiteral("postgres"));
    const QByteArray nome = FConfig.Nome.toUtf8();
    if (PQntuples(c->Executa("SELECT 1 FROM pg_database WHERE datname = $1", {nome}).get()) > 0)
        return;
    // The name travels as a quoted identifier; it cannot be a bound parameter here.
    QByteArray ident = nome;
    ident.replace('"', "\"\"");
    c->Executa(QByteArray("CREATE DATABASE \"" + ident + "\" ENCODING 'UTF8' TEMPLATE template0")
                   .constData());
}

void TArmazem::CriaTabelas() {
    TEmprestimo c(*this);
    // The index key compares byte by byte (see comTamanho): every record of a batch is looked
    // up and inserted in it, and the locale's collation would only make each step dearer.
    c->Executa("CREATE TABLE IF NOT EXISTS registro (k text COLLATE \"C\" PRIMARY KEY,"
               " emitente text NOT NULL, tabela text NOT NULL, chave text NOT NULL,"
               " json text NOT NULL)");
    c->Executa("CREATE TABLE IF NOT EXISTS versao ("
               " emitente text PRIMARY KEY, json text NOT NULL)");
    c->Executa("CREATE TABLE IF NOT EXISTS cliente ("
               " id serial PRIMARY KEY, emitente text NOT NULL, codcliente integer,"
               " json text NOT NULL)");
    c->Executa("CREATE TABLE IF NOT EXISTS pedido ("
               " idnuvem serial PRIMARY KEY, emitente text NOT NULL, idcliente integer NOT NULL,"
               " json text NOT NULL, codpedido integer, confirmado_em timestamptz)");
    c->Executa("CREATE INDEX IF NOT EXISTS pedido_pendente ON pedido (emitente, idnuvem)"
               " WHERE codpedido IS NULL");
}

void TArmazem::GravaLote(const QString& emitente, const QString& tabela,
                         const std::vector<TRegistro>& registros, bool substitui) {
    // The last record of a key wins, so that one statement can write the whole batch.
    std::map<QString, const TRegistro*> ultimo;
    for (const TRegistro& r : registros)
        ultimo[r.Chave] = &r;
    std::vector<QByteArray> apagar, chaves, jsons;
    for (const auto& [chave, r] : ultimo) {
        if (r->Deletado) {
            apagar.push_back(chave.toUtf8());
        } else {
            chaves.push_back(chave.toUtf8());
            jsons.push_back(r->Json);
        }
    }
    // One statement, atomic on its own: the removals (the deleted keys, or for a replacement
    // every key the batch does not bring) and the upsert of the rest touch disjoint keys, as
    // one statement may not change a row twice. Without removals there is no DELETE at all:
    // on a table grown since its last statistics, even one for no key may read every row of
    // the tenant's table.
    const TFaixa faixa = faixaDaTabela(emitente, tabela);
    std::vector<TParametro> parametros{emitente.toUtf8(), tabela.toUtf8(), arrayTexto(chaves),
                                       arrayTexto(jsons), faixa.Inicio};
    QByteArray sql;
    if (substitui) {
        sql = "WITH apagados AS (DELETE FROM registro WHERE k >= $5 AND k < $6"
              " AND chave <> ALL($3::text[]))";
        parametros.push_back(faixa.Fim);
    } else if (!apagar.empty()) {
        sql = "WITH apagados AS (DELETE FROM registro WHERE k = ANY($6::text[]))";
        for (QByteArray& chave : apagar)
            chave.prepend(faixa.Inicio);
        parametros.push_back(arrayTexto(apagar));
    }
    sql += " INSERT INTO registro (k, emitente, tabela, chave, json)"
           " SELECT $5 || x.k, $1, $2, x.k, x.j FROM unnest($3::text[], $4::text[]) AS x(k, j)"
           " ON CONFLICT (k) DO UPDATE SET json = EXCLUDED.json";
    TEmprestimo c(*this);
    c->Executa(sql.constData(), parametros);
}

void TArmazem::GravaRegistros(const QString& emitente, const QString& tabela,
                              const std::vector<TRegistro>& registros) {
    GravaLote(emitente, tabela, registros, false);
}

void TArmazem::SubstituiTabela(const QString& emitente, const QString& tabela,
                               const std::vector<TRegistro>& registros) {
    GravaLote(emitente, tabela, registros, true);
}

std::vector<TRegistroGuardado> TArmazem::Registros(const QString& emitente, const QString& tabela) {
    TEmprestimo c(*this);
    const TFaixa f = faixaDaTabela(emitente, tabela);
    TResultado r = c->Executa("SELECT chave, json FROM registro WHERE k >= $1 AND k < $2"
                              " ORDER BY length(chave), chave",
                              {f.Inicio, f.Fim});
    std::vector<TRegistroGuardado> lista;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        lista.push_back({texto(r.get(), i, 0), bytes(r.get(), i, 1)});
    return lista;
}

qint64 TArmazem::ContaRegistros(const QString& emitente, const QString& tabela) {
    TEmprestimo c(*this);
    const TFaixa f = faixaDaTabela(emitente, tabela);
    TResultado r =
        c->Executa("SELECT count(*) FROM registro WHERE k >= $1 AND k < $2", {f.Inicio, f.Fim});
    return QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
}

std::vector<QString> TArmazem::Tabelas(const QString& emitente) {
    TEmprestimo c(*this);
    const TFaixa f = faixaDoEmitente(emitente);
    TResultado r =
        c->Executa("SELECT DISTINCT tabela FROM registro WHERE k >= $1 AND k < $2 ORDER BY 1",
                   {f.Inicio, f.Fim});
    std::vector<QString> lista;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        lista.push_back(texto(r.get(), i, 0));
    return lista;
}

std::optional<QByteArray> TArmazem::Versao(const QString& emitente) {
    TEmprestimo c(*this);
    TResultado r = c->Executa("SELECT json FROM versao WHERE emitente = $1", {emitente.toUtf8()});
    if (PQntuples(r.get()) == 0)
        return std::nullopt;
    return bytes(r.get(), 0, 0);
}

void TArmazem::GravaVersao(const QString& emitente, const QByteArray& json) {
    TEmprestimo c(*this);
    c->Executa("INSERT INTO versao (emitente, json) VALUES ($1, $2)"
               " ON CONFLICT (emitente) DO UPDATE SET json = EXCLUDED.json",
               {emitente.toUtf8(), json});
}

void TArmazem::ApagaEmitente(const QString& emitente) {
    const QByteArray e = emitente.toUtf8();
    const TFaixa f = faixaDoEmitente(emitente);
    TEmprestimo c(*this);
    emTransacao(c, [&] {
        travaEmitentes(c, {e});
        c->Executa("DELETE FROM registro WHERE k >= $1 AND k < $2", {f.Inicio, f.Fim});
        c->Executa("DELETE FROM versao WHERE emitente = $1", {e});
        c->Executa("DELETE FROM pedido WHERE emitente = $1", {e});
        c->Executa("DELETE FROM cliente WHERE emitente = $1", {e});
    });
}

void TArmazem::ApagaCadastros(const QString& emitente) {
    // One statement: every part sees the orders as they were, so a client stays exactly when
    // an order not confirmed yet still needs it. It starts once no queue of the tenant is at
    // work, so it sees every order queued before it (see GravaFila).
    const TFaixa f = faixaDoEmitente(emitente);
    TEmprestimo c(*this);
    emTransacao(c, [&] {
        travaEmitentes(c, {emitente.toUtf8()});
        c->Executa("WITH r AS (DELETE FROM registro WHERE k >= $2 AND k < $3),"
                   " v AS (DELETE FROM versao WHERE emitente = $1),"
                   " p AS (DELETE FROM pedido WHERE emitente = $1 AND codpedido IS NOT NULL)"
                   " DELETE FROM cliente c WHERE c.emitente = $1 AND NOT EXISTS (SELECT 1 FROM"
                   " pedido p WHERE p.idcliente = c.id AND p.codpedido IS NULL)",
                   {emitente.toUtf8(), f.Inicio, f.Fim});
    });
}

void TArmazem::ApagaTudo() {
    TEmprestimo c(*this);
    c->Executa("TRUNCATE registro, versao, pedido, cliente");
}

std::vector<QString> TArmazem::Emitentes() {
    TEmprestimo c(*this);
    TResultado r = c->Executa("SELECT emitente FROM registro UNION SELECT emitente FROM versao"
                              " UNION SELECT emitente FROM pedido UNION SELECT emitente FROM"
                              " cliente ORDER BY 1");
    std::vector<QString> lista;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        lista.push_back(texto(r.get(), i, 0));
    return lista;
}

std::vector<int> TArmazem::NovosIds(const char* sql, int quantos) {
    std::vector<int> ids;
    if (quantos <= 0)
        return ids;
    TEmprestimo c(*this);
    TResultado r = c->Executa(sql, {QByteArray::number(quantos)});
    for (int i = 0; i < PQntuples(r.get()); ++i)
        ids.push_back(QByteArray(PQgetvalue(r.get(), i, 0)).toInt());
    return ids;
}

std::vector<int> TArmazem::NovosIdsCliente(int quantos) {
    return NovosIds("SELECT nextval(pg_get_serial_sequence('cliente', 'id'))"
                    " FROM generate_series(1, $1::int)",
                    quantos);
}

std::vector<int> TArmazem::NovosIdsPedido(int quantos) {
    return NovosIds("SELECT nextval(pg_get_serial_sequence('pedido', 'idnuvem'))"
                    " FROM generate_series(1, $1::int)",
                    quantos);
}

void TArmazem::GravaFila(const std::vector<TClienteNovo>& clientes,
                         const std::vector<TPedidoNovo>& pedidos) {
    std::vector<QByteArray> ce, ci, cj, pe, pi, pc, pj;
    std::set<int> ids;
    for (const TClienteNovo& n : clientes) {
        if (!ids.insert(n.Id).second)
            continue;
        ce.push_back(n.Emitente.toUtf8());
        ci.push_back(QByteArray::number(n.Id));
        cj.push_back(n.Json);
    }
    for (const TPedidoNovo& n : pedidos) {
        pe.push_back(n.Emitente.toUtf8());
        pi.push_back(QByteArray::number(n.IdNuvem));
        pc.push_back(QByteArray::number(n.IdCliente));
        pj.push_back(n.Json);
    }
    TEmprestimo c(*this);
    emTransacao(c, [&] {
        std::vector<QByteArray> emitentes = ce;
        emitentes.insert(emitentes.end(), pe.begin(), pe.end());
        travaEmitentes(c, std::move(emitentes));
        // Checked here, under the lock: the look-up that found a client held already was made
        // before, and a wipe may have removed it since.
        if (!ce.empty())
            c->Executa("INSERT INTO cliente (emitente, id, json)"
                       " SELECT * FROM unnest($1::text[], $2::text[]::int[], $3::text[])"
                       " ON CONFLICT (id) DO NOTHING",
                       {arrayTexto(ce), arrayTexto(ci), arrayTexto(cj)});
        if (!pedidos.empty())
            c->Executa("INSERT INTO pedido (emitente, idnuvem, idcliente, json)"
                       " SELECT * FROM unnest($1::text[], $2::text[]::int[], $3::text[]::int[],"
                       " $4::text[])",
                       {arrayTexto(pe), arrayTexto(pi), arrayTexto(pc), arrayTexto(pj)});
    });
}

bool TArmazem::ClienteExiste(const QString& emitente, int id) {
    TEmprestimo c(*this);
    TResultado r = c->Executa("SELECT 1 FROM cliente WHERE emitente = $1 AND id = $2",
                              {emitente.toUtf8(), QByteArray::number(id)});
    return PQntuples(r.get()) > 0;
}

bool TArmazem::AtualizaCodCliente(const QString& emitente, int id, int codcliente) {
    TEmprestimo c(*this);
    TResultado r =
        c->Executa("UPDATE cliente SET codcliente = $3 WHERE emitente = $1 AND id = $2",
                   {emitente.toUtf8(), QByteArray::number(id), QByteArray::number(codcliente)});
    return QByteArray(PQcmdTuples(r.get())).toInt() > 0;
}

std::vector<TClienteGuardado> TArmazem::Clientes(const QString& emitente) {
    TEmprestimo c(*this);
    TResultado r =
        c->Executa("SELECT id, codcliente, json FROM cliente WHERE emitente = $1 ORDER BY id",
                   {emitente.toUtf8()});
    std::vector<TClienteGuardado> lista;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        lista.push_back({QByteArray(PQgetvalue(r.get(), i, 0)).toInt(),
                         inteiroOuNulo(r.get(), i, 1), bytes(r.get(), i, 2)});
    return lista;
}

std::vector<TPedidoGuardado> TArmazem::LePedidos(const QString& emitente, bool soPendentes) {
    TEmprestimo c(*this);
    const char* todos = "SELECT p.idnuvem, p.idcliente, p.json, p.codpedido, c.codcliente"
                        " FROM pedido p LEFT JOIN cliente c ON c.id = p.idcliente"
                        " WHERE p.emitente = $1 ORDER BY p.idnuvem";
    const char* pendentes = "SELECT p.idnuvem, p.idcliente, p.json, p.codpedido, c.codcliente"
                            " FROM pedido p LEFT JOIN cliente c ON c.id = p.idcliente"
                            " WHERE p.emitente = $1 AND p.codpedido IS NULL ORDER BY p.idnuvem";
    TResultado r = c->Executa(soPendentes ? pendentes : todos, {emitente.toUtf8()});
    std::vector<TPedidoGuardado> lista;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        TPedidoGuardado p;
        p.IdNuvem = QByteArray(PQgetvalue(r.get(), i, 0)).toInt();
        p.IdCliente = QByteArray(PQgetvalue(r.get(), i, 1)).toInt();
        p.Json = bytes(r.get(), i, 2);
        p.CodPedido = inteiroOuNulo(r.get(), i, 3);
        p.CodCliente = inteiroOuNulo(r.get(), i, 4);
        lista.push_back(std::move(p));
    }
    return lista;
}

std::vector<TPedidoGuardado> TArmazem::PedidosPendentes(const QString& emitente) {
    return LePedidos(emitente, true);
}

std::vector<TPedidoGuardado> TArmazem::Pedidos(const QString& emitente) {
    return LePedidos(emitente, false);
}

bool TArmazem::ConfirmaPedido(const QString& emitente, int idnuvem, int codpedido) {
    TEmprestimo c(*this);
    TResultado r =
        c->Executa("UPDATE pedido SET codpedido = $3, confirmado_em = now()"
                   " WHERE emitente = $1 AND idnuvem = $2",
                   {emitente.toUtf8(), QByteArray::number(idnuvem), QByteArray::number(codpedido)});
    return QByteArray(PQcmdTuples(r.get())).toInt() > 0;
}
