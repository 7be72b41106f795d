#pragma once

#include <exception>
#include <QByteArray>
#include <QString>
#include <utility>

// What every error of the system is: a message shown to the user and written to the log. It
// lives in the lowest library so that the reader's conversion errors (EJsonDTO), the
// programs' errors (EErro) and the reference service share it: one catch of EErroBase gets
// the message of any of them.
class EErroBase : public std::exception {
public:
    explicit EErroBase(QString mensagem)
        : FMensagem(std::move(mensagem)), FUtf8(FMensagem.toUtf8()) {}
    const QString& Mensagem() const noexcept { return FMensagem; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMensagem;
    QByteArray FUtf8;
};

// The one exception type of both programs and of the service. Database and transport errors
// are wrapped with their own text.
class EErro : public EErroBase {
public:
    using EErroBase::EErroBase;
};

// An error already logged and shown where it happened: whoever stops it on its way up does not
// show it again (one failure, one alert).
class EErroMostrado : public EErro {
public:
    using EErro::EErro;
};

// The message of any error: our own keep theirs exactly; anything else (a library's, an
// allocation failure) gives its what() text.
inline QString MensagemDe(const std::exception& e) {
    if (const auto* nosso = dynamic_cast<const EErroBase*>(&e))
        return nosso->Mensagem();
    return QString::fromUtf8(e.what());
}
