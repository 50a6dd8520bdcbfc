/*
 * Lays a report layout out over the rows of a main data pipeline, page by page and only as far as
 * asked, then paints a page or lists its texts. The constructor compiles the layout once into
 * lookup tables (fonts, data columns, running totals, group headers and footers); the main
 * pipeline is opened on the first layout and closed by the destructor. Each row is a phase that
 * yields its bands as steps: footers of closed groups, headers of new groups, the detail line; one
 * phase past the last row yields the closing footers and the summary. For each page the State at
 * its start is stored, and layoutPage is run without items to find where the next page starts.
 * Painting or reading a page runs layoutPage again from its stored State, this time collecting the
 * items.
 */
#include "platform/report/document.h"

#include "platform/db/decimal.h"
#include "platform/report/format.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Painting works in hundredths of a millimetre, so fonts get whole pixel sizes that are exact to
// 0.01 mm and glyph positions do not drift between measuring and painting.
constexpr double kUnit = 100.0;

// PageVar is text whose value depends on the page number and page total, so it is only worked out
// when the page is painted or read.
enum class ItemKind { Text, PageVar, Line, Rect, Image };

// One thing on a page, in mm relative to its band's top (then to the page's top once placed).
struct Item
{
    ItemKind kind = ItemKind::Text;
    double x = 0, top = 0, width = 0, height = 0;   // box; for Text the line's box
    // For Line and Rect items this field carries the pen width in mm instead, and paintItems reads
    // it from here.
    double baseline = 0;                            // Text: baseline offset from top
    // Index into Impl::fonts; a default Item keeps -1, which labelItems uses to mean "prints
    // nothing".
    int font = -1;
    QString text;
    const Element *element = nullptr;               // PageVar, Image (keepAspect), Line/Rect pen
    QByteArray image;
    bool breakable = false;                         // lines and boxes may be cut at a page break
};

// One band built for one row: its height in mm, which growing memos and sub-reports can raise
// above the band's own height, and its items relative to the band's top.
struct Box
{
    double height = 0;
    std::vector<Item> items;
};

// A running count or sum.
struct Acc
{
    // Counts every accumulated row; sum adds only values that numberOf accepts.
    qint64 count = 0;
    double sum = 0;
};

struct FontEntry
{
    // The layout's font, compared by fontIndex so that equal fonts share one entry.
    Font spec;
    QFont font;
    // QFontMetricsF has no default constructor, so it starts from a default font; fontIndex
    // replaces it with metrics of the real font, measured in hundredths of a mm.
    QFontMetricsF metrics{QFont()};
};

// One band to place: a band of the main report and the row it prints.
struct Step
{
    const Band *band = nullptr;
    // Footers and the summary print the row before their phase; -1 means no row.
    int row = -1;
    int level = -1;   // group level of a group band
};

// Where a page starts: everything the layout needs to continue from there.
struct State
{
    int phase = 0;        // the row whose bands are being placed (rowCount: the closing bands)
    int step = 0;         // index into the bands of the phase
    double offset = 0;    // mm of the current band already placed on earlier pages
    // Index of the page this state starts, 0 for the first.
    int page = 0;
    // Set once no step and no row is left; layoutMore stops on it.
    bool done = false;
    // One entry per main-report calc variable, holding the totals as they stand before this page's
    // first band.
    std::vector<Acc> acc;
};

