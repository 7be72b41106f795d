// The reading rules: what each input does to an object, and what it refuses.
#include "tests/dto/tst_leitura.h"

#include "dto/Dto.Cliente.h"
#include "dto/Dto.Pedido.h"
#include "dto/Dto.Vendedor.h"
#include "dto/Dto.Versao.h"
#include "tests/dto/GoldenPedido.h"
#include "tests/dto/LancaErro.h"

#include <QtTest>

void TstLeitura::pedidoCompletoCampoACampo() {
    TListaPedido lista;
    // The service's text is wrapped in brackets so the order arrives as the one element of a
    // top-level array, which the list reads into Items.
    lista.SetAsJsonUtf8("[" + PedidoComoServicoEnvia() + "]");
    QCOMPARE(lista.Items.Count(), 1);
    const TPedido& p = *lista.Items[0];
    QCOMPARE(p.Acrescimo, 1.5);
    QCOMPARE(p.CnpjcpfEmitente, QStringLiteral("12.345.678/0001-90"));
    QCOMPARE(p.Codcliente, 31);
    QCOMPARE(p.Codformapagamento, 2);
    QCOMPARE(p.Codpedidovenda, 1520);
    QCOMPARE(p.Codvendedor, 4);
    QCOMPARE(p.Condicional, QStringLiteral("N"));
    QCOMPARE(p.Dataentrega, 0.0);
    QCOMPARE(p.Datapedido, EncodeDateTime(QDate(2024, 3, 5)));
    QCOMPARE(p.Desconto, 2.25);
    QCOMPARE(p.DescontoPerc, 0.5);
    // Hours, minutes, seconds and milliseconds all reach the TDateTime, here 14:30:15.250.
    QCOMPARE(p.Horapedido, EncodeDateTime(QDate(2024, 3, 5), QTime(14, 30, 15, 250)));
    QCOMPARE(p.Idapp, 12);
    QCOMPARE(p.Idcliente, 77);
    QCOMPARE(p.Observacao, QString::fromUtf8("Entregar ap\xC3\xB3s 14h / port\xC3\xA3o"));
    QCOMPARE(p.Razaosocialnome, QString::fromUtf8("Padaria S\xC3\xA3o Jo\xC3\xA3o Ltda"));
    QCOMPARE(p.Stpedido, true);
    QCOMPARE(p.Valortotalpedido, 100.25);
    QCOMPARE(p.ValorST, 0.75);
    QCOMPARE(p.QtdProduto, 2);
    QCOMPARE(p.QtdTotal, 3.5);
    QCOMPARE(p.IdNuvem, 88);
    QCOMPARE(p.NomeVendedor, QString::fromUtf8("Jos\xC3\xA9"));

    // Nested objects are reached through accessors that return null when the object was not read,
    // so each is checked before it is used.
    QVERIFY(p.Cliente());
    QCOMPARE(p.Cliente()->Codcidade, 3550308);
    QCOMPARE(p.Cliente()->Nomecidade, QString::fromUtf8("S\xC3\xA3o Paulo"));
    QCOMPARE(p.Cliente()->Exibirnodispositivo, true);
    QCOMPARE(p.Cliente()->ID, 77);
    QVERIFY(p.FormaPagamento());
    QCOMPARE(p.FormaPagamento()->Descricao, QStringLiteral("Boleto 30/60"));
    QCOMPARE(p.FormaPagamento()->Parcelas, 2);

    QCOMPARE(p.Produtos.Count(), 2);
    const TProdutoPedido& l1 = *p.Produtos[0];
    QCOMPARE(l1.Codproduto, 101);
    QCOMPARE(l1.Descontoitem, 1.25);
    QCOMPARE(l1.Id, 5);
    QCOMPARE(l1.PrecoAlterado, true);
    QVERIFY(l1.Produto());
    QCOMPARE(l1.Produto()->Descricao, QString::fromUtf8("P\xC3\xA3o franc\xC3\xAAs"));
    QCOMPARE(l1.Produto()->Pesoparacalculo, 0.05);
    // The product's codes come back joined by a comma and a blank, here two of them.
    QCOMPARE(l1.Produto()->GetCodigos(), QStringLiteral("789, 123"));
    QVERIFY(l1.Produto()->AliquotaST());
    QCOMPARE(l1.Produto()->AliquotaST()->Ufemissao, QStringLiteral("SP"));
    QCOMPARE(l1.Produto()->DataUltimoPedido,
             EncodeDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
    const TProdutoPedido& l2 = *p.Produtos[1];
    QCOMPARE(l2.Observacaoitem, QString::fromUtf8("sem a\xC3\xA7\xC3\xBA"
                                                  "car"));
    QCOMPARE(l2.Outros, 1);
    QVERIFY(l2.Produto());
    // The second line's product has no AliquotaST in the text, so its accessor gives null.
    QVERIFY(!l2.Produto()->AliquotaST());
    QCOMPARE(l2.Produto()->DataUltimoPedido, 0.0);
    QCOMPARE(l2.Produto()->CodigodeBarras.Count(), 1);

    QCOMPARE(p.ProdutosExcluir.Count(), 1);
    QCOMPARE(p.ProdutosExcluir[0]->id, 7);
    QCOMPARE(p.Parcelas.Count(), 2);
    // Parcelas are indexed from 0, so the second instalment carries Indice 1.
    QCOMPARE(p.Parcelas[1]->Datavencimento, EncodeDateTime(QDate(2024, 5, 4)));
    QCOMPARE(p.Parcelas[1]->Valorparcela, 50.12);
    QCOMPARE(p.Parcelas[1]->Indice, 1);

    // Written again, it is the golden text (with the keys as they are written).
    QCOMPARE(p.AsJsonUtf8(), PedidoGolden());

    // Read back from what the writer gives, the two lists spelled differently are dropped.
    TPedido relido;
    relido.SetAsJsonUtf8(PedidoGolden());
    QCOMPARE(relido.Produtos.Count(), 2);
    QCOMPARE(relido.ProdutosExcluir.Count(), 0);
    // The barcode list inside each product is one of those two lists. The first line's product
    // comes back with none, though GetCodigos above gave two codes.
    QCOMPARE(relido.Produtos[0]->Produto()->CodigodeBarras.Count(), 0);
    QCOMPARE(relido.Parcelas.Count(), 2);
}

// Texts that are no object: invalid JSON and null change nothing, a scalar is an error.
void TstLeitura::entradasDeTopo_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QString>("erro");
    // Rows with a null message expect no exception at all. The last four expect EJsonDTO with
    // exactly that message.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("blanks") << QByteArray(" \r\n\t ") << QString();
    QTest::newRow("lone brace") << QByteArray("{") << QString();
    QTest::newRow("cut short") << QByteArray(R"({"codpedidovenda":9,"idapp")") << QString();
    QTest::newRow("trailing text") << QByteArray(R"({"codpedidovenda":9} x)") << QString();
    QTest::newRow("two values") << QByteArray(R"({"codpedidovenda":9}{})") << QString();
    QTest::newRow("single quotes") << QByteArray("{'codpedidovenda':9}") << QString();
    QTest::newRow("trailing comma") << QByteArray(R"({"codpedidovenda":9,})") << QString();
    QTest::newRow("HTML error page") << QByteArray("<html>502</html>") << QString();
    // null, and an array given to a class with no Items member, are passed over silently, like
    // invalid text.
    QTest::newRow("null") << QByteArray("null") << QString();
    QTest::newRow("array into a class without Items")
        << QByteArray(R"([{"codpedidovenda":9}])") << QString();
    const QString naoObjeto = QStringLiteral("The input value is not a valid Object");
    QTest::newRow("number") << QByteArray("42") << naoObjeto;
    QTest::newRow("string") << QByteArray(R"("x")") << naoObjeto;
    QTest::newRow("true") << QByteArray("true") << naoObjeto;
    QTest::newRow("false with blanks") << QByteArray(" false ") << naoObjeto;
}

