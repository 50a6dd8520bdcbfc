#pragma once
// The setting every defect test runs in: a fresh database behind the data module, the program's
// folders in a temporary home, a user who may edit, and scripted dialogs that must all appear.

#include "support/testdb.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class DefectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<testing_fd::TestDb>();
        Dm::DatenModul()->setDatabase(&m_db->db());
        Cfg::SetConfigDir(QDir(m_home.path()).filePath(QStringLiteral("config")));
        Cfg::SetInstallDir(m_home.path());
        Cfg::SetProgramName(QStringLiteral("fehlerdoku"));
        Systools::Protocol::instance().setDirectory(QDir(m_home.path()).filePath(QStringLiteral("Protokoll")));
        User::SetCurrentUser(QStringLiteral("chefin"), 128, 3);
        User::SetCurrentMandant(QStringLiteral("Test"), m_home.path());
        Dialogs::clearExpectations();
        Dialogs::clearHistory();
    }
    void TearDown() override
    {
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << "an expected dialog did not appear";
        Dialogs::clearExpectations();
        Dm::DatenModul()->setDatabase(nullptr);
        m_db.reset();
    }

    void exec(const char *sql) { m_db->db().executeImmediate(QString::fromUtf8(sql)); }

    std::unique_ptr<testing_fd::TestDb> m_db;
    QTemporaryDir m_home;
};
