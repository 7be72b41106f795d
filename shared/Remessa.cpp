#include "shared/Remessa.h"

#include "dto/Erro.h"
#include "shared/Conexao.h"
#include "shared/ValoresParaServidor.h"

#include <cmath>
#include <libpq-fe.h>
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>
#include <utility>
#include <vector>

namespace {
// The libpq connection under the driver's; null when there is none.
PGconn* conexaoLibpqOuNula(TConexao& conexao) noexcept {
    const QSqlDatabase banco = conexao.Banco();
    const QVariant h = banco.driver() ? banco.driver()->handle() : QVariant();
    // The driver's handle carries the connection under libpq's struct name.
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// A value as text the server reads for its column, as the driver writes it for a bound value;
// nullopt for null (an invalid date or time is null too, as the driver sends it).
std::optional<QByteArray> textoParaServidor(const QVariant& valor) {
    if (valor.isNull())
        return std::nullopt;
    switch (valor.typeId()) {
    case QMetaType::Bool:
        return valor.toBool() ? QByteArray("true") : QByteArray("false");
    case QMetaType::QDate: {
        const QDate d = valor.toDate();
        if (!d.isValid())
            return std::nullopt;
        return d.toString(Qt::ISODate).toUtf8();
    }
    case QMetaType::QTime: {
        const QTime t = valor.toTime();
        if (!t.isValid())
            return std::nullopt;
        return t.toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
    }
    case QMetaType::Double: {
        const double d = valor.toDouble();
        if (std::isnan(d))
            return QByteArray("NaN");
        if (std::isinf(d))
            return d > 0 ? QByteArray("Infinity") : QByteArray("-Infinity");
        return valor.toString().toUtf8();
    }
    default:
        return ValorParaServidor(valor).toString().toUtf8();
    }
}

const QString ConexaoFechada = QStringLiteral("Conexão com o banco fechada");

// Sent in the place of a statement libpq would not send: its failure makes the server roll
// back what of the part went before it, which the part's Sync would otherwise commit.
constexpr const char* ComandoQueDescarta =
    "select cast('parte descartada: um comando não pôde ser enviado' as integer)";

// The server's text of a failed statement, as the driver words it: message and SQLSTATE.
QString erroDoResultado(PGconn* c, const PGresult* r) {
    QString texto = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
    if (r && PQresultErrorField(r, PG_DIAG_SQLSTATE))
        texto += QStringLiteral("(%1)").arg(
            QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)));
    texto = texto.trimmed();
    return texto.isEmpty() ? QStringLiteral("Erro no banco de dados sem descrição (a conexão "
                                            "pode ter sido perdida)")
                           : texto;
}
} // namespace

bool EmTransacao(TConexao& conexao) {
    PGconn* c = conexaoLibpqOuNula(conexao);
    if (!c)
        return false;
    // What a forward-only read left unread shows as a statement still at work and hides the
    // state below it: it is dropped first, as the driver drops it before each statement.
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE)
        while (PGresult* resto = PQgetResult(c))
            PQclear(resto);
    const PGTransactionStatusType estado = PQtransactionStatus(c);
    return estado == PQTRANS_INTRANS || estado == PQTRANS_INERROR;
}

TRemessa::TRemessa(TConexao& conexao) : FConexao(conexao) {}

int TRemessa::Adiciona(const QString& sql, const QVariantMap& parametros) {
    // ":name" becomes the server's "$n"; "::type" casts and quoted text stay as they are.
    TComando comando;
    QStringList nomes;
    QString texto;
    bool aspas = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (ch == QLatin1Char('\''))
            aspas = !aspas;
        const bool marcador = !aspas && ch == QLatin1Char(':') && i + 1 < sql.size() &&
                              (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')) &&
                              (i == 0 || sql[i - 1] != QLatin1Char(':'));
        if (!marcador) {
            texto += ch;
            continue;
        }
        qsizetype fim = i + 1;
        while (fim < sql.size() && (sql[fim].isLetterOrNumber() || sql[fim] == QLatin1Char('_')))
            ++fim;
        const QString nome = sql.mid(i + 1, fim - i - 1);
        qsizetype n = nomes.indexOf(nome);
        if (n < 0) {
            n = nomes.size();
            nomes.append(nome);
            const std::optional<QByteArray> valor = textoParaServidor(parametros.value(nome));
            comando.Valores.append(valor.value_or(QByteArray()));
            comando.Nulos.append(!valor.has_value());
        }
        texto += QLatin1Char('$') + QString::number(n + 1);
        i = fim - 1;
    }
    comando.Sql = texto;
    FComandos.append(comando);
    return FComandos.size() - 1;
}