void TstLeitura::entradasDeTopo() {
    QFETCH(QByteArray, texto);
    QFETCH(QString, erro);
    TPedido p;
    p.Codpedidovenda = 5;
    p.Produtos.Novo()->Codproduto = 3;
    // The written form before reading is the yardstick. Every row, error or not, must leave the
    // object exactly as it was, its one product line included.
    const QByteArray antes = p.AsJsonUtf8();
    QString obtido;
    try {
        p.SetAsJsonUtf8(texto);
    } catch (const EJsonDTO& e) {
        obtido = e.Mensagem();
    }
    QCOMPARE(obtido, erro);
    QCOMPARE(p.AsJsonUtf8(), antes);
}

// What a key reaches in a TPedido (Codpedidovenda starts at 5, Cliente absent).
void TstLeitura::chaves_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<int>("codpedidovenda");
    QTest::addColumn<bool>("temCliente");
    QTest::addColumn<bool>("erro");
    QTest::newRow("exact key") << QByteArray(R"({"codpedidovenda":9})") << 9 << false << false;
    // Scalar members match only their exact lower-case key, so both spellings here are skipped.
    QTest::newRow("key in another case is ignored")
        << QByteArray(R"({"Codpedidovenda":9,"CODPEDIDOVENDA":8})") << 5 << false << false;
    QTest::newRow("member name is no key")
        << QByteArray(R"({"FCodpedidovenda":9})") << 5 << false << false;
    QTest::newRow("unknown keys ignored, any value")
        << QByteArray(R"({"x":[1,{"y":[]}],"z":{"a":1},"w":"t","codpedidovenda":9})") << 9 << false
        << false;
    // A nested object is found by its key in any letter case, unlike a scalar member.
    QTest::newRow("cliente") << QByteArray(R"({"cliente":{"codcliente":1}})") << 5 << true << false;
    QTest::newRow("Cliente") << QByteArray(R"({"Cliente":{}})") << 5 << true << false;
    QTest::newRow("CLIENTE") << QByteArray(R"({"CLIENTE":{}})") << 5 << true << false;
    // The mismatched CLIENTE comes right after valortotalprodutos, where cliente is declared next,
    // and must still match there.
    QTest::newRow("Cliente where expected")
        << QByteArray(R"({"valortotalprodutos":1,"CLIENTE":{"codcliente":1}})") << 5 << true
        << false;
    QTest::newRow("fcliente is no name") << QByteArray(R"({"fcliente":{}})") << 5 << false << false;
    // When a key repeats, each occurrence is applied in turn, so the last value stays.
    QTest::newRow("later member wins")
        << QByteArray(R"({"codpedidovenda":9,"codpedidovenda":7})") << 7 << false << false;
    // An "options" key in any letter case is skipped when it holds an object or null. Any other
    // value raises.
    QTest::newRow("options: object ignored")
        << QByteArray(R"({"options":{"a":1},"codpedidovenda":9})") << 9 << false << false;
    QTest::newRow("options: null ignored")
        << QByteArray(R"({"Options":null})") << 5 << false << false;
    QTest::newRow("options: string") << QByteArray(R"({"options":"x"})") << 5 << false << true;
    QTest::newRow("options: number") << QByteArray(R"({"OPTIONS":1})") << 5 << false << true;
    QTest::newRow("options: array") << QByteArray(R"({"options":[]})") << 5 << false << true;
    // Where a number belongs, an array raises but an object is skipped. null sets 0 and true sets
    // 1.
    QTest::newRow("array for a number")
        << QByteArray(R"({"codpedidovenda":[1]})") << 5 << false << true;
    QTest::newRow("object for a number is ignored")
        << QByteArray(R"({"codpedidovenda":{"a":1}})") << 5 << false << false;
    QTest::newRow("null for a number")
        << QByteArray(R"({"codpedidovenda":null})") << 0 << false << false;
    QTest::newRow("true for a number")
        << QByteArray(R"({"codpedidovenda":true})") << 1 << false << false;
    // A scalar or an array where a nested object belongs raises, and p keeps no Cliente.
    QTest::newRow("number for a nested object")
        << QByteArray(R"({"cliente":1})") << 5 << false << true;
    QTest::newRow("array for a nested object")
        << QByteArray(R"({"cliente":[]})") << 5 << false << true;
}

void TstLeitura::chaves() {
    QFETCH(QByteArray, texto);
    QFETCH(int, codpedidovenda);
    QFETCH(bool, temCliente);
    QFETCH(bool, erro);
    TPedido p;
    p.Codpedidovenda = 5;
    bool lancou = false;
    try {
        p.SetAsJsonUtf8(texto);
    } catch (const EJsonDTO&) {
        lancou = true;
    }
    QCOMPARE(lancou, erro);
    QCOMPARE(p.Codpedidovenda, codpedidovenda);
    QCOMPARE(p.Cliente() != nullptr, temCliente);
}

