/*
 * Holds the result of one select in memory and tracks a current row. open() prepares the select as
 * a pooled statement, fetches rows in batches into m_rows and appends calculated columns after the
 * database ones. Navigation moves m_cur and the bof/eof flags, fetching more rows when needed.
 * Editing copies the current row into m_buf (and m_old for edits); post() runs the insert or
 * update statement with parameters drawn from those buffers, commits under autocommit and may
 * re-read the row. Signals around each change let a model follow along, and callbacks such as
 * beforePost and afterScroll hook into the steps. HandlerList holds handlers that may add or
 * remove handlers while they run.
 */
#include "dataset.h"

#include "database.h"
#include "dberror.h"
#include "decimal.h"
#include "query.h"
#include "sqltext.h"
#include "statement_p.h"
#include "transaction.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

namespace db {

// A token is returned even for an empty handler, which is not stored. Tokens only grow, so
// removing one never hits a later handler.
int HandlerList::add(Handler h)
{
    const int token = m_next++;
    if (h)
        m_handlers.push_back({token, std::move(h)});
    return token;
}

// An unknown token does nothing. While operator() runs, only the function is cleared, so the
// indices of the ongoing walk stay valid.
void HandlerList::remove(int token)
{
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it)
        if (it->token == token) {
            if (m_running > 0) {
                // The list is being walked: the entry goes once the walk is over.
                it->fn = nullptr;
                m_removedWhileRunning = true;
            } else {
                m_handlers.erase(it);
            }
            return;
        }
}

void HandlerList::operator()(DataSet &ds)
{
    // Handlers added while the list runs run from the next time on; removed ones are skipped.
    // Each handler is copied before it runs: one that adds a handler may move the others.
    struct Walk
    {
        HandlerList &l;
        ~Walk()
        {
            // Only the outermost walk sweeps. A handler that fires the list again nests a walk,
            // and erasing entries then would shift the outer loop's indices.
            if (--l.m_running == 0 && l.m_removedWhileRunning) {
                std::erase_if(l.m_handlers, [](const Entry &e) { return !e.fn; });
                l.m_removedWhileRunning = false;
            }
        }
    };
    ++m_running;
    Walk walk{*this};
    // The count is taken before the loop, so handlers pushed during the walk lie beyond it and are
    // skipped this time.
    const size_t count = m_handlers.size();
    for (size_t i = 0; i < count; ++i) {
        if (!m_handlers[i].fn)
            continue;
        const Handler fn = m_handlers[i].fn;
        fn(ds);
    }
}

namespace {

// Nulls compare equal to each other and sort before everything else. If either side is a Decimal,
// both are compared as Decimal, with an integer taken at scale 0: Decimal 2.50 against 3 gives -1.
// Strings use a case-insensitive German collation, so "abc" and "ABC" give 0. Pairs that
// QVariant::compare cannot order count as equal.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == qMetaTypeId<Decimal>() || tb == qMetaTypeId<Decimal>()) {
        auto dec = [](const QVariant &v) {
            if (v.typeId() == qMetaTypeId<Decimal>())
                return v.value<Decimal>();
            return Decimal::fromInt(v.toLongLong(), 0);
        };
        const Decimal x = dec(a), y = dec(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ta == QMetaType::QString || tb == QMetaType::QString) {
        // The collator is built once per thread and reused for every comparison.
        static thread_local QCollator coll = [] {
            QCollator c{QLocale(QLocale::German, QLocale::Germany)};
            c.setCaseSensitivity(Qt::CaseInsensitive);
            c.setNumericMode(false);
            return c;
        }();
        return coll.compare(a.toString(), b.toString());
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}

// A null or invalid wanted value matches only a null field; otherwise a null field never matches.
// Text, or either option, switches to string comparison, with Decimals turned into strings first.
// With LocatePartialKey a prefix is enough: "Mü" matches "Müller". Other values go through
// compareValues, so 3 equals Decimal 3.
bool matches(const QVariant &have, const QVariant &want, int options)
{
    if (want.isNull() || !want.isValid())
        return have.isNull();
    if (have.isNull())
        return false;
    const bool text = have.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString;
    if (text || (options & (DataSet::LocateCaseInsensitive | DataSet::LocatePartialKey))) {
        const QString h = have.typeId() == qMetaTypeId<Decimal>() ? have.value<Decimal>().toString() : have.toString();
        const QString w = want.typeId() == qMetaTypeId<Decimal>() ? want.value<Decimal>().toString() : want.toString();
        const Qt::CaseSensitivity cs = (options & DataSet::LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & DataSet::LocatePartialKey)
            return h.startsWith(w, cs);
        return h.compare(w, cs) == 0;
    }
    return compareValues(have, want) == 0;
}

// Keeps the flag true for the lifetime of a handler call so handlers cannot recurse into post().
struct EventGuard
{
    bool &flag;
    bool old;
    // The previous value is restored on exit, so a nested guard leaves the flag as the outer one
    // set it.
    explicit EventGuard(bool &f) : flag(f), old(f) { flag = true; }
    ~EventGuard() { flag = old; }
};

} // namespace

