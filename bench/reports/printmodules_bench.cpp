// Benchmarks of two print modules on generated defects, each against its bare baseline in the
// same run:
//   report_defect_forms  the defect form (TMangelbogenForm) for 1 000 defects with 3 notes and 4
//                        cost rows each to PDF through the module's export (no selection: every
//                        defect) / a bare QPdfWriter loop over the module's select and, per defect,
//                        its cost select (raw db::Query cursors) drawing the same strings at the
//                        same places in the same fonts
//   report_notes         the notes list (TDNotizForm) for 50 000 notes to PDF / the bare loop over
//                        the module's select
//
// The baselines draw the layouts the forms hold (their built-in layouts), band by band, with the
// lookup texts the modules calculate; texts that wrap are measured and drawn with word wrap.
//
// The generated databases are kept below FD_BENCH_DATA_DIR (or $FD_BENCH_DATA), named after the
// generator's version and a hash of the schema scripts. FD_BENCH_ONLY=name,... runs some only.

#include "benchdata.h"
#include "benchreport.h"
#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/tstrings.h"
#include "host/shellware/user.h"
#include "kit/reportform.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/report/format.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportobject.h"
#include "support/defectdata.h"

#include <firebird/Interface.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace Firebird;
using bench::asyncWrites;
using bench::dataDir;
using bench::secondsSince;
using bench::wanted;

