/*
 * Builds a company's BEZEICHNUNG from its name lines and, failing those, from KURZBEZEICHNUNG.
 */
#include "companyname.h"

#include "platform/db/dataset.h"

#include <QStringList>

namespace kit {

QString JoinedNames(const QString &name1, const QString &name2, const QString &name3)
{
    QStringList parts;
    for (const QString &n : {name1, name2, name3})
        if (!n.trimmed().isEmpty())
            parts << n.trimmed();
    // Blank lines are skipped: " A ", "", "B" gives "A B", cut to 128 characters.
    return parts.join(QLatin1Char(' ')).left(128);
}

void FollowCompanyName(db::DataSet &ds)
{
    auto f = [&ds](const char *n) { return ds.fieldByName(QString::fromLatin1(n)); };
    const QString names = JoinedNames(f("NAME1").asString(), f("NAME2").asString(), f("NAME3").asString());
    // A new row always counts as changed. Otherwise any name line whose value differs from its old
    // value does.
    bool changed = ds.state() == db::DataSet::Insert;
    for (const char *n : {"NAME1", "NAME2", "NAME3"})
        changed = changed || f(n).value() != f(n).oldValue();
    // Empty name lines never overwrite a full name that is already set. Only an empty one falls
    // back to KURZBEZEICHNUNG.
    if (!names.isEmpty() && (changed || f("BEZEICHNUNG").asString().isEmpty()))
        f("BEZEICHNUNG").setValue(names);
    else if (f("BEZEICHNUNG").asString().isEmpty() && !f("KURZBEZEICHNUNG").asString().isEmpty())
        f("BEZEICHNUNG").setValue(f("KURZBEZEICHNUNG").asString());
}

} // namespace kit
