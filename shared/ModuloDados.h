#pragma once

#include "shared/dbDMConexao.h"
#include "shared/uFuncoesUteis.h"

#include <exception>
#include <memory>

// The data modules of one worker: the program's own (TDM) and the connection module. The
// worker holds them as a member and makes them on its thread at its first connection, so they
// are destroyed with it, on that thread too: a connection is used only on the thread that made
// it.
template <class TDM> struct TModulosDados {
    std::unique_ptr<TDM> DM;
    std::unique_ptr<TDMConexao> Conexao;

    // Makes the modules not made yet. A failure is logged and shown ("CriaDM") and leaves them
    // absent: the connection step that follows then fails on its own path.
    bool Cria() {
        try {
            if (!DM)
                DM = std::make_unique<TDM>();
            if (!Conexao)
                Conexao = std::make_unique<TDMConexao>();
            return true;
        } catch (const std::exception& e) {
            GravaLogErro(QString(), QString(), QStringLiteral("CriaDM"),
                         QString::fromUtf8(e.what()), true);
            return false;
        }
    }
};
