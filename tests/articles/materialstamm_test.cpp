// The material master: list, filter and orders, the article grid of the current material and its
// sort, the published properties and the merge timer.

#include "articlesfixture.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/user.h"

#include "host/shellware/systools.h"
#include "platform/db/dberror.h"

#include <QTableView>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class MaterialstammTest : public ArticlesTest
{
protected:
    void SetUp() override
    {
        ArticlesTest::SetUp();
        futter = matKurz(QStringLiteral("Futter"));
        oberstoff = matKurz(QStringLiteral("Oberstoff"));
        // A short name of only spaces is inserted so that the filter list can show it is left out.
        matKurz(QStringLiteral("  "));
        zulieferer = firma(QStringLiteral("Zulieferer"), 2);
        alpha = firma(QStringLiteral("Alpha"), 2);
        // Numbers in an order of their own: by number Wolle, Acryl, Baumwolle.
        baumwolle = material(QStringLiteral("Baumwolle"), QStringLiteral("fein"), zulieferer, futter, QString(),
                             QStringLiteral("000300-0001-0001"));
        // Acryl has no supplier (0 becomes null) and the short name Oberstoff, which gives the
        // empty FIRMA and the missing articles checked later.
        acryl = material(QStringLiteral("Acryl"), QString(), 0, oberstoff, QString(), QStringLiteral("000200-0001-0001"));
        wolle = material(QStringLiteral("Wolle"), QString(), alpha, futter, QString(), QStringLiteral("000100-0001-0001"));
        const qint64 rot = farbe(QStringLiteral("Rot"));
        const qint64 blau = farbe(QStringLiteral("Blau"));
        jacke = artikel(QStringLiteral("Jacke"), rot, 0, 1, QStringLiteral("000001-0001-0001"));
        // Altware is inactive (AKTIV 0), so the grid test can show that inactive articles are
        // listed too.
        alt = artikel(QStringLiteral("Altware"), blau, 0, 0, QStringLiteral("000002-0001-0001"));
        // Jacke is linked twice and Altware once, giving Baumwolle three parts-list positions
        // while Acryl and Wolle have none.
        for (qint64 a : {jacke, jacke, alt})
            ins(QStringLiteral("insert into STLISTE (ARTIKEL_ID, MATERIAL_ID) values (%1, %2)").arg(a).arg(baumwolle));
    }
    TWin95Form *open(const QVariantList &args = {})
    {
        // With no arguments one less than the count is -1, with one argument it is 0.
        TWin95Form *f = Modinfo::CreateAndRunForm(QStringLiteral("TMaterialstammForm"), args, int(args.size()) - 1);
        EXPECT_NE(f, nullptr);
        return f;
    }
    static qint64 current(TWin95Form *f) { return Systools::GetCompOrdProp(f, QStringLiteral("Material_ID")); }
    qint64 futter = 0, oberstoff = 0, zulieferer = 0, alpha = 0, baumwolle = 0, acryl = 0, wolle = 0, jacke = 0, alt = 0;
};

