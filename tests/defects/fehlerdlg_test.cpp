// The defect dialog (TFormFehler) on a real database: kinds and the cost rows they generate,
// the pieces that follow the cost rows, the capped total, the status and its question, the OK
// checks in their order, the pickers, the pending contact, Cancel, and a save that must not
// overwrite another user's save.

#include "defectsfixture.h"

#include "modules/Fehler/fehlerdlg.h"
#include "modules/Fehler/notizpage.h"
#include "modules/Fehler/dokumentpage.h"

#include "host/shellware/checklist.h"
#include "host/shellware/dialogs.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "kit/dbgrid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

// Reaches the dialog's private state where a user would go through a modal dialog of its own.
class FehlerDlgAccess
{
public:
    static void setPendingContact(TFormFehler &d, const TNewPerson &p)
    {
        d.m_contact = p;
        d.m_pendingContact = true;
        d.QFehler->edit();
        d.QFehler->fieldByName(QStringLiteral("KUNDENPERS_ID")).setValue(QVariant());
    }
};

namespace {

class FehlerDlgTest : public DefectsTest
{
protected:
    void SetUp() override
    {
        DefectsTest::SetUp();
        // A kind whose ID does not rise with the order and whose NUMMER is another kind's ID.
        exec("insert into APP$FEARTEN (ID, NUMMER, BEZEICHNUNG, KOSTENFAKTOR, SORTIERUNG, GRUPPE, AKTIV) "
             "values (7, 3, 'Pilling', 10, 0, 0, 1)");
        exec("insert into FIRMEN (ID, BEZEICHNUNG, KURZBEZEICHNUNG, TYP, KENNZEICHEN) values (1, 'Weberei Nord', 'WN', 4, 1)");
        exec("insert into FIRMEN (ID, BEZEICHNUNG, KURZBEZEICHNUNG, TYP, KENNZEICHEN) values (2, 'Modehaus \"Süd\"; GmbH', 'MS', 3, 1)");
        exec("insert into FIRMEN (ID, BEZEICHNUNG, KURZBEZEICHNUNG, TYP, KENNZEICHEN) values (3, 'Seidenhandel', 'SH', 2, 1)");
        exec("insert into FIRMEN (ID, BEZEICHNUNG, KURZBEZEICHNUNG, TYP, KENNZEICHEN) values (4, 'Kaufhaus West', 'KW', 3, 1)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, ANREDE, TYP) values (10, 'Prüfer', 'Paul', 'Herr', 1)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, ANREDE, TYP, FIRMEN_ID) values (11, 'Kontakt', 'Karla', 'Frau', 2, 2)");
        exec("insert into ARTIKEL (ID, BEZEICHNUNG, DIZEVAVO, AKTIV) values (20, 'Bluse', '4711', 1)");
        exec("insert into PREISE (ID, ARTIKEL_ID, KUNDEN_ID, PREIS) values (1, 20, 2, 12.5)");
        exec("insert into MATERIAL (ID, MATNUMMER, NAME1, NAME2, LIEFERER_ID) values (30, 'M-30', 'Seide', 'rot', 3)");
        exec("insert into FEHLER (ID, FEHLERTYP, KUNDEN_ID, CK_KUNDEN, ARTIKEL_ID, FEHLERANZAHL, ARTIKELANZAHL, "
             "KOSTENARTIKEL, DATUM, FEHLERDATUM, MITARBEITER_ID, BESCHREIBUNG, ERLEDIGT) "
             "values (100, 3, 2, 1, 20, 0, 10, 10, current_timestamp, '2026-11-30 14:00', 10, 'Naht offen', 0)");
        m_kinds.Clear();
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        db::Query q(&m_db->db(), &tr);
        q.setSql(QStringLiteral("select ID, BEZEICHNUNG from APP$FEARTEN where AKTIV = 1 order by SORTIERUNG"));
        for (q.open(); !q.eof(); q.next())
            m_kinds.AddObject(q.value(1).toString() + QLatin1Char('=') + q.value(0).toString(), q.value(0).toLongLong());
    }

