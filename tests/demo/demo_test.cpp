// The sample tenant "Beispiel": made by `fehlerdoku --demo` and by the "Datei" menu, never over an
// existing one, holding what a new user needs to meet every window with data.

#include "support/testdb.h"

#include "host/app/demodata.h"
#include "host/app/demomenu.h"
#include "host/app/mainwindow.h"
#include "host/app/startup.h"
#include "host/core/appoptions.h"
#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "host/shellware/win95form.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// code stays -1 when the program does not finish in time.
struct ProgramRun
{
    int code = -1;
    QString out, err;
};

// Waits up to 600000 ms, ten minutes. On timeout it returns code -1 with empty output. Output and
// error are read only after the process has finished.
ProgramRun runProgram(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(FD_TEST_PROGRAM), args);
    ProgramRun r;
    if (!p.waitForFinished(600000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Only the database file is set in the parameters; every other connection parameter keeps its
// default.
std::unique_ptr<db::Database> attach(const QString &file)
{
    auto d = std::make_unique<db::Database>();
    db::ConnectionParams p;
    p.database = file;
    d->setParams(p);
    d->open();
    return d;
}

// The value is read in its own read transaction, which is committed right after, so each call sees
// the latest committed data.
QVariant value(db::Database &d, const QString &sql, const QVariantHash &params = {})
{
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    const QVariant v = db::Query::selectValue(tr, sql, params);
    tr.commit();
    return v;
}

// Each row becomes one string with its cells joined by '|'. Whole result sets can then be compared
// as string lists.
QStringList rows(db::Database &d, const QString &sql)
{
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    db::Query q(&d, &tr);
    q.setSql(sql);
    QStringList out;
    for (q.open(); !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    q.close();
    tr.commit();
    return out;
}

// Every file below `dir` as "relative path=size,modified,sha1", so that any change shows.
QStringList snapshot(const QString &dir)
{
    QStringList out;
    // Hidden files and subfolders are included. Because the size, the modification time in
    // milliseconds and the SHA-1 of the content are all recorded, even rewriting a file with the
    // same bytes shows up.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out << QStringLiteral("%1=%2,%3,%4")
                   .arg(QDir(dir).relativeFilePath(path))
                   .arg(it.fileInfo().size())
                   .arg(it.fileInfo().lastModified().toMSecsSinceEpoch())
                   .arg(QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()));
    }
    // Sorting makes the list independent of the order the directory iterator returns files in.
    out.sort();
    return out;
}

// The files of the defects' document folders as "<defect>/<name>".
QStringList documentFiles(const QString &root)
{
    // Paths are relative to the root and sorted, so they can be compared with the DATEIEN rows
    // written as "defect/name".
    QStringList out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The rows the promise names, each a count with its bounds.
void expectPromisedRows(db::Database &d, const QDate &today)
{
    // FROM is midnight one year before today, and TODAY is today at midnight. These bind only to
    // queries that contain ':'.
    const QVariantHash days{{QStringLiteral("FROM"), QDateTime(today.addYears(-1), QTime(0, 0))},
                            {QStringLiteral("TODAY"), QDateTime(today, QTime(0, 0))}};
    // Each case is a count with inclusive bounds. Equal bounds ask for an exact count, and 0, 0
    // means no such row may exist.
    const struct
    {
        const char *what;
        const char *sql;
        int min, max;
    } cases[] = {
        {"defects", "select count(*) from FEHLER where DD is null", 200, 200},
        {"raw material defects", "select count(*) from FEHLER where FEHLERTYP = 1", 20, 160},
        {"finished goods defects", "select count(*) from FEHLER where FEHLERTYP = 2", 20, 160},
        {"customer complaints", "select count(*) from FEHLER where FEHLERTYP = 3", 20, 160},
        {"open defects (the list's first view)", "select count(*) from FEHLER where ERLEDIGT = 0", 10, 190},
        {"closed defects", "select count(*) from FEHLER where ERLEDIGT >= 20 and ERLEDIGT_DATUM is not null", 10, 190},
        {"defects outside the last twelve months", "select count(*) from FEHLER where FEHLERDATUM < :FROM or DATUM >= :TODAY", 0, 0},
        {"months with defects", "select count(distinct extract(year from FEHLERDATUM) * 100 + extract(month from FEHLERDATUM)) from FEHLER", 12, 13},
        {"defects without a kind", "select count(*) from FEHLER F where not exists (select 1 from FE_ART A where A.FEHLER_ID = F.ID)", 0, 0},
        {"defects without cost rows", "select count(*) from FEHLER F where not exists (select 1 from FKOSTEN K where K.FEHLER_ID = F.ID)", 0, 0},
        {"defects whose pieces differ from their cost rows",
         "select count(*) from FEHLER F where F.FEHLERANZAHL <> (select sum(K.ANZAHL) from FKOSTEN K where K.FEHLER_ID = F.ID)", 0, 0},
        {"cost rows dearer than the article", "select count(*) from FKOSTEN K join FEHLER F on F.ID = K.FEHLER_ID where K.KOSTEN > F.KOSTENARTIKEL", 0, 0},
        {"defects without company, article or material, description or employee",
         "select count(*) from FEHLER where (FIRMEN_ID is null and KUNDEN_ID is null and MAT_LIEFERANT_ID is null) "
         "or (ARTIKEL_ID is null and MATERIAL_ID is null) or trim(coalesce(BESCHREIBUNG, '')) = '' or MITARBEITER_ID is null", 0, 0},
        {"finished goods without production order", "select count(*) from FEHLER where FEHLERTYP = 2 and PANUMMER is null", 0, 0},
        {"complaints about an article the customer does not buy",
         "select count(*) from FEHLER F where FEHLERTYP = 3 and not exists (select 1 from PREISE P where P.ARTIKEL_ID = F.ARTIKEL_ID "
         "and P.KUNDEN_ID = F.KUNDEN_ID and P.AKTIV = 1)", 0, 0},
        {"notes", "select count(*) from FENOTIZ", 200, 1000},
        {"open defects with a follow-up date", "select count(distinct N.FEHLER_ID) from FENOTIZ N join FEHLER F on F.ID = N.FEHLER_ID "
         "where F.ERLEDIGT = 0 and N.TERMIN is not null", 5, 200},
        {"the own company", "select count(*) from FIRMEN where TYP = 0", 1, 1},
        {"its branches", "select count(*) from FIRMEN where TYP = 1", 2, 2},
        {"its head office", "select count(*) from FILIALE L join FIRMEN F on F.ID = L.FIRMEN_ID where L.ZENTRALE = 1 and F.TYP = 1", 1, 1},
        {"employees", "select count(*) from PERSON where TYP = 1", 8, 40},
        {"employees without a branch", "select count(*) from PERSON P where TYP = 1 and not exists "
         "(select 1 from FIRMEN F where F.ID = P.FIRMEN_ID and F.TYP = 1)", 0, 0},
        {"contacts of customers", "select count(*) from PERSON P join FIRMEN F on F.ID = P.FIRMEN_ID where P.TYP = 2 and F.TYP = 3", 5, 60},
        {"favourite material suppliers", "select count(*) from FIRMEN where TYP = 2 and KENNZEICHEN = 1", 1, 20},
        {"other material suppliers", "select count(*) from FIRMEN where TYP = 2 and coalesce(KENNZEICHEN, 0) = 0", 1, 20},
        {"favourite customers", "select count(*) from FIRMEN where TYP = 3 and KENNZEICHEN = 1", 1, 20},
        {"other customers", "select count(*) from FIRMEN where TYP = 3 and coalesce(KENNZEICHEN, 0) = 0", 1, 20},
        {"favourite article suppliers", "select count(*) from FIRMEN where TYP = 4 and KENNZEICHEN = 1", 1, 20},
        {"companies without a number or a telephone number", "select count(*) from FIRMEN where NUMMER is null or TELEFON1 is null", 0, 0},
        {"customers who buy nothing", "select count(*) from FIRMEN F where TYP = 3 and not exists (select 1 from PREISE P where P.KUNDEN_ID = F.ID)", 0, 0},
        {"articles", "select count(*) from ARTIKEL where AKTIV = 1", 30, 200},
        {"articles without a colour", "select count(*) from ARTIKEL A where not exists (select 1 from APP$FARBEN C where C.ID = A.FARBE_ID)", 0, 0},
        {"articles without a bill of materials", "select count(*) from ARTIKEL A where not exists (select 1 from STLISTE S where S.ARTIKEL_ID = A.ID)", 0, 0},
        {"bill lines without a material of a supplier", "select count(*) from STLISTE S where not exists (select 1 from MATERIAL M "
         "join FIRMEN F on F.ID = M.LIEFERER_ID where M.ID = S.MATERIAL_ID)", 0, 0},
        {"materials", "select count(*) from MATERIAL", 15, 200},
        {"documents", "select count(*) from DATEIEN", 5, 100},
        {"defects whose file count differs from their files",
         "select count(*) from FEHLER F where coalesce(F.DATEIEN, 0) <> (select count(*) from DATEIEN D where D.FEHLER_ID = F.ID and D.DD is null)", 0, 0},
        {"defect numbers the next new defect would take again", "select count(*) from FEHLER where ID >= gen_id(GEN_FEHLER_ID, 0) + 1", 0, 0},
    };
    // Telephone numbers as the registers store them (area code, one "-", the rest digits).
    const QRegularExpression telephone(QStringLiteral("^0[1-9][0-9]+-[1-9][0-9]+$"));
    // Telephone numbers of companies and persons both have to match the pattern, for example
    // "030-1234567".
    for (const QString &t : rows(d, QStringLiteral("select TELEFON1 from FIRMEN union all select TELEFON1 from PERSON")))
        EXPECT_TRUE(telephone.match(t).hasMatch()) << t.toStdString();
    for (const auto &c : cases) {
        // The day parameters are passed only when the SQL contains a colon; of these queries, only
        // the twelve-month one has named parameters.
        const int n = value(d, QString::fromUtf8(c.sql), QString::fromUtf8(c.sql).contains(QLatin1Char(':')) ? days : QVariantHash()).toInt();
        EXPECT_GE(n, c.min) << c.what;
        EXPECT_LE(n, c.max) << c.what;
    }
}

// Name, type and password hash in id order, joined by ';', so the user lists of two databases can
// be compared as one string.
QString usersOf(db::Database &d) { return rows(d, QStringLiteral("select NAME, TYP, PASSWORT_HASH from APP$BENUTZER order by ID")).join(QLatin1Char(';')); }

// The login to a new tenant: the user is chosen and, having no password yet, keeps none.
void expectLogin()
{
    // Expectations are queued in order: the choice dialog answers with the user, then the password
    // input containing "Kennwort" answers Ok with an empty text.
    Dialogs::expect(Dialogs::Kind::Choice, Dialogs::Reply{Dialogs::Ok, QStringLiteral("benutzer")});
    Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QString()}, QStringLiteral("Kennwort"));
}

