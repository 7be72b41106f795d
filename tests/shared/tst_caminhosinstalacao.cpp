// Where an installed program finds arquivo.ini and writes its log: beside the executable first,
// then the user's and the system's folders (on Windows the program data folder); the log under
// the state folder when the executable's folder cannot be written (on Windows under
// %LOCALAPPDATA%\Varelo, as for an installed copy).
#include "shared/ArquivoIni.h"
#include "shared/Caminhos.h"
#include "shared/uFuncoesUteis.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

class TstCaminhosInstalacao : public QObject {
    Q_OBJECT

    QTemporaryDir raiz;
#ifdef Q_OS_WIN
    static constexpr const char* VariavelEstado = "LOCALAPPDATA";
#else
    static constexpr const char* VariavelEstado = "XDG_STATE_HOME";
#endif
    QByteArray homeOriginal, configOriginal, estadoOriginal;

    // Folders of the case: the executable's, the home, XDG_CONFIG_HOME, the system's.
    QString exe() const {
        return raiz.filePath(QStringLiteral("usr/bin"));
    }
    QString home() const {
        return raiz.filePath(QStringLiteral("home"));
    }
    QString config() const {
        return raiz.filePath(QStringLiteral("config"));
    }
    QString sistema() const {
        return raiz.filePath(QStringLiteral("etc/varelo"));
    }

