#include "shared/Dataset.h"

#include "dto/Erro.h"
#include "shared/Conexao.h"

#include <cmath>
#include <libpq-fe.h>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <utility>

namespace {
QString textoErro(const QSqlError& erro) {
    const QString banco = erro.databaseText().trimmed();
    if (!banco.isEmpty())
        return banco;
    const QString texto = erro.text().trimmed();
    return texto.isEmpty() ? QStringLiteral("Erro no banco de dados sem descrição (a conexão "
                                            "pode ter sido perdida)")
                           : texto;
}

// The statement without its own WHERE condition (a trailing "where ..." at the top level).
QString semCondicao(const QString& sql) {
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    int ultima = -1;
    int nivel = 0;
    for (int i = 0; i < sql.size(); ++i) {
        if (sql[i] == QLatin1Char('('))
            ++nivel;
        else if (sql[i] == QLatin1Char(')'))
            --nivel;
        else if (nivel == 0) {
            const auto m = where.match(sql, i, QRegularExpression::NormalMatch,
                                       QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch())
                ultima = i;
        }
    }
    return ultima < 0 ? sql : sql.left(ultima).trimmed();
}

// PostgreSQL's type ids of timestamp and timestamp with time zone.
constexpr int OidTimestamp = 1114;
constexpr int OidTimestampTz = 1184;

// PostgreSQL text cannot hold NUL, and both libpq and the driver would end the value at the
// first one: the character is dropped and the rest of the text kept.
QString semNulos(QString texto) {
    if (texto.contains(QChar()))
        texto.remove(QChar());
    return texto;
}

// A date-time goes to the server as its wall-clock text: the server takes it as it stands
// (in the session's zone for a timestamptz), whatever the machine's zone. Text goes without
// NUL characters.
QVariant valorParaServidor(const QVariant& valor) {
    if (valor.typeId() == QMetaType::QString && !valor.isNull()) {
        const QString texto = valor.toString();
        return texto.contains(QChar()) ? QVariant(semNulos(texto)) : valor;
    }
    if (valor.typeId() != QMetaType::QDateTime || valor.isNull())
        return valor;
    const QDateTime dh = valor.toDateTime();
    if (!dh.isValid())
        return valor;
    return dh.date().toString(Qt::ISODate) + QLatin1Char(' ') +
           dh.time().toString(QStringLiteral("hh:mm:ss.zzz"));
}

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

// Whether a transaction is open on the connection (an explicit one, or one that failed and
// waits for its rollback).
bool emTransacao(TConexao& conexao) {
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

void preparaEExecuta(QSqlQuery& query, const QString& sql, const QVariantMap& parametros) {
    query.setForwardOnly(true);
    if (parametros.isEmpty()) {
        if (!query.exec(sql))
            throw EErro(textoErro(query.lastError()));
        return;
    }
    if (!query.prepare(sql))
        throw EErro(textoErro(query.lastError()));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), valorParaServidor(it.value()));
    if (!query.exec())
        throw EErro(textoErro(query.lastError()));
}
} // namespace

TDataset::TDataset(TConexao& conexao, QString sql) : FConexao(conexao), FSql(std::move(sql)) {}

void TDataset::SetCondicao(const QString& condicao, const QVariantMap& parametros) {
    FCondicao = condicao;
    FParametros = parametros;
}

void TDataset::RemoveCondicao() {
    FCondicao = QStringLiteral("");
    FParametros.clear();
    FSql = semCondicao(FSql);
}

void TDataset::SetParametro(const QString& nome, const QVariant& valor) {
    FParametros.insert(nome, valor);
}

QString TDataset::TextoSql() const {
    if (FCondicao.isEmpty())
        return FSql;
    return TextoSql(FCondicao);
}

QString TDataset::TextoSql(const QString& condicao) const {
    return semCondicao(FSql) + QStringLiteral(" where ") + condicao;
}

