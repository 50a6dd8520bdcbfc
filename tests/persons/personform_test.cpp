// The person register driven as a user drives it: opened through the host registry, typed into,
// saved with the navigator, and checked with plain SQL.

#include "personfixture.h"
#include "support/postalrules.h"

#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {
QComboBox *combo(TWin95Form *f, const char *name) { return f->findChild<QComboBox *>(QString::fromLatin1(name)); }

// setCurrentIndex alone does not emit activated, so the signal is raised by hand to act like a
// user's choice. If the text is missing, the failed ASSERT ends only this helper, not the test.
void choose(QComboBox *c, const QString &text)
{
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Receives the URLs the form hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to the desktop, in the order it arrived.
    QList<QUrl> urls;
public slots:
    // Called by name: setUrlHandler is given the slot name "open".
    void open(const QUrl &u) { urls << u; }
};
} // namespace

// Generator 1 is set to 41, so the first Mitarbeiter saved gets 42, shown as the six-digit 000042.
// Generator 2 is set to 7, so the Kontaktperson gets 000008. The Vertreter draws no number and
// keeps IDENTNR NULL. The two checks at the end require the counters to stand at 42 and 8, so each
// was drawn exactly once.
TEST_F(PersonTest, SavingAssignsPersonNumbersByType)
{
    const int filiale = addFirma(QStringLiteral("Filiale Nord"), 2);
    // The two numbered types have ranges of their own (person/1, person/2), set apart here so
    // that a number drawn from the wrong range shows.
    exec(QStringLiteral("execute procedure SP_SET_NUMMER('GEN_NUMMER_1', 41)"));
    exec(QStringLiteral("execute procedure SP_SET_NUMMER('GEN_NUMMER_2', 7)"));
    // A null number means IDENTNR must stay NULL for that type.
    struct Case { const char *type; const char *number; } cases[] = {
        {"Mitarbeiter", "000042"}, {"Kontaktperson", "000008"}, {"Vertreter", nullptr},
    };
    TWin95Form *f = open();
    for (const Case &c : cases) {
        nav(f)->click(TExtNavigator::nbInsert);
        ASSERT_EQ(record(f)->state(), db::DataSet::Insert);
        // The ID is taken while the record is still being inserted. The SQL checks below use it to
        // find the saved row.
        const qint64 id = idOf(record(f));
        // The blanks around the surname are typed on purpose: the saved NACHNAME must be the
        // trimmed "Krause".
        type(edit(f, "edNachname"), QStringLiteral("  Krause "));
        choose(combo(f, "cbTyp"), QString::fromLatin1(c.type));
        // A lower-case partial name has to resolve to "Filiale Nord". The count at the end
        // requires all three persons to carry that branch.
        type(edit(f, "edFirma"), QStringLiteral("filiale n"));
        edit(f, "edFirma")->clearFocus();
        // Leaving the field is simulated by hand, so the company lookup runs as it does when a
        // user tabs away.
        emit edit(f, "edFirma")->editingFinished();
        nav(f)->click(TExtNavigator::nbPost);
        ASSERT_EQ(record(f)->state(), db::DataSet::Browse) << c.type;
        EXPECT_EQ(sql(QStringLiteral("select NACHNAME from PERSON where ID = %1").arg(id)).toString(), QStringLiteral("Krause"));
        // LAND was never typed; the saved person still has to get 'D'.
        EXPECT_EQ(sql(QStringLiteral("select LAND from PERSON where ID = %1").arg(id)).toString(), QStringLiteral("D"));
        const QVariant nr = sql(QStringLiteral("select IDENTNR from PERSON where ID = %1").arg(id));
        if (c.number) {
            EXPECT_EQ(nr.toString(), QLatin1String(c.number)) << c.type;
        } else {
            EXPECT_TRUE(nr.isNull()) << c.type << " " << nr.toString().toStdString();
        }
        // The list stands on the saved person.
        EXPECT_EQ(idOf(list(f)), id);
    }
    // All three persons, numbered or not, were saved with the branch resolved from the typed text.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PERSON where FIRMEN_ID = %1").arg(filiale)).toInt(), 3);
    // Each range counted its own number only.
    EXPECT_EQ(sql(QStringLiteral("select N from SP_GET_NUMMER_INTERN('GEN_NUMMER_1', 0)")).toLongLong(), 42);
    EXPECT_EQ(sql(QStringLiteral("select N from SP_GET_NUMMER_INTERN('GEN_NUMMER_2', 0)")).toLongLong(), 8);
}

// A Mitarbeiter without a branch is refused: the message comes up, the record stays in Insert, the
// surname is kept, and PERSON stays empty. The same input as a Vertreter (TYP 3) saves without a
// branch and without a number.
TEST_F(PersonTest, BranchPersonsNeedABranchAndKeepTheirInput)
{
    TWin95Form *f = open();
    nav(f)->click(TExtNavigator::nbInsert);
    type(edit(f, "edNachname"), QStringLiteral("Ohnefiliale"));
    choose(combo(f, "cbTyp"), QStringLiteral("Mitarbeiter"));
    // Registered before the click, because the message appears during the save. TearDown fails the
    // test if it is never consumed.
    Dialogs::expectMessage(QStringLiteral("Filiale"));
    nav(f)->click(TExtNavigator::nbPost);
    EXPECT_EQ(record(f)->state(), db::DataSet::Insert);
    EXPECT_EQ(edit(f, "edNachname")->text(), QStringLiteral("Ohnefiliale"));
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PERSON")).toInt(), 0);
    // The number button and label follow the type.
    auto *sbNummer = f->findChild<QToolButton *>(QStringLiteral("sbNummer"));
    // The trailing blanks are part of the caption expected for Mitarbeiter.
    EXPECT_EQ(sbNummer->text(), QStringLiteral("Nummer    "));
    choose(combo(f, "cbTyp"), QStringLiteral("Vertreter"));
    EXPECT_EQ(sbNummer->text(), QStringLiteral("IK-Nummer"));
    auto *sbFirma = f->findChild<QToolButton *>(QStringLiteral("sbFirma"));
    EXPECT_EQ(sbFirma->text(), QStringLiteral("Firma"));
    nav(f)->click(TExtNavigator::nbPost);
    // The second post succeeds because a Vertreter needs no branch.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PERSON where TYP = 3 and IDENTNR is null")).toInt(), 1);
}

