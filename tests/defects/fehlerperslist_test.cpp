// The defects of a company by contact person, "Fehler - Personen" (TFehlerPersVerwaltungForm in
// Fehler.mdl): created through the registry as the company dossier creates its pages, told the
// company, narrowed by ticking persons, and shown inside the dossier.

#include "defectsfixture.h"

#include "host/shellware/checklist.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/win95form.h"
#include "kit/cardlist.h"
#include "kit/embeddedpage.h"
#include "platform/db/dataset.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Registry class name used both to create the page and to look up its manifest.
const QString kClass = QStringLiteral("TFehlerPersVerwaltungForm");


// Company 702 has four live contact persons and five defects. Company 703 has neither, so it
// serves as the empty case when the page is switched to another company.
class FehlerPersListTest : public DefectsTest
{
protected:
    void SetUp() override
    {
        DefectsTest::SetUp();
        loadFehler();
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (702, 'Kunde', 'Kunde KG', 3)");
        // Company 703 gets no persons and no defects, so switching to it must empty both lists.
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (703, 'Andere', 'Andere KG', 3)");
        // Contact persons of 702: Berger (2 defects), Albers (2), Cordes (1), Dorn (none), and a deleted one.
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP, FIRMEN_ID) values (801, 'Berger', 'Anna', 2, 702)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP, FIRMEN_ID) values (802, 'Albers', 'Ben', 2, 702)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP, FIRMEN_ID) values (803, 'Cordes', 'Carl', 2, 702)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP, FIRMEN_ID) values (804, 'Dorn', 'Dina', 2, 702)");
        // Person 805 has DD set and is absent from the expected person list, so persons with DD
        // set are left out.
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP, FIRMEN_ID, DD) values (805, 'Ex', 'Egon', 2, 702, current_timestamp)");
        // The FEHLERDATUM values straddle the end of 15.03.2026 (14th 23:59, 15th 23:59:58, 16th
        // 00:00). An end date of 15.03.2026 keeps defect 3 and drops defect 4 only if the bound
        // reaches the last second of the day.
        defect(1, "2026-03-01", 801, 1, "2026-03-01 10:00:00");
        defect(2, "2026-03-02", 802, 1, "2026-03-14 23:59:00");
        defect(3, "2026-03-03", 803, 1, "2026-03-15 23:59:58");
        defect(4, "2026-03-04", 801, 1, "2026-03-16 00:00:00");
        // Albers is still shown with (2), defects 2 and 5, so the person counts include defects
        // where the company is not charged. The defect list leaves this one out.
        defect(5, "2026-03-05", 802, 0, "2026-03-05 10:00:00");   // 702 takes part, but is not charged
    }
    void TearDown() override
    {
        // Destroys the registry's forms before the base fixture's own teardown runs.
        Modinfo::DestroyAllForms();
        DefectsTest::TearDown();
    }
    // A customer complaint of company 702 naming contact person `person`.
    void defect(int id, const char *datum, int person, int charged, const char *fehlerDatum)
    {
        // After .arg(id) fills both %1 markers, the two-string arg fills %2 and %3, then charged
        // goes to %4 and person to %5. DATUM is the given day at 08:00, and FEHLERDATUM is the
        // full timestamp given.
        m_db->db().executeImmediate(
            QStringLiteral("insert into FEHLER (ID, FEHLERTYP, DATUM, FEHLERDATUM, KUNDEN_ID, CK_KUNDEN, KUNDENPERS_ID, ERLEDIGT, "
                           "BESCHREIBUNG) values (%1, 3, '%2 08:00:00', '%3', 702, %4, %5, 0, 'Reklamation %1')")
                .arg(id)
                .arg(QString::fromLatin1(datum), QString::fromLatin1(fehlerDatum))
                .arg(charged)
                .arg(person));
    }

    // The list as the dossier creates it: inside a window, then told the company.
    TWin95Form *page(QWidget *parent, qint64 firma)
    {
        // Created under the given parent through the registry, then told the company through its
        // Firmen_ID property, the order the test relies on.
        TWin95Form *f = Modinfo::CreateForm(kClass, {}, -1, parent, true);
        EXPECT_NE(f, nullptr);
        Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), firma);
        return f;
    }
    // The page's defect dataset is found by object name. ids returns its IDs in list order.
    static db::DataSet *list(TWin95Form *f) { return f->findChild<db::DataSet *>(QStringLiteral("qryFehler")); }
    static QList<qint64> ids(TWin95Form *f) { return ListIds(list(f)); }
    static QStringList persons(TWin95Form *f)
    {
        QStringList out;
        // PersonTexts and FilterLines are reached by name through the meta-object, so the page
        // must expose them as invokable. A failed call fails the test and yields an empty list.
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "PersonTexts", Q_RETURN_ARG(QStringList, out)));
        return out;
    }
    static QStringList filterLines(TWin95Form *f)
    {
        QStringList lines;
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "FilterLines", Q_RETURN_ARG(QStringList, lines)));
        return lines;
    }
};

