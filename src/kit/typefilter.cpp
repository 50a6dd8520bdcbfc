/*
 * Keeps a combo box whose entry 0 means "all" and whose entry i shows item i-1 of the TStrings
 * list, that item's object serving as type ID; setTypes rebuilds the entries, setType and setEntry
 * move without announcing, and m_applied remembers where revert returns.
 */
#include "typefilter.h"

#include <QSignalBlocker>

namespace kit {

TypeFilter::TypeFilter(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int) { emit typeChosen(type()); });
}

bool TypeFilter::setTypes(const QString &allText, const TStrings &types)
{
    const std::optional<int> keep = type();
    m_types = types;
    QSignalBlocker block(this);
    clear();
    addItem(allText);
    for (int i = 0; i < types.Count(); ++i)
        addItem(types.Strings(i), types.Objects(i));
    setType(keep);
    m_applied = currentIndex();
    // Example: type 7 was chosen and the new list lacks 7, so setType falls back to "all", nullopt
    // differs from 7 and the result is false.
    return !keep || type() == keep;
}

std::optional<int> TypeFilter::type() const
{
    const int i = currentIndex();
    if (i <= 0)
        return std::nullopt;
    // The combo position is one past the list index because entry 0 is "all".
    return int(m_types.Objects(i - 1));
}

void TypeFilter::setType(std::optional<int> type)
{
    const int at = type ? m_types.IndexOfObject(*type) : -1;
    setEntry(at < 0 ? 0 : at + 1);
}

void TypeFilter::setEntry(int index)
{
    QSignalBlocker block(this);
    // Out-of-range positions, including -1 from an empty box, land on "all".
    setCurrentIndex(index < 0 || index >= count() ? 0 : index);
}

QString TypeFilter::fileBaseName(const QString &all) const
{
    if (!type())
        return all;
    QString name = currentText();
    name.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name.trimmed();
}

void TypeFilter::revert() { setEntry(m_applied); }

} // namespace kit
