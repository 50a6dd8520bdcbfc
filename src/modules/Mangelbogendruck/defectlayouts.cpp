#include "defectlayouts.h"

using namespace report;

namespace defectform {
namespace {

// The printable width of A4 portrait between the margins (20 mm left, 15 mm right).
constexpr double kWidth = 175.0;
// A line of 10 pt text.
constexpr double kLine = 5.2;
// Amounts as the cost table prints them.
const QString kMoney = QStringLiteral("#,##0.00 €");

// The grid of the defect's data: captions and values on the left, a narrow pair on the right.
constexpr double kCapL = 0, kCapLW = 38;
constexpr double kValL = 39, kValLW = 82;
constexpr double kCapR = 124, kCapRW = 22;
constexpr double kValR = 147, kValRW = kWidth - kValR;
// A value that takes the whole right pair (the article's and the material's numbers).
constexpr double kWideR = kCapR, kWideRW = kWidth - kCapR;

// The columns of the note lines.
constexpr double kNoteDc = 0, kNoteDcW = 29;
constexpr double kNoteOpt = 30, kNoteOptW = 58;
constexpr double kNoteVon = 90, kNoteVonW = 29;
constexpr double kNoteFuer = 120, kNoteFuerW = 32;
constexpr double kNoteTermin = 153, kNoteTerminW = kWidth - kNoteTermin;

// The columns of the cost table; amounts right-aligned.
constexpr double kCostName = 0, kCostNameW = 62;
constexpr double kCostCount = 63, kCostCountW = 18;
constexpr double kCostType = 86, kCostTypeW = 40;
constexpr double kCostPrice = 127, kCostPriceW = 23;
constexpr double kCostSum = 151, kCostSumW = kWidth - kCostSum;
// The totals below the table: caption under "Typ", amount under "Summe".
constexpr double kTotalCap = kCostType, kTotalCapW = 50;
constexpr double kTotal = 140, kTotalW = kWidth - kTotal;

Font font(double size = 10.0, bool bold = false, bool italic = false)
{
    Font f;
    f.pointSize = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}
const Font kCaption = font(9);
const Font kValue = font(10);
const Font kColumn = font(9, true);
const Font kSection = font(11, true);

// Captions in 9 pt beside values in 10 pt sit this much lower, so both share a baseline.
constexpr double kCaptionDrop = 0.35;

Element label(const QString &text, double x, double y, double w, Font f = kCaption, Alignment a = Alignment::Left)
{
    Element e;
    e.kind = ElementKind::Label;
    e.text = text;
    e.name = text;
    e.x = x;
    e.y = f == kCaption ? y + kCaptionDrop : y;
    e.width = w;
    e.height = kLine;
    e.font = f;
    e.alignment = a;
    return e;
}

Element field(const QString &name, double x, double y, double w, Font f = kValue, const QString &format = {},
              Alignment a = Alignment::Left)
{
    Element e;
    e.kind = ElementKind::DataField;
    e.name = name;
    e.field = name;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = kLine;
    e.font = f;
    e.format = format;
    e.alignment = a;
    return e;
}

// A text that wraps at its width and grows its band; always the lowest element of its band.
Element memo(const QString &name, double x, double y, double w, Font f = kValue)
{
    Element e = field(name, x, y, w, f);
    e.kind = ElementKind::Memo;
    e.autoGrow = true;
    return e;
}

Element rule(double y, double x = 0, double w = kWidth, double width = 0.2)
{
    Element e;
    e.kind = ElementKind::Line;
    e.name = QStringLiteral("Linie");
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = 0;
    e.lineWidth = width;
    return e;
}

Band band(BandKind kind, double height, const QString &breakField = {})
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.breakField = breakField;
    return b;
}

QString title(Kind kind)
{
    switch (kind) {
    case Kind::RawMaterial: return QStringLiteral("Fehler - Rohwarenwareneingang");
    case Kind::FinishedGoods: return QStringLiteral("Fehler - Fertigwarenwareneingang");
    case Kind::Complaint: break;
    }
    return QStringLiteral("Fehler - Kundenreklamation");
}

QString reportName(Kind kind)
{
    switch (kind) {
    case Kind::RawMaterial: return QStringLiteral("Fehlerformular Rohwaren");
    case Kind::FinishedGoods: return QStringLiteral("Fehlerformular Fertigwaren");
    case Kind::Complaint: break;
    }
    return QStringLiteral("Fehlerformular Kundenreklamation");
}

// The defect: the title with its number, then the data in two columns, the description last.
Band defectHeader(Kind kind)
{
    Band b = band(BandKind::GroupHeader, 0, QStringLiteral("ID"));
    b.startOnNewPage = true;

    Element head = label(title(kind), 0, 0, 122, font(16, true));
    head.height = 8;
    b.elements.push_back(head);
    // "Nr." and the number read as one: the number starts right after the label.
    Element nr = label(QStringLiteral("Nr."), 124, 0, 20, font(16, true), Alignment::Right);
    nr.height = 8;
    b.elements.push_back(nr);
    Element id = field(QStringLiteral("ID"), 146, 0, kWidth - 146, font(16, true));
    id.height = 8;
    b.elements.push_back(id);
    b.elements.push_back(rule(10, 0, kWidth, 0.5));

    double y = 13;
    auto next = [&y] { y += kLine; };

    b.elements.push_back(label(QStringLiteral("Fehler entdeckt von:"), kCapL, y, kCapLW));
    b.elements.push_back(field(QStringLiteral("MITARBEITER"), kValL, y, kValLW));
    b.elements.push_back(label(QStringLiteral("am:"), kCapR, y, kCapRW));
    b.elements.push_back(field(QStringLiteral("DATUM"), kValR, y, kValRW, kValue, QStringLiteral("dd.mm.yyyy")));
    next();
    y += 1.5;

    b.elements.push_back(label(QStringLiteral("Lieferant:"), kCapL, y, kCapLW));
    b.elements.push_back(field(QStringLiteral("FIRMENNAME"), kValL, y, kValLW, font(10, true)));
    b.elements.push_back(label(QStringLiteral("PA-Nummer:"), kCapR, y, kCapRW));
    b.elements.push_back(field(QStringLiteral("PANUMMER"), kValR, y, kValRW));
    next();
    b.elements.push_back(field(QStringLiteral("FIRMENADRESSE"), kValL, y, kValLW));
    next();
    y += 1.5;

    if (kind != Kind::RawMaterial) {
        b.elements.push_back(label(QStringLiteral("Artikel:"), kCapL, y, kCapLW));
        b.elements.push_back(field(QStringLiteral("ARTIKEL"), kValL, y, kValLW));
        b.elements.push_back(field(QStringLiteral("DIZEVAVO"), kWideR, y, kWideRW));
        next();
        y += 1.5;
        b.elements.push_back(label(QStringLiteral("Kunde:"), kCapL, y, kCapLW));
        b.elements.push_back(field(QStringLiteral("KUNDENNAME"), kValL, y, kValLW, font(10, true)));
        next();
        b.elements.push_back(field(QStringLiteral("KUNDENADRESSE"), kValL, y, kValLW));
        next();
        y += 1.5;
    }

    b.elements.push_back(label(QStringLiteral("Material:"), kCapL, y, kCapLW));
    b.elements.push_back(field(QStringLiteral("MATNAME"), kValL, y, kValLW));
    b.elements.push_back(field(QStringLiteral("MATNUMMER"), kWideR, y, kWideRW));
    next();
    b.elements.push_back(label(QStringLiteral("Anzahl:"), kCapL, y, kCapLW));
    b.elements.push_back(field(QStringLiteral("FEHLERANZAHL"), kValL, y, kValLW));
    b.elements.push_back(label(QStringLiteral("von gesamt:"), kCapR, y, kCapRW));
    b.elements.push_back(field(QStringLiteral("ARTIKELANZAHL"), kValR, y, kValRW));
    next();
    b.elements.push_back(label(QStringLiteral("zusätzliche Dateien"), kCapL, y, kCapLW));
    b.elements.push_back(field(QStringLiteral("DATEIEN"), kValL, y, kValLW));
    next();
    b.elements.push_back(label(QStringLiteral("Fehlergruppe:"), kCapL, y, kCapLW));
    b.elements.push_back(field(QStringLiteral("FEHLERTYPTEXT"), kValL, y, kValLW));
    next();
    y += 1.5;

    b.elements.push_back(label(QStringLiteral("Beschreibung:"), kCapL, y, kCapLW));
    b.elements.push_back(memo(QStringLiteral("BESCHREIBUNG"), kValL, y, kWidth - kValL));
    b.height = y + kLine + 2;
    return b;
}

// The evaluation: the cause and the remarks (a memo of any length).
Band evaluationHeader()
{
    Band b = band(BandKind::GroupHeader, 0, kEvalGroup);
    Element head = label(QStringLiteral("Auswertung:"), 0, 2, 80, kSection);
    head.height = 6;
    b.elements.push_back(head);
    b.elements.push_back(rule(8.2, 0, kWidth, 0.3));
    double y = 10;
    b.elements.push_back(label(QStringLiteral("Fehler verursacht:"), kCapL, y, kCapLW));
    b.elements.push_back(field(QStringLiteral("URSACHETEXT"), kValL, y, kValLW));
    y += kLine;
    b.elements.push_back(label(QStringLiteral("Ursachen/Bemerkungen:"), kCapL, y, kCapLW));
    b.elements.push_back(memo(QStringLiteral("BEMERKUNG"), kValL, y, kWidth - kValL));
    b.height = y + kLine + 2;
    return b;
}

// The heading of the notes with the column captions.
Band notesHeader()
{
    Band b = band(BandKind::GroupHeader, 15, kNotesGroup);
    Element head = label(QStringLiteral("Notizen"), 0, 2, 80, kSection);
    head.height = 6;
    b.elements.push_back(head);
    b.elements.push_back(label(QStringLiteral("Erstellung"), kNoteDc, 8.5, kNoteDcW, kColumn));
    b.elements.push_back(label(QStringLiteral("Optionen"), kNoteOpt, 8.5, kNoteOptW, kColumn));
    b.elements.push_back(label(QStringLiteral("von"), kNoteVon, 8.5, kNoteVonW, kColumn));
    b.elements.push_back(label(QStringLiteral("für"), kNoteFuer, 8.5, kNoteFuerW, kColumn));
    b.elements.push_back(label(QStringLiteral("Termin"), kNoteTermin, 8.5, kNoteTerminW, kColumn));
    b.elements.push_back(rule(13.6, 0, kWidth, 0.3));
    return b;
}

// One note: its line (the options wrap when there are many), the text below in the detail band.
// A defect without notes shows the notice in place of the line.
Band noteHeader()
{
    Band b = band(BandKind::GroupHeader, 5, QStringLiteral("NOTIZID"));
    const Font f = font(9);
    b.elements.push_back(field(QStringLiteral("NOTIZDC"), kNoteDc, 0.6, kNoteDcW, f, QStringLiteral("dd.mm.yyyy hh:nn")));
    b.elements.push_back(field(QStringLiteral("NOTIZANGELEGT_VON"), kNoteVon, 0.6, kNoteVonW, f));
    b.elements.push_back(field(QStringLiteral("NOTIZPERSONAL"), kNoteFuer, 0.6, kNoteFuerW, f));
    b.elements.push_back(field(QStringLiteral("NOTIZTERMIN"), kNoteTermin, 0.6, kNoteTerminW, f, QStringLiteral("dd.mm.yyyy")));
    b.elements.push_back(field(kNoNotes, 0, 0.6, 120, font(9, false, true)));
    Element options = memo(QStringLiteral("NOTIZFLAGTEXT"), kNoteOpt, 0.6, kNoteOptW, f);
    options.height = 4.4;
    b.elements.push_back(options);
    return b;
}

Band noteText()
{
    Band b = band(BandKind::Detail, 6.4);
    Element text = memo(QStringLiteral("NOTIZTEXT"), kNoteOpt, 0, kWidth - kNoteOpt, font(9));
    text.height = 4.4;
    b.elements.push_back(text);
    return b;
}

// The cost rows of the defect, run over the cost pipeline with the defect's ID.
Element costTable()
{
    Element sub;
    sub.kind = ElementKind::SubReport;
    sub.name = QStringLiteral("Kosten");
    sub.pipeline = kCostPipeline;
    sub.parameterField = QStringLiteral("ID");
    sub.parameter = kCostParameter;
    sub.x = 0;
    sub.y = 3;
    sub.width = kWidth;
    sub.height = 5;

    Band head = band(BandKind::Title, 13.5);
    Element caption = label(QStringLiteral("Kosten"), 0, 0, 80, kSection);
    caption.height = 6;
    head.elements.push_back(caption);
    head.elements.push_back(label(QStringLiteral("Bezeichnung"), kCostName, 6.8, kCostNameW, kColumn));
    head.elements.push_back(label(QStringLiteral("Anzahl"), kCostCount, 6.8, kCostCountW, kColumn, Alignment::Right));
    head.elements.push_back(label(QStringLiteral("Typ"), kCostType, 6.8, kCostTypeW, kColumn));
    head.elements.push_back(label(QStringLiteral("Kosten"), kCostPrice, 6.8, kCostPriceW, kColumn, Alignment::Right));
    head.elements.push_back(label(QStringLiteral("Summe"), kCostSum, 6.8, kCostSumW, kColumn, Alignment::Right));
    head.elements.push_back(rule(12, 0, kWidth, 0.3));
    sub.bands.push_back(head);

    Band row = band(BandKind::Detail, kLine);
    row.elements.push_back(field(QStringLiteral("BEZEICHNUNG"), kCostName, 0.3, kCostNameW));
    row.elements.push_back(field(QStringLiteral("ANZAHL"), kCostCount, 0.3, kCostCountW, kValue, {}, Alignment::Right));
    row.elements.push_back(field(QStringLiteral("FTYP"), kCostType, 0.3, kCostTypeW));
    row.elements.push_back(field(QStringLiteral("KOSTEN"), kCostPrice, 0.3, kCostPriceW, kValue, kMoney, Alignment::Right));
    row.elements.push_back(field(QStringLiteral("SUMME"), kCostSum, 0.3, kCostSumW, kValue, kMoney, Alignment::Right));
    sub.bands.push_back(row);

    Band total = band(BandKind::Summary, 7.5);
    total.elements.push_back(rule(0.8, kTotalCap, kWidth - kTotalCap, 0.3));
    total.elements.push_back(label(QStringLiteral("Summe der Kosten"), kTotalCap, 1.8, kTotalCapW, font(10, true)));
    Element sum;
    sum.kind = ElementKind::CalcVariable;
    sum.name = QStringLiteral("SummeKosten");
    sum.calculation = Calculation::Sum;
    sum.scope = CalcScope::Report;
    sum.field = QStringLiteral("SUMME");
    sum.format = kMoney;
    sum.x = kTotal;
    sum.y = 1.8;
    sum.width = kTotalW;
    sum.height = kLine;
    sum.font = font(10, true);
    sum.alignment = Alignment::Right;
    total.elements.push_back(sum);
    sub.bands.push_back(total);
    return sub;
}

// Below the cost table: the amount charged and the difference to the costs.
Band chargedFooter()
{
    Band b = band(BandKind::GroupFooter, 14, kEvalGroup);
    b.elements.push_back(label(QStringLiteral("Berechnete Kosten "), kTotalCap, 0, kTotalCapW, kValue));
    b.elements.push_back(field(QStringLiteral("BERECHNET"), kTotal, 0, kTotalW, kValue, kMoney, Alignment::Right));
    b.elements.push_back(rule(kLine + 0.6, kTotalCap, kWidth - kTotalCap, 0.3));
    b.elements.push_back(label(QStringLiteral("Differenz"), kTotalCap, kLine + 1.4, kTotalCapW, font(10, true)));
    b.elements.push_back(field(QStringLiteral("DIFFERENZ"), kTotal, kLine + 1.4, kTotalW, font(10, true), kMoney,
                               Alignment::Right));
    return b;
}

// Print time on the left, "Seite n von m" on the right, a rule above.
Band pageFooter()
{
    Band f = band(BandKind::PageFooter, 8);
    f.elements.push_back(rule(1.5));
    Element when;
    when.kind = ElementKind::SystemVariable;
    when.name = QStringLiteral("Druckdatum");
    when.systemVariable = SystemVariable::PrintDate;
    when.format = QStringLiteral("dd.mm.yyyy hh:nn");
    when.text = QStringLiteral("gedruckt am %1");
    when.x = 0;
    when.y = 2.5;
    when.width = 90;
    when.height = 4.6;
    when.font = font(8);
    f.elements.push_back(when);
    Element page;
    page.kind = ElementKind::SystemVariable;
    page.name = QStringLiteral("Seite");
    page.systemVariable = SystemVariable::PageNOfM;
    page.text = QStringLiteral("Seite %1 von %2");
    page.x = kWidth - 50;
    page.y = 2.5;
    page.width = 50;
    page.height = 4.6;
    page.font = font(8);
    page.alignment = Alignment::Right;
    f.elements.push_back(page);
    return f;
}

} // namespace

Report DefectForm(Kind kind)
{
    Report r;
    r.name = reportName(kind);
    r.pipeline = kPipeline;
    r.page.paper = Paper::A4;
    r.page.orientation = Orientation::Portrait;
    r.page.printerName = QStringLiteral("Default");
    r.page.marginLeft = 20;
    r.page.marginRight = 15;
    r.page.marginTop = 15;
    r.page.marginBottom = 12;

    // Group headers outermost first: the defect, its evaluation, its notes, one note.
    r.bands.push_back(defectHeader(kind));
    r.bands.push_back(evaluationHeader());
    r.bands.push_back(notesHeader());
    r.bands.push_back(noteHeader());
    r.bands.push_back(noteText());

    // After the last note: the cost table, then the amount charged and the difference.
    Band costs = band(BandKind::GroupFooter, 9, kNotesGroup);
    costs.elements.push_back(costTable());
    r.bands.push_back(costs);
    r.bands.push_back(chargedFooter());

    r.bands.push_back(pageFooter());
    return r;
}

} // namespace defectform
