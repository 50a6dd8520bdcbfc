// The new-defect dialog (TNewFehlerDlg): its checks, the company preset and the FEHLER row it
// stores, against a real database; a failing insert must not hand back an ID. The new-contact
// dialog (TNewPersonDlg): the typed name split into its parts, its checks and the record it fills.

#include "defectsfixture.h"

#include "modules/Fehler/newfehlerdlg.h"
#include "modules/Fehler/newpersondlg.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Type names with the numbers the dialog stores. Tests pick a type by these numbers through
// findData, and FEHLERTYP in the stored row is compared with them.
const QList<QPair<QString, int>> kTypes = {
    {QStringLiteral("Materialfehler"), 1},
    {QStringLiteral("Lieferantenfehler"), 2},
    {QStringLiteral("Kundenreklamation"), 3},
};

// Each test starts from the fixture's database plus the rows inserted below. The dialog lives in
// m_dlg, and every open() replaces it.
class NewFehlerDlgTest : public DefectsTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first because the inserts below need its database and connection.
        DefectsTest::SetUp();
        // Employees (type 1), a deleted employee and a contact person (type 2).
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (501, 'Zeller', 'Udo', 1)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (502, 'Abel', 'Karin', 1)");
        // DD set marks this employee as deleted. The dialog lists two employees (501 and 502), so
        // neither this row nor the type 2 contact 504 is offered.
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP, DD) values (503, 'Alt', 'Otto', 1, current_timestamp)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (504, 'Aachen', 'Kunde', 2)");
        // Companies: material supplier, customer (stored negative), article supplier, other.
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, TYP) values (701, 'Garn AG', 2)");
        // The preset cases expect firmenTyp() 3 for this company, so the stored -3 still counts as
        // a customer.
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, TYP) values (702, 'Kunde KG', -3)");
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, TYP) values (703, 'Handel GmbH', 4)");
        // Type 1 has no preset. The cases for 704 expect firmenTyp() 1 and preset 0, so the user
        // must choose the defect type.
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, TYP) values (704, 'Sonstige', 1)");
    }
    void TearDown() override
    {
        // The dialog is destroyed before the fixture's own tear-down runs.
        m_dlg.reset();
        DefectsTest::TearDown();
    }


    // The dialog as the defect list opens it: types handed in, then the company (if any).
    TNewFehlerDlg *open(qint64 firma = 0)
    {
        // Assigning a new dialog destroys the previous one, so every loop iteration works on a
        // fresh dialog.
        m_dlg = std::make_unique<TNewFehlerDlg>();
        m_dlg->setTypes(kTypes);
        // A firma of 0 or less opens without a company. The cases with 0 expect firmenTyp() 0 and
        // no preset.
        if (firma > 0)
            m_dlg->setFirma(firma);
        m_dlg->show();
        return m_dlg.get();
    }
    // A fatal gtest assertion inside a helper returns only from the helper. A missing entry fails
    // the test, but the caller keeps running.
    static void choose(QComboBox *cb, const QVariant &data)
    {
        const int i = cb->findData(data);
        ASSERT_GE(i, 0) << data.toString().toStdString();
        cb->setCurrentIndex(i);
    }
    void pressOk() { m_dlg->findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); }

    // The stored row, read through a transaction of its own (so only what was committed).
    QVariantHash storedRow(qint64 id)
    {
        // The inserted ID goes straight into the SQL. The result is an empty hash when no row has
        // the ID, which callers test with isEmpty. Otherwise keys are the column names, and tests
        // check NULL columns with isNull.
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        db::Query q(&m_db->db(), &tr);
        q.setSql(QStringLiteral("select * from FEHLER where ID = %1").arg(id));
        q.open();
        QVariantHash row;
        if (!q.eof())
            for (int i = 0; i < q.fieldCount(); ++i)
                row.insert(q.columns().at(i).name, q.value(i));
        q.close();
        tr.commit();
        return row;
    }
    qint64 rowCount()
    {
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        // Counts all FEHLER rows. Tests use it to prove that failed checks stored nothing (0) and
        // that a failed insert left only the pre-inserted row.
        const qint64 n = db::Query::selectValue(tr, QStringLiteral("select count(*) from FEHLER")).toLongLong();
        tr.commit();
        return n;
    }
    qint64 generatorValue()
    {
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        // gen_id with step 0 reads the generator's current value without advancing it. After a
        // successful OK it equals newId(), which shows that the dialog's ID came from
        // GEN_FEHLER_ID.
        const qint64 v = db::Query::selectValue(tr, QStringLiteral("select gen_id(GEN_FEHLER_ID, 0) from rdb$database")).toLongLong();
        tr.commit();
        return v;
    }

    std::unique_ptr<TNewFehlerDlg> m_dlg;
};

