/*
 * Shows a Document page by page in a dialog, lays out further pages in the background, and prints
 * it or saves it as PDF. PreviewDialog owns the document and a PageView scroll area that paints
 * one page into a cached image; the view reports Ctrl+wheel zoom, wheel page turns and resizes
 * back through callbacks. A zero-interval timer calls layoutMore() each event-loop turn until the
 * document is finished, and updateState() refreshes the page label, spin box, actions and zoom
 * label after every change. Zoom is a factor over the screen's pixels per millimetre; a fit mode
 * recomputes it on every resize until a zoom is set directly.
 */
#include "platform/report/preview.h"

#include "platform/report/output.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace report {

namespace {

// Small batches keep each timer turn short, so input is handled between them.
constexpr int kPagesPerTick = 20;    // pages counted per turn of the event loop
constexpr int kMargin = 16;          // grey around the paper, px
constexpr int kShadow = 5;           // the paper's shadow, px
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
constexpr double kZoomStep = 1.25;
// A large bound lets any page number be typed before the page count is known.
constexpr int kOpenEnd = 999999;     // the page box's end while the pages are still counted

// The wait cursor while the rest of the pages is laid out at once.
class BusyCursor
{
public:
    // The destructor pops the cursor pushed here, also on early return.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

// The grey desk with the page on it. Paints the cached image of the visible page; the image is
// painted again only when the page, the zoom, the screen's pixel ratio or the page's content
// (the page count once the count is finished) changed.
class PageView : public QAbstractScrollArea
{
public:
    explicit PageView(Document &doc, QWidget *parent)
        : QAbstractScrollArea(parent), m_doc(doc)
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(false);
        // paintEvent fills the whole viewport itself, so no background fill is needed.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        horizontalScrollBar()->setSingleStep(20);
        verticalScrollBar()->setSingleStep(20);
    }

    std::function<void(int steps)> onZoomWheel;   // Ctrl+wheel: positive is zoom in
    std::function<void(int delta)> onPageTurn;    // wheel beyond the page's end: +1 next, -1 prior
    std::function<void()> onResized;

    void setPage(int page, bool toTop = true)
    {
        m_page = page;
        layoutScrollBars();
        if (toTop)
            verticalScrollBar()->setValue(0);
        else
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        viewport()->update();
    }
    void setPxPerMm(double px)
    {
        // Keep the point in the middle of the view where it is on the paper.
        const double fx = relativeCentre(horizontalScrollBar(), viewport()->width());
        const double fy = relativeCentre(verticalScrollBar(), viewport()->height());
        // Both fractions are taken before the new scale changes the ranges; e.g. value 100, view
        // 400 and maximum 600 give (100 + 200) / 1000 = 0.3.
        m_pxPerMm = px;
        layoutScrollBars();
        // With content 2000 at the new scale, 0.3 gives the value 0.3 * 2000 - 200 = 400, so the
        // same paper point stays centred.
        restoreCentre(horizontalScrollBar(), viewport()->width(), fx);
        restoreCentre(verticalScrollBar(), viewport()->height(), fy);
        viewport()->update();
    }
    void invalidate()
    {
        // A new generation makes pageImage repaint even though page, zoom and pixel ratio are
        // unchanged.
        ++m_generation;
        viewport()->update();
    }

