/*
 * Implements the export CSV rule and the steps around it: values are quoted and joined into ";"
 * lines, an open query is streamed into such lines as ISO 8859-1 with CR LF endings, and the save
 * step asks for a path, writes through a QSaveFile and remembers folder and name. WriteCsv takes a
 * QIODevice, so it can serve as the body of SaveCsvFile's write callback.
 */
#include "csv.h"
#include "fileerror.h"

#include "platform/db/query.h"

#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/systools.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QWidget>
#include <stdexcept>


namespace kit {

namespace {
// Appends one value by the rule, in one pass (exports write hundreds of thousands of them).
void appendQuoted(QString &out, const QString &value)
{
    // Builds into the caller's string, so one buffer serves a whole line. Example: a"b CR LF c
    // becomes "a""b c": the quote is doubled and the CR LF pair turns into a single blank.
    out += QLatin1Char('"');
    const QChar *c = value.constData();
    const QChar *end = c + value.size();
    for (; c != end; ++c) {
        const char16_t u = c->unicode();
        if (u == '"') {
            out += QLatin1String("\"\"");
        } else if (u == '\r') {
            out += QLatin1Char(' ');
            // The end check keeps a CR at the very end of the value from reading past the data.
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
    // Two extra characters for the surrounding quotes; doubled inner quotes may still make the
    // string grow.
    out.reserve(value.size() + 2);
    appendQuoted(out, value);
    return out;
}

QString CsvLine(const QStringList &values)
{
    // Estimate per value: its length, two quotes and one separator. For ["ab","c"] this reserves 9
    // for the 8 characters of "ab";"c".
    qsizetype size = 0;
    for (const QString &v : values)
        size += v.size() + 3;
    QString line;
    line.reserve(size);
    for (int i = 0; i < values.size(); ++i) {
        // A separator goes before every value but the first; an empty list gives an empty line.
        if (i)
            line += QLatin1Char(';');
        appendQuoted(line, values.at(i));
    }
    return line;
}

} // namespace kit

namespace kit {

int WriteCsv(db::Query &q, QIODevice &out, const std::function<QString(int, const QVariant &)> &textOf)
{
    const int n = q.fieldCount();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << q.columns().at(i).name;
    int rows = 0;
    QByteArray buf;
    QStringList texts;
    texts.reserve(n);
    // The loop advances the caller's query and leaves it at eof.
    for (; !q.eof(); q.next()) {
        // The header is written only once a first row exists, so an empty query writes nothing at
        // all.
        if (rows == 0) {
            // toLatin1 replaces characters outside ISO 8859-1 with '?'.
            buf += CsvLine(names).toLatin1();
            buf += "\r\n";
        }
        texts.clear();
        for (int i = 0; i < n; ++i)
            texts << textOf(i, q.value(i));
        buf += CsvLine(texts).toLatin1();
        buf += "\r\n";
        ++rows;
        // Written in pieces: an export of a long table never holds the whole file in memory.
        if (buf.size() > (1 << 20)) {
            out.write(buf);
            buf.clear();
        }
    }
    out.write(buf);
    return rows;
}

bool SaveCsvFile(QWidget *owner, const QString &title, const QString &baseName,
                 const std::function<void(QIODevice &)> &write)
{
    const QString dir = Cfg::GetCompValue(owner, QStringLiteral("ExportDir")).toString();
    // Without a remembered folder the dialog starts on the bare name: "Artikel" gives
    // "Artikel.csv"; with the folder "C:/exp" it gives "C:/exp/Artikel.csv".
    const QString start = dir.isEmpty() ? baseName + QStringLiteral(".csv") : QDir(dir).filePath(baseName + QStringLiteral(".csv"));
    // The dialog gets the normal cursor; a wait cursor of the caller comes back afterwards.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting)
        Systools::RestoreCursor();
    QString path = Dialogs::saveFile(owner, title, start,
                                     QStringLiteral("CSV-Datei (*.csv);;Textdatei (*.txt);;alle Dateien (*.*)"));
    if (waiting)
        Systools::WaitCursor();
    // A cancelled dialog remembers nothing.
    if (path.isEmpty())
        return false;
    // "liste" becomes "liste.csv", while "liste.txt" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Die Datei \u201E%1\u201C kann nicht angelegt werden: %2")
                                     .arg(path, FileErrorText(file))
                                     .toStdString());
    write(file);
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("Die Datei \u201E%1\u201C kann nicht geschrieben werden: %2")
                                     .arg(path, FileErrorText(file))
                                     .toStdString());
    // Folder and name are stored only after a successful commit; a thrown error leaves the
    // remembered values as they were.
    const QFileInfo fi(path);
    Cfg::SetCompValue(owner, QStringLiteral("ExportDir"), fi.absolutePath());
    Cfg::SetCompValue(owner, QStringLiteral("ExportFileName"), fi.fileName());
    return true;
}

} // namespace kit
