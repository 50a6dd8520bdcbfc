// Several users on one Firebird server: a private server instance on a loopback port, two
// clients drawing numbers concurrently over TCP.

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "support/privateserver.h"
#include "support/testdb.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

using namespace db;
using testing_fd::PrivateServer;
using testing_fd::params;

// Two threads with their own connections draw from the same number series on one server, and no
// number may be handed out twice.
TEST(Server, TwoClientsDrawDistinctNumbersConcurrently)
{
    PrivateServer server;
    const QString conn = server.connection(QStringLiteral("mandant.fdb"));
    // A remote connection string makes both clients go over TCP to the private server.
    ASSERT_TRUE(Database::isRemote(conn));
    {
        Database d;
        d.setParams(params(conn));
        // The database is created and brought to the schema on its own connection, which is closed
        // before the clients open theirs.
        d.create();
        Schema::upgrade(d, testing_fd::TestDb::schemaDir());
        d.close();
    }

    constexpr int perClient = 2000;
    // Both vectors are sized up front, and each thread writes only its own slot.
    QVector<QStringList> drawn(2);
    QVector<QString> errors(2);
    auto client = [&](int who) {
        try {
            Database d;
            d.setParams(params(conn));
            d.open();
            Transaction tr(&d);
            Query q(&d, &tr);
            // Both clients ask for the same series (ident "person", sub ident 1, today's date, the
            // rest null), so their allocations compete.
            q.setSql(QStringLiteral("select NR from SP_GET_NUMMER(:IDENT, :SUB_IDENT, :DATUM, :ANR, :SELF_ID, :FORCE_NEW)"));
            q.setParam(QStringLiteral("IDENT"), QStringLiteral("person"));
            q.setParam(QStringLiteral("SUB_IDENT"), 1);
            q.setParam(QStringLiteral("DATUM"), QDate::currentDate());
            q.setParam(QStringLiteral("ANR"), QVariant());
            q.setParam(QStringLiteral("SELF_ID"), QVariant());
            q.setParam(QStringLiteral("FORCE_NEW"), QVariant());
            for (int i = 0; i < perClient; ++i) {
                q.open();
                drawn[who] << q.value(0).toString();
                q.close();
                tr.commit(); // each allocation committed on its own
            }
            d.close();
        } catch (const DbError &e) {
            errors[who] = e.userMessage() + QStringLiteral(" / ") + e.engineText();
        }
    };
    std::thread a(client, 0), b(client, 1);
    a.join();
    b.join();
    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    // All 4000 numbers go into one set, so any duplicate leaves it smaller than 2 * perClient.
    QSet<QString> all;
    for (const QStringList &l : drawn) {
        ASSERT_EQ(l.size(), perClient);
        for (const QString &n : l) {
            EXPECT_FALSE(n.isEmpty());
            all.insert(n);
        }
    }
    EXPECT_EQ(all.size(), 2 * perClient) << "a number was handed out twice";
}

TEST(Server, WrongPasswordIsAGermanMessage)
{
    PrivateServer server;
    const QString conn = server.connection(QStringLiteral("leer.fdb"));
    {
        Database d;
        d.setParams(params(conn));
        // An empty database is enough, because the failure must come at connect time.
        d.create();
        d.close();
    }
    Database d;
    // The same connection with the password "falsch" must be refused with a German message.
    d.setParams(params(conn, QStringLiteral("falsch")));
    try {
        d.open();
        FAIL() << "opened with a wrong password";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::ConnectFailed);
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("Benutzername oder Kennwort"))) << e.userMessage().toStdString();
    }
}

// The README's recipe for a team, against a server configured as Debian's firebird3.0-server
// ships it: the administrator creates the tenant's database on the server with --init-db, then
// the program works on it from a workstation.
TEST(Server, TheTeamRecipeCreatesTheDatabaseOnTheServerAndTheProgramWorksOnIt)
{
    PrivateServer server(PrivateServer::Settings::Debian);
    const QString conn = server.connection(QStringLiteral("mandant.fdb"));
    QTemporaryDir home;
    // Each run passes the shared home and the server connection string, waits up to 120 seconds,
    // and returns exit code, stdout and stderr.
    auto program = [&](const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FD_TEST_PROGRAM),
                QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--database"), conn} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::tuple{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                          QString::fromUtf8(p.readAllStandardError())};
    };
    const QStringList login{QStringLiteral("--user"), QStringLiteral("SYSDBA"), QStringLiteral("--password"),
                            PrivateServer::password()};

    // The first --init-db run creates the database and reports "(angelegt)".
    auto [rc, out, err] = program(login + QStringList{QStringLiteral("--init-db")});
    ASSERT_EQ(rc, 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("(angelegt)"))) << out.toStdString();

    // As the embedded database: ISO 8859-1, 8 KiB pages, dialect 3, the full schema.
    {
        // A separate connection checks character set, page size, dialect and the two rows in
        // APP$BENUTZER.
        Database d;
        d.setParams(params(conn));
        d.open();
        Transaction tr(&d, Transaction::readParams());
        tr.start();
        EXPECT_EQ(Query::selectValue(tr, QStringLiteral("select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE")).toString(),
                  QStringLiteral("ISO8859_1"));
        EXPECT_EQ(Query::selectValue(tr, QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE")).toInt(), 8192);
        EXPECT_EQ(Query::selectValue(tr, QStringLiteral("select MON$SQL_DIALECT from MON$DATABASE")).toInt(), 3);
        EXPECT_EQ(Query::selectValue(tr, QStringLiteral("select count(*) from APP$BENUTZER")).toInt(), 2);
        tr.commit();
        d.close();
    }

    // Again: it is there and up to date. The password may come from the environment instead.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), PrivateServer::password());
    // The second run gets no --user or --password, only ISC_PASSWORD in its environment, and finds
    // the database already current.
    std::tie(rc, out, err) = program({QStringLiteral("--init-db")}, env);
    EXPECT_EQ(rc, 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("(bereits aktuell)"))) << out.toStdString();

    // A workstation's program on the server's database.
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("personen.pdf"));
    // A report written as a non-empty PDF shows that the program works on the server's database.
    std::tie(rc, out, err) = program(login + QStringList{QStringLiteral("--report"), QStringLiteral("Personenliste"),
                                                         QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(rc, 0) << err.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);

    // A workstation never creates a database where a path is mistyped; the message says so in German.
    const QString typo = server.connection(QStringLiteral("mandnat.fdb"));
    QProcess p;
    p.start(QStringLiteral(FD_TEST_PROGRAM),
            QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--database"), typo} + login
                + QStringList{QStringLiteral("--report"), QStringLiteral("Personenliste"), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_NE(p.exitCode(), 0);
    const QString typoErr = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(typoErr.contains(QStringLiteral("kann nicht ge\u00F6ffnet werden. Die Datei ist nicht vorhanden.")))
        << typoErr.toStdString();
    // Opening the misspelled path still fails, which shows that the failed run created no database
    // there.
    Database probe;
    probe.setParams(params(typo));
    EXPECT_THROW(probe.open(), DbError);
}
