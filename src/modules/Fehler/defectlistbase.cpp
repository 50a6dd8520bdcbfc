/*
 * Base for the defect lists: a card list over one dataset, filtered by a period, a defect type and
 * further settings that become SQL clauses, with helpers that build those clauses, draw status and
 * filter pictures and lay out the text lines of a card. setupList must run before anything else,
 * since it stores the widgets and dataset the other methods use, moves the filter panel into a
 * tool bar and wires buttons, period edits, navigator, card menu and card signals. The filter
 * buttons, the type combo and Refresh lead to ReadData, which puts the joined FilterLines into the
 * list's FILTER macro, reopens the list and returns to the remembered row if that row still passes
 * the filter. afterScroll then caches the current row's IDs and type, which the handlers use as
 * the row to come back to. A host hands in a company through setSubject.
 */
#include "defectlistbase.h"

#include "datepopup.h"
#include "fehlerdlg.h"
#include "filterdlg.h"

#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/systools.h"
#include "kit/cardlist.h"
#include "kit/entry/dateentry.h"
#include "kit/guarded.h"
#include "kit/navigatormenu.h"
#include "kit/scoped.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>
#include <stdexcept>

namespace {
// The text of an open period bound; PeriodDate and DateLeft treat it like a blank edit, and
// showDate writes it for an invalid date.
const QString kOpen = QStringLiteral("<offen>");
// The type combo's first entry, with data 0, so it stands for no type restriction.
const QString kAll = QStringLiteral("<alle>");
} // namespace

// ---- helpers ----

namespace defectlist {

// The same dd.MM.yyyy text is shown in the edits and quoted into the SQL period clauses.
QString DateText(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The end of day d: 0.99999 of 86400000 ms is 86399136 ms, i.e. 23:59:59.136, and the format drops
// the milliseconds, so d gives "d 23:59:59" and a "to" bound includes the whole last day.
QString DayEndText(const QDate &d)
{
    const QDateTime end = QDateTime(d, QTime(0, 0)).addMSecs(qint64(0.99999 * 86400000.0));
    return end.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Blank or "<offen>" gives an invalid date, meaning an open bound; other text is completed against
// today's date before it is parsed.
QDate PeriodDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == kOpen)
        return QDate();
    return kit::ParseGermanDate(kit::NormalizeDateText(t, QDate::currentDate()));
}

// Each line begins with "and" so it can be appended to an existing where clause. Both bounds give
// one between clause from the start of the first day to the end of the last, one bound gives >= or
// <=, and none gives an empty list so the filter adds nothing.
QStringList PeriodLines(const QString &column, const QDate &von, const QDate &bis)
{
    if (von.isValid() && bis.isValid())
        return {QStringLiteral("and ( %1 between '%2' and '%3')").arg(column, DateText(von), DayEndText(bis))};
    if (von.isValid())
        return {QStringLiteral("and ( %1 >= '%2')").arg(column, DateText(von))};
    if (bis.isValid())
        return {QStringLiteral("and ( %1 <= '%2')").arg(column, DayEndText(bis))};
    return {};
}

// The three lines form one parenthesised OR group: the first opens "((" and the third closes "))",
// so they must stay together and in this order. A company matches as the defect's company,
// customer or material supplier, each only with its CK flag set to 1.
QStringList ChargedLines(qint64 firma)
{
    return {QStringLiteral(" and  ((F.Firmen_ID = %1 and F.CK_Firmen = 1) ").arg(firma),
            QStringLiteral(" or (F.Kunden_ID = %1 and F.CK_Kunden = 1) ").arg(firma),
            QStringLiteral(" or (F.Mat_Lieferant_ID = %1 and F.CK_Matlieferant = 1)) ").arg(firma)};
}

static QPixmap DrawStatusPicture(int erledigt);

// The picture depends on the range only: 20 or more is closed, 1 to 19 in progress, 0 or below
// open; 5, for example, gives the in-progress picture.
QPixmap StatusPicture(int erledigt)
{
    // Drawn once per kind (open, in progress, closed): every card shows one.
    static QPixmap cache[3];
    // The cache is filled by the first value of each kind, which is fine because DrawStatusPicture
    // tells apart the same three ranges.
    const int kind = erledigt >= 20 ? 2 : erledigt > 0 ? 1 : 0;
    if (cache[kind].isNull())
        cache[kind] = DrawStatusPicture(erledigt);
    return cache[kind];
}

// Closed: a green disc with a white tick; otherwise an orange ring, filled light orange in
// progress and white when open.
static QPixmap DrawStatusPicture(int erledigt)
{
    const int size = 16;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1.5, 1.5, size - 3, size - 3);
    if (erledigt >= 20) {
        p.setBrush(QColor(46, 139, 87));
        p.setPen(QPen(QColor(30, 100, 60), 1.2));
        p.drawEllipse(circle);
        QPen tick(Qt::white, 2.0);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7.0, 11.0), QPointF(11.5, 5.5)}));
    } else {
        p.setBrush(erledigt > 0 ? QColor(255, 215, 130) : QColor(255, 255, 255));
        p.setPen(QPen(QColor(200, 120, 0), 1.6));
        p.drawEllipse(circle);
    }
    return pm;
}

