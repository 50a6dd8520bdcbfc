// The filter dialog (TFrmFilter) of the defect and notes lists against a real database: the lists
// read on demand only, the quick periods (also across the turn of the year), the order-number
// keys, company mode, the company-type narrowing, the values read back on OK, and failures of the
// list readers reported instead of thrown.

#include "defectsfixture.h"

#include "modules/Fehler/filterdlg.h"

#include "host/shellware/checklist.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/systools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kAlle = QStringLiteral("<alle>");

class FilterDlgTest : public DefectsTest
{
protected:
    void SetUp() override
    {
        DefectsTest::SetUp();
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (501, 'Zeller', 'Udo', 1)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (502, 'Abel', 'Karin', 1)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP, DD) values (503, 'Alt', 'Otto', 1, current_timestamp)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (504, 'Aachen', 'Kunde', 2)");
        exec("insert into ARTIKEL (ID, BEZEICHNUNG, AKTIV) values (601, 'Bluse', 1)");
        exec("insert into ARTIKEL (ID, BEZEICHNUNG, AKTIV) values (602, 'Rock', 0)");
        exec("insert into ARTIKEL (ID, BEZEICHNUNG, AKTIV) values (603, 'Anzug', 1)");
        exec("insert into MATERIAL (ID, NAME1, NAME2) values (801, 'Seide', 'rot')");
        exec("insert into MATERIAL (ID, NAME1) values (802, 'Wolle')");
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (701, 'Garn', 'Garn AG', 2)");
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (702, 'Kunde', 'Kunde KG', 3)");
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP) values (703, 'Handel', 'Handel GmbH', 4)");
        exec("insert into FIRMEN (ID, KURZBEZEICHNUNG, BEZEICHNUNG, TYP, DD) values (704, 'Alt', 'Alt OHG', 4, current_timestamp)");
        exec("insert into FEHLER (ID, FEHLERTYP, PANUMMER, FIRMEN_ID) values (901, 2, 12345, 703)");
        exec("insert into FEHLER (ID, FEHLERTYP, PANUMMER, KUNDEN_ID) values (902, 3, 222, 702)");
        exec("insert into FEHLER (ID, FEHLERTYP, PANUMMER, MAT_LIEFERANT_ID) values (903, 1, 333, 701)");
        exec("insert into FEHLER (ID, FEHLERTYP, PANUMMER, FIRMEN_ID, DD) values (904, 2, 444, 703, current_timestamp)");
        exec("insert into FEHLER (ID, FEHLERTYP, PANUMMER, FIRMEN_ID) values (905, 2, 0, 703)");
    }
    void TearDown() override
    {
        m_dlg.reset();
        DefectsTest::TearDown();
    }

    // The dialog as a list fills it: caller, then the criteria, all open unless given.
    TFrmFilter *open(int caller)
    {
        m_dlg = std::make_unique<TFrmFilter>();
        m_dlg->setCallerForm(caller);
        m_dlg->setMitarbeiter_ID(-1);
        m_dlg->setArtikel_ID(-1);
        m_dlg->setMaterial_ID(-1);
        m_dlg->setFirmen_ID(-1);
        m_dlg->setHasBetriebsmappe(false);
        m_dlg->setPANummer(-1);
        m_dlg->setFirmen_Check(1);
        m_dlg->CBFTyp->addItems({kAlle, QStringLiteral("Materialfehler"), QStringLiteral("Lieferantenfehler"),
                                 QStringLiteral("Kundenreklamation")});
        m_dlg->CBFTyp->setCurrentIndex(0);
        m_dlg->show();
        return m_dlg.get();
    }
    static void dropDown(QComboBox *cb)
    {
        cb->showPopup();
        cb->hidePopup();
    }
    static QStringList texts(const QComboBox *cb)
    {
        QStringList out;
        for (int i = 0; i < cb->count(); ++i)
            out << cb->itemText(i);
        return out;
    }
    static void choose(QComboBox *cb, const QVariant &data)
    {
        const int i = cb->findData(data);
        ASSERT_GE(i, 0) << data.toString().toStdString();
        cb->setCurrentIndex(i);
    }
    void press(const char *button) { m_dlg->findChild<QPushButton *>(QString::fromLatin1(button))->click(); }
    template <class W>
    W *child(const char *name)
    {
        W *w = m_dlg->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void leave(QWidget *w)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }

    std::unique_ptr<TFrmFilter> m_dlg;
};

QList<QComboBox *> Criteria(TFrmFilter *d)
{
    return {d->CBMitarbeiter, d->CBArtikel, d->CBMaterial, d->CBFirma, d->cbPANummer};
}

