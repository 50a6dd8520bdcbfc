/*
 * Shows the rows of a db::DataSet as cards in a QListView over a db::DataSetModel; a stacked
 * widget swaps that view for a placeholder label whenever the dataset is missing, closed or empty,
 * and a legend row sits underneath. The nested Delegate draws each card's frame and fill, then
 * hands the inner rectangle to the form's painter. Current-row sync runs both ways: followDataSet
 * moves the view to the dataset's recNo, and viewRowChanged moves the dataset to the view's row.
 * m_syncing stops each direction from setting off the other. An event filter turns keys and
 * double-clicks into the activated and deleteRequested signals.
 */
#include "cardlist.h"

#include "host/shellware/cfg.h"
#include "host/shellware/systools.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kit {

namespace {
constexpr int kGapX = 4;      // space left and right of a card
constexpr int kGapY = 2;      // space above and below a card
constexpr int kPadX = 8;      // inside the frame
constexpr int kPadY = 4;
constexpr qreal kRadius = 5;

// Blends each channel linearly from a to b: t = 0 gives a and t = 1 gives b; alpha is not carried
// over. For example, white mixed with black at 0.35 gives a grey of 0.65 per channel.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t);
}
} // namespace

// Draws the card (frame, background, highlight) and lets the form's painter fill it. Every card
// has the same size: the view asks only once (uniform item sizes) and draws only the cards in sight.
class CardList::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(CardList *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Only the height matters to the layout. Because the view uses uniform item sizes, a
        // height change must go through relayout, which signals sizeHintChanged.
        return QSize(120, m_list->cardHeight());
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        db::DataSet *ds = m_list->dataSet();
        // With no dataset or no valid index nothing is drawn, not even the frame.
        if (!ds || !index.isValid())
            return;
        // The card is inset by the gaps plus half a pixel, so antialiased edges fall on pixel
        // centres. A 300×58 item gives a 291×53 card.
        const QRectF card = QRectF(option.rect).adjusted(kGapX + 0.5, kGapY + 0.5, -kGapX - 0.5, -kGapY - 0.5);
        const QPalette &pal = option.palette;
        // With single selection and ClearAndSelect, the selected card is the current one.
        const bool current = option.state & QStyle::State_Selected;
        const QColor base = pal.color(QPalette::Base);
        const QColor highlight = pal.color(QPalette::Highlight);
        // Odd rows lean 80% towards AlternateBase, so neighbouring cards can be told apart; the
        // current card overrides this below.
        QColor fill = (index.row() % 2) ? mix(base, pal.color(QPalette::AlternateBase), 0.8) : base;
        QColor frame = mix(base, pal.color(QPalette::Text), 0.35);
        if (current) {
            fill = mix(base, highlight, 0.18);
            frame = highlight;
        }
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        // The frame as two filled shapes (the frame's, then the card's inside): filling is much
        // cheaper than stroking a rounded outline, and every visible card is drawn on each repaint.
        const qreal w = current ? 2.0 : 1.0;
        QPainterPath outer, inside;
        // The outer shape grows by half the frame width and the inner one shrinks by half, leaving
        // a ring w wide. The radii change with it so both curves share a centre: for the current
        // card (w = 2) they are 6 and 4 around the base radius 5.
        outer.addRoundedRect(card.adjusted(-w / 2, -w / 2, w / 2, w / 2), kRadius + w / 2, kRadius + w / 2);
        inside.addRoundedRect(card.adjusted(w / 2, w / 2, -w / 2, -w / 2), kRadius - w / 2, kRadius - w / 2);
        p->fillPath(outer, frame);
        p->fillPath(inside, fill);
        if (current) {
            // A bar on the left marks the current card also for users who do not see the colour.
            p->fillRect(QRectF(card.left() + 1, card.top() + 4, 4, card.height() - 8), highlight);
        }
        // The antialias hint is undone before the form's painter runs, so the painter starts from
        // the caller's state.
        p->restore();
        if (!m_list->m_painter)
            return;
        // The aligned card shrinks by 8 px left and right and 4 px top and bottom: a 291×53 card
        // leaves about 275×45 for the form.
        const QRect inner = card.toAlignedRect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
        p->save();
        // The clip keeps the form's drawing off the frame and off neighbouring cards.
        p->setClipRect(inner);
        p->setPen(pal.color(QPalette::Text));
        p->setFont(option.font);
        // No exception may leave the paint event. A painter that throws simply leaves its card
        // blank.
        try {
            m_list->m_painter(*p, inner, option, *ds, index.row(), m_list->expanded());
        } catch (...) {
            // A card that cannot be drawn stays empty; the list goes on.
        }
        p->restore();
    }

private:
    CardList *m_list;
};

