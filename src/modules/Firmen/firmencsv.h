#pragma once
// The CSV file of the company register: a header line of the column names, then one line per
// company, by the kit's rule (kit/csv.h) that the person export follows as well. Lines end with
// CR LF; the file is ISO 8859-1.

#include <QString>
#include <QStringList>

class QIODevice;
namespace db { class Query; }

namespace FirmenEntry {

// A company's CSV line: every value in double quotes with inner quotes doubled, each line break
// (CR LF, CR or LF) replaced by a blank so that a record is one line of the file, values joined
// by ";".
QString CsvLine(const QStringList &values);

// Writes the rows of an open export query to `out` (the header first when there is a row), each
// value as the program shows it; returns the count of rows.
int WriteCsv(db::Query &q, QIODevice &out);

} // namespace FirmenEntry
