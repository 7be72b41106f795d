#pragma once

#include <cstdio>
#include <functional>
#include <QString>

class TConexao;
class TDataset;
class TClienteHttp;
struct TConfiguracaoIni;

// The check command (--verifica): one line per step, "OK" with what was found or "FALHOU"
// with the reason, on the given stream. A step raises EErro (or any exception) to fail.
class TVerificacao {
public:
    explicit TVerificacao(std::FILE* saida = stdout) : FSaida(saida) {}

    // Runs one step; true when it passed.
    bool Passo(const QString& nome, const std::function<QString()>& passo);
    // 0 when every step passed, 1 otherwise: the program's exit status.
    int CodigoSaida() const { return FFalhas == 0 ? 0 : 1; }

private:
    std::FILE* FSaida;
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

} // namespace verificacao
