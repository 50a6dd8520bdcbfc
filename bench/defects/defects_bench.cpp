// Defect list, notes list and defect dialog benchmarks, each against its raw baseline in the same run:
//   defects_open        open the defect list (TFehlerVerwaltungForm) on 100 000 defects until its first
//                       screen of cards is painted / the raw first rows of the same select painted as
//                       plain cards by a QListView with a bare QStyledItemDelegate
//   defects_scale       the same open on 1 000 000 defects / on 10 000 defects
//   notes_open          open the notes list (TNotizVerwaltungForm) on 200 000 notes of 100 000 defects until
//                       its first screen of cards is painted / the raw first rows of the same select painted
//                       as plain cards, as defects_open
//   defects_filter      switch type, period and "auch erledigte Einträge anzeigen" on 100 000 defects /
//                       the same selects run raw
//   defect_dialog_open  open TFormFehler on a defect with 10 kinds and 10 cost rows until painted / a
//                       hand-built dialog with the same widgets filled from the same selects run raw
//   defect_save         change kinds and cost rows in TFormFehler and press OK / the same statements
//                       run raw in one transaction
//
// The generated databases are kept below FD_BENCH_DATA_DIR (or $FD_BENCH_DATA), named after the
// generator's version and a hash of the schema scripts, so a second run opens them at once.
// FD_BENCH_DETAIL=1 prints timing splits, the select and plan of each list and the cost of the defect list's two
// procedures per row; FD_BENCH_ONLY=name,... runs some benchmarks only; FD_BENCH_ROUNDS=n repeats
// the dialog benchmarks and the list opens n times (for a profiler).

#include "benchdata.h"
#include "benchreport.h"
#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/tstrings.h"
#include "host/shellware/user.h"
#include "host/shellware/win95form.h"
#include "kit/cardlist.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/schema.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "support/defectdata.h"
#ifdef FD_HAVE_FEHLERDLG
#include "fehlerdlg.h"
#endif

#include <firebird/Interface.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Firebird;
using bench::asyncWrites;
using bench::dataDir;
using bench::secondsSince;
using bench::wanted;

using bench::median;
using bench::report;

namespace {

// Any value turns the extra output on, even an empty or "0" value, because only whether the
// variable is set is tested.
const bool kDetail = qEnvironmentVariableIsSet("FD_BENCH_DETAIL");

// FD_BENCH_ROUNDS=n repeats the dialog benchmarks n times (default 7) and the list opens (default 9),
// e.g. under a profiler.
int rounds()
{
    // qEnvironmentVariableIntValue yields 0 for an unset or non-numeric variable, so 0 and
    // negative counts fall back to the default.
    const int n = qEnvironmentVariableIntValue("FD_BENCH_ROUNDS");
    return n > 0 ? n : 7;
}


// A skipped benchmark prints no BENCH line at all, so it is missing from the report rather than
// reported with a zero.
void skipped(const char *name, const char *why)
{
    std::fprintf(stderr, "%s: not measured (%s)\n", name, why);
}



// ---------------------------------------------------------------------------------------------
// Raw access through the Firebird interfaces

struct RawRows
{
    // One entry per fetched row, one string per output column; a NULL column stays an empty
    // string.
    std::vector<std::vector<std::string>> rows; // every column as display text
    // Filled only when rawSelect is asked for the plan; otherwise empty.
    std::string plan;
};

// Decodes one column of a fetched message into text (blobs are read).
std::string columnText(IAttachment *att, ITransaction *tra, ThrowStatusWrapper &st, IUtil *util, unsigned type,
                       int scale, const unsigned char *p)
{
    // Large enough for every fixed-size format below: a 64-bit integer, a two-decimal number or a
    // "dd.mm.yyyy hh:mm" timestamp.
    char tmp[64];
    switch (type) {
    // A VARCHAR arrives as a 2-byte length followed by that many bytes, with no terminating zero,
    // so the string is built from the length rather than read up to a zero byte.
    case SQL_VARYING: {
        unsigned short l;
        std::memcpy(&l, p, 2);
        return std::string(reinterpret_cast<const char *>(p + 2), l);
    }
    // memcpy instead of a pointer cast, because the message buffer gives no alignment guarantee
    // for the offsets the metadata reports.
    case SQL_SHORT: { short v; std::memcpy(&v, p, 2); return std::to_string(v); }
    case SQL_LONG: { int v; std::memcpy(&v, p, 4); return std::to_string(v); }
    case SQL_INT64: {
        long long v;
        std::memcpy(&v, p, 8);
        // Scale 0 is a plain BIGINT; a negative scale marks a NUMERIC or DECIMAL stored as an
        // integer times a power of ten.
        if (scale == 0)
            return std::to_string(v);
        double d = double(v);
        // The value is divided by ten once per decimal place, e.g. 12345 with scale -2 becomes
        // 123.45; the text always has two decimals, so scale -4 turns 12345 into "1.23".
        for (int i = 0; i < -scale; ++i)
            d /= 10;
        std::snprintf(tmp, sizeof tmp, "%.2f", d);
        return tmp;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, p, 4);
        unsigned y, m, dd;
        // IUtil splits the engine's day number into year, month and day; the text is day first,
        // e.g. "07.03.2026".
        util->decodeDate(v, &y, &m, &dd);
        std::snprintf(tmp, sizeof tmp, "%02u.%02u.%04u", dd, m, y);
        return tmp;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, p, 8);
        unsigned y, m, dd, h, mi, s, fr;
        util->decodeDate(v.timestamp_date, &y, &m, &dd);
        util->decodeTime(v.timestamp_time, &h, &mi, &s, &fr);
        // Seconds and fractions are decoded but left out of the text; only day, month, year, hour
        // and minute are shown.
        std::snprintf(tmp, sizeof tmp, "%02u.%02u.%04u %02u:%02u", dd, m, y, h, mi);
        return tmp;
    }
    // A blob column holds only the 8-byte blob ID; its content has to be opened and read in the
    // same attachment and transaction.
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, 8);
        std::string text;
        IBlob *blob = att->openBlob(&st, tra, &id, 0, nullptr);
        char seg[4096];
        unsigned got = 0;
        for (;;) {
            // RESULT_OK returns a whole segment and RESULT_SEGMENT a part of one larger than the
            // buffer; both are appended. Any other result, such as the end of the blob, ends the
            // loop.
            const int r = blob->getSegment(&st, sizeof seg, seg, &got);
            if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
                break;
            text.append(seg, got);
        }
        // The blob is closed before returning, so nothing stays open in the transaction after each
        // column.
        blob->close(&st);
        return text;
    }
    // Types not listed above come back as empty text, the same as a NULL column.
    default:
        return std::string();
    }
}