namespace {



// ---- generated databases ----



// The generator writes every 50th defect soft-deleted (i % 50 == 49): this many defects leave
// `live` ones that print.
int defectsFor(int live)
{
    // Counts upward from `live` until the generated total minus its soft-deleted share reaches
    // `live`, taking (n + 1) / 50 as the number of deleted rows among n. For live = 1000: n = 1019
    // gives 1019 - 20 = 999, n = 1020 gives 1020 - 20 = 1000, so 1020 defects are generated. For
    // live = 10000 the result is 10204.
    int n = live;
    while (n - (n + 1) / 50 < live)
        ++n;
    return n;
}

// The file name carries the generator version, the schema hash and all three counts, so any change
// to one of them builds a new database instead of reusing a stale one. The database is written
// under a ".part" name and renamed only after filling, so a run that stops halfway never leaves a
// file that a later run takes as complete.
QString cachedDatabase(int defects, int notes, int costs)
{
    QDir dir(dataDir());
    dir.mkpath(QStringLiteral("."));
    const QString key = QStringLiteral("v%1-%2").arg(testing_fd::kDefectDataVersion)
                            .arg(testing_fd::SchemaHash(QStringLiteral(FD_SCHEMA_DIR)));
    // Deletes every database of another version or schema hash, and every leftover ".part" file,
    // including one of the current key that an earlier run left unfinished.
    for (const QString &f : dir.entryList({QStringLiteral("printmodules-*.fdb*")}, QDir::Files))
        if (!f.startsWith(QStringLiteral("printmodules-") + key + QLatin1Char('-')) || f.endsWith(QStringLiteral(".part")))
            dir.remove(f);
    const QString path =
        dir.filePath(QStringLiteral("printmodules-%1-d%2-n%3-c%4.fdb").arg(key).arg(defects).arg(notes).arg(costs));
    // A finished database for exactly these counts is reused as it is, and nothing is generated or
    // timed.
    if (QFileInfo::exists(path))
        return path;
    const QString part = path + QStringLiteral(".part");
    QElapsedTimer t;
    t.start();
    {
        // The database is created and closed first. `asyncWrites` is applied to the file while no
        // connection is open, and only then is it reopened for the schema and the data.
        db::Database d;
        db::ConnectionParams p;
        p.database = part;
        d.setParams(p);
        d.create();
        d.close();
    }
    asyncWrites(part);
    {
        db::Database d;
        db::ConnectionParams p;
        p.database = part;
        d.setParams(p);
        d.open();
        // The schema scripts must run before the generator, which fills the tables they create.
        db::Schema::upgrade(d, QStringLiteral(FD_SCHEMA_DIR));
        testing_fd::DefectDataOptions o;
        o.defects = defects;
        o.notesPerDefect = notes;
        o.costsPerDefect = costs;
        testing_fd::FillDefects(d, o);
        d.close();
    }
    // The generator time goes to stderr only. It is not part of any reported result.
    std::fprintf(stderr, "generator: %d defects (%d notes, %d cost rows each) in %.2f s\n", defects, notes, costs,
                 secondsSince(t));
    // The rename is the last step, so the final name appears only after the schema and all rows
    // are in place.
    if (!QFile::rename(part, path))
        throw std::runtime_error("cannot store the generated database");
    return path;
}

// Opens an existing database file. The caller owns the returned connection; `withForm` closes it
// when the form is done.
std::unique_ptr<db::Database> attach(const QString &path)
{
    auto d = std::make_unique<db::Database>();
    db::ConnectionParams p;
    p.database = path;
    d->setParams(p);
    d->open();
    return d;
}

// ---- the modules' side ----

kit::ReportForm *reportForm(const char *cls)
{
    // `qobject_cast` yields null both when the class cannot be created and when it is not a
    // `kit::ReportForm`. Either case ends the bench with the class name.
    auto *f = qobject_cast<kit::ReportForm *>(Modinfo::ReportForm(QString::fromLatin1(cls)));
    if (!f)
        throw std::runtime_error(std::string(cls) + " cannot be created");
    return f;
}

// Only the export call is timed. The error text is checked afterwards, so a failed export throws
// and never adds a time to the medians.
double exportOurs(kit::ReportForm *f, const QString &file)
{
    QElapsedTimer t;
    t.start();
    // An empty QVariant passes no selection, so the export prints every record the module's select
    // returns.
    const QString error = f->ExportPdf(file, QVariant());
    const double s = secondsSince(t);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    return s;
}

// Looks up the dataset by object name among the form's children, at any depth, and throws rather
// than return null.
db::DataSet *dataSet(kit::ReportForm *f, const QString &name)
{
    auto *ds = f->findChild<db::DataSet *>(name);
    if (!ds)
        throw std::runtime_error("no dataset " + name.toStdString());
    return ds;
}

// The select the module ran, macros filled.
QString moduleSql(kit::ReportForm *f, const QString &dataset)
{
    // Reads the macro values the dataset holds at the time of the call. `main` calls this after
    // each export, so the bare loop runs the select text with the values present after that
    // export.
    db::DataSet *ds = dataSet(f, dataset);
    QHash<QString, QString> macros;
    for (const QString &m : db::macroNames(ds->selectSql()))
        macros.insert(m, ds->macro(m));
    return db::applyMacros(ds->selectSql(), macros);
}

// The layout the module prints (its built-in one: the bench has no templates).
report::Report moduleLayout(kit::ReportForm *f, const QString &report)
{
    // The layout is returned as a value. `BarePainter` keeps only a reference to it, so it must
    // outlive the painter; `exportBare` takes it as an argument, which lasts until the call
    // returns.
    auto *r = f->findChild<report::TppReport *>(report);
    if (!r)
        throw std::runtime_error("no report " + report.toStdString());
    return r->layout();
}

TStrings lookupList(const char *name)
{
    TStrings t;
    Dm::DatenModul()->GetStrings(QString::fromLatin1(name), t, 0);
    return t;
}

// Bit i of `flag` selects entry i of `options`. For example, flag 5 (bits 0 and 2) with options A,
// B, C gives "A, C". Flag 0 gives an empty string. Bits at or past the list's end are ignored, and
// the loop stops at bit 62 so the shift stays within the positive range of qint64.
QString flagText(qint64 flag, const TStrings &options)
{
    QStringList texts;
    for (int bit = 0; bit < options.Count() && bit < 63; ++bit)
        if (flag & (qint64(1) << bit))
            texts << options.Strings(bit);
    return texts.join(QStringLiteral(", "));
}

// ---- the bare baseline ----

// A row of a cursor, kept while the groups it opens and closes are drawn.
struct Row
{
    // Points to a column map shared by all rows of one cursor. The map must outlive every row
    // fetched with it; `exportBare` keeps both maps alive for the whole run.
    const QHash<QString, int> *cols = nullptr;
    QVector<QVariant> values;
    QVariant operator[](const QString &f) const
    {
        // An unknown column, or a row without a map such as `Row{}`, yields an invalid QVariant
        // instead of failing.
        const int i = cols ? cols->value(f, -1) : -1;
        return i < 0 ? QVariant() : values.at(i);
    }
};

// Maps column names to positions. If a name occurs twice, the later position replaces the earlier
// one.
QHash<QString, int> columnsOf(db::Query &q)
{
    QHash<QString, int> cols;
    for (int i = 0; i < q.fieldCount(); ++i)
        cols.insert(q.field(i).name(), i);
    return cols;
}

// Copies the cursor's current values, so the row stays valid after the cursor moves on.
// `BarePainter` needs this to compare with the previous row and to draw group footers with it.
Row fetch(db::Query &q, const QHash<QString, int> &cols)
{
    Row r;
    r.cols = &cols;
    r.values.resize(q.fieldCount());
    for (int i = 0; i < r.values.size(); ++i)
        r.values[i] = q.value(i);
    return r;
}

using Value = std::function<QVariant(const Row &, const QString &)>;

// The sub-report's rows for a row of the main data (the defect's cost rows).
using SubRows = std::function<std::vector<Row>(const Row &, const report::Element &)>;

// Draws a layout's bands over rows handed in one by one: group headers and footers where their
// break field changes, the detail band per row, a new page where a band does not fit or a group
// starts on a new page, the page footer at the bottom of every page.
class BarePainter
{
public:
    // `m_dpmm` turns millimetres into device pixels. At the writer's 1200 dpi, one millimetre is
    // 1200 / 25.4 ≈ 47.24 pixels.
    BarePainter(QPaintDevice &dev, QPainter &p, const report::Report &layout, Value value, SubRows sub,
                std::function<void()> newPage)
        : m_p(p), m_layout(layout), m_value(std::move(value)), m_sub(std::move(sub)), m_newPage(std::move(newPage)),
          m_dpmm(dev.logicalDpiX() / 25.4)
    {
        m_title = layout.band(report::BandKind::Title);
        m_detail = layout.band(report::BandKind::Detail);
        m_footer = layout.band(report::BandKind::PageFooter);
        m_summary = layout.band(report::BandKind::Summary);
        // Group headers are kept in layout order, outermost first. Each is paired with the footer
        // of the same break field, which may be null.
        for (const report::Band *h : layout.groupHeaders()) {
            m_headers.push_back(h);
            m_groupFooters.push_back(layout.groupFooter(h->breakField));
        }
        // Bands are placed only above the page footer. For example, a 297 mm page with a 10 mm
        // bottom margin and a 5 mm footer lets content run down to 282 mm.
        m_bottom = layout.page.pageHeight() - layout.page.marginBottom - (m_footer ? m_footer->height : 0);
        m_y = layout.page.marginTop;
    }