DataSet::DataSet(QObject *parent) : QObject(parent) {}

// Only the state is reset; close() is not called, so neither beforeClose nor the reset signals
// fire on destruction.
DataSet::~DataSet()
{
    m_state = Inactive;
}

// A new database closes the dataset and drops the prepared select and the cached modify
// statements, since these were prepared on the old attachment.
void DataSet::setDatabase(Database *db)
{
    if (db == m_db)
        return;
    if (isOpen())
        close();
    m_select.reset();
    m_preparedSelect.clear();
    m_modifyCache.clear();
    m_db = db;
}

void DataSet::setTransaction(Transaction *tr)
{
    if (tr == m_readTr)
        return;
    if (isOpen())
        close();
    if (m_readTr)
        disconnect(m_readTr, nullptr, this, nullptr);
    // Only the new transaction's aboutToEnd is connected. Its database is adopted when it differs
    // from the current one.
    m_readTr = tr;
    if (m_readTr) {
        connect(m_readTr, &Transaction::aboutToEnd, this, &DataSet::onTransactionEnding);
        if (m_readTr->database() && m_readTr->database() != m_db)
            setDatabase(m_readTr->database());
    }
}

void DataSet::onTransactionEnding()
{
    // The cursor dies with its transaction: read what is left so the rows stay visible.
    if (m_select && m_select->cursorOpen()) {
        try {
            // On failure the rows read so far stay. m_allFetched set to true stops fetchRows from
            // using the closed cursor.
            fetchAll();
        } catch (...) {
            m_select->closeCursor();
            m_allFetched = true;
        }
    }
}

void DataSet::setSelectSql(const QString &s)
{
    if (isOpen())
        close();
    // The prepared select is kept; open() prepares again only if the macro-expanded text differs
    // from m_preparedSelect.
    m_selectSql = s;
}

void DataSet::setMacro(const QString &name, const QString &value) { m_macros.insert(name.toUpper(), value); }

// The key field is used by post() to fill an empty key on insert and by reopen()/reopenAt() to
// find the row again.
void DataSet::setGenerator(const QString &generator, const QString &keyField)
{
    m_generator = generator;
    m_keyField = keyField.toUpper();
}

// Using operator[] creates an empty entry for a name not seen before.
FieldProps &DataSet::props(const QString &fieldName) { return m_props[fieldName.toUpper()]; }

// A name already present, ignoring case, is ignored. open() places calculated columns after the
// database columns.
void DataSet::addCalculatedField(const QString &name, unsigned type)
{
    for (const Calc &c : m_calc)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return;
    m_calc.push_back({name.toUpper(), type});
}

const FieldProps *DataSet::fieldProps(int index) const
{
    auto it = m_props.constFind(m_columns.at(index).name.toUpper());
    return it == m_props.constEnd() ? nullptr : &it.value();
}

void DataSet::checkOpen() const
{
    if (m_state == Inactive)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Die Datenmenge ist nicht geöffnet."), m_selectSql);
}

void DataSet::checkAllowed(int kind) const
{
    // m_allowed is a bit mask tested against ukInsert, ukModify or ukDelete.
    if (m_allowed & kind)
        return;
    throw DbError(DbError::Kind::ReadOnly,
                  QStringLiteral("Die Daten können hier nicht geändert werden (nur Lesezugriff)."));
}

