// `fehlerdoku --report` as a script runs it: the real program in its own process on a tenant
// database made by `--init-db`, its German messages on standard error and its exit code.

#include "host/app/login.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What one finished run leaves for the assertions: its exit code and its whole standard error
// decoded as UTF-8. The -1 is only the default, because run fills both fields.
struct Outcome
{
    int exitCode = -1;
    QString err;
};

class ReportCommandTest : public ::testing::Test
{
protected:
    // Each test starts from a freshly initialised home folder. The program itself runs --init-db
    // there and is waited for, and a non-zero exit stops the test before any case runs, so a later
    // failure is never about a missing database.
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(program(), {QStringLiteral("--home"), m_home.path(), QStringLiteral("--init-db")}), 0);
    }
    // FD_TEST_PROGRAM expands to a string literal that names the executable under test. Every run,
    // including the one in SetUp, starts that same file.
    static QString program() { return QStringLiteral(FD_TEST_PROGRAM); }
    // Resolves a name inside this test's temporary home, so "bogen.pdf" becomes <home>/bogen.pdf.
    QString path(const QString &name) const { return QDir(m_home.path()).filePath(name); }

    // A statement on the tenant's database while no program has it open.
    void exec(const QString &sql)
    {
        // The file is the Standard tenant's database that --init-db made under the home folder.
        // The connection is closed before returning, so the next program run works on the file
        // alone.
        db::Database d;
        db::ConnectionParams p;
        p.database = path(QStringLiteral("Daten/Standard/fehlerdoku.fdb"));
        d.setParams(p);
        d.open();
        d.executeImmediate(sql);
        d.close();
    }

    // The given arguments follow --home and this test's folder, so every run in a test shares the
    // database made in SetUp. A run that takes longer than two minutes is recorded as a failure,
    // and whatever exit code and standard error exist by then are still returned.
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

// Copies the current environment without FEHLERDOKU_PASSWORT, so a value set on the machine that
// runs the tests cannot decide a case that expects no password.
QProcessEnvironment withoutPassword()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FEHLERDOKU_PASSWORT"));
    return env;
}

} // namespace