// "%1", "%2" … of `pattern` replaced in one pass, so a value holding "%2" stays as it is.
QString fillPattern(const QString &pattern, const QStringList &values)
{
    // Example: pattern "Seite %1 von %2" with values {"3", "7"} gives "Seite 3 von 7". Only one
    // digit is read, so "%10" becomes the first value followed by "0"; "%0" and numbers beyond the
    // values stay as written.
    QString out;
    out.reserve(pattern.size() + 16);
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const int n = pattern[i + 1].digitValue();
            if (n >= 1 && n <= values.size()) {
                out += values[n - 1];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// An item covering an element's box; lines and boxes carry their pen width and may be cut at a
// page break.
Item boxItem(ItemKind kind, const Element &el)
{
    Item it;
    it.kind = kind;
    it.x = el.x;
    it.top = el.y;
    it.width = el.width;
    it.height = el.height;
    it.element = &el;
    // The element's line width travels in baseline, where paintItems takes it as pen width.
    it.baseline = el.lineWidth;
    // A rectangle or line across a page break is cut into the part on each page; pictures set this
    // back to false.
    it.breakable = true;
    return it;
}

// The numeric value of a field for sums: plain numbers, exact decimals of the database, numeric
// text; nothing for anything else.
bool numberOf(const QVariant &v, double &out)
{
    // Null or invalid values never add to a sum; accumulate still counts their row.
    if (!v.isValid() || v.isNull())
        return false;
    if (v.userType() == qMetaTypeId<db::Decimal>()) {
        out = v.value<db::Decimal>().toDouble();
        return true;
    }
    bool ok = false;
    // A text such as "12.5" converts with ok set; a text that is no number leaves ok false and
    // adds nothing.
    out = v.toDouble(&ok);
    return ok;
}

} // namespace

struct Document::Impl
{
    // The hashes below are keyed by addresses of bands and elements inside this copy, so it must
    // stay unchanged after compile().
    Report layout;
    // May be null: hasRow is then always false and every band prints with row -1.
    Pipeline *main = nullptr;
    // Keyed by a sub-report element's pipeline name; a missing or null entry makes the sub-report
    // print nothing.
    std::map<QString, Pipeline *> sub;
    // Supplies the print time and user name for the date and time system variables.
    Environment env;

    // Each distinct font once; indexes into it are kept in fontOf and in Item::font.
    std::vector<FontEntry> fonts;
    // Filled for every element of the main report and of its sub-reports.
    QHash<const Element *, int> fontOf;
    QHash<const Element *, int> columnOf;      // main pipeline column of an element's field
    QHash<const Element *, int> accOf;         // accumulator of a main-report calc variable
    // accElements, accSumColumn and accReset run parallel: the index stored in accOf selects an
    // entry in each of them and in State::acc.
    std::vector<const Element *> accElements;
    // -1 for counts or without a pipeline: accumulate then only counts.
    std::vector<int> accSumColumn;
    std::vector<QString> accReset;             // break field that resets it, empty: never
    // headers, headerColumn and footers are all indexed by group level.
    std::vector<const Band *> headers;         // group headers, outermost first
    std::vector<int> headerColumn;
    std::vector<const Band *> footers;         // footer of each level, nullptr when none
    // False when a band holds an auto-growing memo or a sub-report, so measure must build it to
    // know its height.
    QHash<const Band *, bool> fixedHeight;
    QHash<const Element *, Item> labelItems;   // a label's item, made once (font -1: prints nothing)
    const Band *title = nullptr, *pageHeader = nullptr, *pageFooter = nullptr, *detail = nullptr, *summary = nullptr;

    // Running layoutPage from pages[i] reproduces page i.
    std::vector<State> pages;    // the state at the start of each laid out page
    State next;                  // the state after the last laid out page
    // hasRow answers rows up to this index without fetching again.
    int knownRows = -1;          // rows known to exist (fetch succeeded)
    bool opened = false;

    // Phase cache
    int cachedPhase = -1;
    // steps() returns a reference into this cache, which changes whenever another phase is asked
    // for.
    std::vector<Step> phaseSteps;

    void compile();
    void compileBands(const std::vector<Band> &bands, Pipeline *pipe, bool mainReport);
    int fontIndex(const Font &f);
    bool hasRow(int row);
    QVariant value(int row, const Element &el) const;
    const std::vector<Step> &steps(int phase);
    bool groupChanged(int row, int level);

    Box build(const Band &band, int row, Pipeline *pipe, const std::vector<Acc> &acc, bool items, bool subAcc = false,
              const std::vector<Acc> *localAcc = nullptr, const QHash<const Element *, int> *localIndex = nullptr);
    double measure(const Band &band, int row, const std::vector<Acc> &acc);
    void shiftBelowGrowth(const Band &band, Box &box, const std::vector<size_t> &firstItem, const std::vector<double> &growth);
    void addText(Box &box, const Element &el, const QString &text);
    double addMemo(Box &box, const Element &el, const QString &text);
    void addFrame(Box &box, const Element &el, double height);
    double subReport(Box &box, const Element &el, int row, bool items);
    void accumulate(std::vector<Acc> &acc, int row);
    void resetGroup(std::vector<Acc> &acc, const QString &breakField);
    double groupHeight(const State &s, double limit);
    std::vector<Step> openGroupHeaders(State &s);

    State layoutPage(const State &start, std::vector<Item> *out);
    void ensureOpen();
    void paintItems(QPainter &p, const std::vector<Item> &items, int pageIndex);
    QString pageVarText(const Element &el, int page, int total) const;
};

int Document::Impl::fontIndex(const Font &f)
{
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].spec == f)
            return int(i);
    FontEntry e;
    e.spec = f;
    e.font = QFont(f.family);
    // The pixel size counts hundredths of a mm: 10 pt is 10 × 25.4 / 72 = 3.528 mm, so 352.8,
    // rounded to 353; at least 1.
    e.font.setPixelSize(std::max(1, int(std::lround(f.pointSize * 25.4 / 72.0 * kUnit))));
    e.font.setBold(f.bold);
    e.font.setItalic(f.italic);
    e.font.setUnderline(f.underline);
    // No hinting and no kerning, so the advance measured here is the one painted at any scale.
    e.font.setHintingPreference(QFont::PreferNoHinting);
    e.font.setKerning(false);
    e.metrics = QFontMetricsF(e.font);
    fonts.push_back(std::move(e));
    return int(fonts.size() - 1);
}

void Document::Impl::compileBands(const std::vector<Band> &bands, Pipeline *pipe, bool mainReport)
{
    // Walks main and sub-report bands alike; for sub-report bands mainReport is false, so their
    // calc variables get no main accumulator and subReport keeps its own totals.
    for (const Band &b : bands) {
        bool fixed = true;
        for (const Element &el : b.elements) {
            fontOf.insert(&el, fontIndex(el.font));
            // A sub-report reads its parameter field, every other element its data field.
            const QString &name = el.kind == ElementKind::SubReport ? el.parameterField : el.field;
            // The column is looked up in the band's own pipeline; without one the element has no
            // column and reads an empty value.
            if (pipe && !name.isEmpty())
                columnOf.insert(&el, pipe->column(name));
            if ((el.kind == ElementKind::Memo && el.autoGrow) || el.kind == ElementKind::SubReport)
                fixed = false;
            // Each main-report calc variable gets the next slot of the parallel vectors.
            if (el.kind == ElementKind::CalcVariable && mainReport) {
                accOf.insert(&el, int(accElements.size()));
                accElements.push_back(&el);
                accSumColumn.push_back(el.calculation == Calculation::Sum && pipe ? pipe->column(el.field) : -1);
                QString reset;
                if (el.scope == CalcScope::Group)
                    reset = !el.group.isEmpty() ? el.group : b.breakField;
                accReset.push_back(reset);
            }
            if (el.kind == ElementKind::SubReport) {
                auto it = sub.find(el.pipeline);
                // Sub-report bands get the sub pipeline's columns, or none when the pipeline is
                // missing.
                compileBands(el.bands, it == sub.end() ? nullptr : it->second, false);
            }
        }
        fixedHeight.insert(&b, fixed);
    }
}

void Document::Impl::compile()
{
    // Single bands by kind; any of them may be null and is then skipped.
    title = layout.band(BandKind::Title);
    pageHeader = layout.band(BandKind::PageHeader);
    pageFooter = layout.band(BandKind::PageFooter);
    detail = layout.band(BandKind::Detail);
    summary = layout.band(BandKind::Summary);
    for (const Band *h : layout.groupHeaders()) {
        headers.push_back(h);
        // Without a main pipeline the column is -1, and groupChanged then never breaks that level.
        headerColumn.push_back(main ? main->column(h->breakField) : -1);
        // nullptr when the group has no footer; steps() skips it.
        footers.push_back(layout.groupFooter(h->breakField));
    }
    compileBands(layout.bands, main, true);
    // The first page starts with zeroed totals, one per calc variable.
    next.acc.assign(accElements.size(), Acc{});
}

