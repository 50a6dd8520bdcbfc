// The card list over a real dataset: rows read as the user scrolls (never all at once), the
// placeholder of an empty list, the keys that open or delete a card, and the current card and the
// dataset's current row following each other.
#include "kit/cardlist.h"
#include "platform/db/dataset.h"
#include "platform/db/transaction.h"
#include "support/testdb.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testing_fd::TestDb;

namespace {

// Each test gets a fresh 3000-row table, a read transaction, a dataset limited by :UPTO, and a
// 400x300 card list whose cards are 40 pixels high, or 80 when expanded.
class CardListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.db().executeImmediate(QStringLiteral("create table T_CARD (ID integer not null primary key, NAME varchar(40))"));
        // Inserts IDs 1 to 3000, each named 'Karte ' followed by its number.
        t.db().executeImmediate(QStringLiteral(
            "execute block as declare i integer = 1; begin "
            "while (i <= 3000) do begin insert into T_CARD values (:i, 'Karte ' || :i); i = i + 1; end end"));
        ds.setTransaction(&read);
        ds.setSelectSql(QStringLiteral("select ID, NAME from T_CARD where ID <= :UPTO order by ID"));
        // UPTO shrinks the result in tests: 0 gives an empty list and 5 gives five rows.
        ds.setParam(QStringLiteral("UPTO"), 3000);
        cards.resize(400, 300);
        cards.setCardHeights(40, 80);
        cards.setPlaceholderText(QStringLiteral("Keine Daten vorhanden."));
        // Records each painted row so a test can tell which cards were drawn.
        cards.setPainter([this](QPainter &p, const QRect &r, const QStyleOptionViewItem &, const db::DataSet &d, int row, bool) {
            painted << row;
            p.drawText(r, d.rowValue(row, 1).toString());
        });
        // The dataset is attached while still closed; each test opens it itself.
        cards.setDataSet(&ds);
        cards.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cards));
    }
    void settle()
    {
        // Several rounds of event processing let queued fetches and view updates finish.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QListView *view() { return cards.view(); }
    // Gives -1 when the view has no current index.
    int viewRow() { return view()->currentIndex().isValid() ? view()->currentIndex().row() : -1; }

    // Members are destroyed in reverse order: cards goes before ds, and the transaction and
    // dataset go before the database in t.
    TestDb t;
    db::Transaction read{&t.db(), db::Transaction::readParams()};
    db::DataSet ds;
    kit::CardList cards;
    QList<int> painted;
};

TEST_F(CardListTest, ReadsRowsAsTheUserScrollsAndDrawsOnlyTheCardsInSight)
{
    ds.open();
    settle();
    const int first = ds.recordCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 3000) << "the list read every row when it opened";
    EXPECT_FALSE(ds.allFetched());
    EXPECT_FALSE(cards.placeholderShown());
    // Only the few cards in the window were drawn.
    cards.view()->viewport()->repaint();
    ASSERT_FALSE(painted.isEmpty());
    // 300 / 40 + 1 = 8: a 300-pixel window holds 7.5 cards of 40 pixels, so no painted row may lie
    // above 8.
    EXPECT_LE(*std::max_element(painted.begin(), painted.end()), 300 / 40 + 1);

    QScrollBar *bar = view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    EXPECT_GT(ds.recordCount(), first) << "scrolling to the end read no more rows";
    EXPECT_LT(ds.recordCount(), 3000);
    // Each scroll to the end reads a further batch, up to 200 times, until every row is fetched.
    for (int i = 0; i < 200 && !ds.allFetched(); ++i) {
        bar->setValue(bar->maximum());
        settle();
    }
    EXPECT_TRUE(ds.allFetched());
    EXPECT_EQ(view()->model()->rowCount(), 3000);
}

TEST_F(CardListTest, ShowsThePlaceholderInsteadOfAnEmptyList)
{
    // The placeholder shows while the dataset is closed, while it is open with no rows, and again
    // after it closes; it hides only while rows exist.
    EXPECT_TRUE(cards.placeholderShown()) << "closed dataset";
    ds.setParam(QStringLiteral("UPTO"), 0);
    ds.open();
    settle();
    EXPECT_TRUE(cards.placeholderShown());
    EXPECT_EQ(cards.placeholderText(), QStringLiteral("Keine Daten vorhanden."));
    ds.close();
    ds.setParam(QStringLiteral("UPTO"), 5);
    ds.open();
    settle();
    EXPECT_FALSE(cards.placeholderShown());
    ds.close();
    EXPECT_TRUE(cards.placeholderShown());
}

