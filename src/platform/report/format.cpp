/*
 * Formats report values the German way. FormatValue picks a path by the QVariant's type: dates and
 * times go to FormatDateTime, with a default pattern when the format is empty. Strings and numbers
 * go to FormatNumber when the format holds '#' or '0', and booleans become "Ja"/"Nein".
 * FormatNumber splits the format into leading text, number pattern and trailing text, and rounds
 * db::Decimal exactly where it can. FormatDateTime reads the format once, left to right; a
 * composite token calls it again with a fixed pattern.
 */
#include "platform/report/format.h"

#include "platform/db/decimal.h"

#include <QLocale>

namespace report {

namespace {

const QLocale &german()
{
    static const QLocale l(QLocale::German, QLocale::Germany);
    return l;
}

// Used when the pattern has no ',' and for output without a pattern, so 1234.5 prints "1234,5"
// rather than "1.234,5".
const QLocale &germanUngrouped()
{
    static const QLocale l = [] {
        QLocale g(QLocale::German, QLocale::Germany);
        g.setNumberOptions(QLocale::OmitGroupSeparator);
        return g;
    }();
    return l;
}

bool isNumberPattern(const QString &format)
{
    for (QChar c : format)
        if (c == QLatin1Char('#') || c == QLatin1Char('0'))
            return true;
    return false;
}

// Length of the run of c from position i, ignoring case; c must be lower case. The caller passes
// format[i] lowered, so n is at least 1 and its loop always moves on.
int count(const QString &f, int i, QChar c)
{
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}

} // namespace

QString FormatNumber(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return QString();
    // The number part runs from the first '#' or '0' to the last '#' or '0' (with the separators in
    // between); what stands before and after is text.
    int first = -1, last = -1;
    for (int i = 0; i < format.size(); ++i)
        if (format[i] == QLatin1Char('#') || format[i] == QLatin1Char('0')) {
            if (first < 0)
                first = i;
            last = i;
        }
    // Example "#,##0.00 €": first 0, last 7, pattern "#,##0.00", dot 5, places 8-5-1 = 2, grouped
    // true, suffix " €"; 1234.5 prints "1.234,50 €".
    const QString pattern = first < 0 ? QString() : format.mid(first, last - first + 1);
    const int dot = int(pattern.indexOf(QLatin1Char('.')));
    const int places = dot < 0 ? 0 : int(pattern.size()) - dot - 1;
    const bool grouped = pattern.contains(QLatin1Char(','));
    const QLocale &loc = grouped ? german() : germanUngrouped();
    QString text;
    if (value.userType() == qMetaTypeId<db::Decimal>()) {
        const db::Decimal dec = value.value<db::Decimal>();
        if (first < 0) {
            // Without a pattern the decimal keeps its own scale.
            text = dec.toString(german(), false);
        } else {
            bool ok = false;
            // When rescaling reports failure, the value is formatted through double instead.
            const db::Decimal d = dec.rescaled(places, &ok);
            text = ok ? d.toString(german(), grouped) : loc.toString(dec.toDouble(), 'f', places);
        }
    } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        if (!ok)
            return value.toString();
        text = first < 0 ? germanUngrouped().toString(d) : loc.toString(d, 'f', places);
    } else {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        // With no pattern, integers are printed in full through toLongLong instead of the 15-digit
        // 'g' form used for other numbers.
        const bool integral = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                              || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong;
        if (first < 0)
            text = integral ? QString::number(value.toLongLong()) : germanUngrouped().toString(d, 'g', 15);
        else
            text = loc.toString(d, 'f', places);
    }
    if (first < 0)
        return text;
    // Example "#0.00 EUR" with 3.5 gives "3,50 EUR".
    return format.left(first) + text + format.mid(last + 1);
}

