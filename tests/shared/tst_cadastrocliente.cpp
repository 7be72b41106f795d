// The offline client form and its city picker on the back-office schema: what the form shows,
// Enter moving through the controls, every refusal of the confirm button, the duplicate
// document in both forms, saving a new and an existing client (with the card number when the
// setting asks for it), cancelling, a database refusal, and the picker's search and buttons.

#include "shared/Conexao.h"
#include "shared/Documentos.h"
#include "shared/ModeloListaCidade.h"
#include "shared/ui/DBComboBoxC.h"
#include "shared/ui/DBDateEditC.h"
#include "shared/ui/DBEditC.h"
#include "shared/ui/uCadastroClienteUtilOffline.h"
#include "shared/ui/uSelecioneacidadeOffline.h"
#include "tests/common/ApresentadorGravador.h"
#include "tests/common/BancoTeste.h"
#include "tests/common/FotoTeste.h"
#include "tests/shared/CadastroTeste.h"

#include <functional>
#include <memory>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {
// Name of the test database. The helpers create, seed and configure it under this name, and the
// shared connection is pointed at it in initTestCase.
const QString Banco = QStringLiteral("tst_cadastrocliente");
// A CPF the form accepts that no initial client holds. preencheCompleto types its bare digits
// "01234567890", and the field then shows this masked form.
const QString CpfNovo = QStringLiteral("012.345.678-90");
// mesmoDocumentoNoProprioRegistro expects client 900 to show exactly this text when it is opened
// for editing.
const QString CpfExistente = QStringLiteral("529.982.247-25");      // stored masked
const QString CnpjExistente = QStringLiteral("11.222.333/0001-81"); // stored bare

// Types text as a keyboard would, accented letters included.
void teclas(QWidget* controle, const QString& texto) {
    // Plain ASCII goes through keyClick as a char. Any other character is sent as a key event with
    // Key_unknown that carries the character as its text, so "ã" or "ç" still reaches the widget
    // as typed input.
    for (const QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClick(controle, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, controle, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
}

// The user's way into a control: Tab to it (which selects its text) and type.
void digita(QWidget* controle, const QString& texto) {
    // The Tab reason lets focus-in handlers react as they would to a real Tab. The explicit
    // selectAll makes the typed text replace what a line edit held instead of being appended to
    // it. Combo boxes get focus only.
    controle->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(controle))
        edit->selectAll();
    teclas(controle, texto);
}

using TForm = TFCadastroClienteUtilOffline;
} // namespace

// QtTest fixture. initTestCase and cleanupTestCase run once around the whole run, init and cleanup
// run around each test slot, and each _data slot supplies the rows of the slot that shares its
// name.
class TstCadastroCliente : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void criaEscondidosNoInicio();
    void aoMostrar();
    void enterPassaAoProximoControle();
    void cadastroIncompleto_data();
    void cadastroIncompleto();
    void documentoRemascaradoAoSair();
    void documentoJaCadastrado_data();
    void documentoJaCadastrado();
    void mesmoDocumentoNoProprioRegistro();
    void salvaClienteNovo_data();
    void salvaClienteNovo();
    void recusaDoBancoDeixaOFormAberto();
    void cancela();
    void escNaoFechaOCadastro();
    void pesquisaDeCidade_data();
    void pesquisaDeCidade();
    void escolheCidadePeloTeclado();
    void escECancelarDoSeletor();

private:
    // Opens TabCliente for the given codcliente and puts it in Insert (when inserir) or Edit
    // before showing the form. The tests pass -1 for a new client and 900 for an existing one.
    std::unique_ptr<TForm> abre(int codcliente, bool inserir);
    void preencheCompleto(TForm& f);
    void configura(bool nascimento, bool telefone, bool ficha);
    QVariant consulta(const QString& sql);
    int codCidade(const QString& nome);
    // Clicks the city button and runs `acao` inside the picker while it is shown modally.
    void usaSeletor(TForm& f, const std::function<void(TFSelecaoCidadeOffline*)>& acao);

    // One connection shared by every test. It is made in initTestCase and released in
    // cleanupTestCase.
    std::unique_ptr<TConexao> FConexao;
    // Recreated in init so that each test starts with no recorded messages. The tests expect what
    // the form presents to appear in its Alertas and Textos(), and Limpa() empties them.
    std::unique_ptr<TApresentadorGravador> FApresentador;
};

