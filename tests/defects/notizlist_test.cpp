// The notes list "Notiz - Verwaltung" (TNotizVerwaltungForm in Fehler.mdl) as the program runs it:
// created through the registry, driven through its tool bar, filter dialog, context menu and
// cards, and checked against what the database holds.

#include "defectsfixture.h"

#include "host/shellware/checklist.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/win95form.h"
#include "kit/cardlist.h"
#include "platform/db/dataset.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

// Receives the "mailto:" addresses the list hands to the desktop.
class MailCatcher : public QObject
{
    Q_OBJECT
public slots:
    // Qt finds this slot by its name "open" once the test passes the object to
    // QDesktopServices::setUrlHandler, so the slot must keep this name and take one QUrl. Each
    // call appends the URL, so the test can count how many mails the list tried to send.
    void open(const QUrl &url) { urls << url; }

public:
    // Every URL received, in the order it arrived; the mail test expects exactly one after a
    // single trigger.
    QList<QUrl> urls;
};

namespace {

// The registry name is used twice: to look up the manifest and to create the form. Both must match
// the class name the module registers.
const QString kClass = QStringLiteral("TNotizVerwaltungForm");




// The fixture gives every test the same base data: two employees, where only person 501 has a mail
// address, two companies, and four defects, of which defect 4 is marked deleted. Notes are added
// per test through note(), so each test shows exactly the notes it lists.
class NotizListTest : public DefectsTest
{
protected:
    // The base SetUp and loadFehler run before the inserts because the inserts need the tables and
    // module that those calls provide.
    void SetUp() override
    {
        DefectsTest::SetUp();
        loadFehler();
        // Only this person has an EMAIL. The mail test relies on person 502 having none, so that
        // the mail action is disabled for that person's note.
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP, EMAIL) values (501, 'Zeller', 'Udo', 1, 'udo.zeller@example.com')");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (502, 'Adler', 'Eva', 1)");
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (701, 'Garn', 'Garn AG', 4)");
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (702, 'Kunde', 'Kunde KG', 3)");
        // Defects 1 and 2 of supplier 701, 3 of customer 702, 4 deleted.
        exec("insert into FEHLER (ID, FEHLERTYP, DATUM, FIRMEN_ID, ERLEDIGT, BESCHREIBUNG) values (1, 2, '2026-03-01 08:00:00', 701, 0, 'Naht offen')");
        // ERLEDIGT is 20 on this defect, yet the first test still expects its note 12 in the
        // default list. The default view filters on the note's own STATUS, not on whether its
        // defect is closed.
        exec("insert into FEHLER (ID, FEHLERTYP, DATUM, FIRMEN_ID, ERLEDIGT) values (2, 1, '2026-03-02 08:00:00', 701, 20)");
        exec("insert into FEHLER (ID, FEHLERTYP, DATUM, FIRMEN_ID, ERLEDIGT) values (3, 3, '2026-03-03 08:00:00', 702, 0)");
        // A set DD marks defect 4 as deleted. The first test expects notes 14 and 15 of this
        // defect to stay out of the list even with the hidden-notes toggle down.
        exec("insert into FEHLER (ID, FEHLERTYP, DATUM, FIRMEN_ID, ERLEDIGT, DD) values (4, 2, '2026-03-04 08:00:00', 701, 0, current_timestamp)");
    }
    void TearDown() override
    {
        // The forms that open() creates are destroyed here, before the base teardown, so none of
        // them outlives the test that made it.
        Modinfo::DestroyAllForms();
        DefectsTest::TearDown();
    }

    // A note: its defect, created (DC) as 'yyyy-mm-dd hh:mm:ss', status, option bits, person.
    void note(int id, int fehler, const char *dc, int status = 0, int flag = 0, int person = 501)
    {
        // Placeholder %1 appears twice and both are replaced by the id, so note 11 gets the
        // subject "Betreff 11". Every note also gets the same two-line text, creator and follow-up
        // date, which the card and mail tests check. The dc argument goes inside quotes, so it
        // must be a plain timestamp literal.
        m_db->db().executeImmediate(
            QStringLiteral("insert into FENOTIZ (ID, FEHLER_ID, DC, STATUS, FLAG, PERSONALID, BETREFF, TEXT, ANGELEGT_VON, TERMIN) "
                           "values (%1, %2, '%3', %4, %5, %6, 'Betreff %1', 'Zeile eins\nZeile zwei', 'chefin', '2026-03-20 00:00:00')")
                .arg(id)
                .arg(fehler)
                .arg(QString::fromLatin1(dc))
                .arg(status)
                .arg(flag)
                .arg(person));
    }

    TWin95Form *open()
    {
        // The list is created through the registry by class name, the same path the program's
        // menus use, instead of constructing the form type directly.
        TWin95Form *f = Modinfo::CreateForm(kClass, {}, -1, nullptr, true);
        EXPECT_NE(f, nullptr);
        f->resize(800, 500);
        return f;
    }
    // The data set is found by its object name. ids() returns the rows in the data set's own
    // order, so every comparison of ids also checks the sort order.
    static db::DataSet *list(TWin95Form *f) { return f->findChild<db::DataSet *>(QStringLiteral("qryNotiz")); }
    static QList<qint64> ids(TWin95Form *f) { return ListIds(list(f)); }
    // FilterLines is called by name through the meta-object system. If the form has no invokable
    // method with that name, the EXPECT fails and an empty list comes back.
    static QStringList filterLines(TWin95Form *f)
    {
        QStringList lines;
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "FilterLines", Q_RETURN_ARG(QStringList, lines)));
        return lines;
    }
    // Returns the card for the given row as "Name=value" lines; row 0 is the first row of the
    // list.
    static QStringList cardText(TWin95Form *f, int row)
    {
        QStringList lines;
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "CardText", Q_RETURN_ARG(QStringList, lines), Q_ARG(int, row)));
        return lines;
    }
    // Makes the form read its list again with its current filter properties. Every test passes 0
    // as the target.
    static void readData(TWin95Form *f, qint64 target = 0)
    {
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "ReadData", Q_ARG(qint64, target)));
    }
    // Select-all and Backspace clear the whole edit before typing, and Return commits the entry.
    // With an empty text the edit is just cleared, which the date test uses to remove a bound.
    static void typeDate(TWin95Form *f, const char *edit, const QString &text)
    {
        auto *e = child<QLineEdit>(f, edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

// This test checks the registry manifest, the default selection (open notes of undeleted defects,
// newest first), the status hint, the hidden-notes toggle and the contents of one card.
TEST_F(NotizListTest, ManifestNotesOfDeletedDefectsNeverAndHiddenNotesOnlyWithTheToggle)
{
    const Modinfo::ClassEntry *e = Modinfo::FindClass(kClass);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->manifest->Description, QStringLiteral("Notizen - Verwaltung"));
    EXPECT_EQ(e->manifest->LinkedTools, QStringLiteral("ToolsToolbar"));
    EXPECT_EQ(e->manifest->Security, int(fsAll));

    note(11, 1, "2026-03-05 09:00:00");
    note(12, 2, "2026-03-07 09:00:00");
    note(13, 3, "2026-03-06 09:00:00", 1);     // hidden
    note(14, 4, "2026-03-08 09:00:00");        // its defect is deleted
    note(15, 4, "2026-03-09 09:00:00", 1);     // hidden, defect deleted
    TWin95Form *f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Notiz - Verwaltung"));
    // The notes are ordered by DC descending, so 12 comes before 11. Note 13 is left out by its
    // STATUS of 1, and notes 14 and 15 by their deleted defect.
    EXPECT_EQ(ids(f), (QList<qint64>{12, 11})) << "newest first, only open notes of listed defects";
    list(f)->first();
    // After first(), these properties describe the current record: note 12, its defect 2, and that
    // defect's FEHLERTYP 1.
    EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("Notiz_ID")), 12);
    EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("Fehler_ID")), 2);
    EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("FehlerTyp")), 1);
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|2 Notizen angezeigt, erfasst: 07.03.2026 chefin"));
    // FilterStr holds the filter lines joined by a newline. By default that is just the
    // open-status clause and the date order.
    EXPECT_EQ(Systools::GetCompStrProp(f, QStringLiteral("FilterStr")), QStringLiteral(" and N.Status = 0 \n order by N.DC DESC "));

    // With tbErledigt down, the status clause goes away, so note 13 appears, placed by its DC
    // between 12 and 11. Note 15 stays out because its defect is deleted.
    child<QToolButton>(f, "tbErledigt")->click();
    EXPECT_EQ(ids(f), (QList<qint64>{12, 13, 11}));
    auto *tools = f->findChild<QToolBar *>(QStringLiteral("ToolsToolbar"));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->windowTitle(), QStringLiteral("Filtertools (Notiz - Verwaltung)"));

    // The card says what the note and its defect hold.
    child<QToolButton>(f, "tbErledigt")->click();
    // The second click raises the toggle again. Row 1 is then note 11, because row 0 is the newer
    // note 12.
    ASSERT_EQ(ids(f), (QList<qint64>{12, 11}));
    // The card combines note and defect fields. The follow-up date gets a weekday. The two text
    // lines are joined by a space. Flags is empty because FLAG is 0. Typ, Beschreibung and
    // Fehlerdatum come from defect 1.
    EXPECT_EQ(cardText(f, 1), (QStringList{QStringLiteral("Status=0"), QStringLiteral("Nummer=Nr: 1"),
                                           QStringLiteral("Betreff=Betreff: Betreff 11"), QStringLiteral("Termin=Fr, 20.03.2026"),
                                           QStringLiteral("Person=Zeller, Udo"), QStringLiteral("Flags="),
                                           QStringLiteral("Erzeugt=05.03.2026 09:00"), QStringLiteral("Text=Zeile eins Zeile zwei"),
                                           QStringLiteral("Typ=Fertigwaren"), QStringLiteral("Beschreibung=Naht offen"),
                                           QStringLiteral("Fehlerdatum=01.03.2026")}));
}