void Document::Impl::ensureOpen()
{
    if (opened)
        return;
    // Set before opening, so the pipeline is opened at most once; the destructor closes it only
    // when this was set.
    opened = true;
    if (main)
        main->open();
}

bool Document::Impl::hasRow(int row)
{
    // Rows are fetched on demand: with knownRows 4, hasRow(3) answers true at once, hasRow(5)
    // fetches row 5 and remembers it.
    if (row < 0 || !main)
        return false;
    if (row <= knownRows)
        return true;
    // A failed fetch means the row does not exist; knownRows stays unchanged.
    if (!main->fetch(row))
        return false;
    knownRows = row;
    return true;
}

QVariant Document::Impl::value(int row, const Element &el) const
{
    const int c = columnOf.value(&el, -1);
    // An element without a data column, or a band printed without a row, reads an empty QVariant.
    return c < 0 || row < 0 ? QVariant() : main->value(row, c);
}

bool Document::Impl::groupChanged(int row, int level)
{
    // Compares this row's break value with the previous row's; steps() only calls it for rows from
    // 1 on.
    const int c = headerColumn[size_t(level)];
    if (c < 0)
        return false;
    return main->value(row, c) != main->value(row - 1, c);
}

const std::vector<Step> &Document::Impl::steps(int phase)
{
    // layoutPage and groupHeight ask for the same phase many times in a row, so only a change of
    // phase rebuilds the list.
    if (phase == cachedPhase)
        return phaseSteps;
    cachedPhase = phase;
    phaseSteps.clear();
    const int levels = int(headers.size());
    // Example with the levels Kunde (0) and Auftrag (1): at row 5, when only Auftrag changes, from
    // is 1 and the steps are the Auftrag footer with row 4, the Auftrag header with row 5 and the
    // detail with row 5.
    if (hasRow(phase)) {
        int from = levels;
        if (phase == 0) {
            from = 0;
        } else {
            for (int l = 0; l < levels; ++l)
                if (groupChanged(phase, l)) {
                    from = l;
                    break;
                }
            // Footers close from the innermost level outwards and show the last row of their
            // group.
            for (int l = levels - 1; l >= from; --l)
                if (footers[size_t(l)])
                    phaseSteps.push_back({footers[size_t(l)], phase - 1, l});
        }
        for (int l = from; l < levels; ++l)
            phaseSteps.push_back({headers[size_t(l)], phase, l});
        if (detail)
            phaseSteps.push_back({detail, phase, -1});
    } else {
        // One phase past the last row closes every open group and prints the summary with the last
        // row; with no rows at all phase 0 lands here and only the summary prints, with row -1.
        if (phase > 0)
            for (int l = levels - 1; l >= 0; --l)
                if (footers[size_t(l)])
                    phaseSteps.push_back({footers[size_t(l)], phase - 1, l});
        if (summary)
            phaseSteps.push_back({summary, phase - 1, -1});
    }
    return phaseSteps;
}

void Document::Impl::addText(Box &box, const Element &el, const QString &raw)
{
    const int f = fontOf.value(&el);
    const FontEntry &fe = fonts[size_t(f)];
    QString text = raw;
    // A data field prints as one line: line breaks become spaces.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    // Nothing is placed for empty text, so a label without text is cached with font -1.
    if (text.isEmpty())
        return;
    const double widthU = el.width * kUnit;
    double adv = fe.metrics.horizontalAdvance(text);
    // Text wider than the element is cut with an ellipsis at the right; e.g. a 30 mm wide field
    // allows 3000 units of advance.
    if (adv > widthU) {
        text = fe.metrics.elidedText(text, Qt::ElideRight, widthU);
        adv = fe.metrics.horizontalAdvance(text);
    }
    Item it;
    it.kind = ItemKind::Text;
    it.font = f;
    it.top = el.y;
    it.height = std::max(el.height, fe.metrics.height() / kUnit);
    it.baseline = fe.metrics.ascent() / kUnit;
    // The width is the actual advance, so centred and right alignment are computed from the text
    // printed.
    it.width = adv / kUnit;
    switch (el.alignment) {
    case Alignment::Left: it.x = el.x; break;
    case Alignment::Center: it.x = el.x + (el.width - it.width) / 2; break;
    case Alignment::Right: it.x = el.x + el.width - it.width; break;
    }
    it.height = fe.metrics.height() / kUnit;
    it.text = std::move(text);
    box.items.push_back(std::move(it));
}

double Document::Impl::addMemo(Box &box, const Element &el, const QString &text)
{
    const int f = fontOf.value(&el);
    const FontEntry &fe = fonts[size_t(f)];
    const double lineH = fe.metrics.lineSpacing() / kUnit;
    // A fixed memo stops before a line that would pass its box, e.g. 10 mm high with 4.2 mm lines
    // takes two lines (8.4 mm) since a third would end at 12.6 mm; an auto-growing memo is
    // practically unlimited.
    const double limit = el.autoGrow ? 1e9 : el.height + 1e-6;
    double y = 0;
    // Paragraph by paragraph, so the layout never sees a line separator it would draw as a glyph.
    QString norm = text;
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    norm.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = norm.split(QLatin1Char('\n'));
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &para : paragraphs) {
        if (y + lineH > limit)
            break;
        // An empty paragraph still takes one line height, with no item.
        if (para.trimmed().isEmpty()) {
            y += lineH;
            continue;
        }
        QTextLayout tl(para, fe.font);
        tl.setTextOption(opt);
        tl.beginLayout();
        bool stop = false;
        for (;;) {
            QTextLine line = tl.createLine();
            if (!line.isValid())
                break;
            // Wrapped at the element's width in font units.
            line.setLineWidth(el.width * kUnit);
            if (y + lineH > limit) {
                stop = true;
                break;
            }
            QString part = para.mid(line.textStart(), line.textLength());
            // Trailing spaces are dropped so that centred and right-aligned lines are placed by
            // their visible width.
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            if (!part.isEmpty()) {
                Item it;
                it.kind = ItemKind::Text;
                it.font = f;
                it.top = el.y + y;
                it.height = lineH;
                it.baseline = fe.metrics.ascent() / kUnit;
                it.width = fe.metrics.horizontalAdvance(part) / kUnit;
                it.x = el.alignment == Alignment::Right    ? el.x + el.width - it.width
                       : el.alignment == Alignment::Center ? el.x + (el.width - it.width) / 2
                                                           : el.x;
                it.text = std::move(part);
                box.items.push_back(std::move(it));
            }
            y += lineH;
        }
        tl.endLayout();
        if (stop)
            break;
    }
    // An auto-growing memo is at least its box: five 4.2 mm lines in a 10 mm memo give 21 mm; the
    // frame follows that height.
    const double h = el.autoGrow ? std::max(el.height, y) : el.height;
    addFrame(box, el, h);
    return h;
}

