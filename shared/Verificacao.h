#pragma once

#include <cstdio>
#include <functional>
#include <QString>
#include <utility>

class TConexao;
class TDataset;
class TClienteHttp;
struct TConfiguracaoIni;

// The check command (--verifica): one line per step, "OK" with what was found or "FALHOU"
// with the reason, on the given stream, or handed to a function (the settings window's
// "Testar conexão"). A step raises EErro (or any exception) to fail.
class TVerificacao {
public:
    // Each step as it ends: its name, whether it passed, what it found or why it failed.
    using TAoPasso = std::function<void(const QString& nome, bool ok, const QString& texto)>;

    explicit TVerificacao(std::FILE* saida = stdout) : FSaida(saida) {}
    explicit TVerificacao(TAoPasso aoPasso) : FSaida(nullptr), FAoPasso(std::move(aoPasso)) {}

    // Runs one step; true when it passed.
    bool Passo(const QString& nome, const std::function<QString()>& passo);
    // 0 when every step passed, 1 otherwise: the program's exit status.
    int CodigoSaida() const { return FFalhas == 0 ? 0 : 1; }

    // The line --verifica prints for a step.
    static QString Linha(const QString& nome, bool ok, const QString& texto);

private:
    std::FILE* FSaida;
    TAoPasso FAoPasso;
    int FFalhas = 0;
};

// Steps both programs share.
namespace verificacao {

// Which arquivo.ini the program reads; fails when none exists in any of its places.
QString ArquivoIni();

// Connects `conexao` with the values of arquivo.ini as the program would; the server reached
// and its version.
QString Banco(TConexao& conexao, const TConfiguracaoIni& ini);

// One read-only call of the service; `resume` describes the body of a 200 answer (and throws
// when it cannot be read). Any other status, or a transport or certificate failure, fails.
QString Servico(const TClienteHttp& http, const QString& caminho, const QString& token,
                const QString& corpo, const std::function<QString(const QString&)>& resume);

// Reads the emitter's first row from `tabEmitente`; its CNPJ/CPF goes to `token`.
QString Emitente(TDataset& tabEmitente, QString& token);

// Reopens the settings query, fails when it has no row, and lets `resume` describe it.
QString Configuracoes(TDataset& qConfiguracao, const std::function<QString(TDataset&)>& resume);

// "sim" or "não", as the check prints a setting.
QString SimNao(bool valor);

// The reason a step fails when the database could not be reached.
extern const QString SemBanco;

// A step's outcome as the settings window shows it to the shop: the step's name, then what it
// found, or what went wrong and what to look at, in plain words ("Banco de dados: conectado,
// PostgreSQL 15.18; conexão criptografada (TLSv1.3)", "Serviço: não respondeu em 10 s: confira
// o endereço e a internet"). The check's own line stays the detail.
QString EmPalavrasDaLoja(const QString& nome, bool ok, const QString& texto);

} // namespace verificacao
