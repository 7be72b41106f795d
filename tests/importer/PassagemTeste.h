#pragma once

// What the tests of the import pass share: a folder and a database of the test's own (the
// demo business), a reference service of its own, and the pass run as the window runs it.
// A test class derives from it and calls preparaPassagem from initTestCase and limpaPassagem
// from init.

#include "dto/Erro.h"
#include "importer/ConexaoImportador.h"
#include "importer/UDM1.h"
#include "importer/uFuncoesImportador.h"
#include "shared/dbDMConexao.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/LogTeste.h"
#include "tests/importer/VisaoGravadora.h"
#include "tests/service/ServicoTeste.h"

#include <optional>
#include <QObject>
#include <QTemporaryDir>
#include <QtTest>
#include <utility>

class TTestePassagem : public QObject {
protected:
    explicit TTestePassagem(QString nomeBanco) : banco(std::move(nomeBanco)) {}

    QTemporaryDir pasta;
    const QString banco;
    TServicoTeste FServico;
    TApresentadorGravador apresentador;
    // The test's own data modules, as a worker holds its own.
    importador::TModulosImportador modulos;

    void preparaPassagem() {
        QVERIFY(pasta.isValid());
        QCOMPARE(PreparaProgramaTeste(pasta.path(), QStringLiteral("VareloImportadorAPI"), banco),
                 QString());
        const QString erro = FServico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        TVisaoGravadora visao;
        QVERIFY(importador::ConectarBanco(modulos, visao));
    }

    // The test's modules go before a program's cycle makes its own; limpaPassagem makes them
    // again for the next test.
    void soltaModulos() { modulos = {}; }

    // Each test starts with an empty queue, log and recorder, and only the demo's orders, and
    // as a new run of the program: no failed order reported yet.
    void limpaPassagem() {
        if (!modulos.DM) {
            TVisaoGravadora visao;
            QVERIFY(importador::ConectarBanco(modulos, visao));
        }
        FServico.Limpa();
        logteste::Limpa();
        apresentador.Limpa();
        importador::EsqueceFalhasRegistradas();
        QCOMPARE(ExecutaSqlTeste(banco, "delete from pedidovenda where codpedidovenda > 3"),
                 QString());
    }

    QVariant consulta(const QString& sql) { return ConsultaTeste(banco, sql); }

    // How many local orders carry this idnuvem.
    int pedidosDe(int idnuvem) {
        return consulta(QStringLiteral("select count(*) from pedidovenda where idnuvem = %1")
                            .arg(idnuvem))
            .toInt();
    }

    // Runs a pass; the text of the error it raised, if any.
    std::optional<QString> passa(TVisaoGravadora& visao) {
        try {
            importador::ImportaPedidos(*modulos.DM, visao, FServico.Cliente());
        } catch (const EErro& e) {
            return e.Mensagem();
        }
        return std::nullopt;
    }
};
