#include "csv.h"


namespace kit {

namespace {
// Appends one value by the rule, in one pass (exports write hundreds of thousands of them).
void appendQuoted(QString &out, const QString &value)
{
    out += QLatin1Char('"');
    const QChar *c = value.constData();
    const QChar *end = c + value.size();
    for (; c != end; ++c) {
        const char16_t u = c->unicode();
        if (u == '"') {
            out += QLatin1String("\"\"");
        } else if (u == '\r') {
            out += QLatin1Char(' ');
            if (c + 1 != end && c[1].unicode() == '\n')
                ++c; // CR LF is one line break
        } else if (u == '\n') {
            out += QLatin1Char(' ');
        } else {
            out += *c;
        }
    }
    out += QLatin1Char('"');
}
} // namespace

QString CsvQuote(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    appendQuoted(out, value);
    return out;
}

QString CsvLine(const QStringList &values)
{
    qsizetype size = 0;
    for (const QString &v : values)
        size += v.size() + 3;
    QString line;
    line.reserve(size);
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            line += QLatin1Char(';');
        appendQuoted(line, values.at(i));
    }
    return line;
}

} // namespace kit
