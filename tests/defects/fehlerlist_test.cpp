// The defect list "Fehler - Verwaltung" (TFehlerVerwaltungForm in Fehler.mdl) as the program runs
// it: created through the registry, driven through its tool bar, navigator and cards, and checked
// against what the database holds.

#include "defectsfixture.h"

#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/win95form.h"
#include "kit/cardlist.h"
#include "kit/embeddedpage.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/defectdata.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Registry class name of the list form. Every test goes through it: FindClass for the manifest,
// CreateForm for a form built the way the program builds it.
const QString kClass = QStringLiteral("TFehlerVerwaltungForm");




// Fixture with a staff member 501 and three companies: 701 (type 2, full address), 702 (type 3, no
// address) and 703 (type 4, town only). It also adds the article 601. By default defect() charges
// every defect to all three roles: FIRMEN_ID 703, KUNDEN_ID 702 and MAT_LIEFERANT_ID 701.
class FehlerListTest : public DefectsTest
{
protected:
    void SetUp() override
    {
        DefectsTest::SetUp();
        loadFehler();
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (501, 'Zeller', 'Udo', 1)");
        // The full address is what the card of a raw-material defect shows as "10115 Berlin,
        // Webergasse 1".
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP, PLZ, ORT, STRASSE) "
             "values (701, 'Garn', 'Garn AG', 2, '10115', 'Berlin', 'Webergasse 1')");
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (702, 'Kunde', 'Kunde KG', 3)");
        // Only the town is set, so the card address of a defect shown with this company comes out
        // as "Hof," with the separator left standing.
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP, ORT) values (703, 'Handel', 'Handel GmbH', 4, 'Hof')");
        exec("insert into ARTIKEL (ID, BEZEICHNUNG, AKTIV) values (601, 'Bluse', 1)");
        // The defects below take their IDs by hand; new ones come after them.
        exec("alter sequence GEN_FEHLER_ID restart with 100");
    }
    void TearDown() override
    {
        // open() hands out raw pointers that no test deletes. The registry destroys every form
        // here, before the base fixture's own teardown runs.
        Modinfo::DestroyAllForms();
        DefectsTest::TearDown();
    }

    // A defect: type, created (DATUM) and discovered (FEHLERDATUM) as 'yyyy-mm-dd hh:mm:ss', status,
    // and further columns with their values (", DATEIEN", ", 2").
    void defect(int id, int typ, const char *datum, const char *fehlerDatum, int erledigt = 0, const char *cols = "",
                const char *vals = "")
    {
        // The arg() calls fill the lowest-numbered markers in turn. The ID fills both %2 markers,
        // so the description reads "Fehler <id>". Example: defect(4, 1, ..., 0, ", DD", ",
        // current_timestamp") ends the column list with "MAT_LIEFERANT_ID, DD" and the value list
        // with "701, current_timestamp".
        m_db->db().executeImmediate(
            QStringLiteral("insert into FEHLER (ID, FEHLERTYP, DATUM, FEHLERDATUM, ERLEDIGT, MITARBEITER_ID, BESCHREIBUNG, "
                           "FIRMEN_ID, KUNDEN_ID, MAT_LIEFERANT_ID%1) values (%2, %3, '%4', '%5', %6, 501, 'Fehler %2', 703, 702, 701%7)")
                .arg(QString::fromLatin1(cols))
                .arg(id)
                .arg(typ)
                .arg(QString::fromLatin1(datum), QString::fromLatin1(fehlerDatum))
                .arg(erledigt)
                .arg(QString::fromLatin1(vals)));
    }

    // EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros only compile in functions
    // returning void. A failed creation is reported, and the null comes back to the caller.
    TWin95Form *open()
    {
        TWin95Form *f = Modinfo::CreateForm(kClass, {}, -1, nullptr, true);
        // The fixed size gives the cards and the toolbar a layout before any test reads or grabs
        // the form.
        EXPECT_NE(f, nullptr);
        f->resize(800, 500);
        return f;
    }
    static db::DataSet *list(TWin95Form *f) { return f->findChild<db::DataSet *>(QStringLiteral("qryFehler")); }
    // The IDs of the list's rows in display order, so each expectation below also checks the sort.
    static QList<qint64> ids(TWin95Form *f) { return ListIds(list(f)); }
    static QStringList filterLines(TWin95Form *f)
    {
        QStringList lines;
        // The form's members are reached by name through Qt's meta-object system. A missing
        // invokable fails the test, and an empty list is returned.
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "FilterLines", Q_RETURN_ARG(QStringList, lines)));
        return lines;
    }
    static QStringList cardText(TWin95Form *f, int row)
    {
        QStringList lines;
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "CardText", Q_RETURN_ARG(QStringList, lines), Q_ARG(int, row)));
        return lines;
    }
    static void readData(TWin95Form *f, qint64 target = 0)
    {
        // A target of 0 is the default and rereads the list as it stands.
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "ReadData", Q_ARG(qint64, target)));
    }
    static void press(TWin95Form *f, int button)
    {
        auto *nav = f->findChild<TExtNavigator *>(QStringLiteral("Navigator"));
        ASSERT_NE(nav, nullptr);
        // The navigator's state is refreshed before the click, as the enabled-bit checks further
        // down do too.
        nav->updateState();
        nav->click(button);
    }
    QVariant stored(const QString &sql)
    {
        // A transaction of its own that is committed, so the value is what the database holds,
        // apart from whatever the form has open.
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        const QVariant v = db::Query::selectValue(tr, sql);
        tr.commit();
        return v;
    }
    // Types `text` into a period edit and confirms it with Enter.
    static void typeDate(TWin95Form *f, const char *edit, const QString &text)
    {
        // Select-all and Backspace empty the edit, so an empty text leaves it blank. Return is
        // what confirms the period.
        auto *e = child<QLineEdit>(f, edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(FehlerListTest, ManifestAndANewListShowsOnlyOpenDefectsNewestFirstTheToggleAddsClosedOnes)
{
    const Modinfo::ClassEntry *e = Modinfo::FindClass(kClass);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->manifest->Description, QStringLiteral("Fehler - Verwaltung"));
    EXPECT_EQ(e->manifest->LinkedTools, QStringLiteral("ToolsToolbar"));
    EXPECT_EQ(e->manifest->Security, int(fsAll));

    // Five defects, of which defect 2 is closed (status 20) and defect 4 carries DD. The default
    // list keeps 1, 3 and 5, ordered by DATUM descending: 5 (04.03), 3 (02.03), 1 (01.03).
    defect(1, 2, "2026-03-01 08:00:00", "2026-02-28 10:00:00");
    defect(2, 2, "2026-03-03 08:00:00", "2026-03-02 10:00:00", 20);
    defect(3, 3, "2026-03-02 08:00:00", "2026-03-01 10:00:00");
    defect(4, 1, "2026-03-05 08:00:00", "2026-03-04 10:00:00", 0, ", DD", ", current_timestamp");
    defect(5, 1, "2026-03-04 08:00:00", "2026-02-01 10:00:00");
    TWin95Form *f = open();
    EXPECT_EQ(ids(f), (QList<qint64>{5, 3, 1}));
    // Making defect 5 current: its ID and type appear as properties, and its creation date appears
    // in the status hint next to the count of 3.
    list(f)->first();
    EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("Fehler_ID")), 5);
    EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("FehlerTyp")), 1);
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|3 Fehler angezeigt, erfasst: 04.03.2026 "));
    EXPECT_EQ(Systools::GetCompStrProp(f, QStringLiteral("FilterStr")), QStringLiteral(" and F.Erledigt = 0 \n order by F.DATUM DESC "));

    // The toggle drops the "F.Erledigt = 0" clause. Closed defect 2, created 03.03, slots in
    // between 5 and 3, while deleted defect 4 stays out.
    child<QToolButton>(f, "tbErledigt")->click();
    EXPECT_EQ(ids(f), (QList<qint64>{5, 2, 3, 1}));
    // The toolbar moves into the host's tool area: it is named after the manifest's LinkedTools.
    auto *tools = f->findChild<QToolBar *>(QStringLiteral("ToolsToolbar"));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->windowTitle(), QStringLiteral("Filtertools (Fehler - Verwaltung)"));
}

