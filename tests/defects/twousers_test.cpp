// Two users on one defect, each with an attachment of their own to a private Firebird server:
// the second save is refused with the German conflict message, keeps its input and loses
// nothing the first one saved; new defects recorded in turn by both get distinct numbers.

#include "defectsfixture.h"

#include "modules/Fehler/fehlerdlg.h"
#include "modules/Fehler/newfehlerdlg.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/dialogs.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "support/privateserver.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// One database file on a private server is opened through two separate attachments, one per user.
// The data module's database is switched to a user's attachment before that user's dialog is
// created and again before that user clicks, so each save goes through its own connection.
class TwoUsersTest : public DefectsTest
{
protected:
    void SetUp() override
    {
        DefectsTest::SetUp();
        // The server has to exist before connection() can name a database file on it.
        m_server = std::make_unique<testing_fd::PrivateServer>();
        const QString conn = m_server->connection(QStringLiteral("mandant.fdb"));
        {
            // A setup attachment creates the file, brings the schema up to date and seeds defect
            // 100 with one kind. It is closed before the users attach.
            db::Database d;
            d.setParams(testing_fd::params(conn));
            d.create();
            db::Schema::upgrade(d, testing_fd::TestDb::schemaDir());
            d.executeImmediate(QStringLiteral(
                "insert into FIRMEN (ID, BEZEICHNUNG, TYP, KENNZEICHEN) values (2, 'Modehaus', 3, 1)"));
            d.executeImmediate(QStringLiteral("insert into PERSON (ID, NACHNAME, TYP) values (10, 'Prüfer', 1)"));
            d.executeImmediate(QStringLiteral(
                "insert into FEHLER (ID, FEHLERTYP, KUNDEN_ID, MATERIAL_ID, FEHLERANZAHL, BESCHREIBUNG, ERLEDIGT) "
                "values (100, 3, 2, 30, 1, 'Naht offen', 0)"));
            d.executeImmediate(QStringLiteral("insert into FE_ART (FEHLER_ID, FEHLART_ID) values (100, 2)"));
            d.close();
        }
        // Both user attachments open the same connection, after the setup attachment has closed.
        for (auto &u : m_users) {
            u = std::make_unique<db::Database>();
            u->setParams(testing_fd::params(conn));
            u->open();
        }
        // Both dialogs get the same kind list: names with their ids, and the id also given as the
        // object.
        m_kinds.AddObject(QStringLiteral("Webfehler=1"), 1);
        m_kinds.AddObject(QStringLiteral("Farbabweichung=2"), 2);
    }
    void TearDown() override
    {
        // The fixture's own database goes back into the data module before the user attachments
        // are destroyed, so the module never points at a freed Database.
        Dm::DatenModul()->setDatabase(&m_db->db());
        for (auto &u : m_users)
            u.reset();
        DefectsTest::TearDown();
        // The server goes last, after everything attached to it is gone.
        m_server.reset();
    }

