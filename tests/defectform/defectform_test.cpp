// The defect form (TMangelbogenForm): the layout of each defect type, notes, the cost table with
// its totals, the note options and the selection taken from a defect list, checked on the PDFs
// it writes (text through pdftotext, pages through pdfinfo).

#include "support/pdftext.h"
#include "support/reporthome.h"
#include "support/testdb.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/moduleinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "kit/reportform.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/reportobject.h"
#include "platform/report/template.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using testing_fd::pdfText;

namespace {

// The printed line holding `text`, blanks collapsed; empty when there is none.
QString lineWith(const QString &all, const QString &text)
{
    // The first matching line wins; simplified() trims it and turns every run of blanks into one
    // space, so column gaps in the pdftotext output become single spaces, as the expected lines
    // assume.
    for (const QString &line : all.split(QLatin1Char('\n')))
        if (line.contains(text))
            return line.simplified();
    // An empty result lets a test expect QString() for a field that a layout leaves out, such as
    // the article line of type 1.
    return QString();
}

// The one line the tests use as the linked defect list: the list publishes the current defect
// and its type.
class DefectListStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 Fehler_ID MEMBER id)
    Q_PROPERTY(int FehlerTyp MEMBER typ)
public:
    // Q_PROPERTY MEMBER makes this field readable through QObject::property under the name
    // Fehler_ID; the tests pass this object as the sender of action 8.
    qint64 id = -1;
    // Read as FehlerTyp; -1 is the value before a test sets one.
    int typ = -1;
};

// One FKOSTEN row; a typ that has no cost kind, such as 99, still prints as a row, only without
// the kind text.
struct Cost
{
    const char *bezeichnung;
    int anzahl;
    double kosten;
    int typ;
};

} // namespace

class DefectFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a new database, and the data module is pointed at it before the module
        // library and the form are set up.
        m_db = std::make_unique<testing_fd::TestDb>();
        Dm::DatenModul()->setDatabase(&m_db->db());
        testing_fd::setUpReportHome(m_home.path());
        testing_fd::loadModuleLibrary(QStringLiteral(FD_MANGELBOGEN_MDL), QStringLiteral("TMangelbogenForm"));
        // Firm 1 is the supplier and firm 2 the customer of every defect written by addDefect.
        exec("insert into FIRMEN (ID, BEZEICHNUNG, PLZ, ORT, STRASSE, TYP) "
             "values (1, 'Weberei Nord GmbH', '28195', 'Bremen', 'Am Wall 12', 2)");
        exec("insert into FIRMEN (ID, BEZEICHNUNG, PLZ, ORT, STRASSE, TYP) "
             "values (2, 'Modehaus Süd KG', '80331', 'München', 'Kaufingerstraße 5', 3)");
        // Person 10 is the finder printed as "Prüfer, Paul"; person 12 is the PERSONALID of every
        // note and is printed as "Berger, Lena" in the note lines.
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (10, 'Prüfer', 'Paul', 1)");
        // The customer contact belongs to firm 2, the defect's customer.
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP, FIRMEN_ID) values (11, 'Kontakt', 'Karla', 2, 2)");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, TYP) values (12, 'Berger', 'Lena', 1)");
        exec("insert into ARTIKEL (ID, BEZEICHNUNG, DIZEVAVO, AKTIV) values (20, 'Bluse Sommer', 'DZ-4711', 1)");
        exec("insert into MATERIAL (ID, MATNUMMER, NAME1, NAME2, LIEFERER_ID) values (30, 'M-30', 'Seide', 'rot', 1)");
    }
    void TearDown() override
    {
        // The form is destroyed first, then the data module is detached and the database dropped,
        // in that order.
        if (m_form)
            Modinfo::DestroyForm(m_form);
        // A dialog expectation that a test registered but that never came up fails the test here.
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << "an expected dialog did not appear";
        Dialogs::clearExpectations();
        Dm::DatenModul()->setDatabase(nullptr);
        m_db.reset();
    }

    void exec(const QString &sql)
    {
        // Each statement commits its own write transaction, so the form later reads every row
        // inserted in the test's setup.
        db::Transaction tr(&m_db->db(), db::Transaction::writeParams());
        tr.start();
        db::Query q(&m_db->db(), &tr);
        q.setSql(sql);
        q.exec();
        tr.commit();
    }

    // A defect of `typ` found by Paul Prüfer: supplier, customer, article and material set,
    // 25 of 500 pieces, `berechnet` charged.
    void addDefect(int id, int typ, double berechnet = 0, const QString &beschreibung = QStringLiteral("Naht offen"))
    {
        // Fixed values show up in the PDF: PANUMMER 4711 on the supplier line, 25 of 500 on the
        // count line, and URSACHE 20 as "Materiallieferant". beschreibung goes between quotes as
        // it is, so it must not contain a single quote. %3 takes berechnet with two decimals and a
        // point, so 120.0 is written as 120.00.
        exec(QStringLiteral("insert into FEHLER (ID, FEHLERTYP, FIRMEN_ID, KUNDEN_ID, KUNDENPERS_ID, ARTIKEL_ID, "
                            "MATERIAL_ID, ARTIKELANZAHL, FEHLERANZAHL, BERECHNET, URSACHE, PANUMMER, DATUM, "
                            "MITARBEITER_ID, BESCHREIBUNG, BEMERKUNG, ERLEDIGT, DATEIEN) values (%1, %2, 1, 2, 11, 20, "
                            "30, 500, 25, %3, 20, 4711, '2026-03-02 09:30', 10, '%4', "
                            "'Faden zu schwach gespannt.', 0, 2)")
                 .arg(id)
                 .arg(typ)
                 .arg(berechnet, 0, 'f', 2)
                 .arg(beschreibung));
    }
    // The same dc fills both DC and DM; the printed creation time comes from it, so notes are
    // ordered by dc. flag holds the option bits.
    void addNote(int id, int fehler, const QString &text, const QString &dc, int flag = 0)
    {
        exec(QStringLiteral("insert into FENOTIZ (ID, FEHLER_ID, PERSONALID, TERMIN, BETREFF, TEXT, FLAG, "
                            "ANGELEGT_VON, DC, DM) values (%1, %2, 12, '2026-04-01', 'Rückfrage', '%3', %4, "
                            "'chefin', '%5', '%5')")
                 .arg(id)
                 .arg(fehler)
                 .arg(text)
                 .arg(flag)
                 .arg(dc));
    }
    // IDs count up from m_costId, starting at 1001, so rows from several calls in one test never
    // share an ID.
    void addCosts(int fehler, const std::vector<Cost> &costs)
    {
        for (const Cost &c : costs)
            exec(QStringLiteral("insert into FKOSTEN (ID, FEHLER_ID, BEZEICHNUNG, ANZAHL, KOSTEN, TYP) "
                                "values (%1, %2, '%3', %4, %5, %6)")
                     .arg(++m_costId)
                     .arg(fehler)
                     .arg(QString::fromUtf8(c.bezeichnung))
                     .arg(c.anzahl)
                     .arg(c.kosten, 0, 'f', 2)
                     .arg(c.typ));
    }

    kit::ReportForm *form()
    {
        // The form is created on first use and kept until TearDown destroys it.
        if (!m_form)
            m_form = Modinfo::ReportForm(QStringLiteral("TMangelbogenForm"));
        // A form of another class fails the test and yields null here.
        auto *f = qobject_cast<kit::ReportForm *>(m_form);
        EXPECT_NE(f, nullptr);
        return f;
    }
    bool action(int code, QObject *sender = nullptr)
    {
        bool result = false;
        // Without a sender the form's own RMI is passed. RMIAction writes its answer into result,
        // which is returned; after a defect is taken with code 8, codes 4 and 5 answer true.
        form()->RMIAction(sender ? sender : form()->RMI, code, result);
        return result;
    }

    // The report written to a PDF in the test's folder (`selection` as `--select` gives it); the
    // text of all pages.
    QString exportPdf(const QVariant &selection = QVariant(), const QString &name = QStringLiteral("formular.pdf"))
    {
        m_pdf = QDir(m_home.path()).filePath(name);
        // An old file is removed first, so the existence check below reflects only this export.
        QFile::remove(m_pdf);
        const QString error = form()->ExportPdf(m_pdf, selection);
        EXPECT_EQ(error, QString()) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(m_pdf));
        // When FD_DEFECTFORM_PDF_DIR is set, each PDF is also copied there under the same name.
        if (!qEnvironmentVariableIsEmpty("FD_DEFECTFORM_PDF_DIR"))
            QFile::copy(m_pdf, QDir(qEnvironmentVariable("FD_DEFECTFORM_PDF_DIR")).filePath(name));
        return pdfText(m_pdf);
    }
    // The FILTER macro of the form's "Fehler" dataset; the tests see " and F.ID = <id> " for a
    // single defect and an empty string without a selection.
    QString filter() { return form()->findChild<db::DataSet *>(QStringLiteral("Fehler"))->macro(QStringLiteral("FILTER")); }

    std::unique_ptr<testing_fd::TestDb> m_db;
    QTemporaryDir m_home;
    TWin95Form *m_form = nullptr;
    QString m_pdf;
    // Starts at 1000 and is incremented before use, so the first cost row gets ID 1001.
    int m_costId = 1000;
};

