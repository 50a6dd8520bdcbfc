#pragma once
// `fehlerdoku --report "<description or class>" --pdf FILE [--select ID]`: writes a registered
// report to a PDF file without a window (for administrators and scripts).

#include "host/core/appoptions.h"

#include <QString>
#include <optional>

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
    // A file holding the user's password in its first line (--kennwortdatei); it must belong to
    // the caller and be readable by nobody else (mode 0600 or 0400). Without it the password comes
    // from the environment variable FEHLERDOKU_PASSWORT, when that is set.
    QString passwordFile;
    bool tenantGiven = false;
};

// The environment variable a script puts the program user's password in.
inline constexpr const char *kPasswordVariable = "FEHLERDOKU_PASSWORT";

// The password of a --report run: read from `passwordFile` (refused with a German message in
// `error` when others may read it, it belongs to someone else or cannot be read), else from
// FEHLERDOKU_PASSWORT; none when neither is given.
std::optional<QString> scriptPassword(const QString &passwordFile, QString &error);

// The registered report whose class name or Description matches `name` (case-insensitive).
const Modinfo::ClassEntry *findReport(const QString &name);

// Loads the modules, logs in, opens the tenant's database and writes the report. Messages in
// German on stderr; 0 on success.
int runReportCommand(int &argc, char **argv, host::AppOptions opts, const ReportCommand &cmd,
                     const QString &executableDir);

} // namespace hostapp
