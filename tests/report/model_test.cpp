// The layout model and its template files: what is written reads back exactly, and every kind of
// damaged or foreign file is refused as a whole with its own German message.
#include "platform/report/reportmodel.h"
#include "platform/report/template.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace report;

// GoogleTest finds this overload through the global namespace of QString, so a failed comparison
// prints the text itself in the failure output.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

// Position and size get fractional values away from zero, so a round trip has to keep fractions
// exactly and cannot pass by falling back to defaults.
Element make(ElementKind kind, const QString &name)
{
    Element e;
    e.kind = kind;
    e.name = name;
    e.x = 12.5;
    e.y = 1.25;
    e.width = 40.1;
    e.height = 4.7;
    return e;
}

// Every band member that fullReport needs away from its default can be set in one call. Break
// field, keepTogether and startOnNewPage default to empty and false.
Band makeBand(BandKind kind, double height, const QString &breakField = {}, bool keepTogether = false,
              bool startOnNewPage = false)
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.breakField = breakField;
    b.keepTogether = keepTogether;
    b.startOnNewPage = startOnNewPage;
    return b;
}

// Every element kind with members away from their defaults, a group, a sub-report with its own
// group and a sub-sub-report.
Report fullReport()
{
    Report r;
    r.name = QStringLiteral("Personenliste lang");
    r.pipeline = QStringLiteral("Personen");
    r.page.paper = Paper::A5;
    r.page.orientation = Orientation::Landscape;
    r.page.marginLeft = 25.4;
    r.page.marginTop = 0.1;
    r.page.marginRight = 10;
    r.page.marginBottom = 12.7;
    // Umlaut and typographic quotes in a text member check that non-ASCII text is stored and read
    // back unchanged. The round-trip test checks this field by itself as well.
    r.page.printerName = QStringLiteral("Büro „Drucker“ 2");
    r.page.copies = 3;

    Band title = makeBand(BandKind::Title, 20);
    Element label = make(ElementKind::Label, QStringLiteral("Titel"));
    // A line break inside a label text must survive the write and the read.
    label.text = QStringLiteral("Personen – Übersicht\nzweite Zeile");
    label.font = Font{QStringLiteral("DejaVu Serif"), 14.5, true, true, true};
    label.alignment = Alignment::Center;
    label.frame = Frame{true, false, true, true, 0.5};
    title.elements.push_back(label);
    Element pic = make(ElementKind::Picture, QStringLiteral("Logo"));
    pic.image = QByteArray("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    pic.keepAspect = false;
    title.elements.push_back(pic);
    // A picture bound to a data field and carrying no embedded image, next to one with embedded
    // bytes.
    Element picField = make(ElementKind::Picture, QStringLiteral("Foto"));
    picField.field = QStringLiteral("FOTO");
    title.elements.push_back(picField);

    Band header = makeBand(BandKind::PageHeader, 8);
    Element line = make(ElementKind::Line, QStringLiteral("Linie"));
    // Height 0 is allowed: the permitted range for sizes starts at 0.
    line.height = 0;
    line.lineWidth = 0.35;
    header.elements.push_back(line);
    Element date = make(ElementKind::SystemVariable, QStringLiteral("Datum"));
    date.systemVariable = SystemVariable::PrintDate;
    date.format = QStringLiteral("dd.mm.yyyy");
    header.elements.push_back(date);
    Element time = make(ElementKind::SystemVariable, QStringLiteral("Zeit"));
    time.systemVariable = SystemVariable::PrintTime;
    header.elements.push_back(time);

    Band footer = makeBand(BandKind::PageFooter, 6);
    Element page = make(ElementKind::SystemVariable, QStringLiteral("Seite"));
    page.systemVariable = SystemVariable::PageNOfM;
    page.text = QStringLiteral("Seite %1 von %2");
    page.alignment = Alignment::Right;
    footer.elements.push_back(page);
    // systemVariable is left at its default here, so the default value is part of the round trip
    // too.
    Element nr = make(ElementKind::SystemVariable, QStringLiteral("Nr"));
    footer.elements.push_back(nr);
    Element count = make(ElementKind::SystemVariable, QStringLiteral("Anzahl"));
    count.systemVariable = SystemVariable::PageCount;
    footer.elements.push_back(count);

    // The group header has its break field, keepTogether, startOnNewPage and reprintOnNewPage all
    // set. The footer shares the break field "TYP" but keeps its flags at their defaults.
    Band groupHeader = makeBand(BandKind::GroupHeader, 7, QStringLiteral("TYP"), true, true);
    groupHeader.reprintOnNewPage = true;
    Element typ = make(ElementKind::DataField, QStringLiteral("Typ"));
    typ.field = QStringLiteral("TYP_NAME");
    groupHeader.elements.push_back(typ);
    Band groupFooter = makeBand(BandKind::GroupFooter, 5, QStringLiteral("TYP"));
    Element perGroup = make(ElementKind::CalcVariable, QStringLiteral("ProTyp"));
    perGroup.scope = CalcScope::Group;
    perGroup.group = QStringLiteral("TYP");
    groupFooter.elements.push_back(perGroup);

    Band detail = makeBand(BandKind::Detail, 4.5);
    Element amount = make(ElementKind::DataField, QStringLiteral("Betrag"));
    amount.field = QStringLiteral("BETRAG");
    amount.format = QStringLiteral("#,##0.00 €");
    amount.alignment = Alignment::Right;
    detail.elements.push_back(amount);
    Element memo = make(ElementKind::Memo, QStringLiteral("Bemerkung"));
    memo.field = QStringLiteral("BEMERKUNG");
    memo.autoGrow = true;
    detail.elements.push_back(memo);
    Element box = make(ElementKind::Rectangle, QStringLiteral("Kasten"));
    box.lineWidth = 0;
    detail.elements.push_back(box);

    // The inner sub-report is placed in the outer one's detail band further down. The layout
    // thereby holds two levels of sub-reports, below the limit that the damaged-file test checks.
    Element inner = make(ElementKind::SubReport, QStringLiteral("Kostenteil"));
    inner.pipeline = QStringLiteral("Unterkosten");
    inner.parameterField = QStringLiteral("KOSTEN_ID");
    inner.parameter = QStringLiteral("ID");
    Band innerDetail = makeBand(BandKind::Detail, 3);
    innerDetail.elements.push_back(make(ElementKind::Label, QStringLiteral("Innen")));
    inner.bands.push_back(innerDetail);

    Element sub = make(ElementKind::SubReport, QStringLiteral("Kosten"));
    sub.pipeline = QStringLiteral("Kosten");
    sub.parameterField = QStringLiteral("ID");
    sub.parameter = QStringLiteral("FEHLER_ID");
    Band subDetail = makeBand(BandKind::Detail, 4);
    Element cost = make(ElementKind::DataField, QStringLiteral("Kosten"));
    cost.field = QStringLiteral("KOSTEN");
    cost.format = QStringLiteral("#0.00 EUR");
    subDetail.elements.push_back(cost);
    subDetail.elements.push_back(inner);
    Band subSummary = makeBand(BandKind::Summary, 5);
    Element sum = make(ElementKind::CalcVariable, QStringLiteral("Summe"));
    sum.calculation = Calculation::Sum;
    sum.field = QStringLiteral("KOSTEN");
    sum.format = QStringLiteral("#,##0.00 €");
    subSummary.elements.push_back(sum);
    // The order gives indices the round-trip test relies on: 0 is the empty title, 1 is the group
    // header on "ART", 2 is subDetail and 3 is the summary.
    sub.bands = {makeBand(BandKind::Title, 0), makeBand(BandKind::GroupHeader, 2, QStringLiteral("ART")), subDetail,
                 subSummary};
    detail.elements.push_back(sub);

    Band summary = makeBand(BandKind::Summary, 10, {}, true, true);
    Element total = make(ElementKind::CalcVariable, QStringLiteral("Gesamt"));
    summary.elements.push_back(total);

    // Bands are stored in this order, not sorted by kind, and the comparison after reading checks
    // that the order is kept.
    r.bands = {title, header, footer, groupHeader, detail, groupFooter, summary};
    return r;
}

// Builds the smallest accepted header and inserts rest before the closing brace, so rest must
// begin with a comma. For example, ",\"name\":\"x\"" gives
// {"format":"fehlerdoku-report","version":1,"name":"x"}.
QByteArray withHeader(const QByteArray &rest)
{
    return "{\"format\":\"fehlerdoku-report\",\"version\":1" + rest + "}";
}

const QString kDamaged = QStringLiteral("Die Vorlage ist beschädigt: ");

} // namespace

