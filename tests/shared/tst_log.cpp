#include "shared/Caminhos.h"
#include "shared/Relogio.h"
#include "shared/uFuncoesUteis.h"
#include "tests/common/ApresentadorGravador.h"

#include <algorithm>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
const QString Tracos(70, QLatin1Char('-'));
const QStringList Rotulos{
    QStringLiteral("Data / Hora : "), QStringLiteral("Modulo      : "),
    QStringLiteral("Tabela      : "), QStringLiteral("Função      : "),
    QStringLiteral("Foto        : "), QStringLiteral("Erro        : "),
};

// What a person or a tool could take for the start of an entry or of a field: a line of dashes
// only (blanks and invisible characters aside), or one that opens with a field's label.
bool pareceInicio(const QString& linha) {
    QString visivel;
    for (const QChar c : linha)
        if (!c.isSpace() && c.category() != QChar::Other_Format)
            visivel += c;
    const bool soTracos =
        !visivel.isEmpty() && std::all_of(visivel.begin(), visivel.end(), [](QChar c) {
            return c.category() == QChar::Punctuation_Dash || c.unicode() == 0x2212 ||
                   c.unicode() == 0x2500 || c.unicode() == 0x2501;
        });
    static const QRegularExpression rotulo(
        QStringLiteral(
            "^[\\s\\p{Cf}]*(data\\s*/\\s*hora|m[oó]dulo|tabela|fun[çc][ãa]o|foto|erro)\\s*:"),
        QRegularExpression::CaseInsensitiveOption);
    return soTracos || rotulo.match(linha).hasMatch();
}