// Runs `sql` in `tra` and reads up to `limit` rows (all when negative) as text.
RawRows rawSelect(db::Database &d, ITransaction *tra, const std::string &sql, int limit, bool withPlan = false)
{
    // Runs the select through the engine's own interfaces, bypassing the data layer, so that it
    // serves as the baseline cost of the same query.
    IMaster *master = fb_get_master_interface();
    IUtil *util = master->getUtilInterface();
    ThrowStatusWrapper st(master->getStatus());
    RawRows out;
    // Dialect 3; PREPARE_PREFETCH_METADATA fetches the output description with the prepare, so the
    // metadata calls below need no further round trips.
    IStatement *stmt = d.handle()->prepare(&st, tra, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    if (withPlan) {
        const char *plan = stmt->getPlan(&st, false);
        // getPlan may return null; the plan is then left empty.
        out.plan = plan ? plan : "";
    }
    IMessageMetadata *meta = stmt->getOutputMetadata(&st);
    const unsigned n = meta->getCount(&st);
    // Type, scale, data offset and NULL-flag offset of every column are read once here, not again
    // for every row.
    std::vector<unsigned> type(n), off(n), noff(n);
    std::vector<int> scale(n);
    for (unsigned i = 0; i < n; ++i) {
        // Clearing the lowest bit drops the engine's "nullable" flag from the type, so the switch
        // in columnText sees only the base type, e.g. a nullable VARCHAR becomes SQL_VARYING.
        type[i] = meta->getType(&st, i) & ~1u;
        scale[i] = meta->getScale(&st, i);
        off[i] = meta->getOffset(&st, i);
        noff[i] = meta->getNullOffset(&st, i);
    }
    // Passing the statement's own output metadata makes the engine fill the buffer in exactly the
    // layout read above.
    IResultSet *rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
    // One buffer of the full message length is reused for each fetched row.
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    // The limit is checked before fetching, so a limit of 0 opens the cursor and reads no row; a
    // negative limit reads until the cursor returns something other than RESULT_OK.
    while ((limit < 0 || int(out.rows.size()) < limit) && rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
        std::vector<std::string> row(n);
        for (unsigned i = 0; i < n; ++i) {
            short isNull;
            // Each column has a 2-byte NULL indicator at its own offset; a non-zero value means
            // NULL.
            std::memcpy(&isNull, &buf[noff[i]], 2);
            if (!isNull)
                row[i] = columnText(d.handle(), tra, st, util, type[i], scale[i], &buf[off[i]]);
        }
        out.rows.push_back(std::move(row));
    }
    // Cursor, metadata and statement are released in reverse order of creation before the status
    // wrapper is disposed.
    rs->close(&st);
    meta->release();
    stmt->free(&st);
    st.dispose();
    return out;
}

// The same in a read transaction of its own.
RawRows rawSelect(db::Database &d, const std::string &sql, int limit, bool withPlan = false)
{
    // The read transaction is committed once the rows are in memory, so every call runs against a
    // fresh snapshot.
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    RawRows r = rawSelect(d, tr.handle(), sql, limit, withPlan);
    tr.commit();
    return r;
}

// Runs a statement that has no parameters and no output, in the caller's transaction, with dialect
// 3; the caller commits.
void rawExec(db::Database &d, ITransaction *tra, const std::string &sql)
{
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    // With ThrowStatusWrapper, an engine error throws instead of returning, so a failing statement
    // ends the benchmark rather than being skipped.
    d.handle()->execute(&st, tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    st.dispose();
}

// ---------------------------------------------------------------------------------------------
// Generated databases

QString cacheKey()
{
    // The key combines the generator's version and a hash of the schema scripts, so changing
    // either names a new file and leaves the old one stale.
    return QStringLiteral("v%1-%2").arg(testing_fd::kDefectDataVersion).arg(testing_fd::SchemaHash(QStringLiteral(FD_SCHEMA_DIR)));
}

// Creates a database at `path` with the schema and `o`'s defects; prints the generator's times.
void generate(const QString &path, const testing_fd::DefectDataOptions &o)
{
    // The timer runs from creating the file until the schema upgrade is done; the printed "schema"
    // figure therefore includes creation and the forced-writes switch.
    QElapsedTimer t;
    t.start();
    {
        db::Database d;
        db::ConnectionParams p;
        p.database = path;
        d.setParams(p);
        // The empty database is closed right after creation, so the separate attachment in
        // asyncWrites is the only one while it changes the setting.
        d.create();
        d.close();
    }
    asyncWrites(path);
    db::Database d;
    db::ConnectionParams p;
    p.database = path;
    d.setParams(p);
    // Reopened after forced writes are off, so the schema scripts and the data fill below already
    // run without writes forced to disk.
    d.open();
    db::Schema::upgrade(d, QStringLiteral(FD_SCHEMA_DIR));
    const double schema = secondsSince(t);
    // The generator reports its own fill times and row counts in the returned info; only the file
    // size is measured here.
    const testing_fd::DefectDataInfo info = testing_fd::FillDefects(d, o);
    d.close();
    // Goes to stderr, so the BENCH lines on stdout stay the only lines there.
    std::fprintf(stderr,
                 "generator: %d defects, %d kinds, %d cost rows and %d notes each: fill %.2f s (defect loops %.2f s, "
                 "of which notes %.2f s), schema %.2f s, file %.0f MB; open %lld, in progress %lld, closed %lld; "
                 "notes %lld (of deleted defects %lld, hidden %lld)\n",
                 o.defects, o.kindsPerDefect, o.costsPerDefect, o.notesPerDefect, info.seconds, info.defectSeconds,
                 info.noteSeconds, schema, QFileInfo(path).size() / 1048576.0, static_cast<long long>(info.open),
                 static_cast<long long>(info.inProgress), static_cast<long long>(info.closed),
                 static_cast<long long>(info.notes), static_cast<long long>(info.notesOfDeleted),
                 static_cast<long long>(info.hiddenNotes));
}

// The cached database with `defects` defects of `kinds` kinds, `costs` cost rows and `notes` notes
// each, built when missing; stale files of other generator versions or schemas are removed.
QString cachedDatabase(int defects, int kinds, int costs, int notes = 0)
{
    // mkpath(".") creates the cache folder and any missing parents; it does nothing when the
    // folder already exists.
    QDir dir(dataDir());
    dir.mkpath(QStringLiteral("."));
    const QString key = cacheKey();
    // Removes every cached defect database whose name lacks the current key, and every ".part"
    // file left by a generation that did not finish; files with the current key stay even when
    // their sizes differ.
    for (const QString &f : dir.entryList({QStringLiteral("defects-*.fdb*")}, QDir::Files))
        if (!f.startsWith(QStringLiteral("defects-") + key + QLatin1Char('-')) || f.endsWith(QStringLiteral(".part")))
            dir.remove(f);
    // For example, 100 000 defects with 2 kinds, 2 cost rows and 2 notes each become
    // "defects-<key>-n100000-k2-c2-t2.fdb".
    const QString path = dir.filePath(QStringLiteral("defects-%1-n%2-k%3-c%4-t%5.fdb").arg(key).arg(defects).arg(kinds)
                                          .arg(costs).arg(notes));
    if (QFileInfo::exists(path))
        return path;
    // Generation writes to a ".part" name and is renamed only on success, so an interrupted run
    // never leaves a file that a later run would take as complete.
    const QString part = path + QStringLiteral(".part");
    testing_fd::DefectDataOptions o;
    o.defects = defects;
    o.kindsPerDefect = kinds;
    o.costsPerDefect = costs;
    o.notesPerDefect = notes;
    generate(part, o);
    // QFile::rename does not overwrite an existing file; the existence check above has already
    // returned in that case.
    if (!QFile::rename(part, path))
        throw std::runtime_error("cannot store the generated database");
    return path;
}

// The caller owns the returned open connection; it stays attached as long as the pointer lives.
std::unique_ptr<db::Database> attach(const QString &path)
{
    auto d = std::make_unique<db::Database>();
    db::ConnectionParams p;
    p.database = path;
    d->setParams(p);
    d->open();
    return d;
}

// Each entry's text is kept whole; its object is the number after the last "=", e.g. an entry
// "X=12" gets 12, which the defect dialog benchmarks later use as the kind ID.
TStrings kindList(db::Database &d)
{
    TStrings t;
    for (const QString &k : testing_fd::DefectKindList(d))
        t.AddObject(k, k.section(QLatin1Char('='), -1).toLongLong());
    return t;
}

// ---------------------------------------------------------------------------------------------
// The defect list

// A control of a form by name, also when the host moved it into a tool bar of its own.
template<class T>
T *findWidget(QWidget *form, const char *name)
{
    // A null form finds nothing, so a failed openList leads to every control being missing rather
    // than a crash.
    if (!form)
        return nullptr;
    if (T *w = form->findChild<T *>(QLatin1String(name)))
        return w;
    // When a control is not among the form's children, every widget of the application is
    // searched, and the first one with that name and type is returned.
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String(name))
            if (T *t = qobject_cast<T *>(w))
                return t;
    return nullptr;
}

// Three times in seconds, all measured from the start of openList: after the form's creation,
// after one round of events, and after the list has been painted.
struct ListOpen
{
    TWin95Form *form = nullptr;
    kit::CardList *cards = nullptr;
    double created = 0, shown = 0, painted = 0;
};

// Opens the form by class name through the module registry and times it until its first screen of
// cards has been rendered.
ListOpen openList(QApplication &app, const char *formClass = "TFehlerVerwaltungForm")
{
    ListOpen r;
    QElapsedTimer t;
    t.start();
    r.form = Modinfo::CreateAndRunForm(QLatin1String(formClass), {}, -1);
    r.created = secondsSince(t);
    // Without a form, only `created` is set and `cards` stays null, which callers treat as "the
    // list did not open".
    if (!r.form)
        return r;
    // Handles the events queued by creating and showing the form, so that layout and deferred
    // loading are part of the "shown" time.
    app.processEvents();
    r.shown = secondsSince(t);
    // The card list is looked up by the name "Cards" first; if none has that name, the first
    // CardList found among the form's children is taken.
    r.cards = r.form->findChild<kit::CardList *>(QStringLiteral("Cards"));
    if (!r.cards)
        r.cards = r.form->findChild<kit::CardList *>();
    // grab() renders the view into a pixmap at once, so the paint of the first screen is part of
    // the timing instead of waiting for the event loop.
    if (r.cards)
        r.cards->view()->grab();
    r.painted = secondsSince(t);
    return r;
}

void closeList(QApplication &app, TWin95Form *f)
{
    // Destroying through Modinfo, the way the form was created, followed by processing events so
    // that what the close leaves queued is handled before the next round's timer starts.
    Modinfo::DestroyForm(f);
    app.processEvents();
}

// The list's select as it was last opened (macros filled).
std::string listSql(kit::CardList *cards)
{
    // Every macro name found in the dataset's select is filled with the value the dataset holds
    // now, so the raw baseline runs exactly the text the list ran.
    db::DataSet *ds = cards->dataSet();
    QHash<QString, QString> macros;
    for (const QString &m : db::macroNames(ds->selectSql()))
        macros.insert(m, ds->macro(m));
    return db::applyMacros(ds->selectSql(), macros).toStdString();
}

// Plain cards: a few lines of each row's texts.
void fillCards(QStandardItemModel &model, const RawRows &raw, int width, int cardHeight)
{
    // Clears and refills the model: one item per row, with the same size hint for every item, so
    // it matches a list view with uniform item sizes.
    model.clear();
    for (const auto &row : raw.rows) {
        QString text;
        for (size_t i = 0; i < row.size(); ++i) {
            // Empty columns, NULL ones included, are left out, but column positions still count
            // for the line breaks.
            if (row[i].empty())
                continue;
            text += QString::fromLatin1(row[i].data(), qsizetype(row[i].size()));
            // A line break follows columns 3, 7, 11 and so on, a space the rest, e.g. six filled
            // columns give "c0 c1 c2 c3\nc4 c5 ".
            text += (i % 4 == 3) ? QLatin1Char('\n') : QLatin1Char(' ');
        }
        auto *item = new QStandardItem(text);
        // Each card gets the list's width and card height, so the plain view lays out as many
        // cards per screen as the real list.
        item->setSizeHint(QSize(width, cardHeight));
        model.appendRow(item);
    }
}

// The baseline of an open: the first `cards` rows of `sql` fetched raw, then painted as plain
// cards (a few lines of their texts) by a QListView of `size` with a bare QStyledItemDelegate.
double baselineOpen(QApplication &app, db::Database &d, const std::string &sql, int cards, int cardHeight,
                    const QSize &size, double *fetchPart = nullptr)
{
    // The timing covers the raw fetch, filling the model, showing the view and the forced paint,
    // which are the same stages the list's open goes through.
    QElapsedTimer t;
    t.start();
    // Only as many rows as the list shows on its first screen are fetched, not the whole result.
    const RawRows raw = rawSelect(d, sql, cards);
    const double fetched = secondsSince(t);
    auto *model = new QStandardItemModel;
    fillCards(*model, raw, size.width(), cardHeight);
    QListView view;
    // The view takes ownership of the delegate, which it deletes with itself.
    view.setItemDelegate(new QStyledItemDelegate(&view));
    // Uniform sizes let the view take its layout from one item instead of measuring each row.
    view.setUniformItemSizes(true);
    view.setModel(model);
    view.resize(size);
    view.show();
    // Processes the show and layout events, then grab() forces the paint, as in openList.
    app.processEvents();
    view.grab();
    const double s = secondsSince(t);
    // The model is created and deleted here because the view does not own it; this happens after
    // the timer has been read, so it is not timed.
    delete model;
    if (fetchPart)
        *fetchPart = fetched;
    return s;
}

void printPlan(db::Database &d, const std::string &sql, const char *what)
{
    // A limit of 0 prepares and opens the select without fetching any row; only its plan is
    // wanted.
    const RawRows r = rawSelect(d, sql, 0, true);
    std::fprintf(stderr, "plan (%s):\n%s\n", what, r.plan.c_str());
}

// Appends one "ours" time (the list's open) per round, and when `withBase` is set one baseline
// time per round; the vectors stay empty when the form or its cards fail to appear.
void benchOpen(QApplication &app, db::Database &d, const char *label, std::vector<double> *oursOut,
               std::vector<double> *baseOut, bool withBase, const char *formClass = "TFehlerVerwaltungForm")
{
    // Both the form and the raw selects use this connection, so they read the same database.
    Dm::DatenModul()->setDatabase(&d);
    // Only the defect list gets the detail timing of its two per-row procedures below.
    const bool defectList = std::strcmp(formClass, "TFehlerVerwaltungForm") == 0;
    // Warm the engine's caches once for both sides.
    {
        // The first open is not recorded; it and the 200-row raw fetch warm the engine's caches,
        // so neither side pays for cold pages in the timed rounds.
        ListOpen warm = openList(app, formClass);
        // A form that cannot be created ends the benchmark with empty results, which the caller
        // reports as skipped.
        if (!warm.form)
            return;
        if (warm.cards)
            rawSelect(d, listSql(warm.cards), 200);
        closeList(app, warm.form);
    }
    // Nine rounds (a few milliseconds each: the median of fewer swings with the machine's load), or
    // FD_BENCH_ROUNDS (e.g. many under a profiler).
    const int nRounds = qEnvironmentVariableIsSet("FD_BENCH_ROUNDS") ? rounds() : 9;
    // Nine rounds by default, or FD_BENCH_ROUNDS when set; rounds() supplies 7 only if the
    // variable is set but not a positive number.
    for (int i = 0; i < nRounds; ++i) {
        ListOpen o = openList(app, formClass);
        if (!o.cards) {
            closeList(app, o.form);
            return;
        }
        // The list's own figure is the time until its first screen was painted.
        oursOut->push_back(o.painted);
        const std::string sql = listSql(o.cards);
        // The number of visible cards (at least 1), the view's size and the card height are read
        // before the form closes, so the baseline draws the same screen.
        const int n = std::max(1, o.cards->visibleCards());
        const QSize size = o.cards->view()->size();
        const int h = o.cards->cardHeight();
        const int fetched = o.cards->dataSet()->recordCount();
        // The form is closed before the baseline runs, so the two never compete for the screen or
        // the connection.
        closeList(app, o.form);
        double fetch = 0;
        // fetchPart receives the raw fetch share of the baseline for the detail line.
        if (withBase)
            baseOut->push_back(baselineOpen(app, d, sql, n, h, size, &fetch));
        if (kDetail)
            std::fprintf(stderr, "%s: created %.4f shown %.4f painted %.4f (cards %d, rows fetched %d)%s\n", label,
                         o.created, o.shown, o.painted, n, fetched,
                         withBase ? qPrintable(QStringLiteral("; base %1 (fetch %2)").arg(baseOut->back(), 0, 'f', 4)
                                                   .arg(fetch, 0, 'f', 4))
                                  : "");
        // Select and plan are printed only in the first round, since they are the same in every
        // round.
        if (kDetail && i == 0) {
            std::fprintf(stderr, "%s: select\n%s\n", label, sql.c_str());
            printPlan(d, sql, label);
        }
        if (kDetail && i == 0 && defectList) {
            // The two procedures every list row runs, per call.
            for (const char *proc : {"(select first 1 P.FEHLERARTEN from SP_GET_FEHLERARTEN(F.ID) P)",
                                     "(select first 1 P.FEHLERKOSTEN from SP_GET_FKOSTEN(F.ID, F.FEHLERANZAHL, F.KOSTENARTIKEL) P)"}) {
                QElapsedTimer pt;
                pt.start();
                // Each procedure is run for the first 100 defects and the total divided by 100,
                // e.g. 0.05 s in all prints 0.500 ms per row.
                rawSelect(d, std::string("select first 100 F.ID, ") + proc + " from FEHLER F order by F.ID", -1);
                std::fprintf(stderr, "%s: %s %.3f ms per row\n", label, proc, secondsSince(pt) * 1000 / 100);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The defect dialog

#ifdef FD_HAVE_FEHLERDLG

// The selects TFormFehler runs when it opens a defect, with the ID filled in.
const char *kDefectSelect =
    "select F.ID, F.FEHLERTYP, F.FIRMEN_ID, F.CK_FIRMEN, F.KUNDEN_ID, F.CK_KUNDEN, F.KUNDENPERS_ID, "
    "F.MAT_LIEFERANT_ID, F.CK_MATLIEFERANT, F.ARTIKEL_ID, F.MATERIAL_ID, F.ARTIKELANZAHL, F.FEHLERANZAHL, "
    "F.KOSTENARTIKEL, F.BERECHNET, F.URSACHE, F.PANUMMER, F.DATUM, F.FEHLERDATUM, F.MITARBEITER_ID, "
    "F.BESCHREIBUNG, F.BEMERKUNG, F.ERLEDIGT, F.ERLEDIGT_DATUM, F.DATEIEN, "
    "case when MA.ANREDE is null then MA.PERSONEN_NAME when MA.PERSONEN_NAME is null then MA.ANREDE "
    "     else MA.ANREDE || ' ' || MA.PERSONEN_NAME end as MITARBEITER, "
    "M.NAME1 || ', ' || M.NAME2 as MNAME, M.MATNUMMER, A.BEZEICHNUNG as ABEZEICHNUNG, A.DIZEVAVO, "
    "FI.BEZEICHNUNG as FIRMA, KU.BEZEICHNUNG as KUNDE, ML.BEZEICHNUNG as MATLIEFERANT, "
    "KP.PERSONEN_NAME as KPNAME, KP.ANREDE as KPANREDE, FA.FEHLERARTEN "
    "from FEHLER F "
    "left join PERSON MA on MA.ID = F.MITARBEITER_ID "
    "left join MATERIAL M on M.ID = F.MATERIAL_ID "
    "left join ARTIKEL A on A.ID = F.ARTIKEL_ID "
    "left join FIRMEN FI on FI.ID = F.FIRMEN_ID "
    "left join FIRMEN KU on KU.ID = F.KUNDEN_ID "
    "left join FIRMEN ML on ML.ID = F.MAT_LIEFERANT_ID "
    "left join PERSON KP on KP.ID = F.KUNDENPERS_ID "
    "left join SP_GET_FEHLERARTEN(F.ID) FA on 1=1 "
    "where F.ID = %lld";

// The format must take exactly one %lld; the text is built in a 4096-byte buffer.
std::string withId(const char *fmt, qint64 id)
{
    char buf[4096];
    std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(id));
    return buf;
}

// Latin-1 conversion, matching how fillCards turns the raw column text into QString.
QString text(const std::string &s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// The hand-built dialog: the same kinds of widgets as page "Fehlerdaten", filled from the same
// selects run raw in one read transaction.
double baselineDialog(QApplication &app, db::Database &d, qint64 id)
{
    // The timing includes the seven selects, building every widget, showing the dialog and the
    // forced paint.
    QElapsedTimer t;
    t.start();
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    // Each lookup table yields its entries as name in column 0 and ID in column 1, the layout the
    // combo lambda expects.
    const auto lookup = [&](const char *table) {
        return rawSelect(d, tr.handle(),
                         std::string("select BEZEICHNUNG, ID from ") + table + " where AKTIV = 1 order by SORTIERUNG", -1);
    };
    const RawRows types = lookup("APP$FEHLERTYPEN"), status = lookup("APP$FEHLERSTATUS"),
                  causes = lookup("APP$FEHLERURSACHE"), actions = lookup("APP$FEKOSTENART");
    const RawRows kinds = rawSelect(d, tr.handle(),
                                    "select ID, BEZEICHNUNG, NUMMER, KOSTENFAKTOR from APP$FEARTEN where AKTIV = 1 "
                                    "order by SORTIERUNG, ID", -1);
    // The defect's columns come in the select's order: for example index 25 is MITARBEITER, 31
    // KUNDE and 35 FEHLERARTEN.
    const RawRows defect = rawSelect(d, tr.handle(), withId(kDefectSelect, id), -1);
    const RawRows ticked = rawSelect(d, tr.handle(),
                                     withId("select ID, FEHLER_ID, FEHLART_ID from FE_ART where FEHLER_ID = %lld "
                                            "and DD is NULL order by ID", id), -1);
    const RawRows costs = rawSelect(d, tr.handle(),
                                    withId("select ID, FEHLER_ID, BEZEICHNUNG, ANZAHL, EINHEIT, KOSTEN, TYP, FART_ID, "
                                           "ANZAHL * KOSTEN as SUMME from FKOSTEN where FEHLER_ID = %lld "
                                           "order by FART_ID, EINHEIT", id), -1);
    // Every select has run within one read transaction, which is committed before the widgets are
    // built, so building them holds no transaction open.
    tr.commit();
    // An unknown ID gives 40 empty strings, more than the 36 columns of the select, so every index
    // used below stays valid.
    const std::vector<std::string> row = defect.rows.empty() ? std::vector<std::string>(40) : defect.rows.front();

    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Fehlerdialog"));
    auto *root = new QVBoxLayout(&dlg);
    auto *header = new QLabel(QStringLiteral("Fehlernummer %1  %2").arg(text(row[0]), types.rows.empty() ? QString()
                                                                                          : text(types.rows[0][0])));
    root->addWidget(header);
    auto *tabs = new QTabWidget;
    root->addWidget(tabs);
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("Fehlerdaten"));
    tabs->addTab(new QWidget, QStringLiteral("Ablauf zur Fehlerbehebung"));
    tabs->addTab(new QWidget, QStringLiteral("Dokumente"));
    auto *grid = new QGridLayout(page);
    int r = 0;
    // A field at col 0 puts its label in grid column 0 and its edit in column 1; col 1 uses
    // columns 3 and 4 and moves to the next grid row. So "entdeckt von" and "am" share row 0, and
    // "Kunde" starts row 1.
    const auto edit = [&](const QString &label, const std::string &value, int col = 0) {
        grid->addWidget(new QLabel(label), r, col * 3);
        auto *e = new QLineEdit(text(value));
        grid->addWidget(e, r, col * 3 + 1);
        if (col == 1)
            ++r;
        return e;
    };
    // Items show column 0 as their text and carry column 1 as their data, i.e. name and ID from
    // the lookup selects.
    const auto combo = [&](const QString &label, const RawRows &items, int col = 0) {
        grid->addWidget(new QLabel(label), r, col * 3);
        auto *c = new QComboBox;
        for (const auto &it : items.rows)
            c->addItem(text(it[0]), text(it[1]));
        grid->addWidget(c, r, col * 3 + 1);
        if (col == 1)
            ++r;
        return c;
    };
    // Each call hands a column index of kDefectSelect to the field, e.g. 25 is the person string
    // built by the case expression and 18 is FEHLERDATUM.
    edit(QStringLiteral("entdeckt von"), row[25]);
    edit(QStringLiteral("am"), row[18], 1);
    edit(QStringLiteral("Kunde"), row[31]);
    grid->addWidget(new QCheckBox, r, 2);
    auto *person = new QComboBox;
    person->setEditable(true);
    person->setEditText(text(row[33] + " " + row[34]));
    grid->addWidget(new QLabel(QStringLiteral("Person")), r, 3);
    // The row is advanced by hand here, because this combo is placed directly instead of through
    // edit(), which advances only after a col 1 field.
    grid->addWidget(person, r++, 4);
    edit(QStringLiteral("Artikel"), row[28]);
    grid->addWidget(new QToolButton, r, 2);
    edit(QStringLiteral("Velora-Nr."), row[29], 1);
    edit(QStringLiteral("Art.-Lieferant"), row[30]);
    grid->addWidget(new QCheckBox, r, 2);
    edit(QStringLiteral("PA-Nummer"), row[16], 1);
    edit(QStringLiteral("Material"), row[26]);
    grid->addWidget(new QToolButton, r, 2);
    edit(QStringLiteral("Material-Nr."), row[27], 1);
    edit(QStringLiteral("Mat.-Lieferant"), row[32]);
    grid->addWidget(new QCheckBox, r++, 2);
    edit(QStringLiteral("Fehlergruppe"), row[35]);
    grid->addWidget(new QToolButton, r++, 2);
    edit(QStringLiteral("Beschreibung"), row[20]);
    ++r;
    combo(QStringLiteral("verursacht/ berechnet"), causes);
    edit(QString(), row[14], 1);
    edit(QStringLiteral("Fehleranzahl"), row[12]);
    edit(QStringLiteral("von"), row[11], 1);
    // One table row per cost row of the defect and five columns; the cells are filled from the
    // cost select's columns 2, 3, 5, 6 and 8.
    auto *table = new QTableWidget(int(costs.rows.size()), 5);
    table->setHorizontalHeaderLabels({QStringLiteral("Fehlerart"), QStringLiteral("Anzahl"), QStringLiteral("Preis"),
                                      QStringLiteral("Aktion"), QStringLiteral("Summe")});
    table->setAlternatingRowColors(true);
    for (int i = 0; i < int(costs.rows.size()); ++i) {
        const auto &c = costs.rows[size_t(i)];
        QString action;
        // The action's name is found by comparing each action's ID (column 1) with the cost row's
        // TYP (column 6); when several match, the last one wins, and with no match the cell stays
        // empty.
        for (const auto &a : actions.rows)
            if (a[1] == c[6])
                action = text(a[0]);
        const QString cells[] = {text(c[2]), text(c[3]), text(c[5]), action, text(c[8])};
        for (int j = 0; j < 5; ++j)
            table->setItem(i, j, new QTableWidgetItem(cells[j]));
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->addWidget(table, r++, 0, 1, 6);
    combo(QStringLiteral("Status"), status);
    edit(QString(), row[23], 1);
    edit(QStringLiteral("Preis"), row[13]);
    grid->addWidget(new QLabel(QStringLiteral("Kosten")), r++, 3);
    auto *memo = new QPlainTextEdit(text(row[21]));
    grid->addWidget(memo, r++, 0, 1, 6);
    // The two check columns of the kind panel (built, not shown, as in the dialog).
    auto *col1 = new QListWidget, *col2 = new QListWidget;
    // The kinds are split between the two columns, the first taking the extra one: 10 kinds give 5
    // and 5, 7 kinds give 4 and 3.
    const size_t half = (kinds.rows.size() + 1) / 2;
    for (size_t i = 0; i < kinds.rows.size(); ++i) {
        auto *item = new QListWidgetItem(text(kinds.rows[i][1]), i < half ? col1 : col2);
        bool on = false;
        // A kind is ticked when any ticked row's FEHLART_ID (column 2) equals the kind's ID
        // (column 0).
        for (const auto &k : ticked.rows)
            on = on || k[2] == kinds.rows[i][0];
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // As popups parented to the dialog, both lists are owned and freed by it, but they are never
    // shown and are not in the layout.
    col1->setParent(&dlg, Qt::Popup);
    col2->setParent(&dlg, Qt::Popup);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("OK")));
    buttons->addWidget(new QPushButton(QStringLiteral("Abbruch")));
    root->addLayout(buttons);
    dlg.show();
    app.processEvents();
    // As in the other baselines, grab() makes the paint happen inside the timing.
    dlg.grab();
    return secondsSince(t);
}

// `built` is the time after the constructor, `loaded` after the setters that load the defect, and
// `painted` after the forced paint; all count from the start of openDialog.
struct DialogRun
{
    TFormFehler *dlg = nullptr;
    double built = 0, loaded = 0, painted = 0;
};

// The caller owns the returned dialog and must pass it to closeDialog.
DialogRun openDialog(QApplication &app, const TStrings &kinds, int typ, qint64 id)
{
    DialogRun r;
    QElapsedTimer t;
    t.start();
    r.dlg = new TFormFehler;
    r.built = secondsSince(t);
    r.dlg->setCallerForm(1);
    r.dlg->setFehlerArten(kinds);
    r.dlg->setFehlerTyp(typ);
    // The defect ID is set after the kinds and type, and the "loaded" time is read right after it.
    r.dlg->setFehler_ID(id);
    r.loaded = secondsSince(t);
    r.dlg->show();
    app.processEvents();
    r.dlg->grab();
    r.painted = secondsSince(t);
    return r;
}

void closeDialog(QApplication &app, TFormFehler *dlg)
{
    // The dialog is hidden before it is deleted, then events are processed, so the next open
    // starts with nothing queued.
    dlg->hide();
    delete dlg;
    app.processEvents();
}

// One defect's ID, its type and the IDs of its kinds whose rows are not marked deleted (DD is
// null).
struct DefectShape
{
    qint64 id = 0;
    int typ = 0;
    QVector<qint64> ticked;
};

// Open, not deleted defects with the given number of kinds.
std::vector<DefectShape> openDefects(db::Database &d, int howMany)
{
    // Up to `howMany` open, non-deleted defects in ID order; each one costs a second select for
    // its kinds.
    std::vector<DefectShape> out;
    const RawRows r = rawSelect(d, "select ID, FEHLERTYP from FEHLER where ERLEDIGT = 0 and DD is null order by ID", howMany);
    for (const auto &row : r.rows) {
        DefectShape s;
        // std::stoll and std::stoi throw on empty text, such as a NULL column; main catches that
        // as a std::exception and ends with exit code 1.
        s.id = std::stoll(row[0]);
        s.typ = std::stoi(row[1]);
        for (const auto &k : rawSelect(d, withId("select FEHLART_ID from FE_ART where FEHLER_ID = %lld and DD is null", s.id), -1).rows)
            s.ticked << std::stoll(k[0]);
        out.push_back(s);
    }
    return out;
}

#endif // FD_HAVE_FEHLERDLG

} // namespace

int main(int argc, char **argv)
{
    // Without a platform given, Qt renders into memory, so the benchmark needs no display; an
    // explicit QT_QPA_PLATFORM is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A temporary home holds the config, protocol, client and module folders, so a run neither
    // reads nor changes a real installation.
    QTemporaryDir home;
    // Scripted dialogs do not block; any dialog that would have been shown is printed to stderr
    // instead.
    Dialogs::setScripted(true, [](const QString &what) { std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(what)); });
    Cfg::SetConfigDir(QDir(home.path()).filePath(QStringLiteral("config")));
    Cfg::SetInstallDir(home.path());
    Cfg::SetProgramName(QStringLiteral("fehlerdoku"));
    Systools::Protocol::instance().setDirectory(QDir(home.path()).filePath(QStringLiteral("Protokoll")));
    User::SetCurrentUser(QStringLiteral("chefin"), 128, 3);
    User::SetCurrentMandant(QStringLiteral("Bench"), home.path());

    const QString modDir = QDir(home.path()).filePath(QStringLiteral("Module"));
    QDir().mkpath(modDir);
    // The module is linked into the temporary module folder rather than copied; LoadModules then
    // loads it like an installed one.
    QFile::link(QStringLiteral(FD_FEHLER_MDL), QDir(modDir).filePath(QStringLiteral("Fehler.mdl")));
    const Modinfo::LoadResult lr = Modinfo::LoadModules(modDir, true);
    // Any module that fails to load stops the benchmark with exit code 1 before any database is
    // built.
    if (!lr.failed.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(lr.failed.join(QLatin1Char('\n'))));
        return 1;
    }
    // The defect list benchmarks need this class; when it is missing they are skipped rather than
    // counted as failures.
    const bool haveList = Modinfo::FindClass(QStringLiteral("TFehlerVerwaltungForm")) != nullptr;

    try {
        QElapsedTimer prep;
        prep.start();
        // Databases are built or taken from the cache only for wanted benchmarks; notes_open also
        // needs the 100 000-defect database.
        const bool listBenches = wanted("defects_open") || wanted("defects_filter") || wanted("defects_scale")
                                 || wanted("notes_open");
        // The 100 000 defects carry two notes each for the notes list (the defect list reads no notes).
        const QString path100k = listBenches ? cachedDatabase(100000, 2, 2, 2) : QString();
        // The scale benchmark's two databases have 2 kinds and 2 cost rows but no notes, so their
        // file names differ from the 100 000 one.
        const QString path10k = wanted("defects_scale") ? cachedDatabase(10000, 2, 2) : QString();
        const QString path1m = wanted("defects_scale") ? cachedDatabase(1000000, 2, 2) : QString();
        if (kDetail)
            std::fprintf(stderr, "databases ready after %.2f s\n", secondsSince(prep));

        // ---- defects_open ----
        auto d100k = listBenches ? attach(path100k) : nullptr;
        // An empty first branch: when defects_open is not wanted, nothing is printed, not even a
        // skip.
        if (!wanted("defects_open")) {
        } else if (haveList) {
            std::vector<double> ours, base;
            benchOpen(app, *d100k, "defects_open", &ours, &base, true);
            if (!ours.empty() && !base.empty())
                report("defects_open", 100000, median(ours), median(base));
            else
                skipped("defects_open", "the list did not open its cards");
        } else {
            skipped("defects_open", "TFehlerVerwaltungForm is not registered");
        }

        // ---- defects_filter ----
        if (haveList && wanted("defects_filter")) {
            // The filter benchmark keeps one list open through all its steps, on the same 100 000
            // defects.
            Dm::DatenModul()->setDatabase(d100k.get());
            std::vector<double> ours, base;
            ListOpen o = openList(app);
            // These controls may sit in a tool bar outside the form, hence findWidget; when any of
            // them is missing the benchmark is skipped.
            auto *typ = findWidget<QComboBox>(o.form, "cbTyp");
            auto *erledigt = findWidget<QAbstractButton>(o.form, "tbErledigt");
            auto *von = findWidget<QLineEdit>(o.form, "edVon");
            auto *bis = findWidget<QLineEdit>(o.form, "edBis");
            if (o.cards && typ && erledigt && von && bis) {
                // The baseline's plain cards, beside the list and of its size.
                QStandardItemModel plainModel;
                // The plain view lives for the whole benchmark and is refilled at each step, just
                // as the real list stays open and reloads.
                QListView plainView;
                plainView.setItemDelegate(new QStyledItemDelegate(&plainView));
                plainView.setUniformItemSizes(true);
                plainView.setModel(&plainModel);
                plainView.resize(o.cards->view()->size());
                plainView.show();
                app.processEvents();
                const auto setType = [&](const QString &name) {
                    // A name that is not in the combo gives -1, which clears the selection.
                    const int i = typ->findText(name);
                    typ->setCurrentIndex(i);
                    // setCurrentIndex does not emit activated, which Qt emits only for user
                    // choices, so it is emitted here to make the form react as to a user's pick.
                    emit typ->activated(i);
                };
                // A date typed into a period edit and Enter pressed.
                const auto setDate = [&](QLineEdit *e, const QString &v) {
                    // The key event is sent synchronously, so whatever the edit does on Return has
                    // finished when sendEvent returns.
                    e->setText(v);
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(e, &enter);
                };
                const std::vector<std::pair<const char *, std::function<void()>>> steps = {
                    {"Rohwaren", [&] { setType(QStringLiteral("Rohwaren")); }},
                    {"Kundenreklamation", [&] { setType(QStringLiteral("Kundenreklamation")); }},
                    // The latest months: opening the period again finds the current card near the top (an
                    // older period would make the reload read every newer row up to it).
                    {"von 01.03.2026", [&] { setDate(von, QStringLiteral("01.03.2026")); }},
                    {"bis 30.06.2026", [&] { setDate(bis, QStringLiteral("30.06.2026")); }},
                    {"erledigte an", [&] { erledigt->click(); }},
                    {"<alle>", [&] { setType(QStringLiteral("<alle>")); }},
                    {"erledigte aus", [&] { erledigt->click(); }},
                    {"von offen", [&] { setDate(von, QString()); }},
                    {"bis offen", [&] { setDate(bis, QString()); }},
                    {"Fertigwaren", [&] { setType(QStringLiteral("Fertigwaren")); }},
                    {"<alle> wieder", [&] { setType(QStringLiteral("<alle>")); }},
                };
                // Two rounds of the eleven steps give 22 samples per side; the second round starts
                // from the state the first one left.
                for (int round = 0; round < 2; ++round)
                    for (const auto &step : steps) {
                        const std::string before = listSql(o.cards);
                        // The current defect's ID before the step, used below to check raw whether
                        // it still matches the new filter.
                        const qint64 target = o.form->property("Fehler_ID").toLongLong();
                        QElapsedTimer t;
                        t.start();
                        // `reloaded` is the time of the step itself; `s` also includes the events
                        // it queued, such as the repaint.
                        step.second();
                        const double reloaded = secondsSince(t);
                        app.processEvents();
                        const double s = secondsSince(t);
                        const std::string sql = listSql(o.cards);
                        // The number of rows the list read after the step; the raw fetch reads the
                        // same number (at least 1).
                        const int rows = o.cards->dataSet()->recordCount();
                        // The same reading raw: whether the current defect stays listed, then the rows read.
                        QStringList lines;
                        // The form's filter lines are fetched through the meta-object system; the
                        // last line is dropped before they are appended to the count select.
                        QMetaObject::invokeMethod(o.form, "FilterLines", Q_RETURN_ARG(QStringList, lines));
                        if (!lines.isEmpty())
                            lines.removeLast();
                        const std::string count = (QStringLiteral("select count(*) from FEHLER F where F.ID = %1 and F.DD is NULL ")
                                                       .arg(target) + lines.join(QLatin1Char('\n'))).toStdString();
                        QElapsedTimer b;
                        b.start();
                        // The count and the row fetch run in one read transaction, like a single
                        // reload.
                        RawRows raw;
                        {
                            db::Transaction tr(d100k.get(), db::Transaction::readParams());
                            tr.start();
                            // The count runs only when the list had a current defect, i.e. an ID
                            // greater than 0.
                            if (target > 0)
                                rawSelect(*d100k, tr.handle(), count, -1);
                            raw = rawSelect(*d100k, tr.handle(), sql, std::max(1, rows));
                            tr.commit();
                        }
                        const double fetched = secondsSince(b);
                        // ... and the plain cards painted again with the new rows.
                        fillCards(plainModel, raw, plainView.width(), o.cards->cardHeight());
                        // repaint() paints the viewport at once rather than scheduling an update,
                        // so the plain cards' paint falls inside the baseline's time.
                        app.processEvents();
                        plainView.viewport()->repaint();
                        const double bs = secondsSince(b);
                        // A step that leaves the select unchanged is still timed; the warning only
                        // marks it in the output.
                        if (sql == before)
                            std::fprintf(stderr, "defects_filter: step \"%s\" did not change the select\n", step.first);
                        ours.push_back(s);
                        base.push_back(bs);
                        if (kDetail)
                            std::fprintf(stderr, "defects_filter %-18s ours %.4f (reload %.4f) base %.4f (fetch %.4f) rows %d\n",
                                         step.first, s, reloaded, bs, fetched, rows);
                    }
                // n is the number of defects in the database, not the number of steps.
                report("defects_filter", 100000, median(ours), median(base));
            } else {
                skipped("defects_filter", "the filter controls were not found");
            }
            // The form is closed also when the controls were missing, as long as it was created.
            if (o.form)
                closeList(app, o.form);
        }

        // ---- notes_open ----
        if (wanted("notes_open")) {
            // The notes list's class is looked up on its own, since haveList checks only the
            // defect list.
            if (Modinfo::FindClass(QStringLiteral("TNotizVerwaltungForm"))) {
                std::vector<double> ours, base;
                benchOpen(app, *d100k, "notes_open", &ours, &base, true, "TNotizVerwaltungForm");
                if (!ours.empty() && !base.empty())
                    report("notes_open", 200000, median(ours), median(base));
                else
                    skipped("notes_open", "the notes list did not open its cards");
            } else {
                skipped("notes_open", "TNotizVerwaltungForm is not registered");
            }
        }

        // ---- defects_scale ----
        if (haveList && wanted("defects_scale")) {
            // Both scale databases are attached only for this benchmark and released at the end of
            // this block.
            auto d10k = attach(path10k);
            auto d1m = attach(path1m);
            std::vector<double> small, large, unused;
            // No raw baselines here: the 10 000-defect open is the base and the 1 000 000-defect
            // open is ours, so the ratio shows how the open grows with a hundred times the rows.
            benchOpen(app, *d10k, "defects_scale 10k", &small, &unused, false);
            benchOpen(app, *d1m, "defects_scale 1M", &large, &unused, false);
            if (!small.empty() && !large.empty())
                report("defects_scale", 1000000, median(large), median(small));
            Dm::DatenModul()->setDatabase(nullptr);
        }
        // The data module drops the 100 000 connection before it is released, so nothing still
        // refers to it.
        Dm::DatenModul()->setDatabase(nullptr);
        d100k.reset();

#ifdef FD_HAVE_FEHLERDLG
        // ---- defect_dialog_open, defect_save: a fresh database of defects with 10 kinds and 10 cost rows ----
        if (wanted("defect_dialog_open") || wanted("defect_save")) {
        // The dialog database is generated anew in the temporary home at each run; it is not
        // cached.
        const QString dlgPath = QDir(home.path()).filePath(QStringLiteral("dialog.fdb"));
        testing_fd::DefectDataOptions o;
        o.defects = 2000;
        o.kindsPerDefect = 10;
        o.costsPerDefect = 10;
        generate(dlgPath, o);
        auto dd = attach(dlgPath);
        Dm::DatenModul()->setDatabase(dd.get());
        const TStrings kinds = kindList(*dd);
        // The first four open defects; the benchmarks use the first two, and defects.at throws
        // std::out_of_range when fewer exist.
        const std::vector<DefectShape> defects = openDefects(*dd, 4);
        if (wanted("defect_dialog_open")) {
            std::vector<double> ours, base;
            const DefectShape &s = defects.at(0);
            // One untimed open and one baseline warm the caches, as in benchOpen.
            closeDialog(app, openDialog(app, kinds, s.typ, s.id).dlg);
            baselineDialog(app, *dd, s.id);
            for (int i = 0; i < rounds(); ++i) {
                DialogRun r = openDialog(app, kinds, s.typ, s.id);
                ours.push_back(r.painted);
                // The cost-row count is read while the dialog still exists, only for the detail
                // line.
                const qint64 costRows = r.dlg->QFKosten->recordCount();
                closeDialog(app, r.dlg);
                base.push_back(baselineDialog(app, *dd, s.id));
                if (kDetail)
                    std::fprintf(stderr, "defect_dialog_open: built %.4f loaded %.4f painted %.4f (cost rows %lld); base %.4f\n",
                                 r.built, r.loaded, r.painted, static_cast<long long>(costRows), base.back());
            }
            // n is 1: one defect opened per sample.
            report("defect_dialog_open", 1, median(ours), median(base));
        }
        if (wanted("defect_save")) {
            // Ours on the first defect, the baseline on the second: each untick one of its kinds, tick
            // one it lacks, change the pieces of a cost row and save; the next round reverses it.
            std::vector<double> ours, base;
            const DefectShape &s = defects.at(0);
            const DefectShape &b = defects.at(1);
            // The name is the text before the first "=", e.g. an entry "X=12" gives "X".
            const auto kindName = [&](qint64 kindId) { return kinds.TextOf(kindId).section(QLatin1Char('='), 0, 0); };
            // The first kind, in list order, that the defect does not have; 0 when it has all of
            // them.
            const auto firstMissing = [&](const DefectShape &x) {
                for (int i = 0; i < kinds.Count(); ++i)
                    if (!x.ticked.contains(kinds.Objects(i)))
                        return kinds.Objects(i);
                return qint64(0);
            };
            // After each round the two IDs are swapped, so round 0 unticks A and ticks B, round 1
            // unticks B and ticks A again, and the defect keeps alternating between the two
            // states.
            qint64 oursOff = s.ticked.first(), oursOn = firstMissing(s);
            qint64 baseOff = b.ticked.first(), baseOn = firstMissing(b);
            IMaster *master = fb_get_master_interface();
            for (int i = 0; i < rounds(); ++i) {
                DialogRun r = openDialog(app, kinds, s.typ, s.id);
                // The OK button is looked up by its object name for each new dialog.
                auto *ok = r.dlg->findChild<QPushButton *>(QStringLiteral("BtnOK"));
                QElapsedTimer t;
                t.start();
                r.dlg->tickKind(kindName(oursOff), false);
                const double off = secondsSince(t);
                r.dlg->tickKind(kindName(oursOn), true);
                const double on = secondsSince(t);
                r.dlg->QFKosten->first();
                r.dlg->QFKosten->edit();
                // The pieces cycle 1, 2, 3, 1, ... so every round writes a change.
                r.dlg->QFKosten->fieldByName(QStringLiteral("ANZAHL")).setValue(1 + i % 3);
                r.dlg->QFKosten->post();
                const double edited = secondsSince(t);
                ok->click();
                // Ours counts from the first untick to the return of OK's click, which includes
                // saving.
                ours.push_back(secondsSince(t));
                // A modal run hides the dialog on OK; the repaint of the changed dialog shown here is
                // no part of the save (the baseline paints nothing either).
                app.processEvents();
                if (kDetail)
                    std::fprintf(stderr, "defect_save splits: kind off %.4f, kind on %.4f, pieces %.4f, OK %.4f; repaint after "
                                 "%.4f\n", off, on - off, edited - on, ours.back() - edited, secondsSince(t) - ours.back());
                // A ModalResult other than 1 means OK did not save; the time is still kept.
                if (r.dlg->ModalResult != 1)
                    std::fprintf(stderr, "defect_save: the dialog did not save (result %d)\n", r.dlg->ModalResult);
                closeDialog(app, r.dlg);
                std::swap(oursOff, oursOn);

                // The same statements raw: kind row out and in, cost row out and in, pieces, the defect row.
                QElapsedTimer bt;
                bt.start();
                // All baseline statements run in one write transaction that commits at the end,
                // and the commit is timed.
                db::Transaction tr(dd.get(), db::Transaction::writeParams());
                tr.start();
                // The first cost row of the baseline defect is looked up before the deletes; its
                // pieces are updated below.
                const RawRows cur = rawSelect(*dd, tr.handle(),
                                              withId("select first 1 ID from FKOSTEN where FEHLER_ID = %lld order by FART_ID", b.id), 1);
                char sql[1024];
                std::snprintf(sql, sizeof sql, "delete from FE_ART where FEHLER_ID = %lld and FEHLART_ID = %lld",
                              static_cast<long long>(b.id), static_cast<long long>(baseOff));
                rawExec(*dd, tr.handle(), sql);
                // New rows take their IDs from the generators, as the dialog's rows do.
                const std::string faId = rawSelect(*dd, tr.handle(), "select gen_id(GEN_FE_ART_ID, 1) from RDB$DATABASE", 1).rows.at(0).at(0);
                // gen_id on the generator, read from RDB$DATABASE, reserves an ID that the insert
                // then uses.
                std::snprintf(sql, sizeof sql, "insert into FE_ART (ID, FEHLER_ID, FEHLART_ID, DC) values (%s, %lld, %lld, current_timestamp)",
                              faId.c_str(), static_cast<long long>(b.id), static_cast<long long>(baseOn));
                rawExec(*dd, tr.handle(), sql);
                std::snprintf(sql, sizeof sql, "delete from FKOSTEN where FEHLER_ID = %lld and FART_ID = %lld",
                              static_cast<long long>(b.id), static_cast<long long>(baseOff));
                rawExec(*dd, tr.handle(), sql);
                const std::string fkId = rawSelect(*dd, tr.handle(), "select gen_id(GEN_FKOSTEN_ID, 1) from RDB$DATABASE", 1).rows.at(0).at(0);
                // Single quotes in the kind name are doubled for the SQL literal, e.g. a'b becomes
                // a''b.
                std::snprintf(sql, sizeof sql, "insert into FKOSTEN (ID, FEHLER_ID, BEZEICHNUNG, KOSTEN, TYP, FART_ID) "
                                               "values (%s, %lld, '%s', 1.5, 3, %lld)",
                              fkId.c_str(), static_cast<long long>(b.id), kindName(baseOn).replace(QLatin1Char('\''), QStringLiteral("''")).toLatin1().constData(),
                              static_cast<long long>(baseOn));
                rawExec(*dd, tr.handle(), sql);
                // Without any cost row the pieces update is left out.
                if (!cur.rows.empty()) {
                    std::snprintf(sql, sizeof sql, "update FKOSTEN set ANZAHL = %d, KOSTEN = KOSTEN, TYP = TYP where ID = %s",
                                  1 + i % 3, cur.rows[0][0].c_str());
                    rawExec(*dd, tr.handle(), sql);
                }
                // Every column is set to itself except FEHLERANZAHL, which takes 10 plus the
                // round, so the defect row is written with a full update as a save writes it.
                std::snprintf(sql, sizeof sql,
                              "update FEHLER set FEHLERTYP = FEHLERTYP, FIRMEN_ID = FIRMEN_ID, CK_FIRMEN = CK_FIRMEN, "
                              "KUNDEN_ID = KUNDEN_ID, CK_KUNDEN = CK_KUNDEN, KUNDENPERS_ID = KUNDENPERS_ID, "
                              "MAT_LIEFERANT_ID = MAT_LIEFERANT_ID, CK_MATLIEFERANT = CK_MATLIEFERANT, ARTIKEL_ID = ARTIKEL_ID, "
                              "MATERIAL_ID = MATERIAL_ID, ARTIKELANZAHL = ARTIKELANZAHL, FEHLERANZAHL = %d, "
                              "KOSTENARTIKEL = KOSTENARTIKEL, BERECHNET = BERECHNET, URSACHE = URSACHE, PANUMMER = PANUMMER, "
                              "DATUM = DATUM, FEHLERDATUM = FEHLERDATUM, MITARBEITER_ID = MITARBEITER_ID, "
                              "BESCHREIBUNG = BESCHREIBUNG, BEMERKUNG = BEMERKUNG, ERLEDIGT = ERLEDIGT, "
                              "ERLEDIGT_DATUM = ERLEDIGT_DATUM, DATEIEN = DATEIEN where ID = %lld",
                              10 + i, static_cast<long long>(b.id));
                rawExec(*dd, tr.handle(), sql);
                tr.commit();
                base.push_back(secondsSince(bt));
                // Swapped as for ours, so the baseline defect alternates between its two kinds as
                // well.
                std::swap(baseOff, baseOn);
                if (kDetail)
                    std::fprintf(stderr, "defect_save: ours %.4f base %.4f\n", ours.back(), base.back());
            }
            if (kDetail) {
                // What single pieces of the save cost on this machine: an ID from a generator through
                // the data module (a transaction of its own), and preparing the defect row's update.
                QElapsedTimer g;
                g.start();
                // Twenty calls averaged; the comment above notes that each one runs in a
                // transaction of its own.
                for (int i = 0; i < 20; ++i)
                    Dm::DatenModul()->Generator(QStringLiteral("GEN_FKOSTEN_ID"));
                const double gen = secondsSince(g) / 20;
                // The named-parameter form of the defect update, as given back by db::parseParams,
                // is what gets prepared below.
                const std::string update = db::parseParams(QStringLiteral(
                    "update FEHLER set FEHLERTYP = :FEHLERTYP, FIRMEN_ID = :FIRMEN_ID, CK_FIRMEN = :CK_FIRMEN, "
                    "KUNDEN_ID = :KUNDEN_ID, CK_KUNDEN = :CK_KUNDEN, KUNDENPERS_ID = :KUNDENPERS_ID, "
                    "MAT_LIEFERANT_ID = :MAT_LIEFERANT_ID, CK_MATLIEFERANT = :CK_MATLIEFERANT, ARTIKEL_ID = :ARTIKEL_ID, "
                    "MATERIAL_ID = :MATERIAL_ID, ARTIKELANZAHL = :ARTIKELANZAHL, FEHLERANZAHL = :FEHLERANZAHL, "
                    "KOSTENARTIKEL = :KOSTENARTIKEL, BERECHNET = :BERECHNET, URSACHE = :URSACHE, PANUMMER = :PANUMMER, "
                    "DATUM = :DATUM, FEHLERDATUM = :FEHLERDATUM, MITARBEITER_ID = :MITARBEITER_ID, "
                    "BESCHREIBUNG = :BESCHREIBUNG, BEMERKUNG = :BEMERKUNG, ERLEDIGT = :ERLEDIGT, "
                    "ERLEDIGT_DATUM = :ERLEDIGT_DATUM, DATEIEN = :DATEIEN where ID = :OLD_ID")).sql.toStdString();
                ThrowStatusWrapper st(master->getStatus());
                db::Transaction tr(dd.get(), db::Transaction::writeParams());
                tr.start();
                QElapsedTimer pt;
                pt.start();
                for (int i = 0; i < 20; ++i)
                    dd->handle()->prepare(&st, tr.handle(), 0, update.c_str(), 3, 0)->free(&st);
                const double prep = secondsSince(pt) / 20;
                tr.commit();
                st.dispose();
                std::fprintf(stderr, "defect_save pieces: Generator() %.4f s each, prepare of the defect update %.4f s\n",
                             gen, prep);
            }
            // n is 1: one save per sample.
            report("defect_save", 1, median(ours), median(base));
        }
        // The dialog database is detached from the data module before the connection is released.
        Dm::DatenModul()->setDatabase(nullptr);
        dd.reset();
        }
#else
        skipped("defect_dialog_open", "fehlerdlg.cpp is not there yet");
        skipped("defect_save", "fehlerdlg.cpp is not there yet");
#endif
    } catch (const std::exception &e) {
        // Any std::exception thrown while building or benchmarking ends here, with the forms
        // destroyed and the data module detached before exit code 1.
        std::fprintf(stderr, "defects_bench: %s\n", e.what());
        Modinfo::DestroyAllForms();
        Dm::DatenModul()->setDatabase(nullptr);
        return 1;
    }

    // Forms are destroyed and the data module detached while the application object and the
    // connections' owners still exist.
    Modinfo::DestroyAllForms();
    Dm::DatenModul()->setDatabase(nullptr);
    return 0;
}