void TDataset::Open() {
    Close();
    FQuery = QSqlQuery(FConexao.Banco());
    preparaEExecuta(FQuery, TextoSql(), FParametros);
    FAtivo = true;
    FEstado = TEstadoDataset::Navegando;
    FLinhasLidas = 0;
    FColunas.reset();
    // The column names are known even when no row comes back (a new row needs them).
    disposicao();
    Next();
}

void TDataset::Close() {
    const bool avisar = FAtivo;
    FQuery = QSqlQuery();
    // A reconnection drops the server's prepared statements: none outlives the open dataset.
    FGravacoes.clear();
    FLote.clear();
    FDefinidas.clear();
    FRegistro = QSqlRecord();
    FLinha.clear();
    FColunasData.clear();
    FAntes = QSqlRecord();
    FPendente.reset();
    FAtivo = false;
    FTemLinha = false;
    FLinhasLidas = 0;
    FEstado = TEstadoDataset::Inativo;
    if (avisar)
        avisa({});
}

void TDataset::Refresh() {
    Open();
}

void TDataset::Next() {
    if (editando())
        Post();
    FTemLinha = FAtivo && ProximaLinha(FQuery);
    if (FTemLinha) {
        // The columns were laid out at Open: only the values change, which spares a long
        // read the driver's description of every column on every row.
        if (FRegistro.isEmpty() || FLinha.size() != std::size_t(FRegistro.count()))
            disposicao();
        for (std::size_t i = 0; i < FLinha.size(); ++i)
            FLinha[i] = FQuery.value(int(i));
        paraRelogioDeParede();
        for (std::size_t i = 0; i < FLinha.size(); ++i)
            FRegistro.setValue(int(i), FLinha[i]);
        ++FLinhasLidas;
    } else {
        FRegistro.clearValues();
        FLinha.assign(FLinha.size(), QVariant());
    }
    avisa({});
}

int TDataset::indice(const QString& coluna) const {
    // Column names are compared without case, as the record compares them; the names the
    // server gives are in lower case, and so are most asked for.
    auto it = FIndices.constFind(coluna);
    if (it == FIndices.cend())
        it = FIndices.constFind(coluna.toLower());
    return it != FIndices.cend() ? it.value() : FRegistro.indexOf(coluna);
}

void TDataset::disposicao() {
    FRegistro = FQuery.record();
    FIndices.clear();
    for (int i = FRegistro.count() - 1; i >= 0; --i)
        FIndices.insert(FRegistro.fieldName(i).toLower(), i);
    FLinha.assign(std::size_t(FRegistro.count()), QVariant());
    FColunasData.clear();
    for (int i = 0; i < FRegistro.count(); ++i) {
        const int tipo = FRegistro.field(i).typeID();
        if (tipo == OidTimestamp || tipo == OidTimestampTz)
            FColunasData.emplace_back(i, tipo == OidTimestampTz);
    }
}

void TDataset::paraRelogioDeParede() {
    for (const auto& [i, comFuso] : FColunasData) {
        QDateTime valor = FLinha[std::size_t(i)].toDateTime();
        if (!valor.isValid())
            continue;
        // The driver turns a timestamptz into the machine's local time; the value the
        // server gave is its time in the session's zone.
        if (comFuso)
            valor = valor.toTimeZone(FConexao.FusoHorario());
        FLinha[std::size_t(i)] = QDateTime(valor.date(), valor.time(), Qt::UTC);
    }
}

const QVariant& TDataset::Valor(int coluna) const {
    static const QVariant nulo;
    return FTemLinha && coluna >= 0 && std::size_t(coluna) < FLinha.size()
               ? FLinha[std::size_t(coluna)]
               : nulo;
}

QVariant TDataset::FieldByName(const QString& coluna) const {
    const int i = indice(coluna);
    if (i < 0)
        return {};
    if (!editando() && !FTemLinha && FLinhasLidas == 0)
        return {};
    return FRegistro.value(i);
}

void TDataset::SetTabelaAtualizacao(const QString& tabela, const QString& chave) {
    FTabela = tabela;
    FChave = chave;
    FCatalogoCarregado = false;
    FColunas.reset();
}

