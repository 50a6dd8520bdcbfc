#pragma once
// The one CSV rule of the program's exports: every value in double quotes with inner quotes
// doubled, each line break (CR LF, CR or LF) replaced by a blank so that a record is one line of
// the file, values joined by ";". The caller ends lines with CR LF and writes ISO 8859-1.

#include <QString>
#include <QStringList>

namespace kit {

QString CsvQuote(const QString &value);
QString CsvLine(const QStringList &values);

} // namespace kit
