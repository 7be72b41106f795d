// The table of exported tables against the demo database: the names that must match between
// each query and its list's items, and between an entry and the version it moves, also through
// a whole run and the reference service.
#include "dto/Erro.h"
#include "exporter/ApiExportador.h"
#include "exporter/IVisaoExportador.h"
#include "exporter/TabelasExportadas.h"
#include "exporter/uDM1.h"
#include "exporter/uFuncoesExportador.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/service/ServicoTeste.h"

#include <algorithm>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace exportador;

namespace {
QStringList ordenados(QStringList nomes) {
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// The scalar fields of an entry's list items, by JSON key in lower case.
QStringList camposDosItens(const TTabelaExportada& tabela) {
    QStringList campos;
    for (const TCampo& c : tabela.CriaLista()->Descritor().Campo(u"Items")->Filho().Campos)
        if (c.Escalar())
            campos << QString::fromLatin1(c.ChaveEscrita).toLower();
    return campos;
}

class TVisaoMuda : public IVisaoExportador {
public:
    void MostraEmitente(const QString&, const QString&) override {}
    void MostraProgresso(const QString&, const QString&, int, int, bool) override {}
};
} // namespace

class TstTabelasExportadas : public QObject {
    Q_OBJECT

    const QString FBanco = QStringLiteral("tst_tabelasexportadas_exportador");
    std::unique_ptr<TDM1> FDM;

    // An entry's query opened as a first run opens it: every row.
    TDataset& abre(const TTabelaExportada& tabela) {
        TDataset& q = FDM->Consulta(tabela);
        if (tabela.Alteracoes.Tabela) {
            AbreAlteracoes(q, -1);
        } else {
            q.Close();
            q.Open();
        }
        return q;
    }

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(CriaBancoTeste(FBanco, {QStringLiteral("demo.sql")}), QString());
        FDM = std::make_unique<TDM1>();
        ApontaParaTeste(FDM->ZConnection1, FBanco);
        FDM->ZConnection1.Connect();
    }
    void cleanupTestCase() { FDM.reset(); }

    void nomes_data() {
        QTest::addColumn<int>("indice");
        const auto tabelas = TabelasExportadas();
        for (std::size_t i = 0; i < tabelas.size(); ++i)
            QTest::newRow(tabelas[i].Nome) << int(i);
    }
    // Every column of the query fills a field of the list's items and every field is filled
    // by a column, but for the names the entry declares otherwise; and those it declares are
    // indeed without a partner.
    void nomes() {
        QFETCH(int, indice);
        const TTabelaExportada& tabela = TabelasExportadas()[indice];
        const QSqlRecord registro = abre(tabela).Registro();
        QStringList colunas;
        for (int i = 0; i < registro.count(); ++i)
            colunas << registro.fieldName(i).toLower();
        const QStringList campos = camposDosItens(tabela);

        QStringList colunasSemCampo;
        for (const QString& c : std::as_const(colunas))
            if (!campos.contains(c))
                colunasSemCampo << c;
        QStringList camposSemColuna;
        for (const QString& c : campos)
            if (!colunas.contains(c))
                camposSemColuna << c;
        // Both sides in one text, so that a failure names every name out of place.
        const auto texto = [](const QStringList& colunas, const QStringList& campos) {
            return QStringLiteral("colunas sem campo: %1; campos sem coluna: %2")
                .arg(ordenados(colunas).join(QLatin1Char(' ')),
                     ordenados(campos).join(QLatin1Char(' ')));
        };
        const TNomesSemPar declarados = NomesSemPar(tabela);
        QCOMPARE(texto(colunasSemCampo, camposSemColuna),
                 texto(declarados.Colunas, declarados.Campos));
    }

    // The export meets a column that fills no field: the table stops with an error that
    // names it and the column.
    void colunaSemCampo_data() { nomes_data(); }
    void colunaSemCampo() {
        QFETCH(int, indice);
        const TTabelaExportada& tabela = TabelasExportadas()[indice];
        QSqlRecord registro = abre(tabela).Registro();
        const TDescritor& itens = tabela.CriaLista()->Descritor().Campo(u"Items")->Filho();
        QVERIFY_THROWS_NO_EXCEPTION(CamposDasColunas(tabela, registro, itens));
        registro.append(QSqlField(QStringLiteral("coluna_nova"), QMetaType(QMetaType::Int)));
        try {
            CamposDasColunas(tabela, registro, itens);
            QFAIL("sem erro");
        } catch (const EErro& e) {
            QVERIFY2(e.Mensagem().contains(QLatin1String(tabela.Nome)), qPrintable(e.Mensagem()));
            QVERIFY2(e.Mensagem().contains(QStringLiteral("coluna_nova")),
                     qPrintable(e.Mensagem()));
        }
    }