TEST_F(FehlerListTest, AnEndDateAloneCoversTheWholeDayAStartDateStartsAtMidnight)
{
    // Discovery times bracket 15.03: 14th 23:59, 15th 00:00, 15th 23:59:58 and 16th 00:00.
    defect(1, 2, "2026-03-01 08:00:00", "2026-03-14 23:59:00");
    defect(2, 2, "2026-03-02 08:00:00", "2026-03-15 00:00:00");
    defect(3, 2, "2026-03-03 08:00:00", "2026-03-15 23:59:58");
    defect(4, 2, "2026-03-04 08:00:00", "2026-03-16 00:00:00");
    TWin95Form *f = open();
    // Activated so the keystrokes typeDate sends reach the focused edit.
    f->activateWindow();
    typeDate(f, "edBis", QStringLiteral("15.03.2026"));
    // An end date of 15.03 reaches 23:59:59 that day. Defects 1 to 3 are in and defect 4 (16th,
    // midnight) is out.
    EXPECT_EQ(ids(f), (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(child<QLineEdit>(f, "edBis")->text(), QStringLiteral("15.03.2026"));
    // The short "1503" is shown completed to 15.03.2026. A start date at midnight drops defect 1,
    // from the 14th.
    typeDate(f, "edVon", QStringLiteral("1503"));
    EXPECT_EQ(child<QLineEdit>(f, "edVon")->text(), QStringLiteral("15.03.2026"));
    EXPECT_EQ(ids(f), (QList<qint64>{3, 2}));
    // Blank opens the bound again and shows "<offen>".
    typeDate(f, "edBis", QString());
    EXPECT_EQ(child<QLineEdit>(f, "edBis")->text(), QStringLiteral("<offen>"));
    EXPECT_EQ(ids(f), (QList<qint64>{4, 3, 2}));
}

TEST_F(FehlerListTest, CompanyModeShowsOnlyTheDefectsChargedToTheCompany)
{
    // 703 is the article supplier of every defect; only some are charged to it.
    defect(1, 2, "2026-03-01 08:00:00", "2026-03-01 08:00:00", 0, ", CK_FIRMEN", ", 1");
    defect(2, 2, "2026-03-02 08:00:00", "2026-03-02 08:00:00");
    defect(3, 3, "2026-03-03 08:00:00", "2026-03-03 08:00:00", 0, ", CK_KUNDEN", ", 1");
    // Defects 4 and 5 have no FEHLERDATUM and no staff member, so company mode must list rows that
    // the default columns would leave empty.
    m_db->db().executeImmediate(QStringLiteral(
        "insert into FEHLER (ID, FEHLERTYP, DATUM, KUNDEN_ID, CK_KUNDEN, ERLEDIGT) values (4, 3, '2026-03-04 08:00:00', 703, 1, 0)"));
    m_db->db().executeImmediate(QStringLiteral(
        "insert into FEHLER (ID, FEHLERTYP, DATUM, MAT_LIEFERANT_ID, CK_MATLIEFERANT, ERLEDIGT) values (5, 1, '2026-03-05 08:00:00', 703, 1, 0)"));
    // With a parent the form is created as an embedded page. It reads no list until it is told a
    // company.
    auto parent = std::make_unique<QWidget>();
    parent->resize(800, 500);
    TWin95Form *f = Modinfo::CreateForm(kClass, {}, -1, parent.get(), true);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(list(f)->isOpen()) << "a page reads its list when the dossier names the company";
    // A type chosen before the company: company mode lists every type and hides the type combo.
    auto *typ = child<QComboBox>(f, "cbTyp");
    typ->setFocus();
    // End picks the type combo's last entry, type 3. Company mode must then ignore it.
    QTest::keyClick(typ, Qt::Key_End);
    ASSERT_EQ(typ->currentData().toInt(), 3);
    Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), 703);
    // Charged to 703: defect 1 as FIRMEN_ID with CK_FIRMEN, defect 4 as customer with CK_KUNDEN
    // and defect 5 as material supplier with CK_MATLIEFERANT. Defects 2 and 3 name 703 but are not
    // charged to it.
    EXPECT_EQ(ids(f), (QList<qint64>{5, 4, 1}));
    EXPECT_TRUE(typ->isHidden());
    EXPECT_TRUE(Systools::GetCompStrProp(f, QStringLiteral("FilterStr"))
                    .contains(QStringLiteral(" and  ((F.Firmen_ID = 703 and F.CK_Firmen = 1) \n or (F.Kunden_ID = 703 and F.CK_Kunden = 1) \n"
                                             " or (F.Mat_Lieferant_ID = 703 and F.CK_Matlieferant = 1)) ")));
    // The customer 702 is charged with defect 3 only.
    Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), 702);
    EXPECT_EQ(ids(f), (QList<qint64>{3}));
    // Firmen_ID 0 leaves company mode. Every defect of every type is listed, and the type combo
    // shows again.
    Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), 0);
    EXPECT_EQ(ids(f), (QList<qint64>{5, 4, 3, 2, 1}));
    EXPECT_FALSE(typ->isHidden());
    // The dossier tells its page the company through the page contract; leaving the page
    // (no company) keeps the list as it is.
    kit::EmbeddedPage *page = kit::AsPage(f);
    ASSERT_NE(page, nullptr);
    // The same result reached through the page interface instead of the property.
    page->setSubject(kit::Subject::company(703, 4));
    EXPECT_EQ(ids(f), (QList<qint64>{5, 4, 1}));
    EXPECT_EQ(page->subject(), kit::Subject::company(703, 4));
    // A subject with no company leaves both the list and the filter as they were.
    page->setSubject(kit::Subject::none(4));
    EXPECT_EQ(ids(f), (QList<qint64>{5, 4, 1}));
    // The form is a child of the local parent. It is destroyed through the registry here, while
    // the parent still exists.
    Modinfo::DestroyAllForms();
}