void DataSet::setState(State s)
{
    // open, close, append and post set m_state directly and emit stateChanged themselves; this
    // helper emits only on a real change.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void DataSet::open()
{
    // Opening an open dataset is a no-op, so this does not re-run the select; use reopen() for
    // that.
    if (isOpen())
        return;
    if (!m_readTr)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Der Datenmenge ist keine Transaktion zugeordnet."));
    if (!m_db)
        m_db = m_readTr->database();
    const QString text = applyMacros(m_selectSql, m_macros);
    // Prepares again only when there is no statement yet, the expanded text changed, or the
    // statement is no longer prepared.
    if (!m_select || text != m_preparedSelect || !m_select->isPrepared()) {
        const ParsedSql parsed = parseParams(text);
        if (!m_select) {
            m_select = std::make_unique<Statement>(m_db);
            // A dataset of a form opened again finds its select prepared.
            m_select->setPooled(true);
        }
        m_select->prepare(*m_readTr, parsed.sql);
        m_selectParams = parsed.paramNames;
        m_preparedSelect = text;
    }
    QVector<QVariant> values;
    // Every parameter of the select must have a value before anything is cleared. A missing one
    // throws and leaves the loaded rows and state untouched.
    for (const QString &n : m_selectParams) {
        auto it = m_params.constFind(n);
        if (it == m_params.constEnd())
            throw DbError(DbError::Kind::Usage, QStringLiteral("Parameter \u201E%1\u201C hat keinen Wert.").arg(n),
                          m_selectSql);
        values << it.value();
    }
    emit aboutToReset();
    m_rows.clear();
    m_columns = m_select->columns();
    m_dbColumns = m_columns.size();
    for (const Calc &c : m_calc) {
        ColumnInfo ci;
        ci.name = c.name;
        ci.type = c.type;
        ci.calculated = true;
        m_columns.push_back(ci);
    }
    m_cur = -1;
    m_insertRow = -1;
    m_buf.clear();
    m_old.clear();
    try {
        m_select->open(*m_readTr, values);
    } catch (...) {
        emit reset();
        throw;
    }
    m_allFetched = false;
    m_state = Browse;
    fetchRows(m_batch);
    emit reset();
    emit stateChanged(m_state);
    // bof is set, and eof only when the select returned nothing. The first row becomes current
    // without scroll events; afterOpen and then afterScroll are called explicitly instead.
    m_bof = true;
    m_eof = m_rows.isEmpty();
    setCurrent(m_rows.isEmpty() ? -1 : 0, false);
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::close()
{
    if (m_state == Inactive)
        return;
    // beforeClose runs before anything is cleared, so it can still read the current row. A pending
    // edit is dropped without posting.
    if (beforeClose)
        beforeClose(*this);
    emit aboutToReset();
    if (m_select)
        m_select->closeCursor();
    m_rows.clear();
    m_buf.clear();
    m_old.clear();
    m_cur = -1;
    m_insertRow = -1;
    // Marking everything fetched keeps fetchRows idle until the next open.
    m_allFetched = true;
    m_eof = m_bof = true;
    m_state = Inactive;
    emit reset();
    emit stateChanged(m_state);
}

void DataSet::reopen()
{
    QVariant key;
    const int k = fieldIndex(m_keyField);
    // The key is taken only when a key field is set and a row is current; otherwise reopenAt gets
    // a null value and stays on the first row.
    if (isOpen() && k >= 0 && m_cur >= 0)
        key = fieldValue(k);
    reopenAt(key);
}

bool DataSet::reopenAt(const QVariant &keyValue)
{
    // Pending changes are cancelled, not posted. locate fetches until the key is found, so
    // returning to a row far down loads all rows before it.
    if (isEditing())
        cancel();
    close();
    open();
    if (keyValue.isNull() || !keyValue.isValid())
        return false;
    return locate(m_keyField, keyValue);
}

void DataSet::calcRow(Row &row)
{
    if (m_calc.isEmpty())
        return;
    // Rows are widened to the full column count even without onCalcFields, so the calculated cells
    // exist.
    row.resize(m_columns.size());
    if (!onCalcFields)
        return;
    // m_calcTarget points fieldValue and setFieldValue at the row being computed. The previous
    // target is restored on both paths, so a nested calcRow keeps the outer one.
    Row *old = m_calcTarget;
    m_calcTarget = &row;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_calcTarget = old;
        throw;
    }
    m_calcTarget = old;
}

int DataSet::fetchRows(int n)
{
    if (m_allFetched || !m_select)
        return 0;
    int got = 0;
    Row row;
    // Rows are gathered first so that one aboutToAppendRows/rowsAppended pair covers the whole
    // batch. The return value is the number appended, 0 when all rows are fetched or there is no
    // statement.
    QVector<Row> batch;
    batch.reserve(n);
    while (got < n) {
        if (!m_select->fetch(row)) {
            m_allFetched = true;
            break;
        }
        calcRow(row);
        batch.push_back(std::move(row));
        // Gives the loop a fresh row after the previous one was moved into the batch.
        row = Row();
        ++got;
    }
    if (got > 0) {
        // A row being inserted stays last-but-not-fetched: fetched rows go before the end.
        const int first = m_rows.size();
        emit aboutToAppendRows(first, first + got - 1);
        for (Row &r : batch)
            m_rows.push_back(std::move(r));
        emit rowsAppended();
    }
    return got;
}

int DataSet::fetchMore(int n)
{
    checkOpen();
    // A count of 0 or less falls back to the batch size.
    return fetchRows(n > 0 ? n : m_batch);
}

void DataSet::fetchAll()
{
    if (!isOpen())
        return;
    while (!m_allFetched)
        fetchRows(std::max(m_batch, 1024));
}

void DataSet::setCurrent(int row, bool fireEvents)
{
    // Scroll callbacks run only when the row actually changes and fireEvents is set;
    // currentChanged is emitted on any change.
    const bool changed = row != m_cur;
    if (fireEvents && changed && beforeScroll)
        beforeScroll(*this);
    m_cur = row;
    if (changed)
        emit currentChanged(row);
    if (fireEvents && changed && afterScroll)
        afterScroll(*this);
}

bool DataSet::moveTo(int row)
{
    checkOpen();
    // A pending edit is posted first, so a failing post throws before the position changes.
    if (isEditing())
        post();
    if (row < 0) {
        m_bof = true;
        m_eof = m_rows.isEmpty();
        return false;
    }
    // Fetches as many rows as are still missing in one call when that exceeds the batch: with 100
    // loaded, a batch of 50 and row 180, it fetches max(50, 81) = 81 rows. If the cursor ends
    // first, eof is set and the current row stays.
    while (row >= m_rows.size() && !m_allFetched)
        fetchRows(std::max(m_batch, int(row - m_rows.size() + 1)));
    if (row >= m_rows.size()) {
        m_eof = true;
        m_bof = m_rows.isEmpty();
        return false;
    }
    m_bof = row == 0 && false;
    m_eof = false;
    setCurrent(row);
    return true;
}

void DataSet::first()
{
    checkOpen();
    moveTo(0);
    // After the move, bof is forced true, and eof is true only for an empty dataset.
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void DataSet::last()
{
    checkOpen();
    // All rows are loaded so the last one is the true end of the result.
    fetchAll();
    if (!m_rows.isEmpty())
        moveTo(m_rows.size() - 1);
    m_eof = true;
}

void DataSet::next()
{
    checkOpen();
    // Moves only while another row is loaded or may still be fetched. At the end a pending edit is
    // still posted and eof is set, while the current row stays.
    if (m_cur + 1 < m_rows.size() || !m_allFetched) {
        if (moveTo(m_cur + 1))
            return;
    }
    if (isEditing())
        post();
    m_eof = true;
}

void DataSet::prior()
{
    checkOpen();
    // At the first row nothing moves: a pending edit is posted and bof is set.
    if (m_cur > 0) {
        moveTo(m_cur - 1);
        return;
    }
    if (isEditing())
        post();
    m_bof = true;
}

int DataSet::fieldIndex(const QString &name) const
{
    // A linear search ignoring case: with duplicate column names the first wins, and an unknown
    // name gives -1.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field DataSet::fieldByName(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Feld \u201E%1\u201C nicht gefunden.").arg(name),
                      m_selectSql);
    return Field(this, i);
}

QStringList DataSet::fieldNames() const
{
    QStringList r;
    for (const ColumnInfo &c : m_columns)
        r << c.name;
    return r;
}

QVariant DataSet::rowValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    // For the current row in Edit or Insert the edit buffer is returned, so a grid shows the typed
    // values; rows out of range give a null value.
    if ((m_state == Edit || m_state == Insert) && row == m_cur)
        return column < m_buf.size() ? m_buf[column] : QVariant();
    const Row &r = m_rows[row];
    return column < r.size() ? r[column] : QVariant();
}