// The settings of a test run live in its own folders.
void useHome(const QString &home)
{
    // Config, install, program name and log folder all point into the temporary home. Dialog
    // expectations and history are cleared so nothing carries over from an earlier test.
    Cfg::SetConfigDir(QDir(home).filePath(QStringLiteral("config")));
    Cfg::SetInstallDir(home);
    Cfg::SetProgramName(QStringLiteral("fehlerdoku"));
    Systools::Protocol::instance().setDirectory(QDir(home).filePath(QStringLiteral("Protokoll")));
    Dialogs::clearExpectations();
    Dialogs::clearHistory();
}

void loadInstalledModules()
{
    // Modules are loaded only once per process; if the defect list is already registered, they are
    // skipped.
    if (Modinfo::IsFormPresent(QStringLiteral("TFehlerVerwaltungForm")))
        return;
    const Modinfo::LoadResult r = Modinfo::LoadModules(QStringLiteral(FD_STAGE_MODULE_DIR), true);
    // Any module that fails to load fails the test, and the failures are listed.
    ASSERT_TRUE(r.failed.isEmpty()) << r.failed.join(QLatin1Char('\n')).toStdString();
}

// The rows of the form's lists that hold most.
int rowsShown(QWidget *form)
{
    // Only visible views with a model are counted, and the largest row count wins. A form with one
    // filled list therefore counts as showing rows.
    int most = 0;
    for (QAbstractItemView *v : form->findChildren<QAbstractItemView *>())
        if (v->isVisible() && v->model())
            most = std::max(most, v->model()->rowCount());
    return most;
}

