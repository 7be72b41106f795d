// What only the Windows build does: the importer's single instance is a named mutex that any
// process of the session sees by name and that ends with its holder, and the product pictures
// are looked for in c:\varelo\IMAGENS\PRODUTOS\ unless arquivo.ini says otherwise.
#include "importer/InstanciaUnica.h"
#include "shared/ArquivoIni.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <windows.h>

namespace {
// Whether a mutex of that name exists now, looked up as another program would.
bool mutexExiste(const QString& nome) {
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, reinterpret_cast<LPCWSTR>(nome.utf16()));
    if (!h)
        return false;
    CloseHandle(h);
    return true;
}
} // namespace

class TstWindows : public QObject {
    Q_OBJECT

    const QString nome =
        QStringLiteral("VareloImportadorAPI-teste-%1").arg(QCoreApplication::applicationPid());

private Q_SLOTS:
    void mutexNomeado() {
        QVERIFY(!mutexExiste(nome));
        {
            const importador::TInstanciaUnica primeira(nome);
            QVERIFY(!primeira.JaExistia());
            QVERIFY(mutexExiste(nome));
            const importador::TInstanciaUnica segunda(nome);
            QVERIFY(segunda.JaExistia());
        }
        // Released with its last holder: a new start is the first again.
        QVERIFY(!mutexExiste(nome));
        const importador::TInstanciaUnica depois(nome);
        QVERIFY(!depois.JaExistia());
    }

    void pastaImagens_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("esperada");
        const QString padrao = QStringLiteral("c:\\varelo\\IMAGENS\\PRODUTOS\\");
        QTest::newRow("sem arquivo.ini") << QByteArray() << padrao;
        QTest::newRow("sem a chave") << QByteArray("[bd]\r\nhost=servidor\r\n") << padrao;
        QTest::newRow("pasta do arquivo.ini")
            << QByteArray("[IMAGENS]\r\nPasta = D:\\Fotos\\Produtos\\\r\n")
            << QStringLiteral("D:\\Fotos\\Produtos\\");
    }
    void pastaImagens() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, esperada);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("arquivo.ini"));
        if (!ini.isNull()) {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        QCOMPARE(TConfiguracaoIni::Le(arquivo).PastaImagens, esperada);
    }
};

QTEST_GUILESS_MAIN(TstWindows)
#include "tst_windows.moc"