// Each helper returns an empty string on success and an error text otherwise. The six cities are
// the ones that DBCIDADE lists in aoMostrar. The tst_recusa check makes the database itself refuse
// the name "RECUSADO", which recusaDoBancoDeixaOFormAberto relies on.
void TstCadastroCliente::initTestCase() {
    QCOMPARE(CriaBancoTeste(Banco), QString());
    QCOMPARE(ExecutaSqlTeste(Banco, QStringLiteral("insert into configuracao default values;"
                                                   "insert into configuracao2 default values;"
                                                   "insert into cidade (nomecidade, uf) values"
                                                   " ('São Paulo', 'SP'), ('Santos', 'SP'),"
                                                   " ('Salvador', 'BA'), ('São José', 'SC'),"
                                                   " ('Belo Horizonte', 'MG'), ('Sorocaba', 'SP');"
                                                   "alter table cliente add constraint tst_recusa"
                                                   " check (razaosocialnome <> 'RECUSADO')")),
             QString());
    // The connection has to be pointed at the test database by ApontaParaTeste before Connect
    // opens it.
    FConexao = std::make_unique<TConexao>(QStringLiteral("tst_cadastrocliente"));
    ApontaParaTeste(*FConexao, Banco);
    FConexao->Connect();
}

void TstCadastroCliente::cleanupTestCase() {
    FConexao.reset();
}

void TstCadastroCliente::init() {
    // The clients are restored before every test, so the tests can rely on a count of two clients
    // and on clients 900 and 901. The settings are also reset to nothing required and no card
    // number.
    QCOMPARE(cadastroteste::PoeClientesIniciais(Banco), QString());
    configura(false, false, false);
    FApresentador = std::make_unique<TApresentadorGravador>();
}

void TstCadastroCliente::cleanup() {
    FApresentador.reset();
}

void TstCadastroCliente::configura(bool nascimento, bool telefone, bool ficha) {
    // The three flags are, in order: birth date required, phone required and card number.
    // aoMostrar, cadastroIncompleto and salvaClienteNovo use them in that order.
    QCOMPARE(cadastroteste::Configura(Banco, nascimento, telefone, ficha), QString());
}

// Returns the first column of the first row, or an invalid QVariant when the query yields no row.
QVariant TstCadastroCliente::consulta(const QString& sql) {
    QSqlQuery q = ExecutaSql(*FConexao, sql);
    return q.next() ? q.value(0) : QVariant();
}

// Returns 0 when no city has that name. The seeded names are distinct, so a match is unique.
int TstCadastroCliente::codCidade(const QString& nome) {
    QSqlQuery q =
        ExecutaSql(*FConexao, QStringLiteral("select codcidade from cidade where nomecidade = :n"),
                   {{QStringLiteral("n"), nome}});
    return q.next() ? q.value(0).toInt() : 0;
}

std::unique_ptr<TForm> TstCadastroCliente::abre(int codcliente, bool inserir) {
    // The dataset is opened and put in Insert or Edit before show, because show fills the controls
    // from it (aoMostrar compares dbCodigo with the codcliente field).
    auto f = std::make_unique<TForm>(*FConexao);
    f->TabCliente.SetParametro(QStringLiteral("codcliente"), codcliente);
    f->TabCliente.Open();
    if (inserir)
        f->TabCliente.Insert();
    else
        f->TabCliente.Edit();
    f->show();
    // A failed wait only warns. Without an active window, focus and key clicks may not land, and
    // the later comparisons fail instead.
    if (!QTest::qWaitForWindowActive(f.get()))
        qWarning("the client form did not become active");
    return f;
}

// Every value is valid, so confirm accepts the record unless a test spoils one field. Bare digits
// are typed where the form applies masks: the CEP becomes "11010-000" and the birth date becomes
// 17/05/1990. The UF combo is not editable, so "SP" selects by keyboard.
void TstCadastroCliente::preencheCompleto(TForm& f) {
    digita(f.DBEdit2, QStringLiteral("Maria da Conceição"));
    digita(f.DBEdit3, QStringLiteral("01234567890"));
    digita(f.DBEdit4, QStringLiteral("12.345.678-9"));
    digita(f.DBEditC3, QStringLiteral("SSP"));
    digita(f.DBComboBoxC1, QStringLiteral("SP"));
    digita(f.DBEdit5, QStringLiteral("Rua das Flores"));
    digita(f.DBEdit6, QStringLiteral("100"));
    digita(f.DBEdit8, QStringLiteral("Centro"));
    digita(f.edtTelefone, QStringLiteral("1332221111"));
    digita(f.DBCIDADE, QStringLiteral("Santos"));
    digita(f.DBEditC1, QStringLiteral("11010000"));
    digita(f.edtNascimento, QStringLiteral("17051990"));
    digita(f.DBEditC2, QStringLiteral("Perto da praça"));
}

