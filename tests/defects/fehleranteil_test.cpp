// The cost-factor table of the defect kinds (TFehlerAnteilForm in Fehler.mdl), driven as a user
// would: factors typed into the grid, OK / Abbrechen pressed, the save question answered.

#include "defectsfixture.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/moduleinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "host/shellware/win95form.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kClass = QStringLiteral("TFehlerAnteilForm");
const QString kQuestion = QStringLiteral("Wollen Sie die Kostenanteile speichern?");


class FehlerAnteilTest : public DefectsTest
{
protected:
    void SetUp() override
    {
        DefectsTest::SetUp();
        loadFehler();
    }
    void TearDown() override
    {
        Modinfo::DestroyAllForms();
        DefectsTest::TearDown();
    }

    // The dialog as a window of its own (not in a modal loop): its buttons set ModalResult.
    TWin95Form *open()
    {
        TWin95Form *f = Modinfo::CreateForm(kClass, {}, -1, nullptr, true);
        EXPECT_NE(f, nullptr);
        return f;
    }
    static db::DataSet *rows(TWin95Form *f) { return f->findChild<db::DataSet *>(QStringLiteral("FehlerArten")); }
    static QTableView *grid(TWin95Form *f) { return f->findChild<QTableView *>(QStringLiteral("Grid")); }
    static void press(TWin95Form *f, const char *button)
    {
        auto *b = f->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Types `text` into the factor cell of `row` and confirms it with Return.
    static void typeFactor(TWin95Form *f, int row, const QString &text)
    {
        QTableView *g = grid(f);
        const QModelIndex idx = g->model()->index(row, 1);
        g->setCurrentIndex(idx);
        g->edit(idx);
        auto *editor = g->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << "the factor cell opens no editor";
        EXPECT_EQ(editor->text(), g->model()->data(idx, Qt::EditRole).toString());
        editor->setText(text);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits a confirmed editor from the event loop.
        QCoreApplication::processEvents();
    }
    static QString cell(TWin95Form *f, int row, int column)
    {
        return grid(f)->model()->index(row, column).data().toString();
    }
    // The stored factor of a kind, read through a transaction of its own.
    QVariant storedFactor(int id)
    {
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        const QVariant v = db::Query::selectValue(
            tr, QStringLiteral("select KOSTENFAKTOR from APP$FEARTEN where ID = %1").arg(id));
        tr.commit();
        return v;
    }

};

TEST_F(FehlerAnteilTest, ShowsKindsInOrderWithFactorAsPercentAndOnlyTheFactorEditable)
{
    const Modinfo::ClassEntry *e = Modinfo::FindClass(kClass);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->manifest->Description, QStringLiteral("Kostenanteile - Fehlerarten"));
    EXPECT_EQ(e->manifest->Hint, QStringLiteral("Kostenanteile der Fehlerarten festlegen"));
    EXPECT_EQ(e->manifest->Flags, ffModal | ffNoMDIChild | ffOnlyOneCanRunning | ffNoReference);
    EXPECT_EQ(e->manifest->LinkedForms, QStringList{QStringLiteral("TFehlerVerwaltungForm")});
    EXPECT_EQ(e->manifest->Security, int(fsAll));

    TWin95Form *f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Kostenanteil der Fehler festlegen"));
    QAbstractItemModel *m = grid(f)->model();
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Fehleranteil"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kostenfaktor in %"));
    ASSERT_EQ(m->rowCount(), 6);
    EXPECT_EQ(cell(f, 0, 0), QStringLiteral("Webfehler"));
    EXPECT_EQ(cell(f, 0, 1), QStringLiteral("50 %"));
    EXPECT_EQ(cell(f, 5, 1), QStringLiteral("100 %"));
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_GE(grid(f)->columnWidth(0), 170);
}