// All criteria open: every list shows "<alle>" alone and nothing is read, so even a broken
// connection goes unnoticed until a list drops down.
TEST_F(FilterDlgTest, AllCriteriaOpenShowAlleWithoutReadingTheDatabase)
{
    m_dlg = std::make_unique<TFrmFilter>();
    m_db->db().close();
    m_dlg->setCallerForm(1);
    for (const char *prop : {"Mitarbeiter_ID", "Artikel_ID", "Material_ID", "Firmen_ID", "PANummer"})
        ASSERT_TRUE(m_dlg->setProperty(prop, qint64(-1))) << prop;
    m_dlg->setProperty("Firmen_Check", 1);
    m_dlg->show();
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Filter"));
    EXPECT_TRUE(Dialogs::history().isEmpty());
    EXPECT_TRUE(Systools::Protocol::instance().lines().isEmpty());
    for (QComboBox *cb : Criteria(m_dlg.get())) {
        SCOPED_TRACE(cb->objectName().toStdString());
        EXPECT_EQ(texts(cb), QStringList{kAlle});
        EXPECT_EQ(cb->currentText(), kAlle);
        EXPECT_EQ(cb->currentData().toLongLong(), -1);
    }
    // Company types were read when the dialog was made, "<alle>" first and chosen.
    EXPECT_EQ(texts(m_dlg->cbFirmentyp),
              (QStringList{kAlle, QStringLiteral("Eigene Firma"), QStringLiteral("Filiale"),
                           QStringLiteral("Materiallieferant"), QStringLiteral("Kunde"), QStringLiteral("Artikellieferant")}));
    EXPECT_EQ(m_dlg->cbFirmentyp->currentIndex(), 0);
    EXPECT_TRUE(m_dlg->cbCheck->isChecked());
    EXPECT_EQ(m_dlg->EvonDat->text(), QStringLiteral("<offen>"));

    // OK hands every criterion back open.
    press("btnOK");
    EXPECT_EQ(m_dlg->ModalResult, 1);
    EXPECT_EQ(m_dlg->Mitarbeiter_ID(), -1);
    EXPECT_EQ(m_dlg->Artikel_ID(), -1);
    EXPECT_EQ(m_dlg->Material_ID(), -1);
    EXPECT_EQ(m_dlg->Firmen_ID(), -1);
    EXPECT_EQ(m_dlg->PANummer(), -1);
    EXPECT_EQ(m_dlg->Firmen_Check(), 1);
}

// A list that cannot be read is reported under its own context; the dialog goes on with "<alle>".
TEST_F(FilterDlgTest, FailingListsAreReportedNotThrown)
{
    TFrmFilter *d = open(1);
    m_db->db().close();
    const struct
    {
        QComboBox *combo;
        const char *context;
    } cases[] = {
        {d->CBMitarbeiter, "TFrmFilter..CBMitarbeiterDropDown"},
        {d->CBArtikel, "TFrmFilter..CBArtikelDropDown"},
        {d->CBMaterial, "TFrmFilter..CBMaterialDropDown"},
        {d->CBFirma, "TFrmFilter..CBFirmaDropDown"},
        {d->cbPANummer, "TFrmFilter..cbPANummerDropDown"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.context);
        Dialogs::expectMessage();
        dropDown(c.combo);
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
        ASSERT_FALSE(Systools::Protocol::instance().lines().isEmpty());
        EXPECT_EQ(Systools::Protocol::instance().lines().last().context, QString::fromLatin1(c.context));
        EXPECT_EQ(texts(c.combo), QStringList{kAlle});
        EXPECT_EQ(c.combo->currentText(), kAlle);
    }
    // Setting a criterion reads its list: reported the same way.
    Systools::Protocol::instance().clear();
    Dialogs::expectMessage();
    d->setArtikel_ID(601);
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    ASSERT_FALSE(Systools::Protocol::instance().lines().isEmpty());
    EXPECT_EQ(Systools::Protocol::instance().lines().last().context, QStringLiteral("TFrmFilter..CBArtikelDropDown"));
    EXPECT_EQ(d->CBArtikel->currentText(), kAlle);
}