    // The defect dialog of user `who`, as that user's program would create it.
    std::unique_ptr<TFormFehler> dialogOf(int who)
    {
        // The switch comes before the dialog is created so the new dialog works on this user's
        // attachment.
        Dm::DatenModul()->setDatabase(m_users[who].get());
        auto d = std::make_unique<TFormFehler>();
        d->setCallerForm(1);
        d->setFehlerArten(m_kinds);
        d->setFehlerTyp(3);
        d->setFehler_ID(100);
        return d;
    }
    static void describe(TFormFehler &d, const QString &text)
    {
        auto *e = d.findChild<QLineEdit *>(QStringLiteral("EBeschreibung"));
        e->setFocus();
        e->selectAll();
        e->insert(text);
        // Sending a FocusOut with a Tab reason makes the edit behave as if the user had left it.
        // insert() alone does not do that.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    }
    // Reads through the first user's attachment in a new read transaction, so the result shows
    // only committed data and no other transaction's pending rows.
    QVariant serverValue(const QString &sql)
    {
        db::Transaction tr(m_users[0].get(), db::Transaction::readParams());
        tr.start();
        return db::Query::selectValue(tr, sql);
    }

    std::unique_ptr<testing_fd::PrivateServer> m_server;
    std::unique_ptr<db::Database> m_users[2];
    TStrings m_kinds;
};

TEST_F(TwoUsersTest, SecondOkOnOneDefectGetsTheConflictAndKeepsItsInput)
{
    auto anna = dialogOf(0);
    auto bernd = dialogOf(1);
    describe(*anna, QStringLiteral("Annas Befund"));
    bernd->tickKind(QStringLiteral("Webfehler"), true);
    describe(*bernd, QStringLiteral("Bernds Befund"));

    // Creating the second dialog switched the module to the second attachment, so it is switched
    // back before the first user's OK.
    Dm::DatenModul()->setDatabase(m_users[0].get());
    anna->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    ASSERT_EQ(anna->ModalResult, 1);

    Dm::DatenModul()->setDatabase(m_users[1].get());
    Dialogs::expectMessage(QStringLiteral("von einem anderen Benutzer geändert"));
    bernd->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    // ModalResult 0 means the refused dialog stays open, with its description and ticked kind
    // still in place.
    EXPECT_EQ(bernd->ModalResult, 0);
    EXPECT_EQ(bernd->findChild<QLineEdit *>(QStringLiteral("EBeschreibung"))->text(), QStringLiteral("Bernds Befund"));
    EXPECT_EQ(bernd->kindText(), QStringLiteral("Webfehler,Farbabweichung"));

    // Anna's save stands; Bernd's cost row waits in his transaction and goes with his Cancel.
    EXPECT_EQ(serverValue(QStringLiteral("select BESCHREIBUNG from FEHLER where ID = 100")).toString(), QStringLiteral("Annas Befund"));
    // Zero before and after Cancel shows that the second user's pending cost rows were never
    // committed.
    EXPECT_EQ(serverValue(QStringLiteral("select count(*) from FKOSTEN")).toInt(), 0);
    bernd->findChild<QPushButton *>(QStringLiteral("BtnAbbruch"))->click();
    EXPECT_EQ(serverValue(QStringLiteral("select count(*) from FKOSTEN")).toInt(), 0);
    EXPECT_EQ(serverValue(QStringLiteral("select count(*) from FE_ART where FEHLER_ID = 100")).toInt(), 1);
}

// A save that changes only the kinds and cost rows is checked against the defect's stamp as
// well: the second user's kind would otherwise be stored twice beside the first one's.
TEST_F(TwoUsersTest, SecondSaveOfOnlyKindsAndCostRowsGetsTheConflictToo)
{
    auto anna = dialogOf(0);
    auto bernd = dialogOf(1);
    Dm::DatenModul()->setDatabase(m_users[0].get());
    anna->tickKind(QStringLiteral("Webfehler"), true);
    anna->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    ASSERT_EQ(anna->ModalResult, 1);
    // A cost row for each ticked kind: the new one and the one the defect had.
    ASSERT_EQ(serverValue(QStringLiteral("select count(*) from FKOSTEN where FEHLER_ID = 100")).toInt(), 2);

    Dm::DatenModul()->setDatabase(m_users[1].get());
    bernd->tickKind(QStringLiteral("Webfehler"), true);
    // Only kinds and cost rows changed here, and the defect record is not in edit. The save must
    // still meet the conflict.
    EXPECT_FALSE(bernd->QFehler->isEditing()) << "only kinds and cost rows changed";
    Dialogs::expectMessage(QStringLiteral("von einem anderen Benutzer geändert"));
    bernd->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    EXPECT_EQ(bernd->ModalResult, 0);
    bernd->findChild<QPushButton *>(QStringLiteral("BtnAbbruch"))->click();
    // The counts stay as after the first save: two cost rows and a single kind 1 row.
    EXPECT_EQ(serverValue(QStringLiteral("select count(*) from FKOSTEN where FEHLER_ID = 100")).toInt(), 2);
    EXPECT_EQ(serverValue(QStringLiteral("select count(*) from FE_ART where FEHLER_ID = 100 and FEHLART_ID = 1")).toInt(), 1);
}

// The two users take turns, ten rounds each, and each new id goes into a set. Any number handed
// out twice would make the set smaller than 20.
TEST_F(TwoUsersTest, NewDefectsOfTwoUsersGetDistinctNumbers)
{
    QSet<qint64> ids;
    for (int i = 0; i < 10; ++i) {
        for (int who = 0; who < 2; ++who) {
            Dm::DatenModul()->setDatabase(m_users[who].get());
            TNewFehlerDlg dlg;
            dlg.setTypes({{QStringLiteral("Kundenreklamation"), 3}});
            dlg.cbFehlerTyp->setCurrentIndex(0);
            dlg.fillEmployees();
            dlg.cbBearbeiter->setCurrentIndex(dlg.cbBearbeiter->findText(QStringLiteral("Prüfer"), Qt::MatchStartsWith));
            dlg.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            ASSERT_GT(dlg.newId(), 0);
            ids.insert(dlg.newId());
        }
    }
    EXPECT_EQ(ids.size(), 20);
    // Defect 100 is the seeded one, so exactly the 20 new defects must remain, each with its own
    // id.
    EXPECT_EQ(serverValue(QStringLiteral("select count(distinct ID) from FEHLER where ID <> 100")).toInt(), 20);
}

} // namespace