    void row(const Row &r)
    {
        // The title band is placed once, before the first row's group headers.
        if (m_first && m_title)
            place(*m_title, r);
        size_t level = m_headers.size();
        // Finds the outermost group whose break field changed since the previous row. On the first
        // row this is level 0, so every header opens. If no field changed, level stays at the
        // header count and only the detail band is drawn.
        for (size_t i = 0; i < m_headers.size(); ++i)
            if (m_first || r[m_headers[i]->breakField] != m_last[m_headers[i]->breakField]) {
                level = i;
                break;
            }
        // Footers of the groups that end are drawn with the previous row, so they show the closing
        // group's values. For example, with headers on A and B, a change of B alone closes and
        // reopens only B.
        if (!m_first)
            closeGroups(level);
        for (size_t i = level; i < m_headers.size(); ++i) {
            // A group that starts on a new page turns the page only if something is already on it.
            // This avoids leaving an empty page.
            if (m_headers[i]->startOnNewPage && m_onPage)
                turnPage();
            place(*m_headers[i], r);
        }
        if (m_detail)
            place(*m_detail, r);
        m_last = r;
        m_first = false;
    }

    // After the last row: the open groups' footers, the summary and the last page's footer.
    int finish()
    {
        // With no rows at all, no group footer and no summary are drawn, but the page footer still
        // is, and the result is one page.
        if (!m_first) {
            closeGroups(0);
            if (m_summary)
                place(*m_summary, m_last);
        }
        pageFooter();
        return m_page;
    }

private:
    // Keeps the sub-report rows fetched while measuring a band, so drawing the same band uses them
    // without running the sub select again.
    struct SubRun
    {
        const report::Element *element;
        std::vector<Row> rows;
    };

    double px(double mm) const { return mm * m_dpmm; }

