#include "importer/uFuncoesImportador.h"

#include "dto/Erro.h"
#include "importer/ApiImportador.h"
#include "importer/IVisaoImportador.h"
#include "importer/ModoImportacao.h"
#include "importer/PreencheCampos.h"
#include "importer/TravaImportacao.h"
#include "importer/UDM1.h"
#include "shared/ArquivoIni.h"
#include "shared/ClienteHttp.h"
#include "shared/EnvioEmSegundoPlano.h"
#include "shared/uFuncoesUteis.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <utility>
#include <vector>

namespace importador {

const QString MensagemOutraImportacao =
    QStringLiteral("Outro importador já está importando os pedidos");

namespace {

struct TConfiguracaoPassagem {
    bool Automatico = false;
    bool MultiploPagamento = false;
    bool PedidoFechado = false;
};

// An order's row as stored: its local number, order date and order time (null when none).
struct TPedidoLocal {
    int Numero = 0;
    QDate Data;
    QTime Hora;
};
// The stored rows of each idnuvem, oldest first.
using TPedidosLocais = QHash<int, QList<TPedidoLocal>>;

void registraErro(const QString& funcao, const QString& erro) {
    GravaLogErro(QString(), QString(), funcao, erro, true);
}

// What was logged and shown in this run of the program, so that what fails alike on every
// pass (an order the database refuses, a confirmation the service refuses) is reported the
// first time, not every 6 seconds, while a new error is reported again. Bounded: past its size
// the oldest are forgotten, and reported once more if they come back.
class TJaRelatados {
public:
    // True the first time `chave` is seen (and remembers it).
    bool Novo(const QString& chave) {
        const QMutexLocker trava(&FTrava);
        if (FChaves.contains(chave))
            return false;
        if (FOrdem.size() >= Maximo)
            FChaves.remove(FOrdem.dequeue());
        FChaves.insert(chave);
        FOrdem.enqueue(chave);
        return true;
    }
    void Esquece() {
        const QMutexLocker trava(&FTrava);
        FChaves.clear();
        FOrdem.clear();
    }

private:
    static constexpr qsizetype Maximo = 4096;
    QMutex FTrava;
    QSet<QString> FChaves;
    QQueue<QString> FOrdem;
};

TJaRelatados jaRelatados;

// An error's first line: the lines after it hold the server's detail, which may name the row
// as this pass made it (a key drawn anew on every pass).
QString primeiraLinha(const QString& erro) {
    return erro.section(QLatin1Char('\n'), 0, 0);
}

// Logs and shows an order's failure the first time it fails for this reason in this run (by
// default, the error's first line).
void registraFalhaDoPedido(const QString& funcao, const QString& erro,
                           const QString& motivo = QString()) {
    if (jaRelatados.Novo(funcao + QLatin1Char('\n') +
                         (motivo.isEmpty() ? primeiraLinha(erro) : motivo)))
        registraErro(funcao, erro);
}

// What makes two database errors the same: the server's error code (SQLSTATE, which the
// error's text ends with), or, without one, its first line.
QString motivoDoBanco(const QString& erro) {
    static const QRegularExpression codigo(QStringLiteral("\\(([0-9A-Z]{5})\\)\\s*$"));
    const QRegularExpressionMatch m = codigo.match(erro);
    return m.hasMatch() ? QStringLiteral("SQLSTATE ") + m.captured(1) : primeiraLinha(erro);
}

// The failures of a pass's orders, reported when the pass ends: one log entry and one alert
// per function and reason, naming the orders that failed for it and had not been reported for
// it in this run yet. Several orders refused alike make one alert, not one each, and an order
// refused alike on every pass is reported once. The reason is never a text the service wrote
// (it may carry a time stamp): an endpoint and an HTTP status, a database error code.
class TFalhasDaPassagem {
public:
    // `texto`: the entry of this order alone; `varios`: the start of the entry that names
    // several (its "%1" becomes their list), followed by `causa`.
    void Adiciona(int idnuvem, const QString& funcao, const QString& motivo, const QString& texto,
                  const QString& varios, const QString& causa) {
        const QString chave = funcao + QLatin1Char('\n') + motivo;
        auto it = std::find_if(FGrupos.begin(), FGrupos.end(),
                               [&](const TGrupo& g) { return g.Chave == chave; });
        if (it == FGrupos.end()) {
            FGrupos.push_back(TGrupo{chave, funcao, texto, varios, causa, {}});
            it = std::prev(FGrupos.end());
        }
        if (!it->Pedidos.contains(idnuvem) &&
            jaRelatados.Novo(QString::number(idnuvem) + QLatin1Char('\n') + chave))
            it->Pedidos << idnuvem;
    }

