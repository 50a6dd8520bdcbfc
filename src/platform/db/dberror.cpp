/*
 * Builds the text of DbError's what() and the German messages shown to users, keeping the engine's
 * text as a separate detail for the protocol.
 */
#include "dberror.h"

namespace db {

DbError::DbError(Kind kind, const QString &userMessage, const QString &engineText, QVector<qint64> codes, int osError)
    : std::runtime_error(std::string()), m_kind(kind), m_user(userMessage), m_engine(engineText),
      m_codes(std::move(codes)), m_osError(osError)
{
    // what() joins both parts, e.g. "message [engine text]"; the base is assigned afterwards
    // because it was built with an empty string before the members existed.
    m_what = (m_engine.isEmpty() ? m_user : m_user + QStringLiteral(" [") + m_engine + QLatin1Char(']')).toStdString();
    static_cast<std::runtime_error &>(*this) = std::runtime_error(m_what);
}

QString DbError::messageWithDetail() const
{
    if (m_engine.isEmpty())
        return m_user;
    return m_user + QStringLiteral("\n\nMeldung der Datenbank: ") + m_engine;
}

DbError UpdateConflict(const QString &statement)
{
    // A conflict error whose engine text is "update affected no row: " followed by the statement.
    return DbError(DbError::Kind::UpdateConflict,
                   QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer geändert oder "
                                  "gelöscht. Ihre Eingaben bleiben erhalten; bitte laden Sie den Datensatz "
                                  "neu und speichern Sie erneut."),
                   QStringLiteral("update affected no row: ") + statement);
}

} // namespace db