TEST_F(FehlerListTest, FilterTextLinesForEveryRuleAndEveryOrderAndTheListReadsWithThem)
{
    defect(1, 2, "2026-03-01 08:00:00", "2026-03-01 08:00:00");
    TWin95Form *f = open();
    auto *erledigt = child<QToolButton>(f, "tbErledigt");
    auto *filter = child<QToolButton>(f, "tbFilter");
    const QString open0 = QStringLiteral(" and F.Erledigt = 0 ");
    const QString byDate = QStringLiteral(" order by F.DATUM DESC ");
    struct Case
    {
        const char *name;
        std::function<void()> set;
        QStringList lines;
    };
    // Puts every criterion back to neutral before each case. An ID of -1 means "no criterion", and
    // FiFirmen_Checked 1 means "charged only".
    auto reset = [&] {
        erledigt->setChecked(false);
        filter->setChecked(false);
        f->setProperty("FiVonDatum", QDate());
        f->setProperty("FiBisDatum", QDate());
        f->setProperty("Filter", 0);
        f->setProperty("FiSortierung", 0);
        for (const char *p : {"FiMitarbeiter_ID", "FiArtikel_ID", "FiMaterial_ID", "FiFirmen_ID", "FiPANummer"})
            f->setProperty(p, qint64(-1));
        f->setProperty("FiFirmen_Checked", 1);
    };
    // Each case lists the exact WHERE and ORDER clause lines. "with closed ones" loses the
    // open-only line. Criteria without the filter toggle add nothing. FiFirmen_Checked 0 drops the
    // CK_ conditions, so the company matches in any role.
    const QList<Case> cases = {
        {"default", [] {}, {open0, byDate}},
        {"with closed ones", [&] { erledigt->setChecked(true); }, {byDate}},
        {"both dates", [&] { f->setProperty("FiVonDatum", QDate(2026, 3, 1)); f->setProperty("FiBisDatum", QDate(2026, 3, 15)); },
         {open0, QStringLiteral("and ( F.FehlerDatum between '01.03.2026' and '15.03.2026 23:59:59')"), byDate}},
        {"start only", [&] { f->setProperty("FiVonDatum", QDate(2026, 3, 1)); },
         {open0, QStringLiteral("and ( F.FehlerDatum >= '01.03.2026')"), byDate}},
        {"end only", [&] { f->setProperty("FiBisDatum", QDate(2026, 3, 15)); },
         {open0, QStringLiteral("and ( F.FehlerDatum <= '15.03.2026 23:59:59')"), byDate}},
        {"type", [&] { f->setProperty("Filter", 2); }, {open0, QStringLiteral(" and F.FehlerTyp = 2 "), byDate}},
        {"charged company", [&] { filter->setChecked(true); f->setProperty("FiFirmen_ID", qint64(703)); },
         {open0, QStringLiteral(" and  ((F.Firmen_ID = 703 and F.CK_Firmen = 1) "), QStringLiteral(" or (F.Kunden_ID = 703 and F.CK_Kunden = 1) "),
          QStringLiteral(" or (F.Mat_Lieferant_ID = 703 and F.CK_Matlieferant = 1)) "), byDate}},
        {"company in any role", [&] { filter->setChecked(true); f->setProperty("FiFirmen_ID", qint64(703)); f->setProperty("FiFirmen_Checked", 0); },
         {open0, QStringLiteral(" and  ((F.Firmen_ID = 703) "), QStringLiteral(" or (F.Kunden_ID = 703) "),
          QStringLiteral(" or (F.Mat_Lieferant_ID = 703 )) "), byDate}},
        {"criteria without the filter toggle", [&] { f->setProperty("FiFirmen_ID", qint64(703)); f->setProperty("FiMitarbeiter_ID", qint64(501)); },
         {open0, byDate}},
        {"criteria", [&] {
             filter->setChecked(true);
             f->setProperty("FiMitarbeiter_ID", qint64(501));
             f->setProperty("FiArtikel_ID", qint64(601));
             f->setProperty("FiMaterial_ID", qint64(801));
             f->setProperty("FiPANummer", qint64(77));
         },
         {open0, QStringLiteral(" and  F.Mitarbeiter_ID = 501 "), QStringLiteral(" and  F.Artikel_ID = 601 "),
          QStringLiteral(" and  F.Material_ID = 801 "), QStringLiteral(" and  F.PANummer = 77 "), byDate}},
        {"order 1", [&] { f->setProperty("FiSortierung", 1); }, {open0, QStringLiteral(" order by F.FehlerTyp, F.DATUM DESC ")}},
        {"order 2", [&] { f->setProperty("FiSortierung", 2); }, {open0, QStringLiteral(" order by Fi.BEZEICHNUNG, F.DATUM DESC ")}},
        {"order 3", [&] { f->setProperty("FiSortierung", 3); }, {open0, QStringLiteral(" order by M.PERSONEN_NAME, F.DATUM DESC ")}},
        {"order 4", [&] { f->setProperty("FiSortierung", 4); }, {open0, QStringLiteral(" order by F.ID, F.DATUM DESC")}},
        {"order 5", [&] { f->setProperty("FiSortierung", 5); }, {open0, QStringLiteral(" order by F.PANUMMER, F.DATUM DESC ")}},
    };
    for (const Case &c : cases) {
        reset();
        c.set();
        // Three checks per case: the lines themselves; that the list opens with them, which proves
        // the SQL is accepted; and that FilterStr is exactly those lines joined by newlines.
        EXPECT_EQ(filterLines(f), c.lines) << c.name;
        readData(f);
        EXPECT_TRUE(list(f)->isOpen()) << c.name << ": the list did not read with these clauses";
        EXPECT_EQ(Systools::GetCompStrProp(f, QStringLiteral("FilterStr")), c.lines.join(QLatin1Char('\n'))) << c.name;
    }
}