    std::unique_ptr<TFormFehler> open(qint64 id, int typ)
    {
        auto d = std::make_unique<TFormFehler>();
        d->setCallerForm(1);
        d->setFehlerArten(m_kinds);
        d->setFehlerTyp(typ);
        d->setFehler_ID(id);
        return d;
    }
    static void press(TFormFehler &d, const char *name)
    {
        auto *b = d.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    static QLineEdit *edit(TFormFehler &d, const char *name) { return d.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // Types into a line edit and leaves it, as a user does.
    static void type(TFormFehler &d, const char *name, const QString &text)
    {
        QLineEdit *e = edit(d, name);
        e->setFocus();
        e->selectAll();
        e->insert(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    }
    // Edits a cell of the cost grid (row, column title) as the user does.
    static void setCell(TFormFehler &d, int row, int column, const QString &text)
    {
        auto *grid = d.findChild<TDBGrid *>(QStringLiteral("GridKosten"));
        QAbstractItemModel *m = grid->model();
        ASSERT_TRUE(m->setData(m->index(row, column), text, Qt::EditRole));
    }
    QVariant value(const QString &sql)
    {
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        return db::Query::selectValue(tr, sql);
    }
    int count(const char *sql) { return value(QString::fromUtf8(sql)).toInt(); }

    TStrings m_kinds;
};

qint64 Scaled(const QVariant &v)
{
    return v.value<db::Decimal>().rescaled(4).scaledValue();
}

TEST_F(FehlerDlgTest, KindsGenerateCostRowsWithFactorsByKindIdAndSaveOnOk)
{
    auto d = open(100, 3);
    // Pilling (ID 7) comes first in the list: first column, even though its ID is the highest.
    auto *col1 = d->findChild<TCheckList *>(QStringLiteral("CLFehlerArten"));
    auto *col2 = d->findChild<TCheckList *>(QStringLiteral("CLFehlerArten2"));
    ASSERT_NE(col1, nullptr);
    ASSERT_EQ(col1->Count(), 4); // 7 kinds: ceil(7/2)
    ASSERT_EQ(col2->Count(), 3);
    EXPECT_EQ(col1->item(0)->text(), QStringLiteral("Pilling"));

    d->tickKind(QStringLiteral("Webfehler"), true); // factor 50 on price 10.00
    d->tickKind(QStringLiteral("Pilling"), true);   // factor 10 by its ID (NUMMER 3 would give 20)
    d->tickKind(QStringLiteral("Nahtfehler"), true); // second column
    EXPECT_EQ(edit(*d, "EFehler")->text(), QStringLiteral("Pilling \u2022 Webfehler \u2022 Nahtfehler"));
    ASSERT_EQ(d->QFKosten->recordCount(), 3);
    ASSERT_TRUE(d->QFKosten->locate(QStringLiteral("FART_ID"), 1));
    EXPECT_EQ(Scaled(d->QFKosten->fieldByName(QStringLiteral("KOSTEN")).value()), 50000);
    EXPECT_EQ(d->QFKosten->fieldByName(QStringLiteral("TYP")).value().toInt(), 3);
    EXPECT_TRUE(d->QFKosten->fieldByName(QStringLiteral("ANZAHL")).value().isNull());
    ASSERT_TRUE(d->QFKosten->locate(QStringLiteral("FART_ID"), 7));
    EXPECT_EQ(Scaled(d->QFKosten->fieldByName(QStringLiteral("KOSTEN")).value()), 10000);

    d->tickKind(QStringLiteral("Nahtfehler"), false);
    EXPECT_EQ(d->QFKosten->recordCount(), 2);
    EXPECT_FALSE(d->QFKosten->locate(QStringLiteral("FART_ID"), 4));
    // Nothing is in the database before OK.
    EXPECT_EQ(count("select count(*) from FKOSTEN"), 0);

    setCell(*d, 0, 1, QStringLiteral("2"));
    press(*d, "BtnOK");
    EXPECT_EQ(d->ModalResult, 1);
    EXPECT_EQ(count("select count(*) from FKOSTEN where FEHLER_ID = 100"), 2);
    EXPECT_EQ(count("select count(*) from FE_ART where FEHLER_ID = 100 and FEHLART_ID in (1, 7)"), 2);
    EXPECT_EQ(count("select count(*) from FE_ART where FEHLER_ID = 100"), 2);
    EXPECT_EQ(count("select FEHLERANZAHL from FEHLER where ID = 100"), 2);

    // Opened again: the kinds stand in their columns, a kind unticked and saved is gone.
    auto again = open(100, 3);
    EXPECT_EQ(edit(*again, "EFehler")->text(), QStringLiteral("Pilling \u2022 Webfehler"));
    again->tickKind(QStringLiteral("Pilling"), false);
    press(*again, "BtnOK");
    EXPECT_EQ(again->ModalResult, 1);
    EXPECT_EQ(count("select count(*) from FE_ART where FEHLER_ID = 100"), 1);
    EXPECT_EQ(count("select count(*) from FKOSTEN where FEHLER_ID = 100"), 1);
}

TEST_F(FehlerDlgTest, PiecesFollowCostRowsUntilTheUserTypesOthersAndTotalIsCapped)
{
    auto d = open(100, 3);
    EXPECT_TRUE(d->followsCostRows()); // 0 pieces, no rows
    d->tickKind(QStringLiteral("Webfehler"), true);
    d->tickKind(QStringLiteral("Flecken"), true);
    setCell(*d, 0, 1, QStringLiteral("1"));
    // The total's cap follows the pieces as they follow the rows: 1 x 5.00, not capped at 0 x 10.00.
    EXPECT_EQ(d->total(), 50000);
    setCell(*d, 1, 1, QStringLiteral("2"));
    d->QFKosten->post();
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).value().toInt(), 3);
    EXPECT_EQ(d->totalText(), QStringLiteral("9,00 \u20AC")); // 1 x 5.00 + 2 x 2.00

    type(*d, "EFehleranzahl", QStringLiteral("2"));
    EXPECT_FALSE(d->followsCostRows());
    // Rows now worth 1 x 5.00 + 2 x 10.00 = 25.00 > price 10.00 x 2 pieces: the total is capped.
    setCell(*d, 1, 2, QStringLiteral("10,00"));
    d->QFKosten->post();
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).value().toInt(), 2);
    EXPECT_EQ(d->total(), 200000);
    EXPECT_EQ(d->totalText(), QStringLiteral("20,00 \u20AC"));

