#pragma once

#include "shared/ArquivoIni.h"

#include <functional>
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QThread;
class TVerificacao;

// "Configurações": arquivo.ini without Notepad. The database (server, port, database, user,
// password, encryption and its certificate), the service's address and certificate, and the
// picture folder, as the program reads them now (defaults filled in). "Testar conexão" runs the
// program's check with what is typed, on a thread of its own, each step shown as it completes
// in plain words (the check's own line as its tooltip); "Salvar" writes the values into
// arquivo.ini, keeping what it does not know (on Windows, where only administrators may write
// there, through a copy of the program run as one); "Copiar diagnóstico" puts on the clipboard what
// the last test found, the program's version and the last log entries, never the password.
class TFConfiguracoes : public QDialog {
    Q_OBJECT
public:
    // The program's check after arquivo.ini (VerificaImportador, VerificaExportador).
    using TVerifica = std::function<void(TVerificacao&, const TConfiguracaoIni&)>;

    explicit TFConfiguracoes(TVerifica verifica, QWidget* parent = nullptr);
    // A test in hand is waited for (its steps give up within their time limits).
    ~TFConfiguracoes() override;

    // The values as typed.
    TConfiguracaoIni Valores() const;
    // Whether a test is in hand.
    bool Testando() const { return FTeste != nullptr; }
    // The check's lines of the last test, as --verifica prints them.
    const QStringList& LinhasDoTeste() const { return FLinhas; }
    // The text "Copiar diagnóstico" puts on the clipboard.
    QString Diagnostico() const;

    QLabel* lbArquivo;
    QLineEdit* edtServidor;
    QLineEdit* edtPorta;
    QLineEdit* edtBanco;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QComboBox* cbCriptografia;
    QLineEdit* edtCertificadoBanco;
    QLineEdit* edtEndereco;
    QLineEdit* edtCertificadoServico;
    QLineEdit* edtPastaFotos;
    QListWidget* lstTeste;
    QPushButton* btnTestar;
    QPushButton* btnCopiar;
    QPushButton* btnSalvar;
    QPushButton* btnFechar;

public Q_SLOTS:
    void Testa();
    // Writes arquivo.ini; false (and says why) when it could not.
    bool Salva();
    void CopiaDiagnostico();

Q_SIGNALS:
    void TesteTerminado();
    // arquivo.ini was written: the program connects again with it.
    void Salvo();

private:
    void carrega(const TConfiguracaoIni& ini);
    void mostraPasso(const QString& nome, bool ok, const QString& texto);
    void fimDoTeste();

    TVerifica FVerifica;
    QString FArquivo;
    QThread* FTeste = nullptr;
    QStringList FLinhas;
};