// A funnel, filled blue when a filter is on and only outlined in grey when not; updateFilterButton
// switches between the two.
QIcon FilterPicture(bool active)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    funnel.moveTo(2, 3);
    funnel.lineTo(16, 3);
    funnel.lineTo(10.5, 9.5);
    funnel.lineTo(10.5, 15.5);
    funnel.lineTo(7.5, 13.5);
    funnel.lineTo(7.5, 9.5);
    funnel.closeSubpath();
    if (active)
        p.fillPath(funnel, QColor(30, 110, 200));
    p.setPen(QPen(active ? QColor(20, 70, 140) : QColor(90, 90, 90), 1.3));
    p.drawPath(funnel);
    return QIcon(pm);
}

// Types 1 to 3 have a colour of their own; any other type gives an invalid QColor, which
// CardCanvas::right takes as "use the painter's normal pen".
QColor TypeColor(int typ)
{
    switch (typ) {
    case 1: return QColor(0, 0, 128);     // navy
    case 2: return QColor(128, 0, 0);     // maroon
    case 3: return QColor(0, 128, 128);   // teal
    default: return QColor();
    }
}

// Each "key=value" line is split at the first '='. A line without '=' has indexOf -1, so left(-1)
// and mid(0) both give the whole line as key and value; a repeated key keeps the last value.
QHash<QString, QString> CardFields(const QStringList &lines)
{
    QHash<QString, QString> t;
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        t.insert(line.left(eq), line.mid(eq + 1));
    }
    return t;
}

// Falls back to `current` when the index lies past `last` or past the list, or when the trimmed
// text is no number; e.g. args {"x", " 42 "}, last 1, index 1 gives 42.
qint64 ArgNumber(const QVariantList &args, int last, int index, qint64 current)
{
    if (index > last || index >= args.size())
        return current;
    bool ok = false;
    const qint64 v = Systools::GetVarString(args, last, index).trimmed().toLongLong(&ok);
    return ok ? v : current;
}

// Text starts `indent` pixels into the card; the width is measured from right(), which is one
// pixel short of the card's width. The line height is the font height plus 2, and pen and font are
// kept to restore them after each coloured or styled draw.
CardCanvas::CardCanvas(QPainter &p, const QRect &card, int indent)
    : m_p(p), m_card(card), m_x(card.left() + indent), m_w(card.right() - card.left() - indent),
      m_lh(QFontMetrics(p.font()).height() + 2), m_pen(p.pen()), m_font(p.font())
{
}

// Line n lies n line heights below the card's top; a negative room is clamped to an empty width.
QRect CardCanvas::line(int n, int offset, int room) const
{
    return QRect(m_x + offset, m_card.top() + n * m_lh, qMax(0, room), m_lh);
}

// Draws over the whole text width so the text ends at the right edge, and returns the text width
// plus a 12 px gap so the caller gives the left-hand text only what remains.
int CardCanvas::right(int n, const QString &s, const QColor &color)
{
    m_p.setPen(color.isValid() ? QPen(color) : m_pen);
    m_p.setFont(m_font);
    m_p.drawText(line(n, 0, m_w), Qt::AlignRight | Qt::AlignVCenter, s);
    m_p.setPen(m_pen);
    return QFontMetrics(m_font).horizontalAdvance(s) + 12;
}

// The text is cut with an ellipsis to fit `room`, and the painter's font and pen are put back
// afterwards.
void CardCanvas::left(int n, const QString &s, int room, bool bold, bool italic, const QColor &color)
{
    m_p.setPen(color.isValid() ? QPen(color) : m_pen);
    QFont f = m_font;
    f.setBold(bold);
    f.setItalic(italic);
    m_p.setFont(f);
    const QFontMetrics m(f);
    m_p.drawText(line(n, 0, room), Qt::AlignLeft | Qt::AlignVCenter, m.elidedText(s, Qt::ElideRight, qMax(0, room)));
    m_p.setFont(m_font);
    m_p.setPen(m_pen);
}