// Notes cover each single option bit, a note with two bits, and a note with none, so the test can
// show which notes match when more than one bit is chosen.
TEST_F(NotizListTest, OptionsEiligOrMailAnFromTheFilterDialogListNotesWithEitherFlag)
{
    note(11, 1, "2026-03-01 09:00:00", 0, 0x1);   // eilig
    note(12, 1, "2026-03-02 09:00:00", 0, 0x2);   // Produktion Berlin
    note(13, 1, "2026-03-03 09:00:00", 0, 0x4);   // Mail an
    note(14, 1, "2026-03-04 09:00:00", 0, 0x5);   // both
    note(15, 1, "2026-03-05 09:00:00", 0, 0x0);
    TWin95Form *f = open();
    // Without the filter toggle, all five notes are listed, newest first.
    ASSERT_EQ(ids(f), (QList<qint64>{15, 14, 13, 12, 11}));
    bool shown = false;
    // The handler runs when the filter dialog shows modally. It must end the dialog with btnOK, or
    // the click on tbFilterDlg below would never return.
    whenModalShows("TFrmFilter", [&](QWidget *dlg) {
        shown = true;
        EXPECT_EQ(dlg->property("CallerForm").toInt(), 2);
        EXPECT_EQ(child<QCheckBox>(dlg, "cbErledigt")->text(), QStringLiteral("ausgeblendete anzeigen"));
        EXPECT_EQ(child<QComboBox>(dlg, "CBSortierung")->count(), 4);
        EXPECT_EQ(child<QLineEdit>(dlg, "EbisDat")->text(), QStringLiteral("<offen>"));
        EXPECT_EQ(child<QComboBox>(dlg, "CBFTyp")->count(), 4);
        auto *options = child<TCheckList>(dlg, "clOptionen");
        // Exactly the two options named eilig and Mail an are ticked and all the others are
        // cleared. FiFlags then becomes 0x1 | 0x4 = 0x5.
        ASSERT_EQ(options->Count(), 6);
        for (int i = 0; i < options->Count(); ++i)
            options->SetChecked(i, options->item(i)->text() == QStringLiteral("eilig") || options->item(i)->text() == QStringLiteral("Mail an"));
        child<QPushButton>(dlg, "btnOK")->click();
    });
    child<QToolButton>(f, "tbFilterDlg")->click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(f->property("FiFlags").toInt(), 0x5);
    auto *filter = child<QToolButton>(f, "tbFilter");
    // Confirming the dialog with options chosen both enables and presses tbFilter.
    EXPECT_TRUE(filter->isEnabled());
    EXPECT_TRUE(filter->isChecked());
    // The clause keeps any note that shares at least one bit with 5: note 11 (0x1), note 13 (0x4)
    // and note 14 (0x5). Note 12 (0x2) and note 15 (0) drop out.
    EXPECT_TRUE(filterLines(f).contains(QStringLiteral(" and ( F_BIN_AND( N.FLAG, 5) > 0) ")));
    EXPECT_EQ(ids(f), (QList<qint64>{14, 13, 11}));
    // Releasing tbFilter removes the option clause while FiFlags keeps its value; the next test's
    // "criteria without the filter toggle" case shows the same.
    filter->click();
    EXPECT_EQ(ids(f), (QList<qint64>{15, 14, 13, 12, 11}));
}