void Document::Impl::addFrame(Box &box, const Element &el, double height)
{
    // Each set side becomes its own breakable line item, so a frame around a memo split over pages
    // is cut with it.
    if (!el.frame.any())
        return;
    auto line = [&](double x1, double y1, double x2, double y2) {
        Item it;
        it.kind = ItemKind::Line;
        it.x = x1;
        it.top = y1;
        it.width = x2 - x1;
        it.height = y2 - y1;
        it.element = &el;
        it.breakable = true;
        it.baseline = el.frame.width;   // the pen width travels in baseline for frame lines
        box.items.push_back(std::move(it));
    };
    if (el.frame.top)
        line(el.x, el.y, el.x + el.width, el.y);
    if (el.frame.bottom)
        line(el.x, el.y + height, el.x + el.width, el.y + height);
    if (el.frame.left)
        line(el.x, el.y, el.x, el.y + height);
    if (el.frame.right)
        line(el.x + el.width, el.y, el.x + el.width, el.y + height);
}

// Runs the whole sub pipeline on each call, when measuring as well as when placing, and returns
// the height used below the element's top.
double Document::Impl::subReport(Box &box, const Element &el, int row, bool items)
{
    auto it = sub.find(el.pipeline);
    if (it == sub.end() || !it->second)
        return 0;
    Pipeline *pipe = it->second;
    // The parameter takes the main row's value of the element's parameter field, set before open
    // so it is in place when the pipeline opens.
    if (!el.parameter.isEmpty())
        pipe->setParameter(el.parameter, value(row, el));
    pipe->open();
    // The sub-report's own totals.
    QHash<const Element *, int> index;
    std::vector<const Element *> calcs;
    for (const Band &b : el.bands)
        for (const Element &e : b.elements)
            if (e.kind == ElementKind::CalcVariable) {
                index.insert(&e, int(calcs.size()));
                calcs.push_back(&e);
            }
    // Fresh totals for each run; group-scoped ones also reset at each new group, the others run
    // over all rows of this run.
    std::vector<Acc> acc(calcs.size());
    auto band = [&](BandKind k) -> const Band * {
        for (const Band &b : el.bands)
            if (b.kind == k)
                return &b;
        return nullptr;
    };
    const Band *sTitle = band(BandKind::Title), *sDetail = band(BandKind::Detail), *sSummary = band(BandKind::Summary);
    const Band *sHeader = band(BandKind::GroupHeader);
    // Only the first group header counts, so a sub-report has one group level, closed by the
    // footer with the same break field.
    const Band *sFooter = sHeader ? [&]() -> const Band * {
        for (const Band &b : el.bands)
            if (b.kind == BandKind::GroupFooter && b.breakField == sHeader->breakField)
                return &b;
        return nullptr;
    }()
                                  : nullptr;
    const int breakCol = sHeader ? pipe->column(sHeader->breakField) : -1;
    double y = el.y;
    // Bands are stacked one below the other from the element's top; build's items are relative to
    // the inner band, so they are moved by the element's position and the height used so far.
    auto place = [&](const Band *b, int r) {
        if (!b)
            return;
        Box inner = build(*b, r, pipe, {}, items, true, &acc, &index);
        for (Item &i : inner.items) {
            i.x += el.x;
            i.top += y;
            box.items.push_back(std::move(i));
        }
        y += inner.height;
    };
    // The title prints without a row.
    place(sTitle, -1);
    int r = 0;
    for (; pipe->fetch(r); ++r) {
        // Row 0 always opens a group; a group header is only placed when the sub-report has one.
        const bool newGroup = sHeader && (r == 0 || pipe->value(r, breakCol) != pipe->value(r - 1, breakCol));
        // The footer of the finished group is placed before the reset, so it shows that group's
        // totals.
        if (newGroup && r > 0)
            place(sFooter, r - 1);
        if (newGroup) {
            for (size_t i = 0; i < calcs.size(); ++i)
                if (calcs[i]->scope == CalcScope::Group)
                    acc[i] = Acc{};
            place(sHeader, r);
        }
        // Counted before the detail is built, so a detail line shows the count including itself.
        for (size_t i = 0; i < calcs.size(); ++i) {
            ++acc[i].count;
            double v = 0;
            if (calcs[i]->calculation == Calculation::Sum && numberOf(pipe->value(r, pipe->column(calcs[i]->field)), v))
                acc[i].sum += v;
        }
        place(sDetail, r);
    }
    if (sHeader && r > 0)
        place(sFooter, r - 1);
    // With no rows the summary prints with row -1, where fields read empty.
    place(sSummary, r > 0 ? r - 1 : -1);
    pipe->close();
    return y - el.y;
}