TEstadoDataset TDataset::Estado() const {
    return FEstado;
}

void TDataset::carregaCatalogo() {
    if (FCatalogoCarregado)
        return;
    QString tabela = FTabela;
    if (tabela.isEmpty()) {
        static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][\\w.]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto m = from.match(FSql);
        if (m.hasMatch())
            tabela = m.captured(1);
    }
    FCatalogo.clear();
    FCatalogoCarregado = true;
    if (tabela.isEmpty())
        return;
    const QVariantMap p{{QStringLiteral("tabela"), tabela.toLower()}};
    QSqlQuery colunas = ExecutaSql(
        FConexao,
        QStringLiteral(
            "select a.attname, format_type(a.atttypid, a.atttypmod),"
            " case when a.atttypid in (1042, 1043) and a.atttypmod > 4"
            " then a.atttypmod - 4 else 0 end, a.attnotnull, pg_get_expr(d.adbin, d.adrelid)"
            " from pg_attribute a left join pg_attrdef d"
            " on d.adrelid = a.attrelid and d.adnum = a.attnum"
            " where a.attrelid = to_regclass(:tabela) and a.attnum > 0 and not a.attisdropped"
            " order by a.attnum"),
        p);
    QList<TColuna> catalogo;
    while (ProximaLinha(colunas)) {
        TColuna c;
        c.Nome = colunas.value(0).toString();
        c.Tipo = colunas.value(1).toString();
        c.Tamanho = colunas.value(2).toInt();
        c.Obrigatorio = colunas.value(3).toBool();
        c.Padrao = colunas.value(4).toString();
        c.DaTabela = true;
        catalogo.append(c);
    }
    QString chave = FChave;
    if (chave.isEmpty()) {
        QSqlQuery pk = ExecutaSql(
            FConexao,
            QStringLiteral("select a.attname from pg_index i join pg_attribute a"
                           " on a.attrelid = i.indrelid and a.attnum = any(i.indkey)"
                           " where i.indrelid = to_regclass(:tabela) and i.indisprimary"),
            p);
        if (ProximaLinha(pk))
            chave = pk.value(0).toString();
    }
    FTabela = tabela;
    FChave = chave;
    FCatalogo = catalogo;
}

const QList<TColuna>& TDataset::Colunas() {
    if (!FAtivo)
        throw EErro(QStringLiteral("Dataset fechado"));
    if (FColunas)
        return *FColunas;
    carregaCatalogo();
    QList<TColuna> lista;
    for (int i = 0; i < FRegistro.count(); ++i) {
        const QSqlField campo = FRegistro.field(i);
        TColuna c;
        // A computed column may carry a table column's name ("... as nomecidade"): a column
        // named by an alias is never written back.
        const QRegularExpression apelido(QStringLiteral("\\bas\\s+\"?%1\"?(\\s|,|$)")
                                             .arg(QRegularExpression::escape(campo.name())),
                                         QRegularExpression::CaseInsensitiveOption);
        const bool daTabela = !apelido.match(FSql).hasMatch();
        for (const TColuna& t : std::as_const(FCatalogo))
            if (daTabela && t.Nome.compare(campo.name(), Qt::CaseInsensitive) == 0)
                c = t;
        if (!c.DaTabela) {
            c.Nome = campo.name();
            c.Tipo = QString::fromLatin1(campo.metaType().name());
            c.Tamanho = campo.metaType().id() == QMetaType::QString && campo.length() > 0
                            ? campo.length()
                            : 0;
        }
        c.Nome = campo.name();
        c.TipoQt = campo.metaType();
        lista.append(c);
    }
    FColunas = std::move(lista);
    return *FColunas;
}

