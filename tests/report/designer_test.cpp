// The report designer: closing untouched leaves the layout as handed in, the mouse moves and
// resizes elements in 0.5 mm steps, the property editor and the toolbar edit the layout at once,
// and the preview lays out only the pages it shows.
#include "platform/report/designer.h"
#include "platform/report/document.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Seven column names in the order the rows of persons() are filled. The detail fields use the
// first six by index, and TYP (index 6) is the group break field. The dialogs get the same list as
// their field choice, and a newly added data field is expected to start on its first entry,
// IDENTNR.
const QStringList kFields{QStringLiteral("IDENTNR"), QStringLiteral("NACHNAME"), QStringLiteral("VORNAME"),
                          QStringLiteral("ORT"),     QStringLiteral("STRASSE"),  QStringLiteral("TELEFON"),
                          QStringLiteral("TYP")};

// Builds a label in millimetres within its band; every Element member not set here keeps its
// default.
Element label(const QString &text, double x, double y, double w, double h, bool bold = false)
{
    Element e;
    e.kind = ElementKind::Label;
    e.text = text;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    e.font.bold = bold;
    return e;
}

// Every data field sits 0.5 mm below its band's top and is 4.5 mm high, so it ends at 5.0 mm,
// inside the 5.5 mm detail band. Only the group header moves its field, to y 3.
Element field(const QString &name, const QString &f, double x, double w)
{
    Element e;
    e.kind = ElementKind::DataField;
    e.name = name;
    e.field = f;
    e.x = x;
    e.y = 0.5;
    e.width = w;
    e.height = 4.5;
    return e;
}

// A horizontal rule: zero height and only a width, drawn 0.3 thick, starting at x 0.
Element line(double y, double w)
{
    Element e;
    e.kind = ElementKind::Line;
    e.y = y;
    e.width = w;
    e.height = 0;
    e.lineWidth = 0.3;
    return e;
}

// The long person list as an administrator finds it: title, column captions, a group per person
// type, six fields per person and "Seite n von m" in the footer.
Report personList()
{
    Report r;
    r.name = QStringLiteral("PersonenL");
    r.pipeline = QStringLiteral("Personen");
    // Parallel arrays of column starts and widths: each column starts 2 mm after the previous one
    // ends, e.g. 0 + 18 = 18 leads to 20 and 20 + 35 = 55 leads to 57. The last column ends at 155
    // + 20 = 175, the length of both rules.
    const double cols[] = {0, 20, 57, 89, 121, 155};
    const double widths[] = {18, 35, 30, 30, 32, 20};
    // The captions serve as header label texts and as detail element names, so the tree shows
    // "IdentNr" for the first header child and "Nachname" for the second detail child. fromUtf8 is
    // needed for the "ß".
    const char *captions[] = {"IdentNr", "Nachname", "Vorname", "Ort", "Straße", "Telefon"};

    Band title;
    title.kind = BandKind::Title;
    title.height = 14;
    Element t = label(QStringLiteral("Personenliste"), 0, 2, 120, 9, true);
    t.font.pointSize = 16;
    title.elements.push_back(t);
    r.bands.push_back(title);

    Band header;
    header.kind = BandKind::PageHeader;
    header.height = 8;
    // Six caption labels followed by the rule, so the page header holds seven elements with the
    // rule last.
    for (int i = 0; i < 6; ++i)
        header.elements.push_back(label(QString::fromUtf8(captions[i]), cols[i], 1, widths[i], 5, true));
    header.elements.push_back(line(7, 175));
    r.bands.push_back(header);

    Band group;
    group.kind = BandKind::GroupHeader;
    group.height = 9;
    // The group header starts a new group whenever TYP changes. persons() delivers the rows
    // already ordered by type.
    group.breakField = QStringLiteral("TYP");
    group.keepTogether = true;
    Element g = field(QStringLiteral("Typ"), QStringLiteral("TYP"), 0, 80);
    g.y = 3;
    g.font.bold = true;
    g.font.pointSize = 11;
    group.elements.push_back(g);
    r.bands.push_back(group);

    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 5.5;
    // Caption, field and column share the index i, so each detail field lines up under its header
    // caption.
    for (int i = 0; i < 6; ++i)
        detail.elements.push_back(field(QString::fromUtf8(captions[i]), kFields[i], cols[i], widths[i]));
    r.bands.push_back(detail);

    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.height = 10;
    footer.elements.push_back(line(1, 175));
    Element date;
    date.kind = ElementKind::SystemVariable;
    date.name = QStringLiteral("Druckdatum");
    date.systemVariable = SystemVariable::PrintDate;
    date.format = QStringLiteral("dd.mm.yyyy");
    date.y = 3;
    date.width = 40;
    footer.elements.push_back(date);
    Element pages;
    pages.kind = ElementKind::SystemVariable;
    pages.name = QStringLiteral("Seiten");
    pages.systemVariable = SystemVariable::PageNOfM;
    // %1 and %2 are filled with the current page and the page count; the engine tests expect
    // "Seite n von m".
    pages.text = QStringLiteral("Seite %1 von %2");
    pages.alignment = Alignment::Right;
    pages.x = 125;
    pages.y = 3;
    pages.width = 50;
    footer.elements.push_back(pages);
    r.bands.push_back(footer);
    return r;
}