void collectActions(QMenu *menu, QList<QAction *> &out)
{
    // Submenus are walked recursively. Separators and unnamed actions are skipped, because the
    // tests use the object name as the form class the action opens.
    for (QAction *a : menu->actions()) {
        if (a->menu())
            collectActions(a->menu(), out);
        else if (!a->isSeparator() && !a->objectName().isEmpty())
            out << a;
    }
}

} // namespace

TEST(DemoCommand, MakesTheTenantWithThePromisedDataAndASecondRunChangesNothing)
{
    QTemporaryDir home;
    // The real program runs in its own process with the temporary home, just as a user would start
    // it with --demo.
    const ProgramRun first = runProgram({QStringLiteral("--home"), home.path(), QStringLiteral("--demo")});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Beispiel"))) << first.out.toStdString();
    const QString file = QDir(home.path()).filePath(QStringLiteral("Daten/Beispiel/fehlerdoku.fdb"));
    ASSERT_TRUE(QFile::exists(file));
    const QString docs = QDir(home.path()).filePath(QStringLiteral("Fehlerdok/Daten"));
    // The document root is derived from the home and the tenant folder: Fehlerdok/Daten under the
    // home, with a trailing slash.
    EXPECT_EQ(hostapp::DefectDocumentRoot(home.path(), QDir(home.path()).filePath(QStringLiteral("Daten/Beispiel"))),
              docs + QLatin1Char('/'));
    {
        auto d = attach(file);
        // The program filled the data with the current date, so the bounds are checked against
        // today.
        expectPromisedRows(*d, QDate::currentDate());
        // A user logs in as in a new database: the same users.
        testing_fd::TestDb fresh;
        // A fresh test database is created only to compare users: the sample tenant must hold the
        // same users as a new database.
        EXPECT_EQ(usersOf(*d), usersOf(fresh.db()));
        // The document rows are the files in the folders the defect dialog shows.
        const QStringList stored = rows(*d, QStringLiteral("select FEHLER_ID || '/' || DATEINAME from DATEIEN where DD is null order by 1"));
        QStringList sorted = stored;
        sorted.sort();
        // Both lists are sorted the same way, because the SQL order and the string sort may order
        // paths differently.
        EXPECT_EQ(documentFiles(docs), sorted);
        for (const QString &f : stored) {
            const QString path = QDir(docs).filePath(f);
            // Pictures must load as images; every other document must start with the PDF
            // signature.
            if (f.endsWith(QLatin1String(".jpg")))
                EXPECT_FALSE(QImage(path).isNull()) << f.toStdString();
            else {
                QFile pdf(path);
                ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << f.toStdString();
                EXPECT_TRUE(pdf.read(5) == "%PDF-") << f.toStdString();
            }
        }
        d->close();
    }

    // Again: refused with a German message, and not a byte of the tenant or its documents changes.
    const QStringList before = snapshot(home.path());
    const ProgramRun second = runProgram({QStringLiteral("--home"), home.path(), QStringLiteral("--demo")});
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("bereits vorhanden"))) << second.err.toStdString();
    EXPECT_EQ(snapshot(home.path()), before);

    // The option is listed.
    const ProgramRun help = runProgram({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("--demo")));
}

