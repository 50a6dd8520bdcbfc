/*
 * Connects a Database to the tenant's database and brings its schema up to the newest version
 * found in the script folder. The parameters are set first; the database is then created or opened
 * depending on whether it is local and already exists. Finally the stored version is compared with
 * the latest script version: a newer one aborts, an older one is upgraded, and progress messages
 * are passed to the callback.
 */
#include "tenantdb.h"

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace host {

OpenResult openTenantDatabase(const AppOptions &o, db::Database &database, const QString &schemaFolder,
                              const std::function<void(const QString &)> &progress)
{
    OpenResult r;
    db::ConnectionParams p;
    p.database = o.databasePath();
    p.user = o.user;
    p.password = o.password;
    database.setParams(p);
    const int latest = db::Schema::latestVersion(schemaFolder);
    const bool remote = db::Database::isRemote(p.database);
    // Only a local file that does not exist yet is created on a normal start; its folder, for
    // example <home>/Daten/<tenant>, is made first.
    if (!remote && !QFileInfo::exists(p.database)) {
        const QString folder = QFileInfo(p.database).absolutePath();
        if (!QDir().mkpath(folder))
            throw db::DbError(db::DbError::Kind::ConnectFailed,
                              QStringLiteral("Der Datenordner \u201E%1\u201C kann nicht angelegt werden.").arg(folder));
        database.create();
        r.created = true;
    } else if (remote && o.initDb) {
        // A server database is made by the administrator's --init-db, never by a workstation's
        // start, where a mistyped path would make an empty database instead of finding the real one.
        try {
            database.open();
        } catch (const db::DbError &e) {
            // Only a missing server database (ENOENT) leads to creation; every other error is
            // passed on unchanged.
            if (e.osError() != ENOENT)
                throw;
            database.create();
            r.created = true;
        }
    } else {
        // An existing local file, or a server database without --init-db, is only opened, so a
        // missing server database fails here.
        database.open();
    }
    r.fromVersion = db::Schema::currentVersion(database);
    if (r.fromVersion > latest)
        throw db::DbError(db::DbError::Kind::Usage,
                          QStringLiteral("Die Datenbank hat die Version %1, dieses Programm kennt nur Version %2. "
                                         "Bitte installieren Sie die neuere Programmversion.")
                              .arg(r.fromVersion)
                              .arg(latest));
    // With fromVersion 3 and latest 5, upgrade returns the version it reached, while fromVersion
    // stays 3; when both are equal, nothing runs.
    r.version = r.fromVersion;
    if (r.fromVersion < latest)
        r.version = db::Schema::upgrade(database, schemaFolder, latest, progress);
    return r;
}

} // namespace host
