#include "fbcore_p.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <ibase.h>
#include <iberror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

using namespace Firebird;

namespace db::fb {

// ---- The engine's root folder ----
//
// In its default mode ("Super") the embedded engine opens a database file for its own process
// alone: a second program on the same file fails. In the mode "SuperClassic" processes on one
// machine share a database file through Firebird's lock manager. The mode is a setting of the
// firebird.conf in the engine's root folder (not of an attachment), so the program gives the
// engine a root folder of its own: a firebird.conf that sets the mode and then includes the
// system's, and links to the system's plug-ins, libraries, character sets and messages.
// FIREBIRD names the root when the client library loads; a root the user set is left alone.

namespace {

// The system's root: the folder of the installed engine.
std::string systemRoot()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                            "/usr/lib/i386-linux-gnu/firebird/3.0", "/usr/lib/firebird/3.0", "/opt/firebird"}) {
        struct stat st{};
        if (::stat((std::string(dir) + "/plugins/libEngine12.so").c_str(), &st) == 0)
            return dir;
    }
    return std::string();
}

// <cache>/fehlerdoku/firebird3: per user, outside the data folder (it is about the machine).
std::string ownRoot()
{
    const char *cache = ::getenv("XDG_CACHE_HOME");
    const char *home = ::getenv("HOME");
    if (cache && *cache == '/')
        return std::string(cache) + "/fehlerdoku/firebird3";
    if (home && *home == '/')
        return std::string(home) + "/.cache/fehlerdoku/firebird3";
    return "/tmp/fehlerdoku-firebird3-" + std::to_string(::getuid());
}

struct EngineRoot
{
    std::string system, own;
    bool used = false;
    // Before main(), while the program has one thread: the environment is changed only here.
    // A program started by another one inherits the variable and prepares the folder all the same.
    EngineRoot() : system(systemRoot()), own(ownRoot())
    {
        if (system.empty())
            return;
        const char *given = ::getenv("FIREBIRD");
        if (given)
            used = own == given;
        else
            used = ::setenv("FIREBIRD", own.c_str(), 1) == 0;
    }
};
const EngineRoot engineRoot;

bool writeIfChanged(const std::string &path, const QByteArray &content)
{
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::ReadOnly) && f.readAll() == content)
        return true;
    f.close();
    // Another program may be starting at the same time: the file is replaced in one step.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    QFile t(QString::fromStdString(tmp));
    if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate) || t.write(content) != content.size()) {
        t.remove();
        return false;
    }
    t.close();
    return ::rename(tmp.c_str(), path.c_str()) == 0;
}

bool linkIfChanged(const std::string &target, const std::string &link)
{
    char buf[4096];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n >= 0 && std::string(buf, size_t(n)) == target)
        return true;
    const std::string tmp = link + ".tmp" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    if (::symlink(target.c_str(), tmp.c_str()) != 0)
        return false;
    return ::rename(tmp.c_str(), link.c_str()) == 0;
}

// A copy of a file, made again when the original's size or time changes (a package update).
bool copyIfChanged(const std::string &source, const std::string &target)
{
    struct stat src{}, dst{};
    if (::stat(source.c_str(), &src) != 0)
        return false;
    if (::lstat(target.c_str(), &dst) == 0 && S_ISREG(dst.st_mode) && dst.st_size == src.st_size
        && dst.st_mtim.tv_sec == src.st_mtim.tv_sec)
        return true;
    QFile in(QString::fromStdString(source));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const std::string tmp = target + ".tmp" + std::to_string(::getpid());
    QFile out(QString::fromStdString(tmp));
    const QByteArray data = in.readAll();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size()) {
        out.remove();
        return false;
    }
    out.close();
    const timespec times[2] = {src.st_atim, src.st_mtim};
    ::utimensat(AT_FDCWD, tmp.c_str(), times, 0);
    return ::rename(tmp.c_str(), target.c_str()) == 0;
}

