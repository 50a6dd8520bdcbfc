// The master-data print modules and the notes list: titles and captions, filters and orders, the
// selection taken over from the linked window, and --select, checked on the PDFs they write
// (text through pdftotext).

#include "support/pdftext.h"
#include "support/reporthome.h"
#include "support/testdb.h"

#include "host/app/mainwindow.h"
#include "host/app/reports.h"
#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/moduleinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "kit/reportform.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/reportobject.h"
#include "platform/report/template.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using testing_fd::pdfText;

namespace {

// Loads the print modules from the module folder once per process: the check on one known class
// makes every later SetUp skip the load, and a failing ASSERT here ends only this helper while
// gtest still marks the test as failed and lists each module that did not load, one per line.
void loadModules()
{
    if (Modinfo::FindClass(QStringLiteral("TStoffpostenForm")))
        return;
    const Modinfo::LoadResult r = Modinfo::LoadModules(QStringLiteral(FD_PRINTMODULES_DIR), true);
    ASSERT_TRUE(r.failed.isEmpty()) << r.failed.join(QLatin1Char('\n')).toStdString();
}

// Positions of the texts in `all`; -1 for a text that is missing.
QList<qsizetype> positions(const QString &all, const QStringList &texts)
{
    // Each entry is the first occurrence of its text, so with a text printed twice only the first
    // place counts. For example, all = "ab" and texts {"b", "x"} give {1, -1}.
    QList<qsizetype> out;
    for (const QString &t : texts)
        out << all.indexOf(t);
    return out;
}

} // namespace

// Stands for the notes window: its class name and the published filter text the note report
// reads when it is chosen from there.
class TNotizVerwaltungForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString FilterStr READ FilterStr)
public:
    // The Q_PROPERTY makes this readable by property name through the meta-object. That needs moc,
    // which the included printmodules_test.moc at the end of the file provides.
    QString FilterStr() const { return filter; }
    QString filter;
};