// With items false only the height is wanted: fixed bands return at once, and otherwise only
// auto-growing memos and sub-reports are laid out.
Box Document::Impl::build(const Band &band, int row, Pipeline *pipe, const std::vector<Acc> &acc, bool items, bool inSub,
                          const std::vector<Acc> *localAcc, const QHash<const Element *, int> *localIndex)
{
    Box box;
    box.height = band.height;
    // A band not in the table counts as fixed.
    if (!items && fixedHeight.value(&band, true))
        return box;
    // Where each element's items start, and how much a growing element (memo, sub-report) outgrew
    // its box: everything placed below a growing element moves down by as much.
    std::vector<size_t> firstItem;
    std::vector<double> growth;
    firstItem.reserve(band.elements.size());
    growth.reserve(band.elements.size());
    for (const Element &el : band.elements) {
        firstItem.push_back(box.items.size());
        growth.push_back(-1.0);   // not a growing element
        auto field = [&]() -> QVariant {
            if (row < 0 || el.field.isEmpty())
                return QVariant();
            // Inside a sub-report the column is looked up by name in its pipeline; in the main
            // report the compiled column is used.
            if (inSub)
                return pipe->value(row, pipe->column(el.field));
            return value(row, el);
        };
        switch (el.kind) {
        case ElementKind::Label:
            if (!items)
                break;
            // A label looks the same on every row: measured once.
            if (const auto it = labelItems.constFind(&el); it != labelItems.constEnd()) {
                if (it->font >= 0)
                    box.items.push_back(*it);
            } else {
                const size_t before = box.items.size();
                addText(box, el, el.text);
                labelItems.insert(&el, box.items.size() > before ? box.items.back() : Item{});
            }
            break;
        case ElementKind::DataField:
            if (items)
                addText(box, el, FormatValue(field(), el.format));
            break;
        case ElementKind::Memo:
            // An auto-growing memo is laid out even while measuring, because its height decides
            // the band's height.
            if (items || el.autoGrow) {
                const double h = addMemo(box, el, FormatValue(field(), el.format));
                if (el.autoGrow)
                    growth.back() = std::max(0.0, h - el.height);
            }
            break;
        case ElementKind::SystemVariable:
            if (!items)
                break;
            if (el.systemVariable == SystemVariable::PrintDate || el.systemVariable == SystemVariable::PrintTime) {
                // An element without its own format gets the date or time default passed to
                // FormatDateTime.
                const QString fmt = !el.format.isEmpty() ? el.format
                                    : el.systemVariable == SystemVariable::PrintDate ? QStringLiteral("dd.mm.yyyy")
                                                                                     : QStringLiteral("hh:nn");
                QString text = FormatDateTime(env.printTime, fmt);
                if (!el.text.isEmpty())
                    text = el.text.contains(QLatin1String("%1")) ? fillPattern(el.text, {text, env.userName}) : text + el.text;
                addText(box, el, text);
            } else {
                // Page number, page count and "page n of m" become a PageVar item, filled in at
                // painting once the page and total are known.
                Item it;
                it.kind = ItemKind::PageVar;
                it.element = &el;
                it.font = fontOf.value(&el);
                it.x = el.x;
                it.top = el.y;
                it.width = el.width;
                it.height = fonts[size_t(it.font)].metrics.height() / kUnit;
                it.baseline = fonts[size_t(it.font)].metrics.ascent() / kUnit;
                box.items.push_back(std::move(it));
            }
            break;
        case ElementKind::CalcVariable: {
            if (!items)
                break;
            Acc a;
            // Inside a sub-report the totals come from its own accumulators; in the main report
            // from acc, which layoutPage passes as the totals after this band.
            if (localAcc && localIndex) {
                const int i = localIndex->value(&el, -1);
                if (i >= 0)
                    a = (*localAcc)[size_t(i)];
            } else {
                const int i = accOf.value(&el, -1);
                if (i >= 0 && size_t(i) < acc.size())
                    a = acc[size_t(i)];
            }
            // A count is a whole number, a sum a double, each formatted by the element's format.
            const QVariant v = el.calculation == Calculation::Count ? QVariant(a.count) : QVariant(a.sum);
            addText(box, el, FormatValue(v, el.format));
            break;
        }
        case ElementKind::Line: {
            if (!items)
                break;
            Item it = boxItem(ItemKind::Line, el);
            // A horizontal or vertical line: the shorter side is drawn as 0.
            if (el.height <= el.lineWidth)
                it.height = 0;
            else if (el.width <= el.lineWidth)
                it.width = 0;
            box.items.push_back(std::move(it));
            break;
        }
        case ElementKind::Rectangle:
            if (items)
                box.items.push_back(boxItem(ItemKind::Rect, el));
            break;
        case ElementKind::Picture: {
            if (!items)
                break;
            Item it = boxItem(ItemKind::Image, el);
            // A picture is never cut; layoutPage moves it whole to the next page.
            it.breakable = false;
            // The picture comes from the row's field bytes when a field is set, else from the
            // element's embedded image; nothing is placed when it is empty.
            it.image = el.field.isEmpty() ? el.image : field().toByteArray();
            if (!it.image.isEmpty())
                box.items.push_back(std::move(it));
            break;
        }
        case ElementKind::SubReport: {
            // Sub-report bands are built with inSub set, so a sub-report inside one prints
            // nothing.
            if (inSub)
                break;   // no nesting beyond one level of data
            const double h = subReport(box, el, row, items);
            // A sub-report that needs less than its box leaves the band at its height; only a
            // surplus counts as growth.
            growth.back() = std::max(0.0, h - el.height);
            break;
        }
        }
        // Memos draw their frame at the grown height themselves; lines and rectangles are drawings
        // of their own and get no frame.
        if (items && el.kind != ElementKind::Memo && el.kind != ElementKind::Rectangle && el.kind != ElementKind::Line)
            addFrame(box, el, el.height);
    }
    shiftBelowGrowth(band, box, firstItem, growth);
    return box;
}

