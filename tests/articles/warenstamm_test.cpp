// The article master: arguments and filters, the external number, new and deleted articles,
// lookup lists, the timer that merges fast navigation and the two detail pages.

#include "articlesfixture.h"

#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/systools.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Form bundles what the tests use from one article master: the form, its list and article
// datasets, and the navigator. current reads the published Artikel_ID.
struct Form
{
    TWin95Form *form;
    db::DataSet *list, *artikel;
    TExtNavigator *nav;
    qint64 current() const { return Systools::GetCompOrdProp(form, QStringLiteral("Artikel_ID")); }
};

Form openWarenstamm(const QVariantList &args = {})
{
    // The last argument is the index of the last passed argument: -1 without arguments, 0 with
    // one.
    TWin95Form *f = Modinfo::CreateAndRunForm(QStringLiteral("TWarenstammForm"), args, int(args.size()) - 1);
    EXPECT_NE(f, nullptr);
    return Form{f, f->findChild<db::DataSet *>(QStringLiteral("ArtikelList")), f->findChild<db::DataSet *>(QStringLiteral("Artikel")),
                f->findChild<TExtNavigator *>(QStringLiteral("Navigator"))};
}

// Replaces the editor's text as a user does: select all, delete, type key by key (the editors'
// input filters see every key).
void typeInto(QWidget *form, const char *name, const QString &text)
{
    // These ASSERTs leave only this helper; the calling test keeps running after a failure.
    auto *e = form->findChild<QLineEdit *>(QString::fromLatin1(name));
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    // Comparing the result with the whole text shows that the editor's filter took every key, so
    // callers may pass only text the field accepts.
    ASSERT_EQ(e->text(), text) << name;
}
} // namespace

class WarenstammTest : public ArticlesTest
{
protected:
    void SetUp() override
    {
        ArticlesTest::SetUp();
        rot = farbe(QStringLiteral("Rot"));
        blau = farbe(QStringLiteral("Blau"));
        // The blank colour name and the empty short name are only there to prove that the lookup
        // lists skip them.
        farbe(QStringLiteral("   "));
        jacke = kurzb(QStringLiteral("Jacke"));
        hose = kurzb(QStringLiteral("Hose"));
        kurzb(QString());
        anorak = artikel(QStringLiteral("Anorak"), rot, jacke);
        bluse = artikel(QStringLiteral("Bluse"), blau, hose);
        cape = artikel(QStringLiteral("Cape"), rot, hose);
        // Altbestand gets 0 as its last argument, and the tests treat it as inactive, so it is
        // never listed.
        alt = artikel(QStringLiteral("Altbestand"), rot, jacke, 0);
    }
    qint64 rot = 0, blau = 0, jacke = 0, hose = 0;
    qint64 anorak = 0, bluse = 0, cape = 0, alt = 0;
};

TEST_F(WarenstammTest, ArgumentsSelectTheArticleAndTheColourFilter)
{
    struct Case
    {
        const char *what;
        QVariantList args;
        qint64 expect;
        QString colour;
        int rows;
    };
    const QString all = QStringLiteral("< alle Farben >");
    // Three active articles are listed without a filter. An inactive article falls back to the
    // first one, Anorak. Bluse is blue, so the Rot filter drops it, leaving two rows and again
    // Anorak. An unknown colour leaves the filter on all colours and still selects Cape.
    const Case cases[] = {
        {"no arguments", {}, anorak, all, 3},
        {"listed article", {QVariant(qlonglong(cape))}, cape, all, 3},
        {"inactive article", {QVariant(qlonglong(alt))}, anorak, all, 3},
        {"excluded by colour", {QVariant(qlonglong(bluse)), QStringLiteral("Rot")}, anorak, QStringLiteral("Rot"), 2},
        {"unknown colour", {QVariant(qlonglong(cape)), QStringLiteral("Lila")}, cape, all, 3},
    };
    for (const Case &c : cases) {
        Form f = openWarenstamm(c.args);
        auto *colours = f.form->findChild<QComboBox *>(QStringLiteral("cbFarbFilter"));
        EXPECT_EQ(f.current(), c.expect) << c.what;
        EXPECT_EQ(idOf(f.artikel), c.expect) << c.what;
        EXPECT_EQ(idOf(f.list), c.expect) << c.what;
        EXPECT_EQ(colours->currentText(), c.colour) << c.what;
        EXPECT_EQ(column(f.list, "BEZEICHNUNG").size(), c.rows) << c.what;
        // The status hint counts the listed rows, for example "3 Artikel".
        EXPECT_EQ(f.form->StatusHint(), QStringLiteral("%1 Artikel").arg(c.rows)) << c.what;
        EXPECT_EQ(f.form->findChild<QTabWidget *>(QStringLiteral("PageControl"))->currentIndex(), 0);
        Modinfo::DestroyForm(f.form);
    }
}

