/*
 * Builds and runs the settings dialog. The constructor lays out the database and service fields,
 * then fills them through carrega from the ini file at FArquivo. Valores reads the fields back and
 * feeds two paths. Testa runs the injected check on a QThread; each step returns through queued
 * calls into mostraPasso until fimDoTeste joins and frees the thread. Salva checks the port and
 * writes the ini, on Windows falling back to an elevated copy of the program. FLinhas, filled by
 * mostraPasso, is read by Diagnostico, which adds the version, the ini path and the log tail, then
 * masks the typed password.
 */
#include "shared/ui/UConfiguracoes.h"

#include "shared/Caminhos.h"
#include "shared/LinhaComando.h"
#include "shared/uFuncoesUteis.h"
#include "shared/ui/Figuras.h"
#include "shared/Verificacao.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#ifdef Q_OS_WIN
#include <string>
#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>
#endif

namespace {
#ifdef Q_OS_WIN
// Where only administrators write (the program data folder of an installed copy), a copy of
// this program run as administrator (Windows asks the user to confirm) saves the values,
// handed over in a file of the user's own temporary folder that it removes. The window stays
// painted meanwhile. The error in words, or empty.
QString gravaComoAdministrador(QWidget* janela, const TConfiguracaoIni& c) {
    // QTemporaryFile replaces the XXXXXX with a unique suffix and removes the file when valores
    // goes out of scope. That happens only after the elevated process has been waited for, so the
    // copy still finds the file.
    QTemporaryFile valores(QDir::tempPath() + QStringLiteral("/varelo-configuracoes-XXXXXX.ini"));
    if (!valores.open())
        return QStringLiteral("não foi possível criar um arquivo temporário: %1")
            .arg(valores.errorString());
    // Closed so GravaValoresIni can open it by name; closing does not delete it, and the object
    // keeps the file on disk until its destruction.
    valores.close();
    if (const QString erro = GravaValoresIni(valores.fileName(), c.ComoValoresIni());
        !erro.isEmpty())
        return erro;
    const std::wstring programa =
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdWString();
    // The path is quoted so a temporary folder with spaces in its name reaches the elevated copy
    // as one argument.
    const std::wstring argumentos = QStringLiteral("--grava-configuracoes \"%1\"")
                                        .arg(QDir::toNativeSeparators(valores.fileName()))
                                        .toStdWString();
    SHELLEXECUTEINFOW pedido{};
    pedido.cbSize = sizeof(pedido);
    // NOCLOSEPROCESS hands back hProcess so the exit code can be read below; NOASYNC makes the
    // call finish launching before it returns.
    pedido.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    pedido.hwnd = reinterpret_cast<HWND>(janela->window()->winId());
    // The runas verb is what makes Windows ask for administrator confirmation before starting the
    // copy.
    pedido.lpVerb = L"runas";
    pedido.lpFile = programa.c_str();
    pedido.lpParameters = argumentos.c_str();
    pedido.nShow = SW_HIDE;
    // Success with a null hProcess means no process can be waited on, so it is treated as a
    // failure too.
    if (!ShellExecuteExW(&pedido) || !pedido.hProcess) {
        const DWORD falha = GetLastError();
        return falha == ERROR_CANCELLED
                   ? QStringLiteral("o Windows pediu a confirmação de um administrador, e ela "
                                    "não foi dada")
                   : QStringLiteral("não foi possível pedir a um administrador que salvasse "
                                    "(erro %1 do Windows)")
                         .arg(falha);
    }
    // Polls every 50 ms so paint and timer events keep running. User input is excluded, so the
    // dialog cannot be clicked or typed into while the copy works.
    while (WaitForSingleObject(pedido.hProcess, 50) == WAIT_TIMEOUT)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Starts non-zero so that a failed GetExitCodeProcess counts as a failed save.
    DWORD codigo = 1;
    GetExitCodeProcess(pedido.hProcess, &codigo);
    CloseHandle(pedido.hProcess);
    // Only exit code 0 counts as success; any other code gives a message naming the path the copy
    // was meant to write.
    return codigo == 0 ? QString()
                       : QStringLiteral("a cópia do programa executada como administrador não "
                                        "conseguiu gravar %1")
                             .arg(QDir::toNativeSeparators(CaminhoParaGravarIni()));
}
#endif

// The encryption choices: what the list shows, and the value of [bd] ssl (empty: the key is
// left out, libpq's own default).
struct TModoCriptografia {
    const char* Texto;
    const char* Valor;
};
// The order here is the order of the combo box. carrega looks entries up by Valor against the
// lowercased ini value, so every Valor must stay lower case.
const TModoCriptografia ModosCriptografia[] = {
    {"Padrão (criptografa quando o servidor oferece)", ""},
    {"Desligada (disable)", "disable"},
    {"Quando o servidor oferece (prefer)", "prefer"},
    {"Exigida (require)", "require"},
    {"Exigida, com o certificado do servidor conferido (verify-full)", "verify-full"},
};

// How many of the log's last lines the diagnosis carries.
constexpr int LinhasDoLog = 40;

// The object name lets the field be found with findChild by that name, independently of its row
// label.
QLineEdit* campo(const QString& nome, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

// A field with a "..." button that picks a file (or a folder) for it.
QWidget* comEscolha(QLineEdit* edit, bool pasta, const QString& titulo) {
    // The container takes the field's current parent; adding the field to the container's layout
    // then reparents it into the container.
    auto* caixa = new QWidget(edit->parentWidget());
    auto* linha = new QHBoxLayout(caixa);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(edit);
    auto* botao = new QToolButton(caixa);
    botao->setText(QStringLiteral("..."));
    botao->setToolTip(titulo);
    linha->addWidget(botao);
    // The field is the connection's context, so the lambda is dropped when the field is destroyed.
    QObject::connect(botao, &QToolButton::clicked, edit, [edit, pasta, titulo] {
        const QString atual = QDir::fromNativeSeparators(edit->text());
        // A file dialog starts in the folder of the current path; a folder dialog starts at the
        // path itself.
        const QString escolhido =
            pasta ? QFileDialog::getExistingDirectory(edit, titulo, atual)
                  : QFileDialog::getOpenFileName(edit, titulo, QFileInfo(atual).path(),
                                                 QStringLiteral("Certificados (*.pem *.crt);;"
                                                                "Todos os arquivos (*)"));
        // A cancelled dialog returns empty and leaves the field unchanged. A chosen folder gets a
        // trailing separator, e.g. C:\fotos becomes C:\fotos\.
        if (!escolhido.isEmpty())
            edit->setText(QDir::toNativeSeparators(escolhido) +
                          (pasta ? QString(QDir::separator()) : QString()));
    });
    return caixa;
}

// Returns at most the last LinhasDoLog lines of the log, read only from its final 64 KiB, or a
// note naming the path when the log cannot be opened.
QString ultimasLinhasDoLog() {
    QFile log(CaminhoArquivoLog());
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(nenhum log em %1)").arg(CaminhoArquivoLog());
    // The end of the file is enough: a log may hold megabytes.
    const qint64 inicio = qMax<qint64>(0, log.size() - 64 * 1024);
    log.seek(inicio);
    QStringList linhas = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    // For a 100 KiB log, reading starts at byte 36864 (102400 minus 65536), so the first piece is
    // a partial line and is dropped.
    if (inicio > 0 && !linhas.isEmpty())
        linhas.removeFirst(); // cut in the middle
    // Trailing blank pieces, such as the one after the final newline, are dropped before counting,
    // so they take none of the 40 places.
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
        linhas.removeLast();
    // Trimming also strips the carriage return that CRLF lines leave after the split on '\n'.
    for (QString& l : linhas)
        l = l.trimmed();
    // With 25 lines all are kept; with 100, mid(60) keeps the last 40.
    return linhas.mid(qMax(0, int(linhas.size()) - LinhasDoLog)).join(QLatin1Char('\n'));
}
} // namespace

// FArquivo is fixed here, once, and carrega, Salva and Diagnostico all use it.
TFConfiguracoes::TFConfiguracoes(TVerifica verifica, QWidget* parent)
    : QDialog(parent), FVerifica(std::move(verifica)), FArquivo(CaminhoParaGravarIni()) {
    setObjectName(QStringLiteral("FConfiguracoes"));
    setWindowTitle(QStringLiteral("Configurações"));
    setWindowIcon(QIcon(figuras::IconeBandeja(32)));

    auto* layout = new QVBoxLayout(this);
    lbArquivo = new QLabel(this);
    lbArquivo->setWordWrap(true);
    lbArquivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lbArquivo);

