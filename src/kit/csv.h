#pragma once
// The one CSV rule of the program's exports: every value in double quotes with inner quotes
// doubled, each line break (CR LF, CR or LF) replaced by a blank so that a record is one line of
// the file, values joined by ";". The caller ends lines with CR LF and writes ISO 8859-1.

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;
class QVariant;
class QWidget;
namespace db { class Query; }

namespace kit {

QString CsvQuote(const QString &value);
QString CsvLine(const QStringList &values);

// Writes the rows of an open query to `out`: a header line of the column names when there is a
// row, then one line per row, each value as `textOf(column, value)` gives it; lines end with CR LF,
// the text is ISO 8859-1. Returns the count of rows.
int WriteCsv(db::Query &q, QIODevice &out, const std::function<QString(int column, const QVariant &value)> &textOf);

// The file step of an export: the save dialog (`title`) starts with `baseName`.csv in the folder
// remembered for `owner` ("ExportDir"); ".csv" is added to a name without suffix; `write` fills a
// temporary file that replaces the chosen one only when complete, so a failed export never leaves
// half a file; a file that cannot be made or written is a German error (thrown); the folder and
// name ("ExportFileName") are remembered. A wait cursor in place is lifted while the dialog is
// open. Returns false when the user cancelled the dialog.
bool SaveCsvFile(QWidget *owner, const QString &title, const QString &baseName,
                 const std::function<void(QIODevice &)> &write);

} // namespace kit
