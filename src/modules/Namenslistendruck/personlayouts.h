#pragma once
// The two built-in layouts of the person list and the names of the fields the module computes
// for them.
#include "platform/report/reportmodel.h"

#include <QString>

namespace personlist {

// The report's data pipeline.
inline const QString kPipeline = QStringLiteral("Personen");

// The text fields printed cleaned (line breaks removed, trimmed, one leading comma dropped): the
// column and the calculated field that holds its printed text.
struct CleanedField
{
    const char *column;
    const char *printed;
};
inline constexpr CleanedField kCleaned[] = {
    {"STADT", "STADT_DRUCK"},
    {"STRASSE", "STRASSE_DRUCK"},
    {"TELEFON1", "TELEFON1_DRUCK"},
    {"TELEFON2", "TELEFON2_DRUCK"},
};

// "Personenliste kurz": one group per type kept together on a page, a line pair per person.
report::Report ShortList();
// "Personenliste lang": one group per type on pages of its own, a block per person.
report::Report LongList();

} // namespace personlist
