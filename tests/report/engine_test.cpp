// The report engine over in-memory rows: display formats, pagination and PDF output, the PDFs
// checked through their text and page count.
#include "platform/db/decimal.h"
#include "platform/report/document.h"
#include "platform/report/format.h"
#include "platform/report/output.h"
#include "platform/report/pipeline.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A label of the given width; its height and every other member keep their defaults.
Element label(const QString &text, double x, double y, double w = 40)
{
    Element e;
    e.kind = ElementKind::Label;
    e.text = text;
    e.x = x;
    e.y = y;
    e.width = w;
    return e;
}

// An empty format leaves the value to FormatValue's default display, e.g. 42 as "42".
Element field(const QString &name, double x, double y, double w = 40, const QString &format = {})
{
    Element e;
    e.kind = ElementKind::DataField;
    e.field = name;
    e.format = format;
    e.x = x;
    e.y = y;
    e.width = w;
    return e;
}

// Page n of m: %1 becomes the current page and %2 the page count.
Element pageOf(double x, double y)
{
    Element e;
    e.kind = ElementKind::SystemVariable;
    e.systemVariable = SystemVariable::PageNOfM;
    e.text = QStringLiteral("Seite %1 von %2");
    e.x = x;
    e.y = y;
    e.width = 50;
    return e;
}

// The break field matters only for group bands; other bands pass none.
Band band(BandKind kind, double height, std::vector<Element> elements, const QString &breakField = {})
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.breakField = breakField;
    b.elements = std::move(elements);
    return b;
}

// Rows GRP, NAME, TEXT: `groups` groups of `perGroup` rows each.
MemoryPipeline rows(int groups, int perGroup, const QString &text = {})
{
    MemoryPipeline p({QStringLiteral("GRP"), QStringLiteral("NAME"), QStringLiteral("TEXT")});
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < perGroup; ++i)
            p.addRow({g, QStringLiteral("Name %1-%2").arg(g).arg(i), text});
    return p;
}

struct Pdf
{
    int pages = 0;
    // One entry per page, in page order, as the text tool prints it.
    QStringList pageText;   // text of each page
};

// Reads the PDF through the external pdfinfo and pdftotext tools. If pdfinfo gives no "Pages:"
// line, pages stays 0 and no text is read.
Pdf readPdf(const QString &path)
{
    Pdf out;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished();
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            out.pages = line.mid(6).trimmed().toInt();
    for (int i = 1; i <= out.pages; ++i) {
        QProcess t;
        // One page at a time (-f and -l both i), written to standard output ("-"). -layout keeps a
        // line's texts on one line, which checks like "Anzahl:\s+20" depend on.
        t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(i),
                                              QStringLiteral("-l"), QString::number(i), path, QStringLiteral("-")});
        t.waitForFinished();
        out.pageText << QString::fromUtf8(t.readAllStandardOutput());
    }
    return out;
}

Pdf writeAndRead(Document &doc)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    // WritePdf returns an empty string on success. The temporary folder is removed only after
    // readPdf has read the file.
    EXPECT_EQ(WritePdf(doc, path), QString());
    return readPdf(path);
}

// Band order Title, PageHeader, Detail, PageFooter. Tests refer to bands[2] as the detail band and
// insert bands relative to these positions.
Report listLayout()
{
    Report r;
    r.name = QStringLiteral("Liste");
    r.bands.push_back(band(BandKind::Title, 12, {label(QStringLiteral("Testliste"), 0, 0)}));
    r.bands.push_back(band(BandKind::PageHeader, 8, {label(QStringLiteral("Name"), 0, 1)}));
    r.bands.push_back(band(BandKind::Detail, 5, {field(QStringLiteral("NAME"), 0, 0)}));
    r.bands.push_back(band(BandKind::PageFooter, 8, {pageOf(0, 2)}));
    return r;
}

} // namespace