// Draws at `offset` within line n with the current pen, cut to `room`.
void CardCanvas::at(int n, int offset, const QString &s, int room)
{
    m_p.setFont(m_font);
    m_p.drawText(line(n, offset, room), Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(m_font).elidedText(s, Qt::ElideRight, qMax(0, room)));
}

// The picture sits at the card's left edge, outside the indent, centred in the line: with a line
// height of 18 a 16 px picture is moved 1 px down.
void CardCanvas::picture(int n, const QPixmap &pm)
{
    m_p.drawPixmap(m_card.left(), m_card.top() + n * m_lh + (m_lh - pm.height()) / 2, pm);
}

// Like picture, but placed `offset` pixels into the indented text area.
void CardCanvas::pictureAt(int n, int offset, const QPixmap &pm)
{
    m_p.drawPixmap(m_x + offset, m_card.top() + n * m_lh + (m_lh - pm.height()) / 2, pm);
}

int CardCanvas::defectHead(const QHash<QString, QString> &t, int typ, const QString &title, const QString &second)
{
    picture(0, StatusPicture(t.value(QStringLiteral("Status")).toInt()));
    int used = right(0, t.value(QStringLiteral("Datum")));
    left(0, t.value(title), m_w - used, true);
    used = right(1, t.value(QStringLiteral("Typ")), TypeColor(typ));
    left(1, t.value(second), m_w - used);
    return right(2, t.value(QStringLiteral("Nummer")));
}

} // namespace defectlist

using namespace defectlist;

// ---- the list form ----

TDefectListBase::TDefectListBase(QWidget *parent) : kit::RecordForm(parent) {}

TDefectListBase::~TDefectListBase() = default;

// The context "ClassName.handler" is built when the handler runs, so a subclass's own class name
// appears in it.
std::function<void()> TDefectListBase::guard(const QString &handler, std::function<void()> fn)
{
    return [this, handler, fn]() {
        kit::Guarded(this, QString::fromLatin1(metaObject()->className()) + QLatin1Char('.') + handler, fn);
    };
}