// Each case opens the form with other arguments: a type number or type text as element 0, a person
// ID with type text, an unknown text, a negative number, or nothing. A recognised type fixes the
// filter: the filter box is hidden, the type box is disabled, and the list holds only that type's
// single person. Anything else leaves PersTyp at 0 and shows all three.
TEST_F(PersonTest, TypeFilterFromArguments)
{
    const int m = addPerson(QStringLiteral("Maier"), 1);
    const int k = addPerson(QStringLiteral("Kunz"), 2);
    addPerson(QStringLiteral("Arndt"), 3);
    // A current of 0 means the case does not check Person_ID.
    struct Case { QVariantList args; int filterType; const char *filterText; bool fixed; qint64 current; } cases[] = {
        {{QStringLiteral("2")}, 2, "Kontaktperson", true, k},
        {{QStringLiteral("Kontaktperson")}, 2, "Kontaktperson", true, k},
        {{QStringLiteral("1")}, 1, "Mitarbeiter", true, m},
        // Element 1 as text replaces the type text; element 0 the person.
        {{m, QStringLiteral("Mitarbeiter")}, 1, "Mitarbeiter", true, m},
        {{QStringLiteral("Gibtsnicht")}, 0, "< alle Personen >", false, 0},
        {{QStringLiteral("-7")}, 0, "< alle Personen >", false, 0},
        {{}, 0, "< alle Personen >", false, 0},
    };
    for (const Case &c : cases) {
        TWin95Form *f = open(c.args);
        auto *filter = combo(f, "cbTypWahl");
        EXPECT_EQ(f->property("PersTyp").toInt(), c.filterType);
        // A fixed filter hides the filter box and locks the type of the person.
        EXPECT_EQ(filter->isVisibleTo(f), !c.fixed);
        EXPECT_EQ(combo(f, "cbTyp")->isEnabled(), !c.fixed);
        EXPECT_EQ(filter->currentText(), QLatin1String(c.filterText));
        if (c.current) {
            EXPECT_EQ(f->property("Person_ID").toLongLong(), c.current);
        }
        // The lists hold that type only.
        for (int r = 0; c.filterType && r < list(f)->recordCount(); ++r) {
            // Runs only for a filtered form, because the loop condition includes c.filterType.
            EXPECT_EQ(list(f)->rowValue(r, list(f)->fieldIndex(QStringLiteral("TYP"))).toInt(), c.filterType);
        }
        // Each type was seeded with exactly one person: 1 row when filtered, 3 when not.
        EXPECT_EQ(list(f)->recordCount(), c.filterType ? 1 : 3);
        // Each case gets a fresh form from the registry.
        Modinfo::DestroyForm(f);
    }
    // An integer type is only kept in Typ; a negative ID starts a new person of the filtered type.
    TWin95Form *f = open({-1, QStringLiteral("Vertreter")});
    // The negative ID starts a new person, and "Vertreter" gives the new row TYP 3.
    EXPECT_EQ(record(f)->state(), db::DataSet::Insert);
    EXPECT_EQ(record(f)->fieldByName(QStringLiteral("TYP")).value().toInt(), 3);
    // Discards the unsaved insert before the form is destroyed.
    record(f)->cancel();
    Modinfo::DestroyForm(f);
    // An integer as element 1 only sets Typ. The filter stays at 0, and k, a type-2 person, is
    // still shown.
    f = open({k, 1});
    EXPECT_EQ(f->property("Typ").toInt(), 1);
    EXPECT_EQ(f->property("PersTyp").toInt(), 0);
    EXPECT_EQ(f->property("Person_ID").toLongLong(), k);
}