TEST(ReportFormat, NumbersAndDates)
{
    // 7 March 2026, 09:05:04, used by the date cases below.
    const QDateTime t(QDate(2026, 3, 7), QTime(9, 5, 4));
    const struct
    {
        QVariant value;
        QString format, expected;
    } cases[] = {
        {12.5, QStringLiteral("#0.00 EUR"), QStringLiteral("12,50 EUR")},
        {1234567.891, QStringLiteral("#,##0.00 €"), QStringLiteral("1.234.567,89 €")},
        {-3.456, QStringLiteral("#0.00"), QStringLiteral("-3,46")},
        {QVariant::fromValue(db::Decimal(2675, 3)), QStringLiteral("#0.00"), QStringLiteral("2,68")},
        {42, QStringLiteral("0"), QStringLiteral("42")},
        {42, QString(), QStringLiteral("42")},
        {QStringLiteral("abc"), QStringLiteral("#0.00"), QStringLiteral("abc")},
        {QVariant(), QStringLiteral("#0.00"), QString()},
        {t, QStringLiteral("dd.mm.yyyy"), QStringLiteral("07.03.2026")},
        {t, QStringLiteral("dd/mm/yyyy hh:nn"), QStringLiteral("07.03.2026 09:05")},
        {t, QStringLiteral("hh:mm:ss"), QStringLiteral("09:05:04")},
        {t, QStringLiteral("d. mmmm yyyy"), QStringLiteral("7. März 2026")},
        {t, QString(), QStringLiteral("07.03.2026 09:05")},
        {QDate(2026, 12, 31), QString(), QStringLiteral("31.12.2026")},
    };
    // German number display: comma decimals, dot thousands, rounding to the format's digits
    // (-3.456 gives "-3,46"). Text passes through any number format unchanged, and a null value
    // gives an empty string.
    for (const auto &c : cases)
        EXPECT_EQ(FormatValue(c.value, c.format), c.expected) << c.format.toStdString();
}

// Display formats in the notation of the office programs, read as under a German locale: "/" the
// date separator, ":" the time separator, "nn" minutes, a 12-hour marker gives 24-hour German time.
// The machine's locale does not matter.
TEST(ReportFormat, DatesAndTimesAreGermanWhateverTheNotationAndTheMachine)
{
    // The default locale is set to US English to show the output does not depend on it. EXPECT
    // never leaves the test early, so the restore at the end always runs.
    const QLocale machine;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 42 ms after 12:11:05, for the "zzz" case.
    const QDateTime noon(QDate(2026, 12, 13), QTime(12, 11, 5, 42));
    const QDateTime evening(QDate(2026, 12, 13), QTime(21, 7, 0));
    // Midnight exactly: "c" then prints only the date.
    const QDateTime midnight(QDate(2026, 3, 1), QTime(0, 0));
    const struct
    {
        QDateTime value;
        const char *format, *expected;
    } cases[] = {
        {noon, "dd/mm/yyyy hh:nn", "13.12.2026 12:11"},
        {noon, "dd/mm/yyyy", "13.12.2026"},
        {noon, "d/m/yy", "13.12.26"},
        {noon, "hh:nn:ss", "12:11:05"},
        {noon, "hh:mm", "12:11"},
        {noon, "hh:nn:ss.zzz", "12:11:05.042"},
        {evening, "hh:mm AMPM", "21:07"},
        {evening, "h:nn am/pm", "21:07"},
        {evening, "hh:nn a/p", "21:07"},
        {evening, "dd/mm/yyyy hh:nn AMPM \"Uhr\"", "13.12.2026 21:07 Uhr"},
        {evening, "c", "13.12.2026 21:07:00"},
        {midnight, "c", "01.03.2026"},
        {evening, "ddddd", "13.12.2026"},
        {evening, "dddddd", "Sonntag, 13. Dezember 2026"},
        {evening, "t", "21:07"},
        {evening, "tt", "21:07:00"},
        {evening, "dddd, d. mmmm yyyy", "Sonntag, 13. Dezember 2026"},
        {evening, "'Stand:' dd/mm/yyyy", "Stand: 13.12.2026"},
        {evening, "yyyy-mm-dd", "2026-12-13"},
    };
    // Both entry points must agree: FormatDateTime directly, and FormatValue with a QDateTime.
    for (const auto &c : cases) {
        EXPECT_EQ(FormatDateTime(c.value, QString::fromLatin1(c.format)), QString::fromUtf8(c.expected)) << c.format;
        EXPECT_EQ(FormatValue(c.value, QString::fromLatin1(c.format)), QString::fromUtf8(c.expected)) << c.format;
    }
    // QDate and QTime values use the same notation.
    EXPECT_EQ(FormatValue(QDate(2026, 12, 13), QStringLiteral("dd/mm/yyyy")), QStringLiteral("13.12.2026"));
    EXPECT_EQ(FormatValue(QTime(21, 7), QStringLiteral("hh:nn AMPM")), QStringLiteral("21:07"));
    QLocale::setDefault(machine);
}

