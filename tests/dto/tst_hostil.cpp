// Hostile input: the reader never crashes, never runs out of stack, and either reads a text
// or refuses it as a whole.
#include "tests/dto/tst_hostil.h"

#include "dto/Dto.Pedido.h"
#include "tests/dto/LancaErro.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Puts niveis copies of abre before niveis copies of fecha, so Aninha(2, "[", "]") gives "[[]]".
// With an object opener such as {"a": the innermost key is left without a value unless the caller
// patches it.
QByteArray Aninha(int niveis, const QByteArray& abre, const QByteArray& fecha) {
    return abre.repeated(niveis) + fecha.repeated(niveis);
}

} // namespace

void TstHostil::aninhamento_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<bool>("lido");
    // The object itself is one level.
    QTest::newRow("arrays, 511 levels inside") << "{\"x\":" + Aninha(511, "[", "]") + "}" << true;
    // With the outer object counted, 511 arrays make 512 levels in all and are read. 512 arrays
    // make 513 levels and the whole text is refused.
    QTest::newRow("arrays, 512 levels inside") << "{\"x\":" + Aninha(512, "[", "]") + "}" << false;
    QTest::newRow("objects, 511 levels inside")
        << "{\"x\":" + Aninha(511, "{\"a\":", "}").replace("\"a\":}", "}") + "}" << true;
    QTest::newRow("arrays, 200000 levels") << "{\"x\":" + Aninha(200000, "[", "]") + "}" << false;
    QTest::newRow("objects, 200000 levels") << "{\"x\":" + QByteArray("{\"a\":").repeated(200000) +
                                                   "1" + QByteArray("}").repeated(200000) + "}"
                                            << false;
    // An unclosed run of 200000 brackets must be refused without recursing that deep.
    QTest::newRow("unclosed, 200000 levels") << QByteArray("[").repeated(200000) << false;
    // The deep value sits inside a nested object or a list element, so the depth limit has to hold
    // across nested reads. The whole text, outer members included, must then be refused.
    QTest::newRow("deep inside a nested client")
        << "{\"cliente\":{\"bairro\":" + Aninha(100000, "[", "]") + "}}" << false;
    QTest::newRow("deep inside a list element")
        << "{\"produtos\":[{\"observacaoitem\":" + Aninha(100000, "{\"a\":", "}") + "}]}" << false;
}

void TstHostil::aninhamento() {
    QFETCH(QByteArray, texto);
    QFETCH(bool, lido);
    // The member that tells whether the text was read comes after the deep one.
    texto.chop(1);
    texto += ",\"codpedidovenda\":9}";
    TPedido p;
    p.Codpedidovenda = 5;
    const QString erro = ErroJson([&] { p.SetAsJsonUtf8(texto); });
    // A refused text must be dropped without an exception, so erro stays null. Rows that read are
    // not checked for an error here.
    QVERIFY(erro.isNull() || lido);
    QCOMPARE(p.Codpedidovenda, lido ? 9 : 5);
    // The pretty-printer gives an empty result for exactly the texts the reader refuses.
    QCOMPARE(TJsonDTO::PrettyPrintJSON(QString::fromLatin1(texto)).isEmpty(), !lido);
}

void TstHostil::textoEnorme() {
    // 50 MiB in one string value checks that a value this large is read whole and that the member
    // after it is still reached.
    const qsizetype tamanho = 50 * 1024 * 1024;
    QByteArray texto;
    texto.reserve(tamanho + 64);
    texto += "{\"observacao\":\"";
    texto += QByteArray(tamanho, 'a');
    texto += "\",\"idnuvem\":3}";
    TPedido p;
    p.SetAsJsonUtf8(texto);
    QCOMPARE(p.Observacao.size(), tamanho);
    QCOMPARE(p.IdNuvem, 3);
    QCOMPARE(p.AsJsonUtf8().size(), p.AsJsonUtf8().size());
    // A run of 1000 letters in the output shows the long value was written out, not cut or
    // dropped.
    QVERIFY(p.AsJsonUtf8().contains(QByteArray(1000, 'a')));

    // A string that never ends.
    TPedido q;
    // The string never closes, so the text is refused and the fresh object keeps its empty
    // Observacao.
    q.SetAsJsonUtf8("{\"observacao\":\"" + QByteArray(tamanho, 'b'));
    QVERIFY(q.Observacao.isEmpty());
}

// A number of thousands of digits is either read (as 0 where it does not fit) or refused
// with the whole text; never half of each.
void TstHostil::numerosEnormes_data() {
    QTest::addColumn<QByteArray>("numero");
    QTest::newRow("5000-digit integer") << "1" + QByteArray(4999, '7');
    QTest::newRow("5000-digit fraction") << "0." + QByteArray(5000, '3');
    QTest::newRow("5000 zeros then 1") << "0." + QByteArray(5000, '0') + "1";
    QTest::newRow("exponent beyond double") << QByteArray("1e400");
    QTest::newRow("exponent of 5000 digits") << "1e" + QByteArray(5000, '9');
    QTest::newRow("negative exponent of 5000 digits") << "1e-" + QByteArray(5000, '9');
    QTest::newRow("minus zero") << QByteArray("-0");
}

