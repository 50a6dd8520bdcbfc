// `fehlerdoku --report` as a script runs it: the real program in its own process on a tenant
// database made by `--init-db`, its German messages on standard error and its exit code.

#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode = -1;
    QString err;
};

class ReportCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(program(), {QStringLiteral("--home"), m_home.path(), QStringLiteral("--init-db")}), 0);
    }
    static QString program() { return QStringLiteral(FD_TEST_PROGRAM); }
    QString path(const QString &name) const { return QDir(m_home.path()).filePath(name); }

    // A statement on the tenant's database while no program has it open.
    void exec(const QString &sql)
    {
        db::Database d;
        db::ConnectionParams p;
        p.database = path(QStringLiteral("Daten/Standard/fehlerdoku.fdb"));
        d.setParams(p);
        d.open();
        d.executeImmediate(sql);
        d.close();
    }

    Outcome run(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(), QStringList{QStringLiteral("--home"), m_home.path()} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }

    QTemporaryDir m_home;
};

} // namespace

TEST_F(ReportCommandTest, ARecordThatDoesNotExistIsNamedAndNoFileIsWritten)
{
    const QString pdf = path(QStringLiteral("bogen.pdf"));
    const Outcome r = run({QStringLiteral("--report"), QStringLiteral("TMangelbogenForm"), QStringLiteral("--pdf"), pdf,
                       QStringLiteral("--select"), QStringLiteral("424242")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Der Datensatz mit der Nummer 424242 ist nicht vorhanden"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}