    // Back to the sum of the rows: it follows again.
    type(*d, "EFehleranzahl", QStringLiteral("3"));
    EXPECT_TRUE(d->followsCostRows());
}

TEST_F(FehlerDlgTest, CostRowsAreCorrectedWithTheirMessages)
{
    exec("update FEHLER set FEHLERTYP = 2, PANUMMER = 55 where ID = 100");
    auto d = open(100, 2);
    d->tickKind(QStringLiteral("Webfehler"), true);
    Dialogs::expectMessage(QStringLiteral("Die Anzahl der fehlerhaften Teile kann die Gesamtzahl der Artikel nicht übersteigen!"));
    setCell(*d, 0, 1, QStringLiteral("12"));
    EXPECT_EQ(d->QFKosten->fieldByName(QStringLiteral("ANZAHL")).value().toInt(), 10);
    Dialogs::expectMessage(QStringLiteral("Die Kosten für einen Fehler kann den Preis des Artikels nicht übersteigen!"));
    setCell(*d, 0, 2, QStringLiteral("12,5"));
    EXPECT_EQ(Scaled(d->QFKosten->fieldByName(QStringLiteral("KOSTEN")).value()), 100000);
    // The action "Gutschrift (Artikelpreis)" takes the article's price.
    setCell(*d, 0, 2, QStringLiteral("3,00"));
    setCell(*d, 0, 3, QStringLiteral("Gutschrift (Artikelpreis)"));
    EXPECT_EQ(d->QFKosten->fieldByName(QStringLiteral("TYP")).value().toInt(), 4);
    EXPECT_EQ(Scaled(d->QFKosten->fieldByName(QStringLiteral("KOSTEN")).value()), 100000);
    // Text where a price belongs counts as 0.
    setCell(*d, 0, 2, QStringLiteral("zwölf"));
    EXPECT_EQ(Scaled(d->QFKosten->fieldByName(QStringLiteral("KOSTEN")).value()), 0);
}