void TDefectListBase::setupList(const Parts &parts, db::DataSet *list, const QString &toolsTitle,
                                const QList<int> &buttons, const QString &navHint, int normalLines, int expandedLines)
{
    // Kept for the whole life of the form; every later method reads widgets and dataset from here.
    m_parts = parts;
    m_list = list;
    if (m_readContext.isEmpty())
        m_readContext = QString::fromLatin1(metaObject()->className()) + QStringLiteral("..ReadData");
    // The list only: the form has no record of its own.
    setDataSets(list, nullptr);
    // Every scroll refreshes the cached row IDs and the status text.
    list->afterScroll += [this](db::DataSet &) { afterScroll(); };
    // The count in the status line grows as the user scrolls further rows in (a long list is
    // never read to its end just to count it).
    connect(list, &db::DataSet::rowsAppended, this, [this]() { updateStatusText(); });

    Cards = parts.cards;
    Cards->setPlaceholderText(QStringLiteral("Keine Daten vorhanden."));
    Cards->setDataSet(list);
    const int lh = fontMetrics().height() + 2;
    const int frame = 4 + 8 + 4; // gaps, padding
    // E.g. a font height of 14 gives a line height of 16, and three normal lines give 3 × 16 + 16
    // = 64 pixels per card.
    Cards->setCardHeights(normalLines * lh + frame, expandedLines * lh + frame);
    if (parts.expand)
        Cards->setExpanded(parts.expand->isChecked());

    // The filter tools move into the host's tool area while the window is active.
    ToolsToolbar = new QToolBar(toolsTitle, this);
    ToolsToolbar->setObjectName(QStringLiteral("ToolsToolbar"));
    // The filter panel is taken out of the root layout and put into a tool bar, which then takes
    // the panel's place at the top.
    parts.root->removeWidget(parts.pnFilter);
    ToolsToolbar->addWidget(parts.pnFilter);
    parts.root->insertWidget(0, ToolsToolbar);
    if (parts.tbFilter) {
        parts.tbFilter->setIcon(FilterPicture(false));
        parts.tbFilter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Both buttons only read the list again, keeping the current row; their checked state is
        // read by filterDown and showClosed.
        connect(parts.tbFilter, &QToolButton::clicked, this, guard(QStringLiteral("tbFilterClick"), [this] { ReadData(m_rowId); }));
    }
    if (parts.tbErledigt) {
        parts.tbErledigt->setIcon(QIcon(StatusPicture(20)));
        parts.tbErledigt->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(parts.tbErledigt, &QToolButton::clicked, this, guard(QStringLiteral("tbErledigtClick"), [this] { ReadData(m_rowId); }));
    }
    if (parts.tbFilterDlg)
        connect(parts.tbFilterDlg, &QToolButton::clicked, this, guard(QStringLiteral("tbFilterDlgClick"), [this] { filterDialog(); }));
    if (parts.cbTyp)
        connect(parts.cbTyp, &QComboBox::activated, this, guard(QStringLiteral("cbTypChange"), [this] { typeChosen(); }));
    // Room for a date with one spare digit plus 12 pixels.
    const int dateWidth = parts.edVon->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12;
    for (QLineEdit *e : {parts.edVon, parts.edBis}) {
        e->setFixedWidth(dateWidth);
        // Both edits start with an open bound; the event filter handles Enter, key filtering and
        // leaving the edit.
        e->setText(kOpen);
        e->installEventFilter(this);
    }
    connect(parts.btnVon, &QToolButton::clicked, this, [this]() {
        // A day picked in the calendar goes through DateLeft, just like a typed date.
        ShowDatePopup(m_parts.btnVon, m_parts.edVon, [this]() { DateLeft(m_parts.edVon, FiVonDatum); });
    });
    connect(parts.btnBis, &QToolButton::clicked, this, [this]() {
        ShowDatePopup(m_parts.btnBis, m_parts.edBis, [this]() { DateLeft(m_parts.edBis, FiBisDatum); });
    });

    // Each non-negative button index sets its bit and negative entries are skipped: {0, 2, -1}
    // gives 5.
    int visible = 0;
    for (int b : buttons)
        if (b >= 0)
            visible |= 1 << b;
    parts.navigator->setVisibleButtons(visible);
    kit::NavigatorMenu(this, parts.navigator, buttons);
    AdoptUi();
    parts.navigator->setDataSet(list);
    parts.navigator->setToolTip(navHint);
    // The navigator's tool bar is named like the filter tools: "Navigator (Fehler - Verwaltung)".
    QString navTitle = toolsTitle;
    navTitle.replace(QStringLiteral("Filtertools"), QStringLiteral("Navigator"));
    parts.navigator->setWindowTitle(navTitle);
    parts.navigator->setAccessibleName(navTitle);
    // The navigator asks the form for its button states through updateNavigator.
    parts.navigator->OnGetState = [this](TExtNavigator *, int &bits) { updateNavigator(bits); };

    CardMenu = new QMenu(this);
    CardMenu->setObjectName(QStringLiteral("CardMenu"));
    for (QAction *a : parts.menu)
        CardMenu->addAction(a);
    connect(Cards, &kit::CardList::contextMenuRequested, this, [this](int, const QPoint &at) {
        // The menu is prepared right before each popup so its actions match the card under the
        // cursor.
        prepareMenu();
        CardMenu->popup(at);
    });
    if (parts.expand)
        connect(parts.expand, &QAction::toggled, this, [this](bool on) { setExpanded(on); });
    // Activating a card acts like the Edit button, and the delete request like Delete, which this
    // class's NavigatorClick marks handled and does nothing more.
    connect(Cards, &kit::CardList::activated, this,
            guard(QStringLiteral("DBCtrlGrid1DblClick"), [this] { m_parts.navigator->click(TExtNavigator::nbEdit); }));
    connect(Cards, &kit::CardList::deleteRequested, this,
            guard(QStringLiteral("DBCtrlGrid1KeyPress"), [this] { m_parts.navigator->click(TExtNavigator::nbDelete); }));
}

// True inside another widget, such as a dossier page, and false as a top-level window or an MDI
// sub-window.
bool TDefectListBase::embedded() const
{
    QWidget *p = parentWidget();
    return p && !qobject_cast<QMdiSubWindow *>(p);
}

// A closed list counts as empty.
bool TDefectListBase::listEmpty() const { return !m_list->isOpen() || m_list->recordCount() == 0; }

bool TDefectListBase::showClosed() const { return m_parts.tbErledigt && m_parts.tbErledigt->isChecked(); }

