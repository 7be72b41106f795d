#include "importer/uFuncoesImportador.h"

#include "dto/Erro.h"
#include "importer/ApiImportador.h"
#include "importer/Confirmacoes.h"
#include "importer/FalhasDaPassagem.h"
#include "importer/IVisaoImportador.h"
#include "importer/ModoImportacao.h"
#include "importer/ModuloConectado.h"
#include "importer/PreencheCampos.h"
#include "importer/ResolucaoCliente.h"
#include "importer/TravaImportacao.h"
#include "importer/UDM1.h"
#include "shared/ArquivoIni.h"
#include "shared/ClienteHttp.h"
#include "shared/Remessa.h"

#include <optional>
#include <QDate>
#include <QHash>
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

// Who an order is for, as the list of orders waiting with an error names it.
QString clienteDoPedido(const TPedido& pedido) {
    if (pedido.Cliente() && !pedido.Cliente()->Razaosocialnome.isEmpty())
        return pedido.Cliente()->Razaosocialnome;
    return pedido.Codcliente > 0 ? QStringLiteral("cliente %1").arg(pedido.Codcliente) : QString();
}

// A line key so near the end of its sequence that moving past it would exhaust the sequence:
// the sequence was left below it, and the operator learns of it once per run.
void relataChaveAlta(const QList<QVariantList>& linhas) {
    if (linhas.isEmpty() || linhas.first().value(0).isNull())
        return;
    const QString chave = linhas.first().value(0).toString();
    RegistraFalhaDoPedido(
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
        p.Cliente = ClienteDoPedido(dm, pedido, http, clientes);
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
    visao.PassagemResumida(resumo.Gravados, resumo.ComErro, confirmacoesRecusadas);
}

} // namespace

void ImportaPedidos(TDM1& dm, IVisaoImportador& visao) {
    ImportaPedidos(dm, visao, TClienteHttp::DaConfiguracao(TConfiguracaoIni::Le()));
}

void ImportaPedidos(TDM1& dm, IVisaoImportador& visao, const TClienteHttp& http) {
    bool livre = false;
    try {
        livre = TravaPassagem(dm.ZConnection1);
    } catch (const EErro& e) {
        RegistraErro(QStringLiteral("ImportaPedidos"), e.Mensagem());
        throw EErroMostrado(QString());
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
        TDM1& dm = ModuloConectado(modulo);
        const QString emitente = CnpjEmitente(dm);
        config = leConfiguracao(dm);

        TAttRequest requisicao;
        requisicao.CnpjcpfEmitente = emitente;
        std::unique_ptr<TListaPedido> lista;
        std::vector<TItemIlegivel> ilegiveis;
        ApiGetPedidos(interrompivel, requisicao, ultima, lista, ilegiveis, 1);
        if (ultima->StatusCode != 200) {
            RegistraErro(QStringLiteral("ImportaPedidos"), ultima->Mensagem);
            throw EErroMostrado(QStringLiteral("Erro ao Receber os Pedidos") + ultima->Mensagem);
        }
        // An order that cannot be read waits at the service, unconfirmed, as a refused one does.
        for (const TItemIlegivel& item : ilegiveis) {
            RegistraFalhaDoPedido(QStringLiteral("ImportaPedidos"), descreveIlegivel(item));
            visao.PedidoComErro(item.Identificacao.toInt(), QString(), descreveIlegivel(item));
        }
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
                        RegistraFalhaDoPedido(QStringLiteral("ImportaPedidos"), texto);
                    else
                        falhas.Adiciona(p.Pedido->IdNuvem, QStringLiteral("ImportaPedidos"),
                                        MotivoDoBanco(p.Erro), texto,
                                        QStringLiteral("Pedidos %1 não importados: "), p.Erro);
                    ++resumo.ComErro;
                    visao.PedidoComErro(p.Pedido->IdNuvem, clienteDoPedido(*p.Pedido), p.Erro);
                    continue;
                }
                if (p.Escrito) {
                    ++resumo.Gravados;
                    visao.PedidoGravado(p.Numero, p.Pedido->IdNuvem);
                }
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
        // One failure, one log entry and one alert: a refused list was reported as it came.
        if (!dynamic_cast<const EErroMostrado*>(&e))
            RegistraErro(QStringLiteral("ImportaPedidos"), MensagemDe(e));
        throw EErroMostrado(ultima ? ultima->Mensagem : QString());
    }
    encerraPassagem(visao, config, resumo, confirmacoes.Recusadas());
}

} // namespace importador