    const QFont &font(const report::Element &e)
    {
        // Fonts are cached by element address, which stays valid because the painter draws from
        // one layout that it holds by reference.
        auto it = m_fonts.find(&e);
        if (it == m_fonts.end()) {
            QFont q(e.font.family);
            q.setPointSizeF(e.font.pointSize);
            q.setBold(e.font.bold);
            q.setItalic(e.font.italic);
            q.setUnderline(e.font.underline);
            it = m_fonts.insert(&e, q);
        }
        return *it;
    }

    // The font's metrics on the device (for wrapping and for cutting a line at its width).
    const QFontMetricsF &metrics(const report::Element &e)
    {
        auto it = m_metrics.find(&e);
        // Metrics are taken on the painter's device, so widths and heights match the device
        // resolution instead of the screen's.
        if (it == m_metrics.end())
            it = m_metrics.insert(&e, QFontMetricsF(font(e), m_p.device()));
        return *it;
    }

    QString fieldText(const report::Element &e, const Row &r) { return report::FormatValue(m_value(r, e.field), e.format); }

    // The height a memo's text takes at its width (mm).
    double memoHeight(const report::Element &e, const QString &s)
    {
        if (s.isEmpty())
            return 0;
        // Lays out the text at the element's width with an effectively unlimited height, then
        // converts the wrapped height back to millimetres.
        const QRectF r = metrics(e).boundingRect(QRectF(0, 0, px(e.width), 1e9), Qt::TextWordWrap, s);
        return r.height() / m_dpmm;
    }

    // The band's height for row `r` (grown by its memos and sub-reports) and the sub-reports' rows.
    double measure(const report::Band &b, const Row &r, std::vector<SubRun> &subs)
    {
        // The band grows by the largest excess of any single element, not by the sum of the
        // excesses. Elements shorter than their own height never shrink the band, because the
        // growth starts at 0.
        double grow = 0;
        for (const report::Element &e : b.elements) {
            if (e.kind == report::ElementKind::Memo && e.autoGrow)
                grow = std::max(grow, memoHeight(e, fieldText(e, r)) - e.height);
            else if (e.kind == report::ElementKind::SubReport) {
                // Runs the sub select here, once per placement of the band. The rows travel on in
                // `subs` to `draw`.
                SubRun s{&e, m_sub(r, e)};
                double h = 0;
                for (const report::Band &sb : e.bands)
                    h += sb.kind == report::BandKind::Detail ? sb.height * double(s.rows.size()) : sb.height;
                grow = std::max(grow, h - e.height);
                subs.push_back(std::move(s));
            }
        }
        return b.height + grow;
    }

    void text(const report::Element &e, double top, double left, const QString &s, bool wrap = false)
    {
        if (s.isEmpty())
            return;
        m_p.setFont(font(e));
        const int align = e.alignment == report::Alignment::Right    ? Qt::AlignRight
                          : e.alignment == report::Alignment::Center ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft;
        if (wrap)
            m_p.drawText(QRectF(px(left + e.x), px(top + e.y), px(e.width), 1e6), Qt::TextWordWrap | align, s);
        else   // a line cut at its width with "…", as the preview shows it
            m_p.drawText(QRectF(px(left + e.x), px(top + e.y), px(e.width), px(e.height)), Qt::AlignTop | align,
                         metrics(e).elidedText(s, Qt::ElideRight, px(e.width)));
    }

    void line(const report::Element &e, double top, double left)
    {
        // The line runs from the element's top-left to its bottom-right corner, so a height of 0
        // gives a horizontal line.
        m_p.setPen(QPen(Qt::black, px(e.lineWidth)));
        m_p.drawLine(QPointF(px(left + e.x), px(top + e.y)), QPointF(px(left + e.x + e.width), px(top + e.y + e.height)));
    }