    // Writes the entries (and shows the alerts) of the failures gathered, once.
    void Relata() noexcept {
        for (const TGrupo& g : std::exchange(FGrupos, {})) {
            if (g.Pedidos.isEmpty())
                continue;
            QStringList numeros;
            for (int id : g.Pedidos)
                numeros << QStringLiteral("Nº%1").arg(id);
            try {
                registraErro(g.Funcao,
                             g.Pedidos.size() == 1
                                 ? g.Texto
                                 : g.Varios.arg(numeros.join(QStringLiteral(", "))) + g.Causa);
            } catch (...) {
                // The log could not take it: the orders are tried again all the same.
            }
        }
    }

private:
    struct TGrupo {
        QString Chave;
        QString Funcao;
        QString Texto;
        QString Varios;
        QString Causa;
        QList<int> Pedidos;
    };
    std::vector<TGrupo> FGrupos;
};

TConfiguracaoPassagem leConfiguracao(TDM1& dm) {
    TConfiguracaoPassagem config;
    config.Automatico = ImportacaoAutomatica(dm);
    config.MultiploPagamento =
        dm.QConfiguracao.FieldByName(QStringLiteral("utilizamultiplopgtopedido")).toBool();
    config.PedidoFechado =
        dm.QConfiguracao.FieldByName(QStringLiteral("gravarpedidofechadoimportadoordixmobile"))
            .toBool();
    return config;
}

TDM1& moduloConectado(TDM1& dm) {
    if (!dm.ZConnection1.Connected())
        throw EErro(QStringLiteral("Sem conexão com o banco de dados"));
    return dm;
}

QString cnpjEmitente(TDM1& dm) {
    return dm.TabEmitente.AsString(QStringLiteral("cnpjcpf"));
}

// First row's codcliente of TabCliente under `condicao`; 0 when no row matches. The query
// stays open (a new client is inserted through it).
int procuraCliente(TDataset& tab, const QString& condicao, const QVariantMap& parametros) {
    tab.Close();
    tab.RemoveCondicao();
    tab.SetCondicao(condicao, parametros);
    tab.Open();
    return tab.FieldByName(QStringLiteral("codcliente")).toInt();
}

// Tells the service the local code of its client; false, after a log entry and an alert,
// when the service did not take it.
bool reportaCliente(const TCliente& cliente, int codigo, const QString& emitente,
                    const TClienteHttp& http, const QString& funcao) {
    try {
        TAtualizaCliente relato;
        relato.Id = cliente.ID;
        relato.CnpjcpfEmitente = emitente;
        relato.Codcliente = codigo;
        std::unique_ptr<TRetorno> retorno;
        ApiAtualizaCodCliente(http, relato, retorno, 1);
        if (retorno->StatusCode == 200)
            return true;
        // The service's text may change from one refusal to the next (a time stamp): the
        // status says whether it is the same refusal.
        registraFalhaDoPedido(funcao, retorno->Mensagem,
                              QStringLiteral("HTTP %1").arg(retorno->StatusCode));
    } catch (const std::exception& e) {
        registraFalhaDoPedido(funcao, MensagemDe(e));
    }
    return false;
}

// What the pass knows of its orders' clients: the codes that name a row (looked up once for
// the whole list), and the codes of the clients without a document that it resolved, by the
// service's id.
struct TClientesDaPassagem {
    QSet<int> Existentes;
    QHash<int, int> Resolvidos;
    // Called before a client is looked up or made, which may call the service.
    std::function<void()> AntesDoServico;
};

// The local client of an order. An order that arrives without its client object can only
// name a client by its code; it never gets a stranger's or an empty new row.
int clienteDoPedido(TDM1& dm, const TPedido& pedido, const TClienteHttp& http,
                    TClientesDaPassagem& clientes) {
    if (const TCliente* cliente = pedido.Cliente()) {
        // A code that names a row is the answer GetCodCliente would give, without a word to
        // the service.
        if (cliente->Codcliente > 0 && clientes.Existentes.contains(cliente->Codcliente))
            return cliente->Codcliente;
        // The list was fetched before this pass created the client: a later order of it
        // still carries no code, and without a document nothing else would find the row.
        const bool soPeloId = cliente->ID > 0 && cliente->Cnpjcpf.trimmed().isEmpty();
        if (soPeloId && clientes.Resolvidos.contains(cliente->ID))
            return clientes.Resolvidos.value(cliente->ID);
        if (clientes.AntesDoServico)
            clientes.AntesDoServico();
        const int codigo = GetCodCliente(dm, *cliente, http);
        if (soPeloId)
            clientes.Resolvidos.insert(cliente->ID, codigo);
        return codigo;
    }
    if (pedido.Codcliente > 0 && clientes.Existentes.contains(pedido.Codcliente))
        return pedido.Codcliente;
    int codigo = 0;
    if (pedido.Codcliente > 0) {
        codigo = procuraCliente(dm.TabCliente, QStringLiteral("codcliente = :codcliente"),
                                {{QStringLiteral("codcliente"), pedido.Codcliente}});
        dm.TabCliente.Close();
    }
    if (codigo <= 0)
        throw EErro(QStringLiteral("recebido sem o cliente"));
    return codigo;
}

// The date and time an order's row gets (the date part of Datapedido, the time part of
// Horapedido), taken as they stand, without time zones.
TPedidoLocal comoGravado(const TPedido& pedido, int numero = 0) {
    TPedidoLocal local;
    local.Numero = numero;
    QTime semUso;
    QDate semData;
    DecodeDateTime(pedido.Datapedido, local.Data, semUso);
    DecodeDateTime(pedido.Horapedido, semData, local.Hora);
    return local;
}

QString dataHora(const TPedidoLocal& p) {
    return (p.Data.isValid() ? p.Data.toString(QStringLiteral("dd/MM/yyyy"))
                             : QStringLiteral("sem data")) +
           QLatin1Char(' ') +
           (p.Hora.isValid() ? p.Hora.toString(QStringLiteral("HH:mm:ss"))
                             : QStringLiteral("sem hora"));
}

// How the operator finds an order in the log: by its idnuvem, or, without a usable one, by
// its client and date.
QString rotulo(const TPedido& pedido) {
    if (pedido.IdNuvem > 0)
        return QStringLiteral("Pedido Nº%1").arg(pedido.IdNuvem);
    const QString cliente = pedido.Cliente() && !pedido.Cliente()->Razaosocialnome.isEmpty()
                                ? pedido.Cliente()->Razaosocialnome
                                : pedido.Razaosocialnome;
    const TPedidoLocal p = comoGravado(pedido);
    return QStringLiteral("Pedido de %1 em %2")
        .arg(cliente, p.Data.isValid() ? p.Data.toString(QStringLiteral("dd/MM/yyyy"))
                                       : QStringLiteral("data desconhecida"));
}

// The log's text of an order the reader could not read: by its idnuvem as the list wrote it,
// or by its place in the list; where the reading failed and the reader's own message.
QString descreveIlegivel(const TItemIlegivel& item) {
    const QString rotulo = item.Identificacao.isEmpty()
                               ? QStringLiteral("%1º pedido da lista").arg(item.Posicao + 1)
                               : QStringLiteral("Pedido Nº") + item.Identificacao;
    return rotulo + QStringLiteral(" não importado: ") +
           (item.Campo.isEmpty() ? QStringLiteral("ilegível: ")
                                 : QStringLiteral("campo %1 ilegível: ").arg(item.Campo)) +
           item.Mensagem;
}

// An array literal of integers ("{12,13}"), the form the module's list parameters take.
QString listaSql(const QList<int>& numeros) {
    QStringList textos;
    for (int n : numeros)
        textos << QString::number(n);
    return QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Adds the stored rows of `linhas` (idnuvem, codpedidovenda, datapedido, horapedido, as the
// module's look-up gives them) to `locais`.
void acrescentaLocais(TPedidosLocais& locais, const QList<QVariantList>& linhas) {
    for (const QVariantList& l : linhas)
        locais[l.value(0).toInt()].append(
            TPedidoLocal{l.value(1).toInt(), l.value(2).toDate(), l.value(3).toTime()});
}

// Adds the look-up of the stored rows of `idnuvens` to `remessa`; its position.
int procuraLocais(TDM1& dm, TRemessa& remessa, const QList<int>& idnuvens) {
    return remessa.Adiciona(dm.QPedidoImportado.TextoSql(),
                            {{QStringLiteral("idnuvens"), listaSql(idnuvens)}});
}

// The stored rows of the given ids; one query for them all.
TPedidosLocais pedidosLocais(TDM1& dm, const QList<int>& idnuvens) {
    TPedidosLocais locais;
    if (idnuvens.isEmpty())
        return locais;
    TRemessa remessa(dm.ZConnection1);
    const int busca = procuraLocais(dm, remessa, idnuvens);
    acrescentaLocais(locais, remessa.Executa().value(busca));
    return locais;
}

// The client codes among `codigos` that name a row now; one query for them all.
QSet<int> clientesExistentes(TDM1& dm, const QList<int>& codigos) {
    QSet<int> existentes;
    if (codigos.isEmpty())
        return existentes;
    TDataset& q = dm.QClientesExistentes;
    q.Close();
    q.SetParametro(QStringLiteral("codigos"), listaSql(codigos));
    q.Open();
    for (; !q.Eof(); q.Next())
        existentes.insert(q.FieldByName(QStringLiteral("codcliente")).toInt());
    q.Close();
    return existentes;
}

// The order tables of the data module gather each order's rows into one statement per
// table while a pass runs; outside it they start rows as the module describes them.
class TLotesDaPassagem {
public:
    explicit TLotesDaPassagem(TDM1& dm)
        : FTabelas{&dm.TabPedido, &dm.TabPgtoPedido, &dm.TabProdutoPedido, &dm.TabParcelas} {
        for (TDataset* q : FTabelas) {
            q->Close();
            q->InsercaoEmLote = true;
            q->Open();
            // The table's description is read now: while a group goes out, the connection
            // belongs to its remessa.
            q->Colunas();
        }
    }
    ~TLotesDaPassagem() {
        for (TDataset* q : FTabelas) {
            q->Cancel();
            q->InsercaoEmLote = false;
        }
    }
    TLotesDaPassagem(const TLotesDaPassagem&) = delete;
    TLotesDaPassagem& operator=(const TLotesDaPassagem&) = delete;

private:
    QList<TDataset*> FTabelas;
};

// The local number of the listed order when one of the rows stored under its idnuvem is that
// order (same order date and time); 0 when none is stored. Rows of another date or time are
// another order that the service's ids met by chance (the service started its ids again):
// raises EErro naming both, and nothing may be stored or confirmed for it.
int numeroJaGravado(const QList<TPedidoLocal>& locais, const TPedido& pedido) {
    if (locais.isEmpty())
        return 0;
    const TPedidoLocal recebido = comoGravado(pedido);
    for (const TPedidoLocal& local : locais)
        if (local.Data == recebido.Data && local.Hora == recebido.Hora)
            return local.Numero;
    throw EErro(QStringLiteral("o pedido local %1 já tem esse idnuvem, com outra data ou hora"
                               " (local: %2; recebido: %3)")
                    .arg(locais.first().Numero)
                    .arg(dataHora(locais.first()), dataHora(recebido)));
}

// How many orders the next group holds. The orders are written a group per round trip and
// then confirmed one by one. From one order, a group doubles up to as many orders as the
// service confirms in a fifth of a second, so that a stop asked for (which lets the group in
// hand be stored and confirmed) waits little, and few orders are ever stored and not yet
// confirmed; and to 50 at most, so that the statements of a group fit in the socket's
// buffers. `mediaMs`: the mean time of a confirmation so far, negative when none is known.
int tamanhoDoGrupo(int atual, double mediaMs) {
    if (mediaMs < 0)
        return atual;
    const double cabem = 200.0 / qMax(mediaMs, 0.001);
    return int(qBound(1.0, qMin(2.0 * atual, cabem), 50.0));
}

// An order of the list on its way through a group: what the pass knows of it before the
// group goes to the database, and what became of it after.
struct TPedidoDoGrupo {
    const TPedido* Pedido = nullptr;
    int Cliente = 0; // the local client, when the order is to be written
    int Numero = 0;  // its local number: stored before, or written now under it
    bool Escrito = false;
    QString Erro; // why it was not stored; empty when it was
};

// Adds to `remessa` the part that writes one order whole or not at all, under the number
// `numero` drawn for it. The part runs as a transaction of its own. Another pass on this
// database (one that did not take the pass lock) may be storing the same order right now:
// the order's lock makes them take turns, and the check after it, which sees what the
// previous holder committed, fails the part when the order is stored already (or another
// order holds its idnuvem). The order tables take their rows in batches
// (TLotesDaPassagem), one statement per table.
struct TPosicoesDaParte {
    int Verificacao = -1; // the check that the order is not stored already
    int Sequencia = -1;   // the move of the line key sequence; -1 without lines
};
TPosicoesDaParte escreveParte(TDM1& dm, TRemessa& remessa, const TPedido& pedido, int codcliente,
                              int numero, const TConfiguracaoPassagem& config) {
    TravaPedido(remessa, pedido.IdNuvem);
    TPosicoesDaParte posicoes;
    posicoes.Verificacao = remessa.Adiciona(dm.QFalhaSePedidoGravado.TextoSql(),
                                            {{QStringLiteral("idnuvem"), pedido.IdNuvem}});

    TDataset& tab = dm.TabPedido;
    tab.Insert();
    PreencheCampos(tab, pedido);
    // The copy put the phone's own number there; the local number is the one drawn.
    tab.SetCampo(QStringLiteral("codpedidovenda"), numero);
    tab.SetCampo(QStringLiteral("codcliente"), codcliente);
    tab.SetCampo(QStringLiteral("status"),
                 config.PedidoFechado ? QStringLiteral("F") : QStringLiteral("A"));
    if (config.MultiploPagamento)
        tab.SetCampo(QStringLiteral("codformapagamento"), QVariant());
    tab.AdicionaLote(remessa);

    if (config.MultiploPagamento) {
        TDataset& pgto = dm.TabPgtoPedido;
        pgto.Insert();
        pgto.SetCampo(QStringLiteral("codpedidovenda"), numero);
        pgto.SetCampo(QStringLiteral("codformapagamento"), pedido.Codformapagamento);
        pgto.SetCampo(QStringLiteral("valorpagamento"), pedido.Valortotalprodutos);
        pgto.AdicionaLote(remessa);
    }

    // Once per order is enough: the lines below draw their keys one after another from
    // the sequence, so a fix before the first one holds for them all. The fix only ever
    // moves the sequence forward.
    if (!pedido.Produtos.isEmpty())
        posicoes.Sequencia = remessa.Adiciona(dm.QAtualizaSequencia.TextoSql());
    TDataset& itens = dm.TabProdutoPedido;
    for (const TProdutoPedido* linha : pedido.Produtos) {
        itens.Insert();
        PreencheCampos(itens, *linha);
        itens.SetCampo(QStringLiteral("codpedidovenda"), numero);
    }
    itens.AdicionaLote(remessa);

    TDataset& parcelas = dm.TabParcelas;
    for (const TParcela* parcela : pedido.Parcelas) {
        parcelas.Insert();
        PreencheCampos(parcelas, *parcela);
        parcelas.SetCampo(QStringLiteral("codpedidoimportacao"), numero);
        parcelas.SetCampo(QStringLiteral("codformapagamento"), pedido.Codformapagamento);
        parcelas.SetCampo(QStringLiteral("codpedidowebimportacao"), pedido.IdNuvem);
    }
    parcelas.AdicionaLote(remessa);
    return posicoes;
}

// A line key so near the end of its sequence that moving past it would exhaust the sequence:
// the sequence was left below it, and the operator learns of it once per run.
void relataChaveAlta(const QList<QVariantList>& linhas) {
    if (linhas.isEmpty() || linhas.first().value(0).isNull())
        return;
    const QString chave = linhas.first().value(0).toString();
    registraFalhaDoPedido(
        QStringLiteral("ImportaPedidos"),
        QStringLiteral("A tabela produtopedidovenda tem a chave %1, perto do fim da sequência "
                       "produtopedidovenda_codprodutopedidovenda_seq (máximo %2): a sequência "
                       "não foi avançada além dela, para não se esgotar, e as linhas dos pedidos "
                       "seguem com as chaves abaixo. Corrija essa chave no banco de dados.")
            .arg(chave, linhas.first().value(1).toString()),
        QStringLiteral("chave alta ") + chave);
}

// Writes the orders of `grupo` that are to be written (a client and no number yet), each as
// a part of one remessa: two round trips for the whole group, one to draw their numbers and
// one to write them. Each order ends written under its number, or found stored (its
// number), or with the reason it was not stored.
void gravaGrupo(TDM1& dm, QList<TPedidoDoGrupo>& grupo, const TConfiguracaoPassagem& config) {
    QList<TPedidoDoGrupo*> escrever;
    for (TPedidoDoGrupo& p : grupo)
        if (p.Erro.isEmpty() && p.Numero == 0)
            escrever << &p;
    if (escrever.isEmpty())
        return;
    const QVariantList numeros =
        dm.TabPedido.Padroes(QStringLiteral("codpedidovenda"), int(escrever.size()));

    TRemessa remessa(dm.ZConnection1);
    QList<TPedidoDoGrupo*> partes;
    QList<TPosicoesDaParte> posicoes; // of each part
    for (qsizetype i = 0; i < escrever.size(); ++i) {
        TPedidoDoGrupo& p = *escrever[i];
        p.Numero = numeros.value(i).toInt();
        try {
            const TPosicoesDaParte daParte =
                escreveParte(dm, remessa, *p.Pedido, p.Cliente, p.Numero, config);
            remessa.FechaParte();
            partes << &p;
            posicoes << daParte;
        } catch (const EErro& e) {
            remessa.DescartaParte();
            for (TDataset* q :
                 {&dm.TabPedido, &dm.TabPgtoPedido, &dm.TabProdutoPedido, &dm.TabParcelas})
                q->Cancel();
            p.Numero = 0;
            p.Erro = e.Mensagem();
        }
    }
    const TRemessa::TResultado resultado = remessa.ExecutaPartes();
    for (qsizetype k = 0; k < partes.size(); ++k) {
        TPedidoDoGrupo& p = *partes[k];
        if (posicoes[k].Sequencia >= 0)
            relataChaveAlta(resultado.Respostas.value(posicoes[k].Sequencia));
        if (resultado.Falhas.value(k) < 0) {
            p.Escrito = true;
            continue;
        }
        const QString erro = resultado.Erros.value(k);
        p.Numero = 0;
        if (resultado.Falhas.value(k) != posicoes[k].Verificacao) {
            p.Erro = erro;
            continue;
        }
        // The check failed: the order is stored already, or another order holds its idnuvem.
        try {
            const TPedidosLocais locais = pedidosLocais(dm, {p.Pedido->IdNuvem});
            p.Numero = numeroJaGravado(locais.value(p.Pedido->IdNuvem), *p.Pedido);
            if (p.Numero <= 0)
                p.Erro = erro;
        } catch (const EErro& e) {
            p.Erro = e.Mensagem();
        }
    }
}

// Tells the service the local numbers of the stored orders. The confirmations of a group go
// out on a thread of their own, one after another in the order of the orders, while the pass
// writes the next group. Their outcomes are judged on the pass's thread (the log and the
// alert belong there), in the same order, once the next group is written, before any other
// call of the service, and when the pass ends. Nothing here ends the pass.
class TConfirmacoes {
public:
    struct TConfirmacao {
        int IdNuvem = 0;
        int Numero = 0;
    };

    TConfirmacoes(const TClienteHttp& http, std::unique_ptr<TRetorno>& ultima,
                  TFalhasDaPassagem& falhas)
        : FHttp(http), FUltima(ultima), FFalhas(falhas) {}
    ~TConfirmacoes() { Conclui(); }
    TConfirmacoes(const TConfirmacoes&) = delete;
    TConfirmacoes& operator=(const TConfirmacoes&) = delete;

    // Starts the confirmations of a group, once those of the group before are in.
    void Envia(const QString& emitente, const QList<TConfirmacao>& grupo) {
        Conclui();
        if (grupo.isEmpty())
            return;
        if (!FEnvio)
            FEnvio.emplace();
        FEnvio->Inicia([this, emitente, grupo] {
            for (const TConfirmacao& c : grupo) {
                TResultado& r = FResultados.emplace_back();
                r.IdNuvem = c.IdNuvem;
                QElapsedTimer relogio;
                relogio.start();
                try {
                    TAtualizaCodpedido confirmacao;
                    confirmacao.CnpjcpfEmitente = emitente;
                    confirmacao.IdNuvem = c.IdNuvem;
                    confirmacao.CodPedido = c.Numero;
                    ApiAtualizaCodPedido(FHttp, confirmacao, r.Retorno, 1);
                } catch (const EInterrompido&) {
                    r.Interrompida = true;
                } catch (const std::exception& e) {
                    r.Erro = MensagemDe(e);
                }
                r.Ms = relogio.nsecsElapsed() / 1e6;
            }
        });
    }

    // The mean time of the confirmations that are in, in milliseconds; -1 before the first.
    double MediaMs() const { return FConcluidas ? FTotalMs / FConcluidas : -1; }
    // How many confirmations of the pass the service did not take.
    int Recusadas() const { return FRecusadas; }

    // Waits for the confirmations that are out and records their outcomes; the last one's
    // answer is then the pass's last answer from the service.
    void Conclui() noexcept {
        if (!FEnvio || !FEnvio->Pendente())
            return;
        FEnvio->Descarta();
        std::vector<TResultado> resultados = std::exchange(FResultados, {});
        for (TResultado& r : resultados) {
            try {
                julga(r);
            } catch (...) {
                // Out of memory on the way: the confirmation itself is over either way.
            }
            FTotalMs += r.Ms;
            ++FConcluidas;
            FUltima = std::move(r.Retorno);
        }
    }

private:
    struct TResultado {
        int IdNuvem = 0;
        std::unique_ptr<TRetorno> Retorno; // the last answer that came
        std::optional<QString> Erro;       // what the call raised
        bool Interrompida = false;         // given up as the program ends: no failure
        double Ms = 0;
    };

    // A confirmation the service did not take goes to the pass's failures, under the status
    // it answered (or, when no answer came, the transport's error).
    void julga(const TResultado& r) {
        const int status = r.Retorno ? r.Retorno->StatusCode : 0;
        if (r.Interrompida || (!r.Erro && status == 200))
            return;
        ++FRecusadas;
        const QString corpo = r.Retorno ? r.Retorno->Mensagem : QString();
        const QString endpoint = QStringLiteral("/atualizacodpedido ");
        if (r.Erro) {
            const QString causa = *r.Erro + QStringLiteral(" - ") + corpo;
            FFalhas.Adiciona(r.IdNuvem, QStringLiteral("ImportaPedidos"),
                             endpoint + (status >= 500 ? QStringLiteral("HTTP %1").arg(status)
                                                       : primeiraLinha(*r.Erro)),
                             causa, QStringLiteral("Confirmação dos pedidos %1 falhou: "), causa);
        } else {
            FFalhas.Adiciona(r.IdNuvem, QStringLiteral("AtualizaCodpedido"),
                             endpoint + QStringLiteral("HTTP %1").arg(status), corpo,
                             QStringLiteral("Confirmação dos pedidos %1 recusada: "), corpo);
        }
    }

    const TClienteHttp& FHttp;
    std::unique_ptr<TRetorno>& FUltima;
    TFalhasDaPassagem& FFalhas;
    int FRecusadas = 0;
    std::vector<TResultado> FResultados; // the thread's while a group is out
    double FTotalMs = 0;
    int FConcluidas = 0;
    std::optional<TEnvioEmSegundoPlano> FEnvio;
};

// What the pass finds out about an order before its group goes to the database: stored
// already by the pass's look-up (its number), or its client; raises EErro with the reason
// when the order cannot be stored.
void preparaPedido(TDM1& dm, TPedidoDoGrupo& p, const TPedidosLocais& locais,
                   TClientesDaPassagem& clientes, const TClienteHttp& http) {
    const TPedido& pedido = *p.Pedido;
    // An id the service cannot be told back would have the order stored on every pass.
    if (pedido.IdNuvem <= 0)
        throw EErro(QStringLiteral("idnuvem ausente ou inválido (%1)").arg(pedido.IdNuvem));
    p.Numero = numeroJaGravado(locais.value(pedido.IdNuvem), pedido);
    if (p.Numero == 0)
        p.Cliente = clienteDoPedido(dm, pedido, http, clientes);
}

// What a pass that ended normally did: the orders it stored, and those left waiting with an
// error. Orders found stored already (confirmed again) are not counted: they are no news.
struct TResumoPassagem {
    int Gravados = 0;
    int ComErro = 0;
};

// The window after a pass that ended normally. The notice tells of orders that came in: an
// order that only failed again, or was only confirmed again, is no news.
void encerraPassagem(IVisaoImportador& visao, const TConfiguracaoPassagem& config,
                     const TResumoPassagem& resumo, int confirmacoesRecusadas) {
    AplicaModo(visao, config.Automatico);
    visao.DefineStatus(StatusDoModo(config.Automatico, resumo.ComErro));
    if (resumo.Gravados > 0)
        visao.MostraAviso();
    else if (!config.Automatico && resumo.ComErro == 0)
        visao.DefineStatus(QStringLiteral("Nenhum Novo Pedido"));
    visao.PassagemResumida(resumo.Gravados, confirmacoesRecusadas);
}

} // namespace

int GetCodCliente(TDM1& modulo, const TCliente& cliente, const TClienteHttp& http) {
    TDM1& dm = moduloConectado(modulo);
    TDataset& tab = dm.TabCliente;

    // Codes start at 1: a code of 0 or below can name no client worth returning.
    int codigo = 0;
    if (cliente.Codcliente > 0) {
        codigo = procuraCliente(tab, QStringLiteral("codcliente = :codcliente"),
                                {{QStringLiteral("codcliente"), cliente.Codcliente}});
        if (codigo > 0) {
            tab.Close();
            return codigo;
        }
    }
    // A blank document would match every client without one: it identifies nobody.
    if (!cliente.Cnpjcpf.trimmed().isEmpty())
        codigo = procuraCliente(tab, QStringLiteral("cnpjcpf = :cnpjcpf"),
                                {{QStringLiteral("cnpjcpf"), cliente.Cnpjcpf}});
    else if (!tab.Active())
        procuraCliente(tab, QStringLiteral("codcliente = :codcliente"),
                       {{QStringLiteral("codcliente"), 0}});

    const QString funcao = QStringLiteral("GetCodCliente : ") + cliente.AsJson();
    bool reportado = false;
    if (codigo <= 0) {
        bool recebido = true;
        try {
            tab.Insert();
            codigo = tab.FieldByName(QStringLiteral("codcliente")).toInt();
            PreencheCampos(tab, cliente);
            tab.SetCampo(QStringLiteral("codcliente"), codigo);
            // Without a document only the code the service holds finds this client again. So
            // the service learns it before the row is committed, and without its answer no row
            // is made: the order waits for the next pass instead of leaving a row that no
            // later order could find (a run killed between the two leaves none either).
            if (cliente.ID > 0 && cliente.Cnpjcpf.trimmed().isEmpty()) {
                reportado = true;
                recebido = reportaCliente(cliente, codigo, cnpjEmitente(dm), http, funcao);
            }
            if (recebido)
                tab.ApplyUpdates();
        } catch (const EErro& e) {
            tab.Close();
            registraFalhaDoPedido(funcao, e.Mensagem());
            throw;
        }
        if (!recebido) {
            tab.Close();
            throw EErro(QStringLiteral("o serviço não recebeu o código do novo cliente (sem "
                                       "documento)"));
        }
    }
    tab.Close();
    if (!reportado)
        reportaCliente(cliente, codigo, cnpjEmitente(dm), http, funcao);
    return codigo;
}

void ImportaPedidos(TDM1& dm, IVisaoImportador& visao) {
    ImportaPedidos(dm, visao, TClienteHttp::DaConfiguracao(TConfiguracaoIni::Le()));
}

void ImportaPedidos(TDM1& dm, IVisaoImportador& visao, const TClienteHttp& http) {
    bool livre = false;
    try {
        livre = TravaPassagem(dm.ZConnection1);
    } catch (const EErro& e) {
        registraErro(QStringLiteral("ImportaPedidos"), e.Mensagem());
        throw EErro(QString());
    }
    if (!livre) {
        // Not an error: the other importer stores these orders. The cycle goes on, so this
        // one takes over when the other stops.
        AplicaModo(visao, ImportacaoAutomatica(dm));
        visao.DefineStatus(MensagemOutraImportacao);
        return;
    }
    struct TLiberaPassagem {
        TConexao& Conexao;
        ~TLiberaPassagem() { LiberaPassagem(Conexao); }
    } libera{dm.ZConnection1};
    ImportaPedidosSemTrava(dm, visao, http);
}

void ImportaPedidosSemTrava(TDM1& modulo, IVisaoImportador& visao, const TClienteHttp& http) {
    std::unique_ptr<TRetorno> ultima;
    // The waits that are safe to drop end as soon as the program is ending: the list (nothing
    // was taken yet) and the confirmations (confirming again is harmless, and the next run
    // does it). A client's report is not one of them.
    TClienteHttp interrompivel = http;
    interrompivel.DefineInterrupcao([&visao] { return visao.DeveParar(); });
    TFalhasDaPassagem falhas; // reported as the pass ends, whichever way it ends
    TConfirmacoes confirmacoes(interrompivel, ultima, falhas);
    TConfiguracaoPassagem config;
    TResumoPassagem resumo;
    try {
        TDM1& dm = moduloConectado(modulo);
        const QString emitente = cnpjEmitente(dm);
        config = leConfiguracao(dm);

        TAttRequest requisicao;
        requisicao.CnpjcpfEmitente = emitente;
        std::unique_ptr<TListaPedido> lista;
        std::vector<TItemIlegivel> ilegiveis;
        ApiGetPedidos(interrompivel, requisicao, ultima, lista, ilegiveis, 1);
        if (ultima->StatusCode != 200) {
            registraErro(QStringLiteral("ImportaPedidos"), ultima->Mensagem);
            throw EErro(QStringLiteral("Erro ao Receber os Pedidos") + ultima->Mensagem);
        }
        // An order that cannot be read waits at the service, unconfirmed, as a refused one does.
        for (const TItemIlegivel& item : ilegiveis)
            registraFalhaDoPedido(QStringLiteral("ImportaPedidos"), descreveIlegivel(item));
        resumo.ComErro = int(ilegiveis.size());

        std::optional<TLotesDaPassagem> lotes;
        if (!lista->Items.isEmpty())
            lotes.emplace(dm);

        QList<int> ids;
        QList<int> codigosClientes;
        for (const TPedido* pedido : lista->Items) {
            if (pedido->IdNuvem > 0)
                ids << pedido->IdNuvem;
            const int codigo =
                pedido->Cliente() ? pedido->Cliente()->Codcliente : pedido->Codcliente;
            if (codigo > 0)
                codigosClientes << codigo;
        }
        TPedidosLocais locais = pedidosLocais(dm, ids);
        TClientesDaPassagem clientes;
        clientes.Existentes = clientesExistentes(dm, codigosClientes);
        QList<TPedidoDoGrupo> grupo;
        // Writes the orders of the group, then logs its failures and confirms the others.
        auto fechaGrupo = [&] {
            QList<TPedidoDoGrupo> escritos = std::exchange(grupo, {});
            gravaGrupo(dm, escritos, config);
            // The group before was being confirmed meanwhile: its outcomes come first.
            confirmacoes.Conclui();
            QList<TConfirmacoes::TConfirmacao> confirmar;
            for (const TPedidoDoGrupo& p : std::as_const(escritos)) {
                if (!p.Erro.isEmpty()) {
                    const QString texto =
                        rotulo(*p.Pedido) + QStringLiteral(" não importado: ") + p.Erro;
                    // Without a usable idnuvem the order has nothing to be known by but its
                    // text.
                    if (p.Pedido->IdNuvem <= 0)
                        registraFalhaDoPedido(QStringLiteral("ImportaPedidos"), texto);
                    else
                        falhas.Adiciona(p.Pedido->IdNuvem, QStringLiteral("ImportaPedidos"),
                                        motivoDoBanco(p.Erro), texto,
                                        QStringLiteral("Pedidos %1 não importados: "), p.Erro);
                    ++resumo.ComErro;
                    continue;
                }
                if (p.Escrito)
                    ++resumo.Gravados;
                // The same order listed again later is stored once.
                if (p.Escrito)
                    locais[p.Pedido->IdNuvem].append(comoGravado(*p.Pedido, p.Numero));
                confirmar << TConfirmacoes::TConfirmacao{p.Pedido->IdNuvem, p.Numero};
            }
            confirmacoes.Envia(emitente, confirmar);
        };
        // What comes before a client that may need the service is over first, so the service
        // hears the calls in the order of the orders, one at a time.
        clientes.AntesDoServico = [&] {
            fechaGrupo();
            confirmacoes.Conclui();
        };
        int tamanho = 1;
        for (const TPedido* pedido : lista->Items) {
            if (visao.DeveParar())
                break;
            visao.DefineStatus(QStringLiteral("Importando Pedido Nº") +
                               QString::number(pedido->IdNuvem));
            visao.PedidoEmAndamento(pedido->IdNuvem);
            TPedidoDoGrupo p;
            p.Pedido = pedido;
            try {
                preparaPedido(dm, p, locais, clientes, http);
            } catch (const EErro& e) {
                // A connection that no longer answers fails every order alike: the pass
                // ends. Anything else belongs to this order, which waits for the next pass
                // unconfirmed while the others go in.
                if (!ConexaoViva(dm.ZConnection1))
                    throw;
                p.Numero = 0;
                p.Erro = e.Mensagem();
            }
            grupo << p;
            if (grupo.size() >= tamanho) {
                fechaGrupo();
                tamanho = tamanhoDoGrupo(tamanho, confirmacoes.MediaMs());
            }
        }
        fechaGrupo();
        confirmacoes.Conclui();
        falhas.Relata();
    } catch (const EInterrompido&) {
        // The program is ending: what was stored is kept, nothing failed.
        confirmacoes.Conclui();
        falhas.Relata();
        return;
    } catch (const std::exception& e) {
        confirmacoes.Conclui();
        falhas.Relata();
        registraErro(QStringLiteral("ImportaPedidos"), MensagemDe(e));
        throw EErro(ultima ? ultima->Mensagem : QString());
    }
    encerraPassagem(visao, config, resumo, confirmacoes.Recusadas());
}

void EsqueceFalhasRegistradas() {
    jaRelatados.Esquece();
}

} // namespace importador
