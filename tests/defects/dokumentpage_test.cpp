// The document page of the defect dialog on a real database and real folders: the defect's folder
// below the data directory, what the list shows, rename refusals, paste and insert (unreadable
// sources, cancel, the desktop's clipboard format), delete questions, opening, sort orders, and the
// DATEIEN rows and FEHLER.DATEIEN written on save.

#include "defectsfixture.h"
#include "support/realclick.h"

#include "modules/Fehler/dokumentpage.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

// Receives what the page hands to the desktop to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Filled in call order, one URL per openUrl call.
    QList<QUrl> urls;
public slots:
    // setUrlHandler calls this by its name with the URL, so it has to be a slot.
    void openUrl(const QUrl &u) { urls << u; }
};

namespace {

// Root may read any file whatever its mode; a test that needs an unreadable file drops that
// privilege for its thread while it runs.
class WithoutReadOverride
{
public:
    WithoutReadOverride()
    {
        // Without effective uid 0, reading is already bound by file modes and nothing is changed.
        if (geteuid() != 0)
            return;
        // Version 3 carries two data structs, for capabilities 0–31 and 32–63; pid 0 means the
        // calling thread.
        m_hdr.version = _LINUX_CAPABILITY_VERSION_3;
        m_hdr.pid = 0;
        // If the current sets cannot be read, m_active stays false and the destructor restores
        // nothing.
        if (syscall(SYS_capget, &m_hdr, m_saved) != 0)
            return;
        __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
        // Both capabilities are below 32, so they sit in the first struct. Only the effective set
        // is cleared; the permitted set keeps them, which lets the destructor raise them again.
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = syscall(SYS_capset, &m_hdr, dropped) == 0;
    }
    ~WithoutReadOverride()
    {
        // Restores the sets saved before the drop, and only when the drop succeeded.
        if (m_active)
            syscall(SYS_capset, &m_hdr, m_saved);
    }

private:
    __user_cap_header_struct m_hdr{};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

class DokumentPageTest : public DefectsTest
{
protected:
    void SetUp() override
    {
        DefectsTest::SetUp();
        // The tenant's folder lies in "Daten": the documents go to <data dir>/Fehlerdok/Daten/<ID>/.
        User::SetCurrentMandant(QStringLiteral("Test"), QDir(m_home.path()).filePath(QStringLiteral("Daten/Mandant1")));
        // Two defects, 17 and 18, for tests that copy between two folders.
        exec("insert into FEHLER (ID, FEHLERTYP, BESCHREIBUNG, ERLEDIGT, DATUM) values (17, 3, 'Naht offen', 0, current_timestamp)");
        exec("insert into FEHLER (ID, FEHLERTYP, BESCHREIBUNG, ERLEDIGT, DATUM) values (18, 3, 'Farbe', 0, current_timestamp)");
        // No test starts with another test's file list on the clipboard.
        QApplication::clipboard()->clear();
    }

    QString expectedFolder(qint64 id) const
    {
        // Ends in a slash, so a file name can simply be appended.
        return QDir(m_home.path()).filePath(QStringLiteral("Fehlerdok/Daten/%1/").arg(id));
    }

    std::unique_ptr<TDokumentPage> page(qint64 id)
    {
        auto p = std::make_unique<TDokumentPage>();
        p->resize(640, 420);
        // The ID comes before enterPage, which is the call that creates the folder and fills the
        // list.
        p->setFehlerId(id);
        p->enterPage();
        return p;
    }

    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // An ASSERT in this helper ends only the helper, not the calling test; the failure is
        // still recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(content);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // A missing file reads as "<missing>", so it can never match expected content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Everything in a folder, hidden files included (a half copy must not stay behind).
    static QStringList everything(const QString &dir)
    {
        // Sorted by QDir::Name, which is case sensitive: upper-case names come before lower-case
        // ones.
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QString count(TDokumentPage &p) { return p.findChild<QLabel *>(QStringLiteral("lblAnzahl"))->text(); }
    static QAction *action(TDokumentPage &p, const char *name)
    {
        return p.findChild<QAction *>(QString::fromLatin1(name));
    }
    static QListView *list(TDokumentPage &p) { return p.findChild<QListView *>(QStringLiteral("ListDocs")); }
    static void select(TDokumentPage &p, const QStringList &names)
    {
        QAbstractItemModel *m = list(p)->model();
        auto *sm = list(p)->selectionModel();
        // Every row whose caption is in names is selected; the current index moves to the last
        // such row without altering the selection.
        sm->clearSelection();
        for (int r = 0; r < m->rowCount(); ++r)
            if (names.contains(m->index(r, 0).data().toString())) {
                sm->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                sm->setCurrentIndex(m->index(r, 0), QItemSelectionModel::NoUpdate);
            }
    }
    // Types a new caption into the list item as the in-place editor does.
    static bool rename(TDokumentPage &p, const QString &from, const QString &to)
    {
        QAbstractItemModel *m = list(p)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == from)
                return m->setData(m->index(r, 0), to, Qt::EditRole);
        ADD_FAILURE() << "no item " << from.toStdString();
        return false;
    }