// Lists of a TPedido that already holds one line in Produtos and one in ProdutosExcluir.
void TstLeitura::listas_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<int>("produtos");
    QTest::addColumn<int>("excluir");
    QTest::addColumn<bool>("erro");
    // Produtos and ProdutosExcluir each start with one line. Reading a list replaces its content,
    // and a list absent from the text keeps what it had.
    QTest::newRow("three lines, no deleted member")
        << QByteArray(R"({"produtos":[{"codproduto":1},{"codproduto":2},{"codproduto":3}]})") << 3
        << 1 << false;
    QTest::newRow("produtosexcluir")
        << QByteArray(R"({"produtosexcluir":[{"id":1},{"id":2}]})") << 1 << 2 << false;
    // Each list comes right after the field declared before it, so it is the one expected next.
    QTest::newRow("lists in declaration order")
        << QByteArray(R"({"valortotalprodutos":1,"cliente":null,"produtos":[{"codproduto":1},)"
                      R"({"codproduto":2}],"valorst":0,"formapagamento":null,)"
                      R"("produtosexcluir":[{"id":1},{"id":2},{"id":3}]})")
        << 2 << 3 << false;
    QTest::newRow("produtosExcluir as written is dropped")
        << QByteArray(R"({"produtosExcluir":[{"id":1},{"id":2}]})") << 1 << 1 << false;
    // Under a key that differs in letter case, the list is matched by name but an array there is
    // discarded. null is ignored too, while a number or an object raises, and both lists keep
    // their one line.
    QTest::newRow("Produtos by name is dropped")
        << QByteArray(R"({"Produtos":[{"codproduto":1}]})") << 1 << 1 << false;
    QTest::newRow("list by name: null") << QByteArray(R"({"PRODUTOS":null})") << 1 << 1 << false;
    QTest::newRow("list by name: number") << QByteArray(R"({"Produtos":1})") << 1 << 1 << true;
    QTest::newRow("list by name: object") << QByteArray(R"({"Produtos":{}})") << 1 << 1 << true;
    // null and an empty array both empty Produtos.
    QTest::newRow("null empties") << QByteArray(R"({"produtos":null})") << 0 << 1 << false;
    QTest::newRow("empty array") << QByteArray(R"({"produtos":[]})") << 0 << 1 << false;
    // An object where the array belongs is skipped, but a string raises.
    QTest::newRow("object for the array is ignored")
        << QByteArray(R"({"produtos":{"a":1}})") << 1 << 1 << false;
    QTest::newRow("string for the array") << QByteArray(R"({"produtos":"x"})") << 1 << 1 << true;
    // Null elements are skipped, so three elements give one line.
    QTest::newRow("null elements are left out")
        << QByteArray(R"({"produtos":[null,{"codproduto":1},null]})") << 1 << 1 << false;
    // A scalar or array element raises, and Produtos keeps its old line rather than a partly read
    // list.
    QTest::newRow("number element fails, list unchanged")
        << QByteArray(R"({"produtos":[{"codproduto":1},2]})") << 1 << 1 << true;
    QTest::newRow("array element fails") << QByteArray(R"({"produtos":[[]]})") << 1 << 1 << true;
    // The failure inside parcelas raises before produtos is reached in the text, so Produtos keeps
    // its one line.
    QTest::newRow("bad date in an element fails")
        << QByteArray(R"({"parcelas":[{"dataemissao":"x"}],"produtos":[]})") << 1 << 1 << true;
}

void TstLeitura::listas() {
    QFETCH(QByteArray, texto);
    QFETCH(int, produtos);
    QFETCH(int, excluir);
    QFETCH(bool, erro);
    TPedido p;
    p.Produtos.Novo()->Codproduto = 99;
    p.ProdutosExcluir.Novo()->id = 99;
    bool lancou = false;
    try {
        p.SetAsJsonUtf8(texto);
    } catch (const EJsonDTO&) {
        lancou = true;
    }
    QCOMPARE(lancou, erro);
    QCOMPARE(p.Produtos.Count(), produtos);
    QCOMPARE(p.ProdutosExcluir.Count(), excluir);
    // No list may hold a null pointer, even after a failed read.
    for (const TProdutoPedido* l : p.Produtos)
        QVERIFY(l);
}