    QSize paperPx() const
    {
        const QSizeF mm = m_doc.pageSize();
        return QSize(qRound(mm.width() * m_pxPerMm), qRound(mm.height() * m_pxPerMm));
    }
    // The room the paper may take up to be shown whole (without scroll bars).
    QSize room() const
    {
        // The minimum of 1 keeps the fit calculation from dividing by a zero or negative room.
        return QSize(std::max(1, width() - 2 * kMargin), std::max(1, height() - 2 * kMargin));
    }
    // The width available when the vertical scroll bar is shown.
    int roomBesideScrollBar() const
    {
        // The scroll bar's size hint stands for the width it takes when shown.
        return std::max(1, width() - 2 * kMargin - verticalScrollBar()->sizeHint().width());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), QColor(0x8a, 0x8a, 0x8a));
        const QSize paper = paperPx();
        const QPoint topLeft = paperTopLeft(paper);
        // The shadow is filled first, offset by kShadow, and the paper image then covers all of it
        // except its right and bottom strips.
        p.fillRect(QRect(topLeft + QPoint(kShadow, kShadow), paper), QColor(0, 0, 0, 90));
        p.drawImage(topLeft, pageImage(paper));
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.drawRect(QRect(topLeft, paper).adjusted(-1, -1, 0, 0));
    }

    void resizeEvent(QResizeEvent *e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        // onResized runs before this view lays out its scroll bars; in a fit mode it reaches
        // setPxPerMm, which lays them out too.
        if (onResized)
            onResized();
        layoutScrollBars();
    }

    void wheelEvent(QWheelEvent *e) override
    {
        const int dy = e->angleDelta().y();
        if (e->modifiers() & Qt::ControlModifier) {
            // Deltas add up so wheels sending less than 120 per event still zoom; each whole 120
            // is one step and the remainder is kept for the next event.
            m_wheelZoom += dy;
            const int steps = m_wheelZoom / 120;
            m_wheelZoom %= 120;
            if (steps && onZoomWheel)
                onZoomWheel(steps);
            e->accept();
            return;
        }
        QScrollBar *v = verticalScrollBar();
        // Scrolling down at the bottom turns to the next page and up at the top to the prior one;
        // with Shift held the wheel scrolls normally.
        if (dy < 0 && v->value() == v->maximum() && onPageTurn && !(e->modifiers() & Qt::ShiftModifier)) {
            onPageTurn(+1);
            e->accept();
            return;
        }
        if (dy > 0 && v->value() == v->minimum() && onPageTurn && !(e->modifiers() & Qt::ShiftModifier)) {
            onPageTurn(-1);
            e->accept();
            return;
        }
        QAbstractScrollArea::wheelEvent(e);
    }

    // Only a repaint: paperTopLeft reads the scroll values at paint time, so no pixels need
    // moving.
    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    static double relativeCentre(const QScrollBar *bar, int view)
    {
        // The range is content minus view, so maximum plus view gives the content length; with no
        // content the centre is taken as the middle.
        const int content = bar->maximum() + view;
        return content > 0 ? (bar->value() + view / 2.0) / content : 0.5;
    }
    static void restoreCentre(QScrollBar *bar, int view, double f)
    {
        const int content = bar->maximum() + view;
        bar->setValue(qRound(f * content - view / 2.0));
    }

    void layoutScrollBars()
    {
        const QSize paper = paperPx();
        // The grey margin belongs to the scrollable content on every side.
        const QSize content(paper.width() + 2 * kMargin, paper.height() + 2 * kMargin);
        const QSize view = viewport()->size();
        // The range is what does not fit; when paper and margins fit, the range 0 leaves nothing
        // to scroll.
        horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
        horizontalScrollBar()->setPageStep(view.width());
        verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
        verticalScrollBar()->setPageStep(view.height());
    }

    // Centred while the paper is smaller than the view, else scrolled.
    QPoint paperTopLeft(const QSize &paper) const
    {
        const QSize view = viewport()->size();
        // While it fits the paper is centred regardless of the margin; once it does not, it starts
        // kMargin in from the scrolled edge.
        const int x = paper.width() + 2 * kMargin <= view.width() ? (view.width() - paper.width()) / 2
                                                                   : kMargin - horizontalScrollBar()->value();
        const int y = paper.height() + 2 * kMargin <= view.height() ? (view.height() - paper.height()) / 2
                                                                     : kMargin - verticalScrollBar()->value();
        return QPoint(x, y);
    }

    const QImage &pageImage(const QSize &paper)
    {
        const qreal dpr = viewport()->devicePixelRatioF();
        // The image is reused only while page, zoom, pixel ratio and generation all match those it
        // was painted with.
        if (m_image.isNull() || m_imagePage != m_page || m_imagePxPerMm != m_pxPerMm || m_imageDpr != dpr
            || m_imageGeneration != m_generation) {
            // Sized in device pixels and tagged with the ratio, the image draws at the paper's
            // logical size but sharp; e.g. 600 × 800 at ratio 1.5 gives 900 × 1200 pixels.
            m_image = QImage(QSize(qCeil(paper.width() * dpr), qCeil(paper.height() * dpr)),
                             QImage::Format_ARGB32_Premultiplied);
            m_image.setDevicePixelRatio(dpr);
            m_image.fill(Qt::white);
            {
                QPainter p(&m_image);
                p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                 | QPainter::SmoothPixmapTransform);
                p.scale(m_pxPerMm, m_pxPerMm);
                // A page the document does not have stays a blank white sheet.
                if (m_doc.hasPage(m_page))
                    m_doc.paintPage(m_page, p);
            }
            // Recorded after painting, so the next call compares against what the image really
            // shows.
            m_imagePage = m_page;
            m_imagePxPerMm = m_pxPerMm;
            m_imageDpr = dpr;
            m_imageGeneration = m_generation;
        }
        return m_image;
    }

    Document &m_doc;
    int m_page = 0;
    double m_pxPerMm = 1.0;
    int m_generation = 0;
    int m_wheelZoom = 0;

    QImage m_image;
    int m_imagePage = -1;
    double m_imagePxPerMm = 0;
    qreal m_imageDpr = 0;
    int m_imageGeneration = -1;
};

