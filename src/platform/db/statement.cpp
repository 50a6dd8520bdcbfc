/*
 * Prepares, runs and reads one Firebird SQL statement and converts between QVariant values and the
 * engine's message buffers. `prepare` compiles the text, or takes an identical prepared statement
 * from the attachment's StatementPool, and records one output slot and one ColumnInfo per column.
 * `execute` runs it once and can decode a single output row. `open` starts a cursor that `fetch`
 * reads row by row. Before either, `buildInput` fits an input message to the parameter values and
 * rebuilds the input metadata only when the value types change. `free` hands a prepared non-DDL
 * statement back to the pool instead of releasing it, and any DDL empties the pool.
 */
#include "statement_p.h"

#include "database.h"
#include "decimal.h"
#include "transaction.h"

#include <QDate>
#include <QDateTime>
#include <cstring>
#include <utility>

using namespace Firebird;

namespace db {

namespace {
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetLatin1 = 21;

// The message buffers are byte arrays whose offsets need not suit T's alignment, so values are
// copied with memcpy instead of read through a cast pointer.
template <typename T>
T rd(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void wr(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

bool isTextType(unsigned t) { return t == SQL_TEXT || t == SQL_VARYING; }
} // namespace

Statement::Statement(Database *db) : m_db(db), m_dbAlive(db) {}

Statement::~Statement() { free(); }

// Moves the prepared state from `o` into this statement. `o` is left with null handles and empty
// containers, so `o`'s own `free()` releases nothing it no longer owns. An open cursor and its
// transaction are not moved.
void Statement::takePrepared(Statement &o)
{
    m_stmt = std::exchange(o.m_stmt, nullptr);
    m_inDeclared = std::exchange(o.m_inDeclared, nullptr);
    m_inMeta = std::exchange(o.m_inMeta, nullptr);
    m_outMeta = std::exchange(o.m_outMeta, nullptr);
    m_inBuf = std::move(o.m_inBuf);
    m_outBuf = std::move(o.m_outBuf);
    m_inOffsets = std::move(o.m_inOffsets);
    m_inShape = std::move(o.m_inShape);
    m_declared = std::move(o.m_declared);
    m_out = std::move(o.m_out);
    m_columns = std::move(o.m_columns);
    m_inCount = std::exchange(o.m_inCount, 0);
    m_cursorType = std::exchange(o.m_cursorType, false);
    m_ddl = std::exchange(o.m_ddl, false);
    m_sql = std::move(o.m_sql);
    o.m_inBuf.clear();
    o.m_outBuf.clear();
    o.m_inOffsets.clear();
    o.m_inShape.clear();
    o.m_declared.clear();
    o.m_out.clear();
    o.m_columns.clear();
    o.m_sql.clear();
}

void StatementPool::put(Statement &s)
{
    // A fresh idle Statement takes over the handles, which leaves `s` empty. When the pool holds
    // more than kLimit entries, the oldest are dropped, and each one's destructor frees its
    // handles.
    auto idle = std::make_unique<Statement>(s.m_db);
    idle->takePrepared(s);
    m_idle.push_back(std::move(idle));
    while (int(m_idle.size()) > kLimit)
        m_idle.pop_front();
}

bool StatementPool::take(const QString &sql, Statement &into)
{
    // Searches newest first and takes only an exact match of the SQL text. A miss returns false
    // and the caller compiles the text itself.
    for (auto it = m_idle.end(); it != m_idle.begin();) {
        --it;
        if ((*it)->m_sql == sql) {
            into.takePrepared(**it);
            m_idle.erase(it);
            return true;
        }
    }
    return false;
}

void StatementPool::clear()
{
    // Statements freed one by one, newest first; each frees its engine handle.
    while (!m_idle.empty())
        m_idle.pop_back();
}

void Statement::free()
{
    closeCursor();
    // A select or a write goes back to its attachment's pool for the next user of the same text
    // (a dialog opened again prepares its statements only once per attachment).
    if (m_stmt && !m_ddl && m_pooled) {
        // The pool is used only while the Database object still exists, is the same one, and is
        // open. Otherwise the handles are released below.
        Database *db = m_dbAlive.data();
        if (db && db == m_db && db->isOpen()) {
            db->statementPool()->put(*this);
            return;
        }
    }
    if (m_inMeta)
        m_inMeta->release();
    if (m_inDeclared)
        m_inDeclared->release();
    if (m_outMeta)
        m_outMeta->release();
    m_inMeta = m_inDeclared = m_outMeta = nullptr;
    if (m_stmt) {
        try {
            fb::Status st;
            m_stmt->free(&st);
        } catch (const FbException &) {
            // If freeing on the engine side fails, the local reference is still dropped.
            m_stmt->release();
        }
        m_stmt = nullptr;
    }
    m_columns.clear();
    m_out.clear();
    m_inShape.clear();
    m_declared.clear();
    m_inOffsets.clear();
}

void Statement::prepare(Transaction &tr, const QString &sql)
{
    // Frees any earlier statement first, so its handles go back to the pool or are released before
    // new ones are taken.
    free();
    if (!m_db || !m_db->isOpen())
        throw DbError(DbError::Kind::Usage, QStringLiteral("Die Datenbank ist nicht geöffnet."));
    // The engine compiles against a transaction, so one must be running even when the pool
    // supplies the statement.
    tr.ensureStarted();
    if (m_pooled && m_db->statementPool()->take(sql, *this))
        return;
    m_sql = sql;
    // Throws for characters outside Latin-1 before anything reaches the engine.
    const QByteArray text = fb::toLatin1Checked(sql);
    fb::guarded(QString(), [&] {
        fb::Status st;
        m_stmt = m_db->handle()->prepare(&st, tr.handle(), 0, text.constData(), 3,
                                         IStatement::PREPARE_PREFETCH_METADATA);
        const unsigned type = m_stmt->getType(&st);
        m_cursorType = (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd);
        m_ddl = type == isc_info_sql_stmt_ddl;
        // Kept selects were compiled against the metadata this statement may change.
        if (m_ddl)
            m_db->statementPool()->clear();
        m_inDeclared = m_stmt->getInputMetadata(&st);
        m_inCount = int(m_inDeclared->getCount(&st));
        m_outMeta = m_stmt->getOutputMetadata(&st);
        const unsigned outCount = m_outMeta->getCount(&st);
        m_outBuf.assign(m_outMeta->getMessageLength(&st), 0);
        m_out.resize(outCount);
        m_columns.resize(int(outCount));
        for (unsigned i = 0; i < outCount; ++i) {
            OutSlot &o = m_out[i];
            o.offset = m_outMeta->getOffset(&st, i);
            o.nullOffset = m_outMeta->getNullOffset(&st, i);
            // The low bit of a Firebird type only marks the column nullable; clearing it leaves
            // the plain type for the switches in `decodeRow`.
            o.type = m_outMeta->getType(&st, i) & ~1u;
            o.length = m_outMeta->getLength(&st, i);
            o.scale = m_outMeta->getScale(&st, i);
            o.subType = m_outMeta->getSubType(&st, i);
            o.charSet = m_outMeta->getCharSet(&st, i);
            ColumnInfo &c = m_columns[int(i)];
            c.name = QString::fromUtf8(m_outMeta->getAlias(&st, i));
            c.field = QString::fromUtf8(m_outMeta->getField(&st, i));
            c.relation = QString::fromUtf8(m_outMeta->getRelation(&st, i));
            // An unnamed expression column has no alias, so the field name is used instead.
            if (c.name.isEmpty())
                c.name = c.field;
            c.type = o.type;
            c.subType = o.subType;
            c.scale = o.scale;
            c.length = o.length;
            c.charSet = o.charSet;
            c.nullable = m_outMeta->isNullable(&st, i);
        }
        return 0;
    });
}

void Statement::buildInput(Transaction &tr, const QVector<QVariant> &params)
{
    // The count must match exactly, so a statement without parameters needs an empty vector.
    if (params.size() != m_inCount)
        throw DbError(DbError::Kind::Usage,
                      QStringLiteral("Falsche Anzahl von Parametern (%1 statt %2).").arg(params.size()).arg(m_inCount),
                      m_sql);
    if (m_inCount == 0)
        return;
    fb::Status st;
    // The shape each value needs; the declared shape where the value fits it.
    if (m_declared.size() != size_t(m_inCount)) {
        m_declared.clear();
        for (int i = 0; i < m_inCount; ++i)
            m_declared.push_back({m_inDeclared->getType(&st, unsigned(i)) & ~1u, m_inDeclared->getLength(&st, unsigned(i)),
                                  m_inDeclared->getScale(&st, unsigned(i)), m_inDeclared->getCharSet(&st, unsigned(i)),
                                  m_inDeclared->getSubType(&st, unsigned(i))});
    }
    std::vector<InSlot> shape(m_inCount);
    std::vector<QByteArray> texts(m_inCount);
    for (int i = 0; i < m_inCount; ++i) {
        InSlot s = m_declared[size_t(i)];
        const unsigned dt = s.type;
        const QVariant &v = params[i];
        if (dt == SQL_NULL) {
            // A parameter with no type of its own, such as `? IS NULL`, gets a one-byte Latin-1
            // VARCHAR so it still has a shape.
            s = {SQL_VARYING, 1, 0, kCharsetLatin1, 0};
        }
        // A null value keeps the declared shape; only its null indicator is set below.
        if (v.isNull() || !v.isValid()) {
            shape[i] = s;
            continue;
        }
        // A blob parameter keeps the declared shape; its data is written into a new blob and only
        // the blob id goes into the message.
        if (dt == SQL_BLOB) {
            shape[i] = s;
            continue;
        }
        const int tid = v.typeId();
        if (tid == qMetaTypeId<Decimal>()) {
            const Decimal d = v.value<Decimal>();
            // Sent as INT64 scaled by the Decimal's own places, e.g. 2 places gives scale -2,
            // whatever the column's scale.
            s = {SQL_INT64, 8, -d.scale(), 0, 0};
        } else if (tid == QMetaType::Int || tid == QMetaType::LongLong || tid == QMetaType::UInt
                   || tid == QMetaType::Short || tid == QMetaType::UShort || tid == QMetaType::Long
                   || tid == QMetaType::Char || tid == QMetaType::SChar || tid == QMetaType::UChar) {
            s = {SQL_INT64, 8, 0, 0, 0};
        } else if (tid == QMetaType::Bool) {
            // A bool becomes BOOLEAN only for a BOOLEAN parameter; otherwise it goes as 0 or 1 in
            // an INT64.
            s = dt == SQL_BOOLEAN ? InSlot{SQL_BOOLEAN, 1, 0, 0, 0} : InSlot{SQL_INT64, 8, 0, 0, 0};
        } else if (tid == QMetaType::Double || tid == QMetaType::Float) {
            s = {SQL_DOUBLE, 8, 0, 0, 0};
        } else if (tid == QMetaType::QDate) {
            s = {SQL_TYPE_DATE, 4, 0, 0, 0};
        } else if (tid == QMetaType::QTime) {
            s = {SQL_TYPE_TIME, 4, 0, 0, 0};
        } else if (tid == QMetaType::QDateTime) {
            s = {SQL_TIMESTAMP, 8, 0, 0, 0};
        } else if (tid == QMetaType::QByteArray) {
            texts[i] = v.toByteArray();
            const unsigned cs = isTextType(dt) ? s.charSet : kCharsetOctets;
            // Bytes use the declared character set for a text parameter and OCTETS otherwise. The
            // length is the larger of the declared and actual length, e.g. 25 bytes for a
            // VARCHAR(10) gives 25, so the buffer always holds the whole value.
            const unsigned len = std::max<unsigned>(isTextType(dt) ? s.length : 1, unsigned(texts[i].size()));
            s = {SQL_VARYING, len, 0, cs, 0};
        } else {
            texts[i] = fb::toLatin1Checked(v.toString());
            // An OCTETS text parameter still gets Latin-1 for a string. The length is never below
            // one.
            const unsigned cs = isTextType(dt) && s.charSet != kCharsetOctets ? s.charSet : kCharsetLatin1;
            const unsigned len = std::max<unsigned>(isTextType(dt) ? s.length : 1, unsigned(texts[i].size()));
            s = {SQL_VARYING, std::max(len, 1u), 0, cs, 0};
        }
        shape[i] = s;
    }
    // When the value types match the previous call, the metadata, buffer and offsets are reused
    // and only the values are rewritten.
    bool same = m_inMeta && shape.size() == m_inShape.size();
    for (size_t i = 0; same && i < shape.size(); ++i) {
        const InSlot &a = shape[i], &b = m_inShape[i];
        same = a.type == b.type && a.length == b.length && a.scale == b.scale && a.charSet == b.charSet
               && a.subType == b.subType;
    }
    if (!same) {
        if (m_inMeta)
            m_inMeta->release();
        m_inMeta = nullptr;
        IMetadataBuilder *b = m_inDeclared->getBuilder(&st);
        try {
            for (int i = 0; i < m_inCount; ++i) {
                const InSlot &s = shape[i];
                // Setting the low type bit makes each parameter nullable, so the engine reads the
                // null indicator written below.
                b->setType(&st, unsigned(i), s.type | 1u);
                b->setSubType(&st, unsigned(i), s.subType);
                b->setLength(&st, unsigned(i), s.length);
                b->setScale(&st, unsigned(i), s.scale);
                b->setCharSet(&st, unsigned(i), s.charSet);
            }
            m_inMeta = b->getMetadata(&st);
        } catch (...) {
            b->release();
            throw;
        }
        b->release();
        m_inShape = shape;
        m_inBuf.assign(m_inMeta->getMessageLength(&st), 0);
        m_inOffsets.clear();
        for (int i = 0; i < m_inCount; ++i)
            m_inOffsets.emplace_back(m_inMeta->getOffset(&st, unsigned(i)), m_inMeta->getNullOffset(&st, unsigned(i)));
    }
    unsigned char *buf = m_inBuf.data();
    for (int i = 0; i < m_inCount; ++i) {
        const unsigned off = m_inOffsets[size_t(i)].first;
        const unsigned noff = m_inOffsets[size_t(i)].second;
        const QVariant &v = params[i];
        if (v.isNull() || !v.isValid()) {
            // An indicator of -1 means SQL NULL, and the value bytes are then ignored.
            wr<short>(buf + noff, -1);
            continue;
        }
        wr<short>(buf + noff, 0);
        const InSlot &s = shape[i];
        switch (s.type) {
        case SQL_BLOB: {
            QByteArray data = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : fb::toLatin1Checked(v.toString());
            wr<ISC_QUAD>(buf + off, writeBlob(tr, data));
            break;
        }
        case SQL_INT64:
            if (v.typeId() == qMetaTypeId<Decimal>())
                wr<qint64>(buf + off, v.value<Decimal>().scaledValue());
            else
                wr<qint64>(buf + off, v.toLongLong());
            break;
        case SQL_BOOLEAN:
            wr<unsigned char>(buf + off, v.toBool() ? 1 : 0);
            break;
        case SQL_DOUBLE:
            wr<double>(buf + off, v.toDouble());
            break;
        case SQL_TYPE_DATE:
            wr<ISC_DATE>(buf + off, fb::encodeDate(v.toDate()));
            break;
        case SQL_TYPE_TIME:
            wr<ISC_TIME>(buf + off, fb::encodeTime(v.toTime()));
            break;
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                throw DbError(DbError::Kind::Conversion, QStringLiteral("Ungültiges Datum."));
            ISC_TIMESTAMP ts{fb::encodeDate(dt.date()), fb::encodeTime(dt.time())};
            wr<ISC_TIMESTAMP>(buf + off, ts);
            break;
        }
        case SQL_VARYING: {
            const QByteArray &t = texts[i];
            // A VARYING value is a two-byte length followed by the bytes, which always fit since
            // the slot length is at least the text size.
            wr<unsigned short>(buf + off, static_cast<unsigned short>(t.size()));
            std::memcpy(buf + off + 2, t.constData(), size_t(t.size()));
            break;
        }
        default:
            throw DbError(DbError::Kind::Usage, QStringLiteral("Nicht unterstützter Parametertyp."), m_sql);
        }
    }
}

ISC_QUAD Statement::writeBlob(Transaction &tr, const QByteArray &data)
{
    fb::Status st;
    ISC_QUAD id{};
    // The blob is created in the statement's transaction and is written in segments of at most
    // 32768 bytes. Empty data gives a blob with no segments.
    IBlob *blob = m_db->handle()->createBlob(&st, tr.handle(), &id, 0, nullptr);
    try {
        qsizetype pos = 0;
        while (pos < data.size()) {
            const unsigned chunk = unsigned(std::min<qsizetype>(32768, data.size() - pos));
            blob->putSegment(&st, chunk, data.constData() + pos);
            pos += chunk;
        }
        blob->close(&st);
    } catch (...) {
        blob->release();
        throw;
    }
    return id;
}

QVariant Statement::readBlob(ISC_QUAD id, bool text)
{
    fb::Status st;
    // Uses the transaction of the last `execute` or `open`, because a row is decoded without a
    // transaction argument.
    IBlob *blob = m_db->handle()->openBlob(&st, m_cursorTra, &id, 0, nullptr);
    QByteArray data;
    try {
        char seg[32768];
        for (;;) {
            unsigned got = 0;
            // Both complete and partial segments add their `got` bytes; only RESULT_NO_DATA ends
            // the loop.
            const int r = blob->getSegment(&st, sizeof seg, seg, &got);
            if (r == IStatus::RESULT_NO_DATA)
                break;
            data.append(seg, got);
        }
        blob->close(&st);
    } catch (...) {
        blob->release();
        throw;
    }
    if (text)
        return QString::fromLatin1(data);
    return data;
}

void Statement::decodeRow(QVector<QVariant> &row)
{
    const int n = int(m_out.size());
    row.resize(n);
    const unsigned char *buf = m_outBuf.data();
    for (int i = 0; i < n; ++i) {
        const OutSlot &o = m_out[size_t(i)];
        // A nonzero null indicator yields an invalid QVariant, the same value a null parameter is
        // given as.
        if (rd<short>(buf + o.nullOffset)) {
            row[i] = QVariant();
            continue;
        }
        const unsigned char *p = buf + o.offset;
        switch (o.type) {
        case SQL_VARYING: {
            const unsigned short len = rd<unsigned short>(p);
            if (o.charSet == kCharsetOctets)
                row[i] = QByteArray(reinterpret_cast<const char *>(p + 2), len);
            else
                row[i] = QString::fromLatin1(reinterpret_cast<const char *>(p + 2), len);
            break;
        }
        case SQL_TEXT: {
            // Fixed-length text is padded with spaces, which are cut off. OCTETS data is kept byte
            // for byte.
            if (o.charSet == kCharsetOctets) {
                row[i] = QByteArray(reinterpret_cast<const char *>(p), int(o.length));
            } else {
                int len = int(o.length);
                while (len > 0 && p[len - 1] == ' ')
                    --len;
                row[i] = QString::fromLatin1(reinterpret_cast<const char *>(p), len);
            }
            break;
        }
        case SQL_SHORT:
            // Scaled integers become Decimal, built from the stored integer and the places -scale.
            // Unscaled ones become int or qlonglong.
            row[i] = o.scale < 0 ? QVariant::fromValue(Decimal(rd<short>(p), -o.scale)) : QVariant(int(rd<short>(p)));
            break;
        case SQL_LONG:
            row[i] = o.scale < 0 ? QVariant::fromValue(Decimal(rd<qint32>(p), -o.scale)) : QVariant(int(rd<qint32>(p)));
            break;
        case SQL_INT64:
            row[i] = o.scale < 0 ? QVariant::fromValue(Decimal(rd<qint64>(p), -o.scale))
                                 : QVariant(qlonglong(rd<qint64>(p)));
            break;
        case SQL_FLOAT:
            row[i] = double(rd<float>(p));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            row[i] = rd<double>(p);
            break;
        case SQL_BOOLEAN:
            row[i] = bool(*p);
            break;
        case SQL_TYPE_DATE:
            row[i] = fb::decodeDate(rd<ISC_DATE>(p));
            break;
        case SQL_TYPE_TIME:
            row[i] = fb::decodeTime(rd<ISC_TIME>(p));
            break;
        case SQL_TIMESTAMP: {
            const ISC_TIMESTAMP ts = rd<ISC_TIMESTAMP>(p);
            row[i] = fb::localDateTime(fb::decodeDate(ts.timestamp_date), fb::decodeTime(ts.timestamp_time));
            break;
        }
        case SQL_BLOB:
            // Only a text blob outside the OCTETS set becomes a QString; every other blob stays a
            // QByteArray.
            row[i] = readBlob(rd<ISC_QUAD>(p), o.subType == 1 && o.charSet != kCharsetOctets);
            break;
        default:
            // Column types not handled above read as null.
            row[i] = QVariant();
        }
    }
}

qint64 Statement::execute(Transaction &tr, const QVector<QVariant> &params, QVector<QVariant> *row)
{
    if (!m_stmt)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Die Abfrage ist nicht vorbereitet."));
    tr.ensureStarted();
    // The pool is emptied again at execution, since statements may have been pooled since this DDL
    // was prepared.
    if (m_ddl)
        m_db->statementPool()->clear();
    return fb::guarded(QString(), [&]() -> qint64 {
        buildInput(tr, params);
        fb::Status &st = m_fetchStatus;
        st.init();
        const bool hasOut = !m_out.empty();
        m_cursorTra = tr.handle();
        // Without a cursor, a statement that returns values writes its single row directly into
        // the output buffer. That buffer is decoded only when the caller passed `row`.
        m_stmt->execute(&st, tr.handle(), m_inCount ? m_inMeta : nullptr, m_inCount ? m_inBuf.data() : nullptr,
                        hasOut ? m_outMeta : nullptr, hasOut ? m_outBuf.data() : nullptr);
        if (hasOut && row)
            decodeRow(*row);
        // The engine's count of affected records for this execution.
        return qint64(m_stmt->getAffectedRecords(&st));
    });
}

void Statement::open(Transaction &tr, const QVector<QVariant> &params)
{
    if (!m_stmt)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Die Abfrage ist nicht vorbereitet."));
    // Any earlier cursor of this statement is closed before a new one opens.
    closeCursor();
    tr.ensureStarted();
    fb::guarded(QString(), [&] {
        buildInput(tr, params);
        fb::Status st;
        m_cursorTra = tr.handle();
        // Rows are fetched into the output buffer with the metadata found by `prepare`.
        m_rs = m_stmt->openCursor(&st, tr.handle(), m_inCount ? m_inMeta : nullptr,
                                  m_inCount ? m_inBuf.data() : nullptr, m_outMeta, 0);
        return 0;
    });
}

bool Statement::fetch(QVector<QVariant> &row)
{
    // Without an open cursor, which includes after the last row, this returns false.
    if (!m_rs)
        return false;
    return fb::guarded(QString(), [&] {
        m_fetchStatus.init();
        if (m_rs->fetchNext(&m_fetchStatus, m_outBuf.data()) == IStatus::RESULT_OK) {
            decodeRow(row);
            return true;
        }
        // At the end of the rows the cursor is closed, so each later call returns false at once.
        closeCursor();
        return false;
    });
}

void Statement::closeCursor()
{
    if (!m_rs)
        return;
    try {
        fb::Status st;
        m_rs->close(&st);
    } catch (const FbException &) {
        // If the close fails, the cursor's reference is still released and the handle is dropped.
        m_rs->release();
    }
    m_rs = nullptr;
}

} // namespace db
