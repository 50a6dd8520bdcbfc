// What keeps a user's work safe in the running program: the safety net for event handlers, the
// save question on close, read-only forms, module discovery, page forms that stay in their
// dossier, window geometry and German formats.

#include "hostfixture.h"

#include "host/app/mainwindow.h"
#include "host/core/appoptions.h"
#include "host/shellware/application.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSignalSpy>
#include <csignal>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QApplication>

namespace {

// A line edit whose key handler throws on chosen keys. A throws a read-only DbError with a German
// text, B throws db::Abort, and every other key reaches QLineEdit. presses counts every key event
// that entered the handler, the throwing ones included.
class ThrowingEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        ++presses;
        if (e->key() == Qt::Key_A)
            throw db::DbError(db::DbError::Kind::ReadOnly, QStringLiteral("Die Daten können hier nicht geändert werden (nur Lesezugriff)."));
        if (e->key() == Qt::Key_B)
            throw db::Abort();
        QLineEdit::keyPressEvent(e);
    }
};

// Finds a form's dataset by object name. The result is null when no child of that name exists.
db::DataSet *dataSet(TWin95Form *f, const char *name) { return f->findChild<db::DataSet *>(QString::fromLatin1(name)); }

// Gives the context of the newest protocol line, or an empty string when the protocol has no
// lines. A test uses it to check where the last error was recorded.
QString lastProtocolContext()
{
    const auto &lines = Systools::Protocol::instance().lines();
    return lines.isEmpty() ? QString() : lines.last().context;
}

// Types into a bound edit as a user would.
void typeInto(QLineEdit *e, const QString &text)
{
    // Focus comes first so the key events reach the editor as a user's would. selectAll makes the
    // typed text replace the shown value instead of adding to it.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

class RobustnessTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Runs after HostTest's own set-up, so every test starts as admin. A test that needs a
        // read-only user switches afterwards, before its window is made.
        User::SetCurrentUser(QStringLiteral("admin"), 255, 1); // may edit
    }
    // Opens the test record form through the main window's menu, as the user does.
    TWin95Form *openFromMenu(MainWindow &w)
    {
        // Opens the form by triggering the menu entry, so the result is read back as the active
        // sub-window. It is null when no sub-window is active or its widget is not a TWin95Form.
        w.findAction(QStringLiteral("Module/Testfirmen"))->trigger();
        QMdiSubWindow *sw = w.mdiArea()->activeSubWindow();
        return sw ? qobject_cast<TWin95Form *>(sw->widget()) : nullptr;
    }
};