// Example: memo A at y 5, height 10, grows by 8; memo B at y 20, height 5, grows by 4; a label at
// y 30. B ends below A, so it moves 8; the label is below both and moves max(8, 8 + 4) = 12; the
// band grows by 12. Elements beside a growing element, not wholly below its bottom, stay.
void Document::Impl::shiftBelowGrowth(const Band &band, Box &box, const std::vector<size_t> &firstItem,
                                      const std::vector<double> &growth)
{
    const size_t n = band.elements.size();
    // How far each growing element itself moves (growing elements above it), top to bottom.
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
        if (growth[i] > 0)
            order.push_back(i);
    if (order.empty())
        return;
    // Sorted top to bottom so each growing element's own move is known before anything below it
    // looks it up.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return band.elements[a].y < band.elements[b].y; });
    std::vector<double> moved(n, 0.0);
    auto shiftAt = [&](size_t self, double y) {
        double s = 0;
        for (size_t g : order)
            if (g != self && band.elements[g].y + band.elements[g].height <= y + 1e-6)
                s = std::max(s, moved[g] + growth[g]);
        return s;
    };
    double total = 0;
    for (size_t g : order) {
        moved[g] = shiftAt(g, band.elements[g].y);
        total = std::max(total, moved[g] + growth[g]);
    }
    for (size_t i = 0; i < n; ++i) {
        const double s = growth[i] > 0 ? moved[i] : shiftAt(i, band.elements[i].y);
        if (s <= 0)
            continue;
        // An element's items are contiguous and end where the next element's items begin, because
        // build places them element by element.
        const size_t end = i + 1 < n ? firstItem[i + 1] : box.items.size();
        for (size_t k = firstItem[i]; k < end; ++k)
            box.items[k].top += s;
    }
    // The band gains the longest chain of growth; it never shrinks below its own height.
    box.height = std::max(box.height, band.height + total);
}

double Document::Impl::measure(const Band &band, int row, const std::vector<Acc> &acc)
{
    // A fixed band is not built at all while measuring.
    if (fixedHeight.value(&band, true))
        return band.height;
    return build(band, row, main, acc, false).height;
}

void Document::Impl::accumulate(std::vector<Acc> &acc, int row)
{
    // Each detail row raises every counter; sums only where a sum column exists and the value is
    // numeric.
    for (size_t i = 0; i < acc.size(); ++i) {
        ++acc[i].count;
        if (accSumColumn[i] >= 0) {
            double v = 0;
            if (numberOf(main->value(row, accSumColumn[i]), v))
                acc[i].sum += v;
        }
    }
}

void Document::Impl::resetGroup(std::vector<Acc> &acc, const QString &breakField)
{
    for (size_t i = 0; i < acc.size(); ++i)
        if (!accReset[i].isEmpty() && accReset[i].compare(breakField, Qt::CaseInsensitive) == 0)
            acc[i] = Acc{};
}

// The height of the group that starts at `s` (a group header step), up to `limit`.
double Document::Impl::groupHeight(const State &s, double limit)
{
    // Walks the steps forward from s on local copies, measuring each band, without changing s.
    const Step first = steps(s.phase)[size_t(s.step)];
    double h = 0;
    int phase = s.phase, step = s.step;
    const std::vector<Acc> &acc = s.acc;
    // The walk stops once the sum passes limit, which is enough to show that the group does not
    // fit.
    while (h <= limit) {
        const std::vector<Step> &st = steps(phase);
        if (step >= int(st.size())) {
            if (!hasRow(phase))
                break;
            ++phase;
            step = 0;
            continue;
        }
        const Step cur = st[size_t(step)];
        // The group ends with its footer, or where the next group of its level (or an outer one) starts.
        if (!(phase == s.phase && step == s.step) && cur.band->kind == BandKind::GroupHeader && cur.level <= first.level)
            break;
        // The summary follows every group, so the walk stops before it.
        if (cur.band->kind == BandKind::Summary)
            break;
        h += measure(*cur.band, cur.row, acc);
        if (cur.band->kind == BandKind::GroupFooter && cur.level == first.level)
            break;
        ++step;
    }
    // Refills the cache for the caller's phase, so the reference layoutPage holds into phaseSteps
    // shows its own phase again.
    steps(s.phase);   // back to the phase being laid out
    return h;
}

// The headers of the groups that are open where `s` goes on, outermost first, each with the row
// it prints: all groups before a detail line, the outer groups before a header or a footer (a
// footer closes its own group). `s` is moved past phases whose bands are all placed.
std::vector<Step> Document::Impl::openGroupHeaders(State &s)
{
    std::vector<Step> out;
    if (s.done)
        return out;
    // Only without a split band: finished phases are passed so that the step below is the one the
    // page goes on with.
    while (s.offset == 0 && s.step >= int(steps(s.phase).size()) && hasRow(s.phase)) {
        ++s.phase;
        s.step = 0;
    }
    const std::vector<Step> &st = steps(s.phase);
    if (s.step >= int(st.size()))
        return out;
    const Step cur = st[size_t(s.step)];
    int open = 0;
    switch (cur.band->kind) {
    // Example with two levels: a detail line keeps both headers open, a footer of level 1 only the
    // level 0 header, a header of level 0 none.
    case BandKind::Detail: open = int(headers.size()); break;
    case BandKind::GroupHeader:
    case BandKind::GroupFooter: open = cur.level; break;
    default: break;
    }
    for (int l = 0; l < open; ++l)
        out.push_back({headers[size_t(l)], cur.row, l});
    return out;
}