bool TDefectListBase::filterDown() const { return m_parts.tbFilter && m_parts.tbFilter->isChecked(); }

// Sets or clears one bit of the navigator's state mask.
void TDefectListBase::SetBit(int &bits, int bit, bool on)
{
    if (on)
        bits |= 1 << bit;
    else
        bits &= ~(1 << bit);
}

// Unlike rowId, this also checks that the list is open.
bool TDefectListBase::rowRead(int row) const { return m_list->isOpen() && row >= 0 && row < m_list->recordCount(); }

QVariant TDefectListBase::rowValue(int row, const char *field) const
{
    if (!rowRead(row))
        return QVariant();
    return m_list->rowValue(row, m_list->fieldIndex(QString::fromLatin1(field)));
}

// Out-of-range rows give 0, the same value as "no row".
qint64 TDefectListBase::rowId(int row) const
{
    if (row < 0 || row >= m_list->recordCount())
        return 0;
    return m_list->rowValue(row, m_list->fieldIndex(QStringLiteral("ID"))).toLongLong();
}

// ---- creation ----

void TDefectListBase::resetPeriod()
{
    // Both bounds become open and the edits show "<offen>".
    FiVonDatum = FiBisDatum = QDate();
    showDate(m_parts.edVon, FiVonDatum);
    showDate(m_parts.edBis, FiBisDatum);
}

// Defaults to expanded. Blocking the action's signals keeps setExpanded from running and writing
// the value straight back; m_parts.expand must not be null here.
void TDefectListBase::restoreExpanded()
{
    QAction *a = m_parts.expand;
    const bool expanded = Cfg::GetCompValue(this, a->objectName(), true).toBool();
    const QSignalBlocker block(a);
    a->setChecked(expanded);
    Cards->setExpanded(expanded);
}

// The old choice is found again by its data; if the new list lacks it, the combo falls back to
// "<alle>". Signals are blocked during the refill so no change reaches listeners.
void TDefectListBase::fillTypeCombo(const TStrings &types)
{
    QComboBox *cb = m_parts.cbTyp;
    const QVariant keep = cb->currentData();
    const QSignalBlocker block(cb);
    cb->clear();
    cb->addItem(kAll, 0);
    for (int i = 0; i < types.Count(); ++i)
        cb->addItem(types.Strings(i), types.Objects(i));
    const int at = cb->findData(keep);
    cb->setCurrentIndex(at >= 0 ? at : 0);
}

// The list is emptied first, so a failing read leaves it empty. Each entry is "BEZEICHNUNG=ID"
// with the ID as its object, ordered by SORTIERUNG and then ID.
void TDefectListBase::readKinds(const QString &context)
{
    m_kinds.Clear();
    kit::Guarded(this, context, [this] {
        TransRead->ensureStarted();
        db::Query q(TransRead->database(), TransRead);
        q.setSql(QStringLiteral("select ID, NUMMER, BEZEICHNUNG, SORTIERUNG, GRUPPE from APP$FEARTEN "
                                "where AKTIV = 1 order by SORTIERUNG, ID"));
        for (q.open(); !q.eof(); q.next())
            m_kinds.AddObject(q.value(QStringLiteral("BEZEICHNUNG")).toString() + QLatin1Char('=')
                                  + q.value(QStringLiteral("ID")).toString(),
                              q.value(QStringLiteral("ID")).toLongLong());
    });
}

// Ignored while the form is being destroyed; bit value 2 of `flags` reloads the lookups, and the
// read-only state and navigator are always updated.
void TDefectListBase::FMIGlobalChanged(TFormModuleInfo *, int flags)
{
    if (isDestroying())
        return;
    if (flags & 2)
        LoadLookups();
    ApplyReadOnly();
    m_parts.navigator->updateState();
}

bool TDefectListBase::CloseQuery()
{
    // Post is turned into a reread by NavigatorClick, which clears Modified before the base class
    // decides.
    if (Modified)
        m_parts.navigator->click(TExtNavigator::nbPost);
    return kit::RecordForm::CloseQuery();
}

// ---- company of the dossier ----

void TDefectListBase::setSubject(const kit::Subject &subject)
{
    // Without a company (the dossier shows another page, or a new company is being entered)
    // the list stays as it is; the next company reads it again.
    if (!subject.isCompany())
        return;
    // The type is taken even when the company is unchanged.
    FirmenTyp = subject.type;
    // If the same company is already listed, the list is only read again and keeps its row;
    // otherwise the new company is set.
    if (subject.id == m_firmenId && m_listed)
        ReadData(m_rowId); // the dossier refreshes
    else
        setFirmen_ID(subject.id);
}