std::optional<TColuna> TDataset::Coluna(const QString& nome) {
    for (const TColuna& c : Colunas())
        if (c.Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

void TDataset::Insert() {
    if (!FAtivo)
        throw EErro(QStringLiteral("Dataset fechado"));
    if (editando())
        Post();
    if (InsercaoEmLote) {
        carregaCatalogo();
        Colunas(); // known before the first column is set
        if (FLote.empty()) {
            FAntes = FRegistro;
            FTinhaLinha = FTemLinha;
        }
        FRegistro.clearValues();
        FDefinidas = QList<bool>(FRegistro.count(), false);
        FEstado = TEstadoDataset::Inserindo;
        avisa({});
        return;
    }
    if (FPendente)
        throw EErro(QStringLiteral("Há uma alteração pendente: aplique-a ou cancele-a antes"));
    carregaCatalogo();
    FAntes = FRegistro;
    FTinhaLinha = FTemLinha;
    FRegistro.clearValues();

    // The defaults are evaluated by the server now, so the new row knows its key.
    QStringList expressoes;
    QList<int> posicoes;
    for (const TColuna& c : Colunas())
        if (c.DaTabela && !c.Padrao.isEmpty()) {
            expressoes.append(c.Padrao);
            posicoes.append(FRegistro.indexOf(c.Nome));
        }
    if (!expressoes.isEmpty()) {
        QSqlQuery padroes =
            ExecutaSql(FConexao, QStringLiteral("select ") + expressoes.join(QStringLiteral(", ")));
        if (ProximaLinha(padroes))
            for (int i = 0; i < posicoes.size(); ++i)
                FRegistro.setValue(posicoes[i], padroes.value(i));
    }
    FEstado = TEstadoDataset::Inserindo;
    avisa({});
}

void TDataset::Edit() {
    if (editando())
        return;
    if (!FAtivo || (!FTemLinha && !FPendente))
        throw EErro(QStringLiteral("Não há registro para alterar"));
    carregaCatalogo();
    FAntes = FRegistro;
    FTinhaLinha = FTemLinha;
    FEstado = TEstadoDataset::Editando;
    avisa({});
}

void TDataset::SetCampo(const QString& coluna, const QVariant& valor) {
    if (!editando())
        Edit();
    const int i = indice(coluna);
    if (i < 0)
        throw EErro(QStringLiteral("Campo não encontrado: ") + coluna);
    const TColuna& c = Colunas().at(i);
    const QMetaType tipo = c.TipoQt;
    QVariant v = valor;
    const bool textoVazio = v.metaType().id() == QMetaType::QString && v.toString().isEmpty();
    if (v.isNull() || (textoVazio && tipo.id() != QMetaType::QString)) {
        v = QVariant(tipo);
    } else if (tipo.id() == QMetaType::QString) {
        QString texto = semNulos(v.toString());
        if (c.Tamanho > 0)
            texto = CortaEmCaracteres(texto, c.Tamanho);
        v = texto;
    } else if (v.metaType() != tipo) {
        QVariant convertido = v;
        if (!convertido.convert(tipo))
            throw EErro(QStringLiteral("'%1' não é um valor válido para o campo %2")
                            .arg(valor.toString(), coluna));
        v = convertido;
    }
    FRegistro.setValue(i, v);
    if (inserindoEmLote())
        FDefinidas[i] = true;
    avisa(FRegistro.fieldName(i));
}

QVariantList TDataset::Padroes(const QString& coluna, int quantos) {
    carregaCatalogo();
    QString padrao;
    for (const TColuna& c : std::as_const(FCatalogo))
        if (c.Nome.compare(coluna, Qt::CaseInsensitive) == 0)
            padrao = c.Padrao;
    if (padrao.isEmpty())
        throw EErro(QStringLiteral("Campo sem valor padrão: ") + coluna);
    // Through a remessa: one round trip, where a prepared statement of the driver takes three.
    TRemessa remessa(FConexao);
    const int posicao =
        remessa.Adiciona(QStringLiteral("select %1 from generate_series(1, :quantos)").arg(padrao),
                         {{QStringLiteral("quantos"), quantos}});
    QVariantList valores;
    for (const QVariantList& linha : remessa.Executa().value(posicao))
        valores.append(linha.value(0));
    return valores;
}

void TDataset::UsaPadrao(const QString& coluna) {
    const int i = indice(coluna);
    if (i < 0)
        throw EErro(QStringLiteral("Campo não encontrado: ") + coluna);
    if (!inserindoEmLote())
        return;
    FRegistro.setValue(i, QVariant(FRegistro.field(i).metaType()));
    FDefinidas[i] = false;
    avisa(FRegistro.fieldName(i));
}

void TDataset::Post() {
    if (!editando())
        return;
    if (inserindoEmLote()) {
        FLote.push_back(TLinhaLote{FRegistro, FDefinidas});
        FEstado = TEstadoDataset::Navegando;
        FTemLinha = true;
        avisa({});
        return;
    }
    const TMudanca mudanca =
        FEstado == TEstadoDataset::Inserindo ? TMudanca::Insercao : TMudanca::Alteracao;
    if (CachedUpdates) {
        if (FPendente) {
            FPendente->Novo = FRegistro; // a pending insert stays an insert
        } else {
            FPendente = TPendente{mudanca, FRegistro, FAntes, FTinhaLinha};
        }
    } else {
        grava(mudanca, FRegistro, FAntes);
    }
    FEstado = TEstadoDataset::Navegando;
    FTemLinha = true;
    avisa({});
}

void TDataset::ApplyUpdates() {
    if (editando())
        Post();
    if (!FLote.empty()) {
        gravaLote();
        if (!FPendente) {
            avisa({});
            return;
        }
    }
    if (!FPendente)
        return;
    TPendente p = *FPendente;
    grava(p.Mudanca, p.Novo, p.Original);
    FPendente.reset();
    FRegistro = p.Novo;
    avisa({});
}

void TDataset::Cancel() {
    if (!editando() && !FPendente && FLote.empty())
        return;
    if (InsercaoEmLote && (inserindoEmLote() || !FLote.empty())) {
        // Back to the row before the first new row of the batch.
        FLote.clear();
        FRegistro = FAntes;
        FTemLinha = FTinhaLinha;
        FPendente.reset();
    } else if (FPendente) {
        // Back to the row as it was before the first change that is still pending.
        FRegistro = FPendente->Original;
        FTemLinha = FPendente->TinhaLinha;
        FPendente.reset();
    } else {
        FRegistro = FAntes;
        FTemLinha = FTinhaLinha;
    }
    FEstado = FAtivo ? TEstadoDataset::Navegando : TEstadoDataset::Inativo;
    avisa({});
}

namespace {
// Runs a prepared write that returns the rows it wrote, and copies the first of them (the
// last when `ultima`) into `destino`: the row as the database keeps it, so values it filled
// in or changed are seen at once.
void executaERecebe(QSqlQuery& q, const QString& tabela, bool ultima, QSqlRecord& destino) {
    if (!q.exec())
        throw EErro(textoErro(q.lastError()));
    if (!(ultima ? q.last() : q.next()))
        throw EErro(QStringLiteral("Registro não encontrado na tabela %1 para gravar").arg(tabela));
    const QSqlRecord gravado = q.record();
    q.finish();
    for (int i = 0; i < gravado.count(); ++i) {
        const int j = destino.indexOf(gravado.fieldName(i));
        if (j >= 0)
            destino.setValue(j, gravado.value(i));
    }
}
} // namespace

QSqlQuery& TDataset::preparada(const QString& sql) {
    // Rows of one table share their statement: prepared once while the dataset stays open,
    // each further row costs the server one round trip instead of three. Texts vary little
    // (a batch's by its row count); a dataset that meets many keeps only the recent ones.
    auto it = FGravacoes.find(sql);
    if (it == FGravacoes.end()) {
        if (FGravacoes.size() >= 16)
            FGravacoes.clear();
        QSqlQuery nova(FConexao.Banco());
        if (!nova.prepare(sql))
            throw EErro(textoErro(nova.lastError()));
        it = FGravacoes.insert(sql, nova);
    }
    return it.value();
}

void TDataset::exigeTabela() {
    carregaCatalogo();
    if (FCatalogo.isEmpty())
        throw EErro(QStringLiteral("Tabela de atualização não encontrada em: ") + FSql);
}

QString TDataset::nomeSql(const QString& coluna) const {
    QSqlDriver* driver = FConexao.Banco().driver();
    return driver ? driver->escapeIdentifier(coluna, QSqlDriver::FieldName) : coluna;
}

void TDataset::grava(TMudanca mudanca, QSqlRecord& novo, const QSqlRecord& original) {
    exigeTabela();
    QStringList colunas;
    QStringList marcadores;
    QVariantMap parametros;
    for (const TColuna& c : Colunas()) {
        if (!c.DaTabela)
            continue;
        const QVariant valor = novo.value(c.Nome);
        if (mudanca == TMudanca::Alteracao) {
            const QVariant antes = original.value(c.Nome);
            if (valor.isNull() == antes.isNull() && (valor.isNull() || valor == antes))
                continue;
        }
        const QString marcador = QStringLiteral("p%1").arg(parametros.size());
        colunas.append(nomeSql(c.Nome));
        marcadores.append(QLatin1Char(':') + marcador);
        parametros.insert(marcador, valor);
    }

    QString sql;
    if (mudanca == TMudanca::Insercao) {
        if (colunas.isEmpty())
            sql = QStringLiteral("insert into %1 default values returning *").arg(FTabela);
        else
            sql = QStringLiteral("insert into %1 (%2) values (%3) returning *")
                      .arg(FTabela, colunas.join(QStringLiteral(", ")),
                           marcadores.join(QStringLiteral(", ")));
    } else {
        if (colunas.isEmpty())
            return;
        if (FChave.isEmpty())
            throw EErro(QStringLiteral("Tabela sem chave primária: ") + FTabela);
        QStringList atribuicoes;
        for (int i = 0; i < colunas.size(); ++i)
            atribuicoes.append(colunas[i] + QStringLiteral(" = ") + marcadores[i]);
        parametros.insert(QStringLiteral("chave"), original.value(FChave));
        sql = QStringLiteral("update %1 set %2 where %3 = :chave returning *")
                  .arg(FTabela, atribuicoes.join(QStringLiteral(", ")), nomeSql(FChave));
    }
    QSqlQuery& q = preparada(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), valorParaServidor(it.value()));
    executaERecebe(q, FTabela, false, novo);
}

std::vector<std::pair<QString, QVariantList>> TDataset::textosLote(const QString& retorno,
                                                                   bool posicional) {
    exigeTabela();
    // The columns some row set; a row that did not set one takes its default there.
    QList<int> usadas;
    int primeira = -1;
    for (const TColuna& c : Colunas()) {
        if (!c.DaTabela)
            continue;
        const int i = FRegistro.indexOf(c.Nome);
        if (primeira < 0)
            primeira = i;
        for (const TLinhaLote& linha : FLote)
            if (linha.Definidas.value(i)) {
                usadas.append(i);
                break;
            }
    }
    // Rows made only of defaults still need one column to name.
    const bool soPadroes = usadas.isEmpty();
    if (soPadroes)
        usadas.append(primeira);

    QStringList nomes;
    for (int i : usadas)
        nomes.append(nomeSql(FRegistro.fieldName(i)));
    const QString inicio = QStringLiteral("insert into %1 (%2) values ")
                               .arg(FTabela, nomes.join(QStringLiteral(", ")));
    const QString fim = retorno.isEmpty() ? QString() : QStringLiteral(" returning ") + retorno;
    std::vector<std::pair<QString, QVariantList>> comandos;
    QStringList linhas;
    QVariantList valores;
    for (const TLinhaLote& linha : FLote) {
        qsizetype daLinha = 0;
        if (!soPadroes)
            for (int i : usadas)
                daLinha += linha.Definidas.value(i) ? 1 : 0;
        // A statement over the limit is refused whole by libpq: the rows after go in the next.
        if (!linhas.isEmpty() && valores.size() + daLinha > MaximoValoresPorComando) {
            comandos.emplace_back(inicio + linhas.join(QStringLiteral(", ")) + fim,
                                  std::exchange(valores, {}));
            linhas.clear();
        }
        QStringList celulas;
        for (int i : usadas) {
            if (soPadroes || !linha.Definidas.value(i)) {
                celulas.append(QStringLiteral("default"));
            } else {
                celulas.append(posicional ? QLatin1Char('$') + QString::number(valores.size() + 1)
                                          : QStringLiteral(":p") + QString::number(valores.size()));
                valores.append(linha.Valores.value(i));
            }
        }
        linhas.append(QLatin1Char('(') + celulas.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    comandos.emplace_back(inicio + linhas.join(QStringLiteral(", ")) + fim, std::move(valores));
    return comandos;
}

void TDataset::gravaLote() {
    const auto comandos = textosLote(QStringLiteral("*"), false);
    // Rows split into several statements are still written all or nothing, as one statement
    // would be: in the transaction in progress, or in one of their own.
    const bool transacaoPropria = comandos.size() > 1 && !emTransacao(FConexao);
    QSqlDatabase banco = FConexao.Banco();
    if (transacaoPropria && !banco.transaction())
        throw EErro(textoErro(banco.lastError()));
    // The rows come back in the order they were given: the last one is the current row.
    QSqlRecord novo = FLote.back().Valores;
    try {
        for (const auto& [sql, valores] : comandos) {
            QSqlQuery& q = preparada(sql);
            for (int k = 0; k < valores.size(); ++k)
                q.bindValue(QStringLiteral(":p%1").arg(k), valorParaServidor(valores[k]));
            executaERecebe(q, FTabela, true, novo);
        }
        if (transacaoPropria && !banco.commit())
            throw EErro(textoErro(banco.lastError()));
    } catch (...) {
        // A commit that failed has ended the transaction already.
        if (transacaoPropria && emTransacao(FConexao))
            banco.rollback();
        throw;
    }
    FLote.clear();
    FRegistro = novo;
    FTemLinha = true;
}

void TDataset::AdicionaLote(TRemessa& remessa) {
    if (editando())
        Post();
    if (FLote.empty())
        return;
    for (const auto& [sql, valores] : textosLote(QString(), true))
        remessa.AdicionaPosicional(sql, valores);
    FLote.clear();
}

void TDataset::avisa(const QString& coluna) {
    std::vector<std::shared_ptr<TAviso>> vivos;
    for (auto it = FAvisos.begin(); it != FAvisos.end();) {
        if (auto a = it->lock()) {
            vivos.push_back(std::move(a));
            ++it;
        } else {
            it = FAvisos.erase(it);
        }
    }
    for (const auto& a : vivos)
        (*a)(coluna);
}

std::shared_ptr<TDataset::TAviso> TDataset::Observa(TAviso aviso) {
    auto token = std::make_shared<TAviso>(std::move(aviso));
    FAvisos.push_back(token);
    return token;
}

bool ProximaLinha(QSqlQuery& query) {
    if (query.next())
        return true;
    // The driver streams results: an error while fetching also ends in false.
    if (query.lastError().type() != QSqlError::NoError)
        throw EErro(textoErro(query.lastError()));
    return false;
}

QString CortaEmCaracteres(const QString& texto, int caracteres) {
    qsizetype i = 0;
    for (int n = 0; n < caracteres && i < texto.size(); ++n)
        i += (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
                 ? 2
                 : 1;
    return i < texto.size() ? texto.left(i) : texto;
}

QSqlQuery ExecutaSql(TConexao& conexao, const QString& sql, const QVariantMap& parametros) {
    QSqlQuery query(conexao.Banco());
    preparaEExecuta(query, sql, parametros);
    return query;
}

namespace {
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
        return valorParaServidor(valor).toString().toUtf8();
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
