#include "csv.h"

#include "host/shellware/systools.h"

namespace kit {

QString CsvQuote(const QString &value)
{
    QString v = Systools::DelReturns(value);
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString CsvLine(const QStringList &values)
{
    QString line;
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            line += QLatin1Char(';');
        line += CsvQuote(values.at(i));
    }
    return line;
}

} // namespace kit
