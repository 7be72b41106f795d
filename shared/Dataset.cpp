/*
 * Wraps a forward-only QSqlQuery as an editable dataset over one stored statement. Open builds the
 * text (the statement, or the statement cut before its top-level WHERE plus the condition), binds
 * the parameters and reads the first row. Next copies each row into FLinha and FRegistro, with
 * date-times turned into wall-clock values. Edits and inserts change FRegistro; Post writes them
 * at once, keeps them as the one pending change, or queues them in FLote. ApplyUpdates writes
 * through prepared statements cached per text, and every change of the current row reaches the
 * observers through avisa.
 */
#include "shared/Dataset.h"

#include "dto/Erro.h"
#include "shared/Conexao.h"
#include "shared/Remessa.h"
#include "shared/ValoresParaServidor.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <utility>

namespace {
// The server's own message is preferred, then Qt's text; when both are empty, a fixed message is
// used so an EErro never carries an empty reason.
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
    // Tracks parenthesis depth and remembers the last "where" seen at depth 0. For "select * from
    // t where a in (select b from u where c) order by d" the inner "where" is at depth 1 and is
    // skipped, so the result is "select * from t"; anything after the WHERE, such as an ORDER BY,
    // is dropped too.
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
    // With no top-level WHERE the statement comes back whole, so a condition is simply appended to
    // it.
    return ultima < 0 ? sql : sql.left(ultima).trimmed();
}

// PostgreSQL's type ids of timestamp and timestamp with time zone.
constexpr int OidTimestamp = 1114;
constexpr int OidTimestampTz = 1184;

// Without parameters the text runs directly with no prepare step; with them it is prepared and
// each map key "x" is bound to ":x" after passing through ValorParaServidor. Forward-only is set
// before either exec so rows stream instead of being buffered.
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
        query.bindValue(QLatin1Char(':') + it.key(), ValorParaServidor(it.value()));
    if (!query.exec())
        throw EErro(textoErro(query.lastError()));
}
} // namespace

// The connection is held by reference, so it must outlive the dataset.
TDataset::TDataset(TConexao& conexao, QString sql) : FConexao(conexao), FSql(std::move(sql)) {}

void TDataset::SetCondicao(const QString& condicao, const QVariantMap& parametros) {
    FCondicao = condicao;
    FParametros = parametros;
}

// Also cuts the statement's own WHERE out of FSql for good, so every later Open runs without any
// condition.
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
    // Example: FSql "select * from cliente where ativo" with condicao "id = :id" gives "select *
    // from cliente where id = :id".
    return semCondicao(FSql) + QStringLiteral(" where ") + condicao;
}

void TDataset::Open() {
    // Closing first drops any unposted edit, the batch, the pending change and the cached prepared
    // writes.
    Close();
    FQuery = QSqlQuery(FConexao.Banco());
    preparaEExecuta(FQuery, TextoSql(), FParametros);
    FAtivo = true;
    FEstado = TEstadoDataset::Navegando;
    FLinhasLidas = 0;
    // The column list is rebuilt on demand, since the new run may return different columns.
    FColunas.reset();
    // The column names are known even when no row comes back (a new row needs them).
    disposicao();
    Next();
}

void TDataset::Close() {
    // Only a dataset that was open notifies, so Close on a closed dataset stays silent.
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
    // Moving on posts an edit in progress, as leaving the row would otherwise lose it.
    if (editando())
        Post();
    FTemLinha = FAtivo && ProximaLinha(FQuery);
    if (FTemLinha) {
        // The columns were laid out at Open: only the values change, which spares a long
        // read the driver's description of every column on every row.
        if (FRegistro.isEmpty() || FLinha.size() != std::size_t(FRegistro.count()))
            disposicao();
        // Values go first into FLinha, are converted there, and only then into FRegistro, so Valor
        // and FieldByName see the same converted values.
        for (std::size_t i = 0; i < FLinha.size(); ++i)
            FLinha[i] = FQuery.value(int(i));
        paraRelogioDeParede();
        for (std::size_t i = 0; i < FLinha.size(); ++i)
            FRegistro.setValue(int(i), FLinha[i]);
        ++FLinhasLidas;
    } else {
        // Past the last row the layout is kept and only the values are cleared.
        FRegistro.clearValues();
        FLinha.assign(FLinha.size(), QVariant());
    }
    avisa({});
}