TEST(FilterQuickPeriod, WholeDaysMonthsAndTheTurnOfTheYear)
{
    const struct
    {
        QDate today;
        int choice;
        QDate von, bis;
    } cases[] = {
        {QDate(2008, 2, 15), 0, QDate(2008, 2, 14), QDate(2008, 2, 15)},
        {QDate(2008, 1, 1), 0, QDate(2007, 12, 31), QDate(2008, 1, 1)},
        {QDate(2008, 2, 15), 1, QDate(2008, 2, 15), QDate(2008, 2, 22)},
        {QDate(2008, 12, 28), 1, QDate(2008, 12, 28), QDate(2009, 1, 4)},
        {QDate(2008, 2, 15), 2, QDate(2008, 2, 1), QDate(2008, 2, 29)},
        {QDate(2009, 2, 15), 2, QDate(2009, 2, 1), QDate(2009, 2, 28)},
        {QDate(2008, 12, 31), 2, QDate(2008, 12, 1), QDate(2008, 12, 31)},
        {QDate(2008, 3, 31), 3, QDate(2008, 2, 1), QDate(2008, 2, 29)},
        {QDate(2008, 1, 10), 3, QDate(2007, 12, 1), QDate(2007, 12, 31)},
        {QDate(2008, 1, 31), 3, QDate(2007, 12, 1), QDate(2007, 12, 31)},
        {QDate(2008, 12, 5), 3, QDate(2008, 11, 1), QDate(2008, 11, 30)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " choice " + std::to_string(c.choice));
        const QPair<QDate, QDate> p = TFrmFilter::QuickPeriod(c.choice, c.today);
        EXPECT_EQ(p.first, c.von);
        EXPECT_EQ(p.second, c.bis);
    }
}

// The buttons write today's periods as German dates; the period edits take typed short dates,
// blank is open, and a text that is no date is refused on leaving and on OK.
TEST_F(FilterDlgTest, PeriodButtonsAndEdits)
{
    TFrmFilter *d = open(1);
    const char *buttons[] = {"btnSeitGestern", "btnNaechste7Tage", "btnAktuellerMonat", "btnLetzterMonat"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(buttons[i]);
        press(buttons[i]);
        const QPair<QDate, QDate> p = TFrmFilter::QuickPeriod(i, QDate::currentDate());
        EXPECT_EQ(d->EvonDat->text(), p.first.toString(QStringLiteral("dd.MM.yyyy")));
        EXPECT_EQ(d->EbisDat->text(), p.second.toString(QStringLiteral("dd.MM.yyyy")));
    }

    d->EvonDat->clear();
    QTest::keyClicks(d->EvonDat, QStringLiteral("25x03/"));
    EXPECT_EQ(d->EvonDat->text(), QStringLiteral("2503"));
    leave(d->EvonDat);
    EXPECT_EQ(d->EvonDat->text(), QStringLiteral("25.03.%1").arg(QDate::currentDate().year()));
    d->EbisDat->setText(QStringLiteral("  "));
    leave(d->EbisDat);
    EXPECT_EQ(d->EbisDat->text(), QStringLiteral("<offen>"));
    leave(d->EbisDat);
    EXPECT_EQ(d->EbisDat->text(), QStringLiteral("<offen>"));

    d->EbisDat->setText(QStringLiteral("31.02."));
    Dialogs::expectMessage(QStringLiteral("31.02."));
    leave(d->EbisDat);
    EXPECT_EQ(d->EbisDat->text(), QStringLiteral("31.02."));
    Dialogs::expectMessage(QStringLiteral("31.02."));
    press("btnOK");
    EXPECT_EQ(d->ModalResult, 0);
    d->EbisDat->setText(QStringLiteral("3103"));
    press("btnOK");
    EXPECT_EQ(d->ModalResult, 1);
    EXPECT_EQ(d->EbisDat->text(), QStringLiteral("31.03.%1").arg(QDate::currentDate().year()));
}