TEST(ReportEngine, PagesCountedInTheFooterAndHeadersRepeated)
{
    // 150 rows of 5 mm detail need at least three pages.
    MemoryPipeline data = rows(1, 150);
    Document doc(listLayout(), &data);
    const Pdf pdf = writeAndRead(doc);
    ASSERT_GE(pdf.pages, 3);
    EXPECT_EQ(pdf.pages, doc.pageCount());
    for (int i = 0; i < pdf.pages; ++i) {
        EXPECT_TRUE(pdf.pageText[i].contains(QStringLiteral("Seite %1 von %2").arg(i + 1).arg(pdf.pages))) << i;
        EXPECT_TRUE(pdf.pageText[i].contains(QStringLiteral("Name"))) << "page header on page " << i;
        // The footer numbers every page against the total, the page header repeats on each page,
        // and the title stands only on the first.
        EXPECT_EQ(pdf.pageText[i].contains(QStringLiteral("Testliste")), i == 0) << "title only on the first page";
    }
    // Every row printed once, in order.
    const QString all = pdf.pageText.join(QString());
    int at = 0;
    for (int i = 0; i < 150; ++i) {
        // Each search starts where the previous name was found, so the rows must appear in order.
        // The "\n" keeps "Name 0-1" from matching inside "Name 0-10", since the name ends its
        // line.
        const int pos = int(all.indexOf(QStringLiteral("Name 0-%1\n").arg(i), at));
        ASSERT_GE(pos, at) << i;
        at = pos;
    }
}

TEST(ReportEngine, LaysOutOnlyThePagesAskedFor)
{
    MemoryPipeline data = rows(1, 5000);
    Document doc(listLayout(), &data);
    // Asking for page 0 lays out only that page; the end of the data is not reached yet.
    ASSERT_TRUE(doc.hasPage(0));
    EXPECT_EQ(doc.pagesKnown(), 1);
    EXPECT_FALSE(doc.finished());
    const QStringList first = doc.pageTexts(0);
    EXPECT_TRUE(first.contains(QStringLiteral("Name 0-0")));
    // pageCount() has to lay out to the end; 5000 rows give more than 50 pages.
    const int n = doc.pageCount();
    EXPECT_GT(n, 50);
    // A late page laid out again from its start shows its own rows and the final count.
    const QStringList last = doc.pageTexts(n - 1);
    EXPECT_TRUE(last.contains(QStringLiteral("Name 0-4999")));
    EXPECT_TRUE(last.contains(QStringLiteral("Seite %1 von %1").arg(n)));
    // Pages count from 0, so n is one past the last page.
    EXPECT_FALSE(doc.hasPage(n));
}

TEST(ReportEngine, MemoLongerThanAPageSplitsBetweenLines)
{
    QStringList words;
    for (int i = 0; i < 900; ++i)
        words << QStringLiteral("Wort%1").arg(i);
    MemoryPipeline data = rows(1, 1, words.join(QLatin1Char(' ')));
    Report r = listLayout();
    Element memo;
    memo.kind = ElementKind::Memo;
    memo.field = QStringLiteral("TEXT");
    // The memo starts 5 mm high and grows with its 900 words beyond a page.
    memo.autoGrow = true;
    memo.x = 0;
    memo.y = 5;
    memo.width = 60;
    memo.height = 5;
    r.bands[2].elements.push_back(memo);
    r.bands[2].height = 10;
    // Appended last, so the summary must follow the memo's final line.
    r.bands.push_back(band(BandKind::Summary, 6, {label(QStringLiteral("Ende der Liste"), 0, 0)}));
    Document doc(r, &data);
    const Pdf pdf = writeAndRead(doc);
    ASSERT_GE(pdf.pages, 2);
    // Every word exactly once: no line lost or printed twice at the page break.
    const QString all = pdf.pageText.join(QLatin1Char(' '));
    for (int i = 0; i < 900; i += 7)
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("\\bWort%1\\b").arg(i))), 1) << i;
    EXPECT_TRUE(pdf.pageText.last().contains(QStringLiteral("Ende der Liste")));
    EXPECT_EQ(all.count(QStringLiteral("Wort899")), 1);
    EXPECT_LT(all.indexOf(QStringLiteral("Wort899")), all.indexOf(QStringLiteral("Ende der Liste")));
}

