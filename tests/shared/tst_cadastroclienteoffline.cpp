// The offline client record's rules without the form, on the back-office schema: what makes a
// record complete, the duplicate document in both stored forms, the next card number, the
// record prepared for a caller, and a refused save that keeps what was typed.

#include "dto/Erro.h"
#include "shared/CadastroClienteOffline.h"
#include "shared/Conexao.h"
#include "shared/Documentos.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/shared/CadastroTeste.h"

#include <memory>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Name of the scratch database. initTestCase creates it, and every helper and direct query in
// these tests goes to it.
const QString Banco = QStringLiteral("tst_cadastroclienteoffline");
// A masked CPF that neither seed client holds. The "wrong check digit" row shows that changing its
// last digit to 1 makes it refused.
const QString CpfNovo = QStringLiteral("012.345.678-90");
using TResultado = TCadastroClienteOffline::TResultado;
} // namespace

// Registering the enum lets TResultado be used as a column type in addColumn and read back through
// QFETCH in documentoDuplicado.
Q_DECLARE_METATYPE(TCadastroClienteOffline::TResultado)

class TstCadastroClienteOffline : public QObject {
    Q_OBJECT

    std::unique_ptr<TConexao> FConexao;
    // Recreated by init before each test, so Alertas and Textos hold only the alerts raised during
    // the current test.
    std::unique_ptr<TApresentadorGravador> FApresentador;

    // Writes the three switches to the database. The record only sees them when LeConfiguracao
    // reads them, which abre does and preparaParaOChamador repeats.
    void configura(bool nascimento, bool telefone, bool ficha) {
        QCOMPARE(cadastroteste::Configura(Banco, nascimento, telefone, ficha), QString());
    }

    // init leaves exactly two clients, 900 and 901. A count of 3 therefore means one new record
    // was saved, and 2 means nothing was written.
    int contaClientes() {
        return ConsultaTeste(Banco, QStringLiteral("select count(*) from cliente")).toInt();
    }

    // Only the two city names inserted in initTestCase are looked up, so each call yields an
    // existing codcidade.
    int codCidade(const QString& nome) {
        return ConsultaTeste(
                   Banco,
                   QStringLiteral("select codcidade from cidade where nomecidade = '%1'").arg(nome))
            .toInt();
    }

    // The record of `codcliente` opened as the form's caller does, prepared as on show.
    std::unique_ptr<TCadastroClienteOffline>
    abre(int codcliente, bool inserir, const QString& nome = {}, const QString& cpf = {}) {
        // The steps follow the form's caller in order: filter by codcliente, open, enter insert or
        // edit, read settings, reopen the city list, and only then prepare the record with what
        // the caller gave.
        auto c = std::make_unique<TCadastroClienteOffline>(*FConexao);
        c->TabCliente.SetParametro(QStringLiteral("codcliente"), codcliente);
        c->TabCliente.Open();
        if (inserir)
            c->TabCliente.Insert();
        else
            c->TabCliente.Edit();
        // Settings are read before PreparaRegistro. codigoFicha shows that the card number a new
        // record gets depends on the card switch.
        c->LeConfiguracao();
        c->ReabreListaCidade();
        // Empty nome and cpf mean the caller gave nothing. preparaParaOChamador checks that an
        // existing record then keeps its stored name.
        c->PreparaRegistro(nome, cpf);
        return c;
    }