// b is a Kontaktperson, so filtering on that type keeps b current among the two type-2 persons.
// Filtering on Mitarbeiter does not fit b, so the form moves to Albers, the only row. Pending
// input with an empty surname then blocks a filter switch and leaves filter, type and input
// unchanged.
TEST_F(PersonTest, FilterSwitchKeepsThePersonWhenItFits)
{
    addPerson(QStringLiteral("Albers"), 1);
    const int b = addPerson(QStringLiteral("Berger"), 2);
    addPerson(QStringLiteral("Cramer"), 2);
    TWin95Form *f = open({b});
    auto *filter = combo(f, "cbTypWahl");
    choose(filter, QStringLiteral("Kontaktperson"));
    EXPECT_EQ(list(f)->recordCount(), 2);
    EXPECT_EQ(idOf(list(f)), b);
    EXPECT_EQ(idOf(record(f)), b);
    choose(filter, QStringLiteral("Mitarbeiter"));
    EXPECT_EQ(list(f)->recordCount(), 1);
    EXPECT_EQ(record(f)->fieldByName(QStringLiteral("NACHNAME")).asString(), QStringLiteral("Albers"));
    // Pending input that cannot be saved blocks the switch: message, old filter, input kept.
    nav(f)->click(TExtNavigator::nbEdit);
    type(edit(f, "edNachname"), QString());
    type(edit(f, "edOrt"), QStringLiteral("Kiel"));
    // The expectation covers the message raised when the switch tries to save the pending input.
    Dialogs::expectMessage(QStringLiteral("Nachnamen"));
    choose(filter, QStringLiteral("Kontaktperson"));
    EXPECT_EQ(filter->currentText(), QStringLiteral("Mitarbeiter"));
    EXPECT_EQ(f->property("PersTyp").toInt(), 1);
    EXPECT_EQ(record(f)->state(), db::DataSet::Edit);
    EXPECT_EQ(edit(f, "edOrt")->text(), QStringLiteral("Kiel"));
    nav(f)->click(TExtNavigator::nbCancel);
    // After the cancel, Albers is unchanged in the database: the typed Ort was never stored.
    EXPECT_EQ(sql(QStringLiteral("select NACHNAME from PERSON where ORT is null and TYP = 1")).toString(), QStringLiteral("Albers"));
    // Sort by number: the search box then searches numbers.
    choose(filter, QStringLiteral("< alle Personen >"));
    // Only b has a number, so the search for "0000" can only land on b.
    exec(QStringLiteral("update PERSON set IDENTNR = '000009' where ID = %1").arg(b));
    f->findChild<QToolButton *>(QStringLiteral("sbNummer"))->click();
    auto *search = f->findChild<QLineEdit *>(QStringLiteral("SuchEdit"));
    // Without the search box the typing below has no target, so the test stops here.
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, QStringLiteral("0000"));
    EXPECT_EQ(idOf(record(f)), b);
}

// With Anders, Busch and Claasen, deleting Busch moves to the next row, Claasen. Deleting Claasen,
// now last, moves back to Anders. Deleting Anders leaves nothing, so Person_ID becomes 0. Each
// delete only sets DD: all three rows remain, but the list ends empty.
TEST_F(PersonTest, SoftDeleteMovesToTheNeighbour)
{
    const int a = addPerson(QStringLiteral("Anders"), 3);
    const int b = addPerson(QStringLiteral("Busch"), 3);
    const int c = addPerson(QStringLiteral("Claasen"), 3);
    struct Case { int target; int next; } cases[] = {
        {b, c},   // the next row
        {c, a},   // the last row: the previous one
        {a, 0},   // the only one: nothing left
    };
    TWin95Form *f = open();
    for (const Case &k : cases) {
        // Setting Person_ID moves the form to that person; the assert confirms the move.
        f->setProperty("Person_ID", k.target);
        ASSERT_EQ(idOf(record(f)), k.target);
        // Answers the confirmation with Yes; the question is expected to contain "löschen".
        Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("löschen"));
        nav(f)->click(TExtNavigator::nbDelete);
        EXPECT_FALSE(sql(QStringLiteral("select DD from PERSON where ID = %1").arg(k.target)).isNull());
        EXPECT_EQ(f->property("Person_ID").toLongLong(), k.next);
        if (k.next) {
            EXPECT_EQ(idOf(list(f)), k.next);
        }
    }
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PERSON")).toInt(), 3);
    EXPECT_EQ(list(f)->recordCount(), 0);
}

TEST_F(PersonTest, DateOfBirthEntry)
{
    const int p = addPerson(QStringLiteral("Datum"), 3);
    exec(QStringLiteral("update PERSON set GEBOREN_AM = '1970-05-04' where ID = %1").arg(p));
    // Short entries without a year take the current year, read once here.
    const int year = QDate::currentDate().year();
    struct Case { const char *typed; QDate stored; bool message; } cases[] = {
        {"12.3.", QDate(year, 3, 12), false},
        {"0102", QDate(year, 2, 1), false},
        {"24121980", QDate(1980, 12, 24), false},
        {"3.4.1999", QDate(1999, 4, 3), false},
        {"31.02.", QDate(1970, 5, 4), true},   // no date: said, kept for correction, never stored
        {"", QDate(), false},
    };
    TWin95Form *f = open({p});
    QLineEdit *e = edit(f, "edGeboren");
    for (const Case &c : cases) {
        // Every case starts from the same stored date and a freshly read record.
        exec(QStringLiteral("update PERSON set GEBOREN_AM = '1970-05-04' where ID = %1").arg(p));
        nav(f)->click(TExtNavigator::nbRefresh);
        type(e, QString::fromLatin1(c.typed));
        if (c.message)
            Dialogs::expectMessage(QStringLiteral("\u201E31.02.\u201C ist kein gültiges Datum."));
        emit e->editingFinished();
        if (c.message) {
            EXPECT_EQ(e->text(), QString::fromLatin1(c.typed));
            // A second message is expected when the post is attempted with the invalid text.
            Dialogs::expectMessage(QStringLiteral("kein gültiges Datum"));
        }
        nav(f)->click(TExtNavigator::nbPost);
        // Both messages for the invalid case must have appeared by now.
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << c.typed;
        EXPECT_EQ(sql(QStringLiteral("select GEBOREN_AM from PERSON where ID = %1").arg(p)).toDate(), c.stored) << c.typed;
        if (c.message) {
            // The save was refused: the typed text is still there to be corrected.
            EXPECT_EQ(e->text(), QString::fromLatin1(c.typed));
            EXPECT_TRUE(record(f)->isEditing());
            // Drops the refused input so the next case starts in browse state.
            nav(f)->click(TExtNavigator::nbCancel);
        }
    }
    // The Delete key clears the date.
    nav(f)->click(TExtNavigator::nbEdit);
    e->setFocus();
    // With the field in edit state, Delete empties it; the post then stores NULL.
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_TRUE(e->text().isEmpty());
    nav(f)->click(TExtNavigator::nbPost);
    EXPECT_TRUE(sql(QStringLiteral("select GEBOREN_AM from PERSON where ID = %1").arg(p)).isNull());
}