TEST_F(NewFehlerDlgTest, OpensWithTodayNowAndTheActiveEmployeesByName)
{
    const QDateTime before = QDateTime::currentDateTime();
    TNewFehlerDlg *d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("neuen Fehler erfassen"));
    EXPECT_EQ(d->edFehlerAm->text(), before.date().toString(QStringLiteral("dd.MM.yyyy")));
    // Only the HH:mm shape is checked, for example "08:30". The minute itself is not compared.
    EXPECT_TRUE(QTime::fromString(d->edZeit->text(), QStringLiteral("HH:mm")).isValid()) << d->edZeit->text().toStdString();
    ASSERT_EQ(d->cbFehlerTyp->count(), 3);
    // Without a company no defect type is preselected, so index -1 is expected.
    EXPECT_EQ(d->cbFehlerTyp->currentIndex(), -1);
    ASSERT_EQ(d->cbBearbeiter->count(), 2);
    EXPECT_EQ(d->cbBearbeiter->itemText(0), QStringLiteral("Abel, Karin"));
    // The list is sorted by surname: Abel (502) is at index 0 and Zeller (501) at index 1.
    EXPECT_EQ(d->cbBearbeiter->itemData(1).toLongLong(), 501);

    // Read again on every drop-down; the choice stays.
    choose(d->cbBearbeiter, 501);
    // Berg is inserted after the dialog opened. It appears only because the list is read again on
    // drop-down.
    exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (505, 'Berg', 'Eva', 1)");
    d->cbBearbeiter->showPopup();
    d->cbBearbeiter->hidePopup();
    ASSERT_EQ(d->cbBearbeiter->count(), 3);
    // Berg sorts between Abel and Zeller, so it is at index 1. The choice of 501 moves from index
    // 1 to index 2 but still holds.
    EXPECT_EQ(d->cbBearbeiter->itemText(1), QStringLiteral("Berg, Eva"));
    EXPECT_EQ(d->cbBearbeiter->currentData().toLongLong(), 501);
}

