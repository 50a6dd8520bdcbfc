// The field binder and the table model on real widgets (offscreen platform).
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dberror.h"
#include "platform/dbwidgets/fieldbinder.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace db;
using testing_fd::TestDb;

namespace {
// Each test builds a two-row table T_P. Row 1 has every column filled and row 2 has null PREIS and
// NOTIZ, so editors can be checked for both values and blanks. The dataset reads through one
// transaction and writes through another with autocommit, and it has only update SQL, keyed by
// :OLD_ID.
struct Fixture
{
    TestDb t;
    Transaction read{&t.db(), Transaction::readParams()};
    Transaction write{&t.db()};
    DataSet ds;
    Fixture()
    {
        t.db().executeImmediate(QStringLiteral(
            "create table T_P (ID integer not null primary key, NAME varchar(40), TYP integer, AKTIV smallint, "
            "PREIS numeric(18,4), NOTIZ blob sub_type text)"));
        t.db().executeImmediate(QStringLiteral(
            "execute block as begin insert into T_P values (1, 'Anna', 2, 1, 10.5, 'erste'); "
            "insert into T_P values (2, 'Bernd', 3, 0, null, null); end"));
        ds.setTransaction(&read);
        ds.setUpdateTransaction(&write);
        ds.setAutoCommit(true);
        ds.setSelectSql(QStringLiteral("select ID, NAME, TYP, AKTIV, PREIS, NOTIZ from T_P order by ID"));
        ds.setUpdateSql(QStringLiteral(
            "update T_P set NAME = :NAME, TYP = :TYP, AKTIV = :AKTIV, PREIS = :PREIS, NOTIZ = :NOTIZ where ID = :OLD_ID"));
    }
    // Each call opens a fresh read transaction, so the check sees what the dataset's autocommit
    // has written.
    QVariant sql(const QString &s)
    {
        Transaction r(&t.db(), Transaction::readParams());
        return Query::selectValue(r, s);
    }
};
} // namespace

TEST(FieldBinder, EditorsFollowTheRecordAndWriteBackOnPost)
{
    Fixture f;
    QWidget w;
    auto *name = new QLineEdit(&w);
    auto *typ = new QComboBox(&w);
    // The items carry the TYP values as item data: field value 2 shows Klient, 3 shows Arzt, and
    // choosing index 0 writes 2.
    typ->addItem(QStringLiteral("Klient"), 2);
    typ->addItem(QStringLiteral("Arzt"), 3);
    auto *aktiv = new QCheckBox(&w);
    auto *preis = new QLineEdit(&w);
    auto *notiz = new QPlainTextEdit(&w);
    // The binder is set up before open; opening the dataset fills every bound editor from the
    // first row.
    FieldBinder b(&f.ds);
    b.bind(name, QStringLiteral("NAME"));
    b.bind(typ, QStringLiteral("TYP"));
    b.bind(aktiv, QStringLiteral("AKTIV"));
    b.bind(preis, QStringLiteral("PREIS"));
    b.bind(notiz, QStringLiteral("NOTIZ"));
    f.ds.open();
    EXPECT_EQ(name->text(), QStringLiteral("Anna"));
    EXPECT_EQ(typ->currentText(), QStringLiteral("Klient"));
    EXPECT_TRUE(aktiv->isChecked());
    // numeric(18,4) is shown with four decimals and a decimal comma: 10.5 becomes "10,5000".
    EXPECT_EQ(preis->text(), QStringLiteral("10,5000"));
    EXPECT_EQ(notiz->toPlainText(), QStringLiteral("erste"));
    // Moving to row 2 refills the editors; the null PREIS shows as empty text.
    f.ds.next();
    EXPECT_EQ(name->text(), QStringLiteral("Bernd"));
    EXPECT_EQ(typ->currentText(), QStringLiteral("Arzt"));
    EXPECT_FALSE(aktiv->isChecked());
    EXPECT_TRUE(preis->text().isEmpty());

    // Typing puts the dataset into edit state; posting writes every changed editor.
    w.show();
    // Showing and activating the window lets the simulated key clicks reach the line edit.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Moves the cursor to the end without selecting, so the typed text is appended: "Bernd"
    // becomes "Bernd Brandt".
    name->end(false);
    QTest::keyClicks(name, QStringLiteral(" Brandt"));
    EXPECT_EQ(f.ds.state(), DataSet::Edit);
    typ->setCurrentIndex(0);
    // setCurrentIndex and setText do not emit the user signals activated and textEdited, so the
    // test emits them by hand, as a user action would.
    emit typ->activated(0);
    // The click toggles AKTIV from 0 to 1.
    QTest::mouseClick(aktiv, Qt::LeftButton);
    // A dot groups thousands and a comma marks decimals: "1.234,5" is stored as 1234.5000.
    preis->setText(QStringLiteral("1.234,5"));
    emit preis->textEdited(preis->text());
    f.ds.post();
    EXPECT_EQ(f.sql(QStringLiteral("select NAME from T_P where ID = 2")).toString(), QStringLiteral("Bernd Brandt"));
    EXPECT_EQ(f.sql(QStringLiteral("select TYP from T_P where ID = 2")).toInt(), 2);
    EXPECT_EQ(f.sql(QStringLiteral("select AKTIV from T_P where ID = 2")).toInt(), 1);
    EXPECT_EQ(f.sql(QStringLiteral("select PREIS from T_P where ID = 2")).value<Decimal>().toString(), QStringLiteral("1234.5000"));

    // A text that is no number is refused on post and stays in the editor.
    preis->setText(QStringLiteral("zwölf"));
    emit preis->textEdited(preis->text());
    EXPECT_THROW(f.ds.post(), DbError);
    EXPECT_EQ(preis->text(), QStringLiteral("zwölf"));
    EXPECT_EQ(f.ds.state(), DataSet::Edit);
    // Cancel puts the stored value back into the editor in display form.
    f.ds.cancel();
    EXPECT_EQ(preis->text(), QStringLiteral("1234,5000"));
}

