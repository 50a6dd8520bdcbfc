#pragma once
// German reasons for failed file operations. The system's own texts ("No such file or directory")
// are English and do not belong in a message to the user.

#include <QString>

class QFileDevice;

namespace kit {

// Why `file` could not be opened, read or written, in German ("der Ordner existiert nicht",
// "keine Berechtigung", "der Datenträger ist voll" …). Call it right after the failing call.
QString FileErrorText(const QFileDevice &file);

} // namespace kit
