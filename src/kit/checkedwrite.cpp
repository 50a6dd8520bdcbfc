/*
 * Builds update statements that also set DM and check its old value, runs them, and recognises the
 * conflict error they raise when no row was hit.
 */
#include "checkedwrite.h"

#include "platform/db/dberror.h"
#include "platform/db/query.h"

#include <QRegularExpression>
#include <stdexcept>

namespace kit {

QString CheckedUpdateSql(const QString &updateSql)
{
    static const QRegularExpression where(QStringLiteral("\\s+where\\s+"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = where.match(updateSql);
    // Exactly one " where " surrounded by whitespace is allowed. A second one, for instance inside
    // a subquery, throws rather than produce a wrong condition.
    if (!m.hasMatch() || updateSql.indexOf(where, m.capturedEnd()) >= 0)
        throw std::logic_error("CheckedUpdateSql: one where clause expected");
    return updateSql.left(m.capturedStart()) + QStringLiteral(", DM = current_timestamp where (")
        + updateSql.mid(m.capturedEnd()).trimmed() + QStringLiteral(") and DM is not distinct from :OLD_DM");
}

void ExecChecked(db::Query &q, const QVariant &readDm)
{
    q.setParam(QStringLiteral("OLD_DM"), readDm);
    // Zero rows hit means the row's DM no longer matches the value read, or the row is gone.
    if (q.exec() == 0)
        throw db::UpdateConflict(q.sql());
}

bool IsUpdateConflict(const std::exception_ptr &error)
{
    // The error is rethrown so its type can be tested. A null pointer or any error other than
    // db::DbError gives false.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const db::DbError &e) {
        return e.kind() == db::DbError::Kind::UpdateConflict;
    } catch (...) {
    }
    return false;
}

} // namespace kit
