/*
 * Connects a Database object to a Firebird engine through its object API. open() attaches to a
 * file and create() makes a new one; both pass a parameter buffer built from the connection
 * parameters with the ISO8859_1 character set. On failure both throw a DbError whose German
 * message adds a reason chosen from the engine's status codes and OS error. close() emits
 * aboutToClose, frees pooled statements and detaches. executeImmediate runs one statement in its
 * own write transaction or in one the caller passes, and first clears the pool when the text is
 * not plain DML.
 */
#include "database.h"

#include "fbcore_p.h"
#include "statement_p.h"
#include "transaction.h"

#include <QFileInfo>

#include <cerrno>
#include <ibase.h>
#include <iberror.h>

using namespace Firebird;

namespace db {

Database::Database(QObject *parent) : QObject(parent) {}

Database::~Database() { close(); }

// The pool is created on first use, so a database that never prepares a pooled statement has none;
// close() and executeImmediate test m_pool before clearing it.
StatementPool *Database::statementPool()
{
    if (!m_pool)
        m_pool = std::make_unique<StatementPool>();
    return m_pool.get();
}

namespace {
// Statements that cannot change the metadata a prepared select was compiled against.
bool isPlainDml(const QString &sql)
{
    // Only the leading keyword counts, after trimming. Text that starts with "with" or with a
    // comment is therefore treated as possibly changing metadata, and executeImmediate clears the
    // pool for it.
    const QString t = sql.trimmed();
    for (const char *k : {"select", "insert", "update", "delete", "merge"})
        if (t.startsWith(QLatin1String(k), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

// Examples traced through the checks: "server:/data/x.fdb" has its colon at 6 and is remote;
// "C:\data\x.fdb" has it at 1 after a letter and is local; "/data/x.fdb" has no colon and is
// local; ":x" and the empty string give colon <= 0 and are local.
bool Database::isRemote(const QString &c)
{
    // "host:path" or "host/port:path"; a Windows drive letter or an absolute path is local.
    const int colon = c.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    if (c.startsWith(QLatin1Char('/')))
        return false;
    if (colon == 1 && c.at(0).isLetter())
        return false;
    return true;
}

namespace {

// The caller owns the returned builder and must dispose it. User, password and role go in only
// when non-empty. Page size, database character set and dialect 3 are added only when creating.
IXpbBuilder *buildDpb(fb::Status &st, const ConnectionParams &p, bool creating)
{
    IXpbBuilder *dpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_lc_ctype, "ISO8859_1");
    if (!p.user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    if (!p.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, p.role.toUtf8().constData());
    if (creating) {
        dpb->insertInt(&st, isc_dpb_page_size, p.pageSize);
        dpb->insertString(&st, isc_dpb_set_db_charset, "ISO8859_1");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    }
    return dpb;
}

// Why an attachment or a new database failed, as one German sentence after the first; the
// engine's English text stays in the error as its detail.
QString openReason(const IStatus *status, bool creating, bool remote)
{
    // Walks the status vector entry by entry: each is a tag followed by its argument, but an
    // isc_arg_cstring entry carries a length and a pointer, hence the step of 3 instead of 2. Only
    // isc_arg_gds codes are collected.
    QVector<qint64> codes;
    for (const intptr_t *v = const_cast<IStatus *>(status)->getErrors(); v && *v != isc_arg_end;
         v += v[0] == isc_arg_cstring ? 3 : 2)
        if (v[0] == isc_arg_gds)
            codes << qint64(v[1]);
    auto has = [&](qint64 c) { return codes.contains(c); };
    const int os = fb::osErrorOf(status);
    // Names who needs file rights in the messages below: the server's Firebird service when
    // isRemote judges the path remote, otherwise the user's own account.
    const QString service = remote ? QStringLiteral("der Firebird-Dienst auf dem Server (Benutzer \u201Efirebird\u201C)")
                                   : QStringLiteral("Ihr Benutzerkonto");
    // The checks run in a fixed order and the first match wins, so a status holding several codes
    // gets the earliest reason. When nothing matches, the result is empty and openFailure adds no
    // reason.
    if (has(isc_already_opened))
        return QStringLiteral("Ein anderes Programm verwendet diese Datenbankdatei gerade auf eine Weise, die "
                              "keine gemeinsame Nutzung zul\u00E4sst (etwa ein Firebird-Werkzeug, ein Firebird-Server "
                              "auf diesem Rechner oder eine \u00E4ltere Fehlerdoku). Beenden Sie es und versuchen Sie "
                              "es erneut. Mehrere Arbeitspl\u00E4tze arbeiten gemeinsam \u00FCber einen "
                              "Firebird-Server (siehe README).");
    if (has(isc_login))
        return QStringLiteral("Benutzername oder Kennwort sind falsch.");
    if (has(isc_db_or_file_exists) || os == EEXIST)
        return QStringLiteral("Die Datei ist bereits vorhanden.");
    if (os == ENOENT || os == ENOTDIR)
        return creating ? QStringLiteral("Der Ordner ist nicht vorhanden.")
                        : QStringLiteral("Die Datei ist nicht vorhanden.");
    if (os == EACCES || os == EPERM || os == EROFS)
        return creating ? QStringLiteral("In den Ordner darf %1 nicht schreiben.").arg(service)
                        : QStringLiteral("Die Datei darf %1 nicht lesen und schreiben.").arg(service);
    if (has(isc_conf_access_denied))
        return QStringLiteral("Der Server erlaubt Datenbanken nur in bestimmten Ordnern (DatabaseAccess in seiner "
                              "firebird.conf).");
    if (has(isc_network_error))
        return QStringLiteral("Der Datenbankserver ist nicht erreichbar. Stimmen Rechnername und Port, l\u00E4uft "
                              "der Firebird-Dienst, und nimmt er Verbindungen von anderen Rechnern an "
                              "(RemoteBindAddress in seiner firebird.conf)?");
    if (has(isc_wirecrypt_incompatible))
        return QStringLiteral("Programm und Server verlangen eine unterschiedliche Verschl\u00FCsselung der "
                              "Verbindung (WireCrypt in firebird.conf).");
    if (has(isc_bad_db_format) || has(isc_wrong_ods))
        return QStringLiteral("Die Datei ist keine Firebird-Datenbank, die diese Firebird-Version lesen kann.");
    if (has(isc_shutdown))
        return QStringLiteral("Die Datenbank ist zur Wartung heruntergefahren.");
    if (has(isc_unavailable))
        return QStringLiteral("Die Firebird-Datenbankmaschine steht nicht zur Verf\u00FCgung (Debian-Paket "
                              "firebird3.0-server-core).");
    if (has(isc_lock_dir_access) || has(isc_lockmanerr) || has(isc_no_lock_mgr))
        return QStringLiteral("Die Sperrdateien von Firebird sind nicht zug\u00E4nglich.");
    if (has(isc_io_error))
        return creating ? QStringLiteral("Die Datei kann nicht geschrieben werden.")
                        : QStringLiteral("Die Datei kann nicht gelesen werden.");
    return QString();
}

// Builds the error thrown by open and create: a headline naming the path, then the reason when
// there is one. The engine text, codes and OS error from the translated exception are kept as the
// error's detail.
DbError openFailure(const ConnectionParams &p, const FbException &e, bool creating)
{
    const DbError base = fb::translate(e);
    QString msg = creating ? QStringLiteral("Die Datenbank \u201E%1\u201C kann nicht angelegt werden.").arg(p.database)
                           : QStringLiteral("Die Datenbank \u201E%1\u201C kann nicht ge\u00F6ffnet werden.").arg(p.database);
    const QString reason = openReason(e.getStatus(), creating, Database::isRemote(p.database));
    if (!reason.isEmpty())
        msg += QLatin1Char(' ') + reason;
    return DbError(DbError::Kind::ConnectFailed, msg, base.engineText(), base.codes(), fb::osErrorOf(e.getStatus()));
}

} // namespace

// An existing attachment makes this a no-op, so calling open twice does no harm. The builder is
// disposed on both paths. On failure m_att stays null, so a later open tries again.
void Database::open()
{
    if (m_att)
        return;
    fb::Status st;
    IXpbBuilder *dpb = nullptr;
    try {
        dpb = buildDpb(st, m_params, false);
        const QByteArray path = m_params.database.toUtf8();
        m_att = fb::provider()->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
    } catch (const FbException &e) {
        if (dpb)
            dpb->dispose();
        throw openFailure(m_params, e, false);
    }
}

// Unlike open, an existing attachment is a Usage error rather than a silent return.
void Database::create()
{
    if (m_att)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Die Datenbank ist bereits geöffnet."));
    fb::Status st;
    IXpbBuilder *dpb = nullptr;
    try {
        dpb = buildDpb(st, m_params, true);
        const QByteArray path = m_params.database.toUtf8();
        m_att = fb::provider()->createDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
    } catch (const FbException &e) {
        if (dpb)
            dpb->dispose();
        throw openFailure(m_params, e, true);
    }
}

// aboutToClose is emitted while the attachment still exists, so listeners can still use it.
void Database::close()
{
    if (!m_att)
        return;
    emit aboutToClose();
    // Prepared statements kept for reuse are freed while the attachment is still there.
    if (m_pool)
        m_pool->clear();
    fb::Status st;
    try {
        m_att->detach(&st);
        m_att = nullptr;
    } catch (const FbException &) {
        // A lost connection cannot be detached cleanly; drop the handle.
        m_att->release();
        m_att = nullptr;
    }
}

// Runs the statement in a write, wait, concurrency transaction of its own. It commits on success;
// any exception rolls back and is rethrown unchanged.
void Database::executeImmediate(const QString &sql)
{
    Transaction tr(this, {QStringLiteral("write"), QStringLiteral("wait"), QStringLiteral("concurrency")});
    tr.start();
    try {
        executeImmediate(tr, sql);
        tr.commit();
    } catch (...) {
        tr.rollback();
        throw;
    }
}

void Database::executeImmediate(Transaction &tr, const QString &sql)
{
    if (!m_att)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Die Datenbank ist nicht geöffnet."));
    // A transaction passed in that has not been started yet is started here.
    tr.ensureStarted();
    // The text is converted to Latin-1, which matches the ISO8859_1 character set requested in
    // buildDpb.
    const QByteArray text = fb::toLatin1Checked(sql);
    // Kept selects were compiled against the metadata a DDL statement may change.
    if (m_pool && !isPlainDml(sql))
        m_pool->clear();
    fb::guarded(QString(), [&] {
        fb::Status st;
        // Dialect 3 matches the dialect create() gives new databases; no input or output messages
        // are bound.
        m_att->execute(&st, tr.handle(), 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
        return 0;
    });
}

} // namespace db
