#pragma once

#include "shared/Remessa.h"

class TConexao;

namespace importador {

// Advisory lock keys of the importer, in the two-key form so that they never meet a one-key
// lock of another program. A pass holds (ClasseTravaPassagem, 0) on its connection for its
// whole length; an order being stored holds (ClasseTravaPedido, its idnuvem) until its
// transaction ends. Locks are kept per database, so they guard every computer alike.
constexpr int ClasseTravaPassagem = 0x56524C49;
constexpr int ClasseTravaPedido = 0x56524C50;

// Takes the pass lock; false when another session holds it. A connection the server has
// dropped (a restart, a broken link) is made again first. Raises EErro when the database
// cannot be reached.
bool TravaPassagem(TConexao& conexao);
// Gives the pass lock back. Never raises: a lost connection has released it already.
void LiberaPassagem(TConexao& conexao) noexcept;
// Adds to `remessa` the wait for the order's lock inside the open transaction; the lock ends
// with the transaction.
void TravaPedido(TRemessa& remessa, int idnuvem);
// True when the connection still answers.
bool ConexaoViva(TConexao& conexao) noexcept;

} // namespace importador