TEST(ReportEngine, GroupsOnNewPagesKeptTogetherAndCounted)
{
    // 4 groups of 20 rows: a page holds about 45 rows, so two groups fit on a page.
    auto layout = [](bool newPage, bool keep) {
        Report r = listLayout();
        // The format's "0" is a digit placeholder, so group value 2 prints as "Gruppe 2".
        Band header = band(BandKind::GroupHeader, 8, {field(QStringLiteral("GRP"), 0, 1, 40, QStringLiteral("Gruppe 0"))},
                           QStringLiteral("GRP"));
        header.startOnNewPage = newPage;
        header.keepTogether = keep;
        Element count;
        count.kind = ElementKind::CalcVariable;
        count.calculation = Calculation::Count;
        count.scope = CalcScope::Group;
        count.x = 40;
        count.width = 20;
        // A copy of the group count whose scope is the whole report, so the summary counts all
        // rows (80).
        Element total = count;
        total.scope = CalcScope::Report;
        // Band order after the inserts: Title, PageHeader, GroupHeader, Detail, GroupFooter,
        // PageFooter, Summary.
        r.bands.insert(r.bands.begin() + 2, header);
        r.bands.insert(r.bands.begin() + 4, band(BandKind::GroupFooter, 6, {label(QStringLiteral("Anzahl:"), 0, 0, 30), count},
                                                 QStringLiteral("GRP")));
        r.bands.push_back(band(BandKind::Summary, 6, {label(QStringLiteral("Gesamt:"), 0, 0, 30), total}));
        return r;
    };
    {
        MemoryPipeline data = rows(4, 20);
        // startOnNewPage: each group gets its own page, so four pages, each footer counting 20,
        // the summary on the last.
        Document doc(layout(true, false), &data);
        const Pdf pdf = writeAndRead(doc);
        ASSERT_EQ(pdf.pages, 4);
        for (int g = 0; g < 4; ++g) {
            EXPECT_TRUE(pdf.pageText[g].contains(QStringLiteral("Gruppe %1").arg(g))) << g;
            EXPECT_TRUE(pdf.pageText[g].contains(QRegularExpression(QStringLiteral("Anzahl:\\s+20")))) << g;
        }
        EXPECT_TRUE(pdf.pageText[3].contains(QRegularExpression(QStringLiteral("Gesamt:\\s+80"))));
    }
    {
        // 3 groups of 30: the second does not fit below the first, so it moves whole to page 2.
        MemoryPipeline data = rows(3, 30);
        Document kept(layout(false, true), &data);
        const Pdf pdf = writeAndRead(kept);
        ASSERT_EQ(pdf.pages, 3);
        for (int g = 0; g < 3; ++g) {
            // Each page must hold its group's first and last row, i.e. no group is split.
            EXPECT_TRUE(pdf.pageText[g].contains(QStringLiteral("Name %1-0\n").arg(g))) << g;
            EXPECT_TRUE(pdf.pageText[g].contains(QStringLiteral("Name %1-29\n").arg(g))) << g;
        }
        MemoryPipeline again = rows(3, 30);
        // Without keepTogether the second group begins on the first page, below the first group.
        Document split(layout(false, false), &again);
        const Pdf flowing = writeAndRead(split);
        EXPECT_TRUE(flowing.pageText[0].contains(QStringLiteral("Gruppe 1"))) << "without keepTogether the second group starts at once";
    }
}

