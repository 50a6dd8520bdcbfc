#pragma once
// What the print module tests share: a data folder with configuration and protocol, a signed-in
// user, no dialog expectations left over, and the module library loaded as the program loads it.
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testing_fd {

// The program's folders below `home`, the user "chefin" (level 128) of tenant "Test".
inline void setUpReportHome(const QString &home)
{
    Cfg::SetConfigDir(QDir(home).filePath(QStringLiteral("config")));
    Cfg::SetInstallDir(home);
    Cfg::SetProgramName(QStringLiteral("fehlerdoku"));
    Systools::Protocol::instance().setDirectory(QDir(home).filePath(QStringLiteral("Protokoll")));
    User::SetCurrentUser(QStringLiteral("chefin"), 128, 3);
    User::SetCurrentMandant(QStringLiteral("Test"), home);
    Dialogs::clearExpectations();
    Dialogs::clearHistory();
}

// Loads the module library `mdl` (once per test program) from a folder of its own, as the
// program loads its modules, and checks that it registered `className`.
inline void loadModuleLibrary(const QString &mdl, const QString &className)
{
    if (Modinfo::FindClass(className))
        return;
    static QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(mdl, QDir(dir.path()).filePath(QFileInfo(mdl).fileName())));
    const Modinfo::LoadResult r = Modinfo::LoadModules(dir.path(), true);
    ASSERT_TRUE(r.failed.isEmpty()) << r.failed.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(Modinfo::FindClass(className), nullptr);
}

} // namespace testing_fd