TEST(DemoData, TheSameDayGivesTheSameDataAndACancelLeavesNeitherRowsNorFiles)
{
    hostapp::DemoOptions o;
    // A fixed day makes the generated data depend only on that day, so two runs can be compared
    // row by row.
    o.today = QDate(2026, 3, 16);
    // The dump flattens each defect with its kinds, its cost rows and its notes, so any difference
    // between the runs shows.
    const QString dump = QStringLiteral(
        "select F.*, (select list(A.FEHLART_ID) from FE_ART A where A.FEHLER_ID = F.ID), "
        "(select list(K.BEZEICHNUNG || K.ANZAHL || K.KOSTEN || K.TYP) from FKOSTEN K where K.FEHLER_ID = F.ID), "
        "(select list(N.BETREFF || N.DC) from FENOTIZ N where N.FEHLER_ID = F.ID) from FEHLER F order by F.ID");
    QStringList dumps[2];
    QStringList files[2];
    // Each run gets its own new database and document folder.
    for (int run = 0; run < 2; ++run) {
        testing_fd::TestDb t;
        QTemporaryDir docs;
        const hostapp::DemoCounts n = hostapp::FillDemoData(t.db(), docs.path() + QLatin1Char('/'), o);
        EXPECT_EQ(n.defects, 200);
        EXPECT_GT(n.files, 0);
        expectPromisedRows(t.db(), o.today);
        dumps[run] = rows(t.db(), dump);
        files[run] = documentFiles(docs.path());
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_EQ(files[0], files[1]);

    // Cancelled after the documents are written: nothing stays.
    testing_fd::TestDb t;
    QTemporaryDir docs;
    // The company count is taken before filling, to prove that a cancelled fill leaves it
    // unchanged.
    const QString companies = value(t.db(), QStringLiteral("select count(*) from FIRMEN")).toString();
    int last = 0;
    // The callback returns false once the progress reaches 98, which cancels the fill; last
    // records 98. The fill must throw DemoCancelled and remove what it wrote.
    EXPECT_THROW(hostapp::FillDemoData(t.db(), docs.path() + QLatin1Char('/'), o,
                                       [&](int percent, const QString &) {
                                           last = percent;
                                           return percent < 98;
                                       }),
                 hostapp::DemoCancelled);
    EXPECT_EQ(last, 98);
    EXPECT_EQ(value(t.db(), QStringLiteral("select count(*) from FEHLER")).toInt(), 0);
    EXPECT_EQ(value(t.db(), QStringLiteral("select count(*) from FIRMEN")).toString(), companies);
    // The six rows of APP$FEARTEN are still there after the cancel.
    EXPECT_EQ(value(t.db(), QStringLiteral("select count(*) from APP$FEARTEN")).toInt(), 6);
    EXPECT_EQ(documentFiles(docs.path()), QStringList());
    EXPECT_TRUE(QDir(docs.path()).isEmpty());

    // A document folder that already holds another tenant's files keeps them and gets none.
    testing_fd::TestDb u;
    QTemporaryDir shared;
    // The folder is prepared with 200 numbered subfolders, each holding one file, before the fill
    // runs.
    for (int id = 1001; id < 1201; ++id) {
        QDir().mkpath(QStringLiteral("%1/%2").arg(shared.path()).arg(id));
        QFile f(QStringLiteral("%1/%2/Lieferschein.txt").arg(shared.path()).arg(id));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Standard");
    }
    const QStringList other = snapshot(shared.path());
    const hostapp::DemoCounts n = hostapp::FillDemoData(u.db(), shared.path() + QLatin1Char('/'), o);
    // The fill writes no files there and records no documents, and the existing files stay byte
    // for byte the same.
    EXPECT_EQ(n.files, 0);
    EXPECT_EQ(snapshot(shared.path()), other);
    EXPECT_EQ(value(u.db(), QStringLiteral("select count(*) from DATEIEN")).toInt(), 0);
}

// The menu entry, from a program logged in on its usual tenant.
TEST(DemoMenu, MakesTheTenantAndSwitchesToItAndOffersAnExistingOneWithoutWritingToIt)
{
    QTemporaryDir home;
    useHome(home.path());
    MainWindow w;
    host::AppOptions o;
    o.home = home.path();
    // Startup logs in as "benutzer" with the test schema. The test waits up to 120 s for its ready
    // signal.
    hostapp::Startup start(o, QStringLiteral(FD_TEST_SCHEMA_DIR), QStringLiteral("benutzer"));
    QSignalSpy ready(&start, &hostapp::Startup::ready);
    start.setWindow(&w);
    w.show();
    start.start();
    ASSERT_TRUE(ready.wait(120000));
    ASSERT_EQ(User::CurMandant_Name(), QStringLiteral("Standard"));

    QAction *entry = w.findAction(QStringLiteral("Datei/Beispieldaten anlegen\u2026"));
    ASSERT_NE(entry, nullptr);
    QMenu *file = w.findAction(QStringLiteral("Datei"))->menu();
    // The File menu is popped up before the entry's state is read, so the state is the one a user
    // would see with the menu open.
    file->popup(w.mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(entry->isEnabled());
    file->hide();
    // The new tenant has the users of a new database: the user picks one at the login.
    expectLogin();
    entry->trigger();
    // No pending expectations means both login dialogs were shown and answered.
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    EXPECT_EQ(User::CurMandant_Name(), QStringLiteral("Beispiel"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fehlerdoku \u2013 Beispiel \u2013 benutzer"));
    // After the switch, the data module uses the new tenant's database, not the one the startup
    // opened.
    ASSERT_NE(Dm::DatenModul()->Database(), &start.database());
    EXPECT_EQ(value(*Dm::DatenModul()->Database(), QStringLiteral("select count(*) from FEHLER")).toInt(), 200);
    EXPECT_TRUE(w.moduleMenu()->menuAction()->isEnabled());

    // Its defect list, opened from the menu, shows the open defects.
    loadInstalledModules();
    w.buildMenus();
    QAction *list = nullptr;
    QList<QAction *> all;
    collectActions(w.moduleMenu(), all);
    for (QAction *a : all)
        if (a->objectName() == QLatin1String("TFehlerVerwaltungForm"))
            list = a;
    ASSERT_NE(list, nullptr);
    list->trigger();
    // The test waits up to 60 s for the active subwindow's lists to show rows.
    QTRY_VERIFY_WITH_TIMEOUT(w.mdiArea()->activeSubWindow() && rowsShown(w.mdiArea()->activeSubWindow()->widget()) > 0, 60000);

    // Asked again while it is open: it says so.
    Dialogs::expectMessage(QStringLiteral("bereits geöffnet"));
    entry->trigger();
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);

    // Back on the usual tenant, the entry offers the existing one; "Nein" leaves everything as it is.
    expectLogin();
    // Switching back logs in again and closes every subwindow.
    ASSERT_TRUE(hostapp::SwitchTenant(&w, QStringLiteral("Standard")));
    EXPECT_EQ(User::CurMandant_Name(), QStringLiteral("Standard"));
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    // The snapshot before the "Nein" answer proves the entry writes nothing into the document
    // folders.
    const QStringList before = snapshot(QDir(home.path()).filePath(QStringLiteral("Fehlerdok")));
    Dialogs::expectQuestion(Dialogs::No, QStringLiteral("bereits vorhanden"));
    entry->trigger();
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    EXPECT_EQ(User::CurMandant_Name(), QStringLiteral("Standard"));
    EXPECT_EQ(snapshot(QDir(home.path()).filePath(QStringLiteral("Fehlerdok"))), before);
    // "Ja" opens it.
    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("bereits vorhanden"));
    // Answering "Ja" opens the existing tenant, which needs the login again.
    expectLogin();
    entry->trigger();
    EXPECT_EQ(User::CurMandant_Name(), QStringLiteral("Beispiel"));
    // Forms are destroyed and the data module is cleared before the window and its databases go
    // away.
    Modinfo::DestroyAllForms();
    Dm::DatenModul()->setDatabase(nullptr);
}

// Every window of the Module menu opens on the sample tenant without a message, and the lists
// that show the tenant's records are not empty.
TEST(DemoWindows, EveryModuleWindowOpensWithoutAMessageAndItsListsHaveRows)
{
    QTemporaryDir home;
    useHome(home.path());
    host::AppOptions o;
    o.home = home.path();
    // The tenant is made by the library call rather than the program; its status must be Created.
    const hostapp::DemoTenantResult made = hostapp::CreateDemoTenant(o, QStringLiteral(FD_TEST_SCHEMA_DIR));
    ASSERT_EQ(made.status, hostapp::DemoTenantResult::Created) << made.message.toStdString();
    auto d = attach(QDir(made.tenantPath).filePath(QStringLiteral("fehlerdoku.fdb")));
    // Database, tenant and user are set directly, in place of the startup and login.
    Dm::DatenModul()->setDatabase(d.get());
    User::SetCurrentMandant(QStringLiteral("Beispiel"), made.tenantPath);
    User::SetCurrentUser(QStringLiteral("benutzer"), 1, 2);
    loadInstalledModules();

    MainWindow w;
    w.resize(1280, 800);
    w.show();
    QList<QAction *> actions;
    collectActions(w.moduleMenu(), actions);
    ASSERT_GE(actions.size(), 5);
    // The windows whose lists show the tenant's records.
    const QStringList withRows = {QStringLiteral("TFehlerVerwaltungForm"), QStringLiteral("TPersonForm"),
                                  QStringLiteral("TFirmaForm"),            QStringLiteral("TWarenstammForm"),
                                  QStringLiteral("TMaterialstammForm"),    QStringLiteral("TFrmBetriebsmappe"),
                                  QStringLiteral("TNotizVerwaltungForm"),  QStringLiteral("TFehlerAnteilForm")};
    // The windows that only work with a company or a defect handed over by another window say
    // so when opened from the menu, and close again.
    const QStringList needCaller = {QStringLiteral("TArtikelListForm"), QStringLiteral("TMaterialListForm"),
                                    QStringLiteral("TFrmFehlerNotizEdit")};
    QStringList opened;
    for (QAction *a : actions) {
        const QString cls = a->objectName();
        SCOPED_TRACE(cls.toStdString());
        // History is cleared for each window, so any message can be traced to the window that
        // raised it.
        Dialogs::clearHistory();
        // These windows must show a message, then hide every form of their class.
        if (needCaller.contains(cls)) {
            Dialogs::expectMessage();
            a->trigger();
            EXPECT_TRUE(QTest::qWaitFor([] { return Dialogs::pendingExpectations() == 0; }));
            EXPECT_TRUE(QTest::qWaitFor([&] {
                for (TWin95Form *f : Modinfo::OpenForms(cls))
                    if (f->isVisible())
                        return false;
                return true;
            }));
            opened << cls;
            continue;
        }
        // A modal window runs until it is closed: it is looked at as soon as it shows its rows
        // (or, without rows, after a few thousand looks) and closed.
        int modalRows = -1, looks = 0;
        QTimer poll;
        poll.setInterval(5);
        // The timer keeps firing while trigger() blocks in the modal loop. For a list expected to
        // have rows, up to 4000 looks at 5 ms give the list about 20 s to fill. Any other modal
        // window is closed at the first look.
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            auto *m = qobject_cast<TWin95Form *>(QApplication::activeModalWidget());
            if (!m || !m->isVisible() || QString::fromLatin1(m->metaObject()->className()) != cls)
                return;
            const int shown = rowsShown(m);
            if (shown == 0 && withRows.contains(cls) && ++looks < 4000)
                return;
            modalRows = shown;
            poll.stop();
            m->close();
        });
        poll.start();
        a->trigger();
        poll.stop();
        QApplication::processEvents();
        // No message may have been shown while the window opened.
        EXPECT_TRUE(Dialogs::history().isEmpty()) << "a message: " << Dialogs::history().value(0).text.toStdString();
        if (modalRows >= 0) {
            opened << cls;
            if (withRows.contains(cls))
                EXPECT_GT(modalRows, 0);
            continue;
        }
        // A non-modal window must be registered as open. For lists expected to have rows, the test
        // waits up to 60 s for them.
        const QList<TWin95Form *> forms = Modinfo::OpenForms(cls);
        EXPECT_FALSE(forms.isEmpty());
        if (forms.isEmpty())
            continue;
        opened << cls;
        if (withRows.contains(cls))
            QTRY_VERIFY_WITH_TIMEOUT(rowsShown(forms.first()) > 0, 60000);
        // Subwindows and any visible top-level forms are closed, and closing must not ask
        // anything.
        w.mdiArea()->closeAllSubWindows();
        for (TWin95Form *f : Modinfo::OpenForms())
            if (f->isWindow() && f->isVisible())
                f->close();
        EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
        EXPECT_TRUE(Dialogs::history().isEmpty()) << "closing asked: " << Dialogs::history().value(0).text.toStdString();
    }
    // A class expected to have rows that was never opened is missing from the Module menu.
    for (const QString &cls : withRows)
        EXPECT_TRUE(opened.contains(cls)) << cls.toStdString() << " is not in the Module menu";
    Modinfo::DestroyAllForms();
    Dm::DatenModul()->setDatabase(nullptr);
    d->close();
}