int TDataset::indice(const QString& coluna) const {
    // Column names are compared without case, as the record compares them; the names the
    // server gives are in lower case, and so are most asked for.
    auto it = FIndices.constFind(coluna);
    // Example: "NomeCidade" is not a key, so "nomecidade" is tried; only a name still missing
    // falls back to the record's own search.
    if (it == FIndices.cend())
        it = FIndices.constFind(coluna.toLower());
    return it != FIndices.cend() ? it.value() : FRegistro.indexOf(coluna);
}

void TDataset::disposicao() {
    FRegistro = FQuery.record();
    FIndices.clear();
    // Filling from the last column to the first lets the first of two columns with the same
    // lower-case name win, as QSqlRecord::indexOf picks the first.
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

// For a timestamptz, the machine-local value is first moved into the connection's zone. Every
// value then keeps its date and time fields but is relabelled Qt::UTC with no shift: 10:30 becomes
// 10:30 UTC.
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
    // The static null lets a reference be returned when there is no row or the index is out of
    // range, with nothing copied.
    return FTemLinha && coluna >= 0 && std::size_t(coluna) < FLinha.size()
               ? FLinha[std::size_t(coluna)]
               : nulo;
}

QVariant TDataset::FieldByName(const QString& coluna) const {
    const int i = indice(coluna);
    if (i < 0)
        return {};
    // Null only when no row was ever read and nothing is being edited; after the end of the rows
    // the cleared record's null value of the column's type comes back.
    if (!editando() && !FTemLinha && FLinhasLidas == 0)
        return {};
    return FRegistro.value(i);
}

void TDataset::SetTabelaAtualizacao(const QString& tabela, const QString& chave) {
    FTabela = tabela;
    FChave = chave;
    // Forgetting the catalogue and column list makes the next use reload them for the new table
    // and key.
    FCatalogoCarregado = false;
    FColunas.reset();
}

TEstadoDataset TDataset::Estado() const {
    return FEstado;
}

void TDataset::carregaCatalogo() {
    // The catalogue is read once per table; only SetTabelaAtualizacao makes it read again.
    if (FCatalogoCarregado)
        return;
    QString tabela = FTabela;
    if (tabela.isEmpty()) {
        // Without a named table the first name after FROM is used: "select c.* from public.cliente
        // c" gives "public.cliente".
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
    // The name is lowered and resolved by to_regclass; a table it cannot find yields no rows, so
    // the catalogue stays empty and exigeTabela refuses writes.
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
        // Only the first row returned is taken as the key.
        if (ProximaLinha(pk))
            chave = pk.value(0).toString();
    }
    // The resolved table and key are stored, so later calls reuse what was found here.
    FTabela = tabela;
    FChave = chave;
    FCatalogo = catalogo;
}