TEST_F(MaterialstammTest, ListOrdersAndFilter)
{
    TWin95Form *f = open();
    db::DataSet *mat = ds(f, "Material");
    // By name: Acryl, then Baumwolle whose NAME joins NAME1 and NAME2 as "Baumwolle, fein", then
    // Wolle.
    EXPECT_EQ(column(mat, "NAME"), (QStringList{QStringLiteral("Acryl"), QStringLiteral("Baumwolle, fein"), QStringLiteral("Wolle")}));
    EXPECT_EQ(current(f), acryl);
    // A material without supplier has an empty firm and no articles.
    EXPECT_EQ(mat->fieldByName(QStringLiteral("FIRMA")).asString(), QString());
    EXPECT_EQ(ds(f, "Artikel")->recordCount(), 0);
    EXPECT_EQ(mat->fieldByName(QStringLiteral("KURZNAME_ID")).displayText(), QStringLiteral("Oberstoff"));
    // The stored 3.5 is shown in German format with the currency.
    EXPECT_EQ(mat->fieldByName(QStringLiteral("EKPREIS")).displayText(), QStringLiteral("3,50 EUR"));
    // By number: Wolle (000100), Acryl (000200), Baumwolle (000300). By firm: Acryl without a firm
    // first, then Alpha's Wolle, then Zulieferer's Baumwolle.
    struct Case { const char *button; QStringList names; } cases[] = {
        {"btnMatNummer", {QStringLiteral("Wolle"), QStringLiteral("Acryl"), QStringLiteral("Baumwolle, fein")}},
        {"btnFirma", {QStringLiteral("Acryl"), QStringLiteral("Wolle"), QStringLiteral("Baumwolle, fein")}},
        {"btnName", {QStringLiteral("Acryl"), QStringLiteral("Baumwolle, fein"), QStringLiteral("Wolle")}},
    };
    for (const Case &c : cases) {
        f->findChild<QToolButton *>(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(column(mat, "NAME"), c.names) << c.button;
        // Changing the order keeps the current material instead of jumping to the new first row.
        EXPECT_EQ(current(f), acryl) << c.button;
    }
    auto *filter = f->findChild<QComboBox *>(QStringLiteral("cbKurzFilter"));
    // An all-entry comes first, then the short names in name order, without the blank one.
    EXPECT_EQ(items(filter), (QStringList{QStringLiteral("< alle Kurzname >"), QStringLiteral("Futter"), QStringLiteral("Oberstoff")}));
    choose(filter, QStringLiteral("Futter"));
    EXPECT_EQ(column(mat, "NAME"), (QStringList{QStringLiteral("Baumwolle, fein"), QStringLiteral("Wolle")}));
    // The current material is not in the filtered list: the first listed one becomes current.
    EXPECT_EQ(current(f), baumwolle);
    // Baumwolle's three positions are loaded once it becomes current.
    EXPECT_EQ(ds(f, "Artikel")->recordCount(), 3);
}

TEST_F(MaterialstammTest, ArticleGridFollowsTheMaterialAndSorts)
{
    // The single argument opens the window on that material.
    TWin95Form *f = open({QVariant(qlonglong(baumwolle))});
    db::DataSet *art = ds(f, "Artikel");
    EXPECT_EQ(current(f), baumwolle);
    // One row per position; inactive articles are listed as well.
    EXPECT_EQ(column(art, "BEZEICHNUNG"), (QStringList{QStringLiteral("Altware"), QStringLiteral("Jacke"), QStringLiteral("Jacke")}));
    auto *grid = f->findChild<QTableView *>(QStringLiteral("ArtikelGrid"));
    // Each entry gives the clicked column, the expected OrderArtikel and OrderDir, and the first
    // article. Clicking the column already in use flips the direction to 1, while another column
    // starts at direction 0; e.g. column 1 gives Altware first, then clicked again gives Jacke
    // first.
    struct Click { int column; int order; int dir; const char *first; } clicks[] = {
        {0, 0, 1, "Jacke"}, {1, 1, 0, "Altware"}, {1, 1, 1, "Jacke"}, {2, 2, 0, "Jacke"}, {2, 2, 1, "Altware"},
    };
    for (const Click &c : clicks) {
        emit grid->horizontalHeader()->sectionClicked(c.column);
        EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("OrderArtikel")), c.order);
        EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("OrderDir")), c.dir);
        EXPECT_EQ(art->fieldByName(QStringLiteral("BEZEICHNUNG")).asString(), QLatin1String(c.first)) << c.column;
    }
    // Moving in the list reloads the grid once the timer has run (waited for, not timed).
    db::DataSet *mat = ds(f, "Material");
    auto *timer = f->findChild<QTimer *>(QStringLiteral("MaterialTimer"));
    ASSERT_NE(timer, nullptr);
    QSignalSpy ran(timer, &QTimer::timeout);
    mat->next();
    // Directly after next() the current material is still Baumwolle; only the timer moves it on.
    EXPECT_EQ(current(f), baumwolle);
    // Waits up to ten seconds for the timeout signal rather than sleeping a fixed time; the next
    // material by name after Baumwolle is Wolle.
    ASSERT_TRUE(ran.wait(10000));
    EXPECT_EQ(current(f), wolle);
    EXPECT_EQ(art->recordCount(), 0);
    // A material ID that is not listed leaves the first material current.
    Modinfo::CreateAndRunForm(QStringLiteral("TMaterialstammForm"), {QVariant(qlonglong(999999))}, 0);
    EXPECT_EQ(current(f), acryl);
}

