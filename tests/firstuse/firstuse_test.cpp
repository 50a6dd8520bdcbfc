// The program as a new user meets it: every module library of the installation loaded into the
// main window, forms opened from the menu, typing with the keyboard, the menu's own commands.

#include "../host/hostfixture.h"

#include "host/app/mainwindow.h"
#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/moduleinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "host/shellware/win95form.h"
#include "platform/dbwidgets/fieldbinder.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The host tests' setting (a fresh database behind the data module, private folders, scripted
// dialogs) with every module library of the installation loaded, and a user who may edit.
class FirstUseTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        User::SetCurrentUser(QStringLiteral("admin"), 255, 1);
        static bool loaded = false;
        if (!loaded) {
            loaded = true;
            const Modinfo::LoadResult r = Modinfo::LoadModules(QStringLiteral(FD_MODULE_DIR), true);
            ASSERT_TRUE(r.failed.isEmpty()) << r.failed.join(QLatin1Char('\n')).toStdString();
        }
    }

    // The menu entry of a form, found by its description wherever the menus put it.
    static QAction *menuEntry(QWidget *w, const QString &description)
    {
        QList<QAction *> todo = static_cast<MainWindow *>(w)->menuBar()->actions();
        while (!todo.isEmpty()) {
            QAction *a = todo.takeFirst();
            QString t = a->text();
            t.remove(QLatin1Char('&'));
            if (t == description && !a->menu())
                return a;
            if (a->menu())
                todo << a->menu()->actions();
        }
        return nullptr;
    }
    // Opens a form from the menu as a user does; the form is the active window afterwards.
    static TWin95Form *openFromMenu(MainWindow &w, const QString &description)
    {
        QAction *a = menuEntry(&w, description);
        EXPECT_NE(a, nullptr) << description.toStdString();
        if (!a)
            return nullptr;
        a->trigger();
        QMdiSubWindow *sw = w.mdiArea()->activeSubWindow();
        return sw ? qobject_cast<TWin95Form *>(sw->widget()) : nullptr;
    }
    static QWidget *editorOf(QWidget *form, const QString &field)
    {
        for (QWidget *w : form->findChildren<QWidget *>())
            if (w->property("field").toString().compare(field, Qt::CaseInsensitive) == 0 && w->isVisibleTo(form))
                return w;
        return nullptr;
    }

};

// "Extras › Nachschlagelisten neu laden" reloads the lists of every open window; a record being
// entered or changed keeps what was typed, and saving afterwards stores it.
TEST_F(FirstUseTest, ReloadingTheLookupListsKeepsWhatIsBeingTyped)
{
    // A sales agent (no branch needed) and rows whose IDs stay clear of the generators.
    exec(QStringLiteral("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (901, 'Albers', 'Jan', 3)"));
    exec(QStringLiteral("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (901, 'Albers', 'Albers GmbH', 3)"));
    exec(QStringLiteral("insert into ARTIKEL (ID, BEZEICHNUNG, AKTIV) values (901, 'Albers Hemd', 1)"));
    struct Case
    {
        const char *description, *field, *table, *column;
    };
    const Case cases[] = {
        {"Personenverwaltung", "NACHNAME", "PERSON", "NACHNAME"},
        {"Firmenverwaltung", "KURZBEZEICHNUNG", "FIRMEN", "KURZBEZEICHNUNG"},
        {"Artikelverwaltung", "BEZEICHNUNG", "ARTIKEL", "BEZEICHNUNG"},
    };
    MainWindow w;
    w.show();
    QAction *reload = w.findAction(QStringLiteral("Extras/Nachschlagelisten neu laden"));
    ASSERT_NE(reload, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        TWin95Form *f = openFromMenu(w, QString::fromUtf8(c.description));
        ASSERT_NE(f, nullptr);
        auto *edit = qobject_cast<QLineEdit *>(editorOf(f, QString::fromLatin1(c.field)));
        ASSERT_NE(edit, nullptr);

        // A change of the shown record.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Bergmann"));
        reload->trigger();
        EXPECT_EQ(edit->text(), QStringLiteral("Bergmann"));
        w.commandAction(fcSave)->trigger();
        EXPECT_EQ(sql(QStringLiteral("select %1 from %2 where ID = 901").arg(QLatin1String(c.column), QLatin1String(c.table))).toString(),
                  QStringLiteral("Bergmann"));

        // A new record being entered.
        w.commandAction(fcNew)->trigger();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("Neumann"));
        reload->trigger();
        EXPECT_EQ(edit->text(), QStringLiteral("Neumann"));
        const QList<db::DataSet *> ds = f->findChildren<db::DataSet *>();
        bool inserting = false;
        for (db::DataSet *d : ds)
            inserting = inserting || d->state() == db::DataSet::Insert;
        EXPECT_TRUE(inserting) << "the new record was given up";
        for (db::DataSet *d : ds)
            if (d->isEditing())
                d->cancel();
        f->close();
    }
}

