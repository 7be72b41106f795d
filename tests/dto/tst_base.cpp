// The descriptor tables as other code reaches them, the date-time helpers and the layout of
// JSON text.
#include "tests/dto/tst_base.h"

#include "dto/Dto.Cliente.h"
#include "dto/Dto.Configuracao.h"
#include "dto/Dto.Pedido.h"
#include "dto/Dto.Produto.h"

#include <QtTest>

void TstBase::descritorDoPedido() {
    TPedido p;
    const TDescritor& d = p.Descritor();
    // Comparing addresses shows that an object's Descritor() returns the one class-wide table, not
    // a copy, so a descriptor taken from one TPedido serves any other.
    QCOMPARE(&d, &TPedido::DescritorClasse());
    QStringList nomes;
    for (const TCampo& c : d.Campos)
        nomes << c.Nome;
    // The names follow declaration order, which is also the order AsJson writes members. In the
    // empty TPedido text "cliente" is the twenty-fifth of 34 members, hence index 24, and
    // "nomevendedor" is last.
    QCOMPARE(nomes.size(), 34);
    QCOMPARE(nomes.first(), QStringLiteral("Acrescimo"));
    QCOMPARE(nomes.indexOf("Cliente"), 24);
    QCOMPARE(nomes.last(), QStringLiteral("NomeVendedor"));

    // Lookup by name ignores letter case, so the lower-case spelling finds the field. Chave is the
    // key read from the service and ChaveEscrita the key written; here they differ only in case.
    const TCampo* excluir = d.Campo(u"produtosexcluir");
    QVERIFY(excluir);
    QCOMPARE(excluir->Tipo, TTipoCampo::Lista);
    QCOMPARE(excluir->Chave, QByteArray("produtosexcluir"));
    QCOMPARE(excluir->ChaveEscrita, QByteArray("produtosExcluir"));
    // A list is not a scalar, and Le gives an invalid QVariant for it, so any generic copy by
    // value has to skip such fields.
    QVERIFY(!excluir->Escalar());
    QVERIFY(!excluir->Le(p).isValid());

    // The upper-case name still finds the client field. Its read key is empty, and Grava refuses a
    // plain number for this object-valued field by returning false.
    const TCampo* cliente = d.Campo(u"CLIENTE");
    QVERIFY(cliente && cliente->Chave.isEmpty());
    QCOMPARE(cliente->ChaveEscrita, QByteArray("cliente"));
    QVERIFY(!cliente->Grava(p, QVariant(1)));

    // Lookup goes by field name, not by JSON key: "cnpjcpfemitente" finds the field whose key has
    // the underscore, and the key itself finds nothing.
    const TCampo* emitente = d.Campo(u"cnpjcpfemitente");
    QVERIFY(emitente);
    QCOMPARE(emitente->Chave, QByteArray("cnpjcpf_emitente"));
    QVERIFY(!d.Campo(u"cnpjcpf_emitente"));

    // The odd member of the configuration is reached by its property name.
    QVERIFY(TConfiguracao::DescritorClasse().Campo(u"Casasdecimaisquantidadeapp"));
    // Whatever case is asked for, the field found carries its declared name.
    QCOMPARE(TCliente::DescritorClasse().Campo(u"id")->Nome, QStringLiteral("ID"));
}

// Every scalar of a client copied by name into another client gives the same JSON.
void TstBase::copiaGenericaPorNome() {
    // Scalars of several types are set (double, non-ASCII text, integer, boolean), so a copy that
    // dropped or converted any of them would change the JSON.
    TCliente origem;
    origem.Acrescimoindividual = 2.5;
    origem.Bairro = QString::fromUtf8("Jardim Am\xC3\xA9rica");
    origem.Codcidade = 7;
    origem.Inativo = true;
    origem.ID = 12;
    TCliente destino;
    int copiados = 0;
    // Each scalar is read from the source with Le and written with Grava into the field found by
    // its upper-cased name, which also exercises case-insensitive lookup.
    for (const TCampo& c : origem.Descritor().Campos) {
        if (!c.Escalar())
            continue;
        const TCampo* alvo = destino.Descritor().Campo(c.Nome.toUpper());
        QVERIFY(alvo);
        QVERIFY(alvo->Grava(destino, c.Le(origem)));
        ++copiados;
    }
    // All 30 members of a new TCliente's text are scalars, so every field is copied and the two
    // texts must match whole.
    QCOMPARE(copiados, 30);
    QCOMPARE(destino.AsJsonUtf8(), origem.AsJsonUtf8());

    // Dates travel as QDateTime, in UTC: a value that stands for no zone.
    TProduto a;
    // The 5 ms check that milliseconds survive the trip out as a QDateTime and back into the same
    // double.
    a.DataUltimoPedido = EncodeDateTime(QDate(2024, 3, 5), QTime(10, 0, 0, 5));
    const TCampo* data = a.Descritor().Campo(u"DataUltimoPedido");
    QCOMPARE(data->Le(a).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0, 5), Qt::UTC));
    TProduto b;
    QVERIFY(data->Grava(b, data->Le(a)));
    QCOMPARE(b.DataUltimoPedido, a.DataUltimoPedido);
}