    auto* banco = new QGroupBox(QStringLiteral("Banco de dados"), this);
    auto* fb = new QFormLayout(banco);
    edtServidor = campo(QStringLiteral("edtServidor"), banco);
    edtPorta = campo(QStringLiteral("edtPorta"), banco);
    edtBanco = campo(QStringLiteral("edtBanco"), banco);
    edtUsuario = campo(QStringLiteral("edtUsuario"), banco);
    edtSenha = campo(QStringLiteral("edtSenha"), banco);
    edtSenha->setEchoMode(QLineEdit::Password);
    cbCriptografia = new QComboBox(banco);
    cbCriptografia->setObjectName(QStringLiteral("cbCriptografia"));
    // Each item stores its Valor as data, which Valores returns and carrega searches for.
    for (const TModoCriptografia& m : ModosCriptografia)
        cbCriptografia->addItem(QString::fromUtf8(m.Texto), QString::fromUtf8(m.Valor));
    edtCertificadoBanco = campo(QStringLiteral("edtCertificadoBanco"), banco);
    edtCertificadoBanco->setPlaceholderText(QStringLiteral("só para verify-full"));
    fb->addRow(QStringLiteral("Servidor"), edtServidor);
    fb->addRow(QStringLiteral("Porta"), edtPorta);
    fb->addRow(QStringLiteral("Banco"), edtBanco);
    fb->addRow(QStringLiteral("Usuário"), edtUsuario);
    fb->addRow(QStringLiteral("Senha"), edtSenha);
    fb->addRow(QStringLiteral("Criptografia"), cbCriptografia);
    fb->addRow(QStringLiteral("Certificado do banco"),
               comEscolha(edtCertificadoBanco, false,
                          QStringLiteral("Autoridade que assina o certificado do banco")));
    layout->addWidget(banco);