QString DataSet::rowDisplayText(int row, int column) const
{
    const QVariant v = rowValue(row, column);
    const FieldProps *p = fieldProps(column);
    if (p && p->getText)
        return p->getText(v);
    return formatValue(v);
}

// Priority: the row under calculation, then the edit buffer, then the stored current row.
QVariant DataSet::fieldValue(int index) const
{
    if (m_calcTarget)
        return index < m_calcTarget->size() ? (*m_calcTarget)[index] : QVariant();
    if (m_state == Edit || m_state == Insert)
        return index >= 0 && index < m_buf.size() ? m_buf[index] : QVariant();
    if (m_cur < 0 || m_cur >= m_rows.size())
        return QVariant();
    const Row &r = m_rows[m_cur];
    return index >= 0 && index < r.size() ? r[index] : QVariant();
}

QVariant DataSet::oldFieldValue(int index) const
{
    // In Edit this is the snapshot taken by edit(); an inserted row has no old values; in Browse
    // it equals the current value.
    if (m_state == Edit)
        return index < m_old.size() ? m_old[index] : QVariant();
    if (m_state == Insert)
        return QVariant();
    return fieldValue(index);
}

void DataSet::setFieldValue(int index, const QVariant &value)
{
    if (index < 0 || index >= m_columns.size())
        throw DbError(DbError::Kind::Usage, QStringLiteral("Ungültiger Feldindex."));
    QVariant v = value;
    // With m_emptyAsNull an empty string is stored as null.
    if (m_emptyAsNull && v.typeId() == QMetaType::QString && v.toString().isEmpty())
        v = QVariant();
    if (m_calcTarget) {
        if (index < m_calcTarget->size())
            (*m_calcTarget)[index] = v;
        return;
    }
    checkOpen();
    if (m_state == Browse) {
        // In Browse a calculated column is written straight into the stored row without starting
        // an edit. Any other column first calls edit(), which throws when changes are not allowed
        // or no row is current.
        if (m_columns[index].calculated && m_cur >= 0) {
            m_rows[m_cur][index] = v;
            return;
        }
        edit();
    }
    if (index >= m_buf.size())
        m_buf.resize(m_columns.size());
    m_buf[index] = v;
    emit fieldChanged(index);
    if (m_cur >= 0)
        emit rowChanged(m_cur);
}

