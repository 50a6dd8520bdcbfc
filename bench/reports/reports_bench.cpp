// Person list report benchmarks, each against its bare baseline in the same run:
//   report_pdf                 the long person list for 10 000 persons to PDF through the module's
//                              export / a bare QPdfWriter loop over the same select (db::Query)
//                              drawing the same strings at the same places
//   report_scale               the same export for 100 000 persons / for 10 000 persons
//   report_preview_first_page  from the preview action (code 0) for 100 000 persons to the first
//                              page painted in the preview / the select opened and one page drawn
//                              bare on a QImage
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
#include "personlayouts.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/report/format.h"
#include "support/defectdata.h"
#include "support/persondata.h"

#include <firebird/Interface.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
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



QString cachedDatabase(int persons)
{
    // Persons databases follow the same scheme as the defect ones: key from generator version and
    // schema hash, stale files and ".part" leftovers removed, and the file renamed only when
    // complete.
    QDir dir(dataDir());
    dir.mkpath(QStringLiteral("."));
    const QString key = QStringLiteral("v%1-%2").arg(testing_fd::kPersonDataVersion)
                            .arg(testing_fd::SchemaHash(QStringLiteral(FD_SCHEMA_DIR)));
    for (const QString &f : dir.entryList({QStringLiteral("persons-*.fdb*")}, QDir::Files))
        if (!f.startsWith(QStringLiteral("persons-") + key + QLatin1Char('-')) || f.endsWith(QStringLiteral(".part")))
            dir.remove(f);
    // The person count is part of the name, so the 10 000 and 100 000 databases exist side by
    // side.
    const QString path = dir.filePath(QStringLiteral("persons-%1-n%2.fdb").arg(key).arg(persons));
    if (QFileInfo::exists(path))
        return path;
    const QString part = path + QStringLiteral(".part");
    QElapsedTimer t;
    t.start();
    {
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
        db::Schema::upgrade(d, QStringLiteral(FD_SCHEMA_DIR));
        testing_fd::PersonDataOptions o;
        o.persons = persons;
        testing_fd::FillPersons(d, o);
        d.close();
    }
    // Generator time goes to stderr only and is not part of any reported result.
    std::fprintf(stderr, "generator: %d persons in %.2f s\n", persons, secondsSince(t));
    if (!QFile::rename(part, path))
        throw std::runtime_error("cannot store the generated database");
    return path;
}

// Opens an existing file. The caller owns the connection and closes it.
std::unique_ptr<db::Database> attach(const QString &path)
{
    auto d = std::make_unique<db::Database>();
    db::ConnectionParams p;
    p.database = path;
    d->setParams(p);
    d->open();
    return d;
}

// ---- the module's side ----

kit::ReportForm *personList()
{
    // Returns null if the class cannot be created or is not a `kit::ReportForm`; `withDatabase`
    // checks for that.
    return qobject_cast<kit::ReportForm *>(Modinfo::ReportForm(QStringLiteral("TNamenslisteForm")));
}

// The long list chosen as the user does (stored for the next action).
void chooseLongList(kit::ReportForm *f)
{
    auto *format = f->findChild<QComboBox *>(QStringLiteral("cbFormat"));
    // `setCurrentIndex` alone does not emit `activated`, which Qt sends only for user choices. So
    // the signal is emitted by hand to run the form's handler as a user's choice would.
    format->setCurrentIndex(1);
    emit format->activated(1);
}

double exportOurs(kit::ReportForm *f, const QString &file)
{
    QElapsedTimer t;
    t.start();
    // An empty QVariant passes no selection. A non-empty error text throws after timing, so failed
    // runs never count.
    const QString error = f->ExportPdf(file, QVariant());
    const double s = secondsSince(t);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    return s;
}

// The select the module ran, macros filled.
QString moduleSql(kit::ReportForm *f)
{
    // Reads the macro values the dataset holds now. `main` calls this after an export.
    auto *ds = f->findChild<db::DataSet *>(QStringLiteral("Personen"));
    QHash<QString, QString> macros;
    for (const QString &m : db::macroNames(ds->selectSql()))
        macros.insert(m, ds->macro(m));
    return db::applyMacros(ds->selectSql(), macros);
}

// ---- the bare baseline: the long list's strings at the layout's places ----

QString clean(QString s)
{
    // Removes line breaks, trims, drops one leading comma and trims again. For example, " ,
    // Berlin\r\n" becomes "Berlin".
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    s = s.trimmed();
    if (s.startsWith(QLatin1Char(',')))
        s.remove(0, 1);
    return s.trimmed();
}