    // Draws the band's elements at `top` (mm from the page's top edge), `left` from the margin.
    void draw(const report::Band &b, double top, double left, const Row &r, const std::vector<SubRun> &subs,
              const std::vector<double> *sums = nullptr, size_t count = 0)
    {
        for (const report::Element &e : b.elements) {
            switch (e.kind) {
            case report::ElementKind::Label:
                text(e, top, left, e.text);
                break;
            case report::ElementKind::DataField:
                text(e, top, left, fieldText(e, r));
                break;
            case report::ElementKind::Memo:
                text(e, top, left, fieldText(e, r), true);
                break;
            case report::ElementKind::SystemVariable: {
                // Both placeholders receive the current page number, because the total is not
                // known in a single pass. Other system variables show the time the painter was
                // built, which is the same on every page.
                const QString v = e.systemVariable == report::SystemVariable::PageNOfM
                                      ? e.text.arg(m_page).arg(m_page)
                                      : e.text.arg(report::FormatValue(m_printed, e.format));
                text(e, top, left, v);
                break;
            }
            case report::ElementKind::CalcVariable: {
                // Outside a sub-report, `sums` is null and `count` is 0, so a calculated variable
                // prints 0. `drawSub` passes the running total and the row count.
                double v = double(count);
                if (e.calculation == report::Calculation::Sum && sums)
                    v = sums->empty() ? 0 : sums->front();
                text(e, top, left, report::FormatValue(v, e.format));
                break;
            }
            case report::ElementKind::Line:
                line(e, top, left);
                break;
            case report::ElementKind::SubReport:
                // A sub-report is drawn only from the rows `measure` fetched for this same element
                // during this placement.
                for (const SubRun &s : subs)
                    if (s.element == &e)
                        drawSub(e, top + e.y, left + e.x, s.rows);
                break;
            default:
                break;
            }
        }
    }

    void drawSub(const report::Element &e, double top, double left, const std::vector<Row> &rows)
    {
        const std::vector<SubRun> none;
        // If several bands sum a field, the last one found decides which field is totalled.
        const report::Band *sum = nullptr;
        QString sumField;
        for (const report::Band &b : e.bands)
            for (const report::Element &x : b.elements)
                if (x.kind == report::ElementKind::CalcVariable && x.calculation == report::Calculation::Sum) {
                    sumField = x.field;
                    sum = &b;
                }
        // The total grows while the detail rows are drawn, so a band after the detail shows the
        // full sum, and a band before it shows 0.
        std::vector<double> total{0};
        double y = top;
        for (const report::Band &b : e.bands) {
            if (b.kind == report::BandKind::Detail) {
                for (const Row &r : rows) {
                    // Nested sub-reports get no rows, so only one level of sub-report is drawn.
                    draw(b, y, left, r, none);
                    y += b.height;
                    if (sum)
                        total[0] += r[sumField].toDouble();
                }
            } else {
                // Non-detail bands take their field values from the first row, or from an empty
                // row when there are none, which prints nothing for data fields.
                draw(b, y, left, rows.empty() ? Row{} : rows.front(), none, &total, rows.size());
                y += b.height;
            }
        }
    }

    void pageFooter()
    {
        // The page footer shows values of the last row placed before the page turned.
        if (m_footer)
            draw(*m_footer, m_bottom, m_layout.page.marginLeft, m_last, {});
    }

    void turnPage()
    {
        // The footer is drawn before the device turns the page, because it belongs to the page
        // being left.
        pageFooter();
        m_newPage();
        ++m_page;
        m_y = m_layout.page.marginTop;
        // Marks the new page empty, so the next band is placed even if it is taller than the page.
        // Without this, pages would turn without end.
        m_onPage = false;
    }

    void place(const report::Band &b, const Row &r)
    {
        std::vector<SubRun> subs;
        // The band is measured first, which also fetches its sub-report rows. The page turns only
        // if the band would cross the footer line and something is already on the page.
        const double h = measure(b, r, subs);
        if (m_onPage && m_y + h > m_bottom)
            turnPage();
        draw(b, m_y, m_layout.page.marginLeft, r, subs);
        m_y += h;
        m_onPage = true;
    }

    void closeGroups(size_t level)
    {
        // Closes groups from the innermost outwards, down to `level`. The `i-- > level` form
        // counts down on an unsigned index without wrapping below 0.
        for (size_t i = m_headers.size(); i-- > level;)
            if (m_groupFooters[i])
                place(*m_groupFooters[i], m_last);
    }