TEST(ReportTemplate, RoundTripKeepsEveryElementKindExactly)
{
    const Report r = fullReport();
    QSet<ElementKind> kinds;
    // A std::function is used so the lambda can call itself for the bands of each sub-report.
    std::function<void(const std::vector<Band> &)> collect = [&](const std::vector<Band> &bands) {
        for (const Band &b : bands)
            for (const Element &e : b.elements) {
                kinds.insert(e.kind);
                collect(e.bands);
            }
    };
    collect(r.bands);
    // Label, Picture, Line, SystemVariable, DataField, CalcVariable, Memo, Rectangle and SubReport
    // make nine kinds. A kind dropped from the fixture would make the round trip prove less
    // without failing.
    ASSERT_EQ(kinds.size(), 9); // the fixture really holds every kind

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PersonenL.RTM"));
    ASSERT_EQ(WriteTemplate(r, path), QString());
    const ReadResult back = ReadTemplate(path);
    ASSERT_TRUE(back) << back.error.toStdString();
    EXPECT_TRUE(*back.report == r);
    EXPECT_EQ(back.report->page.printerName, QStringLiteral("Büro „Drucker“ 2"));
    // Detail elements 0 to 3 are amount, memo, box and sub. In sub, band 2 is subDetail, and its
    // element 1 is inner with its single band. This checks that the nesting survives the read.
    EXPECT_EQ(back.report->band(BandKind::Detail)->elements.at(3).bands.at(2).elements.at(1).bands.size(), 1u);

    // Written again, the file is the same byte for byte.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // TemplateBytes of the read-back report must equal the file on disk, so the output is
    // deterministic and nothing is lost or reordered on the way.
    EXPECT_EQ(TemplateBytes(*back.report), f.readAll());
}