// Reads the log as a strict tool would. Lines end CR LF, and no other line break a reader might
// honour is in the file. An entry is the separator, the six labelled fields in their order,
// each perhaps going on over lines of its own, and the separator again; a line that goes on a
// field must not read as the start of an entry or of a field. Gives each entry's six values
// (the lines of one joined by CR LF); on the first fault, nothing, and `problema` says where.
QList<QStringList> leEntradas(const QString& texto, QString& problema) {
    if (!texto.endsWith(QStringLiteral("\r\n"))) {
        problema = QStringLiteral("o arquivo não termina em CR LF");
        return {};
    }
    const QStringList linhas = texto.chopped(2).split(QStringLiteral("\r\n"));
    static const QRegularExpression outraQuebra(
        QStringLiteral("[\\r\\n\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    qsizetype i = 0;
    auto falha = [&](const QString& oque) {
        problema =
            QStringLiteral("linha %1: %2: %3").arg(i + 1).arg(oque, linhas.value(i).left(200));
        return QList<QStringList>();
    };
    for (; i < linhas.size(); ++i)
        if (linhas[i].contains(outraQuebra))
            return falha(QStringLiteral("quebra de linha que não é CR LF"));
    QList<QStringList> entradas;
    i = 0;
    while (i < linhas.size()) {
        if (linhas[i] != Tracos)
            return falha(QStringLiteral("esperava o separador"));
        ++i;
        QStringList valores;
        for (qsizetype r = 0; r < Rotulos.size(); ++r) {
            if (i >= linhas.size() || !linhas[i].startsWith(Rotulos[r]))
                return falha(QStringLiteral("esperava ") + Rotulos[r]);
            QString valor = linhas[i].mid(Rotulos[r].size());
            ++i;
            const QString proxima = r + 1 < Rotulos.size() ? Rotulos[r + 1] : Tracos;
            for (; i < linhas.size() && !linhas[i].startsWith(proxima); ++i) {
                if (pareceInicio(linhas[i]))
                    return falha(QStringLiteral("pode ser tomada pelo começo de uma entrada"));
                valor += QStringLiteral("\r\n") + linhas[i];
            }
            valores << valor;
        }
        if (i >= linhas.size() || linhas[i] != Tracos)
            return falha(QStringLiteral("esperava o separador do fim"));
        ++i;
        entradas << valores;
    }
    return entradas;
}

} // namespace

// The error log beside the executable: entries compared byte for byte.
class TstLog : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    QDateTime momento;

    QByteArray conteudoLog() {
        QFile f(CaminhoArquivoLog());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        momento = QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9));
        DefineRelogio([this] { return momento; });
    }

    void cleanupTestCase() { DefineRelogio({}); }

    void caminhoDoArquivo_data() {
        QTest::addColumn<QString>("executavel");
        QTest::addColumn<QString>("log");
        QTest::newRow("sem extensão") << "VareloImportadorAPI"
                                      << "VareloImportadorAPI.log";
        QTest::newRow("com extensão") << "VareloExportadorApi.exe"
                                      << "VareloExportadorApi.log";
    }
    void caminhoDoArquivo() {
        QFETCH(QString, executavel);
        QFETCH(QString, log);
        // In a folder that can be written, so the log stays beside the executable.
        DefineCaminhoExecutavel(pasta.filePath(executavel));
        QCOMPARE(CaminhoArquivoLog(), pasta.filePath(log));
    }

    void duasEntradasByteAByte() {
        const QString exe = pasta.filePath(QStringLiteral("VareloImportadorAPI"));
        DefineCaminhoExecutavel(exe);
        TApresentadorGravador apresentador;

        GravaLogErro(QStringLiteral("ConexaoBanco"), QString(), QStringLiteral("AtivarDB"),
                     QStringLiteral("relation \"configuracaonfce\" does not exist"), false);
        momento = momento.addSecs(1);
        GravaLogErro(QString(), QStringLiteral("pedidovenda"), QStringLiteral("ImportaPedidos"),
                     QStringLiteral("primeira linha\r\nsegunda linha"), false);

        const QString foto = QDir::toNativeSeparators(pasta.path() + QStringLiteral("/LOG/"));
        const QString tracos(70, QLatin1Char('-'));
        const QStringList linhas{
            tracos,
            QStringLiteral("Data / Hora : 10/03/2024 14:05:09"),
            QStringLiteral("Modulo      : ConexaoBanco"),
            QStringLiteral("Tabela      : "),
            QStringLiteral("Função      : AtivarDB"),
            QStringLiteral("Foto        : ") + foto +
                QStringLiteral("ConexaoBanco_10-03-2024_14-05-09.bmp"),
            QStringLiteral("Erro        : relation \"configuracaonfce\" does not exist"),
            tracos,
            tracos,
            QStringLiteral("Data / Hora : 10/03/2024 14:05:10"),
            QStringLiteral("Modulo      : "),
            QStringLiteral("Tabela      : pedidovenda"),
            QStringLiteral("Função      : ImportaPedidos"),
            QStringLiteral("Foto        : ") + foto + QStringLiteral("_10-03-2024_14-05-10.bmp"),
            QStringLiteral("Erro        : primeira linha"),
            QStringLiteral("segunda linha"),
            tracos,
        };
        QCOMPARE(QString::fromUtf8(conteudoLog()),
                 linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QVERIFY(apresentador.Alertas.isEmpty());

        QDir log(pasta.filePath(QStringLiteral("LOG")));
        QVERIFY(log.exists());
        QVERIFY(log.isEmpty());
    }

    // Texts the service sends (a refusal's body, an error page, a client's JSON) reach the log
    // as the error and the function. Whatever they hold, the file still reads as the entries
    // written, each of the eight labelled lines: a line of the text that could be taken for a
    // separator or a field's label is marked, every line break becomes CR LF, and a text over
    // 8,192 characters is cut, never inside a surrogate pair, with a mark telling how much was
    // left out. linhas: the value's lines as the log keeps them.
    void textoHostil_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("linhas");
        const QString data = QStringLiteral("Data / Hora : 01/01/2020 00:00:00");
        QTest::newRow("entrada forjada no corpo")
            << QStringLiteral("recusado\r\n") + Tracos + QStringLiteral("\r\n") + data +
                   QStringLiteral("\r\nModulo      : x\r\nErro        : falso\r\n") + Tracos
            << QStringList{"recusado",          "> " + Tracos,           "> " + data,
                           "> Modulo      : x", "> Erro        : falso", "> " + Tracos};
        QTest::newRow("linhas só de traços")
            << QStringLiteral("a\r\n---\r\n - - \r\n———\r\n-\r\n\u200B") + Tracos +
                   QStringLiteral("\u00A0\r\n--x--")
            << QStringList{"a",     "> ---", ">  - - ",
                           "> ———", "> -",   "> \u200B" + Tracos + "\u00A0",
                           "--x--"};
        QTest::newRow("rótulos escritos de outro jeito")
            << QStringLiteral("a\r\n  data/hora: ontem\r\nERRO: x\r\nFuncao : y\r\n"
                              "Erro de digitação: z")
            << QStringList{"a", ">   data/hora: ontem", "> ERRO: x", "> Funcao : y",
                           "Erro de digitação: z"};
        QTest::newRow("CR sozinho")
            << QStringLiteral("primeira\rsegunda\r\r") + Tracos + QStringLiteral("\rterceira")
            << QStringList{"primeira", "segunda", "", "> " + Tracos, "terceira"};
        QTest::newRow("LF sozinho")
            << QStringLiteral("um\ndois\r\ntrês\n") << QStringList{"um", "dois", "três", ""};
        QTest::newRow("outras quebras de linha") << QStringLiteral("a\u2028b\u2029c\u0085") + Tracos
                                                 << QStringList{"a", "b", "c", "> " + Tracos};
        QTest::newRow("controles de terminal")
            << QStringLiteral("a\x1B[2K") + QChar() + QStringLiteral("b\tc\x7F\v\f\n\x1B[1A") +
                   Tracos
            << QStringList{"a\u241B[2K\u2400b\tc\u2421\u240B\u240C", "\u241B[1A" + Tracos};
        QTest::newRow("página HTML")
            << QStringLiteral("<html>\n<head><title>502 Bad Gateway</title></head>\n<body>\n"
                              "<pre>\n------\nErro        : nenhum\n</pre>\n<hr><center>nginx"
                              "</center>\n</body>\n</html>\n")
            << QStringList{"<html>",   "<head><title>502 Bad Gateway</title></head>",
                           "<body>",   "<pre>",
                           "> ------", "> Erro        : nenhum",
                           "</pre>",   "<hr><center>nginx</center>",
                           "</body>",  "</html>",
                           ""};
        // 73 characters, repeated to a little over 1 MiB.
        const QString unidade = QStringLiteral("a\n") + Tracos + QStringLiteral("\n");
        QStringList corte;
        for (int i = 0; i < 8192 / 73; ++i)
            corte << "a"
                  << "> " + Tracos;
        corte << "a"
              << "> " + QString(8192 % 73 - 2, QLatin1Char('-'))
              << "[... texto cortado: mais 1.040.453 caracteres]";
        QTest::newRow("corpo de 1 MB de separadores") << unidade.repeated(14365) << corte;
        QTest::newRow("corpo de 1 MB numa linha")
            << QString(1 << 20, QLatin1Char('x'))
            << QStringList{QString(8192, QLatin1Char('x')),
                           "[... texto cortado: mais 1.040.384 caracteres]"};
        const QString rosto = QStringLiteral("\U0001F600");
        QTest::newRow("par de substitutos dentro do limite")
            << QString(8191, QLatin1Char('a')) + rosto + QStringLiteral("fim")
            << QStringList{QString(8191, QLatin1Char('a')) + rosto,
                           "[... texto cortado: mais 3 caracteres]"};
        QTest::newRow("par de substitutos depois do limite")
            << QString(8192, QLatin1Char('a')) + rosto
            << QStringList{QString(8192, QLatin1Char('a')),
                           "[... texto cortado: mais 1 caractere]"};
        QTest::newRow("exatamente no limite")
            << QString(8192, QLatin1Char('b')) << QStringList{QString(8192, QLatin1Char('b'))};
    }
    void textoHostil() {
        QFETCH(QString, texto);
        QFETCH(QStringList, linhas);
        QTemporaryDir pastaDoLog;
        DefineCaminhoExecutavel(pastaDoLog.filePath(QStringLiteral("VareloImportadorAPI")));
        TApresentadorGravador apresentador;

        GravaLogErro(QStringLiteral("Api"), QStringLiteral("antes"), QStringLiteral("Envia"),
                     QStringLiteral("primeira"), false);
        GravaLogErro(QStringLiteral("Api"), texto, texto, texto, true);
        GravaLogErro(QStringLiteral("Api"), QStringLiteral("depois"), QStringLiteral("Envia"),
                     QStringLiteral("última"), false);

        QString problema;
        const QList<QStringList> entradas = leEntradas(QString::fromUtf8(conteudoLog()), problema);
        QVERIFY2(problema.isEmpty(), qPrintable(problema));
        QCOMPARE(entradas.size(), 3);
        QCOMPARE(entradas[0].mid(1, 3), (QStringList{"Api", "antes", "Envia"}));
        QCOMPARE(entradas[0][5], QStringLiteral("primeira"));
        QCOMPARE(entradas[2].mid(1, 3), (QStringList{"Api", "depois", "Envia"}));
        QCOMPARE(entradas[2][5], QStringLiteral("última"));
        for (int campo : {2, 3, 5})
            QCOMPARE(entradas[1][campo].split(QStringLiteral("\r\n")), linhas);

        // The alert gets no more than a small screen holds.
        QCOMPARE(apresentador.Alertas.size(), 1);
        const QString alerta = apresentador.Alertas[0].Texto;
        static const QRegularExpression quebra(
            QStringLiteral("\\r\\n|[\\r\\n\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
        QVERIFY2(alerta.size() <= 900, qPrintable(QString::number(alerta.size())));
        QVERIFY2(alerta.split(quebra).size() <= 21, qPrintable(alerta.left(300)));
    }

    void alertaComOTextoDoErro() {
        DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloExportadorApi")));
        TApresentadorGravador apresentador;
        GravaLogErro(QString(), QString(), QStringLiteral("ExportaCliente"),
                     QStringLiteral("Falhou"), true);
        QCOMPARE(apresentador.Textos(), QStringList{QStringLiteral("Falhou")});
        QCOMPARE(apresentador.Alertas.first().Tipo, TTipoAlerta::TAPressioneESC);
        QVERIFY(conteudoLog().contains("Erro        : Falhou\r\n"));
    }

    // A log that cannot be written must not hide the error being handled.
    void logIndisponivelAindaMostraOAlerta() {
        const QString exe = pasta.filePath(QStringLiteral("bloqueado/VareloImportadorAPI"));
        QVERIFY(QDir().mkpath(exe + QStringLiteral(".log"))); // a folder where the file should be
        DefineCaminhoExecutavel(exe);
        TApresentadorGravador apresentador;
        GravaLogErro(QString(), QString(), QStringLiteral("ImportaPedidos"),
                     QStringLiteral("Sem Conexão com o Servidor, Tente Novamente"), true);
        QCOMPARE(apresentador.Textos(),
                 QStringList{QStringLiteral("Sem Conexão com o Servidor, Tente Novamente")});
    }

    // Written until the file turned over seven times: the file and its five older generations
    // are kept, none past the limit, each made of whole entries; the newest entry is in the
    // file itself and the one before it at the end of NOME.log.1.
    void rodizio() {
        QTemporaryDir outra;
        DefineCaminhoExecutavel(outra.filePath(QStringLiteral("VareloImportadorAPI")));
        const QString log = CaminhoArquivoLog();
        const QString texto(MaximoCaracteresLog, QLatin1Char('x'));
        const int porArquivo = int(TamanhoMaximoLog / (texto.size() + 200));
        const int total = porArquivo * 7 + 3;
        for (int i = 0; i < total; ++i)
            GravaLogErro(QString(), QString(), QStringLiteral("Entrada%1").arg(i), texto, false);
        QStringList arquivos =
            QDir(outra.path()).entryList({QStringLiteral("*.log*")}, QDir::Files);
        arquivos.sort();
        QCOMPARE(arquivos, (QStringList{"VareloImportadorAPI.log", "VareloImportadorAPI.log.1",
                                        "VareloImportadorAPI.log.2", "VareloImportadorAPI.log.3",
                                        "VareloImportadorAPI.log.4", "VareloImportadorAPI.log.5"}));
        const QString tracos = QString(70, QLatin1Char('-')) + QStringLiteral("\r\n");
        for (const QString& nome : arquivos) {
            QFile f(outra.filePath(nome));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray conteudo = f.readAll();
            QVERIFY2(conteudo.size() <= TamanhoMaximoLog, qPrintable(nome));
            QVERIFY2(conteudo.startsWith(tracos.toUtf8()) && conteudo.endsWith(tracos.toUtf8()),
                     qPrintable(nome));
            QCOMPARE(conteudo.count(tracos.toUtf8()) % 2, 0);
        }
        QFile atual(log), anterior(log + QStringLiteral(".1"));
        QVERIFY(atual.open(QIODevice::ReadOnly) && anterior.open(QIODevice::ReadOnly));
        const QByteArray ultimo = atual.readAll(), penultimo = anterior.readAll();
        QVERIFY(ultimo.contains(QStringLiteral("Entrada%1\r\n").arg(total - 1).toUtf8()));
        const qsizetype fim = penultimo.lastIndexOf("Função      : Entrada");
        QVERIFY(fim > 0);
        QVERIFY(!ultimo.contains(penultimo.mid(fim, penultimo.indexOf("\r\n", fim) + 2 - fim)));
    }

    // A thread that asked for it reports each entry once: the same failure again is neither
    // written nor shown, another one is; other threads are not affected.
    void umaVezPorLinha() {
        QTemporaryDir outra;
        DefineCaminhoExecutavel(outra.filePath(QStringLiteral("VareloImportadorAPI")));
        TApresentadorGravador apresentador;
        const auto relata = [](const QString& erro) {
            return GravaLogErro(QString(), QString(), QStringLiteral("ImportaPedidos"), erro, true);
        };
        QThread* linha = QThread::create([&] {
            RelataUmaVezPorLinha();
            QVERIFY(relata(QStringLiteral("fora do ar")));
            const int alertas = AlertasDestaLinha();
            QVERIFY(!relata(QStringLiteral("fora do ar")));
            // Counted as shown: the end of the failed run does not report it again.
            QCOMPARE(AlertasDestaLinha(), alertas + 1);
            RelataFalhaSemAlerta(QStringLiteral("ImportaPedidos"), QStringLiteral("outro texto"),
                                 alertas);
            QVERIFY(relata(QStringLiteral("banco parado")));
        });
        linha->start();
        QVERIFY(linha->wait(10000));
        delete linha;
        QCoreApplication::processEvents();
        QVERIFY(relata(QStringLiteral("fora do ar")));
        QVERIFY(relata(QStringLiteral("fora do ar")));
        QFile f(CaminhoArquivoLog());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        QCOMPARE(conteudo.count("Erro        : fora do ar"), 3);
        QCOMPARE(conteudo.count("Erro        : banco parado"), 1);
        QCOMPARE(conteudo.count("outro texto"), 0);
    }
};

QTEST_GUILESS_MAIN(TstLog)
#include "tst_log.moc"