void TstLeitura::datas_data() {
    // The same value is read into TPedido.Datapedido and into TProduto.DataUltimoPedido. The two
    // error columns hold what each raises, null when nothing is raised.
    QTest::addColumn<QByteArray>("valor");      // JSON value for "datapedido" / "dataultimopedido"
    QTest::addColumn<QDateTime>("esperado");    // invalid: zero
    QTest::addColumn<QString>("erroSuprimido"); // TPedido.Datapedido
    QTest::addColumn<QString>("erroComum");     // TProduto.DataUltimoPedido
    const QDateTime d0305(QDate(2024, 3, 5), QTime(0, 0));
    auto dh = [](int h, int m, int s = 0, int ms = 0) {
        return QDateTime(QDate(2024, 3, 5), QTime(h, m, s, ms));
    };
    QTest::newRow("date") << QByteArray(R"("2024-03-05")") << d0305 << QString() << QString();
    QTest::newRow("date without hyphens")
        << QByteArray(R"("20240305")") << d0305 << QString() << QString();
    // A bare JSON number is read by its digits, like the text form without hyphens.
    QTest::newRow("number text") << QByteArray("20240305") << d0305 << QString() << QString();
    QTest::newRow("written form") << QByteArray(R"("2024-03-05T10:11:12.345Z")")
                                  << dh(10, 11, 12, 345) << QString() << QString();
    QTest::newRow("hours only") << QByteArray(R"("2024-03-05T10")") << dh(10, 0) << QString()
                                << QString();
    QTest::newRow("hours and minutes")
        << QByteArray(R"("2024-03-05T10:30")") << dh(10, 30) << QString() << QString();
    QTest::newRow("no colons") << QByteArray(R"("20240305T101112")") << dh(10, 11, 12) << QString()
                               << QString();
    // Extra fraction digits are cut, not rounded, so .3456789 gives 345 ms; .5 gives 500 ms.
    QTest::newRow("long fraction") << QByteArray(R"("2024-03-05T10:11:12.3456789")")
                                   << dh(10, 11, 12, 345) << QString() << QString();
    QTest::newRow("short fraction") << QByteArray(R"("2024-03-05T10:11:12.5")")
                                    << dh(10, 11, 12, 500) << QString() << QString();
    // Offsets are taken out to give UTC: 10:00 at -03:00 is 13:00, 14:00 at +03:00 is 11:00, and
    // 14:00 at +05:30 is 08:30.
    QTest::newRow("offset -03:00")
        << QByteArray(R"("2024-03-05T10:00:00-03:00")") << dh(13, 0) << QString() << QString();
    QTest::newRow("offset +03:00")
        << QByteArray(R"("2024-03-05T14:00:00+03:00")") << dh(11, 0) << QString() << QString();
    QTest::newRow("offset +0530") << QByteArray(R"("2024-03-05T14:00:00+0530")") << dh(8, 30)
                                  << QString() << QString();
    // An offset of hours alone is accepted: 14:00 at -02 gives 16:00.
    QTest::newRow("offset hours only")
        << QByteArray(R"("2024-03-05T14:00-02")") << dh(16, 0) << QString() << QString();
    // 22:00 at -03:00 is 01:00 UTC on the next day, so the date moves too.
    QTest::newRow("offset crosses the day")
        << QByteArray(R"("2024-03-05T22:00:00-03:00")") << QDateTime(QDate(2024, 3, 6), QTime(1, 0))
        << QString() << QString();
    // 01:00 at +03:00 is 22:00 on the day before, so the shift also works backwards across a day
    // boundary this early.
    QTest::newRow("offset crosses back before 1899-12-30")
        << QByteArray(R"("1899-12-30T01:00:00+03:00")")
        << QDateTime(QDate(1899, 12, 29), QTime(22, 0)) << QString() << QString();
    QTest::newRow("Z") << QByteArray(R"("2024-03-05T10:00:00Z")") << dh(10, 0) << QString()
                       << QString();
    // Both objects are new, so a value that is left alone shows as 0.
    QTest::newRow("null leaves the value")
        << QByteArray("null") << QDateTime() << QString() << QString();
    const QString vazioInvalido = QStringLiteral("Invalid date string: ");
    // An empty string leaves Datapedido at 0 without an error but raises for DataUltimoPedido. It
    // is the one value in this table where the two members disagree on raising.
    QTest::newRow("empty") << QByteArray(R"("")") << QDateTime() << QString() << vazioInvalido;
    const QString branco = QStringLiteral("Invalid date string: 2024-03-05 10:00:00");
    // A blank in place of T, a day that does not exist, and a date with only one hyphen are all
    // refused with the date message.
    QTest::newRow("blank instead of T")
        << QByteArray(R"("2024-03-05 10:00:00")") << QDateTime() << branco << branco;
    const QString data = QStringLiteral("Invalid date string: 2024-02-30");
    QTest::newRow("no such day") << QByteArray(R"("2024-02-30")") << QDateTime() << data << data;
    const QString meio = QStringLiteral("Invalid date string: 2024-0305");
    QTest::newRow("mixed hyphens") << QByteArray(R"("2024-0305")") << QDateTime() << meio << meio;
    const QString hora = QStringLiteral("Invalid time string: 2024-03-05T25:00");
    // A time part that is out of range, empty, or has a fraction without seconds is refused with
    // the time message.
    QTest::newRow("hour 25") << QByteArray(R"("2024-03-05T25:00")") << QDateTime() << hora << hora;
    const QString vaziaT = QStringLiteral("Invalid time string: 2024-03-05T");
    QTest::newRow("T without time")
        << QByteArray(R"("2024-03-05T")") << QDateTime() << vaziaT << vaziaT;
    const QString fr = QStringLiteral("Invalid time string: 2024-03-05T10:00.5");
    QTest::newRow("fraction without seconds")
        << QByteArray(R"("2024-03-05T10:00.5")") << QDateTime() << fr << fr;
    // An offset needs at least two hour digits, and nothing may follow the Z.
    const QString zona = QStringLiteral("Invalid time Offset string: 2024-03-05T10:00:00+3");
    QTest::newRow("one-digit offset")
        << QByteArray(R"("2024-03-05T10:00:00+3")") << QDateTime() << zona << zona;
    const QString zz = QStringLiteral("Invalid time Offset string: 2024-03-05T10:00:00ZZ");
    QTest::newRow("ZZ") << QByteArray(R"("2024-03-05T10:00:00ZZ")") << QDateTime() << zz << zz;
    const QString antes = QStringLiteral("Invalid date string: 0001-01-01T00:30+01:00");
    // 00:30 at +01:00 on the first day of year 1 would be 23:30 UTC on the day before year 1, so
    // it is refused with the date message.
    QTest::newRow("offset before year 1")
        << QByteArray(R"("0001-01-01T00:30+01:00")") << QDateTime() << antes << antes;
    // 20:00 at -03:00 is 23:00 UTC, still in year 9999. 22:00 at -03:00 would be 01:00 in year
    // 10000 and is refused.
    QTest::newRow("offset to the last day")
        << QByteArray(R"("9999-12-31T20:00-03:00")") << QDateTime(QDate(9999, 12, 31), QTime(23, 0))
        << QString() << QString();
    const QString depois = QStringLiteral("Invalid date string: 9999-12-31T22:00-03:00");
    QTest::newRow("offset after year 9999")
        << QByteArray(R"("9999-12-31T22:00-03:00")") << QDateTime() << depois << depois;
    // A value that is neither a string nor null raises with a message naming the class and member,
    // even for Datapedido.
    const QString naoTexto = QStringLiteral("Invalid JSON value for TPedido.Datapedido");
    QTest::newRow("true") << QByteArray("true") << QDateTime() << naoTexto
                          << QStringLiteral("Invalid JSON value for TProduto.DataUltimoPedido");
    QTest::newRow("object") << QByteArray("{}") << QDateTime() << naoTexto
                            << QStringLiteral("Invalid JSON value for TProduto.DataUltimoPedido");
}