TEST_F(FehlerDlgTest, OkChecksRunInOrderAndKeepTheDialogOpen)
{
    struct Case {
        const char *setup;
        int typ;
        const char *message; // nullptr: saved
    };
    const Case cases[] = {
        {"update FEHLER set KUNDEN_ID = null where ID = 100", 3, "Bitte Firma eingeben"},
        {"update FEHLER set ARTIKEL_ID = null where ID = 100", 3, "Bitte Artikel bzw. Material des Fehlers eingeben"},
        {"update FEHLER set FEHLERANZAHL = 1 where ID = 100", 3, "Bitte Fehlergruppe auswahlen"},
        {"update FEHLER set FEHLERTYP = 2, FEHLERANZAHL = 1 where ID = 100", 2, "Bitte PA-Nummer eingeben"},
        {"update FEHLER set FEHLERANZAHL = 0 where ID = 100", 3, "Bitte die Fehleranzahl eingeben"},
        {"update FEHLER set FEHLERANZAHL = 1, BESCHREIBUNG = '  ' where ID = 100", 3, "Bitte Beschreibung des Fehlers eingeben"},
        {"update FEHLER set FEHLERTYP = 1, FEHLERANZAHL = 1, MAT_LIEFERANT_ID = 3, KUNDEN_ID = null where ID = 100", 1, nullptr},
        {"update FEHLER set FEHLERTYP = 2, FEHLERANZAHL = 1, PANUMMER = 4711 where ID = 100", 2, nullptr},
        {"update FEHLER set FEHLERANZAHL = 1 where ID = 100", 3, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup);
        exec("update FEHLER set FEHLERTYP = 3, KUNDEN_ID = 2, ARTIKEL_ID = 20, FEHLERANZAHL = 0, PANUMMER = null, "
             "BESCHREIBUNG = 'Naht offen', MAT_LIEFERANT_ID = null where ID = 100");
        exec("delete from FE_ART");
        exec(c.setup);
        if (QString::fromUtf8(c.message) != QStringLiteral("Bitte Fehlergruppe auswahlen"))
            exec("insert into FE_ART (FEHLER_ID, FEHLART_ID) values (100, 2)");
        auto d = open(100, c.typ);
        if (c.message)
            Dialogs::expectMessage(QString::fromUtf8(c.message));
        d->QFehler->edit(); // something typed, so a save has a row to write
        d->QFehler->fieldByName(QStringLiteral("BEMERKUNG")).setValue(QStringLiteral("geprüft"));
        press(*d, "BtnOK");
        EXPECT_EQ(d->ModalResult, c.message ? 0 : 1);
        EXPECT_EQ(value(QStringLiteral("select BEMERKUNG from FEHLER where ID = 100")).toString(),
                  c.message ? QString() : QStringLiteral("geprüft"));
        exec("update FEHLER set BEMERKUNG = null where ID = 100");
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    }
}

TEST_F(FehlerDlgTest, ClosedDefectIsReadOnlyUntilReopenedAndClosingFillsTheDate)
{
    exec("update FEHLER set ERLEDIGT = 20, ERLEDIGT_DATUM = '2026-12-01' where ID = 100");
    auto d = open(100, 3);
    auto *ok = d->findChild<QPushButton *>(QStringLiteral("BtnOK"));
    EXPECT_TRUE(d->closed());
    EXPECT_FALSE(ok->isEnabled());
    for (const char *b : {"BtnArtikel", "BtnMaterial", "BtnKunde", "BtnFirma", "BtnMatLieferant", "NBFehlerArt"})
        EXPECT_FALSE(d->findChild<QToolButton *>(QString::fromLatin1(b))->isEnabled()) << b;

    Dialogs::expectQuestion(Dialogs::No, QStringLiteral("Wollen Sie einen abgeschlossenen Fehler wieder bearbeiten?"));
    d->setFStatus(0);
    EXPECT_TRUE(d->closed());
    EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("cbStatus"))->currentData().toInt(), 20);

    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("Wollen Sie einen abgeschlossenen Fehler wieder bearbeiten?"));
    d->setFStatus(0);
    EXPECT_FALSE(d->closed());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(d->findChild<QToolButton *>(QStringLiteral("BtnArtikel"))->isEnabled());

    // Closing again keeps a completion date already there; an empty one becomes today.
    d->setFStatus(20);
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("ERLEDIGT_DATUM")).value().toDate(), QDate(2026, 12, 1));
    d->setFStatus(0);
    d->QFehler->fieldByName(QStringLiteral("ERLEDIGT_DATUM")).setValue(QVariant());
    d->setFStatus(20);
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("ERLEDIGT_DATUM")).value().toDate(), QDate::currentDate());
}

