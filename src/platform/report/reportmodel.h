#pragma once
// The layout model of a report: plain value types that say what a printed report contains and
// where, in millimetres on the page. The model knows nothing about data, painting or files;
// pagination and rendering read it, the designer edits it, template.h reads and writes it.
//
// A report is a page setup and a list of bands. Bands print in this order:
//   title        once, at the top of the first page
//   pageHeader   at the top of every page (below the title on the first page)
//   groupHeader  when the value of its break field changes (outermost group first in the list)
//   detail       once per data row
//   groupFooter  after the last row of a group (matched to its header by the break field)
//   summary      once, after the last row
//   pageFooter   at the bottom of every page
// Each band holds elements placed relative to the band's top left corner. A sub-report element
// runs its own bands over a second data pipeline, filtered by a parameter taken from the current
// row of the outer pipeline (e.g. the cost lines of one defect).
#include <QByteArray>
#include <QString>
#include <QtCore/qglobal.h>
#include <vector>

#if defined(FD_REPORT_LIBRARY)
#define FD_REPORT_EXPORT Q_DECL_EXPORT
#else
#define FD_REPORT_EXPORT Q_DECL_IMPORT
#endif

namespace report {

enum class Paper { A4, A5, A3, Letter, Legal };
enum class Orientation { Portrait, Landscape };

// What the printer receives. Margins in mm; the printer name is matched against the installed
// printers when the report is set up for a device ("Default" or an unknown name keeps the current
// printer); copies >= 1.
struct FD_REPORT_EXPORT PageSetup
{
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 20.0;
    double marginTop = 15.0;
    double marginRight = 15.0;
    double marginBottom = 15.0;
    QString printerName = QStringLiteral("Default");
    int copies = 1;

    // Paper size in mm as printed, i.e. with the orientation applied.
    double pageWidth() const;
    double pageHeight() const;
    bool operator==(const PageSetup &) const = default;
};

struct FD_REPORT_EXPORT Font
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font &) const = default;
};

enum class Alignment { Left, Center, Right };

// Lines drawn on the sides of an element's box; width in mm.
struct FD_REPORT_EXPORT Frame
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const Frame &) const = default;
};

enum class ElementKind {
    Label,          // fixed text
    DataField,      // one field of the current row, shown through `format`
    Memo,           // a text field that wraps at the element's width and grows downwards
    Line,           // from (x, y) to (x + width, y + height); a width or a height of 0 gives a straight line
    Rectangle,      // the box, framed with `lineWidth`
    Picture,        // an embedded image or an image field (blob), scaled into the box
    SystemVariable, // page number, page count, "page n of m", print date, print time
    CalcVariable,   // count or sum over a group or the whole report
    SubReport       // bands over a second pipeline, filtered by a parameter from the current row
};

enum class SystemVariable { PageNumber, PageCount, PageNOfM, PrintDate, PrintTime };
enum class Calculation { Count, Sum };
enum class CalcScope { Report, Group };

struct Band;

// One element. A single flat type for all kinds, so the designer's property editor and the file
// format treat them alike; each kind reads only the members named for it:
//   text           Label: the text. SystemVariable PageNOfM: the pattern, "%1" page, "%2" count.
//                  SystemVariable PrintDate/PrintTime: a pattern, "%1" the date or time, "%2" the
//                  user's name (without "%1" the text follows the date).
//   field          DataField, Memo, Picture (image field), CalcVariable Sum: the summed field.
//   format         DataField, CalcVariable: a number pattern such as "#0.00 EUR" or "#,##0.00 €";
//                  DataField, SystemVariable PrintDate/PrintTime: a date or time pattern such as
//                  "dd.mm.yyyy" or "hh:nn". Empty: the value as the data gives it.
//   autoGrow       Memo: the element (and its band) grows to hold all lines; without it the text
//                  is cut at the element's height, never in the middle of a line.
//   image          Picture: encoded image bytes (PNG, JPEG) when no field is named.
//   keepAspect     Picture: scale without distortion.
//   lineWidth      Line, Rectangle: pen width in mm.
//   systemVariable SystemVariable.
//   calculation, scope, group
//                  CalcVariable: count rows or sum `field`, reset per report or at the group whose
//                  break field is `group`.
//   pipeline, parameterField, parameter, bands
//                  SubReport: the second pipeline's name, the field of the outer row whose value is
//                  handed over, the parameter of the second pipeline it fills, and the sub-report's
//                  own bands (title, detail, summary, group bands; no page bands).
struct FD_REPORT_EXPORT Element
{
    ElementKind kind = ElementKind::Label;
    QString name;
    double x = 0.0;
    double y = 0.0;
    double width = 30.0;
    double height = 5.0;
    Font font;
    Alignment alignment = Alignment::Left;
    Frame frame;

    QString text;
    QString field;
    QString format;
    bool autoGrow = false;
    QByteArray image;
    bool keepAspect = true;
    double lineWidth = 0.2;
    SystemVariable systemVariable = SystemVariable::PageNumber;
    Calculation calculation = Calculation::Count;
    CalcScope scope = CalcScope::Report;
    QString group;
    QString pipeline;
    QString parameterField;
    QString parameter;
    std::vector<Band> bands;

    bool operator==(const Element &) const;
};

enum class BandKind { Title, PageHeader, PageFooter, GroupHeader, GroupFooter, Detail, Summary };

// A horizontal strip of the page, `height` mm high before memos grow it.
//   breakField      GroupHeader/GroupFooter: the field whose change starts a new group.
//   keepTogether    GroupHeader: the whole group moves to the next page rather than being split
//                   (a group taller than a page is split anyway); other bands: the band itself is
//                   not split across pages.
//   startOnNewPage  GroupHeader: every group starts on a new page (the first one only when the
//                   page already holds a row); Summary: the summary gets its own page.
//   reprintOnNewPage
//                   GroupHeader: when its group goes on over a page break, the header is printed
//                   again at the top of the new page (below the page header), e.g. the subject
//                   and the column captions of a list.
struct FD_REPORT_EXPORT Band
{
    BandKind kind = BandKind::Detail;
    double height = 5.0;
    QString breakField;
    bool keepTogether = false;
    bool startOnNewPage = false;
    bool reprintOnNewPage = false;
    std::vector<Element> elements;

    bool operator==(const Band &) const;
};

// A whole layout. `pipeline` names the main data pipeline the print module supplies.
struct FD_REPORT_EXPORT Report
{
    QString name;
    QString pipeline;
    PageSetup page;
    std::vector<Band> bands;

    bool operator==(const Report &) const;

    // The first band of a kind, nullptr when there is none.
    const Band *band(BandKind kind) const;
    // Group headers in nesting order (outermost first) and the footer belonging to a header.
    std::vector<const Band *> groupHeaders() const;
    const Band *groupFooter(const QString &breakField) const;
};

} // namespace report
