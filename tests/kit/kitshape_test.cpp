// The kit's pieces for forms on real widgets and a real database: fields declared in a Designer
// file, the type filter, master/detail with its settle delay and the conflict check of written
// updates.
#include "kit/checkedwrite.h"
#include "kit/embeddedpage.h"
#include "kit/masterdetail.h"
#include "kit/typefilter.h"
#include "kit/uiform.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dbwidgets/fieldbinder.h"
#include "support/testdb.h"
#include "ui_declaredform.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using testing_fd::TestDb;

namespace {

struct Db
{
    // Declared before the two transactions, so it is constructed before they take its database and
    // destroyed after them; moved below them, they would be handed a database not yet built.
    TestDb t;
    db::Transaction read{&t.db(), db::Transaction::readParams()};
    db::Transaction write{&t.db()};
    Db()
    {
        t.db().executeImmediate(QStringLiteral(
            "create table T_M (ID integer not null primary key, NAME varchar(40), TYP integer, SEIT date, "
            "PREIS numeric(18,2), DM timestamp)"));
        t.db().executeImmediate(QStringLiteral(
            "create table T_D (ID integer not null primary key, M_ID integer, TEXT varchar(40))"));
        // Fills 30 masters, ID 1 to 30, with NAME 'M' plus the ID, TYP 2, SEIT null, PREIS 1234.5
        // times the ID and the same DM in every row. Each master gets two details with IDs ID*10
        // and ID*10+1 and texts 'D' and 'E' plus the ID, so master 21 owns rows 210 ('D21') and
        // 211 ('E21').
        t.db().executeImmediate(QStringLiteral(
            "execute block as declare i integer = 1; begin "
            "while (i <= 30) do begin "
            "insert into T_M values (:i, 'M' || :i, 2, null, 1234.5 * :i, timestamp '2026-03-01 08:15:00'); "
            "insert into T_D values (:i * 10, :i, 'D' || :i); insert into T_D values (:i * 10 + 1, :i, 'E' || :i); "
            "i = i + 1; end end"));
    }
    // Reads go through read and posts through write; auto-commit commits each post at once, so
    // sql() can read the value back right after post().
    void setUp(db::DataSet &ds, const QString &select, const QString &update)
    {
        ds.setTransaction(&read);
        ds.setUpdateTransaction(&write);
        ds.setAutoCommit(true);
        ds.setSelectSql(select);
        ds.setUpdateSql(update);
    }
    // Reads one value in a read transaction of its own, so checks see what reached the database,
    // not what a dataset holds.
    QVariant sql(const QString &s)
    {
        db::Transaction r(&t.db(), db::Transaction::readParams());
        return db::Query::selectValue(r, s);
    }
};

} // namespace

TEST(HandlerList, HandlersRunInTheOrderAddedAndNoneReplacesAnother)
{
    Db d;
    db::DataSet ds;
    d.setUp(ds, QStringLiteral("select ID, NAME from T_M order by ID"),
            QStringLiteral("update T_M set NAME = :NAME where ID = :OLD_ID"));
    QStringList runs;
    ds.beforePost += [&](db::DataSet &) { runs << QStringLiteral("kit"); };
    const int form = ds.beforePost.add([&](db::DataSet &) { runs << QStringLiteral("form"); });
    // A handler that adds another one while running: the new one runs from the next time on.
    ds.afterScroll += [&](db::DataSet &x) {
        runs << QStringLiteral("scroll");
        // Counted so the new handler is added only on the first run, during open; added every
        // time, each scroll would add one more 'late'.
        if (runs.count(QStringLiteral("scroll")) == 1)
            x.afterScroll += [&](db::DataSet &) { runs << QStringLiteral("late"); };
    };
    ds.open();
    ds.edit();
    ds.post();
    // open scrolls to row 1 once; post on the unchanged row runs beforePost with 'kit' before
    // 'form', the order they were added.
    EXPECT_EQ(runs, (QStringList{QStringLiteral("scroll"), QStringLiteral("kit"), QStringLiteral("form")}));
    runs.clear();
    ds.next();
    EXPECT_EQ(runs, (QStringList{QStringLiteral("scroll"), QStringLiteral("late")}));

    // A handler that removes a later one while the list runs: the later one is skipped at once.
    int skipped = 0;
    int later = 0;
    // The lambda holds later by reference, so it removes the id assigned on the next line, not the
    // 0 it starts with; remover runs first on each scroll because it was added first.
    const int remover = ds.afterScroll.add([&](db::DataSet &x) { x.afterScroll.remove(later); });
    later = ds.afterScroll.add([&](db::DataSet &) { ++skipped; });
    ds.next();
    // The second move calls remove again with an id already gone; the test only gets on if that
    // does not throw.
    ds.next();
    EXPECT_EQ(skipped, 0);
    ds.afterScroll.remove(remover);

    // Removed, a handler runs no more; an Abort stops the post and the handlers after it.
    ds.beforePost.remove(form);
    // post() does not pass db::Abort on: the test carries on after post(), and the handler added
    // after the thrower never runs.
    ds.beforePost += [](db::DataSet &) { throw db::Abort(); };
    ds.beforePost += [&](db::DataSet &) { runs << QStringLiteral("never"); };
    runs.clear();
    ds.edit();
    ds.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("geändert"));
    ds.post();
    EXPECT_EQ(runs, QStringList{QStringLiteral("kit")});
    EXPECT_EQ(d.sql(QStringLiteral("select NAME from T_M where ID = 2")).toString(), QStringLiteral("M2"));
}