TEST(ReportTemplate, DefaultsAreLeftOutAndTakenWhenMissing)
{
    const QByteArray bytes = TemplateBytes(Report{});
    // simplified() collapses line breaks and indentation. A default report is therefore written as
    // the header alone, with every default member left out.
    EXPECT_EQ(bytes.simplified(), QByteArray("{ \"format\": \"fehlerdoku-report\", \"version\": 1 }"));
    const ReadResult r = ParseTemplate(withHeader(",\"bands\":[{\"kind\":\"detail\",\"elements\":[{\"kind\":\"memo\"}]}]"));
    ASSERT_TRUE(r) << r.error.toStdString();
    // The file has no page object, so the page must equal a default-constructed PageSetup. Printer
    // name and font family then show the defaults that are filled in.
    EXPECT_EQ(r.report->page, PageSetup{});
    EXPECT_DOUBLE_EQ(r.report->page.pageWidth(), 210.0);
    EXPECT_EQ(r.report->page.printerName, QStringLiteral("Default"));
    EXPECT_EQ(r.report->bands.at(0).elements.at(0).kind, ElementKind::Memo);
    EXPECT_EQ(r.report->bands.at(0).elements.at(0).font.family, QStringLiteral("Arial"));
}

TEST(ReportTemplate, DamagedOrForeignFilesAreRefusedWithTheirMessage)
{
    // 200000 opening brackets: the expected position 1025 lies far inside them, so the refusal
    // comes from the nesting depth and not from the unfinished end.
    QByteArray deepJson(200000, '[');
    QByteArray manyElements = ",\"bands\":[{\"kind\":\"detail\",\"elements\":[";
    // 4097 elements in one band, one more than the 4096 allowed per list.
    for (int i = 0; i < 4097; ++i)
        manyElements += i ? ",{\"kind\":\"line\"}" : "{\"kind\":\"line\"}";
    manyElements += "]}]";
    QByteArray manyInAll = ",\"bands\":[";
    // 13 bands of 4000 labels each make 52000 elements. Every band stays under 4096, so only the
    // limit of 50000 elements in all can refuse this.
    for (int b = 0; b < 13; ++b) {
        manyInAll += b ? ",{\"kind\":\"detail\",\"elements\":[" : "{\"kind\":\"detail\",\"elements\":[";
        for (int i = 0; i < 4000; ++i)
            manyInAll += i ? ",{\"kind\":\"label\"}" : "{\"kind\":\"label\"}";
        manyInAll += "]}";
    }
    manyInAll += "]";
    QByteArray nested = "{\"kind\":\"label\"}";
    // Five wraps put the label inside five sub-reports, one level more than the four allowed.
    for (int i = 0; i < 5; ++i)
        nested = "{\"kind\":\"subReport\",\"bands\":[{\"kind\":\"detail\",\"elements\":[" + nested + "]}]}";
    nested = ",\"bands\":[{\"kind\":\"detail\",\"elements\":[" + nested + "]}]";

    const struct
    {
        const char *what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty", QByteArray(), QStringLiteral("Die Vorlage ist leer.")},
        {"blank", " \n\t", QStringLiteral("Die Vorlage ist leer.")},
        {"not JSON", "object TppReport\n  Units = utMillimeters\nend", kDamaged + QStringLiteral("Der Text ist ab Zeichen 1 nicht lesbar.")},
        {"cut off", withHeader(",\"name\":\"x\"").chopped(3), kDamaged + QStringLiteral("Der Text ist ab Zeichen 51 nicht lesbar.")},
        {"deep JSON", deepJson, kDamaged + QStringLiteral("Der Text ist ab Zeichen 1025 nicht lesbar.")},
        {"array", "[1,2]", QStringLiteral("Die Datei ist keine Berichtsvorlage von Fehlerdoku.")},
        {"other format", "{\"format\":\"other\",\"version\":1}", QStringLiteral("Die Datei ist keine Berichtsvorlage von Fehlerdoku.")},
        {"no format", "{\"version\":1}", QStringLiteral("Die Datei ist keine Berichtsvorlage von Fehlerdoku.")},
        {"no version", "{\"format\":\"fehlerdoku-report\"}", QStringLiteral("Die Vorlage hat keine gültige Versionsnummer.")},
        {"version text", "{\"format\":\"fehlerdoku-report\",\"version\":\"1\"}", QStringLiteral("Die Vorlage hat keine gültige Versionsnummer.")},
        {"version 0", "{\"format\":\"fehlerdoku-report\",\"version\":0}", QStringLiteral("Die Vorlage hat keine gültige Versionsnummer.")},
        {"version 1.5", "{\"format\":\"fehlerdoku-report\",\"version\":1.5}", QStringLiteral("Die Vorlage hat keine gültige Versionsnummer.")},
        {"newer", "{\"format\":\"fehlerdoku-report\",\"version\":2,\"whatever\":[]}",
         QStringLiteral("Die Vorlage wurde mit einer neueren Programmversion gespeichert (Vorlagenversion 2) und kann mit dieser Version nicht gelesen werden.")},
        {"unknown member", withHeader(",\"colour\":\"red\""), kDamaged + QStringLiteral("„colour“ ist kein bekannter Eintrag.")},
        {"name a number", withHeader(",\"name\":5"), kDamaged + QStringLiteral("„name“ muss ein Text sein.")},
        {"page a list", withHeader(",\"page\":[]"), kDamaged + QStringLiteral("„page“ muss ein Objekt sein.")},
        {"copies text", withHeader(",\"page\":{\"copies\":\"2\"}"), kDamaged + QStringLiteral("„page.copies“ muss eine Zahl sein.")},
        {"copies 1.5", withHeader(",\"page\":{\"copies\":1.5}"), kDamaged + QStringLiteral("„page.copies“ muss eine ganze Zahl sein.")},
        {"copies 0", withHeader(",\"page\":{\"copies\":0}"), kDamaged + QStringLiteral("„page.copies“ liegt außerhalb des erlaubten Bereichs (1 bis 999).")},
        {"margins fill page", withHeader(",\"page\":{\"marginLeft\":150,\"marginRight\":60}"), kDamaged + QStringLiteral("Die Seitenränder lassen keinen Platz zum Drucken.")},
        {"unknown paper", withHeader(",\"page\":{\"paper\":\"B5\"}"), kDamaged + QStringLiteral("„page.paper“ hat den unbekannten Wert „B5“.")},
        {"bands an object", withHeader(",\"bands\":{}"), kDamaged + QStringLiteral("„bands“ muss eine Liste sein.")},
        {"band a number", withHeader(",\"bands\":[1]"), kDamaged + QStringLiteral("„bands[0]“ muss ein Objekt sein.")},
        {"band without kind", withHeader(",\"bands\":[{\"height\":3}]"), kDamaged + QStringLiteral("„bands[0].kind“ fehlt.")},
        {"group without field", withHeader(",\"bands\":[{\"kind\":\"groupHeader\"}]"), kDamaged + QStringLiteral("„bands[0].breakField“ fehlt.")},
        {"negative height", withHeader(",\"bands\":[{\"kind\":\"detail\",\"height\":-1}]"), kDamaged + QStringLiteral("„bands[0].height“ liegt außerhalb des erlaubten Bereichs (0 bis 2000).")},
        {"huge number", withHeader(",\"bands\":[{\"kind\":\"detail\",\"height\":1e300}]"), kDamaged + QStringLiteral("„bands[0].height“ liegt außerhalb des erlaubten Bereichs (0 bis 2000).")},
        {"negative width", withHeader(",\"bands\":[{\"kind\":\"detail\",\"elements\":[{\"kind\":\"label\",\"width\":-0.5}]}]"), kDamaged + QStringLiteral("„bands[0].elements[0].width“ liegt außerhalb des erlaubten Bereichs (0 bis 2000).")},
        {"bold a number", withHeader(",\"bands\":[{\"kind\":\"detail\",\"elements\":[{\"kind\":\"label\",\"font\":{\"bold\":1}}]}]"), kDamaged + QStringLiteral("„bands[0].elements[0].font.bold“ muss true oder false sein.")},
        {"unknown element", withHeader(",\"bands\":[{\"kind\":\"detail\",\"elements\":[{\"kind\":\"chart\"}]}]"), kDamaged + QStringLiteral("„bands[0].elements[0].kind“ hat den unbekannten Wert „chart“.")},
        {"bad image", withHeader(",\"bands\":[{\"kind\":\"title\",\"elements\":[{\"kind\":\"picture\",\"image\":\"$$$\"}]}]"), kDamaged + QStringLiteral("„bands[0].elements[0].image“ ist kein gültiges Bild (Base64).")},
        {"page band in sub-report", withHeader(",\"bands\":[{\"kind\":\"detail\",\"elements\":[{\"kind\":\"subReport\",\"bands\":[{\"kind\":\"pageFooter\"}]}]}]"), kDamaged + QStringLiteral("„bands[0].elements[0].bands[0]“: Ein Unterbericht hat keinen Seitenkopf und keinen Seitenfuß.")},
        {"too many in a band", withHeader(manyElements), kDamaged + QStringLiteral("„bands[0].elements“ hat mehr als 4096 Einträge.")},
        {"too many in all", withHeader(manyInAll), kDamaged + QStringLiteral("Die Vorlage hat mehr als 50000 Elemente.")},
        {"sub-reports too deep", withHeader(nested), kDamaged + QStringLiteral("Unterberichte sind tiefer als 4 Ebenen verschachtelt.")},
        {"too large", withHeader(",\"name\":\"" + QByteArray(33 * 1024 * 1024, 'x') + "\""), QStringLiteral("Die Vorlage ist größer als 32 MB.")},
        {"long text", withHeader(",\"name\":\"" + QByteArray(70000, 'x') + "\""), kDamaged + QStringLiteral("„name“ ist länger als 65536 Zeichen.")},
    };
    // Every case must both yield no report and give exactly its message, so a partly read template
    // never comes back.
    for (const auto &c : cases) {
        const ReadResult r = ParseTemplate(c.bytes);
        EXPECT_FALSE(r.report.has_value()) << c.what;
        EXPECT_EQ(r.error, c.message) << c.what;
    }
    // The same through a device.
    QBuffer buffer;
    // ReadTemplate also accepts an open device and applies the same version rule to it.
    buffer.setData("{\"format\":\"fehlerdoku-report\",\"version\":7}");
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ReadTemplate(buffer).error.startsWith(
        QStringLiteral("Die Vorlage wurde mit einer neueren Programmversion gespeichert")));
}

