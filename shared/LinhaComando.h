#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The programs' command line. Without options a program opens its window; the options below
// run without any window and need no display, so the program must know which before it makes
// its application object (a widget application refuses to start without a display).
class TLinhaComando {
public:
    enum class TModo { Janela, Ajuda, Versao, Verifica, Servico, GravaConfiguracoes, Erro };

    // `comServico`: the program offers --servico (the importer).
    explicit TLinhaComando(bool comServico);

    // Reads the arguments (the program's name first). Options it does not know are left for
    // the window mode, where the toolkit takes its own (-platform, -style...); Modo() gives
    // Erro only when no application object is left to take them.
    void Analisa(const QStringList& argumentos, bool aceitaDesconhecidas);

    TModo Modo() const { return FModo; }
    bool SemJanela() const { return FModo != TModo::Janela; }
    QString Erro() const { return FErro; }
    // The importer's window started by the session's log-on entry (--inicio-sessao): a
    // database that does not answer yet is waited for instead of ending the program.
    bool InicioSessao() const;
    // --grava-configuracoes: the file whose values go into arquivo.ini.
    QString ArquivoConfiguracoes() const;
    QString Ajuda() const;
    // "VareloImportadorAPI 16".
    static QString Versao();
    // Answers the modes both programs answer alike (help, version, an option it does not
    // know) on the standard streams; their exit status. -1 for the program's own modes.
    int RespondeComum() const;

private:
    QCommandLineParser FParser;
    QList<QCommandLineOption> FOpcoes;
    bool FComServico;
    TModo FModo = TModo::Janela;
    QString FErro;
};

// The arguments as the C runtime gave them, for the analysis made before the application
// object exists.
QStringList ArgumentosDe(int argc, char* argv[]);

// On Windows a program built for the window subsystem has no console of its own: started from
// a command prompt, what the modes without a window print would go nowhere. This attaches the
// standard streams that are not already redirected (to a pipe or a file) to the console of the
// process that started it, when there is one. Nothing elsewhere.
void LigaConsoleDoPai();