int TRemessa::AdicionaPosicional(const QString& sql, const QVariantList& valores) {
    TComando comando;
    comando.Sql = sql;
    for (const QVariant& v : valores) {
        const std::optional<QByteArray> valor = textoParaServidor(v);
        comando.Valores.append(valor.value_or(QByteArray()));
        comando.Nulos.append(!valor.has_value());
    }
    FComandos.append(comando);
    return FComandos.size() - 1;
}

TRemessa::~TRemessa() {
    if (!FEmPipeline)
        return;
    // Parts went out and nobody read their answers (an error on the way): they are read and
    // dropped, so that the connection is free again. Only the parts whose Sync went out are
    // waited for: the server answers nothing else.
    PGconn* c = conexaoLibpqOuNula(FConexao);
    if (c && !FPerdida) {
        int sincronizadas = 0;
        bool fimAnterior = false;
        while (sincronizadas < FPartesEnviadas) {
            PGresult* r = PQgetResult(c);
            if (!r) {
                if (fimAnterior || PQstatus(c) != CONNECTION_OK)
                    break;
                fimAnterior = true;
                continue;
            }
            fimAnterior = false;
            if (PQresultStatus(r) == PGRES_PIPELINE_SYNC)
                ++sincronizadas;
            PQclear(r);
        }
    }
    encerraPipeline(c);
}

void TRemessa::perdeConexao(const QString& erro) {
    FPerdida = erro;
    FEnviados = FComandos.size();
}

void TRemessa::encerraPipeline(PGconn* c) noexcept {
    if (c && PQstatus(c) == CONNECTION_OK && PQexitPipelineMode(c) == 1)
        return;
    // Answers that will never be read, or a server that is gone: the connection is closed, so
    // that the next statement fails at once instead of waiting, and it is made again.
    try {
        FConexao.Disconnect();
    } catch (...) {
    }
}