TEST_F(MaterialstammTest, SaysItOnlyShowsAndKeepsTheValuesWhenTypedInto)
{
    TWin95Form *f = open({QVariant(qlonglong(baumwolle))});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Materialstammdaten (nur Lesezugriff)"));
    EXPECT_TRUE(f->StatusHint().contains(QStringLiteral("nur Lesezugriff"))) << f->StatusHint().toStdString();
    db::DataSet *mat = ds(f, "Material");
    struct Case { const char *edit; const char *shown; } cases[] = {
        {"NAME", "Baumwolle, fein"}, {"MATNUMMER", "000300-0001-0001"}, {"KURZNAME_ID", "Futter"}, {"EKPREIS", "3,50 EUR"},
    };
    for (const Case &c : cases) {
        auto *e = f->findChild<QLineEdit *>(QString::fromLatin1(c.edit));
        ASSERT_NE(e, nullptr) << c.edit;
        EXPECT_EQ(e->text(), QString::fromUtf8(c.shown)) << c.edit;
        EXPECT_TRUE(e->isEnabled()) << c.edit;
        e->setFocus();
        // Typing changes neither the text nor the dataset state, so no edit starts.
        QTest::keyClicks(e, QStringLiteral("xy7"));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.shown)) << c.edit;
        EXPECT_EQ(mat->state(), db::DataSet::Browse) << c.edit;
    }
    // The database row is unchanged as well.
    EXPECT_EQ(sql(QStringLiteral("select MATNUMMER from MATERIAL where ID = %1").arg(baumwolle)).toString(),
              QStringLiteral("000300-0001-0001"));
    // Materials are changed by the imports. The update statement the list carries is never run by
    // the window; driven directly it does not overwrite an import that came after the read either:
    // it misses the row and the import's values stay.
    {
        // A second connection writes the way an import would, after the window has read the row.
        auto other = m_db->attachAgain();
        db::Transaction tr(other.get(), db::Transaction::writeParams());
        tr.start();
        // The import matches the row by its material number and returns Baumwolle's existing ID,
        // setting NAME2 to 'grob' and VARBEZ to 'Import'.
        EXPECT_EQ(db::Query::selectValue(tr, QStringLiteral("select LID from SP_IMPORT_MATERIAL('000300-0001-0001', 1, 1, 300, "
                                                             "'Baumwolle', 'grob', 'Import', %1, %2, 4.25)")
                                                  .arg(zulieferer)
                                                  .arg(futter))
                      .toLongLong(),
                  baumwolle);
        tr.commit();
    }
    // Allowing modification explicitly lets the post reach the database at all.
    mat->setAllowedUpdateKinds(db::DataSet::ukModify);
    mat->edit();
    mat->fieldByName(QStringLiteral("VARBEZ")).setValue(QStringLiteral("von Hand"));
    try {
        // The row changed after it was read, so the post must fail with an update conflict rather
        // than overwrite it.
        mat->post();
        ADD_FAILURE() << "the import's change was overwritten";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.kind(), db::DbError::Kind::UpdateConflict);
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("anderen Benutzer"))) << e.userMessage().toStdString();
    }
    // Cancelling takes the dataset out of edit state before the stored values are checked.
    mat->cancel();
    EXPECT_EQ(sql(QStringLiteral("select NAME2 || '|' || VARBEZ from MATERIAL where ID = %1").arg(baumwolle)).toString(),
              QStringLiteral("grob|Import"));
    // Nothing to maintain here: not even the system user gets the "Wartung" button.
    Modinfo::DestroyForm(f);
    User::SetCurrentUser(QStringLiteral("admin"), 255, 1);
    f = open({QVariant(qlonglong(baumwolle))});
    auto *nav = f->findChild<TExtNavigator *>();
    ASSERT_NE(nav, nullptr);
    // isVisibleTo(f) judges the button relative to the form, so the result does not depend on
    // whether the window is shown on screen.
    EXPECT_FALSE(nav->button(TExtNavigator::nbExtra)->isVisibleTo(f));
}