// The notes sit one minute or less on either side of the chosen day's bounds, so an off-by-one on
// either end would change the ids.
TEST_F(NotizListTest, AnEndDateAloneCoversTheWholeDayOfTheNotes)
{
    note(11, 1, "2026-03-14 23:59:00");
    note(12, 1, "2026-03-15 00:00:00");
    note(13, 1, "2026-03-15 23:59:58");
    note(14, 1, "2026-03-16 00:00:00");
    TWin95Form *f = open();
    f->activateWindow();
    // An end date alone becomes "<= day 23:59:59". Note 13 at 23:59:58 is included, note 14 at
    // 00:00 of the next day is not, and note 11 from the day before is included.
    typeDate(f, "edBis", QStringLiteral("15.03.2026"));
    EXPECT_EQ(ids(f), (QList<qint64>{13, 12, 11}));
    // With both bounds set, the clause becomes a between on the whole day, so note 11 from the
    // previous day drops out.
    typeDate(f, "edVon", QStringLiteral("15.03.2026"));
    EXPECT_EQ(ids(f), (QList<qint64>{13, 12}));
    // Clearing the end edit shows "<offen>" and leaves only the lower bound, so note 14 comes
    // back.
    typeDate(f, "edBis", QString());
    EXPECT_EQ(child<QLineEdit>(f, "edBis")->text(), QStringLiteral("<offen>"));
    EXPECT_EQ(ids(f), (QList<qint64>{14, 13, 12}));
}

