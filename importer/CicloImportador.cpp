#include "importer/CicloImportador.h"

#include "dto/Erro.h"
#include "importer/ConexaoImportador.h"
#include "importer/ModoImportacao.h"
#include "importer/uFuncoesImportador.h"
#include "shared/uFuncoesUteis.h"

#include <QRandomGenerator>
#include <QTimer>

namespace importador {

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

    // Children: they move with the cycle to its thread.
    tmImportaPedidos = new QTimer(this);
    tmImportaPedidos->setObjectName(QStringLiteral("tmImportaPedidos"));
    tmImportaPedidos->setInterval(EsperaNormalMs);
    connect(tmImportaPedidos, &QTimer::timeout, this, &TCicloImportador::aoTimer);
    FProxima = new QTimer(this);
    FProxima->setSingleShot(true);
    connect(FProxima, &QTimer::timeout, this, &TCicloImportador::proximoPassoSemJanela);
    // A stop request may come from a signal handler, which can only set a flag: it is looked
    // at often enough that the cycle ends within a tenth of a second of it, between passes.
    FVigia = new QTimer(this);
    FVigia->setInterval(100);
    connect(FVigia, &QTimer::timeout, this, &TCicloImportador::vigia);
}

void TCicloImportador::Conecta() {
    if (!FVigia->isActive())
        FVigia->start();
    // A connection asked for before the stop (a show queued just before "Sair") is not made.
    if (FEncerrado || FParar.load()) {
        vigia();
        return;
    }
    // Without a window the cycle connects before each pass that finds no connection.
    if (FSemJanela) {
        proximoPassoSemJanela();
        return;
    }
    conecta();
}

void TCicloImportador::conecta() {
    FOcupado.store(true);
    FConectado = Conexao(FModulos, *this) && FModulos.DM;
    // With a window the timer and the button follow the settings' mode.
    if (FConectado && !FSemJanela)
        IniciaModo(*FModulos.DM, *this);
    FOcupado.store(false);
    Q_EMIT Conectado(FConectado);
}

void TCicloImportador::ImportaAgora() {
    if (FEncerrado || FParar.load())
        return;
    passagem();
}

void TCicloImportador::aoTimer() {
    ligaTimer(false);
    if (FEncerrado || FParar.load())
        return;
    passagem();
}

bool TCicloImportador::passagem() {
    FOcupado.store(true);
    FSoRecusas = false;
    Q_EMIT PassagemIniciada();
    bool falhou = false;
    QString erro;
    const int alertas = AlertasDestaLinha();
    try {
        // Without modules the start-up connection failed, and said so.
        if (!FModulos.DM)
            throw EErro(QStringLiteral("O módulo de dados não foi criado"));
        ImportaPedidos(*FModulos.DM, *this);
    } catch (const std::exception& e) {
        // One failure, one alert: the pass logged and alerted its error where it happened.
        falhou = true;
        erro = MensagemDe(e);
        if (!dynamic_cast<const EErroMostrado*>(&e))
            RelataFalhaSemAlerta(QStringLiteral("ImportaPedidos"), erro, alertas);
    }
    FOcupado.store(false);
    Q_EMIT PassagemTerminada(falhou, erro);
    vigia();
    return !falhou;
}

void TCicloImportador::proximoPassoSemJanela() {
    if (FEncerrado || FParar.load()) {
        vigia();
        return;
    }
    bool ok = false;
    if (!FConectado)
        conecta();
    if (FConectado && !FParar.load()) {
        ok = passagem();
        // The database may be what failed: the next attempt connects again.
        if (!ok)
            FConectado = false;
    }
    if (FParar.load()) {
        vigia();
        return;
    }
    // A pass that only confirmed again orders the service keeps refusing made no progress:
    // asking again every 6 s would only load the service, so it waits as after a failure.
    FFalhas = ok && !FSoRecusas ? 0 : FFalhas + 1;
    const int ms = EsperaAposPasso(FFalhas, Sorteio());
    Q_EMIT EsperaEscolhida(ms, FFalhas);
    FProxima->start(qMax(0, Espera(ms)));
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
    // Without a window the passes run on the cycle's own schedule, whatever the mode.
    if (!FSemJanela)
        ligaTimer(automatico && !FParar.load());
    Q_EMIT ModoDefinido(automatico);
}

void TCicloImportador::PedidoEmAndamento(int idnuvem) {
    Q_EMIT PedidoImportando(idnuvem);
}

void TCicloImportador::MostraAviso() {
    Q_EMIT PedidosChegaram();
}

void TCicloImportador::PassagemResumida(int gravados, int confirmacoesRecusadas) {
    FSoRecusas = gravados == 0 && confirmacoesRecusadas > 0;
}

} // namespace importador
