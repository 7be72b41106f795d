#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <utility>
#include <vector>

class TConexao;
class TRemessa;

// A column of a dataset as the database describes it.
struct TColuna {
    QString Nome;
    QString Tipo;             // the database's name for the type, e.g. "character varying(65)"
    QMetaType TipoQt;         // the type its values carry
    int Tamanho = 0;          // characters, for text columns of limited width; 0 otherwise
    bool Obrigatorio = false; // NOT NULL
    QString Padrao;           // the column's default expression; empty when it has none
    bool DaTabela = false;    // a column of the table that Post and ApplyUpdates write
};

enum class TEstadoDataset { Inativo, Navegando, Inserindo, Editando };

// A query of a data module: a stored statement, an optional condition that replaces the
// statement's own (values always bound, never pasted into the text), and the current row.
// Rows are read forward only, so an open dataset holds one row at a time; an error while
// they are fetched raises EErro like any other database error. Date-times come as their
// wall-clock value (a QDateTime in Qt::UTC that stands for no zone): a timestamp as stored,
// a timestamptz as the server shows it in the session's zone, whatever the machine's zone;
// and they are written back as wall-clock text.
//
// The current row can also be edited and written back to the statement's table (the first
// table after FROM unless SetTabelaAtualizacao names another; the key is its primary key):
// Insert starts a row with the table's defaults evaluated by the server (so a key drawn
// from a sequence is known at once), Edit changes the current row, SetCampo writes a column,
// Post ends the change and Cancel drops it. Without CachedUpdates, Post writes at once; with
// it, the change stays here until ApplyUpdates (one pending change at a time).
//
// InsercaoEmLote gathers new rows instead: Insert asks the server nothing, each posted row
// waits, and ApplyUpdates writes all the waiting rows in one statement (in a few, all or
// nothing, when they hold more values than one statement may bind). A column a new row
// never had set (its key among them) takes the table's default as the row is written, so
// the key is known only from then on; the current row is then the last one as stored.
class TDataset {
public:
    TDataset(TConexao& conexao, QString sql);

    // Replaces the statement's WHERE condition; ":name" placeholders are bound from parametros.
    void SetCondicao(const QString& condicao, const QVariantMap& parametros = {});
    void RemoveCondicao();
    // Binds one ":name" placeholder of the statement or its condition at the next Open.
    void SetParametro(const QString& nome, const QVariant& valor);

    // Open and Close drop a change that was not posted or applied.
    void Open(); // throws EErro with the database's text
    void Close();
    void Refresh();
    bool Active() const { return FAtivo; }
    bool Eof() const { return !FTemLinha; }
    bool IsEmpty() const { return !FTemLinha && FLinhasLidas == 0; }
    void Next();

    // A column of the current row, by name without regard to case; null when there is no row.
    QVariant FieldByName(const QString& coluna) const;
    QString AsString(const QString& coluna) const { return FieldByName(coluna).toString(); }
    const QSqlRecord& Registro() const { return FRegistro; }
    bool TemCampo(const QString& coluna) const { return indice(coluna) >= 0; }
    // A column of the current row by its place, as it was read (changes made to the row since
    // are not seen); null when there is no row. For long reads: no look-up by name, and no
    // copy of the column's description as QSqlRecord::value makes.
    const QVariant& Valor(int coluna) const;

    QString TextoSql() const;
    // The statement as it runs with `condicao` in place of its own, without setting it.
    QString TextoSql(const QString& condicao) const;

    // Editing. Every operation throws EErro with the reason when it cannot be done.
    bool CachedUpdates = false;
    void SetTabelaAtualizacao(const QString& tabela, const QString& chave = {});
    TEstadoDataset Estado() const;
    void Insert();
    void Edit();
    // Writes a column of the row being edited (a browsed row is put into edit first). The
    // value takes the column's type: an empty text is null in a column that is not text,
    // and text loses its NUL characters (the database cannot hold them) and is cut to the
    // column's width.
    void SetCampo(const QString& coluna, const QVariant& valor);
    void Post();
    void ApplyUpdates();
    void Cancel();
    // With InsercaoEmLote: hands the statements that write the waiting new rows to `remessa`
    // (one, or a few for rows holding many values: put in one part they are written whole or
    // not at all) and forgets the rows; they are written when the remessa runs. The current
    // row keeps the values set (the keys the rows get are not read back).
    void AdicionaLote(TRemessa& remessa);
    bool AtualizacoesPendentes() const { return FPendente.has_value() || !FLote.empty(); }