TEST(ReportEngine, SubReportRowsOfTheOuterRow)
{
    MemoryPipeline outer({QStringLiteral("ID"), QStringLiteral("NAME")}, {{1, QStringLiteral("Erster")}, {2, QStringLiteral("Zweiter")}});
    MemoryPipeline costs({QStringLiteral("FEHLER_ID"), QStringLiteral("BETRAG")},
                         {{1, 10.5}, {2, 3.0}, {1, 4.25}, {2, 1.0}, {2, 2.0}});
    // Links the sub-report pipeline to the outer row: only cost rows whose FEHLER_ID equals the
    // outer ID. ID 1 sees 10.5 and 4.25, ID 2 sees 3.0, 1.0 and 2.0.
    costs.filterBy(QStringLiteral("ID"), QStringLiteral("FEHLER_ID"));
    Report r;
    Element sub;
    sub.kind = ElementKind::SubReport;
    sub.pipeline = QStringLiteral("kosten");
    // The outer row's ID is handed to the sub-report under the parameter name ID.
    sub.parameterField = QStringLiteral("ID");
    sub.parameter = QStringLiteral("ID");
    sub.y = 6;
    sub.width = 100;
    sub.height = 5;
    Element sum;
    sum.kind = ElementKind::CalcVariable;
    sum.calculation = Calculation::Sum;
    sum.field = QStringLiteral("BETRAG");
    sum.format = QStringLiteral("#,##0.00 €");
    sum.x = 30;
    sum.width = 30;
    sub.bands = {band(BandKind::Detail, 5, {field(QStringLiteral("BETRAG"), 0, 0, 30, QStringLiteral("#0.00 EUR"))}),
                 band(BandKind::Summary, 5, {label(QStringLiteral("Summe"), 0, 0, 30), sum})};
    r.bands.push_back(band(BandKind::Detail, 12, {field(QStringLiteral("NAME"), 0, 0), sub}));
    // The third argument maps the sub-report's pipeline name "kosten" to its data.
    Document doc(r, &outer, {{QStringLiteral("kosten"), &costs}});
    const QStringList texts = doc.pageTexts(0);
    // The sum starts over for each outer row: 10,50 + 4,25 = 14,75 and 3,00 + 1,00 + 2,00 = 6,00,
    // not a running total of 20,75.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Erster"), QStringLiteral("10,50 EUR"), QStringLiteral("4,25 EUR"),
                                  QStringLiteral("Summe"), QStringLiteral("14,75 €"), QStringLiteral("Zweiter"),
                                  QStringLiteral("3,00 EUR"), QStringLiteral("1,00 EUR"), QStringLiteral("2,00 EUR"),
                                  QStringLiteral("Summe"), QStringLiteral("6,00 €")}));
}

TEST(ReportEngine, EmptyDataPrintsTitleAndSummaryOnOnePage)
{
    // No rows at all: the title, summary and footer must still print, on exactly one page.
    MemoryPipeline data = rows(0, 0);
    Report r = listLayout();
    r.bands.push_back(band(BandKind::Summary, 6, {label(QStringLiteral("Keine weiteren Einträge"), 0, 0, 60)}));
    Document doc(r, &data);
    EXPECT_EQ(doc.pageCount(), 1);
    const QStringList t = doc.pageTexts(0);
    EXPECT_TRUE(t.contains(QStringLiteral("Testliste")));
    EXPECT_TRUE(t.contains(QStringLiteral("Keine weiteren Einträge")));
    EXPECT_TRUE(t.contains(QStringLiteral("Seite 1 von 1")));
}

TEST(ReportEngine, UnwritablePdfPathGivesAGermanReason)
{
    MemoryPipeline data = rows(1, 3);
    Document doc(listLayout(), &data);
    const QString err = WritePdf(doc, QStringLiteral("/nonexistent-folder/x.pdf"));
    // The message starts with the file's name alone, not the full path.
    EXPECT_TRUE(err.startsWith(QStringLiteral("Die PDF-Datei „x.pdf“"))) << err.toStdString();
}

TEST(ReportEngine, WhatLiesBelowAGrowingMemoMovesDownWithIt)
{
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("Zeile%1").arg(i);
    MemoryPipeline data = rows(1, 2, words.join(QLatin1Char(' ')));
    Report r;
    Element memo;
    memo.kind = ElementKind::Memo;
    memo.field = QStringLiteral("TEXT");
    memo.autoGrow = true;
    memo.x = 0;
    memo.y = 0;
    memo.width = 40;
    memo.height = 5;
    // Daneben stands beside the memo's top, Darunter below it at 6 mm, and NAME beside Darunter.
    // The two rows print all four twice.
    r.bands.push_back(band(BandKind::Detail, 12,
                           {label(QStringLiteral("Daneben"), 50, 0), memo, label(QStringLiteral("Darunter"), 0, 6),
                            field(QStringLiteral("NAME"), 50, 6)}));
    Document doc(r, &data);
    const QStringList t = doc.pageTexts(0);
    // Beside the memo stays at the top; below it follows the memo's last line, and the next row
    // starts below that.
    ASSERT_EQ(t.count(QStringLiteral("Darunter")), 2);
    EXPECT_EQ(t.indexOf(QStringLiteral("Daneben")), 1);
    const int last = int(t.indexOf(QRegularExpression(QStringLiteral(".*\\bZeile59"))));
    const int below = int(t.indexOf(QStringLiteral("Darunter")));
    ASSERT_GT(last, 0);
    EXPECT_GT(below, last);
    // NAME follows Darunter on the same line, and the second row's Daneben starts only below that.
    EXPECT_EQ(t.indexOf(QStringLiteral("Name 0-0")), below + 1);
    EXPECT_LT(below + 1, int(t.indexOf(QStringLiteral("Daneben"), below)));
}