CardList::CardList(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    m_stack = new QStackedWidget(this);
    m_view = new QListView(m_stack);
    m_view->setObjectName(QStringLiteral("Cards"));
    // With uniform sizes the view asks sizeHint only once, which keeps a very long list cheap.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling moves by whole cards, not by pixels.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setMouseTracking(false);
    m_delegate = new Delegate(this);
    m_view->setItemDelegate(m_delegate);
    // Keys reach the view itself, while mouse double-clicks reach its viewport; both are filtered
    // below.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_placeholder = new QLabel(m_stack);
    m_placeholder->setObjectName(QStringLiteral("Placeholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setAutoFillBackground(true);
    m_placeholder->setBackgroundRole(QPalette::Base);
    m_placeholder->setFrameShape(QFrame::StyledPanel);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_placeholder);
    lay->addWidget(m_stack, 1);
    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("Legend"));
    m_legendLayout = new QHBoxLayout(m_legend);
    m_legendLayout->setContentsMargins(4, 0, 4, 0);
    m_legendLayout->setSpacing(6);
    // The stretch always stays the last item: addLegend inserts before it and clearLegend removes
    // everything up to it.
    m_legendLayout->addStretch(1);
    m_legend->hide();
    lay->addWidget(m_legend);
    setFocusProxy(m_view);

    connect(m_view, &QListView::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right-click on a card makes it current before the signal fires, so handlers can read
        // that row. Over empty space the row is -1 and the current card stays as it was.
        const int row = rowAt(pos);
        if (row >= 0 && m_view->currentIndex().row() != row)
            m_view->setCurrentIndex(m_model->index(row, 0));
        emit contextMenuRequested(row, m_view->viewport()->mapToGlobal(pos));
    });
    updatePlaceholder();
}

CardList::~CardList() = default;

void CardList::setDataSet(db::DataSet *ds)
{
    // The old dataset loses every connection to this list. The view drops the model before it is
    // deleted, so it never holds a deleted model.
    if (m_model) {
        if (db::DataSet *old = m_model->dataSet())
            disconnect(old, nullptr, this, nullptr);
        m_view->setModel(nullptr);
        delete m_model;
        m_model = nullptr;
    }
    if (ds) {
        m_model = new db::DataSetModel(ds, this);
        m_view->setModel(m_model);
        m_view->setModelColumn(0);
        // setModel gives the view a fresh selection model, so this connection has to be made after
        // it, on each call.
        connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &cur) { viewRowChanged(cur.isValid() ? cur.row() : -1); });
        connect(ds, &db::DataSet::currentChanged, this, [this](int) { followDataSet(); });
        // After the model's own reset handling: the view shows the first rows, then the current one.
        connect(ds, &db::DataSet::reset, this, [this]() {
            updatePlaceholder();
            followDataSet();
        });
        // Any change in the row count or the open state may switch between the list and the
        // placeholder.
        connect(ds, &db::DataSet::rowsAppended, this, &CardList::updatePlaceholder);
        connect(ds, &db::DataSet::rowInserted, this, &CardList::updatePlaceholder);
        connect(ds, &db::DataSet::rowRemoved, this, &CardList::updatePlaceholder);
        connect(ds, &db::DataSet::stateChanged, this, &CardList::updatePlaceholder);
    }
    // These run for a null dataset too: the placeholder then shows and the sync does nothing.
    updatePlaceholder();
    followDataSet();
}

db::DataSet *CardList::dataSet() const { return m_model ? m_model->dataSet() : nullptr; }

void CardList::setPainter(Painter painter)
{
    m_painter = std::move(painter);
    redraw();
}

void CardList::setCardHeights(int normal, int expanded)
{
    // Both heights are at least 8 px: setCardHeights(0, 96) gives 8 and 96.
    m_normal = qMax(8, normal);
    m_expandedHeight = qMax(8, expanded);
    relayout();
}

int CardList::cardHeight() const { return m_expanded ? m_expandedHeight : m_normal; }

void CardList::setExpanded(bool on)
{
    // An unchanged value returns early, so expandedChanged never fires twice for the same state.
    if (on == m_expanded)
        return;
    m_expanded = on;
    relayout();
    emit expandedChanged(on);
}

void CardList::relayout()
{
    // The view keeps the size of its first item: it is asked again, and the current card stays in sight.
    emit m_delegate->sizeHintChanged(m_model ? m_model->index(0, 0) : QModelIndex());
    // The layout is done at once, so scrollTo measures with the new card height.
    m_view->doItemsLayout();
    if (m_view->currentIndex().isValid())
        m_view->scrollTo(m_view->currentIndex());
    m_view->viewport()->update();
}

void CardList::redraw() { m_view->viewport()->update(); }

void CardList::setPlaceholderText(const QString &text) { m_placeholder->setText(text); }

QString CardList::placeholderText() const { return m_placeholder->text(); }

bool CardList::placeholderShown() const { return m_stack->currentWidget() == m_placeholder; }