// Each field filters what is typed. edLand makes "at1ö" into "AT": upper case, with the digit and
// the umlaut dropped. edTelefon1 keeps only digits and hyphens, so "+49 (030) 12-3" becomes
// "4903012-3". edKonto drops the letter. edGeboren keeps digits, dots and colons, so "1a.2:b"
// becomes "1.2:".
TEST_F(PersonTest, InputFiltersOfTheFields)
{
    const int p = addPerson(QStringLiteral("Eingabe"), 3);
    struct Case { const char *edit; const char *typed; const char *shown; } cases[] = {
        {"edLand", "at1ö", "AT"},
        {"edTelefon1", "+49 (030) 12-3", "4903012-3"},
        {"edKonto", "12 34x", "12 34"},
        {"edGeboren", "1a.2:b", "1.2:"},
    };
    TWin95Form *f = open({p});
    for (const Case &c : cases) {
        nav(f)->click(TExtNavigator::nbEdit);
        type(edit(f, c.edit), QString::fromUtf8(c.typed));
        EXPECT_EQ(edit(f, c.edit)->text(), QString::fromUtf8(c.shown)) << c.edit << " " << c.typed;
        nav(f)->click(TExtNavigator::nbCancel);
    }
    // The postal code by the common rule: an empty country is free here, 7 characters fit the column.
    const testing_fd::PostalWiring wiring{"edLand", "edPlz", false, 7};
    nav(f)->click(TExtNavigator::nbEdit);
    // The country is retyped before the postal code in every shared case, so the code is filtered
    // against that country. The expected text comes from the common rule applied to this form's
    // wiring.
    for (const testing_fd::PostalCase &c : testing_fd::kPostalCases) {
        testing_fd::retype(edit(f, wiring.landEdit), QString::fromUtf8(c.land));
        testing_fd::retype(edit(f, wiring.plzEdit), QString::fromUtf8(c.typed));
        EXPECT_EQ(edit(f, wiring.plzEdit)->text(), testing_fd::expectedPostalCode(c, wiring)) << c.land << " " << c.typed;
    }
    // The whole postal run happened in one edit, which is discarded here.
    nav(f)->click(TExtNavigator::nbCancel);
    // With "AT" the postal code keeps letters and more than five characters in the database too.
    nav(f)->click(TExtNavigator::nbEdit);
    type(edit(f, "edLand"), QStringLiteral("AT"));
    // Seven characters with letters, the full width of the column set in the wiring.
    type(edit(f, "edPlz"), QStringLiteral("AB12345"));
    nav(f)->click(TExtNavigator::nbPost);
    EXPECT_EQ(sql(QStringLiteral("select PLZ from PERSON where ID = %1").arg(p)).toString(), QStringLiteral("AB12345"));
    EXPECT_EQ(sql(QStringLiteral("select LAND from PERSON where ID = %1").arg(p)).toString(), QStringLiteral("AT"));
}

// Choosing "Herr" must store GESCHLECHT 1 and "Frau" must store 0; the salutation text itself is
// stored as well.
TEST_F(PersonTest, SalutationSetsTheSex)
{
    const int p = addPerson(QStringLiteral("Anrede"), 3);
    TWin95Form *f = open({p});
    for (const auto &[text, sex] : {std::pair{"Herr", 1}, std::pair{"Frau", 0}}) {
        nav(f)->click(TExtNavigator::nbEdit);
        choose(combo(f, "cbAnrede"), QString::fromLatin1(text));
        nav(f)->click(TExtNavigator::nbPost);
        EXPECT_EQ(sql(QStringLiteral("select GESCHLECHT from PERSON where ID = %1").arg(p)).toInt(), sex);
        EXPECT_EQ(sql(QStringLiteral("select ANREDE from PERSON where ID = %1").arg(p)).toString(), QString::fromLatin1(text));
    }
}

