// The person list (TNamenslisteForm): filter, sort, groups, cleaned texts, footer and the stored
// choices, checked on the PDFs it writes (text through pdftotext, pages through pdfinfo).

#include "support/persondata.h"
#include "support/pdftext.h"
#include "support/reporthome.h"
#include "support/testdb.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/checklist.h"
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

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using testing_fd::pdfText;

namespace {

// One PERSON row as add() writes it; the tests brace-initialise the first four fields, and the
// address and telephone defaults give every row printable values.
struct Person
{
    QString nachname, vorname;
    int typ;
    QString identnr;
    QString plz = QStringLiteral("10115"), ort = QStringLiteral("Berlin");
    QString strasse = QStringLiteral("Hauptstraße 1");
    QString telefon1 = QStringLiteral("030 123456");
    // When true, add() fills DD, and the first test expects any person with DD set to be missing
    // from the list.
    bool deleted = false;
};

} // namespace

class PersonListTest : public ::testing::Test
{
protected:
    // Each test gets a fresh database, attached to the data module before the report form exists,
    // because form() only creates it on first use.
    void SetUp() override
    {
        m_db = std::make_unique<testing_fd::TestDb>();
        Dm::DatenModul()->setDatabase(&m_db->db());
        testing_fd::setUpReportHome(m_home.path());
        testing_fd::loadModuleLibrary(QStringLiteral(FD_NAMENSLISTE_MDL), QStringLiteral("TNamenslisteForm"));
    }
    // The form is destroyed while the database is still attached. Then every queued Dialogs
    // expectation must have been consumed, and the queue is cleared so the next test starts empty.
    // The database is released only after the data module no longer points to it.
    void TearDown() override
    {
        if (m_form)
            Modinfo::DestroyForm(m_form);
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << "an expected dialog did not appear";
        Dialogs::clearExpectations();
        Dm::DatenModul()->setDatabase(nullptr);
        m_db.reset();
    }