// "PA-Nummer" takes five digits at most; an empty or "<alle>" text is no restriction.
TEST_F(FilterDlgTest, OrderNumberTakesDigitsOnly)
{
    TFrmFilter *d = open(1);
    QLineEdit *edit = d->cbPANummer->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("12a"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    QTest::keyClicks(edit, QStringLiteral("3 4-5678"));
    EXPECT_EQ(edit->text(), QStringLiteral("12345"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    press("btnOK");
    EXPECT_EQ(d->PANummer(), 1234);

    const struct
    {
        const char *text;
        qint64 nummer;
    } cases[] = {{"", -1}, {"<alle>", -1}, {"0815", 815}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        d->setPANummer(4711);
        EXPECT_EQ(edit->text(), QStringLiteral("4711"));
        d->cbPANummer->setEditText(QString::fromLatin1(c.text));
        press("btnOK");
        EXPECT_EQ(d->PANummer(), c.nummer);
    }
    // "<alle>" gives way to the first digit typed.
    d->setPANummer(-1);
    edit->setCursorPosition(int(edit->text().size()));
    QTest::keyClicks(edit, QStringLiteral("7"));
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
}

// Setting a criterion reads its list and selects the entry; the lists hold what the filter can use.
TEST_F(FilterDlgTest, CriteriaReadTheirListsAndOkReadsBack)
{
    TFrmFilter *d = open(1);
    d->setMitarbeiter_ID(502);
    d->setArtikel_ID(601);
    d->setMaterial_ID(802);
    d->setFirmen_ID(702);
    d->setPANummer(222);
    d->setFirmen_Check(0);
    EXPECT_EQ(texts(d->CBMitarbeiter), (QStringList{kAlle, QStringLiteral("Abel, Karin"), QStringLiteral("Zeller, Udo")}));
    EXPECT_EQ(d->CBMitarbeiter->currentText(), QStringLiteral("Abel, Karin"));
    EXPECT_EQ(texts(d->CBArtikel), (QStringList{kAlle, QStringLiteral("Anzug"), QStringLiteral("Bluse")}));
    EXPECT_EQ(d->CBArtikel->currentText(), QStringLiteral("Bluse"));
    EXPECT_EQ(texts(d->CBMaterial), (QStringList{kAlle, QStringLiteral("Seide rot"), QStringLiteral("Wolle")}));
    EXPECT_EQ(d->CBMaterial->currentText(), QStringLiteral("Wolle"));
    EXPECT_EQ(texts(d->CBFirma), (QStringList{kAlle, QStringLiteral("Garn AG, Garn"), QStringLiteral("Handel GmbH, Handel"),
                                              QStringLiteral("Kunde KG, Kunde")}));
    EXPECT_EQ(d->CBFirma->currentText(), QStringLiteral("Kunde KG, Kunde"));
    EXPECT_EQ(d->cbPANummer->currentText(), QStringLiteral("222"));
    EXPECT_FALSE(d->cbCheck->isChecked());

    // Cancel hands nothing back.
    choose(d->CBArtikel, 603);
    press("btnAbbrechen");
    EXPECT_EQ(d->ModalResult, 2);
    EXPECT_EQ(d->Artikel_ID(), 601);

    // The user's changes; a list read once is not read again, nor is the choice in it reset.
    choose(d->CBMitarbeiter, 501);
    exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (505, 'Berg', 'Eva', 1)");
    dropDown(d->CBMitarbeiter);
    EXPECT_EQ(d->CBMitarbeiter->count(), 3);
    EXPECT_EQ(d->CBMitarbeiter->currentData().toLongLong(), 501);
    choose(d->CBArtikel, qint64(-1));
    choose(d->CBFirma, 703);
    d->cbCheck->setChecked(true);
    d->cbPANummer->setEditText(QStringLiteral("333"));
    press("btnOK");
    EXPECT_EQ(d->ModalResult, 1);
    EXPECT_EQ(d->Mitarbeiter_ID(), 501);
    EXPECT_EQ(d->Artikel_ID(), -1);
    EXPECT_EQ(d->Material_ID(), 802);
    EXPECT_EQ(d->Firmen_ID(), 703);
    EXPECT_EQ(d->Firmen_Check(), 1);
    EXPECT_EQ(d->PANummer(), 333);

    // Values not in the lists: the first entry; for the employee the choice stays.
    TFrmFilter *e = open(1);
    e->setArtikel_ID(602);
    EXPECT_EQ(e->CBArtikel->currentText(), kAlle);
    e->setMitarbeiter_ID(501);
    e->setMitarbeiter_ID(503);
    EXPECT_EQ(e->CBMitarbeiter->currentText(), QStringLiteral("Zeller, Udo"));
}

// In company mode the company controls are locked on the caller's company, and the order
// numbers offered are those of its defects.
TEST_F(FilterDlgTest, CompanyModeLocksTheCompanyControls)
{
    TFrmFilter *d = open(1);
    d->setFirmen_ID(703);
    d->setHasBetriebsmappe(true);
    EXPECT_EQ(d->CBFirma->currentData().toLongLong(), 703);
    EXPECT_EQ(d->CBFirma->currentText(), QStringLiteral("Handel GmbH, Handel"));
    for (const char *name : {"CBFirma", "lblFirma", "cbFirmentyp", "lblFirmentyp", "cbCheck", "cbPANummer", "lblPANummer"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(child<QWidget>(name)->isEnabled());
    }
    for (QWidget *w : {static_cast<QWidget *>(d->CBMitarbeiter), static_cast<QWidget *>(d->CBArtikel),
                       static_cast<QWidget *>(d->CBMaterial)})
        EXPECT_TRUE(w->isEnabled());
    dropDown(d->cbPANummer);
    EXPECT_EQ(texts(d->cbPANummer), (QStringList{kAlle, QStringLiteral("12345")}));
    EXPECT_EQ(d->cbPANummer->currentText(), kAlle);
    press("btnOK");
    EXPECT_EQ(d->Firmen_ID(), 703);

    // Without company mode every living defect's number is offered.
    TFrmFilter *e = open(1);
    dropDown(e->cbPANummer);
    EXPECT_EQ(texts(e->cbPANummer), (QStringList{kAlle, QStringLiteral("222"), QStringLiteral("333"), QStringLiteral("12345")}));
    EXPECT_TRUE(e->CBFirma->isEnabled());
}

// The company type narrows the company list only while it has not been read.
TEST_F(FilterDlgTest, CompanyTypeChosenFirstNarrowsTheCompanies)
{
    TFrmFilter *d = open(1);
    choose(d->cbFirmentyp, qint64(2));
    dropDown(d->CBFirma);
    EXPECT_EQ(texts(d->CBFirma), (QStringList{kAlle, QStringLiteral("Garn AG, Garn")}));
    EXPECT_EQ(d->CBFirma->currentText(), kAlle);
    choose(d->cbFirmentyp, qint64(4));
    dropDown(d->CBFirma);
    EXPECT_EQ(texts(d->CBFirma), (QStringList{kAlle, QStringLiteral("Garn AG, Garn")}));
}

// The notes list: its order list and check box, no company or employee controls, the note
// options on a page of their own; the option bits go in and come back.
TEST_F(FilterDlgTest, NotesCallerOffersTheOptions)
{
    TFrmFilter *d = open(2);
    d->setFlags(0x5);
    EXPECT_EQ(texts(d->CBSortierung), (QStringList{QStringLiteral("Datum"), QStringLiteral("Fehlertyp"),
                                                   QStringLiteral("Mitarbeiter"), QStringLiteral("Fehlernummer")}));
    EXPECT_EQ(d->cbErledigt->text(), QStringLiteral("ausgeblendete anzeigen"));
    for (QWidget *w : Criteria(d))
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(d->cbCheck->isVisible());
    EXPECT_FALSE(d->cbFirmentyp->isVisible());
    auto *pages = child<QTabWidget>("pcFilter");
    EXPECT_TRUE(pages->tabBar()->isVisible());
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("tsFilter"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Notizoptionen"));

    auto *options = child<TCheckList>("clOptionen");
    ASSERT_EQ(options->Count(), 6);
    EXPECT_EQ(options->item(4)->text(), QStringLiteral("zurück an Hersteller"));
    EXPECT_FALSE(options->item(0)->icon().isNull());
    EXPECT_EQ(options->CheckedObjects(), (QList<qint64>{0, 2}));
    options->SetChecked(0, false);
    options->SetChecked(4, true);
    press("btnOK");
    EXPECT_EQ(d->Flags(), 0x14);

    // The defect list sees page "Filter" alone, with its own order list and label.
    TFrmFilter *e = open(1);
    auto *pagesE = child<QTabWidget>("pcFilter");
    EXPECT_FALSE(pagesE->tabBar()->isVisible());
    EXPECT_FALSE(pagesE->isTabVisible(1));
    EXPECT_EQ(texts(e->CBSortierung),
              (QStringList{QStringLiteral("Datum"), QStringLiteral("Fehlertyp"), QStringLiteral("Firma"),
                           QStringLiteral("Mitarbeiter"), QStringLiteral("Fehlernummer"), QStringLiteral("PA-Nummer")}));
    EXPECT_EQ(e->cbErledigt->text(), QStringLiteral("erledigte anzeigen"));
}

// Pictures of the dialog for both callers with filled lists (looked at by eye).
TEST_F(FilterDlgTest, Screenshots)
{
    const QString dir = QStringLiteral("/tmp/filter-shots");
    QDir().mkpath(dir);
    for (int caller : {1, 2}) {
        TFrmFilter *d = open(caller);
        d->setMitarbeiter_ID(502);
        d->setArtikel_ID(601);
        d->setMaterial_ID(801);
        d->setFirmen_ID(703);
        d->setPANummer(12345);
        d->setFlags(0x3);
        d->EvonDat->setText(QStringLiteral("01.02.2008"));
        QApplication::processEvents();
        EXPECT_TRUE(d->grab().save(QDir(dir).filePath(QStringLiteral("filter-caller%1.png").arg(caller))));
        if (caller == 2) {
            child<QTabWidget>("pcFilter")->setCurrentIndex(1);
            QApplication::processEvents();
            EXPECT_TRUE(d->grab().save(QDir(dir).filePath(QStringLiteral("filter-caller2-options.png"))));
        }
    }
}

} // namespace
