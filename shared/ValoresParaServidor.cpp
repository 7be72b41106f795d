/*
 * Prepares values for binding. Non-null strings lose any NUL characters, and valid date-times
 * become ISO date text plus time with milliseconds. Nulls, invalid date-times and every other type
 * pass unchanged.
 */
#include "shared/ValoresParaServidor.h"

#include <QDateTime>

QString SemNulos(QString texto) {
    if (texto.contains(QChar()))
        texto.remove(QChar());
    return texto;
}

QVariant ValorParaServidor(const QVariant& valor) {
    if (valor.typeId() == QMetaType::QString && !valor.isNull()) {
        const QString texto = valor.toString();
        // A new value is built only when a NUL is present.
        return texto.contains(QChar()) ? QVariant(SemNulos(texto)) : valor;
    }
    if (valor.typeId() != QMetaType::QDateTime || valor.isNull())
        return valor;
    const QDateTime dh = valor.toDateTime();
    if (!dh.isValid())
        return valor;
    return dh.date().toString(Qt::ISODate) + QLatin1Char(' ') +
           dh.time().toString(QStringLiteral("hh:mm:ss.zzz"));
}
