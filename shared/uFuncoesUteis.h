#pragma once

#include <functional>
#include <QString>
#include <QtGlobal>

class QObject;

// Kinds of the modal alert, in the order they are stored.
enum class TTipoAlerta : quint8 {
    TAConfirmaCancela = 0,
    TASimNao = 1,
    TAPressioneESC = 2,
    TANaoSim = 3,
    TAPersonalizado = 4,
};

// How the alert and loading operations reach the screen. The program installs the real
// windows at start; a test installs a recorder that answers in advance, so no test ever waits
// on a modal dialog.
class IApresentador {
public:
    virtual ~IApresentador() = default;
    // Shows the alert and waits for the user's answer.
    virtual bool ExibeMensagem(const QString& Texto, TTipoAlerta Tipo,
                               const QString& CaptionConfirmar, const QString& CaptionCancelar) = 0;
    // Shows the alert without waiting: `resposta` (may be empty) gets the answer once the user
    // gave it. By default the waiting one, answered as it returns.
    virtual void MostraMensagem(const QString& Texto, TTipoAlerta Tipo,
                                const QString& CaptionConfirmar, const QString& CaptionCancelar,
                                const std::function<void(bool)>& resposta) {
        const bool r = ExibeMensagem(Texto, Tipo, CaptionConfirmar, CaptionCancelar);
        if (resposta)
            resposta(r);
    }
    // Runs `depois` once no alert shown by MostraMensagem is open any more (at once when none
    // is).
    virtual void AposAlertas(const std::function<void()>& depois) { depois(); }
    virtual void ExibeCarregando(bool Fechar) = 0;
    virtual void AtualizaCarregando(const QString& Texto) = 0;
};

// Installs the presenter used from now on (null: alerts go to the standard error stream and
// answer false). The caller keeps ownership. The presenter belongs to the thread that installs
// it (the window thread): a call from another thread (the programs' work runs on a thread of
// its own) is handed to the presenter's thread as a queued call and the caller goes on at
// once, so the work never stands still behind an unanswered alert. The calls of one thread
// reach the screen in the order they were made.
void InstalaApresentador(IApresentador* apresentador);
IApresentador* ApresentadorAtual();

// Shows Texto in the presenter's alert, as TextoDeAlerta gives it. On the presenter's thread
// the alert is modal and the call returns the user's answer. From another thread the alert is
// told, not asked: it is shown without waiting (still modal for the user) and the call returns
// false at once, the answer of an alert without buttons. Work that needs an answer asks with
// PerguntaMensagem.
bool ExibeMensagem(const QString& Texto, TTipoAlerta Tipo, const QString& CaptionConfirmar = {},
                   const QString& CaptionCancelar = {});
// A question from any thread, without waiting for it: the alert is shown on the presenter's
// thread and `resposta` runs on `receptor`'s thread with the user's answer (false without a
// presenter), in a queued call; never once `receptor` is gone. The thread that asked goes on
// serving its events meanwhile.
void PerguntaMensagem(const QString& Texto, TTipoAlerta Tipo, QObject* receptor,
                      const std::function<void(bool)>& resposta,
                      const QString& CaptionConfirmar = {}, const QString& CaptionCancelar = {});
// Runs `depois` on the presenter's thread once the alerts raised so far, from any thread, were
// answered (at once without a presenter): what ends the program after a failure waits there
// until the user read why.
void AposAlertas(const std::function<void()>& depois);
void ExibeCarregando(bool Fechar);
void AtualizaCarregando(const QString& Texto);
// How many alerts the calling thread raised so far (ExibeMensagem, PerguntaMensagem, and
// GravaLogErro with its alert): a worker tells by it whether a failed run already showed its
// error, so that one failure gives one alert.
int AlertasDestaLinha();
// The end of a failed run of the work (`Funcao`, with the error's text): logged and shown,
// unless the run showed an alert since `alertasAntes` (AlertasDestaLinha at its start) or the
// text is empty (the run reported what it had to).
void RelataFalhaSemAlerta(const QString& Funcao, const QString& Erro, int alertasAntes);

// From this call on, GravaLogErro on the calling thread writes and shows each entry (its module,
// table, function and error) once: a failure that repeats on every attempt of a worker that
// never stops (the database down, the service refusing the list) is reported the first time
// only, for as long as the thread runs. The most recent 4,096 entries are remembered.
void RelataUmaVezPorLinha();

// What an alert shows of a text at most: a screenful, whatever the text (the service's
// answers reach alerts, a 1 MB refusal among them).
constexpr int MaximoLinhasAlerta = 20;
constexpr int MaximoCaracteresAlerta = 800;
// The text as an alert shows it: its first MaximoLinhasAlerta lines and MaximoCaracteresAlerta
// characters (code points), and when that leaves something out, a last line saying how much
// ("[... texto cortado: mais 1.234 caracteres]").
QString TextoDeAlerta(const QString& Texto);

// The most characters (code points) of one value an entry of the log keeps.
constexpr int MaximoCaracteresLog = 8192;
// A log file is rotated before an entry would take it past TamanhoMaximoLog bytes: it becomes
// NOME.log.1, the one before NOME.log.2, and so on to GeracoesLog; the oldest is dropped.
constexpr qint64 TamanhoMaximoLog = 10 * 1024 * 1024;
constexpr int GeracoesLog = 5;

// Appends one eight-line entry to the log file beside the executable and, when MostrarAlerta
// is true, shows Erro in the alert. A log that cannot be written never hides the error being
// handled: the alert is still shown.
//
// The values may be texts of the service, so each is written such that the file still reads
// as the entries written: a value over MaximoCaracteresLog characters is cut (never inside a
// surrogate pair) and a last line says how much was left out; every line break in it (CR, LF,
// CR LF, NEL, U+2028, U+2029) is written CR LF; its other control characters are written as
// their pictures (ESC as U+241B); and a line of it that a reader could take for the separator
// (dashes only) or for a field's label ("Data / Hora :", "Erro:") gets "> " in front.
// False when the entry was left out as one the thread reported already (RelataUmaVezPorLinha).
bool GravaLogErro(const QString& Modulo, const QString& Tabela, const QString& Funcao,
                  const QString& Erro, bool MostrarAlerta);

// The log file's path: the executable's path with ".log" in place of its extension. When the
// executable's folder cannot be written (an installed program), the same file name under
// $XDG_STATE_HOME/varelo/ (default ~/.local/state/varelo/); on Windows, also for an installed
// copy (desinstalar.exe beside it), under %LOCALAPPDATA%\Varelo\.
QString CaminhoArquivoLog();
// The folder of the log file; its "LOG" folder is made inside it.
QString PastaLog();
// Puts the log in `pasta` from now on, whatever the rules above say (the Windows service,
// whose account writes under the program data folder); empty goes back to the rules.
void DefinePastaLog(const QString& pasta);