// Each test gets a fresh database, a report home in its own temporary folder and the same fixed
// rows, so the tests share nothing but the modules loaded once per process.
class PrintModulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database must exist before it is handed to the data module, and fill() needs both
        // the database and the data module, so it runs last.
        m_db = std::make_unique<testing_fd::TestDb>();
        Dm::DatenModul()->setDatabase(&m_db->db());
        // The report home points at the temporary folder, so saved templates and exported PDFs
        // stay inside this test.
        testing_fd::setUpReportHome(m_home.path());
        loadModules();
        fill();
    }
    void TearDown() override
    {
        // Forms are destroyed while the database is still attached, before the data module is
        // detached and the database dropped.
        for (TWin95Form *f : m_forms)
            Modinfo::DestroyForm(f);
        // A dialog that a test registered as expected but that never showed up is counted here and
        // fails the test. The expectations are then cleared so they cannot carry over into the
        // next test.
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << "an expected dialog did not appear";
        Dialogs::clearExpectations();
        // Detached before the reset so the data module does not keep a pointer to a database that
        // is gone.
        Dm::DatenModul()->setDatabase(nullptr);
        m_db.reset();
    }

    void exec(const QString &sql)
    {
        // Each statement runs in its own write transaction and is committed at once, so the
        // reports read it in later queries.
        db::Transaction tr(&m_db->db(), db::Transaction::writeParams());
        tr.start();
        db::Query q(&m_db->db(), &tr);
        q.setSql(sql);
        q.exec();
        tr.commit();
    }

    // Two suppliers, two customers of type 3 and a dealer of type 1; three materials, three
    // articles (one inactive) in three colours; prices (one inactive); three defects (one
    // deleted) with a note each.
    void fill()
    {
        // IDs the tests rely on: materials 11 to 13, articles 21 to 23, suppliers 101 and 102,
        // customers 201 and 202, dealer 301, defects 41 to 43. Defect 43 has DD set, which the
        // notes test treats as deleted. Note flags 5 and 130 feed the option texts.
        for (const char *sql : {
                 "insert into APP$FARBEN (ID, FARBE) values (901, 'Rot')",
                 "insert into APP$FARBEN (ID, FARBE) values (902, 'Blau')",
                 "insert into APP$FARBEN (ID, FARBE) values (903, 'Gelb')",
                 "insert into FIRMEN (ID, BEZEICHNUNG, TYP, PLZ, ORT, STRASSE, ADRESSENZUSATZ) "
                 "values (101, 'Lieferant Nord', 2, '20095', 'Hamburg', 'Kai 1', 'Tor 3')",
                 "insert into FIRMEN (ID, BEZEICHNUNG, TYP, PLZ, ORT, STRASSE) values (102, 'Lieferant Süd', 2, '80331', 'München', 'Markt 2')",
                 "insert into FIRMEN (ID, BEZEICHNUNG, TYP, PLZ, ORT, STRASSE) values (201, 'Kunde Alpha', 3, '10115', 'Berlin', 'Allee 5')",
                 "insert into FIRMEN (ID, BEZEICHNUNG, TYP, PLZ, ORT) values (202, 'Kunde Beta', 3, '50667', 'Köln')",
                 "insert into FIRMEN (ID, BEZEICHNUNG, TYP) values (301, 'Händler Gamma', 1)",
                 "insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (501, 'Vogel', 'Vera', 1)",
                 "insert into MATERIAL (ID, NAME1, NAME2, MATNUMMER, VARBEZ, LIEFERER_ID) values (11, 'Baumwolle', 'fein', 'M-011', 'gekämmt', 101)",
                 "insert into MATERIAL (ID, NAME1, MATNUMMER, VARBEZ, LIEFERER_ID) values (12, 'Leinen', 'M-012', 'grob', 102)",
                 "insert into MATERIAL (ID, NAME1, MATNUMMER, LIEFERER_ID) values (13, 'Seide', 'M-013', 101)",
                 "insert into ARTIKEL (ID, BEZEICHNUNG, DIZEVAVO, FARBE_ID, AKTIV) values (21, 'Jacke', 'V-21', 901, 1)",
                 "insert into ARTIKEL (ID, BEZEICHNUNG, DIZEVAVO, FARBE_ID, AKTIV) values (22, 'Bluse', 'V-22', 903, 1)",
                 "insert into ARTIKEL (ID, BEZEICHNUNG, DIZEVAVO, FARBE_ID, AKTIV) values (23, 'Altmantel', 'V-23', 902, 0)",
                 "insert into STLISTE (ARTIKEL_ID, MATERIAL_ID, POS) values (21, 11, 1)",
                 "insert into STLISTE (ARTIKEL_ID, MATERIAL_ID, POS) values (22, 11, 1)",
                 "insert into STLISTE (ARTIKEL_ID, MATERIAL_ID, POS) values (23, 11, 1)",
                 "insert into STLISTE (ARTIKEL_ID, MATERIAL_ID, POS) values (21, 12, 2)",
                 "insert into STLISTE (ARTIKEL_ID, MATERIAL_ID, POS) values (22, 13, 2)",
                 "insert into PREISE (ARTIKEL_ID, KUNDEN_ID, VT_ID, PREIS, AKTIV) values (21, 201, 501, 49.9, 1)",
                 "insert into PREISE (ARTIKEL_ID, KUNDEN_ID, PREIS, AKTIV) values (21, 202, 55, 1)",
                 "insert into PREISE (ARTIKEL_ID, KUNDEN_ID, VT_ID, PREIS, AKTIV) values (22, 201, 501, 30, 1)",
                 "insert into PREISE (ARTIKEL_ID, KUNDEN_ID, PREIS, AKTIV) values (21, 301, 12, 1)",
                 "insert into PREISE (ARTIKEL_ID, KUNDEN_ID, PREIS, AKTIV) values (22, 202, 33, 0)",
                 "insert into FEHLER (ID, FEHLERTYP, BESCHREIBUNG, ARTIKEL_ID, MATERIAL_ID, DATUM) "
                 "values (41, 1, 'Naht offen', 21, 11, current_timestamp)",
                 "insert into FEHLER (ID, FEHLERTYP, BESCHREIBUNG, DATUM) values (42, 2, 'Farbe blass', current_timestamp)",
                 "insert into FEHLER (ID, FEHLERTYP, BESCHREIBUNG, DATUM, DD) "
                 "values (43, 1, 'Längst erledigt', current_timestamp, current_timestamp)",
                 "insert into FE_ART (FEHLER_ID, FEHLART_ID) values (41, 1)",
                 "insert into FENOTIZ (FEHLER_ID, PERSONALID, TERMIN, BETREFF, TEXT, FLAG, DC) "
                 "values (41, 501, '2026-03-02', 'Lieferant anrufen', 'Die Naht ist auf der ganzen Länge offen.', 5, '2026-03-01 09:30')",
                 "insert into FENOTIZ (FEHLER_ID, TERMIN, BETREFF, TEXT, FLAG, DC) "
                 "values (42, '2026-03-05', 'Muster prüfen', 'Zwei Muster ans Labor.', 130, '2026-03-02 11:00')",
                 "insert into FENOTIZ (FEHLER_ID, BETREFF, FLAG, DC) values (43, 'Gelöschte Sache', 0, '2026-03-03 08:00')",
             })
            exec(QString::fromUtf8(sql));
    }

    kit::ReportForm *form(const QString &cls)
    {
        // The same form may come back on later calls; it is recorded only once, so TearDown
        // destroys it only once.
        TWin95Form *f = Modinfo::ReportForm(cls);
        if (f && !m_forms.contains(f))
            m_forms << f;
        // qobject_cast gives null for a form that is not a kit::ReportForm. EXPECT rather than
        // ASSERT is used because this helper returns a value; callers that go on check the pointer
        // themselves.
        auto *r = qobject_cast<kit::ReportForm *>(f);
        EXPECT_NE(r, nullptr) << cls.toStdString();
        return r;
    }

    // The report written to a PDF; the text of all pages.
    QString exportPdf(const QString &cls, const QVariant &selection = {})
    {
        // The PDF is named after the report class in the test folder. Any old file is removed
        // first, so a failed export is not hidden by text from an earlier run.
        const QString pdf = QDir(m_home.path()).filePath(cls + QStringLiteral(".pdf"));
        QFile::remove(pdf);
        // An empty error string means the export succeeded; anything else is shown next to the
        // class name.
        const QString error = form(cls)->ExportPdf(pdf, selection);
        EXPECT_EQ(error, QString()) << cls.toStdString() << ": " << error.toStdString();
        // When the environment variable names a folder, each unselected export is also copied
        // there to be looked at. The old copy is removed first because QFile::copy does not
        // overwrite an existing file.
        if (!qEnvironmentVariableIsEmpty("FD_PRINTMODULES_PDF_DIR") && !selection.isValid()) {
            const QString copy = QDir(qEnvironmentVariable("FD_PRINTMODULES_PDF_DIR")).filePath(cls + QStringLiteral(".pdf"));
            QFile::remove(copy);
            QFile::copy(pdf, copy);
        }
        return pdfText(pdf);
    }

    // The current printer writes into a file of the test's folder, so printing can be read back.
    QString printToFile()
    {
        // Format, file name, portrait orientation and a single copy are all set, so one print run
        // yields one PDF at a known path that pdfText can read. Callers remove it before each run.
        const QString printed = QDir(m_home.path()).filePath(QStringLiteral("gedruckt.pdf"));
        QFile::remove(printed);
        QPrinter &printer = kit::CurrentPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setCopyCount(1);
        return printed;
    }

    std::unique_ptr<testing_fd::TestDb> m_db;
    QTemporaryDir m_home;
    QList<TWin95Form *> m_forms;
};