// The Designer form declares the widgets; BindFields finds each one, binds it through the binder
// of its dataset and wires the lookup named 'Typen' to the list below.
TEST(BindFields, EveryDeclaredWidgetIsBoundWithItsLookupFormatAndInputRule)
{
    Db d;
    db::DataSet master, detail;
    master.setObjectName(QStringLiteral("Master"));
    detail.setObjectName(QStringLiteral("Detail"));
    d.setUp(master, QStringLiteral("select ID, NAME, TYP, SEIT, PREIS, DM from T_M order by ID"),
            QStringLiteral("update T_M set NAME = :NAME, TYP = :TYP, SEIT = :SEIT where ID = :OLD_ID"));
    d.setUp(detail, QStringLiteral("select ID, TEXT from T_D where M_ID = 1 order by ID"),
            QStringLiteral("update T_D set TEXT = :TEXT where ID = :OLD_ID"));
    // Texts with their IDs: the combo shows the text whose object equals the field, so TYP 2 shows
    // 'Klient', and choosing 'Arzt' stores 3.
    TStrings typen;
    typen.AddObject(QStringLiteral("Klient"), 2);
    typen.AddObject(QStringLiteral("Arzt"), 3);

    QWidget w;
    Ui::DeclaredForm ui;
    ui.setupUi(&w);
    db::FieldBinder mb(&master), db(&detail);
    const QList<QWidget *> bound = kit::BindFields(&w, {&mb, &db}, {{QStringLiteral("Typen"), &typen}});
    EXPECT_EQ(bound.size(), 6);
    master.open();
    detail.open();
    EXPECT_EQ(ui.edName->text(), QStringLiteral("M1"));
    EXPECT_EQ(ui.cbTyp->count(), 2);
    EXPECT_EQ(ui.cbTyp->currentText(), QStringLiteral("Klient"));
    EXPECT_EQ(ui.edPreis->text(), QStringLiteral("1.234,50 €"));
    EXPECT_EQ(ui.edDM->text(), QStringLiteral("01.03.2026 08:15"));
    EXPECT_EQ(ui.edText->text(), QStringLiteral("D1"));

    // The lookup stores the ID of the chosen text; a typed date is stored as a date.
    w.show();
    // In Qt, setCurrentIndex and setText emit neither activated nor textEdited, the signals of
    // user input, so the test emits them to act as the user.
    ui.cbTyp->setCurrentIndex(1);
    emit ui.cbTyp->activated(1);
    ui.edSeit->setText(QStringLiteral("3.4.2025"));
    emit ui.edSeit->textEdited(ui.edSeit->text());
    master.post();
    EXPECT_EQ(d.sql(QStringLiteral("select TYP from T_M where ID = 1")).toInt(), 3);
    EXPECT_EQ(d.sql(QStringLiteral("select SEIT from T_M where ID = 1")).toDate(), QDate(2025, 4, 3));

    // An impossible date is refused naming the caption of its label, and stays for correction.
    ui.edSeit->setText(QStringLiteral("31.02.2025"));
    emit ui.edSeit->textEdited(ui.edSeit->text());
    try {
        // The refusal is a DbError whose user message names the label's caption in parentheses;
        // the widget keeps the typed text and the dataset stays in Edit for correction.
        master.post();
        ADD_FAILURE() << "an impossible date was stored";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("(Kunde seit)"))) << e.userMessage().toStdString();
    }
    EXPECT_EQ(ui.edSeit->text(), QStringLiteral("31.02.2025"));
    EXPECT_EQ(master.state(), db::DataSet::Edit);
    master.cancel();

    // A lookup the form did not register is a programming error, found at once.
    ui.cbTyp->setProperty("lookup", QStringLiteral("Gibtsnicht"));
    db::FieldBinder again(&master);
    EXPECT_THROW(kit::BindFields(&w, {&again}, {}), std::logic_error);
}