// Values as a query row gives them, into each type of field of TProduto.
void TstBase::gravaConverte_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("json"); // the member as written afterwards
    // Rows name the field in either letter case; the lookup finds the same field.
    QTest::newRow("integer from int")
        << "Codproduto" << QVariant(12) << true << QByteArray("\"codproduto\":12");
    QTest::newRow("integer from text")
        << "codproduto" << QVariant("12") << true << QByteArray("\"codproduto\":12");
    // When a value cannot be converted, Grava returns false and the field keeps the value
    // gravaConverte set first, so codproduto stays 3.
    QTest::newRow("integer from letters")
        << "codproduto" << QVariant("x1") << false << QByteArray("\"codproduto\":3");
    // A null QVariant, typed or not, writes the zero of the field's type: 0, false, an empty text,
    // or the date 0.
    QTest::newRow("integer from null")
        << "codproduto" << QVariant() << true << QByteArray("\"codproduto\":0");
    QTest::newRow("double from numeric text")
        << "Preco" << QVariant("12.50") << true << QByteArray("\"preco\":12.5");
    QTest::newRow("double from letters")
        << "Preco" << QVariant("abc") << false << QByteArray("\"preco\":3");
    QTest::newRow("boolean") << "Promocao" << QVariant(true) << true
                             << QByteArray("\"promocao\":true");
    QTest::newRow("boolean from null") << "Promocao" << QVariant(QMetaType(QMetaType::Bool)) << true
                                       << QByteArray("\"promocao\":false");
    QTest::newRow("text from number")
        << "Ncm" << QVariant(19059090) << true << QByteArray("\"ncm\":\"19059090\"");
    QTest::newRow("text from null")
        << "Ncm" << QVariant(QMetaType(QMetaType::QString)) << true << QByteArray("\"ncm\":\"\"");
    // A QDate becomes midnight of that day.
    QTest::newRow("date from QDate")
        << "DataUltimoPedido" << QVariant(QDate(2024, 3, 5)) << true
        << QByteArray("\"dataultimopedido\":\"2024-03-05T00:00:00.000Z\"");
    QTest::newRow("date from QDateTime")
        << "DataUltimoPedido" << QVariant(QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3))) << true
        << QByteArray("\"dataultimopedido\":\"2024-03-05T01:02:03.000Z\"");
    QTest::newRow("date from null")
        << "DataUltimoPedido" << QVariant() << true
        << QByteArray("\"dataultimopedido\":\"1899-12-30T00:00:00.000Z\"");
    // Rejected text leaves the starting date 2, two days after 1899-12-30, which is written as
    // 1900-01-01.
    QTest::newRow("date from letters")
        << "DataUltimoPedido" << QVariant("ontem") << false
        << QByteArray("\"dataultimopedido\":\"1900-01-01T00:00:00.000Z\"");
}

void TstBase::gravaConverte() {
    QFETCH(QString, campo);
    QFETCH(QVariant, valor);
    QFETCH(bool, ok);
    QFETCH(QByteArray, json);
    // Every starting value differs from what any row writes, so a rejected row shows up as
    // unchanged rather than zeroed.
    TProduto p;
    p.Codproduto = 3;
    p.Preco = 3;
    p.Ncm = "3";
    p.Promocao = true;
    p.DataUltimoPedido = 2;
    const TCampo* c = p.Descritor().Campo(campo);
    QVERIFY(c);
    QCOMPARE(c->Grava(p, valor), ok);
    // Only the one member is looked for; on failure the whole text is printed.
    QVERIFY2(p.AsJsonUtf8().contains(json), p.AsJsonUtf8().constData());
}