TEST_F(DefectFormTest, BeforeADefectIsChosenNothingIsOfferedAndTheComplaintLayoutIsLoaded)
{
    kit::ReportForm *f = form();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Fehlerformulare"));
    EXPECT_EQ(f->RMI->Description, QStringLiteral("Fehlerformular"));
    EXPECT_EQ(f->RMI->Ident, QStringLiteral("\\Fehlerdoku\\Fehlerformular"));
    // Each linked form is named with a trailing "=".
    EXPECT_EQ(f->RMI->LinkedForms, (QStringList{QStringLiteral("TFehlerVerwaltungForm="), QStringLiteral("TNotizVerwaltungForm="),
                                                QStringLiteral("TFehlerPersVerwaltungForm=")}));
    // A saved design of each layout, told apart by its name.
    for (const char *name : {"FehlerRohw", "FehlerFertig", "FehlerRekl"}) {
        // All three designs start from the ppRekl layout; only the name written into each tells
        // them apart after loading.
        report::Report r = f->findChild<report::TppReport *>(QStringLiteral("ppRekl"))->layout();
        r.name = QStringLiteral("Entwurf ") + QLatin1String(name);
        const QString path = kit::ReportTemplatePath(QStringLiteral("Fehler"), QLatin1String(name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_EQ(report::WriteTemplate(r, path), QString());
    }
    // Before any defect is chosen, codes 4 and 5 answer false.
    EXPECT_FALSE(action(4));
    EXPECT_FALSE(action(5));
    EXPECT_TRUE(action(6));
    // After code 6 the ppRekl report carries the name of the saved FehlerRekl design, so that
    // design was loaded into it; the other two reports keep names that do not start with
    // "Entwurf".
    EXPECT_EQ(f->findChild<report::TppReport *>(QStringLiteral("ppRekl"))->layout().name, QStringLiteral("Entwurf FehlerRekl"));
    for (const char *other : {"ppRohw", "ppFertig"})
        EXPECT_FALSE(f->findChild<report::TppReport *>(QLatin1String(other))->layout().name.startsWith(QStringLiteral("Entwurf")))
            << other;
}

TEST_F(DefectFormTest, EachTypePrintsItsLayoutAlsoWhenOnlyTheIdIsGiven)
{
    addDefect(101, 1);
    addDefect(102, 2);
    addDefect(103, 3);
    struct Case
    {
        int id;
        QString title;
        bool articleAndCustomer;
    };
    const Case cases[] = {{101, QStringLiteral("Fehler - Rohwarenwareneingang"), false},
                          {102, QStringLiteral("Fehler - Fertigwarenwareneingang"), true},
                          {103, QStringLiteral("Fehler - Kundenreklamation"), true}};
    // Each PDF is checked against all three titles: it must contain its own and neither of the
    // others.
    const QStringList titles{cases[0].title, cases[1].title, cases[2].title};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // `--select ID` gives no type: the stored type picks the layout.
        const QString text = exportPdf(c.id);
        EXPECT_EQ(filter(), QStringLiteral(" and F.ID = %1 ").arg(c.id));
        EXPECT_EQ(testing_fd::pdfPageCount(m_pdf), 1);
        for (const QString &t : titles)
            EXPECT_EQ(text.contains(t), t == c.title) << t.toStdString();
        // The title line ends with the defect number, for example "Nr. 102" for defect 102.
        EXPECT_TRUE(lineWith(text, c.title).endsWith(QStringLiteral("Nr. %1").arg(c.id))) << lineWith(text, c.title).toStdString();
        EXPECT_EQ(lineWith(text, QStringLiteral("Fehler entdeckt von:")),
                  QStringLiteral("Fehler entdeckt von: Prüfer, Paul am: 02.03.2026"));
        EXPECT_EQ(lineWith(text, QStringLiteral("Lieferant:")), QStringLiteral("Lieferant: Weberei Nord GmbH PA-Nummer: 4711"));
        EXPECT_TRUE(text.contains(QStringLiteral("28195 Bremen, Am Wall 12")));
        EXPECT_EQ(lineWith(text, QStringLiteral("Material:")), QStringLiteral("Material: Seide rot M-30"));
        EXPECT_EQ(lineWith(text, QStringLiteral("Anzahl:")), QStringLiteral("Anzahl: 25 von gesamt: 500"));
        const QStringList types{QStringLiteral("Rohwaren"), QStringLiteral("Fertigwaren"), QStringLiteral("Kundenreklamation")};
        // c.id - 101 picks the group name: 101 gives index 0, "Rohwaren", and 103 gives index 2,
        // "Kundenreklamation".
        EXPECT_EQ(lineWith(text, QStringLiteral("Fehlergruppe:")), QStringLiteral("Fehlergruppe: ") + types[c.id - 101]);
        EXPECT_EQ(lineWith(text, QStringLiteral("Fehler verursacht:")), QStringLiteral("Fehler verursacht: Materiallieferant"));
        EXPECT_TRUE(text.contains(QStringLiteral("Faden zu schwach gespannt.")));
        // The raw-goods layout (defect 101) prints no article or customer line, so lineWith
        // returns an empty string for those.
        EXPECT_EQ(lineWith(text, QStringLiteral("Artikel:")),
                  c.articleAndCustomer ? QStringLiteral("Artikel: Bluse Sommer DZ-4711") : QString());
        EXPECT_EQ(lineWith(text, QStringLiteral("Kunde:")), c.articleAndCustomer ? QStringLiteral("Kunde: Modehaus Süd KG") : QString());
        EXPECT_EQ(text.contains(QStringLiteral("80331 München, Kaufingerstraße 5")), c.articleAndCustomer);
        EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von 1")));
    }
}

TEST_F(DefectFormTest, ThreeNotesPrintTheHeaderOnceAndThreeNoteLines)
{
    addDefect(201, 3);
    // Entered out of order: printed by creation time.
    addNote(2003, 201, QStringLiteral("Ersatzlieferung zugesagt."), QStringLiteral("2026-03-09 08:00"));
    addNote(2001, 201, QStringLiteral("Lieferant angerufen."), QStringLiteral("2026-03-03 10:15"));
    addNote(2002, 201, QStringLiteral("Muster verschickt."), QStringLiteral("2026-03-05 14:40"));
    addDefect(202, 3, 0, QStringLiteral("Ohne Notizen"));

    // Without a selection the filter is empty and both defects print, one page each, hence two
    // pages.
    const QString text = exportPdf();
    EXPECT_EQ(filter(), QString());
    ASSERT_EQ(testing_fd::pdfPageCount(m_pdf), 2);
    const QString first = pdfText(m_pdf, 1);
    // Each of these header texts appears once on the first page, so the header is not repeated for
    // each of the three notes.
    for (const char *once : {"Fehler - Kundenreklamation", "Fehler entdeckt von:", "Beschreibung:", "Auswertung:",
                             "Erstellung", "Summe der Kosten", "Differenz"})
        EXPECT_EQ(first.count(QLatin1String(once)), 1) << once;
    // The pattern only matches a line holding nothing but "Notizen", so text such as "Keine
    // Notizen vorhanden." does not count; MultilineOption makes ^ and $ match at every line break.
    EXPECT_EQ(first.count(QRegularExpression(QStringLiteral("^[ \\t]*Notizen[ \\t]*$"), QRegularExpression::MultilineOption)), 1);
    const QStringList notes{QStringLiteral("Lieferant angerufen."), QStringLiteral("Muster verschickt."),
                            QStringLiteral("Ersatzlieferung zugesagt.")};
    const QStringList created{QStringLiteral("03.03.2026 10:15"), QStringLiteral("05.03.2026 14:40"),
                              QStringLiteral("09.03.2026 08:00")};
    // Each note's creation time must come after the previous note's text and before its own, so
    // the notes print in the order 2001, 2002, 2003 although they were inserted as 2003, 2001,
    // 2002.
    qsizetype last = first.indexOf(QStringLiteral("Erstellung"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first.count(notes[i]), 1) << notes[i].toStdString();
        const qsizetype at = first.indexOf(created[i]);
        EXPECT_GT(at, last) << created[i].toStdString();
        EXPECT_LT(at, first.indexOf(notes[i]));
        last = first.indexOf(notes[i]);
        // After the creation time, the line holds the ANGELEGT_VON user, the name of person 12 and
        // the TERMIN date.
        EXPECT_EQ(lineWith(first, created[i]), created[i] + QStringLiteral(" chefin Berger, Lena 01.04.2026"));
    }
    EXPECT_FALSE(first.contains(QStringLiteral("Keine Notizen vorhanden.")));
    // The defect without notes says so in place of the note lines, below the same heading.
    const QString second = pdfText(m_pdf, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("Ohne Notizen")));
    EXPECT_EQ(second.count(QStringLiteral("Erstellung")), 1);
    EXPECT_EQ(second.count(QStringLiteral("Keine Notizen vorhanden.")), 1);
    // Counted on the text of both pages without simplifying, so the pattern allows any number of
    // blanks between the user and the name.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("chefin +Berger, Lena"))), 3);
}

