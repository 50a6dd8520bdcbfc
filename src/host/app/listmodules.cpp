/*
 * Turns the registered module classes into tab-separated lines for a listing, and builds the
 * German message shown when no module library was found.
 */
#include "listmodules.h"

#include "host/shellware/modinfo.h"

namespace hostapp {

QStringList moduleListing()
{
    QStringList out;
    // Tabs and newlines become spaces, so a field can neither add a column nor split the line.
    auto clean = [](QString s) {
        s.replace(QLatin1Char('\t'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    };
    // The lines keep the order in which Modinfo::Classes returns the entries.
    for (const Modinfo::ClassEntry *e : Modinfo::Classes()) {
        const TModuleInfo &m = *e->manifest;
        out << QStringList{e->library,
                           e->className,
                           e->report ? QStringLiteral("report") : QStringLiteral("form"),
                           clean(m.Description),
                           flagNames(m.Flags).join(QLatin1Char(',')),
                           securityName(m.Security),
                           clean(m.LinkedForms.join(QLatin1Char('|')))}
                   .join(QLatin1Char('\t'));
    }
    return out;
}

} // namespace hostapp

namespace hostapp {

QString noModulesText(const QStringList &searched)
{
    // The searched folders are joined with " und "; for example, {"/a", "/b"} gives "in /a und
    // /b".
    return QStringLiteral("Es sind keine Module installiert: in %1 wurde keine Modulbibliothek (*.mdl) gefunden.")
        .arg(searched.join(QStringLiteral(" und ")));
}

} // namespace hostapp