TEST(DataSetModel, GridShowsLabelsLookupTextsAndFetchesOnScroll)
{
    Fixture f;
    // Adds IDs 3 to 999, all with TYP 3, for 999 rows in all, which the dataset reads 50 at a
    // time.
    f.t.db().executeImmediate(QStringLiteral(
        "execute block as declare i integer = 3; begin while (i < 1000) do begin "
        "insert into T_P (ID, NAME, TYP) values (:i, 'P' || :i, 3); i = i + 1; end end"));
    f.ds.setFetchBatch(50);
    f.ds.props(QStringLiteral("NAME")).label = QStringLiteral("Name");
    // The grid text comes from getText: 2 gives Klient, 3 gives Arzt, and any other value gives an
    // empty string.
    f.ds.props(QStringLiteral("TYP")).getText = [](const QVariant &v) {
        return v.toInt() == 2 ? QStringLiteral("Klient") : v.toInt() == 3 ? QStringLiteral("Arzt") : QString();
    };
    DataSetModel model(&f.ds);
    model.setColumns({QStringLiteral("NAME"), QStringLiteral("TYP")});
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    f.ds.open();
    view.show();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Klient"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Arzt"));
    EXPECT_LT(model.rowCount(), 999) << "only what the view needs is read";
    view.scrollToBottom();
    // Each round scrolls and processes events, so the view asks the model for the next batch. 999
    // rows in batches of 50 take 20 batches, well inside the 50 rounds.
    for (int i = 0; i < 50 && model.canFetchMore(QModelIndex()); ++i) {
        view.scrollToBottom();
        QApplication::processEvents();
    }
    EXPECT_EQ(model.rowCount(), 999);
}