    QPainter &m_p;
    const report::Report &m_layout;
    Value m_value;
    SubRows m_sub;
    std::function<void()> m_newPage;
    double m_dpmm;
    const report::Band *m_title = nullptr, *m_detail = nullptr, *m_footer = nullptr, *m_summary = nullptr;
    std::vector<const report::Band *> m_headers, m_groupFooters;
    QHash<const report::Element *, QFont> m_fonts;
    QHash<const report::Element *, QFontMetricsF> m_metrics;
    // Taken once at construction, so every page shows the same print time.
    const QDateTime m_printed = QDateTime::currentDateTime();
    double m_bottom = 0, m_y = 0;
    int m_page = 1;
    bool m_first = true, m_onPage = false;
    Row m_last;
};

// Runs the bare loop over `sql` to `file`; `sub` is the select of the sub-report's rows with its
// parameter (none for a plain list). Returns the seconds and the rows drawn.
struct BareResult
{
    double seconds = 0;
    qint64 rows = 0;
    int pages = 0;
};

BareResult exportBare(db::Database &d, const QString &sql, const report::Report &layout, const Value &value,
                      const QString &subSql, const QString &file)
{
    QElapsedTimer t;
    t.start();
    BareResult res;
    // One read transaction serves both the main cursor and the sub select, so both see the same
    // data. It is inside the timed span, up to the commit.
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    db::Query q(&d, &tr);
    q.setSql(sql);
    q.open();
    const QHash<QString, int> cols = columnsOf(q);

    db::Query sub(&d, &tr);
    QHash<QString, int> subCols;
    if (!subSql.isEmpty()) {
        sub.setSql(subSql);
        // The sub select is prepared once and reopened for each defect with a new parameter.
        sub.setReusePrepared(true);
    }
    SubRows subRows = [&](const Row &r, const report::Element &e) {
        std::vector<Row> rows;
        if (subSql.isEmpty())
            return rows;
        // Binds the sub-report's parameter to the parent row's field named by the element, here
        // the defect's key for its cost rows.
        sub.setParam(e.parameter, r[e.parameterField]);
        sub.open();
        // The sub cursor's column map is built on its first open and reused for every later one.
        if (subCols.isEmpty())
            subCols = columnsOf(sub);
        for (; !sub.eof(); sub.next())
            rows.push_back(fetch(sub, subCols));
        sub.close();
        return rows;
    };

    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With zero margins, the layout's millimetre positions are measured from the sheet's edge,
    // which is how `BarePainter` places them.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(1200);
    QPainter p(&writer);
    BarePainter bare(writer, p, layout, value, subRows, [&] { writer.newPage(); });
    for (; !q.eof(); q.next()) {
        bare.row(fetch(q, cols));
        ++res.rows;
    }
    res.pages = bare.finish();
    // Ending the painter finishes the PDF file inside the timed span, before the cursor is closed
    // and the transaction committed.
    p.end();
    q.close();
    tr.commit();
    res.seconds = secondsSince(t);
    return res;
}

qint64 countOf(db::Database &d, const QString &sql)
{
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    // Expects a select with a single value, such as a count. A null result converts to 0.
    const QVariant n = db::Query::selectValue(tr, sql);
    tr.commit();
    return n.toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform, so the bench runs without a display unless the caller
    // sets a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Config, install dir, protocol and client all point into this temporary directory, which is
    // removed when `main` returns.
    QTemporaryDir home;
    // In scripted mode, a dialog that would have asked the user is reported on stderr.
    Dialogs::setScripted(true, [](const QString &what) { std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(what)); });
    Cfg::SetConfigDir(QDir(home.path()).filePath(QStringLiteral("config")));
    Cfg::SetInstallDir(home.path());
    Cfg::SetProgramName(QStringLiteral("fehlerdoku"));
    Systools::Protocol::instance().setDirectory(QDir(home.path()).filePath(QStringLiteral("Protokoll")));
    User::SetCurrentUser(QStringLiteral("chefin"), 128, 3);
    User::SetCurrentMandant(QStringLiteral("Bench"), home.path());

