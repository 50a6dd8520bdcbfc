/*
 * Turns the failure of the file call just made into a short German reason for a user message. The
 * system error code in errno is checked first, and a missing folder is told apart from a missing
 * file. Codes it does not list fall back to the Qt device's own error kind, and then to a general
 * "cannot be opened" text. It has to run before any other call can change errno.
 */
#include "fileerror.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace kit {

QString FileErrorText(const QFileDevice &file)
{
    // errno is copied before QFileInfo or anything else runs, because those calls may overwrite
    // it.
    const int err = errno; // the system's reason of the call that just failed
    const QFileInfo info(file.fileName());
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        // ENOENT covers both a missing file and a missing folder, so the folder is checked. For
        // example, "C:\x\a.txt" with no folder C:\x names the folder C:\x.
        if (!info.absoluteDir().exists())
            return QStringLiteral("der Ordner \u201E%1\u201C existiert nicht").arg(QDir::toNativeSeparators(info.absolutePath()));
        return QStringLiteral("die Datei existiert nicht");
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung");
    case EROFS:
        return QStringLiteral("der Datenträger ist schreibgeschützt");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("der Datenträger ist voll");
    case EISDIR:
        return QStringLiteral("unter diesem Namen gibt es einen Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("der Name ist zu lang");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("zu viele Dateien sind geöffnet");
    default:
        break;
    }
    // Only reached for codes not listed above. ResourceError is reported as a full disk.
    switch (file.error()) {
    case QFileDevice::ReadError: return QStringLiteral("sie kann nicht gelesen werden");
    case QFileDevice::WriteError: return QStringLiteral("sie kann nicht geschrieben werden");
    case QFileDevice::PermissionsError: return QStringLiteral("keine Berechtigung");
    case QFileDevice::ResourceError: return QStringLiteral("der Datenträger ist voll");
    default: return QStringLiteral("sie kann nicht geöffnet werden");
    }
}

} // namespace kit