TEST_F(WarenstammTest, AnEmptyListLeavesNoCurrentArticle)
{
    exec(QStringLiteral("update ARTIKEL set AKTIV = 0"));
    Form f = openWarenstamm();
    // With every article inactive no article is current, so Artikel_ID reads 0, yet the article
    // dataset is open and empty.
    EXPECT_EQ(f.current(), 0);
    EXPECT_TRUE(f.artikel->isOpen());
    EXPECT_EQ(f.artikel->recordCount(), 0);
    EXPECT_EQ(f.form->StatusHint(), QStringLiteral("0 Artikel"));
}

TEST_F(WarenstammTest, ExternalNumberIsRebuiltBeforeEveryPost)
{
    // The number is built from three zero-padded parts of six, four and four digits. "5", "" and
    // "12" give "000005-0000-0012", and an empty part counts as zero.
    struct Case { const char *form, *qual, *fb, *expect; } cases[] = {
        {"1234", "56", "7", "001234-0056-0007"},
        {"", "", "", "000000-0000-0000"},
        {"999999", "9999", "9999", "999999-9999-9999"},
        {"5", "", "12", "000005-0000-0012"},
    };
    Form f = openWarenstamm({QVariant(qlonglong(bluse))});
    for (const Case &c : cases) {
        // Each pass enters edit explicitly, because the previous post returned the dataset to
        // browse.
        f.nav->click(TExtNavigator::nbEdit);
        ASSERT_EQ(f.artikel->state(), db::DataSet::Edit);
        typeInto(f.form, "AFFORM", QString::fromLatin1(c.form));
        typeInto(f.form, "AFQUAL", QString::fromLatin1(c.qual));
        typeInto(f.form, "AFFB", QString::fromLatin1(c.fb));
        f.nav->click(TExtNavigator::nbPost);
        EXPECT_EQ(sql(QStringLiteral("select DIZEVAVO from ARTIKEL where ID = %1").arg(bluse)).toString(), QLatin1String(c.expect));
        // The number field shows the rebuilt value at once, not only the database.
        EXPECT_EQ(f.form->findChild<QLineEdit *>(QStringLiteral("DIZEVAVO"))->text(), QLatin1String(c.expect));
    }
    // The number edits refuse what cannot be a part of the number.
    auto *afform = f.form->findChild<QLineEdit *>(QStringLiteral("AFFORM"));
    afform->clear();
    // The minus sign and the x are refused, and the seventh digit does not fit the six-digit part,
    // so "-12x34567" keeps "123456".
    QTest::keyClicks(afform, QStringLiteral("-12x34567"));
    EXPECT_EQ(afform->text(), QStringLiteral("123456"));
}