TEST_F(DefectFormTest, CostRowsAddUpToTheSumAndTheDifferenceToTheChargedAmount)
{
    // 125 + 50 + 80 + 45 = 300 of which 120 are charged. The last row's type names no cost kind:
    // it is listed all the same, so the rows printed add up to the sum.
    addDefect(301, 2, 120.0);
    addCosts(301, {{"Naht nacharbeiten", 10, 12.5, 1},
                   {"Ware sortieren", 25, 2.0, 2},
                   {"Gutschrift Kunde", 1, 80.0, 4},
                   {"Sonderposten", 3, 15.0, 99}});
    // A second defect with its own costs, charged more than they come to.
    addDefect(302, 1, 1500.0);
    addCosts(302, {{"Eilversand", 2, 612.25, 3}});

    exportPdf();
    ASSERT_EQ(testing_fd::pdfPageCount(m_pdf), 2);
    const QString first = pdfText(m_pdf, 1);
    for (const char *caption : {"Bezeichnung", "Anzahl", "Typ", "Kosten", "Summe"})
        EXPECT_TRUE(lineWith(first, QStringLiteral("Bezeichnung")).contains(QLatin1String(caption))) << caption;
    // Row layout: name, count, kind text, unit price, then row total; 10 × 12,50 gives 125,00 €.
    EXPECT_EQ(lineWith(first, QStringLiteral("Naht nacharbeiten")), QStringLiteral("Naht nacharbeiten 10 Nacharbeit 12,50 € 125,00 €"));
    EXPECT_EQ(lineWith(first, QStringLiteral("Ware sortieren")), QStringLiteral("Ware sortieren 25 Aussortieren 2,00 € 50,00 €"));
    EXPECT_EQ(lineWith(first, QStringLiteral("Gutschrift Kunde")),
              QStringLiteral("Gutschrift Kunde 1 Gutschrift (Artikelpreis) 80,00 € 80,00 €"));
    // Type 99 has no kind text, so the count is followed directly by the price: 3 × 15,00 = 45,00
    // €.
    EXPECT_EQ(lineWith(first, QStringLiteral("Sonderposten")), QStringLiteral("Sonderposten 3 15,00 € 45,00 €"));
    EXPECT_EQ(lineWith(first, QStringLiteral("Summe der Kosten")), QStringLiteral("Summe der Kosten 300,00 €"));
    EXPECT_EQ(lineWith(first, QStringLiteral("Berechnete Kosten")), QStringLiteral("Berechnete Kosten 120,00 €"));
    // 300,00 minus the 120,00 charged leaves 180,00.
    EXPECT_EQ(lineWith(first, QStringLiteral("Differenz")), QStringLiteral("Differenz 180,00 €"));
    // Costs of defect 302 do not leak onto the page of defect 301.
    EXPECT_FALSE(first.contains(QStringLiteral("Eilversand")));
    // The next defect shows only its own cost row; charged above its costs, the difference is negative.
    const QString second = pdfText(m_pdf, 2);
    EXPECT_FALSE(second.contains(QStringLiteral("Sonderposten")));
    // 2 × 612,25 = 1.224,50, printed with a point between thousands.
    EXPECT_EQ(lineWith(second, QStringLiteral("Eilversand")), QStringLiteral("Eilversand 2 Kostenanteil 612,25 € 1.224,50 €"));
    EXPECT_EQ(lineWith(second, QStringLiteral("Summe der Kosten")), QStringLiteral("Summe der Kosten 1.224,50 €"));
    // 1.224,50 minus the 1.500,00 charged gives -275,50.
    EXPECT_EQ(lineWith(second, QStringLiteral("Differenz")), QStringLiteral("Differenz -275,50 €"));
}

