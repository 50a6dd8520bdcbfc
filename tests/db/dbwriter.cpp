// A second program on the same embedded database: attaches, says "bereit", waits for a line on
// standard input, then inserts companies named "<tag> <n>", each in its own transaction, and
// says "fertig". Exit code 1 with the German message on standard error when anything fails.

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: db_writer DATENBANK KENNUNG ANZAHL\n");
        return 2;
    }
    try {
        db::Database d;
        db::ConnectionParams p;
        p.database = QString::fromLocal8Bit(argv[1]);
        d.setParams(p);
        d.open();
        std::printf("bereit\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        const QString tag = QString::fromLocal8Bit(argv[2]);
        const int n = std::atoi(argv[3]);
        db::Transaction tr(&d, db::Transaction::writeParams());
        db::Query q(&d, &tr);
        q.setSql(QStringLiteral("insert into FIRMEN (KURZBEZEICHNUNG, TYP) values (:N, 3)"));
        for (int i = 0; i < n; ++i) {
            tr.ensureStarted();
            q.setParam(QStringLiteral("N"), QStringLiteral("%1 %2").arg(tag).arg(i));
            q.exec();
            tr.commit();
        }
        d.close();
        std::printf("fertig\n");
        return 0;
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", e.messageWithDetail().toUtf8().constData());
        return 1;
    }
}