    auto* servico = new QGroupBox(QStringLiteral("Serviço e fotos"), this);
    auto* fs = new QFormLayout(servico);
    edtEndereco = campo(QStringLiteral("edtEndereco"), servico);
    edtCertificadoServico = campo(QStringLiteral("edtCertificadoServico"), servico);
    edtCertificadoServico->setPlaceholderText(QStringLiteral("as autoridades do sistema"));
    edtPastaFotos = campo(QStringLiteral("edtPastaFotos"), servico);
    fs->addRow(QStringLiteral("Endereço do serviço"), edtEndereco);
    fs->addRow(QStringLiteral("Certificado do serviço"),
               comEscolha(edtCertificadoServico, false,
                          QStringLiteral("Autoridades do certificado do serviço")));
    fs->addRow(QStringLiteral("Pasta das fotos"),
               comEscolha(edtPastaFotos, true, QStringLiteral("Pasta das fotos dos produtos")));
    layout->addWidget(servico);

    lstTeste = new QListWidget(this);
    lstTeste->setObjectName(QStringLiteral("lstTeste"));
    lstTeste->setMinimumHeight(lstTeste->fontMetrics().height() * 6);
    lstTeste->setWordWrap(true);
    layout->addWidget(lstTeste);

    auto* botoes = new QDialogButtonBox(this);
    btnTestar = botoes->addButton(QStringLiteral("Testar conexão"), QDialogButtonBox::ActionRole);
    btnCopiar =
        botoes->addButton(QStringLiteral("Copiar diagnóstico"), QDialogButtonBox::ActionRole);
    // Salvar does not rely on its AcceptRole; its own click handler below decides whether the
    // dialog closes.
    btnSalvar = botoes->addButton(QStringLiteral("Salvar"), QDialogButtonBox::AcceptRole);
    btnFechar = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    btnSalvar->setDefault(true);
    layout->addWidget(botoes);
    connect(btnTestar, &QPushButton::clicked, this, &TFConfiguracoes::Testa);
    connect(btnCopiar, &QPushButton::clicked, this, &TFConfiguracoes::CopiaDiagnostico);
    // The dialog closes only when Salva reports success; on failure it stays open after Salva's
    // message.
    connect(btnSalvar, &QPushButton::clicked, this, [this] {
        if (Salva())
            accept();
    });
    connect(btnFechar, &QPushButton::clicked, this, &TFConfiguracoes::reject);