TEST_F(NotizListTest, FilterTextLinesForEveryRuleAndEveryOrderAndTheListReadsWithThem)
{
    note(11, 1, "2026-03-01 09:00:00", 0, 1);
    TWin95Form *f = open();
    auto *erledigt = child<QToolButton>(f, "tbErledigt");
    auto *filter = child<QToolButton>(f, "tbFilter");
    const QString open0 = QStringLiteral(" and N.Status = 0 ");
    const QString byDate = QStringLiteral(" order by N.DC DESC ");
    struct Case
    {
        const char *name;
        std::function<void()> set;
        QStringList lines;
    };
    // Resets every property the filter lines depend on, so each case starts from the default state
    // rather than from the previous case. An employee id of -1 gives no employee clause, as the
    // default case shows.
    auto reset = [&] {
        erledigt->setChecked(false);
        filter->setChecked(false);
        f->setProperty("FiVonDatum", QDate());
        f->setProperty("FiBisDatum", QDate());
        f->setProperty("Filter", 0);
        f->setProperty("FiSortierung", 0);
        f->setProperty("FiMitarbeiter_ID", qint64(-1));
        f->setProperty("FiFlags", 0);
    };
    const QList<Case> cases = {
        {"default", [] {}, {open0, byDate}},
        {"with hidden ones", [&] { erledigt->setChecked(true); }, {byDate}},
        {"type first", [&] { f->setProperty("Filter", 3); }, {QStringLiteral(" and F.FehlerTyp = 3 "), open0, byDate}},
        {"both dates", [&] { f->setProperty("FiVonDatum", QDate(2026, 3, 1)); f->setProperty("FiBisDatum", QDate(2026, 3, 15)); },
         {open0, QStringLiteral("and ( N.DC between '01.03.2026' and '15.03.2026 23:59:59')"), byDate}},
        {"start only", [&] { f->setProperty("FiVonDatum", QDate(2026, 3, 1)); }, {open0, QStringLiteral("and ( N.DC >= '01.03.2026')"), byDate}},
        {"end only", [&] { f->setProperty("FiBisDatum", QDate(2026, 3, 15)); },
         {open0, QStringLiteral("and ( N.DC <= '15.03.2026 23:59:59')"), byDate}},
        {"criteria without the filter toggle", [&] { f->setProperty("FiFlags", 4); f->setProperty("FiMitarbeiter_ID", qint64(501)); },
         {open0, byDate}},
        {"options and employee", [&] {
             filter->setChecked(true);
             f->setProperty("FiFlags", 4);
             f->setProperty("FiMitarbeiter_ID", qint64(501));
         },
         {open0, QStringLiteral(" and ( F_BIN_AND( N.FLAG, 4) > 0) "), QStringLiteral(" and  N.PersonalID = 501 "), byDate}},
        {"order 1", [&] { f->setProperty("FiSortierung", 1); }, {open0, QStringLiteral(" order by F.FehlerTyp ")}},
        {"order 2", [&] { f->setProperty("FiSortierung", 2); }, {open0, QStringLiteral(" order by M.PERSONEN_NAME ")}},
        {"order 3", [&] { f->setProperty("FiSortierung", 3); }, {open0, QStringLiteral(" order by F.ID ")}},
    };
    // Each case is checked three ways: the lines FilterLines builds; that the list opens with
    // them, which means the database accepted the clauses; and that FilterStr is those lines
    // joined by a newline.
    for (const Case &c : cases) {
        reset();
        c.set();
        EXPECT_EQ(filterLines(f), c.lines) << c.name;
        readData(f);
        EXPECT_TRUE(list(f)->isOpen()) << c.name << ": the list did not read with these clauses";
        EXPECT_EQ(Systools::GetCompStrProp(f, QStringLiteral("FilterStr")), c.lines.join(QLatin1Char('\n'))) << c.name;
    }
    // A host page names the company: with the filter toggle down the notes of its defects.
    reset();
    filter->setChecked(true);
    // A host page hands over the company as Firmen_ID. With tbFilter down, this becomes an OR over
    // the supplier, customer and material supplier columns.
    Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), 701);
    EXPECT_EQ(filterLines(f), (QStringList{open0, QStringLiteral(" and  (F.Firmen_ID = 701 or F.Kunden_ID = 701 or F.Mat_Lieferant_ID = 701) "), byDate}));
}