TEST_F(WarenstammTest, NumberPartsOutOfRangeAreRefusedAndNothingIsLost)
{
    // The editors take no such numbers (digits only, as many as the part has), but a stored
    // article may hold one, written by an import: a user who changes that article is told.
    struct Case { const char *field; qint64 value; const char *message; } cases[] = {
        {"AFFORM", 1234567, "Modellnummer"},
        {"AFFORM", -1, "Modellnummer"},
        {"AFQUAL", 10000, "Qualitätsnummer"},
        {"AFFB", -7, "Farbnummer"},
    };
    Form f = openWarenstamm({QVariant(qlonglong(cape))});
    for (const Case &c : cases) {
        // The row is reset to valid parts first, so each pass breaks exactly one part. Then the
        // refresh rereads the stored value.
        exec(QStringLiteral("update ARTIKEL set DIZEVAVO = '000001-0002-0003', AFFORM = 1, AFQUAL = 2, AFFB = 3 where ID = %1").arg(cape));
        // The out-of-range cases are 1234567 and -1 for the six-digit part, 10000 for a four-digit
        // part, and -7.
        exec(QStringLiteral("update ARTIKEL set %1 = %2 where ID = %3").arg(QLatin1String(c.field)).arg(c.value).arg(cape));
        f.nav->click(TExtNavigator::nbRefresh);
        f.nav->click(TExtNavigator::nbEdit);
        typeInto(f.form, "BEZEICHNUNG", QStringLiteral("Cape lang"));
        Dialogs::expectMessage(QString::fromUtf8(c.message));
        f.nav->click(TExtNavigator::nbPost);
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << c.field;
        // A refused post leaves the dataset in edit with the typed name, and the database keeps
        // both the old name and the old number.
        EXPECT_EQ(f.artikel->state(), db::DataSet::Edit) << c.field;
        EXPECT_EQ(f.form->findChild<QLineEdit *>(QStringLiteral("BEZEICHNUNG"))->text(), QStringLiteral("Cape lang"));
        EXPECT_EQ(sql(QStringLiteral("select BEZEICHNUNG || '/' || DIZEVAVO from ARTIKEL where ID = %1").arg(cape)).toString(),
                  QStringLiteral("Cape/000001-0002-0003"));
        // Cancel ends the refused edit before the next pass refreshes.
        f.nav->click(TExtNavigator::nbCancel);
    }
}

TEST_F(WarenstammTest, NewArticleTakesTheFiltersAndIsCommittedAtOnce)
{
    Form f = openWarenstamm();
    auto *colours = f.form->findChild<QComboBox *>(QStringLiteral("cbFarbFilter"));
    auto *groups = f.form->findChild<QComboBox *>(QStringLiteral("cbKurzbFilter"));
    choose(colours, QStringLiteral("Blau"));
    choose(groups, QStringLiteral("Jacke"));
    // No article is both blue and in Jacke, so the list is empty before the insert.
    EXPECT_EQ(f.list->recordCount(), 0);
    f.nav->click(TExtNavigator::nbInsert);
    ASSERT_EQ(f.artikel->state(), db::DataSet::Insert);
    // The new article takes the colour and group filters as its values.
    EXPECT_EQ(f.artikel->fieldByName(QStringLiteral("FARBE_ID")).asInt64(), blau);
    EXPECT_EQ(f.artikel->fieldByName(QStringLiteral("KURZB_ID")).asInt64(), jacke);
    EXPECT_EQ(f.form->findChild<QComboBox *>(QStringLiteral("FARBE_ID"))->currentText(), QStringLiteral("Blau"));
    typeInto(f.form, "BEZEICHNUNG", QStringLiteral("Daunenjacke"));
    typeInto(f.form, "AFFORM", QStringLiteral("12"));
    f.nav->click(TExtNavigator::nbPost);
    ASSERT_EQ(f.artikel->state(), db::DataSet::Browse);
    const qint64 id = f.current();
    // The new ID is checked to be greater than Altbestand's, the last fixture article.
    EXPECT_GT(id, alt);
    EXPECT_EQ(idOf(f.list), id);
    // The row is read through another attachment. Seeing it there proves that the post was
    // committed.
    auto other = m_db->attachAgain();
    db::Transaction tr(other.get(), db::Transaction::readParams());
    tr.start();
    EXPECT_EQ(db::Query::selectValue(tr, QStringLiteral("select BEZEICHNUNG || '|' || DIZEVAVO || '|' || AKTIV || '|' || FARBE_ID "
                                                         "|| '|' || KURZB_ID from ARTIKEL where DC is not null and ID = %1").arg(id))
                  .toString(),
              QStringLiteral("Daunenjacke|000012-0000-0000|1|%1|%2").arg(blau).arg(jacke));
    tr.commit();
}