    QVariant value(const QString &sql)
    {
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        return db::Query::selectValue(tr, sql);
    }

    // The dialog's save: the defect row in edit state, the page's rows in the same transaction,
    // the row posted and everything committed.
    void save(TDokumentPage &p, qint64 id)
    {
        // Rows are read on readTr while changes go through writeTr, which is also handed to
        // ScanListDocs, so the page's DATEIEN rows and the FEHLER row are written in one
        // transaction.
        db::Transaction readTr(&m_db->db(), db::Transaction::readParams());
        db::Transaction writeTr(&m_db->db(), db::Transaction::writeParams());
        db::DataSet fehler;
        fehler.setDatabase(&m_db->db());
        fehler.setTransaction(&readTr);
        fehler.setUpdateTransaction(&writeTr);
        fehler.setSelectSql(QStringLiteral("select ID, DATEIEN from FEHLER where ID = :FID"));
        fehler.setUpdateSql(QStringLiteral("update FEHLER set DATEIEN = :DATEIEN where ID = :OLD_ID"));
        fehler.setParam(QStringLiteral("FID"), id);
        fehler.open();
        p.ScanListDocs(&fehler, &writeTr);
        // The row is posted only if the scan left it in edit state; the write transaction is
        // committed only if it is active by then.
        if (fehler.isEditing())
            fehler.post();
        if (writeTr.isActive())
            writeTr.commit();
        readTr.commit();
    }
};

TEST_F(DokumentPageTest, FirstVisitCreatesTheFolderAndAFolderDeletedOutsideComesBack)
{
    TDokumentPage p;
    p.setFehlerId(17);
    // Setting the ID alone neither visits the page nor creates the folder.
    EXPECT_FALSE(p.visited());
    EXPECT_FALSE(QFileInfo::exists(expectedFolder(17)));
    p.enterPage();
    EXPECT_TRUE(p.visited());
    EXPECT_TRUE(QFileInfo(expectedFolder(17)).isDir());
    // The root is the data directory's Fehlerdok/Daten/, and the path "17/" is relative to it.
    EXPECT_EQ(p.rootDirectory(), QDir(m_home.path()).filePath(QStringLiteral("Fehlerdok/Daten/")));
    EXPECT_EQ(p.path(), QStringLiteral("17/"));
    EXPECT_EQ(count(p), QStringLiteral("Dokumente: 0"));
    EXPECT_EQ(p.findChild<QLabel *>(QStringLiteral("lblPfad"))->text(), QDir::toNativeSeparators(expectedFolder(17)));
    // A new page starts in view style 0.
    EXPECT_EQ(p.docViewStyle(), 0);

    // Removed outside the program while the defect was closed: the next visit creates it again.
    ASSERT_TRUE(QDir(expectedFolder(17)).removeRecursively());
    // The second visit creates the folder again.
    p.enterPage();
    EXPECT_TRUE(QFileInfo(expectedFolder(17)).isDir());
    EXPECT_TRUE(p.visited());
}

TEST_F(DokumentPageTest, AFolderThatCannotBeCreatedLeavesThePageEmptyAndUnvisited)
{
    // A file where the folder of the tenant's documents should be.
    write(QDir(m_home.path()).filePath(QStringLiteral("Fehlerdok/Daten")), "x");
    Dialogs::expectMessage(QStringLiteral("konnte nicht angelegt werden."));
    auto p = page(17);
    EXPECT_FALSE(p->visited());
    EXPECT_TRUE(p->path().isEmpty());
    // Paste stays disabled on a page that has no folder.
    EXPECT_FALSE(action(*p, "aEinfuegen")->isEnabled());
    // Saving now must not stamp the defect's files as gone.
    exec("insert into DATEIEN (FEHLER_ID, DATEINAME) values (17, 'a.jpg')");
    exec("update FEHLER set DATEIEN = 1 where ID = 17");
    save(*p, 17);
    // The count in FEHLER stays 1 and the row's DD stays NULL, so the existing row was left alone.
    EXPECT_EQ(value(QStringLiteral("select DATEIEN from FEHLER where ID = 17")).toInt(), 1);
    EXPECT_TRUE(value(QStringLiteral("select DD from DATEIEN where FEHLER_ID = 17")).isNull());
}

TEST_F(DokumentPageTest, HiddenFilesFoldersAndDirNamesAreNotListed)
{
    const QString dir = expectedFolder(17);
    for (const char *name : {"Foto.jpg", "Contents.dir", "Owner.DIR", "bericht.dir.txt", ".versteckt"})
        write(dir + QString::fromLatin1(name), "x");
    // Subfolders are not listed either.
    QDir().mkpath(dir + QStringLiteral("Unterordner"));
    auto p = page(17);
    EXPECT_EQ(p->fileNames(), QStringList{QStringLiteral("Foto.jpg")});
    EXPECT_EQ(count(*p), QStringLiteral("Dokumente: 1"));
}

TEST_F(DokumentPageTest, SavingRecordsTheFilesStampsTheGoneAndRevivesAFilePutBack)
{
    const QString dir = expectedFolder(17);
    write(dir + QStringLiteral("a.jpg"), "aa");
    write(dir + QStringLiteral("b.pdf"), "bbb");
    auto p = page(17);
    save(*p, 17);
    EXPECT_EQ(value(QStringLiteral("select DATEIEN from FEHLER where ID = 17")).toInt(), 2);
    // Both rows are new: each has an ID and a NULL DD.
    EXPECT_EQ(value(QStringLiteral("select count(*) from DATEIEN where FEHLER_ID = 17 and DD is NULL and ID is not NULL")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DATEIEN where FEHLER_ID = 17 and DATEINAME = 'b.pdf'")).toInt(), 1);

    // Every file deleted (in the page): the count is NULL and both rows are stamped.
    select(*p, p->fileNames());
    // The question names the count, here 2.
    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("Sollen diese 2 Dokumente wirklich gelöscht werden?"));
    action(*p, "aLoeschen")->trigger();
    EXPECT_EQ(count(*p), QStringLiteral("Dokumente: 0"));
    save(*p, 17);
    // With no files left, DATEIEN becomes NULL rather than 0.
    EXPECT_TRUE(value(QStringLiteral("select DATEIEN from FEHLER where ID = 17")).isNull());
    // Both rows now have DD set, and UD holds the user set by the fixture.
    EXPECT_EQ(value(QStringLiteral("select count(*) from DATEIEN where FEHLER_ID = 17 and DD is not NULL and UD = 'chefin'")).toInt(), 2);
    const QVariant stampB = value(QStringLiteral("select DD from DATEIEN where DATEINAME = 'b.pdf'"));

    // One file put back outside the program, in other letter case: its row comes back, no new row,
    // and the other row is stamped again by the user who saved the defect without it.
    write(dir + QStringLiteral("A.JPG"), "aa");
    // A second user, so the check below can tell the new stamp on the b.pdf row from the old one.
    User::SetCurrentUser(QStringLiteral("pruefer"), 128, 4);
    save(*p, 17);
    EXPECT_EQ(value(QStringLiteral("select DATEIEN from FEHLER where ID = 17")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DATEIEN where FEHLER_ID = 17")).toInt(), 2);
    // A.JPG matches the a.jpg row regardless of letter case: that row gets NULL DD and UD again,
    // and no third row is added.
    EXPECT_TRUE(value(QStringLiteral("select DD from DATEIEN where DATEINAME = 'a.jpg'")).isNull());
    EXPECT_TRUE(value(QStringLiteral("select UD from DATEIEN where DATEINAME = 'a.jpg'")).isNull());
    EXPECT_GE(value(QStringLiteral("select DD from DATEIEN where DATEINAME = 'b.pdf'")).toDateTime(), stampB.toDateTime());
    EXPECT_EQ(value(QStringLiteral("select UD from DATEIEN where DATEINAME = 'b.pdf'")).toString(), QStringLiteral("pruefer"));
    // The list shows the name as it is on disk.
    EXPECT_EQ(p->fileNames(), QStringList{QStringLiteral("A.JPG")});
}

TEST_F(DokumentPageTest, NamesTheDatabaseCannotHoldAreSavedWithQuestionMarksAndMatchedAgain)
{
    write(expectedFolder(17) + QStringLiteral("Naht 縫.jpg"), "x");
    write(expectedFolder(17) + QStringLiteral("Größe.txt"), "y");
    auto p = page(17);
    // Saving twice checks that the second scan finds the stored name again and does not add or
    // stamp a row.
    save(*p, 17);
    save(*p, 17);
    EXPECT_EQ(value(QStringLiteral("select DATEIEN from FEHLER where ID = 17")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DATEIEN where FEHLER_ID = 17 and DD is NULL")).toInt(), 2);
    // The character outside the database's range is stored as "?", while the umlauts in Größe.txt
    // are kept.
    EXPECT_EQ(value(QStringLiteral("select count(*) from DATEIEN where DATEINAME = 'Naht ?.jpg'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DATEIEN where DATEINAME = 'Größe.txt'")).toInt(), 1);
}

TEST_F(DokumentPageTest, APageNeverEnteredIsNotVisitedAndChangesNothing)
{
    exec("insert into DATEIEN (FEHLER_ID, DATEINAME) values (17, 'a.jpg')");
    exec("update FEHLER set DATEIEN = 1 where ID = 17");
    TDokumentPage p;
    p.setFehlerId(17);
    EXPECT_FALSE(p.visited());
    save(p, 17);
    EXPECT_EQ(value(QStringLiteral("select DATEIEN from FEHLER where ID = 17")).toInt(), 1);
    EXPECT_TRUE(value(QStringLiteral("select DD from DATEIEN where FEHLER_ID = 17")).isNull());
    // Saving a page that was never entered creates no folder either.
    EXPECT_FALSE(QFileInfo::exists(expectedFolder(17)));
}

TEST_F(DokumentPageTest, RenameRefusesNamesThatLeaveTheFolderOrAreTaken)
{
    const QString dir = expectedFolder(17);
    write(dir + QStringLiteral("a.jpg"), "aa");
    write(dir + QStringLiteral("b.jpg"), "bb");
    write(dir + QStringLiteral(".x"), "hidden");
    auto p = page(17);
    // A listing of Daten, the parent of the defect folders; after each refusal it must be
    // unchanged, so no name moved a file up out of folder 17.
    const QStringList outside = everything(QDir(m_home.path()).filePath(QStringLiteral("Fehlerdok/Daten")));
    // Each refused name comes with a part of the message the page must show for it; B.JPG counts
    // as taken because names are compared without regard to letter case.
    const struct { const char *name; const char *message; } refused[] = {
        {"", "Bitte einen Namen"},
        {"   ", "Bitte einen Namen"},
        {"..", "nicht erlaubt"},
        {".", "nicht erlaubt"},
        {"../a.jpg", "\u201E/\u201C"},
        {"../../evil.jpg", "\u201E/\u201C"},
        {"sub/x.jpg", "\u201E/\u201C"},
        {"b.jpg", "gibt es schon"},
        {"B.JPG", "gibt es schon"},
        {".x", "nicht angezeigt"},
        {".neu", "nicht angezeigt"},
        {"liste.dir", "nicht angezeigt"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        Dialogs::expectMessage(QString::fromUtf8(r.message));
        EXPECT_FALSE(rename(*p, QStringLiteral("a.jpg"), QString::fromUtf8(r.name)));
        // The message is shown during setData itself, before the call returns.
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
        // Lets any queued refresh of the list run before the list and the files are checked.
        QApplication::processEvents();
        EXPECT_EQ(p->fileNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
        EXPECT_EQ(read(dir + QStringLiteral("a.jpg")), QByteArray("aa"));
        EXPECT_EQ(read(dir + QStringLiteral("b.jpg")), QByteArray("bb"));
        EXPECT_EQ(read(dir + QStringLiteral(".x")), QByteArray("hidden"));
        EXPECT_EQ(everything(QDir(m_home.path()).filePath(QStringLiteral("Fehlerdok/Daten"))), outside);
    }
    // A good name, and a change of letter case only.
    EXPECT_TRUE(rename(*p, QStringLiteral("a.jpg"), QStringLiteral("  neu.jpg ")));
    QApplication::processEvents();
    EXPECT_EQ(p->fileNames(), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("neu.jpg")}));
    // Changing only the letter case of the file's own name is allowed, although B.JPG for a.jpg
    // was refused as taken.
    EXPECT_TRUE(rename(*p, QStringLiteral("neu.jpg"), QStringLiteral("Neu.jpg")));
    QApplication::processEvents();
    // QDir::Name sorting puts ".x" first and "Neu.jpg" before "b.jpg" because upper-case letters
    // sort first.
    EXPECT_EQ(everything(dir), (QStringList{QStringLiteral(".x"), QStringLiteral("Neu.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(read(dir + QStringLiteral("Neu.jpg")), QByteArray("aa"));
}

TEST_F(DokumentPageTest, PasteCopiesTheReadableFilesAndNamesTheUnreadableOne)
{
    QTemporaryDir src;
    const QString ok = QDir(src.path()).filePath(QStringLiteral("ok.jpg"));
    const QString locked = QDir(src.path()).filePath(QStringLiteral("gesperrt.jpg"));
    write(ok, "good");
    write(locked, "secret");
    // An empty permission set leaves the file unreadable for anyone who lacks the read override.
    ASSERT_TRUE(QFile::setPermissions(locked, {}));
    auto p = page(17);
    auto *mime = new QMimeData;
    // The unreadable file comes first, so the test also shows that it does not stop the copy of
    // the one after it.
    mime->setUrls({QUrl::fromLocalFile(locked), QUrl::fromLocalFile(ok)});
    QApplication::clipboard()->setMimeData(mime);

    WithoutReadOverride asUser;
    // If the file can still be read, for example because dropping the override failed, the case
    // cannot be checked and the test is skipped.
    if (QFile probe(locked); probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this process reads files of any mode";
    Dialogs::expectMessage(QStringLiteral("Das Dokument gesperrt.jpg konnte nicht kopiert werden!"));
    ASSERT_TRUE(action(*p, "aEinfuegen")->isEnabled());
    action(*p, "aEinfuegen")->trigger();
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    EXPECT_EQ(p->fileNames(), QStringList{QStringLiteral("ok.jpg")});
    // No part of the unreadable file is left in the folder.
    EXPECT_EQ(everything(expectedFolder(17)), QStringList{QStringLiteral("ok.jpg")});
    EXPECT_EQ(read(expectedFolder(17) + QStringLiteral("ok.jpg")), QByteArray("good"));
    EXPECT_EQ(count(*p), QStringLiteral("Dokumente: 1"));
}

TEST_F(DokumentPageTest, CopyPutsTheDesktopsFileListOnTheClipboardAndPasteTakesItBack)
{
    const QString dir17 = expectedFolder(17);
    write(dir17 + QStringLiteral("Mängel 1.jpg"), "one");
    write(dir17 + QStringLiteral("b.pdf"), "two");
    write(dir17 + QStringLiteral("c.txt"), "not copied");
    // A fixed modification time on b.pdf, so the paste can be checked for keeping it.
    const QDateTime taken(QDate(2025, 3, 4), QTime(10, 20));
    {
        QFile f(dir17 + QStringLiteral("b.pdf"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(taken, QFileDevice::FileModificationTime);
    }
    auto p17 = page(17);
    // c.txt stays unselected and must not reach the clipboard.
    select(*p17, {QStringLiteral("Mängel 1.jpg"), QStringLiteral("b.pdf")});
    ASSERT_TRUE(action(*p17, "aKopieren")->isEnabled());
    action(*p17, "aKopieren")->trigger();

    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("text/uri-list")));
    QStringList paths;
    for (const QUrl &u : mime->urls())
        paths << u.toLocalFile();
    // The URLs are sorted first, so their order on the clipboard does not matter.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{dir17 + QStringLiteral("Mängel 1.jpg"), dir17 + QStringLiteral("b.pdf")}));

    // Pasted into another defect: same contents, same times.
    auto p18 = page(18);
    action(*p18, "aEinfuegen")->trigger();
    // The page's list ignores letter case: "b.pdf" comes before "Mängel 1.jpg", although "M" is
    // below "b" in character code.
    EXPECT_EQ(p18->fileNames(), (QStringList{QStringLiteral("b.pdf"), QStringLiteral("Mängel 1.jpg")}));
    EXPECT_EQ(read(expectedFolder(18) + QStringLiteral("Mängel 1.jpg")), QByteArray("one"));
    // The copy keeps the source's modification time.
    EXPECT_EQ(QFileInfo(expectedFolder(18) + QStringLiteral("b.pdf")).lastModified(), taken);

    // Pasted back into its own folder: nothing is lost.
    action(*p17, "aEinfuegen")->trigger();
    EXPECT_EQ(read(dir17 + QStringLiteral("Mängel 1.jpg")), QByteArray("one"));
    EXPECT_EQ(read(dir17 + QStringLiteral("b.pdf")), QByteArray("two"));
    // Pasting files onto themselves adds nothing: the folder still holds three files.
    EXPECT_EQ(everything(dir17).size(), 3);

    // A file list from a file manager pastes the same way.
    QTemporaryDir outside;
    write(QDir(outside.path()).filePath(QStringLiteral("scan.png")), "png");
    auto *fromDesktop = new QMimeData;
    // A raw uri-list with the CRLF line end that file managers write, as opposed to the list
    // produced by setUrls.
    fromDesktop->setData(QStringLiteral("text/uri-list"),
                         QUrl::fromLocalFile(QDir(outside.path()).filePath(QStringLiteral("scan.png"))).toEncoded() + "\r\n");
    QApplication::clipboard()->setMimeData(fromDesktop);
    action(*p18, "aEinfuegen")->trigger();
    EXPECT_TRUE(p18->fileNames().contains(QStringLiteral("scan.png")));
}

TEST_F(DokumentPageTest, CancellingALongPasteLeavesNoHalfFileAndKeepsTheOldOne)
{
    QTemporaryDir src;
    const QString big = QDir(src.path()).filePath(QStringLiteral("gross.bin"));
    // 8 << 20 is 8 MiB, large enough for the copy to still be running when the click arrives.
    write(big, QByteArray(8 << 20, 'x'));
    // A file with the same name is already in the folder; cancelling must leave it intact.
    write(expectedFolder(17) + QStringLiteral("gross.bin"), "old");
    auto p = page(17);
    // The user clicks "Abbrechen" with the mouse as soon as the progress shows: the click goes
    // through the window system's queue as a real one does, so a copy loop that holds back user
    // input would only read it after the whole file was copied.
    QTimer::singleShot(0, p.get(), [&p] {
        auto *progress = p->findChild<QProgressDialog *>(QStringLiteral("KopierFortschritt"));
        ASSERT_NE(progress, nullptr);
        progress->show();
        auto *cancel = progress->findChild<QPushButton *>();
        ASSERT_NE(cancel, nullptr);
        testing_fd::QueueRealClick(cancel);
    });
    // Cancelled: no file counts as copied.
    EXPECT_EQ(p->copyIn({big}), 0);
    EXPECT_EQ(everything(expectedFolder(17)), QStringList{QStringLiteral("gross.bin")});
    EXPECT_EQ(read(expectedFolder(17) + QStringLiteral("gross.bin")), QByteArray("old"));
    EXPECT_EQ(p->fileNames(), QStringList{QStringLiteral("gross.bin")});
}

TEST_F(DokumentPageTest, InsertCopiesTheChosenFiles)
{
    QTemporaryDir src;
    const QString a = QDir(src.path()).filePath(QStringLiteral("a.jpg"));
    const QString b = QDir(src.path()).filePath(QStringLiteral("b.jpg"));
    write(a, "a");
    write(b, "b");
    auto p = page(17);
    // The file dialog answers OK with two paths separated by a newline; its title must name defect
    // 17.
    Dialogs::expect(Dialogs::Kind::OpenFile, {Dialogs::Ok, a + QLatin1Char('\n') + b},
                    QStringLiteral("Datei für Fehlernummer 17 kopieren ..."));
    action(*p, "aDokEinfuegen")->trigger();
    EXPECT_EQ(p->fileNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(count(*p), QStringLiteral("Dokumente: 2"));
}

TEST_F(DokumentPageTest, DeleteAsksFirstAndOpenHandsTheFileToTheDesktop)
{
    const QString dir = expectedFolder(17);
    write(dir + QStringLiteral("a.jpg"), "a");
    auto p = page(17);
    // With nothing selected, delete is disabled.
    EXPECT_FALSE(action(*p, "aLoeschen")->isEnabled());
    select(*p, {QStringLiteral("a.jpg")});
    // Answered No: the file stays.
    Dialogs::expectQuestion(Dialogs::No, QStringLiteral("Soll dieses Dokument wirklich gelöscht werden?"));
    action(*p, "aLoeschen")->trigger();
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("a.jpg")));

    OpenedUrls opened;
    // The handler for the "file" scheme catches what QDesktopServices::openUrl gets, so nothing
    // opens on the desktop; it is removed again right after.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "openUrl");
    action(*p, "aDokOeffnen")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Open acts on the a.jpg still selected from the delete attempt.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir + QStringLiteral("a.jpg"))});

    // Gone meanwhile: a message, and the list shows the folder as it is.
    QFile::remove(dir + QStringLiteral("a.jpg"));
    Dialogs::expectMessage(QStringLiteral("Die Datei a.jpg konnte nicht geöffnet werden."));
    action(*p, "aDokOeffnen")->trigger();
    EXPECT_TRUE(p->fileNames().isEmpty());
}

TEST_F(DokumentPageTest, SortOrdersByNameDateAndSize)
{
    const QString dir = expectedFolder(17);
    // Name, size in bytes and age in days: b.txt 30/9, A.txt 10/1, c.txt 20/5.
    const struct { const char *name; int size; int daysAgo; } files[] = {
        {"b.txt", 30, 9}, {"A.txt", 10, 1}, {"c.txt", 20, 5}};
    for (const auto &f : files) {
        write(dir + QString::fromLatin1(f.name), QByteArray(f.size, 'x'));
        QFile h(dir + QString::fromLatin1(f.name));
        ASSERT_TRUE(h.open(QIODevice::ReadWrite));
        h.setFileTime(QDateTime::currentDateTime().addDays(-f.daysAgo), QFileDevice::FileModificationTime);
    }
    auto p = page(17);
    const struct { int order; QStringList names; } orders[] = {
        {0, {"A.txt", "b.txt", "c.txt"}},
        {1, {"A.txt", "c.txt", "b.txt"}},
        {2, {"b.txt", "c.txt", "A.txt"}},
    };
    for (const auto &o : orders) {
        p->setSortView(o.order);
        EXPECT_EQ(p->sortView(), o.order);
        EXPECT_EQ(p->fileNames(), o.names);
    }
    // The menu and the column titles choose the same orders.
    action(*p, "aNachDatum")->trigger();
    EXPECT_EQ(p->sortView(), 1);
    // Style 3 is the details tree, and clicking its first column title sets order 0; the checked
    // menu actions follow both choices.
    p->setDocViewStyle(3);
    emit p->findChild<QTreeView *>(QStringLiteral("ListDocsDetails"))->header()->sectionClicked(0);
    EXPECT_EQ(p->sortView(), 0);
    EXPECT_TRUE(action(*p, "aNachName")->isChecked());
    EXPECT_TRUE(action(*p, "aDetails")->isChecked());
}

TEST_F(DokumentPageTest, ScreenshotsOfTheFourViews)
{
    const QString dir = expectedFolder(17);
    const char *names[] = {"Foto Naht links.jpg", "Foto Naht rechts mit sehr langem Namen.jpg", "Reklamation Kunde.pdf",
                           "Prüfbericht.docx", "Lieferschein 4711.pdf", "Notiz.txt", "Messwerte.xlsx"};
    int n = 1;
    for (const char *name : names)
        write(dir + QString::fromUtf8(name), QByteArray(n++ * 1234, 'x'));
    auto p = page(17);
    p->show();
    QDir().mkpath(QStringLiteral("/tmp/docs-shots"));
    const char *styles[] = {"grosse-symbole", "kleine-symbole", "liste", "details"};
    for (int s = 0; s < 4; ++s) {
        p->setDocViewStyle(s);
        if (s == 3)
            select(*p, {QStringLiteral("Notiz.txt")});
        QApplication::processEvents();
        EXPECT_EQ(p->docViewStyle(), s);
        // Saves one PNG per view style, named after styles[s].
        p->grab().save(QStringLiteral("/tmp/docs-shots/%1.png").arg(QString::fromLatin1(styles[s])));
    }
}

} // namespace

#include "dokumentpage_test.moc"