class BarePainter
{
public:
    BarePainter(QPaintDevice &dev, const report::Report &layout, const TStrings &types)
        : m_layout(layout), m_types(types), m_dpmm(dev.logicalDpiX() / 25.4)
    {
        // If the layout has several bands of one kind, the last one is used. `run` requires a
        // detail band.
        for (const report::Band &b : layout.bands) {
            if (b.kind == report::BandKind::GroupHeader)
                m_group = &b;
            else if (b.kind == report::BandKind::Detail)
                m_detail = &b;
            else if (b.kind == report::BandKind::PageFooter)
                m_footer = &b;
            else if (b.kind == report::BandKind::Title)
                m_title = &b;
        }
        m_bottom = layout.page.pageHeight() - layout.page.marginBottom - (m_footer ? m_footer->height : 0);
    }

    // Only family, size and bold are carried over.
    QFont font(const report::Font &f)
    {
        QFont q(f.family);
        q.setPointSizeF(f.pointSize);
        q.setBold(f.bold);
        return q;
    }

    double px(double mm) const { return mm * m_dpmm; }

    void text(QPainter &p, const report::Element &e, double top, const QString &s)
    {
        p.setFont(font(e.font));
        const QRectF r(px(m_layout.page.marginLeft + e.x), px(top + e.y), px(e.width), px(e.height));
        // Memo text wraps inside a fixed 40 mm box, whatever the element's height. Other text is
        // drawn at the top-left of its box without cutting.
        if (e.kind == report::ElementKind::Memo)
            p.drawText(QRectF(r.x(), r.y(), r.width(), px(40)), Qt::TextWordWrap, s);
        else
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop, s);
    }

    void band(QPainter &p, const report::Band &b, double top, const std::function<QString(const QString &)> &value)
    {
        for (const report::Element &e : b.elements) {
            switch (e.kind) {
            case report::ElementKind::Label:
                text(p, e, top, e.text);
                break;
            case report::ElementKind::DataField:
            case report::ElementKind::Memo:
                text(p, e, top, report::FormatValue(value(e.field), e.format));
                break;
            case report::ElementKind::SystemVariable:
                // The page variable shows only the current page. Any other system variable shows
                // the current time, read at each draw.
                text(p, e, top, e.systemVariable == report::SystemVariable::PageNOfM
                                    ? QStringLiteral("Seite %1").arg(m_page)
                                    : QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
                break;
            case report::ElementKind::Line:
                // Lines use the painter's current pen.
                p.drawLine(QPointF(px(m_layout.page.marginLeft + e.x), px(top + e.y)),
                           QPointF(px(m_layout.page.marginLeft + e.x + e.width), px(top + e.y + e.height)));
                break;
            default:
                break;
            }
        }
    }

    // Draws rows from `q` until the page is full or `stopAfterPage` pages are done; `newPage` turns
    // the device's page. Returns the pages drawn.
    int run(QPainter &p, db::Query &q, const std::function<void()> &newPage, int stopAfterPage = 0)
    {
        // The type column drives both the group breaks and the type-name lookup.
        const int typCol = q.fieldIndex(QStringLiteral("TYP"));
        QHash<QString, int> cols;
        for (int i = 0; i < q.fieldCount(); ++i)
            cols.insert(q.field(i).name(), i);
        auto value = [&](const QString &f) -> QVariant {
            // TYPNAME is resolved from the person type list by the row's type number.
            if (f == QLatin1String("TYPNAME"))
                return m_types.TextOf(q.value(typCol).toLongLong());
            // A field ending in "_DRUCK" prints its base column cleaned. For example, ORT_DRUCK
            // reads ORT, since `chopped(6)` drops the suffix.
            if (f.endsWith(QLatin1String("_DRUCK")))
                return clean(q.value(cols.value(f.chopped(6))).toString());
            return q.value(cols.value(f, -1));
        };
        auto str = [&](const QString &f) { return value(f).toString(); };
        m_page = 1;
        double y = m_layout.page.marginTop;
        auto footer = [&] {
            if (m_footer)
                band(p, *m_footer, m_bottom, str);
        };
        // The title is drawn once, at the top of the first page.
        if (m_title) {
            band(p, *m_title, y, str);
            y += m_title->height;
        }
        QVariant lastTyp;
        bool rowsOnPage = false;
        for (; !q.eof(); q.next()) {
            const QVariant typ = q.value(typCol);
            // `lastTyp` starts invalid, so the first row always opens a group.
            const bool groupStarts = !lastTyp.isValid() || typ != lastTyp;
            // Space is reserved for the detail row plus, when a group starts, its header, so a
            // header never ends up alone at the bottom of a page.
            const double need = m_detail->height + (groupStarts && m_group ? m_group->height : 0);
            // Turns the page when the group must start on a new page and the page already has
            // rows, or when the row does not fit above the footer.
            if ((groupStarts && m_group && m_group->startOnNewPage && rowsOnPage) || y + need > m_bottom) {
                footer();
                // With a page limit, the run stops once that page's footer is drawn. The row that
                // did not fit is left undrawn, so `firstPageBare` draws exactly one page.
                if (stopAfterPage && m_page >= stopAfterPage)
                    return m_page;
                newPage();
                ++m_page;
                y = m_layout.page.marginTop;
                rowsOnPage = false;
            }
            if (groupStarts && m_group) {
                band(p, *m_group, y, str);
                y += m_group->height;
            }
            band(p, *m_detail, y, str);
            y += m_detail->height;
            rowsOnPage = true;
            lastTyp = typ;
        }
        footer();
        return m_page;
    }

private:
    const report::Report &m_layout;
    const TStrings &m_types;
    double m_dpmm;
    const report::Band *m_group = nullptr, *m_detail = nullptr, *m_footer = nullptr, *m_title = nullptr;
    double m_bottom = 0;
    int m_page = 1;
};

