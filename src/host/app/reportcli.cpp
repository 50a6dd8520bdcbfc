/*
 * Writes a registered report to a PDF file with no visible window. It checks the arguments, reads
 * the script password, starts a GUI application on the offscreen platform unless one is already
 * chosen, loads the module libraries, finds the report, opens the tenant database, logs in and has
 * the report form export itself by name. Every message goes to stderr through printError. Argument
 * and password problems return 2; a missing module folder, a missing report or any failure once
 * the database is tried return 1. Once the database has been tried, forms, data module and
 * database are always torn down before the result is returned.
 */
#include "reportcli.h"

#include "host/app/listmodules.h"
#include "host/app/login.h"
#include "host/core/tenantdb.h"
#include "host/recordware/datenmodul.h"
#include "host/shellware/application.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QVariant>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace hostapp {

namespace {

// Flushes after every line, so each message is out even when the process ends right after it.
void printError(const QString &s)
{
    const QByteArray b = s.toUtf8();
    std::fprintf(stderr, "%s\n", b.constData());
    std::fflush(stderr);
}

QString notInstalled(const QString &name)
{
    return QStringLiteral("Bericht \u201E%1\u201C ist nicht installiert.").arg(name);
}

} // namespace

// Three outcomes that callers tell apart by `error`: a password, none with an empty `error` (no
// file and no variable set), or none with `error` set (the file was refused).
std::optional<QString> scriptPassword(const QString &passwordFile, QString &error)
{
    error.clear();
    if (passwordFile.isEmpty()) {
        if (!qEnvironmentVariableIsSet(kPasswordVariable))
            return std::nullopt;
        return qEnvironmentVariable(kPasswordVariable);
    }
    const QByteArray path = QFile::encodeName(passwordFile);
    struct stat st{};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("Die Kennwortdatei \u201E%1\u201C ist nicht vorhanden.").arg(passwordFile);
        return std::nullopt;
    }
    if (st.st_uid != ::geteuid()) {
        error = QStringLiteral("Die Kennwortdatei \u201E%1\u201C geh\u00F6rt einem anderen Benutzer; sie wird nicht "
                               "gelesen.")
                    .arg(passwordFile);
        return std::nullopt;
    }
    // Any group or other bit refuses the file: mode 0644 gives 0644 & 077 = 044, not zero, and the
    // message shows "0644" (the low nine bits in octal, padded to four digits); 0600 and 0400
    // pass.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        error = QStringLiteral("Die Kennwortdatei \u201E%1\u201C d\u00FCrfen auch andere Benutzer lesen (Rechte %2); "
                               "sie wird nicht gelesen. Sch\u00FCtzen Sie sie mit \u201Echmod 600 %1\u201C.")
                    .arg(passwordFile)
                    .arg(QString::number(st.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0')));
        return std::nullopt;
    }
    QFile f(passwordFile);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Die Kennwortdatei \u201E%1\u201C kann nicht gelesen werden.").arg(passwordFile);
        return std::nullopt;
    }
    // The first line is the password, as typed into the login dialog (its line end is no part of it).
    QByteArray line = f.readLine(4096);
    // Strips every trailing CR and LF, so "geheim\r\n" yields "geheim"; an empty file yields an
    // empty password, not std::nullopt.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Blank names match nothing; otherwise the first report entry in Modinfo::Classes() order whose
// class name or manifest Description equals the trimmed name, ignoring case, wins.
const Modinfo::ClassEntry *findReport(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (const Modinfo::ClassEntry *e : Modinfo::Classes()) {
        if (!e->report)
            continue;
        // An entry without a manifest can only match by its class name.
        if (e->className.compare(wanted, Qt::CaseInsensitive) == 0
            || (e->manifest && e->manifest->Description.compare(wanted, Qt::CaseInsensitive) == 0))
            return e;
    }
    return nullptr;
}