TEST_F(FehlerPersListTest, PersonsWithTheirDefectCountsAndTickingNarrowsTheChargedDefects)
{
    const Modinfo::ClassEntry *e = Modinfo::FindClass(kClass);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->manifest->Description, QStringLiteral("Fehler - Personenverwaltung"));
    EXPECT_EQ(e->manifest->LinkedTools, QStringLiteral("ToolsToolbar"));
    auto parent = std::make_unique<QWidget>();
    parent->resize(900, 500);
    TWin95Form *f = page(parent.get(), 702);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Fehler - Personen"));
    // Sorted by surname, so index 0 is Albers and index 1 Berger. The deleted person Ex is
    // missing.
    EXPECT_EQ(persons(f), (QStringList{QStringLiteral("Albers, Ben (2)"), QStringLiteral("Berger, Anna (2)"),
                                       QStringLiteral("Cordes, Carl (1)"), QStringLiteral("Dorn, Dina (0)")}));
    // No person ticked: every defect charged to the company, not the one it only takes part in.
    EXPECT_EQ(ids(f), (QList<qint64>{4, 3, 2, 1}));
    // The company is matched as charged firm, as charged customer or as charged material supplier.
    // Rows are ordered by DATUM descending, which gives 4, 3, 2, 1.
    EXPECT_EQ(filterLines(f), (QStringList{QStringLiteral(" and F.Erledigt = 0 "),
                                           QStringLiteral(" and  ((F.Firmen_ID = 702 and F.CK_Firmen = 1) "),
                                           QStringLiteral(" or (F.Kunden_ID = 702 and F.CK_Kunden = 1) "),
                                           QStringLiteral(" or (F.Mat_Lieferant_ID = 702 and F.CK_Matlieferant = 1)) "),
                                           QStringLiteral(" order by F.DATUM DESC ")}));
    // 04.03.2026 is the DATUM of defect 4, the newest of the four shown.
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|4 Fehler angezeigt, erfasst: 04.03.2026 "));

    // Ticking two persons lists only their defects (and reads at once).
    auto *cl = f->findChild<TCheckList *>(QStringLiteral("clPerson"));
    ASSERT_NE(cl, nullptr);
    // Index 1 is Berger (801) and index 2 is Cordes (803) in the alphabetical list. Their defects
    // 1 and 4, and 3, give 4, 3, 1.
    cl->SetChecked(1, true);   // Berger
    cl->SetChecked(2, true);   // Cordes
    EXPECT_TRUE(filterLines(f).contains(QStringLiteral(" and F.KundenPers_ID in (801,803) ")));
    EXPECT_EQ(ids(f), (QList<qint64>{4, 3, 1}));
    // Unticking Berger leaves only Cordes, so only defect 3 remains.
    cl->SetChecked(1, false);
    EXPECT_EQ(ids(f), (QList<qint64>{3}));

    // Another company: its (empty) person list and no defects.
    kit::EmbeddedPage *p = kit::AsPage(f);
    ASSERT_NE(p, nullptr);
    // Switching company through the embedded-page interface rather than the property must reload
    // both the persons and the defects.
    p->setSubject(kit::Subject::company(703, 3));
    EXPECT_TRUE(persons(f).isEmpty());
    EXPECT_EQ(ids(f), QList<qint64>{});
    auto *tools = f->findChild<QToolBar *>(QStringLiteral("ToolsToolbar"));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->windowTitle(), QStringLiteral("Filtertools (Fehler - Verwaltung)"));
    EXPECT_GE(cl->minimumWidth(), 120);
    // The check list's parent must be a splitter with a usable minimum width.
    EXPECT_NE(qobject_cast<QSplitter *>(cl->parentWidget()), nullptr) << "the persons stand beside the cards on a splitter";
}

TEST_F(FehlerPersListTest, AnEndDateAloneCoversTheWholeDay)
{
    auto parent = std::make_unique<QWidget>();
    parent->resize(900, 500);
    TWin95Form *f = page(parent.get(), 702);
    // Shown so that focus and the simulated keys reach the edit field.
    parent->show();
    auto *bis = f->findChild<QLineEdit *>(QStringLiteral("edBis"));
    ASSERT_NE(bis, nullptr);
    bis->setFocus();
    // The old content is selected and deleted before the new date is typed, and Return applies it.
    bis->selectAll();
    QTest::keyClick(bis, Qt::Key_Backspace);
    QTest::keyClicks(bis, QStringLiteral("15.03.2026"));
    QTest::keyClick(bis, Qt::Key_Return);
    // Defect 4 at 16.03 00:00 falls out. Defect 3 at 23:59:58 on the 15th stays, so the typed date
    // is extended to 23:59:59.
    EXPECT_EQ(ids(f), (QList<qint64>{3, 2, 1}));
    EXPECT_TRUE(filterLines(f).contains(QStringLiteral("and ( F.FehlerDatum <= '15.03.2026 23:59:59')")));
}