void TstCadastroCliente::usaSeletor(TForm& f,
                                    const std::function<void(TFSelecaoCidadeOffline*)>& acao) {
    // The city button opens the picker modally, so click() does not return until the picker
    // closes. The zero-delay timer therefore runs inside that modal loop, and capturing locals by
    // reference is sound only because it fires before click() returns.
    bool chamado = false;
    QTimer::singleShot(0, this, [&] {
        // Falls back to the form's own picker when the active modal widget is not one.
        auto* seletor = qobject_cast<TFSelecaoCidadeOffline*>(QApplication::activeModalWidget());
        if (!seletor) {
            seletor = f.SelecaoCidade();
        }
        chamado = true;
        seletor->activateWindow();
        // A transient window counts as active while its parent is; wait for its own turn.
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == seletor; }))
            qWarning("the city picker did not become active");
        acao(seletor);
        if (seletor->isVisible())
            seletor->done(QDialog::Rejected); // never leave the test waiting on it
    });
    // Blocks until the picker closes, so `chamado` must already be true afterwards. A null
    // SelecaoCidade() then shows that closing the picker also deleted it.
    f.btnLocalizaCidade->click();
    QVERIFY(chamado);
    QCOMPARE(f.SelecaoCidade(), nullptr); // destroyed after use
}

// Nothing is made until the forms are first asked for; then both, hidden, once.
void TstCadastroCliente::criaEscondidosNoInicio() {
    QPointer<TForm> f;
    {
        // A local scope, so leaving it destroys formularios and, through it, both forms. The
        // QPointer then turns null.
        TFormulariosOffline formularios(QStringLiteral("tst_cadastrocliente.Formularios"));
        QVERIFY(!formularios.Criados());
        const qsizetype janelas = QApplication::topLevelWidgets().size();
        // No connection with "Formularios" in its name exists before the forms are asked for, and
        // none is left once they are gone.
        QCOMPARE(QSqlDatabase::connectionNames().filter(QStringLiteral("Formularios")).size(), 0);
        f = &formularios.Cadastro();
        QVERIFY(formularios.Criados());
        QCOMPARE(&formularios.Cadastro(), f.data());
        // Two new top-level windows: the client form and its city picker, both hidden.
        QCOMPARE(QApplication::topLevelWidgets().size(), janelas + 2);
        QVERIFY(!f->isVisible());
        QVERIFY(f->SelecaoCidade());
        QVERIFY(!f->SelecaoCidade()->isVisible());
        QVERIFY(f->Nome.isEmpty() && f->CPF.isEmpty());
    }
    QVERIFY(!f);
    QCOMPARE(QSqlDatabase::connectionNames().filter(QStringLiteral("Formularios")).size(), 0);
}

void TstCadastroCliente::aoMostrar() {
    // Birth date and phone are required here, which should make their titles bold and underlined.
    // Card numbers stay off, so the code label reads "Código".
    configura(true, true, false);
    auto f = std::make_unique<TForm>(*FConexao);
    f->Nome = QStringLiteral("João Pré-preenchido");
    f->CPF = CpfNovo;
    f->TabCliente.SetParametro(QStringLiteral("codcliente"), -1);
    f->TabCliente.Open();
    f->TabCliente.Insert();
    // These two values are set before show to prove that show resets them, while Nome and CPF are
    // copied into the name and document fields.
    f->confirmou = true;
    f->CodCliente = 7;
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));

    QCOMPARE(f->windowTitle(), QStringLiteral("Cadastrar Cliente"));
    QCOMPARE(f->size(), QSize(604, 284));
    QCOMPARE(f->confirmou, false);
    QCOMPARE(f->CodCliente, 0);
    QCOMPARE(QApplication::focusWidget(), f->DBEdit2);
    QCOMPARE(f->DBEdit2->text(), QStringLiteral("João Pré-preenchido"));
    QCOMPARE(f->DBEdit3->text(), CpfNovo);
    QCOMPARE(f->lbCodigo->text(), QStringLiteral("Código"));
    QCOMPARE(f->dbCodigo->DataField(), QStringLiteral("codcliente"));
    QCOMPARE(f->dbCodigo->text(), f->TabCliente.AsString(QStringLiteral("codcliente")));
    QVERIFY(!f->dbCodigo->isEnabled());
    // Required by the settings: bold and underlined titles.
    QCOMPARE(TEstiloFonte::De(f->Label13->font()), (TEstiloFonte{true, false, true, false}));
    QCOMPARE(TEstiloFonte::De(f->lbTelefone->font()), (TEstiloFonte{true, false, true, false}));
    QCOMPARE(TEstiloFonte::De(f->lbCodigo->font()), (TEstiloFonte{true, false, true, false}));
    // Matches the six cities inserted in initTestCase.
    QCOMPARE(f->DBCIDADE->count(), 6);
    QCOMPARE(f->DBComboBoxC1->count(), 29); // no state and the 27 units plus "EX"
    QVERIFY(!f->DBComboBoxC1->isEditable());
    QCOMPARE(f->btnConfirmar->text(), QStringLiteral("Confirmar"));
    QCOMPARE(f->btnCancelar->size(), QSize(57, 49));
    QCOMPARE(f->btnLocalizaCidade->focusPolicy(), Qt::NoFocus);

    // Without the settings the two titles are plain again on the next show.
    f->hide();
    configura(false, false, false);
    f->show();
    QCOMPARE(TEstiloFonte::De(f->Label13->font()), TEstiloFonte{});
    QCOMPARE(TEstiloFonte::De(f->lbTelefone->font()), TEstiloFonte{});
}

