#pragma once

#include "shared/Conexao.h"
#include "shared/Dataset.h"

#include <memory>

// The connection module both programs share: a second connection, announced to the server
// as "VareloRetaguarda", and the start-up queries it opens. Nothing reads their rows; opening
// them checks at start-up that the back office's tables are in place.
class TDMConexao {
public:
    TDMConexao();

    TConexao DBPostgres;
    TDataset QFuncionarioLogado;
    TDataset QConfiguracao;
    TDataset QConfiguracaoNFCe;
    TDataset TabEmitente;
};

// Connects DBPostgres with the values of the main connection (its own user name "postgres")
// and opens the start-up queries once, as the check they are: nothing reads their rows, so
// they are closed and the connection is let go again. Errors are logged and shown here, never
// passed on.
void AtivarDB(TDMConexao& dm, const TConexao& principal, int codigoFuncionario);
