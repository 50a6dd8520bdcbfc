#include "personlayouts.h"

using namespace report;

namespace personlist {
namespace {

// Body text 10 pt; a text line takes 4.6 mm.
constexpr double kLine = 4.6;
// The printable width of A4 portrait between the margins (20 mm left, 15 mm right).
constexpr double kWidth = 175.0;

Font body(bool bold = false, double size = 10.0)
{
    Font f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

Element label(const QString &text, double x, double y, double w, Font font = body(), Alignment a = Alignment::Left)
{
    Element e;
    e.kind = ElementKind::Label;
    e.text = text;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = kLine;
    e.font = font;
    e.alignment = a;
    return e;
}

Element field(const QString &name, double x, double y, double w, Font font = body(), const QString &format = {})
{
    Element e;
    e.kind = ElementKind::DataField;
    e.name = name;
    e.field = name;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = kLine;
    e.font = font;
    e.format = format;
    return e;
}

// A text that wraps at its width and grows its band (names and remarks of any length).
Element memo(const QString &name, double x, double y, double w, Font font = body())
{
    Element e = field(name, x, y, w, font);
    e.kind = ElementKind::Memo;
    e.autoGrow = true;
    return e;
}

Element rule(double y, double width = 0.25)
{
    Element e;
    e.kind = ElementKind::Line;
    e.x = 0;
    e.y = y;
    e.width = kWidth;
    e.height = 0;
    e.lineWidth = width;
    return e;
}

Band band(BandKind kind, double height)
{
    Band b;
    b.kind = kind;
    b.height = height;
    return b;
}

Report base(const QString &name, const QString &title)
{
    Report r;
    r.name = name;
    r.pipeline = kPipeline;
    r.page.paper = Paper::A4;
    r.page.orientation = Orientation::Portrait;
    r.page.printerName = QStringLiteral("Default");
    r.page.marginLeft = 20;
    r.page.marginRight = 15;
    r.page.marginTop = 15;
    r.page.marginBottom = 12;

    Band t = band(BandKind::Title, 12);
    Element head = label(title, 0, 0, 120, body(true, 14));
    head.height = 7;
    t.elements.push_back(head);
    r.bands.push_back(t);
    return r;
}

// Footer: date, time and user on the left, "Seite n von m" on the right, a rule above.
Band footer()
{
    Band f = band(BandKind::PageFooter, 8);
    f.elements.push_back(rule(1.5, 0.2));
    Element when;
    when.kind = ElementKind::SystemVariable;
    when.name = QStringLiteral("Druckdatum");
    when.systemVariable = SystemVariable::PrintDate;
    when.format = QStringLiteral("dd/mm/yyyy hh:nn");
    // "%1" the print time in the format above, "%2" the user's name.
    when.text = QStringLiteral("%1 %2");
    when.x = 0;
    when.y = 2.5;
    when.width = 110;
    when.height = kLine;
    when.font = body(false, 8);
    f.elements.push_back(when);
    Element page;
    page.kind = ElementKind::SystemVariable;
    page.name = QStringLiteral("Seite");
    page.systemVariable = SystemVariable::PageNOfM;
    page.text = QStringLiteral("Seite %1 von %2");
    page.x = kWidth - 50;
    page.y = 2.5;
    page.width = 50;
    page.height = kLine;
    page.font = body(false, 8);
    page.alignment = Alignment::Right;
    f.elements.push_back(page);
    return f;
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

    Band head = band(BandKind::PageHeader, 7);
    head.elements.push_back(label(QStringLiteral("Name"), xName, 0, wName, body(true)));
    head.elements.push_back(label(QStringLiteral("Ort / Straße"), xAddr, 0, wAddr, body(true)));
    head.elements.push_back(label(QStringLiteral("IdentNr"), xIdent, 0, wIdent, body(true)));
    head.elements.push_back(label(QStringLiteral("Telefon"), xTel, 0, wTel, body(true)));
    head.elements.push_back(label(QStringLiteral("Mobil"), xMobil, 0, wMobil, body(true)));
    head.elements.push_back(rule(kLine + 0.8, 0.3));
    r.bands.push_back(head);

    Band group = band(BandKind::GroupHeader, 9);
    group.breakField = QStringLiteral("TYP");
    group.keepTogether = true;
    Element type = field(QStringLiteral("TYPNAME"), 0, 2.5, 120, body(true, 11));
    type.height = 5.5;
    group.elements.push_back(type);
    r.bands.push_back(group);

    Band detail = band(BandKind::Detail, 2 * kLine + 1.4);
    // The name in bold, wrapped when it is longer than its column.
    detail.elements.push_back(memo(QStringLiteral("NAME"), xName, 0, wName, body(true)));
    detail.elements.push_back(field(QStringLiteral("STADT_DRUCK"), xAddr, 0, wAddr));
    detail.elements.push_back(field(QStringLiteral("STRASSE_DRUCK"), xAddr, kLine, wAddr));
    detail.elements.push_back(field(QStringLiteral("IDENTNR"), xIdent, 0, wIdent));
    detail.elements.push_back(field(QStringLiteral("TELEFON1_DRUCK"), xTel, 0, wTel));
    detail.elements.push_back(field(QStringLiteral("TELEFON2_DRUCK"), xTel, kLine, wTel));
    detail.elements.push_back(field(QStringLiteral("MOBIL"), xMobil, 0, wMobil));
    r.bands.push_back(detail);

    Band groupEnd = band(BandKind::GroupFooter, 3);
    groupEnd.breakField = QStringLiteral("TYP");
    r.bands.push_back(groupEnd);

    r.bands.push_back(footer());
    return r;
}

Report LongList()
{
    Report r = base(QStringLiteral("Personenliste lang"), QStringLiteral("Personenliste"));

    Band group = band(BandKind::GroupHeader, 9);
    group.breakField = QStringLiteral("TYP");
    group.startOnNewPage = true;
    Element type = field(QStringLiteral("TYPNAME"), 0, 1, 120, body(true, 12));
    type.height = 6;
    group.elements.push_back(type);
    r.bands.push_back(group);

    // A block per person: name, birth, address and company on the left, ident, title and the
    // numbers on the right, the remarks over the whole width below.
    const double capL = 0, valL = 26, wL = 72;      // left column
    const double capR = 104, valR = 120, wR = 55;   // right column
    const double top = 2.0;                         // below the separating rule
    auto y = [top](int line) { return top + line * kLine; };

    Band detail = band(BandKind::Detail, y(6) + 1.5);
    detail.elements.push_back(rule(0.6, 0.15));
    detail.elements.push_back(field(QStringLiteral("NAME"), capL, y(0), valL + wL, body(true)));
    detail.elements.push_back(label(QStringLiteral("geboren am:"), capL, y(1), 24));
    detail.elements.push_back(field(QStringLiteral("GEBOREN_AM"), valL, y(1), 21, body(), QStringLiteral("dd.mm.yyyy")));
    detail.elements.push_back(label(QStringLiteral("in"), valL + 22, y(1), 5));
    detail.elements.push_back(field(QStringLiteral("GEBOREN_IN"), valL + 27, y(1), wL - 27));
    detail.elements.push_back(field(QStringLiteral("STADT_DRUCK"), valL, y(2), wL));
    detail.elements.push_back(field(QStringLiteral("STRASSE_DRUCK"), valL, y(3), wL));
    detail.elements.push_back(label(QStringLiteral("Anschrift"), capL, y(2), 24));
    detail.elements.push_back(label(QStringLiteral("Firma/Filiale"), capL, y(4), 24));
    detail.elements.push_back(field(QStringLiteral("KURZBEZEICHNUNG"), valL, y(4), wL));

    detail.elements.push_back(label(QStringLiteral("Titel"), capR, y(0), 15));
    detail.elements.push_back(field(QStringLiteral("TITEL"), valR, y(0), wR));
    detail.elements.push_back(label(QStringLiteral("Ident"), capR, y(1), 15));
    detail.elements.push_back(field(QStringLiteral("IDENTNR"), valR, y(1), wR));
    detail.elements.push_back(label(QStringLiteral("Tel1"), capR, y(2), 15));
    detail.elements.push_back(field(QStringLiteral("TELEFON1_DRUCK"), valR, y(2), wR));
    detail.elements.push_back(label(QStringLiteral("Tel2"), capR, y(3), 15));
    detail.elements.push_back(field(QStringLiteral("TELEFON2_DRUCK"), valR, y(3), wR));
    detail.elements.push_back(label(QStringLiteral("Mobil"), capR, y(4), 15));
    detail.elements.push_back(field(QStringLiteral("MOBIL"), valR, y(4), wR));
    detail.elements.push_back(label(QStringLiteral("Fax"), capR, y(5), 15));
    detail.elements.push_back(field(QStringLiteral("TELEFAX"), valR, y(5), wR));

    detail.elements.push_back(label(QStringLiteral("Bemerkungen"), capL, y(5), 24));
    detail.elements.push_back(memo(QStringLiteral("BEMERKUNGEN"), valL, y(5), wL));
    r.bands.push_back(detail);

    r.bands.push_back(footer());
    return r;
}

} // namespace personlist