// The dossier's notes page of a company shows the notes of every defect the company is in,
// whatever its part: article supplier, customer or material supplier.
TEST_F(NotizListTest, CompanyNotesCoverEveryPartTheCompanyPlays)
{
    // Company 709 plays a different part in each of defects 5, 6 and 7, so each of the three
    // columns of the company clause must match once.
    exec("insert into FEHLER (ID, FEHLERTYP, DATUM, KUNDEN_ID, ERLEDIGT) values (5, 3, '2026-03-05 08:00:00', 709, 0)");
    exec("insert into FEHLER (ID, FEHLERTYP, DATUM, MAT_LIEFERANT_ID, ERLEDIGT) values (6, 1, '2026-03-06 08:00:00', 709, 0)");
    exec("insert into FEHLER (ID, FEHLERTYP, DATUM, FIRMEN_ID, ERLEDIGT) values (7, 2, '2026-03-07 08:00:00', 709, 0)");
    note(51, 5, "2026-03-05 09:00:00");
    note(61, 6, "2026-03-06 09:00:00");
    note(71, 7, "2026-03-07 09:00:00");
    // Note 11 belongs to a defect of company 701, so it must not appear among company 709's notes.
    note(11, 1, "2026-03-01 09:00:00");
    TWin95Form *f = open();
    Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), 709);
    child<QToolButton>(f, "tbFilter")->setChecked(true);
    // The list is read explicitly after both the company and the toggle are set, so it reads with
    // both.
    readData(f);
    QList<qint64> ids = ListIds(list(f));
    // The ids are sorted because this test checks which notes are listed, not their order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64>{51, 61, 71}));
}