TEST_F(DefectFormTest, NoteOptionsAreTheTextsOfTheSetBits)
{
    addDefect(401, 3);
    struct Case
    {
        int flag;
        QString text;
    };
    // Option texts by bit: eilig, Produktion Berlin, Mail an, Sachverhalt weitergegeben, ...
    const Case cases[] = {{(1 << 1) | (1 << 3), QStringLiteral("Produktion Berlin, Sachverhalt weitergegeben")},
                          {1 | (1 << 9), QStringLiteral("eilig")},
                          {1 << 4, QStringLiteral("zurück an Hersteller")}};
    int id = 4000;
    for (const Case &c : cases) {
        ++id;
        // Each note gets a creation day equal to id minus 4000, so the three notes fall on days 1,
        // 2 and 3.
        addNote(id, 401, QStringLiteral("Notiz %1").arg(c.flag), QStringLiteral("2026-03-0%1 10:00").arg(id - 4000), c.flag);
    }
    exportPdf(401);
    // In reading order the wrapped lines of the option column follow each other.
    const QString text = pdfText(m_pdf, 1, false).simplified();
    for (const Case &c : cases)
        EXPECT_TRUE(text.contains(c.text)) << c.text.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("eilig,")));
    // No case sets bit 2, so its text must not appear.
    EXPECT_FALSE(text.contains(QStringLiteral("Mail an")));
}