TEST(ReportEngine, AGroupGoingOnOverAPageBreakRepeatsItsHeaderWithTheCaptions)
{
    // Group 0 runs over three pages, group 1 starts in the middle of the last one. The group
    // header holds the group's name and the column captions.
    auto layout = [](bool reprint) {
        Report r = listLayout();
        // Removing the page header leaves Title, Detail, PageFooter; the group header is then
        // inserted at position 1.
        r.bands.erase(r.bands.begin() + 1);   // no page header: the captions are the group's
        Band header = band(BandKind::GroupHeader, 12,
                           {field(QStringLiteral("GRP"), 0, 1, 40, QStringLiteral("Gruppe 0")),
                            label(QStringLiteral("Spalte Name"), 0, 6), label(QStringLiteral("Spalte Text"), 60, 6)},
                           QStringLiteral("GRP"));
        header.reprintOnNewPage = reprint;
        r.bands.insert(r.bands.begin() + 1, header);
        return r;
    };
    MemoryPipeline data({QStringLiteral("GRP"), QStringLiteral("NAME"), QStringLiteral("TEXT")});
    for (int i = 0; i < 120; ++i)
        data.addRow({0, QStringLiteral("Name 0-%1").arg(i), QString()});
    for (int i = 0; i < 5; ++i)
        data.addRow({1, QStringLiteral("Name 1-%1").arg(i), QString()});
    Document doc(layout(true), &data);
    const Pdf pdf = writeAndRead(doc);
    ASSERT_EQ(pdf.pages, 3);
    // Both captions on one line, as -layout prints them, with only spaces between.
    const QRegularExpression captions(QStringLiteral("Spalte Name\\s+Spalte Text"));
    for (int i = 0; i < pdf.pages; ++i) {
        const QString &page = pdf.pageText[i];
        SCOPED_TRACE(page.toStdString());
        // Group 0 at the top of every page, once, its captions before the first row of the page.
        EXPECT_EQ(page.count(QStringLiteral("Gruppe 0")), 1) << i;
        const qsizetype firstRow = page.indexOf(QStringLiteral("Name 0-"));
        ASSERT_GE(firstRow, 0);
        const QRegularExpressionMatch m = captions.match(page);
        ASSERT_TRUE(m.hasMatch()) << i;
        EXPECT_LT(page.indexOf(QStringLiteral("Gruppe 0")), m.capturedStart());
        EXPECT_LT(m.capturedEnd(), firstRow);
    }
    // Group 1 starts on the last page with its own header, printed once; no row is printed twice.
    EXPECT_EQ(pdf.pageText[2].count(QStringLiteral("Gruppe 1")), 1);
    // The last page shows the captions twice: group 0's reprinted header and group 1's own.
    EXPECT_EQ(pdf.pageText[2].count(captions), 2);
    const QString all = pdf.pageText.join(QString());
    // Every 17th row of group 0 once, with "\n" keeping e.g. "Name 0-1" from matching "Name 0-17".
    for (int i = 0; i < 120; i += 17)
        EXPECT_EQ(all.count(QStringLiteral("Name 0-%1\n").arg(i)), 1) << i;

    // Without the setting the header stands only where its group starts.
    Document plain(layout(false), &data);
    const Pdf once = writeAndRead(plain);
    ASSERT_EQ(once.pages, 3);
    // With reprintOnNewPage off, the middle page, which group 0 fills alone, shows no captions.
    EXPECT_FALSE(once.pageText[1].contains(QStringLiteral("Spalte Name")));
}