TEST_F(FehlerListTest, DeleteSetsDDAndTheDefectLeavesTheListTheDotKeyDeletesToo)
{
    defect(1, 2, "2026-03-01 08:00:00", "2026-03-01 08:00:00");
    defect(2, 2, "2026-03-02 08:00:00", "2026-03-02 08:00:00");
    defect(3, 2, "2026-03-03 08:00:00", "2026-03-03 08:00:00");
    TWin95Form *f = open();
    ASSERT_TRUE(list(f)->locate(QStringLiteral("ID"), 2));
    // Deleting keeps the row in FEHLER and stamps DD. The list rereads without it and moves to the
    // next row in order: from 3, 2, 1 it lands on 1.
    press(f, TExtNavigator::nbDelete);
    EXPECT_FALSE(stored(QStringLiteral("select DD from FEHLER where ID = 2")).isNull());
    EXPECT_EQ(ids(f), (QList<qint64>{3, 1}));
    EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("Fehler_ID")), 1) << "the list stands on the neighbour";

    auto *cards = f->findChild<kit::CardList *>(QStringLiteral("Cards"));
    ASSERT_NE(cards, nullptr);
    list(f)->first();
    // The period key on the card view deletes the current row, here defect 3 after first().
    QTest::keyClick(cards->view(), Qt::Key_Period);
    EXPECT_FALSE(stored(QStringLiteral("select DD from FEHLER where ID = 3")).isNull());
    EXPECT_EQ(ids(f), (QList<qint64>{1}));
    EXPECT_TRUE(stored(QStringLiteral("select DD from FEHLER where ID = 1")).isNull());

    // A read-only user neither records, opens nor deletes defects.
    f->formInfo()->setReadOnly(true);
    Modinfo::NotifyGlobalChanged(f, 0);
    auto *nav = f->findChild<TExtNavigator *>(QStringLiteral("Navigator"));
    nav->updateState();
    for (int b : {TExtNavigator::nbInsert, TExtNavigator::nbDelete, TExtNavigator::nbEdit})
        EXPECT_FALSE(nav->enabledBits() & (1 << b)) << b;
    QTest::keyClick(cards->view(), Qt::Key_Period);
    EXPECT_TRUE(stored(QStringLiteral("select DD from FEHLER where ID = 1")).isNull());
}

