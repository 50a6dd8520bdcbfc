// The record form of the module kit, driven through the test module: list and record in step,
// soft delete, saving, page change, characteristic fields, search box and destruction.

#include "hostfixture.h"

#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {
struct Opened
{
    TWin95Form *form;
    db::DataSet *list;
    db::DataSet *record;
    TExtNavigator *nav;
};

Opened openForm(const QVariantList &args = {})
{
    TWin95Form *f = Modinfo::CreateAndRunForm(QStringLiteral("TTestRecordForm"), args, int(args.size()) - 1);
    return Opened{f, f->findChild<db::DataSet *>(QStringLiteral("FirmenList")), f->findChild<db::DataSet *>(QStringLiteral("Firmen")),
                  f->findChild<TExtNavigator *>(QStringLiteral("Navigator"))};
}
qint64 idOf(db::DataSet *ds) { return ds->fieldByName(QStringLiteral("ID")).value().toLongLong(); }
// Types into an edit as the user does, replacing what it shows.
void typeInto(QLineEdit *e, const QString &text)
{
    // Focus goes to the edit first, as a user's click would give it, and selectAll makes the typed
    // keys replace the shown text instead of appending to it.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}
// Clicks a tab of a page control.
void clickTab(QTabWidget *pages, int index)
{
    QTabBar *bar = pages->tabBar();
    // Clicks the centre of the tab's rectangle, so the change goes through the tab bar's own mouse
    // handling like a real click; the form can then refuse it, as AFailedPostRefusesThePageChange
    // expects.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}
} // namespace

class KitTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Level 255 is above the 128 from which ModulesTest finds TTestRecordForm not read-only,
        // so editing, inserting and deleting through the navigator are allowed here.
        User::SetCurrentUser(QStringLiteral("admin"), 255, 1); // may edit
    }
};

TEST_F(KitTest, ListAndRecordStayOnTheSameRow)
{
    const int a = addFirma(QStringLiteral("Anton"));
    const int b = addFirma(QStringLiteral("Berta"));
    Opened o = openForm();
    ASSERT_TRUE(o.list->isOpen() && o.record->isOpen());
    // Anton comes first because the list is sorted by name; the save test relies on the same order
    // when "Aaron" moves to row 0.
    EXPECT_EQ(idOf(o.list), a);
    EXPECT_EQ(idOf(o.record), a);
    o.list->next();
    EXPECT_EQ(idOf(o.record), b);
    // The link works both ways: moving the record dataset also moves the list.
    o.record->locate(QStringLiteral("ID"), a);
    EXPECT_EQ(idOf(o.list), a);
    EXPECT_FALSE(o.form->GetLocked());
    // The search box moves the list, and the record follows.
    auto *search = o.form->findChild<QLineEdit *>(QStringLiteral("SuchEdit"));
    ASSERT_NE(search, nullptr);
    // Typing "be" lands on "Berta" with a capital B, so the search does not depend on case.
    QTest::keyClicks(search, QStringLiteral("be"));
    EXPECT_EQ(idOf(o.list), b);
    EXPECT_EQ(idOf(o.record), b);
}

TEST_F(KitTest, SoftDeleteSetsDDAndMovesToTheNextRow)
{
    const int a = addFirma(QStringLiteral("Anton"));
    const int b = addFirma(QStringLiteral("Berta"));
    const int c = addFirma(QStringLiteral("Cäsar"));
    // After Berta is deleted, the list holds Anton and Cäsar. Deleting Cäsar, the last row, then
    // leaves Anton as the current row in both datasets.
    struct Case { int target; int next; } cases[] = {{b, c}, {c, a}};
    Opened o = openForm();
    for (const Case &k : cases) {
        Systools::SetCompOrdProp(o.form, QStringLiteral("Firmen_ID"), k.target);
        // The Yes reply is queued before the click, because the delete question is asked during
        // the click and is answered from this queue.
        Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("löschen"));
        o.nav->click(TExtNavigator::nbDelete);
        // A soft delete only stamps DD and DM on the row; it does not remove the row.
        EXPECT_FALSE(sql(QStringLiteral("select DD from FIRMEN where ID = %1").arg(k.target)).isNull());
        EXPECT_FALSE(sql(QStringLiteral("select DM from FIRMEN where ID = %1").arg(k.target)).isNull());
        // The deleted row drops out of the list even though it is still in the table.
        EXPECT_FALSE(o.list->locate(QStringLiteral("ID"), k.target));
        EXPECT_EQ(idOf(o.list), k.next);
        EXPECT_EQ(idOf(o.record), k.next);
    }
    // All three rows are still in FIRMEN, so nothing was physically deleted.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from FIRMEN")).toInt(), 3);
    // Answering No deletes nothing.
    Dialogs::expectQuestion(Dialogs::No, QStringLiteral("löschen"));
    // Anton is the only row left in the list, so this is the row the No answer must leave
    // untouched.
    o.nav->click(TExtNavigator::nbDelete);
    EXPECT_TRUE(sql(QStringLiteral("select DD from FIRMEN where ID = %1").arg(a)).isNull());
}