TEST_F(DefectFormTest, ChosenFromADefectListItTakesTheListsDefectAndType)
{
    addDefect(501, 2);
    addDefect(502, 1);
    DefectListStub list;
    list.id = 501;
    list.typ = 2;
    // No saved design exists, so the built-in layouts print.
    for (const char *name : {"FehlerRohw", "FehlerFertig", "FehlerRekl"})
        EXPECT_FALSE(QFileInfo::exists(kit::ReportTemplatePath(QStringLiteral("Fehler"), QLatin1String(name))));
    // The list is the sender here; its Fehler_ID and FehlerTyp choose the defect.
    action(8, &list);
    EXPECT_TRUE(action(4));
    EXPECT_TRUE(action(5));
    QString text = exportPdf();
    EXPECT_EQ(filter(), QStringLiteral(" and F.ID = 501 "));
    EXPECT_TRUE(text.contains(QStringLiteral("Fehler - Fertigwarenwareneingang")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("Fehler - ")).endsWith(QStringLiteral("Nr. 501")));
    // Only defect 501 is printed; 502 appears nowhere.
    EXPECT_FALSE(text.contains(QStringLiteral("502")));
    // The list's type decides, as the list shows it.
    list.id = 502;
    // Defect 502 is stored as type 1, yet the list says 3, and the complaint layout prints.
    list.typ = 3;
    action(8, &list);
    text = exportPdf();
    EXPECT_TRUE(text.contains(QStringLiteral("Fehler - Kundenreklamation")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("Fehler - ")).endsWith(QStringLiteral("Nr. 502")));
    // The selection stays until the next code 8.
    text = exportPdf();
    // The third export still prints only 502.
    EXPECT_EQ(filter(), QStringLiteral(" and F.ID = 502 "));
}