void DataSet::append()
{
    checkOpen();
    checkAllowed(ukInsert);
    if (isEditing())
        post();
    // The new row goes after the current one, capped at the end: with 5 rows and row 2 current it
    // lands at 3; with no current row (-1) on a non-empty set it lands at 0.
    const int row = m_rows.isEmpty() ? 0 : std::min(m_cur + 1, int(m_rows.size()));
    emit aboutToInsertRow(row);
    m_rows.insert(row, Row(m_columns.size()));
    m_insertRow = row;
    m_buf = Row(m_columns.size());
    m_old.clear();
    m_cur = row;
    m_state = Insert;
    emit rowInserted(row);
    emit currentChanged(row);
    emit stateChanged(m_state);
    // If onNewRecord throws, the placeholder row is removed again and the exception passes on.
    if (onNewRecord) {
        try {
            onNewRecord(*this);
        } catch (...) {
            cancel();
            throw;
        }
    }
    // Emitted last, so values set by onNewRecord reach the views.
    emit rowChanged(row);
}

void DataSet::edit()
{
    checkOpen();
    if (isEditing())
        return;
    checkAllowed(ukModify);
    if (m_cur < 0 || m_cur >= m_rows.size())
        throw DbError(DbError::Kind::Usage, QStringLiteral("Es ist kein Datensatz ausgewählt."));
    // beforeEdit runs before the buffer is filled; throwing there leaves the dataset in Browse.
    if (beforeEdit)
        beforeEdit(*this);
    m_buf = m_rows[m_cur];
    // The snapshot supplies OLD_ parameters and the old values seen by oldFieldValue.
    m_old = m_buf;
    setState(Edit);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    // Cancelling an insert removes the placeholder row. The next row at the same index, or the
    // last row, becomes current without scroll events.
    if (m_state == Insert && m_insertRow >= 0 && m_insertRow < m_rows.size()) {
        const int row = m_insertRow;
        emit aboutToRemoveRow(row);
        m_rows.removeAt(row);
        m_insertRow = -1;
        m_buf.clear();
        m_state = Browse;
        emit rowRemoved(row);
        int next = row < m_rows.size() ? row : int(m_rows.size()) - 1;
        m_cur = -2; // force the change notification
        setCurrent(next, false);
    } else {
        m_buf.clear();
        m_old.clear();
        m_state = Browse;
        if (m_cur >= 0)
            emit rowChanged(m_cur);
    }
    emit stateChanged(m_state);
    if (afterCancel)
        afterCancel(*this);
}

