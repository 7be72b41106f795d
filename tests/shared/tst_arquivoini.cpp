/*
 * Checks how TConfiguracaoIni::Le reads arquivo.ini, and how GravaValoresIni and LeValorIni write
 * and read back single values, all against files in a temporary folder. initTestCase must run
 * first: it points the executable path into that folder, so arquivo.ini is looked for there. Every
 * data row of valores deletes the file and writes its own text, so rows never see what an earlier
 * row left. The writer rows compare the rewritten file byte for byte and then read each value back
 * through LeValorIni to prove the round trip.
 */
#include "shared/ArquivoIni.h"
#include "shared/Caminhos.h"

#include <QTemporaryDir>
#include <QtTest>

// Reading arquivo.ini the way the programs have always read it.
class TstArquivoIni : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;

    // Writes the bytes exactly as given, truncating any earlier content, so each row decides for
    // itself between LF and CR LF line endings.
    void escreve(const QByteArray& texto) {
        QFile f(pasta.filePath(QStringLiteral("arquivo.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        // The executable itself is never created; the tests need only that arquivo.ini resolves to
        // this folder.
        DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("VareloImportadorAPI")));
    }

    void valores_data() {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QStringList>("esperado"); // host, senha, login, porta, nome

        // What Le returns for a key it never finds, in the column order host, senha, login, porta,
        // nome.
        const QStringList padrao{QStringLiteral("127.0.0.1"), QStringLiteral("X83PLUMAGE47"),
                                 QStringLiteral("postgres"), QStringLiteral("5432"),
                                 QStringLiteral("varelo")};
        // An empty text makes valores delete the file and write nothing, so this row tests Le with
        // no file at all.
        QTest::newRow("sem arquivo") << QByteArray() << padrao;
        // Section and key names match whatever their case, CR LF endings are accepted, host and
        // nome come from the bd section, and senha, login and porta come from dadosbanco.
        QTest::newRow("completo")
            << QByteArray("[BD]\r\nHOST=servidor\r\nNome=loja\r\n[DadosBanco]\r\nSenha=s3nha\r\n"
                          "login=ana\r\nporta=6543\r\n")
            << QStringList{"servidor", "s3nha", "ana", "6543", "loja"};
        // A key is looked up only in its own section: host under dadosbanco is ignored and keeps
        // its default, while nome under bd is still read.
        QTest::newRow("chave na seção errada")
            << QByteArray("[dadosbanco]\nhost=outro\n[bd]\nnome=loja\n")
            << QStringList{"127.0.0.1", "X83PLUMAGE47", "postgres", "5432", "loja"};
        // A key that is present with nothing after '=' yields an empty string, not the default.
        QTest::newRow("valor vazio não usa o padrão")
            << QByteArray("[dadosbanco]\nsenha=\n")
            << QStringList{"127.0.0.1", "", "postgres", "5432", "varelo"};
        // Blanks around section names, keys and values are trimmed, and only the first '=' splits
        // key from value, so "a=b=c" survives whole.
        QTest::newRow("brancos em volta e '=' no valor")
            << QByteArray("[ bd ]\n  host =  10.0.0.5  \n[dadosbanco]\nsenha= a=b=c \n")
            << QStringList{"10.0.0.5", "a=b=c", "postgres", "5432", "varelo"};
        // porta is kept as text and is never checked to be a number.
        QTest::newRow("porta inválida é lida como texto")
            << QByteArray("[dadosbanco]\nporta=abc\n")
            << QStringList{"127.0.0.1", "X83PLUMAGE47", "postgres", "abc", "varelo"};
    }

    void valores() {
        QFETCH(QByteArray, texto);
        QFETCH(QStringList, esperado);
        // Clears what the previous row left behind, so a row with empty text really has no file.
        QFile::remove(pasta.filePath(QStringLiteral("arquivo.ini")));
        if (!texto.isEmpty())
            escreve(texto);
        const TConfiguracaoIni c = TConfiguracaoIni::Le();
        // The inner parentheses keep the braced list's commas out of the QCOMPARE macro's
        // arguments.
        QCOMPARE((QStringList{c.Host, c.Senha, c.Login, c.Porta, c.Nome}), esperado);
    }

    // The api and imagens keys are read like the others; the second half deletes the file to check
    // their defaults.
    void chavesAcrescentadas() {
        escreve("[api]\nurl=https://127.0.0.1:8443\ncertificado=/tmp/ca.pem\n"
                "[imagens]\npasta=/srv/fotos/\n");
        const TConfiguracaoIni c = TConfiguracaoIni::Le();
        QCOMPARE(c.ApiUrl, QStringLiteral("https://127.0.0.1:8443"));
        QCOMPARE(c.ApiCertificado, QStringLiteral("/tmp/ca.pem"));
        QCOMPARE(c.PastaImagens, QStringLiteral("/srv/fotos/"));

        QFile::remove(pasta.filePath(QStringLiteral("arquivo.ini")));
        const TConfiguracaoIni padrao = TConfiguracaoIni::Le();
        QCOMPARE(padrao.ApiUrl, UrlApiPadrao);
        QVERIFY(padrao.ApiCertificado.isEmpty());
#ifdef Q_OS_WIN
        QCOMPARE(padrao.PastaImagens, QStringLiteral("c:\\varelo\\IMAGENS\\PRODUTOS\\"));
#else
        // Only the ending is fixed outside Windows; the part of the path before it is not checked.
        QVERIFY(padrao.PastaImagens.endsWith(QStringLiteral("varelo/IMAGENS/PRODUTOS/")));
#endif
    }

    void valorLongoCortado() {
        escreve("[bd]\nhost=" + QByteArray(3000, 'h') + "\n");
        // A 3000-character host comes back 2047 characters long.
        QCOMPARE(TConfiguracaoIni::Le().Host.size(), 2047);
    }

    // Writing touches only the values written: comments, unknown keys and sections stay, the
    // line the reader reads is the one replaced, every line ends in CR LF, and what is written
    // reads back as written.
    void gravaValores_data() {
        QTest::addColumn<QByteArray>("antes");
        QTest::addColumn<QList<TValorIni>>("valores");
        QTest::addColumn<QByteArray>("depois");
        using V = TValorIni;
        // The HOST line under BD is the one rewritten, keeping the key's case as it was in the
        // file; the commented ";host" line and every other key and section are left alone.
        QTest::newRow("troca o valor, mantém comentários e chaves desconhecidas")
            << QByteArray("; meu comentário\r\n[BD]\r\n;host=antigo\r\nHOST=velho\r\n"
                          "extra=1\r\n[outra]\r\nx=y\r\n")
            << QList<V>{{"bd", "host", "novo"}}
            << QByteArray("; meu comentário\r\n[BD]\r\n;host=antigo\r\nHOST=novo\r\n"
                          "extra=1\r\n[outra]\r\nx=y\r\n");
        // The new key goes after the section's last non-blank line, and the LF endings of the
        // input come out as CR LF.
        QTest::newRow("chave nova no fim da seção, antes das linhas em branco")
            << QByteArray("[bd]\nhost=a\n\n[api]\nurl=u\n") << QList<V>{{"bd", "ssl", "require"}}
            << QByteArray("[bd]\r\nhost=a\r\nssl=require\r\n\r\n[api]\r\nurl=u\r\n");
        // With no file at all, each section is appended in the order of the values, separated by a
        // blank line; ';' and '=' inside a value are written as they are.
        QTest::newRow("seção nova no fim; arquivo que não existia")
            << QByteArray() << QList<V>{{"bd", "host", "h"}, {"dadosbanco", "senha", "s;=x"}}
            << QByteArray("[bd]\r\nhost=h\r\n\r\n[dadosbanco]\r\nsenha=s;=x\r\n");
        // With two sections of the same name, the second is edited, because that is the one the
        // reader takes.
        QTest::newRow("a segunda seção de mesmo nome, onde o leitor lê")
            << QByteArray("[bd]\r\nhost=a\r\n[bd]\r\nssl=disable\r\n")
            << QList<V>{{"bd", "ssl", "require"}}
            << QByteArray("[bd]\r\nhost=a\r\n[bd]\r\nssl=require\r\n");
        // A null QString deletes the key's line, and CR LF inside a value is written as a single
        // space.
        QTest::newRow("valor nulo remove a chave; quebra de linha vira espaço")
            << QByteArray("[bd]\r\nssl=require\r\nhost=a\r\n")
            << QList<V>{{"bd", "ssl", QString()}, {"bd", "host", "um\r\ndois"}}
            << QByteArray("[bd]\r\nhost=um dois\r\n");
    }
    void gravaValores() {
        QFETCH(QByteArray, antes);
        QFETCH(QList<TValorIni>, valores);
        QFETCH(QByteArray, depois);
        const QString arquivo = pasta.filePath(QStringLiteral("gravado.ini"));
        QFile::remove(arquivo);
        if (!antes.isEmpty()) {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(antes);
        }
        // An empty string from GravaValoresIni means the write succeeded.
        QCOMPARE(GravaValoresIni(arquivo, valores), QString());
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), depois);
        // A deleted key must read back as the fallback passed to LeValorIni; any other value must
        // read back with its CR LF turned into a space, as it was written.
        for (const TValorIni& v : valores)
            QCOMPARE(LeValorIni(arquivo, v.Secao, v.Chave, QStringLiteral("<padrão>")),
                     v.Valor.isNull()
                         ? QStringLiteral("<padrão>")
                         : QString(v.Valor).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    }
};

QTEST_GUILESS_MAIN(TstArquivoIni)
#include "tst_arquivoini.moc"
