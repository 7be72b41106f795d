// Local date-time values (Delphi's TDateTime convention) and their wire texts.
#include "dto/Pkg.Json.DTO.h"

#include <cmath>
#include <cstdint>

namespace {

// The number of milliseconds in one day; every conversion below counts time in whole milliseconds.
constexpr qint64 MsPorDia = 86400000;
// The Julian day of 1899-12-30, which is day 0 of a TDateTime; adding a day count to it gives a
// QDate.
const qint64 DiaJulianoBase = QDate(1899, 12, 30).toJulianDay();
// 0001-01-01 and 9999-12-31 counted from 1899-12-30.
constexpr double PrimeiroDia = -693593;
constexpr double UltimoDia = 2958466; // exclusive

// Days and milliseconds of the day, as TDateTime stores them: before 1899-12-30 the whole part
// counts the days backwards and the fraction still adds time (-1.5 is 1899-12-29 12:00).
bool Decompoe(TDateTime valor, qint64& dias, qint64& ms) {
    // Rejects NaN, infinities and values past the range. The lower bound sits one day below
    // PrimeiroDia because a negative value's fraction adds time, so -693593.5 is still day -693593
    // at 12:00.
    if (!std::isfinite(valor) || valor <= PrimeiroDia - 1 || valor >= UltimoDia)
        return false;
    const double x = valor * MsPorDia;
    // Rounds to the nearest millisecond, with halves going away from zero.
    qint64 total = static_cast<qint64>(std::trunc(x));
    if (std::fabs(x - static_cast<double>(total)) >= 0.5)
        total += (x < 0 ? -1 : 1);
    // Integer division truncates toward zero, which matches the backward day count. For example,
    // -1.5 days gives a total of -129600000, which yields ms 43200000 and dias -1.
    ms = (total < 0 ? -total : total) % MsPorDia;
    dias = total / MsPorDia;
    // Checked again because rounding can carry a value just below UltimoDia onto it.
    return dias >= PrimeiroDia && dias < UltimoDia;
}

// The inverse of Decompoe: for negative days the fraction is subtracted, so Compoe(-1, 43200000)
// is -1.5.
TDateTime Compoe(qint64 dias, qint64 ms) {
    const double fracao = static_cast<double>(ms) / MsPorDia;
    return dias >= 0 ? static_cast<double>(dias) + fracao : static_cast<double>(dias) - fracao;
}

// A position-by-position reader of the ISO 8601 text.
struct TCursor {
    // Only a reference is kept, so the cursor must not outlive the text it reads.
    const QString& s;
    int i;
    // The end of the span being read, which may come before the end of the text.
    int fim;
    bool Acabou() const { return i >= fim; }
    QChar Atual() const { return i < fim ? s[i] : QChar(); }
    bool Le(QChar c) {
        if (i < fim && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Exactly n digits.
    bool Digitos(int n, int& valor) {
        // On failure the position does not move, so the caller rejects the text as a whole.
        if (fim - i < n)
            return false;
        valor = 0;
        for (int k = 0; k < n; ++k) {
            const QChar c = s[i + k];
            if (c < u'0' || c > u'9')
                return false;
            valor = valor * 10 + (c.unicode() - u'0');
        }
        i += n;
        return true;
    }
};

// Every parse failure reports the whole input text in its message.
[[noreturn]] void Falha(const char* formato, const QString& texto) {
    throw EJsonDTO(QString::fromLatin1(formato).arg(texto));
}

} // namespace

TDateTime EncodeDateTime(const QDate& data, const QTime& hora) {
    // An invalid date gives 0 and an invalid time is read as midnight. For example, 1900-01-01
    // 12:00 is day 2 plus 0.5, that is 2.5.
    if (!data.isValid())
        return 0;
    const qint64 dias = data.toJulianDay() - DiaJulianoBase;
    return Compoe(dias, hora.isValid() ? hora.msecsSinceStartOfDay() : 0);
}

TDateTime DataHoraParaTDateTime(const QDateTime& valor) {
    // The fields are taken as the QDateTime holds them; its time zone is not applied.
    if (!valor.isValid())
        return 0;
    return EncodeDateTime(valor.date(), valor.time());
}

bool DecodeDateTime(TDateTime valor, QDate& data, QTime& hora) {
    qint64 dias = 0;
    qint64 ms = 0;
    // When the value is out of range, the function returns false and data and hora keep what they
    // held.
    if (!Decompoe(valor, dias, ms))
        return false;
    data = QDate::fromJulianDay(DiaJulianoBase + dias);
    hora = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    return true;
}

QDateTime TDateTimeParaDataHora(TDateTime valor, Qt::TimeSpec zona) {
    QDate data;
    QTime hora;
    // An out-of-range value gives a null QDateTime. zona only labels the fields, and no shift is
    // made.
    if (!DecodeDateTime(valor, data, hora))
        return {};
    return QDateTime(data, hora, zona);
}

TDateTime LeDataHoraISO8601(const QString& texto) {
    // Only the first T splits the date from the time; when there is no T, the whole text is a date
    // at midnight.
    const int t = texto.indexOf(u'T');
    const int fimData = t < 0 ? int(texto.size()) : t;

    // Date: YYYY-MM-DD or YYYYMMDD.
    TCursor c{texto, 0, fimData};
    int ano = 0, mes = 0, dia = 0;
    bool ok = c.Digitos(4, ano);
    if (ok) {
        if (c.Le(u'-'))
            ok = c.Digitos(2, mes) && c.Le(u'-') && c.Digitos(2, dia);
        else
            ok = c.Digitos(2, mes) && c.Digitos(2, dia);
    }
    const QDate data(ano, mes, dia);
    // This rejects trailing characters before the T, such as a fourth date part.
    if (!ok || !c.Acabou() || !data.isValid() || ano < 1)
        Falha("Invalid date string: %1", texto);

    qint64 ms = 0;
    qint64 deslocamentoMin = 0;
    if (t >= 0) {
        // Time: hh, hh:mm, hh:mm:ss[.f...], or the same without colons; then the zone.
        int fimHora = int(texto.size());
        // The search starts after the T so that the date's hyphens are not taken as a negative
        // offset.
        for (int k = t + 1; k < texto.size(); ++k) {
            const QChar z = texto[k];
            if (z == u'Z' || z == u'+' || z == u'-') {
                fimHora = k;
                break;
            }
        }
        TCursor h{texto, t + 1, fimHora};
        int hora = 0, minuto = 0, segundo = 0, milis = 0;
        bool okh = h.Digitos(2, hora);
        if (okh && !h.Acabou()) {
            // Whether a colon follows the hours decides whether one must follow the minutes:
            // 12:30:45 and 123045 pass, but 12:3045 fails.
            const bool doisPontos = h.Le(u':');
            okh = h.Digitos(2, minuto);
            if (okh && !h.Acabou()) {
                okh = (doisPontos ? h.Le(u':') : true) && h.Digitos(2, segundo);
                if (okh && h.Le(u'.')) {
                    // Any number of fraction digits; milliseconds are the first three.
                    int casas = 0;
                    // A dot must be followed by at least one digit. A fraction of .5 gives 500 ms,
                    // and .123456 gives 123, with the rest cut off rather than rounded.
                    okh = !h.Acabou();
                    while (okh && !h.Acabou()) {
                        int dig = 0;
                        okh = h.Digitos(1, dig);
                        if (casas < 3)
                            milis = milis * 10 + dig;
                        ++casas;
                    }
                    for (; casas < 3; ++casas)
                        milis *= 10;
                }
            }
        }
        // Second 60 and hour 24 are refused.
        if (!okh || !h.Acabou() || hora > 23 || minuto > 59 || segundo > 59)
            Falha("Invalid time string: %1", texto);
        ms = ((hora * 60LL + minuto) * 60 + segundo) * 1000 + milis;

        if (fimHora < texto.size()) {
            TCursor z{texto, fimHora, int(texto.size())};
            bool okz = true;
            // Z must end the text; nothing may follow it.
            if (z.Le(u'Z')) {
                okz = z.Acabou();
            } else {
                int sinal = 1;
                if (z.Le(u'-'))
                    sinal = -1;
                else
                    okz = z.Le(u'+');
                int zh = 0, zm = 0;
                okz = okz && z.Digitos(2, zh);
                // The minutes are optional, and so is the colon before them: +05, +0530 and +05:30
                // all pass.
                if (okz && !z.Acabou()) {
                    z.Le(u':');
                    okz = z.Digitos(2, zm) && z.Acabou();
                }
                okz = okz && zh <= 23 && zm <= 59;
                deslocamentoMin = sinal * (zh * 60LL + zm);
            }
            if (!okz)
                Falha("Invalid time Offset string: %1", texto);
        }
    }

    // The offset is taken away on the plain time line, then the value goes back to the
    // TDateTime convention.
    const qint64 linear =
        (data.toJulianDay() - DiaJulianoBase) * MsPorDia + ms - deslocamentoMin * 60000;
    // Floor division. For example, 1899-12-30T01:00+03:00 gives a linear value of -7200000, so
    // dias becomes -1 and resto 79200000, that is 1899-12-29 22:00, returned as about -1.9167.
    qint64 dias = linear / MsPorDia;
    qint64 resto = linear % MsPorDia;
    if (resto < 0) {
        resto += MsPorDia;
        dias -= 1;
    }
    // An offset may carry the first or the last day out of the years that have a text.
    if (dias < PrimeiroDia || dias >= UltimoDia)
        Falha("Invalid date string: %1", texto);
    return Compoe(dias, resto);
}