QVariant DataSet::paramValueFor(const QString &name, const Row &values, const Row &old) const
{
    // Resolution order: OLD_<field> from the old row, then a field of the same name from the new
    // values, then an explicit parameter, then NEW_<field>. For example OLD_ID reads old[ID], and
    // ID reads the typed value. Anything unresolved throws.
    if (name.startsWith(QLatin1String("OLD_"))) {
        const int i = fieldIndex(name.mid(4));
        if (i >= 0)
            return i < old.size() ? old[i] : QVariant();
    }
    const int i = fieldIndex(name);
    if (i >= 0)
        return i < values.size() ? values[i] : QVariant();
    auto it = m_params.constFind(name);
    if (it != m_params.constEnd())
        return it.value();
    if (name.startsWith(QLatin1String("NEW_"))) {
        const int j = fieldIndex(name.mid(4));
        if (j >= 0)
            return j < values.size() ? values[j] : QVariant();
    }
    throw DbError(DbError::Kind::Usage, QStringLiteral("Parameter \u201E%1\u201C hat keinen Wert.").arg(name));
}

void DataSet::executeModify(const QString &sql, const Row &values, const Row &old, bool checkAffected)
{
    Transaction *tr = updateTransaction();
    if (!tr)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Der Datenmenge ist keine Transaktion zugeordnet."));
    const QString text = applyMacros(sql, m_macros);
    // Statements and their parameter names are cached per macro-expanded text and prepared again
    // when the cached one is no longer prepared.
    std::shared_ptr<Statement> stmt = m_modifyCache.value(text);
    if (!stmt || !stmt->isPrepared()) {
        const ParsedSql parsed = parseParams(text);
        stmt = std::make_shared<Statement>(m_db);
        stmt->setPooled(true);
        stmt->prepare(*tr, parsed.sql);
        m_modifyCache.insert(text, stmt);
        m_modifyParams.insert(text, parsed.paramNames);
    }
    QVector<QVariant> params;
    for (const QString &n : m_modifyParams.value(text))
        params << paramValueFor(n, values, old);
    const qint64 n = stmt->execute(*tr, params);
    // When checkAffected is set, an update that touches no row raises UpdateConflict rather than
    // passing as saved.
    if (checkAffected && n == 0)
        throw UpdateConflict(text);
}

void DataSet::commitWrite()
{
    // Without autocommit, committing or rolling back is left to the owner of the write
    // transaction.
    if (!m_autoCommit)
        return;
    Transaction *tr = updateTransaction();
    if (tr && tr->isActive())
        tr->commit();
}

void DataSet::rollbackWrite()
{
    if (!m_autoCommit)
        return;
    Transaction *tr = updateTransaction();
    if (tr && tr->isActive()) {
        try {
            // A failing rollback is swallowed, so the caller sees the error that caused it.
            tr->rollback();
        } catch (...) {
        }
    }
}

