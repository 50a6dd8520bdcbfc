/*
 * A report layout designer made of a tree of bands and elements, a to-scale canvas, a property
 * form and a preview tab, all working on one Report copy held in Impl. Every edit, whether from
 * the mouse, keys, toolbar or property boxes, changes Impl::report and then calls changed().
 * changed() re-lays out the canvas, refreshes the tree or property form as far as the Change kind
 * demands, marks the preview stale and records an undo step. Undo steps keep whole copies of the
 * layout before and after; restore() installs one with `restoring` set, so installing records
 * nothing. The selection is a band and element index pair with -1 for none, kept in step with the
 * tree by select() and syncTreeSelection(). A factory passed in by the caller builds the preview,
 * which shows one page at a time.
 */
#include "platform/report/designer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

namespace report {

namespace {

// Canvas geometry in pixels: the sheet's distance from the canvas border and the caption bar
// drawn above each band's strip.
constexpr int kPad = 16;
// Height of each band's caption bar on the canvas, in pixels.
constexpr int kCaption = 16;
// Side of the square resize handle drawn on the selected element, in pixels.
constexpr int kHandle = 7;
// Grid step in millimetres for mouse drags and arrow keys, and the step of the millimetre spin
// boxes.
constexpr double kSnap = 0.5;
// Upper bound in millimetres for positions, sizes and band heights; clampLength also holds them at
// 0 or above.
constexpr double kMaxLength = 2000.0;
// Points to millimetres: 10 pt × 25.4 / 72 ≈ 3.53 mm.
constexpr double kPtToMm = 25.4 / 72.0;
// Zoom levels in pixels per millimetre. They must stay ascending for the binary searches in
// stepZoom, and the first and last entries bound setZoom. 3.0 is shown as 100 %.
const double kZoomSteps[] = {1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0};

double snap(double mm)
{
    // Rounds to the nearest 0.5 mm, halves away from zero: 12.3 → 24.6 → 25 → 12.5, and 12.25 →
    // 24.5 → 25 → 12.5.
    return std::round(mm / kSnap) * kSnap;
}

double clampLength(double mm)
{
    return std::clamp(mm, 0.0, kMaxLength);
}

// Print order of the band kinds; a new band goes after the bands of its own and lower ranks.
int rank(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return 0;
    case BandKind::PageHeader: return 1;
    case BandKind::GroupHeader: return 2;
    case BandKind::Detail: return 3;
    case BandKind::GroupFooter: return 4;
    case BandKind::Summary: return 5;
    case BandKind::PageFooter: return 6;
    }
    // Reached only for a value outside the listed kinds, which is then ranked as a detail band.
    return 3;
}

bool isGroup(BandKind kind)
{
    // Group headers and footers are the only kinds that carry a break field and may occur more
    // than once.
    return kind == BandKind::GroupHeader || kind == BandKind::GroupFooter;
}

bool hasFont(ElementKind kind)
{
    // The kinds that draw text in their own font; the others are drawn with the caption font,
    // centred.
    return kind != ElementKind::Line && kind != ElementKind::Rectangle && kind != ElementKind::Picture
        && kind != ElementKind::SubReport;
}

// The text an element shows on the canvas.
QString displayText(const Element &e)
{
    // Data-bound kinds show their field in brackets, fixed kinds a German name. A page-n-of-m
    // pattern has its placeholders shown as letters: "Seite %1 von %2" becomes "Seite n von m".
    switch (e.kind) {
    case ElementKind::Label: return e.text;
    case ElementKind::DataField:
    case ElementKind::Memo: return QLatin1Char('[') + e.field + QLatin1Char(']');
    case ElementKind::Line: return QStringLiteral("Linie");
    case ElementKind::Rectangle: return QStringLiteral("Rechteck");
    case ElementKind::Picture:
        return e.field.isEmpty() ? QStringLiteral("Bild") : QLatin1Char('[') + e.field + QLatin1Char(']');
    case ElementKind::SystemVariable:
        switch (e.systemVariable) {
        case SystemVariable::PageNumber: return QStringLiteral("Seitenzahl");
        case SystemVariable::PageCount: return QStringLiteral("Seitenanzahl");
        case SystemVariable::PageNOfM: {
            if (e.text.isEmpty())
                return QStringLiteral("Seite n von m");
            QString t = e.text;
            return t.replace(QLatin1String("%1"), QLatin1String("n")).replace(QLatin1String("%2"), QLatin1String("m"));
        }
        case SystemVariable::PrintDate: return QStringLiteral("Druckdatum");
        case SystemVariable::PrintTime: return QStringLiteral("Druckzeit");
        }
        // A system variable outside the listed ones falls through to an empty text.
        break;
    case ElementKind::CalcVariable:
        // Count shows a fixed word; any other calculation shows a sum of the chosen field.
        return e.calculation == Calculation::Count ? QStringLiteral("Anzahl")
                                                   : QStringLiteral("Summe(%1)").arg(e.field);
    case ElementKind::SubReport: return QStringLiteral("Unterbericht: %1").arg(e.pipeline);
    }
    return {};
}

QString kindName(ElementKind kind)
{
    // Used for toolbar texts, tree tooltips, property headings and as the caption of last resort.
    switch (kind) {
    case ElementKind::Label: return QStringLiteral("Text");
    case ElementKind::DataField: return QStringLiteral("Datenfeld");
    case ElementKind::Memo: return QStringLiteral("Memo");
    case ElementKind::Line: return QStringLiteral("Linie");
    case ElementKind::Rectangle: return QStringLiteral("Rechteck");
    case ElementKind::Picture: return QStringLiteral("Bild");
    case ElementKind::SystemVariable: return QStringLiteral("Systemvariable");
    case ElementKind::CalcVariable: return QStringLiteral("Summe/Anzahl");
    case ElementKind::SubReport: return QStringLiteral("Unterbericht");
    }
    return {};
}

// Base of the generated names of new elements ("Datenfeld3").
QString nameBase(ElementKind kind)
{
    // The calculation and system variable kinds get names without the slash and spaces of their
    // kind names.
    switch (kind) {
    case ElementKind::CalcVariable: return QStringLiteral("Summe");
    case ElementKind::SystemVariable: return QStringLiteral("Systemvariable");
    default: return kindName(kind);
    }
}

QFont canvasFont(const Font &f, double zoom)
{
    QFont font(f.family);
    // Converts points to pixels at the current zoom, at least 1 px: 10 pt × 0.3528 × 3 ≈ 10.6, so
    // 11 px.
    font.setPixelSize(std::max(1, int(std::lround(f.pointSize * kPtToMm * zoom))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

Qt::Alignment qtAlignment(Alignment a)
{
    // Only horizontal alignment; the caller adds the vertical part.
    switch (a) {
    case Alignment::Center: return Qt::AlignHCenter;
    case Alignment::Right: return Qt::AlignRight;
    case Alignment::Left: break;
    }
    return Qt::AlignLeft;
}

QDoubleSpinBox *mmBox(const QString &objectName, double value, double max = kMaxLength)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(objectName);
    box->setRange(0.0, max);
    box->setDecimals(2);
    box->setSingleStep(kSnap);
    box->setSuffix(QStringLiteral(" mm"));
    // A fixed German locale, so the decimal comma does not depend on the system locale.
    box->setLocale(QLocale(QLocale::German, QLocale::Germany));
    box->setValue(value);
    // valueChanged fires on every keystroke, so the model follows the typing; record() merges
    // those changes into one undo step while the box has the focus.
    box->setKeyboardTracking(true);
    return box;
}

QComboBox *comboBox(const QString &objectName, const QStringList &items, int current)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->addItems(items);
    // Callers pass an enum value as the index, so each item list must be in the order of its enum.
    box->setCurrentIndex(current);
    return box;
}

QComboBox *editableCombo(const QString &objectName, const QStringList &items, const QString &text)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->setEditable(true);
    // NoInsert keeps typed text out of the item list; setCurrentText selects a matching item or
    // just sets the edit text.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentText(text);
    return box;
}

QCheckBox *checkBox(const QString &objectName, const QString &caption, bool checked)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(objectName);
    box->setChecked(checked);
    return box;
}

QLineEdit *lineEdit(const QString &objectName, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    return edit;
}

// The page setup dialog "Seite einrichten…": paper, orientation, margins, printer, copies.
bool EditPageSetup(PageSetup &setup, QWidget *parent)
{
    // Works on a copy and writes into `setup` only when the dialog is accepted and something
    // changed; the return value tells the caller whether to record a step.
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("pageSetup"));
    dlg.setWindowTitle(QStringLiteral("Seite einrichten"));
    dlg.setMinimumWidth(340);
    auto *form = new QFormLayout;
    auto *paper = comboBox(QStringLiteral("paper"),
                           {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A3"),
                            QStringLiteral("Letter"), QStringLiteral("Legal")},
                           int(setup.paper));
    form->addRow(QStringLiteral("Papier:"), paper);
    auto *orientation = comboBox(QStringLiteral("orientation"),
                                 {QStringLiteral("Hochformat"), QStringLiteral("Querformat")},
                                 int(setup.orientation));
    form->addRow(QStringLiteral("Ausrichtung:"), orientation);
    auto *left = mmBox(QStringLiteral("marginLeft"), setup.marginLeft, 200);
    auto *top = mmBox(QStringLiteral("marginTop"), setup.marginTop, 200);
    auto *right = mmBox(QStringLiteral("marginRight"), setup.marginRight, 200);
    auto *bottom = mmBox(QStringLiteral("marginBottom"), setup.marginBottom, 200);
    form->addRow(QStringLiteral("Rand links:"), left);
    form->addRow(QStringLiteral("Rand oben:"), top);
    form->addRow(QStringLiteral("Rand rechts:"), right);
    form->addRow(QStringLiteral("Rand unten:"), bottom);
    // "Default" heads the list; an empty printer text is stored as that word too.
    QStringList printers{QStringLiteral("Default")};
    printers += QPrinterInfo::availablePrinterNames();
    auto *printer = editableCombo(QStringLiteral("printerName"), printers, setup.printerName);
    form->addRow(QStringLiteral("Drucker:"), printer);
    auto *copies = new QSpinBox;
    copies->setObjectName(QStringLiteral("copies"));
    copies->setRange(1, 999);
    copies->setValue(setup.copies);
    form->addRow(QStringLiteral("Exemplare:"), copies);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Starting from a copy carries over any page settings this dialog does not show.
    PageSetup result = setup;
    result.paper = Paper(paper->currentIndex());
    result.orientation = Orientation(orientation->currentIndex());
    result.marginLeft = left->value();
    result.marginTop = top->value();
    result.marginRight = right->value();
    result.marginBottom = bottom->value();
    result.printerName = printer->currentText().trimmed().isEmpty() ? QStringLiteral("Default")
                                                                    : printer->currentText().trimmed();
    result.copies = copies->value();
    // An accepted dialog with nothing changed counts as a cancel, so no undo step is made.
    if (result == setup)
        return false;
    setup = result;
    return true;
}