TEST_F(CardListTest, CurrentCardAndCurrentRowFollowEachOther)
{
    ds.open();
    settle();
    EXPECT_EQ(viewRow(), 0);
    ds.moveTo(5);
    EXPECT_EQ(viewRow(), 5);
    // A row not read yet: the dataset reads up to it and the view follows.
    ds.moveTo(500);
    settle();
    EXPECT_EQ(viewRow(), 500);
    // The current card was scrolled into sight.
    EXPECT_TRUE(view()->viewport()->rect().intersects(view()->visualRect(view()->currentIndex())));
    view()->setCurrentIndex(view()->model()->index(7, 0));
    EXPECT_EQ(ds.recNo(), 7);
    // A click selects the card under the mouse.
    const QRect r = view()->visualRect(view()->model()->index(8, 0));
    // The rectangle is taken again after scrollTo, since scrolling moves the card; r from before
    // is only printed on failure.
    view()->scrollTo(view()->model()->index(8, 0));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(view()->model()->index(8, 0)).center());
    EXPECT_EQ(ds.recNo(), 8) << r.top();
    // Reopened, the list stands on the dataset's row again.
    ds.close();
    ds.open();
    settle();
    EXPECT_EQ(viewRow(), 0);
    EXPECT_EQ(ds.recNo(), 0);
}

TEST_F(CardListTest, EnterSpaceAndDoubleClickOpenTheCardDotDeletesItNotWithCtrl)
{
    ds.open();
    settle();
    ds.moveTo(2);
    QSignalSpy opened(&cards, &kit::CardList::activated);
    QSignalSpy deleted(&cards, &kit::CardList::deleteRequested);
    view()->setFocus();
    struct Case { Qt::Key key; Qt::KeyboardModifiers mods; int opens; int deletes; };
    // Return, keypad Enter and Space open the current card, none of them do anything with Ctrl
    // held, and Period asks to delete the card. Both signals carry the row as their first
    // argument.
    const Case cases[] = {
        {Qt::Key_Return, {}, 1, 0}, {Qt::Key_Enter, Qt::KeypadModifier, 1, 0}, {Qt::Key_Space, {}, 1, 0},
        {Qt::Key_Return, Qt::ControlModifier, 0, 0}, {Qt::Key_Space, Qt::ControlModifier, 0, 0},
        {Qt::Key_Period, {}, 0, 1},
    };
    for (const Case &c : cases) {
        opened.clear();
        deleted.clear();
        QTest::keyClick(view(), c.key, c.mods);
        EXPECT_EQ(opened.size(), c.opens) << int(c.key) << " " << int(c.mods);
        EXPECT_EQ(deleted.size(), c.deletes) << int(c.key);
        if (!opened.isEmpty()) {
            EXPECT_EQ(opened.at(0).at(0).toInt(), 2);
        }
        if (!deleted.isEmpty()) {
            EXPECT_EQ(deleted.at(0).at(0).toInt(), 2);
        }
    }
    EXPECT_EQ(ds.recNo(), 2) << "the keys moved the list";

    opened.clear();
    const QPoint at = view()->visualRect(view()->model()->index(4, 0)).center();
    // A Ctrl double-click opens nothing. A plain double-click opens row 4 and makes it current.
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 4);
    EXPECT_EQ(ds.recNo(), 4);

    QSignalSpy menu(&cards, &kit::CardList::contextMenuRequested);
    const QPoint over6 = view()->visualRect(view()->model()->index(6, 0)).center();
    // The event is sent straight to the viewport at the centre of card 6.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, over6, view()->viewport()->mapToGlobal(over6));
    QApplication::sendEvent(view()->viewport(), &ev);
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu.at(0).at(0).toInt(), 6);
    EXPECT_EQ(ds.recNo(), 6) << "the card under the menu became current";
}

TEST_F(CardListTest, ExpandedViewMakesEveryCardTaller)
{
    ds.open();
    settle();
    QSignalSpy toggled(&cards, &kit::CardList::expandedChanged);
    EXPECT_EQ(view()->visualRect(view()->model()->index(1, 0)).height(), 40);
    cards.setExpanded(true);
    settle();
    EXPECT_EQ(toggled.size(), 1);
    EXPECT_EQ(view()->visualRect(view()->model()->index(1, 0)).height(), 80);
    // With every card 80 pixels tall, row 2 starts at 2 * 80 = 160.
    EXPECT_EQ(view()->visualRect(view()->model()->index(2, 0)).top(), 160);
    cards.setExpanded(false);
    settle();
    EXPECT_EQ(view()->visualRect(view()->model()->index(1, 0)).height(), 40);
}

} // namespace