void DataSet::post()
{
    checkOpen();
    if (!isEditing())
        return;
    // m_inEvent is set while beforePost runs, so a post() started from that handler fails here.
    if (m_inEvent)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Speichern während des Speicherns ist nicht möglich."));
    emit aboutToPost();
    {
        EventGuard g(m_inEvent);
        if (beforePost) {
            try {
                beforePost(*this);
            } catch (const Abort &) {
                // Abort from beforePost ends the post quietly; the record stays in Edit or Insert
                // with its values.
                return;
            }
        }
    }
    const bool inserting = m_state == Insert;
    if (inserting && !m_generator.isEmpty()) {
        const int k = fieldIndex(m_keyField);
        // A null key on insert is filled from the generator in the write transaction before the
        // insert. If the insert then fails, the buffer keeps this key, so the next attempt reuses
        // it instead of fetching a new one.
        if (k >= 0 && m_buf.value(k).isNull()) {
            Transaction *tr = updateTransaction();
            tr->ensureStarted();
            m_buf[k] = Query::selectValue(*tr, QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(m_generator));
        }
    }
    const QString &sql = inserting ? m_insertSql : m_updateSql;
    if (sql.trimmed().isEmpty())
        throw DbError(DbError::Kind::ReadOnly,
                      QStringLiteral("Die Daten können hier nicht gespeichert werden (keine %1-Anweisung).")
                          .arg(inserting ? QStringLiteral("Einfüge") : QStringLiteral("Änderungs")));
    try {
        // Only statements starting with "update" are checked for affected rows; other text, such
        // as a procedure call, is not.
        const bool check = !inserting && sql.trimmed().startsWith(QLatin1String("update"), Qt::CaseInsensitive);
        executeModify(sql, m_buf, m_old, check);
        commitWrite();
    } catch (...) {
        // The typed values stay in the buffer: the user can correct and save again.
        rollbackWrite();
        throw;
    }
    Row saved = m_buf;
    if (!m_refreshSql.trimmed().isEmpty()) {
        try {
            // The saved row is re-read through the read transaction, with parameters taken from
            // the saved values and the old snapshot; columns it returns overwrite the matching
            // ones.
            Query q(m_db, m_readTr);
            q.setSql(applyMacros(m_refreshSql, m_macros));
            for (const QString &n : q.paramNames())
                q.setParam(n, paramValueFor(n, saved, m_old));
            q.open();
            if (!q.eof()) {
                for (int i = 0; i < q.fieldCount(); ++i) {
                    const int j = fieldIndex(q.columns()[i].name);
                    if (j >= 0)
                        saved[j] = q.value(i);
                }
            }
        } catch (const DbError &) {
            // The row is saved; a failed re-read only leaves the typed values on screen.
        }
    }
    calcRow(saved);
    // The row stays at the current index; for an insert it replaces the placeholder row.
    m_rows[m_cur] = saved;
    m_buf.clear();
    m_old.clear();
    m_insertRow = -1;
    m_state = Browse;
    emit rowChanged(m_cur);
    emit stateChanged(m_state);
    if (afterPost)
        afterPost(*this);
}

void DataSet::del()
{
    checkOpen();
    checkAllowed(ukDelete);
    // A record being inserted is only cancelled, and a pending edit is dropped before the stored
    // row is deleted.
    if (m_state == Insert) {
        cancel();
        return;
    }
    if (m_state == Edit)
        cancel();
    if (m_cur < 0 || m_cur >= m_rows.size())
        return;
    if (beforeDelete) {
        try {
            beforeDelete(*this);
        } catch (const Abort &) {
            return;
        }
    }
    if (m_deleteSql.trimmed().isEmpty())
        throw DbError(DbError::Kind::ReadOnly, QStringLiteral("Datensätze können hier nicht gelöscht werden."));
    const Row row = m_rows[m_cur];
    try {
        // The stored row serves as both new and old values, so OLD_ and plain field parameters
        // resolve alike.
        executeModify(m_deleteSql, row, row, false);
        commitWrite();
    } catch (...) {
        rollbackWrite();
        throw;
    }
    const int at = m_cur;
    emit aboutToRemoveRow(at);
    m_rows.removeAt(at);
    emit rowRemoved(at);
    // If the deleted row was the last loaded and more may follow, another batch is fetched so the
    // next real row becomes current.
    if (at >= m_rows.size() && !m_allFetched)
        fetchRows(m_batch);
    const int next = at < m_rows.size() ? at : int(m_rows.size()) - 1;
    // A value no row can have forces setCurrent to see a change and fire the scroll callbacks.
    m_cur = -2;
    setCurrent(next);
    m_eof = m_rows.isEmpty();
    if (afterDelete)
        afterDelete(*this);
}

