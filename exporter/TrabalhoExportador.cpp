#include "exporter/TrabalhoExportador.h"

#include "exporter/ConexaoExportador.h"
#include "exporter/uFuncoesExportador.h"
#include "shared/uFuncoesUteis.h"

namespace exportador {

namespace {
// The least time between two progress updates of the same table.
constexpr int IntervaloProgressoMs = 40;
} // namespace

TTrabalhoExportador::TTrabalhoExportador(QObject* parent) : QObject(parent) {}

// The exporter goes before the modules it works on.
TTrabalhoExportador::~TTrabalhoExportador() {
    FExportador.reset();
}

void TTrabalhoExportador::Conecta() {
    // Made again at each connection: settings saved meanwhile (the service's address, the
    // picture folder) count from now on.
    FExportador = CriaExportador(FModulos, *this);
    if (FExportador)
        FExportador->LimpaProgresso();
    // Without a connection the window stays open, without emitter.
    const bool conectou = ConectarBanco(FModulos, *this, [this] {
        if (FExportador)
            FExportador->CarregaDadosEmitente();
    });
    Q_EMIT Conectado(conectou && FExportador && FExportador->Emitente);
}

void TTrabalhoExportador::Exporta() {
    executa(&TExportador::ExportaTabelas);
}

void TTrabalhoExportador::Apaga() {
    executa(&TExportador::ApagarTabelas);
}

void TTrabalhoExportador::executa(void (TExportador::*trabalho)()) {
    if (!FExportador) {
        Q_EMIT Terminado(true, MensagemSemEmitente);
        return;
    }
    bool falhou = false;
    QString erro;
    const int alertas = AlertasDestaLinha();
    try {
        ((*FExportador).*trabalho)();
    } catch (const std::exception& e) {
        falhou = true;
        erro = QString::fromUtf8(e.what());
        // One failure, one alert: most failures were logged and shown where they happened.
        RelataFalhaSemAlerta(trabalho == &TExportador::ExportaTabelas
                                 ? QStringLiteral("ExportaTabelas")
                                 : QStringLiteral("ApagarTabelas"),
                             erro, alertas);
    }
    Q_EMIT Terminado(falhou, erro);
}

void TTrabalhoExportador::MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) {
    Q_EMIT EmitenteCarregado(razaoSocial, cnpjcpf);
}

void TTrabalhoExportador::MostraProgresso(const QString& rotulo1, const QString& rotulo2,
                                          int posicao, int maximo, bool mostraRotulos) {
    // A new table, its last row, the labels shown, or enough time since the last update.
    const bool novo = mostraRotulos || rotulo1 != FRotulo1 || maximo != FMaximo;
    if (!novo && posicao != maximo && FUltimoProgresso.isValid() &&
        FUltimoProgresso.elapsed() < IntervaloProgressoMs)
        return;
    FRotulo1 = rotulo1;
    FMaximo = maximo;
    FUltimoProgresso.start();
    Q_EMIT Progresso(rotulo1, rotulo2, posicao, maximo, mostraRotulos);
}

} // namespace exportador
