#include "defectlayouts.h"

#include "platform/report/layoutbuilder.h"

using namespace report;

namespace defectform {
namespace {

// The printable width of A4 portrait between the margins.
constexpr double kWidth = kA4PortraitWidth;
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

// A line of 10 pt text is 5.2 mm; captions in 9 pt beside values in 10 pt sit 0.35 mm lower, so
// both share a baseline. Labels are named after their text.
const LayoutBuilder lb({.line = 5.2,
                        .width = kWidth,
                        .labelFont = LayoutBuilder::font(9),
                        .valueFont = LayoutBuilder::font(10),
                        .labelDrop = 0.35,
                        .namedLabels = true,
                        .ruleName = QStringLiteral("Linie")});
const Font kValue = lb.style().valueFont;
const Font kColumn = lb.font(9, true);
const Font kSection = lb.font(11, true);

// The heading of a block (the evaluation, the notes, the costs) in 11 pt bold.
Element section(const QString &text, double y)
{
    Element e = lb.label(text, 0, y, 80, kSection);
    e.height = 6;
    return e;
}

// The last row of a block: a caption and a memo over the rest of the width. The band ends 2 mm
// below the row's first line; the memo grows it.
void closeWithMemo(Band &b, double y, const QString &caption, const QString &field)
{
    b.elements.push_back(lb.label(caption, kCapL, y, kCapLW));
    b.elements.push_back(lb.memo(field, kValL, y, kWidth - kValL));
    b.height = y + lb.line() + 2;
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
    Band b = lb.band(BandKind::GroupHeader, 0, QStringLiteral("ID"));
    b.startOnNewPage = true;

    Element head = lb.label(title(kind), 0, 0, 122, lb.font(16, true));
    head.height = 8;
    b.elements.push_back(head);
    // "Nr." and the number read as one: the number starts right after the label.
    Element nr = lb.label(QStringLiteral("Nr."), 124, 0, 20, lb.font(16, true), Alignment::Right);
    nr.height = 8;
    b.elements.push_back(nr);
    Element id = lb.field(QStringLiteral("ID"), 146, 0, kWidth - 146, lb.font(16, true));
    id.height = 8;
    b.elements.push_back(id);
    b.elements.push_back(lb.rule(10, 0.5));

    double y = 13;
    auto next = [&y] { y += lb.line(); };

    b.elements.push_back(lb.label(QStringLiteral("Fehler entdeckt von:"), kCapL, y, kCapLW));
    b.elements.push_back(lb.field(QStringLiteral("MITARBEITER"), kValL, y, kValLW));
    b.elements.push_back(lb.label(QStringLiteral("am:"), kCapR, y, kCapRW));
    b.elements.push_back(lb.field(QStringLiteral("DATUM"), kValR, y, kValRW, kValue, QStringLiteral("dd.mm.yyyy")));
    next();
    y += 1.5;

    b.elements.push_back(lb.label(QStringLiteral("Lieferant:"), kCapL, y, kCapLW));
    b.elements.push_back(lb.field(QStringLiteral("FIRMENNAME"), kValL, y, kValLW, lb.font(10, true)));
    b.elements.push_back(lb.label(QStringLiteral("PA-Nummer:"), kCapR, y, kCapRW));
    b.elements.push_back(lb.field(QStringLiteral("PANUMMER"), kValR, y, kValRW));
    next();
    b.elements.push_back(lb.field(QStringLiteral("FIRMENADRESSE"), kValL, y, kValLW));
    next();
    y += 1.5;

    if (kind != Kind::RawMaterial) {
        b.elements.push_back(lb.label(QStringLiteral("Artikel:"), kCapL, y, kCapLW));
        b.elements.push_back(lb.field(QStringLiteral("ARTIKEL"), kValL, y, kValLW));
        b.elements.push_back(lb.field(QStringLiteral("DIZEVAVO"), kWideR, y, kWideRW));
        next();
        y += 1.5;
        b.elements.push_back(lb.label(QStringLiteral("Kunde:"), kCapL, y, kCapLW));
        b.elements.push_back(lb.field(QStringLiteral("KUNDENNAME"), kValL, y, kValLW, lb.font(10, true)));
        next();
        b.elements.push_back(lb.field(QStringLiteral("KUNDENADRESSE"), kValL, y, kValLW));
        next();
        y += 1.5;
    }

    b.elements.push_back(lb.label(QStringLiteral("Material:"), kCapL, y, kCapLW));
    b.elements.push_back(lb.field(QStringLiteral("MATNAME"), kValL, y, kValLW));
    b.elements.push_back(lb.field(QStringLiteral("MATNUMMER"), kWideR, y, kWideRW));
    next();
    b.elements.push_back(lb.label(QStringLiteral("Anzahl:"), kCapL, y, kCapLW));
    b.elements.push_back(lb.field(QStringLiteral("FEHLERANZAHL"), kValL, y, kValLW));
    b.elements.push_back(lb.label(QStringLiteral("von gesamt:"), kCapR, y, kCapRW));
    b.elements.push_back(lb.field(QStringLiteral("ARTIKELANZAHL"), kValR, y, kValRW));
    next();
    b.elements.push_back(lb.label(QStringLiteral("zusätzliche Dateien"), kCapL, y, kCapLW));
    b.elements.push_back(lb.field(QStringLiteral("DATEIEN"), kValL, y, kValLW));
    next();
    b.elements.push_back(lb.label(QStringLiteral("Fehlergruppe:"), kCapL, y, kCapLW));
    b.elements.push_back(lb.field(QStringLiteral("FEHLERTYPTEXT"), kValL, y, kValLW));
    next();
    y += 1.5;

    closeWithMemo(b, y, QStringLiteral("Beschreibung:"), QStringLiteral("BESCHREIBUNG"));
    return b;
}

// The evaluation: the cause and the remarks (a memo of any length).
Band evaluationHeader()
{
    Band b = lb.band(BandKind::GroupHeader, 0, kEvalGroup);
    b.elements.push_back(section(QStringLiteral("Auswertung:"), 2));
    b.elements.push_back(lb.rule(8.2, 0.3));
    double y = 10;
    b.elements.push_back(lb.label(QStringLiteral("Fehler verursacht:"), kCapL, y, kCapLW));
    b.elements.push_back(lb.field(QStringLiteral("URSACHETEXT"), kValL, y, kValLW));
    y += lb.line();
    closeWithMemo(b, y, QStringLiteral("Ursachen/Bemerkungen:"), QStringLiteral("BEMERKUNG"));
    return b;
}

// The heading of the notes with the column captions, again on every page the notes go on to.
Band notesHeader()
{
    Band b = lb.band(BandKind::GroupHeader, 15, kNotesGroup);
    b.reprintOnNewPage = true;
    b.elements.push_back(section(QStringLiteral("Notizen"), 2));
    lb.captions(b, 8.5, kColumn,
                {{QStringLiteral("Erstellung"), kNoteDc, kNoteDcW},
                 {QStringLiteral("Optionen"), kNoteOpt, kNoteOptW},
                 {QStringLiteral("von"), kNoteVon, kNoteVonW},
                 {QStringLiteral("für"), kNoteFuer, kNoteFuerW},
                 {QStringLiteral("Termin"), kNoteTermin, kNoteTerminW}});
    b.elements.push_back(lb.rule(13.6, 0.3));
    return b;
}

// One note: its line (the options wrap when there are many), the text below in the detail band.
// A defect without notes shows the notice in place of the line.
Band noteHeader()
{
    Band b = lb.band(BandKind::GroupHeader, 5, QStringLiteral("NOTIZID"));
    const Font f = lb.font(9);
    b.elements.push_back(lb.field(QStringLiteral("NOTIZDC"), kNoteDc, 0.6, kNoteDcW, f, QStringLiteral("dd.mm.yyyy hh:nn")));
    b.elements.push_back(lb.field(QStringLiteral("NOTIZANGELEGT_VON"), kNoteVon, 0.6, kNoteVonW, f));
    b.elements.push_back(lb.field(QStringLiteral("NOTIZPERSONAL"), kNoteFuer, 0.6, kNoteFuerW, f));
    b.elements.push_back(lb.field(QStringLiteral("NOTIZTERMIN"), kNoteTermin, 0.6, kNoteTerminW, f, QStringLiteral("dd.mm.yyyy")));
    b.elements.push_back(lb.field(kNoNotes, 0, 0.6, 120, lb.font(9, false, true)));
    Element options = lb.memo(QStringLiteral("NOTIZFLAGTEXT"), kNoteOpt, 0.6, kNoteOptW, f);
    options.height = 4.4;
    b.elements.push_back(options);
    return b;
}

Band noteText()
{
    Band b = lb.band(BandKind::Detail, 6.4);
    Element text = lb.memo(QStringLiteral("NOTIZTEXT"), kNoteOpt, 0, kWidth - kNoteOpt, lb.font(9));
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

    Band head = lb.band(BandKind::Title, 13.5);
    head.elements.push_back(section(QStringLiteral("Kosten"), 0));
    lb.captions(head, 6.8, kColumn,
                {{QStringLiteral("Bezeichnung"), kCostName, kCostNameW},
                 {QStringLiteral("Anzahl"), kCostCount, kCostCountW, Alignment::Right},
                 {QStringLiteral("Typ"), kCostType, kCostTypeW},
                 {QStringLiteral("Kosten"), kCostPrice, kCostPriceW, Alignment::Right},
                 {QStringLiteral("Summe"), kCostSum, kCostSumW, Alignment::Right}});
    head.elements.push_back(lb.rule(12, 0.3));
    sub.bands.push_back(head);

    Band row = lb.band(BandKind::Detail, lb.line());
    row.elements.push_back(lb.field(QStringLiteral("BEZEICHNUNG"), kCostName, 0.3, kCostNameW));
    row.elements.push_back(lb.field(QStringLiteral("ANZAHL"), kCostCount, 0.3, kCostCountW, kValue, {}, Alignment::Right));
    row.elements.push_back(lb.field(QStringLiteral("FTYP"), kCostType, 0.3, kCostTypeW));
    row.elements.push_back(lb.field(QStringLiteral("KOSTEN"), kCostPrice, 0.3, kCostPriceW, kValue, kMoney, Alignment::Right));
    row.elements.push_back(lb.field(QStringLiteral("SUMME"), kCostSum, 0.3, kCostSumW, kValue, kMoney, Alignment::Right));
    sub.bands.push_back(row);

    Band total = lb.band(BandKind::Summary, 7.5);
    total.elements.push_back(lb.rule(0.8, kTotalCap, kWidth - kTotalCap, 0.3));
    total.elements.push_back(lb.label(QStringLiteral("Summe der Kosten"), kTotalCap, 1.8, kTotalCapW, lb.font(10, true)));
    total.elements.push_back(lb.total(QStringLiteral("SummeKosten"), Calculation::Sum, QStringLiteral("SUMME"), kTotal, 1.8,
                                      kTotalW, lb.font(10, true), kMoney));
    sub.bands.push_back(total);
    return sub;
}

// Below the cost table: the amount charged and the difference to the costs.
Band chargedFooter()
{
    Band b = lb.band(BandKind::GroupFooter, 14, kEvalGroup);
    b.elements.push_back(lb.label(QStringLiteral("Berechnete Kosten "), kTotalCap, 0, kTotalCapW, kValue));
    b.elements.push_back(lb.field(QStringLiteral("BERECHNET"), kTotal, 0, kTotalW, kValue, kMoney, Alignment::Right));
    b.elements.push_back(lb.rule(lb.line() + 0.6, kTotalCap, kWidth - kTotalCap, 0.3));
    b.elements.push_back(lb.label(QStringLiteral("Differenz"), kTotalCap, lb.line() + 1.4, kTotalCapW, lb.font(10, true)));
    b.elements.push_back(lb.field(QStringLiteral("DIFFERENZ"), kTotal, lb.line() + 1.4, kTotalW, lb.font(10, true), kMoney,
                                  Alignment::Right));
    return b;
}

} // namespace

Report DefectForm(Kind kind)
{
    Report r = lb.a4Report(reportName(kind), kPipeline);

    // Group headers outermost first: the defect, its evaluation, its notes, one note.
    r.bands.push_back(defectHeader(kind));
    r.bands.push_back(evaluationHeader());
    r.bands.push_back(notesHeader());
    r.bands.push_back(noteHeader());
    r.bands.push_back(noteText());

    // After the last note: the cost table, then the amount charged and the difference.
    Band costs = lb.band(BandKind::GroupFooter, 9, kNotesGroup);
    costs.elements.push_back(costTable());
    r.bands.push_back(costs);
    r.bands.push_back(chargedFooter());

    // Print time on the left, "Seite n von m" on the right, a rule above.
    r.bands.push_back(lb.pageFooter(QStringLiteral("gedruckt am %1"), QStringLiteral("dd.mm.yyyy hh:nn"), 90));
    return r;
}

} // namespace defectform
