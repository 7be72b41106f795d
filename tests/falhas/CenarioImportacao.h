#pragma once

#include "tests/falhas/ExecucaoFalhas.h"

#include <QString>
#include <QStringList>

class TClusterProprio;
class TServicoTeste;

struct TOpcoesImportacao {
    quint64 Semente = 1;
    int Pedidos = 300;
    double Taxa = 0.2;  // chance of a fault per request to the service
    int Ondas = 6;      // the orders arrive in this many batches while the importer runs
    int MaxMortes = 30; // kills at most; then the passes run to their end
    int MaxExecucoes = 400;
    qint64 LimiteMs = 150000;     // no new pass after this time: the run always ends
    bool ReiniciaPostgres = true; // false: no restart, for a short run
    // The importer with its window, its cycle running by itself for a while in each execution
    // (PostgreSQL restarted under it), instead of one pass per execution.
    bool PelaJanela = false;
    QString Pasta; // arquivo.ini, the importer's log, the processes' output
    QString Banco = QStringLiteral("falhas_importador");
};

// Reiniciou: PostgreSQL was restarted while a pass ran.
struct TResultadoImportacao : TResultadoFalhas {
    int Pedidos = 0;
    int NaoEnfileirados = 0;     // never queued on the service: a set-up failure, not measured
    int Perdidos = 0;            // queued, never stored
    int Dobrados = 0;            // stored more than once
    int MeioGravados = 0;        // stored with other lines, instalments, payment, client or date
    int NaoConfirmados = 0;      // still waiting on the service
    int ConfirmacoesErradas = 0; // confirmed under another local number
    int ClientesDobrados = 0;    // a client's document on more than one row

    bool Ok() const;
    QString Linha() const;
};

// The import under faults: orders of varied shapes queued on the service in waves, the
// service failing at random, the importer (a separate process) killed at random moments and
// started again, PostgreSQL restarted once in the middle; then every order is checked against
// what was queued, in the database and on the service. The service must run on `cluster`.
// What the run could not set up (an order the service would not queue after a few tries) is
// told in Preparo and left out of the checks.
TResultadoImportacao RodaImportacao(TClusterProprio& cluster, const TServicoTeste& servico,
                                    const TOpcoesImportacao& opcoes);
