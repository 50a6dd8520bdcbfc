#include "firmencsv.h"

#include "kit/csv.h"

#include "host/shellware/systools.h"

namespace FirmenEntry {

QString CsvLine(const QStringList &values) { return kit::CsvLine(values); }

} // namespace FirmenEntry
