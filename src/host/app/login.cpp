/*
 * Lists the tenants of a data folder, hashes passwords, and logs a program user in. login reads
 * every undeleted user inside one write transaction. It picks a user by the preset name or by a
 * choice dialog, checks the password against the stored SHA-256 hash, and may offer to set a first
 * password. It then writes CONNECT_ID, LAST_LOGIN and the hash in the same transaction and
 * commits. Every error or cancel returns before the commit, with ok false.
 */
#include "login.h"

#include "host/shellware/dialogs.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace hostapp {

QStringList tenantsIn(const QString &home)
{
    QStringList out;
    // A tenant is a folder under <home>/Daten that contains fehlerdoku.fdb; other folders are
    // skipped. The names are sorted by QDir::Name.
    QDir d(QDir(home).filePath(QStringLiteral("Daten")));
    for (const QString &name : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFileInfo::exists(d.filePath(name + QStringLiteral("/fehlerdoku.fdb"))))
            out << name;
    return out;
}

QString passwordHash(const QString &password)
{
    // SHA-256 of the UTF-8 bytes as lower-case hex, always 64 characters. This is the form that
    // the stored hash is compared with.
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

LoginResult login(db::Database &database, const QString &preset, QWidget *parent, const std::optional<QString> &password)
{
    LoginResult r;
    struct Row { int id; QString name; int type; QString hash; };
    QList<Row> users;
    // One write transaction for reading the users and stamping the login: one commit at start.
    db::Transaction tw(&database, db::Transaction::writeParams());
    tw.start();
    {
        db::Query q(&database, &tw);
        q.setSql(QStringLiteral("select ID, NAME, TYP, PASSWORT_HASH from APP$BENUTZER where DD is NULL order by NAME"));
        for (q.open(); !q.eof(); q.next())
            users << Row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString()};
        q.close();
    }
    // No users: the error is returned before the update, so nothing is committed.
    if (users.isEmpty()) {
        r.error = QStringLiteral("In dieser Datenbank ist kein Benutzer eingetragen.");
        return r;
    }
    QString name = preset;
    if (name.isEmpty()) {
        QStringList names;
        for (const Row &u : users)
            names << u.name;
        // The dialog preselects the first user, in NAME order, whose level is below 128; if there
        // is none, it preselects the first name.
        QString current = names.first();
        for (const Row &u : users)
            if (u.type < 128) {
                current = u.name;
                break;
            }
        const auto chosen = Dialogs::choose(parent, QStringLiteral("Benutzer:"), names, current,
                                            QStringLiteral("Anmeldung bei Fehlerdoku"));
        // A cancelled choice returns with ok false and an empty error, which callers read as a
        // cancel.
        if (!chosen)
            return r;
        name = *chosen;
    }
    const Row *user = nullptr;
    // Case-insensitive, and the loop does not stop at a hit; of several names differing only in
    // case, the last in NAME order is taken.
    for (const Row &u : users)
        if (u.name.compare(name, Qt::CaseInsensitive) == 0)
            user = &u;
    if (!user) {
        r.error = QStringLiteral("Der Benutzer \u201E%1\u201C ist nicht eingetragen.").arg(name);
        return r;
    }
    if (!user->hash.isEmpty()) {
        // A password given as an argument but empty is refused before any dialog, so a script
        // never blocks on a prompt.
        if (password && password->isEmpty()) {
            r.error = QStringLiteral("Der Benutzer \u201E%1\u201C hat ein Kennwort, es wurde aber keines angegeben.")
                          .arg(user->name);
            return r;
        }
        const auto pw = password ? password
                                 : Dialogs::password(parent, QStringLiteral("Kennwort für %1:").arg(user->name),
                                                     QStringLiteral("Anmeldung bei Fehlerdoku"));
        if (!pw)
            return r;
        // The stored hash is trimmed and lower-cased before comparing, so surrounding spaces or
        // upper-case hex still match.
        if (passwordHash(*pw) != user->hash.trimmed().toLower()) {
            r.error = QStringLiteral("Das Kennwort ist falsch.");
            return r;
        }
    }
    QString newHash = user->hash.trimmed();
    // A password is offered only at a fully interactive login: no preset user and no password
    // argument.
    if (newHash.isEmpty() && preset.isEmpty() && !password) {
        // First login of a user without a password: offer to set one.
        const auto pw = Dialogs::password(parent,
                                          QStringLiteral("Für %1 ist noch kein Kennwort vergeben.\n"
                                                         "Neues Kennwort (leer lassen: ohne Kennwort):")
                                              .arg(user->name),
                                          QStringLiteral("Kennwort vergeben"));
        if (pw && !pw->isEmpty()) {
            const auto again = Dialogs::password(parent, QStringLiteral("Kennwort wiederholen:"),
                                                 QStringLiteral("Kennwort vergeben"));
            // A cancelled or different repetition keeps the hash empty and only shows the warning.
            if (again && *again == *pw)
                newHash = passwordHash(*pw);
            else
                Dialogs::message(parent, QStringLiteral("Die Kennwörter stimmen nicht überein; "
                                                         "es wurde kein Kennwort gespeichert."),
                                 Dialogs::Icon::Warning);
        }
    }
    db::Query u(&database, &tw);
    u.setSql(QStringLiteral("update APP$BENUTZER set CONNECT_ID = current_connection, LAST_LOGIN = current_timestamp, "
                            "PASSWORT_HASH = :H where ID = :ID"));
    u.setParam(QStringLiteral("ID"), user->id);
    // An empty hash is written as NULL. An existing hash is written back trimmed.
    u.setParam(QStringLiteral("H"), newHash.isEmpty() ? QVariant() : QVariant(newHash));
    u.exec();
    // The single commit covers both the read of the users and the login stamp.
    tw.commit();
    r.ok = true;
    r.name = user->name;
    r.type = user->type;
    r.id = user->id;
    return r;
}

} // namespace hostapp
