/*
 * Holds the command line that the window and headless modes of both programs share. The
 * constructor builds the option list, and only the importer (`comServico`) gets --servico and
 * --inicio-sessao. Analisa parses the arguments into one TModo and, on failure, an error text.
 * RespondeComum prints the help, the version or the error text, all three of which need no
 * application object. ArgumentosDe and LigaConsoleDoPai serve the program before that object
 * exists.
 */
#include "shared/LinhaComando.h"

#include <cstdio>

#include <QCoreApplication>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
const QString OpcaoVerifica = QStringLiteral("verifica");
const QString OpcaoServico = QStringLiteral("servico");
const QString OpcaoInicioSessao = QStringLiteral("inicio-sessao");
const QString OpcaoGravaConfiguracoes = QStringLiteral("grava-configuracoes");
} // namespace

// Help and version come first in FOpcoes, so Ajuda lists them first.
TLinhaComando::TLinhaComando(bool comServico) : FComServico(comServico) {
    FOpcoes << QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra esta ajuda e termina."))
            << QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                  QStringLiteral("Mostra a versão e termina."))
            << QCommandLineOption(
                   OpcaoVerifica,
                   comServico
                       ? QStringLiteral("Verifica, sem abrir janela, o arquivo.ini, o banco de "
                                        "dados, o emitente, as configurações e o serviço de nuvem "
                                        "(lista os pedidos sem importar nenhum). Uma linha por "
                                        "passo; termina com 0 só se todos passarem.")
                       : QStringLiteral("Verifica, sem abrir janela, o arquivo.ini, o banco de "
                                        "dados, o emitente, as configurações, o serviço de nuvem "
                                        "(versões das tabelas) e a pasta de imagens. Uma linha "
                                        "por passo; termina com 0 só se todos passarem."));
    if (comServico)
        FOpcoes << QCommandLineOption(
                       OpcaoServico,
                       QStringLiteral("Importa sem janela, de 6 em 6 segundos, até receber "
                                      "SIGTERM ou SIGINT; os alertas vão para o log e para a "
                                      "saída de erros."))
                << QCommandLineOption(
                       OpcaoInicioSessao,
                       QStringLiteral("Abre a janela como no início da sessão: se o banco de "
                                      "dados ainda não responde, espera por ele em vez de "
                                      "terminar."));
    // The value name makes it read "--grava-configuracoes arquivo" in the help text.
    FOpcoes << QCommandLineOption(
        OpcaoGravaConfiguracoes,
        QStringLiteral("Grava no arquivo.ini os valores do arquivo dado e apaga este arquivo "
                       "(a janela Configurações pede assim a um administrador que salve)."),
        QStringLiteral("arquivo"));
    // The parser and the long-option check in Analisa both read this same list, so an option added
    // to FOpcoes is known to both.
    FParser.addOptions(FOpcoes);
}

void TLinhaComando::Analisa(const QStringList& argumentos, bool aceitaDesconhecidas) {
    FErro.clear();
    // The result is acted on only after the mode is chosen, since a window mode may leave unknown
    // options to the toolkit.
    const bool analisou = FParser.parse(argumentos);
    int modos = 0;
    // Reset on every call, so a second Analisa does not inherit the last mode.
    FModo = TModo::Janela;
    // The most harmless request wins when several are given.
    if (FComServico && FParser.isSet(OpcaoServico)) {
        FModo = TModo::Servico;
        ++modos;
    }
    if (FParser.isSet(OpcaoGravaConfiguracoes)) {
        FModo = TModo::GravaConfiguracoes;
        ++modos;
    }
    // Each later test overrides the earlier one: servico < grava-configuracoes < verifica <
    // version < help. Only the first three count in `modos`.
    if (FParser.isSet(OpcaoVerifica)) {
        FModo = TModo::Verifica;
        ++modos;
    }
    if (FParser.isSet(QStringLiteral("version")))
        FModo = TModo::Versao;
    if (FParser.isSet(QStringLiteral("help")))
        FModo = TModo::Ajuda;

    // The toolkit's own options have one dash (-platform, -style); an unknown long option is
    // a mistake to report before the window mode needs a display it may not have.
    QString longaDesconhecida;
    // The program's name is skipped, and a bare "--" ends option parsing.
    for (const QString& arg : argumentos.mid(1)) {
        if (arg == QLatin1String("--"))
            break;
        if (!arg.startsWith(QLatin1String("--")))
            continue;
        // "--grava-configuracoes=x" gives the name "grava-configuracoes".
        const QString nome = arg.mid(2).section(QLatin1Char('='), 0, 0);
        bool conhecida = false;
        for (const QCommandLineOption& opcao : FOpcoes)
            conhecida = conhecida || opcao.names().contains(nome);
        if (!conhecida) {
            longaDesconhecida = arg;
            break;
        }
    }

    if (!longaDesconhecida.isEmpty()) {
        FModo = TModo::Erro;
        FErro = QStringLiteral("Opção desconhecida: %1").arg(longaDesconhecida);
    } else if (!analisou && (FModo != TModo::Janela || !aceitaDesconhecidas)) {
        FModo = TModo::Erro;
        const QStringList desconhecidas = FParser.unknownOptionNames();
        // With no unknown option, the failure is another kind, such as --grava-configuracoes
        // without its value, and the parser's own text is used.
        FErro = desconhecidas.isEmpty() ? FParser.errorText()
                                        : QStringLiteral("Opção desconhecida: %1")
                                              .arg(desconhecidas.join(QStringLiteral(", ")));
    } else if (!FParser.positionalArguments().isEmpty() &&
               (FModo != TModo::Janela || !aceitaDesconhecidas)) {
        FModo = TModo::Erro;
        FErro =
            QStringLiteral("Argumento inesperado: %1").arg(FParser.positionalArguments().first());
    } else if (modos > 1) {
        FModo = TModo::Erro;
        FErro = QStringLiteral("Use só uma destas opções: --verifica, --servico, "
                               "--grava-configuracoes.");
    }
}

