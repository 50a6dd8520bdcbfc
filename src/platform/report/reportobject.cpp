/*
 * Keeps a print module's built-in and current layouts, and loads or saves the current one through
 * the template reader and writer.
 */
#include "platform/report/reportobject.h"

#include "platform/report/template.h"

namespace report {

// m_layout copies m_builtIn after the move, which relies on m_builtIn being declared first.
TppReport::TppReport(Report builtIn, QObject *parent) : QObject(parent), m_builtIn(std::move(builtIn)), m_layout(m_builtIn)
{
}

QString TppReport::loadFromFile()
{
    ReadResult r = ReadTemplate(m_fileName);
    if (!r)
        return r.error;
    m_layout = std::move(*r.report);
    return QString();
}

QString TppReport::saveToFile() const
{
    return WriteTemplate(m_layout, m_fileName);
}

} // namespace report