PreviewDialog::PreviewDialog(std::unique_ptr<Document> doc, const QString &title, QWidget *parent)
    : QDialog(parent), m_doc(std::move(doc)), m_title(title)
{
    setWindowTitle(QStringLiteral("Druckvorschau - ") + title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    // The first page now, the rest while the user reads.
    m_doc->hasPage(0);
    m_countTimer = new QTimer(this);
    // Interval 0 fires on each turn of the event loop once pending events are handled.
    m_countTimer->setInterval(0);
    connect(m_countTimer, &QTimer::timeout, this, &PreviewDialog::countMore);

    QStyle *st = style();
    // The tooltip appends the first shortcut in its native text in parentheses, and nothing when
    // there is none.
    auto makeAction = [this](const QString &name, const QString &text, const QIcon &icon,
                             const QList<QKeySequence> &keys) {
        auto *a = new QAction(icon, text, this);
        a->setObjectName(name);
        a->setShortcuts(keys);
        QString tip = text;
        if (!keys.isEmpty())
            tip += QStringLiteral(" (") + keys.first().toString(QKeySequence::NativeText) + QLatin1Char(')');
        a->setToolTip(tip);
        return a;
    };
    auto themed = [](const char *name) { return QIcon::fromTheme(QString::fromLatin1(name)); };

    m_actPrint = makeAction(QStringLiteral("actPrint"), QStringLiteral("Drucken…"), themed("document-print"),
                            {QKeySequence(Qt::CTRL | Qt::Key_P)});
    m_actPdf = makeAction(QStringLiteral("actPdf"), QStringLiteral("Als PDF speichern…"),
                          st->standardIcon(QStyle::SP_DialogSaveButton), {QKeySequence(Qt::CTRL | Qt::Key_S)});
    m_actFirst = makeAction(QStringLiteral("actFirst"), QStringLiteral("Erste Seite"),
                            st->standardIcon(QStyle::SP_MediaSkipBackward), {QKeySequence(Qt::Key_Home)});
    m_actPrior = makeAction(QStringLiteral("actPrior"), QStringLiteral("Vorherige Seite"),
                            st->standardIcon(QStyle::SP_MediaSeekBackward), {QKeySequence(Qt::Key_PageUp)});
    m_actNext = makeAction(QStringLiteral("actNext"), QStringLiteral("Nächste Seite"),
                           st->standardIcon(QStyle::SP_MediaSeekForward), {QKeySequence(Qt::Key_PageDown)});
    m_actLast = makeAction(QStringLiteral("actLast"), QStringLiteral("Letzte Seite"),
                           st->standardIcon(QStyle::SP_MediaSkipForward), {QKeySequence(Qt::Key_End)});
    m_actZoomOut = makeAction(QStringLiteral("actZoomOut"), QStringLiteral("Verkleinern"), themed("zoom-out"),
                              {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    m_actZoomIn = makeAction(QStringLiteral("actZoomIn"), QStringLiteral("Vergrößern"), themed("zoom-in"),
                             {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_actFitPage = makeAction(QStringLiteral("actFitPage"), QStringLiteral("Ganze Seite"), themed("zoom-fit-best"), {});
    m_actFitWidth = makeAction(QStringLiteral("actFitWidth"), QStringLiteral("Seitenbreite"),
                               themed("zoom-fit-width"), {});
    m_act100 = makeAction(QStringLiteral("act100"), QStringLiteral("100 %"), themed("zoom-original"), {});
    m_actClose = makeAction(QStringLiteral("actClose"), QStringLiteral("Schließen"),
                            st->standardIcon(QStyle::SP_DialogCloseButton), {QKeySequence(Qt::Key_Escape)});
    // These short texts show on the zoom buttons when their theme icons are missing (see the loop
    // below).
    m_actZoomOut->setIconText(QStringLiteral("−"));
    m_actZoomIn->setIconText(QStringLiteral("+"));
    // Only the fit actions are checkable; updateState sets their check marks from m_fit.
    m_actFitPage->setCheckable(true);
    m_actFitWidth->setCheckable(true);

    m_pageSpin = new QSpinBox(this);
    m_pageSpin->setObjectName(QStringLiteral("pageSpin"));
    // Without keyboard tracking the value changes on Enter or leaving the box, so typing 120 does
    // not first jump to pages 1 and 12.
    m_pageSpin->setKeyboardTracking(false);
    m_pageSpin->setRange(1, kOpenEnd);
    m_pageSpin->setToolTip(QStringLiteral("Seite"));
    m_pageSpin->setAccelerated(true);
    // Room for six digits plus the arrows.
    m_pageSpin->setMinimumWidth(m_pageSpin->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 30);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_zoomLabel->setContentsMargins(6, 0, 6, 0);
    m_zoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("8000 %")) + 12);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("previewToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(20, 20));
    m_toolBar->addAction(m_actPrint);
    m_toolBar->addAction(m_actPdf);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actFirst);
    m_toolBar->addAction(m_actPrior);
    m_toolBar->addWidget(m_pageSpin);
    m_toolBar->addAction(m_actNext);
    m_toolBar->addAction(m_actLast);
    m_toolBar->addWidget(m_pageLabel);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actZoomOut);
    m_toolBar->addWidget(m_zoomLabel);
    m_toolBar->addAction(m_actZoomIn);
    m_toolBar->addAction(m_actFitPage);
    m_toolBar->addAction(m_actFitWidth);
    m_toolBar->addAction(m_act100);
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(m_actClose);
    // Page buttons show their symbol only; a missing theme icon leaves its text.
    for (QAction *a : {m_actFirst, m_actPrior, m_actNext, m_actLast, m_actZoomOut, m_actZoomIn}) {
        // Buttons without an icon show their text only, e.g. the zoom buttons' minus and plus.
        if (auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)))
            b->setToolButtonStyle(a->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    }

    m_view = new PageView(*m_doc, this);
    m_view->setObjectName(QStringLiteral("pageView"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);

    connect(m_actPrint, &QAction::triggered, this, &PreviewDialog::print);
    connect(m_actPdf, &QAction::triggered, this, &PreviewDialog::saveAsPdf);
    connect(m_actFirst, &QAction::triggered, this, &PreviewDialog::firstPage);
    connect(m_actPrior, &QAction::triggered, this, &PreviewDialog::priorPage);
    connect(m_actNext, &QAction::triggered, this, &PreviewDialog::nextPage);
    connect(m_actLast, &QAction::triggered, this, &PreviewDialog::lastPage);
    connect(m_actZoomIn, &QAction::triggered, this, &PreviewDialog::zoomIn);
    connect(m_actZoomOut, &QAction::triggered, this, &PreviewDialog::zoomOut);
    connect(m_actFitPage, &QAction::triggered, this, &PreviewDialog::fitPage);
    connect(m_actFitWidth, &QAction::triggered, this, &PreviewDialog::fitWidth);
    connect(m_act100, &QAction::triggered, this, [this] { setZoom(1.0); });
    connect(m_actClose, &QAction::triggered, this, &QDialog::reject);
    // A value equal to the shown page does nothing; the spin box counts from 1, pages from 0.
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_page)
            showPage(v - 1);
    });
    // Each wheel step multiplies by kZoomStep; two steps from 1.0 give 1.5625.
    m_view->onZoomWheel = [this](int steps) { setZoom(m_zoom * std::pow(kZoomStep, steps)); };
    // Unlike showPage, a wheel turn never clamps or shows the busy cursor: past either end it does
    // nothing.
    m_view->onPageTurn = [this](int delta) {
        const int target = m_page + delta;
        if (target < 0 || !m_doc->hasPage(target))
            return;
        m_page = target;
        // Going forward shows the new page from its top, going back from its bottom.
        m_view->setPage(m_page, delta > 0);
        updateState();
    };
    // Each resize reapplies the fit mode, if one is set.
    m_view->onResized = [this] { applyFit(); };

    // About 80 % of the screen, centred on it by QDialog.
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        // The dialog takes 80 % of the screen's available width and height.
        const QRect avail = screen->availableGeometry();
        resize(int(avail.width() * 0.8), int(avail.height() * 0.8));
    }
    m_zoom = 1.0;
    // The view needs a scale before setPage lays out its scroll bars.
    m_view->setPxPerMm(screenPxPerMm() * m_zoom);
    applyFit();
    m_view->setPage(0);
    m_view->setFocus();

    // A document already finished needs no counting.
    if (!m_doc->finished())
        m_countTimer->start();
    updateState();
}