void CardList::addLegend(const QPixmap &picture, const QString &text)
{
    auto *pic = new QLabel(m_legend);
    pic->setPixmap(picture);
    auto *label = new QLabel(text, m_legend);
    label->setObjectName(QStringLiteral("Legend_") + text);
    // Each call inserts picture, label and a 12 px gap before the stretch. On the first call count
    // is 1, so at is 0: the picture goes to 0, the label to 1, the gap to 2 and the stretch ends
    // at 3.
    const int at = m_legendLayout->count() - 1; // before the stretch
    m_legendLayout->insertWidget(at, pic);
    m_legendLayout->insertWidget(at + 1, label);
    m_legendLayout->insertSpacing(at + 2, 12);
    m_legend->show();
}

void CardList::clearLegend()
{
    // Items are taken from the front until only the stretch is left. Spacer items have no widget,
    // and deleting their null widget does nothing.
    while (m_legendLayout->count() > 1) {
        QLayoutItem *item = m_legendLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_legend->hide();
}

int CardList::rowAt(const QPoint &pos) const
{
    const QModelIndex idx = m_view->indexAt(pos);
    return idx.isValid() ? idx.row() : -1;
}

// Whole cards only, and never less than 1: a 300 px viewport with 58 px cards gives 5.
int CardList::visibleCards() const { return qMax(1, m_view->viewport()->height() / qMax(1, cardHeight())); }

void CardList::updatePlaceholder()
{
    db::DataSet *ds = dataSet();
    const bool empty = !ds || !ds->isOpen() || ds->recordCount() == 0;
    QWidget *want = empty ? static_cast<QWidget *>(m_placeholder) : m_view;
    if (m_stack->currentWidget() == want)
        return;
    const bool hadFocus = m_stack->currentWidget() && m_stack->currentWidget()->hasFocus();
    m_stack->setCurrentWidget(want);
    // While the placeholder shows, the focus proxy is dropped so focus does not go to the hidden
    // view. Focus moves to the view only if the page being left had it.
    setFocusProxy(empty ? nullptr : m_view);
    if (hadFocus && !empty)
        m_view->setFocus();
}

void CardList::followDataSet()
{
    db::DataSet *ds = dataSet();
    // A call made while the view is already pushing its row to the dataset returns here, which
    // breaks the loop between the two sync directions.
    if (m_syncing || !ds || !m_model || !m_view->selectionModel())
        return;
    const int row = ds->isOpen() ? ds->recNo() : -1;
    // A negative recNo clears the selection. A row beyond the model's current row count leaves the
    // view unchanged.
    if (row < 0 || row >= m_model->rowCount()) {
        if (row < 0)
            m_view->selectionModel()->clear();
        return;
    }
    if (m_view->currentIndex().row() == row)
        return;
    m_syncing = true;
    const QModelIndex idx = m_model->index(row, 0);
    // This setCurrentIndex fires currentRowChanged; m_syncing makes viewRowChanged ignore it.
    m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(idx);
    m_syncing = false;
}

void CardList::viewRowChanged(int row)
{
    db::DataSet *ds = dataSet();
    // Nothing happens for a closed dataset, for no row, or when the dataset already stands on that
    // row.
    if (m_syncing || !ds || !ds->isOpen() || row < 0 || row == ds->recNo())
        return;
    m_syncing = true;
    try {
        ds->moveTo(row);
    } catch (...) {
        // A failed move is handed to HandleException under the context "<form class>.CardMove",
        // and the list stays usable.
        Systools::HandleException(Cfg::FormClassOf(this) + QStringLiteral(".CardMove"), this, false);
    }
    m_syncing = false;
    // The dataset may have refused (a pending edit that failed): the view goes back to its row.
    if (ds->recNo() != row)
        followDataSet();
}

bool CardList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const int row = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        switch (k->key()) {
        // Enter, Return and Space are always consumed, even with Ctrl held or no current card, so
        // the view's own handling never sees them.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (ctrl)
                return true;
            if (row >= 0)
                emit activated(row);
            return true;
        // "." is consumed in every case but signals only for a current card without Ctrl.
        case Qt::Key_Period:
            if (row >= 0 && !ctrl)
                emit deleteRequested(row);
            return true;
        default:
            break;
        }
    } else if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto *m = static_cast<QMouseEvent *>(event);
        // Only the left button's double-click is handled; other buttons pass on to the viewport.
        if (m->button() != Qt::LeftButton)
            return false;
        const int row = rowAt(m->position().toPoint());
        if (row >= 0 && !(m->modifiers() & Qt::ControlModifier)) {
            if (m_view->currentIndex().row() != row)
                m_view->setCurrentIndex(m_model->index(row, 0));
            emit activated(row);
        }
        // A left double-click is consumed even over empty space or with Ctrl held, so the view's
        // own double-click handling never runs.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kit