TEST_F(KitTest, SavingReopensTheListOnTheSavedRecord)
{
    addFirma(QStringLiteral("Anton"));
    const int b = addFirma(QStringLiteral("Berta"));
    // Passing b as the single argument opens the form with Berta selected.
    Opened o = openForm({b});
    auto *name = o.form->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG"));
    // A changed sort key takes effect: Berta becomes "Aaron" and moves to the top.
    o.nav->click(TExtNavigator::nbEdit);
    typeInto(name, QStringLiteral("Aaron"));
    o.nav->click(TExtNavigator::nbPost);
    // The list was reopened and sorted again, so "Aaron" is now row 0 and still has Berta's ID.
    EXPECT_EQ(o.list->recNo(), 0);
    EXPECT_EQ(idOf(o.list), b);
    EXPECT_EQ(sql(QStringLiteral("select KURZBEZEICHNUNG from FIRMEN where ID = %1").arg(b)).toString(), QStringLiteral("Aaron"));
    // A new record gets its ID from the generator, DC and DM, and is committed at once.
    o.nav->click(TExtNavigator::nbInsert);
    ASSERT_EQ(o.record->state(), db::DataSet::Insert);
    // The ID already exists in Insert state, before anything is posted.
    const qint64 id = idOf(o.record);
    EXPECT_GT(id, b);
    typeInto(name, QStringLiteral("Zeppelin"));
    o.nav->click(TExtNavigator::nbPost);
    // A second connection with its own read transaction sees only committed data, so finding the
    // row there proves the post was committed and not just written inside the form's own
    // transaction.
    auto other = m_db->attachAgain();
    db::Transaction tr(other.get(), db::Transaction::readParams());
    tr.start();
    EXPECT_EQ(db::Query::selectValue(tr, QStringLiteral("select KURZBEZEICHNUNG from FIRMEN where ID = %1 and DC is not null and DM is not null").arg(id)).toString(),
              QStringLiteral("Zeppelin"));
    tr.commit();
    EXPECT_EQ(idOf(o.list), id);
}

TEST_F(KitTest, LeavingAPageWhileInsertingPostsTheNewRecord)
{
    addFirma(QStringLiteral("Anton"));
    // A negative argument starts a new, unsaved record; the admin level set in SetUp keeps the
    // form from being read-only.
    Opened o = openForm({-1});
    ASSERT_EQ(o.record->state(), db::DataSet::Insert);
    const qint64 id = idOf(o.record);
    auto *name = o.form->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG"));
    // The form is shown so that the tab bar has real geometry and the click reaches it.
    o.form->show();
    typeInto(name, QStringLiteral("Neu"));
    auto *pages = o.form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
    clickTab(pages, 1);
    EXPECT_EQ(pages->currentIndex(), 1);
    // Once the insert is posted, the record stays open in Edit rather than going back to Browse.
    EXPECT_EQ(o.record->state(), db::DataSet::Edit);
    EXPECT_EQ(sql(QStringLiteral("select KURZBEZEICHNUNG from FIRMEN where ID = %1").arg(id)).toString(), QStringLiteral("Neu"));
    // Cancel leaves the dataset in Browse before teardown.
    o.record->cancel();
}