TEST_F(RobustnessTest, AThrowingHandlerIsReportedAndTheProgramGoesOn)
{
    // The safety net belongs to Shell::Application, so the test can only work when qApp is one.
    ASSERT_NE(qobject_cast<Shell::Application *>(qApp), nullptr);
    TWin95Form form;
    form.setObjectName(QStringLiteral("Testform"));
    auto *edit = new ThrowingEdit(&form);
    edit->setObjectName(QStringLiteral("Vorname"));
    form.show();

    // A key press whose handler throws: the German message, the context in the protocol only.
    Dialogs::expectMessage(QStringLiteral("nur Lesezugriff"));
    // The message must match the expectation registered just before. Zero pending expectations
    // afterwards shows it was shown exactly as expected.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    EXPECT_EQ(Dialogs::history().last().text, QStringLiteral("Die Daten können hier nicht geändert werden (nur Lesezugriff)."));
    // The recorded context joins the form's class, the widget's object name and the event, giving
    // TWin95Form.Vorname.KeyPress here.
    EXPECT_EQ(lastProtocolContext(), QStringLiteral("TWin95Form.Vorname.KeyPress"));

    // The silent abort ends an operation without a word.
    const int before = int(Dialogs::history().size());
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(Dialogs::history().size(), before);

    // A queued slot that throws is caught as well, and the next events are handled as usual.
    Dialogs::expectMessage(QStringLiteral("kaputt"));
    // The lambda runs from the event queue, so its exception comes up inside processEvents rather
    // than on this test's own stack.
    QMetaObject::invokeMethod(edit, []() { throw std::runtime_error("kaputt"); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    EXPECT_EQ(edit->text(), QStringLiteral("xyz"));
    // Five presses are A, B and x, y, z. A and B threw before reaching QLineEdit, so the text
    // holds only "xyz".
    EXPECT_EQ(edit->presses, 5);
}

TEST_F(RobustnessTest, AReadOnlyUserTypingIntoAFieldChangesNothing)
{
    const int a = addFirma(QStringLiteral("Anton"));
    // Switched before the main window is made, so the form opens for a user who may not edit.
    User::SetCurrentUser(QStringLiteral("benutzer"), 1, 2);
    MainWindow w;
    w.show();
    TWin95Form *f = openFromMenu(w);
    ASSERT_NE(f, nullptr);
    auto *name = f->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG"));
    ASSERT_NE(name, nullptr);
    // The value is there to read, the form says why it cannot be changed.
    EXPECT_EQ(name->text(), QStringLiteral("Anton"));
    // The field stays enabled so its value can still be read and selected. Typing is refused
    // without greying the field out.
    EXPECT_TRUE(name->isEnabled());
    EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("(nur Lesezugriff)"))) << f->windowTitle().toStdString();
    typeInto(name, QStringLiteral("Berta"));
    EXPECT_EQ(name->text(), QStringLiteral("Anton"));
    // Browse shows that typing never put the dataset into Edit.
    EXPECT_EQ(dataSet(f, "Firmen")->state(), db::DataSet::Browse);
    // No record command is offered; pressing its key does nothing.
    EXPECT_FALSE(f->CommandEnabled(fcSave));
    EXPECT_FALSE(f->CommandEnabled(fcNew));
    // Even triggering the action itself starts no record.
    w.commandAction(fcNew)->trigger();
    EXPECT_EQ(dataSet(f, "Firmen")->state(), db::DataSet::Browse);
    EXPECT_EQ(sql(QStringLiteral("select KURZBEZEICHNUNG from FIRMEN where ID = %1").arg(a)).toString(), QStringLiteral("Anton"));
}

TEST_F(RobustnessTest, ClosingWithAPendingEditAsksAndDoesWhatTheAnswerSays)
{
    const int a = addFirma(QStringLiteral("Anton"));
    // Each case gives the answer to the save question, whether the window must close, the name
    // expected in the table afterwards, and whether the whole main window is closed instead of the
    // sub-window. Yes stores "Neuer Name", No keeps "Anton", and Cancel keeps the window together
    // with the pending edit.
    struct Case { int answer; bool closed; QString stored; bool viaProgram; } cases[] = {
        {Dialogs::Yes, true, QStringLiteral("Neuer Name"), false},
        {Dialogs::No, true, QStringLiteral("Anton"), false},
        {Dialogs::Cancel, false, QStringLiteral("Anton"), false},
        {Dialogs::Cancel, false, QStringLiteral("Anton"), true},
        {Dialogs::Yes, true, QStringLiteral("Neuer Name"), true},
    };
    for (const Case &c : cases) {
        // Resets the row every round, because the Yes cases stored the new name.
        exec(QStringLiteral("update FIRMEN set KURZBEZEICHNUNG = 'Anton' where ID = %1").arg(a));
        MainWindow w;
        w.show();
        TWin95Form *f = openFromMenu(w);
        ASSERT_NE(f, nullptr);
        auto *name = f->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG"));
        typeInto(name, QStringLiteral("Neuer Name"));
        ASSERT_EQ(dataSet(f, "Firmen")->state(), db::DataSet::Edit);
        Dialogs::expectQuestion(c.answer, QStringLiteral("Änderungen speichern?"));
        // Closing the main window must ask about the form's edit as well. Its return value is
        // compared with whether the case expects the window to close.
        const bool closed = c.viaProgram ? w.close() : w.mdiArea()->activeSubWindow()->close();
        // Lets the queued work of the close run before the sub-windows are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
        EXPECT_EQ(closed, c.closed) << c.answer;
        EXPECT_EQ(w.mdiArea()->subWindowList().isEmpty(), c.closed) << c.answer;
        EXPECT_EQ(sql(QStringLiteral("select KURZBEZEICHNUNG from FIRMEN where ID = %1").arg(a)).toString(), c.stored) << c.answer;
        if (!c.closed) {
            // Nothing typed is lost: the edit goes on.
            EXPECT_EQ(name->text(), QStringLiteral("Neuer Name"));
            EXPECT_EQ(dataSet(f, "Firmen")->state(), db::DataSet::Edit);
            // Destroying the form that stayed open asks again. Answering No there keeps the row at
            // "Anton" for the next round.
            Dialogs::expectQuestion(Dialogs::No, QStringLiteral("Änderungen speichern?"));
            Modinfo::DestroyAllForms();
        }
        // Drops any expectation left unused, so the next round cannot consume it.
        Dialogs::clearExpectations();
    }
    // Without a pending edit nothing is asked.
    MainWindow w;
    w.show();
    ASSERT_NE(openFromMenu(w), nullptr);
    EXPECT_TRUE(w.mdiArea()->activeSubWindow()->close());
}