// A second connection changes STRASSE and moves DM forward by one second while this form holds Ort
// in edit. The post must then be refused with a message: the input stays in the widget and in the
// record, and the database keeps only the other change. After a cancel reloads the row, the same
// input saves, and both values are stored.
TEST_F(PersonTest, SecondSaveOfTheSamePersonIsAConflict)
{
    const int p = addPerson(QStringLiteral("Zweimal"), 3);
    TWin95Form *f = open({p});
    nav(f)->click(TExtNavigator::nbEdit);
    type(edit(f, "edOrt"), QStringLiteral("Hamburg"));
    // Another user saves the same person meanwhile.
    auto other = m_db->attachAgain();
    {
        db::Transaction tr(other.get(), db::Transaction::writeParams());
        tr.start();
        db::Query q(other.get(), &tr);
        // DM is moved explicitly, so the stored stamp differs from the one the form read.
        q.setSql(QStringLiteral("update PERSON set STRASSE = 'Hafenstr. 1', DM = dateadd(1 second to DM) where ID = %1").arg(p));
        q.exec();
        tr.commit();
    }
    Dialogs::expectMessage(QStringLiteral("anderen Benutzer"));
    nav(f)->click(TExtNavigator::nbPost);
    // The typed value stays on screen and in the record; the other user's change is kept.
    EXPECT_EQ(record(f)->state(), db::DataSet::Edit);
    EXPECT_EQ(edit(f, "edOrt")->text(), QStringLiteral("Hamburg"));
    EXPECT_EQ(record(f)->fieldByName(QStringLiteral("ORT")).asString(), QStringLiteral("Hamburg"));
    EXPECT_TRUE(sql(QStringLiteral("select ORT from PERSON where ID = %1").arg(p)).isNull());
    EXPECT_EQ(sql(QStringLiteral("select STRASSE from PERSON where ID = %1").arg(p)).toString(), QStringLiteral("Hafenstr. 1"));
    // After reloading the user saves again and both changes are there.
    nav(f)->click(TExtNavigator::nbCancel);
    // The cancel rereads the row, so the other connection's street is now on screen.
    EXPECT_EQ(edit(f, "edStrasse")->text(), QStringLiteral("Hafenstr. 1"));
    nav(f)->click(TExtNavigator::nbEdit);
    type(edit(f, "edOrt"), QStringLiteral("Hamburg"));
    nav(f)->click(TExtNavigator::nbPost);
    EXPECT_EQ(sql(QStringLiteral("select ORT from PERSON where ID = %1").arg(p)).toString(), QStringLiteral("Hamburg"));
    EXPECT_EQ(sql(QStringLiteral("select STRASSE from PERSON where ID = %1").arg(p)).toString(), QStringLiteral("Hafenstr. 1"));
}

// The person, of type 4, is linked to a company of type 3, whose button is captioned "Kunde". Once
// the company is soft-deleted, a refresh shows an empty name and the plain caption "Firma".
TEST_F(PersonTest, CompanyFieldPickerAndDeletedCompanies)
{
    const int kt = addFirma(QStringLiteral("AOK Berlin"), 1);
    const int kunde = addFirma(QStringLiteral("Modehaus Berg"), 3);
    const int gone = addFirma(QStringLiteral("Pleite GmbH"), 3);
    const int p = addPerson(QStringLiteral("Kontakt"), 4, QString(), gone);
    TWin95Form *f = open({p});
    EXPECT_EQ(edit(f, "edFirma")->text(), QStringLiteral("Pleite GmbH"));
    EXPECT_EQ(f->findChild<QToolButton *>(QStringLiteral("sbFirma"))->text(), QStringLiteral("Kunde"));
    // Another user deletes the company; the form shows no name and does not fail.
    exec(QStringLiteral("update FIRMEN set DD = current_timestamp where ID = %1").arg(gone));
    nav(f)->click(TExtNavigator::nbRefresh);
    EXPECT_TRUE(edit(f, "edFirma")->text().isEmpty());
    EXPECT_EQ(f->findChild<QToolButton *>(QStringLiteral("sbFirma"))->text(), QStringLiteral("Firma"));
    // The picker: a company deleted after the list was read is refused.
    exec(QStringLiteral("update FIRMEN set DD = current_timestamp where ID = %1").arg(kunde));
    // The picker's input dialog is answered with Ok and "Modehaus"; its title is expected to
    // contain "Auswahl".
    Dialogs::expect(Dialogs::Kind::Input, {Dialogs::Ok, QStringLiteral("Modehaus")}, QStringLiteral("Auswahl"));
    Dialogs::expectMessage(QStringLiteral("gelöscht"));
    f->findChild<QToolButton *>(QStringLiteral("sbFirmaWaehlen"))->click();
    // The refused choice writes nothing: FIRMEN_ID is still the deleted company.
    EXPECT_EQ(sql(QStringLiteral("select FIRMEN_ID from PERSON where ID = %1").arg(p)).toInt(), gone);
    // A living company is written into the person.
    Dialogs::expect(Dialogs::Kind::Input, {Dialogs::Ok, QStringLiteral("AOK")}, QStringLiteral("Auswahl"));
    f->findChild<QToolButton *>(QStringLiteral("sbFirmaWaehlen"))->click();
    nav(f)->click(TExtNavigator::nbPost);
    // The post stores the company of type 1 chosen in the picker.
    EXPECT_EQ(sql(QStringLiteral("select FIRMEN_ID from PERSON where ID = %1").arg(p)).toInt(), kt);
    // Its button opens the cost-bearer form by class name; it is not installed here.
    Dialogs::expectMessage(QStringLiteral("TFrmKostenTr"));
    f->findChild<QToolButton *>(QStringLiteral("sbFirma"))->click();
    // A typed name that matches nothing clears the field.
    nav(f)->click(TExtNavigator::nbEdit);
    type(edit(f, "edFirma"), QStringLiteral("Niemand"));
    emit edit(f, "edFirma")->editingFinished();
    nav(f)->click(TExtNavigator::nbPost);
    // An unmatched name clears the link, so the saved FIRMEN_ID is NULL.
    EXPECT_TRUE(sql(QStringLiteral("select FIRMEN_ID from PERSON where ID = %1").arg(p)).isNull());
}