void TstLeitura::datas() {
    QFETCH(QByteArray, valor);
    QFETCH(QDateTime, esperado);
    QFETCH(QString, erroSuprimido);
    QFETCH(QString, erroComum);
    // An invalid expected QDateTime stands for 0, the value these fresh objects must keep.
    const TDateTime e = esperado.isValid() ? DataHoraParaTDateTime(esperado) : 0;

    TPedido p;
    QString erro;
    try {
        p.SetAsJsonUtf8("{\"datapedido\":" + valor + "}");
    } catch (const EJsonDTO& x) {
        erro = x.Mensagem();
    }
    QCOMPARE(erro, erroSuprimido);
    QCOMPARE(p.Datapedido, e);

    TProduto produto;
    erro.clear();
    try {
        produto.SetAsJsonUtf8("{\"dataultimopedido\":" + valor + "}");
    } catch (const EJsonDTO& x) {
        erro = x.Mensagem();
    }
    QCOMPARE(erro, erroComum);
    QCOMPARE(produto.DataUltimoPedido, e);

    // What was read is written back as read (in UTC, as the reader stored it).
    if (erroSuprimido.isEmpty() && esperado.isValid()) {
        const QByteArray texto = TextoDataHora(e);
        QCOMPARE(LeDataHoraISO8601(QString::fromLatin1(texto)), e);
    }
}

// Into TCliente: Codcidade (Integer), Acrescimoindividual (Double), Numero (text),
// Inativo (Boolean).
void TstLeitura::numerosETextos_data() {
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<int>("inteiro");
    QTest::addColumn<double>("real");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("booleano");
    // The same token goes into all four members. 12.5 gives 0 to the integer because it is not
    // whole, 12.5 to the double, its own characters to the text, and true to the boolean because
    // it is nonzero.
    QTest::newRow("12") << QByteArray("12") << 12 << 12.0 << "12" << true;
    QTest::newRow("12.5: no integer") << QByteArray("12.5") << 0 << 12.5 << "12.5" << true;
    QTest::newRow("1.50 keeps its text") << QByteArray("1.50") << 0 << 1.5 << "1.50" << true;
    QTest::newRow("-7") << QByteArray("-7") << -7 << -7.0 << "-7" << true;
    QTest::newRow("exponent") << QByteArray("1E2") << 0 << 100.0 << "1E2" << true;
    QTest::newRow("0") << QByteArray("0") << 0 << 0.0 << "0" << false;
    // 2147483648 is one past the largest int and gives 0, while -2147483648 fits exactly.
    QTest::newRow("beyond 32 bits")
        << QByteArray("2147483648") << 0 << 2147483648.0 << "2147483648" << true;
    // Written as int(-2147483648LL) because 2147483648 alone does not fit an int, so the minus
    // would apply to a wider literal.
    QTest::newRow("32-bit limit") << QByteArray("-2147483648") << int(-2147483648LL)
                                  << -2147483648.0 << "-2147483648" << true;
    QTest::newRow("large exponent") << QByteArray("1e300") << 0 << 1e300 << "1e300" << true;
    // A string holding only a number feeds the number members. A blank, a comma, letters, nan or
    // inf give 0, and only TRUE among these strings gives true.
    QTest::newRow("string number") << QByteArray(R"("15")") << 15 << 15.0 << "15" << true;
    QTest::newRow("string with comma") << QByteArray(R"("1,5")") << 0 << 0.0 << "1,5" << false;
    QTest::newRow("string with blank") << QByteArray(R"(" 15")") << 0 << 0.0 << " 15" << false;
    QTest::newRow("string letters") << QByteArray(R"("abc")") << 0 << 0.0 << "abc" << false;
    QTest::newRow("string true") << QByteArray(R"("TRUE")") << 0 << 0.0 << "TRUE" << true;
    QTest::newRow("string nan") << QByteArray(R"("nan")") << 0 << 0.0 << "nan" << false;
    QTest::newRow("string inf") << QByteArray(R"("inf")") << 0 << 0.0 << "inf" << false;
    QTest::newRow("true") << QByteArray("true") << 1 << 1.0 << "true" << true;
    QTest::newRow("false") << QByteArray("false") << 0 << 0.0 << "false" << false;
    // null sets every member to its empty value: 0, an empty text and false.
    QTest::newRow("null") << QByteArray("null") << 0 << 0.0 << "" << false;
    // Escapes are decoded, \/ included, and a surrogate pair becomes one character.
    QTest::newRow("escapes") << QByteArray(R"("a\/b\u00e7\u00C7\n\"")") << 0 << 0.0
                             << QString::fromUtf8("a/b\xC3\xA7\xC3\x87\n\"") << false;
    QTest::newRow("surrogate pair") << QByteArray(R"("\uD83D\uDE00")") << 0 << 0.0
                                    << QString::fromUtf8("\xF0\x9F\x98\x80") << false;
    QTest::newRow("raw UTF-8") << QByteArray("\"S\xC3\xA3o\"") << 0 << 0.0
                               << QString::fromUtf8("S\xC3\xA3o") << false;
}

void TstLeitura::numerosETextos() {
    QFETCH(QByteArray, valor);
    QFETCH(int, inteiro);
    QFETCH(double, real);
    QFETCH(QString, texto);
    QFETCH(bool, booleano);
    TCliente c;
    c.Codcidade = 99;
    c.Acrescimoindividual = 99;
    c.Numero = "99";
    // Every member starts away from the expected value, Inativo at the opposite boolean and the
    // others at 99, so each row proves the member was written.
    c.Inativo = !booleano;
    c.SetAsJsonUtf8("{\"codcidade\":" + valor + ",\"acrescimoindividual\":" + valor +
                    ",\"numero\":" + valor + ",\"inativo\":" + valor + "}");
    QCOMPARE(c.Codcidade, inteiro);
    QCOMPARE(c.Acrescimoindividual, real);
    QCOMPARE(c.Numero, texto);
    QCOMPARE(c.Inativo, booleano);
}