TEST_F(FehlerDlgTest, PickersFillCompanyArticlePriceAndMaterialSupplier)
{
    struct Case {
        int typ;
        const char *button;
        const char *answer;
        qint64 price; // expected KOSTENARTIKEL afterwards, ten-thousandths
    };
    // The article's price reaches an empty price through "Velora-Nr." always, through "Artikel"
    // only for customer complaints.
    const Case cases[] = {{3, "BtnArtikel", "Bluse", 125000}, {2, "BtnArtikel", "Bluse", 0},
                          {2, "BtnDizevavo", "4711", 125000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        exec("update FEHLER set KOSTENARTIKEL = 0, ARTIKEL_ID = null where ID = 100");
        auto d = open(100, c.typ);
        Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QString::fromUtf8(c.answer)});
        press(*d, c.button);
        EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("ARTIKEL_ID")).value().toInt(), 20);
        EXPECT_EQ(Scaled(d->QFehler->fieldByName(QStringLiteral("KOSTENARTIKEL")).value()), c.price);
    }

    exec("update FEHLER set KUNDEN_ID = 2, KUNDENPERS_ID = 11 where ID = 100");
    auto d = open(100, 3);
    // Another customer: the contact person may move along.
    Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QStringLiteral("Kaufhaus West")});
    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("Der Kunde wurde geändert! Soll Kontakt, Karla der neuen Firma zugeordnet werden?"));
    press(*d, "BtnKunde");
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("KUNDEN_ID")).value().toInt(), 4);
    EXPECT_EQ(edit(*d, "EKunde")->text(), QStringLiteral("Kaufhaus West"));
    // The material brings its supplier when none is set.
    Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QStringLiteral("Seide")});
    QApplication::keyboardModifiers(); // Ctrl is not held: the bill of materials would filter; hold none
    d->QFehler->fieldByName(QStringLiteral("ARTIKEL_ID")).setValue(QVariant());
    press(*d, "BtnMaterial");
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("MATERIAL_ID")).value().toInt(), 30);
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("MAT_LIEFERANT_ID")).value().toInt(), 3);
    EXPECT_EQ(edit(*d, "EMaterial")->text(), QStringLiteral("Seide, rot"));
    // Leaving a blank material supplier clears it, as the other company edits do.
    type(*d, "EMatLieferant", QString());
    EXPECT_TRUE(d->QFehler->fieldByName(QStringLiteral("MAT_LIEFERANT_ID")).value().isNull());
    type(*d, "EKunde", QString());
    EXPECT_TRUE(d->QFehler->fieldByName(QStringLiteral("KUNDEN_ID")).value().isNull());

    // Cancel: the contact's move and everything else is dropped.
    press(*d, "BtnAbbruch");
    EXPECT_EQ(d->ModalResult, 2);
    EXPECT_EQ(count("select FIRMEN_ID from PERSON where ID = 11"), 2);
    EXPECT_EQ(count("select KUNDEN_ID from FEHLER where ID = 100"), 2);
}

TEST_F(FehlerDlgTest, PendingContactIsWrittenOnlyOnOk)
{
    exec("insert into FE_ART (FEHLER_ID, FEHLART_ID) values (100, 2)");
    exec("update FEHLER set FEHLERANZAHL = 1 where ID = 100");
    TNewPerson p;
    p.nachname = QStringLiteral("O'Neill; \"Bob\"");
    p.vorname = QStringLiteral("Bob");
    p.anrede = QStringLiteral("Herr");
    const int before = count("select count(*) from PERSON");
    {
        auto d = open(100, 3);
        FehlerDlgAccess::setPendingContact(*d, p);
        press(*d, "BtnAbbruch");
    }
    EXPECT_EQ(count("select count(*) from PERSON"), before);

    auto d = open(100, 3);
    FehlerDlgAccess::setPendingContact(*d, p);
    press(*d, "BtnOK");
    ASSERT_EQ(d->ModalResult, 1);
    EXPECT_EQ(count("select count(*) from PERSON"), before + 1);
    EXPECT_EQ(value(QStringLiteral("select P.NACHNAME from FEHLER F join PERSON P on P.ID = F.KUNDENPERS_ID "
                                   "where F.ID = 100 and P.FIRMEN_ID = 2 and P.TYP = 2")).toString(),
              p.nachname);
}

TEST_F(FehlerDlgTest, CancelLeavesNothingBehind)
{
    exec("insert into FE_ART (FEHLER_ID, FEHLART_ID) values (100, 2)");
    exec("insert into FKOSTEN (ID, FEHLER_ID, BEZEICHNUNG, ANZAHL, KOSTEN, TYP, FART_ID) values (1000, 100, 'Farbabweichung', 1, 3, 3, 2)");
    auto d = open(100, 3);
    d->tickKind(QStringLiteral("Webfehler"), true);
    d->tickKind(QStringLiteral("Farbabweichung"), false);
    type(*d, "EBeschreibung", QStringLiteral("anders"));
    press(*d, "BtnAbbruch");
    EXPECT_EQ(d->ModalResult, 2);
    EXPECT_EQ(count("select count(*) from FKOSTEN where FEHLER_ID = 100 and ID = 1000"), 1);
    EXPECT_EQ(count("select count(*) from FKOSTEN"), 1);
    EXPECT_EQ(count("select count(*) from FE_ART where FEHLART_ID = 2"), 1);
    EXPECT_EQ(count("select count(*) from FE_ART"), 1);
    EXPECT_EQ(value(QStringLiteral("select BESCHREIBUNG from FEHLER where ID = 100")).toString(), QStringLiteral("Naht offen"));

    // Esc in the running dialog is Cancel too.
    auto e = open(100, 3);
    e->tickKind(QStringLiteral("Webfehler"), true);
    QTimer::singleShot(0, e.get(), [&e] { QTest::keyClick(e->findChild<QLineEdit *>(QStringLiteral("EBeschreibung")), Qt::Key_Escape); });
    EXPECT_EQ(e->ShowModal(), 2);
    EXPECT_EQ(count("select count(*) from FKOSTEN"), 1);
}