kit::Subject TDefectListBase::subject() const { return kit::Subject::company(m_firmenId, FirmenTyp); }

// ---- filter and reading ----

void TDefectListBase::setFilter(int typ)
{
    // m_filter keeps `typ` even when the combo has no such entry and falls back to "<alle>".
    m_filter = typ;
    if (!m_parts.cbTyp)
        return;
    const QSignalBlocker block(m_parts.cbTyp);
    const int at = m_parts.cbTyp->findData(typ);
    m_parts.cbTyp->setCurrentIndex(at >= 0 ? at : 0);
}

void TDefectListBase::typeChosen()
{
    // The combo entry's data is the type number, 0 for "<alle>".
    m_filter = m_parts.cbTyp->currentData().toInt();
    ReadData(m_rowId);
}

void TDefectListBase::ReadData(qint64 target)
{
    // A call while the form is locked, for example during its own read, does nothing.
    if (GetLocked())
        return;
    {
        // The lock, wait cursor and disabled controls cover only the read; afterScroll runs after
        // the lock is released.
        kit::FormLock lock(this);
        kit::WaitCursor wait;
        m_parts.pnFilter->setEnabled(false);
        m_parts.navigator->setEnabled(false);
        try {
            // FilterLines builds the where clauses and the order; they replace the FILTER macro in
            // the list's SQL.
            m_filterStr = FilterLines().join(QLatin1Char('\n'));
            m_list->setMacro(QStringLiteral("FILTER"), m_filterStr);
            m_list->close();
            m_list->open();
            // A row that the filter leaves out is not searched for through the whole list.
            if (target > 0 && targetListed(target))
                m_list->locate(QStringLiteral("ID"), target);
        } catch (...) {
            // After a failure the list stays closed and the steps after the try still run.
            m_list->close();
            m_parts.pnFilter->setEnabled(true);
            m_parts.navigator->setEnabled(true);
            Systools::HandleException(m_readContext, this, false);
        }
        m_listed = true;
        // The chosen type is stored as the form's "Filter" setting after each read.
        Cfg::SetCompValue(this, QStringLiteral("Filter"), m_filter);
        m_parts.pnFilter->setEnabled(true);
        m_parts.navigator->setEnabled(true);
        Modified = false;
    }
    afterScroll();
    m_parts.navigator->updateState();
}

// targetListed treats an empty text as "listed" and skips its check.
QString TDefectListBase::targetCountSql(qint64 id) const
{
    // The filter's clauses of the defect lists only name columns of FEHLER F.
    return QStringLiteral("select count(*) from FEHLER F where F.ID = %1 and F.DD is NULL ").arg(id);
}

// The current row's entry date is added only when the list has rows and one is current.
void TDefectListBase::updateStatusText()
{
    const int count = m_list->isOpen() ? m_list->recordCount() : 0;
    QString text = QStringLiteral("|%1 Fehler angezeigt").arg(count);
    if (count > 0 && m_list->recNo() >= 0) {
        const QDateTime datum = m_list->fieldByName(QStringLiteral("DATUM")).value().toDateTime();
        text = QStringLiteral("%1, erfasst: %2 ").arg(text, DateText(datum.date()));
    }
    setStatusHint(text);
}

// Counts the target row under the current filter, so that locate is not run for a row the filter
// leaves out.
bool TDefectListBase::targetListed(qint64 id)
{
    const QString sql = targetCountSql(id);
    if (sql.isEmpty())
        return true;
    // The filter's clauses without the order.
    QStringList lines = FilterLines();
    // The last line of FilterLines is the order clause, which a count cannot take; FilterLines
    // must therefore return at least one line.
    lines.removeLast();
    TransRead->ensureStarted();
    db::Query q(TransRead->database(), TransRead);
    q.setSql(sql + lines.join(QLatin1Char('\n')));
    q.open();
    // An empty result or a count of 0 means the row is not in the list.
    return !q.eof() && q.fieldValue(0).toLongLong() > 0;
}