    // Each table moves a version of its own: its QVersao column is the one of its query's
    // change log, and no two tables share a column, a TVersao field or an endpoint.
    void versoesEEnderecos() {
        QSet<QString> colunas, caminhos;
        QList<qint32 TVersao::*> camposVersao;
        const auto tabelas = TabelasExportadas();
        for (std::size_t i = 0; i < tabelas.size(); ++i) {
            const TTabelaExportada& t = tabelas[i];
            QVERIFY2(!caminhos.contains(QLatin1String(t.Caminho)), t.Nome);
            caminhos << QLatin1String(t.Caminho);
            // A version without a change log would move on nothing, and a change log without
            // a version would send the whole table on every run.
            QVERIFY2((t.ColunaVersao != nullptr) == (t.Alteracoes.Tabela != nullptr), t.Nome);
            QVERIFY2((t.CampoVersao != nullptr) == (t.ColunaVersao != nullptr), t.Nome);
            if (!t.ColunaVersao)
                continue;
            QVERIFY2(!colunas.contains(QLatin1String(t.ColunaVersao)), t.Nome);
            colunas << QLatin1String(t.ColunaVersao);
            QVERIFY2(!camposVersao.contains(t.CampoVersao), t.Nome);
            camposVersao << t.CampoVersao;

            // A change-log row of its own, at a number no other log holds, is the version
            // QVersao gives the table.
            const int marca = 900000 + int(i);
            const QString log = QLatin1String(t.Alteracoes.Log);
            QCOMPARE(ExecutaSqlTeste(FBanco, QStringLiteral("insert into %1 (id, codigo, "
                                                            "deletado) values (%2, -1, true)")
                                                 .arg(log)
                                                 .arg(marca)),
                     QString());
            FDM->QVersao.Close();
            FDM->QVersao.Open();
            const int lida = FDM->QVersao.FieldByName(QLatin1String(t.ColunaVersao)).toInt();
            QCOMPARE(
                ExecutaSqlTeste(FBanco,
                                QStringLiteral("delete from %1 where id = %2").arg(log).arg(marca)),
                QString());
            QVERIFY2(lida == marca, t.Nome);
        }
    }

    // A whole run saves back every version the service held: the emitter's and each entry's
    // raised to the last number of its change log, the others as they were. The service holds
    // a value of its own in each, below every local one (each demo change log has rows).
    void execucaoGuardaCadaVersao() {
        TServicoTeste servico;
        const QString erro = servico.Inicia();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const TApresentadorGravador alertas;
        TVisaoMuda visao;
        QTemporaryDir fotos;
        TExportador exportador(*FDM, visao, servico.Cliente(), fotos.path());
        exportador.CarregaDadosEmitente();
        const QString token = exportador.Emitente->Cnpjcpf;
        QVERIFY(!token.isEmpty());

        TVersao guardada;
        guardada.CnpjCpf_Emitente = token;
        int proprio = -2;
        for (const TCampo& c : guardada.Descritor().Campos)
            if (c.Tipo == TTipoCampo::Inteiro)
                c.Grava(guardada, proprio--);
        QCOMPARE(ApiSalvaVersao(servico.Cliente(), token, guardada)->StatusCode, 200);

        TVersao esperada;
        esperada.SetAsJsonUtf8(guardada.AsJsonUtf8());
        const auto ultima = [this](const char* log) {
            return ConsultaTeste(FBanco,
                                 QStringLiteral("select max(id) from ") + QLatin1String(log))
                .toInt();
        };
        esperada.Emitente = ultima(LogEmitente);
        QVERIFY(esperada.Emitente > 0);
        for (const TTabelaExportada& t : TabelasExportadas())
            if (t.CampoVersao) {
                esperada.*t.CampoVersao = ultima(t.Alteracoes.Log);
                QVERIFY2(esperada.*t.CampoVersao > 0, t.Nome);
            }

        exportador.ExportaTabelas();
        QCOMPARE(alertas.Textos(), QStringList());
        const QJsonObject salva =
            servico
                .AdminJson(QStringLiteral("/dev/versao?emitente=") + QUrl::toPercentEncoding(token))
                .object();
        // As text, so that a failure shows the members side by side.
        QCOMPARE(QJsonDocument(salva).toJson(QJsonDocument::Compact),
                 QJsonDocument::fromJson(esperada.AsJsonUtf8()).toJson(QJsonDocument::Compact));
    }
};

QTEST_GUILESS_MAIN(TstTabelasExportadas)
#include "tst_tabelasexportadas.moc"