void DataSet::refresh()
{
    checkOpen();
    // Nothing happens while editing, so typed values are not overwritten.
    if (isEditing())
        return;
    // Without a refresh statement or a current row, the whole select is run again.
    if (m_refreshSql.trimmed().isEmpty() || m_cur < 0) {
        reopen();
        return;
    }
    Row row = m_rows[m_cur];
    Query q(m_db, m_readTr);
    q.setSql(applyMacros(m_refreshSql, m_macros));
    for (const QString &n : q.paramNames())
        q.setParam(n, paramValueFor(n, row, row));
    q.open();
    if (q.eof()) {
        // Deleted by someone else meanwhile.
        const int at = m_cur;
        emit aboutToRemoveRow(at);
        m_rows.removeAt(at);
        emit rowRemoved(at);
        m_cur = -2;
        // The neighbouring row becomes current, with scroll events.
        setCurrent(at < m_rows.size() ? at : int(m_rows.size()) - 1);
        return;
    }
    for (int i = 0; i < q.fieldCount(); ++i) {
        const int j = fieldIndex(q.columns()[i].name);
        if (j >= 0)
            row[j] = q.value(i);
    }
    calcRow(row);
    m_rows[m_cur] = row;
    emit rowChanged(m_cur);
}

bool DataSet::locate(const QString &field, const QVariant &value, int options)
{
    return locate(QStringList{field}, QVariantList{value}, options);
}

bool DataSet::locate(const QStringList &fields, const QVariantList &values, int options)
{
    checkOpen();
    QVector<int> idx;
    // Unknown field names throw before anything moves.
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        if (i < 0)
            throw DbError(DbError::Kind::Usage, QStringLiteral("Feld \u201E%1\u201C nicht gefunden.").arg(f));
        idx << i;
    }
    auto rowMatches = [&](const Row &r) {
        for (int k = 0; k < idx.size(); ++k)
            if (!matches(r.value(idx[k]), values.value(k), options))
                return false;
        return true;
    };
    // The search starts at the first row, not at the current one, and fetches at least 1024 more
    // rows per round until a match or the end. A pending edit is posted only when a match is
    // found; without one the position and the edit stay.
    int i = 0;
    for (;;) {
        for (; i < m_rows.size(); ++i) {
            if (rowMatches(m_rows[i])) {
                if (isEditing())
                    post();
                m_bof = m_eof = false;
                setCurrent(i);
                return true;
            }
        }
        if (m_allFetched)
            return false;
        fetchRows(std::max(m_batch, 1024));
    }
}

void DataSet::sort(const QStringList &fields, const QList<bool> &ascending)
{
    checkOpen();
    if (isEditing())
        post();
    // All rows are loaded first, so the sort covers the whole result rather than the loaded part.
    fetchAll();
    QVector<int> idx;
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        if (i < 0)
            throw DbError(DbError::Kind::Usage, QStringLiteral("Feld \u201E%1\u201C nicht gefunden.").arg(f));
        idx << i;
    }
    std::vector<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    // stable_sort keeps rows with equal keys in their fetched order. A field without an entry in
    // ascending sorts ascending.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        for (int k = 0; k < idx.size(); ++k) {
            const int c = compareValues(m_rows[a][idx[k]], m_rows[b][idx[k]]);
            if (c != 0)
                return ascending.value(k, true) ? c < 0 : c > 0;
        }
        return false;
    });
    emit aboutToReset();
    QVector<Row> sorted;
    sorted.reserve(m_rows.size());
    int newCur = -1;
    // The current row is followed by identity: if row 0 was current and moves to index 3, m_cur
    // becomes 3. With no current row (-1) no index matches, and it stays -1.
    for (int k = 0; k < int(perm.size()); ++k) {
        if (perm[size_t(k)] == m_cur)
            newCur = k;
        sorted.push_back(std::move(m_rows[perm[size_t(k)]]));
    }
    m_rows = std::move(sorted);
    m_cur = newCur;
    emit reset();
    emit currentChanged(m_cur);
}

} // namespace db