    // Filled last, once every widget exists, from what TConfiguracaoIni::Le returns for FArquivo.
    carrega(TConfiguracaoIni::Le(FArquivo));
    setMinimumWidth(fontMetrics().averageCharWidth() * 80);
}

// A test still running is joined before the members go, since the thread's lambda captured this.
TFConfiguracoes::~TFConfiguracoes() {
    if (FTeste) {
        FTeste->wait();
        delete FTeste;
    }
}

void TFConfiguracoes::carrega(const TConfiguracaoIni& ini) {
    lbArquivo->setText(QFileInfo(FArquivo).isFile()
                           ? QStringLiteral("Arquivo: %1").arg(QDir::toNativeSeparators(FArquivo))
                           : QStringLiteral("Nenhum arquivo.ini encontrado: valem os valores "
                                            "padrão abaixo. Salvar cria %1.")
                                 .arg(QDir::toNativeSeparators(FArquivo)));
    edtServidor->setText(ini.Host);
    edtPorta->setText(ini.Porta);
    edtBanco->setText(ini.Nome);
    edtUsuario->setText(ini.Login);
    edtSenha->setText(ini.Senha);
    // The lookup uses the lowercased ini value, so REQUIRE in the file selects the require entry.
    const int modo = cbCriptografia->findData(ini.Ssl.toLower());
    if (modo >= 0) {
        cbCriptografia->setCurrentIndex(modo);
    } else {
        // A value the list does not offer (allow, verify-ca, a mistake) is kept as written.
        cbCriptografia->addItem(ini.Ssl, ini.Ssl);
        cbCriptografia->setCurrentIndex(cbCriptografia->count() - 1);
    }
    edtCertificadoBanco->setText(ini.SslCertificado);
    edtEndereco->setText(ini.ApiUrl);
    edtCertificadoServico->setText(ini.ApiCertificado);
    edtPastaFotos->setText(ini.PastaImagens);
}

// Every field but the password is trimmed; the password is taken exactly as typed. Ssl comes from
// the selected item's data, not its text.
TConfiguracaoIni TFConfiguracoes::Valores() const {
    TConfiguracaoIni c;
    c.Host = edtServidor->text().trimmed();
    c.Porta = edtPorta->text().trimmed();
    c.Nome = edtBanco->text().trimmed();
    c.Login = edtUsuario->text().trimmed();
    c.Senha = edtSenha->text();
    c.Ssl = cbCriptografia->currentData().toString();
    c.SslCertificado = edtCertificadoBanco->text().trimmed();
    c.ApiUrl = edtEndereco->text().trimmed();
    c.ApiCertificado = edtCertificadoServico->text().trimmed();
    c.PastaImagens = edtPastaFotos->text().trimmed();
    return c;
}

void TFConfiguracoes::Testa() {
    // A second call while a test runs does nothing; btnTestar also stays disabled until
    // fimDoTeste.
    if (FTeste)
        return;
    lstTeste->clear();
    // Emptied now, so Diagnostico and LinhasDoTeste report only this run's lines.
    FLinhas.clear();
    btnTestar->setEnabled(false);
    btnTestar->setText(QStringLiteral("Testando..."));
    // The values are copied before the thread starts, so the thread never touches the widgets.
    const TConfiguracaoIni ini = Valores();
    // The steps run on a thread of their own (the connections they make are made and closed
    // there); each outcome comes back to this window as a queued call. The window outlives
    // the thread (its destructor waits for it).
    FTeste = QThread::create([this, ini, verifica = FVerifica] {
        TVerificacao v([this](const QString& nome, bool ok, const QString& texto) {
            // Each step, reported on the worker thread, is posted to this object's thread; nome
            // and texto are captured by value so they outlive the step.
            QMetaObject::invokeMethod(
                this, [this, nome, ok, texto] { mostraPasso(nome, ok, texto); },
                Qt::QueuedConnection);
        });
        // An empty TVerifica runs no steps, and the test ends at once with an empty list.
        if (verifica)
            verifica(v, ini);
        // Posted after every step call from the same thread, so it arrives after all of this run's
        // mostraPasso calls.
        QMetaObject::invokeMethod(this, &TFConfiguracoes::fimDoTeste, Qt::QueuedConnection);
    });
    FTeste->setObjectName(QStringLiteral("Testar conexão"));
    FTeste->start();
}

