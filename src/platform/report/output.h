#pragma once
// Where a laid out report goes: a PDF file or a printer.
#include "platform/report/document.h"

#include <QString>

class QPrinter;

namespace report {

// Writes every page to `path` as PDF (written beside the file and renamed over it, so a failed
// run leaves no half file). Returns an empty text or the German reason.
FD_REPORT_EXPORT QString WritePdf(Document &doc, const QString &path);

// Prints every page on `printer` (already chosen and set up by the caller: printer name,
// copies); paper and orientation are taken from the layout. Returns an empty text or the
// German reason.
FD_REPORT_EXPORT QString PrintDocument(Document &doc, QPrinter &printer);

// The printer setup of a layout applied to a printer: a printer name that is installed is made
// the printer ("Default" and unknown names keep the printer as it is), then orientation and copies.
// Returns whether the named printer was found.
FD_REPORT_EXPORT bool ApplyPageSetup(const PageSetup &setup, QPrinter &printer);

} // namespace report
