/*
 * Passes the company register's CSV line and file writing to the kit's shared CSV rule, showing
 * each value the way db::formatValue formats it.
 */
#include "firmencsv.h"

#include "kit/csv.h"
#include "platform/db/query.h"

#include <QIODevice>

namespace FirmenEntry {

QString CsvLine(const QStringList &values) { return kit::CsvLine(values); }

int WriteCsv(db::Query &q, QIODevice &out)
{
    return kit::WriteCsv(q, out, [](int, const QVariant &v) { return db::formatValue(v); });
}

} // namespace FirmenEntry