TEST_F(FehlerListTest, CardsShowTheChargedCompanyByTypeAndTheAttachmentMarkInTheExpandedView)
{
    // Defect 1 carries two attachments, an order number and the article. Defects 2 (type 1,
    // closed) and 3 (type 3) show which company the card names for each type.
    defect(1, 2, "2026-03-01 08:00:00", "2026-03-01 09:30:00", 0, ", DATEIEN, PANUMMER, ARTIKEL_ID", ", 2, 4711, 601");
    defect(2, 1, "2026-03-02 08:00:00", "2026-03-02 10:00:00", 20);
    defect(3, 3, "2026-03-03 08:00:00", "2026-03-03 10:00:00");
    TWin95Form *f = open();
    child<QToolButton>(f, "tbErledigt")->click();
    // Row indices follow the list order 3, 2, 1. Row 2 is defect 1, row 1 is defect 2 and row 0 is
    // defect 3.
    ASSERT_EQ(ids(f), (QList<qint64>{3, 2, 1}));
    auto *expand = f->findChild<QAction *>(QStringLiteral("ArtikelMitarbeiter1"));
    ASSERT_NE(expand, nullptr);
    EXPECT_TRUE(expand->isChecked()) << "the expanded view is on by default";
    EXPECT_EQ(expand->text(), QStringLiteral("Artikel + Mitarbeiter und Beschriebung einblenden"));
    // The expanded card of a type 2 defect: company 703 with its town, the discovery time rather
    // than the creation time, the attachment mark "*" for a non-zero DATEIEN, and the prefixed
    // article number.
    const QStringList one = cardText(f, 2);
    EXPECT_EQ(one, (QStringList{QStringLiteral("Firma=Handel GmbH"), QStringLiteral("Adresse=Hof,"), QStringLiteral("Datum=01.03.2026 09:30"),
                                QStringLiteral("Fehlerarten="), QStringLiteral("Status=0"), QStringLiteral("Mitarbeiter=Zeller, Udo"),
                                QStringLiteral("Typ=Fertigwaren"), QStringLiteral("Nummer=Nr: 1"), QStringLiteral("Artikel=Bluse"),
                                QStringLiteral("Anhang=*"), QStringLiteral("Beschreibung=Fehler 1"), QStringLiteral("PANummer=PA-Nr: 4711"),
                                QStringLiteral("Kosten=")}));
    // Raw material: the material supplier with its address; customer complaint: the customer,
    // whose empty address is shown empty.
    EXPECT_TRUE(cardText(f, 1).contains(QStringLiteral("Firma=Garn AG")));
    EXPECT_TRUE(cardText(f, 1).contains(QStringLiteral("Adresse=10115 Berlin, Webergasse 1")));
    EXPECT_TRUE(cardText(f, 1).contains(QStringLiteral("Status=20")));
    EXPECT_TRUE(cardText(f, 1).contains(QStringLiteral("Anhang=")));
    EXPECT_TRUE(cardText(f, 1).contains(QStringLiteral("PANummer=PA-Nr: ")));
    EXPECT_TRUE(cardText(f, 0).contains(QStringLiteral("Firma=Kunde KG")));
    EXPECT_TRUE(cardText(f, 0).contains(QStringLiteral("Adresse=")));

    // The short view drops article, attachment mark, description, order number and costs. That
    // leaves 8 of the 13 lines.
    expand->trigger();
    EXPECT_EQ(cardText(f, 2).size(), 8) << "the short view has no article, mark, description, order number or costs";
    // The choice is kept for the next window.
    Modinfo::DestroyAllForms();
    // The switch survives destroying the form: a new window opens in the short view.
    TWin95Form *again = open();
    EXPECT_FALSE(again->findChild<QAction *>(QStringLiteral("ArtikelMitarbeiter1"))->isChecked());
}