TEST_F(WarenstammTest, DeleteSwitchesTheArticleInactiveAndMovesOn)
{
    // An error row refers to Bluse. It still does so at the end, because deleting only deactivates
    // the article.
    const qint64 fehler = ins(QStringLiteral("insert into FEHLER (ARTIKEL_ID) values (%1)").arg(bluse));
    Form f = openWarenstamm({QVariant(qlonglong(bluse))});
    // Deleting Bluse moves on to Cape. Deleting Cape, now the last listed row, moves to Anorak.
    struct Case { qint64 target, next; } cases[] = {{bluse, cape}, {cape, anorak}};
    for (const Case &c : cases) {
        Systools::SetCompOrdProp(f.form, QStringLiteral("Artikel_ID"), c.target);
        f.list->locate(QStringLiteral("ID"), c.target);
        Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("löschen"));
        f.nav->click(TExtNavigator::nbDelete);
        // Delete sets AKTIV to 0 instead of removing the row, and the list no longer finds it.
        EXPECT_EQ(sql(QStringLiteral("select AKTIV from ARTIKEL where ID = %1").arg(c.target)).toInt(), 0);
        EXPECT_FALSE(f.list->locate(QStringLiteral("ID"), c.target));
        EXPECT_EQ(f.current(), c.next);
        EXPECT_EQ(idOf(f.list), c.next);
        EXPECT_EQ(idOf(f.artikel), c.next);
    }
    // The table still holds all four fixture articles.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from ARTIKEL")).toInt(), 4);
    EXPECT_EQ(sql(QStringLiteral("select ARTIKEL_ID from FEHLER where ID = %1").arg(fehler)).toLongLong(), bluse);
}

TEST_F(WarenstammTest, LookupListsSkipBlankNamesAndKeepOneAllEntry)
{
    Form f = openWarenstamm({QVariant(qlonglong(cape))});
    const QStringList colours{QStringLiteral("< alle Farben >"), QStringLiteral("Blau"), QStringLiteral("Rot")};
    const QStringList groups{QStringLiteral("< alle Kurzbez. >"), QStringLiteral("Hose"), QStringLiteral("Jacke")};
    // Grün is added behind the open form, so only a rebuild can make it appear.
    farbe(QStringLiteral("Grün"));
    // A notification without the lookup bit rebuilds nothing.
    Modinfo::BroadcastGlobalChanged(1);
    EXPECT_EQ(items(f.form->findChild<QComboBox *>(QStringLiteral("cbFarbFilter"))), colours);
    // Broadcasting twice shows that a rebuild replaces the entries: there is still a single "<
    // alle Farben >" and Grün appears once.
    Modinfo::BroadcastGlobalChanged(2);
    Modinfo::BroadcastGlobalChanged(2);
    const QStringList withGreen{QStringLiteral("< alle Farben >"), QStringLiteral("Blau"), QStringLiteral("Grün"), QStringLiteral("Rot")};
    EXPECT_EQ(items(f.form->findChild<QComboBox *>(QStringLiteral("cbFarbFilter"))), withGreen);
    EXPECT_EQ(items(f.form->findChild<QComboBox *>(QStringLiteral("FARBE_ID"))), withGreen);
    EXPECT_EQ(items(f.form->findChild<QComboBox *>(QStringLiteral("cbKurzbFilter"))), groups);
    EXPECT_EQ(items(f.form->findChild<QComboBox *>(QStringLiteral("KURZB_ID"))), groups);
    // The lookup columns of the article show the entries' texts.
    EXPECT_EQ(f.form->findChild<QComboBox *>(QStringLiteral("FARBE_ID"))->currentText(), QStringLiteral("Rot"));
    EXPECT_EQ(f.form->findChild<QComboBox *>(QStringLiteral("KURZB_ID"))->currentText(), QStringLiteral("Hose"));
    EXPECT_EQ(f.artikel->fieldByName(QStringLiteral("FARBE_ID")).displayText(), QStringLiteral("Rot"));
}

