/*
 * Builds report model values (page setups, reports, bands and their elements) so that calls name
 * only position, size and what differs from a shared LayoutStyle. The static helpers fill plain
 * structs. The const members read m_style for line height, printable width, default fonts, label
 * drop, label naming and rule name. The band builders titleBand and pageFooter stack the simpler
 * builders: label, rule, printDate and pageNOfM. Each call returns a new value, and the style,
 * fixed in the constructor, is the only state shared between calls.
 */
#include "layoutbuilder.h"

#include <algorithm>
#include <utility>

namespace report {

namespace {

// An 8 pt line: the print date and the page number.
constexpr double kSmallLine = 4.6;

// An element of `kind` in its box, with its font and alignment.
Element placed(ElementKind kind, double x, double y, double w, double h, const Font &font,
               Alignment alignment = Alignment::Left)
{
    // Fills only kind, box, font and alignment; each caller then sets the text, name, field or
    // other kind-specific members itself.
    Element e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    e.font = font;
    e.alignment = alignment;
    return e;
}

} // namespace

LayoutBuilder::LayoutBuilder(LayoutStyle style) : m_style(std::move(style)) {}

LayoutBuilder::LayoutBuilder(double line, double width)
{
    // Only line and width are set here; fonts, label drop, label naming and rule name keep
    // LayoutStyle's member defaults.
    m_style.line = line;
    m_style.width = width;
}

Font LayoutBuilder::font(double size, bool bold, bool italic)
{
    Font f;
    f.pointSize = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

PageSetup LayoutBuilder::a4Portrait()
{
    PageSetup p;
    p.paper = Paper::A4;
    p.orientation = Orientation::Portrait;
    // "Default" is the name ApplyPageSetup treats as keeping the printer it is given unchanged.
    p.printerName = QStringLiteral("Default");
    p.marginLeft = 20;
    p.marginRight = 15;
    p.marginTop = 15;
    p.marginBottom = 12;
    return p;
}

Report LayoutBuilder::a4Report(const QString &name, const QString &pipeline)
{
    Report r;
    r.name = name;
    r.pipeline = pipeline;
    r.page = a4Portrait();
    return r;
}

Band LayoutBuilder::band(BandKind kind, double height, const QString &breakField)
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.breakField = breakField;
    return b;
}

Element LayoutBuilder::label(const QString &text, double x, double y, double w) const
{
    return label(text, x, y, w, m_style.labelFont);
}

Element LayoutBuilder::label(const QString &text, double x, double y, double w, const Font &font,
                             Alignment alignment) const
{
    // The drop applies only when the font equals the style's label font, so a label given its own
    // font sits exactly at y; e.g. labelDrop 0.5 and y 2 place a default-font label at 2.5.
    const double drop = font == m_style.labelFont ? m_style.labelDrop : 0.0;
    Element e = placed(ElementKind::Label, x, y + drop, w, m_style.line, font, alignment);
    e.text = text;
    // With namedLabels set, two labels of the same text also get the same name.
    if (m_style.namedLabels)
        e.name = text;
    return e;
}

Element LayoutBuilder::field(const QString &name, double x, double y, double w) const
{
    return field(name, x, y, w, m_style.valueFont);
}

Element LayoutBuilder::field(const QString &name, double x, double y, double w, const Font &font,
                             const QString &format, Alignment alignment, int lines) const
{
    Element e = placed(lines == 1 ? ElementKind::DataField : ElementKind::Memo, x, y, w,
                       m_style.line * std::max(1, lines), font, alignment);
    e.name = name;
    e.field = name;
    e.format = format;
    e.autoGrow = lines == 0;
    return e;
}

Element LayoutBuilder::memo(const QString &name, double x, double y, double w) const
{
    return memo(name, x, y, w, m_style.valueFont);
}

Element LayoutBuilder::memo(const QString &name, double x, double y, double w, const Font &font) const
{
    return field(name, x, y, w, font, {}, Alignment::Left, 0);
}

Element LayoutBuilder::rule(double y, double lineWidth) const
{
    // Starts at the band's left edge and spans the style's full printable width.
    return rule(y, 0, m_style.width, lineWidth);
}

Element LayoutBuilder::rule(double y, double x, double w, double lineWidth) const
{
    // Height 0: a line element has only its length, and its thickness goes in lineWidth.
    Element e = placed(ElementKind::Line, x, y, w, 0, Font());
    // Every rule of this builder gets the same name from the style.
    e.name = m_style.ruleName;
    e.lineWidth = lineWidth;
    return e;
}

Element LayoutBuilder::total(const QString &name, Calculation calculation, const QString &field, double x, double y,
                             double w, const Font &font, const QString &format, Alignment alignment) const
{
    Element e = placed(ElementKind::CalcVariable, x, y, w, m_style.line, font, alignment);
    e.name = name;
    e.calculation = calculation;
    // The scope is the whole report whichever band holds the element.
    e.scope = CalcScope::Report;
    e.field = field;
    e.format = format;
    return e;
}

Element LayoutBuilder::printDate(const QString &text, const QString &format, double x, double y, double w,
                                 const Font &font)
{
    // Static, so it cannot read the style and always uses the fixed small line height.
    Element e = placed(ElementKind::SystemVariable, x, y, w, kSmallLine, font);
    e.name = QStringLiteral("Druckdatum");
    e.systemVariable = SystemVariable::PrintDate;
    e.format = format;
    e.text = text;
    return e;
}

Element LayoutBuilder::pageNOfM(double x, double y, double w, const Font &font, Alignment alignment)
{
    Element e = placed(ElementKind::SystemVariable, x, y, w, kSmallLine, font, alignment);
    e.name = QStringLiteral("Seite");
    e.systemVariable = SystemVariable::PageNOfM;
    e.text = QStringLiteral("Seite %1 von %2");
    return e;
}

void LayoutBuilder::captions(Band &band, double y, const Font &font, const std::vector<ColumnCaption> &columns) const
{
    // Each caption is a label on the same y; a font equal to the style's label font also gets the
    // label drop.
    for (const ColumnCaption &c : columns)
        band.elements.push_back(label(c.text, c.x, y, c.width, font, c.alignment));
}

Band LayoutBuilder::titleBand(const QString &title, double w) const
{
    Band t = band(BandKind::Title, 12);
    // Height 7 replaces the style's line height so the 14 pt text fits; the 12 mm band leaves room
    // below it.
    Element head = label(title, 0, 0, w, font(14, true));
    head.height = 7;
    t.elements.push_back(head);
    return t;
}

Band LayoutBuilder::pageFooter(const QString &dateText, const QString &dateFormat, double dateWidth) const
{
    Band f = band(BandKind::PageFooter, 8);
    // The rule at 1.5 mm lies above both texts at 2.5 mm, which end at 2.5 + 4.6 = 7.1 mm, inside
    // the 8 mm band.
    f.elements.push_back(rule(1.5, 0.2));
    f.elements.push_back(printDate(dateText, dateFormat, 0, 2.5, dateWidth, font(8)));
    // The page number takes the last 50 mm of the printable width, e.g. x 125 for width 175.
    f.elements.push_back(pageNOfM(m_style.width - 50, 2.5, 50, font(8)));
    return f;
}

} // namespace report