// Pictures of the list on its own and as the page of the company dossier (when the dossier's
// library is built beside this one), to FD_LIST_SHOTS when set.
TEST_F(FehlerPersListTest, ScreenshotsAloneAndInsideTheDossier)
{
    const QString dir = qEnvironmentVariable("FD_LIST_SHOTS");
    // Processes pending events so layout and painting settle, then grabs the widget. The file is
    // written only when FD_LIST_SHOTS is set, otherwise the grab is merely checked to be non-null.
    auto shot = [&](QWidget *w, const char *name) {
        QApplication::processEvents();
        const QPixmap pm = w->grab();
        EXPECT_FALSE(pm.isNull());
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            pm.save(QDir(dir).filePath(QString::fromLatin1(name)));
        }
    };
    auto parent = std::make_unique<QWidget>();
    parent->resize(1000, 600);
    TWin95Form *f = page(parent.get(), 702);
    f->resize(1000, 600);
    parent->show();
    shot(parent.get(), "persons-expanded.png");
    // The picture taken after this action is saved as persons-short.png.
    f->findChild<QAction *>(QStringLiteral("ArtikelMitarbeiter1"))->trigger();
    shot(parent.get(), "persons-short.png");
    // Standalone forms and their parent go away before the dossier creates its own instance of the
    // page.
    Modinfo::DestroyAllForms();
    parent.reset();

    // The dossier library is expected in the same directory as the Fehler library.
    const QString mappe = QFileInfo(QStringLiteral(FD_FEHLER_MDL)).dir().filePath(QStringLiteral("Betriebsmappe.mdl"));
    if (!QFileInfo::exists(mappe))
        GTEST_SKIP() << "no dossier library beside Fehler.mdl";
    // When the dossier class is not registered yet, only its library is linked into a private
    // temporary directory and loaded from there. The directory is static so it outlives the loaded
    // module.
    if (!Modinfo::IsFormPresent(QStringLiteral("TFrmBetriebsmappe"))) {
        static QTemporaryDir more;
        ASSERT_TRUE(QFile::link(mappe, QDir(more.path()).filePath(QStringLiteral("Betriebsmappe.mdl"))));
        Modinfo::LoadModules(more.path(), true);
    }
    if (!Modinfo::IsFormPresent(QStringLiteral("TFrmBetriebsmappe")))
        GTEST_SKIP() << "the dossier library did not load";
    for (const char *cls : {"TFehlerPersVerwaltungForm", "TNotizVerwaltungForm"}) {
        // Defect 6 and its notes are inserted only before the notes page run, so the persons page
        // run still sees defects 4, 3, 2, 1.
        if (qstrcmp(cls, "TNotizVerwaltungForm") == 0) {
            // The notes page keeps the notes of the defects whose article supplier is the company.
            exec("insert into FEHLER (ID, FEHLERTYP, DATUM, FIRMEN_ID, ERLEDIGT, BESCHREIBUNG) "
                 "values (6, 2, '2026-03-06 08:00:00', 702, 0, 'Naht offen')");
            exec("insert into FENOTIZ (FEHLER_ID, DC, STATUS, FLAG, PERSONALID, BETREFF, TEXT, ANGELEGT_VON, TERMIN) "
                 "values (6, '2026-03-07 09:00:00', 0, 5, 801, 'Rückruf', 'Kundin ruft zurück', 'chefin', '2026-03-12 00:00:00')");
            exec("insert into FENOTIZ (FEHLER_ID, DC, STATUS, FLAG, PERSONALID, BETREFF, TEXT, ANGELEGT_VON) "
                 "values (6, '2026-03-08 10:30:00', 0, 32, 802, 'Gutschrift', 'Gutschrift an die Geschäftsführung gemeldet', 'chefin')");
        }
        // The dossier gets company 702 and the class name of the page to open first.
        TWin95Form *m = Modinfo::CreateAndRunForm(QStringLiteral("TFrmBetriebsmappe"), {QVariant(702), QString::fromLatin1(cls)}, 1);
        ASSERT_NE(m, nullptr);
        m->resize(1200, 700);
        m->show();
        QObject *current = nullptr;
        // The current page must be of the requested class and must carry company 702, which shows
        // the dossier passed the company on.
        QMetaObject::invokeMethod(m, "CurrentPageObject", Q_RETURN_ARG(QObject *, current));
        ASSERT_NE(current, nullptr);
        EXPECT_STREQ(current->metaObject()->className(), cls);
        EXPECT_EQ(current->property("Firmen_ID").toLongLong(), 702);
        if (qstrcmp(cls, "TFehlerPersVerwaltungForm") == 0) {
            EXPECT_EQ(ids(static_cast<TWin95Form *>(current)), (QList<qint64>{4, 3, 2, 1}));
            shot(m, "dossier-persons.png");
        } else {
            // A positive Notiz_ID means a note of the company is current on the notes page.
            EXPECT_EQ(current->property("Notiz_ID").toLongLong() > 0, true) << "the company's notes are listed";
            shot(m, "dossier-notes.png");
        }
        // Each pass destroys its dossier so the next class starts with a fresh one.
        Modinfo::DestroyForm(m);
    }
}

} // namespace
