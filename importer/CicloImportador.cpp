#include "importer/CicloImportador.h"

#include "dto/Erro.h"
#include "importer/ConexaoImportador.h"
#include "importer/ModoImportacao.h"
#include "importer/ServicoWindows.h"
#include "importer/TravaImportacao.h"
#include "importer/uFuncoesImportador.h"
#include "shared/Relogio.h"
#include "shared/uFuncoesUteis.h"

#include <QRandomGenerator>
#include <QTimer>
#include <utility>

namespace importador {

namespace {
const QString StatusPausado = QStringLiteral("Importação pausada");

// An order waiting with an error is known by its idnuvem, or by its text when it has none.
QString chaveDoPedido(int idnuvem, const QString& erro) {
    return idnuvem > 0 ? QString::number(idnuvem) : QStringLiteral("?") + erro;
}
} // namespace

int EsperaAposPasso(int falhasSeguidas, double sorteio) {
    if (falhasSeguidas <= 0)
        return EsperaNormalMs;
    qint64 base = EsperaNormalMs;
    for (int i = 1; i < falhasSeguidas && base < EsperaMaximaMs; ++i)
        base *= 2;
    base = qMin<qint64>(base, EsperaMaximaMs);
    const double fracao = qBound(0.0, sorteio, 1.0);
    return int(base - qint64(fracao * double(base) / 5));
}

TCicloImportador::TCicloImportador(bool semJanela, QObject* parent)
    : QObject(parent), FSemJanela(semJanela) {
    Conexao = [](TModulosImportador& modulos, IVisaoImportador& visao) {
        return ConectarBanco(modulos, visao);
    };
    ImportaPedidos = [](TDM1& dm, IVisaoImportador& visao) {
        ::importador::ImportaPedidos(dm, visao);
    };
    Sorteio = [] { return QRandomGenerator::global()->generateDouble(); };
    Espera = [](int ms) { return ms; };
    ServicoWindowsAtivo = [] { return ServicoWindowsEmExecucao(); };

    // Children: they move with the cycle to its thread.
    tmImportaPedidos = new QTimer(this);
    tmImportaPedidos->setObjectName(QStringLiteral("tmImportaPedidos"));
    tmImportaPedidos->setInterval(EsperaNormalMs);
    connect(tmImportaPedidos, &QTimer::timeout, this, &TCicloImportador::aoTimer);
    FProxima = new QTimer(this);
    FProxima->setSingleShot(true);
    connect(FProxima, &QTimer::timeout, this, &TCicloImportador::tentativa);
    // A stop request may come from a signal handler, which can only set a flag: it is looked
    // at often enough that the cycle ends within a tenth of a second of it, between passes.
    FVigia = new QTimer(this);
    FVigia->setInterval(100);
    connect(FVigia, &QTimer::timeout, this, &TCicloImportador::vigia);
}

void TCicloImportador::Conecta() {
    // A failure that repeats on every attempt is reported once per run.
    RelataUmaVezPorLinha();
    if (!FVigia->isActive())
        FVigia->start();
    // A connection asked for before the stop (a show queued just before "Sair") is not made.
    if (FEncerrado || FParar.load()) {
        vigia();
        return;
    }
    // Without a window the cycle connects before each pass that finds no connection.
    if (FSemJanela) {
        tentativa();
        return;
    }
    FProxima->stop();
    conecta();
    Q_EMIT Conectado(FConectado);
    if (!FConectado && EsperaOBanco)
        depoisDaTentativa(false);
}

void TCicloImportador::conecta() {
    FOcupado.store(true);
    defineSituacao(comEstado(TEstadoImportador::Importando));
    FConectado = Conexao(FModulos, *this) && FModulos.DM;
    // With a window the timer and the button follow the settings' mode.
    if (FConectado && !FSemJanela)
        IniciaModo(*FModulos.DM, *this);
    FOcupado.store(false);
    // Connected, the importer is at rest until its next pass (in manual mode, until asked).
    defineSituacao(comEstado(FConectado ? estadoEmRepouso() : TEstadoImportador::SemConexao));
}

void TCicloImportador::ImportaAgora() {
    // Waiting after a failure: this is the next attempt, now.
    FProxima->stop();
    tentativa();
}

void TCicloImportador::Pausa(bool pausado) {
    if (FSemJanela || FPausado == pausado || FEncerrado)
        return;
    FPausado = pausado;
    if (!pausado) {
        tentativa();
        return;
    }
    ligaTimer(false);
    FProxima->stop();
    defineSituacao(comEstado(TEstadoImportador::Pausado));
    DefineStatus(StatusPausado);
}

void TCicloImportador::aoTimer() {
    ligaTimer(false);
    if (FEncerrado || FParar.load() || FPausado)
        return;
    depoisDaTentativa(passagem());
}

bool TCicloImportador::passagem() {
    FOcupado.store(true);
    FSoRecusas = false;
    FPeloServico = false;
    FComErro = 0;
    FFalharamNestaPassagem.clear();
    defineSituacao(comEstado(TEstadoImportador::Importando));
    Q_EMIT PassagemIniciada();
    bool falhou = false;
    QString erro;
    const int alertas = AlertasDestaLinha();
    try {
        // Without modules the start-up connection failed, and said so.
        if (!FModulos.DM)
            throw EErro(QStringLiteral("O módulo de dados não foi criado"));
        if (!FSemJanela && ServicoWindowsAtivo()) {
            // The Windows service imports on this PC: the window leaves the orders to it and
            // says so, its timer going on in the mode it was in.
            FPeloServico = true;
            DefineModo(FAutomatico);
            DefineStatus(MensagemServicoWindows);
        } else {
            ImportaPedidos(*FModulos.DM, *this);
        }
    } catch (const std::exception& e) {
        // One failure, one alert: the pass logged and alerted its error where it happened.
        falhou = true;
        erro = MensagemDe(e);
        if (!dynamic_cast<const EErroMostrado*>(&e))
            RelataFalhaSemAlerta(QStringLiteral("ImportaPedidos"), erro, alertas);
    }
    FOcupado.store(false);
    if (std::exchange(FPedidosComErroMudaram, false))
        Q_EMIT PedidosComErroMudaram(FPedidosComErro.values());
    Q_EMIT PassagemTerminada(falhou, erro);
    vigia();
    return !falhou;
}

void TCicloImportador::tentativa() {
    if (FEncerrado || FParar.load()) {
        vigia();
        return;
    }
    if (FConectado && FFalhas > 0 && !conexaoResponde())
        FConectado = false;
    if (!FConectado) {
        conecta();
        // With a window the attempt ends here, as a failed pass would: the window asked for
        // it, or waits for it.
        if (!FConectado && !FSemJanela)
            Q_EMIT PassagemTerminada(true, QString());
    }
    bool ok = false;
    if (FConectado && !FParar.load())
        ok = passagem();
    depoisDaTentativa(ok);
}

void TCicloImportador::depoisDaTentativa(bool ok) {
    if (FParar.load()) {
        vigia();
        return;
    }
    int ms = 0;
    if (FSemJanela) {
        // The database may be what failed: the next attempt connects again.
        if (!ok)
            FConectado = false;
        // A pass that only confirmed again orders the service keeps refusing made no
        // progress: asking again every 6 s would only load the service, so it waits as after
        // a failure.
        FFalhas = ok && !FSoRecusas ? 0 : FFalhas + 1;
        ms = EsperaAposPasso(FFalhas, Sorteio());
    } else {
        // With a window a pass that ended normally set the timer by the mode. A failure in
        // manual mode waits for the user; in automatic mode (or while the database is waited
        // for at log-on) the cycle tries again by itself, later each time.
        if (ok) {
            FFalhas = 0;
            situacaoAposTentativa(true, {});
            if (FPausado) {
                ligaTimer(false);
                DefineStatus(StatusPausado);
            }
            return;
        }
        ++FFalhas;
        if (FPausado || !(FConectado ? FAutomatico : EsperaOBanco || FAutomatico)) {
            situacaoAposTentativa(false, {});
            return;
        }
        ligaTimer(false);
        ms = EsperaAposPasso(FFalhas, Sorteio());
        const QDateTime proxima = Agora().addMSecs(ms);
        situacaoAposTentativa(false, proxima);
        DefineStatus(StatusDaEspera(FConectado, proxima));
    }
    Q_EMIT EsperaEscolhida(ms, FFalhas);
    FProxima->start(qMax(0, Espera(ms)));
}

bool TCicloImportador::conexaoResponde() {
    return FModulos.DM && FModulos.Conexao && ConexaoViva(FModulos.DM->ZConnection1) &&
           ConexaoViva(FModulos.Conexao->DBPostgres);
}

void TCicloImportador::situacaoAposTentativa(bool ok, const QDateTime& proxima) {
    TSituacaoImportador s =
        comEstado(ok || FPausado ? estadoEmRepouso() : TEstadoImportador::SemConexao, proxima);
    if (ok) {
        s.UltimaVerificacao = Agora();
        s.PedidosComErro = FComErro;
    }
    s.PeloServicoWindows = ok && FPeloServico;
    defineSituacao(s);
}

TEstadoImportador TCicloImportador::estadoEmRepouso() const {
    return FPausado       ? TEstadoImportador::Pausado
           : FComErro > 0 ? TEstadoImportador::ComErro
                          : TEstadoImportador::EmDia;
}

TSituacaoImportador TCicloImportador::comEstado(TEstadoImportador estado,
                                                const QDateTime& proxima) const {
    TSituacaoImportador s = FSituacao;
    s.Estado = estado;
    s.ProximaTentativa = proxima;
    s.PeloServicoWindows = false;
    return s;
}

void TCicloImportador::defineSituacao(const TSituacaoImportador& situacao) {
    if (situacao == FSituacao)
        return;
    FSituacao = situacao;
    Q_EMIT SituacaoMudou(situacao);
}

void TCicloImportador::vigia() {
    if (FEncerrado || !FParar.load() || FOcupado.load())
        return;
    FEncerrado = true;
    ligaTimer(false);
    FProxima->stop();
    FVigia->stop();
    Q_EMIT Encerrado();
}

void TCicloImportador::ligaTimer(bool ligado) {
    if (ligado)
        tmImportaPedidos->start();
    else
        tmImportaPedidos->stop();
    FTimerLigado.store(ligado);
}

void TCicloImportador::MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) {
    Q_EMIT EmitenteCarregado(razaoSocial, cnpjcpf);
}

