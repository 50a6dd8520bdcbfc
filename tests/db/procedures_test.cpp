/*
 * Checks the database's numbering procedures against the client in three ways. SP_FORMAT_NUMMER
 * must return the same text as kit::EvaluateNumberMask for many masks, counters and dates.
 * SP_GET_NUMMER must hand out distinct numbers to two attachments. The procedures' SQL contract
 * checks, extended by the shared mask examples, must all print "ok" when isql runs them on a
 * freshly created database.
 */
#include "kit/numbermask.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/maskcases.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;
using testing_fd::TestDb;

TEST(Procedures, DatabaseFormatsNumbersExactlyLikeTheClient)
{
    TestDb t;
    Transaction r(&t.db(), Transaction::readParams());
    Query q(&t.db(), &r);
    // One prepared query is reused throughout, and each pass only rebinds :M, :Z and :D before
    // open.
    q.setSql(QStringLiteral("select NR from SP_FORMAT_NUMMER(:M, :Z, :D)"));
    QStringList masks;
    // Each example entry is split at '=', and only its second field, the mask, is kept.
    for (const QString &e : kit::NumberMaskExamples())
        masks << e.section(QLatin1Char('='), 1);
    // Besides the examples there is an empty mask, umlauts, a negative width and malformed masks
    // (unclosed bracket, misspelt keyword, non-numeric width), so the two implementations must
    // agree on bad input as well.
    masks << QString() << QStringLiteral("Text(R) Datum(JJMM) Zahl(.6)") << QStringLiteral("Zahl(.500)")
          << QStringLiteral("Zahl(%n)") << QStringLiteral("Zahl(%s)") << QStringLiteral("Text(a(b") << QStringLiteral("Dtum(JJ)")
          << QStringLiteral("Zahl(x)") << QStringLiteral("Textgross(äöü ß) Zahl(-8)");
    const QList<QDateTime> dates{QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))};
    for (const QDateTime &d : dates) {
        // Each mask runs against 2 dates × 3 counters, six pairings in all.
        for (qint64 counter : {qint64(1234), qint64(0), qint64(987654321)}) {
            for (const QString &m : masks) {
                q.setParam(QStringLiteral("M"), m);
                q.setParam(QStringLiteral("Z"), counter);
                q.setParam(QStringLiteral("D"), d);
                q.open();
                // A procedure that returns no row leaves eof set, and this counts as a failure
                // rather than an empty result.
                ASSERT_FALSE(q.eof());
                EXPECT_EQ(q.value(0).toString(), kit::EvaluateNumberMask(m, counter, d))
                    << "mask " << m.toStdString() << " counter " << counter;
            }
        }
    }
    // And both give the numbers of the example table.
    const std::vector<testing_fd::MaskExample> examples = testing_fd::MaskExamples();
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(examples.empty());
    for (const testing_fd::MaskExample &e : examples) {
        q.setParam(QStringLiteral("M"), QString::fromStdString(e.mask));
        q.setParam(QStringLiteral("Z"), e.counter);
        q.setParam(QStringLiteral("D"), testing_fd::MaskExampleDate());
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.value(0).toString().toStdString(), e.expected) << e.mask;
    }
}

TEST(Procedures, TwoAttachmentsNeverDrawTheSameNumber)
{
    TestDb t;
    auto other = t.attachAgain();
    Transaction a(&t.db()), b(other.get());
    Query qa(&t.db(), &a), qb(other.get(), &b);
    for (Query *q : {&qa, &qb}) {
        // Both queries make the same call, but on separate attachments and each in its own
        // transaction.
        q->setSql(QStringLiteral("select NR from SP_GET_NUMMER(:IDENT, :SUB_IDENT, :DATUM, :ANR, :SELF_ID, :FORCE_NEW)"));
        q->setParam(QStringLiteral("IDENT"), QStringLiteral("person"));
        q->setParam(QStringLiteral("SUB_IDENT"), 2);
        q->setParam(QStringLiteral("DATUM"), QDate::currentDate());
        q->setParam(QStringLiteral("ANR"), QVariant());
        q->setParam(QStringLiteral("SELF_ID"), QVariant());
        q->setParam(QStringLiteral("FORCE_NEW"), QVariant());
    }
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        // Interleaved and partly uncommitted: generators hand out each value once regardless.
        qa.open();
        qb.open();
        const QString x = qa.value(0).toString(), y = qb.value(0).toString();
        qa.close();
        qb.close();
        EXPECT_FALSE(x.isEmpty());
        EXPECT_FALSE(seen.contains(x));
        seen.insert(x);
        EXPECT_FALSE(seen.contains(y));
        seen.insert(y);
        // Every third round commits a and the others roll back b, and numbers drawn in a
        // rolled-back transaction must still not reappear.
        if (i % 3 == 0)
            a.commit();
        else
            b.rollback();
    }
    // 200 rounds draw two numbers each, so 400 distinct values means there was no duplicate at
    // all.
    EXPECT_EQ(seen.size(), 400);
    // An unknown range gives no number rather than an error.
    Transaction c(&t.db());
    EXPECT_TRUE(Query::selectValue(c, QStringLiteral("select NR from SP_GET_NUMMER('gibtsnicht', null, null, null, null, null)")).toString().isEmpty());
}