TEST_F(FehlerListTest, AnEmptyListShowsKeineDatenVorhanden)
{
    // The only defect is closed, so the default list is empty.
    defect(1, 2, "2026-03-01 08:00:00", "2026-03-01 08:00:00", 20);
    TWin95Form *f = open();
    auto *cards = f->findChild<kit::CardList *>(QStringLiteral("Cards"));
    ASSERT_NE(cards, nullptr);
    EXPECT_TRUE(cards->placeholderShown());
    EXPECT_EQ(cards->placeholderText(), QStringLiteral("Keine Daten vorhanden."));
    // With no current row the hint carries only the count, and there is nothing to delete or edit.
    // Insert stays available.
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|0 Fehler angezeigt"));
    auto *nav = f->findChild<TExtNavigator *>(QStringLiteral("Navigator"));
    nav->updateState();
    EXPECT_FALSE(nav->enabledBits() & (1 << TExtNavigator::nbDelete));
    EXPECT_FALSE(nav->enabledBits() & (1 << TExtNavigator::nbEdit));
    EXPECT_TRUE(nav->enabledBits() & (1 << TExtNavigator::nbInsert));
    // Including closed defects brings the one row back, and the placeholder goes.
    child<QToolButton>(f, "tbErledigt")->click();
    EXPECT_FALSE(cards->placeholderShown());
}