// What an edit touched: geometry only (canvas and the position boxes), a caption (also the
// tree), or the structure (tree and property editor rebuilt).
enum class Change { Geometry, Caption, Structure };

// Declared early, as Impl holds pointers to both.
class DesignCanvas;
class PreviewPage;

} // namespace

// The dialog's state. `original` is the layout as given or as last saved, and modified() compares
// against it; `report` is the working copy that every edit changes. selElement -1 with selBand ≥ 0
// means a whole band is selected. `zoom` is in pixels per millimetre.
struct DesignerDialog::Impl
{
    DesignerDialog *q = nullptr;
    Report original;
    Report report;
    // Field names offered in every field combo; the first one is the default field of new data
    // elements.
    QStringList fields;
    PreviewFactory previewFactory;
    double zoom = 3.0;
    int selBand = -1;
    int selElement = -1;

    QTreeWidget *tree = nullptr;
    QTabWidget *tabs = nullptr;
    DesignCanvas *canvas = nullptr;
    QScrollArea *canvasScroll = nullptr;
    QScrollArea *propScroll = nullptr;
    QWidget *properties = nullptr;
    QLabel *zoomLabel = nullptr;
    // Boxes refreshed when the mouse or the keys change the geometry.
    QDoubleSpinBox *propX = nullptr, *propY = nullptr, *propW = nullptr, *propH = nullptr,
                   *propBandHeight = nullptr;

    // Preview
    QWidget *previewTab = nullptr;
    // Stands in for the page when there is no factory or the preview failed.
    QLabel *previewMessage = nullptr;
    QLabel *previewPageLabel = nullptr;
    QPushButton *previewPrev = nullptr, *previewNext = nullptr;
    QScrollArea *previewScroll = nullptr;
    PreviewPage *previewPage = nullptr;
    // The laid-out preview, owned here. `page` is the shown page index, -1 when none.
    std::unique_ptr<Document> document;
    int page = -1;
    // Set by every change; the preview is rebuilt only when its tab is shown or the timer fires.
    bool previewStale = true;
    // Single-shot debounce, so typing while the preview is visible rebuilds the preview once,
    // after a pause.
    QTimer previewTimer;

    // Undo and redo: every change is a step from the layout as it stood after the last step
    // (`committed`). The steps of one mouse drag are one step; so are the changes one property
    // box makes while it keeps the focus.
    QUndoStack *undo = nullptr;
    // The layout as of the last recorded step; record() compares against it to find out whether
    // anything changed.
    Report committed;
    int gesture = 0;        // the mouse drag going on, 0 when none
    // Counter that gives each drag its own number, so two drags in a row never merge into one
    // step.
    int gestures = 0;
    // Set while restore() installs an undo or redo state, so changed() does not record that as a
    // new step.
    bool restoring = false;
    QAction *undoAction = nullptr, *redoAction = nullptr, *saveAction = nullptr;
    // Gets the layout and returns an error text, empty on success.
    SaveFunction save;
    QLabel *status = nullptr;

    // Canvas geometry
    double pageWidthPx() const { return report.page.pageWidth() * zoom; }
    // Sums the caption bars and band heights above the band. Example at zoom 3 with bands of 10 mm
    // and 5 mm: band 2 starts at 16 + (16 + 30) + (16 + 15) = 93 px.
    int bandTop(int band) const   // top of the band's caption bar
    {
        double y = kPad;
        for (int i = 0; i < band; ++i)
            y += kCaption + report.bands[size_t(i)].height * zoom;
        return int(std::lround(y));
    }
    // The strip starts below the caption bar and spans the whole page width, margins included.
    QRectF bandStrip(int band) const
    {
        const double top = bandTop(band) + kCaption;
        return QRectF(kPad, top, pageWidthPx(), report.bands[size_t(band)].height * zoom);
    }
    // An element's x counts from the left margin and its y from the top of its band. Example:
    // margin 20 mm, x 5 mm, zoom 3 gives left 16 + 75 = 91 px.
    QRectF elementBox(int band, int element) const
    {
        const Element &e = report.bands[size_t(band)].elements[size_t(element)];
        const QRectF strip = bandStrip(band);
        return QRectF(strip.left() + (report.page.marginLeft + e.x) * zoom, strip.top() + e.y * zoom,
                      e.width * zoom, e.height * zoom);
    }
    QSize canvasSize() const
    {
        // The sheet ends at the last band; a report with no bands gets a small fixed height.
        const int bottom = report.bands.empty() ? kPad + 40 : int(bandStrip(int(report.bands.size()) - 1).bottom());
        return QSize(int(pageWidthPx()) + 2 * kPad, bottom + 2 * kPad);
    }

    // Null unless both indices are valid, so callers use it to tell an element selection from a
    // band selection.
    Element *selected()
    {
        if (selBand < 0 || selBand >= int(report.bands.size()))
            return nullptr;
        auto &elements = report.bands[size_t(selBand)].elements;
        if (selElement < 0 || selElement >= int(elements.size()))
            return nullptr;
        return &elements[size_t(selElement)];
    }
    Band *selectedBandPtr()
    {
        if (selBand < 0 || selBand >= int(report.bands.size()))
            return nullptr;
        return &report.bands[size_t(selBand)];
    }

    void build();
    QWidget *buildPreviewTab();
    void select(int band, int element);
    void changed(Change change);
    void rebuildTree();
    void syncTreeSelection();
    void rebuildProperties();
    void refreshGeometryBoxes();
    void setGeometry(double x, double y, double w, double h, bool snapped);
    void setBandHeight(int band, double height, bool snapped);
    void editElement(const std::function<void(Element &)> &fn, Change change = Change::Caption);
    void editBand(const std::function<void(Band &)> &fn, Change change = Change::Geometry);
    void addElementRows(QFormLayout *form, Element &e);
    void addBandRows(QFormLayout *form, Band &b);
    QString uniqueName(ElementKind kind) const;
    void setZoom(double z);
    void stepZoom(int direction);
    void refreshPreview();
    void showPreviewPage(int index);
    void previewChanged();
    void record(Change change);
    void restore(const Report &layout, int band, int element);
    void saveNow();
    void fitToScreen();
};

namespace {

// One step of the designer's history: the layout before and after, and what was selected.
class EditStep : public QUndoCommand
{
public:
    // Takes the selection at the time of the push, which comes after the edit has set it, so undo
    // and redo return to where the change was made.
    EditStep(DesignerDialog::Impl *d, const QString &text, Report before, Report after, QString mergeKey)
        : QUndoCommand(text)
        , d(d)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_mergeKey(std::move(mergeKey))
        , m_band(d->selBand)
        , m_element(d->selElement)
    {
    }
    // Steps with a merge key share one id, so QUndoStack offers each such step to mergeWith of the
    // step before it; -1 steps never merge. mergeWith then compares the keys themselves.
    int id() const override { return m_mergeKey.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // Safe because only EditStep objects are pushed onto this stack.
        const auto *next = static_cast<const EditStep *>(other);
        if (next->m_mergeKey != m_mergeKey)
            return false;
        // The merged step keeps the oldest before-state and takes the newest after-state and
        // selection.
        m_after = next->m_after;
        m_band = next->m_band;
        m_element = next->m_element;
        // QUndoStack drops an obsolete step: a value typed and then typed back leaves no step.
        setObsolete(m_before == m_after);   // changed back: no step left
        return true;
    }
    void undo() override { d->restore(m_before, m_band, m_element); }
    void redo() override
    {
        // Pushing the step runs redo(): the layout already is as it says.
        if (m_pushed)
            d->restore(m_after, m_band, m_element);
        m_pushed = true;
    }

private:
    DesignerDialog::Impl *d;
    Report m_before, m_after;
    QString m_mergeKey;
    // Selection to return to on undo or redo; restore() clamps it if the layout has fewer bands or
    // elements.
    int m_band, m_element;
    bool m_pushed = false;
};

} // namespace