// Deleting a record that defects name says so before the delete; a record no defect names gets
// the plain question. "No" deletes nothing.
TEST_F(FirstUseTest, DeletingWhatDefectsNameSaysHowManyFirst)
{
    exec(QStringLiteral("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (1, 'Albers', 'Jan', 1)"));
    exec(QStringLiteral("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (1, 'Albers', 'Albers GmbH', 3)"));
    exec(QStringLiteral("insert into ARTIKEL (ID, BEZEICHNUNG, AKTIV) values (1, 'Hemd Lino', 1)"));
    exec(QStringLiteral("insert into FEHLER (ID, FEHLERTYP, MITARBEITER_ID, KUNDEN_ID, ARTIKEL_ID) values (1, 3, 1, 1, 1)"));
    exec(QStringLiteral("insert into FEHLER (ID, FEHLERTYP, MITARBEITER_ID, MAT_LIEFERANT_ID) values (2, 1, 1, 1)"));
    exec(QStringLiteral("insert into FEHLER (ID, FEHLERTYP, MITARBEITER_ID, DD) values (3, 1, 1, current_timestamp)"));
    struct Case
    {
        const char *description, *question, *alive;
    };
    const Case cases[] = {
        {"Personenverwaltung", "\u201EAlbers, Jan\u201C ist in 2 Fehlern eingetragen. Trotzdem löschen?",
         "select count(*) from PERSON where ID = 1 and DD is NULL"},
        {"Firmenverwaltung", "\u201EAlbers\u201C ist in 2 Fehlern eingetragen. Trotzdem löschen?",
         "select count(*) from FIRMEN where ID = 1 and DD is NULL"},
        {"Artikelverwaltung", "\u201EHemd Lino\u201C ist in 1 Fehler eingetragen. Trotzdem löschen?",
         "select count(*) from ARTIKEL where ID = 1 and AKTIV = 1"},
    };
    MainWindow w;
    w.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        TWin95Form *f = openFromMenu(w, QString::fromUtf8(c.description));
        ASSERT_NE(f, nullptr);
        Dialogs::clearHistory();
        Dialogs::expectQuestion(Dialogs::No);
        w.commandAction(fcDelete)->trigger();
        ASSERT_EQ(Dialogs::history().size(), 1);
        EXPECT_EQ(Dialogs::history().first().text, QString::fromUtf8(c.question));
        EXPECT_EQ(sql(QString::fromLatin1(c.alive)).toInt(), 1);
        f->close();
    }
    // Without defects the plain question.
    exec(QStringLiteral("delete from FEHLER"));
    TWin95Form *f = openFromMenu(w, QStringLiteral("Artikelverwaltung"));
    ASSERT_NE(f, nullptr);
    Dialogs::clearHistory();
    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("Datensatz löschen?"));
    w.commandAction(fcDelete)->trigger();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from ARTIKEL where ID = 1 and AKTIV = 1")).toInt(), 0);
}

// Windows that only work for a company or a defect handed over by another window say so when
// opened on their own from the "Module" menu, and close again instead of standing empty.
TEST_F(FirstUseTest, WindowsThatNeedAnotherWindowSaySoFromTheMenu)
{
    struct Case
    {
        const char *description, *says;
    };
    const Case cases[] = {
        {"Artikel der gewählten Firma", "Seite \u201EArtikel der Firma\u201C"},
        {"Material der gewählten Firma", "Seite \u201EMaterial der Firma\u201C"},
        {"Fehlernotitz", "Eine Fehlernotiz gehört zu einem Fehler"},
    };
    MainWindow w;
    w.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        Dialogs::clearHistory();
        Dialogs::expectMessage(QString::fromUtf8(c.says));
        QAction *a = menuEntry(&w, QString::fromUtf8(c.description));
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_TRUE(QTest::qWaitFor([] { return Dialogs::pendingExpectations() == 0; }));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QMdiSubWindow *sw : w.mdiArea()->subWindowList())
                if (sw->isVisible())
                    return false;
            return true;
        })) << "the window stayed open";
    }
}

// Messages name a field as the form labels it, never by its column: every field of every record
// form has a caption of its own.
TEST_F(FirstUseTest, EveryFieldOfEveryRecordFormHasTheCaptionUsersSee)
{
    const char *const descriptions[] = {"Personenverwaltung", "Firmenverwaltung", "Artikelverwaltung", "Materialverwaltung",
                                        "Betriebsmappe"};
    MainWindow w;
    w.show();
    for (const char *d : descriptions) {
        SCOPED_TRACE(d);
        TWin95Form *f = openFromMenu(w, QString::fromUtf8(d));
        ASSERT_NE(f, nullptr);
        for (QWidget *e : f->findChildren<QWidget *>()) {
            const QString field = e->property("field").toString();
            if (field.isEmpty() || e->isHidden() || !(qobject_cast<QLineEdit *>(e) || qobject_cast<QComboBox *>(e) || qobject_cast<QPlainTextEdit *>(e)))
                continue;
            // Its own caption, or the label the form shows beside it.
            const QString caption = e->property("caption").toString().isEmpty() ? db::EditorCaption(e) : e->property("caption").toString();
            EXPECT_FALSE(caption.trimmed().isEmpty()) << e->objectName().toStdString() << " (" << field.toStdString() << ") has no caption";
        }
        f->close();
    }
}

} // namespace