TEST(FieldBinder, ACharacterTheDatabaseCannotHoldIsNamedWithItsFieldAndTheInputStays)
{
    // The caption comes from where the form shows it: a buddy label, a form row, a grid row, the
    // field's label, else its name.
    struct Case { const char *how; const char *caption; } cases[] = {
        {"buddy", "Vorname"}, {"form", "Name der Firma"}, {"grid", "Nachname"}, {"props", "Bezeichnung"}, {"none", "NAME"},
    };
    for (const Case &c : cases) {
        Fixture f;
        const QString how = QString::fromLatin1(c.how);
        QWidget w;
        // The editor is created without a parent; the layout chosen below makes it a child of w.
        auto *edit = new QLineEdit;
        if (how == QLatin1String("buddy")) {
            auto *box = new QVBoxLayout(&w);
            // The ampersand marks a mnemonic and does not appear in the expected caption
            // "Vorname".
            auto *l = new QLabel(QStringLiteral("&Vorname"));
            l->setBuddy(edit);
            box->addWidget(l);
            box->addWidget(edit);
        } else if (how == QLatin1String("form")) {
            (new QFormLayout(&w))->addRow(QStringLiteral("Name der Firma"), edit);
        } else if (how == QLatin1String("grid")) {
            auto *grid = new QGridLayout(&w);
            grid->addWidget(new QLabel(QStringLiteral("Nachname")), 0, 0);
            grid->addWidget(edit, 0, 1);
        } else {
            (new QVBoxLayout(&w))->addWidget(edit);
            // The label's leading space is not part of the expected caption "Bezeichnung".
            if (how == QLatin1String("props"))
                f.ds.props(QStringLiteral("NAME")).label = QStringLiteral(" Bezeichnung");
        }
        // Here the dataset is opened before binding, and the editor must show "Anna" at once.
        f.ds.open();
        FieldBinder binder(&f.ds);
        binder.bind(edit, QStringLiteral("NAME"));
        w.show();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("x"));
        // The euro sign goes in as the text of a key event with Qt::Key_unknown. It lies outside
        // ISO 8859-1, the only character set the database stores.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("\u20AC"), Qt::NoModifier);
        ASSERT_EQ(edit->text(), QStringLiteral("Annax\u20AC")) << c.how;
        // Post must throw; if it returns, the case is recorded as a failure.
        try {
            f.ds.post();
            ADD_FAILURE() << "saved: " << c.how;
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Charset) << c.how;
            EXPECT_EQ(e.userMessage(), QStringLiteral("Das Zeichen \u201E\u20AC\u201C im Feld \u201E%1\u201C kann nicht gespeichert "
                                                      "werden: die Datenbank speichert nur westeuropäische Zeichen (ISO 8859-1).")
                                           .arg(QString::fromLatin1(c.caption)))
                << c.how;
        }
        // Nothing is lost and nothing is stored.
        EXPECT_EQ(edit->text(), QStringLiteral("Annax\u20AC")) << c.how;
        EXPECT_EQ(f.ds.state(), DataSet::Edit) << c.how;
        EXPECT_EQ(f.sql(QStringLiteral("select NAME from T_P where ID = 1")).toString(), QStringLiteral("Anna")) << c.how;
    }
}

TEST(FieldBinder, ARefreshedRowShowsAtOnce)
{
    Fixture f;
    // Refresh re-reads the current row by its old ID.
    f.ds.setRefreshSql(QStringLiteral("select ID, NAME, TYP, AKTIV, PREIS, NOTIZ from T_P where ID = :OLD_ID"));
    f.ds.open();
    QLineEdit edit;
    FieldBinder binder(&f.ds);
    binder.bind(&edit, QStringLiteral("NAME"));
    ASSERT_EQ(edit.text(), QStringLiteral("Anna"));
    // Another user renames the row; re-reading it shows the new name in the editor.
    f.t.db().executeImmediate(QStringLiteral("update T_P set NAME = 'Anja' where ID = 1"));
    f.ds.refresh();
    EXPECT_EQ(f.ds.fieldByName(QStringLiteral("NAME")).value().toString(), QStringLiteral("Anja"));
    // The bound editor follows the refreshed row without any navigation.
    EXPECT_EQ(edit.text(), QStringLiteral("Anja"));
}

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform unless QT_QPA_PLATFORM is already set, so the widget
    // tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication is created before any test runs, because every widget needs one.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
