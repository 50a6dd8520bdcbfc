#pragma once
// The example number masks with their expected results (tests/fixtures/number_masks.tsv), one
// table for the client's, the database's and the isql checks.

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace testing_fd {

struct MaskExample
{
    std::string name;
    std::string mask;
    qint64 counter = 0;
    std::string expected;
};

// The moment every example is evaluated at: Tuesday, 5 March 2024, 09:07:04.
inline QDateTime MaskExampleDate() { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 4)); }

inline std::vector<MaskExample> MaskExamples()
{
    std::vector<MaskExample> out;
    QFile f(QStringLiteral(FD_TEST_FIXTURES_DIR "/number_masks.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return out; // the tests that use it then fail on the missing rows
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList c = line.split(QLatin1Char('\t'));
        if (c.size() != 4)
            continue;
        out.push_back({c[0].toStdString(), c[1].toStdString(), c[2].toLongLong(), c[3].toStdString()});
    }
    return out;
}

} // namespace testing_fd
