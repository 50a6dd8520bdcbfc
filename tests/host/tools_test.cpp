// Host tools: the dialog service, message boxes, argument lists, properties, the protocol,
// settings and the form lock.

#include "hostfixture.h"

#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/systools.h"
#include "host/shellware/win95form.h"
#include "platform/db/dberror.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <stdexcept>

using DialogsTest = HostTest;

// Each case scripts one dialog with a reply and checks the number MsgBox returns. A message
// answered Ok gives 1. With extra arguments 3, 3 a question gives 6, 7 and 2 for Yes, No and
// Cancel, while with 4, 3 Cancel gives 7. A zero pending count after each call shows that the call
// used its scripted dialog.
TEST_F(DialogsTest, MsgBoxAnswersWithTheCodesOfItsArguments)
{
    struct Case
    {
        QVariantList args;
        Dialogs::Kind kind;
        int reply;
        int expected;
    } cases[] = {
        {{QStringLiteral("Hinweis")}, Dialogs::Kind::Message, Dialogs::Ok, 1},
        {{QStringLiteral("Vorlage speichern ?"), 3, 3}, Dialogs::Kind::Question, Dialogs::Yes, 6},
        {{QStringLiteral("Vorlage speichern ?"), 3, 3}, Dialogs::Kind::Question, Dialogs::No, 7},
        {{QStringLiteral("Vorlage speichern ?"), 3, 3}, Dialogs::Kind::Question, Dialogs::Cancel, 2},
        {{QStringLiteral("Löschen ?"), 4, 3}, Dialogs::Kind::Question, Dialogs::Cancel, 7},
    };
    for (const Case &c : cases) {
        Dialogs::expect(c.kind, Dialogs::Reply{c.reply, QString()}, c.args.first().toString());
        EXPECT_EQ(Systools::MsgBox(c.args), c.expected) << c.args.first().toString().toStdString() << " " << c.reply;
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    }
}

TEST_F(DialogsTest, AnUnexpectedDialogIsReportedAndAnsweredWithCancel)
{
    QStringList unexpected;
    // With scripting on, an unexpected dialog goes to the callback instead of showing. None of the
    // three calls below matches the scripted message, so each one is reported and gets its
    // negative answer: No, no value, or an empty path.
    Dialogs::setScripted(true, [&](const QString &w) { unexpected << w; });
    Dialogs::expectMessage(QStringLiteral("etwas anderes"));
    EXPECT_EQ(Dialogs::question(nullptr, QStringLiteral("Wirklich löschen?")), Dialogs::No);
    EXPECT_EQ(Dialogs::input(nullptr, QStringLiteral("Name")), std::nullopt);
    EXPECT_EQ(Dialogs::openFile(nullptr, QStringLiteral("Datei")), QString());
    // The failing handler is restored before the asserts. An early return from ASSERT_EQ would
    // otherwise leave behind a lambda that captures the local list by reference.
    Dialogs::setScripted(true, [](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    ASSERT_EQ(unexpected.size(), 3);
    EXPECT_TRUE(unexpected.at(0).contains(QStringLiteral("Wirklich löschen?")));
}

TEST_F(DialogsTest, InputAndFileDialogsReturnTheScriptedValues)
{
    // One reply per dialog kind; each call returns the reply text as its result.
    Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QStringLiteral("Müller")});
    Dialogs::expect(Dialogs::Kind::SaveFile, Dialogs::Reply{Dialogs::Ok, QStringLiteral("/tmp/x.csv")});
    Dialogs::expect(Dialogs::Kind::Choice, Dialogs::Reply{Dialogs::Ok, QStringLiteral("B")});
    EXPECT_EQ(Dialogs::input(nullptr, QStringLiteral("Name")).value_or(QString()), QStringLiteral("Müller"));
    EXPECT_EQ(Dialogs::saveFile(nullptr, QStringLiteral("Export")), QStringLiteral("/tmp/x.csv"));
    EXPECT_EQ(Dialogs::choose(nullptr, QStringLiteral("Mandant"), {QStringLiteral("A"), QStringLiteral("B")}).value_or(QString()),
              QStringLiteral("B"));
}