    // Creates TNamenslisteForm on the first call and reuses it until a test destroys it and resets
    // m_form to null. If the cast fails, the EXPECT records the failure and null is returned, so
    // callers crash rather than continue silently.
    kit::ReportForm *form()
    {
        if (!m_form)
            m_form = Modinfo::ReportForm(QStringLiteral("TNamenslisteForm"));
        auto *f = qobject_cast<kit::ReportForm *>(m_form);
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Looks the widget up by object name; a missing child is reported with its name and null is
    // returned.
    template <class T>
    T *child(const char *name)
    {
        T *c = form()->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Each person is committed in its own write transaction, so the export's own read sees it. DC
    // and DM get the current time, and the iif sets DD only when DEL is 1.
    void add(const Person &p)
    {
        db::Transaction tr(&m_db->db(), db::Transaction::writeParams());
        tr.start();
        db::Query q(&m_db->db(), &tr);
        q.setSql(QStringLiteral("insert into PERSON (NACHNAME, VORNAME, TYP, IDENTNR, PLZ, ORT, STRASSE, TELEFON1, DC, DM, DD) "
                                "values (:N, :V, :T, :I, :PLZ, :ORT, :STR, :TEL, current_timestamp, current_timestamp, "
                                "iif(:DEL = 1, current_timestamp, null))"));
        q.setParam(QStringLiteral("N"), p.nachname);
        q.setParam(QStringLiteral("V"), p.vorname);
        q.setParam(QStringLiteral("T"), p.typ);
        q.setParam(QStringLiteral("I"), p.identnr);
        q.setParam(QStringLiteral("PLZ"), p.plz);
        q.setParam(QStringLiteral("ORT"), p.ort);
        q.setParam(QStringLiteral("STR"), p.strasse);
        q.setParam(QStringLiteral("TEL"), p.telefon1);
        q.setParam(QStringLiteral("DEL"), p.deleted ? 1 : 0);
        q.exec();
        tr.commit();
    }

    // The report written to a PDF in the test's folder; the text of all pages.
    QString exportPdf(const QString &name = QStringLiteral("liste.pdf"))
    {
        // m_pdf keeps the path for later per-page reads and page counts; calling again with the
        // default name overwrites the previous file.
        m_pdf = QDir(m_home.path()).filePath(name);
        // ExportPdf returns an error text, which is empty on success; the text is printed if it is
        // not.
        const QString error = form()->ExportPdf(m_pdf, QVariant());
        EXPECT_EQ(error, QString()) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(m_pdf));
        return pdfText(m_pdf);
    }

    void setFormat(int i) { child<QComboBox>("cbFormat")->setCurrentIndex(i); }
    void setSort(int i) { child<QComboBox>("cbSortierung")->setCurrentIndex(i); }
    // Types are ticked by their codes, the objects of the check list, e.g. {1, 3}; an empty list
    // ticks nothing.
    void tick(const QList<qint64> &types) { child<TCheckList>("clPersonentyp")->SetCheckedObjects(types); }

    // Held by pointer so TearDown can release it after the data module is detached.
    std::unique_ptr<testing_fd::TestDb> m_db;
    QTemporaryDir m_home;
    // Stays null until form() is first called.
    TWin95Form *m_form = nullptr;
    QString m_pdf;
};

// Positions of the texts in `all`, in the order given; -1 for a text that is missing.
static QList<qsizetype> positions(const QString &all, const QStringList &texts)
{
    // indexOf finds only the first occurrence, so positions("a b a", {"b", "a"}) gives {2, 0};
    // callers compare these values to check printed order.
    QList<qsizetype> out;
    for (const QString &t : texts)
        out << all.indexOf(t);
    return out;
}

TEST_F(PersonListTest, WithoutTickedTypesEveryPersonNotDeletedIsListedGroupedByType)
{
    testing_fd::PersonDataOptions o;
    o.persons = 300;
    const testing_fd::PersonDataInfo info = testing_fd::FillPersons(m_db->db(), o);
    // At least one deleted person is needed, or the absence check at the end would prove nothing.
    ASSERT_GT(info.deleted, 0);

    // The IdentNr of every generated person by type, deleted ones apart.
    QMap<int, QStringList> identByType;
    QStringList deleted;
    {
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        db::Query q(&m_db->db(), &tr);
        q.setSql(QStringLiteral("select IDENTNR, TYP, DD from PERSON order by ID"));
        for (q.open(); !q.eof(); q.next())
            (q.value(2).isNull() ? identByType[q.value(1).toInt()] : deleted) << q.value(0).toString();
        tr.commit();
    }

    // Index 0 is the short list and index 1 the long list, as the combo texts checked later show.
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        setFormat(format);
        const QString text = exportPdf(QStringLiteral("alle%1.pdf").arg(format));
        // Optional: with the variable set, each PDF is also copied out for viewing.
        if (!qEnvironmentVariableIsEmpty("FD_PERSONLIST_PDF_DIR"))
            QFile::copy(m_pdf, QDir(qEnvironmentVariable("FD_PERSONLIST_PDF_DIR"))
                                   .filePath(format ? QStringLiteral("lang.pdf") : QStringLiteral("kurz.pdf")));
        // Types in the order of their codes, each person after its type's heading and before the
        // next one.
        const QList<qsizetype> heads = positions(text, {QStringLiteral("Mitarbeiter"), QStringLiteral("Kontaktperson"), QStringLiteral("Vertreter")});
        // Without the first heading every range below would start at -1.
        ASSERT_GE(heads[0], 0);
        EXPECT_LT(heads[0], heads[1]);
        EXPECT_LT(heads[1], heads[2]);
        for (int typ = 1; typ <= 3; ++typ) {
            // A type's range runs from its heading to the next heading, or to the end of the text
            // for type 3; type 2, for example, spans heads[1]..heads[2].
            const qsizetype from = heads[typ - 1], to = typ < 3 ? heads[typ] : text.size();
            EXPECT_EQ(identByType[typ].size(), info.byType[typ]);
            for (const QString &id : identByType[typ]) {
                // Word boundaries keep IdentNr 12 from matching inside 120.
                const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(id)));
                EXPECT_TRUE(at > from && at < to) << "IdentNr " << id.toStdString() << " of type " << typ;
            }
        }
        for (const QString &id : deleted)
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(id)))) << id.toStdString();
    }
}