const QList<TColuna>& TDataset::Colunas() {
    // The list is built from the open record's columns, so a closed dataset has none to give.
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
        // A column with no table match takes Qt's type name, and a width only for text.
        if (!c.DaTabela) {
            c.Nome = campo.name();
            c.Tipo = QString::fromLatin1(campo.metaType().name());
            c.Tamanho = campo.metaType().id() == QMetaType::QString && campo.length() > 0
                            ? campo.length()
                            : 0;
        }
        // The name always comes from the result, so its case follows the record.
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
    // Batch inserts ask the server nothing; the row before the batch is saved only for its first
    // row, so Cancel returns past the whole batch.
    if (InsercaoEmLote) {
        carregaCatalogo();
        Colunas(); // known before the first column is set
        if (FLote.empty()) {
            FAntes = FRegistro;
            FTinhaLinha = FTemLinha;
        }
        FRegistro.clearValues();
        // Every column starts unset, so a row that sets none is written with defaults only.
        FDefinidas = QList<bool>(FRegistro.count(), false);
        FEstado = TEstadoDataset::Inserindo;
        avisa({});
        return;
    }
    // A non-batch insert may not start while an earlier change waits in FPendente.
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
    // A pending change counts as a row, so it can be edited again even past the end of the rows.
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
    // Colunas is built in the record's order, so the record index also finds the column's
    // description.
    const TColuna& c = Colunas().at(i);
    const QMetaType tipo = c.TipoQt;
    QVariant v = valor;
    const bool textoVazio = v.metaType().id() == QMetaType::QString && v.toString().isEmpty();
    // Examples for an integer column: null or "" stores an integer null, "12" becomes 12, and
    // "abc" fails to convert and throws.
    if (v.isNull() || (textoVazio && tipo.id() != QMetaType::QString)) {
        v = QVariant(tipo);
    } else if (tipo.id() == QMetaType::QString) {
        // Text loses its NUL characters before it is cut, so the width counts only what will be
        // stored.
        QString texto = SemNulos(v.toString());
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
    // Marks the column set, so textosLote writes the value instead of "default".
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
    // Only a default from the catalogue can be evaluated; a column without one throws.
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
    // Outside a batch insert the column is only checked for existence; nothing changes.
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
        // The batch row keeps its values in FRegistro, so it stays the current row although
        // nothing was written yet.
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
            // Only the new values change: the kind and Original of the first change stay, so an
            // insert later edited and posted again is still one insert with the latest values.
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
    // The batch is written before the pending change; when there is no pending change, observers
    // are told once and the method returns.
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
    // grava fills p.Novo with the row as stored; FPendente is dropped only after the write
    // succeeds, so a failed write leaves it pending for another try.
    grava(p.Mudanca, p.Novo, p.Original);
    FPendente.reset();
    FRegistro = p.Novo;
    avisa({});
}

void TDataset::Cancel() {
    if (!editando() && !FPendente && FLote.empty())
        return;
    // A batch, whether a row is in progress or only waiting rows remain, is dropped whole and the
    // row from before its first insert comes back.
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
    // A dataset closed meanwhile goes back to Inativo rather than Navegando.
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
    // With no row returned, the write matched nothing (an update whose key no longer exists) and
    // is reported as an error.
    if (!(ultima ? q.last() : q.next()))
        throw EErro(QStringLiteral("Registro não encontrado na tabela %1 para gravar").arg(tabela));
    const QSqlRecord gravado = q.record();
    // Finishing releases the result so the same prepared statement can run again.
    q.finish();
    for (int i = 0; i < gravado.count(); ++i) {
        // Columns are copied by name, and only those the destination record has.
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
        // When the cache reaches 16 texts it is emptied whole before the new one is added.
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
    // Without a driver the name is used as it is, unquoted.
    return driver ? driver->escapeIdentifier(coluna, QSqlDriver::FieldName) : coluna;
}

void TDataset::grava(TMudanca mudanca, QSqlRecord& novo, const QSqlRecord& original) {
    exigeTabela();
    QStringList colunas;
    QStringList marcadores;
    QVariantMap parametros;
    // Only table columns are written. In an update, a column is skipped when both values are null
    // or both are equal, so "Ana" over "Ana" is skipped while null replaced by "" is written.
    for (const TColuna& c : Colunas()) {
        if (!c.DaTabela)
            continue;
        const QVariant valor = novo.value(c.Nome);
        if (mudanca == TMudanca::Alteracao) {
            const QVariant antes = original.value(c.Nome);
            if (valor.isNull() == antes.isNull() && (valor.isNull() || valor == antes))
                continue;
        }
        // Placeholders are numbered by how many values precede them: p0, p1, and so on.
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
        // An update with no changed column makes no round trip and reads nothing back.
        if (colunas.isEmpty())
            return;
        if (FChave.isEmpty())
            throw EErro(QStringLiteral("Tabela sem chave primária: ") + FTabela);
        QStringList atribuicoes;
        for (int i = 0; i < colunas.size(); ++i)
            atribuicoes.append(colunas[i] + QStringLiteral(" = ") + marcadores[i]);
        // The key comes from the original row, so a change to the key column still finds the row
        // being updated.
        parametros.insert(QStringLiteral("chave"), original.value(FChave));
        sql = QStringLiteral("update %1 set %2 where %3 = :chave returning *")
                  .arg(FTabela, atribuicoes.join(QStringLiteral(", ")), nomeSql(FChave));
    }
    QSqlQuery& q = preparada(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), ValorParaServidor(it.value()));
    executaERecebe(q, FTabela, false, novo);
}

// Example: row 1 sets nome, row 2 sets nome and cidade; both columns are used, giving "insert into
// t (nome, cidade) values (:p0, default), (:p1, :p2)", or $1, $2, $3 when positional.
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
    const bool transacaoPropria = comandos.size() > 1 && !EmTransacao(FConexao);
    // Own transaction only for several statements outside any transaction; a single statement is
    // atomic already.
    QSqlDatabase banco = FConexao.Banco();
    if (transacaoPropria && !banco.transaction())
        throw EErro(textoErro(banco.lastError()));
    // The rows come back in the order they were given: the last one is the current row.
    QSqlRecord novo = FLote.back().Valores;
    try {
        for (const auto& [sql, valores] : comandos) {
            QSqlQuery& q = preparada(sql);
            for (int k = 0; k < valores.size(); ++k)
                q.bindValue(QStringLiteral(":p%1").arg(k), ValorParaServidor(valores[k]));
            executaERecebe(q, FTabela, true, novo);
        }
        if (transacaoPropria && !banco.commit())
            throw EErro(textoErro(banco.lastError()));
    } catch (...) {
        // A commit that failed has ended the transaction already.
        if (transacaoPropria && EmTransacao(FConexao))
            banco.rollback();
        throw;
    }
    // The batch is cleared only after every statement succeeded; on failure it stays for another
    // ApplyUpdates or a Cancel.
    FLote.clear();
    FRegistro = novo;
    FTemLinha = true;
}