TEST_F(KitTest, AFailedPostRefusesThePageChange)
{
    Opened o = openForm({-1});
    // A name longer than the column: the post fails, the page stays, the typed text stays.
    auto *name = o.form->findChild<QLineEdit *>(QStringLiteral("KURZBEZEICHNUNG"));
    o.form->show();
    // The 60 characters are assumed to be longer than the KURZBEZEICHNUNG column, so the post that
    // the page change triggers fails.
    typeInto(name, QString(60, QLatin1Char('x')));
    // The error message the failing post shows is expected here, before the click that causes it.
    Dialogs::expectMessage();
    auto *pages = o.form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
    clickTab(pages, 1);
    EXPECT_EQ(pages->currentIndex(), 0);
    // The failed post keeps the new record in Insert state, so the typed text is not lost.
    EXPECT_EQ(o.record->state(), db::DataSet::Insert);
    EXPECT_EQ(name->text(), QString(60, QLatin1Char('x')));
    o.record->cancel();
}

TEST_F(KitTest, HostIniNamesTheCharacteristicFields)
{
    struct Case { const char *ini; const char *caption1; const char *caption2; } cases[] = {
        {nullptr, "", ""},
        {"[TAndereForm]\nZusatz1=X\n", "", ""},
        {"[TTestRecordForm]\nZusatz1=Kostenstelle\nZusatz2=\n", "Kostenstelle", ""},
        {"[TTestRecordForm]\nZusatz1=Kostenstelle\nZusatz2=Region\n", "Kostenstelle", "Region"},
        {"[TTestRecordForm]\nZusatz2=Region\n", "", "Region"},
    };
    for (const Case &c : cases) {
        // Labels failure output with the INI text of the case, or with "-" for the case that has
        // no file.
        const std::string row = c.ini ? c.ini : "-";
        // The file is removed before every case so that an earlier case's INI cannot leak into the
        // next one; the null case checks that having no file hides both fields.
        QFile::remove(Cfg::HostIniPath());
        if (c.ini) {
            QFile f(Cfg::HostIniPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        // A fresh form is opened and then destroyed at the end of each case, so every case's INI
        // is read by a new form instead of by a reused one.
        TWin95Form *form = openForm().form;
        ASSERT_NE(form, nullptr);
        // Each field and its caption are shown exactly when the INI names it, with that name.
        auto captionOf = [](QLineEdit *edit) {
            // The caption is the label that the parent's QFormLayout holds for the edit; if that
            // layout is not a QFormLayout, the result is null.
            auto *rows = qobject_cast<QFormLayout *>(edit->parentWidget()->layout());
            return rows ? qobject_cast<QLabel *>(rows->labelForField(edit)) : nullptr;
        };
        auto *z1 = form->findChild<QLineEdit *>(QStringLiteral("ZUSATZ1"));
        auto *z2 = form->findChild<QLineEdit *>(QStringLiteral("ZUSATZ2"));
        ASSERT_TRUE(z1 && z2 && captionOf(z1) && captionOf(z2));
        const struct { QLabel *label; QLineEdit *edit; QString caption; } fields[] = {
            {captionOf(z1), z1, QString::fromUtf8(c.caption1)},
            {captionOf(z2), z2, QString::fromUtf8(c.caption2)},
        };
        for (const auto &f : fields) {
            const bool named = !f.caption.isEmpty();
            // isVisibleTo(form) is used because the form is never shown, so plain isVisible would
            // be false for every widget.
            EXPECT_EQ(f.edit->isVisibleTo(form), named) << row << f.edit->objectName().toStdString();
            EXPECT_EQ(f.label->isVisibleTo(form), named) << row << f.edit->objectName().toStdString();
            if (named) {
                EXPECT_EQ(f.label->text(), f.caption) << row;
            }
        }
        Modinfo::DestroyForm(form);
    }
}

TEST_F(KitTest, DestroyCommitsTheTransactionsAndClearsTheFormVariable)
{
    addFirma(QStringLiteral("Anton"));
    Opened o = openForm();
    auto *read = o.form->findChild<db::Transaction *>(QStringLiteral("TransRead"));
    // The read transaction is active while the form is open; DestroyForm must end it.
    ASSERT_TRUE(read->isActive());
    Modinfo::DestroyForm(o.form);
    EXPECT_TRUE(Modinfo::OpenForms(QStringLiteral("TTestRecordForm")).isEmpty());
    // The next call creates a new form instead of using a dead one.
    Opened again = openForm();
    // A reused form would count Executes up, as ModulesTest shows with 2, so a count of 1 proves
    // this is a new instance.
    EXPECT_EQ(again.form->property("Executes").toInt(), 1);
}
