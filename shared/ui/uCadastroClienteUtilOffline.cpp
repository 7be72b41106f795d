/*
 * Builds a fixed-layout client form whose edits are bound to columns of TabCliente, the record
 * that Cadastro (TCadastroClienteOffline) holds and checks. Each show that Qt itself starts runs
 * FormShow, which reads the configuration, reloads the city list into ModeloCidades, prepares the
 * record from Nome and CPF and marks which fields are required. The plain city combo box is kept
 * in step with the record in both directions: a row the user picks goes through DefineCidade, and
 * a codcidade change or a model reset goes through mostraCidade. Confirmar and Cancelar end the
 * dialog through fecha, whose FFechando flag is the only way past closeEvent, while Esc is
 * swallowed. TFormulariosOffline builds the connection and the form only on first request.
 */
#include "shared/ui/uCadastroClienteUtilOffline.h"

#include "dto/Erro.h"
#include "shared/ArquivoIni.h"
#include "shared/Conexao.h"
#include "shared/ConexaoBanco.h"
#include "shared/Documentos.h"
#include "shared/ModeloListaCidade.h"
#include "shared/uFuncoesUteis.h"
#include "shared/ui/BotaoFigura.h"
#include "shared/ui/DBComboBoxC.h"
#include "shared/ui/DBDateEditC.h"
#include "shared/ui/DBEditC.h"
#include "shared/ui/EnterTab.h"
#include "shared/ui/uSelecioneacidadeOffline.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <utility>

// Declared extern in the header, so these constants have external linkage and the same strings are
// shared by every unit that includes it.
const QString MensagemCadastroIncompleto =
    QStringLiteral("Cadastro Incompleto, Verifique os Campos em Negrito e Tente Novamente!");
const QString MensagemCnpjCpfJaCadastrado = QStringLiteral("CNPJ/CPF Já Cadastrado.");
const QString MensagemOperacaoRealizada = QStringLiteral("Operação Realizada Com Sucesso!");
const QString MensagemOperacaoCancelada = QStringLiteral("Operação Cancelada Com Sucesso!");

namespace {

// Every alert of this form goes through here, always with TTipoAlerta::TAPressioneESC.
void alerta(const QString& texto) {
    ExibeMensagem(texto, TTipoAlerta::TAPressioneESC);
}

// Wide enough for the bold style the title takes while its control has the focus.
void ajustaTitulo(QLabel* label) {
    QFont largo = label->font();
    largo.setBold(true);
    // Width is the bold text's advance plus 4, height 15: if bold "Código" measures 40 px, the
    // label becomes 44 × 15, whether or not the label is bold right now.
    label->resize(QFontMetrics(largo).horizontalAdvance(label->text()) + 4, 15);
}

// Creates the label as a child of pai at (x, y). negrito makes the font permanently bold, which
// the form uses for the fields the incomplete-record message calls "Campos em Negrito".
QLabel* titulo(QWidget* pai, const QString& nome, const QString& texto, int x, int y,
               bool negrito = false) {
    auto* label = new QLabel(texto, pai);
    label->setObjectName(nome);
    label->move(x, y);
    ajustaTitulo(label);
    if (negrito) {
        QFont fonte = label->font();
        fonte.setBold(true);
        label->setFont(fonte);
    }
    return label;
}

} // namespace

// TabCliente is a reference into Cadastro; it binds correctly because Cadastro is declared before
// it in the class, so it is constructed first.
TFCadastroClienteUtilOffline::TFCadastroClienteUtilOffline(TConexao& conexao, QWidget* parent)
    : QDialog(parent), Cadastro(conexao), TabCliente(Cadastro.TabCliente) {
    // Must exist before montaTela, which makes it the city box's model and connects to its
    // modelReset.
    ModeloCidades = new TModeloListaCidade(this);
    montaTela();
    new TEnterTab(this);
}

