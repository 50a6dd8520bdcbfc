/*
 * Turns a failed read or write of a report file into a German reason for the user. It checks in
 * order: what the file system shows now (a missing folder, a folder under the file's name, a
 * missing or unreadable file, a folder or file that cannot be written), then the saved errno, then
 * the device's own QFileDevice error code. If none of these names a cause, it falls back to a
 * general read or write message.
 */
#include "platform/report/fileerror.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace report {

QString FileErrorReason(const QFileDevice &file, FileAccess access)
{
    // Saved before the QFileInfo lookups below, which make system calls of their own and can
    // change errno.
    const int err = errno;   // the system's reason of the call that just failed, when it says more
    const QFileInfo info(file.fileName());
    const QFileInfo folder(info.absolutePath());
    // What the file system shows now says most.
    if (!folder.exists())
        return QStringLiteral("der Ordner \u201E%1\u201C existiert nicht").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    // Checked before the read/write split, because a folder in the file's place fails either way.
    if (info.isDir())
        return QStringLiteral("unter diesem Namen gibt es einen Ordner");
    if (access == FileAccess::Read) {
        if (!info.exists())
            return QStringLiteral("die Datei existiert nicht");
        if (!info.isReadable())
            return QStringLiteral("Zugriff verweigert");
    } else {
        // A file is written beside its final place first, so the folder must be writable too.
        if (!folder.isWritable() || (info.exists() && !info.isWritable()))
            return QStringLiteral("Zugriff verweigert");
    }
    // Reached only when the file system looks fine; errno codes with a clear cause win over the
    // device's coarser error code.
    switch (err) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("der Datenträger ist voll");
    case EROFS: return QStringLiteral("der Datenträger ist schreibgeschützt");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert");
    default: break;
    }
    // Decides only when errno matched none of the cases above; OpenError and the fallback are
    // worded by access, as "opened" versus "created".
    switch (file.error()) {
    case QFileDevice::PermissionsError: return QStringLiteral("Zugriff verweigert");
    case QFileDevice::ReadError: return QStringLiteral("die Datei kann nicht gelesen werden");
    case QFileDevice::WriteError: return QStringLiteral("die Datei kann nicht vollständig geschrieben werden");
    case QFileDevice::ResourceError: return QStringLiteral("dem System fehlen Mittel (Speicher oder Platz auf dem Datenträger)");
    case QFileDevice::RenameError:
    case QFileDevice::CopyError: return QStringLiteral("die fertige Datei kann nicht an ihren Platz gebracht werden");
    case QFileDevice::AbortError: return QStringLiteral("der Vorgang wurde abgebrochen");
    case QFileDevice::TimeOutError: return QStringLiteral("das Dateisystem antwortet nicht");
    case QFileDevice::FatalError: return QStringLiteral("ein schwerer Fehler des Dateisystems");
    case QFileDevice::OpenError:
        return access == FileAccess::Read ? QStringLiteral("die Datei kann nicht geöffnet werden")
                                          : QStringLiteral("die Datei kann nicht angelegt werden");
    default:
        return access == FileAccess::Read ? QStringLiteral("die Datei kann nicht gelesen werden")
                                          : QStringLiteral("die Datei kann nicht geschrieben werden");
    }
}

} // namespace report
