/*
 * Sends the local database's exported tables to the service. A run takes a database-wide advisory
 * lock, loads the service's versions, sends the emitter and then each table's changed rows in
 * batches, and saves the raised versions last. Within a table the exporter's thread reads rows and
 * fills DTO records while the background sender posts the batch before; colhe waits for that batch
 * and turns a refusal into EErro. Versoes is the shared state: each table compares its local
 * version with it and raises it in memory only after all its batches were accepted, so a failed
 * run leaves the service's saved versions where they were.
 */
#include "exporter/uFuncoesExportador.h"

#include "dto/Dto.Configuracao.h"
#include "dto/Dto.Produto.h"
#include "dto/Erro.h"
#include "exporter/ApiExportador.h"
#include "exporter/cFuncoesImagens.h"
#include "exporter/IVisaoExportador.h"
#include "exporter/TabelasExportadas.h"
#include "exporter/uDM1.h"
#include "shared/EnvioEmSegundoPlano.h"
#include "shared/uFuncoesUteis.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <utility>
#include <vector>

namespace exportador {

namespace {
// Linear search by write key; null means the record has no such field, and Exporta then leaves it
// unfilled.
const TCampo* campoPorChave(const TDescritor& descritor, const char* chave) {
    for (const TCampo& c : descritor.Campos)
        if (c.ChaveEscrita == chave)
            return &c;
    return nullptr;
}

const QString Vazio;

// Monotonic nanoseconds; only differences between two readings mean anything.
qint64 relogio() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The calling thread's CPU time; 0 where the system cannot tell (all then counts as waiting).
qint64 relogioDaThread() {
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec t{};
    // A failed call also gives 0, so that stretch counts as service time rather than sending work.
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
    return 0;
}

// Adds the time until the end of its scope to *destino; without a destination it reads no
// clock at all.
class TMedida {
public:
    explicit TMedida(qint64* destino) : FDestino(destino), FInicio(destino ? relogio() : 0) {}
    ~TMedida() {
        if (FDestino)
            *FDestino += relogio() - FInicio;
    }
    // Not copyable, so one measurement is never added twice.
    TMedida(const TMedida&) = delete;
    TMedida& operator=(const TMedida&) = delete;

private:
    qint64* FDestino;
    qint64 FInicio;
};

// A local version below the service's (a back-office backup put back, for instance): the
// table is skipped, so its changes stay unsent until the service's data are wiped. The
// operator learns it from the log, once per table and run.
void registraVersaoAtras(const char* procedimento, const char* coluna, int local, int servico) {
    // Drops the "versao_" prefix to name the table, e.g. "versao_cliente" gives "cliente".
    const QString tabela = QLatin1String(coluna).mid(int(qstrlen("versao_")));
    GravaLogErro(Vazio, tabela, QLatin1String(procedimento),
                 QStringLiteral("Tabela %1: versão local %2 abaixo da versão %3 do serviço; as "
                                "alterações desta tabela não serão enviadas até que os dados da "
                                "nuvem sejam apagados (Apagar Dados)")
                     .arg(tabela)
                     .arg(local)
                     .arg(servico),
                 false);
}
// Two exporters on one database (two computers, two accounts) would interleave their runs,
// and one could save versions over tables the other has not sent. A session advisory lock,
// released with the session if the program dies, lets one run or wipe go at a time.
constexpr qint64 ChaveTravaExportacao = 0x566172656c6f4558; // "VareloEX"

const QString MensagemOutraExportacao =
    QStringLiteral("Outra exportação está em andamento neste banco de dados. Aguarde o término "
                   "dela e tente novamente.");

class TTravaExportacao {
public:
    // Throws EErro when the database cannot be asked.
    explicit TTravaExportacao(TConexao& conexao) : FConexao(conexao) {
        // pg_try_advisory_lock answers at once, false when another session holds the key, so a
        // second exporter is told to wait instead of blocking.
        QSqlQuery q = ExecutaSql(FConexao, QStringLiteral("select pg_try_advisory_lock(:chave)"),
                                 {{QStringLiteral("chave"), ChaveTravaExportacao}});
        // No row and a false value both count as not obtained; the destructor then releases
        // nothing.
        FObtida = ProximaLinha(q) && q.value(0).toBool();
    }
    ~TTravaExportacao() {
        if (!FObtida)
            return;
        try {
            // PostgreSQL session advisory locks stack, so each lock obtained needs exactly one
            // unlock, and only an obtained lock is released.
            ExecutaSql(FConexao, QStringLiteral("select pg_advisory_unlock(:chave)"),
                       {{QStringLiteral("chave"), ChaveTravaExportacao}});
        } catch (const EErro&) {
            // A lost session took its lock with it.
        }
    }
    TTravaExportacao(const TTravaExportacao&) = delete;
    TTravaExportacao& operator=(const TTravaExportacao&) = delete;
    bool Obtida() const { return FObtida; }

private:
    TConexao& FConexao;
    bool FObtida = false;
};
} // namespace

TExportador::TExportador(TDM1& dm, IVisaoExportador& visao, TClienteHttp http, QString pastaImagens)
    : FDM(dm), FVisao(visao), FHttp(std::move(http)), FPastaImagens(std::move(pastaImagens)),
      FEnvio(std::make_unique<TEnvioEmSegundoPlano>()) {
    // Adds a slash unless the folder is empty or already ends in either separator, e.g. "C:\fotos"
    // becomes "C:\fotos/", so AdicionaFoto can join the stored name directly; an empty folder
    // leaves names relative to the working directory.
    if (!FPastaImagens.isEmpty() && !FPastaImagens.endsWith(QLatin1Char('/')) &&
        !FPastaImagens.endsWith(QLatin1Char('\\')))
        FPastaImagens += QLatin1Char('/');
}

TExportador::~TExportador() = default;

QString TExportador::Token() const {
    // Empty until CarregaDadosEmitente has run.
    return Emitente ? Emitente->Cnpjcpf : QString();
}

int TExportador::VersaoLocal(const char* coluna) const {
    // Reads QVersao's current row; ExportaTabelas reopens it before any version is read.
    return FDM.QVersao.FieldByName(QLatin1String(coluna)).toInt();
}

void TExportador::CarregaDadosEmitente() {
    // Rereads the emitter row; the same TEmitente is kept across runs, and only scalar fields are
    // copied, each from the column named by its write key.
    FDM.TabEmitente.Refresh();
    if (!Emitente)
        Emitente = std::make_unique<TEmitente>();
    for (const TCampo& c : Emitente->Descritor().Campos)
        if (c.Escalar())
            c.Grava(*Emitente, FDM.TabEmitente.FieldByName(QLatin1String(c.ChaveEscrita)));
}

void TExportador::ExportaTabelas() {
    FDM.ZConnection1.ReconectaSePerdida();
    // Held until the function returns, also when a table's exception ends the run.
    const TTravaExportacao trava(FDM.ZConnection1);
    if (!trava.Obtida()) {
        // Another run holds the lock: logged, and the run returns without raising.
        GravaLogErro(Vazio, Vazio, QStringLiteral("ExportaTabelas"), MensagemOutraExportacao, true);
        return;
    }
    LimpaProgresso();
    // Closed first so each run reads the versions as they are now.
    FDM.QVersao.Close();
    FDM.QVersao.Open();
    // Must precede the emitter and the tables, which all compare against Versoes.
    CarregaVersoes();
    ExportaEmitente();
    for (const TTabelaExportada& tabela : TabelasExportadas())
        Exporta(tabela);
    // Reached only when no table raised, so a failed run never saves versions it did not send.
    ExportaVersoes();
    LimpaProgresso();
    IniciaProgresso(QStringLiteral("Exportação Finalizada"), 0);
}

void TExportador::ApagarTabelas() {
    const QString nome = QStringLiteral("ApagarTabelas");
    // Optional because building the lock may throw and is caught here, while the lock must outlive
    // the try block.
    std::optional<TTravaExportacao> trava;
    try {
        FDM.ZConnection1.ReconectaSePerdida();
        trava.emplace(FDM.ZConnection1);
    } catch (const std::exception& e) {
        GravaLogErro(Vazio, Vazio, nome, MensagemDe(e), false);
        return;
    }
    if (!trava->Obtida()) {
        GravaLogErro(Vazio, Vazio, nome, MensagemOutraExportacao, true);
        return;
    }
    LimpaProgresso();
    try {
        TRetornoPtr retorno;
        FEnvio->Executa([&] { retorno = ApiApagaTabelas(FHttp, Token()); });
        // Only status 200 counts; any other logs the service's message and then a general one.
        if (retorno->StatusCode == 200) {
            IniciaProgresso(QStringLiteral("Tabelas Apagadas"), 0);
            return;
        }
        GravaLogErro(Vazio, Vazio, nome, retorno->Mensagem, false);
        GravaLogErro(Vazio, Vazio, nome, QStringLiteral("Não foi possível Apagar as Tabelas"),
                     false);
    } catch (const std::exception& e) {
        GravaLogErro(Vazio, Vazio, nome, MensagemDe(e), false);
    }
}

void TExportador::IniciaProgresso(const QString& texto, int total) {
    FPosicao = 0;
    FMaximo = total;
    // e.g. ("Clientes", 40) shows "Exportando Clientes" over "0 de 40"; with 0, as for "Exportação
    // Finalizada", the bare text over nothing.
    FRotulo1 = total != 0 ? QStringLiteral("Exportando ") + texto : texto;
    FVisao.MostraProgresso(FRotulo1, total != 0 ? QStringLiteral("0 de %1").arg(total) : QString(),
                           0, total, true);
}

void TExportador::AvancaProgresso() {
    // A bar never goes past its maximum.
    if (FPosicao < FMaximo)
        ++FPosicao;
    // With a maximum of 0, as for a table read whole, the position stays 0 and each row shows "0
    // de 0".
    FVisao.MostraProgresso(FRotulo1, QStringLiteral("%1 de %2").arg(FPosicao).arg(FMaximo),
                           FPosicao, FMaximo, false);
}

void TExportador::LimpaProgresso() {
    FRotulo1.clear();
    FPosicao = 0;
    FMaximo = 0;
    FVisao.MostraProgresso(QString(), QString(), 0, 0, false);
}

void TExportador::CarregaVersoes() {
    std::unique_ptr<TVersao> versoes;
    TRetornoPtr retorno;
    // The result is only moved into Versoes after a 200, so a refused fetch raises and keeps the
    // previous object.
    FEnvio->Executa([&] { retorno = ApiVersaoTabelas(FHttp, Token(), versoes); });
    if (retorno->StatusCode != 200) {
        GravaLogErro(Vazio, Vazio, QStringLiteral("CarregaVersoes"), retorno->Mensagem, false);
        throw EErro(QStringLiteral("Não foi possível Receber Versões"));
    }
    Versoes = std::move(versoes);
}

void TExportador::ExportaVersoes() {
    const QString nome = QStringLiteral("ExportaVersoes");
    // A one-step bar with no text stands for the save.
    IniciaProgresso(QString(), 1);
    try {
        if (!Versoes)
            throw EErro(QStringLiteral("Versões não carregadas"));
        TRetornoPtr retorno;
        FEnvio->Executa([&] { retorno = ApiSalvaVersao(FHttp, Token(), *Versoes); });
        if (retorno->StatusCode != 200) {
            GravaLogErro(Vazio, Vazio, nome, retorno->Mensagem, true);
            throw EErro(retorno->Mensagem);
        }
        AvancaProgresso();
    } catch (const std::exception& e) {
        const QString mensagem = MensagemDe(e);
        GravaLogErro(Vazio, Vazio, nome, mensagem, true);
        throw EErro(mensagem);
    }
}

void TExportador::ExportaEmitente() {
    const int local = VersaoLocal(ColunaVersaoEmitente);
    if (!Versoes)
        throw EErro(QStringLiteral("Versões não carregadas"));
    // e.g. service 7, local 7: nothing changed, skipped; service 9, local 7: logged as behind and
    // skipped; service 5, local 7: sent, then Versoes->Emitente becomes 7.
    if (Versoes->Emitente >= local) {
        if (Versoes->Emitente > local)
            registraVersaoAtras("ExportaEmitente", ColunaVersaoEmitente, local, Versoes->Emitente);
        return;
    }
    CarregaDadosEmitente();
    const QString nome = QStringLiteral("ExportaEmitente");
    try {
        TRetornoPtr retorno;
        FEnvio->Executa([&] { retorno = ApiAtualizaEmitente(FHttp, *Emitente); });
        if (retorno->StatusCode != 200) {
            GravaLogErro(Vazio, Vazio, nome, retorno->Mensagem, true);
            throw EErro(retorno->Mensagem);
        }
        // In memory only; ExportaVersoes saves it at the end of the run.
        Versoes->Emitente = local;
    } catch (const std::exception& e) {
        // The emitter is tried again on the next run; the other tables go on.
        GravaLogErro(Vazio, Vazio, nome, MensagemDe(e), true);
    }
}

void TExportador::ExportaConfiguracao() {
    // Each wrapper runs Exporta on the entry TabelaExportada gives for its name.
    Exporta(TabelaExportada("ExportaConfiguracao"));
}
void TExportador::ExportaFormaPagamento() {
    Exporta(TabelaExportada("ExportaFormaPagamento"));
}
void TExportador::ExportaCliente() {
    Exporta(TabelaExportada("ExportaCliente"));
}
void TExportador::ExportaGrupo() {
    Exporta(TabelaExportada("ExportaGrupo"));
}
void TExportador::ExportaMarca() {
    Exporta(TabelaExportada("ExportaMarca"));
}
void TExportador::ExportaCodigoBarra() {
    Exporta(TabelaExportada("ExportaCodigoBarra"));
}
void TExportador::ExportaProduto() {
    Exporta(TabelaExportada("ExportaProduto"));
}
void TExportador::ExportaTabelaPreco() {
    Exporta(TabelaExportada("ExportaTabelaPreco"));
}
void TExportador::ExportaTabelaPrecoVendedor() {
    Exporta(TabelaExportada("ExportaTabelaPrecoVendedor"));
}
void TExportador::ExportaFuncionario() {
    Exporta(TabelaExportada("ExportaFuncionario"));
}
void TExportador::ExportaVendedor() {
    Exporta(TabelaExportada("ExportaVendedor"));
}
void TExportador::ExportaVinculoProdutoCfop() {
    Exporta(TabelaExportada("ExportaVinculoProdutoCfop"));
}
void TExportador::ExportaHistoricoPedido() {
    Exporta(TabelaExportada("ExportaHistoricoPedido"));
}

void TExportador::Trata(const TTabelaExportada& tabela, TObjetoDTO& registro,
                        const TDataset& linha) {
    switch (tabela.Tratamento) {
    case TTratamento::Nenhum:
        break;
    case TTratamento::ChaveDasImagens: {
        // Relies on entries with this Tratamento creating TConfiguracao records.
        const auto& configuracao = static_cast<const TConfiguracao&>(registro);
        FUsarMetodoImagemPasta = configuracao.Usarmetodoimagempasta;
        FExportarImagem = configuracao.Exportarimagemprodutoordix;
        break;
    }
    case TTratamento::FotoDoProduto:
        AdicionaFoto(registro, linha);
        break;
    }
}

void TExportador::AdicionaFoto(TObjetoDTO& registro, const TDataset& linha) {
    // The flags stay between runs; when the configuration table is skipped as up to date, the
    // values it last set still hold.
    if (!FUsarMetodoImagemPasta || !FExportarImagem)
        return;
    const QString imagem = linha.AsString(QStringLiteral("imagem"));
    if (imagem.trimmed().isEmpty())
        return;
    // The name as stored: only the emptiness test ignores blanks.
    const QString caminho = FPastaImagens + imagem;
    // A missing file or a directory leaves the product without Foto.
    if (!QFileInfo(caminho).isFile())
        return;
    // ImagemParaBase64 gives an empty string for an undecodable file, which is then what Foto
    // holds.
    static_cast<TProduto&>(registro).Foto = ImagemParaBase64(caminho);
}

void TExportador::Exporta(const TTabelaExportada& tabela) {
    const QString nome = QLatin1String(tabela.Nome);
    // Taken before any work, for RelataFalhaSemAlerta to compare with when the table fails.
    const int alertas = AlertasDestaLinha();
    // Tables without a version column keep 0 and send every row.
    int local = 0;
    if (tabela.ColunaVersao) {
        if (!Versoes)
            throw EErro(QStringLiteral("Versões não carregadas"));
        local = VersaoLocal(tabela.ColunaVersao);
        // The member pointer picks this table's field in TVersao; the comparison below matches the
        // emitter's.
        const int servico = Versoes.get()->*tabela.CampoVersao;
        if (servico >= local) {
            if (servico > local)
                registraVersaoAtras(tabela.Nome, tabela.ColunaVersao, local, servico);
            return;
        }
    }
    TTemposExportacao* const tempos = Tempos;
    // The answer to the batch in the sending thread's hands.
    std::shared_ptr<TRetornoPtr> resposta;
    // Waits for the batch out; a refusal stops the table before anything later is sent.
    auto colhe = [&] {
        // No batch out means nothing to wait for, so calling it twice is harmless.
        if (!FEnvio->Pendente())
            return;
        {
            const TMedida m(tempos ? &tempos->Espera : nullptr);
            FEnvio->Aguarda();
        }
        // Read only after Aguarda, once the sending call has written it.
        const TRetorno& retorno = **resposta;
        if (retorno.StatusCode != 200) {
            GravaLogErro(Vazio, Vazio, nome, retorno.Mensagem, true);
            throw EErro(retorno.Mensagem);
        }
    };
    try {
        // Without a configuration row the pictures stay off.
        if (tabela.Tratamento == TTratamento::ChaveDasImagens) {
            FUsarMetodoImagemPasta = false;
            FExportarImagem = false;
        }
        TDataset& consulta = FDM.Consulta(tabela);
        int total = 0;
        {
            const TMedida m(tempos ? &tempos->Consulta : nullptr);
            if (tabela.ColunaVersao) {
                // The rows changed since the service's version; total is 0 when none came back.
                AbreAlteracoes(consulta, Versoes.get()->*tabela.CampoVersao);
                total = TotalAlteracoes(consulta);
            } else {
                // A table without a version is read whole and total stays 0.
                consulta.Close();
                consulta.Open();
            }
        }
        if (tabela.Legenda)
            IniciaProgresso(QString::fromUtf8(tabela.Legenda), total);

        std::unique_ptr<TJsonDTO> modelo = tabela.CriaLista();
        // The list's "Items" field describes one record; mapa pairs the query's columns with its
        // fields.
        const TCampo* itens = modelo->Descritor().Campo(u"Items");
        const TDescritor& descritor = itens->Filho();
        const auto mapa = CamposDasColunas(tabela, consulta.Registro(), descritor);
        // The emitter and version fields are optional; a null one is not filled.
        const TCampo* emitente = campoPorChave(descritor, CampoEmitente);
        const TCampo* versao =
            tabela.ColunaVersao ? campoPorChave(descritor, CampoVersao) : nullptr;
        const QString token = Token();

        std::vector<std::unique_ptr<TObjetoDTO>> lote;
        // Hands the batch to the sending thread once the one before it was accepted, and goes
        // back to reading while the service answers.
        auto envia = [&] {
            std::shared_ptr<TJsonDTO> lista = tabela.CriaLista();
            itens->LeLista(*lista).Substitui(std::move(lote));
            // Clears the moved-from vector so the next rows start an empty batch.
            lote.clear();
            // Waiting first keeps at most one batch out and lets a refused batch stop the table
            // before this one goes.
            colhe();
            resposta = std::make_shared<TRetornoPtr>();
            // The list, token and answer slot are captured by value, so the call does not depend
            // on this loop's locals.
            FEnvio->Inicia([this, &tabela, lista, resposta, token, tempos] {
                const qint64 inicio = tempos ? relogio() : 0;
                const qint64 cpu = tempos ? relogioDaThread() : 0;
                *resposta = ApiAtualizaTabela(FHttp, token, tabela.Caminho, *lista);
                if (tempos) {
                    // The thread's CPU time is the sender's work and the rest of the wall time the
                    // service's, e.g. 120 ms wall with 20 ms CPU adds 20 to Envio and 100 to
                    // Servico.
                    const qint64 proprio = relogioDaThread() - cpu;
                    tempos->Envio += proprio;
                    tempos->Servico += relogio() - inicio - proprio;
                    ++tempos->Lotes;
                }
            });
        };
        int linha = 0;
        while (!consulta.Eof()) {
            ++linha;
            {
                const TMedida m(tempos ? &tempos->Registros : nullptr);
                std::unique_ptr<TObjetoDTO> registro = descritor.Cria();
                if (emitente)
                    emitente->Grava(*registro, token);
                for (const auto& [coluna, campo] : mapa)
                    campo->Grava(*registro, consulta.Valor(coluna));
                if (versao)
                    versao->Grava(*registro, local);
                Trata(tabela, *registro, consulta);
                lote.push_back(std::move(registro));
            }
            // e.g. total 1200 sends at rows 500, 1000 and 1200; without a version total is 0 and
            // never matches, so the last partial batch goes after the loop; LoteUnico gathers
            // everything into one list.
            if (!tabela.LoteUnico &&
                (static_cast<int>(lote.size()) >= TamanhoLote || linha == total))
                envia();
            if (tabela.Legenda)
                AvancaProgresso();
            const TMedida m(tempos ? &tempos->Leitura : nullptr);
            consulta.Next();
        }
        // The count and the rows come from one execution; a single list goes even when empty.
        if (!lote.empty() || tabela.LoteUnico)
            envia();
        // The last batch must be accepted before the version rises, in memory only, for
        // ExportaVersoes.
        colhe();
        if (tabela.ColunaVersao)
            Versoes.get()->*tabela.CampoVersao = local;
    } catch (const std::exception& e) {
        QString mensagem = MensagemDe(e);
        // A batch still out left before the failure: its refusal, had there been one, came
        // first and is what the table failed on.
        try {
            // A batch still out is waited for before raising, so the table's error leaves with no
            // send in flight.
            colhe();
        } catch (const std::exception& anterior) {
            mensagem = MensagemDe(anterior);
        }
        // A refused batch was logged and shown as it came back: one failure, one alert.
        RelataFalhaSemAlerta(nome, mensagem, alertas);
        // Raised again so ExportaTabelas stops before the versions are saved.
        throw EErro(mensagem);
    }
}

} // namespace exportador