namespace {

// The page drawn to scale: margins, bands as captioned strips, elements as boxes. Mouse: drag an
// element to move it, its lower right handle to resize it, a band's lower edge to change its
// height; keys: arrows move the selection by 0.5 mm (Shift: 5 mm), Delete removes it.
class DesignCanvas : public QWidget
{
public:
    explicit DesignCanvas(DesignerDialog::Impl *d)
        : d(d)
    {
        setObjectName(QStringLiteral("canvas"));
        // Keyboard focus is needed for the arrow and Delete keys.
        setFocusPolicy(Qt::StrongFocus);
        // Move events also arrive with no button pressed, so the cursor shape can follow what is
        // under the mouse.
        setMouseTracking(true);
        // paintEvent fills the whole widget, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QSize sizeHint() const override { return d->canvasSize(); }
    // The scroll area does not resize the canvas, so every geometry or zoom change sets the size
    // here.
    void relayout() { resize(d->canvasSize()); update(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override
    {
        // Without Ctrl the wheel scrolls as usual; with Ctrl it steps through the zoom levels.
        if (!(event->modifiers() & Qt::ControlModifier)) {
            QWidget::wheelEvent(event);
            return;
        }
        d->stepZoom(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
    }

private:
    // The order must match the cursor shape table in mouseMoveEvent, which is indexed by this
    // value.
    enum class Mode { None, Move, Resize, BandHeight };
    struct Hit
    {
        Mode mode = Mode::None;
        int band = -1;
        int element = -1;
    };
    Hit hitTest(QPointF pos) const;
    QRectF handleRect() const;

    DesignerDialog::Impl *d;
    Mode m_mode = Mode::None;
    QPointF m_start;
    // Geometry at the moment of the press. Each move applies the whole offset to these values, so
    // snapping never accumulates error.
    double m_x0 = 0, m_y0 = 0, m_w0 = 0, m_h0 = 0;
    int m_band = -1;
};

QRectF DesignCanvas::handleRect() const
{
    // const_cast because selected() is not const; it changes nothing. With no element selected the
    // rectangle is empty.
    if (!const_cast<DesignerDialog::Impl *>(d)->selected())
        return {};
    const QRectF box = d->elementBox(d->selBand, d->selElement);
    // A square centred on the box's lower right corner.
    return QRectF(box.right() - kHandle / 2.0, box.bottom() - kHandle / 2.0, kHandle, kHandle);
}

DesignCanvas::Hit DesignCanvas::hitTest(QPointF pos) const
{
    const QRectF handle = handleRect();
    // Tests from the top down: the handle first (with 2 px of slack), then the selected element,
    // then the others, then band edges and band areas.
    if (!handle.isNull() && handle.adjusted(-2, -2, 2, 2).contains(pos))
        return {Mode::Resize, d->selBand, d->selElement};
    // The selected element first, then the others from the top of the drawing order.
    if (const_cast<DesignerDialog::Impl *>(d)->selected()
        && d->elementBox(d->selBand, d->selElement).adjusted(-2, -2, 2, 2).contains(pos))
        return {Mode::Move, d->selBand, d->selElement};
    // Others only where they are drawn, i.e. inside their band.
    const int bands = int(d->report.bands.size());
    for (int b = 0; b < bands; ++b) {
        // Elements are clipped to their band when painted, so they are hit only inside it; the
        // strip is widened by 2 px for the slack at the band's edges.
        const QRectF strip = d->bandStrip(b).adjusted(0, -2, 0, 2);
        const int count = int(d->report.bands[size_t(b)].elements.size());
        // Later elements are painted on top of earlier ones, so they are tested first.
        for (int e = count - 1; e >= 0; --e) {
            if (d->elementBox(b, e).adjusted(-2, -2, 2, 2).intersected(strip).contains(pos))
                return {Mode::Move, b, e};
        }
    }
    for (int b = 0; b < bands; ++b) {
        const QRectF strip = d->bandStrip(b);
        // Within 3 px of a band's lower edge starts a height drag; an element lying over that edge
        // is tested before it and wins.
        if (pos.x() >= strip.left() && pos.x() <= strip.right() && std::abs(pos.y() - strip.bottom()) <= 3)
            return {Mode::BandHeight, b, -1};
        // A click on the caption bar or empty band area selects the band (element -1) without
        // starting a drag.
        if (pos.x() >= strip.left() && pos.x() <= strip.right() && pos.y() >= strip.top() - kCaption
            && pos.y() < strip.bottom())
            return {Mode::None, b, -1};
    }
    // An empty Hit means a click outside every band, which clears the selection.
    return {};
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xb8, 0xbc, 0xc4));
    const Report &r = d->report;
    const double z = d->zoom;
    // The canvas height is the last strip's bottom plus two pads, so this height makes the sheet
    // end exactly at the last band.
    const QRectF sheet(kPad, kPad, d->pageWidthPx(), d->canvasSize().height() - 3 * kPad);
    p.fillRect(sheet.translated(3, 3), QColor(0x90, 0x94, 0x9c));
    p.fillRect(sheet, Qt::white);
    // Margins shaded, with dashed lines at the printable area.
    const double left = sheet.left() + r.page.marginLeft * z;
    const double right = sheet.right() - r.page.marginRight * z;
    p.fillRect(QRectF(sheet.left(), sheet.top(), left - sheet.left(), sheet.height()), QColor(0xf2, 0xf2, 0xf2));
    p.fillRect(QRectF(right, sheet.top(), sheet.right() - right, sheet.height()), QColor(0xf2, 0xf2, 0xf2));

    QFont captionFont = font();
    captionFont.setPixelSize(11);
    for (int b = 0; b < int(r.bands.size()); ++b) {
        const Band &band = r.bands[size_t(b)];
        const QRectF strip = d->bandStrip(b);
        const QRectF caption(strip.left(), strip.top() - kCaption, strip.width(), kCaption);
        // The caption is highlighted only when the band itself, not one of its elements, is
        // selected.
        const bool bandSelected = d->selBand == b && d->selElement < 0;
        p.fillRect(caption, bandSelected ? QColor(0xa8, 0xc4, 0xec) : QColor(0xdd, 0xe3, 0xee));
        p.setPen(QColor(0x70, 0x78, 0x88));
        p.drawLine(caption.topLeft(), caption.topRight());
        p.setFont(captionFont);
        p.setPen(QColor(0x20, 0x30, 0x50));
        p.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("%1   %2 mm").arg(DesignerDialog::bandName(band), QLocale(QLocale::German).toString(band.height, 'f', 1)));
        // Lower edge: dragged to change the height.
        p.setPen(QPen(QColor(0x70, 0x78, 0x88), 1, Qt::DashLine));
        p.drawLine(strip.bottomLeft(), strip.bottomRight());
    }
    p.setPen(QPen(QColor(0x9a, 0xa6, 0xc0), 1, Qt::DotLine));
    p.drawLine(QPointF(left, sheet.top()), QPointF(left, sheet.bottom()));
    p.drawLine(QPointF(right, sheet.top()), QPointF(right, sheet.bottom()));

    // Elements are drawn in a second pass, after every caption, each band clipped to its strip
    // plus 1 px so the dashed edge stays visible.
    for (int b = 0; b < int(r.bands.size()); ++b) {
        const Band &band = r.bands[size_t(b)];
        p.save();
        p.setClipRect(d->bandStrip(b).adjusted(0, 0, 0, 1));
        for (int i = 0; i < int(band.elements.size()); ++i) {
            const Element &e = band.elements[size_t(i)];
            const QRectF box = d->elementBox(b, i);
            // At least 1 px, so thin lines remain visible at low zoom.
            const double pen = std::max(1.0, e.lineWidth * z);
            switch (e.kind) {
            case ElementKind::Line:
                p.setPen(QPen(Qt::black, pen));
                // A line runs from the box's top left to its bottom right, so height 0 gives a
                // horizontal line.
                p.drawLine(box.topLeft(), box.bottomRight());
                break;
            case ElementKind::Rectangle:
                p.setPen(QPen(Qt::black, pen));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box);
                break;
            default: {
                // A dotted outline shows the extent of each text-like element, whether or not it
                // has a frame.
                p.setPen(QPen(QColor(0xc0, 0xc6, 0xd0), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box);
                if (e.frame.any()) {
                    p.setPen(QPen(Qt::black, std::max(1.0, e.frame.width * z)));
                    if (e.frame.left)
                        p.drawLine(box.topLeft(), box.bottomLeft());
                    if (e.frame.top)
                        p.drawLine(box.topLeft(), box.topRight());
                    if (e.frame.right)
                        p.drawLine(box.topRight(), box.bottomRight());
                    if (e.frame.bottom)
                        p.drawLine(box.bottomLeft(), box.bottomRight());
                }
                // The text colour tells the kinds apart: data-bound kinds blue, computed values
                // green, subreports brown.
                QColor color = Qt::black;
                if (e.kind == ElementKind::DataField || e.kind == ElementKind::Memo || e.kind == ElementKind::Picture)
                    color = QColor(0x10, 0x30, 0x90);
                else if (e.kind == ElementKind::SystemVariable || e.kind == ElementKind::CalcVariable)
                    color = QColor(0x10, 0x70, 0x30);
                else if (e.kind == ElementKind::SubReport)
                    color = QColor(0x80, 0x30, 0x10);
                p.setPen(color);
                p.setFont(hasFont(e.kind) ? canvasFont(e.font, z) : captionFont);
                int flags = int(qtAlignment(e.alignment)) | Qt::AlignTop;
                if (e.kind == ElementKind::Memo)
                    flags |= Qt::TextWordWrap;
                // Kinds without a font show only their name, centred.
                if (!hasFont(e.kind))
                    flags = Qt::AlignCenter;
                p.save();
                // Text is cut at the element's box so it does not spill over its neighbours.
                p.setClipRect(box.adjusted(0, 0, 1, 1), Qt::IntersectClip);
                p.drawText(box, flags, displayText(e));
                p.restore();
                break;
            }
            }
        }
        p.restore();
    }

    // The selection is drawn last and without the band clip, so its outline and handle stay
    // visible at a band's edge.
    if (d->selected()) {
        const QRectF box = d->elementBox(d->selBand, d->selElement);
        p.setPen(QPen(QColor(0x1a, 0x5f, 0xd0), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(-1, -1, 1, 1));
        p.fillRect(handleRect(), QColor(0x1a, 0x5f, 0xd0));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    // Any button takes the focus, so arrow keys work after a right click too; only the left button
    // selects and drags.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitTest(event->position());
    // Selects first, so the start geometry below is read from the element just hit.
    d->select(hit.band, hit.element);
    m_mode = hit.mode;
    if (m_mode != Mode::None)
        d->gesture = ++d->gestures;   // what the drag changes is one step of the history
    m_start = event->position();
    m_band = hit.band;
    if (const Element *e = d->selected()) {
        m_x0 = e->x;
        m_y0 = e->y;
        m_w0 = e->width;
        m_h0 = e->height;
    }
    if (m_mode == Mode::BandHeight)
        m_h0 = d->report.bands[size_t(hit.band)].height;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // The mouse offset in millimetres at the current zoom.
    const QPointF delta = (event->position() - m_start) / d->zoom;
    switch (m_mode) {
    case Mode::None: {
        const Hit hit = hitTest(event->position());
        // Indexed by Mode: arrow, move, diagonal resize, vertical resize.
        static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::SizeAllCursor, Qt::SizeFDiagCursor,
                                                 Qt::SizeVerCursor};
        setCursor(shapes[int(hit.mode)]);
        return;
    }
    case Mode::Move:
        // Moving keeps the size; resizing keeps the position. Both snap to the grid.
        d->setGeometry(m_x0 + delta.x(), m_y0 + delta.y(), m_w0, m_h0, true);
        return;
    case Mode::Resize:
        d->setGeometry(m_x0, m_y0, m_w0 + delta.x(), m_h0 + delta.y(), true);
        return;
    case Mode::BandHeight:
        d->setBandHeight(m_band, m_h0 + delta.y(), true);
        return;
    }
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // Applies the release position so the last movement counts, then ends the gesture so later
    // edits start new steps.
    if (m_mode != Mode::None && event->button() == Qt::LeftButton)
        mouseMoveEvent(event);
    m_mode = Mode::None;
    d->gesture = 0;
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // Shift moves by 5 mm, otherwise by one grid step. Each press is recorded as its own undo
    // step.
    const double step = event->modifiers() & Qt::ShiftModifier ? 5.0 : kSnap;
    switch (event->key()) {
    case Qt::Key_Left: d->q->moveSelected(-step, 0); break;
    case Qt::Key_Right: d->q->moveSelected(step, 0); break;
    case Qt::Key_Up: d->q->moveSelected(0, -step); break;
    case Qt::Key_Down: d->q->moveSelected(0, step); break;
    case Qt::Key_Delete:
        // The key removes elements only; a whole band goes through the toolbar's "Löschen".
        if (d->selected())
            d->q->deleteSelected();
        break;
    // Other keys go to the base class so the dialog's shortcuts still work.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// One page of the preview document, painted at the designer's zoom.
class PreviewPage : public QWidget
{
public:
    explicit PreviewPage(DesignerDialog::Impl *d)
        : d(d)
    {
        setObjectName(QStringLiteral("previewPage"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QSize sizeHint() const override
    {
        // Before the first preview there is only a small placeholder.
        if (!d->document)
            return QSize(100, 100);
        const QSizeF mm = d->document->pageSize();
        return QSize(int(mm.width() * d->zoom) + 2 * kPad, int(mm.height() * d->zoom) + 2 * kPad);
    }
    void relayout() { resize(sizeHint()); update(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xb8, 0xbc, 0xc4));
        // With no document or no page, only the background is painted.
        if (!d->document || d->page < 0)
            return;
        const QSizeF mm = d->document->pageSize();
        const QRectF sheet(kPad, kPad, mm.width() * d->zoom, mm.height() * d->zoom);
        p.fillRect(sheet.translated(3, 3), QColor(0x90, 0x94, 0x9c));
        p.fillRect(sheet, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(sheet.topLeft());
        // Scaled so the document paints in millimetres from the sheet's corner.
        p.scale(d->zoom, d->zoom);
        p.setClipRect(QRectF(QPointF(0, 0), mm));
        try {
            d->document->paintPage(d->page, p);
        } catch (const std::exception &) {
            // The message was shown when the page was laid out; a failing paint leaves the page blank.
        }
    }

private:
    DesignerDialog::Impl *d;
};

} // namespace

// ---------------------------------------------------------------------------------------------

QString DesignerDialog::bandName(const Band &band)
{
    switch (band.kind) {
    case BandKind::Title: return QStringLiteral("Titel");
    case BandKind::PageHeader: return QStringLiteral("Seitenkopf");
    // Group bands carry their break field in the name, which tells several groups apart.
    case BandKind::GroupHeader: return QStringLiteral("Gruppenkopf (%1)").arg(band.breakField);
    case BandKind::Detail: return QStringLiteral("Detail");
    case BandKind::GroupFooter: return QStringLiteral("Gruppenfuß (%1)").arg(band.breakField);
    case BandKind::Summary: return QStringLiteral("Zusammenfassung");
    case BandKind::PageFooter: return QStringLiteral("Seitenfuß");
    }
    return {};
}

QString DesignerDialog::elementCaption(const Element &element)
{
    // The element's name, else its canvas text, else its kind name.
    if (!element.name.isEmpty())
        return element.name;
    const QString text = displayText(element);
    return text.isEmpty() ? kindName(element.kind) : text;
}

DesignerDialog::DesignerDialog(const Report &layout, const QStringList &fields, PreviewFactory preview,
                               QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Impl>())
{
    d->q = this;
    // `original` and the working copy start equal, so modified() is false until the first change.
    d->original = layout;
    d->report = layout;
    d->fields = fields;
    d->previewFactory = std::move(preview);
    d->build();
}

DesignerDialog::~DesignerDialog() = default;

void DesignerDialog::setSaveFunction(SaveFunction save)
{
    d->save = std::move(save);
    // The save shortcut and the save button are enabled only while a save function is set.
    d->saveAction->setEnabled(bool(d->save));
}

const Report &DesignerDialog::report() const
{
    return d->report;
}

bool DesignerDialog::modified() const
{
    // Compares against the last saved layout, so undoing back to the saved state reports no
    // change.
    return !(d->report == d->original);
}

void DesignerDialog::selectElement(int bandIndex, int elementIndex)
{
    d->select(bandIndex, elementIndex);
}

int DesignerDialog::selectedBand() const
{
    return d->selBand;
}

int DesignerDialog::selectedElement() const
{
    return d->selElement;
}

void DesignerDialog::moveSelected(double dx, double dy)
{
    // Snapped after the shift: x 12.3 moved by 0.5 gives 12.8, stored as 13.0.
    if (const Element *e = d->selected())
        d->setGeometry(e->x + dx, e->y + dy, e->width, e->height, true);
}

void DesignerDialog::addElement(ElementKind kind)
{
    // Without a valid selected band, the last detail band is used, else the first band; with no
    // bands at all nothing is added.
    int band = d->selBand;
    if (band < 0 || band >= int(d->report.bands.size())) {
        band = -1;
        for (int i = 0; i < int(d->report.bands.size()); ++i) {
            if (d->report.bands[size_t(i)].kind == BandKind::Detail)
                band = i;
        }
        if (band < 0 && !d->report.bands.empty())
            band = 0;
        if (band < 0)
            return;
    }
    Element e;
    e.kind = kind;
    e.name = d->uniqueName(kind);
    switch (kind) {
    case ElementKind::Label: e.text = QStringLiteral("Text"); break;
    case ElementKind::DataField:
    // With no fields known, the field stays empty.
    case ElementKind::Picture: e.field = d->fields.value(0); break;
    case ElementKind::Memo:
        e.field = d->fields.value(0);
        e.autoGrow = true;
        e.width = 60.0;
        e.height = 10.0;
        break;
    // Height 0 makes a horizontal line.
    case ElementKind::Line: e.width = 50.0; e.height = 0.0; break;
    case ElementKind::Rectangle: e.width = 40.0; e.height = 10.0; break;
    case ElementKind::SystemVariable:
        e.systemVariable = SystemVariable::PageNOfM;
        e.text = QStringLiteral("Seite %1 von %2");
        break;
    case ElementKind::CalcVariable: e.calculation = Calculation::Count; break;
    case ElementKind::SubReport: e.width = 100.0; e.height = 10.0; break;
    }
    Band &target = d->report.bands[size_t(band)];
    // Appended, so the new element is painted on top and becomes the selection.
    target.elements.push_back(std::move(e));
    d->selBand = band;
    d->selElement = int(target.elements.size()) - 1;
    d->changed(Change::Structure);
}

void DesignerDialog::deleteSelected()
{
    Band *band = d->selectedBandPtr();
    if (!band)
        return;
    // With an element selected only it goes; otherwise the whole band goes with its elements.
    if (d->selected()) {
        band->elements.erase(band->elements.begin() + d->selElement);
        d->selElement = -1;
    } else {
        d->report.bands.erase(d->report.bands.begin() + d->selBand);
        d->selBand = -1;
    }
    d->changed(Change::Structure);
}

void DesignerDialog::addBand(BandKind kind, const QString &breakField)
{
    auto &bands = d->report.bands;
    // Kinds other than groups may exist once: an existing band of that kind is selected instead of
    // adding another. A group band without a break field is not added.
    if (!isGroup(kind) || breakField.isEmpty()) {
        if (isGroup(kind))
            return;
        // One band of each other kind.
        for (int i = 0; i < int(bands.size()); ++i) {
            if (bands[size_t(i)].kind == kind) {
                d->select(i, -1);
                return;
            }
        }
    }
    size_t pos = 0;
    // Goes after the last band ranked at or below the new kind. Example: with Title, PageHeader,
    // Detail and PageFooter, a GroupHeader (rank 2) goes to index 2, before Detail.
    for (size_t i = 0; i < bands.size(); ++i) {
        if (rank(bands[i].kind) <= rank(kind))
            pos = i + 1;
    }
    if (kind == BandKind::GroupFooter) {
        // Footers close their groups from the inside out: before the footers of outer groups.
        std::vector<QString> headers;
        for (const Band *h : d->report.groupHeaders())
            headers.push_back(h->breakField);
        const auto depth = [&](const QString &field) {
            const auto it = std::find(headers.begin(), headers.end(), field);
            return it == headers.end() ? -1 : int(it - headers.begin());
        };
        const int mine = depth(breakField);
        // Goes before the first footer whose group header comes earlier, that is, an outer group.
        // Example: headers A then B with a footer for A; a footer for B goes in front of A's. A
        // footer whose field has no header keeps the rank-based position.
        for (size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].kind == BandKind::GroupFooter && mine >= 0 && depth(bands[i].breakField) < mine) {
                pos = i;
                break;
            }
        }
    }
    Band band;
    band.kind = kind;
    // New bands are 10 mm high, detail bands 5 mm.
    band.height = kind == BandKind::Detail ? 5.0 : 10.0;
    band.breakField = isGroup(kind) ? breakField : QString();
    bands.insert(bands.begin() + ptrdiff_t(pos), std::move(band));
    // The selection is set directly; changed(Structure) then rebuilds the tree and the property
    // form for it.
    d->selBand = int(pos);
    d->selElement = -1;
    d->changed(Change::Structure);
}

double DesignerDialog::zoom() const
{
    return d->zoom;
}

void DesignerDialog::setZoom(double pxPerMm)
{
    d->setZoom(pxPerMm);
}

QRect DesignerDialog::elementRect(int bandIndex, int elementIndex) const
{
    if (bandIndex < 0 || bandIndex >= int(d->report.bands.size()) || elementIndex < 0
        || elementIndex >= int(d->report.bands[size_t(bandIndex)].elements.size()))
        return {};
    // In canvas pixels at the current zoom; an invalid index gives an empty rectangle.
    return d->elementBox(bandIndex, elementIndex).toRect();
}

QRect DesignerDialog::bandRect(int bandIndex) const
{
    if (bandIndex < 0 || bandIndex >= int(d->report.bands.size()))
        return {};
    return d->bandStrip(bandIndex).toRect();
}

int DesignerDialog::previewPage() const
{
    // -1 when no preview has been built.
    return d->document ? d->page : -1;
}

// ---------------------------------------------------------------------------------------------

void DesignerDialog::Impl::build()
{
    q->setObjectName(QStringLiteral("DesignerDialog"));
    q->setWindowTitle(QStringLiteral("Berichtsentwurf - ") + report.name);
    q->setSizeGripEnabled(true);
    // Owned by the dialog.
    undo = new QUndoStack(q);
    // The starting layout is the base of the first undo step.
    committed = report;

    auto *toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // "Speichern" is a button beside "Schließen"; its shortcut works anywhere in the dialog.
    saveAction = new QAction(QStringLiteral("Speichern"), q);
    // An action added to the dialog works through its shortcut even though it sits on no toolbar.
    q->addAction(saveAction);
    saveAction->setObjectName(QStringLiteral("actSpeichern"));
    saveAction->setShortcut(QKeySequence::Save);
    saveAction->setToolTip(QStringLiteral("Vorlage speichern (Strg+S)"));
    saveAction->setEnabled(false);   // until somebody says where the layout goes
    QObject::connect(saveAction, &QAction::triggered, q, [this] { saveNow(); });
    undoAction = toolbar->addAction(QStringLiteral("Rückgängig"));
    undoAction->setObjectName(QStringLiteral("actRueckgaengig"));
    undoAction->setShortcut(QKeySequence::Undo);
    undoAction->setEnabled(false);
    // The toolbar actions drive the stack; the stack's signals below switch them on and off and
    // name the step in their tooltips.
    QObject::connect(undoAction, &QAction::triggered, undo, &QUndoStack::undo);
    redoAction = toolbar->addAction(QStringLiteral("Wiederholen"));
    redoAction->setObjectName(QStringLiteral("actWiederholen"));
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redoAction->setEnabled(false);
    QObject::connect(redoAction, &QAction::triggered, undo, &QUndoStack::redo);
    QObject::connect(undo, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    QObject::connect(undo, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
    QObject::connect(undo, &QUndoStack::undoTextChanged, undoAction, [this](const QString &text) {
        undoAction->setToolTip(text.isEmpty() ? QStringLiteral("Rückgängig (Strg+Z)")
                                              : QStringLiteral("Rückgängig: %1 (Strg+Z)").arg(text));
    });
    QObject::connect(undo, &QUndoStack::redoTextChanged, redoAction, [this](const QString &text) {
        redoAction->setToolTip(text.isEmpty() ? QStringLiteral("Wiederholen (Strg+Y)")
                                              : QStringLiteral("Wiederholen: %1 (Strg+Y)").arg(text));
    });
    toolbar->addSeparator();
    // Toolbar buttons for adding elements; pictures and subreports are not on the toolbar.
    const struct
    {
        ElementKind kind;
        const char *name;
        const char *tip;
    } adds[] = {
        {ElementKind::Label, "actText", "Festen Text in das gewählte Band einfügen"},
        {ElementKind::DataField, "actDatenfeld", "Datenfeld in das gewählte Band einfügen"},
        {ElementKind::Memo, "actMemo", "Mehrzeiliges Textfeld in das gewählte Band einfügen"},
        {ElementKind::Line, "actLinie", "Linie in das gewählte Band einfügen"},
        {ElementKind::Rectangle, "actRechteck", "Rechteck in das gewählte Band einfügen"},
        {ElementKind::SystemVariable, "actSystemvariable", "Seitenzahl, Datum oder Uhrzeit einfügen"},
        {ElementKind::CalcVariable, "actSumme", "Summe oder Anzahl einfügen"},
    };
    for (const auto &a : adds) {
        QAction *act = toolbar->addAction(kindName(a.kind));
        act->setObjectName(QLatin1String(a.name));
        act->setToolTip(QString::fromUtf8(a.tip));
        // Copied so each lambda captures its own kind.
        const ElementKind kind = a.kind;
        QObject::connect(act, &QAction::triggered, q, [this, kind] { q->addElement(kind); });
    }
    toolbar->addSeparator();
    QAction *del = toolbar->addAction(QStringLiteral("Löschen"));
    del->setObjectName(QStringLiteral("actLoeschen"));
    del->setToolTip(QStringLiteral("Gewähltes Element oder Band löschen"));
    QObject::connect(del, &QAction::triggered, q, [this] { q->deleteSelected(); });

    auto *bandMenu = new QMenu(q);
    bandMenu->setObjectName(QStringLiteral("bandMenu"));
    const BandKind bandKinds[] = {BandKind::Title,       BandKind::PageHeader, BandKind::GroupHeader,
                                  BandKind::Detail,      BandKind::GroupFooter, BandKind::Summary,
                                  BandKind::PageFooter};
    for (BandKind kind : bandKinds) {
        // A blank band of this kind, used only to get its name. Group names are cut before " ("
        // and end in an ellipsis, because choosing them asks for a field.
        Band probe;
        probe.kind = kind;
        QString caption = bandName(probe);
        if (isGroup(kind))
            caption = caption.left(caption.indexOf(QLatin1String(" ("))) + QStringLiteral("…");
        QAction *act = bandMenu->addAction(caption);
        act->setData(int(kind));
        QObject::connect(act, &QAction::triggered, q, [this, kind] {
            QString field;
            if (isGroup(kind)) {
                bool ok = false;
                // A header offers every field; a footer offers the break fields of headers that
                // have no footer yet, or every field when none is left.
                QStringList choices = fields;
                if (kind == BandKind::GroupFooter) {
                    choices.clear();
                    for (const Band *h : report.groupHeaders())
                        if (!report.groupFooter(h->breakField))
                            choices << h->breakField;
                    if (choices.isEmpty())
                        choices = fields;
                }
                // Editable, so a field missing from the list can be typed; cancelling or an empty
                // text adds nothing.
                field = QInputDialog::getItem(q, QStringLiteral("Gruppenwechsel"),
                                              QStringLiteral("Feld, bei dessen Wechsel die Gruppe wechselt:"),
                                              choices, 0, true, &ok)
                            .trimmed();
                if (!ok || field.isEmpty())
                    return;
            }
            q->addBand(kind, field);
        });
    }
    // Each time the menu opens, kinds already present are disabled; group kinds stay enabled.
    QObject::connect(bandMenu, &QMenu::aboutToShow, q, [this, bandMenu] {
        for (QAction *act : bandMenu->actions()) {
            const auto kind = BandKind(act->data().toInt());
            act->setEnabled(isGroup(kind) || !report.band(kind));
        }
    });
    auto *bandButton = new QToolButton;
    bandButton->setObjectName(QStringLiteral("bandHinzufuegen"));
    bandButton->setText(QStringLiteral("Band hinzufügen"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(bandButton);
    toolbar->addSeparator();
    QAction *pageSetup = toolbar->addAction(QStringLiteral("Seite einrichten…"));
    pageSetup->setObjectName(QStringLiteral("actSeiteEinrichten"));
    QObject::connect(pageSetup, &QAction::triggered, q, [this] {
        // A step is recorded only when the dialog reports a change.
        if (EditPageSetup(report.page, q))
            changed(Change::Structure);
    });
    // The zoom sits at the tabs' corner, beside the page it scales.
    auto *zoomBar = new QToolBar;
    zoomBar->setObjectName(QStringLiteral("zoomBar"));
    zoomBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *zoomOut = zoomBar->addAction(QStringLiteral("Verkleinern"));
    zoomOut->setObjectName(QStringLiteral("actVerkleinern"));
    QObject::connect(zoomOut, &QAction::triggered, q, [this] { stepZoom(-1); });
    zoomLabel = new QLabel;
    zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    zoomLabel->setMinimumWidth(50);
    zoomLabel->setAlignment(Qt::AlignCenter);
    zoomBar->addWidget(zoomLabel);
    QAction *zoomIn = zoomBar->addAction(QStringLiteral("Vergrößern"));
    zoomIn->setObjectName(QStringLiteral("actVergroessern"));
    QObject::connect(zoomIn, &QAction::triggered, q, [this] { stepZoom(1); });

    tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderLabel(QStringLiteral("Bänder und Elemente"));
    tree->setMinimumWidth(160);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, q, [this](QTreeWidgetItem *item) {
        // Items carry their band index and element index (-1 for band items), so selecting in the
        // tree maps straight to select().
        if (item)
            select(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toInt());
    });

    canvas = new DesignCanvas(this);
    canvasScroll = new QScrollArea;
    canvasScroll->setObjectName(QStringLiteral("canvasScroll"));
    canvasScroll->setWidget(canvas);
    // The canvas keeps the size relayout() gives it, so the page stays at scale instead of
    // stretching with the view.
    canvasScroll->setWidgetResizable(false);
    canvasScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    {
        QPalette pal = canvasScroll->viewport()->palette();
        pal.setColor(QPalette::Window, QColor(0xb8, 0xbc, 0xc4));
        canvasScroll->viewport()->setPalette(pal);
        canvasScroll->viewport()->setAutoFillBackground(true);
    }
    canvas->relayout();

    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(canvasScroll, QStringLiteral("Entwurf"));
    tabs->addTab(buildPreviewTab(), QStringLiteral("Vorschau"));
    tabs->setCornerWidget(zoomBar, Qt::TopRightCorner);
    QObject::connect(tabs, &QTabWidget::currentChanged, q, [this](int index) {
        // The preview tab (index 1) is rebuilt when it is shown while stale or empty.
        if (index == 1 && (previewStale || !document))
            refreshPreview();
    });

    propScroll = new QScrollArea;
    propScroll->setObjectName(QStringLiteral("propertiesScroll"));
    propScroll->setWidgetResizable(true);
    propScroll->setMinimumWidth(260);
    propScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(tree);
    splitter->addWidget(tabs);
    splitter->addWidget(propScroll);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setSizes({220, 730, 310});
    splitter->setChildrenCollapsible(false);

    status = new QLabel;
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    auto *buttons = new QDialogButtonBox;
    auto *saveButton = new QPushButton(QStringLiteral("Speichern"));
    saveButton->setObjectName(QStringLiteral("speichern"));
    saveButton->setAutoDefault(false);
    saveButton->setToolTip(saveAction->toolTip());
    saveButton->setEnabled(false);
    // The button follows the action's enabled state and triggers the action, so both paths go
    // through saveNow().
    QObject::connect(saveAction, &QAction::enabledChanged, saveButton, &QPushButton::setEnabled);
    QObject::connect(saveButton, &QPushButton::clicked, saveAction, &QAction::trigger);
    QPushButton *close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("schliessen"));
    // Enter in a property box applies the value; it must not close the designer.
    close->setAutoDefault(false);
    // With neither flag set, no button in the dialog is the default one.
    close->setDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, q, &QDialog::accept);

    auto *layout = new QVBoxLayout(q);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(status, 1);
    bottom->addWidget(saveButton);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    previewTimer.setSingleShot(true);
    // 300 ms after the last change the preview rebuilds, and only while its tab is shown.
    previewTimer.setInterval(300);
    QObject::connect(&previewTimer, &QTimer::timeout, q, [this] { refreshPreview(); });

    // Runs after the canvas and preview page exist, as setZoom relayouts both.
    setZoom(zoom);
    rebuildTree();
    // Start with the detail band selected, so the toolbar adds where most elements go.
    int detail = -1;
    for (int i = 0; i < int(report.bands.size()); ++i)
        if (report.bands[size_t(i)].kind == BandKind::Detail)
            detail = i;
    // Selects the last detail band; with none the selection is -1, and the form shows the report
    // heading.
    select(detail, -1);
    // Runs last, so the minimum size hint covers every widget built above.
    fitToScreen();
}

QWidget *DesignerDialog::Impl::buildPreviewTab()
{
    previewTab = new QWidget;
    previewTab->setObjectName(QStringLiteral("preview"));
    auto *layout = new QVBoxLayout(previewTab);
    layout->setContentsMargins(0, 4, 0, 0);
    auto *nav = new QHBoxLayout;
    previewPrev = new QPushButton(QStringLiteral("Vorherige Seite"));
    previewPrev->setObjectName(QStringLiteral("previewPrev"));
    previewNext = new QPushButton(QStringLiteral("Nächste Seite"));
    previewNext->setObjectName(QStringLiteral("previewNext"));
    for (QPushButton *b : {previewPrev, previewNext}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
    }
    previewPageLabel = new QLabel;
    previewPageLabel->setObjectName(QStringLiteral("previewPageLabel"));
    previewPageLabel->setMinimumWidth(120);
    previewPageLabel->setAlignment(Qt::AlignCenter);
    nav->addWidget(previewPrev);
    nav->addWidget(previewPageLabel);
    nav->addWidget(previewNext);
    nav->addStretch(1);
    layout->addLayout(nav);
    QObject::connect(previewPrev, &QPushButton::clicked, q, [this] { showPreviewPage(page - 1); });
    QObject::connect(previewNext, &QPushButton::clicked, q, [this] { showPreviewPage(page + 1); });

    previewMessage = new QLabel;
    previewMessage->setObjectName(QStringLiteral("previewMessage"));
    previewMessage->setAlignment(Qt::AlignCenter);
    previewMessage->setWordWrap(true);
    layout->addWidget(previewMessage);
    previewPage = new PreviewPage(this);
    previewScroll = new QScrollArea;
    previewScroll->setObjectName(QStringLiteral("previewScroll"));
    previewScroll->setWidget(previewPage);
    previewScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    {
        QPalette pal = previewScroll->viewport()->palette();
        pal.setColor(QPalette::Window, QColor(0xb8, 0xbc, 0xc4));
        previewScroll->viewport()->setPalette(pal);
        previewScroll->viewport()->setAutoFillBackground(true);
    }
    layout->addWidget(previewScroll, 1);
    // With no factory the tab shows only a message, and the navigation buttons stay disabled.
    if (!previewFactory) {
        previewMessage->setText(QStringLiteral("Keine Vorschau verfügbar"));
        previewScroll->hide();
    } else {
        previewMessage->hide();
    }
    return previewTab;
}

void DesignerDialog::Impl::select(int band, int element)
{
    // An invalid band clears the whole selection; an element index past the end falls back to the
    // band.
    if (band < 0 || band >= int(report.bands.size()))
        band = element = -1;
    else if (element >= int(report.bands[size_t(band)].elements.size()))
        element = -1;
    if (element < -1)
        element = -1;
    // Skips work for an unchanged selection, but only once the property form exists, so the first
    // call always builds it.
    if (band == selBand && element == selElement && properties)
        return;
    selBand = band;
    selElement = element;
    syncTreeSelection();
    rebuildProperties();
    canvas->update();
    // Scrolls the canvas so the selected element's centre is in view, with 60 × 40 px to spare.
    if (selected())
        canvasScroll->ensureVisible(int(elementBox(band, element).center().x()),
                                    int(elementBox(band, element).center().y()), 60, 40);
}

void DesignerDialog::Impl::changed(Change change)
{
    canvas->relayout();
    // Structure rebuilds the tree and the property form, which destroys the focused box. Caption
    // renames tree items in place and Geometry only updates the position boxes; both keep the box
    // being typed in.
    if (change == Change::Structure) {
        rebuildTree();
        rebuildProperties();
    } else {
        if (change == Change::Caption) {
            // Element and band captions in the tree.
            for (int b = 0; b < tree->topLevelItemCount() && b < int(report.bands.size()); ++b) {
                QTreeWidgetItem *item = tree->topLevelItem(b);
                const Band &band = report.bands[size_t(b)];
                item->setText(0, bandName(band));
                for (int e = 0; e < item->childCount() && e < int(band.elements.size()); ++e)
                    item->child(e)->setText(0, elementCaption(band.elements[size_t(e)]));
            }
        }
        refreshGeometryBoxes();
    }
    q->setWindowTitle(QStringLiteral("Berichtsentwurf - ") + report.name);
    // The preview is marked stale on every change, whatever its kind.
    previewChanged();
    // Undo and redo install states through restore(), which sets `restoring`, so they do not push
    // new steps.
    if (!restoring)
        record(change);
}

void DesignerDialog::Impl::record(Change change)
{
    // A change that leaves the layout as committed, for example a value set back, records nothing.
    if (report == committed)
        return;
    // Changes of one drag, or of one property box while it has the focus, make one step.
    QString mergeKey;
    if (gesture > 0) {
        // Every change of one drag shares a key, so the drag becomes one step.
        mergeKey = QStringLiteral("drag %1").arg(gesture);
    } else if (QWidget *focus = QApplication::focusWidget(); focus && properties && properties->isAncestorOf(focus)) {
        QWidget *box = focus;
        // Walks up to a named widget: the line edit inside a spin box or combo has no name of its
        // own.
        while (box->objectName().isEmpty() && box->parentWidget() && box->parentWidget() != properties)
            box = box->parentWidget();   // the line edit inside a spin box or combo
        // The key names the box and the selection, so typing "12,5" into X is one step, while the
        // same box for another element starts a new one.
        mergeKey = QStringLiteral("%1 %2 %3").arg(box->objectName()).arg(selBand).arg(selElement);
    }
    const QString text = change == Change::Geometry  ? QStringLiteral("Lage oder Größe ändern")
                         : change == Change::Caption ? QStringLiteral("Eigenschaft ändern")
                                                     : QStringLiteral("Aufbau ändern");
    // The working layout becomes the new base; the previous base is the step's before-state.
    Report before = std::exchange(committed, report);
    // The push calls redo(), which the step skips the first time because the layout already
    // matches.
    undo->push(new EditStep(this, text, std::move(before), report, mergeKey));
}

void DesignerDialog::Impl::restore(const Report &layout, int band, int element)
{
    restoring = true;
    // The committed base moves too, so the next edit is measured from the restored layout.
    report = layout;
    committed = layout;
    selBand = band >= 0 && band < int(report.bands.size()) ? band : -1;
    selElement = selBand >= 0 && element >= 0 && element < int(report.bands[size_t(selBand)].elements.size()) ? element : -1;
    // Rebuilds everything while `restoring` is set; the Structure kind is used because the
    // restored layout may differ in any way.
    changed(Change::Structure);
    canvas->update();
    restoring = false;
}

void DesignerDialog::Impl::saveNow()
{
    if (!save)
        return;
    // On success `original` takes the layout, so modified() turns false; on failure the error is
    // shown in red and nothing else changes.
    const QString error = save(report);
    if (error.isEmpty()) {
        original = report;
        status->setStyleSheet(QString());
        status->setText(QStringLiteral("Die Vorlage ist gespeichert."));
    } else {
        status->setStyleSheet(QStringLiteral("color: #b00020;"));
        status->setText(error);
    }
}

void DesignerDialog::Impl::fitToScreen()
{
    // As large as the work area allows, up to a comfortable size, with room for the window's frame.
    QScreen *screen = q->parentWidget() ? q->parentWidget()->screen() : nullptr;
    // Uses the parent's screen, else the primary one; with neither the window just gets the wanted
    // size.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize frame(16, 48);   // what a window manager's border and title bar take, about
    const QSize wanted(1280, 860);
    if (!screen) {
        q->resize(wanted);
        return;
    }
    const QRect area = screen->availableGeometry();
    // Limited by the work area minus the frame, but never below the minimum size hint. Example: a
    // 1366 × 728 area gives 1280 × 680.
    q->resize(wanted.boundedTo(area.size() - frame).expandedTo(q->minimumSizeHint()));
    // move() places the frame: centred, the title bar inside the work area.
    q->move(area.x() + std::max(0, (area.width() - q->width() - frame.width()) / 2),
            area.y() + std::max(0, (area.height() - q->height() - frame.height()) / 2));
}

void DesignerDialog::Impl::rebuildTree()
{
    // Blocked so clearing and refilling do not call select() through currentItemChanged.
    const QSignalBlocker block(tree);
    tree->clear();
    // Items are added in band and element order, so tree rows match the indices
    // syncTreeSelection() looks up.
    for (int b = 0; b < int(report.bands.size()); ++b) {
        const Band &band = report.bands[size_t(b)];
        auto *item = new QTreeWidgetItem(tree, {bandName(band)});
        item->setData(0, Qt::UserRole, b);
        item->setData(0, Qt::UserRole + 1, -1);
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        for (int e = 0; e < int(band.elements.size()); ++e) {
            auto *child = new QTreeWidgetItem(item, {elementCaption(band.elements[size_t(e)])});
            child->setData(0, Qt::UserRole, b);
            child->setData(0, Qt::UserRole + 1, e);
            child->setToolTip(0, kindName(band.elements[size_t(e)].kind));
        }
    }
    tree->expandAll();
    syncTreeSelection();
}

void DesignerDialog::Impl::syncTreeSelection()
{
    // Blocked so setting the current item does not call select() back; with no valid selection the
    // tree shows none.
    const QSignalBlocker block(tree);
    QTreeWidgetItem *item = nullptr;
    if (selBand >= 0 && selBand < tree->topLevelItemCount()) {
        item = tree->topLevelItem(selBand);
        if (selElement >= 0 && selElement < item->childCount())
            item = item->child(selElement);
    }
    tree->setCurrentItem(item);
    if (!item)
        tree->clearSelection();
}

void DesignerDialog::Impl::refreshGeometryBoxes()
{
    // Only boxes whose value differs are set, and with signals blocked, so the update does not
    // feed back into setGeometry and an unchanged box keeps its cursor.
    if (const Element *e = selected()) {
        const std::pair<QDoubleSpinBox *, double> boxes[] = {
            {propX, e->x}, {propY, e->y}, {propW, e->width}, {propH, e->height}};
        for (const auto &[box, value] : boxes) {
            if (box && std::abs(box->value() - value) > 1e-9) {
                const QSignalBlocker block(box);
                box->setValue(value);
            }
        }
    } else if (const Band *b = selectedBandPtr(); b && propBandHeight
               && std::abs(propBandHeight->value() - b->height) > 1e-9) {
        const QSignalBlocker block(propBandHeight);
        propBandHeight->setValue(b->height);
    }
}

void DesignerDialog::Impl::setGeometry(double x, double y, double w, double h, bool snapped)
{
    // Mouse and keys pass snapped = true; property boxes pass false, so a typed 12.34 mm stays as
    // it is.
    Element *e = selected();
    if (!e)
        return;
    if (snapped) {
        x = snap(x);
        y = snap(y);
        w = snap(w);
        h = snap(h);
    }
    x = clampLength(x);
    y = clampLength(y);
    w = clampLength(w);
    h = clampLength(h);
    // Nothing changed after snapping and clamping, so no changed() runs and no step is recorded.
    if (x == e->x && y == e->y && w == e->width && h == e->height)
        return;
    e->x = x;
    e->y = y;
    e->width = w;
    e->height = h;
    changed(Change::Geometry);
}

void DesignerDialog::Impl::setBandHeight(int band, double height, bool snapped)
{
    if (band < 0 || band >= int(report.bands.size()))
        return;
    // Clamped to 0..2000 mm like element geometry; an invalid band index is ignored.
    height = clampLength(snapped ? snap(height) : height);
    Band &b = report.bands[size_t(band)];
    if (b.height == height)
        return;
    b.height = height;
    changed(Change::Geometry);
}

void DesignerDialog::Impl::editElement(const std::function<void(Element &)> &fn, Change change)
{
    if (Element *e = selected()) {
        // Compares a copy before and after the edit, so a setter that stores the same value causes
        // no redraw and no undo step.
        Element before = *e;
        fn(*e);
        if (!(before == *e))
            changed(change);
    }
}

void DesignerDialog::Impl::editBand(const std::function<void(Band &)> &fn, Change change)
{
    if (Band *b = selectedBandPtr()) {
        Band before = *b;
        fn(*b);
        if (!(before == *b))
            changed(change);
    }
}

QString DesignerDialog::Impl::uniqueName(ElementKind kind) const
{
    QStringList names;
    // Also walks the bands nested inside elements, so a generated name is unique across the whole
    // report.
    const std::function<void(const std::vector<Band> &)> collect = [&](const std::vector<Band> &bands) {
        for (const Band &b : bands)
            for (const Element &e : b.elements) {
                names << e.name;
                collect(e.bands);
            }
    };
    collect(report.bands);
    const QString base = nameBase(kind);
    // The first free number is taken, compared case-insensitively: with "Datenfeld1" and
    // "datenfeld2" present, "Datenfeld3".
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!names.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

void DesignerDialog::Impl::rebuildProperties()
{
    // Cleared first, so refreshGeometryBoxes never writes into boxes of the old form.
    propX = propY = propW = propH = propBandHeight = nullptr;
    if (QWidget *old = propScroll->takeWidget())
        old->deleteLater();
    properties = new QWidget;
    properties->setObjectName(QStringLiteral("properties"));
    auto *form = new QFormLayout(properties);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft);
    auto *heading = new QLabel;
    heading->setObjectName(QStringLiteral("propHeading"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    heading->setWordWrap(true);
    form->addRow(heading);

    if (Element *e = selected()) {
        heading->setText(QStringLiteral("%1 in %2").arg(kindName(e->kind), bandName(report.bands[size_t(selBand)])));
        addElementRows(form, *e);
    } else if (Band *b = selectedBandPtr()) {
        heading->setText(QStringLiteral("Band %1").arg(bandName(*b)));
        addBandRows(form, *b);
    } else {
        heading->setText(QStringLiteral("Bericht %1").arg(report.name));
        auto *hint = new QLabel(QStringLiteral("Datenquelle: %1\n\nWählen Sie ein Band oder ein Element im Baum "
                                               "oder auf der Seite.")
                                    .arg(report.pipeline));
        hint->setWordWrap(true);
        form->addRow(hint);
    }
    propScroll->setWidget(properties);
}

void DesignerDialog::Impl::addElementRows(QFormLayout *form, Element &e)
{
    // Wraps a setter into a slot that edits the selected element. Caption is the default, since
    // names, texts and fields appear in the tree; kinds that only change the look pass Geometry.
    const auto apply = [this](auto fn, Change change = Change::Caption) {
        return [this, fn, change](auto value) { editElement([&](Element &el) { fn(el, value); }, change); };
    };

    auto *name = lineEdit(QStringLiteral("propName"), e.name);
    QObject::connect(name, &QLineEdit::textEdited, q,
                     apply([](Element &el, const QString &v) { el.name = v; }));
    form->addRow(QStringLiteral("Name:"), name);

    propX = mmBox(QStringLiteral("propX"), e.x);
    propY = mmBox(QStringLiteral("propY"), e.y);
    propW = mmBox(QStringLiteral("propWidth"), e.width);
    propH = mmBox(QStringLiteral("propHeight"), e.height);
    // Replaces one of x, y, width and height with the box's value and keeps the other three,
    // unsnapped.
    const auto geometry = [this](int which) {
        return [this, which](double v) {
            if (const Element *el = selected()) {
                double g[] = {el->x, el->y, el->width, el->height};
                g[which] = v;
                setGeometry(g[0], g[1], g[2], g[3], false);
            }
        };
    };
    QObject::connect(propX, &QDoubleSpinBox::valueChanged, q, geometry(0));
    QObject::connect(propY, &QDoubleSpinBox::valueChanged, q, geometry(1));
    QObject::connect(propW, &QDoubleSpinBox::valueChanged, q, geometry(2));
    QObject::connect(propH, &QDoubleSpinBox::valueChanged, q, geometry(3));
    form->addRow(QStringLiteral("X (links):"), propX);
    form->addRow(QStringLiteral("Y (oben):"), propY);
    form->addRow(QStringLiteral("Breite:"), propW);
    form->addRow(QStringLiteral("Höhe:"), propH);

    // These helpers capture `form` and `e` by reference and are used only during this call.
    const auto textRow = [&](const QString &caption) {
        auto *text = lineEdit(QStringLiteral("propText"), e.text);
        QObject::connect(text, &QLineEdit::textEdited, q, apply([](Element &el, const QString &v) { el.text = v; }));
        form->addRow(caption, text);
    };
    const auto fieldRow = [&](const QString &caption) {
        auto *field = editableCombo(QStringLiteral("propField"), fields, e.field);
        QObject::connect(field, &QComboBox::currentTextChanged, q,
                         apply([](Element &el, const QString &v) { el.field = v.trimmed(); }));
        form->addRow(caption, field);
    };
    const auto formatRow = [&](const QStringList &choices) {
        auto *format = editableCombo(QStringLiteral("propFormat"), choices, e.format);
        QObject::connect(format, &QComboBox::currentTextChanged, q,
                         apply([](Element &el, const QString &v) { el.format = v; }));
        form->addRow(QStringLiteral("Format:"), format);
    };
    // The empty first entry means no format.
    const QStringList formats{QString(), QStringLiteral("#0.00 EUR"), QStringLiteral("#,##0.00 €"),
                              QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd/mm/yyyy hh:nn")};

    switch (e.kind) {
    case ElementKind::Label: textRow(QStringLiteral("Text:")); break;
    case ElementKind::DataField:
        fieldRow(QStringLiteral("Feld:"));
        formatRow(formats);
        break;
    case ElementKind::Memo: fieldRow(QStringLiteral("Feld:")); break;
    case ElementKind::Picture: {
        fieldRow(QStringLiteral("Bildfeld:"));
        auto *aspect = checkBox(QStringLiteral("propKeepAspect"), QStringLiteral("Seitenverhältnis beibehalten"), e.keepAspect);
        QObject::connect(aspect, &QCheckBox::toggled, q, apply([](Element &el, bool v) { el.keepAspect = v; }));
        form->addRow(QString(), aspect);
        break;
    }
    case ElementKind::SystemVariable: {
        auto *var = comboBox(QStringLiteral("propSystemVariable"),
                             {QStringLiteral("Seitenzahl"), QStringLiteral("Seitenanzahl"), QStringLiteral("Seite n von m"),
                              QStringLiteral("Druckdatum"), QStringLiteral("Druckzeit")},
                             int(e.systemVariable));
        QObject::connect(var, &QComboBox::currentIndexChanged, q,
                         apply([](Element &el, int v) { el.systemVariable = SystemVariable(v); }));
        form->addRow(QStringLiteral("Variable:"), var);
        // The pattern's %1 and %2 take the page number and the page count.
        textRow(QStringLiteral("Muster (%1, %2):"));
        formatRow({QString(), QStringLiteral("dd.mm.yyyy"), QStringLiteral("hh:nn"),
                   QStringLiteral("dd/mm/yyyy hh:nn")});
        break;
    }
    case ElementKind::CalcVariable: {
        auto *calc = comboBox(QStringLiteral("propCalculation"), {QStringLiteral("Anzahl"), QStringLiteral("Summe")},
                              int(e.calculation));
        QObject::connect(calc, &QComboBox::currentIndexChanged, q,
                         apply([](Element &el, int v) { el.calculation = Calculation(v); }));
        form->addRow(QStringLiteral("Berechnung:"), calc);
        fieldRow(QStringLiteral("Summenfeld:"));
        auto *scope = comboBox(QStringLiteral("propScope"), {QStringLiteral("Bericht"), QStringLiteral("Gruppe")},
                               int(e.scope));
        QObject::connect(scope, &QComboBox::currentIndexChanged, q,
                         apply([](Element &el, int v) { el.scope = CalcScope(v); }));
        form->addRow(QStringLiteral("Bereich:"), scope);
        QStringList groups;
        for (const Band *h : report.groupHeaders())
            groups << h->breakField;
        auto *group = editableCombo(QStringLiteral("propGroup"), groups, e.group);
        QObject::connect(group, &QComboBox::currentTextChanged, q,
                         apply([](Element &el, const QString &v) { el.group = v.trimmed(); }));
        form->addRow(QStringLiteral("Gruppe:"), group);
        formatRow(formats);
        break;
    }
    case ElementKind::SubReport: {
        auto *pipeline = lineEdit(QStringLiteral("propPipeline"), e.pipeline);
        QObject::connect(pipeline, &QLineEdit::textEdited, q,
                         apply([](Element &el, const QString &v) { el.pipeline = v; }));
        form->addRow(QStringLiteral("Datenquelle:"), pipeline);
        auto *paramField = editableCombo(QStringLiteral("propParameterField"), fields, e.parameterField);
        QObject::connect(paramField, &QComboBox::currentTextChanged, q,
                         apply([](Element &el, const QString &v) { el.parameterField = v.trimmed(); }));
        form->addRow(QStringLiteral("Übergabefeld:"), paramField);
        auto *param = lineEdit(QStringLiteral("propParameter"), e.parameter);
        QObject::connect(param, &QLineEdit::textEdited, q,
                         apply([](Element &el, const QString &v) { el.parameter = v; }));
        form->addRow(QStringLiteral("Parameter:"), param);
        break;
    }
    case ElementKind::Line:
    case ElementKind::Rectangle: break;
    }

    if (e.kind == ElementKind::Line || e.kind == ElementKind::Rectangle) {
        auto *lw = mmBox(QStringLiteral("propLineWidth"), e.lineWidth, 20);
        lw->setSingleStep(0.1);
        QObject::connect(lw, &QDoubleSpinBox::valueChanged, q,
                         apply([](Element &el, double v) { el.lineWidth = v; }, Change::Geometry));
        form->addRow(QStringLiteral("Linienstärke:"), lw);
        // Lines and rectangles have no font, frame or alignment rows.
        return;
    }
    if (!hasFont(e.kind))
        return;

    QStringList families = QFontDatabase::families();
    // A family not installed here is still listed, so the combo shows the element's own family.
    if (!families.contains(e.font.family))
        families.prepend(e.font.family);
    auto *family = editableCombo(QStringLiteral("propFontFamily"), families, e.font.family);
    QObject::connect(family, &QComboBox::currentTextChanged, q, apply([](Element &el, const QString &v) {
                         // An emptied combo keeps the previous family.
                         if (!v.trimmed().isEmpty())
                             el.font.family = v.trimmed();
                     }, Change::Geometry));
    form->addRow(QStringLiteral("Schriftart:"), family);
    auto *size = new QDoubleSpinBox;
    size->setObjectName(QStringLiteral("propFontSize"));
    size->setRange(1, 500);
    size->setDecimals(1);
    size->setSuffix(QStringLiteral(" pt"));
    size->setLocale(QLocale(QLocale::German, QLocale::Germany));
    size->setValue(e.font.pointSize);
    QObject::connect(size, &QDoubleSpinBox::valueChanged, q,
                     apply([](Element &el, double v) { el.font.pointSize = v; }, Change::Geometry));
    form->addRow(QStringLiteral("Schriftgröße:"), size);
    auto *styles = new QGridLayout;
    auto *bold = checkBox(QStringLiteral("propBold"), QStringLiteral("fett"), e.font.bold);
    auto *italic = checkBox(QStringLiteral("propItalic"), QStringLiteral("kursiv"), e.font.italic);
    auto *underline = checkBox(QStringLiteral("propUnderline"), QStringLiteral("unterstrichen"), e.font.underline);
    QObject::connect(bold, &QCheckBox::toggled, q, apply([](Element &el, bool v) { el.font.bold = v; }, Change::Geometry));
    QObject::connect(italic, &QCheckBox::toggled, q, apply([](Element &el, bool v) { el.font.italic = v; }, Change::Geometry));
    QObject::connect(underline, &QCheckBox::toggled, q,
                     apply([](Element &el, bool v) { el.font.underline = v; }, Change::Geometry));
    styles->addWidget(bold, 0, 0);
    styles->addWidget(italic, 0, 1);
    styles->addWidget(underline, 1, 0, 1, 2);
    form->addRow(QStringLiteral("Schriftstil:"), styles);
    auto *align = comboBox(QStringLiteral("propAlignment"),
                           {QStringLiteral("links"), QStringLiteral("zentriert"), QStringLiteral("rechts")},
                           int(e.alignment));
    QObject::connect(align, &QComboBox::currentIndexChanged, q,
                     apply([](Element &el, int v) { el.alignment = Alignment(v); }, Change::Geometry));
    form->addRow(QStringLiteral("Ausrichtung:"), align);
    if (e.kind == ElementKind::Memo) {
        auto *grow = checkBox(QStringLiteral("propAutoGrow"), QStringLiteral("wächst mit dem Text"), e.autoGrow);
        QObject::connect(grow, &QCheckBox::toggled, q, apply([](Element &el, bool v) { el.autoGrow = v; }, Change::Geometry));
        form->addRow(QStringLiteral("Höhe:"), grow);
    }

    auto *frame = new QGridLayout;
    const struct
    {
        const char *name;
        const char *caption;
        bool Frame::*side;
    } sides[] = {{"propFrameLeft", "links", &Frame::left},
                 {"propFrameTop", "oben", &Frame::top},
                 {"propFrameRight", "rechts", &Frame::right},
                 {"propFrameBottom", "unten", &Frame::bottom}};
    int sideIndex = 0;
    for (const auto &s : sides) {
        auto *box = checkBox(QLatin1String(s.name), QString::fromUtf8(s.caption), e.frame.*(s.side));
        // A pointer to the frame side, so one lambda serves all four check boxes.
        bool Frame::*side = s.side;
        QObject::connect(box, &QCheckBox::toggled, q,
                         apply([side](Element &el, bool v) { el.frame.*side = v; }, Change::Geometry));
        // Puts the four boxes in a 2 × 2 grid: left and top in the first row, right and bottom in
        // the second.
        frame->addWidget(box, sideIndex / 2, sideIndex % 2);
        ++sideIndex;
    }
    form->addRow(QStringLiteral("Rahmen:"), frame);
    auto *fw = mmBox(QStringLiteral("propFrameWidth"), e.frame.width, 20);
    fw->setSingleStep(0.1);
    QObject::connect(fw, &QDoubleSpinBox::valueChanged, q,
                     apply([](Element &el, double v) { el.frame.width = v; }, Change::Geometry));
    form->addRow(QStringLiteral("Rahmenstärke:"), fw);
}

void DesignerDialog::Impl::addBandRows(QFormLayout *form, Band &b)
{
    propBandHeight = mmBox(QStringLiteral("propBandHeight"), b.height);
    QObject::connect(propBandHeight, &QDoubleSpinBox::valueChanged, q,
                     [this](double v) { setBandHeight(selBand, v, false); });
    form->addRow(QStringLiteral("Höhe:"), propBandHeight);
    if (isGroup(b.kind)) {
        auto *field = editableCombo(QStringLiteral("propBreakField"), fields, b.breakField);
        QObject::connect(field, &QComboBox::currentTextChanged, q, [this](const QString &v) {
            // A group needs its break field: an emptied box leaves the field as it was.
            if (!v.trimmed().isEmpty())
                editBand([&](Band &band) { band.breakField = v.trimmed(); }, Change::Caption);
        });
        form->addRow(QStringLiteral("Gruppenwechsel bei:"), field);
    }
    auto *keep = checkBox(QStringLiteral("propKeepTogether"), QStringLiteral("zusammenhalten"), b.keepTogether);
    QObject::connect(keep, &QCheckBox::toggled, q,
                     [this](bool v) { editBand([&](Band &band) { band.keepTogether = v; }); });
    form->addRow(QString(), keep);
    if (b.kind == BandKind::GroupHeader || b.kind == BandKind::Summary) {
        auto *newPage = checkBox(QStringLiteral("propStartOnNewPage"), QStringLiteral("neue Seite"), b.startOnNewPage);
        QObject::connect(newPage, &QCheckBox::toggled, q,
                         [this](bool v) { editBand([&](Band &band) { band.startOnNewPage = v; }); });
        form->addRow(QString(), newPage);
    }
    if (b.kind == BandKind::GroupHeader) {
        auto *reprint = checkBox(QStringLiteral("propReprintOnNewPage"), QStringLiteral("auf Folgeseiten wiederholen"),
                                 b.reprintOnNewPage);
        reprint->setToolTip(QStringLiteral("Geht die Gruppe über einen Seitenwechsel weiter, wird ihr Kopf "
                                           "oben auf der neuen Seite wiederholt (z. B. die Spaltenüberschriften)."));
        QObject::connect(reprint, &QCheckBox::toggled, q,
                         [this](bool v) { editBand([&](Band &band) { band.reprintOnNewPage = v; }); });
        form->addRow(QString(), reprint);
    }
    auto *count = new QLabel(QStringLiteral("%1 Elemente").arg(b.elements.size()));
    count->setObjectName(QStringLiteral("propElementCount"));
    form->addRow(QStringLiteral("Inhalt:"), count);
}

void DesignerDialog::Impl::setZoom(double z)
{
    // Held between 1.5 and 6 px/mm; the label shows it against 3.0, so 4.0 reads "133 %".
    zoom = std::clamp(z, kZoomSteps[0], kZoomSteps[std::size(kZoomSteps) - 1]);
    zoomLabel->setText(QStringLiteral("%1 %").arg(std::lround(zoom / 3.0 * 100.0)));
    canvas->relayout();
    previewPage->relayout();
}

void DesignerDialog::Impl::stepZoom(int direction)
{
    const auto *begin = std::begin(kZoomSteps);
    const auto *end = std::end(kZoomSteps);
    if (direction > 0) {
        // The epsilon moves a zoom that equals a step to the next one: 3.0 goes up to 4.0 and down
        // to 2.5. At either end the zoom stays.
        const auto *it = std::upper_bound(begin, end, zoom + 1e-9);
        setZoom(it == end ? zoom : *it);
    } else {
        const auto *it = std::lower_bound(begin, end, zoom - 1e-9);
        setZoom(it == begin ? zoom : *(it - 1));
    }
}

void DesignerDialog::Impl::previewChanged()
{
    previewStale = true;
    // While another tab is shown only the stale flag is set; switching to the preview rebuilds it
    // then.
    if (previewFactory && tabs->currentIndex() == 1)
        previewTimer.start();
}

void DesignerDialog::Impl::refreshPreview()
{
    previewTimer.stop();
    previewStale = false;
    if (!previewFactory)
        return;
    // Remembers the page shown, so after a rebuild the same page comes back if it still exists,
    // else the first page.
    const int wanted = std::max(0, page);
    document.reset();
    page = -1;
    try {
        // The whole document is rebuilt from the current layout; an exception from the factory is
        // shown in place of the page.
        document = previewFactory(report);
        if (document) {
            if (document->hasPage(wanted))
                page = wanted;
            else if (document->hasPage(0))
                page = 0;
        }
        previewMessage->hide();
        previewScroll->show();
    } catch (const std::exception &ex) {
        document.reset();
        previewMessage->setText(QStringLiteral("Die Vorschau ist nicht möglich:\n%1").arg(QString::fromUtf8(ex.what())));
        previewMessage->show();
        previewScroll->hide();
    }
    showPreviewPage(page);
}

void DesignerDialog::Impl::showPreviewPage(int index)
{
    // hasPage can lay out pages and throw; an error leaves the page as it was.
    if (document && index >= 0) {
        try {
            if (document->hasPage(index))
                page = index;
        } catch (const std::exception &) {
        }
    }
    const bool shown = document && page >= 0;
    // Only pages the user asks for are laid out: "next" stays available until the end is known.
    const bool hasNext = shown && (!document->finished() || page + 1 < document->pagesKnown());
    // "Previous" works from the second page on; the label shows the total only once the document
    // is finished.
    previewPrev->setEnabled(shown && page > 0);
    previewNext->setEnabled(hasNext);
    if (!shown)
        previewPageLabel->setText(QString());
    else if (document->finished())
        previewPageLabel->setText(QStringLiteral("Seite %1 von %2").arg(page + 1).arg(document->pagesKnown()));
    else
        previewPageLabel->setText(QStringLiteral("Seite %1").arg(page + 1));
    previewPage->relayout();
}

} // namespace report