    const QString modDir = QDir(home.path()).filePath(QStringLiteral("Module"));
    QDir().mkpath(modDir);
    // The built module files are linked under the names `LoadModules` finds in the module
    // directory.
    QFile::link(QStringLiteral(FD_MANGELBOGEN_MDL), QDir(modDir).filePath(QStringLiteral("Mangelbogendruck.mdl")));
    QFile::link(QStringLiteral(FD_VERMERK_MDL), QDir(modDir).filePath(QStringLiteral("Vermerkdruck.mdl")));
    const Modinfo::LoadResult lr = Modinfo::LoadModules(modDir, true);
    // The run stops if any module failed to load or either form class is missing, printing the
    // load failures.
    if (!lr.failed.isEmpty() || !Modinfo::FindClass(QStringLiteral("TMangelbogenForm"))
        || !Modinfo::FindClass(QStringLiteral("TDNotizForm"))) {
        std::fprintf(stderr, "%s\n", qPrintable(lr.failed.join(QLatin1Char('\n'))));
        return 1;
    }
    // FD_BENCH_PDF_DIR keeps the last PDFs of both sides there (<name>.pdf, <name>.pdf.bare.pdf).
    const QString pdfDir = qEnvironmentVariableIsEmpty("FD_BENCH_PDF_DIR") ? home.path() : qEnvironmentVariable("FD_BENCH_PDF_DIR");
    // Three rounds unless `FD_BENCH_ROUNDS` sets a count. Each result is the median over the
    // rounds.
    const int rounds = qEnvironmentVariableIsSet("FD_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("FD_BENCH_ROUNDS") : 3;
    const bool detail = qEnvironmentVariableIntValue("FD_BENCH_DETAIL") != 0;

    try {
        // Runs `fn` with the form `cls` on the database at `path` (the form bound to it).
        auto withForm = [&](const QString &path, const char *cls, const std::function<void(db::Database &, kit::ReportForm *)> &fn) {
            auto d = attach(path);
            // The data module is bound to the database before the form is created, and unbound
            // only after the form is destroyed and pending events have run. The database closes
            // last.
            Dm::DatenModul()->setDatabase(d.get());
            kit::ReportForm *f = reportForm(cls);
            fn(*d, f);
            Modinfo::DestroyForm(f);
            app.processEvents();
            Dm::DatenModul()->setDatabase(nullptr);
            d->close();
        };

        if (wanted("report_defect_forms")) {
            const int live = 1000;
            // Generates 1020 defects, so 1000 remain live to print, each with 3 notes and 4 cost
            // rows.
            const QString path = cachedDatabase(defectsFor(live), 3, 4);
            withForm(path, "TMangelbogenForm", [&](db::Database &d, kit::ReportForm *f) {
                const QString pdf = QDir(pdfDir).filePath(QStringLiteral("report_defect_forms.pdf"));
                const TStrings typen = lookupList("APP$FEHLERTYPEN"), status = lookupList("APP$FEHLERSTATUS"),
                               flags = lookupList("APP$FEHLERNOTIZFLAGS");
                // The calculated fields as the module has them.
                const Value value = [&](const Row &r, const QString &field) -> QVariant {
                    auto lookup = [](const TStrings &list, const QVariant &v) -> QVariant {
                        // Null and invalid values print as empty text. Any other value is looked
                        // up by its number in the list.
                        return v.isNull() || !v.isValid() ? QString() : list.TextOf(v.toLongLong());
                    };
                    if (field == QLatin1String("FEHLERTYPTEXT"))
                        return lookup(typen, r[QStringLiteral("FEHLERTYP")]);
                    if (field == QLatin1String("ERLEDIGTTEXT"))
                        return lookup(status, r[QStringLiteral("ERLEDIGT")]);
                    if (field == QLatin1String("NOTIZFLAGTEXT"))
                        return flagText(r[QStringLiteral("NOTIZFLAG")].toLongLong(), flags);
                    // Both fields are the defect's ID under another name.
                    if (field == QLatin1String("ID_AUSWERTUNG") || field == QLatin1String("ID_NOTIZEN"))
                        return r[QStringLiteral("ID")];
                    // The hint text appears only on rows whose note ID is null, which the code
                    // treats as defects without notes.
                    if (field == QLatin1String("NOTIZHINWEIS"))
                        return r[QStringLiteral("NOTIZID")].isNull() ? QStringLiteral("Keine Notizen vorhanden.") : QString();
                    return r[field];
                };
                std::vector<double> ours, base;
                BareResult last;
                // Each round runs the module's export and then the bare loop, so both sides see
                // the same state of the database cache. Each overwrites its PDF, so only the last
                // round's files remain.
                for (int i = 0; i < rounds; ++i) {
                    ours.push_back(exportOurs(f, pdf));
                    // Checked once, after the first export. If the generated data do not hold
                    // exactly 1000 live defects with 3000 notes and 4000 cost rows, the run fails,
                    // because the two sides would then not print the stated amounts.
                    if (i == 0) {
                        const qint64 n = countOf(d, QStringLiteral("select count(*) from FEHLER where DD is null"));
                        const qint64 costs = countOf(d, QStringLiteral(
                            "select count(*) from FKOSTEN K join FEHLER F on F.ID = K.FEHLER_ID where F.DD is null"));
                        const qint64 notes = countOf(d, QStringLiteral(
                            "select count(*) from FENOTIZ N join FEHLER F on F.ID = N.FEHLER_ID where F.DD is null"));
                        if (n != live || costs != 4 * live || notes != 3 * live)
                            throw std::runtime_error("the generated defects are not 1 000 with 3 notes and 4 cost rows each");
                    }
                    // The bare loop uses the module's own select, layout and cost select, so only
                    // the drawing path differs between the two sides.
                    last = exportBare(d, moduleSql(f, QStringLiteral("Fehler")), moduleLayout(f, QStringLiteral("ppRekl")),
                                      value, dataSet(f, QStringLiteral("Kosten"))->selectSql(), pdf + QStringLiteral(".bare.pdf"));
                    base.push_back(last.seconds);
                }
                if (detail)
                    std::fprintf(stderr, "defect forms: bare %lld rows, %d pages; runs ours %s\n", last.rows, last.pages,
                                 qPrintable([&] {
                                     QStringList s;
                                     for (double x : ours)
                                         s << QString::number(x, 'f', 3);
                                     return s.join(QLatin1Char(' '));
                                 }()));
                bench::report("report_defect_forms", live, bench::median(ours), bench::median(base));
            });
        }

        if (wanted("report_notes")) {
            // 50 000 notes at 5 per defect need 10 000 live defects, which `defectsFor` turns into
            // 10 204 generated ones.
            const int notesPerDefect = 5, live = 50000 / notesPerDefect;
            const QString path = cachedDatabase(defectsFor(live), notesPerDefect, 2);
            withForm(path, "TDNotizForm", [&](db::Database &d, kit::ReportForm *f) {
                const QString pdf = QDir(pdfDir).filePath(QStringLiteral("report_notes.pdf"));
                const TStrings typen = lookupList("APP$FEHLERTYPEN"), status = lookupList("APP$FEHLERSTATUS"),
                               ursachen = lookupList("APP$FEHLERURSACHE"), flags = lookupList("APP$FEHLERNOTIZFLAGS");
                const Value value = [&](const Row &r, const QString &field) -> QVariant {
                    auto lookup = [](const TStrings &list, const QVariant &v) -> QVariant {
                        // Lookup texts are cut to 40 characters and flag texts to 200, so wrapping
                        // and cutting see the same strings on both sides.
                        return v.isNull() ? QString() : list.TextOf(v.toLongLong()).left(40);
                    };
                    if (field == QLatin1String("FEHLERTYPTEXT"))
                        return lookup(typen, r[QStringLiteral("FEHLERTYP")]);
                    if (field == QLatin1String("STATUSTEXT"))
                        return lookup(status, r[QStringLiteral("STATUS")]);
                    if (field == QLatin1String("URSACHETEXT"))
                        return lookup(ursachen, r[QStringLiteral("URSACHE")]);
                    if (field == QLatin1String("FLAGTEXT"))
                        return flagText(r[QStringLiteral("FLAG")].toLongLong(), flags).left(200);
                    return r[field];
                };
                std::vector<double> ours, base;
                BareResult last;
                for (int i = 0; i < rounds; ++i) {
                    ours.push_back(exportOurs(f, pdf));
                    last = exportBare(d, moduleSql(f, QStringLiteral("NotizenListe")),
                                      moduleLayout(f, QStringLiteral("ppReport")), value, QString(),
                                      pdf + QStringLiteral(".bare.pdf"));
                    base.push_back(last.seconds);
                }
                // Checked on the last bare run only: it must have drawn exactly 50 000 notes,
                // otherwise the reported row count would not match the header's amount.
                if (last.rows != 50000)
                    throw std::runtime_error("the notes list printed " + std::to_string(last.rows) + " notes, not 50 000");
                if (detail)
                    std::fprintf(stderr, "notes: bare %lld rows, %d pages\n", last.rows, last.pages);
                bench::report("report_notes", last.rows, bench::median(ours), bench::median(base));
            });
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "printmodules_bench: %s\n", e.what());
        return 1;
    } catch (...) {
        // Exceptions that are not `std::exception` are reported through the host's text for the
        // current exception.
        std::fprintf(stderr, "printmodules_bench: %s\n", qPrintable(Systools::CurrentExceptionText()));
        return 1;
    }
    // Remaining forms are destroyed only on success. Every failure returns 1 before this point.
    Modinfo::DestroyAllForms();
    return 0;
}
