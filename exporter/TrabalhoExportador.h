#pragma once

#include "exporter/IVisaoExportador.h"
#include "exporter/uDM1.h"

#include <memory>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

namespace exportador {

class TExportador;

// The exporter's work for its window: the start-up connection, the export run and the wipe,
// on a thread of its own (TLinhaDeTrabalho). It owns its data modules: made on its thread at
// the first connection, destroyed with it, on that thread. The window only connects to its
// signals and sends it requests through queued connections, so it repaints, moves and answers
// while a batch waits for the service. One request at a time: they are handled one after
// another on the worker's thread.
class TTrabalhoExportador : public QObject, private IVisaoExportador {
    Q_OBJECT
public:
    explicit TTrabalhoExportador(QObject* parent = nullptr);
    ~TTrabalhoExportador() override;

public Q_SLOTS:
    // At the window's first show, and after the settings were saved: makes the data module and
    // the exporter on arquivo.ini's service and picture folder, empties the progress area,
    // connects and loads the emitter.
    void Conecta();
    // One export run; one wipe of the service's data.
    void Exporta();
    void Apaga();

Q_SIGNALS:
    void EmitenteCarregado(const QString& razaoSocial, const QString& cnpjcpf);
    // The progress area, as IVisaoExportador::MostraProgresso describes it.
    void Progresso(const QString& rotulo1, const QString& rotulo2, int posicao, int maximo,
                   bool mostraRotulos);
    // The connection is over: `conectou` when the emitter was loaded too (its CNPJ/CPF is the
    // token of every request).
    void Conectado(bool conectou);
    // A run or a wipe is over; `erro` is the text of a run that failed (`falhou`).
    void Terminado(bool falhou, const QString& erro);

private:
    void MostraEmitente(const QString& razaoSocial, const QString& cnpjcpf) override;
    void MostraProgresso(const QString& rotulo1, const QString& rotulo2, int posicao, int maximo,
                         bool mostraRotulos) override;
    void executa(void (TExportador::*trabalho)());

    TModulosExportador FModulos; // made on this worker's thread by the first connection
    std::unique_ptr<TExportador> FExportador;
    // The last progress passed on, so that a run of many rows sends the window a few updates a
    // second rather than one per row.
    QElapsedTimer FUltimoProgresso;
    QString FRotulo1;
    int FMaximo = -1;
};

} // namespace exportador