int runReportCommand(int &argc, char **argv, host::AppOptions opts, const ReportCommand &cmd,
                     const QString &executableDir)
{
    // The missing output file is reported before anything is loaded or opened.
    if (cmd.pdf.isEmpty()) {
        printError(QStringLiteral("Der Option --report fehlt --pdf DATEI."));
        return 2;
    }
    QVariant selection;
    // " 42 " becomes the number 42, "abc" ends the run with 2, and an empty --select leaves
    // `selection` an invalid QVariant, which the export receives as it is.
    if (!cmd.select.isEmpty()) {
        bool ok = false;
        const qint64 id = cmd.select.trimmed().toLongLong(&ok);
        if (!ok) {
            printError(QStringLiteral("Die Auswahl \u201E%1\u201C ist keine Nummer.").arg(cmd.select));
            return 2;
        }
        selection = id;
    }
    QString passwordError;
    const std::optional<QString> password = scriptPassword(cmd.passwordFile, passwordError);
    // Only a refused file stops the run here; no password at all goes on, and the login then
    // decides.
    if (!passwordError.isEmpty()) {
        printError(passwordError);
        return 2;
    }

    // No window is shown; the report engine still needs fonts and a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created only after QT_QPA_PLATFORM is set, because the platform plugin is chosen when the
    // application is constructed.
    Shell::Application app(argc, argv);
    Cfg::SetInstallDir(opts.home);
    Systools::Protocol::instance().setDirectory(QDir(opts.home).filePath(QStringLiteral("Protokoll")));
    // Nobody is there to answer a dialog: each one is answered "cancel" and its text goes to stderr.
    Dialogs::setScripted(true, [](const QString &what) { printError(what); });

    const QString modules = host::moduleDir(executableDir);
    if (modules.isEmpty()) {
        printError(noModulesText(host::moduleSearchDirs(executableDir)));
        return 1;
    }
    Modinfo::LoadModules(modules, true);
    const Modinfo::ClassEntry *entry = findReport(cmd.report);
    if (!entry) {
        printError(notInstalled(cmd.report));
        return 1;
    }
    const QString reportClass = entry->className;

    // Without an explicit tenant, the only tenant found in the home folder is used; with none or
    // several, opts.tenant keeps its value.
    if (!cmd.tenantGiven) {
        const QStringList tenants = tenantsIn(opts.home);
        if (tenants.size() == 1)
            opts.tenant = tenants.first();
    }
    db::Database database;
    // Stays 1 on every path except an export that returns an empty error text.
    int rc = 1;
    try {
        host::openTenantDatabase(opts, database, host::schemaDir(executableDir));
        Dm::DatenModul()->setDatabase(&database);
        User::SetCurrentMandant(opts.tenant, opts.tenantPath());
        const QString user = cmd.user.isEmpty() ? QStringLiteral("admin") : cmd.user;
        // No dialog can ask: a user with a password needs it from the environment or the file.
        const LoginResult lr = login(database, user, nullptr, password.value_or(QString()));
        if (!lr.ok) {
            printError(lr.error.isEmpty()
                           ? QStringLiteral("Der Benutzer \u201E%1\u201C kann ohne Anmeldedialog nicht angemeldet werden.").arg(user)
                           : lr.error);
            // The hint on how to pass a password appears only when none was given at all.
            if (!password)
                printError(QStringLiteral("Geben Sie das Kennwort in der Umgebungsvariablen %1 an oder in einer Datei, "
                                          "die nur Sie lesen d\u00FCrfen (--kennwortdatei DATEI, Rechte 600).")
                               .arg(QLatin1String(kPasswordVariable)));
        } else {
            User::SetCurrentUser(lr.name, lr.type, lr.id);
            TWin95Form *form = Modinfo::ReportForm(reportClass);
            QString error;
            // The host does not know the kit's report form: the export is called by name.
            if (!form) {
                error = QStringLiteral("Der Bericht \u201E%1\u201C kann nicht ge\u00F6ffnet werden.").arg(cmd.report);
            } else if (!QMetaObject::invokeMethod(form, "ExportPdf", Qt::DirectConnection, Q_RETURN_ARG(QString, error),
                                                  Q_ARG(QString, cmd.pdf), Q_ARG(QVariant, selection))) {
                error = QStringLiteral("Der Bericht \u201E%1\u201C kann nicht als PDF geschrieben werden.").arg(cmd.report);
            }
            if (error.isEmpty())
                rc = 0;
            else
                printError(error);
        }
    } catch (const db::DbError &e) {
        printError(e.messageWithDetail());
    } catch (...) {
        printError(Systools::CurrentExceptionText());
    }
    // Runs after success and after any failure alike: the forms are destroyed while the database
    // is still attached and open.
    Modinfo::DestroyAllForms();
    Dm::DatenModul()->setDatabase(nullptr);
    if (database.isOpen()) {
        try {
            // A failing close is swallowed so that `rc` is kept and Cfg::Sync still runs.
            database.close();
        } catch (...) {
        }
    }
    Cfg::Sync();
    return rc;
}

} // namespace hostapp