void TstBase::dataHora_data() {
    QTest::addColumn<QDateTime>("data");
    QTest::addColumn<double>("valor");
    // The value counts days from 1899-12-30 and its fraction is the time of day: 2.25 is two days
    // later, 1900-01-01, plus a quarter day, 06:00.
    QTest::newRow("zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("noon") << QDateTime(QDate(2024, 3, 5), QTime(12, 0)) << 45356.5;
    QTest::newRow("a quarter past six") << QDateTime(QDate(1900, 1, 1), QTime(6, 0)) << 2.25;
    // Before zero the sign covers the whole value: -1.5 is day -1, 1899-12-29, with the half day,
    // noon, added rather than subtracted.
    QTest::newRow("day before zero, noon") << QDateTime(QDate(1899, 12, 29), QTime(12, 0)) << -1.5;
    // The two extreme rows fix the accepted range: -693593 for 0001-01-01 up to 2958465 for
    // 9999-12-31.
    QTest::newRow("first day") << QDateTime(QDate(1, 1, 1), QTime(0, 0)) << -693593.0;
    QTest::newRow("last day") << QDateTime(QDate(9999, 12, 31), QTime(0, 0)) << 2958465.0;
}

void TstBase::dataHora() {
    QFETCH(QDateTime, data);
    QFETCH(double, valor);
    // All four conversions, in both directions and with date and time kept apart, must agree on
    // every row.
    QCOMPARE(DataHoraParaTDateTime(data), valor);
    QCOMPARE(EncodeDateTime(data.date(), data.time()), valor);
    QCOMPARE(TDateTimeParaDataHora(valor), data);
    QDate d;
    QTime h;
    QVERIFY(DecodeDateTime(valor, d, h));
    QCOMPARE(d, data.date());
    QCOMPARE(h, data.time());
    // Outside years 1..9999 and not-a-number: no date.
    QVERIFY(!TDateTimeParaDataHora(3e6).isValid());
    // 3e6 lies above 2958465 and -7e5 below -693593, so neither gives a date; an invalid QDateTime
    // converts to 0.
    QVERIFY(!TDateTimeParaDataHora(-7e5).isValid());
    QVERIFY(!TDateTimeParaDataHora(std::numeric_limits<double>::quiet_NaN()).isValid());
    QCOMPARE(DataHoraParaTDateTime(QDateTime()), 0.0);
}

void TstBase::layout_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    // The layout keeps numbers as written (1.50) and writes "/" as "\/". It keeps "ç" as UTF-8
    // instead of escaping it, indents two spaces per level on a two-space margin, ends lines with
    // CR LF, and opens even an empty object across two lines.
    QTest::newRow("object") << QString::fromUtf8(
                                   R"({"a":1.50,"b":[1,{"c":null}],"d":{},"e":"x/\u00e7\t"})")
                            << QString::fromUtf8("  {\r\n"
                                                 "    \"a\":1.50,\r\n"
                                                 "    \"b\":[\r\n"
                                                 "      1,\r\n"
                                                 "      {\r\n"
                                                 "        \"c\":null\r\n"
                                                 "      }\r\n"
                                                 "    ],\r\n"
                                                 "    \"d\":{\r\n"
                                                 "    },\r\n"
                                                 "    \"e\":\"x\\/\xC3\xA7\\t\"\r\n"
                                                 "  }\r\n");
    // A top-level array opens at four spaces and closes at two, with each element on its own line.
    QTest::newRow("array") << QStringLiteral("[true, false]")
                           << QStringLiteral("    [\r\n    true,\r\n    false\r\n  ]\r\n");
    QTest::newRow("empty array") << QStringLiteral("[]") << QStringLiteral("    [\r\n  ]\r\n");
    // A bare scalar is trimmed and printed on one line with the margin.
    QTest::newRow("scalar") << QStringLiteral(" 42 ") << QStringLiteral("  42\r\n");
    // Text that does not parse, and empty text, both give a null QString.
    QTest::newRow("not JSON") << QStringLiteral("{") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TstBase::layout() {
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(TJsonDTO::PrettyPrintJSON(texto), esperado);
}

// Runs the test class without creating a Qt application object.
QTEST_APPLESS_MAIN(TstBase)