QString FormatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote with no partner takes the rest of the format as literal text.
            const int end = int(format.indexOf(format[i], i + 1));
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(format.size()) : end + 1;
            continue;
        }
        // "am/pm", "a/p" and "ampm" ask for a 12-hour clock; German time is written with 24 hours,
        // so they print nothing, and neither does the blank before them.
        if (c == QLatin1Char('a')) {
            int marker = 0;
            for (const QLatin1String m : {QLatin1String("am/pm"), QLatin1String("ampm"), QLatin1String("a/p")})
                if (QStringView(format).mid(i, m.size()).compare(m, Qt::CaseInsensitive) == 0) {
                    marker = int(m.size());
                    break;
                }
            if (marker > 0) {
                // Trailing blanks are dropped, so "hh:nn am/pm" prints "12:11" with no space at
                // the end.
                while (!out.isEmpty() && out.back() == QLatin1Char(' '))
                    out.chop(1);
                i += marker;
                continue;
            }
        }
        const int n = count(format, i, c);
        switch (c.unicode()) {
        case 'c':
            // The short date, and the long time unless it is midnight.
            out += FormatDateTime(value, time == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                             : QStringLiteral("dd/mm/yyyy hh:nn:ss"));
            afterHour = false;
            break;
        case 'd':
            if (n >= 6)
                out += FormatDateTime(value, QStringLiteral("dddd, d. mmmm yyyy"));   // the long date
            else if (n == 5)
                out += FormatDateTime(value, QStringLiteral("dd/mm/yyyy"));           // the short date
            else if (n == 4)
                out += german().dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += german().dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += n == 2 ? two(date.day()) : QString::number(date.day());
            afterHour = false;
            break;
        case 'm':
            // afterHour is set by 'h' and cleared by every letter token, but not by separators or
            // other characters. So in "hh:mm" the ':' keeps it and "mm" prints minutes, while in
            // "dd.mm" the same "mm" prints the month.
            if (afterHour && n <= 2) {
                out += n == 2 ? two(time.minute()) : QString::number(time.minute());
            } else if (n >= 4) {
                out += german().monthName(date.month(), QLocale::LongFormat);
            } else if (n == 3) {
                out += german().monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += n == 2 ? two(date.month()) : QString::number(date.month());
            }
            afterHour = false;
            break;
        case 'y':
            // Both "y" and "yy" give two digits, e.g. 2026 gives "26"; three or more letters print
            // the full year.
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year());
            afterHour = false;
            break;
        case 'h':
            out += n >= 2 ? two(time.hour()) : QString::number(time.hour());
            afterHour = true;
            break;
        case 'n':
            out += n >= 2 ? two(time.minute()) : QString::number(time.minute());
            afterHour = false;
            break;
        case 's':
            out += n >= 2 ? two(time.second()) : QString::number(time.second());
            afterHour = false;
            break;
        case 'z':
            // One or two 'z' give the plain milliseconds, e.g. "7"; three or more pad to "007".
            out += n >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')) : QString::number(time.msec());
            afterHour = false;
            break;
        case 't':
            // The short time, "tt" the long time.
            out += FormatDateTime(value, n >= 2 ? QStringLiteral("hh:nn:ss") : QStringLiteral("hh:nn"));
            afterHour = false;
            break;
        case '/':
            // The date separator of the locale: German dates are written with points.
            out += QString(n, QLatin1Char('.'));
            break;
        default:
            // ":" is the time separator, in German ":" as well; a separator between hour and
            // minute keeps "hh:mm" a time.
            out += QString(n, format[i]);
            break;
        }
        // The whole run is one token, so "dddd" is read once as the day name and not as four
        // single days.
        i += n;
    }
    return out;
}

QString FormatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A date is formatted as midnight of that day.
        return FormatDateTime(QDateTime(value.toDate(), QTime(0, 0)), format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return FormatDateTime(dt, format);
        return FormatDateTime(dt, dt.time() == QTime(0, 0) ? QStringLiteral("dd.mm.yyyy") : QStringLiteral("dd.mm.yyyy hh:nn"));
    }
    case QMetaType::QTime:
        // A time gets a fixed date, since only its time parts are printed.
        return FormatDateTime(QDateTime(QDate(2000, 1, 1), value.toTime()), format.isEmpty() ? QStringLiteral("hh:nn") : format);
    case QMetaType::QString:
        // A date or text format leaves a string unchanged.
        if (format.isEmpty() || !isNumberPattern(format))
            return value.toString();
        return FormatNumber(value, format);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    default:
        break;
    }
    // Covers db::Decimal and every type that converts to double; a format with no '#' or '0' gives
    // the value's plain text.
    if (value.userType() == qMetaTypeId<db::Decimal>() || value.canConvert<double>())
        return format.isEmpty() || isNumberPattern(format) ? FormatNumber(value, format) : value.toString();
    return value.toString();
}

} // namespace report