TEST_F(FehlerDlgTest, SecondSaveOfTheSameDefectIsRefusedAndKeepsItsInput)
{
    exec("insert into FE_ART (FEHLER_ID, FEHLART_ID) values (100, 2)");
    exec("update FEHLER set FEHLERANZAHL = 1 where ID = 100");
    auto first = open(100, 3);
    auto second = open(100, 3);
    type(*first, "EBeschreibung", QStringLiteral("erste Fassung"));
    press(*first, "BtnOK");
    ASSERT_EQ(first->ModalResult, 1);

    second->tickKind(QStringLiteral("Webfehler"), true);
    type(*second, "EBeschreibung", QStringLiteral("zweite Fassung"));
    Dialogs::expectMessage(QStringLiteral("geändert"));
    press(*second, "BtnOK");
    EXPECT_EQ(second->ModalResult, 0);
    EXPECT_EQ(edit(*second, "EBeschreibung")->text(), QStringLiteral("zweite Fassung"));
    EXPECT_EQ(value(QStringLiteral("select BESCHREIBUNG from FEHLER where ID = 100")).toString(), QStringLiteral("erste Fassung"));
    press(*second, "BtnAbbruch");
    EXPECT_EQ(count("select count(*) from FKOSTEN"), 0);
    EXPECT_EQ(count("select count(*) from FE_ART"), 1);
}

TEST_F(FehlerDlgTest, BadInputIsRefusedWithAMessageAndGoodInputIsTaken)
{
    auto d = open(100, 3);
    // A price with a comma is a price.
    type(*d, "EPreis", QStringLiteral("12,5"));
    EXPECT_EQ(Scaled(d->QFehler->fieldByName(QStringLiteral("KOSTENARTIKEL")).value()), 125000);
    // Text in a count and an impossible date: a message, and the stored value stays.
    Dialogs::expectMessage(QStringLiteral("Fehleranzahl"));
    type(*d, "EFehleranzahl", QStringLiteral("drei"));
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).value().toInt(), 0);
    EXPECT_EQ(edit(*d, "EFehleranzahl")->text(), QStringLiteral("drei")); // kept for correction
    type(*d, "EFehleranzahl", QStringLiteral("3"));
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).value().toInt(), 3);
    Dialogs::expectMessage(QStringLiteral("\u201E31.02.2026\u201C ist kein gültiges Datum (erledigt am)"));
    type(*d, "EErledigtDatum", QStringLiteral("31.02.2026"));
    EXPECT_TRUE(d->QFehler->fieldByName(QStringLiteral("ERLEDIGT_DATUM")).value().isNull());
    // Quotes and semicolons are text like any other.
    exec("insert into FE_ART (FEHLER_ID, FEHLART_ID) values (100, 2)");
    auto e = open(100, 3);
    type(*e, "EBeschreibung", QStringLiteral("Naht \"offen\"; O'Brien"));
    e->QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).setValue(1);
    press(*e, "BtnOK");
    ASSERT_EQ(e->ModalResult, 1);
    EXPECT_EQ(value(QStringLiteral("select BESCHREIBUNG from FEHLER where ID = 100")).toString(), QStringLiteral("Naht \"offen\"; O'Brien"));
}

TEST_F(FehlerDlgTest, NotesPageShowsTheDefectsNotesAndIsReadOnlyWithTheDefect)
{
    exec("insert into FENOTIZ (ID, FEHLER_ID, STATUS, BETREFF, FLAG, DC) values (1, 100, 0, 'Rückruf', 1, '2026-12-01 09:00')");
    exec("insert into FENOTIZ (ID, FEHLER_ID, STATUS, BETREFF, FLAG, DC) values (2, 100, 1, 'erledigt', 0, '2026-12-02 09:00')");
    exec("insert into FENOTIZ (ID, FEHLER_ID, STATUS, BETREFF, FLAG, DC) values (3, 999, 0, 'fremd', 0, '2026-12-02 09:00')");
    auto d = std::make_unique<TFormFehler>();
    d->setCallerForm(2); // opened from the notes: the notes page first
    d->setFehlerArten(m_kinds);
    d->setFehlerTyp(3);
    d->setFehler_ID(100);
    EXPECT_EQ(d->findChild<QTabWidget *>(QStringLiteral("PC"))->currentWidget()->objectName(), QStringLiteral("TS2"));
    ASSERT_EQ(d->notesPage()->notes()->recordCount(), 2);
    EXPECT_TRUE(d->notesPage()->CardText(0).contains(QStringLiteral("Betreff=Rückruf")));
    EXPECT_FALSE(d->notesPage()->isReadOnly());

    exec("update FEHLER set ERLEDIGT = 20 where ID = 100");
    auto closed = open(100, 3);
    EXPECT_TRUE(closed->notesPage()->isReadOnly());
    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("Wollen Sie einen abgeschlossenen Fehler wieder bearbeiten?"));
    closed->setFStatus(0);
    EXPECT_FALSE(closed->notesPage()->isReadOnly());
}

