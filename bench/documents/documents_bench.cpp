// Document page benchmarks on a defect folder of 5 000 files, each against its raw baseline in
// the same run:
//   documents_scan  enter the page until the list is filled / list the folder with QDir, stat each file
//   documents_sync  ScanListDocs writing the 5 000 DATEIEN rows and committing / the same inserts raw

#include "benchreport.h"
#include "dokumentpage.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"

#include <firebird/Interface.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Firebird;

using bench::median;
using bench::report;

namespace {

// Number of files created in the defect folder; the scan check expects exactly this many listed
// names, and both report lines pass it as the row count.
constexpr int kFiles = 5000;



// What the page has to find out about the folder, done directly.
double rawScan(const QString &dir)
{
    // Only the directory listing and the per-file size and modification-time reads are timed.
    QElapsedTimer t;
    t.start();
    qint64 sum = 0;
    const QFileInfoList list = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : list)
        sum += fi.size() + fi.lastModified().toSecsSinceEpoch() % 2;
    const double s = t.nsecsElapsed() / 1e9;
    // The sum is printed only if it is negative, which keeps the per-file values in use without
    // producing output.
    if (sum < 0)
        std::fprintf(stderr, "%lld\n", sum);
    return s;
}

// The same rows inserted through one prepared statement, committed.
double rawInserts(db::Database &d, qint64 fehlerId, const QStringList &names)
{
    // ThrowStatusWrapper turns any Firebird error in the calls below into an exception.
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    db::Transaction tr(&d);
    tr.start();
    QElapsedTimer t;
    // The timer starts after the transaction has started, so it covers the prepare, every execute
    // and the commit.
    t.start();
    IStatement *stmt = d.handle()->prepare(&st, tr.handle(), 0,
                                           "insert into DATEIEN (FEHLER_ID, DATEINAME) values (?, ?)", 3, 0);
    IMessageMetadata *in = stmt->getInputMetadata(&st);
    std::vector<unsigned char> buf(in->getMessageLength(&st));
    const unsigned oId = in->getOffset(&st, 0), oName = in->getOffset(&st, 1);
    // Clears the two-byte null indicator of both parameters, so both are sent as non-null.
    for (unsigned i = 0; i < 2; ++i)
        std::memset(&buf[in->getNullOffset(&st, i)], 0, 2);
    // FEHLER_ID is written once as a four-byte int and reused for every row; only the name part of
    // the buffer changes per insert.
    const int id = int(fehlerId);
    std::memcpy(&buf[oId], &id, 4);
    for (const QString &n : names) {
        const QByteArray name = n.toLatin1();
        // The name goes in as a VARCHAR: a two-byte length at oName, then the Latin-1 bytes at
        // oName + 2.
        const unsigned short l = static_cast<unsigned short>(name.size());
        std::memcpy(&buf[oName], &l, 2);
        std::memcpy(&buf[oName + 2], name.constData(), size_t(name.size()));
        stmt->execute(&st, tr.handle(), in, buf.data(), nullptr, nullptr);
    }
    tr.commit();
    const double s = t.nsecsElapsed() / 1e9;
    // Metadata and statement are released after the timer is read, so cleanup is not counted.
    in->release();
    stmt->free(&st);
    st.dispose();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so the page can be shown without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Dialogs run scripted; any dialog that appears is reported on stderr instead of waiting for
    // input.
    Dialogs::setScripted(true, [](const QString &what) { std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(what)); });
    Cfg::SetConfigDir(QDir(home.path()).filePath(QStringLiteral("config")));
    Cfg::SetInstallDir(home.path());
    Systools::Protocol::instance().setDirectory(QDir(home.path()).filePath(QStringLiteral("Protokoll")));
    User::SetCurrentUser(QStringLiteral("chefin"), 128, 3);
    User::SetCurrentMandant(QStringLiteral("Bench"), QDir(home.path()).filePath(QStringLiteral("Daten/Mandant")));

    db::Database d;
    db::ConnectionParams p;
    p.database = QDir(home.path()).filePath(QStringLiteral("bench.fdb"));
    d.setParams(p);
    d.create();
    // The schema is brought up to date before the data module is given the database.
    db::Schema::upgrade(d, QStringLiteral(FD_SCHEMA_DIR));
    Dm::DatenModul()->setDatabase(&d);
    // Defect 17 is the row whose folder and DATEIEN rows both benchmarks use.
    d.executeImmediate(QStringLiteral(
        "insert into FEHLER (ID, FEHLERTYP, BESCHREIBUNG, ERLEDIGT, DATUM) values (17, 3, 'Naht', 0, current_timestamp)"));

    // 5 000 photos and letters of a long-running complaint.
    const QString dir = QDir(home.path()).filePath(QStringLiteral("Fehlerdok/Daten/17/"));
    QDir().mkpath(dir);
    const char *kinds[] = {"jpg", "pdf", "docx", "png", "xlsx", "txt"};
    QStringList names;
    for (int i = 0; i < kFiles; ++i) {
        // For example, i = 42 gives "Foto 00042 Naht 5.jpg" (42 % 37 = 5, 42 % 6 = 0) with 64 + 42
        // = 106 bytes of content.
        const QString name = QStringLiteral("Foto %1 Naht %2.%3").arg(i, 5, 10, QLatin1Char('0')).arg(i % 37).arg(QLatin1String(kinds[i % 6]));
        QFile f(dir + name);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(64 + i % 500, 'x'));
        names << name;
    }

    // ---- documents_scan ----
    std::vector<double> ours, base;
    {
        TDokumentPage page;
        page.resize(800, 600);
        page.show();
        app.processEvents();
        rawScan(dir); // warm the file system's caches for both sides
        for (int i = 0; i < 7; ++i) {
            // Setting another id first makes the switch back to 17 a change in each of the seven
            // rounds.
            page.setFehlerId(18);
            app.processEvents();
            page.setFehlerId(17);
            QElapsedTimer t;
            t.start();
            page.enterPage();
            app.processEvents();
            // The measured time covers enterPage and the processing of its pending events.
            ours.push_back(t.nsecsElapsed() / 1e9);
            // A wrong count is only reported; the timing is still kept.
            if (page.fileNames().size() != kFiles)
                std::fprintf(stderr, "listed %lld files\n", static_cast<long long>(page.fileNames().size()));
            // The baseline runs in the same round, right after the page, so both sides see the
            // same cache state.
            base.push_back(rawScan(dir));
        }
    }
    report("documents_scan", kFiles, median(ours), median(base));

    // ---- documents_sync ----
    ours.clear();
    base.clear();
    {
        TDokumentPage page;
        // The page is entered once outside the loop; each round then only resyncs.
        page.setFehlerId(17);
        page.enterPage();
        for (int i = 0; i < 5; ++i) {
            // DATEIEN is emptied before each round, so ScanListDocs has to write all 5 000 rows.
            d.executeImmediate(QStringLiteral("delete from DATEIEN"));
            // The data set reads through readTr and writes its update through writeTr, the same
            // transaction ScanListDocs is given.
            db::Transaction readTr(&d, db::Transaction::readParams());
            db::Transaction writeTr(&d, db::Transaction::writeParams());
            db::DataSet fehler;
            fehler.setDatabase(&d);
            fehler.setTransaction(&readTr);
            fehler.setUpdateTransaction(&writeTr);
            fehler.setSelectSql(QStringLiteral("select ID, DATEIEN from FEHLER where ID = 17"));
            fehler.setUpdateSql(QStringLiteral("update FEHLER set DATEIEN = :DATEIEN where ID = :OLD_ID"));
            fehler.open();
            QElapsedTimer t;
            t.start();
            // Timed: the scan and its inserts, posting the FEHLER row, and committing the write
            // transaction.
            page.ScanListDocs(&fehler, &writeTr);
            fehler.post();
            writeTr.commit();
            ours.push_back(t.nsecsElapsed() / 1e9);
            // The read transaction is committed after the timer is read.
            readTr.commit();
            // The table is cleared again so the raw inserts also start from an empty table.
            d.executeImmediate(QStringLiteral("delete from DATEIEN"));
            base.push_back(rawInserts(d, 17, names));
        }
    }
    report("documents_sync", kFiles, median(ours), median(base));

    // The data module is detached from d before d goes out of scope at the end of main.
    Dm::DatenModul()->setDatabase(nullptr);
    return 0;
}