// Returns the first band of the kind, or -1 when there is none. Callers index with the result
// unchecked, which is fine for personList(): group header 2, detail 3.
int bandIndex(const Report &r, BandKind kind)
{
    for (int i = 0; i < int(r.bands.size()); ++i)
        if (r.bands[size_t(i)].kind == kind)
            return i;
    return -1;
}

// Persons of three types, enough for many pages.
std::unique_ptr<MemoryPipeline> persons(int count)
{
    // Field values follow kFields order. The type index i * 3 / count stays in 0..2 because i <
    // count. For 600 rows, rows 0 to 199 are "Mitarbeiter", 200 to 399 "Kunde" and 400 to 599
    // "Lieferant". With count 0 the loop never divides.
    auto p = std::make_unique<MemoryPipeline>(kFields);
    const char *types[] = {"Mitarbeiter", "Kunde", "Lieferant"};
    for (int i = 0; i < count; ++i)
        p->addRow({QString::number(1000 + i), QStringLiteral("Müller-Lüdenscheidt %1").arg(i), QStringLiteral("Hans"),
                   QStringLiteral("Göttingen"), QStringLiteral("Hauptstraße %1").arg(i % 90 + 1),
                   QStringLiteral("0551 %1").arg(40000 + i), QString::fromUtf8(types[i * 3 / count])});
    return p;
}

// Stands in for the dialog's preview factory and records how often it was asked for a layout. Each
// test declares it before the dialog, so it and the rows its documents read through data.get() are
// destroyed after the dialog.
struct PreviewProbe
{
    std::unique_ptr<MemoryPipeline> data = persons(600);
    // Number of factory calls, i.e. how many times the preview laid out the report.
    int calls = 0;
    // Non-owning pointer to the newest Document; the returned unique_ptr hands ownership to the
    // dialog.
    Document *last = nullptr;
    DesignerDialog::PreviewFactory factory()
    {
        // Captures this, so the probe must stay where it is while the dialog can call the factory.
        return [this](const Report &layout) {
            ++calls;
            auto doc = std::make_unique<Document>(layout, data.get());
            last = doc.get();
            return doc;
        };
    }
};

void showDialog(DesignerDialog &dlg)
{
    // A fixed size keeps the canvas zoom and the pixel offsets of the drag tests the same on every
    // run. The ASSERT below ends only this helper, not the calling test.
    dlg.resize(1280, 800);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
}

