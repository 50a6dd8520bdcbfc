/*
 * Turns the command line into AppOptions and derives from them, and from the executable's folder,
 * the paths the program works with. parse fills the fields, rejects the first wrong option, checks
 * the tenant name, falls back to defaultHome when no home was given, and always makes home
 * absolute. tenantPath and databasePath build on that home. moduleDir and schemaDir probe fixed
 * folders relative to the executable and take the first one that qualifies.
 */
#include "appoptions.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace host {

// Example: home "/opt/fd" with tenant "Standard" gives "/opt/fd/Daten/Standard".
QString AppOptions::tenantPath() const { return QDir(home).filePath(QStringLiteral("Daten/") + tenant); }

QString AppOptions::databasePath() const
{
    // An explicit --database wins, whether it names a file or a server.
    if (!database.isEmpty())
        return database;
    return QDir(tenantPath()).filePath(QStringLiteral("fehlerdoku.fdb"));
}

bool isValidTenantName(const QString &name)
{
    // "." and ".." are rejected because they would name Daten itself or its parent rather than a
    // tenant folder below it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 60)
        return false;
    // Slashes and backslashes fail this test, so a valid name is always a single folder name;
    // isLetterOrNumber also accepts non-ASCII letters such as umlauts.
    for (QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char('.'))
            continue;
        return false;
    }
    return true;
}

QString AppOptions::defaultHome(const QString &executableDir)
{
    QFileInfo fi(executableDir);
    // The executable's folder becomes the home only when it is a writable directory; otherwise the
    // per-user folder is used.
    if (fi.isDir() && fi.isWritable())
        return QDir(executableDir).absolutePath();
    return QDir::homePath() + QStringLiteral("/.local/share/fehlerdoku");
}

QString AppOptions::usage()
{
    return QStringLiteral(
        "Aufruf: fehlerdoku [Optionen]\n"
        "  --home DIR          Datenverzeichnis (Mandanten, Dokumente, Vorlagen, Protokolle)\n"
        "  --tenant NAME       Mandant (Vorgabe: Standard)\n"
        "  --database CONN     Datenbankdatei oder Server (host:pfad, host/port:pfad)\n"
        "  --user NAME         Datenbankbenutzer (Server)\n"
        "  --password TEXT     Kennwort (Server)\n"
        "  --benutzer NAME     als dieser Programmbenutzer anmelden (ohne Anmeldedialog)\n"
        "  --init-db           Datenbank anlegen oder aktualisieren und beenden\n"
        "  --list-modules      installierte Module auflisten und beenden\n"
        "  --demo              Mandanten \u201EBeispiel\u201C mit Beispieldaten im Datenverzeichnis anlegen\n"
        "                      und beenden (ein vorhandener bleibt unverändert)\n"
        "  --report NAME --pdf DATEI [--select ID] [--benutzer NAME] [--kennwortdatei DATEI]\n"
        "                      Bericht (Beschreibung oder Klasse) ohne Fenster als PDF schreiben;\n"
        "                      das Kennwort des Benutzers steht in der ersten Zeile der Datei (nur\n"
        "                      für ihren Besitzer lesbar, chmod 600) oder in FEHLERDOKU_PASSWORT\n"
        "  --screenshots DIR   Bilder des Hauptfensters, seines Menüs, der Systemeinstellungen und\n"
        "                      eines Modulfensters in DIR speichern und beenden\n"
        "  --quit-when-idle    beenden, sobald das Programm bereit ist (für Messungen)\n"
        "  --version           Programmversion ausgeben\n"
        "  --help              diese Hilfe ausgeben\n");
}

AppOptions AppOptions::parse(const QStringList &args, const QString &executableDir)
{
    AppOptions o;
    // The lambda accepts "--tenant=Werk 2" as well as "--tenant" followed by "Werk 2". "--tenant="
    // yields an empty value, which the tenant check later rejects. An option in last place with no
    // value sets the error. The return value is always true.
    auto takeValue = [&](int &i, const QString &opt, QString &target) {
        const QString a = args.at(i);
        if (a.startsWith(opt + QLatin1Char('='))) {
            target = a.mid(opt.size() + 1);
            return true;
        }
        if (i + 1 >= args.size()) {
            o.error = QStringLiteral("Der Option %1 fehlt ein Wert.").arg(opt);
            return true;
        }
        target = args.at(++i);
        return true;
    };
    // Index 0 is the program name. The loop stops at the first error, so only that error is
    // reported.
    for (int i = 1; i < args.size() && o.error.isEmpty(); ++i) {
        const QString a = args.at(i);
        // The check matches the exact option or the option followed by "=", so "--homepage" is not
        // taken for "--home".
        auto is = [&](const char *opt) {
            return a == QLatin1String(opt) || a.startsWith(QLatin1String(opt) + QLatin1Char('='));
        };
        if (is("--home"))
            takeValue(i, QStringLiteral("--home"), o.home);
        else if (is("--tenant"))
            takeValue(i, QStringLiteral("--tenant"), o.tenant);
        else if (is("--database"))
            takeValue(i, QStringLiteral("--database"), o.database);
        else if (is("--user"))
            takeValue(i, QStringLiteral("--user"), o.user);
        else if (is("--password"))
            takeValue(i, QStringLiteral("--password"), o.password);
        else if (a == QLatin1String("--init-db"))
            o.initDb = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            o.help = true;
        else if (a == QLatin1String("--version"))
            o.version = true;
        else if (a == QLatin1String("--list-modules"))
            o.listModules = true;
        else if (a == QLatin1String("--demo"))
            o.demo = true;
        else if (a.startsWith(QLatin1String("-platform")) || a.startsWith(QLatin1String("-style")))
            ++i; // Qt's own options
        else
            o.error = QStringLiteral("Unbekannte Option \u201E%1\u201C.").arg(a);
    }
    // The tenant is checked only when parsing succeeded, so the first error message is kept.
    if (o.error.isEmpty() && !isValidTenantName(o.tenant))
        o.error = QStringLiteral("Ungültiger Mandantenname \u201E%1\u201C.").arg(o.tenant);
    if (o.home.isEmpty())
        o.home = defaultHome(executableDir);
    // A relative home such as "data" is resolved against the current working directory.
    o.home = QDir(o.home).absolutePath();
    return o;
}

// cleanPath resolves "..": an executable in "/usr/bin" gives "/usr/lib/fehlerdoku/Module".
QStringList moduleSearchDirs(const QString &executableDir)
{
    const QDir exe(executableDir);
    return {QDir::cleanPath(exe.filePath(QStringLiteral("Module"))),
            QDir::cleanPath(exe.filePath(QStringLiteral("../lib/fehlerdoku/Module")))};
}

// Only a folder holding at least one "*.mdl" file counts; an existing but empty folder is passed
// over.
QString moduleDir(const QString &executableDir)
{
    for (const QString &d : moduleSearchDirs(executableDir))
        if (!QDir(d).entryList({QStringLiteral("*.mdl")}, QDir::Files).isEmpty())
            return d;
    return QString();
}

QString schemaDir(const QString &executableDir)
{
    const QStringList candidates{QDir(executableDir).filePath(QStringLiteral("schema")),
                                 QDir(executableDir).filePath(QStringLiteral("../share/fehlerdoku/schema")),
                                 QStringLiteral(FD_SOURCE_SCHEMA_DIR)};
    for (const QString &c : candidates)
        if (QFileInfo(c).isDir())
            return QDir(c).absolutePath();
    // When no candidate exists, the compiled-in source folder is returned anyway rather than an
    // empty string, unlike moduleDir.
    return candidates.last();
}

} // namespace host
