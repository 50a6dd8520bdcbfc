#pragma once
// The card list of the defect and note lists and of report previews: one card per row of a
// db::DataSet, one under the other, all of the same height (a normal and an expanded height).
// The form draws the inside of a card with its painter; the list draws the card itself (a framed,
// rounded card, the current one highlighted), shows only the cards in sight and reads further
// rows from the dataset as the user scrolls towards the end (a list of a million rows opens with
// its first screen). The current card and the dataset's current row follow each other.
//
//   cards->setPainter([this](QPainter &p, const QRect &r, const QStyleOptionViewItem &o,
//                            const db::DataSet &ds, int row, bool expanded) { ... });
//   cards->setCardHeights(58, 96);
//   cards->setDataSet(qryFehler);
//   cards->setPlaceholderText(u"Keine Daten vorhanden."_s);
//   cards->addLegend(openPicture, u"offen"_s);
//   connect(cards, &kit::CardList::activated, this, ...);        // Enter, space, double-click
//   connect(cards, &kit::CardList::deleteRequested, this, ...);  // "."
//   connect(cards, &kit::CardList::contextMenuRequested, this, ...);
//
// Under the list a legend line shows pictures with their meaning; instead of the list, a text
// (e.g. "Keine Daten vorhanden.") stands while the dataset has no rows.

#include <QPixmap>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <functional>

class QLabel;
class QListView;
class QHBoxLayout;
class QPainter;
class QStackedWidget;
namespace db { class DataSet; class DataSetModel; }

namespace kit {

class CardList : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
public:
    // Draws the inside of one card: `card` is the card's inner rectangle (frame and margin taken
    // off), `option.state` tells whether it is the current card (QStyle::State_Selected); the pen
    // is set to the card's text colour. Rows are read with ds.rowValue(row, column).
    using Painter = std::function<void(QPainter &painter, const QRect &card, const QStyleOptionViewItem &option,
                                       const db::DataSet &ds, int row, bool expanded)>;

    explicit CardList(QWidget *parent = nullptr);
    ~CardList() override;

    void setDataSet(db::DataSet *ds);
    db::DataSet *dataSet() const;
    void setPainter(Painter painter);
    // The outer height of a card (frame and gap included) in the normal and the expanded view.
    void setCardHeights(int normal, int expanded);
    int cardHeight() const;
    bool expanded() const { return m_expanded; }
    void setExpanded(bool on);

    // The text shown instead of the list while the dataset is closed or has no rows.
    void setPlaceholderText(const QString &text);
    QString placeholderText() const;
    bool placeholderShown() const;
    // The legend under the list: pictures with their meaning, left to right.
    void addLegend(const QPixmap &picture, const QString &text);
    void clearLegend();
    QWidget *legend() const { return m_legend; }

    // The view (for focus, tab order and tests) and its rows.
    QListView *view() const { return m_view; }
    // The row of the card at `pos` (view viewport coordinates), -1 when none.
    int rowAt(const QPoint &pos) const;
    // The number of whole cards the list shows at once.
    int visibleCards() const;
    // Redraws the cards (after the form's own lists changed, e.g. the type names).
    void redraw();

signals:
    // Enter, space or a double-click on the current card, not while Ctrl is held.
    void activated(int row);
    // "." on the current card.
    void deleteRequested(int row);
    // The context menu over a card (the card became current first), or over the empty list (row -1).
    void contextMenuRequested(int row, const QPoint &globalPos);
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Delegate;
    void followDataSet();
    void viewRowChanged(int row);
    void updatePlaceholder();
    void relayout();

    QStackedWidget *m_stack = nullptr;
    QListView *m_view = nullptr;
    QLabel *m_placeholder = nullptr;
    QWidget *m_legend = nullptr;
    QHBoxLayout *m_legendLayout = nullptr;
    db::DataSetModel *m_model = nullptr;
    Delegate *m_delegate = nullptr;
    Painter m_painter;
    int m_normal = 60;
    int m_expandedHeight = 100;
    bool m_expanded = false;
    bool m_syncing = false;
};

} // namespace kit