// Lays out one page from start and returns the state the next page starts with; with out null only
// heights are measured and nothing is collected.
State Document::Impl::layoutPage(const State &start, std::vector<Item> *out)
{
    State s = start;
    const double pageH = layout.page.pageHeight();
    const double footerH = pageFooter ? pageFooter->height : 0.0;
    // Room for the page footer is kept at its band height on every page.
    const double bottom = pageH - layout.page.marginBottom - footerH;
    const double left = layout.page.marginLeft;
    double y = layout.page.marginTop;
    const bool items = out != nullptr;

    // Copies the part [from, to] of a box onto the page at height at: unbreakable items only when
    // wholly inside (1e-3 mm slack below), breakable ones cut to the range.
    auto place = [&](Box &box, double from, double to, double at) {
        if (!out)
            return;
        for (Item &it : box.items) {
            const double top = it.top, bot = it.top + it.height;
            if (it.breakable) {
                if (bot < from - 1e-6 || top > to + 1e-6)
                    continue;
            } else if (top < from - 1e-6 || bot > to + 1e-3) {
                continue;
            }
            Item p = it;
            p.x += left;
            p.top = at + (top - from);
            if (it.breakable && (top < from || bot > to)) {
                // A frame or box cut by the page break: keep the part on this page.
                const double t = std::max(top, from), b = std::min(bot, to);
                p.top = at + (t - from);
                p.height = b - t;
            }
            out->push_back(std::move(p));
        }
    };

    // The title prints once, on the first page, with row 0 when there is one.
    if (s.page == 0 && title) {
        Box b = build(*title, hasRow(0) ? 0 : -1, main, s.acc, items);
        place(b, 0, b.height, y);
        y += b.height;
    }
    if (pageHeader) {
        // Once past the last row the page header shows the last row.
        const int row = hasRow(s.phase) ? s.phase : s.phase - 1;
        Box b = build(*pageHeader, row, main, s.acc, items);
        place(b, 0, b.height, y);
        y += b.height;
    }
    // A group that goes on from the last page: the headers that ask for it come again first. They
    // are no body of their own, so what follows is placed as at the top of a fresh page.
    if (s.page > 0) {
        // openGroupHeaders may move s past finished phases, so the body below starts from the
        // moved state.
        for (const Step &h : openGroupHeaders(s)) {
            if (!h.band->reprintOnNewPage)
                continue;
            Box b = build(*h.band, h.row, main, s.acc, items);
            place(b, 0, b.height, y);
            y += b.height;
        }
    }
    // bodyTop marks where a page's body starts, so bottom - bodyTop is the room of a fresh page.
    const double bodyTop = y;
    bool hasBody = false;
    int lastRow = s.phase;

    while (!s.done) {
        const std::vector<Step> &st = steps(s.phase);
        if (s.step >= int(st.size())) {
            if (!hasRow(s.phase)) {
                s.done = true;
                break;
            }
            ++s.phase;
            s.step = 0;
            continue;
        }
        const Step cur = st[size_t(s.step)];
        const Band &band = *cur.band;
        lastRow = cur.row;
        // Only group headers and the summary start a page, and only when the page already has
        // body, so the first band of a page never breaks again.
        if (s.offset == 0 && band.startOnNewPage && hasBody
            && (band.kind == BandKind::GroupHeader || band.kind == BandKind::Summary))
            break;
        // A group kept together moves to the next page when it does not fit the rest of this one;
        // on a page without body it is placed and split anyway.
        if (s.offset == 0 && band.kind == BandKind::GroupHeader && band.keepTogether && hasBody) {
            const double remaining = bottom - y;
            if (groupHeight(s, remaining) > remaining + 1e-6)
                break;
        }
        // The totals as they stand once this band is placed (a footer shows its group's total, a
        // detail line the running count including itself).
        std::vector<Acc> after = s.acc;
        if (s.offset == 0) {
            if (band.kind == BandKind::GroupHeader)
                resetGroup(after, band.breakField);
            if (band.kind == BandKind::Detail)
                accumulate(after, cur.row);
        }
        // Measuring lays out only what can grow (memos, sub-reports); the rest has its band's height.
        Box box = build(band, cur.row, main, after, items);
        const double remaining = bottom - y;
        const double fresh = bottom - bodyTop;
        // The whole band fits, or the rest of a band split on the last page (offset 0 only for
        // bands not split).
        if (s.offset == 0 && box.height <= remaining + 1e-6) {
            s.acc = std::move(after);
            place(box, 0, box.height, y);
            y += box.height;
            hasBody = true;
            ++s.step;
            continue;
        }
        // The band would fit on a fresh page, so this page ends and it goes over whole.
        if (s.offset == 0 && box.height <= fresh + 1e-6 && hasBody)
            break;   // moves to the next page whole
        if (!items)
            box = build(band, cur.row, main, after, true);   // every text line is needed to find the cut
        // Split: the lowest cut within the room that goes through no line of text.
        double cut = s.offset + remaining;
        for (bool moved = true; moved;) {
            moved = false;
            for (const Item &it : box.items)
                if (!it.breakable && it.top < cut - 1e-6 && it.top + it.height > cut + 1e-6) {
                    cut = it.top;
                    moved = true;
                }
        }
        // No progress below the offset: a page with body ends; on an empty page the band is cut at
        // the room, so a line taller than a page cannot produce pages forever.
        if (cut <= s.offset + 1e-6) {
            if (hasBody)
                break;
            cut = std::min(box.height, s.offset + remaining);   // a single line taller than a page
        }
        // The totals change with the first part of a split band only.
        if (s.offset == 0)
            s.acc = std::move(after);
        place(box, s.offset, cut, y);
        y += cut - s.offset;
        hasBody = true;
        // The band is complete on this page; the next step continues here.
        if (cut >= box.height - 1e-6) {
            s.offset = 0;
            ++s.step;
            continue;
        }
        // Remembered so the next page continues the band at this height.
        s.offset = cut;
        break;
    }
    // Look ahead: when nothing but the end is left, the report is finished on this page.
    if (!s.done && s.offset == 0) {
        const std::vector<Step> &st = steps(s.phase);
        if (s.step >= int(st.size()) && !hasRow(s.phase))
            s.done = true;
    }
    if (pageFooter) {
        // The footer shows the last row placed, capped at the last row known to exist: with 10
        // rows and phase 10 it prints row 9.
        Box b = build(*pageFooter, std::max(-1, std::min(lastRow, knownRows)), main, s.acc, items);
        // The footer sits at the page's bottom, wherever the body ended.
        place(b, 0, b.height, pageH - layout.page.marginBottom - footerH);
    }
    s.page = start.page + 1;
    return s;
}

