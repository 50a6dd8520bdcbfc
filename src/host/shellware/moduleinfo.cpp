/*
 * Implements the helpers behind the module manifests: display names for flags and security, a
 * printer reader shared by every report device, lookups in the Level and LinkedForms lists, and
 * report action dispatch. A report manifest routes each action through OnAction: SelectAction
 * first asks with code 4 plus the action whether it may run, then runs the action itself. Each
 * SelectAction call uses up the pending action the host set.
 */
#include "moduleinfo.h"

#include "user.h"

QStringList flagNames(int flags)
{
    // Table order fixes the order of the returned names, e.g. flags 0x05 gives ffModal then
    // ffOnlyOneCanRunning; bits outside the table are ignored.
    static const std::pair<int, const char *> names[] = {{ffModal, "ffModal"},
                                                         {ffNoMDIChild, "ffNoMDIChild"},
                                                         {ffOnlyOneCanRunning, "ffOnlyOneCanRunning"},
                                                         {ffNoReference, "ffNoReference"},
                                                         {ffHidding, "ffHidding"}};
    QStringList out;
    for (const auto &[bit, name] : names)
        if (flags & bit)
            out << QString::fromLatin1(name);
    return out;
}

QString securityName(int security)
{
    // Any value other than fsReadOnly, unknown ones included, is named fsAll.
    return security == fsReadOnly ? QStringLiteral("fsReadOnly") : QStringLiteral("fsAll");
}

static TDevice::PrinterReader &printerReader()
{
    // A function-local static shared by every TDevice; an empty std::function means no reader is
    // installed.
    static TDevice::PrinterReader reader;
    return reader;
}

void TDevice::SetPrinterReader(PrinterReader reader)
{
    // Replaces any earlier reader; an empty function uninstalls it.
    printerReader() = std::move(reader);
}

void TDevice::ReadFromPrinter()
{
    // The host itself has no printer: the report kit, which owns the current printer, installs
    // the reader. Without it the device keeps the name it was given; the report engine resolves
    // an empty name to the system default.
    if (const PrinterReader &read = printerReader())
        read(*this);
}

int TModuleInfo::GetLevelSecurity(const QString &key) const
{
    // The first line whose key matches decides; later lines with the same key are never looked at.
    for (const QString &line : Level) {
        const int colon = line.indexOf(QLatin1Char(':'));
        // The key is the text before the first colon, or before the first '=' when there is no
        // colon; "CanDelete: Dokumente löschen=0" gives "CanDelete".
        const QString k = (colon >= 0 ? line.left(colon) : line.section(QLatin1Char('='), 0, 0)).trimmed();
        if (k.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const int eq = line.lastIndexOf(QLatin1Char('='));
        // The value follows the last '=', so an '=' in the caption does not disturb it; no '=' or
        // non-numeric text gives 0.
        const int stored = eq >= 0 ? line.mid(eq + 1).trimmed().toInt() : 0;
        const int type = User::CurUser_Type();
        // Types 255 and above get 1, 128 to 254 the stored value, lower types 0, whatever is
        // stored.
        if (type >= 255)
            return 1;
        if (type >= 128)
            return stored;
        return 0;
    }
    return 0;
}

QStringList TModuleInfo::linkedClasses() const
{
    QStringList out;
    for (const QString &line : LinkedForms) {
        QString cls = line.section(QLatin1Char('='), 0, 0).trimmed();
        // "Form.Edit=Caption" becomes "Form"; lines with nothing before '=' or '.' are skipped.
        cls = cls.section(QLatin1Char('.'), 0, 0);
        if (!cls.isEmpty())
            out << cls;
    }
    return out;
}

void TModuleInfo::copyFrom(const TModuleInfo &o)
{
    Description = o.Description;
    Hint = o.Hint;
    Flags = o.Flags;
    Security = o.Security;
    LinkedForms = o.LinkedForms;
    LinkedTools = o.LinkedTools;
    Level = o.Level;
    Icon = o.Icon;
    // Object name and parent are not copied, nor are subclass members such as callbacks.
    m_readOnly = o.m_readOnly;
}

TReportModuleInfo::TReportModuleInfo(QObject *parent) : TModuleInfo(parent), m_device(new TDevice(this))
{
    // The owning form finds this manifest among its direct children by this name.
    setObjectName(QStringLiteral("RMI"));
}

void TReportModuleInfo::SelectAction(const QString &text, int code)
{
    // Starts from the pending action, so an empty text with code 0 or an out-of-range code
    // continues with it.
    int action = m_pending;
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("vorschau"))
        action = 0;
    else if (t == QLatin1String("drucken"))
        action = 1;
    else if (t == QLatin1String("entwerfen"))
        action = 2;
    else if (t.isEmpty() && code >= 1 && code <= 2)
        action = code;
    // Cleared before anything runs, so a later call without a new setPendingAction does nothing
    // unless it names an action.
    m_pending = -1;
    if (action < 0 || action > 2)
        return;
    // With the selection just taken over, the report says whether the action is possible now
    // (e.g. a defect form once a defect is chosen).
    if (!runAction(4 + action))
        return;
    runAction(action);
}

bool TReportModuleInfo::runAction(int code, bool initial, QObject *sender)
{
    // The handler may change result through the reference; without a handler the initial value
    // comes back unchanged.
    bool result = initial;
    if (OnAction)
        OnAction(sender ? sender : this, code, result);
    return result;
}
