#pragma once
// Why a file of the report engine (a PDF, a template) could not be read or written, in German
// words for the user. The system's and Qt's own texts ("Permission denied", "No such file or
// directory") are English and never stand in a message.
#include "platform/report/reportmodel.h"

#include <QString>

class QFileDevice;

namespace report {

enum class FileAccess { Read, Write };

// The reason, without a full stop, e.g. "Zugriff verweigert" or "der Ordner „/tmp/x“ existiert
// nicht". Looks at the file and its folder as they are now and at the device's error; call it
// right after the failing call.
FD_REPORT_EXPORT QString FileErrorReason(const QFileDevice &file, FileAccess access);

} // namespace report
