#pragma once

#include <functional>
#include <QString>

class TConexao;
class TDMConexao;
struct TConfiguracaoIni;

// What differs between the two programs in the start-up connection.
struct TPassosConexao {
    // The worker's main connection and connection module; null when they could not be made
    // (that was logged and shown already).
    TConexao* Principal = nullptr;
    TDMConexao* Modulo = nullptr;
    // Reopens the data module's emitter (and settings) queries and shows the emitter.
    std::function<void()> AbreConsultas;
    // Runs after the loading window is gone; its errors fail the connection too. Optional.
    std::function<void()> DepoisDeConectar;
};

extern const QString MensagemFalhaConexao;

// Gives `conexao` the server, port, database, user and password of arquivo.ini and connects
// it; raises EErro (a port that is no number included).
void ConectaComIni(TConexao& conexao, const TConfiguracaoIni& ini);

// The start-up connection step of both programs: shows the loading window, reads
// arquivo.ini, connects the main connection and the connection module, opens the start-up
// queries. On failure: one log entry, the connection alert, false.
bool ConectarBanco(const TPassosConexao& passos);
