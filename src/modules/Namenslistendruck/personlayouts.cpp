#include "personlayouts.h"

#include "platform/report/layoutbuilder.h"

#include <iterator>

using namespace report;

namespace personlist {
namespace {

// Body text 10 pt; a text line takes 4.6 mm.
const LayoutBuilder lb(4.6);
const Font kBold = lb.font(10, true);

Report base(const QString &name, const QString &title)
{
    Report r = LayoutBuilder::a4Report(name, kPipeline);
    r.bands.push_back(lb.titleBand(title, 120));
    return r;
}

// Footer: date, time and user on the left, "Seite n von m" on the right, a rule above.
// "%1" the print time, "%2" the user's name.
Band footer()
{
    return lb.pageFooter(QStringLiteral("%1 %2"), QStringLiteral("dd/mm/yyyy hh:nn"), 110);
}

// The group header of a person type: its name in bold, `size` points, `height` high at `y`;
// repeated at the top of a page the type goes on to.
Band typeHeader(double y, double size, double height)
{
    Band group = lb.band(BandKind::GroupHeader, 9, QStringLiteral("TYP"));
    group.reprintOnNewPage = true;
    Element type = lb.field(QStringLiteral("TYPNAME"), 0, y, 120, lb.font(size, true));
    type.height = height;
    group.elements.push_back(type);
    return group;
}

} // namespace

Report ShortList()
{
    Report r = base(QStringLiteral("Personenliste kurz"), QStringLiteral("Personenliste"));

    // Columns: name | city over street | ident no. | both telephones | mobile.
    const double xName = 0, wName = 50;
    const double xAddr = 52, wAddr = 47;
    const double xIdent = 101, wIdent = 18;
    const double xTel = 120, wTel = 27;
    const double xMobil = 148, wMobil = 27;

    Band head = lb.band(BandKind::PageHeader, 7);
    lb.captions(head, 0, kBold,
                {{QStringLiteral("Name"), xName, wName},
                 {QStringLiteral("Ort / Straße"), xAddr, wAddr},
                 {QStringLiteral("IdentNr"), xIdent, wIdent},
                 {QStringLiteral("Telefon"), xTel, wTel},
                 {QStringLiteral("Mobil"), xMobil, wMobil}});
    head.elements.push_back(lb.rule(lb.line() + 0.8, 0.3));
    r.bands.push_back(head);

    Band group = typeHeader(2.5, 11, 5.5);
    group.keepTogether = true;
    r.bands.push_back(group);

    Band detail = lb.band(BandKind::Detail, 2 * lb.line() + 1.4);
    // The name in bold, wrapped when it is longer than its column.
    detail.elements.push_back(lb.memo(QStringLiteral("NAME"), xName, 0, wName, kBold));
    detail.elements.push_back(lb.field(QStringLiteral("STADT_DRUCK"), xAddr, 0, wAddr));
    detail.elements.push_back(lb.field(QStringLiteral("STRASSE_DRUCK"), xAddr, lb.line(), wAddr));
    detail.elements.push_back(lb.field(QStringLiteral("IDENTNR"), xIdent, 0, wIdent));
    detail.elements.push_back(lb.field(QStringLiteral("TELEFON1_DRUCK"), xTel, 0, wTel));
    detail.elements.push_back(lb.field(QStringLiteral("TELEFON2_DRUCK"), xTel, lb.line(), wTel));
    detail.elements.push_back(lb.field(QStringLiteral("MOBIL"), xMobil, 0, wMobil));
    r.bands.push_back(detail);

    Band groupEnd = lb.band(BandKind::GroupFooter, 3, QStringLiteral("TYP"));
    r.bands.push_back(groupEnd);

    r.bands.push_back(footer());
    return r;
}

Report LongList()
{
    Report r = base(QStringLiteral("Personenliste lang"), QStringLiteral("Personenliste"));

    Band group = typeHeader(1, 12, 6);
    group.startOnNewPage = true;
    r.bands.push_back(group);

    // A block per person: name, birth, address and company on the left, ident, title and the
    // numbers on the right, the remarks over the whole width below.
    const double capL = 0, valL = 26, wL = 72;      // left column
    const double capR = 104, valR = 120, wR = 55;   // right column
    const double top = 2.0;                         // below the separating rule
    auto y = [top](int line) { return top + line * lb.line(); };

    Band detail = lb.band(BandKind::Detail, y(6) + 1.5);
    detail.elements.push_back(lb.rule(0.6, 0.15));
    detail.elements.push_back(lb.field(QStringLiteral("NAME"), capL, y(0), valL + wL, kBold));
    detail.elements.push_back(lb.label(QStringLiteral("geboren am:"), capL, y(1), 24));
    detail.elements.push_back(lb.field(QStringLiteral("GEBOREN_AM"), valL, y(1), 21, Font(), QStringLiteral("dd.mm.yyyy")));
    detail.elements.push_back(lb.label(QStringLiteral("in"), valL + 22, y(1), 5));
    detail.elements.push_back(lb.field(QStringLiteral("GEBOREN_IN"), valL + 27, y(1), wL - 27));
    detail.elements.push_back(lb.field(QStringLiteral("STADT_DRUCK"), valL, y(2), wL));
    detail.elements.push_back(lb.field(QStringLiteral("STRASSE_DRUCK"), valL, y(3), wL));
    detail.elements.push_back(lb.label(QStringLiteral("Anschrift"), capL, y(2), 24));
    detail.elements.push_back(lb.label(QStringLiteral("Firma/Filiale"), capL, y(4), 24));
    detail.elements.push_back(lb.field(QStringLiteral("KURZBEZEICHNUNG"), valL, y(4), wL));

    // The right column: a caption and its field per line.
    const char *const right[][2] = {{"Titel", "TITEL"},           {"Ident", "IDENTNR"}, {"Tel1", "TELEFON1_DRUCK"},
                                    {"Tel2", "TELEFON2_DRUCK"}, {"Mobil", "MOBIL"},    {"Fax", "TELEFAX"}};
    for (int line = 0; line < int(std::size(right)); ++line) {
        detail.elements.push_back(lb.label(QString::fromLatin1(right[line][0]), capR, y(line), 15));
        detail.elements.push_back(lb.field(QString::fromLatin1(right[line][1]), valR, y(line), wR));
    }

    detail.elements.push_back(lb.label(QStringLiteral("Bemerkungen"), capL, y(5), 24));
    detail.elements.push_back(lb.memo(QStringLiteral("BEMERKUNGEN"), valL, y(5), wL));
    r.bands.push_back(detail);

    r.bands.push_back(footer());
    return r;
}

} // namespace personlist