// A nested object that cannot be read is dropped without an error; the rest of the order
// is still read.
void TstLeitura::objetoAninhado_data() {
    QTest::addColumn<QByteArray>("cliente");
    QTest::addColumn<bool>("temCliente");
    QTest::addColumn<int>("codcliente");
    QTest::newRow("good") << QByteArray(R"({"codcliente":3,"nomecidade":"X"})") << true << 3;
    // Inside the nested object, a string where a number belongs reads 0 instead of failing.
    QTest::newRow("string for a number reads 0")
        << QByteArray(R"({"codcliente":"x"})") << true << 0;
    QTest::newRow("key in another case keeps the default")
        << QByteArray(R"({"Codcliente":3})") << true << 0;
    // An array where text belongs fails the nested object. It is dropped whole, Cliente stays
    // null, and nothing is raised at the top.
    QTest::newRow("array for a text")
        << QByteArray(R"({"codcliente":3,"bairro":[]})") << false << 0;
    QTest::newRow("null") << QByteArray("null") << false << 0;
}

void TstLeitura::objetoAninhado() {
    QFETCH(QByteArray, cliente);
    QFETCH(bool, temCliente);
    QFETCH(int, codcliente);
    TPedido p;
    // codcliente is read before cliente and idnuvem after it, so the order's own members are
    // checked on both sides of the nested one.
    p.SetAsJsonUtf8(R"({"codcliente":8,"cliente":)" + cliente + R"(,"idnuvem":4})");
    QCOMPARE(p.Cliente() != nullptr, temCliente);
    if (temCliente)
        QCOMPARE(p.Cliente()->Codcliente, codcliente);
    QCOMPARE(p.Codcliente, 8); // the reader does not run the setter
    QCOMPARE(p.IdNuvem, 4);

    // A product whose date cannot be read costs only the line's product.
    TProdutoPedido linha;
    // The empty dataultimopedido raises inside the product, as in the date table. Only the product
    // is dropped; Codproduto is kept.
    linha.SetAsJsonUtf8(R"({"codproduto":5,"produto":{"codproduto":5,"dataultimopedido":""}})");
    QVERIFY(!linha.Produto());
    QCOMPARE(linha.Codproduto, 5);
    // Reading again with no codproduto key keeps 5 from before, and a null date lets the product
    // be read.
    linha.SetAsJsonUtf8(R"({"produto":{"codproduto":6,"dataultimopedido":null}})");
    QVERIFY(linha.Produto());
    QCOMPARE(linha.Produto()->Codproduto, 6);
    QCOMPARE(linha.Codproduto, 5);
    // Key "produto" must match exactly.
    TProdutoPedido outra;
    outra.SetAsJsonUtf8(R"({"Produto":{"codproduto":6}})");
    QVERIFY(!outra.Produto());
    // A second nested object replaces the first; a failing one keeps it.
    TPedido q;
    // The second cliente replaces the first. The third fails on an array where a number belongs,
    // so the second is kept.
    q.SetAsJsonUtf8(R"({"cliente":{"codcliente":1},"Cliente":{"codcliente":2},)"
                    R"("CLIENTE":{"codcliente":[3]}})");
    QVERIFY(q.Cliente());
    QCOMPARE(q.Cliente()->Codcliente, 2);
    // aliquotaST in any letter case.
    TProduto produto;
    // The nested AliquotaST matches a key in any letter case, here ALIQUOTAst.
    produto.SetAsJsonUtf8(R"({"ALIQUOTAst":{"ufemissao":"RJ"}})");
    QVERIFY(produto.AliquotaST());
    QCOMPARE(produto.AliquotaST()->Ufemissao, QStringLiteral("RJ"));
}

// Members are applied as they are read, and a failure on horapedido is not rolled back. idapp and
// produtos stay read, while idnuvem, which comes after, stays 0.
void TstLeitura::falhaNoMeioGuardaOQueFoiLido() {
    TPedido p;
    QVERIFY_THROWS_EXCEPTION(EJsonDTO,
                             p.SetAsJsonUtf8(R"({"idapp":3,"produtos":[{"codproduto":1}],)"
                                             R"("horapedido":"10:00","idnuvem":9})"));
    QCOMPARE(p.Idapp, 3);
    QCOMPARE(p.Produtos.Count(), 1);
    QCOMPARE(p.IdNuvem, 0);
}

namespace {
// Gives the IdNuvem of each element of Items, in order.
QList<int> idsNuvem(const TListaPedido& lista) {
    QList<int> ids;
    for (const TPedido* p : lista.Items)
        ids << p->IdNuvem;
    return ids;
}

// Each element set aside as "position|where|id|message".
QStringList descreve(const std::vector<TItemIlegivel>& deixados) {
    QStringList descritos;
    for (const TItemIlegivel& i : deixados)
        descritos << QStringLiteral("%1|%2|%3|%4")
                         .arg(i.Posicao)
                         .arg(i.Campo, i.Identificacao, i.Mensagem);
    return descritos;
}
} // namespace

