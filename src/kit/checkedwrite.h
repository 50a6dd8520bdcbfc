#pragma once
// The DM conflict check of every write. A dataset gets it from SetWriteSql (in recordform.h); a
// statement written by hand ("update ZAEHLRING set ... where ID = :ID") gets it here: the
// statement is extended by "DM = current_timestamp" and "DM is not distinct from :OLD_DM",
// and a run that hits no row throws the conflict error, so another user's save in between is
// never overwritten.

#include <QString>
#include <QVariant>
#include <exception>

namespace db { class Query; }

namespace kit {

// "update T set A = :A where ID = :ID" → "update T set A = :A, DM = current_timestamp where
// (ID = :ID) and DM is not distinct from :OLD_DM". The statement must be a plain update with
// one "set" and one "where".
QString CheckedUpdateSql(const QString &updateSql);

// Runs `q` (its SQL made by CheckedUpdateSql, its parameters set) with OLD_DM = `readDm`;
// throws db::UpdateConflict when no row was hit.
void ExecChecked(db::Query &q, const QVariant &readDm);

// Whether `error` is the conflict of a checked write (another user's change in between).
bool IsUpdateConflict(const std::exception_ptr &error);

} // namespace kit
