#include "firmencsv.h"

#include "host/shellware/systools.h"

namespace FirmenEntry {

QString CsvLine(const QStringList &values)
{
    QString line;
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            line += QLatin1Char(';');
        QString v = Systools::DelReturns(values.at(i));
        v.replace(QLatin1Char('"'), QLatin1String("\"\""));
        line += QLatin1Char('"') + v + QLatin1Char('"');
    }
    return line;
}

} // namespace FirmenEntry