TEST_F(WarenstammTest, FastNavigationLoadsTheArticleOnce)
{
    // Sixty more active articles, Z000 to Z059, give the list enough rows for fifty steps.
    exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 60) do begin "
                        "insert into ARTIKEL (BEZEICHNUNG, AKTIV) values ('Z' || lpad(:i, 3, '0'), 1); i = i + 1; end end"));
    Form f = openWarenstamm();
    ASSERT_EQ(f.current(), anorak);
    int loads = 0;
    // afterOpen counts every load of the article; the handler is removed at the end because it
    // refers to a local counter.
    const int counting = f.artikel->afterOpen.add([&loads](db::DataSet &) { ++loads; });
    // The timer's runs are waited for, not timed: a slow machine makes this slower, not wrong.
    auto *timer = f.form->findChild<QTimer *>(QStringLiteral("ArtikelTimer"));
    ASSERT_NE(timer, nullptr);
    QSignalSpy runs(timer, &QTimer::timeout);
    for (int i = 0; i < 50; ++i)
        f.list->next();
    // The fifty steps load nothing themselves; the load waits for the timer.
    EXPECT_EQ(loads, 0);
    const qint64 target = idOf(f.list);
    ASSERT_TRUE(runs.wait(10000));
    // Fifty steps give one timeout and one load, of the row the list ended on.
    EXPECT_EQ(runs.count(), 1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(f.current(), target);
    EXPECT_EQ(idOf(f.artikel), target);
    // Standing on the loaded row, a further timer run loads nothing.
    timer->start();
    ASSERT_TRUE(runs.wait(10000));
    EXPECT_EQ(loads, 1);
    f.artikel->afterOpen.remove(counting);
}