TEST_F(RobustnessTest, TheRecordCommandsWorkWithTheirKeys)
{
    const int a = addFirma(QStringLiteral("Anton"));
    MainWindow w;
    w.show();
    w.activateWindow();
    TWin95Form *f = openFromMenu(w);
    ASSERT_NE(f, nullptr);
    db::DataSet *rec = dataSet(f, "Firmen");
    // The keys are shown in the menu.
    EXPECT_EQ(w.commandAction(fcSave)->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(w.commandAction(fcNew)->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(w.commandAction(fcDelete)->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(w.commandAction(fcRefresh)->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(w.commandAction(fcSearch)->shortcut(), QKeySequence(QKeySequence::Find));
    auto *name = f->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG"));
    typeInto(name, QStringLiteral("Anna"));
    // Saving ends the edit: the dataset is back in Browse and the table holds "Anna".
    w.commandAction(fcSave)->trigger();
    EXPECT_EQ(rec->state(), db::DataSet::Browse);
    EXPECT_EQ(sql(QStringLiteral("select KURZBEZEICHNUNG from FIRMEN where ID = %1").arg(a)).toString(), QStringLiteral("Anna"));
    // F5 shows another user's change.
    exec(QStringLiteral("update FIRMEN set KURZBEZEICHNUNG = 'Anja' where ID = %1").arg(a));
    w.commandAction(fcRefresh)->trigger();
    EXPECT_EQ(name->text(), QStringLiteral("Anja"));
    // Search puts the focus into the search box.
    w.commandAction(fcSearch)->trigger();
    EXPECT_EQ(f->focusWidget(), f->findChild<QLineEdit *>(QStringLiteral("SuchEdit")));
    // New starts a record; delete asks first.
    w.commandAction(fcNew)->trigger();
    EXPECT_EQ(rec->state(), db::DataSet::Insert);
    // Drops the new record, so the delete that follows acts on Anton's row.
    rec->cancel();
    Dialogs::expectQuestion(Dialogs::No, QStringLiteral("löschen"));
    w.commandAction(fcDelete)->trigger();
    EXPECT_TRUE(sql(QStringLiteral("select DD from FIRMEN where ID = %1").arg(a)).isNull());
}

TEST_F(RobustnessTest, APageFormOpenedFromTheMenuIsItsOwnWindowAndNeverLandsInItsHost)
{
    addFirma(QStringLiteral("Anton"));
    MainWindow w;
    w.show();
    // A window that embeds the form as a page, as the dossier does.
    QWidget dossier;
    QWidget *pageArea = new QWidget(&dossier);
    dossier.show();
    // Creates the form with pageArea as its parent, as an embedded page. The checks below hold
    // that the page keeps this parent.
    TWin95Form *page = Modinfo::CreateForm(QStringLiteral("TTestRecordForm"), {}, -1, pageArea, false);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->parentWidget(), pageArea);
    // The menu must create a separate instance and not move the embedded one into the work area.
    // The page keeps its parent, stays hidden, and only one sub-window exists.
    TWin95Form *alone = openFromMenu(w);
    ASSERT_NE(alone, nullptr);
    EXPECT_NE(alone, page);
    EXPECT_EQ(page->parentWidget(), pageArea);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    // Once it runs as a window, the menu activates that window.
    EXPECT_EQ(openFromMenu(w), alone);
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(page->isVisible());
}

TEST_F(RobustnessTest, WindowsComeBackWithTheirSizePositionAndState)
{
    addFirma(QStringLiteral("Anton"));
    // Three main windows follow one another, and each is destroyed before the next restores. The
    // first saves a normal geometry and a form size, the second restores them and ends maximised,
    // and the third must come back maximised.
    QRect formGeometry;
    {
        MainWindow w;
        w.restoreWindowState();
        w.setGeometry(QRect(20, 30, 700, 500));
        TWin95Form *f = openFromMenu(w);
        ASSERT_NE(f, nullptr);
        QMdiSubWindow *sw = w.mdiArea()->activeSubWindow();
        // It opens at a size that shows its content.
        EXPECT_GE(sw->width(), sw->minimumSizeHint().width());
        EXPECT_GE(sw->height(), sw->minimumSizeHint().height());
        // The position is (12, 17) and the size is the minimum hint plus 40 by 30. That stays
        // above the minimum and differs from the opening size, so a hint of 300x200 gives a saved
        // 340x230.
        formGeometry = QRect(QPoint(12, 17), sw->minimumSizeHint() + QSize(40, 30));
        sw->setGeometry(formGeometry);
        // Closing saves the state. It must succeed, since no edit is pending.
        ASSERT_TRUE(w.close());
    }
    {
        MainWindow w;
        w.restoreWindowState();
        EXPECT_EQ(w.geometry(), QRect(20, 30, 700, 500));
        EXPECT_FALSE(w.isMaximized());
        openFromMenu(w);
        EXPECT_EQ(w.mdiArea()->activeSubWindow()->geometry(), formGeometry);
        w.showMaximized();
        ASSERT_TRUE(w.close());
    }
    {
        MainWindow w;
        w.restoreWindowState();
        EXPECT_TRUE(w.isMaximized());
        // A saved size below the window's minimum is not taken.
        openFromMenu(w);
        QMdiSubWindow *sw = w.mdiArea()->activeSubWindow();
        // 10 by 10 is below any minimum. Closing saves it, yet the reopened window must again be
        // at least its minimum size hint.
        sw->resize(10, 10);
        ASSERT_TRUE(sw->close());
        openFromMenu(w);
        sw = w.mdiArea()->activeSubWindow();
        EXPECT_GE(sw->width(), sw->minimumSizeHint().width());
        EXPECT_GE(sw->height(), sw->minimumSizeHint().height());
    }
}

TEST_F(RobustnessTest, ToolBarsMoveWithTheActiveWindowWithoutShowingInTheForm)
{
    addFirma(QStringLiteral("Anton"));
    MainWindow w;
    w.show();
    TWin95Form *first = openFromMenu(w);
    ASSERT_NE(first, nullptr);
    QToolBar *tools = w.formTools();
    ASSERT_NE(tools, nullptr);
    // While the form is active, its toolbar is reparented into the main window and shown there.
    EXPECT_EQ(tools->parentWidget(), &w);
    EXPECT_TRUE(tools->isVisibleTo(&w));
    const QSize before = first->size();
    // Another window becomes active: the first form's tools go back hidden, its content stays put.
    QWidget other;
    // A plain widget as a second sub-window, which has no tools. Making it active gives the
    // toolbar back to the form, hidden, and the form's size must not change.
    QMdiSubWindow *sw2 = w.mdiArea()->addSubWindow(&other);
    sw2->show();
    w.mdiArea()->setActiveSubWindow(sw2);
    EXPECT_EQ(w.formTools(), nullptr);
    EXPECT_EQ(tools->parentWidget(), first);
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(first->size(), before);
    // Detaching other first makes the sub-window drop it, so deleting sw2 does not destroy the
    // widget that lives on the stack.
    w.mdiArea()->removeSubWindow(&other);
    delete sw2;
    // Back on the form, its tools are in the main window again.
    w.mdiArea()->setActiveSubWindow(w.mdiArea()->subWindowList().first());
    EXPECT_EQ(w.formTools(), tools);
    // The hint's long part goes into the status line.
    first->setStatusHint(QStringLiteral("kurz|3 Firmen ausgewählt"));
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("3 Firmen ausgewählt"));
}

TEST_F(RobustnessTest, FormatsAreGermanWhateverTheMachineSays)
{
    // The test program runs under an English locale (see its main).
    EXPECT_EQ(QLocale::system().language(), QLocale::English);
    // A default QLocale is the application's default, which must be German although the system is
    // English. That means 24-hour times with two-digit hours, dates as dd.MM.yy (4 March 2026
    // gives 04.03.26), and a dot before thousands with a comma before decimals, so 1234.5 gives
    // "1.234,50".
    const QLocale l;
    EXPECT_EQ(l.toString(QTime(12, 51), QLocale::ShortFormat), QStringLiteral("12:51"));
    EXPECT_EQ(l.toString(QTime(0, 51), QLocale::ShortFormat), QStringLiteral("00:51"));
    EXPECT_EQ(l.toString(QDate(2026, 3, 4), QLocale::ShortFormat), QStringLiteral("04.03.26"));
    EXPECT_EQ(l.toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    // Qt's own editors follow: a time edit shows the 24-hour clock without AM/PM.
    QDateTimeEdit edit(QDateTime(QDate(2026, 3, 4), QTime(13, 5)));
    // 13:05 must show as such, not as 1:05 PM.
    EXPECT_TRUE(edit.text().contains(QStringLiteral("13:05"))) << edit.text().toStdString();
    EXPECT_FALSE(edit.text().contains(QStringLiteral("PM")));
}

TEST_F(RobustnessTest, ModulesAreFoundBesideTheProgramWhateverTheDataFolder)
{
    const QString program = QStringLiteral(FD_TEST_PROGRAM);
    QTemporaryDir home;
    // Another data folder: the installation's modules are listed all the same.
    {
        QProcess p;
        // The home is a fresh empty folder, and the modules are still listed. The lookup goes by
        // the executable's location, not by the data folder.
        p.start(program, {QStringLiteral("--home"), home.path(), QStringLiteral("--list-modules")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("TPersonForm"))) << out.toStdString();
    }
    // A program without modules beside it says where it looked and fails.
    QTemporaryDir bare;
    // A copy of only the executable in an empty folder has no Module folder beside it. The error
    // must name <bare>/Module and say that there are no modules.
    const QString copy = QDir(bare.path()).filePath(QStringLiteral("fehlerdoku"));
    ASSERT_TRUE(QFile::copy(program, copy));
    {
        QProcess p;
        p.start(copy, {QStringLiteral("--home"), home.path(), QStringLiteral("--list-modules")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_NE(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QDir(bare.path()).filePath(QStringLiteral("Module")))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("keine Module"))) << err.toStdString();
    }
    // moduleDir gives an empty string for a folder that has no modules beside it.
    EXPECT_EQ(host::moduleDir(bare.path()), QString());
    // --help lists the options, --screenshots among them.
    {
        QProcess p;
        p.start(program, {QStringLiteral("--help")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        for (const char *opt : {"--home", "--tenant", "--benutzer", "--screenshots", "--list-modules", "--version"})
            EXPECT_TRUE(out.contains(QLatin1String(opt))) << opt;
    }
}

TEST_F(RobustnessTest, ACharacterOutsideTheDatabasesAlphabetIsNamedAndTheInputStays)
{
    const int a = addFirma(QStringLiteral("Anton"));
    MainWindow w;
    w.show();
    TWin95Form *f = openFromMenu(w);
    ASSERT_NE(f, nullptr);
    auto *name = f->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG"));
    typeInto(name, QStringLiteral("Preis "));
    // The euro sign is sent as the text of a key event with no key code, so it lands in the edit
    // as typed input.
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QStringLiteral("\u20AC"), Qt::NoModifier);
    // The message names the character and the field's caption, Kurzbezeichnung, in German
    // quotation marks, not the column name.
    Dialogs::expectMessage(QStringLiteral("Das Zeichen \u201E\u20AC\u201C im Feld \u201EKurzbezeichnung\u201C kann nicht gespeichert werden"));
    w.commandAction(fcSave)->trigger();
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    EXPECT_EQ(name->text(), QStringLiteral("Preis \u20AC"));
    // The failed save leaves the typed text, the dataset in Edit and the row unchanged.
    EXPECT_EQ(dataSet(f, "Firmen")->state(), db::DataSet::Edit);
    EXPECT_EQ(sql(QStringLiteral("select KURZBEZEICHNUNG from FIRMEN where ID = %1").arg(a)).toString(), QStringLiteral("Anton"));
    // Ends the edit, so the window's teardown meets no pending change.
    dataSet(f, "Firmen")->cancel();
}

TEST_F(RobustnessTest, TheCloseKeysCloseTheActiveWindowAfterTheQuestion)
{
    addFirma(QStringLiteral("Anton"));
    MainWindow w;
    w.show();
    w.activateWindow();
    // Makes the main window the application's active window, so its close shortcuts are delivered.
    QApplication::setActiveWindow(&w);
    // Each key sequence gets a fresh form with a pending edit. The question is answered No, and no
    // sub-window may be left afterwards.
    for (const QKeySequence &keys : {QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(QStringLiteral("Ctrl+F4"))}) {
        TWin95Form *f = openFromMenu(w);
        ASSERT_NE(f, nullptr);
        auto *name = f->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG"));
        typeInto(name, QStringLiteral("Neu"));
        Dialogs::expectQuestion(Dialogs::No, QStringLiteral("Änderungen speichern?"));
        QTest::keySequence(name, keys);
        QCoreApplication::processEvents();
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << keys.toString().toStdString();
        EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty()) << keys.toString().toStdString();
        Dialogs::clearExpectations();
    }
}

TEST_F(RobustnessTest, ATerminationSignalClosesTheWindowsInOrder)
{
    auto *app = qobject_cast<Shell::Application *>(qApp);
    ASSERT_NE(app, nullptr);
    // Installs the handling that turns the SIGTERM raised below into terminationRequested with the
    // signal number, instead of ending the test process.
    app->catchTerminationSignals();
    const int a = addFirma(QStringLiteral("Anton"));
    MainWindow w;
    w.show();
    // The test itself connects the signal to closing the window. The close then asks about the
    // pending edit.
    QObject::connect(app, &Shell::Application::terminationRequested, &w, [&w](int) { w.close(); });
    TWin95Form *f = openFromMenu(w);
    ASSERT_NE(f, nullptr);
    typeInto(f->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG")), QStringLiteral("Gerettet"));
    // The session ends: the pending edit is asked about and saved, then the window goes.
    QSignalSpy asked(app, &Shell::Application::terminationRequested);
    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("Änderungen speichern?"));
    ::raise(SIGTERM);
    // Waiting runs the event loop, so the signal is delivered and the close with its question runs
    // before the checks.
    ASSERT_TRUE(asked.wait(10000));
    EXPECT_EQ(asked.first().first().toInt(), SIGTERM);
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(sql(QStringLiteral("select KURZBEZEICHNUNG from FIRMEN where ID = %1").arg(a)).toString(), QStringLiteral("Gerettet"));
}

TEST_F(RobustnessTest, AWindowOpenedWhileTheActiveOneIsMaximizedOpensMaximizedInFront)
{
    addFirma(QStringLiteral("Anton"));
    // Each window opened through its menu entry while the other one is maximised.
    const char *orders[][2] = {{"Extras/Protokoll anzeigen", "Module/Testfirmen"},
                               {"Module/Testfirmen", "Extras/Protokoll anzeigen"}};
    for (const auto &order : orders) {
        MainWindow w;
        w.resize(1000, 700);
        w.show();
        w.findAction(QString::fromLatin1(order[0]))->trigger();
        QMdiSubWindow *first = w.mdiArea()->activeSubWindow();
        ASSERT_NE(first, nullptr) << order[0];
        first->showMaximized();
        w.findAction(QString::fromLatin1(order[1]))->trigger();
        QApplication::processEvents();
        QMdiSubWindow *second = w.mdiArea()->activeSubWindow();
        ASSERT_NE(second, nullptr) << order[1];
        ASSERT_NE(second, first) << order[1];
        EXPECT_TRUE(second->isMaximized()) << order[1];
        // It covers the work area in front of the other one: nothing of that one shows.
        EXPECT_TRUE(second->geometry().contains(w.mdiArea()->viewport()->rect())) << order[1];
        // StackingOrder lists from the bottom to the top, so the last entry is the window in
        // front.
        EXPECT_EQ(w.mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), second) << order[1];
        // The first window may be hidden. Otherwise it must lie wholly behind the second.
        EXPECT_TRUE(!first->isVisible() || second->geometry().contains(first->geometry())) << order[1];
        ASSERT_TRUE(w.close());
    }
}

TEST_F(RobustnessTest, TheToolBarRowStaysWhicheverWindowIsActive)
{
    addFirma(QStringLiteral("Anton"));
    MainWindow w;
    w.resize(1000, 700);
    w.show();
    // Pending events are processed first, so layout changes from moving the toolbar are applied
    // before the geometry is read.
    auto workArea = [&w]() {
        QApplication::processEvents();
        return w.mdiArea()->geometry();
    };
    // The work area before any form opens. It must stay the same whether a form with tools, a
    // window without tools, or no window is active.
    const QRect empty = workArea();
    TWin95Form *f = openFromMenu(w);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(w.formTools(), nullptr);
    QMdiSubWindow *form = w.mdiArea()->activeSubWindow();
    EXPECT_EQ(workArea(), empty);
    const QRect at = form->geometry();
    // A window without tools becomes active, and the form again: the work area and the form's
    // window stay where they are.
    w.findAction(QStringLiteral("Extras/Protokoll anzeigen"))->trigger();
    EXPECT_EQ(w.formTools(), nullptr);
    EXPECT_EQ(workArea(), empty);
    EXPECT_EQ(form->geometry(), at);
    w.mdiArea()->setActiveSubWindow(form);
    EXPECT_NE(w.formTools(), nullptr);
    EXPECT_EQ(workArea(), empty);
    EXPECT_EQ(form->geometry(), at);
}

TEST_F(RobustnessTest, AfterAModalDialogTheFocusIsBackInTheWindowItCameFrom)
{
    addFirma(QStringLiteral("Anton"));
    MainWindow w;
    w.resize(1000, 700);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TWin95Form *f = openFromMenu(w);
    ASSERT_NE(f, nullptr);
    auto *edit = f->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG"));
    ASSERT_NE(edit, nullptr);
    // Dialogs opened through their menu entries and closed with Escape, as the user does.
    for (const char *entry : {"Module/Testdialog", "Datei/Systemeinstellungen\u2026"}) {
        edit->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        bool closed = false;
        // A zero timer fires inside the dialog's own modal event loop, which starts during
        // trigger. That is how Escape reaches the dialog, and closed proves a modal widget was
        // there.
        QTimer::singleShot(0, &w, [&closed]() {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                closed = true;
            }
        });
        QAction *a = w.findAction(QString::fromUtf8(entry));
        ASSERT_NE(a, nullptr) << entry;
        a->trigger();
        // trigger returns only after the dialog has closed, so closed is already set here.
        EXPECT_TRUE(closed) << entry;
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &w) << entry;
        // On failure the message names the class and object name of the widget that holds the
        // focus instead, or "none".
        EXPECT_EQ(QApplication::focusWidget(), edit)
            << entry << ": " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
            << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string());
    }
}