// The assignment action is visible to the SetUp user. It refuses with a message until a company is
// registered as the central branch (ZENTRALE 1 in FILIALE). It then links the persons of types 1
// and -1 that have no company to that company, and leaves the type-2 person alone.
TEST_F(PersonTest, BranchAssignmentAndItsMessages)
{
    const int own = addFirma(QStringLiteral("Eigene Firma"), 0);
    const int m1 = addPerson(QStringLiteral("Ohne"), 1);
    const int m2 = addPerson(QStringLiteral("Archiv"), -1);
    const int k = addPerson(QStringLiteral("Kontaktperson"), 2);
    TWin95Form *f = open();
    auto *action = f->findChild<QAction *>(QStringLiteral("nbFiliale"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isVisible());
    Dialogs::expectMessage(QStringLiteral("Bitte erst Firma als Mandant festlegen!"));
    action->trigger();
    EXPECT_TRUE(sql(QStringLiteral("select FIRMEN_ID from PERSON where ID = %1").arg(m1)).isNull());
    exec(QStringLiteral("insert into FILIALE (FIRMEN_ID, ZENTRALE) values (%1, 1)").arg(own));
    // Every DM is set to the same old stamp, so the count below shows which rows the action
    // rewrote.
    exec(QStringLiteral("update PERSON set DM = '2000-01-01 00:00:00'"));
    Dialogs::expectMessage(QStringLiteral("Offenen Mitarbeiter der Firma des Mandanten zugeordnet."));
    action->trigger();
    EXPECT_EQ(sql(QStringLiteral("select FIRMEN_ID from PERSON where ID = %1").arg(m1)).toInt(), own);
    EXPECT_EQ(sql(QStringLiteral("select FIRMEN_ID from PERSON where ID = %1").arg(m2)).toInt(), own);
    EXPECT_TRUE(sql(QStringLiteral("select FIRMEN_ID from PERSON where ID = %1").arg(k)).isNull());
    // The assigned persons carry a new DM (an open edit of one of them then meets the conflict check).
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PERSON where DM > '2000-01-01 00:00:00'")).toInt(), 2);
    Modinfo::DestroyForm(f);
    // Not offered to ordinary users, who only read the register.
    User::SetCurrentUser(QStringLiteral("benutzer"), 1, 2);
    f = open();
    EXPECT_FALSE(f->findChild<QAction *>(QStringLiteral("nbFiliale"))->isVisible());
    // enabledBits holds one bit per navigator button; the insert bit must be clear.
    EXPECT_FALSE(nav(f)->enabledBits() & (1 << TExtNavigator::nbInsert));
    EXPECT_FALSE(f->findChild<QToolButton *>(QStringLiteral("sbFirmaWaehlen"))->isEnabled());
}

// The read-only user sees the value in an enabled but read-only field, with a note in the window
// title. Real key presses change neither the text nor the record state nor the database, and
// closing needs no question.
TEST_F(PersonTest, AReadOnlyUserTypingIntoTheRegisterChangesNothing)
{
    const int p = addPerson(QStringLiteral("Adler"), 3, QStringLiteral("Anna"));
    User::SetCurrentUser(QStringLiteral("benutzer"), 1, 2);
    TWin95Form *f = open({p});
    // Shown so that focus and key events reach the field.
    f->show();
    QLineEdit *vorname = edit(f, "edVorname");
    // The value is shown, readable, and the window says why it cannot be changed.
    EXPECT_EQ(vorname->text(), QStringLiteral("Anna"));
    EXPECT_TRUE(vorname->isEnabled());
    EXPECT_TRUE(vorname->isReadOnly());
    EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("(nur Lesezugriff)"))) << f->windowTitle().toStdString();
    // Real key presses: no message, no edit state, nothing stored.
    vorname->setFocus();
    QTest::keyClicks(vorname, QStringLiteral("Berta"));
    QTest::keyClick(vorname, Qt::Key_Delete);
    EXPECT_EQ(vorname->text(), QStringLiteral("Anna"));
    EXPECT_EQ(record(f)->state(), db::DataSet::Browse);
    EXPECT_EQ(sql(QStringLiteral("select VORNAME from PERSON where ID = %1").arg(p)).toString(), QStringLiteral("Anna"));
    // Closing asks nothing: there is nothing to save.
    EXPECT_TRUE(f->CloseQuery());
}

// The stored address contains a "?cc=" part. The URL handed to the desktop must keep all of it in
// the path and have an empty query.
TEST_F(PersonTest, MailButtonHandsTheAddressToTheDesktop)
{
    const int p = addPerson(QStringLiteral("Post"), 3);
    exec(QStringLiteral("update PERSON set EMAIL = 'anna.post@example.de?cc=x@y.de' where ID = %1").arg(p));
    UrlCatcher catcher;
    // The mailto handler is redirected to the catcher for the click only, and removed right after,
    // before the catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    TWin95Form *f = open({p});
    f->findChild<QToolButton *>(QStringLiteral("sbEmail"))->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(catcher.urls.first().path(), QStringLiteral("anna.post@example.de?cc=x@y.de"));
    EXPECT_TRUE(catcher.urls.first().query().isEmpty()) << "the address cannot add mail headers";
}