double exportBare(db::Database &d, const QString &sql, const TStrings &types, const QString &file)
{
    QElapsedTimer t;
    t.start();
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    db::Query q(&d, &tr);
    q.setSql(sql);
    q.open();
    // The bare side uses the long-list layout built here, and its construction is inside the timed
    // span.
    const report::Report layout = personlist::LongList();
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(1200);
    QPainter p(&writer);
    BarePainter bare(writer, layout, types);
    // The pages drawn are not used; only the time is.
    bare.run(p, q, [&] { writer.newPage(); });
    p.end();
    q.close();
    tr.commit();
    return secondsSince(t);
}

double firstPageBare(db::Database &d, const QString &sql, const TStrings &types)
{
    QElapsedTimer t;
    t.start();
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    db::Query q(&d, &tr);
    q.setSql(sql);
    q.open();
    const report::Report layout = personlist::LongList();
    // 3780 dots per metre is 96 dpi, at which A4 (210 × 297 mm) is about 794 × 1123 pixels. The
    // painter's millimetre scale follows from the image's DPI.
    QImage img(794, 1123, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    QPainter p(&img);
    BarePainter bare(img, layout, types);
    bare.run(p, q, [] {}, 1);
    p.end();
    // The clock stops once the page is drawn. Closing the cursor and committing are left out,
    // unlike `exportBare`.
    const double s = secondsSince(t);
    q.close();
    tr.commit();
    return s;
}

// From the preview action to the first paint of the page view in the preview; the preview is
// closed right after that paint.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only the first matching paint counts. Later paint events pass through untouched.
        if (e->type() != QEvent::Paint || done)
            return false;
        auto *w = qobject_cast<QWidget *>(o);
        auto *area = w ? qobject_cast<QAbstractScrollArea *>(w->parentWidget()) : nullptr;
        // A paint counts only if it is on the viewport of a scroll area inside a window of
        // `report::PreviewDialog`. Paints of other widgets in the dialog do not count.
        if (!area || area->viewport() != w || !w->window()->inherits("report::PreviewDialog"))
            return false;
        done = true;
        QDialog *dlg = qobject_cast<QDialog *>(w->window());
        // After the paint itself: the time, then the preview goes.
        QTimer::singleShot(0, dlg, [this, dlg] {
            seconds = secondsSince(clock);
            dlg->reject();
        });
        // Returning false lets the paint go ahead as usual.
        return false;
    }
    QElapsedTimer clock;
    bool done = false;
    // Stays -1 until the probe's timer fires, which is how `previewOurs` detects a preview without
    // a painted page.
    double seconds = -1;
};

