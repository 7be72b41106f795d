// A date of an object is a date: what a field hands on (to a table row, to another object)
// keeps its day and time whatever the machine's time zone, also on a day whose local
// midnight does not exist.
#include "tests/dto/tst_datas.h"

#include "dto/Dto.Parcela.h"
#include "dto/Dto.Pedido.h"

#include <ctime>
#include <QtTest>

namespace {
void mudaFuso(const QByteArray& tz) {
    if (tz.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz);
    tzset();
}
} // namespace

void TstDatas::cleanup() {
    mudaFuso(FTzOriginal);
}

void TstDatas::valorComoGuardado_data() {
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QTime>("hora");
    // São Paulo jumped from 00:00 to 01:00 on these days; Havana and Santiago likewise.
    QTest::newRow("São Paulo 2018")
        << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4) << QTime(0, 0);
    QTest::newRow("São Paulo 1993")
        << QByteArray("America/Sao_Paulo") << QDate(1993, 10, 17) << QTime(0, 0);
    QTest::newRow("São Paulo 2018, 00:30")
        << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4) << QTime(0, 30, 15, 250);
    QTest::newRow("Havana 2019") << QByteArray("America/Havana") << QDate(2019, 3, 10)
                                 << QTime(0, 0);
    QTest::newRow("Santiago 2019")
        << QByteArray("America/Santiago") << QDate(2019, 9, 8) << QTime(0, 0);
    QTest::newRow("Tóquio") << QByteArray("Asia/Tokyo") << QDate(2018, 11, 4) << QTime(23, 59);
    QTest::newRow("UTC") << QByteArray("UTC") << QDate(2018, 11, 4) << QTime(0, 0);
}

void TstDatas::valorComoGuardado() {
    QFETCH(QByteArray, tz);
    QFETCH(QDate, data);
    QFETCH(QTime, hora);
    mudaFuso(tz);
    TPedido pedido;
    pedido.Datapedido = EncodeDateTime(data, hora);
    pedido.Dataentrega = EncodeDateTime(data);
    const struct {
        const char* Nome;
        QTime Hora;
        TDateTime Guardado;
    } campos[] = {{"Datapedido", hora, pedido.Datapedido},
                  {"Dataentrega", QTime(0, 0), pedido.Dataentrega}};
    for (const auto& c : campos) {
        const TCampo* campo = pedido.Descritor().Campo(QString::fromLatin1(c.Nome));
        QVERIFY(campo);
        const QVariant valor = campo->Le(pedido);
        QVERIFY2(valor.isValid() && !valor.isNull(), c.Nome);
        // What a date column takes (the day) and a date-time column (day and time), as stored.
        QCOMPARE(valor.toDate(), data);
        QCOMPARE(valor.toDateTime().date(), data);
        QCOMPARE(valor.toDateTime().time(), c.Hora);
        // Back into an object: the same value.
        TParcela parcela;
        QVERIFY(parcela.Descritor().Campo(u"Datavencimento")->Grava(parcela, valor));
        QCOMPARE(parcela.Datavencimento, c.Guardado);
    }
}

QTEST_APPLESS_MAIN(TstDatas)