// A list read element by element: an element that fails is left out and described (its
// position, where it failed, its id read before or after the failure, the reader's message),
// the others are read; what lies outside the elements is read and refused as usual.
// ilegiveis: "position|where|id|message" per element set aside.
void TstLeitura::elementoAElemento_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QList<int>>("lidos");
    QTest::addColumn<QStringList>("ilegiveis");
    QTest::addColumn<QString>("erro");
    // The bad date ends element 1 before idnuvem is reached, yet its id 2 is still reported. The
    // order's products go with it, and the elements around it are read.
    QTest::newRow("data ilegível, id depois dela")
        << QByteArray(R"({"Items":[{"idnuvem":1},{"datapedido":"13/12/2026","observacao":"x",)"
                      R"("idnuvem":2,"produtos":[{"codproduto":3}]},{"idnuvem":3}],"total":3})")
        << QList<int>{1, 3} << QStringList{"1|datapedido|2|Invalid date string: 13/12/2026"}
        << QString();
    // The field is the path inside the order with the list index, parcelas[1].datavencimento. The
    // position is the order's index in the top-level array, 0.
    QTest::newRow("falha numa parcela, id antes dela")
        << QByteArray(R"([{"idnuvem":7,"parcelas":[{"dataemissao":"2026-01-01"},)"
                      R"({"datavencimento":"ontem"}]},{"idnuvem":8}])")
        << QList<int>{8} << QStringList{"0|parcelas[1].datavencimento|7|Invalid date string: ontem"}
        << QString();
    // Elements 0 and 2 are not objects and are described with an empty field and id. The null at
    // index 3 is skipped without being described.
    QTest::newRow("elementos que não são objetos")
        << QByteArray(R"({"Items":[5,{"idnuvem":4},[1,{"idnuvem":9}],null,{"idnuvem":6}]})")
        << QList<int>{4, 6}
        << QStringList{"0|||Invalid array element for TListaPaginada.Items",
                       "2|||Invalid array element for TListaPaginada.Items"}
        << QString();
    // An id given as a string is reported as written, A-9.
    QTest::newRow("objeto no lugar de data, id em texto")
        << QByteArray(R"([{"idnuvem":"A-9","datapedido":{"dia":1}},{"idnuvem":2}])")
        << QList<int>{2}
        << QStringList{"0|datapedido|A-9|Invalid JSON value for TPedido.Datapedido"} << QString();
    // With no idnuvem member, the id part of the description is empty.
    QTest::newRow("sem id") << QByteArray(R"([{"horapedido":"10h"}])") << QList<int>{}
                            << QStringList{"0|horapedido||Invalid date string: 10h"} << QString();
    // A failure inside a nested object costs that object only, as always.
    QTest::newRow("falha no cliente fica no cliente")
        << QByteArray(R"([{"idnuvem":1,"cliente":{"codcliente":[1]}}])") << QList<int>{1}
        << QStringList{} << QString();
    // Outside the elements, errors still raise as usual. A non-array Items or a bad total names
    // the member, and a scalar top level raises.
    QTest::newRow("lista que não é lista")
        << QByteArray(R"({"Items":5})") << QList<int>{} << QStringList{}
        << "Invalid JSON value for TListaPaginada.Items";
    QTest::newRow("membro de fora ilegível")
        << QByteArray(R"({"Items":[{"idnuvem":1}],"total":[1]})") << QList<int>{1} << QStringList{}
        << "Invalid JSON value for TListaPaginada.Total";
    QTest::newRow("número no topo") << QByteArray("42") << QList<int>{} << QStringList{}
                                    << "The input value is not a valid Object";
    // Invalid JSON raises nothing, reads no element and describes none.
    QTest::newRow("texto que não é JSON")
        << QByteArray(R"({"Items":[{"idnuvem":1})") << QList<int>{} << QStringList{} << QString();
}

void TstLeitura::elementoAElemento() {
    QFETCH(QByteArray, texto);
    QFETCH(QList<int>, lidos);
    QFETCH(QStringList, ilegiveis);
    QFETCH(QString, erro);
    TListaPedido lista;
    std::vector<TItemIlegivel> deixados;
    const QString levantado =
        ErroJson([&] { deixados = LeListaJsonDTO(lista, texto, QByteArrayLiteral("idnuvem")); });
    QCOMPARE(levantado, erro);
    const QList<int> ids = idsNuvem(lista);
    QCOMPARE(ids, lidos);
    const QStringList descritos = descreve(deixados);
    QCOMPARE(descritos, ilegiveis);
}

// Read element by element, an order's lines and instalments are its data: anything in their
// list that is not an object (null too), or an object where the list belongs, makes the whole
// order unreadable, never an order read without a line. The orders around it are read. The
// deleted lines are no data of the order: their list keeps the usual rules.
// campo: where the middle order failed, empty when it is read with `itens` in that list.
void TstLeitura::linhasDoPedidoInteiras_data() {
    QTest::addColumn<QByteArray>("lista");
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<int>("itens");
    // One list of TPedido: its JSON key, its property name as the messages spell it, and one
    // element that reads.
    struct TLista {
        QByteArray Chave;
        QString Propriedade;
        QByteArray Bom; // an element that reads
    };
    for (const TLista& l : {TLista{"produtos", "Produtos", R"({"codproduto":1,"quantidade":2})"},
                            TLista{"parcelas", "Parcelas", R"({"indice":0,"valorparcela":10})"}}) {
        const QString nome = QString::fromLatin1(l.Chave);
        const QString elemento = "Invalid array element for TPedido." + l.Propriedade;
        const QString valor = "Invalid JSON value for TPedido." + l.Propriedade;
        // Starts a row named after the key and the case, holding the key and the list's value. The
        // caller appends the field, the message and the item count.
        auto linha = [&](const char* caso, const QByteArray& texto) -> QTestData& {
            return QTest::newRow(qPrintable(nome + QStringLiteral(": ") + caso))
                   << l.Chave << texto;
        };
        const QByteArray& bom = l.Bom;
        // Any element that is not an object fails the whole middle order. The field names the
        // offending index, such as produtos[1] for the 5 after one good line.
        linha("número", "[" + bom + ",5]") << nome + "[1]" << elemento << 0;
        linha("texto", "[" + bom + R"(,"x"])") << nome + "[1]" << elemento << 0;
        linha("booleano", "[true," + bom + "]") << nome + "[0]" << elemento << 0;
        // A null element fails the order too, wherever it lies in the list.
        linha("null no começo", "[null," + bom + "]") << nome + "[0]" << elemento << 0;
        linha("null no fim", "[" + bom + "," + bom + ",null]") << nome + "[2]" << elemento << 0;
        linha("lista vazia", "[" + bom + ",[]]") << nome + "[1]" << elemento << 0;
        // A nested array fails even when it holds a good line.
        linha("lista com a linha", "[[" + bom + "]]") << nome + "[0]" << elemento << 0;
        // An object where the array belongs is named by the list key alone, with the value message
        // instead of the element message.
        linha("objeto no lugar da lista", bom) << nome << valor << 0;
        linha("só objetos", "[" + bom + "," + bom + "]") << QString() << QString() << 2;
    }
    // The deleted lines keep the usual rules: a null element is skipped, and an object in place of
    // the list is ignored, leaving the list empty.
    QTest::newRow("produtosexcluir: null fica de fora")
        << QByteArray("produtosexcluir") << QByteArray(R"([null,{"id":4}])") << QString()
        << QString() << 1;
    QTest::newRow("produtosexcluir: objeto no lugar da lista")
        << QByteArray("produtosexcluir") << QByteArray(R"({"id":4})") << QString() << QString()
        << 0;
}

