#pragma once
// The CSV export of the company register.

#include <QString>
#include <QStringList>

namespace FirmenEntry {

// A company's CSV line, by the rule of the person export: every value in double quotes with
// inner quotes doubled, each line break (CR LF, CR or LF) replaced by a blank so that a record
// is one line of the file, values joined by ";".
QString CsvLine(const QStringList &values);

} // namespace FirmenEntry