TEST_F(FehlerDlgTest, DocumentsAreRecordedOnOkOnlyWhenThePageWasVisited)
{
    exec("insert into FE_ART (FEHLER_ID, FEHLART_ID) values (100, 2)");
    exec("update FEHLER set FEHLERANZAHL = 1 where ID = 100");
    // The defect's folder below the program's data directory, named by the tenant's parent folder.
    const QString folder = QDir(m_home.path()).filePath(
        QStringLiteral("Fehlerdok/%1/100").arg(QFileInfo(m_home.path()).dir().dirName()));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *name : {"foto1.jpg", "Brief \"Kunde\"; 2.pdf"}) {
        QFile f(QDir(folder).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        // Not visited: nothing recorded.
        auto d = open(100, 3);
        press(*d, "BtnOK");
        ASSERT_EQ(d->ModalResult, 1);
        EXPECT_EQ(count("select count(*) from DATEIEN"), 0);
    }
    auto d = open(100, 3);
    d->findChild<QTabWidget *>(QStringLiteral("PC"))->setCurrentIndex(2);
    ASSERT_TRUE(d->documentsPage()->visited());
    EXPECT_EQ(QDir(d->documentsPage()->folder()).canonicalPath(), QDir(folder).canonicalPath());
    press(*d, "BtnOK");
    ASSERT_EQ(d->ModalResult, 1);
    EXPECT_EQ(count("select DATEIEN from FEHLER where ID = 100"), 2);
    EXPECT_EQ(count("select count(*) from DATEIEN where FEHLER_ID = 100 and DD is null"), 2);

    // Cancel never touches the files.
    auto c = open(100, 3);
    c->findChild<QTabWidget *>(QStringLiteral("PC"))->setCurrentIndex(2);
    press(*c, "BtnAbbruch");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

} // namespace

namespace {

// OK names everything that is missing at once, in the order of the checks, and the first missing
// field takes the focus; the fields OK requires are marked for the defect's type.
TEST_F(FehlerDlgTest, OkNamesEverythingMissingAtOnceAndRequiredFieldsAreMarked)
{
    exec("update FEHLER set FEHLERTYP = 2, KUNDEN_ID = null, ARTIKEL_ID = null, FEHLERANZAHL = 0, BESCHREIBUNG = null "
         "where ID = 100");
    auto d = open(100, 2);
    d->show();
    const QString all = QStringLiteral("Bitte Firma eingeben\nBitte Artikel bzw. Material des Fehlers eingeben\n"
                                       "Bitte Fehlergruppe auswahlen\nBitte PA-Nummer eingeben\nBitte die Fehleranzahl eingeben\n"
                                       "Bitte Beschreibung des Fehlers eingeben");
    Dialogs::clearHistory();
    Dialogs::expectMessage(QStringLiteral("Bitte Firma eingeben"));
    press(*d, "BtnOK");
    ASSERT_EQ(Dialogs::history().size(), 1);
    EXPECT_EQ(Dialogs::history().first().text, all);
    EXPECT_EQ(d->ModalResult, 0);
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : d->focusWidget()->objectName(),
              QStringLiteral("EFirma"));

