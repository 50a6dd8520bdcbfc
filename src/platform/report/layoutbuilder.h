#pragma once
// Building a report layout in code: the helpers the print modules use for their built-in layouts.
// All positions and sizes in mm, relative to the band's top left corner (the band relative to the
// page's left margin); font sizes in points.
//
// A LayoutBuilder carries what a module's layouts share (the height of a text line, the printable
// width, the default fonts) so that the calls name only what differs:
//
//   const report::LayoutBuilder b(4.6);
//   report::Band detail = b.band(report::BandKind::Detail, 10);
//   detail.elements.push_back(b.label(QStringLiteral("Name"), 0, 0, 30));
//   detail.elements.push_back(b.field(QStringLiteral("NAME"), 32, 0, 60));
#include "platform/report/reportmodel.h"

#include <QString>
#include <vector>

namespace report {

// The printable width of A4 portrait between the standard margins (20 mm left, 15 mm right).
inline constexpr double kA4PortraitWidth = 175.0;

// What the elements of one family of layouts share.
struct FD_REPORT_EXPORT LayoutStyle
{
    // The height of a text element (one line of the value font).
    double line = 4.6;
    // The printable width: where a rule without its own extent ends, where the page number sits.
    double width = kA4PortraitWidth;
    // The default fonts of labels and of data fields.
    Font labelFont;
    Font valueFont;
    // Labels in the label font move down this much, so that captions smaller than their values
    // share the values' baseline.
    double labelDrop = 0.0;
    // Labels carry their text as their name (the designer lists them by it).
    bool namedLabels = false;
    // The name of every rule.
    QString ruleName;
};

// One caption of a column-caption row: its text, where the column starts and how wide it is.
struct FD_REPORT_EXPORT ColumnCaption
{
    QString text;
    double x = 0.0;
    double width = 0.0;
    Alignment alignment = Alignment::Left;
};

class FD_REPORT_EXPORT LayoutBuilder
{
public:
    explicit LayoutBuilder(LayoutStyle style);
    // 10 pt labels and values on lines `line` high, rules over `width`.
    explicit LayoutBuilder(double line = 4.6, double width = kA4PortraitWidth);

    const LayoutStyle &style() const { return m_style; }
    double line() const { return m_style.line; }
    double width() const { return m_style.width; }

    // Arial of `size` points.
    static Font font(double size = 10.0, bool bold = false, bool italic = false);

    // A4 portrait, margins 20 mm left, 15 mm right, 15 mm top, 12 mm bottom, the default printer.
    static PageSetup a4Portrait();
    // An empty report on a4Portrait() over the pipeline.
    static Report a4Report(const QString &name, const QString &pipeline);
    // A band; `breakField` for group headers and footers.
    static Band band(BandKind kind, double height, const QString &breakField = {});

    // A fixed text one line high, in the label font unless given.
    Element label(const QString &text, double x, double y, double w) const;
    Element label(const QString &text, double x, double y, double w, const Font &font,
                  Alignment alignment = Alignment::Left) const;

    // The field `name` of the current row, one line high, shown through `format` (empty: as the
    // data gives it), in the value font unless given. `lines` other than 1 makes it a memo that
    // wraps at its width: `lines` high and cut at a whole line, or with 0 one line high growing
    // with its text (and growing its band).
    Element field(const QString &name, double x, double y, double w) const;
    Element field(const QString &name, double x, double y, double w, const Font &font, const QString &format = {},
                  Alignment alignment = Alignment::Left, int lines = 1) const;

    // A text field that wraps at its width and grows its band (a field with `lines` 0).
    Element memo(const QString &name, double x, double y, double w) const;
    Element memo(const QString &name, double x, double y, double w, const Font &font) const;

    // A horizontal line `lineWidth` thick at `y`: over the whole printable width, or from `x`
    // over `w`.
    Element rule(double y, double lineWidth = 0.2) const;
    Element rule(double y, double x, double w, double lineWidth) const;

    // The count of the rows or the sum of `field`, over the whole report, one line high, right
    // aligned unless told.
    Element total(const QString &name, Calculation calculation, const QString &field, double x, double y, double w,
                  const Font &font, const QString &format = {}, Alignment alignment = Alignment::Right) const;

    // The print date and time through `format` (e.g. "dd.mm.yyyy hh:nn") in `text` ("%1" the time,
    // "%2" the user's name), and "Seite n von m". Both one 8 pt line (4.6 mm) high.
    static Element printDate(const QString &text, const QString &format, double x, double y, double w,
                             const Font &font);
    static Element pageNOfM(double x, double y, double w, const Font &font, Alignment alignment = Alignment::Right);

    // The captions of a table's columns on one line at `y`, added to the band.
    void captions(Band &band, double y, const Font &font, const std::vector<ColumnCaption> &columns) const;

    // The title band (12 mm): the title in 14 pt bold, 7 mm high and `w` wide.
    Band titleBand(const QString &title, double w) const;
    // The page footer (8 mm): a thin rule above, the print date and time in 8 pt on the left
    // (`dateText` and `dateFormat` as for printDate(), `dateWidth` wide), "Seite n von m" on the
    // right.
    Band pageFooter(const QString &dateText, const QString &dateFormat, double dateWidth) const;

private:
    LayoutStyle m_style;
};

} // namespace report