TEST(BindFields, NumberFormats)
{
    // FormatNumber rounds to the picture's decimals (-7.126 to -7,13), groups only where the
    // picture has ',', and turns a null value into empty text.
    struct Case { QVariant value; const char *format; const char *text; } cases[] = {
        {1234.5, "#,##0.00 €", "1.234,50 €"},
        {1234.5, "#0.00 EUR", "1234,50 EUR"},
        {-7.126, "#0.00", "-7,13"},
        {42, "0", "42"},
        {QVariant(), "#0.00", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kit::FormatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text)) << c.format;
}

// The first entry is the 'all' text and stands for no type: type() is empty, and typeOr returns
// its fallback.
TEST(TypeFilter, AllIsNoTypeAndAChosenTypeSurvivesANewListWhileItExists)
{
    TStrings typen;
    typen.AddObject(QStringLiteral("Kunde"), 3);
    typen.AddObject(QStringLiteral("Lieferant"), 4);
    kit::TypeFilter f;
    f.setTypes(QStringLiteral("< alle Firmen >"), typen);
    EXPECT_EQ(f.type(), std::nullopt);
    EXPECT_EQ(f.typeOr(-1), -1);
    QSignalSpy chosen(&f, &kit::TypeFilter::typeChosen);
    // Set from code, the display changes but typeChosen stays silent; accept then makes 4 the type
    // that applies.
    f.setType(4);
    EXPECT_EQ(f.currentText(), QStringLiteral("Lieferant"));
    EXPECT_EQ(chosen.count(), 0);
    f.accept();
    EXPECT_TRUE(f.setTypes(QStringLiteral("< alle Firmen >"), typen));
    EXPECT_EQ(f.type(), 4);
    // The user chooses, the change fails, the filter shows what still applies.
    f.setCurrentIndex(1);
    emit f.activated(1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<std::optional<int>>(), 3);
    // revert goes back to the accepted 4, as a caller does when the change it was told of fails.
    f.revert();
    EXPECT_EQ(f.type(), 4);
    // The type leaves the list: "all", and the caller is told.
    TStrings ohne;
    ohne.AddObject(QStringLiteral("Kunde"), 3);
    EXPECT_FALSE(f.setTypes(QStringLiteral("< alle Firmen >"), ohne));
    EXPECT_EQ(f.type(), std::nullopt);
}

TEST(MasterDetail, FastMovesReopenTheDetailsOnceAndPendingDetailInputIsSaved)
{
    Db d;
    db::DataSet master, detail;
    d.setUp(master, QStringLiteral("select ID, NAME from T_M order by ID"),
            QStringLiteral("update T_M set NAME = :NAME where ID = :OLD_ID"));
    d.setUp(detail, QStringLiteral("select ID, M_ID, TEXT from T_D where M_ID = :M_ID order by ID"),
            QStringLiteral("update T_D set TEXT = :TEXT where ID = :OLD_ID"));
    // Each master move restarts a 30 ms wait; only once the master rests that long are the details
    // reopened, with M_ID taken from the master's row.
    kit::MasterDetail link(&master);
    link.addDetail(&detail, QStringLiteral("M_ID"));
    link.setSettleDelay(30);
    QSignalSpy settled(&link, &kit::MasterDetail::settled);
    int opens = 0;
    detail.afterOpen += [&](db::DataSet &) { ++opens; };
    master.open();
    // From row 1, twenty moves end on row 21; open and every move still fall inside the wait, so
    // the detail has not opened yet.
    for (int i = 0; i < 20; ++i)
        master.next();
    EXPECT_TRUE(link.isPending());
    EXPECT_EQ(opens, 0);
    // wait runs the event loop for up to five seconds so the settle timer can fire; all the moves
    // lead to a single open.
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(link.key().toInt(), 21);
    EXPECT_EQ(detail.fieldByName(QStringLiteral("TEXT")).asString(), QStringLiteral("D21"));
    EXPECT_EQ(detail.recordCount(), 2);

    // Input in the detail belongs to its master row: saved before the master moves on.
    detail.edit();
    detail.fieldByName(QStringLiteral("TEXT")).setValue(QStringLiteral("neu"));
    // Moving the master first posts the detail's edit, and auto-commit makes row 210 readable at
    // once.
    master.next();
    EXPECT_EQ(d.sql(QStringLiteral("select TEXT from T_D where ID = 210")).toString(), QStringLiteral("neu"));
    // settleNow skips the wait and reopens the details for row 22.
    link.settleNow();
    EXPECT_EQ(link.key().toInt(), 22);

    // A new master row has no details; cancelled, the details of the row it stands on come back
    // and pending detail input goes with the master's.
    master.append();
    EXPECT_EQ(detail.recordCount(), 0);
    EXPECT_FALSE(link.key().isValid());
    master.cancel();
    // Cancel returns to the row the master stood on and reloads its details at once; the test
    // reads that row's ID rather than assuming it.
    const int back = master.fieldByName(QStringLiteral("ID")).asInteger();
    EXPECT_EQ(link.key().toInt(), back);
    EXPECT_EQ(detail.fieldByName(QStringLiteral("TEXT")).asString(), QStringLiteral("D%1").arg(back));
    master.edit();
    detail.edit();
    detail.fieldByName(QStringLiteral("TEXT")).setValue(QStringLiteral("verworfen"));
    // Cancelling the master also cancels the detail's edit: nothing is written, and the field
    // shows the stored text again.
    master.cancel();
    EXPECT_FALSE(detail.isEditing());
    EXPECT_EQ(d.sql(QStringLiteral("select TEXT from T_D where ID = %1").arg(back * 10)).toString(), QStringLiteral("D%1").arg(back));
    EXPECT_EQ(detail.fieldByName(QStringLiteral("TEXT")).asString(), QStringLiteral("D%1").arg(back));

    // Read-only with the master: the detail refuses edits.
    link.setReadOnly(true);
    EXPECT_ANY_THROW(detail.edit());
    link.setReadOnly(false);
    EXPECT_NO_THROW(detail.edit());
    detail.cancel();
}

