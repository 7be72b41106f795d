#pragma once

#include "tests/falhas/ExecucaoFalhas.h"

#include <QString>
#include <QStringList>

class TClusterProprio;
class TServicoTeste;

struct TOpcoesExportacao {
    quint64 Semente = 1;
    double Taxa = 0.2;   // chance of a fault per request to the service
    int Rodadas = 12;    // rounds of local changes, each followed by one run
    int MaxMortes = 12;  // kills at most
    int Clientes = 2000; // rows added to the demo data before the first run
    int Produtos = 500;
    qint64 LimiteMs = 120000; // no new round after this time: the run always ends
    QString Pasta;
    QString Banco = QStringLiteral("falhas_exportador");
};

// Reiniciou: PostgreSQL was restarted while a run read.
struct TResultadoExportacao : TResultadoFalhas {
    int Rodadas = 0;
    int RegistrosDiferentes = 0; // a row missing on the service, left over, or with other values
    int VersoesDiferentes = 0;   // a saved version other than the local change log's maximum

    bool Ok() const;
    QString Linha() const;
};

// The export under faults: rounds of inserts, updates and deletes in the back-office tables,
// each followed by a run of the exporter (a separate process) that may be killed at a random
// moment, the service failing at random, PostgreSQL restarted once while a run reads; then a
// last run without faults, and the service's records and versions are compared with the local
// rows and change logs. The service must run on `cluster`. What the run could not set up (a
// local change the database refused after a few tries) is told in Preparo.
TResultadoExportacao RodaExportacao(TClusterProprio& cluster, const TServicoTeste& servico,
                                    const TOpcoesExportacao& opcoes);