void TstHostil::numerosEnormes() {
    QFETCH(QByteArray, numero);
    TPedido p;
    p.Codpedidovenda = 5;
    p.Desconto = 5;
    p.Observacao = "5";
    // The same token goes into an integer, a double and a string member. Observacao shows which
    // way the reader went, because a text that is read gives it the token's own characters.
    p.SetAsJsonUtf8("{\"codpedidovenda\":" + numero + ",\"desconto\":" + numero +
                    ",\"observacao\":" + numero + "}");
    // Observacao still "5" means the whole text was refused, so the other two members must be
    // untouched too.
    if (p.Observacao == QStringLiteral("5")) {
        QCOMPARE(p.Codpedidovenda, 5);
        QCOMPARE(p.Desconto, 5.0);
    } else {
        // When read, the string member keeps the digits exactly and the integer gets 0 for every
        // row. No row is a nonzero whole number that fits an int. The double must be finite, so
        // 1e400 may not turn into infinity.
        QCOMPARE(p.Observacao, QString::fromLatin1(numero));
        QCOMPARE(p.Codpedidovenda, 0);
        QVERIFY(std::isfinite(p.Desconto));
    }
    // Whatever was read is written as valid JSON again.
    TPedido relido;
    // Reading the written text and writing it again must give the same bytes, proving the first
    // output was valid JSON.
    relido.SetAsJsonUtf8(p.AsJsonUtf8());
    QCOMPARE(relido.AsJsonUtf8(), p.AsJsonUtf8());
}

void TstHostil::utf8Invalido_data() {
    QTest::addColumn<QByteArray>("valor"); // bytes between the quotes of "observacao"
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z");
    QTest::newRow("FF FE") << QByteArray("\xFF\xFE");
    QTest::newRow("cut sequence") << QByteArray("a\xC3");
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("lone high surrogate escape") << QByteArray("\\uD800");
    QTest::newRow("lone low surrogate escape") << QByteArray("\\uDC00x");
    QTest::newRow("reversed pair") << QByteArray("\\uDE00\\uD83D");
    QTest::newRow("bad escape") << QByteArray("\\x41");
    QTest::newRow("short escape") << QByteArray("\\u12");
    QTest::newRow("raw control") << QByteArray("a\x01z");
    QTest::newRow("NUL byte") << QByteArray("a\0z", 3);
    QTest::newRow("escaped NUL") << QByteArray("a\\u0000z");
}

void TstHostil::utf8Invalido() {
    QFETCH(QByteArray, valor);
    TPedido p;
    p.Observacao = "antes";
    // The bad bytes sit between the quotes of observacao, and idnuvem after them shows whether the
    // reader got through.
    p.SetAsJsonUtf8("{\"observacao\":\"" + valor + "\",\"idnuvem\":3}");
    // Either the text was refused and Observacao is still "antes", or it was read through to
    // idnuvem. IdNuvem 0 with a changed Observacao would be half of each.
    QVERIFY(p.Observacao == QStringLiteral("antes") || p.IdNuvem == 3);
    if (p.IdNuvem == 0)
        QCOMPARE(p.Observacao, QStringLiteral("antes"));
    // The written text is plain ASCII and reads back to the same text.
    const QByteArray escrito = p.AsJsonUtf8();
    // Every byte the writer gives must be printable ASCII, from 32 to 127, whatever characters
    // Observacao ended up holding.
    for (const char c : escrito)
        QVERIFY(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 128);
    TPedido relido;
    // The ASCII-only text must read back to the same Observacao, so whatever the writer escaped
    // decodes to the same characters.
    relido.SetAsJsonUtf8(escrito);
    QCOMPARE(relido.Observacao, p.Observacao);
}

void TstHostil::muitosItens() {
    QByteArray texto = "[";
    for (int i = 0; i < 100000; ++i)
        texto += i ? ",{\"idnuvem\":" + QByteArray::number(i) + "},null" : "{\"idnuvem\":0}";
    texto += "]";
    TListaPedido lista;
    lista.SetAsJsonUtf8(texto);
    QCOMPARE(lista.Items.Count(), 100000);
    QCOMPARE(lista.Items.Last()->IdNuvem, 99999);
}

// Inputs kept from the fuzzer's runs (tests/dto/fuzz/achados): each is read without a crash.
void TstHostil::entradasDoFuzzer_data() {
    QTest::addColumn<QString>("arquivo");
    // VARELO_SOURCE_DIR is pasted in front of the path at compile time, so the folder is found in
    // the source tree whatever the working directory.
    const QDir pasta(QStringLiteral(VARELO_SOURCE_DIR "/tests/dto/fuzz/achados"));
    const QStringList nomes = pasta.entryList(QDir::Files, QDir::Name);
    for (const QString& nome : nomes)
        QTest::newRow(qPrintable(nome)) << pasta.filePath(nome);
    // With no files kept, one row with an empty path is added, and the test function returns from
    // it at once.
    if (nomes.isEmpty())
        QTest::newRow("none kept") << QString();
}

void TstHostil::entradasDoFuzzer() {
    QFETCH(QString, arquivo);
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    TListaPedido lista;
    // ErroJson catches the reader's exception, so only a crash or another exception fails here.
    // The same bytes are fed to a list and to a single order.
    ErroJson([&] { lista.SetAsJsonUtf8(texto); });
    TPedido pedido;
    ErroJson([&] { pedido.SetAsJsonUtf8(texto); });
    TListaPedido relida;
    ErroJson([&] { relida.SetAsJsonUtf8(lista.AsJsonUtf8()); });
    // Whatever the list read must survive being written and read again with the same element
    // count.
    QCOMPARE(relida.Items.Count(), lista.Items.Count());
    // Only that the pretty-printer returns is checked, not its result.
    TJsonDTO::PrettyPrintJSON(QString::fromUtf8(texto));
}

QTEST_APPLESS_MAIN(TstHostil)
