#pragma once

#include "importer/IVisaoImportador.h"

#include <QList>
#include <QStringList>

// Stands in for the importer's main window: records what the work did to it.
struct TVisaoGravadora : importador::IVisaoImportador {
    QString Razao, Cnpj;
    int Chamadas = 0;
    QStringList Status;
    bool BotaoHabilitado = true;
    bool TimerLigado = false;
    int Avisos = 0;
    QList<int> EmAndamento; // the orders a pass said it was at

    void MostraEmitente(const QString& r, const QString& c) override {
        Razao = r;
        Cnpj = c;
        ++Chamadas;
    }
    void DefineStatus(const QString& texto) override { Status << texto; }
    void DefineModo(bool automatico) override {
        TimerLigado = automatico;
        BotaoHabilitado = !automatico;
    }
    void PedidoEmAndamento(int idnuvem) override { EmAndamento << idnuvem; }
    void MostraAviso() override { ++Avisos; }
};