QString Document::Impl::pageVarText(const Element &el, int page, int total) const
{
    // page is 1-based; "page n of m" uses the element's text as pattern, by default "Seite %1 von
    // %2".
    if (el.systemVariable == SystemVariable::PageNOfM)
        return fillPattern(el.text.isEmpty() ? QStringLiteral("Seite %1 von %2") : el.text,
                           {QString::number(page), QString::number(total)});
    switch (el.systemVariable) {
    case SystemVariable::PageNumber:
        return QString::number(page);
    case SystemVariable::PageCount:
        return QString::number(total);
    default:
        return QString();
    }
}

void Document::Impl::paintItems(QPainter &p, const std::vector<Item> &items, int pageIndex)
{
    p.save();
    // Items are in mm and drawn at hundredths, so the painter handed in must have one unit per mm;
    // the scale is undone by restore().
    p.scale(1.0 / kUnit, 1.0 / kUnit);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    int curFont = -1;
    // The total is the number of pages laid out so far.
    const int total = pages.empty() ? 1 : int(pages.size());
    for (const Item &it : items) {
        switch (it.kind) {
        case ItemKind::Text:
        case ItemKind::PageVar: {
            if (it.font != curFont) {
                p.setFont(fonts[size_t(it.font)].font);
                curFont = it.font;
            }
            if (it.kind == ItemKind::Text) {
                p.drawText(QPointF(it.x * kUnit, (it.top + it.baseline) * kUnit), it.text);
            } else {
                const QString t = pageVarText(*it.element, pageIndex + 1, total);
                const QFontMetricsF &fm = fonts[size_t(it.font)].metrics;
                const double w = fm.horizontalAdvance(t) / kUnit;
                double x = it.x;
                if (it.element->alignment == Alignment::Right)
                    x = it.x + it.width - w;
                else if (it.element->alignment == Alignment::Center)
                    x = it.x + (it.width - w) / 2;
                p.drawText(QPointF(x * kUnit, (it.top + it.baseline) * kUnit), t);
            }
            break;
        }
        case ItemKind::Line: {
            QPen pen(Qt::black);
            // A pen thinner than 0.05 mm, including 0, is drawn at 0.05 mm; flat caps end the line
            // at its end points.
            pen.setWidthF(std::max(0.05, it.baseline) * kUnit);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(it.x * kUnit, it.top * kUnit), QPointF((it.x + it.width) * kUnit, (it.top + it.height) * kUnit));
            p.setPen(Qt::black);
            break;
        }
        case ItemKind::Rect: {
            QPen pen(Qt::black);
            pen.setWidthF(std::max(0.05, it.baseline) * kUnit);
            p.setPen(pen);
            p.drawRect(QRectF(it.x * kUnit, it.top * kUnit, it.width * kUnit, it.height * kUnit));
            p.setPen(Qt::black);
            break;
        }
        case ItemKind::Image: {
            QImage img = QImage::fromData(it.image);
            if (img.isNull())
                break;
            QRectF r(it.x * kUnit, it.top * kUnit, it.width * kUnit, it.height * kUnit);
            if (it.element && it.element->keepAspect) {
                // With keepAspect the image is scaled into its box and kept at the box's top left.
                QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                r = QRectF(r.topLeft(), s);
            }
            p.drawImage(r, img);
            break;
        }
        }
    }
    p.restore();
}

// ---------------------------------------------------------------------------------------------

Document::Document(const Report &layout, Pipeline *main, std::map<QString, Pipeline *> sub, Environment env)
    : d(std::make_unique<Impl>())
{
    d->layout = layout;
    d->main = main;
    d->sub = std::move(sub);
    d->env = std::move(env);
    // Compiled at once; the main pipeline is opened only when the first page is laid out.
    d->compile();
}

Document::~Document()
{
    if (d->opened && d->main)
        d->main->close();
}

const Report &Document::layout() const
{
    return d->layout;
}

QSizeF Document::pageSize() const
{
    return QSizeF(d->layout.page.pageWidth(), d->layout.page.pageHeight());
}

void Document::layoutMore(int n)
{
    d->ensureOpen();
    for (int i = 0; i < n; ++i) {
        // At least one page is laid out, even for a report without rows; after that, done stops
        // the loop.
        if (!d->pages.empty() && d->next.done)
            return;
        d->pages.push_back(d->next);
        d->next = d->layoutPage(d->next, nullptr);
    }
}

bool Document::hasPage(int index)
{
    if (index < 0)
        return false;
    // Lays out one page at a time until the asked page exists or the report is finished.
    while (int(d->pages.size()) <= index && !(!d->pages.empty() && d->next.done))
        layoutMore(1);
    return index < int(d->pages.size());
}

int Document::pagesKnown() const
{
    return int(d->pages.size());
}

bool Document::finished() const
{
    return !d->pages.empty() && d->next.done;
}

int Document::pageCount()
{
    // Lays out to the end in batches of 64 pages.
    while (!finished())
        layoutMore(64);
    return int(d->pages.size());
}

void Document::paintPage(int index, QPainter &painter)
{
    if (!hasPage(index))
        return;
    std::vector<Item> items;
    // Each call lays the page out again from its stored state, this time collecting the items.
    d->layoutPage(d->pages[size_t(index)], &items);
    d->paintItems(painter, items, index);
}

QStringList Document::pageTexts(int index)
{
    QStringList out;
    if (!hasPage(index))
        return out;
    std::vector<Item> items;
    d->layoutPage(d->pages[size_t(index)], &items);
    // Reading order: by baseline, lines within 0.01 mm counting as one line and ordered by x; the
    // stable sort keeps equal items in layout order.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.top + a.baseline < b.top + b.baseline - 0.01 || (std::abs(a.top + a.baseline - b.top - b.baseline) <= 0.01 && a.x < b.x);
    });
    // Page variables are filled with the number of pages laid out so far.
    const int total = int(d->pages.size());
    for (const Item &it : items) {
        if (it.kind == ItemKind::Text)
            out << it.text;
        else if (it.kind == ItemKind::PageVar)
            out << d->pageVarText(*it.element, index + 1, total);
    }
    return out;
}

} // namespace report