QAction *toolAction(DesignerDialog &dlg, const QString &text)
{
    // Matches the text exactly, including the "…" character of "Seite einrichten…". Returns
    // nullptr when no action has that text.
    for (QAction *a : dlg.findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Drags on the canvas as a user would: press, move in steps, release.
void drag(QWidget *canvas, QPoint from, QPoint to)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    // Midpoint of the drag; QPoint division by an integer rounds each coordinate.
    const QPoint mid = (from + to) / 2;
    for (QPoint p : {mid, to}) {
        // The move events are built by hand so their button state reports the left button as held,
        // as during a real drag.
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

// A box of the property editor as it is shown now (the editor is built anew for each selection).
template <class T>
T *shownProperty(DesignerDialog &dlg, const char *name)
{
    // Looked up again on every call: the editor is rebuilt for each selection, so widgets found
    // earlier may be gone. Returns nullptr while the scroll area shows no widget.
    QWidget *shown = dlg.findChild<QScrollArea *>(QStringLiteral("propertiesScroll"))->widget();
    return shown ? shown->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

double snapped(double mm)
{
    // Rounds to the nearest 0.5 mm. For example 10.33 mm gives 20.66 doubled, rounded to 21,
    // halved to 10.5; exact halves round away from zero.
    return std::round(mm * 2) / 2;
}

} // namespace

TEST(Designer, ClosingUntouchedKeepsTheLayoutAndShowsItsBands)
{
    const Report input = personList();
    // An empty preview factory: the preview tab can only show its "no preview" message.
    DesignerDialog dlg(input, kFields, {});
    showDialog(dlg);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Berichtsentwurf - PersonenL"));

    auto *tree = dlg.findChild<QTreeWidget *>(QStringLiteral("tree"));
    ASSERT_TRUE(tree);
    QStringList bands;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        bands << tree->topLevelItem(i)->text(0);
    // Top-level items follow band order; the group header names its break field in parentheses.
    EXPECT_EQ(bands, (QStringList{QStringLiteral("Titel"), QStringLiteral("Seitenkopf"), QStringLiteral("Gruppenkopf (TYP)"),
                                  QStringLiteral("Detail"), QStringLiteral("Seitenfuß")}));
    // One child per element. Data fields show their element name, labels their text.
    EXPECT_EQ(tree->topLevelItem(3)->childCount(), 6);
    EXPECT_EQ(tree->topLevelItem(3)->child(1)->text(0), QStringLiteral("Nachname"));
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("IdentNr"));   // a label shows its text

    // Selecting in the tree selects on the canvas and fills the property editor.
    tree->setCurrentItem(tree->topLevelItem(3)->child(2));
    // Selecting the third detail child (Vorname) selects band 3, element 2, whose x is cols[2] =
    // 57.
    EXPECT_EQ(dlg.selectedBand(), 3);
    EXPECT_EQ(dlg.selectedElement(), 2);
    auto *x = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("propX"));
    ASSERT_TRUE(x);
    EXPECT_DOUBLE_EQ(x->value(), 57.0);

    auto *tabs = dlg.findChild<QTabWidget *>(QStringLiteral("tabs"));
    // Tab 1 is the preview. With no factory it shows the message instead of a page.
    tabs->setCurrentIndex(1);
    auto *message = dlg.findChild<QLabel *>(QStringLiteral("previewMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QStringLiteral("Keine Vorschau verfügbar"));
    EXPECT_TRUE(message->isVisible());

    QPushButton *close = nullptr;
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Schließen"))
            close = b;
    ASSERT_TRUE(close);
    close->click();
    // Closing accepts the dialog. Nothing was edited, so the layout must compare equal to the one
    // handed in.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.modified());
    EXPECT_TRUE(dlg.report() == input);

    // Esc closes as well, from the canvas too.
    DesignerDialog again(input, kFields, {});
    showDialog(again);
    auto *canvas = again.findChild<QWidget *>(QStringLiteral("canvas"));
    // The canvas takes keys itself (arrows, Delete), so the test checks that Esc still closes from
    // there.
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(again.modified());
}

TEST(Designer, PageSetupDialogChangesThePage)
{
    const Report input = personList();
    DesignerDialog dlg(input, kFields, {});
    showDialog(dlg);
    const int widthBefore = dlg.findChild<QWidget *>(QStringLiteral("canvas"))->width();
    bool seen = false;
    // Queued before the trigger. The page setup dialog is modal and runs its own event loop, so
    // the timer fires while it is open and finds it as the active modal widget. ASSERT here only
    // leaves the lambda.
    QTimer::singleShot(0, [&] {
        QWidget *setup = QApplication::activeModalWidget();
        ASSERT_TRUE(setup);
        seen = setup->objectName() == QStringLiteral("pageSetup");
        setup->findChild<QComboBox *>(QStringLiteral("paper"))->setCurrentIndex(1);         // A5
        setup->findChild<QComboBox *>(QStringLiteral("orientation"))->setCurrentIndex(1);   // landscape
        setup->findChild<QDoubleSpinBox *>(QStringLiteral("marginLeft"))->setValue(25);
        setup->findChild<QComboBox *>(QStringLiteral("printerName"))->setCurrentText(QStringLiteral("Buero"));
        setup->findChild<QSpinBox *>(QStringLiteral("copies"))->setValue(2);
        for (QPushButton *b : setup->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("OK"))
                b->click();
    });
    // trigger() returns only after the modal setup dialog has been closed with OK in the timer.
    QAction *action = toolAction(dlg, QStringLiteral("Seite einrichten…"));
    ASSERT_TRUE(action);
    action->trigger();
    EXPECT_TRUE(seen);
    const PageSetup &page = dlg.report().page;
    EXPECT_EQ(page.paper, Paper::A5);
    EXPECT_EQ(page.orientation, Orientation::Landscape);
    EXPECT_DOUBLE_EQ(page.marginLeft, 25.0);
    // Fields that were not touched in the setup dialog keep the values handed in.
    EXPECT_DOUBLE_EQ(page.marginTop, input.page.marginTop);
    EXPECT_EQ(page.printerName, QStringLiteral("Buero"));
    EXPECT_EQ(page.copies, 2);
    EXPECT_TRUE(dlg.modified());
    // The canvas shows the new page width (A5 landscape: 210 mm, as wide as A4 portrait).
    EXPECT_EQ(dlg.findChild<QWidget *>(QStringLiteral("canvas"))->width(), widthBefore);
    // Detail element 0 has x 0, so its left edge lies the 25 mm margin right of the page's left
    // edge: at 3 px/mm that is 75 px.
    EXPECT_EQ(dlg.elementRect(bandIndex(input, BandKind::Detail), 0).left(),
              dlg.bandRect(0).left() + int(std::lround(25 * dlg.zoom())));
}

TEST(Designer, MouseMovesAndResizesElementsInHalfMillimetres)
{
    DesignerDialog dlg(personList(), kFields, {});
    showDialog(dlg);
    auto *canvas = dlg.findChild<QWidget *>(QStringLiteral("canvas"));
    ASSERT_TRUE(canvas);
    const int detail = bandIndex(dlg.report(), BandKind::Detail);
    // A copy, because the element is changed by the drags below.
    const Element before = dlg.report().bands[size_t(detail)].elements[1];
    // Canvas pixels per millimetre; the comments below assume 3.
    const double z = dlg.zoom();

    // Move: 31 px right and 5 px down at 3 px/mm are 10.33 mm and 1.67 mm.
    const QRect box = dlg.elementRect(detail, 1);
    // Dragging from the box centre moves the element rather than resizing it. At 3 px/mm, x goes
    // from 20 to 30.33 and snaps to 30.5, and y from 0.5 to 2.17 snaps to 2.0.
    drag(canvas, box.center(), box.center() + QPoint(31, 5));
    EXPECT_EQ(dlg.selectedBand(), detail);
    EXPECT_EQ(dlg.selectedElement(), 1);
    const Element &moved = dlg.report().bands[size_t(detail)].elements[1];
    EXPECT_DOUBLE_EQ(moved.x, snapped(before.x + 31 / z));
    EXPECT_DOUBLE_EQ(moved.y, snapped(before.y + 5 / z));
    EXPECT_DOUBLE_EQ(moved.width, before.width);
    EXPECT_TRUE(dlg.modified());
    // The property editor and the tree follow a move made with the mouse.
    EXPECT_DOUBLE_EQ(dlg.findChild<QDoubleSpinBox *>(QStringLiteral("propX"))->value(), moved.x);
    EXPECT_EQ(dlg.findChild<QTreeWidget *>(QStringLiteral("tree"))->currentItem()->text(0), QStringLiteral("Nachname"));

    // Resize at the lower right handle: 16 px wider, 4 px higher.
    const QRect sized = dlg.elementRect(detail, 1);
    // The press lands one pixel beyond the lower right corner, on the resize handle. At 3 px/mm
    // the width goes from 35 to 40.33, snapped to 40.5, and the height from 4.5 to 5.83, snapped
    // to 6.0.
    drag(canvas, sized.bottomRight() + QPoint(1, 1), sized.bottomRight() + QPoint(17, 5));
    const Element &resized = dlg.report().bands[size_t(detail)].elements[1];
    EXPECT_DOUBLE_EQ(resized.x, moved.x);
    EXPECT_DOUBLE_EQ(resized.width, snapped(before.width + 16 / z));
    EXPECT_DOUBLE_EQ(resized.height, snapped(before.height + 4 / z));

    // Arrow keys: 0.5 mm, with Shift 5 mm.
    const double x0 = resized.x;
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    // Left subtracts 0.5 mm and Shift+Right adds 5 mm, so x ends 4.5 mm further right.
    EXPECT_DOUBLE_EQ(dlg.report().bands[size_t(detail)].elements[1].x, x0 + 4.5);

    // A band's lower edge: dragged 15 px down makes it 5 mm higher.
    const double h0 = dlg.report().bands[size_t(detail)].height;
    const QRect strip = dlg.bandRect(detail);
    // QRect::bottom() is the band's last pixel row, so bottom() + 1 is the edge just below it. 15
    // px at 3 px/mm is exactly 5 mm.
    drag(canvas, QPoint(strip.left() + 5, strip.bottom() + 1), QPoint(strip.left() + 5, strip.bottom() + 16));
    EXPECT_DOUBLE_EQ(dlg.report().bands[size_t(detail)].height, h0 + 5.0);
}

TEST(Designer, PropertyEditorChangesTheBandAtOnce)
{
    const Report input = personList();
    // Not shown: the property editor must work on a hidden dialog too.
    DesignerDialog dlg(input, kFields, {});
    const int group = bandIndex(input, BandKind::GroupHeader);
    // Element -1 selects the band itself, so the editor shows the band's properties.
    dlg.selectElement(group, -1);
    auto *props = dlg.findChild<QWidget *>(QStringLiteral("properties"));
    ASSERT_TRUE(props);
    auto *height = props->findChild<QDoubleSpinBox *>(QStringLiteral("propBandHeight"));
    ASSERT_TRUE(height);
    EXPECT_DOUBLE_EQ(height->value(), 9.0);
    // A value typed into the editor is kept as given; only mouse edits are expected to snap to 0.5
    // mm.
    height->setValue(22.25);
    EXPECT_DOUBLE_EQ(dlg.report().bands[size_t(group)].height, 22.25);
    // One pixel of tolerance for rounding millimetres to pixels.
    EXPECT_NEAR(dlg.bandRect(group).height(), 22.25 * dlg.zoom(), 1.0);

    auto *newPage = props->findChild<QCheckBox *>(QStringLiteral("propStartOnNewPage"));
    ASSERT_TRUE(newPage);
    EXPECT_EQ(newPage->text(), QStringLiteral("neue Seite"));
    newPage->click();
    EXPECT_TRUE(dlg.report().bands[size_t(group)].startOnNewPage);
    EXPECT_TRUE(dlg.modified());

    // Back to the values handed in: nothing is left to save.
    height->setValue(9.0);
    newPage->click();
    EXPECT_FALSE(dlg.modified());
}

TEST(Designer, AddedDataFieldDeletedAgainLeavesTheLayoutUnchanged)
{
    const Report input = personList();
    DesignerDialog dlg(input, kFields, {});
    showDialog(dlg);
    const int detail = bandIndex(input, BandKind::Detail);
    dlg.selectElement(detail, 3);   // an element of the band: new elements go into its band

    QAction *add = toolAction(dlg, QStringLiteral("Datenfeld"));
    ASSERT_TRUE(add);
    // The new field goes to the end of the selected element's band, becomes element 6 and is
    // selected; its field starts on the first name of the field list.
    add->trigger();
    const Band &band = dlg.report().bands[size_t(detail)];
    ASSERT_EQ(band.elements.size(), 7u);
    EXPECT_EQ(band.elements.back().kind, ElementKind::DataField);
    EXPECT_EQ(band.elements.back().field, QStringLiteral("IDENTNR"));
    EXPECT_EQ(dlg.selectedElement(), 6);
    EXPECT_TRUE(dlg.modified());
    auto *tree = dlg.findChild<QTreeWidget *>(QStringLiteral("tree"));
    EXPECT_EQ(tree->topLevelItem(detail)->childCount(), 7);

    // The field choice of the property editor edits it.
    auto *fieldBox = dlg.findChild<QWidget *>(QStringLiteral("properties"))->findChild<QComboBox *>(QStringLiteral("propField"));
    ASSERT_TRUE(fieldBox);
    // Setting the combo box text edits the selected element at once, without any confirming step.
    fieldBox->setCurrentText(QStringLiteral("TELEFON"));
    EXPECT_EQ(dlg.report().bands[size_t(detail)].elements.back().field, QStringLiteral("TELEFON"));

    auto *canvas = dlg.findChild<QWidget *>(QStringLiteral("canvas"));
    canvas->setFocus();
    // Delete removes the selected new field, which also undoes its field change, so the layout
    // equals the input again.
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(dlg.report().bands[size_t(detail)].elements.size(), 6u);
    EXPECT_EQ(tree->topLevelItem(detail)->childCount(), 6);
    EXPECT_FALSE(dlg.modified());
    EXPECT_TRUE(dlg.report() == input);
}

TEST(Designer, PreviewLaysOutOnlyThePagesShown)
{
    PreviewProbe probe;
    DesignerDialog dlg(personList(), kFields, probe.factory());
    showDialog(dlg);
    EXPECT_EQ(probe.calls, 0);   // nothing is run while the design tab is shown
    EXPECT_EQ(dlg.previewPage(), -1);

    dlg.findChild<QTabWidget *>(QStringLiteral("tabs"))->setCurrentIndex(1);
    // Opening the preview asks the factory once and shows page 0. Of the 600 rows, which fill many
    // pages, at most two pages are laid out.
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(dlg.previewPage(), 0);
    ASSERT_TRUE(probe.last);
    EXPECT_LE(probe.last->pagesKnown(), 2);
    EXPECT_FALSE(probe.last->finished());
    auto *pageLabel = dlg.findChild<QLabel *>(QStringLiteral("previewPageLabel"));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("Seite 1"));

    auto *next = dlg.findChild<QPushButton *>(QStringLiteral("previewNext"));
    ASSERT_TRUE(next && next->isEnabled());
    // Turning to the next page lays out at most one more page, on the same document.
    next->click();
    EXPECT_EQ(dlg.previewPage(), 1);
    EXPECT_LE(probe.last->pagesKnown(), 3);
    EXPECT_EQ(pageLabel->text(), QStringLiteral("Seite 2"));

    // An edit while the preview shows runs the layout again once the edits pause, on the same page.
    dlg.selectElement(bandIndex(dlg.report(), BandKind::Detail), -1);
    auto *height = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("propBandHeight"));
    // Two edits in quick succession. The factory is not called during either, so the edits are
    // expected to be gathered and laid out later.
    height->setValue(7.0);
    height->setValue(8.0);
    EXPECT_EQ(probe.calls, 1);
    QElapsedTimer wait;
    wait.start();
    // Polls every 20 ms for up to 5 s. A count of exactly 2 shows both edits went into a single
    // new layout.
    while (probe.calls < 2 && wait.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_EQ(probe.calls, 2);
    // The new document was built from the latest value, 8.0, and the preview stays on the page it
    // showed.
    EXPECT_DOUBLE_EQ(probe.last->layout().bands[size_t(bandIndex(dlg.report(), BandKind::Detail))].height, 8.0);
    EXPECT_EQ(dlg.previewPage(), 1);
    EXPECT_LE(probe.last->pagesKnown(), 3);
}

TEST(Designer, OpensInsideTheScreenWithItsCloseButtonInSight)
{
    DesignerDialog dlg(personList(), kFields, {});
    // Not resized: the dialog chooses its own size, which must fit the screen's available area,
    // frame included.
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QRect area = dlg.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(dlg.frameGeometry())) << area.width() << "x" << area.height() << " "
                                                     << dlg.frameGeometry().width() << "x" << dlg.frameGeometry().height();
    QPushButton *close = nullptr;
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Schließen"))
            close = b;
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    // The close button's rectangle in screen coordinates must also lie within the available area.
    EXPECT_TRUE(area.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
}

TEST(Designer, UndoRedoAndSaveWithTheKeys)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("PersonenL.RTM"));
    int saves = 0;
    const Report input = personList();
    DesignerDialog dlg(input, kFields, {});
    // The save function returns a text. The last step of this test shows that a returned message
    // is treated as failure and shown in the status line.
    dlg.setSaveFunction([&](const Report &layout) {
        ++saves;
        return WriteTemplate(layout, file);
    });
    showDialog(dlg);
    // The window must be active for the key clicks and shortcuts below to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto *canvas = dlg.findChild<QWidget *>(QStringLiteral("canvas"));
    ASSERT_TRUE(canvas);
    const int detail = bandIndex(input, BandKind::Detail);
    // Reads the element anew on every call and returns a copy, so no value is stale after an edit.
    auto element = [&] { return dlg.report().bands[size_t(detail)].elements[1]; };
    const Element start = element();

    // Click the element, then two arrow keys (two steps), then a drag (one step).
    QTest::mouseClick(canvas, Qt::LeftButton, {}, dlg.elementRect(detail, 1).center());
    ASSERT_EQ(dlg.selectedElement(), 1);
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Right);
    // Two Right presses of 0.5 mm each; each press is its own undo step.
    EXPECT_DOUBLE_EQ(element().x, start.x + 1.0);
    const QRect box = dlg.elementRect(detail, 1);
    // 30 px at 3 px/mm are exactly 10 mm, so snapping leaves the expected value unchanged; this
    // relies on the 3 px/mm zoom.
    drag(canvas, box.center(), box.center() + QPoint(30, 0));
    const double dragged = element().x;
    EXPECT_DOUBLE_EQ(dragged, start.x + 1.0 + 10.0);

    // A property: bold, ticked with the mouse.
    auto *bold = shownProperty<QCheckBox>(dlg, "propBold");
    ASSERT_TRUE(bold);
    // Clicks 8 px from the left edge, on the box, so the change comes in as a user toggle.
    QTest::mouseClick(bold, Qt::LeftButton, {}, QPoint(8, bold->height() / 2));
    EXPECT_TRUE(element().font.bold);

    // Strg+Z walks back step by step, Strg+Y forward again.
    canvas->setFocus();
    const auto undo = [&] { QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier); };
    const auto redo = [&] { QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier); };
    // Four steps were made (two keys, drag, bold), so four undos reach the start. The fifth has
    // nothing left to undo and changes nothing.
    undo();
    EXPECT_FALSE(element().font.bold);
    EXPECT_DOUBLE_EQ(element().x, dragged);
    EXPECT_FALSE(shownProperty<QCheckBox>(dlg, "propBold")->isChecked());   // the editor follows
    undo();
    EXPECT_DOUBLE_EQ(element().x, start.x + 1.0);
    undo();
    EXPECT_DOUBLE_EQ(element().x, start.x + 0.5);
    undo();
    EXPECT_TRUE(element() == start);
    EXPECT_FALSE(dlg.modified());
    undo();   // nothing left: stays
    EXPECT_TRUE(dlg.report() == input);
    // Three redos replay both key steps and the drag; bold comes back only with the fourth.
    redo();
    redo();
    redo();
    EXPECT_DOUBLE_EQ(element().x, dragged);
    EXPECT_FALSE(element().font.bold);
    redo();
    EXPECT_TRUE(element().font.bold);
    EXPECT_DOUBLE_EQ(shownProperty<QDoubleSpinBox>(dlg, "propX")->value(), dragged);

    // Strg+S saves the layout as it stands; the file reads back as the same layout.
    EXPECT_TRUE(dlg.modified());
    // Saving passes the current layout to the save function once. The written file reads back
    // equal, and modified() is cleared.
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    const ReadResult saved = ReadTemplate(file);
    ASSERT_TRUE(saved) << saved.error.toStdString();
    EXPECT_TRUE(*saved.report == dlg.report());
    EXPECT_TRUE(saved.report->bands[size_t(detail)].elements[1].font.bold);
    EXPECT_FALSE(dlg.modified());
    EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("status"))->text(), QStringLiteral("Die Vorlage ist gespeichert."));

    // A failed save (here with the button) says why in the dialog and leaves the layout modified.
    QTest::keyClick(canvas, Qt::Key_Left);
    // From now on every save fails with this message; the dialog is expected to show it word for
    // word and keep modified() set.
    dlg.setSaveFunction([](const Report &) { return QStringLiteral("Die Vorlage „x“ kann nicht gespeichert werden: Zugriff verweigert."); });
    auto *saveButton = dlg.findChild<QPushButton *>(QStringLiteral("speichern"));
    ASSERT_TRUE(saveButton && saveButton->isEnabled());
    QTest::mouseClick(saveButton, Qt::LeftButton);
    EXPECT_TRUE(dlg.modified());
    EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("status"))->text(),
              QStringLiteral("Die Vorlage „x“ kann nicht gespeichert werden: Zugriff verweigert."));
}

