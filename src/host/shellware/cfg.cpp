/*
 * Keeps the program's settings in two INI files that are opened lazily in a configuration folder,
 * and reads a separate host INI next to the installation. A single static State holds the folder,
 * the install folder, the program name and the two open QSettings objects. SetConfigDir drops both
 * objects, so the next Config() or forms() call reopens them in the new folder. Per-component
 * values are grouped by the class of the component's nearest TWin95Form ancestor. The host INI is
 * reopened on every read and is never written.
 */
#include "cfg.h"

#include "win95form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace Cfg {

namespace {
// One State exists per process. It is created on first use, and every function here reads it
// through st().
struct State
{
    QString configDir;
    QString installDir;
    QString programName;
    std::unique_ptr<QSettings> global;
    std::unique_ptr<QSettings> forms;
};
State &st()
{
    static State s;
    return s;
}

QSettings &forms()
{
    State &s = st();
    if (!s.forms) {
        // The folder is created first so that QSettings can write its file when it syncs.
        QDir().mkpath(ConfigDir());
        s.forms = std::make_unique<QSettings>(QDir(ConfigDir()).filePath(QStringLiteral("Formulare.ini")),
                                              QSettings::IniFormat);
    }
    return *s.forms;
}
} // namespace

QString ConfigDir()
{
    State &s = st();
    // An empty configDir means "not set". The default is computed once and then cached.
    if (s.configDir.isEmpty())
        s.configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/fehlerdoku");
    return s.configDir;
}

void SetConfigDir(const QString &dir)
{
    State &s = st();
    // Dropping both objects makes the next access open the files in the new folder. Destroying a
    // QSettings writes its pending changes, so those go to the old folder.
    s.global.reset();
    s.forms.reset();
    s.configDir = dir;
}

QSettings &Config()
{
    State &s = st();
    if (!s.global) {
        QDir().mkpath(ConfigDir());
        s.global = std::make_unique<QSettings>(QDir(ConfigDir()).filePath(QStringLiteral("Global.ini")),
                                               QSettings::IniFormat);
    }
    return *s.global;
}

QString FormClassOf(const QObject *component)
{
    // Walks up the parent chain, and the first TWin95Form found names the group: a button inside a
    // form of class TFoo gets group "TFoo". A null component gets "Allgemein".
    for (const QObject *o = component; o; o = o->parent())
        if (qobject_cast<const TWin95Form *>(o))
            return QString::fromLatin1(o->metaObject()->className());
    return component ? QString::fromLatin1(component->metaObject()->className()) : QStringLiteral("Allgemein");
}

QVariant GetCompValue(const QObject *component, const QString &key, const QVariant &defaultValue)
{
    return forms().value(FormClassOf(component) + QLatin1Char('/') + key, defaultValue);
}

void SetCompValue(const QObject *component, const QString &key, const QVariant &value)
{
    // An unchanged value is not written again: every write makes the file be rewritten.
    const QString k = FormClassOf(component) + QLatin1Char('/') + key;
    const QVariant old = forms().value(k);
    // Also skips the write when the string forms match and are non-empty. For example, 5 read back
    // from the file as "5" is not rewritten as the int 5.
    if (old.isValid() && (old == value || (!value.toString().isEmpty() && old.toString() == value.toString())))
        return;
    forms().setValue(k, value);
}

QVariant GetGlobalValue(const QString &key, const QVariant &defaultValue) { return Config().value(key, defaultValue); }
void SetGlobalValue(const QString &key, const QVariant &value) { Config().setValue(key, value); }

void SetInstallDir(const QString &dir) { st().installDir = dir; }

QString InstallDir()
{
    State &s = st();
    if (s.installDir.isEmpty())
        return QCoreApplication::applicationDirPath();
    return s.installDir;
}

void SetProgramName(const QString &name) { st().programName = name; }

QString HostIniPath()
{
    // Fallback order: the name that was set, then the executable's complete base name ("app" for
    // "app.bin"), then a literal. The result is <InstallDir>/<name>.INI.
    QString name = st().programName;
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("fehlerdoku");
    return QDir(InstallDir()).filePath(name + QStringLiteral(".INI"));
}

QString HostIniValue(const QString &section, const QString &key)
{
    const QString path = HostIniPath();
    // A missing file gives an empty string and is never created.
    if (!QFileInfo::exists(path))
        return QString();
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(section + QLatin1Char('/') + key).toString().trimmed();
}

void Sync()
{
    // Only the files opened so far are synced.
    if (st().global)
        st().global->sync();
    if (st().forms)
        st().forms->sync();
}

} // namespace Cfg
