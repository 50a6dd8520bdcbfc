#include "formfit.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QEvent>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVariant>

namespace kit {

int WidthForChars(const QLineEdit *e, int chars)
{
    const QMargins m = e->textMargins();
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const int text = e->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')));
    // Inside its frame a line edit keeps a margin of 2 pixels on each side of the text.
    const QSize inner(text + m.left() + m.right() + 4, e->fontMetrics().height());
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, inner, e).width();
}

void SetMinimumChars(QLineEdit *e, int chars)
{
    const int w = qMin(WidthForChars(e, chars), e->maximumWidth());
    if (e->minimumWidth() < w)
        e->setMinimumWidth(w);
}

void KeepFieldsReadable(QWidget *root, int chars)
{
    for (QLineEdit *e : root->findChildren<QLineEdit *>()) {
        // The edit inside an editable combo box is sized by the combo box.
        if (qobject_cast<QComboBox *>(e->parentWidget()))
            continue;
        SetMinimumChars(e, qMin(chars, e->maxLength()));
    }
    for (QComboBox *c : root->findChildren<QComboBox *>()) {
        if (c->minimumContentsLength() < chars)
            c->setMinimumContentsLength(chars);
        // The minimum follows the content length, not the items it happens to hold.
        if (c->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon)
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
}

namespace {
// The columns start at their chosen width once, when they appear, and never are narrower than
// their heading.
const char *const kWanted = "kitFitWanted";

int wanted(const QTableView *grid, int column)
{
    const QVariantList w = grid->property(kWanted).toList();
    return column < w.size() ? w.at(column).toInt() : 0;
}

// The width each heading needs, measured once per set of headings: a list that is read again
// (every move, every filter) keeps its headings, and measuring them costs more than the rest.
const char *const kHeadings = "kitFitHeadings";

QList<int> headingWidths(QTableView *grid, bool measure)
{
    QHeaderView *h = grid->horizontalHeader();
    QList<int> out;
    if (!measure) {
        for (const QVariant &v : grid->property(kHeadings).toList())
            out << v.toInt();
        if (out.size() == h->count())
            return out;
        out.clear();
    }
    QVariantList stored;
    for (int c = 0; c < h->count(); ++c) {
        out << h->sectionSizeHint(c);
        stored << out.last();
    }
    grid->setProperty(kHeadings, stored);
    return out;
}

void fit(QTableView *grid, const QList<int> &chars, bool appeared, bool headingsChanged = true)
{
    QHeaderView *h = grid->horizontalHeader();
    const int avg = grid->fontMetrics().averageCharWidth();
    // A stretched last column is never narrower than the width it had before it was stretched.
    const int stretched = h->stretchLastSection() && h->count() > 0 ? h->logicalIndex(h->count() - 1) : -1;
    if (h->count() == 0)
        return;
    const QList<int> headings = headingWidths(grid, headingsChanged || appeared);
    QVariantList widths;
    for (int c = 0; c < h->count(); ++c) {
        const int heading = headings.at(c);
        const bool chosen = c < chars.size() && chars.at(c) > 0;
        const int want = qMax(heading, chosen ? chars.at(c) * avg + 12 : 0);
        widths << want;
        if (h->isSectionHidden(c))
            continue;
        if (appeared && (chosen || c == stretched))
            h->resizeSection(c, want);
        else if (h->sectionSize(c) < heading)
            h->resizeSection(c, heading);
    }
    grid->setProperty(kWanted, widths);
    grid->updateGeometry();
}
} // namespace

void FitColumns(QTableView *grid, const QList<int> &chars)
{
    // Until the columns appear (the list opens), their chosen widths stand for them.
    QVariantList early;
    for (int n : chars)
        early << n * grid->fontMetrics().averageCharWidth() + 12;
    grid->setProperty(kWanted, early);
    fit(grid, chars, true);
    QPointer<QTableView> g(grid);
    // The header lays out its sections on these signals (it connected first, so it runs first);
    // new sections get the default width.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, grid, [g, chars](int before, int now) {
        if (g)
            fit(g, chars, before == 0 && now > 0);
    });
    if (QAbstractItemModel *m = grid->model()) {
        QObject::connect(m, &QAbstractItemModel::modelReset, grid, [g, chars]() {
            if (g)
                fit(g, chars, false, false);
        });
        QObject::connect(m, &QAbstractItemModel::headerDataChanged, grid, [g, chars]() {
            if (g)
                fit(g, chars, false);
        });
    }
}

int FullWidth(const QTableView *grid)
{
    const QHeaderView *h = grid->horizontalHeader();
    const int stretched = h->stretchLastSection() && h->count() > 0 ? h->logicalIndex(h->count() - 1) : -1;
    int w = 0;
    if (h->count() == 0)
        for (const QVariant &v : grid->property(kWanted).toList())
            w += v.toInt();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        // A stretched last column reports the width it was stretched to, not the one it needs.
        const int size = c == stretched ? wanted(grid, c) : h->sectionSize(c);
        w += qMax(size, h->sectionSizeHint(c));
    }
    if (grid->verticalHeader()->isVisible())
        w += grid->verticalHeader()->width();
    return w + 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
}

namespace {
class FirstShow : public QObject
{
public:
    explicit FirstShow(QSplitter *split) : QObject(split), m_split(split) { split->installEventFilter(this); }
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (obj == m_split && ev->type() == QEvent::Show) {
            QList<int> sizes;
            for (int i = 0; i < m_split->count(); ++i) {
                const QSize hint = m_split->widget(i)->sizeHint();
                sizes << (m_split->orientation() == Qt::Horizontal ? hint.width() : hint.height());
            }
            m_split->setSizes(sizes);
            m_split->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QSplitter *m_split;
};
} // namespace

void SplitByHints(QSplitter *split)
{
    new FirstShow(split);
}

QSize ListGrid::sizeHint() const
{
    const QSize base = QTableView::sizeHint();
    return QSize(qMax(base.width(), FullWidth(this)), base.height());
}

} // namespace kit