    // See above. Edits are written as without it.
    bool InsercaoEmLote = false;
    // Gives a column of the row being inserted back to the table's default (batches only: a
    // row started otherwise holds its defaults already).
    void UsaPadrao(const QString& coluna);
    // The table's default of `coluna` evaluated `quantos` times by the server in one
    // statement: keys drawn from a sequence ahead of the rows that take them.
    QVariantList Padroes(const QString& coluna, int quantos);

    // The columns of the open statement, in its order.
    const QList<TColuna>& Colunas();
    std::optional<TColuna> Coluna(const QString& nome);

    // Calls `aviso` after every change of the current row: with the column's name when one
    // column was written, with an empty text when the whole row may have changed. The call
    // stays registered while the returned token is kept.
    using TAviso = std::function<void(const QString& coluna)>;
    [[nodiscard]] std::shared_ptr<TAviso> Observa(TAviso aviso);

private:
    enum class TMudanca { Insercao, Alteracao };
    struct TPendente {
        TMudanca Mudanca;
        QSqlRecord Novo;
        QSqlRecord Original; // the row before the first change
        bool TinhaLinha = false;
    };

    // A new row of a batch: its values and which columns were set.
    struct TLinhaLote {
        QSqlRecord Valores;
        QList<bool> Definidas;
    };

    void carregaCatalogo();
    // The catalogue, or EErro when the statement names no table to write to.
    void exigeTabela();
    // A column's name as a quoted SQL identifier.
    QString nomeSql(const QString& coluna) const;
    QSqlQuery& preparada(const QString& sql);
    void grava(TMudanca mudanca, QSqlRecord& novo, const QSqlRecord& original);
    void gravaLote();
    // The statements of the waiting new rows, ":pN" placeholders (the server's "$N" when
    // `posicional`), each with its values; `retorno`: what they return (as after RETURNING),
    // nothing when empty. One statement, unless the rows hold more values than one statement
    // may bind: then as many as it takes, the rows in their order.
    std::vector<std::pair<QString, QVariantList>> textosLote(const QString& retorno,
                                                             bool posicional);
    bool inserindoEmLote() const { return InsercaoEmLote && FEstado == TEstadoDataset::Inserindo; }
    void avisa(const QString& coluna);
    void disposicao();
    int indice(const QString& coluna) const;
    void paraRelogioDeParede();
    bool editando() const {
        return FEstado == TEstadoDataset::Inserindo || FEstado == TEstadoDataset::Editando;
    }

    TConexao& FConexao;
    QString FSql;
    QString FCondicao;
    QVariantMap FParametros;
    QSqlQuery FQuery;
    QSqlRecord FRegistro;
    QHash<QString, int> FIndices; // FRegistro's columns by their name in lower case
    std::vector<QVariant> FLinha; // the current row as read
    // The columns holding date-times, and whether each carries a time zone.
    std::vector<std::pair<int, bool>> FColunasData;
    bool FAtivo = false;
    bool FTemLinha = false;
    qint64 FLinhasLidas = 0;

    TEstadoDataset FEstado = TEstadoDataset::Inativo;
    QSqlRecord FAntes; // the row as it was before the change in progress
    bool FTinhaLinha = false;
    std::optional<TPendente> FPendente;
    QString FTabela;
    QString FChave;
    bool FCatalogoCarregado = false;
    QList<TColuna> FCatalogo;               // the table's columns
    std::optional<QList<TColuna>> FColunas; // the statement's columns, once asked for
    std::vector<std::weak_ptr<TAviso>> FAvisos;
    std::vector<TLinhaLote> FLote;
    QList<bool> FDefinidas; // of the batch row being inserted
    // The write statements, kept prepared by their text (see preparada).
    QHash<QString, QSqlQuery> FGravacoes;
};

// Runs one statement on the connection with bound values (text without its NUL characters,
// as everywhere values are bound here); throws EErro on failure.
QSqlQuery ExecutaSql(TConexao& conexao, const QString& sql, const QVariantMap& parametros = {});

// QSqlQuery::next() that raises EErro when the fetch failed instead of ending the rows: the
// driver streams forward-only results, so a read can fail part-way (a statement time-out, a
// dropped connection).
bool ProximaLinha(QSqlQuery& query);

// The most values one statement may bind: the protocol counts them in 16 bits.
constexpr int MaximoValoresPorComando = 65535;

// The text's first `caracteres` characters (code points: a pair of surrogates is one, never
// split), as a column of that width counts them.
QString CortaEmCaracteres(const QString& texto, int caracteres);