void TstLeitura::linhasDoPedidoInteiras() {
    QFETCH(QByteArray, lista);
    QFETCH(QByteArray, valor);
    QFETCH(QString, campo);
    QFETCH(QString, mensagem);
    QFETCH(int, itens);
    // Only the middle order, idnuvem 2, carries the list under test. Orders 1 and 3 show that the
    // orders around it are read.
    const QByteArray texto = R"({"Items":[{"idnuvem":1},{"idnuvem":2,")" + lista + "\":" + valor +
                             R"(},{"idnuvem":3}],"total":3})";
    TListaPedido pedidos;
    std::vector<TItemIlegivel> deixados;
    QCOMPARE(
        ErroJson([&] { deixados = LeListaJsonDTO(pedidos, texto, QByteArrayLiteral("idnuvem")); }),
        QString());
    const QList<int> ids = idsNuvem(pedidos);
    const QStringList descritos = descreve(deixados);
    // total lies outside the elements and is read whatever happens to the middle order.
    QCOMPARE(pedidos.Total, 3);
    if (campo.isEmpty()) {
        QCOMPARE(descritos, QStringList());
        QCOMPARE(ids, (QList<int>{1, 2, 3}));
        // The list is found through the class descriptor by its JSON key, so one check serves the
        // two order lists and the deleted lines.
        for (const TCampo& c : TPedido::DescritorClasse().Campos)
            if (c.Tipo == TTipoCampo::Lista && c.Chave == lista)
                QCOMPARE(c.LeLista(*pedidos.Items[1]).Count(), itens);
    } else {
        QCOMPARE(descritos, QStringList{QStringLiteral("1|") + campo + "|2|" + mensagem});
        QCOMPARE(ids, (QList<int>{1, 3}));
    }
}

void TstLeitura::wrappers() {
    // From a top-level array: the objects land in Items.
    TListaPedido doArray;
    doArray.SetAsJsonUtf8(R"([{"idnuvem":1},{"idnuvem":2}])");
    QCOMPARE(doArray.Items.Count(), 2);
    QCOMPARE(doArray.Items[1]->IdNuvem, 2);

    // From an object: "Items" exactly, "data" and the three numbers.
    TListaPedido doObjeto;
    doObjeto.SetAsJsonUtf8(R"({"Items":[{"idnuvem":1}],"data":[{"idnuvem":5},{"idnuvem":6}],)"
                           R"("current_page":2,"last_page":3,"total":40})");
    QCOMPARE(doObjeto.Items.Count(), 1);
    QCOMPARE(doObjeto.Data.Count(), 2);
    QCOMPARE(doObjeto.CurrentPage, 2);
    QCOMPARE(doObjeto.LastPage, 3);
    QCOMPARE(doObjeto.Total, 40);

    // "items" as written is the list itself, found by name: dropped.
    TListaPedido minusculo;
    minusculo.SetAsJsonUtf8(R"({"items":[{"idnuvem":1}],"Data":[{"idnuvem":1}]})");
    QCOMPARE(minusculo.Items.Count(), 0);
    QCOMPARE(minusculo.Data.Count(), 0);

    // A plain wrapper from an array.
    TListaVendedor vendedores;
    // A null element in the array is skipped, so three elements give two sellers.
    vendedores.SetAsJsonUtf8(R"([{"nome":"A"},null,{"nome":"B"}])");
    QCOMPARE(vendedores.Items.Count(), 2);
    QCOMPARE(vendedores.Items[1]->Nome, QStringLiteral("B"));

    // An array with a scalar element is refused and the list keeps what it had.
    QVERIFY(!ErroJson([&] { vendedores.SetAsJsonUtf8(R"([{"nome":"C"},1])"); }).isNull());
    QCOMPARE(vendedores.Items.Count(), 2);

    // Reading again replaces the items.
    vendedores.SetAsJsonUtf8(R"([{"nome":"C"}])");
    QCOMPARE(vendedores.Items.Count(), 1);
    QCOMPARE(vendedores.Items[0]->Nome, QStringLiteral("C"));
}

void TstLeitura::versao() {
    TVersao v;
    // Produto in the wrong letter case is ignored and stays 0. The escaped slash in
    // cnpjcpf_emitente reads as a plain slash.
    v.SetAsJson(R"({"cliente":7,"Produto":3,"dispositivo":2,"cnpjcpf_emitente":"1\/2"})");
    QCOMPARE(v.Cliente, 7);
    QCOMPARE(v.Produto, 0);
    QCOMPARE(v.Dispositivo, 2);
    // The output holds every member, including those absent from the input. Their order does not
    // follow the input's, and the slash is written back escaped as \/.
    QCOMPARE(v.AsJsonUtf8(), QByteArray(R"({"emitente":0,"cnpjcpf_emitente":"1\/2","produto":0,)"
                                        R"("historicopedido":0,"codbarra":0,"funcionario":0,)"
                                        R"("tabelaprecovendedor":0,"formapagamento":0,"cliente":7,)"
                                        R"("produtosst":0,"vendedor":0,"tabelapreco":0,"marca":0,)"
                                        R"("dispositivo":2,"grupo":0})"));
}

// The reading rewrites escapes where they lie: only in a text handed over, never in the
// caller's, whether that shares its bytes with another text or not.
void TstLeitura::textoDeQuemChamaIntacto() {
    static const char escrito[] = R"({"observacao":"S\u00e3o \"Jo\u00e3o\"","idnuvem":7})";
    const QByteArray original(escrito);
    // compartilhado shares its bytes with original, while proprio owns its own copy. The reader
    // must leave both unchanged.
    QByteArray compartilhado = original;
    QByteArray proprio(escrito);
    for (QByteArray* texto : {&compartilhado, &proprio}) {
        TPedido p;
        p.SetAsJsonUtf8(*texto);
        QCOMPARE(p.Observacao, QString::fromUtf8("S\xC3\xA3o \"Jo\xC3\xA3o\""));
        QCOMPARE(p.IdNuvem, 7);
        // The caller's text must still hold its escapes byte for byte after reading.
        QCOMPARE(*texto, QByteArray(escrito));
    }
    TPedido entregue;
    // A temporary handed over is the one text the reader may rewrite in place, and it must decode
    // to the same value.
    entregue.SetAsJsonUtf8(QByteArray(escrito));
    QCOMPARE(entregue.Observacao, QString::fromUtf8("S\xC3\xA3o \"Jo\xC3\xA3o\""));
}

QTEST_APPLESS_MAIN(TstLeitura)