// Every way out of the dialog after a change: only OK + Yes stores it.
TEST_F(FehlerAnteilTest, ChangeIsStoredOnlyOnOkAndYes)
{
    struct Case
    {
        const char *name;
        const char *button;
        int answer;      // 0: no question expected
        bool posted;     // the row was posted before the button (else it is still being edited)
        bool saved;
        int result;
    };
    const Case cases[] = {
        {"Abbrechen after post", "btnAbbrechen", 0, true, false, 2},
        {"Abbrechen while editing", "btnAbbrechen", 0, false, false, 2},
        {"OK, No", "btnOK", Dialogs::No, true, false, 2},
        {"OK, Yes", "btnOK", Dialogs::Yes, true, true, 1},
        {"OK, Yes while editing", "btnOK", Dialogs::Yes, false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWin95Form *f = open();
        ASSERT_NE(f, nullptr);
        typeFactor(f, 1, QStringLiteral("35"));
        EXPECT_EQ(cell(f, 1, 1), QStringLiteral("35 %"));
        EXPECT_TRUE(rows(f)->isEditing());
        if (c.posted) {
            f->findChild<TExtNavigator *>(QStringLiteral("Navigator"))->click(TExtNavigator::nbPost);
            EXPECT_FALSE(rows(f)->isEditing());
        }
        // Posted rows wait in the dialog's write transaction.
        EXPECT_EQ(storedFactor(2).toInt(), 30);
        if (c.answer)
            Dialogs::expectQuestion(c.answer, kQuestion);
        press(f, c.button);
        EXPECT_EQ(f->ModalResult, c.result);
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
        Modinfo::DestroyForm(f);
        EXPECT_EQ(storedFactor(2).toInt(), c.saved ? 35 : 30);
        EXPECT_EQ(storedFactor(1).toInt(), 50);
        if (c.saved)
            m_db->db().executeImmediate(QStringLiteral("update APP$FEARTEN set KOSTENFAKTOR = 30 where ID = 2"));
    }
}

// A factor outside 0..100 or no number at all is refused with a message; the cell keeps its value.
TEST_F(FehlerAnteilTest, FactorOutsideRangeIsRefused)
{
    struct Case
    {
        const char *typed;
        const char *message;   // nullptr: accepted
        const char *shown;
    };
    const Case cases[] = {
        {"101", "Der Kostenfaktor muss zwischen 0 und 100 liegen.", "50 %"},
        {"-1", "Der Kostenfaktor muss zwischen 0 und 100 liegen.", "50 %"},
        {"zehn", "keine ganze Zahl", "50 %"},
        {"100", nullptr, "100 %"},
        {"0", nullptr, "0 %"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        TWin95Form *f = open();
        ASSERT_NE(f, nullptr);
        if (c.message)
            Dialogs::expectMessage(QString::fromUtf8(c.message));
        typeFactor(f, 0, QString::fromUtf8(c.typed));
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
        EXPECT_EQ(cell(f, 0, 1), QString::fromUtf8(c.shown));
        EXPECT_EQ(rows(f)->isEditing(), c.message == nullptr);
        if (c.message) {
            // Nothing changed: OK closes without a question.
            press(f, "btnOK");
            EXPECT_EQ(f->ModalResult, 1);
        } else {
            Dialogs::expectQuestion(Dialogs::No, kQuestion);
            press(f, "btnOK");
            EXPECT_EQ(f->ModalResult, 2);
        }
        Modinfo::DestroyForm(f);
        EXPECT_EQ(storedFactor(1).toInt(), 50);
    }
}

// Run as the host runs it (modal): OK without a change closes at once and asks nothing.
TEST_F(FehlerAnteilTest, OkWithoutChangeClosesWithoutQuestion)
{
    bool pressed = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TWin95Form *>(w); f && f->objectName() == QStringLiteral("FehlerAnteilForm")) {
                // Moving through the rows and confirming a factor as it was changes nothing.
                rows(f)->last();
                rows(f)->first();
                typeFactor(f, 0, QStringLiteral("50"));
                EXPECT_FALSE(rows(f)->isEditing());
                press(f, "btnOK");
                pressed = true;
            }
    });
    EXPECT_EQ(Modinfo::CreateAndRunForm(kClass, {}, -1), nullptr);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(Dialogs::history().isEmpty());
}

// A save that fails (the row is locked by another user) keeps the dialog open with the typed
// factor still there; once the lock is gone, OK saves it.
TEST_F(FehlerAnteilTest, FailedSaveKeepsDialogOpenAndInput)
{
    TWin95Form *f = open();
    ASSERT_NE(f, nullptr);
    typeFactor(f, 0, QStringLiteral("70"));

    db::Transaction other(&m_db->db(), db::Transaction::writeParams());
    other.start();
    db::Query lock(&m_db->db(), &other);
    lock.setSql(QStringLiteral("update APP$FEARTEN set BEZEICHNUNG = BEZEICHNUNG where ID = 1"));
    lock.exec();

    Dialogs::expectQuestion(Dialogs::Yes, kQuestion);
    Dialogs::expectMessage();
    press(f, "btnOK");
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    EXPECT_EQ(f->ModalResult, 0);
    EXPECT_TRUE(rows(f)->isEditing());
    EXPECT_EQ(cell(f, 0, 1), QStringLiteral("70 %"));

    other.rollback();
    Dialogs::expectQuestion(Dialogs::Yes, kQuestion);
    press(f, "btnOK");
    EXPECT_EQ(f->ModalResult, 1);
    Modinfo::DestroyForm(f);
    EXPECT_EQ(storedFactor(1).toInt(), 70);
}

} // namespace