TEST(ReportTemplate, FailedWritesLeaveTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Liste.RTM"));
    Report good;
    good.name = QStringLiteral("alt");
    ASSERT_EQ(WriteTemplate(good, path), QString());

    Report bad = fullReport();
    // Band 0 is the title and element 0 its label. A negative x is refused on writing by the same
    // range rule and message that reading uses, behind the saving prefix.
    bad.bands.at(0).elements.at(0).x = -3;
    EXPECT_EQ(WriteTemplate(bad, path),
              QStringLiteral("Die Vorlage kann nicht gespeichert werden: ") + kDamaged
                  + QStringLiteral("„bands[0].elements[0].x“ liegt außerhalb des erlaubten Bereichs (0 bis 2000)."));
    // Starts again from the valid report so that the NaN margin is the only fault.
    bad = good;
    bad.page.marginTop = std::nan("");
    EXPECT_FALSE(WriteTemplate(bad, path).isEmpty());
    // After both refused writes the file still reads and still holds the first report.
    ASSERT_TRUE(ReadTemplate(path));
    EXPECT_EQ(ReadTemplate(path).report->name, QStringLiteral("alt"));

    // For a missing folder both writing and reading put the full path of the template at the start
    // of their message.
    const QString missing = dir.filePath(QStringLiteral("fehlt/Liste.RTM"));
    EXPECT_TRUE(WriteTemplate(good, missing).startsWith(
        QStringLiteral("Die Vorlage „%1“ kann nicht gespeichert werden: ").arg(missing)));
    EXPECT_TRUE(ReadTemplate(missing).error.startsWith(
        QStringLiteral("Die Vorlage „%1“ kann nicht geöffnet werden: ").arg(missing)));
}