    static void escreveIni(const QString& pasta, const QString& host) {
        QVERIFY(QDir().mkpath(pasta));
        QFile f(pasta + QStringLiteral("/arquivo.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[bd]\nhost=" + host.toUtf8() + "\n");
    }

    static void defineVariavel(const char* nome, const QString& valor) {
        if (valor.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valor.toUtf8());
    }

    static void restaura(const char* nome, const QByteArray& valor) {
        if (valor.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valor);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(raiz.isValid());
        homeOriginal = qgetenv("HOME");
        configOriginal = qgetenv("XDG_CONFIG_HOME");
        estadoOriginal = qgetenv(VariavelEstado);
    }
    void init() {
        QDir(raiz.path()).removeRecursively();
        QVERIFY(QDir().mkpath(exe()));
        QVERIFY(QDir().mkpath(home()));
        DefineCaminhoExecutavel(exe() + QStringLiteral("/VareloImportadorAPI"));
        DefinePastaConfiguracaoSistema(sistema());
        qputenv("HOME", home().toUtf8());
    }
    void cleanup() {
        QFile::setPermissions(exe(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        DefinePastaConfiguracaoSistema(QString());
        DefineCaminhoExecutavel(QString());
        restaura("HOME", homeOriginal);
        restaura("XDG_CONFIG_HOME", configOriginal);
        restaura(VariavelEstado, estadoOriginal);
    }

    // Each row puts arquivo.ini in some of the places; the host value names the place, so the
    // row also shows that the values come from the file that was found.
    void ordemDoArquivoIni_data() {
        QTest::addColumn<QStringList>("lugares"); // of: exe, config, home, sistema
        QTest::addColumn<QString>("xdgConfig");   // "config", "relativo" or null (unset)
        QTest::addColumn<QString>("esperado");    // the place read; "nenhum": none found

        const QString definida = QStringLiteral("config");
        QTest::newRow("só junto ao executável") << QStringList{"exe"} << definida << "exe";
        QTest::newRow("junto ao executável vence os outros")
            << QStringList{"exe", "config", "sistema"} << definida << "exe";
#ifdef Q_OS_WIN
        // "sistema" stands for the program data folder.
        QTest::newRow("só nos dados do programa")
            << QStringList{"sistema"} << definida << "sistema";
        QTest::newRow("as pastas do Linux não são lidas")
            << QStringList{"config", "home"} << definida << "nenhum";
        QTest::newRow("em lugar nenhum") << QStringList{} << QString() << "nenhum";
        return;
#endif
        QTest::newRow("do usuário antes do sistema")
            << QStringList{"config", "sistema"} << definida << "config";
        QTest::newRow("só no sistema") << QStringList{"sistema"} << definida << "sistema";
        QTest::newRow("XDG_CONFIG_HOME ausente: ~/.config")
            << QStringList{"home", "sistema"} << QString() << "home";
        QTest::newRow("XDG_CONFIG_HOME relativo é ignorado")
            << QStringList{"home", "sistema"} << QStringLiteral("relativo") << "home";
        QTest::newRow("XDG_CONFIG_HOME definido não olha ~/.config")
            << QStringList{"home", "sistema"} << definida << "sistema";
        QTest::newRow("em lugar nenhum") << QStringList{} << definida << "nenhum";
    }
    void ordemDoArquivoIni() {
        QFETCH(QStringList, lugares);
        QFETCH(QString, xdgConfig);
        QFETCH(QString, esperado);

        const QMap<QString, QString> pastas{
            {QStringLiteral("exe"), exe()},
            {QStringLiteral("config"), config() + QStringLiteral("/varelo")},
            {QStringLiteral("home"), home() + QStringLiteral("/.config/varelo")},
            {QStringLiteral("sistema"), sistema()},
        };
        for (const QString& lugar : lugares)
            escreveIni(pastas.value(lugar), lugar);
        defineVariavel("XDG_CONFIG_HOME", xdgConfig == QStringLiteral("relativo")
                                              ? QStringLiteral("rel/config")
                                          : xdgConfig.isNull() ? QString()
                                                               : config());

        const QString lido = CaminhoArquivoIni();
        if (esperado == QStringLiteral("nenhum")) {
            // Nothing found: the file beside the executable, missing, so every default holds.
            QCOMPARE(lido, exe() + QStringLiteral("/arquivo.ini"));
            QVERIFY(!QFile::exists(lido));
            QCOMPARE(TConfiguracaoIni::Le().Host, QStringLiteral("127.0.0.1"));
        } else {
            QCOMPARE(lido, pastas.value(esperado) + QStringLiteral("/arquivo.ini"));
            QCOMPARE(TConfiguracaoIni::Le().Host, esperado);
        }
        QCOMPARE(CandidatosArquivoIni().first(), exe() + QStringLiteral("/arquivo.ini"));
        QCOMPARE(CandidatosArquivoIni().last(), sistema() + QStringLiteral("/arquivo.ini"));
    }

    void lugarDoLog_data() {
        // "gravavel", "instalado" (the uninstaller beside the executable), "somenteLeitura",
        // "ausente"
        QTest::addColumn<QString>("pastaExe");
        QTest::addColumn<QString>("xdgEstado"); // "estado" or null (unset)
        QTest::addColumn<QString>("esperado");  // folder of the log: "exe", "estado", "home"

#ifdef Q_OS_WIN
        // "estado" stands for %LOCALAPPDATA%, "home" for the user's local application data
        // folder when the variable is unset.
        QTest::newRow("pasta do executável gravável") << "gravavel"
                                                      << "estado"
                                                      << "exe";
        // Its folder lets an administrator write: the log still goes to the user's folder.
        QTest::newRow("cópia instalada") << "instalado"
                                         << "estado"
                                         << "estado";
        QTest::newRow("pasta do executável inexistente") << "ausente"
                                                         << "estado"
                                                         << "estado";
        QTest::newRow("LOCALAPPDATA ausente: a pasta local do usuário")
            << "ausente" << QString() << "home";
#else
        QTest::newRow("pasta do executável gravável") << "gravavel"
                                                      << "estado"
                                                      << "exe";
        // root may write anywhere, so a read-only folder can only be shown to other users.
        if (geteuid() != 0)
            QTest::newRow("pasta do executável só de leitura") << "somenteLeitura"
                                                               << "estado"
                                                               << "estado";
        QTest::newRow("pasta do executável inexistente") << "ausente"
                                                         << "estado"
                                                         << "estado";
        QTest::newRow("XDG_STATE_HOME ausente: ~/.local/state") << "ausente" << QString() << "home";
#endif
    }
    void lugarDoLog() {
        QFETCH(QString, pastaExe);
        QFETCH(QString, xdgEstado);
        QFETCH(QString, esperado);

        const QString estado = raiz.filePath(QStringLiteral("estado"));
        defineVariavel(VariavelEstado, xdgEstado.isNull() ? QString() : estado);
        if (pastaExe == QStringLiteral("somenteLeitura"))
            QVERIFY(QFile::setPermissions(exe(), QFile::ReadOwner | QFile::ExeOwner));
        else if (pastaExe == QStringLiteral("instalado"))
            QVERIFY(QFile(exe() + QStringLiteral("/desinstalar.exe")).open(QIODevice::WriteOnly));
        else if (pastaExe == QStringLiteral("ausente"))
            DefineCaminhoExecutavel(raiz.filePath(QStringLiteral("opt/nada/VareloImportadorAPI")));

#ifdef Q_OS_WIN
        const QString pasta =
            esperado == QStringLiteral("exe") ? exe()
            : esperado == QStringLiteral("estado")
                ? estado + QStringLiteral("/Varelo")
                : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      QStringLiteral("/Varelo");
#else
        const QString pasta = esperado == QStringLiteral("exe") ? exe()
                              : esperado == QStringLiteral("estado")
                                  ? estado + QStringLiteral("/varelo")
                                  : home() + QStringLiteral("/.local/state/varelo");
#endif
        QCOMPARE(CaminhoArquivoLog(), pasta + QStringLiteral("/VareloImportadorAPI.log"));

        GravaLogErro(QStringLiteral("Modulo"), QString(), QStringLiteral("Teste"),
                     QStringLiteral("erro de teste"), false);
        QFile log(pasta + QStringLiteral("/VareloImportadorAPI.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray texto = log.readAll();
        QVERIFY(texto.contains("erro de teste"));
        QVERIFY(QFileInfo(pasta + QStringLiteral("/LOG")).isDir());
        // The entry's picture path names the LOG folder beside the log actually written.
        QVERIFY(texto.contains(
            QDir::toNativeSeparators(pasta + QStringLiteral("/LOG/Modulo_")).toUtf8()));
        log.close();
        QFile::remove(log.fileName());
        if (esperado != QStringLiteral("exe"))
            QVERIFY(!QFile::exists(exe() + QStringLiteral("/VareloImportadorAPI.log")));
    }
};

QTEST_GUILESS_MAIN(TstCaminhosInstalacao)
#include "tst_caminhosinstalacao.moc"
