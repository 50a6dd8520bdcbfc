/*
 * Collects shared host helpers: turning the exception in flight into text and reporting it,
 * message and argument helpers for script calls, reading and writing QObject properties by name,
 * walking child objects, cursor and path helpers, event hooks, and the error protocol.
 * HandleException and Dbg both write through Protocol, one in-memory log per process that also
 * appends to a per-day file once a directory is set. CurrentExceptionText and HandleException
 * report something only inside a catch block, where std::current_exception is set.
 */
#include "systools.h"

#include "dialogs.h"
#include "platform/db/dberror.h"

#include <QApplication>
#include <QWidget>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QPointer>
#include <QTextStream>
#include <exception>

namespace Systools {

QString CurrentExceptionText()
{
    // Outside a catch block there is no current exception and the text is empty.
    std::exception_ptr p = std::current_exception();
    if (!p)
        return QString();
    try {
        std::rethrow_exception(p);
    } catch (const db::DbError &e) {
        QString t = e.userMessage();
        // The engine text is appended in brackets, flattened to one line, only when it differs;
        // "Satz gesperrt" with engine text "lock timeout" gives "Satz gesperrt [lock timeout]".
        if (!e.engineText().isEmpty() && e.engineText() != t)
            t += QStringLiteral(" [") + DelReturns(e.engineText()) + QLatin1Char(']');
        return t;
    } catch (const db::Abort &) {
        return QStringLiteral("Abgebrochen.");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler.");
    }
}

// Like CurrentExceptionText, but a DbError yields only its user message, without the engine text,
// for the dialog.
static QString userText()
{
    std::exception_ptr p = std::current_exception();
    if (!p)
        return QString();
    try {
        std::rethrow_exception(p);
    } catch (const db::DbError &e) {
        return e.userMessage();
    } catch (...) {
        return CurrentExceptionText();
    }
}

void HandleException(const QString &context, QObject *sender, bool quiet)
{
    const QString text = CurrentExceptionText();
    QString ctx = context;
    // The sender's object name is appended unless empty or already in the context; context "Save"
    // from sender "btnOk" becomes "Save [btnOk]".
    if (sender && !sender->objectName().isEmpty() && !context.contains(sender->objectName()))
        ctx += QStringLiteral(" [") + sender->objectName() + QLatin1Char(']');
    // Every error is logged, quiet ones too; quiet only suppresses the dialog.
    Protocol::instance().add(QStringLiteral("Fehler"), ctx, text);
    if (quiet)
        return;
    // A sender that is not a widget gives the dialog a null parent.
    QWidget *parent = qobject_cast<QWidget *>(sender);
    QString msg = userText();
    if (msg.isEmpty())
        msg = QStringLiteral("Es ist ein Fehler aufgetreten.");
    // The user reads the German message; where it happened is the protocol's business.
    Dialogs::message(parent, msg, Dialogs::Icon::Critical, QStringLiteral("Fehler"));
}

int MsgBox(const QVariantList &args)
{
    const QString text = args.isEmpty() ? QString() : args.at(0).toString();
    const int buttons = args.size() > 1 ? args.at(1).toInt() : 0;
    // Button codes 3 and 4 ask a question and return its answer directly, passing true for 3 and
    // false for 4.
    if (buttons == 3 || buttons == 4)
        return Dialogs::question(nullptr, text, buttons == 3);
    Dialogs::Icon icon = Dialogs::Icon::Information;
    // Third argument 1 means critical, 2 warning, anything else information; plain messages always
    // return 1.
    const int i = args.size() > 2 ? args.at(2).toInt() : 0;
    if (i == 1)
        icon = Dialogs::Icon::Critical;
    else if (i == 2)
        icon = Dialogs::Icon::Warning;
    Dialogs::message(nullptr, text, icon);
    return 1;
}

QString GetVarString(const QVariantList &args, int lastIndex, int index)
{
    // A negative index, or one past lastIndex or past the list, gives an empty string.
    if (index < 0 || index > lastIndex || index >= args.size())
        return QString();
    const QVariant &v = args.at(index);
    // A QObject pointer argument yields no text.
    if (v.typeId() == QMetaType::QObjectStar)
        return QString();
    return v.toString();
}

static int propIndex(const QObject *obj, const QString &name)
{
    if (!obj)
        return -1;
    // Null object or unknown property gives -1; the name is converted to Latin-1 for the
    // meta-object lookup.
    return obj->metaObject()->indexOfProperty(name.toLatin1().constData());
}

bool HasProperty(const QObject *obj, const QString &name) { return propIndex(obj, name) >= 0; }

qint64 GetCompOrdProp(const QObject *obj, const QString &name)
{
    const int i = propIndex(obj, name);
    if (i < 0)
        return 0;
    const QVariant v = obj->metaObject()->property(i).read(obj);
    // Bools map to 1 or 0; a value that does not convert to qint64 reads as 0, so 0 does not tell
    // a missing property from a zero one.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

bool SetCompOrdProp(QObject *obj, const QString &name, qint64 value)
{
    const int i = propIndex(obj, name);
    if (i < 0)
        return false;
    QMetaProperty p = obj->metaObject()->property(i);
    if (!p.isWritable())
        return false;
    // The value is narrowed to the property's type; the int cast keeps only what fits in an int.
    if (p.typeId() == QMetaType::Bool)
        return p.write(obj, value != 0);
    if (p.typeId() == QMetaType::Int)
        return p.write(obj, int(value));
    // Other types receive the qint64 and depend on QMetaProperty::write to convert it.
    return p.write(obj, value);
}

QString GetCompStrProp(const QObject *obj, const QString &name)
{
    const int i = propIndex(obj, name);
    if (i < 0)
        return QString();
    return obj->metaObject()->property(i).read(obj).toString();
}

bool SetCompStrProp(QObject *obj, const QString &name, const QString &value)
{
    const int i = propIndex(obj, name);
    if (i < 0)
        return false;
    QMetaProperty p = obj->metaObject()->property(i);
    return p.isWritable() && p.write(obj, value);
}

static bool iterate(QObject *o, const std::function<bool(QObject *)> &fn)
{
    // The child list is copied first, so adding children during the walk does not change the list
    // being walked.
    const QObjectList kids = o->children();
    for (QObject *c : kids) {
        // Depth-first, each object before its children; fn returning false stops the entire walk
        // at once.
        if (!fn(c))
            return false;
        if (!iterate(c, fn))
            return false;
    }
    return true;
}

void IterateComponent(QObject *root, const std::function<bool(QObject *)> &fn)
{
    if (root)
        iterate(root, fn);
}

bool IsObject(const QObject *obj, const char *className) { return obj && obj->inherits(className); }

QString DelReturns(const QString &text)
{
    QString s = text;
    // "\r\n" goes first so a Windows line break becomes one space, not two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Counts WaitCursor calls not yet matched by RestoreCursor; an extra RestoreCursor is ignored
// instead of popping a cursor never pushed.
static int g_waitDepth = 0;

void WaitCursor()
{
    ++g_waitDepth;
    // Without a QApplication only the count changes.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void RestoreCursor()
{
    if (g_waitDepth <= 0)
        return;
    --g_waitDepth;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

void Dbg(const QString &text) { Protocol::instance().add(QStringLiteral("Info"), QString(), text); }

QString ExpandDirSlash(const QString &dir)
{
    // An empty dir stays empty instead of becoming "/".
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}

QString DeleteDirSlash(const QString &dir)
{
    QString d = dir;
    // All trailing slashes go, but a lone "/" stays.
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    return d;
}

QObject *CheckAndFindComponent(QObject *owner, const QString &name)
{
    if (!owner)
        return nullptr;
    // findChild searches recursively by object name; a miss is logged to the protocol and null is
    // returned.
    QObject *o = owner->findChild<QObject *>(name);
    if (!o)
        Dbg(QStringLiteral("Komponente \u201E%1\u201C in %2 nicht gefunden")
                .arg(name, QString::fromLatin1(owner->metaObject()->className())));
    return o;
}

namespace {
class HookFilter : public QObject
{
public:
    // Parented to the target, so the filter dies with it; deleting the returned object removes the
    // hook earlier.
    HookFilter(QObject *target, std::function<bool(QObject *, QEvent *)> hook) : QObject(target), m_hook(std::move(hook))
    {
        target->installEventFilter(this);
    }
    // The hook's return value is the filter's: true swallows the event.
    bool eventFilter(QObject *o, QEvent *e) override { return m_hook(o, e); }

private:
    std::function<bool(QObject *, QEvent *)> m_hook;
};
} // namespace

QObject *RegisterMessageHook(QObject *target, std::function<bool(QObject *, QEvent *)> hook)
{
    if (!target || !hook)
        return nullptr;
    return new HookFilter(target, std::move(hook));
}

// ---- protocol ----

Protocol &Protocol::instance()
{
    static Protocol p;
    return p;
}

void Protocol::setDirectory(const QString &dir) { m_dir = dir; }

QString Protocol::currentFile() const
{
    if (m_dir.isEmpty())
        return QString();
    // Named after the current ISO date, so each day writes to its own file.
    return QDir(m_dir).filePath(QStringLiteral("fehlerdoku-%1.log").arg(QDate::currentDate().toString(Qt::ISODate)));
}

void Protocol::add(const QString &kind, const QString &context, const QString &text)
{
    ProtocolLine l{QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), kind, context,
                   DelReturns(text)};
    m_lines.append(l);
    // Only the newest 5000 lines stay in memory; the file keeps every line.
    if (m_lines.size() > 5000)
        m_lines.removeFirst();
    if (!m_dir.isEmpty()) {
        // The directory is created on each write if needed; a file that cannot be opened is
        // skipped, and the line is still kept and signalled.
        QDir().mkpath(m_dir);
        QFile f(currentFile());
        if (f.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream ts(&f);
            ts << l.time << '\t' << l.kind << '\t' << l.context << '\t' << l.text << '\n';
        }
    }
    // Emitted for every line, whether or not a file was written.
    emit lineAdded(l);
}

} // namespace Systools