TEST_F(NotizListTest, FehlerBearbeitenOpensTheDefectOnItsNotesPageNotizBearbeitenTheNoteEditor)
{
    note(11, 1, "2026-03-01 09:00:00");
    note(12, 3, "2026-03-02 09:00:00");
    // This gives defect 1 kind 1. The defect dialog's EFehler field is then expected to contain
    // "Webfehler".
    exec("insert into FE_ART (FEHLER_ID, FEHLART_ID) values (1, 1)");
    TWin95Form *f = open();
    // Positioning on note 11 makes the context actions work on that note and its defect 1.
    ASSERT_TRUE(list(f)->locate(QStringLiteral("ID"), 11));
    bool defectShown = false;
    whenModalShows("TFormFehler", [&](QWidget *fd) {
        defectShown = true;
        EXPECT_EQ(fd->property("CallerForm").toInt(), 2);
        EXPECT_EQ(fd->property("Fehler_ID").toLongLong(), 1);
        EXPECT_EQ(fd->property("FehlerTyp").toInt(), 2);
        auto *pages = child<QTabWidget>(fd, "PC");
        if (pages) {
            EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Ablauf zur Fehlerbehebung"));
        }
        auto *kinds = child<QLineEdit>(fd, "EFehler");
        if (kinds) {
            EXPECT_TRUE(kinds->text().contains(QStringLiteral("Webfehler"))) << kinds->text().toStdString();
        }
        // Cancel should close the dialog. If it is still visible, closeModal ends it anyway, so
        // that the action's trigger below returns.
        child<QPushButton>(fd, "BtnAbbruch")->click();
        if (fd->isVisible() && qobject_cast<TWin95Form *>(fd))
            static_cast<TWin95Form *>(fd)->closeModal(2);
    });
    f->findChild<QAction *>(QStringLiteral("FehlerBearbeiten1"))->trigger();
    EXPECT_TRUE(defectShown);
    // After the defect dialog closes, the list is still on the note it was opened from.
    EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("Notiz_ID")), 11);

    // Enter on the card does the same.
    defectShown = false;
    whenModalShows("TFormFehler", [&](QWidget *fd) {
        defectShown = true;
        EXPECT_EQ(fd->property("Fehler_ID").toLongLong(), 1);
        static_cast<TWin95Form *>(fd)->closeModal(2);
    });
    // Return pressed on the card view must open the same defect dialog as the FehlerBearbeiten1
    // action.
    QTest::keyClick(f->findChild<kit::CardList *>(QStringLiteral("Cards"))->view(), Qt::Key_Return);
    EXPECT_TRUE(defectShown);

    bool editorShown = false;
    whenModalShows("TFrmFehlerNotizEdit", [&](QWidget *ed) {
        editorShown = true;
        EXPECT_EQ(ed->property("Notiz_ID").toLongLong(), 11);
        EXPECT_EQ(ed->property("Fehler_ID").toLongLong(), 1);
        static_cast<TWin95Form *>(ed)->closeModal(2);
    });
    f->findChild<QAction *>(QStringLiteral("NotizBearbeiten1"))->trigger();
    EXPECT_TRUE(editorShown);
}

