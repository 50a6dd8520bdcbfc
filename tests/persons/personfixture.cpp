/*
 * Sets up the fixture the person register tests run against. For each test, SetUp creates a new
 * test database and attaches it to the host data module, points configuration, install and
 * protocol folders into m_home, sets a current user and mandant, and clears dialog state. The
 * person module library is loaded only once per process. TearDown destroys all forms before the
 * database is detached and fails the test if an expected dialog never appeared. The other helpers
 * open the form, find its datasets and widgets by object name, and read or seed PERSON and FIRMEN
 * directly in short transactions, apart from the form.
 */
#include "personfixture.h"
#include "support/postalrules.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "kit/numbers/uzaehlringe.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {
void loadPersonen()
{
    // The flag is set before the asserts, so a failed load is not retried by later tests. An
    // ASSERT here only leaves this function.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // Only this library: the module folder of the build holds other libraries as well.
    static QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("Personen.mdl"));
    ASSERT_TRUE(QFile::link(QStringLiteral(FD_PERSONEN_MDL), target));
    // Every entry in r.failed is a module that did not load; they are printed one per line.
    const Modinfo::LoadResult r = Modinfo::LoadModules(dir.path(), true);
    ASSERT_TRUE(r.failed.isEmpty()) << r.failed.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Modinfo::IsFormPresent(QStringLiteral("TPersonForm")));
}
} // namespace

void PersonTest::SetUp()
{
    m_db = std::make_unique<testing_fd::TestDb>();
    // Cleared in TearDown before m_db is reset, so the data module never points at a destroyed
    // database.
    Dm::DatenModul()->setDatabase(&m_db->db());
    Cfg::SetConfigDir(QDir(m_home.path()).filePath(QStringLiteral("config")));
    Cfg::SetInstallDir(m_home.path());
    Cfg::SetProgramName(QStringLiteral("fehlerdoku"));
    Systools::Protocol::instance().setDirectory(QDir(m_home.path()).filePath(QStringLiteral("Protokoll")));
    // Each test starts with an empty protocol.
    Systools::Protocol::instance().clear();
    User::SetCurrentUser(QStringLiteral("chefin"), 128, 3);
    User::SetCurrentMandant(QStringLiteral("Test"), m_home.path());
    // Expectations or history left over from an earlier test could otherwise satisfy or fail this
    // one.
    Dialogs::clearExpectations();
    Dialogs::clearHistory();
    loadPersonen();
}

void PersonTest::TearDown()
{
    // Forms go first, while the database is still attached and the dialog expectations are still
    // registered.
    Modinfo::DestroyAllForms();
    // Any expectation registered with Dialogs::expect... that no dialog consumed fails the test
    // here.
    EXPECT_EQ(Dialogs::pendingExpectations(), 0) << "an expected dialog did not appear";
    Dialogs::clearExpectations();
    TDMZaehlringe::release();
    Dm::DatenModul()->setDatabase(nullptr);
    m_db.reset();
}

TWin95Form *PersonTest::open(const QVariantList &args)
{
    // The last argument is the index of the last element: 1 for two arguments, and -1 for an empty
    // list.
    return Modinfo::CreateAndRunForm(QStringLiteral("TPersonForm"), args, int(args.size()) - 1);
}

db::DataSet *PersonTest::list(TWin95Form *f) const { return f->findChild<db::DataSet *>(QStringLiteral("PersonenList")); }
db::DataSet *PersonTest::record(TWin95Form *f) const { return f->findChild<db::DataSet *>(QStringLiteral("Personen")); }
TExtNavigator *PersonTest::nav(TWin95Form *f) const { return f->findChild<TExtNavigator *>(QStringLiteral("Navigator")); }
QLineEdit *PersonTest::edit(TWin95Form *f, const char *name) const
{
    return f->findChild<QLineEdit *>(QString::fromLatin1(name));
}

void PersonTest::type(QLineEdit *e, const QString &text) { testing_fd::retype(e, text); }

// Reads the ID field of the current row of ds.
qint64 PersonTest::idOf(db::DataSet *ds) { return ds->fieldByName(QStringLiteral("ID")).value().toLongLong(); }

QVariant PersonTest::sql(const QString &select)
{
    // Runs in its own read transaction, so it sees what other transactions have committed. A SQL
    // NULL comes back as a null QVariant, which the tests check with isNull.
    db::Transaction tr(&m_db->db(), db::Transaction::readParams());
    tr.start();
    const QVariant v = db::Query::selectValue(tr, select);
    tr.commit();
    return v;
}

void PersonTest::exec(const QString &statement) { m_db->db().executeImmediate(statement); }

// An empty vorname and a firma of 0 or less are stored as NULL. LAND is always 'D', and DC and DM
// are set to the current time.
int PersonTest::addPerson(const QString &nachname, int typ, const QString &vorname, int firma)
{
    db::Transaction tr(&m_db->db(), db::Transaction::writeParams());
    tr.start();
    db::Query q(&m_db->db(), &tr);
    q.setSql(QStringLiteral("insert into PERSON (NACHNAME, VORNAME, TYP, FIRMEN_ID, LAND, DC, DM) "
                            "values (:N, :V, :T, :F, 'D', current_timestamp, current_timestamp) returning ID"));
    q.setParam(QStringLiteral("N"), nachname);
    q.setParam(QStringLiteral("V"), vorname.isEmpty() ? QVariant() : QVariant(vorname));
    q.setParam(QStringLiteral("T"), typ);
    q.setParam(QStringLiteral("F"), firma > 0 ? QVariant(firma) : QVariant());
    q.exec();
    // The generated ID is read from the RETURNING clause before the commit.
    const int id = q.value(QStringLiteral("ID")).toInt();
    tr.commit();
    return id;
}

int PersonTest::addFirma(const QString &name, int typ)
{
    db::Transaction tr(&m_db->db(), db::Transaction::writeParams());
    tr.start();
    db::Query q(&m_db->db(), &tr);
    // :N is bound once and fills both the short and the full name.
    q.setSql(QStringLiteral("insert into FIRMEN (KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (:N, :N, :T) returning ID"));
    q.setParam(QStringLiteral("N"), name);
    q.setParam(QStringLiteral("T"), typ);
    q.exec();
    const int id = q.value(QStringLiteral("ID")).toInt();
    tr.commit();
    return id;
}