// Screenshots of the designer and its preview for a look by eye (FD_DESIGNER_SHOTS=folder).
TEST(Designer, Screenshots)
{
    const QString folder = qEnvironmentVariable("FD_DESIGNER_SHOTS");
    // Runs only when the variable names a folder; otherwise the test is skipped.
    if (folder.isEmpty())
        GTEST_SKIP() << "FD_DESIGNER_SHOTS not set";
    QDir().mkpath(folder);
    PreviewProbe probe;
    DesignerDialog dlg(personList(), kFields, probe.factory());
    dlg.show();   // at the size it chooses for the screen
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.selectElement(bandIndex(dlg.report(), BandKind::Detail), 1);
    // Gives the canvas time to paint the selection before the grab.
    QTest::qWait(50);
    EXPECT_TRUE(dlg.grab().save(folder + QStringLiteral("/designer.png")));
    // The whole screen, with the window manager's frame, to see that the designer fits.
    EXPECT_TRUE(dlg.screen()->grabWindow(0).save(folder + QStringLiteral("/designer_screen.png")));
    dlg.findChild<QTabWidget *>(QStringLiteral("tabs"))->setCurrentIndex(1);
    QTest::qWait(50);
    EXPECT_TRUE(dlg.grab().save(folder + QStringLiteral("/designer_preview.png")));
    // Queued before the trigger, like the page setup test. It fires inside the modal dialog's
    // event loop, grabs it and closes it so that trigger() returns.
    QTimer::singleShot(50, [&] {
        QWidget *setup = QApplication::activeModalWidget();
        ASSERT_TRUE(setup);
        EXPECT_TRUE(setup->grab().save(folder + QStringLiteral("/designer_pagesetup.png")));
        setup->close();
    });
    toolAction(dlg, QStringLiteral("Seite einrichten…"))->trigger();
}