    // A new record that every rule accepts (birth date and phone included).
    std::unique_ptr<TCadastroClienteOffline> novoCompleto() {
        // Name and CPF arrive through PreparaRegistro, as a caller would give them, rather than
        // through SetCampo.
        auto c = abre(-1, true, QStringLiteral("Maria da Conceição"), CpfNovo);
        // Birth date and phone are filled so the record passes even with both switches on. The CEP
        // is the masked eight-digit form.
        const QList<QPair<const char*, QVariant>> campos{
            {"logradouro", QStringLiteral("Rua das Flores")},
            {"numero", QStringLiteral("100")},
            {"bairro", QStringLiteral("Centro")},
            {"telefone", QStringLiteral("1332221111")},
            {"cep", QStringLiteral("11010-000")},
            {"nascimento", QDate(1990, 5, 17)},
        };
        // Column names are kept as char* in the list and converted for SetCampo.
        for (const auto& [coluna, valor] : campos)
            c->TabCliente.SetCampo(QString::fromLatin1(coluna), valor);
        // Set through DefineCidade, the same path the form uses, rather than by writing codcidade
        // directly.
        c->DefineCidade(codCidade(QStringLiteral("Santos")));
        return c;
    }

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(CriaBancoTeste(Banco), QString());
        // Default settings rows, two cities, and a check constraint. The constraint makes the
        // database itself refuse a client named RECUSADO, so recusaDoBancoMantemOQueFoiDigitado
        // can trigger a refusal that no record rule catches.
        QCOMPARE(
            ExecutaSqlTeste(Banco, QStringLiteral("insert into configuracao default values;"
                                                  "insert into configuracao2 default values;"
                                                  "insert into cidade (nomecidade, uf) values"
                                                  " ('Santos', 'SP'), ('Salvador', 'BA');"
                                                  "alter table cliente add constraint tst_recusa"
                                                  " check (razaosocialnome <> 'RECUSADO')")),
            QString());
        // The connection is pointed at the test database before Connect, and one connection is
        // shared by every test.
        FConexao = std::make_unique<TConexao>(Banco);
        ApontaParaTeste(*FConexao, Banco);
        FConexao->Connect();
    }

    void cleanupTestCase() { FConexao.reset(); }

    void init() {
        // Each test starts from the two seed clients: 900 with a masked CPF and 901 with a bare
        // CNPJ. The defaults are birth date and phone required, card number off.
        QCOMPARE(cadastroteste::PoeClientesIniciais(Banco), QString());
        configura(true, true, false);
        FApresentador = std::make_unique<TApresentadorGravador>();
    }

    void cleanup() { FApresentador.reset(); }

    // One column changed on a record that every rule accepts.
    void completo_data() {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<bool>("obrigatorios"); // birth date and phone required
        QTest::addColumn<bool>("completo");

        // Baseline row: rewriting a value already present keeps the record complete.
        QTest::newRow("as filled") << "numero" << QVariant("100") << true << true;
        QTest::newRow("cnpj") << "cnpjcpf" << QVariant("11.444.777/0001-61") << true << true;
        QTest::newRow("bare cpf") << "cnpjcpf" << QVariant("01234567890") << true << true;
        QTest::newRow("no document") << "cnpjcpf" << QVariant(QString()) << true << false;
        QTest::newRow("wrong check digit")
            << "cnpjcpf" << QVariant("012.345.678-91") << true << false;
        // A name made only of spaces counts as blank, and so does a number of one space.
        QTest::newRow("blank name") << "razaosocialnome" << QVariant("   ") << true << false;
        QTest::newRow("no street") << "logradouro" << QVariant(QString()) << true << false;
        QTest::newRow("blank number") << "numero" << QVariant(" ") << true << false;
        QTest::newRow("no district") << "bairro" << QVariant(QString()) << true << false;
        QTest::newRow("no city") << "codcidade" << QVariant() << true << false;
        // Taken together, the CEP rows show that eight digits pass masked or bare, while seven or
        // nine digits fail.
        QTest::newRow("cep bare") << "cep" << QVariant("11010000") << true << true;
        QTest::newRow("cep of 7 digits") << "cep" << QVariant("11010-00") << true << false;
        QTest::newRow("cep of 9 digits") << "cep" << QVariant("110100001") << true << false;
        QTest::newRow("no birth date, required") << "nascimento" << QVariant() << true << false;
        QTest::newRow("no birth date, optional") << "nascimento" << QVariant() << false << true;
        QTest::newRow("no phone, required") << "telefone" << QVariant(QString()) << true << false;
        QTest::newRow("no phone, optional") << "telefone" << QVariant(QString()) << false << true;
    }

    void completo() {
        QFETCH(QString, coluna);
        QFETCH(QVariant, valor);
        QFETCH(bool, obrigatorios);
        QFETCH(bool, completo);
        // One row value drives both switches, and card numbers stay off.
        configura(obrigatorios, obrigatorios, false);
        auto c = novoCompleto();
        c->TabCliente.SetCampo(coluna, valor);
        // Completo and Confirma must agree. Confirma gets the document text the record already
        // holds, as the form would pass it.
        QCOMPARE(c->Completo(), completo);
        QCOMPARE(c->Confirma(c->TabCliente.AsString(QStringLiteral("cnpjcpf"))),
                 completo ? TResultado::Gravado : TResultado::Incompleto);
        // An incomplete record leaves the table at the two seed clients.
        QCOMPARE(contaClientes(), completo ? 3 : 2);
        // Incompleteness is reported through the result alone, never as an alert.
        QVERIFY(FApresentador->Alertas.isEmpty());
    }

    // The document field's text against the stored clients (900 holds a CPF masked, 901 a CNPJ
    // as bare digits); the record itself may hold its own document.
    void documentoDuplicado_data() {
        QTest::addColumn<int>("codcliente"); // -1: a new record
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<TResultado>("resultado");

        // Each stored form, masked or bare, is matched by either typed form. The check therefore
        // does not depend on how a document was stored.
        QTest::newRow("cpf stored masked, typed bare")
            << -1 << "52998224725" << TResultado::DocumentoJaCadastrado;
        QTest::newRow("cpf stored masked, typed masked")
            << -1 << "529.982.247-25" << TResultado::DocumentoJaCadastrado;
        QTest::newRow("cnpj stored bare, typed bare")
            << -1 << "11222333000181" << TResultado::DocumentoJaCadastrado;
        QTest::newRow("cnpj stored bare, typed masked")
            << -1 << "11.222.333/0001-81" << TResultado::DocumentoJaCadastrado;
        QTest::newRow("a document nobody holds") << -1 << "01234567890" << TResultado::Gravado;
        // Client 900 re-entering its own CPF is not a duplicate of itself.
        QTest::newRow("its own document") << 900 << "529.982.247-25" << TResultado::Gravado;
        QTest::newRow("another client's document on an existing record")
            << 900 << "11222333000181" << TResultado::DocumentoJaCadastrado;
    }

    void documentoDuplicado() {
        QFETCH(int, codcliente);
        QFETCH(QString, digitado);
        QFETCH(TResultado, resultado);
        // Switches off, so only the fields filled below decide completeness.
        configura(false, false, false);
        auto c = abre(codcliente, codcliente < 0);
        // A new record gets just the fields the rules require. Client 900 already holds them.
        if (codcliente < 0) {
            c->TabCliente.SetCampo(QStringLiteral("razaosocialnome"), QStringLiteral("Novo"));
            c->TabCliente.SetCampo(QStringLiteral("logradouro"), QStringLiteral("Rua A"));
            c->TabCliente.SetCampo(QStringLiteral("numero"), QStringLiteral("1"));
            c->TabCliente.SetCampo(QStringLiteral("bairro"), QStringLiteral("Centro"));
            c->TabCliente.SetCampo(QStringLiteral("cep"), QStringLiteral("11010-000"));
            c->DefineCidade(codCidade(QStringLiteral("Salvador")));
        }
        // DefineDocumento stores the document masked, while Confirma receives the raw typed text,
        // as the form passes both.
        c->DefineDocumento(digitado);
        QCOMPARE(c->Confirma(digitado), resultado);
        const bool gravado = resultado == TResultado::Gravado;
        // A refused record is still being edited, as typed.
        QCOMPARE(c->TabCliente.Estado() == TEstadoDataset::Navegando, gravado);
        // Only a saved new record adds a row. A saved edit of 900 leaves the count at 2.
        QCOMPARE(contaClientes(), gravado && codcliente < 0 ? 3 : 2);
        // Both seed documents remain once each in their original stored forms, whether the save
        // was refused or was an edit of 900's own CPF.
        QCOMPARE(ConsultaTeste(Banco, QStringLiteral("select count(*) from cliente"
                                                     " where cnpjcpf in ('529.982.247-25',"
                                                     " '11222333000181')"))
                     .toInt(),
                 2);
        // The saved document is stored as FormataCnpjCpf gives it for the typed text with false,
        // whichever form was typed.
        if (gravado)
            QCOMPARE(ConsultaTeste(Banco, QStringLiteral("select cnpjcpf from cliente"
                                                         " where codcliente = %1")
                                              .arg(c->CodCliente()))
                         .toString(),
                     FormataCnpjCpf(digitado, false));
    }

    // The card number a new record gets on show, and only when the settings show card numbers.
    void codigoFicha_data() {
        QTest::addColumn<bool>("ficha");
        QTest::addColumn<bool>("inserir");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QVariant>("esperado");
        QTest::newRow("first card") << true << true << "" << QVariant(1);
        // With 41 as the highest card held, the new record gets 42. With no card held at all, the
        // first row gets 1.
        QTest::newRow("after 41") << true << true
                                  << "update cliente set codigoficha = 41 where codcliente = 901"
                                  << QVariant(42);
        // With the setting off, a new record gets no card number at all.
        QTest::newRow("setting off") << false << true << "" << QVariant();
        QTest::newRow("existing record keeps its card")
            << true << false << "update cliente set codigoficha = 7 where codcliente = 900"
            << QVariant(7);
    }

    void codigoFicha() {
        QFETCH(bool, ficha);
        QFETCH(bool, inserir);
        QFETCH(QString, antes);
        QFETCH(QVariant, esperado);
        configura(false, false, ficha);
        // An empty string means the row needs no SQL before the record is opened.
        if (!antes.isEmpty())
            QCOMPARE(ExecutaSqlTeste(Banco, antes), QString());
        auto c = abre(inserir ? -1 : 900, inserir);
        QCOMPARE(c->ExibeCodFicha(), ficha);
        const QVariant codigo = c->TabCliente.FieldByName(QStringLiteral("codigoficha"));
        // Nullness is compared first, since a null QVariant converts to 0 and would hide a missing
        // card number.
        QCOMPARE(codigo.isNull(), esperado.isNull());
        if (!esperado.isNull())
            QCOMPARE(codigo.toInt(), esperado.toInt());
    }

    // What a caller gives goes into the record; the switches are read anew each time.
    void preparaParaOChamador() {
        configura(true, false, false);
        auto c = abre(-1, true, QStringLiteral("João Pré-preenchido"), CpfNovo);
        QCOMPARE(c->TabCliente.AsString(QStringLiteral("razaosocialnome")),
                 QStringLiteral("João Pré-preenchido"));
        QCOMPARE(c->TabCliente.AsString(QStringLiteral("cnpjcpf")), CpfNovo);
        QVERIFY(c->NascimentoObrigatorio());
        QVERIFY(!c->TelefoneObrigatorio());
        // abre left the city list open through ReabreListaCidade.
        QVERIFY(c->QListaCidade.Active());
        // The new switches reach the record only after LeConfiguracao reads them again.
        configura(false, true, false);
        c->LeConfiguracao();
        QVERIFY(!c->NascimentoObrigatorio());
        QVERIFY(c->TelefoneObrigatorio());

        // An existing record keeps what it holds when the caller gives nothing.
        auto existente = abre(900, false);
        QCOMPARE(existente->TabCliente.AsString(QStringLiteral("razaosocialnome")),
                 QStringLiteral("Existente CPF"));
    }

    // The document is stored in its mask; a refused one is stored empty after its alert.
    void defineDocumento() {
        auto c = abre(-1, true);
        // Fourteen bare digits are stored with the CNPJ mask.
        c->DefineDocumento(QStringLiteral("11444777000161"));
        QCOMPARE(c->TabCliente.AsString(QStringLiteral("cnpjcpf")),
                 QStringLiteral("11.444.777/0001-61"));
        QVERIFY(FApresentador->Alertas.isEmpty());
        // A bad check digit raises exactly one alert, then leaves the field empty rather than
        // keeping the earlier CNPJ.
        c->DefineDocumento(QStringLiteral("01234567891"));
        QCOMPARE(FApresentador->Textos(), QStringList{MensagemCpfInvalido});
        QCOMPARE(c->TabCliente.AsString(QStringLiteral("cnpjcpf")), QString());
    }

    // City 0 leaves the record without one, so that what is saved is what the form shows.
    void defineCidade() {
        // Seed client 900 holds a city.
        auto c = abre(900, false);
        QVERIFY(c->TabCliente.FieldByName(QStringLiteral("codcidade")).toInt() > 0);
        // Zero clears the field to null instead of storing 0, and the record then fails Completo
        // like the "no city" row.
        c->DefineCidade(0);
        QVERIFY(c->TabCliente.FieldByName(QStringLiteral("codcidade")).isNull());
        QVERIFY(!c->Completo());
        c->DefineCidade(codCidade(QStringLiteral("Salvador")));
        QCOMPARE(c->TabCliente.FieldByName(QStringLiteral("codcidade")).toInt(),
                 codCidade(QStringLiteral("Salvador")));
    }

    // A save the database refuses raises its text and keeps the change pending: once the value
    // is corrected the same record goes in.
    void recusaDoBancoMantemOQueFoiDigitado() {
        auto c = novoCompleto();
        // Every record rule passes. Only the database constraint tst_recusa refuses this name.
        c->TabCliente.SetCampo(QStringLiteral("razaosocialnome"), QStringLiteral("RECUSADO"));
        bool recusado = false;
        try {
            // The refusal arrives as an EErro thrown from Confirma, not as a TResultado. Its
            // message carries the constraint's name.
            c->Confirma(CpfNovo);
        } catch (const EErro& e) {
            recusado = e.Mensagem().contains(QStringLiteral("tst_recusa"));
        }
        QVERIFY(recusado);
        // The change stays pending and nothing was written, so the typed record is still there to
        // correct.
        QVERIFY(c->TabCliente.AtualizacoesPendentes());
        QCOMPARE(contaClientes(), 2);
        c->TabCliente.SetCampo(QStringLiteral("razaosocialnome"), QStringLiteral("Aceito"));
        // Only the name changes before the retry. The bairro check below shows the rest of the
        // typed record went in with it.
        QCOMPARE(c->Confirma(CpfNovo), TResultado::Gravado);
        QCOMPARE(ConsultaTeste(Banco, QStringLiteral("select bairro from cliente"
                                                     " where razaosocialnome = 'Aceito'"))
                     .toString(),
                 QStringLiteral("Centro"));
    }

    void cancela() {
        auto c = novoCompleto();
        // Cancela drops the pending insert and returns the dataset to browsing without writing
        // anything.
        c->Cancela();
        QVERIFY(!c->TabCliente.AtualizacoesPendentes());
        QCOMPARE(c->TabCliente.Estado(), TEstadoDataset::Navegando);
        QCOMPARE(contaClientes(), 2);
    }
};

// The record's rules run without any widgets, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TstCadastroClienteOffline)
#include "tst_cadastroclienteoffline.moc"