QString TLinhaComando::ArquivoConfiguracoes() const {
    // Empty when the option was not given.
    return FParser.value(OpcaoGravaConfiguracoes);
}

bool TLinhaComando::InicioSessao() const {
    return FComServico && FParser.isSet(OpcaoInicioSessao);
}

QString TLinhaComando::Ajuda() const {
    QString texto = QStringLiteral("Uso: %1 [opção]\n\n").arg(QCoreApplication::applicationName());
    texto += FComServico ? QStringLiteral("Importa os pedidos do serviço de nuvem para o banco de "
                                          "dados da retaguarda.\n")
                         : QStringLiteral("Envia os cadastros da retaguarda para o serviço de "
                                          "nuvem.\n");
    texto += QStringLiteral("Sem opções, abre a janela do programa.\n\nOpções:\n");
    for (const QCommandLineOption& opcao : FOpcoes) {
        QStringList nomes;
        for (const QString& nome : opcao.names())
            nomes << (nome.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nome +
                         (opcao.valueName().isEmpty() ? QString()
                                                      : QLatin1Char(' ') + opcao.valueName());
        texto += QStringLiteral("  %1\n").arg(nomes.join(QStringLiteral(", ")));
        // Descriptions wrapped for an 80-column terminal.
        QString linha;
        for (const QString& palavra : opcao.description().split(QLatin1Char(' '))) {
            // 72 characters plus the 6 of indentation stay within 78 columns. A line at 70 meeting
            // a 3-letter word gives 70 + 1 + 3 = 74 > 72, so the line is flushed. A single longer
            // word still stands alone on its line.
            if (!linha.isEmpty() && linha.size() + 1 + palavra.size() > 72) {
                texto += QStringLiteral("      ") + linha + QLatin1Char('\n');
                linha.clear();
            }
            linha += (linha.isEmpty() ? QString() : QStringLiteral(" ")) + palavra;
        }
        // The last line is always written, so an empty description yields one blank indented line.
        texto += QStringLiteral("      ") + linha + QLatin1Char('\n');
    }
#ifdef Q_OS_WIN
    texto += QStringLiteral("\nO arquivo.ini é procurado junto ao executável, depois em\n"
                            "%ProgramData%\\Varelo\\.\n");
#else
    texto += QStringLiteral("\nO arquivo.ini é procurado junto ao executável, depois em\n"
                            "$XDG_CONFIG_HOME/varelo/ e em /etc/varelo/.\n");
#endif
    return texto;
}

QString TLinhaComando::Versao() {
    // VARELO_VERSAO must expand to a string literal, since QStringLiteral accepts nothing else.
    return QCoreApplication::applicationName() + QLatin1Char(' ') + QStringLiteral(VARELO_VERSAO);
}

QStringList ArgumentosDe(int argc, char* argv[]) {
    QStringList lista;
    for (int i = 0; i < argc; ++i)
        lista << QString::fromLocal8Bit(argv[i]);
    return lista;
}

int TLinhaComando::RespondeComum() const {
    switch (FModo) {
    case TModo::Ajuda:
        std::fputs(Ajuda().toUtf8().constData(), stdout);
        return 0;
    case TModo::Versao:
        std::fputs((Versao() + QLatin1Char('\n')).toUtf8().constData(), stdout);
        return 0;
    case TModo::Erro:
        // The error, then a hint on the next line, both on stderr.
        std::fprintf(stderr, "%s\n%s", FErro.toUtf8().constData(),
                     QStringLiteral("Use --help para ver as opções.\n").toUtf8().constData());
        // Status 2 for a usage error and 0 for help or version; -1 hands every other mode back to
        // the caller.
        return 2;
    default:
        return -1;
    }
}

void LigaConsoleDoPai() {
#ifdef Q_OS_WIN
    const auto semDestino = [](DWORD qual) {
        // FILE_TYPE_UNKNOWN marks a stream with no file, pipe or console behind it.
        return GetFileType(GetStdHandle(qual)) == FILE_TYPE_UNKNOWN;
    };
    const bool saida = semDestino(STD_OUTPUT_HANDLE);
    const bool erros = semDestino(STD_ERROR_HANDLE);
    // Nothing is done when both streams already have a destination or there is no parent console
    // to attach to.
    if ((!saida && !erros) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (saida)
        std::freopen("CONOUT$", "w", stdout);
    if (erros)
        std::freopen("CONOUT$", "w", stderr);
#endif
}
