// Several programs on one machine share an embedded database file: real processes attached at
// the same time, writing at once, while this one holds its own attachment.

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdb.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <memory>

// Both writers run as separate processes while the TestDb in this process keeps its own
// attachment, so three attachments share the file at once.
TEST(SharedEmbeddedDatabase, TwoProgramsWriteAtOnceWhileAThirdHasItOpen)
{
    testing_fd::TestDb t; // this process stays attached throughout
    // The checks below expect exactly this many distinct short names per tag, so a row lost by
    // either writer shows as a count other than 300.
    constexpr int perWriter = 300;
    std::unique_ptr<QProcess> writers[2];
    const char *tags[2] = {"Erster", "Zweiter"};
    for (int i = 0; i < 2; ++i) {
        writers[i] = std::make_unique<QProcess>();
        // The writer gets the database path, its tag and the row count; FD_DB_WRITER expands to
        // the writer program's path.
        writers[i]->start(QStringLiteral(FD_DB_WRITER), {t.path(), QString::fromLatin1(tags[i]), QString::number(perWriter)});
        ASSERT_TRUE(writers[i]->waitForStarted());
    }
    // Both are attached before either writes: the lines come only after a successful attach.
    for (auto &w : writers) {
        // One ready-read may bring only part of a line, hence the loop; it also stops when the
        // process ends, so a writer that fails to attach falls through to the assertion below,
        // which prints its error output.
        while (!w->canReadLine() && w->state() == QProcess::Running)
            w->waitForReadyRead(60000);
        ASSERT_EQ(w->readLine().trimmed(), QByteArray("bereit")) << w->readAllStandardError().toStdString();
    }
    // Both get the go-ahead only after both have answered, so their writes overlap instead of
    // running one after the other.
    for (auto &w : writers)
        w->write("los\n");
    for (auto &w : writers) {
        ASSERT_TRUE(w->waitForFinished(120000));
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardError().toStdString();
    }
    // The read runs on this process's own attachment, which stayed open throughout, so it must see
    // what both writers committed.
    db::Transaction tr(&t.db(), db::Transaction::readParams());
    tr.start();
    // Each writer's names begin with its tag and a blank; distinct names are counted per tag.
    for (const char *tag : tags)
        EXPECT_EQ(db::Query::selectValue(tr, QStringLiteral("select count(distinct KURZBEZEICHNUNG) from FIRMEN "
                                                            "where KURZBEZEICHNUNG starting with '%1 '")
                                                 .arg(QLatin1String(tag)))
                      .toInt(),
                  perWriter)
            << tag;
    // count(distinct ID) minus count(*) is zero only when no two rows, from either writer, got the
    // same ID.
    EXPECT_EQ(db::Query::selectValue(tr, QStringLiteral("select count(distinct ID) - count(*) from FIRMEN")).toInt(), 0);
    tr.commit();
}

TEST(SharedEmbeddedDatabase, AProgramThatCannotShareTheFileIsToldWhyInGerman)
{
    testing_fd::TestDb t;
    // The installed engine's own root runs in its exclusive default mode.
    QString systemRoot;
    // If both directories hold the engine plugin, the later one in this list wins; if neither
    // does, the assertion below fails the test.
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0"})
        if (QFileInfo::exists(QString::fromLatin1(dir) + QStringLiteral("/plugins/libEngine12.so")))
            systemRoot = QString::fromLatin1(dir);
    ASSERT_FALSE(systemRoot.isEmpty());
    QProcess exclusive;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child gets FIREBIRD set to that root; this process keeps its attachment, so the
    // writer's attach meets a file already in use and must exit with code 1.
    env.insert(QStringLiteral("FIREBIRD"), systemRoot);
    exclusive.setProcessEnvironment(env);
    exclusive.start(QStringLiteral(FD_DB_WRITER), {t.path(), QStringLiteral("Allein"), QStringLiteral("1")});
    ASSERT_TRUE(exclusive.waitForFinished(60000));
    EXPECT_EQ(exclusive.exitCode(), 1);
    const QString err = QString::fromUtf8(exclusive.readAllStandardError());
    // The message must start with the quoted path of this very file; the next two checks want the
    // server named and the database's own message after a blank line.
    EXPECT_TRUE(err.startsWith(QStringLiteral("Die Datenbank \u201E%1\u201C kann nicht ge\u00F6ffnet werden. Ein anderes "
                                              "Programm verwendet diese Datenbankdatei")
                                   .arg(t.path())))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Firebird-Server"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("\n\nMeldung der Datenbank: "))) << err.toStdString();
}