TEST_F(WarenstammTest, DetailPagesShowTheBillOfMaterialsAndTheCustomers)
{
    const qint64 futter = matKurz(QStringLiteral("Futter"));
    // The supplier's name holds a CR LF, which the list shows as "Stoff GmbH".
    const qint64 lieferer = ins(QStringLiteral("insert into FIRMEN (BEZEICHNUNG, TYP) values ('Stoff' || ascii_char(13) || ascii_char(10) || 'GmbH', 2)"));
    const qint64 baumwolle = material(QStringLiteral("Baumwolle"), QString(), lieferer, futter, QStringLiteral("fein"));
    const qint64 knopf = material(QStringLiteral("Knopf"), QStringLiteral("rund"), lieferer, 0);
    const qint64 ohneLieferer = material(QStringLiteral("Garn"), QString(), 0, futter);
    auto pos = [&](qint64 mat, int p, double verbrauch) {
        ins(QStringLiteral("insert into STLISTE (ARTIKEL_ID, MATERIAL_ID, POS, VERBRAUCH, MSTGROESSE) values (%1, %2, %3, %4, '38')")
                .arg(anorak).arg(mat).arg(p).arg(verbrauch));
    };
    pos(baumwolle, 2, 1.5);
    pos(knopf, 1, 4);
    pos(ohneLieferer, 3, 1);
    // Material 999999 does not exist, so this position cannot join to a material.
    pos(999999, 4, 1);
    const qint64 kunde = firma(QStringLiteral("Modehaus"));
    const qint64 meier = mitarbeiter(QStringLiteral("Meier"), QStringLiteral("Hans"));
    ins(QStringLiteral("insert into PREISE (ARTIKEL_ID, KUNDEN_ID, VT_ID, PREIS, AKTIV, VARIANTE) values (%1, %2, %3, 12.5, 1, 3)")
            .arg(anorak).arg(kunde).arg(meier));
    ins(QStringLiteral("insert into PREISE (ARTIKEL_ID, KUNDEN_ID, VT_ID, PREIS, AKTIV) values (%1, %2, %3, 99, 0)")
            .arg(anorak).arg(kunde).arg(meier));

    Form f = openWarenstamm();
    db::DataSet *st = ds(f.form, "StListe");
    db::DataSet *kd = ds(f.form, "Kunden");
    ASSERT_TRUE(st->isOpen());
    // The customers page has not been shown, so its dataset stays closed.
    EXPECT_FALSE(kd->isOpen());
    // Only Knopf and Baumwolle are listed: Garn has supplier 0, and 999999 has no material. They
    // are ordered by position, Knopf at 1 and Baumwolle at 2.
    EXPECT_EQ(column(st, "NAME"), (QStringList{QStringLiteral("Knopf rund"), QStringLiteral("Baumwolle")}));
    EXPECT_EQ(column(st, "Kurzname"), (QStringList{QString(), QStringLiteral("Futter")}));
    EXPECT_EQ(column(st, "FIRMA", true), (QStringList{QStringLiteral("Stoff GmbH"), QStringLiteral("Stoff GmbH")}));
    // Consumption shows three decimals with a comma: 4 becomes "4,000".
    EXPECT_EQ(column(st, "VERBRAUCH", true), (QStringList{QStringLiteral("4,000"), QStringLiteral("1,500")}));
    EXPECT_EQ(column(st, "MATID"), (QStringList{QString::number(knopf), QString::number(baumwolle)}));
    // "Saison" sorts by the default compound order; a second click descends its last key.
    auto *grid = f.form->findChild<QTableView *>(QStringLiteral("StListeGrid"));
    struct Click { int column; const char *order; const char *firstName; } clicks[] = {
        {8, "order by S.Pos, S.VERBRAUCH, s.FERTIGUNGSART", "Knopf rund"},
        {8, "order by S.Pos, S.VERBRAUCH, s.FERTIGUNGSART DESC", "Knopf rund"},
        {1, "order by 1", "Baumwolle"},
        {1, "order by 1 DESC", "Knopf rund"},
    };
    for (const Click &c : clicks) {
        emit grid->horizontalHeader()->sectionClicked(c.column);
        // The Order macro shows the clause each click sets. Column 8 toggles DESC on the last key
        // of the compound order, and column 1 sorts by the first column, ascending and then
        // descending.
        EXPECT_EQ(st->macro(QStringLiteral("Order")), QLatin1String(c.order));
        EXPECT_EQ(st->fieldByName(QStringLiteral("NAME")).asString(), QLatin1String(c.firstName)) << c.order;
    }
    // The customers page loads when it is shown, the bill of materials is closed meanwhile.
    f.form->findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(1);
    // Showing page 1 opens the customers and closes the bill of materials.
    ASSERT_TRUE(kd->isOpen());
    EXPECT_FALSE(st->isOpen());
    // The inactive price of 99 is left out. The variant shows as " Variante: 3" and the price as
    // "12,50".
    EXPECT_EQ(column(kd, "FIRMA"), QStringList{QStringLiteral("Modehaus")});
    EXPECT_EQ(column(kd, "Mitarbeiter"), QStringList{QStringLiteral("Meier, Hans")});
    EXPECT_EQ(column(kd, "Bemerkung"), QStringList{QStringLiteral(" Variante: 3")});
    EXPECT_EQ(column(kd, "PREIS", true), QStringList{QStringLiteral("12,50")});
    EXPECT_EQ(column(kd, "FIRMENNUMMER"), QStringList{QStringLiteral("K-Modehaus")});
}

TEST_F(WarenstammTest, FullNumberPartMovesTheFocusOn)
{
    Form f = openWarenstamm({QVariant(qlonglong(anorak))});
    // The form is shown and active so that focus changes actually take place.
    f.form->show();
    f.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.form));
    auto *afform = f.form->findChild<QLineEdit *>(QStringLiteral("AFFORM"));
    auto *afqual = f.form->findChild<QLineEdit *>(QStringLiteral("AFQUAL"));
    auto *affb = f.form->findChild<QLineEdit *>(QStringLiteral("AFFB"));
    afform->setFocus();
    QTest::keyClicks(afform, QStringLiteral("12345"));
    EXPECT_TRUE(afform->hasFocus());
    // The sixth digit fills the six-digit part and moves focus on; four digits in the next part do
    // the same.
    QTest::keyClicks(afform, QStringLiteral("6"));
    EXPECT_TRUE(afqual->hasFocus());
    QTest::keyClicks(afqual, QStringLiteral("0042"));
    EXPECT_TRUE(affb->hasFocus());
    // Cancel discards the changes the typed keys made to the article.
    f.artikel->cancel();
}