// For each module: its description, menu path, linked window and security level from the manifest,
// then a true result for action codes 4, 5 and 6. After that comes an unselected PDF with the
// title and captions on a single page, stamped with today's date.
TEST_F(PrintModulesTest, EveryModuleHasItsManifestTitleAndCaptions)
{
    struct Case
    {
        const char *cls, *description, *ident, *linked;
        QStringList texts;   // title, captions, summary
    };
    const Case cases[] = {
        {"TDNotizForm", "Notizenliste", "\\Stammdaten\\Notizenliste", "TNotizVerwaltungForm=",
         {"Fehlerverfolgung - Notizen", "Termin:", "Betreff:", "Notiz für:", "Fehler", "Fehler:"}},
        {"TStoffpostenForm", "Material und deren Artikel", "\\Stammdaten\\Material", "TMaterialStammForm=",
         {"Artikel mit dem gewählten Material", "Lieferant:", "Artikel", "MaterialNummer", "Farbe", "Anzahl der Artikel:"}},
        {"TBetriebsstoffForm", "Material der Firma", "\\Betriebsmappe\\Material", "TMaterialListForm=",
         {"Lieferanten - Sortiment", "Artikel", "MaterialNummer", "Variantenbezeichnung", "Anzahl der Artikel:"}},
        {"TKundenpostendruckForm", "Kundenliste eines Artikels", "\\Stammdaten\\Artikel", "TWarenstammForm=",
         {"Artikel - Kundenliste", "Kunde", "Preis", "Vertreter", "Anzahl der Kunden:"}},
        {"TBetriebspostendruckForm", "Artikel der Firma", "\\Betriebsmappe\\Artikel", "TArtikelListForm=",
         {"Kunden - Sortiment", "Artikel", "VeloraNummer", "Preis", "Farbe", "Anzahl der Artikel:"}},
        {"TGliederungsdruckForm", "Stückliste eines Artikels", "\\Stammdaten\\Artikel", "TWarenstammForm=",
         {"Artikel - Stückliste", "Materialbezeichnung", "MaterialNummer", "Position", "Anzahl der Positionen:"}},
    };
    for (const Case &c : cases) {
        const QString cls = QString::fromLatin1(c.cls);
        SCOPED_TRACE(c.cls);
        kit::ReportForm *f = form(cls);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->RMI->Description, QString::fromUtf8(c.description));
        EXPECT_EQ(f->RMI->Ident, QString::fromUtf8(c.ident));
        EXPECT_EQ(f->RMI->LinkedForms, QStringList{QString::fromLatin1(c.linked)});
        EXPECT_EQ(f->RMI->Security, int(fsAll));
        bool result = false;
        // result is reset before every call, so a true left over from the previous code cannot
        // pass for this one.
        for (int code : {4, 5, 6}) {
            result = false;
            f->RMIAction(f->RMI, code, result);
            EXPECT_TRUE(result) << code;
        }
        const QString text = exportPdf(cls);
        for (const QString &t : c.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von 1"))) << text.toStdString();
        // The date is compared in the dd.MM.yyyy form.
        EXPECT_TRUE(text.contains(QStringLiteral("Gedruckt am ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    }
}

// Each report is exported twice. Without a selection, both the selected and the other rows must
// appear. With the selection id, only the selected rows appear.
TEST_F(PrintModulesTest, MenuBeforeAnySelectionPrintsEveryRowAndASelectionOnlyItsOwn)
{
    struct Case
    {
        const char *cls;
        qint64 select;
        QStringList selected, others;
    };
    // For example, TKundenpostendruckForm with 22 is the article Bluse. It shows Kunde Alpha at
    // 30,00 EUR with Vogel as VT_ID 501, and not the Jacke price of 49,90 EUR. Kunde Beta's price
    // of 33 for Bluse is inactive.
    const Case cases[] = {
        {"TStoffpostenForm", 12, {"Leinen", "M-012", "Lieferant Süd", "Markt 2, 80331 München"}, {"Baumwolle, fein", "Seide"}},
        {"TBetriebsstoffForm", 102, {"Lieferant Süd", "Leinen", "grob"}, {"Lieferant Nord", "Baumwolle, fein", "Seide"}},
        {"TKundenpostendruckForm", 22, {"Bluse", "V-22", "Gelb", "Kunde Alpha", "30,00 EUR", "Vogel"}, {"Jacke", "49,90 EUR"}},
        {"TBetriebspostendruckForm", 202, {"Kunde Beta", "Jacke", "55,00 EUR"}, {"Kunde Alpha", "Bluse"}},
        {"TGliederungsdruckForm", 22, {"Bluse", "Baumwolle fein", "Seide", "M-013"}, {"Jacke", "Leinen"}},
        {"TDNotizForm", 42, {"Muster prüfen", "Farbe blass"}, {"Lieferant anrufen", "Naht offen"}},
    };
    for (const Case &c : cases) {
        const QString cls = QString::fromLatin1(c.cls);
        SCOPED_TRACE(c.cls);
        const QString all = exportPdf(cls);
        for (const QString &t : c.selected + c.others)
            EXPECT_TRUE(all.contains(t)) << "all rows: " << t.toStdString() << "\n" << all.toStdString();
        // The id becomes a valid QVariant, which also keeps exportPdf from copying this selected
        // run to the inspection folder.
        const QString one = exportPdf(cls, c.select);
        for (const QString &t : c.selected)
            EXPECT_TRUE(one.contains(t)) << "selection: " << t.toStdString() << "\n" << one.toStdString();
        for (const QString &t : c.others)
            EXPECT_FALSE(one.contains(t)) << "selection: " << t.toStdString() << "\n" << one.toStdString();
    }
}

TEST_F(PrintModulesTest, ArticleZeroPrintsNoCustomers)
{
    // 0 is a valid selection that matches no article, so the title is printed but no customer,
    // article or price.
    const QString text = exportPdf(QStringLiteral("TKundenpostendruckForm"), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("Artikel - Kundenliste")));
    for (const char *t : {"Jacke", "Bluse", "Kunde Alpha", "Kunde Beta", "EUR"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(t))) << t;
}

// Customers Alpha (201) and Beta (202) are type 3. The dealer 301 is type 1 and stays out even
// though its price of 12 for Jacke is active.
TEST_F(PrintModulesTest, CustomerAssortmentListsOnlyCustomersOfType3WithActiveArticlesAndPrices)
{
    const QString text = exportPdf(QStringLiteral("TBetriebspostendruckForm"));
    const QList<qsizetype> at = positions(text, {QStringLiteral("Kunde Alpha"), QStringLiteral("Bluse"), QStringLiteral("Jacke"),
                                                 QStringLiteral("Kunde Beta")});
    for (qsizetype p : at)
        EXPECT_GE(p, 0) << text.toStdString();
    // By company, then by article name.
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
    EXPECT_LT(at[2], at[3]);
    EXPECT_FALSE(text.contains(QStringLiteral("Händler Gamma")));   // type 1
    EXPECT_FALSE(text.contains(QStringLiteral("Altmantel")));       // inactive article
    EXPECT_FALSE(text.contains(QStringLiteral("33,00 EUR")));       // inactive price
    EXPECT_TRUE(text.contains(QStringLiteral("49,90 EUR")));
}

TEST_F(PrintModulesTest, ChosenFromTheMaterialWindowItPrintsItsMaterialInTheOrderOfItsArticleGrid)
{
    const QString printed = printToFile();
    // The material window is opened on material 11 (Baumwolle, used by all three articles), so the
    // report run from it is expected to cover only that material.
    TWin95Form *window = Modinfo::CreateAndRunForm(QStringLiteral("TMaterialstammForm"), {QVariant(qlonglong(11))}, 0);
    ASSERT_NE(window, nullptr);
    m_forms << window;
    // The manifest says "TMaterialStammForm": the class is matched without regard to case.
    ASSERT_STREQ(window->metaObject()->className(), "TMaterialstammForm");
    // The report takes its selection from this published property, so it must already be 11 before
    // printing.
    ASSERT_EQ(Systools::GetCompOrdProp(window, QStringLiteral("Material_ID")), 11);
    auto *grid = window->findChild<QTableView *>(QStringLiteral("ArtikelGrid"));
    ASSERT_NE(grid, nullptr);

    // Ascending by colour name: Blau, Gelb, Rot. Altmantel is an inactive article but is still
    // expected in this list.
    const QStringList ascending{QStringLiteral("Altmantel"), QStringLiteral("Bluse"), QStringLiteral("Jacke")};   // Blau, Gelb, Rot
    struct Case
    {
        int clicks;   // on the colour column
        QStringList order;
    };
    // Clicks add up across cases: the first click sorts ascending, the second case clicks once
    // more and expects the reverse order.
    const Case cases[] = {{1, ascending}, {1, {ascending[2], ascending[1], ascending[0]}}};
    for (const Case &c : cases) {
        for (int i = 0; i < c.clicks; ++i)
            emit grid->horizontalHeader()->sectionClicked(1);
        // The direction is only traced; the order is checked through the printed text.
        const int dir = int(Systools::GetCompOrdProp(window, QStringLiteral("OrderDir")));
        SCOPED_TRACE(dir);
        // The sort column must be the colour column (section 1) before printing, since the report
        // reads it from the window.
        ASSERT_EQ(Systools::GetCompOrdProp(window, QStringLiteral("OrderArtikel")), 1);
        QFile::remove(printed);
        // Printing goes to the current printer, which printToFile has aimed at the file removed
        // just before.
        ASSERT_TRUE(hostapp::runReport(QStringLiteral("TStoffpostenForm"), hostapp::Print, window));
        const QString text = pdfText(printed);
        EXPECT_TRUE(text.contains(QStringLiteral("Baumwolle, fein"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Lieferant Nord")));
        EXPECT_TRUE(text.contains(QStringLiteral("Kai 1, 20095 Hamburg")));
        EXPECT_FALSE(text.contains(QStringLiteral("Leinen")));
        EXPECT_FALSE(text.contains(QStringLiteral("Seide")));
        const QList<qsizetype> at = positions(text, c.order);
        for (int i = 0; i < at.size(); ++i) {
            EXPECT_GE(at[i], 0) << c.order[i].toStdString();
            if (i > 0) {
                EXPECT_LT(at[i - 1], at[i]) << c.order[i - 1].toStdString() << " before " << c.order[i].toStdString();
            }
        }
    }
}

TEST_F(PrintModulesTest, NotesShowTheirOptionTextsAndFollowTheWindowsFilterText)
{
    // The first run has no window, so every note whose defect is not deleted is listed, each with
    // its option texts, person and text.
    QString text = exportPdf(QStringLiteral("TDNotizForm"));
    // FLAG 5: bits 0 and 2; FLAG 130: bit 1 and bit 7, beyond the six options.
    EXPECT_TRUE(text.contains(QStringLiteral("eilig, Mail an"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Produktion Berlin")));
    // No trailing comma after the last option: bit 7 of flag 130 adds neither a text nor a
    // separator.
    EXPECT_FALSE(text.contains(QStringLiteral("Produktion Berlin,")));
    EXPECT_TRUE(text.contains(QStringLiteral("Rohwaren")));
    EXPECT_TRUE(text.contains(QStringLiteral("Fertigwaren")));
    EXPECT_TRUE(text.contains(QStringLiteral("Webfehler")));
    // PERSONALID 501 is printed as "Nachname, Vorname".
    EXPECT_TRUE(text.contains(QStringLiteral("Vogel, Vera")));
    EXPECT_TRUE(text.contains(QStringLiteral("Die Naht ist auf der ganzen Länge offen.")));
    EXPECT_FALSE(text.contains(QStringLiteral("Gelöschte Sache")));   // its defect is deleted

    // Chosen from the notes window, it takes the window's filter text as it is, also for a later
    // run from the menu.
    TNotizVerwaltungForm window;
    // The filter keeps its leading space and newline. It limits the notes to defect type 2 and
    // orders them newest first, so only note 42 is left.
    window.filter = QStringLiteral(" and F.FehlerTyp = 2 \n order by N.DC DESC ");
    const QString printed = printToFile();
    ASSERT_TRUE(hostapp::runReport(QStringLiteral("TDNotizForm"), hostapp::Print, &window));
    text = pdfText(printed);
    EXPECT_TRUE(text.contains(QStringLiteral("Muster prüfen"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Lieferant anrufen")));
    // The later export has no window, yet the filter is still applied: it stays with the report
    // after the run from the window.
    text = exportPdf(QStringLiteral("TDNotizForm"));
    EXPECT_TRUE(text.contains(QStringLiteral("Muster prüfen"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Lieferant anrufen")));
}

// For each case, a changed copy of that report's built-in layout is saved under its own folder and
// name. All three reports are then exported, and only the one whose template was saved may show
// the new title.
TEST_F(PrintModulesTest, SupplierAndBillOfMaterialsReportsHaveTemplatesOfTheirOwn)
{
    // A saved design of the customer's articles ("Mappe/FiArtikel") changes only that report.
    struct Case
    {
        const char *cls, *folder, *name, *title;
    };
    const Case cases[] = {
        {"TBetriebspostendruckForm", "Mappe", "FiArtikel", "Kunden - Sortiment"},
        {"TBetriebsstoffForm", "Mappe", "FiMaterial", "Lieferanten - Sortiment"},
        {"TGliederungsdruckForm", "Stammdaten", "ArtStueckliste", "Artikel - Stückliste"},
    };
    for (const Case &saved : cases) {
        SCOPED_TRACE(saved.cls);
        // The built-in layout comes from the form's ppReport child. Only elements whose text is
        // exactly the title are renamed.
        auto *rep = form(QString::fromLatin1(saved.cls))->findChild<report::TppReport *>(QStringLiteral("ppReport"));
        ASSERT_NE(rep, nullptr);
        report::Report changed = rep->builtIn();
        for (report::Band &b : changed.bands)
            for (report::Element &e : b.elements)
                if (e.text == QString::fromUtf8(saved.title))
                    e.text = QStringLiteral("Eigener Entwurf");
        const QString path = kit::ReportTemplatePath(QString::fromLatin1(saved.folder), QString::fromLatin1(saved.name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        // An empty string from WriteTemplate means it was written.
        ASSERT_EQ(report::WriteTemplate(changed, path), QString());
        for (const Case &c : cases) {
            const QString text = exportPdf(QString::fromLatin1(c.cls));
            // Comparing addresses picks out the same entry of cases, so mine is true for exactly
            // one report per round.
            const bool mine = &c == &saved;
            EXPECT_EQ(text.contains(QStringLiteral("Eigener Entwurf")), mine) << c.cls;
            EXPECT_EQ(text.contains(QString::fromUtf8(c.title)), !mine) << c.cls;
        }
        // The template is removed before the next round, so only one saved design exists at a
        // time.
        QFile::remove(path);
        // A report keeps a loaded layout until the next template replaces it: start afresh.
        for (TWin95Form *f : std::exchange(m_forms, {}))
            Modinfo::DestroyForm(f);
    }
}

// Seventy rows are added to one group of each report so that every list runs past a page, then
// each page is checked for the group subject and one row of column captions.
TEST_F(PrintModulesTest, AGroupGoingOnToTheNextPageRepeatsItsSubjectAndColumnCaptions)
{
    // 70 rows in one group of every list: materials of "Lieferant Nord" that are all in the bill
    // of materials of "Jacke", articles made of "Baumwolle, fein" that "Kunde Alpha" buys, and
    // customers of "Jacke".
    {
        // All 490 inserts share one transaction and one commit.
        db::Transaction tr(&m_db->db(), db::Transaction::writeParams());
        tr.start();
        db::Query q(&m_db->db(), &tr);
        auto run = [&](const QString &sql) {
            q.setSql(sql);
            q.exec();
        };
        // i is padded to two digits (00 to 69), so name order equals number order and "Modell 69"
        // or "Viskose 69" is always the last row.
        for (int i = 0; i < 70; ++i) {
            run(QStringLiteral("insert into MATERIAL (ID, NAME1, MATNUMMER, VARBEZ, LIEFERER_ID) values (%1, 'Viskose %2', 'V-%2', 'glatt', 101)")
                    .arg(1000 + i).arg(i, 2, 10, QLatin1Char('0')));
            // Positions start at 10, after the existing positions 1 and 2 of Jacke's list.
            run(QStringLiteral("insert into STLISTE (ARTIKEL_ID, MATERIAL_ID, POS) values (21, %1, %2)").arg(1000 + i).arg(10 + i));
            run(QStringLiteral("insert into ARTIKEL (ID, BEZEICHNUNG, DIZEVAVO, FARBE_ID, AKTIV) values (%1, 'Modell %2', 'M-%2', 901, 1)")
                    .arg(2000 + i).arg(i, 2, 10, QLatin1Char('0')));
            run(QStringLiteral("insert into STLISTE (ARTIKEL_ID, MATERIAL_ID, POS) values (%1, 11, 1)").arg(2000 + i));
            run(QStringLiteral("insert into PREISE (ARTIKEL_ID, KUNDEN_ID, PREIS, AKTIV) values (%1, 201, 10, 1)").arg(2000 + i));
            run(QStringLiteral("insert into FIRMEN (ID, BEZEICHNUNG, TYP) values (%1, 'Abnehmer %2', 3)")
                    .arg(3000 + i).arg(i, 2, 10, QLatin1Char('0')));
            // Each new type 3 customer gets an active price for Jacke (21), filling the customer
            // list of that article.
            run(QStringLiteral("insert into PREISE (ARTIKEL_ID, KUNDEN_ID, PREIS, AKTIV) values (21, %1, 20, 1)").arg(3000 + i));
        }
        tr.commit();
    }
    struct Case
    {
        const char *cls;
        qint64 select;
        const char *subject, *captions, *lastRow;
    };
    const Case cases[] = {
        {"TStoffpostenForm", 11, "Baumwolle, fein", "Artikel\\s+MaterialNummer\\s+Farbe", "Modell 69"},
        {"TBetriebsstoffForm", 101, "Lieferant Nord", "Artikel\\s+MaterialNummer\\s+Variantenbezeichnung", "Viskose 69"},
        {"TKundenpostendruckForm", 21, "Jacke", "Kunde\\s+Preis\\s+Vertreter", "Abnehmer 69"},
        {"TBetriebspostendruckForm", 201, "Kunde Alpha", "Artikel\\s+VeloraNummer\\s+Preis\\s+Farbe", "Modell 69"},
        {"TGliederungsdruckForm", 21, "Jacke", "Materialbezeichnung\\s+MaterialNummer\\s+Position", "Viskose 69"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        const QString cls = QString::fromLatin1(c.cls);
        // The returned text is not needed: the file is read again page by page below.
        exportPdf(cls, c.select);
        const QString pdf = QDir(m_home.path()).filePath(cls + QStringLiteral(".pdf"));
        const int pages = testing_fd::pdfPageCount(pdf);
        // At least two pages are required, or the page break would never be exercised.
        ASSERT_GE(pages, 2);
        const QRegularExpression captions(QString::fromLatin1(c.captions));
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfText(pdf, page);
            SCOPED_TRACE(text.toStdString());
            // The subject, then the captions, once at the top of the page, before any row.
            const qsizetype subject = text.indexOf(QString::fromUtf8(c.subject));
            const QRegularExpressionMatch m = captions.match(text);
            ASSERT_GE(subject, 0) << page;
            ASSERT_TRUE(m.hasMatch()) << page;
            // On every page the subject comes before the captions, and the captions appear exactly
            // once.
            EXPECT_LT(subject, m.capturedStart()) << page;
            EXPECT_EQ(text.count(captions), 1) << page;
        }
        // Across all pages the last row appears once, so no row is repeated at a page break.
        EXPECT_EQ(pdfText(pdf).count(QString::fromLatin1(c.lastRow)), 1);   // no row printed twice
    }
}

// Two reports share the menu path \Stammdaten\Artikel, so no plain action exists at that path.
// Each gets an entry of "Artikel – description" with its own Vorschau. A path held by one report
// keeps its bare name.
TEST_F(PrintModulesTest, TwoReportsUnderOneMenuPathAreToldApartByTheirDescriptions)
{
    // "Kundenliste eines Artikels" and "Stückliste eines Artikels" both sit at "\Stammdaten\Artikel".
    MainWindow w;
    EXPECT_EQ(w.findAction(QStringLiteral("Berichte/Stammdaten/Artikel")), nullptr);
    QAction *customers = w.findAction(QStringLiteral("Berichte/Stammdaten/Artikel – Kundenliste eines Artikels/Vorschau"));
    QAction *bill = w.findAction(QStringLiteral("Berichte/Stammdaten/Artikel – Stückliste eines Artikels/Vorschau"));
    ASSERT_NE(customers, nullptr);
    ASSERT_NE(bill, nullptr);
    EXPECT_NE(w.findAction(QStringLiteral("Berichte/Stammdaten/Material/Vorschau")), nullptr);   // alone: as it is
}

#include "printmodules_test.moc"