TEST_F(FehlerListTest, ADateEditWithANonDateReportsItAndKeepsTheFocus)
{
    defect(1, 2, "2026-03-01 08:00:00", "2026-03-01 08:00:00");
    TWin95Form *f = open();
    // The window is activated so that hasFocus() below can be true for its edit.
    QApplication::setActiveWindow(f);
    auto *von = child<QLineEdit>(f, "edVon");
    von->setFocus();
    von->selectAll();
    QTest::keyClick(von, Qt::Key_Backspace);
    // The edit filters keystrokes: "a" and "x" are dropped, and "31.13.2" remains, which is not a
    // date.
    QTest::keyClicks(von, QStringLiteral("3a1.1x3.2"));
    EXPECT_EQ(von->text(), QStringLiteral("31.13.2")) << "only digits and \".\" are typed";
    Dialogs::expectMessage(QStringLiteral("ist kein gültiges Datum"));
    QTest::keyClick(von, Qt::Key_Return);
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    ASSERT_FALSE(Dialogs::history().isEmpty());
    // The message names what was typed, and the text stays for correction.
    EXPECT_EQ(Dialogs::history().last().text, QStringLiteral("\u201E31.13.2\u201C ist kein gültiges Datum"));
    EXPECT_EQ(von->text(), QStringLiteral("31.13.2"));
    EXPECT_TRUE(von->hasFocus());
    // The refused text sets no start date, and the list stays as it was, with defect 1.
    EXPECT_FALSE(f->property("FiVonDatum").toDate().isValid());
    EXPECT_EQ(ids(f), (QList<qint64>{1}));
}

TEST_F(FehlerListTest, CancellingTheDefectDialogAfterANewDefectLeavesTheNewDefectInTheList)
{
    defect(1, 2, "2026-03-01 08:00:00", "2026-03-01 08:00:00");
    TWin95Form *f = open();
    bool newShown = false, defectShown = false;
    // The handlers run once the modal dialogs are shown. The new-defect dialog is given type 3 and
    // editor 501 and confirmed, which opens the defect dialog inside it. That one is cancelled.
    whenModalShows("TNewFehlerDlg", [&](QWidget *dlg) {
        newShown = true;
        auto *typ = child<QComboBox>(dlg, "cbFehlerTyp");
        typ->setCurrentIndex(typ->findData(3));
        auto *who = child<QComboBox>(dlg, "cbBearbeiter");
        who->setCurrentIndex(who->findData(501));
        whenModalShows("TFormFehler", [&](QWidget *fd) {
            defectShown = true;
            EXPECT_EQ(fd->property("CallerForm").toInt(), 1);
            EXPECT_EQ(fd->property("FehlerTyp").toInt(), 3);
            child<QPushButton>(fd, "BtnAbbruch")->click();
            // If Cancel has not closed it, the modal is ended with result 2, the result the dialog
            // tests see after BtnAbbruch.
            if (fd->isVisible() && qobject_cast<TWin95Form *>(fd))
                static_cast<TWin95Form *>(fd)->closeModal(2);
        });
        child<QPushButton>(dlg, "btnOK")->click();
    });
    press(f, TExtNavigator::nbInsert);
    EXPECT_TRUE(newShown);
    EXPECT_TRUE(defectShown);
    // A defect created this way is stored before the defect dialog opens. Cancelling that dialog
    // leaves it undeleted, listed first and current.
    const qint64 newId = stored(QStringLiteral("select max(ID) from FEHLER")).toLongLong();
    ASSERT_GT(newId, 1);
    EXPECT_TRUE(stored(QStringLiteral("select DD from FEHLER where ID = %1").arg(newId)).isNull());
    EXPECT_EQ(ids(f), (QList<qint64>{newId, 1}));
    EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("Fehler_ID")), newId);
}