double previewOurs(QApplication &app, kit::ReportForm *f)
{
    FirstPaint probe;
    // The filter is installed on the application, so it sees paint events of every widget,
    // including the preview dialog that the action creates.
    app.installEventFilter(&probe);
    probe.clock.start();
    bool result = false;
    // The probe's timer can fire only in an event loop run during this call. Closing the dialog
    // there lets the action return.
    f->RMIAction(f->RMI, 0, result);
    app.removeEventFilter(&probe);
    if (probe.seconds < 0)
        throw std::runtime_error("the preview painted no page");
    return probe.seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    Dialogs::setScripted(true, [](const QString &what) { std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(what)); });
    Cfg::SetConfigDir(QDir(home.path()).filePath(QStringLiteral("config")));
    Cfg::SetInstallDir(home.path());
    Cfg::SetProgramName(QStringLiteral("fehlerdoku"));
    Systools::Protocol::instance().setDirectory(QDir(home.path()).filePath(QStringLiteral("Protokoll")));
    User::SetCurrentUser(QStringLiteral("chefin"), 128, 3);
    // The client's directory is the temporary home, as in the module setup.
    User::SetCurrentMandant(QStringLiteral("Bench"), home.path());

    const QString modDir = QDir(home.path()).filePath(QStringLiteral("Module"));
    QDir().mkpath(modDir);
    // The module is linked under the name `LoadModules` finds in the module directory.
    QFile::link(QStringLiteral(FD_NAMENSLISTE_MDL), QDir(modDir).filePath(QStringLiteral("Namenslistendruck.mdl")));
    const Modinfo::LoadResult lr = Modinfo::LoadModules(modDir, true);
    if (!lr.failed.isEmpty() || !Modinfo::FindClass(QStringLiteral("TNamenslisteForm"))) {
        std::fprintf(stderr, "%s\n", qPrintable(lr.failed.join(QLatin1Char('\n'))));
        return 1;
    }
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("liste.pdf"));
    // The round count is fixed here; `FD_BENCH_ROUNDS` is not read.
    const int rounds = 3;

    try {
        // `report_scale` needs both databases, because its baseline is the 10 000-person export
        // time.
        const bool need10k = wanted("report_pdf") || wanted("report_scale");
        const bool need100k = wanted("report_scale") || wanted("report_preview_first_page");
        // Databases are generated before any form exists, so generation time never mixes with a
        // measurement.
        const QString path10k = need10k ? cachedDatabase(10000) : QString();
        const QString path100k = need100k ? cachedDatabase(100000) : QString();

        // Runs `fn` with the person list on the database at `path` (the form bound to it).
        auto withDatabase = [&](const QString &path, const std::function<void(db::Database &, kit::ReportForm *)> &fn) {
            auto d = attach(path);
            Dm::DatenModul()->setDatabase(d.get());
            kit::ReportForm *f = personList();
            if (!f)
                throw std::runtime_error("TNamenslisteForm cannot be created");
            // Every run uses the long list, picked before the first action.
            chooseLongList(f);
            fn(*d, f);
            Modinfo::DestroyForm(f);
            app.processEvents();
            Dm::DatenModul()->setDatabase(nullptr);
            d->close();
        };
        auto typeList = [] {
            TStrings t;
            Dm::DatenModul()->GetStrings(QStringLiteral("APP$PERSONENTYP"), t, 0);
            return t;
        };

        // Filled during the 10 000-person rounds even when `report_pdf` is not wanted, since
        // `report_scale` reports its median as the baseline.
        std::vector<double> ours10k;
        if (need10k) {
            withDatabase(path10k, [&](db::Database &d, kit::ReportForm *f) {
                std::vector<double> base;
                const TStrings types = typeList();
                for (int i = 0; i < rounds; ++i) {
                    // Each round runs the module's export and then the bare loop, so both sides
                    // see the same cache state.
                    ours10k.push_back(exportOurs(f, pdf));
                    base.push_back(exportBare(d, moduleSql(f), types, pdf + QStringLiteral(".bare.pdf")));
                }
                if (wanted("report_pdf"))
                    bench::report("report_pdf", 10000, bench::median(ours10k), bench::median(base));
            });
        }
        if (need100k) {
            withDatabase(path100k, [&](db::Database &d, kit::ReportForm *f) {
                if (wanted("report_scale")) {
                    std::vector<double> ours;
                    for (int i = 0; i < rounds; ++i)
                        ours.push_back(exportOurs(f, pdf));
                    // The baseline here is the module's own 10 000-person export, so this result
                    // compares scaling, not bare drawing.
                    bench::report("report_scale", 100000, bench::median(ours), bench::median(ours10k));
                    // The bare 100 000-person export is run once, and only when detail output is
                    // asked for. It is not part of the reported result.
                    if (qEnvironmentVariableIntValue("FD_BENCH_DETAIL"))
                        std::fprintf(stderr, "bare export of 100 000 persons: %.2f s\n",
                                     exportBare(d, moduleSql(f), typeList(), pdf + QStringLiteral(".bare.pdf")));
                }
                if (wanted("report_preview_first_page")) {
                    std::vector<double> ours, base;
                    const TStrings types = typeList();
                    // The select as the action runs it.
                    exportOurs(f, pdf);
                    const QString sql = moduleSql(f);
                    // Five rounds, each first the preview through the module and then one bare
                    // page on the same select.
                    for (int i = 0; i < 5; ++i) {
                        ours.push_back(previewOurs(app, f));
                        base.push_back(firstPageBare(d, sql, types));
                    }
                    bench::report("report_preview_first_page", 100000, bench::median(ours), bench::median(base));
                }
            });
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "reports_bench: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "reports_bench: %s\n", qPrintable(Systools::CurrentExceptionText()));
        return 1;
    }
    // Remaining forms are destroyed only on success. Every failure returns 1 before this point.
    Modinfo::DestroyAllForms();
    return 0;
}