void TDataset::AdicionaLote(TRemessa& remessa) {
    if (editando())
        Post();
    if (FLote.empty())
        return;
    // No RETURNING and positional placeholders; the rows are forgotten when handed over, not when
    // the remessa runs, so a failing remessa does not bring them back.
    for (const auto& [sql, valores] : textosLote(QString(), true))
        remessa.AdicionaPosicional(sql, valores);
    FLote.clear();
}

void TDataset::avisa(const QString& coluna) {
    std::vector<std::shared_ptr<TAviso>> vivos;
    // Live observers are gathered first and expired ones removed, so calls that register or drop
    // observers do not disturb the loop.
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
    // The dataset keeps only a weak reference; when the caller lets the token go, the observer is
    // removed at the next notification.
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

// Counts code points by stepping two units over a surrogate pair. Example: "a", a surrogate pair,
// then "b", cut to 2, gives "a" and the pair (3 UTF-16 units); text already short enough comes
// back whole.
QString CortaEmCaracteres(const QString& texto, int caracteres) {
    qsizetype i = 0;
    for (int n = 0; n < caracteres && i < texto.size(); ++n)
        i += (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
                 ? 2
                 : 1;
    return i < texto.size() ? texto.left(i) : texto;
}

// The query comes back executed and forward-only, positioned before its first row, so ProximaLinha
// reads from the start.
QSqlQuery ExecutaSql(TConexao& conexao, const QString& sql, const QVariantMap& parametros) {
    QSqlQuery query(conexao.Banco());
    preparaEExecuta(query, sql, parametros);
    return query;
}
