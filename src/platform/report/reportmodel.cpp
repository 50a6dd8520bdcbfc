/*
 * Gives a page setup its printed paper size and lets a report find its bands by kind. Sizes are
 * kept in portrait millimetres and swapped for landscape; the band lookups walk the band list in
 * its stored order.
 */
#include "platform/report/reportmodel.h"

#include <utility>

namespace report {

namespace {

// Width and height in mm, portrait. A4 is also the fallback for any value outside the listed
// cases.
std::pair<double, double> paperSize(Paper paper)
{
    switch (paper) {
    case Paper::A5: return {148.0, 210.0};
    case Paper::A3: return {297.0, 420.0};
    case Paper::Letter: return {215.9, 279.4};
    case Paper::Legal: return {215.9, 355.6};
    case Paper::A4: break;
    }
    return {210.0, 297.0};
}

} // namespace

double PageSetup::pageWidth() const
{
    const auto [w, h] = paperSize(paper);
    // Landscape swaps the sides, e.g. A4 landscape is 297 mm wide and 210 mm high.
    return orientation == Orientation::Portrait ? w : h;
}

double PageSetup::pageHeight() const
{
    const auto [w, h] = paperSize(paper);
    return orientation == Orientation::Portrait ? h : w;
}

// Element and Band contain each other, so their comparisons are defaulted here where both are
// complete.
bool Element::operator==(const Element &) const = default;
bool Band::operator==(const Band &) const = default;
bool Report::operator==(const Report &) const = default;

const Band *Report::band(BandKind kind) const
{
    for (const Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

std::vector<const Band *> Report::groupHeaders() const
{
    std::vector<const Band *> out;
    // Keeps the list order, so the nesting order is the order in which the bands are stored.
    for (const Band &b : bands)
        if (b.kind == BandKind::GroupHeader)
            out.push_back(&b);
    return out;
}

const Band *Report::groupFooter(const QString &breakField) const
{
    // The first footer whose break field matches exactly, by case-sensitive string comparison.
    for (const Band &b : bands)
        if (b.kind == BandKind::GroupFooter && b.breakField == breakField)
            return &b;
    return nullptr;
}

} // namespace report