PreviewDialog::~PreviewDialog()
{
    m_countTimer->stop();
}

bool PreviewDialog::countFinished() const
{
    return m_doc->finished();
}

double PreviewDialog::screenPxPerMm() const
{
    // At 96 dpi this gives about 3.78 px per mm, which is zoom 1.0 (100 %).
    return logicalDpiX() / 25.4;
}

void PreviewDialog::countMore()
{
    // Lays out up to kPagesPerTick more pages; updateState stops the timer once the document is
    // finished.
    m_doc->layoutMore(kPagesPerTick);
    updateState();
}

void PreviewDialog::updateState()
{
    // At least 1, so an empty document reads as page 1 of 1.
    const int known = std::max(1, m_doc->pagesKnown());
    const bool done = m_doc->finished();
    // An active timer marks the first time the finished count is seen, so the page image is
    // invalidated only once.
    if (done && m_countTimer->isActive()) {
        // Counted to the end (here or by a page shown, printed or saved): the page count
        // printed on the page ("Seite 1 von 12") is final only now.
        m_countTimer->stop();
        m_view->invalidate();
    }
    QString text = QStringLiteral("Seite %1 von %2").arg(m_page + 1).arg(known);
    if (!done)
        text += QStringLiteral(" …");
    m_pageLabel->setText(text);
    {
        // Without the blocker setValue would emit valueChanged and call showPage again.
        const QSignalBlocker block(m_pageSpin);
        // While counting, any page may be typed; one beyond the end shows the last page.
        m_pageSpin->setMaximum(done ? known : kOpenEnd);
        m_pageSpin->setValue(m_page + 1);
    }
    // While counting, Next and Last stay enabled, as more pages may follow.
    const bool atEnd = done && m_page + 1 >= known;
    m_actFirst->setEnabled(m_page > 0);
    m_actPrior->setEnabled(m_page > 0);
    m_actNext->setEnabled(!atEnd);
    m_actLast->setEnabled(!atEnd);
    // The 1e-9 margin keeps the limits exact despite rounding after repeated steps of 1.25.
    m_actZoomIn->setEnabled(m_zoom < kMaxZoom - 1e-9);
    m_actZoomOut->setEnabled(m_zoom > kMinZoom + 1e-9);
    m_actFitPage->setChecked(m_fit == Fit::Page);
    m_actFitWidth->setChecked(m_fit == Fit::Width);
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(qRound(m_zoom * 100)));
}