void TDefectListBase::afterScroll()
{
    // Without a current row all three cached values are 0.
    const bool row = m_list->isOpen() && m_list->recordCount() > 0 && m_list->recNo() >= 0;
    m_rowId = row ? m_list->fieldByName(QStringLiteral("ID")).value().toLongLong() : 0;
    m_fehlerId = row ? m_list->fieldByName(m_defectIdField).value().toLongLong() : 0;
    m_fehlerTyp = row ? m_list->fieldByName(QStringLiteral("FEHLERTYP")).value().toInt() : 0;
    updateStatusText();
}

// With no filter set the button is both unchecked and disabled, and its picture matches.
void TDefectListBase::updateFilterButton(bool any)
{
    QToolButton *b = m_parts.tbFilter;
    b->setEnabled(any);
    b->setChecked(any);
    b->setIcon(FilterPicture(any));
}

// Without unsaved changes there is nothing to ask and the answer is yes.
bool TDefectListBase::askModified(const QString &question)
{
    if (!Modified)
        return true;
    return Dialogs::question(this, question) == Dialogs::Yes;
}

// Edit is off in read-only mode (unless m_editWhileReadOnly allows it) and when the list is empty;
// Insert and Delete are always off; Post and Cancel follow Modified.
void TDefectListBase::updateNavigator(int &bits)
{
    const bool ro = FMI && FMI->ReadOnly() && !m_editWhileReadOnly;
    SetBit(bits, TExtNavigator::nbPost, Modified);
    SetBit(bits, TExtNavigator::nbCancel, Modified);
    SetBit(bits, TExtNavigator::nbInsert, false);
    SetBit(bits, TExtNavigator::nbDelete, false);
    SetBit(bits, TExtNavigator::nbEdit, !ro && !listEmpty());
    SetBit(bits, TExtNavigator::nbRefresh, true);
}

// Buttons not named here keep handled false.
void TDefectListBase::NavigatorClick(int button, bool &handled)
{
    switch (button) {
    case TExtNavigator::nbInsert:
    case TExtNavigator::nbDelete:
        handled = true;
        break;
    case TExtNavigator::nbEdit:
        handled = true;
        editRow();
        break;
    case TExtNavigator::nbPost:
    case TExtNavigator::nbRefresh:
        handled = true;
        ReadData(m_rowId);
        break;
    case TExtNavigator::nbCancel:
        handled = true;
        // The answer is not used: the list is read again in either case, which drops the changes.
        askModified(QStringLiteral("Änderungen verwerfen ?"));
        ReadData(m_rowId);
        break;
    default:
        break;
    }
}

// The dialog is owned here and deleted on return; the result of ShowModal is passed back to the
// caller.
int TDefectListBase::runDefectDialog(int caller, qint64 id, int typ)
{
    auto dlg = std::make_unique<TFormFehler>();
    dlg->setCallerForm(caller);
    dlg->setFehlerArten(m_kinds);
    dlg->setFehlerTyp(typ);
    dlg->setFehler_ID(id);
    return dlg->ShowModal();
}

// ---- the filter dialog ----

std::unique_ptr<TFrmFilter> TDefectListBase::newFilterDialog(int caller, qint64 mitarbeiter, qint64 artikel,
                                                             qint64 material)
{
    // A set bound is written as a date; otherwise the edit's own text goes in, such as "<offen>".
    auto dlg = std::make_unique<TFrmFilter>();
    dlg->setProperty("CallerForm", caller);
    dlg->EvonDat->setText(FiVonDatum.isValid() ? DateText(FiVonDatum) : m_parts.edVon->text());
    dlg->EbisDat->setText(FiBisDatum.isValid() ? DateText(FiBisDatum) : m_parts.edBis->text());
    dlg->CBSortierung->setCurrentIndex(FiSortierung);
    dlg->cbErledigt->setChecked(showClosed());
    dlg->setProperty("Mitarbeiter_ID", mitarbeiter);
    dlg->setProperty("Artikel_ID", artikel);
    dlg->setProperty("Material_ID", material);
    dlg->CBFTyp->clear();
    // The type entries are copied with their data, so the dialog's choice maps back by index.
    for (int i = 0; i < m_parts.cbTyp->count(); ++i)
        dlg->CBFTyp->addItem(m_parts.cbTyp->itemText(i), m_parts.cbTyp->itemData(i));
    dlg->CBFTyp->setCurrentIndex(m_parts.cbTyp->currentIndex());
    return dlg;
}