// The admin's extra button runs a sweep. Row 101 gets trimmed, capitalised names, a salutation
// from its GESCHLECHT, LAND 'D', a default nationality, its deleted company removed, its phone
// numbers normalised and a DC. Row 102 only gets GESCHLECHT made to match "Herr" and keeps
// everything else. The soft-deleted row 103 and the blank-surname row 104 are removed, so two rows
// remain.
TEST_F(PersonTest, MaintenanceSweepRepairsAndRemoves)
{
    const int live = addFirma(QStringLiteral("Lebt"), 3);
    const int dead = addFirma(QStringLiteral("Weg"), 3);
    exec(QStringLiteral("update FIRMEN set DD = current_timestamp where ID = %1").arg(dead));
    exec(QStringLiteral("insert into PERSON (ID, NACHNAME, VORNAME, TYP, GESCHLECHT, TELEFON1, MOBIL, FIRMEN_ID, DC, DM) values "
                        "(101, ' müller', 'hans ', 4, 1, '+49 (030) 123-45', '0171/555 66', %1, null, null)").arg(dead));
    exec(QStringLiteral("insert into PERSON (ID, NACHNAME, ANREDE, TYP, GESCHLECHT, LAND, NATIONALITAET, FIRMEN_ID, DC, DM) values "
                        "(102, 'Schulz', 'Herr', 4, 0, 'AT', 'italienisch', %1, '2020-01-02 03:04:05', '2021-01-01 00:00:00')").arg(live));
    exec(QStringLiteral("insert into PERSON (ID, NACHNAME, TYP, DD) values (103, 'Gelöscht', 4, current_timestamp)"));
    exec(QStringLiteral("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (104, '   ', 'Niemand', 4)"));
    User::SetCurrentUser(QStringLiteral("admin"), 255, 1);
    TWin95Form *f = open();
    QToolButton *extra = nav(f)->button(TExtNavigator::nbExtra);
    ASSERT_TRUE(extra->isVisibleTo(f));
    nav(f)->click(TExtNavigator::nbExtra);
    auto row = [this](const QString &col) { return sql(QStringLiteral("select %1 from PERSON where ID = 101").arg(col)); };
    EXPECT_EQ(row(QStringLiteral("NACHNAME")).toString(), QStringLiteral("Müller"));
    EXPECT_EQ(row(QStringLiteral("VORNAME")).toString(), QStringLiteral("Hans"));
    EXPECT_EQ(row(QStringLiteral("ANREDE")).toString(), QStringLiteral("Herr"));
    EXPECT_EQ(row(QStringLiteral("GESCHLECHT")).toInt(), 1);
    EXPECT_EQ(row(QStringLiteral("LAND")).toString(), QStringLiteral("D"));
    EXPECT_EQ(row(QStringLiteral("NATIONALITAET")).toString(), QStringLiteral("deutsch"));
    EXPECT_TRUE(row(QStringLiteral("FIRMEN_ID")).isNull());
    // "+49 (030) 123-45" becomes "+49-03012345": blanks, brackets and the inner hyphen drop out,
    // and a hyphen follows the country code. On the same pattern, "0171/555 66" becomes
    // "0171-55566".
    EXPECT_EQ(row(QStringLiteral("TELEFON1")).toString(), QStringLiteral("+49-03012345"));
    EXPECT_EQ(row(QStringLiteral("MOBIL")).toString(), QStringLiteral("0171-55566"));
    EXPECT_FALSE(row(QStringLiteral("DC")).isNull());
    // A row that needed no repair but its salutation's sex keeps its company and its data.
    EXPECT_EQ(sql(QStringLiteral("select GESCHLECHT from PERSON where ID = 102")).toInt(), 1);
    EXPECT_EQ(sql(QStringLiteral("select FIRMEN_ID from PERSON where ID = 102")).toInt(), live);
    EXPECT_EQ(sql(QStringLiteral("select LAND from PERSON where ID = 102")).toString(), QStringLiteral("AT"));
    EXPECT_EQ(sql(QStringLiteral("select DC from PERSON where ID = 102")).toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    // Deleted rows and rows without surname are gone.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PERSON where ID in (103, 104)")).toInt(), 0);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PERSON")).toInt(), 2);
    // Afterwards the lists show the non-deleted persons again.
    EXPECT_EQ(list(f)->recordCount(), 2);
    // The sweep must leave the form unlocked, with the list reread.
    EXPECT_FALSE(f->GetLocked());
    // Nothing for other users.
    Modinfo::DestroyForm(f);
    // Back to the SetUp user, for whom the extra button is hidden.
    User::SetCurrentUser(QStringLiteral("chefin"), 128, 3);
    f = open();
    EXPECT_FALSE(nav(f)->button(TExtNavigator::nbExtra)->isVisibleTo(f));
}

// Stamps show as day.month.year and hours:minutes on a 24-hour clock: 00:05 keeps its leading
// zero, and 13:51 and 23:59 are not converted.
TEST_F(PersonTest, TimeStampsShowInGermanTwentyFourHourNotation)
{
    struct Case { int id; const char *dc, *dm; const char *shownDc, *shownDm; } cases[] = {
        {201, "2024-03-05 13:51:00", "2024-12-31 00:05:00", "05.03.2024 13:51", "31.12.2024 00:05"},
        {202, "2023-07-01 09:07:00", "2023-07-01 23:59:00", "01.07.2023 09:07", "01.07.2023 23:59"},
    };
    for (const Case &c : cases)
        exec(QStringLiteral("insert into PERSON (ID, NACHNAME, TYP, DC, DM) values (%1, 'Zeit%1', 4, '%2', '%3')")
                 .arg(c.id)
                 .arg(QLatin1String(c.dc), QLatin1String(c.dm)));
    for (const Case &c : cases) {
        TWin95Form *f = open({QVariant(c.id)});
        ASSERT_EQ(idOf(record(f)), c.id);
        EXPECT_EQ(edit(f, "edDC")->text(), QLatin1String(c.shownDc)) << c.id;
        EXPECT_EQ(edit(f, "edDM")->text(), QLatin1String(c.shownDm)) << c.id;
        // The stamps are shown, never typed.
        EXPECT_TRUE(edit(f, "edDC")->isReadOnly());
        EXPECT_TRUE(edit(f, "edDM")->isReadOnly());
    }
}

// A non-empty Zusatz1 caption shows its field and labels it with the ini value. An empty Zusatz2
// hides its field.
TEST_F(PersonTest, CharacteristicCaptionsFromTheHostIni)
{
    {
        QFile ini(Cfg::HostIniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The inner block closes the file before the form reads it.
        ini.write("[TPersonForm]\nZusatz1=Kleidergr\xc3\xb6\xc3\x9f" "e\nZusatz2=\n");
    }
    TWin95Form *f = open();
    EXPECT_TRUE(edit(f, "edZusatz1")->isVisibleTo(f));
    EXPECT_FALSE(edit(f, "edZusatz2")->isVisibleTo(f));
    auto *lb = f->findChild<QLabel *>(QStringLiteral("lbZusatz1"));
    EXPECT_EQ(lb->text(), QStringLiteral("Kleidergröße"));
}

// Moving to another person saves the edited one first. This holds for a click into the grid (rows
// 1 and 2 are the second and third person) and for a Person_ID set in code. The text typed into
// Ort is the case's own name, so the stored value shows which way the save came about.
TEST_F(PersonTest, MovingAwayFromAnEditedPersonSavesIt)
{
    const int a = addPerson(QStringLiteral("Adler"), 3);
    const int b = addPerson(QStringLiteral("Bauer"), 3);
    const int c = addPerson(QStringLiteral("Conrad"), 3);
    // The record follows the list: a click into the grid, or another person chosen by ID.
    struct Case { const char *how; int from; int row; int to; } cases[] = {
        {"grid", a, 1, b},
        {"grid", b, 2, c},
        {"id", c, -1, a},
    };
    TWin95Form *f = open();
    f->show();
    auto *grid = f->findChild<QTableView *>(QStringLiteral("Grid"));
    auto *pages = f->findChild<QTabWidget *>(QStringLiteral("PageControl"));
    for (const Case &k : cases) {
        f->setProperty("Person_ID", k.from);
        nav(f)->click(TExtNavigator::nbEdit);
        type(edit(f, "edOrt"), QString::fromLatin1(k.how));
        const QString how = QString::fromLatin1(k.how);
        if (k.row >= 0) {
            const QModelIndex at = grid->model()->index(k.row, 0);
            // The row must lie inside the visible viewport, or the click would land elsewhere.
            ASSERT_TRUE(grid->viewport()->rect().contains(grid->visualRect(at).center())) << k.row;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        } else
            f->setProperty("Person_ID", k.to);
        EXPECT_EQ(record(f)->state(), db::DataSet::Browse);
        EXPECT_EQ(sql(QStringLiteral("select ORT from PERSON where ID = %1").arg(k.from)).toString(), how);
        EXPECT_EQ(f->property("Person_ID").toLongLong(), k.to) << k.how;
        EXPECT_EQ(idOf(list(f)), k.to) << k.how;
        // The list shows the saved value at once, not after "Aktualisieren".
        auto *model = qobject_cast<db::DataSetModel *>(grid->model());
        ASSERT_NE(model, nullptr);
        QString shown;
        // Looks up the row of the person just left and reads its ORT cell from the grid's model.
        for (int r = 0; r < model->rowCount(); ++r)
            if (list(f)->rowValue(r, list(f)->fieldIndex(QStringLiteral("ID"))).toLongLong() == k.from)
                shown = model->index(r, model->columnIndexOf(QStringLiteral("ORT"))).data().toString();
        EXPECT_EQ(shown, how) << k.how;
    }
    // A new person is saved when the page changes and stays in edit state.
    nav(f)->click(TExtNavigator::nbInsert);
    EXPECT_EQ(pages->currentIndex(), 0);
    type(edit(f, "edNachname"), QStringLiteral("Dorn"));
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(2).center());
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(record(f)->state(), db::DataSet::Edit);
    // Exactly one Dorn exists, so the tab change saved the insert once.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PERSON where NACHNAME = 'Dorn'")).toInt(), 1);
    nav(f)->click(TExtNavigator::nbCancel);
}

// Renaming type 2 and broadcasting the change must update the filter and type texts, while the
// filter stays on type 2. Deactivating the type falls back to all persons, and both seeded rows
// show again.
TEST_F(PersonTest, LookupChangeKeepsTheChosenFilter)
{
    addPerson(QStringLiteral("Maier"), 1);
    addPerson(QStringLiteral("Kunz"), 2);
    TWin95Form *f = open({QStringLiteral("Kontaktperson")});
    exec(QStringLiteral("update APP$PERSONENTYP set BEZEICHNUNG = 'Kundin' where ID = 2"));
    Modinfo::BroadcastGlobalChanged(2);
    auto *filter = combo(f, "cbTypWahl");
    EXPECT_EQ(filter->currentText(), QStringLiteral("Kundin"));
    EXPECT_EQ(f->property("PersTyp").toInt(), 2);
    EXPECT_EQ(list(f)->recordCount(), 1);
    EXPECT_EQ(combo(f, "cbTyp")->currentText(), QStringLiteral("Kundin"));
    // A type that is no longer offered falls back to all persons.
    exec(QStringLiteral("update APP$PERSONENTYP set AKTIV = 0 where ID = 2"));
    Modinfo::BroadcastGlobalChanged(2);
    EXPECT_EQ(filter->currentText(), QStringLiteral("< alle Personen >"));
    EXPECT_EQ(list(f)->recordCount(), 2);
}

#include "personform_test.moc"