TEST_F(DialogsTest, FileDialogsStartInTheGivenFolderElseInTheOneLastUsedForTheSamePurposeElseAtHome)
{
    QWidget owner;
    const QString home = QDir::homePath();
    const QString ablage = QDir(m_home.path()).filePath(QStringLiteral("ablage"));
    ASSERT_TRUE(QDir().mkpath(ablage));
    // A folder that is never created, used to show that a missing start folder falls back to home.
    const QString gone = QDir(m_home.path()).filePath(QStringLiteral("gibt-es-nicht"));
    // What the caller gives, the answer, and where the dialog starts; in this order.
    struct Case { Dialogs::Kind kind; const char *title; QString given; QString answer; QString start; } cases[] = {
        {Dialogs::Kind::OpenFile, "Logo laden", QString(), ablage + QStringLiteral("/logo.png"), home},
        {Dialogs::Kind::OpenFile, "Logo laden", QString(), QString(), ablage},
        {Dialogs::Kind::SaveFile, "Export", QStringLiteral("Personen.csv"), QString(), home + QStringLiteral("/Personen.csv")},
        {Dialogs::Kind::SaveFile, "Export", gone + QStringLiteral("/x.csv"), ablage + QStringLiteral("/y.csv"), home + QStringLiteral("/x.csv")},
        {Dialogs::Kind::SaveFile, "Export", QStringLiteral("Personen.csv"), QString(), ablage + QStringLiteral("/Personen.csv")},
        {Dialogs::Kind::SaveFile, "Export", home + QStringLiteral("/z.csv"), QString(), home + QStringLiteral("/z.csv")},
        {Dialogs::Kind::Directory, "Ordner wählen", gone, ablage, home},
        {Dialogs::Kind::Directory, "Ordner wählen", QString(), QString(), ablage},
    };
    // The cases build on each other, so their order matters. The first open starts at home and
    // answers with a file in ablage, and the next open with nothing given starts in ablage. A bare
    // file name is joined to home, or to the last folder used for the same kind and title. A path
    // in the missing folder keeps its file name but moves to home, and an existing folder is used
    // as given.
    for (const Case &c : cases) {
        Dialogs::expect(c.kind, c.answer.isEmpty() ? Dialogs::Reply{Dialogs::Cancel, QString()} : Dialogs::Reply{Dialogs::Ok, c.answer});
        const QString title = QString::fromUtf8(c.title);
        if (c.kind == Dialogs::Kind::OpenFile)
            Dialogs::openFile(&owner, title, c.given);
        else if (c.kind == Dialogs::Kind::SaveFile)
            Dialogs::saveFile(&owner, title, c.given);
        else
            Dialogs::directory(&owner, title, c.given);
        // The last history entry holds the folder where the dialog started, so a cancelled dialog
        // is checked too.
        EXPECT_EQ(Dialogs::history().last().value, c.start) << c.title << " " << c.given.toStdString();
    }
}