    struct Marks
    {
        int typ;
        QStringList required;
    };
    const QStringList candidates = {QStringLiteral("EMatLieferant"), QStringLiteral("EKunde"), QStringLiteral("EFirma"),
                                    QStringLiteral("EMaterial"), QStringLiteral("EArtikel"), QStringLiteral("EFehler"),
                                    QStringLiteral("EPANummer"), QStringLiteral("EFehleranzahl"), QStringLiteral("EBeschreibung")};
    const Marks marks[] = {
        {1, {QStringLiteral("EMatLieferant"), QStringLiteral("EMaterial"), QStringLiteral("EFehler"), QStringLiteral("EFehleranzahl"), QStringLiteral("EBeschreibung")}},
        {2, {QStringLiteral("EFirma"), QStringLiteral("EArtikel"), QStringLiteral("EFehler"), QStringLiteral("EPANummer"), QStringLiteral("EFehleranzahl"), QStringLiteral("EBeschreibung")}},
        {3, {QStringLiteral("EKunde"), QStringLiteral("EArtikel"), QStringLiteral("EFehler"), QStringLiteral("EFehleranzahl"), QStringLiteral("EBeschreibung")}},
    };
    for (const Marks &m : marks) {
        SCOPED_TRACE(m.typ);
        d->setFehlerTyp(m.typ);
        for (const QString &name : candidates)
            EXPECT_EQ(edit(*d, name.toLatin1().constData())->property("required").toBool(), m.required.contains(name))
                << name.toStdString();
    }
    EXPECT_TRUE(d->findChild<QLabel *>(QStringLiteral("lblPflicht"))->isVisible());
}

// A company name typed into a company field is taken when it names exactly one of the picker's
// companies (the favourites of the field's company type): by its whole name in any case, or by
// the beginning of only one name. Otherwise the picker opens on the text; a cancelled picker puts
// the stored name back.
TEST_F(FehlerDlgTest, ATypedCompanyNameIsTakenWhenItNamesOneCompanyOfTheList)
{
    exec("insert into FIRMEN (ID, BEZEICHNUNG, KURZBEZEICHNUNG, TYP, KENNZEICHEN) values (5, 'Kaufhaus Ost', 'KO', 3, 1)");
    exec("insert into FIRMEN (ID, BEZEICHNUNG, KURZBEZEICHNUNG, TYP, KENNZEICHEN) values (6, 'Modehaus Nord', 'MN', 3, 0)");
    struct Case
    {
        const char *typed;
        qint64 stored;       // KUNDEN_ID afterwards
        bool pickerOpens;    // ambiguous or unknown: the picker opens (and is cancelled here)
    };
    const Case cases[] = {
        {"kaufhaus west", 4, false},
        {"Modehaus", 2, false},      // the only favourite beginning so ("Modehaus Nord" is none)
        {"Kaufhaus", 2, true},       // two of them: the picker decides
        {"Spinnerei", 2, true},      // none of them
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        auto d = open(100, 3);
        d->show();
        if (c.pickerOpens)
            Dialogs::expect(Dialogs::Kind::Input, {Dialogs::Cancel, QString()}, QStringLiteral("Auswahl"));
        type(*d, "EKunde", QString::fromUtf8(c.typed));
        if (c.pickerOpens)
            EXPECT_TRUE(QTest::qWaitFor([] { return Dialogs::pendingExpectations() == 0; }));
        EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("KUNDEN_ID")).value().toLongLong(), c.stored);
        if (c.pickerOpens)
            EXPECT_EQ(edit(*d, "EKunde")->text(), QStringLiteral("Modehaus \"Süd\"; GmbH"));
        else
            EXPECT_EQ(edit(*d, "EKunde")->text(),
                      c.stored == 4 ? QStringLiteral("Kaufhaus West") : QStringLiteral("Modehaus \"Süd\"; GmbH"));
    }
}

// A picker with nothing to offer says why and what to do, instead of an empty list: no company
// of the type, or none marked "Favorit"; for a customer without priced articles it offers all
// articles.
TEST_F(FehlerDlgTest, EmptyPickersSayWhyAndWhatToDo)
{
    exec("update FIRMEN set KENNZEICHEN = 0 where TYP = 3");
    exec("delete from FIRMEN where TYP = 4");
    exec("update FEHLER set ARTIKEL_ID = null where ID = 100");
    auto d = open(100, 3);
    d->show();
    struct Case
    {
        const char *button, *says;
    };
    const Case cases[] = {
        {"BtnKunde", "Keine der 2 Firmen vom Typ \u201EKunde\u201C ist als \u201EFavorit\u201C markiert"},
        {"BtnFirma", "Es gibt noch keine Firma vom Typ \u201EArtikellieferant\u201C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        Dialogs::clearHistory();
        Dialogs::expectMessage(QString::fromUtf8(c.says));
        press(*d, c.button);
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    }
    // Customer 2 has a price for the blouse only; without it the list would be empty.
    exec("delete from PREISE");
    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("Alle aktiven Artikel anzeigen?"));
    Dialogs::expect(Dialogs::Kind::Input, {Dialogs::Ok, QStringLiteral("Bluse")}, QStringLiteral("Auswahl"));
    press(*d, "BtnArtikel");
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    EXPECT_EQ(d->QFehler->fieldByName(QStringLiteral("ARTIKEL_ID")).value().toLongLong(), 20);
}

} // namespace
