#pragma once
// The full name of a company (BEZEICHNUNG) from its three name lines, as every form that edits
// companies keeps it.

#include <QString>

namespace db { class DataSet; }

namespace kit {

// The non-blank name lines, trimmed and joined by blanks, at most 128 characters (the column).
QString JoinedNames(const QString &name1, const QString &name2, const QString &name3);

// Before a company row is saved: BEZEICHNUNG follows NAME1..NAME3 when a new row is saved, when
// they changed, or when it is empty; a row without name lines takes KURZBEZEICHNUNG. A company
// without a full name would be taken for a broken row by the maintenance sweep.
void FollowCompanyName(db::DataSet &ds);

} // namespace kit