TEST_F(ReportCommandTest, ARecordThatDoesNotExistIsNamedAndNoFileIsWritten)
{
    const QString pdf = path(QStringLiteral("bogen.pdf"));
    // --select gives the record number, and the refusal must repeat that same number, 424242, in
    // its German message.
    const Outcome r = run({QStringLiteral("--report"), QStringLiteral("TMangelbogenForm"), QStringLiteral("--pdf"), pdf,
                       QStringLiteral("--select"), QStringLiteral("424242")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Der Datensatz mit der Nummer 424242 ist nicht vorhanden"))) << r.err.toStdString();
    // A refused record must leave no PDF behind. The home folder is fresh, so the file cannot come
    // from an earlier run.
    EXPECT_FALSE(QFile::exists(pdf));
}

// A list that belongs to a record (the customers of an article) refuses an article that does not
// exist, but prints the empty list of an article without customers.
TEST_F(ReportCommandTest, AListOfAMissingRecordIsRefusedTheEmptyListOfAnExistingOnePrints)
{
    // Article 77 is inserted directly and has no customers. Number 78 is never inserted, so the
    // loop checks both sides of the same report.
    exec(QStringLiteral("insert into ARTIKEL (ID, BEZEICHNUNG, AKTIV) values (77, 'Hemd ohne Kunden', 1)"));
    struct Case
    {
        const char *select;
        bool printed;
    };
    for (const Case &c : {Case{"77", true}, Case{"78", false}}) {
        SCOPED_TRACE(c.select);
        const QString pdf = path(QStringLiteral("kunden-%1.pdf").arg(QLatin1String(c.select)));
        const Outcome r = run({QStringLiteral("--report"), QStringLiteral("TKundenpostendruckForm"), QStringLiteral("--pdf"), pdf,
                               QStringLiteral("--select"), QString::fromLatin1(c.select)});
        // Success is compared as a boolean with printed, so a refusal of 77 and a success for 78
        // both fail the case.
        EXPECT_EQ(r.exitCode == 0, c.printed) << r.err.toStdString();
        EXPECT_EQ(QFile::exists(pdf), c.printed);
        if (!c.printed)
            EXPECT_TRUE(r.err.contains(QStringLiteral("Nummer 78 ist nicht vorhanden"))) << r.err.toStdString();
    }
}

TEST_F(ReportCommandTest, AUserWithAPasswordLogsInFromTheEnvironmentOrAFileOnlyTheOwnerReads)
{
    // Gives admin a password by storing the hash from hostapp::passwordHash directly. The program
    // accepts "Geheim 1" only if it hashes what it reads the same way.
    exec(QStringLiteral("update APP$BENUTZER set PASSWORT_HASH = '%1' where NAME = 'admin'")
             .arg(hostapp::passwordHash(QStringLiteral("Geheim 1"))));
    const QString file = path(QStringLiteral("kennwort"));
    // Rewrites the one password file for each case, truncating what an earlier case wrote. The
    // permissions are set after closing, so the file is read by the program with exactly the
    // case's rights.
    auto writeFile = [&](const QByteArray &text, QFile::Permissions perms) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ASSERT_TRUE(f.setPermissions(perms));
    };
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    struct Case
    {
        const char *what;
        const char *variable;  // FEHLERDOKU_PASSWORT, or nullptr for none
        const char *fileText;  // the password file's content, or nullptr for no --kennwortdatei
        QFile::Permissions perms;
        bool ok;
        const char *message;   // on standard error when !ok
    };
    // "wrong variable" differs only in the case of its first letter, so the password comparison
    // must be case-sensitive. "file 0400, CR LF" passes only if the trailing CR LF is dropped
    // before hashing. "file the group reads" also sets the right variable, and must still be
    // refused. For "file all read", owner read and write plus other read is 0600 | 0004 = 0604,
    // the rights quoted in the message.
    const Case cases[] = {
        {"no password", nullptr, nullptr, {}, false, "FEHLERDOKU_PASSWORT"},
        {"variable", "Geheim 1", nullptr, {}, true, ""},
        {"wrong variable", "geheim 1", nullptr, {}, false, "Das Kennwort ist falsch."},
        {"file 0600", nullptr, "Geheim 1\n", ownerOnly, true, ""},
        {"file 0400, CR LF", nullptr, "Geheim 1\r\n", QFile::ReadOwner, true, ""},
        {"file the group reads", "Geheim 1", "Geheim 1\n", ownerOnly | QFile::ReadGroup, false, "chmod 600"},
        {"file all read", nullptr, "Geheim 1\n", ownerOnly | QFile::ReadOther, false, "(Rechte 0604)"},
    };
    for (const Case &c : cases) {
        // Every case starts without the variable and adds it only when the case names a value.
        QProcessEnvironment env = withoutPassword();
        if (c.variable)
            env.insert(QStringLiteral("FEHLERDOKU_PASSWORT"), QString::fromUtf8(c.variable));
        QStringList args{QStringLiteral("--report"), QStringLiteral("Personenliste"), QStringLiteral("--pdf"),
                         path(QStringLiteral("liste.pdf")), QStringLiteral("--benutzer"), QStringLiteral("admin")};
        // --kennwortdatei is passed only when the case has file content. A file left by an earlier
        // case stays on disk but is not named.
        if (c.fileText) {
            writeFile(c.fileText, c.perms);
            args << QStringLiteral("--kennwortdatei") << file;
        }
        // Removes the PDF of an earlier successful case, so the existence checks below reflect
        // this run alone.
        QFile::remove(path(QStringLiteral("liste.pdf")));
        const Outcome r = run(args, env);
        if (c.ok) {
            EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err.toStdString();
            EXPECT_TRUE(QFile::exists(path(QStringLiteral("liste.pdf")))) << c.what;
        } else {
            EXPECT_NE(r.exitCode, 0) << c.what;
            // In the "no password" case the message only has to mention the variable's name.
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.what << ": " << r.err.toStdString();
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("liste.pdf")))) << c.what;
        }
    }
}