TEST_F(WarenstammTest, AnImportBetweenReadAndSaveIsReportedAndNothingIsLost)
{
    // The article gets the parts 100, 1 and 1 with a matching number, which the import call below
    // passes.
    exec(QStringLiteral("update ARTIKEL set DIZEVAVO = '000100-0001-0001', AFFORM = 100, AFQUAL = 1, AFFB = 1 where ID = %1").arg(bluse));
    // The import rewrites the article on an attachment of its own, as another program would.
    auto import = [&]() {
        auto other = m_db->attachAgain();
        db::Transaction tr(other.get(), db::Transaction::writeParams());
        tr.start();
        // The stored procedure runs on its own attachment and returns Bluse's ID, so it rewrote
        // this article rather than creating a new one.
        EXPECT_EQ(db::Query::selectValue(tr, QStringLiteral("select LID from SP_IMPORT_ARTIKEL(100, 1, 1, %1, %2, "
                                                             "'000100-0001-0001', 'Bluse (Import)')")
                                                 .arg(hose)
                                                 .arg(blau))
                      .toLongLong(),
                  bluse);
        tr.commit();
    };
    auto shown = [](const Form &f) { return f.form->findChild<QLineEdit *>(QStringLiteral("BEZEICHNUNG"))->text(); };
    // Saving typed changes, and the soft delete (which saves AKTIV = 0).
    struct Case { const char *what; bool remove; } cases[] = {{"save", false}, {"delete", true}};
    Form f = openWarenstamm({QVariant(qlonglong(bluse))});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass rereads first, so the form works from the row as it stood before the import.
        f.nav->click(TExtNavigator::nbRefresh);
        if (!c.remove) {
            f.nav->click(TExtNavigator::nbEdit);
            typeInto(f.form, "BEZEICHNUNG", QStringLiteral("Bluse lang"));
        }
        import();
        if (c.remove)
            Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("löschen"));
        // In the delete case the question comes first and then the refusal. Both are queued before
        // the click that shows them.
        Dialogs::expectMessage(QStringLiteral("anderen Benutzer"));
        f.nav->click(c.remove ? TExtNavigator::nbDelete : TExtNavigator::nbPost);
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
        // The import's change is kept; a typed change stays on screen for the user.
        EXPECT_EQ(sql(QStringLiteral("select BEZEICHNUNG || '|' || AKTIV from ARTIKEL where ID = %1").arg(bluse)).toString(),
                  QStringLiteral("Bluse (Import)|1"));
        EXPECT_EQ(f.current(), bluse);
        if (!c.remove) {
            // A refused save stays in edit with the typed name on screen, and cancel drops it.
            EXPECT_EQ(f.artikel->state(), db::DataSet::Edit);
            EXPECT_EQ(shown(f), QStringLiteral("Bluse lang"));
            f.nav->click(TExtNavigator::nbCancel);
        }
        // Read again, the article shows the import and takes the user's change.
        f.nav->click(TExtNavigator::nbRefresh);
        EXPECT_EQ(shown(f), QStringLiteral("Bluse (Import)"));
    }
    f.nav->click(TExtNavigator::nbEdit);
    typeInto(f.form, "BEZEICHNUNG", QStringLiteral("Bluse lang"));
    // After the refresh the edit is based on the import's version, so this save goes through.
    f.nav->click(TExtNavigator::nbPost);
    EXPECT_EQ(f.artikel->state(), db::DataSet::Browse);
    // A second save on the stamp the first one wrote goes through as well.
    f.nav->click(TExtNavigator::nbEdit);
    typeInto(f.form, "BEZEICHNUNG", QStringLiteral("Bluse kurz"));
    // A second save on the row that the first save just wrote also goes through.
    f.nav->click(TExtNavigator::nbPost);
    EXPECT_EQ(f.artikel->state(), db::DataSet::Browse);
    EXPECT_EQ(sql(QStringLiteral("select BEZEICHNUNG from ARTIKEL where ID = %1").arg(bluse)).toString(), QStringLiteral("Bluse kurz"));
    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("löschen"));
    // With no outside change since the last read, the delete now sets AKTIV to 0.
    f.nav->click(TExtNavigator::nbDelete);
    EXPECT_EQ(sql(QStringLiteral("select AKTIV from ARTIKEL where ID = %1").arg(bluse)).toInt(), 0);
}