void TCicloImportador::DefineStatus(const QString& texto) {
    Q_EMIT StatusDefinido(texto);
}

void TCicloImportador::DefineModo(bool automatico) {
    FAutomatico = automatico;
    // Without a window the passes run on the cycle's own schedule, whatever the mode.
    if (!FSemJanela)
        ligaTimer(automatico && !FParar.load() && !FPausado);
    Q_EMIT ModoDefinido(automatico);
}

void TCicloImportador::PedidoEmAndamento(int idnuvem) {
    Q_EMIT PedidoImportando(idnuvem);
}

void TCicloImportador::MostraAviso() {
    Q_EMIT PedidosChegaram();
}

void TCicloImportador::PedidoGravado(int numero, int idnuvem) {
    FSituacao.UltimoPedido = numero;
    FSituacao.UltimoPedidoEm = Agora();
    if (FPedidosComErro.remove(chaveDoPedido(idnuvem, QString())) > 0)
        FPedidosComErroMudaram = true;
}

void TCicloImportador::PedidoComErro(int idnuvem, const QString& cliente, const QString& erro) {
    const QString chave = chaveDoPedido(idnuvem, erro);
    TPedidoComErro& p = FPedidosComErro[chave];
    p.IdNuvem = qMax(0, idnuvem);
    if (!cliente.isEmpty())
        p.Cliente = cliente;
    p.Erro = erro;
    ++p.Tentativas;
    p.Ultima = Agora();
    FFalharamNestaPassagem.insert(chave);
    FPedidosComErroMudaram = true;
}

void TCicloImportador::atualizaPedidosComErro() {
    for (auto i = FPedidosComErro.begin(); i != FPedidosComErro.end();) {
        if (FFalharamNestaPassagem.contains(i.key())) {
            ++i;
        } else {
            i = FPedidosComErro.erase(i);
            FPedidosComErroMudaram = true;
        }
    }
}

void TCicloImportador::ListaPedidosImportados(int pagina) {
    bool haMais = false;
    QList<TPedidoImportado> pedidos;
    QString erro;
    try {
        if (!FModulos.DM)
            throw EErro(QStringLiteral("Sem conexão com o banco de dados"));
        pedidos = LePedidosImportados(FModulos.DM->ZConnection1, pagina, haMais);
    } catch (const std::exception& e) {
        erro = MensagemDe(e);
    }
    Q_EMIT PedidosImportadosListados(pagina, pedidos, haMais, erro);
}

void TCicloImportador::PassagemResumida(int gravados, int comErro, int confirmacoesRecusadas) {
    FComErro = comErro;
    atualizaPedidosComErro();
    FSoRecusas = gravados == 0 && confirmacoesRecusadas > 0;
}

} // namespace importador