TEST(CheckedWrite, AnUpdateBehindAnotherUsersChangeIsAConflictAndWritesNothing)
{
    // The SET list gains DM = current_timestamp, and the old WHERE is put in parentheses so an OR
    // inside it cannot escape the added check. 'is not distinct from' also matches when both DM
    // values are null, where '=' would not.
    EXPECT_EQ(kit::CheckedUpdateSql(QStringLiteral("update T set A = :A where ID = :ID")),
              QStringLiteral("update T set A = :A, DM = current_timestamp where (ID = :ID) and DM is not distinct from :OLD_DM"));
    // Without a WHERE clause there is nothing to extend, so CheckedUpdateSql throws.
    EXPECT_THROW(kit::CheckedUpdateSql(QStringLiteral("update T set A = 1")), std::logic_error);

    Db d;
    const QVariant readDm = d.sql(QStringLiteral("select DM from T_M where ID = 5"));
    // Another user saves the row in between.
    d.t.db().executeImmediate(QStringLiteral("update T_M set NAME = 'anderer', DM = current_timestamp where ID = 5"));
    db::Query q(nullptr, &d.write);
    q.setSql(kit::CheckedUpdateSql(QStringLiteral("update T_M set NAME = :NAME where ID = :ID")));
    q.setParam(QStringLiteral("NAME"), QStringLiteral("meiner"));
    q.setParam(QStringLiteral("ID"), 5);
    try {
        // The other update moved DM on, so the WHERE matches no row; the test expects an
        // UpdateConflict whose message mentions another user.
        kit::ExecChecked(q, readDm);
        ADD_FAILURE() << "the other user's change was overwritten";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.kind(), db::DbError::Kind::UpdateConflict);
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("anderen Benutzer")));
    }
    d.write.rollback();
    EXPECT_EQ(d.sql(QStringLiteral("select NAME from T_M where ID = 5")).toString(), QStringLiteral("anderer"));
    // Read again, the same write goes through and moves DM on.
    const QVariant fresh = d.sql(QStringLiteral("select DM from T_M where ID = 5"));
    // With the DM read again the row matches. After commit, NAME is 'meiner' and DM is later than
    // what was read, because the SET list writes current_timestamp.
    kit::ExecChecked(q, fresh);
    d.write.commit();
    EXPECT_EQ(d.sql(QStringLiteral("select NAME from T_M where ID = 5")).toString(), QStringLiteral("meiner"));
    EXPECT_GT(d.sql(QStringLiteral("select DM from T_M where ID = 5")).toDateTime(), fresh.toDateTime());
}

TEST(EmbeddedPage, SubjectsSayWhatThePageShows)
{
    // describe() names the company or a new one of a type; an ID of 0 or below means no company.
    EXPECT_EQ(kit::Subject::company(17, 3).describe(), QStringLiteral("company 17"));
    EXPECT_EQ(kit::Subject::newCompany(3).describe(), QStringLiteral("new company of type 3"));
    EXPECT_TRUE(kit::Subject::company(0).isNone());
    EXPECT_TRUE(kit::Subject::company(-3).isNone());
}