// A defect of each type with three notes and four cost rows, for looking at the pages
// (FD_DEFECTFORM_PDF_DIR keeps the PDFs).
TEST_F(DefectFormTest, OneDefectOfEachTypeFillsItsPage)
{
    int note = 6000;
    for (int typ = 1; typ <= 3; ++typ) {
        const int id = 600 + typ;
        // Each of the defects 601 to 603 is charged 95,50 and gets the same four cost rows, 300,00
        // in all.
        addDefect(id, typ, 95.5, QStringLiteral("Farbabweichung an der Knopfleiste, mehrere Teile betroffen"));
        addNote(++note, id, QStringLiteral("Lieferant telefonisch informiert; Rückruf bis Freitag erbeten."),
                QStringLiteral("2026-03-03 10:15"), 1 | 4);
        addNote(++note, id,
                QStringLiteral("Muster mit Prüfbericht verschickt. Der Lieferant bestätigt den Eingang und prüft die "
                               "Färbecharge; eine Stellungnahme folgt nach Auswertung im Labor."),
                QStringLiteral("2026-03-05 14:40"), 2 | 8 | 16);
        addNote(++note, id, QStringLiteral("Gutschrift vereinbart."), QStringLiteral("2026-03-09 08:00"), 32);
        addCosts(id, {{"Naht nacharbeiten", 10, 12.5, 1},
                      {"Ware sortieren", 25, 2.0, 2},
                      {"Gutschrift Kunde", 1, 80.0, 4},
                      {"Sonderposten", 3, 15.0, 99}});
    }
    for (int typ = 1; typ <= 3; ++typ) {
        const QString text = exportPdf(600 + typ, QStringLiteral("typ%1.pdf").arg(typ));
        EXPECT_EQ(testing_fd::pdfPageCount(m_pdf), 1);
        // 300,00 minus the 95,50 charged leaves 204,50.
        EXPECT_EQ(lineWith(text, QStringLiteral("Differenz")), QStringLiteral("Differenz 204,50 €"));
        EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von 1")));
    }
}

#include "defectform_test.moc"