// Takes the dialog's choices without reading the list; the caller does that. A sort index of -1 or
// one past maxOrder is clamped to 0 or maxOrder.
void TDefectListBase::takeFilterDialog(TFrmFilter &dlg, int maxOrder)
{
    FiVonDatum = PeriodDate(dlg.EvonDat->text());
    FiBisDatum = PeriodDate(dlg.EbisDat->text());
    showDate(m_parts.edVon, FiVonDatum);
    showDate(m_parts.edBis, FiBisDatum);
    FiSortierung = qBound(0, dlg.CBSortierung->currentIndex(), maxOrder);
    m_parts.tbErledigt->setChecked(dlg.cbErledigt->isChecked());
    {
        // Blocked so that setting the index raises no change signal before m_filter is set below.
        const QSignalBlocker block(m_parts.cbTyp);
        m_parts.cbTyp->setCurrentIndex(qMax(0, dlg.CBFTyp->currentIndex()));
    }
    m_filter = m_parts.cbTyp->currentData().toInt();
}

// ---- the period edits ----

void TDefectListBase::showDate(QLineEdit *edit, const QDate &d) { edit->setText(d.isValid() ? DateText(d) : kOpen); }

// Leaving a period edit or Enter: blank or "<offen>" opens the bound, a date sets it; a text
// that is no date is emptied, reported and keeps the focus. True when the bound was taken.
bool TDefectListBase::DateLeft(QLineEdit *edit, QDate &bound)
{
    // A call that arrives while another is still running returns false at once; Release undoes the
    // count on every return.
    if (m_dateGuard > 0)
        return false;
    ++m_dateGuard;
    struct Release
    {
        int &g;
        ~Release() { --g; }
    } release{m_dateGuard};
    const QString text = edit->text().trimmed();
    QDate d;
    if (!text.isEmpty() && text != kOpen) {
        bool ok = false;
        // The text is completed against today's date; with ok false the date counts as wrong.
        const QString normal = kit::NormalizeDateText(text, QDate::currentDate(), &ok);
        d = ok ? kit::ParseGermanDate(normal) : QDate();
        // A wrong date stays as typed, and the message names what was typed.
        if (d.isValid())
            edit->setText(normal);
        if (!d.isValid()) {
            try {
                throw std::runtime_error(
                    (QStringLiteral("\u201E") + text + QStringLiteral("\u201C ist kein gültiges Datum")).toStdString());
            } catch (...) {
                Systools::HandleException(QString::fromLatin1(metaObject()->className()) + QLatin1Char('.')
                                              + edit->objectName() + QStringLiteral("Exit"),
                                          this, false);
            }
            edit->setFocus();
            return false;
        }
    }
    // A blank or "<offen>" text leaves d invalid, which opens the bound.
    bound = d;
    showDate(edit, bound);
    periodChanged();
    return true;
}

bool TDefectListBase::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && (edit == m_parts.edVon || edit == m_parts.edBis)) {
        const QString context = QString::fromLatin1(metaObject()->className());
        QDate &bound = edit == m_parts.edVon ? FiVonDatum : FiBisDatum;
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Enter takes the date as leaving the edit would, and the key goes no further.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                kit::Guarded(this, context + QStringLiteral(".DateKeyPress"), [&] { DateLeft(edit, bound); });
                return true;
            }
            // Only digits, "." and Backspace are typed; moving in the edit and leaving it still work.
            const QString text = k->text();
            // Printable keys other than digits and "." are swallowed, so "a" or "-" never reach
            // the edit; keys without text, such as the arrow keys, pass.
            if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit() && text != QLatin1String("."))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            // The period edit is left: the window closing or a popup of its own does not count.
            auto *f = static_cast<QFocusEvent *>(event);
            // Focus moved to a popup, such as the calendar, or lost with the window does not
            // count, nor does focus lost while the form is hidden.
            if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason && isVisible())
                kit::Guarded(this, context + QStringLiteral(".DateExit"), [&] { DateLeft(edit, bound); });
        }
    }
    // Every event, including those handled above, still goes to the base class.
    return kit::RecordForm::eventFilter(watched, event);
}

// ---- the expanded view ----

void TDefectListBase::setExpanded(bool on)
{
    Cards->setExpanded(on);
    // Stored under the action's object name, the same key restoreExpanded reads.
    kit::GuardedQuietly(this, QString::fromLatin1(metaObject()->className()) + QLatin1Char('.') + m_parts.expand->objectName() + QStringLiteral("Click"),
                        [this, on] { Cfg::SetCompValue(this, m_parts.expand->objectName(), on); });
}

// Reads the card list's own state, not the action's.
bool TDefectListBase::expandedView() const { return Cards->expanded(); }