void PreviewDialog::showPage(int index)
{
    if (index < 0)
        index = 0;
    std::optional<BusyCursor> busy;
    // Only a jump past the known pages while counting gets the busy cursor; e.g. with 40 pages
    // known and 500 typed, a 12-page document ends on index 11.
    if (index > m_doc->pagesKnown() && !m_doc->finished())
        busy.emplace();   // a page typed far ahead is laid out now
    if (!m_doc->hasPage(index)) {
        // Beyond the end: the last page there is (the count is finished now).
        index = std::max(0, m_doc->pagesKnown() - 1);
    }
    m_page = index;
    m_view->setPage(m_page);
    updateState();
}

void PreviewDialog::firstPage()
{
    showPage(0);
}

void PreviewDialog::priorPage()
{
    if (m_page > 0)
        showPage(m_page - 1);
}

void PreviewDialog::nextPage()
{
    // At the known end only the state is refreshed, which can disable Next and Last once counting
    // is done.
    if (m_doc->hasPage(m_page + 1))
        showPage(m_page + 1);
    else
        updateState();
}

void PreviewDialog::lastPage()
{
    if (!m_doc->finished()) {
        // pageCount() lays out every remaining page under the busy cursor before the last one is
        // shown.
        BusyCursor busy;
        m_doc->pageCount();
    }
    showPage(m_doc->pageCount() - 1);
}