TEST_F(FehlerListTest, TheFilterDialogIsFilledFromTheListAndItsChoicesFilterTheList)
{
    defect(1, 2, "2026-03-01 08:00:00", "2026-03-01 08:00:00", 0, ", ARTIKEL_ID", ", 601");
    defect(2, 2, "2026-03-05 08:00:00", "2026-03-05 08:00:00", 20, ", ARTIKEL_ID", ", 601");
    defect(3, 3, "2026-03-03 08:00:00", "2026-03-03 08:00:00");
    TWin95Form *f = open();
    auto *filter = child<QToolButton>(f, "tbFilter");
    // The filter toggle stays disabled until a criterion has been set.
    EXPECT_FALSE(filter->isEnabled()) << "no criterion yet";
    bool shown = false;
    whenModalShows("TFrmFilter", [&](QWidget *dlg) {
        shown = true;
        EXPECT_EQ(dlg->property("CallerForm").toInt(), 1);
        EXPECT_EQ(child<QLineEdit>(dlg, "EvonDat")->text(), QStringLiteral("<offen>"));
        // The list's neutral state reaches the dialog: no start date, article -1, "charged only".
        EXPECT_EQ(dlg->property("Artikel_ID").toLongLong(), -1);
        EXPECT_EQ(dlg->property("Firmen_Check").toInt(), 1);
        auto *typ = child<QComboBox>(dlg, "CBFTyp");
        EXPECT_EQ(typ->count(), 4);
        EXPECT_EQ(typ->currentText(), QStringLiteral("<alle>"));
        // The user chooses: from 02.03.2026, closed ones too, by defect number, the article.
        child<QLineEdit>(dlg, "EvonDat")->setText(QStringLiteral("02.03.2026"));
        child<QCheckBox>(dlg, "cbErledigt")->setChecked(true);
        // Sort index 4 is the order by F.ID, as the "order 4" filter line in the clause test
        // shows.
        child<QComboBox>(dlg, "CBSortierung")->setCurrentIndex(4);
        dlg->setProperty("Artikel_ID", qint64(601));
        child<QPushButton>(dlg, "btnOK")->click();
    });
    child<QToolButton>(f, "tbFilterDlg")->click();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(filter->isEnabled());
    EXPECT_TRUE(filter->isChecked());
    EXPECT_TRUE(child<QToolButton>(f, "tbErledigt")->isChecked());
    EXPECT_EQ(child<QLineEdit>(f, "edVon")->text(), QStringLiteral("02.03.2026"));
    EXPECT_EQ(filterLines(f), (QStringList{QStringLiteral("and ( F.FehlerDatum >= '02.03.2026')"),
                                           QStringLiteral(" and  F.Artikel_ID = 601 "),
                                           QStringLiteral(" order by F.ID, F.DATUM DESC")}));
    // Only defect 2 passes. It is closed but included, dated 05.03 and has article 601. Defect 1
    // is before the start date, and defect 3 has no article.
    EXPECT_EQ(ids(f), (QList<qint64>{2}));
    // The filter toggle switches the criteria off and on again.
    filter->click();
    EXPECT_EQ(ids(f), (QList<qint64>{2, 3}));
}

// Pictures of the list with a few hundred defects in both views and of the empty list, for a look
// at the layout (written to the folder FD_LIST_SHOTS names, when set).
TEST_F(FehlerListTest, ScreenshotsOfBothViewsAndOfTheEmptyList)
{
    testing_fd::DefectDataOptions o;
    o.defects = 300;
    // Three hundred generated defects, enough that the list does not read every row on opening.
    testing_fd::FillDefects(m_db->db(), o);
    TWin95Form *f = open();
    f->resize(1000, 640);
    f->show();
    QApplication::processEvents();
    ASSERT_GT(list(f)->recordCount(), 0);
    EXPECT_FALSE(list(f)->allFetched()) << "the list read every row when it opened";
    // Without FD_LIST_SHOTS the grabs are only checked to be non-empty, and nothing is written.
    const QString dir = qEnvironmentVariable("FD_LIST_SHOTS");
    auto shot = [&](const char *name) {
        QApplication::processEvents();
        const QPixmap pm = f->grab();
        EXPECT_FALSE(pm.isNull());
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            pm.save(QDir(dir).filePath(QString::fromLatin1(name)));
        }
    };
    shot("list-expanded.png");
    f->findChild<QAction *>(QStringLiteral("ArtikelMitarbeiter1"))->trigger();
    shot("list-short.png");
    // Triggered back to the expanded view. The choice is kept for later windows, so this returns
    // it to the default.
    f->findChild<QAction *>(QStringLiteral("ArtikelMitarbeiter1"))->trigger();
    // Marking every defect deleted and rereading gives the empty-list picture.
    m_db->db().executeImmediate(QStringLiteral("update FEHLER set DD = current_timestamp"));
    readData(f);
    shot("list-empty.png");
}

} // namespace
