#pragma once
#include <QStringList>

namespace hostapp {
// One tab-separated line per registered class: library file, class, "form" or "report",
// Description, Flags (comma-separated names), Security, LinkedForms (joined by "|").
QStringList moduleListing();
// The German message for an installation without module libraries, naming where they were looked for.
QString noModulesText(const QStringList &searched);
} // namespace hostapp