void TFConfiguracoes::mostraPasso(const QString& nome, bool ok, const QString& texto) {
    // FLinhas keeps the check's own line for Diagnostico; the list shows the plain-words version,
    // with that line as its tooltip.
    FLinhas << TVerificacao::Linha(nome, ok, texto);
    auto* item = new QListWidgetItem(verificacao::EmPalavrasDaLoja(nome, ok, texto), lstTeste);
    item->setIcon(
        QIcon(figuras::IconeBandeja(16, ok ? figuras::TSelo::Visto : figuras::TSelo::Cruz)));
    item->setToolTip(FLinhas.last());
    lstTeste->scrollToItem(item);
}

// Runs on the window's thread once the worker has posted it. The wait covers only the moment until
// the thread really finishes. Clearing FTeste makes Testando false and lets Testa start again.
void TFConfiguracoes::fimDoTeste() {
    if (FTeste) {
        FTeste->wait();
        delete FTeste;
        FTeste = nullptr;
    }
    btnTestar->setEnabled(true);
    btnTestar->setText(QStringLiteral("Testar conexão"));
    Q_EMIT TesteTerminado();
}

bool TFConfiguracoes::Salva() {
    const TConfiguracaoIni c = Valores();
    bool portaOk = false;
    // Only parsing as an integer is checked: 5432 passes, 54a fails.
    c.Porta.toInt(&portaOk);
    if (!portaOk) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("A porta do banco deve ser um número (por exemplo "
                                            "5432)."));
        edtPorta->setFocus();
        return false;
    }
    // The direct write comes first. On Windows the elevated route is taken only when it failed and
    // the folder does not accept files, so other write errors are shown as they are.
    QString erro = GravaValoresIni(FArquivo, c.ComoValoresIni());
#ifdef Q_OS_WIN
    if (!erro.isEmpty() && !PastaAceitaArquivos(QFileInfo(FArquivo).path()))
        erro = gravaComoAdministrador(this, c);
#endif
    if (!erro.isEmpty()) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("As configurações não foram salvas: %1").arg(erro));
        return false;
    }
    // Emitted only after a successful write, by either route.
    Q_EMIT Salvo();
    return true;
}

QString TFConfiguracoes::Diagnostico() const {
    // The sections come in order: version, ini path (flagged when missing), test lines or a
    // not-tested note, then the log tail.
    QString d = TLinhaComando::Versao() + QLatin1Char('\n');
    d += QStringLiteral("arquivo.ini: %1%2\n")
             .arg(QDir::toNativeSeparators(FArquivo),
                  QFileInfo(FArquivo).isFile() ? QString() : QStringLiteral(" (não existe)"));
    d += QStringLiteral("\nTeste de conexão:\n");
    d += FLinhas.isEmpty() ? QStringLiteral("(não testado)\n")
                           : FLinhas.join(QLatin1Char('\n')) + QLatin1Char('\n');
    d += QStringLiteral("\nÚltimas linhas do log (%1):\n%2\n")
             .arg(QDir::toNativeSeparators(CaminhoArquivoLog()), ultimasLinhasDoLog());
    // The password never leaves the PC, wherever a step or the log may have written it.
    const QString senha = edtSenha->text();
    if (!senha.isEmpty())
        d.replace(senha, QStringLiteral("********"));
    return d;
}

void TFConfiguracoes::CopiaDiagnostico() {
    QApplication::clipboard()->setText(Diagnostico());
}
