#pragma once
// The setting every defect test runs in: a fresh database behind the data module, the program's
// folders in a temporary home, a user who may edit, and scripted dialogs that must all appear.

#include "support/testdb.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/modinfo.h"
#include "platform/db/dataset.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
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

// Loads the defects library once per test program, as the program loads its modules: the forms
// the library registers are then created through the host's registry.
inline void loadFehler()
{
    static const char *const registered[] = {"TFehlerVerwaltungForm", "TFehlerAnteilForm", "TFehlerPersVerwaltungForm",
                                             "TNotizVerwaltungForm", "TFrmFehlerNotizEdit"};
    if (Modinfo::IsFormPresent(QString::fromLatin1(registered[0])))
        return;
    static QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(QStringLiteral(FD_FEHLER_MDL), QDir(dir.path()).filePath(QStringLiteral("Fehler.mdl"))));
    const Modinfo::LoadResult r = Modinfo::LoadModules(dir.path(), true);
    ASSERT_TRUE(r.failed.isEmpty()) << r.failed.join(QLatin1Char('\n')).toStdString();
    for (const char *cls : registered)
        ASSERT_TRUE(Modinfo::IsFormPresent(QString::fromLatin1(cls))) << cls;
}

// Runs `script` once on the modal window of class `cls` as soon as it shows (polled, so it may
// show after other steps).
inline void whenModalShows(const char *cls, std::function<void(QWidget *)> script)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, script, cls]() {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || qstrcmp(w->metaObject()->className(), cls) != 0)
            return;
        poll->stop();
        poll->deleteLater();
        script(w);
    });
    poll->start();
}

// The child `name` of `o`; a missing one fails the test.
template <class T>
T *child(QObject *o, const char *name)
{
    T *c = o->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The IDs of every row of a list (read to its end).
inline QList<qint64> ListIds(db::DataSet *d)
{
    QList<qint64> out;
    if (!d->isOpen())
        return out;
    d->fetchAll();
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->rowValue(r, d->fieldIndex(QStringLiteral("ID"))).toLongLong();
    return out;
}