void TRemessa::FechaParte() {
    const int inicio = FPartes.isEmpty() ? 0 : FPartes.last();
    if (FComandos.size() <= inicio)
        return;
    const int parte = int(FPartes.size());
    FPartes.append(int(FComandos.size()));
    if (FPerdida) {
        FEnviados = FComandos.size();
        return;
    }
    PGconn* c = conexaoLibpqOuNula(FConexao);
    if (!c || PQstatus(c) != CONNECTION_OK)
        return perdeConexao(ConexaoFechada);
    if (!FEmPipeline) {
        // What a forward-only read left unread (a dataset kept open on its first row) is
        // dropped, as the driver drops it before each statement of its own.
        while (PGresult* resto = PQgetResult(c))
            PQclear(resto);
        if (PQenterPipelineMode(c) != 1)
            return perdeConexao(erroDoResultado(c, nullptr));
        FEmPipeline = true;
    }
    // The part goes out now, so the server runs it while the next one is put together. The
    // answers wait to be read: those of a remessa (command tags and a few rows) fit in the
    // socket's buffers, so the server never waits for us to read them.
    for (; FEnviados < FComandos.size(); ++FEnviados) {
        const TComando& comando = FComandos[FEnviados];
        const QByteArray sql = comando.Sql.toUtf8();
        std::vector<const char*> valores;
        for (int v = 0; v < comando.Valores.size(); ++v)
            valores.push_back(comando.Nulos[v] ? nullptr : comando.Valores[v].constData());
        if (PQsendQueryParams(c, sql.constData(), int(valores.size()), nullptr, valores.data(),
                              nullptr, nullptr, 0) == 1)
            continue;
        const QString erro = erroDoResultado(c, nullptr);
        if (PQstatus(c) != CONNECTION_OK)
            return perdeConexao(erro);
        // libpq refused the statement before writing any of it (too many values): the part
        // fails here, and nothing of it may be committed by the Sync below.
        FRecusas.insert(parte, TRecusa{int(FEnviados), erro});
        FEnviados = FComandos.size();
        if (PQsendQueryParams(c, ComandoQueDescarta, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
            return perdeConexao(erroDoResultado(c, nullptr));
        break;
    }
    if (PQpipelineSync(c) != 1)
        return perdeConexao(erroDoResultado(c, nullptr));
    ++FPartesEnviadas;
}

void TRemessa::DescartaParte() {
    FComandos.resize(FPartes.isEmpty() ? 0 : FPartes.last());
}

QList<QList<QVariantList>> TRemessa::Executa() {
    TResultado resultado = ExecutaPartes();
    for (const QString& erro : std::as_const(resultado.Erros))
        if (!erro.isEmpty())
            throw EErro(erro);
    return resultado.Respostas;
}

TRemessa::TResultado TRemessa::ExecutaPartes() {
    FechaParte();
    const QList<TComando> comandos = std::exchange(FComandos, {});
    const QList<int> partes = std::exchange(FPartes, {});
    const QHash<int, TRecusa> recusas = std::exchange(FRecusas, {});
    const std::optional<QString> perdida = std::exchange(FPerdida, std::nullopt);
    const int enviadas = std::exchange(FPartesEnviadas, 0);
    FEnviados = 0;
    TResultado resultado;
    resultado.Falhas.fill(-1, partes.size());
    resultado.Erros.fill(QString(), partes.size());
    const bool emPipeline = std::exchange(FEmPipeline, false);
    PGconn* c = conexaoLibpqOuNula(FConexao);
    if (perdida) {
        // The answers of the parts that did go out say nothing the caller can use: the
        // connection is gone, and with it whatever was not committed.
        if (emPipeline)
            encerraPipeline(c);
        throw EErro(*perdida);
    }
    if (!emPipeline)
        return resultado;

    auto inicioDa = [&partes](int parte) { return parte == 0 ? 0 : partes[parte - 1]; };
    // The statements of a part the server received (up to the one libpq refused).
    auto recebidos = [&](int parte) {
        const auto recusa = recusas.constFind(parte);
        return (recusa == recusas.cend() ? partes[parte] : recusa->Comando) - inicioDa(parte);
    };
    // Each part's answers end with its sync; a null result ends each statement's answers,
    // two in a row mean nothing more is coming (the connection failed).
    int parte = 0;
    int lidos = 0; // statements of the part answered
    bool fimAnterior = false;
    // Rows may come one result at a time: libpq keeps the single-row mode of the driver's last
    // read for the first statement that follows.
    QList<QVariantList> linhas;
    while (parte < enviadas) {
        PGresult* r = PQgetResult(c);
        if (!r) {
            if (fimAnterior || PQstatus(c) != CONNECTION_OK) {
                // The server's reason comes as the error of the statement in hand (an
                // administrator ended the session, the server shuts down); libpq's own text
                // only says the connection closed.
                QString erro = erroDoResultado(c, nullptr);
                if (!resultado.Erros[parte].isEmpty())
                    erro = resultado.Erros[parte] + QLatin1Char('\n') + erro;
                encerraPipeline(c);
                throw EErro(erro);
            }
            fimAnterior = true;
            continue;
        }
        fimAnterior = false;
        const ExecStatusType estado = PQresultStatus(r);
        if (estado == PGRES_PIPELINE_SYNC) {
            // The statements of the part that never answered (after a failure) ran not.
            while (resultado.Respostas.size() < partes[parte])
                resultado.Respostas.append(QList<QVariantList>());
            const auto recusa = recusas.constFind(parte);
            if (recusa != recusas.cend() && resultado.Falhas[parte] < 0) {
                resultado.Falhas[parte] = recusa->Comando;
                resultado.Erros[parte] = recusa->Erro;
            }
            ++parte;
            lidos = 0;
        } else if (lidos >= recebidos(parte)) {
            // After every statement of the part has answered. The statement sent in place of a
            // refused one: its failure is no news. Otherwise it is the commit the part's Sync
            // runs, which can still fail (a deferred constraint, a serialization failure, a
            // full disk): then nothing of the part was kept, however well its statements went.
            if (!recusas.contains(parte) && estado != PGRES_COMMAND_OK &&
                estado != PGRES_TUPLES_OK && resultado.Falhas[parte] < 0) {
                resultado.Falhas[parte] = partes[parte];
                resultado.Erros[parte] = erroDoResultado(c, r);
            }
        } else if (estado == PGRES_TUPLES_OK || estado == PGRES_SINGLE_TUPLE) {
            for (int l = 0; l < PQntuples(r); ++l) {
                QVariantList linha;
                for (int k = 0; k < PQnfields(r); ++k)
                    linha.append(PQgetisnull(r, l, k)
                                     ? QVariant()
                                     : QVariant(QString::fromUtf8(PQgetvalue(r, l, k))));
                linhas.append(linha);
            }
            if (estado == PGRES_TUPLES_OK) {
                resultado.Respostas.append(std::exchange(linhas, {}));
                ++lidos;
            }
        } else {
            if (estado != PGRES_COMMAND_OK && estado != PGRES_PIPELINE_ABORTED &&
                resultado.Falhas[parte] < 0) {
                resultado.Falhas[parte] = inicioDa(parte) + lidos;
                resultado.Erros[parte] = erroDoResultado(c, r);
            }
            resultado.Respostas.append(QList<QVariantList>());
            ++lidos;
        }
        PQclear(r);
    }
    encerraPipeline(c);
    if (resultado.Respostas.size() != comandos.size())
        throw EErro(QStringLiteral("Respostas do banco de dados incompletas"));
    return resultado;
}