TEST_F(NotizListTest, MailIsOfferedOnlyWithAnAddressAndCarriesSubjectAndText)
{
    note(11, 1, "2026-03-01 09:00:00", 0, 0, 501);
    // This note's person 502 has no EMAIL, so mail must not be offered for it.
    note(12, 1, "2026-03-02 09:00:00", 0, 0, 502);   // a person without address
    TWin95Form *f = open();
    auto *cards = f->findChild<kit::CardList *>(QStringLiteral("Cards"));
    auto *mail = f->findChild<QAction *>(QStringLiteral("NotizMail1"));
    auto *menu = f->findChild<QMenu *>(QStringLiteral("CardMenu"));
    ASSERT_TRUE(cards && mail && menu);
    EXPECT_EQ(mail->text(), QStringLiteral("Notiz als e-mail senden"));
    ASSERT_TRUE(list(f)->locate(QStringLiteral("ID"), 12));
    // The signal is emitted directly with row 0, which is note 12, the newest. The action's
    // enabled state is read after the menu's preparation for that note.
    emit cards->contextMenuRequested(0, QPoint(10, 10));
    EXPECT_FALSE(mail->isEnabled());
    // The popup is hidden before the next request so the two menu openings don't overlap.
    menu->hide();
    ASSERT_TRUE(list(f)->locate(QStringLiteral("ID"), 11));
    emit cards->contextMenuRequested(1, QPoint(10, 10));
    EXPECT_TRUE(mail->isEnabled());
    menu->hide();
    MailCatcher catcher;
    // While the handler is set, QDesktopServices::openUrl passes mailto URLs to the catcher's open
    // slot instead of the desktop. It is removed right after the trigger, before the catcher is
    // destroyed.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    mail->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(catcher.urls.size(), 1);
    // The URL is fully decoded so that the comparison sees plain text. The body starts with the
    // first line of the note's text.
    const QString url = catcher.urls.first().toString(QUrl::FullyDecoded);
    EXPECT_TRUE(url.startsWith(QStringLiteral("mailto:udo.zeller@example.com?subject=Betreff 11&body=Zeile eins"))) << url.toStdString();
}

// The first screen is read on open, not the whole table; pictures of the list in both views,
// empty, and inside a host window as a page (to FD_LIST_SHOTS when set).
TEST_F(NotizListTest, OpensWithItsFirstScreenAndScreenshots)
{
    // A third employee is added because the block below assigns PERSONALID 501 + mod(i, 3), which
    // runs from 501 to 503.
    exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (503, 'Brandt', 'Lena', 1)");
    // Inserts 400 notes over defects 1 to 3, one minute apart, with varied flags and no follow-up
    // date on every fourth note. IDs are left out of the insert.
    m_db->db().executeImmediate(QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 400) do begin "
        "insert into FENOTIZ (FEHLER_ID, DC, STATUS, FLAG, PERSONALID, BETREFF, TEXT, ANGELEGT_VON, TERMIN) values "
        "(mod(:i, 3) + 1, dateadd(:i minute to timestamp '2026-03-01 08:00:00'), 0, mod(:i * 7, 64), 501 + mod(:i, 3), "
        "'Rückfrage beim Lieferanten ' || :i, 'Bitte Muster anfordern und Prüfbericht beilegen. Vorgang ' || :i, 'chefin', "
        "case when mod(:i, 4) = 0 then null else dateadd(:i day to timestamp '2026-03-10 00:00:00') end); "
        "i = i + 1; end end"));
    TWin95Form *f = open();
    f->resize(1000, 640);
    f->show();
    QApplication::processEvents();
    ASSERT_GT(list(f)->recordCount(), 0);
    // Rows are present but not all fetched, so opening the list read only its first screen.
    EXPECT_FALSE(list(f)->allFetched()) << "the list read every row when it opened";
    // When FD_LIST_SHOTS is empty, the pictures are still grabbed and checked for being non-null,
    // but they are not saved.
    const QString dir = qEnvironmentVariable("FD_LIST_SHOTS");
    auto shot = [&](QWidget *w, const char *name) {
        QApplication::processEvents();
        const QPixmap pm = w->grab();
        EXPECT_FALSE(pm.isNull());
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            pm.save(QDir(dir).filePath(QString::fromLatin1(name)));
        }
    };
    shot(f, "notes-expanded.png");
    f->findChild<QAction *>(QStringLiteral("Fehlerdaten1"))->trigger();
    shot(f, "notes-short.png");
    // Marking every defect deleted empties the list. With no current record, the hint then carries
    // only the count.
    m_db->db().executeImmediate(QStringLiteral("update FEHLER set DD = current_timestamp"));
    readData(f);
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|0 Notizen angezeigt"));
    shot(f, "notes-empty.png");
}

} // namespace

#include "notizlist_test.moc"