// The procedures' own contract checks, run by Firebird's isql on a fresh database: every check
// prints one line that starts with "ok" or "FAIL". Each check must answer with "ok": one that fails,
// errors, or prints nothing at all (a procedure that returns no row) fails the test.
TEST(Procedures, ContractChecksPassInIsql)
{
    QFile f(QStringLiteral(FD_TEST_SCHEMA_DIR "/../tests/db/procedures_check.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    // The example masks come from the shared table: one check line each, before the script's own.
    QString examples;
    for (const testing_fd::MaskExample &e : testing_fd::MaskExamples()) {
        // Doubles each single quote so the value becomes a valid SQL string literal, e.g. it's
        // becomes 'it''s'.
        auto quoted = [](const std::string &s) {
            return QLatin1Char('\'') + QString::fromStdString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        };
        // IS NOT DISTINCT FROM lets an expected null match a null result. COALESCE keeps the
        // printed line from turning null when NR is null.
        examples += QStringLiteral("SELECT IIF(NR IS NOT DISTINCT FROM %1, 'ok   ', 'FAIL ') || %2 || ' -> ' || COALESCE(NR, '<null>') "
                                   "FROM SP_FORMAT_NUMMER(%2, %3, TIMESTAMP '2024-03-05 09:07:04');\n")
                        .arg(quoted(e.expected), quoted(e.mask))
                        .arg(e.counter);
    }
    ASSERT_FALSE(examples.isEmpty());
    const int at = text.indexOf(QStringLiteral("SET HEADING OFF;"));
    ASSERT_GE(at, 0);
    // The examples go right after the line holding SET HEADING OFF, so they print without column
    // headings.
    text.insert(text.indexOf(QLatin1Char('\n'), at) + 1, examples);
    // Counts every check in the final script, both the script's own and the inserted ones, by the
    // ok/FAIL literal each one contains. Each check must print exactly one ok line.
    const int checks = int(text.count(QStringLiteral("'ok   ', 'FAIL '")));
    QTemporaryDir dir;
    const QString script = QDir(dir.path()).filePath(QStringLiteral("checks.sql"));
    {
        QFile out(script);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    const QString path = QDir(dir.path()).filePath(QStringLiteral("proc.fdb"));
    TestDb::createAt(path);
    QProcess isql;
    // Output and errors are read separately: stdout is parsed for ok/FAIL lines, and stderr must
    // stay empty. The -ch UTF8 passed on start matches the UTF-8 bytes the script was written
    // with.
    isql.setProcessChannelMode(QProcess::SeparateChannels);
    // -b: the first error ends the run with a non-zero exit code.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                           QStringLiteral("-i"), script, path, QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    // isql gets up to 120 seconds to finish.
    ASSERT_TRUE(isql.waitForFinished(120000));
    const QString out = QString::fromUtf8(isql.readAllStandardOutput());
    const QString err = QString::fromUtf8(isql.readAllStandardError());
    EXPECT_EQ(isql.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(isql.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
    int ok = 0;
    QStringList failed;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        // Lines are matched by prefix after trimming, and lines that are neither ok nor FAIL, such
        // as blank ones, are ignored.
        if (l.startsWith(QLatin1String("ok ")))
            ++ok;
        else if (l.startsWith(QLatin1String("FAIL")))
            failed << l;
    }
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
    // Fewer ok lines than checks means some check printed nothing. The output shown in the failure
    // message is cut to 4000 characters.
    EXPECT_EQ(ok, checks) << out.left(4000).toStdString();
}