// FSelecaoCidade is null after the city button has used it, and deleting null does nothing. When
// it exists it is deleted here, before QObject destroys the children, so ModeloCidades, which it
// references, is still alive.
TFCadastroClienteUtilOffline::~TFCadastroClienteUtilOffline() {
    delete FSelecaoCidade;
}

void TFCadastroClienteUtilOffline::montaTela() {
    setObjectName(QStringLiteral("FCadastroClienteUtilOffline"));
    setWindowTitle(QStringLiteral("Cadastrar Cliente"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(604, 284);
    setFont(FonteFormulario(font()));

    // Every bound edit is 21 px high. The title is attached before the column is bound.
    auto edit = [this](const QString& nome, QLabel* label, int x, int y, int largura,
                       const QString& coluna) {
        auto* e = new TDBEditC(this);
        e->setObjectName(nome);
        e->setGeometry(x, y, largura, 21);
        e->set_02Titulo(label);
        e->SetDataField(&TabCliente, coluna);
        return e;
    };

    // Row 1: code, name, document.
    lbCodigo = titulo(this, QStringLiteral("lbCodigo"), QStringLiteral("Código"), 8, 8);
    dbCodigo = new TDBEditC(this);
    dbCodigo->setObjectName(QStringLiteral("dbCodigo"));
    dbCodigo->setGeometry(8, 23, 72, 21);
    dbCodigo->setEnabled(false);
    // The flag is set before the title (it leaves the title alone); the title carries its
    // required style itself.
    dbCodigo->set_01Obrigatorio(true);
    dbCodigo->set_02Titulo(lbCodigo);
    TEstiloFonte{true, false, true, false}.Aplica(lbCodigo);
    dbCodigo->SetDataField(&TabCliente, QStringLiteral("codcliente"));

    DBEdit2 = edit(QStringLiteral("DBEdit2"),
                   titulo(this, QStringLiteral("lbRazaoSocial"),
                          QStringLiteral("Razão Social / Nome"), 86, 8, true),
                   86, 23, 322, QStringLiteral("razaosocialnome"));
    DBEdit3 =
        edit(QStringLiteral("DBEdit3"),
             titulo(this, QStringLiteral("lbCnpjCpf"), QStringLiteral("CPF / CNPJ"), 414, 8, true),
             414, 23, 182, QStringLiteral("cnpjcpf"));
    DBEdit3->set_03SomenteNumeros(true);
    // Leaving the document field hands its text to Cadastro at once through documentoSai, not only
    // at Confirmar.
    DBEdit3->_OnExit = [this](QObject*) { documentoSai(); };

    // Row 2: registration, issuer, state, street, number.
    DBEdit4 =
        edit(QStringLiteral("DBEdit4"),
             titulo(this, QStringLiteral("lbInscricao"), QStringLiteral("Insc. Est. / RG"), 8, 50),
             8, 65, 130, QStringLiteral("inscricaoestadualrg"));
    DBEditC3 = edit(
        QStringLiteral("DBEditC3"),
        titulo(this, QStringLiteral("lbOrgaoEmissor"), QStringLiteral("Órg. Emissor"), 144, 50),
        144, 65, 72, QStringLiteral("orgaoemissor"));
    QLabel* lbUf = titulo(this, QStringLiteral("lbUf"), QStringLiteral("UF"), 222, 50);
    DBComboBoxC1 = new TDBComboBoxC(this);
    DBComboBoxC1->setObjectName(QStringLiteral("DBComboBoxC1"));
    DBComboBoxC1->setGeometry(222, 65, 52, 21);
    // The empty first entry lets the field show no state at all.
    DBComboBoxC1->addItems({QString(),
                            QStringLiteral("AC"),
                            QStringLiteral("AL"),
                            QStringLiteral("AM"),
                            QStringLiteral("AP"),
                            QStringLiteral("BA"),
                            QStringLiteral("CE"),
                            QStringLiteral("DF"),
                            QStringLiteral("ES"),
                            QStringLiteral("EX"),
                            QStringLiteral("GO"),
                            QStringLiteral("MA"),
                            QStringLiteral("MG"),
                            QStringLiteral("MS"),
                            QStringLiteral("MT"),
                            QStringLiteral("PA"),
                            QStringLiteral("PB"),
                            QStringLiteral("PE"),
                            QStringLiteral("PI"),
                            QStringLiteral("PR"),
                            QStringLiteral("RJ"),
                            QStringLiteral("RN"),
                            QStringLiteral("RO"),
                            QStringLiteral("RR"),
                            QStringLiteral("RS"),
                            QStringLiteral("SC"),
                            QStringLiteral("SE"),
                            QStringLiteral("SP"),
                            QStringLiteral("TO")});
    DBComboBoxC1->set_02Titulo(lbUf);
    DBComboBoxC1->SetDataField(&TabCliente, QStringLiteral("ufexpeditor"));
    DBEdit5 =
        edit(QStringLiteral("DBEdit5"),
             titulo(this, QStringLiteral("lbEndereco"), QStringLiteral("Endereço"), 280, 50, true),
             280, 65, 246, QStringLiteral("logradouro"));
    DBEdit6 = edit(QStringLiteral("DBEdit6"),
                   titulo(this, QStringLiteral("lbNumero"), QStringLiteral("Nº"), 532, 50, true),
                   532, 65, 64, QStringLiteral("numero"));

    // Row 3: complement, district, phones.
    DBEdit7 =
        edit(QStringLiteral("DBEdit7"),
             titulo(this, QStringLiteral("lbComplemento"), QStringLiteral("Complemento"), 8, 92), 8,
             107, 164, QStringLiteral("complemento"));
    DBEdit8 =
        edit(QStringLiteral("DBEdit8"),
             titulo(this, QStringLiteral("lbBairro"), QStringLiteral("Bairro"), 178, 92, true), 178,
             107, 164, QStringLiteral("bairro"));
    lbTelefone = titulo(this, QStringLiteral("lbTelefone"), QStringLiteral("Telefone"), 348, 92);
    edtTelefone =
        edit(QStringLiteral("edtTelefone"), lbTelefone, 348, 107, 121, QStringLiteral("telefone"));
    edtTelefone->set_03SomenteNumeros(true);
    DBEdit10 = edit(QStringLiteral("DBEdit10"),
                    titulo(this, QStringLiteral("lbCelular"), QStringLiteral("Celular"), 475, 92),
                    475, 107, 121, QStringLiteral("celular"));
    DBEdit10->set_03SomenteNumeros(true);

    // Row 4: contact, e-mail, city.
    DBEdit11 = edit(QStringLiteral("DBEdit11"),
                    titulo(this, QStringLiteral("lbContato"), QStringLiteral("Contato"), 8, 134), 8,
                    149, 164, QStringLiteral("contato"));
    DBEdit12 = edit(QStringLiteral("DBEdit12"),
                    titulo(this, QStringLiteral("lbEmail"), QStringLiteral("E-Mail"), 178, 134),
                    178, 149, 198, QStringLiteral("email"));
    titulo(this, QStringLiteral("lbCidade"), QStringLiteral("Cidade"), 382, 134, true);
    // A plain QComboBox, not a data-aware control: its selection is copied to and from the record
    // by DefineCidade and mostraCidade. Index -1 shows no city until the first mostraCidade.
    DBCIDADE = new QComboBox(this);
    DBCIDADE->setObjectName(QStringLiteral("DBCIDADE"));
    DBCIDADE->setGeometry(382, 149, 188, 21);
    DBCIDADE->setModel(ModeloCidades);
    DBCIDADE->setCurrentIndex(-1);
    // activated is emitted only for a user's choice, not for setCurrentIndex, so mostraCidade
    // moving the box does not loop back into DefineCidade.
    connect(DBCIDADE, &QComboBox::activated, this,
            [this](int linha) { DefineCidade(ModeloCidades->Cidade(linha).Codcidade); });
    // After a reset, row numbers may no longer match, so the row is looked up again from the
    // record's codcidade.
    connect(ModeloCidades, &QAbstractItemModel::modelReset, this, [this] { mostraCidade(); });
    // An empty column name is handled like a codcidade change. The returned handle is kept in
    // FAvisoCidade for as long as the form lives.
    FAvisoCidade = TabCliente.Observa([this](const QString& coluna) {
        if (coluna.isEmpty() || coluna == QStringLiteral("codcidade"))
            mostraCidade();
    });
    btnLocalizaCidade =
        CriaBotaoFigura(this, QStringLiteral("btnLocalizaCidade"), QString(), TFigura::Localizar);
    btnLocalizaCidade->move(574, 149);
    connect(btnLocalizaCidade, &QToolButton::clicked, this,
            &TFCadastroClienteUtilOffline::btnLocalizaCidadeClick);

    // Row 5: postcode, birth date, reference point.
    DBEditC1 = edit(QStringLiteral("DBEditC1"),
                    titulo(this, QStringLiteral("lbCep"), QStringLiteral("CEP"), 8, 176, true), 8,
                    191, 80, QStringLiteral("cep"));
    // Five digits are required and the last three optional; unfilled positions show '_'.
    DBEditC1->setInputMask(QStringLiteral("00000-999;_"));
    DBEditC1->set_03SomenteNumeros(true);
    Label13 = titulo(this, QStringLiteral("Label13"), QStringLiteral("Data Nascimento"), 94, 176);
    edtNascimento = new TDBDateEditC(this);
    edtNascimento->setObjectName(QStringLiteral("edtNascimento"));
    edtNascimento->setGeometry(94, 191, 112, 21);
    edtNascimento->set_02Titulo(Label13);
    edtNascimento->SetDataField(&TabCliente, QStringLiteral("nascimento"));
    Label1 =
        titulo(this, QStringLiteral("Label1"), QStringLiteral("Ponto de Referência"), 212, 176);
    DBEditC2 =
        edit(QStringLiteral("DBEditC2"), Label1, 212, 191, 384, QStringLiteral("pontoreferencia"));

    // The button strip.
    auto* faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("pnlBotoes"));
    faixa->setGeometry(0, 224, 604, 60);
    faixa->setAutoFillBackground(true);
    QPalette branca = faixa->palette();
    branca.setColor(QPalette::Window, Qt::white);
    faixa->setPalette(branca);
    btnConfirmar = CriaBotaoFigura(faixa, QStringLiteral("btnConfirmar"),
                                   QStringLiteral("Confirmar"), TFigura::Confirmar);
    btnConfirmar->move(474, 5);
    btnCancelar = CriaBotaoFigura(faixa, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"),
                                  TFigura::Cancelar);
    btnCancelar->move(537, 5);
    connect(btnConfirmar, &QToolButton::clicked, this,
            &TFCadastroClienteUtilOffline::btnConfirmarClick);
    connect(btnCancelar, &QToolButton::clicked, this,
            &TFCadastroClienteUtilOffline::btnCancelarClick);

    const QList<QWidget*> ordem{dbCodigo,     DBEdit2,       DBEdit3,  DBEdit4,      DBEditC3,
                                DBComboBoxC1, DBEdit5,       DBEdit6,  DBEdit7,      DBEdit8,
                                edtTelefone,  DBEdit10,      DBEdit11, DBEdit12,     DBCIDADE,
                                DBEditC1,     edtNascimento, DBEditC2, btnConfirmar, btnCancelar};
    // Chains each widget to the next: the 20 widgets give 19 setTabOrder calls, from dbCodigo
    // through to btnCancelar.
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

// Does nothing when a picker already exists. The picker gets a reference to ModeloCidades, so both
// show the same list, and this form as its parent.
void TFCadastroClienteUtilOffline::CriaSelecaoCidade() {
    if (!FSelecaoCidade)
        FSelecaoCidade = new TFSelecaoCidadeOffline(*ModeloCidades, this);
}

// The query is reopened first, because the model copies its rows from Cadastro.QListaCidade.
void TFCadastroClienteUtilOffline::ReabreListaCidade() {
    Cadastro.ReabreListaCidade();
    ModeloCidades->Carrega(Cadastro.QListaCidade);
}

// A null codcidade gives row -1, which blanks the box. Otherwise the row comes from LinhaDoCodigo.
// The index is set only when it differs.
void TFCadastroClienteUtilOffline::mostraCidade() {
    const QVariant codigo = TabCliente.FieldByName(QStringLiteral("codcidade"));
    const int linha = codigo.isNull() ? -1 : ModeloCidades->LinhaDoCodigo(codigo.toInt());
    if (DBCIDADE->currentIndex() != linha)
        DBCIDADE->setCurrentIndex(linha);
}

// mostraCidade runs even when Cadastro rejects the city, so the box always ends up showing what
// the record really holds.
void TFCadastroClienteUtilOffline::DefineCidade(int codcidade) {
    try {
        Cadastro.DefineCidade(codcidade);
    } catch (const EErro& e) {
        alerta(e.Mensagem());
    }
    mostraCidade();
}

// Spontaneous show events come from the window system, for example a restore. Only a show that Qt
// starts (show or exec) centers the form and runs FormShow.
void TFCadastroClienteUtilOffline::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    FormShow();
}

// Clears the previous result so a caller never reads an earlier show's CodCliente. An EErro in any
// step skips the remaining steps and is shown, but focus still goes to the name field.
void TFCadastroClienteUtilOffline::FormShow() {
    CodCliente = 0;
    confirmou = false;
    try {
        Cadastro.LeConfiguracao();
        ReabreListaCidade();
        Cadastro.PreparaRegistro(Nome, CPF);
        edtNascimento->set_01Obrigatorio(Cadastro.NascimentoObrigatorio());
        edtTelefone->set_01Obrigatorio(Cadastro.TelefoneObrigatorio());
        // Depending on the configuration, the disabled code field shows either codigoficha or
        // codcliente. Its title is resized for the new text.
        if (Cadastro.ExibeCodFicha()) {
            lbCodigo->setText(QStringLiteral("Cód. Ficha"));
            dbCodigo->SetDataField(&TabCliente, QStringLiteral("codigoficha"));
        } else {
            lbCodigo->setText(QStringLiteral("Código"));
            dbCodigo->SetDataField(&TabCliente, QStringLiteral("codcliente"));
        }
        ajustaTitulo(lbCodigo);
    } catch (const EErro& e) {
        alerta(e.Mensagem());
    }
    DBEdit2->setFocus();
}

// Skipped while fecha is closing the form or the form is hidden, so focus leaving the field as the
// dialog goes away does not validate the document again. On a rejected document, the message is
// shown and focus moves to DBEdit11.
void TFCadastroClienteUtilOffline::documentoSai() {
    if (FFechando || !isVisible())
        return;
    try {
        Cadastro.DefineDocumento(DBEdit3->text());
    } catch (const EErro&) {
        alerta(MensagemValorIncorreto);
        DBEdit11->setFocus();
    }
}

// Confirma receives the document text as typed. Incompleto and DocumentoJaCadastrado only warn and
// leave the form open for correction.
void TFCadastroClienteUtilOffline::btnConfirmarClick() {
    TCadastroClienteOffline::TResultado resultado;
    try {
        resultado = Cadastro.Confirma(DBEdit3->text());
    } catch (const EErro& e) {
        // The record stays pending and the form open, so nothing typed is lost.
        alerta(e.Mensagem());
        return;
    }
    switch (resultado) {
    case TCadastroClienteOffline::TResultado::Incompleto:
        alerta(MensagemCadastroIncompleto);
        return;
    case TCadastroClienteOffline::TResultado::DocumentoJaCadastrado:
        alerta(MensagemCnpjCpfJaCadastrado);
        return;
    case TCadastroClienteOffline::TResultado::Gravado:
        break;
    }
    // The code is read only after Gravado; every other path leaves CodCliente at the 0 set by
    // FormShow.
    CodCliente = Cadastro.CodCliente();
    confirmou = true;
    alerta(MensagemOperacaoRealizada);
    fecha(QDialog::Accepted);
}

// The record is cancelled before the dialog closes with Rejected, and confirmou stays false.
void TFCadastroClienteUtilOffline::btnCancelarClick() {
    confirmou = false;
    Cadastro.Cancela();
    alerta(MensagemOperacaoCancelada);
    fecha(QDialog::Rejected);
}

// The picker is created if needed and destroyed after every use. If the reload fails, only a
// warning is shown and the picker still opens with whatever the model holds.
void TFCadastroClienteUtilOffline::btnLocalizaCidadeClick() {
    CriaSelecaoCidade();
    // The picker shows the list as it is now in the database.
    try {
        ReabreListaCidade();
    } catch (const EErro& e) {
        alerta(e.Mensagem());
    }
    const int resultado = FSelecaoCidade->exec();
    const std::optional<int> cidade = FSelecaoCidade->CidadeEscolhida();
    // The choice is read before the picker is deleted. An empty choice (Cancelar) keeps the city.
    // Any value, including the 0 that Esc gives, goes to DefineCidade, so Esc clears the city.
    delete FSelecaoCidade;
    FSelecaoCidade = nullptr;
    if (cidade)
        DefineCidade(*cidade);
    // Focus moves to the city box only on Confirmar. Esc and Cancelar both return Rejected.
    if (resultado == QDialog::Accepted)
        DBCIDADE->setFocus();
}

// While the flag is set, closeEvent lets the close through and documentoSai does nothing. It is
// cleared again after done returns, so later close attempts are ignored once more.
void TFCadastroClienteUtilOffline::fecha(int resultado) {
    FFechando = true;
    done(resultado);
    FFechando = false;
}

// Accepting Esc here keeps it away from QDialog::keyPressEvent, which would otherwise reject the
// dialog.
void TFCadastroClienteUtilOffline::keyPressEvent(QKeyEvent* e) {
    // Only Confirmar and Cancelar close the form: Esc does nothing here.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// A close from the title bar or the system is ignored; only a close that fecha starts is accepted.
void TFCadastroClienteUtilOffline::closeEvent(QCloseEvent* e) {
    if (!FFechando)
        e->ignore();
}

// Only the connection name is kept; no connection or form exists until Cadastro is called.
TFormulariosOffline::TFormulariosOffline(QString nomeConexao)
    : FNomeConexao(std::move(nomeConexao)) {}

// The forms go before the connection they work on.
TFormulariosOffline::~TFormulariosOffline() = default;

// The first call creates the connection, the form and its picker; every later call returns the
// same form.
TFCadastroClienteUtilOffline& TFormulariosOffline::Cadastro() {
    if (!FCadastro) {
        FConexao = std::make_unique<TConexao>(FNomeConexao);
        try {
            // An EErro from reading the ini or from connecting is logged and not rethrown. The
            // form is still built on the connection, whatever state it is in.
            ConectaComIni(*FConexao, TConfiguracaoIni::Le());
        } catch (const EErro& e) {
            GravaLogErro(QString(), QString(), QStringLiteral("ConectaFormulariosOffline"),
                         e.Mensagem(), false);
        }
        FCadastro = std::make_unique<TFCadastroClienteUtilOffline>(*FConexao);
        FCadastro->CriaSelecaoCidade();
    }
    return *FCadastro;
}
