#pragma once
// `fehlerdoku --report "<description or class>" --pdf FILE [--select ID]`: writes a registered
// report to a PDF file without a window (for administrators and scripts).

#include "host/core/appoptions.h"

#include <QString>

namespace Modinfo {
struct ClassEntry;
}

namespace hostapp {

struct ReportCommand
{
    QString report;   // the report's class name or its Description (any case)
    QString pdf;      // the file to write
    QString select;   // a record ID, empty for all rows
    QString user;     // the program user (--benutzer); "admin" when empty
    bool tenantGiven = false;
};

// The registered report whose class name or Description matches `name` (case-insensitive).
const Modinfo::ClassEntry *findReport(const QString &name);

// Loads the modules, logs in, opens the tenant's database and writes the report. Messages in
// German on stderr; 0 on success.
int runReportCommand(int &argc, char **argv, host::AppOptions opts, const ReportCommand &cmd,
                     const QString &executableDir);

} // namespace hostapp