// The checks run in their order; each focuses its control, the dialog stays open, nothing is stored.
TEST_F(NewFehlerDlgTest, ChecksInOrderKeepTheDialogOpen)
{
    struct Case
    {
        bool date, employee, type;
        const char *message;
        const char *focused;
    };
    // Only the first failing check is reported. For example, the second case fills employee and
    // type but blanks the date, and still gets the date message.
    const Case cases[] = {
        {false, false, false, "Sie müssen den Zeitpunkt der Fehlerentdeckung festlegen", "edFehlerAm"},
        {false, true, true, "Sie müssen den Zeitpunkt der Fehlerentdeckung festlegen", "edFehlerAm"},
        {true, false, false, "Wählen Sie die Person welche den Fehler entdeckt hat", "cbBearbeiter"},
        {true, false, true, "Wählen Sie die Person welche den Fehler entdeckt hat", "cbBearbeiter"},
        {true, true, false, "Sie müssen einen Fehlertyp auswählen", "cbFehlerTyp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        TNewFehlerDlg *d = open();
        // A date of only blanks counts as no date.
        if (!c.date)
            d->edFehlerAm->setText(QStringLiteral("  "));
        if (c.employee)
            choose(d->cbBearbeiter, 502);
        if (c.type)
            choose(d->cbFehlerTyp, 2);
        // The history is cleared so that exactly the one message raised by this OK is counted.
        Dialogs::clearHistory();
        Dialogs::expectMessage(QString::fromUtf8(c.message));
        pressOk();
        ASSERT_EQ(Dialogs::history().size(), 1);
        EXPECT_EQ(Dialogs::history().first().text, QString::fromUtf8(c.message));
        EXPECT_EQ(Dialogs::history().first().icon, Dialogs::Icon::Critical);
        ASSERT_NE(d->focusWidget(), nullptr);
        EXPECT_EQ(d->focusWidget()->objectName(), QString::fromLatin1(c.focused));
        EXPECT_EQ(d->ModalResult, 0);
        // newId() stays 0 while OK is refused.
        EXPECT_EQ(d->newId(), 0);
        EXPECT_TRUE(d->isVisible());
    }
    // Over all five cases no row was written.
    EXPECT_EQ(rowCount(), 0);
}

// The company's type presets the defect type and decides the company column and charge flag;
// without a company the defect type decides the flag alone.
TEST_F(NewFehlerDlgTest, CompanyPresetAndChargeFlags)
{
    struct Case
    {
        const char *name;
        qint64 firma;
        int firmenTyp;      // as the dialog keeps it
        int preset;         // preselected defect type, 0: none
        int chosen;         // chosen by the user when nothing is preset
        const char *column; // company column holding the company, nullptr: none
        const char *flag;   // charge flag set to 1, nullptr: none
    };
    // Company type 2 presets type 1 and the column MAT_LIEFERANT_ID, 3 presets 3 and KUNDEN_ID, 4
    // presets 2 and FIRMEN_ID. Company 799 does not exist: firmenTyp() is -1, no column is
    // written, and the flag follows the chosen type.
    const Case cases[] = {
        {"material supplier", 701, 2, 1, 0, "MAT_LIEFERANT_ID", "CK_MATLIEFERANT"},
        {"customer", 702, 3, 3, 0, "KUNDEN_ID", "CK_KUNDEN"},
        {"article supplier", 703, 4, 2, 0, "FIRMEN_ID", "CK_FIRMEN"},
        // A company of a type outside the preset table takes the part of the chosen defect type.
        {"other company as customer", 704, 1, 0, 3, "KUNDEN_ID", "CK_KUNDEN"},
        {"other company as article supplier", 704, 1, 0, 2, "FIRMEN_ID", "CK_FIRMEN"},
        {"company not found", 799, -1, 0, 2, nullptr, "CK_FIRMEN"},
        {"no company, type 1", 0, 0, 0, 1, nullptr, "CK_MATLIEFERANT"},
        {"no company, type 2", 0, 0, 0, 2, nullptr, "CK_FIRMEN"},
        {"no company, type 3", 0, 0, 0, 3, nullptr, "CK_KUNDEN"},
    };
    // The lists are walked in full, so every other company column must be NULL and every other
    // flag 0. A row that sets two flags would fail.
    const QStringList columns = {QStringLiteral("MAT_LIEFERANT_ID"), QStringLiteral("KUNDEN_ID"), QStringLiteral("FIRMEN_ID")};
    const QStringList flags = {QStringLiteral("CK_MATLIEFERANT"), QStringLiteral("CK_KUNDEN"), QStringLiteral("CK_FIRMEN")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNewFehlerDlg *d = open(c.firma);
        EXPECT_EQ(d->firmenTyp(), c.firmenTyp);
        EXPECT_EQ(d->fehlerTyp(), c.preset);
        // The user chooses a type only when none was preset. A preset is taken as it stands.
        if (!c.preset)
            choose(d->cbFehlerTyp, c.chosen);
        choose(d->cbBearbeiter, 502);
        pressOk();
        ASSERT_EQ(d->ModalResult, 1);
        ASSERT_GT(d->newId(), 0);
        EXPECT_EQ(d->fehlerTyp(), c.preset ? c.preset : c.chosen);
        const QVariantHash row = storedRow(d->newId());
        ASSERT_FALSE(row.isEmpty());
        EXPECT_EQ(row.value(QStringLiteral("FEHLERTYP")).toInt(), d->fehlerTyp());
        for (const QString &col : columns) {
            SCOPED_TRACE(col.toStdString());
            // When c.column is null, all three company columns must be NULL.
            if (c.column && col == QLatin1String(c.column))
                EXPECT_EQ(row.value(col).toLongLong(), c.firma);
            else
                EXPECT_TRUE(row.value(col).isNull());
        }
        for (const QString &flag : flags) {
            SCOPED_TRACE(flag.toStdString());
            EXPECT_EQ(row.value(flag).toInt(), c.flag && flag == QLatin1String(c.flag) ? 1 : 0);
        }
    }
}

// The stored row: discovery from date and time (no time is midnight), now, not done, the rest NULL.
TEST_F(NewFehlerDlgTest, StoresTheRowCommittedWithItsDefaults)
{
    struct Case
    {
        const char *time;
        QTime stored;
    };
    // "830" without a colon is stored as 08:30. An empty time is stored as midnight.
    const Case cases[] = {{"830", QTime(8, 30)}, {"17:05", QTime(17, 5)}, {"", QTime(0, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        TNewFehlerDlg *d = open();
        // A fixed date makes the FEHLERDATUM comparison exact.
        d->edFehlerAm->setText(QStringLiteral("25.03.2026"));
        d->edZeit->setText(QString::fromLatin1(c.time));
        choose(d->cbBearbeiter, 501);
        choose(d->cbFehlerTyp, 2);
        // DATUM is "now" at storing. It must lie within one second on either side of the OK, e.g.
        // between 10:00:04 and 10:00:06 for an OK at 10:00:05.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        pressOk();
        ASSERT_EQ(d->ModalResult, 1);
        EXPECT_EQ(d->newId(), generatorValue());
        const QVariantHash row = storedRow(d->newId());
        ASSERT_FALSE(row.isEmpty());
        EXPECT_EQ(row.value(QStringLiteral("MITARBEITER_ID")).toLongLong(), 501);
        EXPECT_EQ(row.value(QStringLiteral("FEHLERTYP")).toInt(), 2);
        EXPECT_EQ(row.value(QStringLiteral("FEHLERDATUM")).toDateTime(), QDateTime(QDate(2026, 3, 25), c.stored));
        const QDateTime datum = row.value(QStringLiteral("DATUM")).toDateTime();
        EXPECT_GE(datum, before);
        EXPECT_LE(datum, QDateTime::currentDateTime().addSecs(1));
        EXPECT_EQ(row.value(QStringLiteral("ERLEDIGT")).toInt(), 0);
        // Type 2 chosen without a company sets CK_FIRMEN, as in the "no company, type 2" case.
        EXPECT_EQ(row.value(QStringLiteral("CK_FIRMEN")).toInt(), 1);
        for (const char *col : {"KUNDENPERS_ID", "ARTIKEL_ID", "MATERIAL_ID", "ARTIKELANZAHL", "KOSTENARTIKEL",
                                "BESCHREIBUNG", "BEMERKUNG", "ERLEDIGT_DATUM", "DD", "FIRMEN_ID"}) {
            SCOPED_TRACE(col);
            EXPECT_TRUE(row.value(QString::fromLatin1(col)).isNull());
        }
    }
}

// Leaving a typed "Fehler am" with no time sets midnight.
TEST_F(NewFehlerDlgTest, LeavingTheDateWithoutTimeSetsMidnight)
{
    TNewFehlerDlg *d = open();
    d->edZeit->clear();
    d->edFehlerAm->setText(QStringLiteral("2503"));
    // The focus-out event is sent directly, so the leave handler runs without a real change of
    // focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d->edFehlerAm, &out);
    // "2503" expands to 25.03. plus a year. Only the first six characters are compared, so the
    // year is not fixed here.
    EXPECT_EQ(d->edFehlerAm->text().left(6), QStringLiteral("25.03."));
    EXPECT_EQ(d->edZeit->text(), QStringLiteral("00:00"));
}

// The generator hands out an ID that is taken: the insert fails, the user reads why, the dialog
// stays open and no ID is handed back. The next OK stores the defect under a fresh ID.
TEST_F(NewFehlerDlgTest, FailedInsertHandsBackNoId)
{
    // This is the value the generator will hand out next, assuming a step of 1. Taking it
    // beforehand makes the dialog's insert collide.
    const qint64 taken = generatorValue() + 1;
    // The row is written with only ID and FEHLERTYP, so its MITARBEITER_ID is NULL. That tells it
    // apart from a row the dialog would store.
    m_db->db().executeImmediate(QStringLiteral("insert into FEHLER (ID, FEHLERTYP) values (%1, 1)").arg(taken));
    // Company 702 is a customer, so the retried row can be recognised by KUNDEN_ID.
    TNewFehlerDlg *d = open(702);
    choose(d->cbBearbeiter, 502);
    // An expectation without text accepts any one message. pendingExpectations() 0 shows that a
    // message was shown.
    Dialogs::expectMessage();
    pressOk();
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    ASSERT_FALSE(Systools::Protocol::instance().lines().isEmpty());
    EXPECT_EQ(Systools::Protocol::instance().lines().last().context, QStringLiteral("TNewFehlerDlg.BtnOkClick"));
    EXPECT_EQ(d->ModalResult, 0);
    EXPECT_EQ(d->newId(), 0);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(rowCount(), 1);
    // The row under the taken ID is still the pre-inserted one. The failed insert did not
    // overwrite it.
    EXPECT_TRUE(storedRow(taken).value(QStringLiteral("MITARBEITER_ID")).isNull());

    // The failed attempt already advanced the generator, so this OK draws taken + 1, which is
    // free.
    pressOk();
    EXPECT_EQ(d->ModalResult, 1);
    EXPECT_EQ(d->newId(), taken + 1);
    EXPECT_EQ(storedRow(taken + 1).value(QStringLiteral("KUNDEN_ID")).toLongLong(), 702);
    EXPECT_EQ(rowCount(), 2);
}

// ---- new contact ----

TEST(NewPersonName, TypedTextSplitIntoSurnameFirstNameAndSalutation)
{
    struct Case
    {
        const char *typed, *nachname, *vorname, *anrede;
    };
    // A comma ends the surname. The next word is the first name and the rest is the salutation.
    // Without a comma, the first word is the surname and the rest is the salutation, e.g. "müller
    // herr" gives Müller and Herr. Spaces are collapsed, first letters are raised, and blank input
    // gives three empty parts.
    const Case cases[] = {
        {"Meier, Anna Frau", "Meier", "Anna", "Frau"},
        {"  meier ,  anna   frau ", "Meier", "Anna", "Frau"},
        {"meier,anna", "Meier", "Anna", ""},
        {"Meier, Anna Maria Frau", "Meier", "Anna", "Maria Frau"},
        {"müller herr", "Müller", "", "Herr"},
        {"von Berg Frau Dr.", "Von", "", "Berg Frau Dr."},
        {"schulz", "Schulz", "", ""},
        {"  ", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const TNewPersonDlg::Name n = TNewPersonDlg::SplitName(QString::fromUtf8(c.typed));
        EXPECT_EQ(n.nachname, QString::fromUtf8(c.nachname));
        EXPECT_EQ(n.vorname, QString::fromUtf8(c.vorname));
        EXPECT_EQ(n.anrede, QString::fromUtf8(c.anrede));
    }
}

// The person dialog fixture reuses the defect fixture's database setup. The person dialog is kept
// separately in m_person.
class NewPersonDlgTest : public NewFehlerDlgTest
{
protected:
    TNewPersonDlg *openPerson(const QString &typed, TNewPerson *record)
    {
        m_person = std::make_unique<TNewPersonDlg>();
        // The record belongs to the test. The dialog prefills from it, and on OK writes into it
        // and marks it pending.
        m_person->setup(typed, record);
        m_person->show();
        return m_person.get();
    }
    void press(const char *button) { m_person->findChild<QPushButton *>(QString::fromLatin1(button))->click(); }
    void TearDown() override
    {
        // The person dialog goes first, then the defect fixture's tear-down runs.
        m_person.reset();
        NewFehlerDlgTest::TearDown();
    }
    std::unique_ptr<TNewPersonDlg> m_person;
};

TEST_F(NewPersonDlgTest, PrefilledFromTypedTextAndRecord)
{
    TNewPerson rec;
    rec.ort = QStringLiteral("Köln");
    rec.plz = QStringLiteral("50667");
    TNewPersonDlg *d = openPerson(QStringLiteral("meier, anna frau"), &rec);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Neu erfassen"));
    EXPECT_EQ(d->edNachname->text(), QStringLiteral("Meier"));
    EXPECT_EQ(d->edVorname->text(), QStringLiteral("Anna"));
    EXPECT_EQ(d->cbAnrede->currentText(), QStringLiteral("Frau"));
    EXPECT_EQ(d->edOrt->text(), QStringLiteral("Köln"));
    EXPECT_EQ(d->edPlz->text(), QStringLiteral("50667"));
    // The salutation list holds two entries. Other tests complete "he" to "Herr" and match "frau"
    // to "Frau".
    EXPECT_EQ(d->cbAnrede->count(), 2);
    EXPECT_EQ(d->edNachname->maxLength(), 35);
    EXPECT_EQ(d->edVorname->maxLength(), 35);
    EXPECT_EQ(d->cbAnrede->lineEdit()->maxLength(), 20);
    EXPECT_EQ(d->edPlz->maxLength(), 5);
    EXPECT_EQ(d->edTelefon->maxLength(), 40);
    // The birth date is shown for the record's default type and hidden for type 1, the employee.
    EXPECT_TRUE(d->edGeboren->isVisible());

    TNewPerson employee;
    employee.typ = 1;
    d = openPerson(QStringLiteral("Schulz"), &employee);
    EXPECT_FALSE(d->edGeboren->isVisible());
}

// Surname, first name and salutation are required, in this order.
TEST_F(NewPersonDlgTest, RequiredFieldsInOrder)
{
    struct Case
    {
        const char *typed;
        const char *message;
        const char *focused;
    };
    // The order is surname, first name, salutation. "Meier Frau" has a surname and a salutation
    // but no first name, so it fails on the first name.
    const Case cases[] = {
        {"", "Nachname benötigt einen Wert", "edNachname"},
        {"Meier", "Vorname benötigt einen Wert", "edVorname"},
        {"Meier Frau", "Vorname benötigt einen Wert", "edVorname"},
        {"Meier, Anna", "Anrede benötigt einen Wert", "cbAnrede"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        TNewPerson rec;
        TNewPersonDlg *d = openPerson(QString::fromUtf8(c.typed), &rec);
        Dialogs::clearHistory();
        Dialogs::expectMessage(QString::fromUtf8(c.message));
        press("btnOK");
        ASSERT_EQ(Dialogs::history().size(), 1);
        EXPECT_EQ(Dialogs::history().first().text, QString::fromUtf8(c.message));
        ASSERT_NE(d->focusWidget(), nullptr);
        // Focus may land on a child of the named control, such as the combo box's line edit, so
        // the parent's name is accepted too.
        EXPECT_TRUE(d->focusWidget()->objectName() == QString::fromLatin1(c.focused) ||
                    d->focusWidget()->parentWidget()->objectName() == QString::fromLatin1(c.focused))
            << d->focusWidget()->objectName().toStdString();
        EXPECT_EQ(d->ModalResult, 0);
        // A refused OK leaves the record not pending.
        EXPECT_FALSE(rec.pending);
    }
}

TEST_F(NewPersonDlgTest, OkFillsTheRecordAndCancelAfterAChangeDropsIt)
{
    struct Case
    {
        const char *anrede;
        bool fromList;
        const char *geboren;
        QDate stored;
    };
    // "frau" is matched to the list entry "Frau" and flagged as coming from the list. "Dr." is
    // kept as typed. An empty birth date stores a null QDate.
    const Case cases[] = {
        {"frau", true, "12.05.1970", QDate(1970, 5, 12)},
        {"Dr.", false, "", QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anrede);
        TNewPerson rec;
        TNewPersonDlg *d = openPerson(QStringLiteral("meier, anna"), &rec);
        d->cbAnrede->setEditText(QString::fromUtf8(c.anrede));
        // These texts come back trimmed with a raised first letter: " köln " becomes "Köln" and
        // "domstr. 1" becomes "Domstr. 1". The telephone number is kept as typed.
        d->edOrt->setText(QStringLiteral(" köln "));
        d->edStrasse->setText(QStringLiteral("domstr. 1"));
        d->edTelefon->setText(QStringLiteral("0221 12-34"));
        d->edGeboren->setText(QString::fromLatin1(c.geboren));
        press("btnOK");
        EXPECT_EQ(d->ModalResult, 1);
        EXPECT_TRUE(rec.pending);
        EXPECT_EQ(rec.nachname, QStringLiteral("Meier"));
        EXPECT_EQ(rec.vorname, QStringLiteral("Anna"));
        EXPECT_EQ(rec.anrede, c.fromList ? QStringLiteral("Frau") : QStringLiteral("Dr."));
        EXPECT_EQ(rec.anredeAusListe, c.fromList);
        EXPECT_EQ(rec.ort, QStringLiteral("Köln"));
        EXPECT_EQ(rec.strasse, QStringLiteral("Domstr. 1"));
        EXPECT_EQ(rec.telefon1, QStringLiteral("0221 12-34"));
        EXPECT_EQ(rec.geboren, c.stored);
        // The record's default type is 2, since the test never set one.
        EXPECT_EQ(rec.typ, 2);

        // Opened again on the pending person: Cancel without a change keeps it, after one drops it.
        d = openPerson(QStringLiteral("Meier, Anna Frau"), &rec);
        press("btnAbbrechen");
        EXPECT_EQ(d->ModalResult, 2);
        EXPECT_TRUE(rec.pending);
        d = openPerson(QStringLiteral("Meier, Anna Frau"), &rec);
        QTest::keyClicks(d->edOrt, QStringLiteral("x"));
        press("btnAbbrechen");
        EXPECT_FALSE(rec.pending);
    }
}

// An impossible date of birth is refused as the defect dialog refuses dates: the message names
// the date and the field, the dialog stays open with everything typed, nothing is pending; the
// corrected date is taken.
TEST_F(NewPersonDlgTest, ImpossibleBirthDateIsRefusedAndTheDialogStaysOpen)
{
    TNewPerson rec;
    TNewPersonDlg *d = openPerson(QStringLiteral("Meier, Anna Frau"), &rec);
    QTest::keyClicks(d->edOrt, QStringLiteral("Hamburg"));
    // The date edit takes focus first so the typed keys reach it.
    d->edGeboren->setFocus();
    QTest::keyClicks(d->edGeboren, QStringLiteral("31.02.1970"));
    // The message quotes the date in German quotation marks and names the field in brackets.
    const QString message = QStringLiteral("\u201E31.02.1970\u201C ist kein gültiges Datum (Geboren am).");
    Dialogs::clearHistory();
    Dialogs::expectMessage(message);
    press("btnOK");
    ASSERT_FALSE(Dialogs::history().isEmpty());
    EXPECT_EQ(Dialogs::history().last().text, message);
    EXPECT_EQ(d->ModalResult, 0);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(rec.pending);
    // A refused date keeps everything typed, including the bad date itself.
    EXPECT_EQ(d->edOrt->text(), QStringLiteral("Hamburg"));
    EXPECT_EQ(d->edGeboren->text(), QStringLiteral("31.02.1970"));

    // Selecting all lets the corrected date replace the old text instead of appending to it.
    d->edGeboren->selectAll();
    QTest::keyClicks(d->edGeboren, QStringLiteral("28.02.1970"));
    press("btnOK");
    EXPECT_EQ(d->ModalResult, 1);
    EXPECT_TRUE(rec.pending);
    EXPECT_EQ(rec.geboren, QDate(1970, 2, 28));
}

// Without any employee the "Bearbeiter" list says why it is empty and what to do, on drop-down
// and on OK, instead of an empty list and a message that asks for a choice there is none of.
TEST_F(NewFehlerDlgTest, EmptyEmployeeListSaysWhatToDo)
{
    // Every employee becomes a contact, so no active employee is left to list.
    exec("update PERSON set TYP = 2 where TYP = 1");
    TNewFehlerDlg *d = open();
    EXPECT_EQ(d->cbBearbeiter->count(), 0);
    EXPECT_FALSE(d->cbBearbeiter->placeholderText().isEmpty());
    Dialogs::clearHistory();
    Dialogs::expectMessage();
    // Dropping down the empty list raises exactly one message that names the employees and the
    // person management.
    d->cbBearbeiter->showPopup();
    ASSERT_EQ(Dialogs::history().size(), 1);
    const QString why = Dialogs::history().first().text;
    EXPECT_TRUE(why.contains(QStringLiteral("Mitarbeiter"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("Personenverwaltung"))) << why.toStdString();
    choose(d->cbFehlerTyp, 2);
    // OK repeats that same message instead of asking for a choice, and stores nothing.
    Dialogs::expectMessage(why);
    pressOk();
    EXPECT_EQ(d->ModalResult, 0);
    EXPECT_EQ(rowCount(), 0);
}

// Keys: PLZ only digits; Telefon digits, blank and "-"; Anrede completes from the list.
TEST_F(NewPersonDlgTest, KeysAndSalutationCompletion)
{
    TNewPerson rec;
    TNewPersonDlg *d = openPerson(QStringLiteral("Meier, Anna"), &rec);
    // PLZ keeps only digits: "5a0-6 67" becomes "50667".
    QTest::keyClicks(d->edPlz, QStringLiteral("5a0-6 67"));
    EXPECT_EQ(d->edPlz->text(), QStringLiteral("50667"));
    // Telefon drops "/" and "x" but keeps digits, blanks and "-".
    QTest::keyClicks(d->edTelefon, QStringLiteral("0221/12 34-5x"));
    EXPECT_EQ(d->edTelefon->text(), QStringLiteral("022112 34-5"));
    // Typing "he" completes to the list entry "Herr".
    QTest::keyClicks(d->cbAnrede->lineEdit(), QStringLiteral("he"));
    EXPECT_EQ(d->cbAnrede->currentText(), QStringLiteral("Herr"));
}

} // namespace