// Makes the root folder hold what the engine reads; false when it cannot be written.
bool prepareOwnRoot()
{
    const std::string &root = engineRoot.own;
    if (!QDir().mkpath(QString::fromStdString(root)))
        return false;
    const std::string sys = engineRoot.system;
    QByteArray conf = "# Written by Fehlerdoku at every start. The first value of a setting counts: these come\n"
                      "# before the system's own settings, which follow through the include.\n"
                      "# Several programs on this machine share an embedded database file:\n"
                      "ServerMode = SuperClassic\n"
                      "# Each attachment has its own page cache in this mode; as large as the default one.\n"
                      "DefaultDbCachePages = 2048\n";
    struct stat st{};
    if (::stat((sys + "/firebird.conf").c_str(), &st) == 0)
        conf += "include " + QByteArray::fromStdString(sys) + "/firebird.conf\n";
    bool ok = writeIfChanged(root + "/firebird.conf", conf);
    for (const char *part : {"plugins", "lib", "firebird.msg", "plugins.conf", "databases.conf", "fbtrace.conf"})
        if (::lstat((sys + '/' + part).c_str(), &st) == 0)
            ok = linkIfChanged(sys + '/' + part, root + '/' + part) && ok;
    // The engine does not load its character sets through a link: the module and its
    // configuration are copies.
    struct stat intl{};
    if (::lstat((root + "/intl").c_str(), &intl) == 0 && !S_ISDIR(intl.st_mode))
        ::unlink((root + "/intl").c_str());
    ok = QDir().mkpath(QString::fromStdString(root + "/intl")) && ok;
    for (const char *part : {"/intl/libfbintl.so", "/intl/fbintl.conf"})
        ok = copyIfChanged(sys + part, root + part) && ok;
    return ok;
}

} // namespace

// The client library is loaded when the first connection is made, not when the program starts:
// the program's window is up before the engine is needed.
IMaster *master()
{
    static IMaster *m = [] {
        if (engineRoot.used && !prepareOwnRoot())
            throw DbError(DbError::Kind::ConnectFailed,
                          QStringLiteral("Der Ordner \u201E%1\u201C f\u00FCr die Einstellungen der Datenbankmaschine "
                                         "kann nicht geschrieben werden.")
                              .arg(QString::fromStdString(engineRoot.own)));
        void *lib = nullptr;
        for (const char *name : {"libfbclient.so.2", "libfbclient.so"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_GLOBAL)))
                break;
        using GetMaster = IMaster *(*)();
        auto get = lib ? reinterpret_cast<GetMaster>(dlsym(lib, "fb_get_master_interface")) : nullptr;
        if (!get)
            throw DbError(DbError::Kind::ConnectFailed,
                          QStringLiteral("Die Firebird-Clientbibliothek (libfbclient) ist nicht installiert."),
                          QString::fromLocal8Bit(dlerror()));
        return get();
    }();
    return m;
}

IUtil *util()
{
    static IUtil *u = master()->getUtilInterface();
    return u;
}

IProvider *provider()
{
    static IProvider *p = master()->getDispatcher();
    return p;
}

Status::Status() : ThrowStatusWrapper(master()->getStatus()) {}

Status::~Status() { dispose(); }

namespace {

QString engineText(const IStatus *status)
{
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, const_cast<IStatus *>(status));
    return QString::fromLocal8Bit(buf).trimmed();
}

QVector<qint64> codesOf(const IStatus *status)
{
    QVector<qint64> codes;
    const intptr_t *v = const_cast<IStatus *>(status)->getErrors();
    while (v && *v != isc_arg_end) {
        const intptr_t tag = v[0];
        if (tag == isc_arg_gds)
            codes.push_back(qint64(v[1]));
        if (tag == isc_arg_cstring)
            v += 3;
        else
            v += 2;
    }
    return codes;
}

} // namespace

int osErrorOf(const IStatus *status)
{
    // An embedded engine passes the number itself; a server sends its text instead (Linux servers
    // in English, the C library's wording).
    static const std::pair<int, const char *> known[] = {
        {ENOENT, "No such file or directory"}, {EACCES, "Permission denied"},   {EPERM, "Operation not permitted"},
        {EEXIST, "File exists"},               {ENOTDIR, "Not a directory"},     {EROFS, "Read-only file system"},
        {ENOSPC, "No space left on device"},
    };
    const intptr_t *v = const_cast<IStatus *>(status)->getErrors();
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_unix)
            return int(v[1]);
        if (v[0] == isc_arg_interpreted && v[1]) {
            const char *text = reinterpret_cast<const char *>(v[1]);
            for (const auto &[e, english] : known)
                if (std::strcmp(text, english) == 0 || std::strcmp(text, std::strerror(e)) == 0)
                    return e;
        }
        v += v[0] == isc_arg_cstring ? 3 : 2;
    }
    return 0;
}