// Seventeen Return presses walk the whole tab chain, including DBEdit7 and DBEdit10 to DBEdit12,
// which preencheCompleto leaves empty. No alert along the way means that leaving an empty field,
// the document included, raises nothing.
void TstCadastroCliente::enterPassaAoProximoControle() {
    auto f = abre(-1, true);
    QCOMPARE(QApplication::focusWidget(), f->DBEdit2);
    QStringList caminho;
    for (int i = 0; i < 17; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        caminho.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(caminho,
             QStringList({"DBEdit3", "DBEdit4", "DBEditC3", "DBComboBoxC1", "DBEdit5", "DBEdit6",
                          "DBEdit7", "DBEdit8", "edtTelefone", "DBEdit10", "DBEdit11", "DBEdit12",
                          "DBCIDADE", "DBEditC1", "edtNascimento", "DBEditC2", "btnConfirmar"}));
    QVERIFY(FApresentador->Alertas.isEmpty());
    // Enter on a button presses it.
    QTest::keyClick(f->btnConfirmar, Qt::Key_Return);
    // The record is still empty, so pressing confirm with Enter gives only the incomplete-record
    // message.
    QCOMPARE(FApresentador->Textos(), QStringList{MensagemCadastroIncompleto});
}

// Each row spoils one field of an otherwise complete record. Whitespace-only name and number count
// as missing. "012.345.678-91" differs from CpfNovo only in the last check digit. The CEP rows
// have 7 and 9 digits. Birth date and phone are refused only when their setting makes them
// required.
void TstCadastroCliente::cadastroIncompleto_data() {
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("nascimentoObrigatorio");
    QTest::addColumn<bool>("telefoneObrigatorio");

    QTest::newRow("no document") << "cnpjcpf" << QVariant(QString()) << false << false;
    QTest::newRow("wrong document") << "cnpjcpf" << QVariant("012.345.678-91") << false << false;
    QTest::newRow("no name") << "razaosocialnome" << QVariant(QString()) << false << false;
    QTest::newRow("blank name") << "razaosocialnome" << QVariant("   ") << false << false;
    QTest::newRow("no street") << "logradouro" << QVariant(QString()) << false << false;
    QTest::newRow("no number") << "numero" << QVariant(" ") << false << false;
    QTest::newRow("no district") << "bairro" << QVariant(QString()) << false << false;
    QTest::newRow("no city") << "codcidade" << QVariant() << false << false;
    QTest::newRow("cep of 7 digits") << "cep" << QVariant("11010-00") << false << false;
    QTest::newRow("cep of 9 digits") << "cep" << QVariant("110100001") << false << false;
    QTest::newRow("birth date required") << "nascimento" << QVariant() << true << false;
    QTest::newRow("phone required") << "telefone" << QVariant(QString()) << false << true;
}

void TstCadastroCliente::cadastroIncompleto() {
    QFETCH(QString, coluna);
    QFETCH(QVariant, valor);
    QFETCH(bool, nascimentoObrigatorio);
    QFETCH(bool, telefoneObrigatorio);
    configura(nascimentoObrigatorio, telefoneObrigatorio, false);
    auto f = abre(-1, true);
    preencheCompleto(*f);
    FApresentador->Limpa();
    // Written straight into the dataset, which bypasses the controls' masks and filters, so the
    // check made by confirm is what is exercised.
    f->TabCliente.SetCampo(coluna, valor);
    f->btnConfirmar->click();
    QCOMPARE(FApresentador->Textos(), QStringList{MensagemCadastroIncompleto});
    QCOMPARE(FApresentador->Alertas.first().Tipo, TTipoAlerta::TAPressioneESC);
    QVERIFY(f->isVisible());
    QCOMPARE(f->confirmou, false);
    // Still the two initial clients, so nothing was inserted.
    QCOMPARE(consulta(QStringLiteral("select count(*) from cliente")).toInt(), 2);

    // The same record with the field back in place is saved.
    f->TabCliente.SetCampo(QStringLiteral("cnpjcpf"), CpfNovo);
    // Any column not named here gets "12", a non-blank text. For example, the "blank name" row has
    // "   " refused, then "12" saved, and the count goes from 2 to 3.
    f->TabCliente.SetCampo(coluna,
                           coluna == QLatin1String("codcidade")    ? QVariant(codCidade("Santos"))
                           : coluna == QLatin1String("nascimento") ? QVariant(QDate(1990, 5, 17))
                           : coluna == QLatin1String("cep")        ? QVariant("11010-000")
                           : coluna == QLatin1String("cnpjcpf")    ? QVariant(CpfNovo)
                                                                   : QVariant("12"));
    f->btnConfirmar->click();
    QCOMPARE(FApresentador->Textos().last(), MensagemOperacaoRealizada);
    QCOMPARE(consulta(QStringLiteral("select count(*) from cliente")).toInt(), 3);
}

void TstCadastroCliente::documentoRemascaradoAoSair() {
    auto f = abre(-1, true);
    // Bare digits are masked when focus leaves the field: "01234567890" becomes "012.345.678-90"
    // in both the control and the record.
    digita(f->DBEdit3, QStringLiteral("01234567890"));
    f->DBEdit4->setFocus(Qt::TabFocusReason);
    QCOMPARE(f->DBEdit3->text(), CpfNovo);
    QCOMPARE(f->TabCliente.AsString(QStringLiteral("cnpjcpf")), CpfNovo);
    QVERIFY(FApresentador->Alertas.isEmpty());

    // Only the final check digit is wrong. The CPF message appears, and both the control and the
    // field are emptied.
    digita(f->DBEdit3, QStringLiteral("01234567891"));
    f->DBEdit4->setFocus(Qt::TabFocusReason);
    QCOMPARE(FApresentador->Textos(), QStringList{MensagemCpfInvalido});
    QCOMPARE(f->DBEdit3->text(), QString());
    QCOMPARE(f->TabCliente.AsString(QStringLiteral("cnpjcpf")), QString());

    // Fifteen digits is more than a CPF's eleven, and the form answers with the CNPJ message and
    // clears the field.
    digita(f->DBEdit3, QStringLiteral("112223330001811"));
    f->DBEdit4->setFocus(Qt::TabFocusReason);
    QCOMPARE(FApresentador->Textos().last(), MensagemCnpjInvalido);
    QCOMPARE(f->DBEdit3->text(), QString());
}

// Each stored document is typed both bare and masked, so the duplicate search must match whatever
// the mask.
void TstCadastroCliente::documentoJaCadastrado_data() {
    QTest::addColumn<QString>("digitado");
    QTest::newRow("cpf stored masked, typed bare") << "52998224725";
    QTest::newRow("cpf stored masked, typed masked") << "529.982.247-25";
    QTest::newRow("cnpj stored bare, typed bare") << "11222333000181";
    QTest::newRow("cnpj stored bare, typed masked") << "11.222.333/0001-81";
}

void TstCadastroCliente::documentoJaCadastrado() {
    QFETCH(QString, digitado);
    auto f = abre(-1, true);
    preencheCompleto(*f);
    // The filter of the document field drops "/" and "-": pasting keeps them.
    f->DBEdit3->setFocus(Qt::TabFocusReason);
    f->DBEdit3->selectAll();
    f->DBEdit3->insert(digitado);
    // Leaving the field lets the form mask or check the pasted value before confirm runs.
    f->DBEdit4->setFocus(Qt::TabFocusReason);
    FApresentador->Limpa();
    f->btnConfirmar->click();
    // The duplicate refusal is the only message, and the form stays open with nothing confirmed
    // and no code returned.
    QCOMPARE(FApresentador->Textos(), QStringList{MensagemCnpjCpfJaCadastrado});
    QVERIFY(f->isVisible());
    QCOMPARE(f->confirmou, false);
    QCOMPARE(f->CodCliente, 0);
    QCOMPARE(consulta(QStringLiteral("select count(*) from cliente")).toInt(), 2);
}

void TstCadastroCliente::mesmoDocumentoNoProprioRegistro() {
    // Client 900 already holds CpfExistente. Saving it with its own document has to pass, so the
    // duplicate search leaves out the record being edited.
    auto f = abre(900, false);
    QCOMPARE(f->DBEdit3->text(), CpfExistente);
    // The stored city is shown selected on opening.
    QCOMPARE(f->DBCIDADE->currentIndex() >= 0, true);
    digita(f->DBEdit2, QStringLiteral("Existente Alterado"));
    f->btnConfirmar->click();
    QCOMPARE(FApresentador->Textos(), QStringList{MensagemOperacaoRealizada});
    QCOMPARE(f->confirmou, true);
    QCOMPARE(f->CodCliente, 900);
    QVERIFY(!f->isVisible());
    QCOMPARE(consulta(QStringLiteral("select razaosocialnome from cliente where codcliente = 900"))
                 .toString(),
             QStringLiteral("Existente Alterado"));
    // The count is unchanged, so the save updated client 900 instead of inserting a copy.
    QCOMPARE(consulta(QStringLiteral("select count(*) from cliente")).toInt(), 2);
}

// The row without card numbers expects a null codigoficha. With card numbers on, the new client
// gets 1 when no client has one, and 42 after client 901 is given 41.
void TstCadastroCliente::salvaClienteNovo_data() {
    QTest::addColumn<bool>("ficha");
    QTest::addColumn<QString>("fichasAntes");
    QTest::addColumn<QVariant>("fichaEsperada");
    QTest::newRow("without card number") << false << "" << QVariant();
    QTest::newRow("first card number") << true << "" << QVariant(1);
    QTest::newRow("card after 41")
        << true << "update cliente set codigoficha = 41 where codcliente = 901" << QVariant(42);
}

void TstCadastroCliente::salvaClienteNovo() {
    QFETCH(bool, ficha);
    QFETCH(QString, fichasAntes);
    QFETCH(QVariant, fichaEsperada);
    configura(true, true, ficha);
    if (!fichasAntes.isEmpty())
        QCOMPARE(ExecutaSqlTeste(Banco, fichasAntes), QString());
    auto f = abre(-1, true);
    // The new record already carries its code right after Insert, and CodCliente must report that
    // same code after saving.
    const int codigo = f->TabCliente.FieldByName(QStringLiteral("codcliente")).toInt();
    // With card numbers on, the code label and dbCodigo show the card number the record will get
    // instead of codcliente.
    QCOMPARE(f->lbCodigo->text(), ficha ? QStringLiteral("Cód. Ficha") : QStringLiteral("Código"));
    QCOMPARE(f->dbCodigo->text(), ficha ? fichaEsperada.toString() : QString::number(codigo));
    preencheCompleto(*f);
    QCOMPARE(f->DBEditC1->text(), QStringLiteral("11010-000"));
    if (ficha) {
        SalvaFoto(f.get(), QStringLiteral("cadastrocliente.png"));
    }
    FApresentador->Limpa();
    f->btnConfirmar->click();

    QCOMPARE(FApresentador->Textos(), QStringList{MensagemOperacaoRealizada});
    QCOMPARE(f->confirmou, true);
    QCOMPARE(f->CodCliente, codigo);
    QVERIFY(!f->isVisible());
    QSqlQuery q = ExecutaSql(
        *FConexao,
        QStringLiteral("select razaosocialnome, cnpjcpf, inscricaoestadualrg, orgaoemissor,"
                       " ufexpeditor, logradouro, numero, bairro, telefone, codcidade, cep,"
                       " nascimento, pontoreferencia, codigoficha, datacadastro = current_date,"
                       " inativo from cliente where codcliente = :c"),
        {{QStringLiteral("c"), codigo}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Maria da Conceição"));
    QCOMPARE(q.value(1).toString(), CpfNovo);
    QCOMPARE(q.value(2).toString(), QStringLiteral("12.345.678-9"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("SSP"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("SP"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("Rua das Flores"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("100"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("Centro"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("1332221111"));
    QCOMPARE(q.value(9).toInt(), codCidade(QStringLiteral("Santos")));
    QCOMPARE(q.value(10).toString(), QStringLiteral("11010-000"));
    QCOMPARE(q.value(11).toDate(), QDate(1990, 5, 17));
    QCOMPARE(q.value(12).toString(), QStringLiteral("Perto da praça"));
    // The null state is compared first, so the "without card number" row fails on a stored 0 as
    // well as on any number.
    QCOMPARE(q.value(13).isNull(), fichaEsperada.isNull());
    if (!fichaEsperada.isNull())
        QCOMPARE(q.value(13).toInt(), fichaEsperada.toInt());
    // Column 14 is the comparison datacadastro = current_date, so true means the record was
    // stamped with the day it was saved.
    QCOMPARE(q.value(14).toBool(), true);
    QCOMPARE(q.value(15).toBool(), false);
}

// The name "RECUSADO" passes the form's own checks, but the tst_recusa constraint makes the insert
// fail in the database.
void TstCadastroCliente::recusaDoBancoDeixaOFormAberto() {
    auto f = abre(-1, true);
    preencheCompleto(*f);
    digita(f->DBEdit2, QStringLiteral("RECUSADO"));
    FApresentador->Limpa();
    f->btnConfirmar->click();
    QCOMPARE(FApresentador->Alertas.size(), 1);
    // A single alert whose text names the constraint, so the database's refusal is reported rather
    // than hidden.
    QVERIFY(FApresentador->Alertas.first().Texto.contains(QStringLiteral("tst_recusa")));
    QVERIFY(f->isVisible());
    QCOMPARE(f->confirmou, false);
    QCOMPARE(f->CodCliente, 0);
    QCOMPARE(consulta(QStringLiteral("select count(*) from cliente")).toInt(), 2);
    // Nothing typed was lost: the record goes in once the refused value is corrected.
    digita(f->DBEdit2, QStringLiteral("Aceito"));
    f->btnConfirmar->click();
    QCOMPARE(FApresentador->Textos().last(), MensagemOperacaoRealizada);
    QCOMPARE(consulta(QStringLiteral("select count(*) from cliente where razaosocialnome = 'Aceito'"
                                     " and bairro = 'Centro'"))
                 .toInt(),
             1);
}

// Cancelling drops the insert: no pending updates remain, the dataset is back to browsing, and no
// row is added.
void TstCadastroCliente::cancela() {
    auto f = abre(-1, true);
    preencheCompleto(*f);
    FApresentador->Limpa();
    f->btnCancelar->click();
    QCOMPARE(FApresentador->Textos(), QStringList{MensagemOperacaoCancelada});
    QCOMPARE(f->confirmou, false);
    QVERIFY(!f->isVisible());
    QVERIFY(!f->TabCliente.AtualizacoesPendentes());
    QCOMPARE(f->TabCliente.Estado(), TEstadoDataset::Navegando);
    QCOMPARE(consulta(QStringLiteral("select count(*) from cliente")).toInt(), 2);
}

// Esc on a field, Esc on the form and close() all leave the form visible.
void TstCadastroCliente::escNaoFechaOCadastro() {
    auto f = abre(-1, true);
    QTest::keyClick(f->DBEdit2, Qt::Key_Escape);
    QTest::keyClick(f.get(), Qt::Key_Escape);
    f->close();
    QVERIFY(f->isVisible());
}

// The search ignores case and accents in the typed text, and it can include the " - UF" part of
// the shown name. "SA" lands on Salvador, the first match in the list. "soro" already selects
// Sorocaba, so the unmatched "sorox" leaves it current.
void TstCadastroCliente::pesquisaDeCidade_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("cidade");
    QTest::newRow("lower case") << "sant"
                                << "Santos - SP";
    QTest::newRow("mixed case") << "sAlV"
                                << "Salvador - BA";
    QTest::newRow("first in order") << "SA"
                                    << "Salvador - BA";
    QTest::newRow("accent, lower") << "são p"
                                   << "São Paulo - SP";
    QTest::newRow("accent, upper") << "SÃO J"
                                   << "São José - SC";
    QTest::newRow("with the state") << "santos - s"
                                    << "Santos - SP";
    // Each letter searches again: once nothing matches, the list stays where it was.
    QTest::newRow("no match stays") << "sorox"
                                    << "Sorocaba - SP";
}

void TstCadastroCliente::pesquisaDeCidade() {
    QFETCH(QString, texto);
    QFETCH(QString, cidade);
    auto f = abre(-1, true);
    QString atual;
    usaSeletor(*f, [&](TFSelecaoCidadeOffline* s) {
        // teclas is used instead of keyClicks so that accented letters arrive as typed text, one
        // search per letter.
        teclas(s->Edit1, texto);
        atual = s->DBGrid1->currentIndex().data().toString();
    });
    QCOMPARE(atual, cidade);
}

// Enter moves from the search box to the grid and then to the OK button, and Enter on the button
// takes the city. Only the focused control's font is bold, so the three notes read label, grid,
// button in turn.
void TstCadastroCliente::escolheCidadePeloTeclado() {
    auto f = abre(-1, true);
    QStringList estilos;
    QString titulo;
    QSize tamanho;
    QString cabecalho;
    int colunasVisiveis = 0;
    usaSeletor(*f, [&](TFSelecaoCidadeOffline* s) {
        titulo = s->windowTitle();
        tamanho = s->size();
        cabecalho = s->DBGrid1->model()->headerData(0, Qt::Horizontal).toString();
        colunasVisiveis = s->DBGrid1->model()->columnCount();
        auto negrito = [](QWidget* w) {
            return w->font().bold() ? QStringLiteral("B") : QStringLiteral("n");
        };
        auto anota = [&] {
            estilos.append(negrito(s->Label1) + negrito(s->DBGrid1) + negrito(s->BitBtn1));
        };
        anota(); // the search box has the focus on show
        QTest::keyClicks(s->Edit1, QStringLiteral("SOR"));
        SalvaFoto(s, QStringLiteral("selecaocidade.png"));
        QTest::keyClick(s->Edit1, Qt::Key_Return);
        anota();
        QTest::keyClick(s->DBGrid1, Qt::Key_Return);
        anota();
        QTest::keyClick(s->BitBtn1, Qt::Key_Return);
    });
    QCOMPARE(titulo, QStringLiteral("Selecione a cidade"));
    QCOMPARE(tamanho, QSize(406, 307));
    QCOMPARE(cabecalho, QStringLiteral("Cidade / UF"));
    QCOMPARE(colunasVisiveis, 1);
    // Each entry gives the bold state of Label1, DBGrid1 and BitBtn1. Bold on Label1 stands for
    // focus in the search box beside it.
    QCOMPARE(estilos, QStringList({"Bnn", "nBn", "nnB"}));
    QCOMPARE(f->TabCliente.FieldByName(QStringLiteral("codcidade")).toInt(),
             codCidade(QStringLiteral("Sorocaba")));
    QCOMPARE(f->DBCIDADE->currentText(), QStringLiteral("Sorocaba - SP"));
    // Closing the picker returns focus to the city combo, which now shows the chosen city.
    QCOMPARE(f->focusWidget(), f->DBCIDADE);
}

void TstCadastroCliente::escECancelarDoSeletor() {
    auto f = abre(900, false);
    const int antes = f->TabCliente.FieldByName(QStringLiteral("codcidade")).toInt();
    QVERIFY(antes > 0);
    // Starts as "?" so that an empty result proves the picker cleared its search text, rather than
    // the lambda never having run.
    QString buscaAoFechar = QStringLiteral("?");
    usaSeletor(*f, [&](TFSelecaoCidadeOffline* s) {
        QTest::keyClicks(s->Edit1, QStringLiteral("Belo"));
        // BitBtn2 closes the picker and leaves the record's city as it was.
        s->BitBtn2->click();
        buscaAoFechar = s->Edit1->text();
    });
    QCOMPARE(buscaAoFechar, QString());
    QCOMPARE(f->TabCliente.FieldByName(QStringLiteral("codcidade")).toInt(), antes);

    // Esc leaves no city on the screen and, so that what is saved is what is shown, none in
    // the record either.
    usaSeletor(*f, [&](TFSelecaoCidadeOffline* s) {
        QTest::keyClicks(s->Edit1, QStringLiteral("Belo"));
        QTest::keyClick(s->Edit1, Qt::Key_Escape);
        buscaAoFechar = s->Edit1->text();
    });
    QCOMPARE(buscaAoFechar, QString());
    QCOMPARE(f->DBCIDADE->currentIndex(), -1);
    QVERIFY(f->TabCliente.FieldByName(QStringLiteral("codcidade")).isNull());
    f->btnConfirmar->click();
    // The only message is the incomplete-record one, so neither way of closing the picker
    // presented anything.
    QCOMPARE(FApresentador->Textos(), QStringList{MensagemCadastroIncompleto});
}

// QTEST_MAIN builds the application object and runs every private slot in declaration order. The
// .moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstCadastroCliente)
#include "tst_cadastrocliente.moc"