TEST_F(DialogsTest, FileDialogsShowGermanDatesAndSizesAndWholeColumnTitles)
{
    // This machine's locale is English (see the test program's main); the dialog is Qt's own.
    ASSERT_EQ(QLocale::system().language(), QLocale::English);
    const QString folder = QDir(m_home.path()).filePath(QStringLiteral("ablage"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Unterordner")));
    QFile file(QDir(folder).filePath(QStringLiteral("bericht.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1210 bytes, which the German size column shows as 1,2 kB with a decimal comma.
    file.write(QByteArray(1210, 'x'));
    ASSERT_TRUE(file.flush());
    // The modification time is set explicitly so the date column has a known text.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2025, 12, 13), QTime(10, 5)), QFileDevice::FileModificationTime));
    file.close();
    // Opened as any part of the program opens one.
    QFileDialog dialog(nullptr, QStringLiteral("Datei öffnen"), folder);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    // treeView is the detail view inside Qt's widget-based file dialog; if it is not found, the
    // dialog is not that one and the test stops.
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    QAbstractItemModel *model = tree->model();
    // Searches column 0 of the root's rows by name and returns -1 when the name is absent.
    auto rowOf = [&](const QString &name) {
        for (int r = 0; r < model->rowCount(tree->rootIndex()); ++r)
            if (model->index(r, 0, tree->rootIndex()).data().toString() == name)
                return r;
        return -1;
    };
    // The file system model fills itself in the background, so the test waits until both entries
    // appear.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return rowOf(QStringLiteral("bericht.txt")) >= 0 && rowOf(QStringLiteral("Unterordner")) >= 0; }));
    const int row = rowOf(QStringLiteral("bericht.txt"));
    EXPECT_EQ(model->index(row, 1, tree->rootIndex()).data().toString(), QStringLiteral("1,2 kB"));
    EXPECT_EQ(model->index(row, 3, tree->rootIndex()).data().toString(), QStringLiteral("13.12.2025 10:05"));
    // A folder shows an empty size.
    EXPECT_EQ(model->index(rowOf(QStringLiteral("Unterordner")), 1, tree->rootIndex()).data().toString(), QString());
    // Every column title shows whole.
    QHeaderView *header = tree->header();
    QStringList titles;
    for (int c = 0; c < header->count(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        titles << title;
        // A section at least as wide as its size hint shows its title uncut.
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << title.toStdString();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Name"), QStringLiteral("Größe"), QStringLiteral("Typ"), QStringLiteral("Änderungsdatum")}));
}

using SystoolsTest = HostTest;

TEST_F(SystoolsTest, GetVarStringReadsIntegersAndTextsWithinTheLastIndex)
{
    const QVariantList args{42, QStringLiteral("Kunde"), -1};
    struct Case { int last; int index; const char *expected; } cases[] = {
        {2, 0, "42"}, {2, 1, "Kunde"}, {2, 2, "-1"}, {2, 3, ""}, {1, 2, ""}, {-1, 0, ""}, {2, -1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Systools::GetVarString(args, c.last, c.index), QString::fromUtf8(c.expected)) << c.last << "/" << c.index;
}

TEST_F(SystoolsTest, TextHelpers)
{
    // CRLF, LF and CR each become one space, so CRLF does not give two.
    EXPECT_EQ(Systools::DelReturns(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a b c d"));
    struct Case { const char *in; const char *expanded; const char *deleted; } cases[] = {
        {"/daten", "/daten/", "/daten"}, {"/daten/", "/daten/", "/daten"}, {"/daten//", "/daten//", "/daten"}, {"", "", ""}, {"/", "/", "/"},
    };
    // ExpandDirSlash adds a slash only when none ends the path, and leaves "/daten//" as it is.
    // DeleteDirSlash strips every trailing slash but leaves a lone "/" and empty input unchanged.
    for (const Case &c : cases) {
        EXPECT_EQ(Systools::ExpandDirSlash(QString::fromUtf8(c.in)), QString::fromUtf8(c.expanded)) << c.in;
        EXPECT_EQ(Systools::DeleteDirSlash(QString::fromUtf8(c.in)), QString::fromUtf8(c.deleted)) << c.in;
    }
}

TEST_F(SystoolsTest, PublishedPropertiesByName)
{
    QLabel label;
    label.setObjectName(QStringLiteral("Anzeige"));
    label.setText(QStringLiteral("Größe"));
    EXPECT_TRUE(Systools::SetCompOrdProp(&label, QStringLiteral("indent"), 7));
    EXPECT_EQ(Systools::GetCompOrdProp(&label, QStringLiteral("indent")), 7);
    EXPECT_EQ(Systools::GetCompStrProp(&label, QStringLiteral("text")), QStringLiteral("Größe"));
    // Ordinal access covers bool properties as 0 or 1, both for reading and for writing.
    EXPECT_EQ(Systools::GetCompOrdProp(&label, QStringLiteral("wordWrap")), 0);
    EXPECT_TRUE(Systools::SetCompOrdProp(&label, QStringLiteral("wordWrap"), 1));
    EXPECT_TRUE(label.wordWrap());
    // Unknown names and missing objects answer neutrally.
    EXPECT_EQ(Systools::GetCompOrdProp(&label, QStringLiteral("Firmen_ID")), 0);
    EXPECT_FALSE(Systools::SetCompOrdProp(&label, QStringLiteral("Firmen_ID"), 3));
    EXPECT_EQ(Systools::GetCompStrProp(nullptr, QStringLiteral("text")), QString());
    // The class name is matched along the inheritance chain, so a QLabel passes as a QWidget.
    EXPECT_TRUE(Systools::IsObject(&label, "QWidget"));
    EXPECT_FALSE(Systools::IsObject(&label, "QLineEdit"));
    EXPECT_EQ(Systools::CheckAndFindComponent(&label, QStringLiteral("fehlt")), nullptr);
}

// Visits depth first in child order: a, then a's child b, then c. A callback that returns false
// stops the whole walk, so c is never reached after b.
TEST_F(SystoolsTest, IterateComponentVisitsEveryDescendantAndStops)
{
    QObject root;
    auto *a = new QObject(&root);
    a->setObjectName(QStringLiteral("a"));
    auto *b = new QObject(a);
    b->setObjectName(QStringLiteral("b"));
    auto *c = new QObject(&root);
    c->setObjectName(QStringLiteral("c"));
    QStringList seen;
    Systools::IterateComponent(&root, [&](QObject *o) { seen << o->objectName(); return true; });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    seen.clear();
    Systools::IterateComponent(&root, [&](QObject *o) { seen << o->objectName(); return o->objectName() != QLatin1String("b"); });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(SystoolsTest, HandleExceptionWritesTheProtocolAndShowsAMessageUnlessQuiet)
{
    // Covers a plain error that is shown, the same error kept quiet, and a database error that is
    // shown.
    struct Case { bool quiet; bool dbError; } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case &c : cases) {
        // The in-memory lines are cleared before each case, so exactly one line is expected per
        // case.
        Systools::Protocol::instance().clear();
        if (!c.quiet)
            Dialogs::expectMessage(c.dbError ? QStringLiteral("gesperrt") : QStringLiteral("kaputt"));
        try {
            if (c.dbError)
                throw db::DbError(db::DbError::Kind::UpdateConflict, QStringLiteral("Der Datensatz ist gesperrt."),
                                  QStringLiteral("lock conflict on no wait transaction"));
            throw std::runtime_error("kaputt");
        } catch (...) {
            Systools::HandleException(QStringLiteral("Person.ExportPerson1"), nullptr, c.quiet);
        }
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
        // The context goes into the protocol, never into the message the user reads.
        if (!c.quiet) {
            EXPECT_FALSE(Dialogs::history().last().text.contains(QStringLiteral("ExportPerson1")));
        }
        ASSERT_EQ(Systools::Protocol::instance().lines().size(), 1);
        const Systools::ProtocolLine l = Systools::Protocol::instance().lines().first();
        EXPECT_EQ(l.context, QStringLiteral("Person.ExportPerson1"));
        EXPECT_TRUE(l.text.contains(c.dbError ? QStringLiteral("lock conflict") : QStringLiteral("kaputt")))
            << l.text.toStdString();
    }
    // Clearing touched only the in-memory lines: the file still holds one entry from each of the
    // three cases.
    QFile log(Systools::Protocol::instance().currentFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("Person.ExportPerson1")), 3);
    // Dbg adds a protocol line with the plain text.
    Systools::Dbg(QStringLiteral("Spur"));
    EXPECT_EQ(Systools::Protocol::instance().lines().last().text, QStringLiteral("Spur"));
}

TEST_F(SystoolsTest, FormLockNests)
{
    // Lock counts nested calls: two locks need two unlocks before GetLocked turns false.
    TWin95Form f;
    EXPECT_FALSE(f.GetLocked());
    f.Lock(true);
    f.Lock(true);
    f.Lock(false);
    EXPECT_TRUE(f.GetLocked());
    f.Lock(false);
    EXPECT_FALSE(f.GetLocked());
    f.Lock(false); // an extra unlock does not go below zero
    f.Lock(true);
    EXPECT_TRUE(f.GetLocked());
}

using CfgTest = HostTest;


TEST_F(CfgTest, ValuesAreKeptPerFormClassAndGlobally)
{
    TWin95Form a;
    QLabel child(&a);
    QLabel loose;
    // Values are kept by the form's class: the child label finds TWin95Form's value. The loose
    // label has no form and keeps its own value apart from it.
    Cfg::SetCompValue(&a, QStringLiteral("ExportDir"), QStringLiteral("/a"));
    Cfg::SetCompValue(&loose, QStringLiteral("ExportDir"), QStringLiteral("/lose"));
    Cfg::SetGlobalValue(QStringLiteral("ExportDir"), QStringLiteral("/global"));
    // A child component shares its form's values.
    EXPECT_EQ(Cfg::GetCompValue(&child, QStringLiteral("ExportDir")).toString(), QStringLiteral("/a"));
    EXPECT_EQ(Cfg::GetCompValue(&loose, QStringLiteral("ExportDir")).toString(), QStringLiteral("/lose"));
    EXPECT_EQ(Cfg::GetGlobalValue(QStringLiteral("ExportDir")).toString(), QStringLiteral("/global"));
    // A key that was never set returns the default argument.
    EXPECT_EQ(Cfg::GetCompValue(&a, QStringLiteral("Fehlt"), 5).toInt(), 5);
    // Sync writes the values out before the ini file is read directly.
    Cfg::Sync();
    QSettings file(QDir(Cfg::ConfigDir()).filePath(QStringLiteral("Formulare.ini")), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("TWin95Form/ExportDir")).toString(), QStringLiteral("/a"));
}

TEST_F(CfgTest, HostIniLiesInTheInstallationDirectory)
{
    // The ini lies in the fixture's m_home directory.
    EXPECT_EQ(Cfg::HostIniPath(), QDir(m_home.path()).filePath(QStringLiteral("fehlerdoku.INI")));
    EXPECT_EQ(Cfg::HostIniValue(QStringLiteral("TPersonForm"), QStringLiteral("Zusatz1")), QString());
    QFile f(Cfg::HostIniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TPersonForm]\nZusatz1=Kostenstelle\nZusatz2=\n");
    f.close();
    // The file is written after the first read and the next read sees it, so the first read did
    // not keep a stale empty result. An empty value and an unknown section both give an empty
    // string.
    EXPECT_EQ(Cfg::HostIniValue(QStringLiteral("TPersonForm"), QStringLiteral("Zusatz1")), QStringLiteral("Kostenstelle"));
    EXPECT_EQ(Cfg::HostIniValue(QStringLiteral("TPersonForm"), QStringLiteral("Zusatz2")), QString());
    EXPECT_EQ(Cfg::HostIniValue(QStringLiteral("TFirmaForm"), QStringLiteral("Zusatz1")), QString());
}

TEST_F(CfgTest, WindowOptionsRestoreSizeAndPosition)
{
    struct Case { int options; QSize size; QPoint pos; } cases[] = {
        {woLoadSize | woLoadPosition, QSize(420, 310), QPoint(33, 44)},
        {woLoadSize, QSize(420, 310), QPoint(0, 0)},
        {0, QSize(100, 100), QPoint(0, 0)},
    };
    for (const Case &c : cases) {
        {
            TWin95Form f;
            f.Options = woLoadSize | woLoadPosition;
            f.setGeometry(QRect(QPoint(33, 44), QSize(420, 310)));
            f.saveWindowOptions();
        }
        TWin95Form g;
        g.Options = c.options;
        g.setGeometry(QRect(QPoint(0, 0), QSize(100, 100)));
        g.restoreWindowOptions();
        EXPECT_EQ(g.size(), c.size) << c.options;
        EXPECT_EQ(g.pos(), c.pos) << c.options;
    }
}