TEST_F(PersonListTest, TickedTypesAndSortOrderMakeTheFilter)
{
    // Three type-1 persons whose IdentNr order (Zander 100, Meier 200, Adler 300) is the reverse
    // of their name order, so the two sort choices give different lists.
    add({QStringLiteral("Zander"), QStringLiteral("Anna"), 1, QStringLiteral("100")});
    add({QStringLiteral("Adler"), QStringLiteral("Bernd"), 1, QStringLiteral("300")});
    add({QStringLiteral("Meier"), QStringLiteral("Carla"), 1, QStringLiteral("200")});
    add({QStringLiteral("Klausen"), QStringLiteral("Dora"), 2, QStringLiteral("400")});
    add({QStringLiteral("Arztmann"), QStringLiteral("Emil"), 3, QStringLiteral("500")});

    struct Case
    {
        QList<qint64> types;
        int sort;
        QString filter;
        QStringList order;   // names in printed order
        QStringList absent;
    };
    // Each case gives the ticked types, the sort index, the exact FILTER macro expected and the
    // printed order. No ticks adds no "Typ in" clause, and sort 1 inserts IdentNr before the name,
    // giving Zander, Meier, Adler.
    const Case cases[] = {
        {{}, 0, QStringLiteral(" Order By  P.Typ, P.PERSONEN_NAME"),
         {QStringLiteral("Adler"), QStringLiteral("Meier"), QStringLiteral("Zander"), QStringLiteral("Klausen"), QStringLiteral("Arztmann")}, {}},
        {{1, 3}, 0, QStringLiteral(" and P.Typ in (1,3)  Order By  P.Typ, P.PERSONEN_NAME"),
         {QStringLiteral("Adler"), QStringLiteral("Meier"), QStringLiteral("Zander"), QStringLiteral("Arztmann")}, {QStringLiteral("Klausen")}},
        {{1}, 1, QStringLiteral(" and P.Typ in (1)  Order By  P.Typ, P.IdentNr, P.PERSONEN_NAME"),
         {QStringLiteral("Zander"), QStringLiteral("Meier"), QStringLiteral("Adler")}, {QStringLiteral("Klausen"), QStringLiteral("Arztmann")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        tick(c.types);
        setSort(c.sort);
        const QString text = exportPdf();
        // The Personen dataset's FILTER macro holds the type clause and the ORDER BY built from
        // the ticks and the sort choice.
        EXPECT_EQ(child<db::DataSet>("Personen")->macro(QStringLiteral("FILTER")), c.filter);
        const QList<qsizetype> at = positions(text, c.order);
        // Each expected name must be present and appear strictly after the one before it.
        for (int i = 0; i < at.size(); ++i) {
            EXPECT_GE(at[i], 0) << c.order[i].toStdString();
            if (i > 0) {
                EXPECT_LT(at[i - 1], at[i]) << c.order[i - 1].toStdString() << " before " << c.order[i].toStdString();
            }
        }
        for (const QString &n : c.absent)
            EXPECT_FALSE(text.contains(n)) << n.toStdString();
    }
}

TEST_F(PersonListTest, CityStreetAndTelephonePrintCleaned)
{
    // PLZ is empty, and city, street and telephone carry leading line breaks and commas or
    // trailing CR LF; the list must print the values without them.
    Person p{QStringLiteral("Sauber"), QStringLiteral("Sven"), 1, QStringLiteral("777")};
    p.plz = QString();
    p.ort = QStringLiteral("\n, Berlin ");
    p.strasse = QStringLiteral(", Am Anger 5\r\n");
    p.telefon1 = QStringLiteral("\r\n,030 55 66");
    add(p);
    for (int format : {0, 1}) {
        setFormat(format);
        const QString text = exportPdf();
        for (const char *clean : {"Berlin", "Am Anger 5", "030 55 66"}) {
            EXPECT_TRUE(text.contains(QLatin1String(clean))) << format << clean;
            // Both ",X" and ", X" are rejected, so no leftover separator from joining empty parts
            // may precede a value.
            EXPECT_FALSE(text.contains(QStringLiteral(",") + QLatin1String(clean))) << format << clean;
            EXPECT_FALSE(text.contains(QStringLiteral(", ") + QLatin1String(clean))) << format << clean;
        }
    }
}

TEST_F(PersonListTest, TheLongListStartsEachTypeOnANewPage)
{
    // Types 1 and 3 get one person each and type 2 gets two, so page 2 must hold both type-2
    // persons.
    add({QStringLiteral("Eins"), QStringLiteral("A"), 1, QStringLiteral("1")});
    add({QStringLiteral("Zwei"), QStringLiteral("B"), 2, QStringLiteral("2")});
    add({QStringLiteral("Zweieinhalb"), QStringLiteral("B"), 2, QStringLiteral("3")});
    add({QStringLiteral("Drei"), QStringLiteral("C"), 3, QStringLiteral("4")});
    setFormat(1);
    exportPdf();
    // The long list puts each type on its own page: three types, three pages.
    ASSERT_EQ(testing_fd::pdfPageCount(m_pdf), 3);
    const QString types[] = {QStringLiteral("Mitarbeiter"), QStringLiteral("Kontaktperson"), QStringLiteral("Vertreter")};
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(m_pdf, page);
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(text.contains(types[t]), t == page - 1) << "page " << page << " " << types[t].toStdString();
        // The footer counts pages against the total.
        EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von 3").arg(page))) << text.toStdString();
    }
    EXPECT_TRUE(pdfText(m_pdf, 2).contains(QStringLiteral("Zweieinhalb")));
    // The short list keeps them on one page.
    setFormat(0);
    exportPdf();
    EXPECT_EQ(testing_fd::pdfPageCount(m_pdf), 1);
}

TEST_F(PersonListTest, TheShortListMovesAGroupThatDoesNotFitToTheNextPage)
{
    // 18 employees fill most of the first page; the 8 clients do not fit below them.
    for (int i = 0; i < 18; ++i)
        add({QStringLiteral("Angestellt%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("X"), 1, QString::number(1000 + i)});
    for (int i = 0; i < 8; ++i)
        add({QStringLiteral("Kundig%1").arg(i), QStringLiteral("Y"), 2, QString::number(2000 + i)});
    // No format set, so the form's initial format, index 0, is used.
    exportPdf();
    ASSERT_EQ(testing_fd::pdfPageCount(m_pdf), 2);
    const QString first = pdfText(m_pdf, 1), second = pdfText(m_pdf, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("Angestellt17"))) << first.toStdString() << second.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Kundig")));
    EXPECT_FALSE(first.contains(QStringLiteral("Kontaktperson")));
    EXPECT_TRUE(second.contains(QStringLiteral("Kontaktperson")));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(second.contains(QStringLiteral("Kundig%1").arg(i))) << i;
    // Every page repeats the column captions.
    for (const QString &page : {first, second})
        for (const char *caption : {"Name", "IdentNr", "Telefon", "Mobil"})
            EXPECT_TRUE(page.contains(QLatin1String(caption))) << caption;
}

TEST_F(PersonListTest, TheFooterShowsPrintTimeAndUser)
{
    add({QStringLiteral("Fuss"), QStringLiteral("Frieda"), 1, QStringLiteral("9")});
    for (int format : {0, 1}) {
        setFormat(format);
        const QString text = exportPdf();
        // Day, month, year, hour and minute are captured, followed by the user name in the footer.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(\\d\\d)\\.(\\d\\d)\\.(\\d{4}) (\\d\\d):(\\d\\d) chefin")).match(text);
        // The layout's "dd/mm/yyyy hh:nn" is the German date with points, never with slashes.
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        // Any digit/slash/digit sequence would mean the layout's date format was printed
        // literally.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d/\\d")))) << text.toStdString();
        // Captures 3, 2 and 1 are year, month and day, in QDate's argument order.
        const QDateTime printed(QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
                                QTime(m.captured(4).toInt(), m.captured(5).toInt()));
        // Allows three minutes either way, covering export time and the footer dropping seconds.
        EXPECT_LE(qAbs(printed.secsTo(QDateTime::currentDateTime())), 180);
        EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von 1")));
    }
}

TEST_F(PersonListTest, StoredChoicesComeBackWithTheNextAction)
{
    auto *sort = child<QComboBox>("cbSortierung");
    auto *format = child<QComboBox>("cbFormat");
    EXPECT_EQ(sort->currentIndex(), 0);
    EXPECT_EQ(format->currentIndex(), 0);
    // The user picks: stored at once.
    sort->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the test emits it as a user's pick would; that
    // is what stores the choice.
    emit sort->activated(1);
    format->setCurrentIndex(1);
    emit format->activated(1);
    // Changed behind the user's back, the next action sets them back to the stored choices.
    sort->setCurrentIndex(0);
    format->setCurrentIndex(0);
    bool result = false;
    // Action code 4 on the existing form must succeed and restore both combos to the stored index
    // 1.
    form()->RMIAction(form()->RMI, 4, result);
    EXPECT_TRUE(result);
    EXPECT_EQ(sort->currentIndex(), 1);
    EXPECT_EQ(format->currentIndex(), 1);
    // And in a form created anew.
    Modinfo::DestroyForm(m_form);
    m_form = nullptr;
    result = false;
    form()->RMIAction(form()->RMI, 5, result);
    EXPECT_TRUE(result);
    EXPECT_EQ(child<QComboBox>("cbSortierung")->currentIndex(), 1);
    EXPECT_EQ(child<QComboBox>("cbFormat")->currentIndex(), 1);
}

TEST_F(PersonListTest, TheOptionsDialogOffersTypesAndButtons)
{
    kit::ReportForm *f = form();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Personenlisten"));
    EXPECT_EQ(f->RMI->Description, QStringLiteral("Personenliste"));
    EXPECT_EQ(f->RMI->Ident, QStringLiteral("\\Stammdaten\\Personenliste"));
    EXPECT_EQ(f->RMI->Pages, QStringList{QStringLiteral("BP1=")});
    EXPECT_EQ(f->RMI->LinkedForms, QStringList{QStringLiteral("TPersonForm=")});
    auto *types = child<TCheckList>("clPersonentyp");
    ASSERT_EQ(types->Count(), 3);
    EXPECT_EQ(types->item(0)->text(), QStringLiteral("Mitarbeiter"));
    // The third entry carries object 3, matching the type codes used in the filter clause.
    EXPECT_EQ(types->Objects(2), 3);
    QStringList sortTexts, formatTexts;
    for (int i = 0; i < 2; ++i) {
        sortTexts << child<QComboBox>("cbSortierung")->itemText(i);
        formatTexts << child<QComboBox>("cbFormat")->itemText(i);
    }
    EXPECT_EQ(sortTexts, (QStringList{QStringLiteral("Nachname, Vorname"), QStringLiteral("IdentNr, Nachname, Vorname")}));
    EXPECT_EQ(formatTexts, (QStringList{QStringLiteral("Kurze Liste"), QStringLiteral("Lange Liste")}));
    EXPECT_EQ(child<QPushButton>("btnSchliessen")->text(), QStringLiteral("&Schließen"));
    // The Tag property of the preview and print buttons is 0 and 1.
    EXPECT_EQ(child<QPushButton>("btnVorschau")->property("Tag").toInt(), 0);
    EXPECT_EQ(child<QPushButton>("btnDrucken")->property("Tag").toInt(), 1);
    // Code 8 shows the dialog; "Schließen" ends it.
    bool shown = false;
    // The zero timer fires only once the modal loop started by action 8 is running. It checks that
    // the form itself is the active modal widget, then clicks Schließen; without the click
    // RMIAction would never return.
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        shown = w == f && f->isVisible();
        if (shown && !qEnvironmentVariableIsEmpty("FD_PERSONLIST_SHOT"))
            f->grab().save(qEnvironmentVariable("FD_PERSONLIST_SHOT"));
        child<QPushButton>("btnSchliessen")->click();
    });
    bool result = false;
    f->RMIAction(nullptr, 8, result);
    EXPECT_TRUE(shown);
    // After Schließen the form must be hidden again.
    EXPECT_FALSE(f->isVisible());
}

TEST_F(PersonListTest, TheProgramWritesTheListHeadless)
{
    // The program path comes from a build-time macro.
    const QString program = QStringLiteral(FD_TEST_PROGRAM);
    QTemporaryDir home;
    // The first run only creates the database under the new home and must exit with 0.
    ASSERT_EQ(QProcess::execute(program, {QStringLiteral("--home"), home.path(), QStringLiteral("--init-db")}), 0);
    {
        db::Database d;
        db::ConnectionParams p;
        // The database the program created is filled directly, then closed before the report run
        // starts.
        p.database = QDir(home.path()).filePath(QStringLiteral("Daten/Standard/fehlerdoku.fdb"));
        d.setParams(p);
        d.open();
        testing_fd::PersonDataOptions o;
        o.persons = 40;
        testing_fd::FillPersons(d, o);
        d.close();
    }
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("personen.pdf"));
    QProcess p;
    p.start(program, {QStringLiteral("--home"), home.path(), QStringLiteral("--report"), QStringLiteral("Personenliste"),
                      QStringLiteral("--pdf"), pdf});
    // Waits up to 120 seconds; a timeout stops the test before the missing PDF is read.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString text = pdfText(pdf);
    // "Seite 1 von" leaves out the total, since the page count depends on the 40 generated
    // persons.
    for (const char *t : {"Personenliste", "Mitarbeiter", "Kontaktperson", "Vertreter", "Seite 1 von", "admin"})
        EXPECT_TRUE(text.contains(QLatin1String(t))) << t;
}