void PreviewDialog::applyZoom(double zoom)
{
    // Kept between 10 % and 800 %.
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_view->setPxPerMm(screenPxPerMm() * m_zoom);
    updateState();
}

void PreviewDialog::setZoom(double zoom)
{
    // A direct zoom leaves fit mode, so later resizes keep this zoom.
    m_fit = Fit::None;
    applyZoom(zoom);
}

void PreviewDialog::zoomIn()
{
    setZoom(m_zoom * kZoomStep);
}

void PreviewDialog::zoomOut()
{
    setZoom(m_zoom / kZoomStep);
}

void PreviewDialog::fitPage()
{
    m_fit = Fit::Page;
    applyFit();
}

void PreviewDialog::fitWidth()
{
    m_fit = Fit::Width;
    applyFit();
}

void PreviewDialog::applyFit()
{
    if (m_fit == Fit::None) {
        updateState();
        return;
    }
    const QSizeF mm = m_doc->pageSize();
    // An empty page size would divide by zero below.
    if (mm.width() <= 0 || mm.height() <= 0)
        return;
    const QSize room = m_view->room();
    double px = 0;
    if (m_fit == Fit::Page) {
        // Fit page takes the smaller scale; e.g. room 800 × 600 px and A4 at 210 × 297 mm give
        // min(3.81, 2.02) = 2.02 px per mm.
        px = std::min(room.width() / mm.width(), room.height() / mm.height());
    } else {
        px = room.width() / mm.width();
        // When the width-fitted page is taller than the room, the vertical scroll bar appears and
        // narrows the width, so the scale is taken from the narrower width.
        if (mm.height() * px > room.height())   // the vertical scroll bar takes its part
            px = m_view->roomBesideScrollBar() / mm.width();
    }
    // Turned back into a zoom factor over the screen's px per mm.
    applyZoom(px / screenPxPerMm());
}

QString PreviewDialog::savePdf(const QString &path)
{
    QString error;
    {
        BusyCursor busy;
        // Writing the PDF counts all pages, so the updateState below can end the counting.
        error = WritePdf(*m_doc, path);
    }
    updateState();
    return error;
}

void PreviewDialog::saveAsPdf()
{
    QString name = m_title.trimmed();
    // Characters that Windows forbids in file names become underscores; e.g. "A/B: x" gives "A_B_
    // x".
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("Bericht");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Als PDF speichern"),
                                                QDir(dir).filePath(name + QStringLiteral(".pdf")),
                                                QStringLiteral("PDF-Dateien (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed without the extension gets ".pdf" added.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const QString error = savePdf(path);
    if (!error.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Als PDF speichern"), error);
}

void PreviewDialog::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The return value is not needed here: an unknown printer leaves the printer's own default for
    // the dialog.
    ApplyPageSetup(m_doc->layout().page, printer);
    printer.setDocName(m_title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    // Every page is printed; copies and the printer are the user's choice.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    {
        BusyCursor busy;
        // Counting to the end first lets updateState stop the timer and show the final page count
        // before painting starts.
        m_doc->pageCount();
        updateState();
        error = PrintDocument(*m_doc, printer);
    }
    if (!error.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Drucken"), error);
}

} // namespace report
