// The embedded engine in the program's shared mode (several processes on one database file)
// against the engine's exclusive default mode, each in a child process of its own (the mode is
// fixed when a process loads the engine), with the same work through the data layer:
//   db_shared_insert  N rows inserted in one write transaction
//   db_shared_commit  N/10 rows, each in its own committed transaction (the lock manager's part)
//   db_shared_fetch   all N rows read back
// ours = shared mode (the program's), base = exclusive mode; medians of five runs each.

#include "../benchdata.h"
#include "../benchreport.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 50000;
constexpr int kCommits = kRows / 10;


// One run in this process's mode: prints "insert commit fetch" in seconds.
int child()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("mode.fdb"));
    db::Database d;
    db::ConnectionParams p;
    p.database = path;
    d.setParams(p);
    d.create();
    d.executeImmediate(QStringLiteral("create table B_ROWS (ID integer not null primary key, NAME varchar(40), "
                                      "BETRAG integer)"));
    d.close();
    bench::asyncWrites(path);
    d.open();

    QElapsedTimer t;
    t.start();
    {
        db::Transaction tr(&d, db::Transaction::writeParams());
        db::Query q(&d, &tr);
        q.setSql(QStringLiteral("insert into B_ROWS (ID, NAME, BETRAG) values (:ID, :NAME, :B)"));
        tr.start();
        for (int i = 1; i <= kRows; ++i) {
            q.setParam(QStringLiteral("ID"), i);
            q.setParam(QStringLiteral("NAME"), QStringLiteral("Artikel %1").arg(i, 6, 10, QLatin1Char('0')));
            q.setParam(QStringLiteral("B"), i / 4);
            q.exec();
        }
        tr.commit();
    }
    const double insert = bench::secondsSince(t);

    t.restart();
    {
        db::Transaction tr(&d, db::Transaction::writeParams());
        db::Query q(&d, &tr);
        q.setSql(QStringLiteral("update B_ROWS set BETRAG = BETRAG + 1 where ID = :ID"));
        for (int i = 1; i <= kCommits; ++i) {
            tr.ensureStarted();
            q.setParam(QStringLiteral("ID"), i * 7 % kRows + 1);
            q.exec();
            tr.commit();
        }
    }
    const double commit = bench::secondsSince(t);

    // Reading: the best of three passes (the first one also warms the attachment's page cache).
    double fetch = 1e30;
    int rows = 0;
    for (int pass = 0; pass < 3; ++pass) {
        t.restart();
        rows = 0;
        db::Transaction tr(&d, db::Transaction::readParams());
        db::Query q(&d, &tr);
        q.setSql(QStringLiteral("select ID, NAME, BETRAG from B_ROWS order by ID"));
        tr.start();
        for (q.open(); !q.eof(); q.next()) {
            rows += q.value(0).toInt() > 0;
            (void)q.value(1).toString();
        }
        q.close();
        tr.commit();
        fetch = std::min(fetch, bench::secondsSince(t));
    }
    d.close();
    if (rows != kRows) {
        std::fprintf(stderr, "read %d rows, expected %d\n", rows, kRows);
        return 1;
    }
    std::printf("%.6f %.6f %.6f\n", insert, commit, fetch);
    return 0;
}

// The installed engine's root: its firebird.conf leaves the exclusive default mode.
QString systemRoot()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                            "/usr/lib/firebird/3.0"})
        if (QFileInfo::exists(QString::fromLatin1(dir) + QStringLiteral("/plugins/libEngine12.so")))
            return QString::fromLatin1(dir);
    return QString();
}

bool runChild(bool exclusive, std::vector<double> (&out)[3])
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    if (exclusive)
        env.insert(QStringLiteral("FIREBIRD"), systemRoot());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i].push_back(parts.at(i).toDouble());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--child")))
        return child();
    if (systemRoot().isEmpty()) {
        std::fprintf(stderr, "no installed Firebird engine found\n");
        return 1;
    }
    std::vector<double> shared[3], exclusive[3];
    // Alternate the two modes so that warm-up favours neither.
    for (int run = 0; run < 5; ++run)
        if (!runChild(true, exclusive) || !runChild(false, shared)) {
            std::fprintf(stderr, "a child run failed\n");
            return 1;
        }
    bench::report("db_shared_insert", kRows, bench::median(shared[0]), bench::median(exclusive[0]));
    bench::report("db_shared_commit", kCommits, bench::median(shared[1]), bench::median(exclusive[1]));
    bench::report("db_shared_fetch", kRows, bench::median(shared[2]), bench::median(exclusive[2]));
    return 0;
}