DbError translateStatus(const IStatus *status, const QString &context)
{
    const QVector<qint64> codes = codesOf(status);
    QString text = engineText(status);
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    auto has = [&](qint64 c) { return codes.contains(c); };

    using K = DbError::Kind;
    if (has(isc_update_conflict) || has(isc_lock_conflict) || has(isc_concurrent_transaction))
        return DbError(K::UpdateConflict,
                       QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer geändert "
                                      "oder ist von ihm gesperrt. Ihre Eingaben bleiben erhalten; bitte "
                                      "laden Sie den Datensatz neu und speichern Sie erneut."),
                       text, codes);
    if (has(isc_deadlock))
        return DbError(K::Deadlock,
                       QStringLiteral("Der Datensatz wird gerade von einem anderen Benutzer bearbeitet. "
                                      "Bitte versuchen Sie es in einem Augenblick erneut."),
                       text, codes);
    if (has(isc_unique_key_violation) || has(isc_no_dup))
        return DbError(K::UniqueViolation,
                       QStringLiteral("Ein Datensatz mit diesem Schlüssel ist bereits vorhanden."), text, codes);
    if (has(isc_foreign_key) || has(isc_foreign_key_target_doesnt_exist) || has(isc_foreign_key_references_present))
        return DbError(K::ForeignKey,
                       QStringLiteral("Der Datensatz ist mit anderen Daten verknüpft oder verweist auf einen "
                                      "Datensatz, der nicht mehr vorhanden ist."),
                       text, codes);
    if (has(isc_network_error) || has(isc_net_read_err) || has(isc_net_write_err) || has(isc_lost_db_connection)
        || has(isc_shutdown) || has(isc_att_shutdown) || has(isc_conn_lost) || has(isc_net_connect_err))
        return DbError(K::ConnectionLost,
                       QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen. Bitte prüfen Sie das "
                                      "Netzwerk und starten Sie das Programm neu."),
                       text, codes);
    if (has(isc_arith_except) || has(isc_convert_error) || has(isc_string_truncation) || has(isc_numeric_out_of_range))
        return DbError(K::Conversion,
                       QStringLiteral("Ein Wert passt nicht in das Datenbankfeld (zu lang, zu groß oder "
                                      "kein gültiges Format)."),
                       text, codes);
    return DbError(K::General, QStringLiteral("Datenbankfehler: ") + engineText(status), text, codes);
}

DbError translate(const FbException &e, const QString &context) { return translateStatus(e.getStatus(), context); }

QByteArray toLatin1Checked(const QString &s, const QString &what)
{
    QByteArray out;
    out.resize(s.size());
    char *p = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c > 0xFF) {
            QString shown = s.mid(i, s.at(i).isHighSurrogate() ? 2 : 1);
            QString msg = QStringLiteral("Das Zeichen \u201E%1\u201C kann nicht gespeichert werden: die Datenbank "
                                         "speichert nur westeuropäische Zeichen (ISO 8859-1).")
                              .arg(shown);
            if (!what.isEmpty())
                msg += QStringLiteral(" Feld: %1").arg(what);
            throw DbError(DbError::Kind::Charset, msg,
                          QStringLiteral("character U+%1 not in ISO8859_1").arg(int(c), 4, 16, QLatin1Char('0')));
        }
        p[i] = char(c);
    }
    return out;
}

// ISC_DATE counts days from 17 November 1858 (Julian day 2400001); ISC_TIME counts
// ten-thousandths of a second since midnight.
ISC_DATE encodeDate(const QDate &d) { return ISC_DATE(d.toJulianDay() - 2400001); }

ISC_TIME encodeTime(const QTime &t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }

QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + 2400001); }

QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }

QDateTime localDateTime(const QDate &d, const QTime &t)
{
    if (!d.isValid() || !t.isValid())
        return QDateTime(d, t);
    thread_local QHash<qint64, int> offsets;
    const qint64 key = d.toJulianDay() * 24 + t.hour();
    auto it = offsets.constFind(key);
    if (it == offsets.constEnd()) {
        if (offsets.size() > 8192)
            offsets.clear();
        const QDateTime probe(d, QTime(t.hour(), 0));
        it = offsets.insert(key, probe.isValid() ? probe.offsetFromUtc() : 0);
    }
    return QDateTime(d, t, Qt::OffsetFromUTC, it.value());
}

} // namespace db::fb
