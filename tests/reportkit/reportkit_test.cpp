// The report kit on a small report form over FIRMEN: templates beside the program replace the
// built-in layout (a damaged one is reported and the built-in layout prints), the designer saves
// only when asked and agreed, the printer setup goes to the printer and the device in the right
// order, the report actions answer as every print module does, and reports are written as PDF
// (also by the program without a window).

#include "support/pdftext.h"
#include "support/testdb.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/moduleinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "kit/reportform.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/designer.h"
#include "platform/report/template.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds a two-band layout named Firmenliste: a title band holding one label with the given text,
// and a detail band holding the KURZBEZEICHNUNG field. Each call returns a fresh value, so the
// tests compare the report's layout against layoutTitled(kBuiltIn) to prove that no template
// replaced the built-in layout.
report::Report layoutTitled(const QString &title)
{
    report::Report r;
    r.name = QStringLiteral("Firmenliste");
    report::Band t;
    t.kind = report::BandKind::Title;
    t.height = 10;
    report::Element label;
    label.text = title;
    label.width = 120;
    t.elements.push_back(label);
    report::Band d;
    d.kind = report::BandKind::Detail;
    d.height = 6;
    report::Element field;
    field.kind = report::ElementKind::DataField;
    field.field = QStringLiteral("KURZBEZEICHNUNG");
    field.width = 80;
    d.elements.push_back(field);
    r.bands = {t, d};
    return r;
}

// The two titles tell apart which layout printed, because the tests search the extracted PDF text
// for one or the other.
const QString kBuiltIn = QStringLiteral("Firmenliste eingebaut");
const QString kFromTemplate = QStringLiteral("Firmenliste aus Vorlage");

// A print module as small as it gets: the companies, one selected by its ID.
class TTestFirmenReport : public kit::ReportForm
{
public:
    // The form has no parent, so the fixture's unique_ptr owns it, while Data and Report are
    // parented to the form and go with it.
    TTestFirmenReport() : kit::ReportForm(nullptr)
    {
        RMI->Description = QStringLiteral("Testfirmenliste");
        Data = new db::DataSet(this);
        Data->setObjectName(QStringLiteral("Firmen"));
        // The DD is NULL condition keeps the row marked deleted in SetUp out of every print, and
        // FilterText's text fits where @@FILTER@ stands, which is why it begins with "and" or with
        // the ordering alone.
        Data->setSelectSql(QStringLiteral("select ID, KURZBEZEICHNUNG from FIRMEN where DD is NULL @@FILTER@"));
        Report = new report::TppReport(layoutTitled(kBuiltIn), this);
        // Folder and name give the template path Reporte/Stammdaten/Firmen.RTM under the install
        // dir, which templatePath() rebuilds for the checks.
        TemplateFolder = QStringLiteral("Stammdaten");
        TemplateName = QStringLiteral("Firmen");
        // Code 8 reads this property by name from its sender, which TLinkedForm publishes.
        SelectionProperty = QStringLiteral("Firmen_ID");
    }
    report::TppReport *rep() const { return Report; }
    db::DataSet *data() const { return Data; }

protected:
    QString FilterText() const override
    {
        const QString order = QStringLiteral(" order by KURZBEZEICHNUNG ");
        // With Selection 42 this yields " and ID = 42  order by KURZBEZEICHNUNG ", and a negative
        // Selection yields only the ordering, so all rows print sorted and Anton Bau comes before
        // Berta Holz.
        return Selection >= 0 ? QStringLiteral(" and ID = %1 ").arg(Selection) + order : order;
    }
};

// The linked form's side of code 8: its published record ID.
class TLinkedForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 Firmen_ID MEMBER Firmen_ID)
public:
    // Q_PROPERTY with MEMBER makes the field readable by name through the meta-object, and the
    // value is set before the object is passed as sender.
    qint64 Firmen_ID = 0;
};

// Runs `script` once on the modal window of class `cls` as soon as it shows.
void whenModalShows(const char *cls, std::function<void(QWidget *)> script)
{
    // Polling every 5 ms works because the dialog's own modal event loop keeps running the timer
    // while the action that opened it blocks. The timer has no parent and frees itself with
    // deleteLater once it fires.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, script, cls]() {
        QWidget *w = QApplication::activeModalWidget();
        // The class name check keeps the script off any other modal window, such as a message box,
        // that shows first.
        if (!w || !w->isVisible() || qstrcmp(w->metaObject()->className(), cls) != 0)
            return;
        // Stopping before the script runs keeps a modal window opened by the script from starting
        // it again.
        poll->stop();
        poll->deleteLater();
        script(w);
    });
    poll->start();
}

using testing_fd::pdfText;

class ReportKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test gets a fresh database and a fresh temporary home for config, templates and
        // the protocol, so a check that "Reporte" does not exist sees only what the test itself
        // did.
        m_db = std::make_unique<testing_fd::TestDb>();
        Dm::DatenModul()->setDatabase(&m_db->db());
        Cfg::SetConfigDir(QDir(m_home.path()).filePath(QStringLiteral("config")));
        Cfg::SetInstallDir(m_home.path());
        Systools::Protocol::instance().setDirectory(QDir(m_home.path()).filePath(QStringLiteral("Protokoll")));
        // Clearing lets a test expect an empty protocol or find only its own lines.
        Systools::Protocol::instance().clear();
        User::SetCurrentUser(QStringLiteral("chefin"), 128, 3);
        // Expectations and history from an earlier test would otherwise count against this one.
        Dialogs::clearExpectations();
        Dialogs::clearHistory();
        m_anton = firma(QStringLiteral("Anton Bau"));
        m_berta = firma(QStringLiteral("Berta Holz"));
        // This third company is inserted as deleted and must never appear in a print.
        firma(QStringLiteral("Gelöscht AG"), true);
        // The current printer writes into a file here, so "printing" can be read back.
        QPrinter &printer = kit::CurrentPrinter();
        // The printer is shared across tests, and some of them change its orientation and copy
        // count, so it is reset here. The SetupDevice test relies on portrait and a single copy.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf(QStringLiteral("gedruckt.pdf")));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setCopyCount(1);
        m_form = std::make_unique<TTestFirmenReport>();
        // The form is created only after the database and the printer are ready.
        m_form->runCreate();
    }
    void TearDown() override
    {
        // Every question or message queued with expectQuestion or expectMessage must have been
        // used by the test.
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << "an expected dialog did not appear";
        Dialogs::clearExpectations();
        // The form is torn down before the data module lets go of the database, and the database
        // is destroyed last.
        m_form->runDestroy();
        m_form.reset();
        Dm::DatenModul()->setDatabase(nullptr);
        m_db.reset();
    }

    qint64 firma(const QString &name, bool deleted = false)
    {
        // The same name fills both KURZBEZEICHNUNG and BEZEICHNUNG, and a deleted company gets the
        // current timestamp in DD. The returning clause gives the new ID without a second query.
        db::Transaction tr(&m_db->db(), db::Transaction::writeParams());
        tr.start();
        db::Query q(&m_db->db(), &tr);
        q.setSql(QStringLiteral("insert into FIRMEN (KURZBEZEICHNUNG, BEZEICHNUNG, TYP, DD) values ('%1', '%1', 3, %2) "
                                "returning ID")
                     .arg(name, deleted ? QStringLiteral("current_timestamp") : QStringLiteral("null")));
        q.exec();
        const qint64 id = q.value(QStringLiteral("ID")).toLongLong();
        tr.commit();
        return id;
    }

    QString pdf(const QString &name) const { return QDir(m_home.path()).filePath(name); }
    QString templatePath() const { return QDir(m_home.path()).filePath(QStringLiteral("Reporte/Stammdaten/Firmen.RTM")); }
    bool action(int code, QObject *sender = nullptr)
    {
        // Codes the form does not handle leave result as it was, so starting at false makes them
        // read as false.
        bool result = false;
        m_form->RMIAction(sender ? sender : m_form->RMI, code, result);
        return result;
    }
    // Code 1 prints on the current printer, which writes the file set up above.
    QString printed()
    {
        // Removing the file first keeps a print that never happened from passing on the PDF left
        // by an earlier call.
        QFile::remove(pdf(QStringLiteral("gedruckt.pdf")));
        action(1);
        return pdfText(pdf(QStringLiteral("gedruckt.pdf")));
    }
    bool loggedLoadFailure() const
    {
        for (const Systools::ProtocolLine &l : Systools::Protocol::instance().lines())
            if (l.context == QStringLiteral("LoadReport(") + templatePath() + QLatin1Char(')'))
                return true;
        return false;
    }

    // Declared first, the temporary home is destroyed after the form and the database that keep
    // paths inside it.
    QTemporaryDir m_home;
    std::unique_ptr<testing_fd::TestDb> m_db;
    std::unique_ptr<TTestFirmenReport> m_form;
    qint64 m_anton = 0, m_berta = 0;
};

} // namespace

TEST_F(ReportKitTest, WithoutTemplatesTheBuiltInLayoutPrintsAndNoFolderIsCreated)
{
    const QString text = printed();
    EXPECT_TRUE(text.contains(kBuiltIn)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Anton Bau")));
    EXPECT_TRUE(text.contains(QStringLiteral("Berta Holz")));
    EXPECT_FALSE(text.contains(QStringLiteral("Gelöscht")));
    EXPECT_LT(text.indexOf(QStringLiteral("Anton Bau")), text.indexOf(QStringLiteral("Berta Holz")));
    // Looking for a template that is not there must not create the folder.
    EXPECT_FALSE(QDir(m_home.path()).exists(QStringLiteral("Reporte")));
    EXPECT_EQ(m_form->rep()->layout(), layoutTitled(kBuiltIn));
    EXPECT_FALSE(m_form->data()->isOpen()) << "the dataset is closed after the run";
    EXPECT_TRUE(Systools::Protocol::instance().lines().isEmpty());
}

TEST_F(ReportKitTest, PreviewShowsTheReportUnderTheModulesNameAndClosesTheDataAfterwards)
{
    QString title;
    bool openWhileShown = false;
    // The script runs while the preview is modal, so it can see the dataset still open. Rejecting
    // the dialog lets action(0) return.
    whenModalShows("report::PreviewDialog", [&](QWidget *w) {
        title = w->windowTitle();
        openWhileShown = m_form->data()->isOpen();
        static_cast<QDialog *>(w)->reject();
    });
    action(0);
    // The title is "Druckvorschau - " followed by the module's Description.
    EXPECT_EQ(title, QStringLiteral("Druckvorschau - Testfirmenliste"));
    EXPECT_TRUE(openWhileShown);
    EXPECT_TRUE(m_form->rep()->preview);
    EXPECT_FALSE(m_form->data()->isOpen());
    // The preview flag stays set after code 0, and this ordinary print clears it.
    printed();
    EXPECT_FALSE(m_form->rep()->preview);
}

TEST_F(ReportKitTest, ATemplateFileReplacesTheLayoutOnTheNextAction)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(templatePath()).absolutePath()));
    report::Report stored = layoutTitled(kFromTemplate);
    stored.page.orientation = report::Orientation::Landscape;
    // An empty string from WriteTemplate means the write worked.
    ASSERT_EQ(report::WriteTemplate(stored, templatePath()), QString());
    // Code 5 answers true and loads the template as a side effect.
    EXPECT_TRUE(action(5));
    EXPECT_EQ(m_form->rep()->layout(), stored);
    EXPECT_EQ(m_form->rep()->templateFileName(), templatePath());
    // The device got the printer setup; the print forces portrait.
    EXPECT_EQ(kit::CurrentPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    // Printing through code 1 afterwards leaves the layout at portrait, although the template
    // stored landscape.
    const QString text = printed();
    EXPECT_TRUE(text.contains(kFromTemplate)) << text.toStdString();
    EXPECT_FALSE(text.contains(kBuiltIn));
    EXPECT_EQ(m_form->rep()->layout().page.orientation, report::Orientation::Portrait);
}

TEST_F(ReportKitTest, ADamagedTemplateIsReportedAndTheBuiltInLayoutStillPrints)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(templatePath()).absolutePath()));
    // Three kinds of damage are tried: malformed text, bytes whose explicit length of 17 keeps the
    // leading zero bytes that a C string would drop, and an empty file.
    for (const QByteArray &bytes : {QByteArray("{ kaputt"), QByteArray("\x00\x01\x02 keine Vorlage", 17), QByteArray()}) {
        // Each round clears the protocol, so loggedLoadFailure checks only this round's entry.
        Systools::Protocol::instance().clear();
        QFile f(templatePath());
        // Truncate keeps a shorter content from leaving the tail of the previous round's bytes in
        // the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const QString text = printed();
        EXPECT_TRUE(loggedLoadFailure()) << bytes.toStdString();
        EXPECT_TRUE(text.contains(kBuiltIn)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Berta Holz")));
        // A failed load leaves the built-in layout in place, so the next round starts from it
        // again.
        EXPECT_EQ(m_form->rep()->layout(), layoutTitled(kBuiltIn));
    }
    // Reported quietly: the protocol has it, no message box interrupts the print.
    EXPECT_TRUE(Dialogs::history().isEmpty());
}

TEST_F(ReportKitTest, TheDesignerClosedWithoutChangesAsksNothingAndWritesNothing)
{
    bool shown = false;
    whenModalShows("report::DesignerDialog", [&shown](QWidget *w) {
        shown = true;
        static_cast<QDialog *>(w)->reject();
    });
    // Code 2 opens the designer, and rejecting it unchanged must produce no question, no folder
    // and no new layout.
    action(2);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Dialogs::history().isEmpty());
    EXPECT_FALSE(QDir(m_home.path()).exists(QStringLiteral("Reporte")));
    EXPECT_EQ(m_form->rep()->layout(), layoutTitled(kBuiltIn));
    EXPECT_FALSE(m_form->data()->isOpen());
}

TEST_F(ReportKitTest, AChangedLayoutIsSavedOnlyWhenTheUserSaysYes)
{
    for (const int answer : {int(Dialogs::Yes), int(Dialogs::No), int(Dialogs::Cancel)}) {
        // Each answer starts from no template folder and the built-in layout, so a file written in
        // the Yes round cannot count for No or Cancel.
        QDir(QDir(m_home.path()).filePath(QStringLiteral("Reporte"))).removeRecursively();
        m_form->rep()->setLayout(layoutTitled(kBuiltIn));
        // Clearing the history makes the size check below count only this round's question.
        Dialogs::clearHistory();
        report::Report edited;
        whenModalShows("report::DesignerDialog", [&](QWidget *w) {
            auto *d = static_cast<report::DesignerDialog *>(w);
            // Adding a label changes the layout, which the inequality below confirms. The edited
            // report is captured before accept closes the dialog.
            d->selectElement(1, -1);
            d->addElement(report::ElementKind::Label);
            edited = d->report();
            d->accept();
        });
        // The answer is queued before action(2) because the question comes while the action is
        // still running.
        Dialogs::expectQuestion(answer, QStringLiteral("Vorlage speichern ?"));
        action(2);
        ASSERT_EQ(Dialogs::history().size(), 1);
        EXPECT_EQ(Dialogs::history().first().text, QStringLiteral("Vorlage speichern ?"));
        // The question offers Cancel as well as Yes and No.
        EXPECT_TRUE(Dialogs::history().first().withCancel);
        EXPECT_NE(edited, layoutTitled(kBuiltIn));
        // Yes or not: the changed layout is the report's for this run.
        EXPECT_EQ(m_form->rep()->layout(), edited) << answer;
        EXPECT_FALSE(m_form->data()->isOpen());
        if (answer == Dialogs::Yes) {
            ASSERT_TRUE(QFile::exists(templatePath()));
            // Reading the file back proves that the saved template is exactly the edited layout.
            const report::ReadResult back = report::ReadTemplate(templatePath());
            ASSERT_TRUE(back) << back.error.toStdString();
            EXPECT_EQ(*back.report, edited);
        } else {
            // No and Cancel both leave neither the file nor the folder behind.
            EXPECT_FALSE(QFile::exists(templatePath())) << answer;
            EXPECT_FALSE(QDir(m_home.path()).exists(QStringLiteral("Reporte"))) << answer;
        }
    }
}

TEST_F(ReportKitTest, AnUnknownPrinterKeepsTheCurrentPrinterButTakesOrientationAndCopies)
{
    QPrinter &printer = kit::CurrentPrinter();
    const QString before = printer.printerName();
    report::Report r = layoutTitled(kBuiltIn);
    r.page.printerName = QStringLiteral("Kein solcher Drucker");
    r.page.orientation = report::Orientation::Landscape;
    r.page.copies = 3;
    report::TppReport rep(r);
    TDevice device;
    // The device starts with values that a setup would overwrite, so any change shows.
    device.Orientation = 7;
    device.Copies = 9;
    // Neither a report nor a device: nothing changes.
    kit::SetupDevice(&device, &rep);
    kit::SetupDevice(&rep, m_form.get());
    // The fixture's portrait and single copy are still in place after the two calls.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(printer.copyCount(), 1);
    EXPECT_EQ(device.Orientation, 7);

    kit::SetupDevice(&rep, &device);
    // The named printer does not exist, so the current printer keeps its name while taking the
    // report's landscape orientation and its 3 copies.
    EXPECT_EQ(printer.printerName(), before);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.copyCount(), 3);
    // The device read the printer before orientation and copies were applied.
    EXPECT_EQ(device.PrinterName, before);
    // The fixture's portrait printer shows up as 0 and its single copy as 1, not as the report's
    // landscape and 3.
    EXPECT_EQ(device.Orientation, 0);
    EXPECT_EQ(device.Copies, 1);
}

TEST_F(ReportKitTest, QueryCodesAnswerAndCodeSixFollowsTheReadOnlyState)
{
    struct Row
    {
        int code;
        bool readOnly;
        bool expected;
    };
    // Codes 4 and 5 answer true in both states, 6 answers true only when the module is not
    // read-only, and 3 and 7 answer false.
    for (const Row &row : {Row{4, false, true}, Row{5, false, true}, Row{6, false, true}, Row{4, true, true},
                           Row{5, true, true}, Row{6, true, false}, Row{3, false, false}, Row{7, false, false}}) {
        m_form->RMI->setReadOnly(row.readOnly);
        EXPECT_EQ(action(row.code), row.expected) << row.code << " " << row.readOnly;
        // The module's runAction must give the same answer as a direct RMIAction.
        EXPECT_EQ(m_form->RMI->runAction(row.code), row.expected) << "through the manifest, code " << row.code;
    }
    // The result of an unknown code stays as it was.
    bool result = true;
    m_form->RMIAction(m_form->RMI, 9, result);
    EXPECT_TRUE(result);
}

TEST_F(ReportKitTest, CodeEightTakesTheSelectionAndContinuesWithThePendingAction)
{
    TLinkedForm caller;
    caller.Firmen_ID = m_berta;
    // Pending action 1 means that after code 8 takes the selection, the form prints it. The
    // pending action is then reset to -1.
    m_form->RMI->setPendingAction(1);
    // Removing the file first proves that the PDF read below comes from the code 8 run.
    QFile::remove(pdf(QStringLiteral("gedruckt.pdf")));
    action(8, &caller);
    EXPECT_EQ(m_form->Selection, m_berta);
    EXPECT_EQ(m_form->RMI->pendingAction(), -1);
    const QString text = pdfText(pdf(QStringLiteral("gedruckt.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Berta Holz"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Anton Bau")));
    // The selection stays for a later print from the report menu.
    EXPECT_FALSE(printed().contains(QStringLiteral("Anton Bau")));
}

TEST_F(ReportKitTest, ExportPdfWritesAllRowsOrTheSelectedOne)
{
    const QString all = pdf(QStringLiteral("alle.pdf"));
    // A null selection exports every row, and the empty string means success.
    EXPECT_EQ(m_form->ExportPdf(all, QVariant()), QString());
    QString text = pdfText(all);
    EXPECT_TRUE(text.contains(QStringLiteral("Anton Bau"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Berta Holz")));
    EXPECT_FALSE(m_form->data()->isOpen());

    const QString one = pdf(QStringLiteral("eine.pdf"));
    EXPECT_EQ(m_form->ExportPdf(one, m_anton), QString());
    text = pdfText(one);
    EXPECT_TRUE(text.contains(QStringLiteral("Anton Bau"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Berta Holz")));
    // Exporting one ID also leaves it as the form's Selection.
    EXPECT_EQ(m_form->Selection, m_anton);

    // Through the meta-object, as the program calls it; failures come back as German text.
    QString error;
    // Calling by name works only if ExportPdf is a slot or invokable. Writing into a directory
    // that does not exist returns an error text, and the dataset is still closed afterwards.
    ASSERT_TRUE(QMetaObject::invokeMethod(m_form.get(), "ExportPdf", Qt::DirectConnection, Q_RETURN_ARG(QString, error),
                                          Q_ARG(QString, QStringLiteral("/gibt/es/nicht/x.pdf")), Q_ARG(QVariant, QVariant())));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(m_form->data()->isOpen());
    // A selection that is not a number is refused with this message before anything is written.
    EXPECT_EQ(m_form->ExportPdf(one, QStringLiteral("abc")), QStringLiteral("Die Auswahl \u201Eabc\u201C ist keine Nummer."));
}

TEST_F(ReportKitTest, TemplateNamesNeverLeaveTheReportFolder)
{
    // The path is the install dir followed by Reporte/<folder>/<name>.RTM.
    EXPECT_EQ(kit::ReportTemplatePath(QStringLiteral("Stammdat"), QStringLiteral("PersonenK")),
              m_home.path() + QStringLiteral("/Reporte/Stammdat/PersonenK.RTM"));
    // Parent references, slashes or backslashes in either part, and an empty folder all make
    // ReportTemplatePath throw.
    for (const auto &[folder, name] : {std::pair{"..", "x"}, std::pair{"a/b", "x"}, std::pair{"a", "..\\x"},
                                       std::pair{"a", "../x"}, std::pair{"", "x"}})
        EXPECT_THROW(kit::ReportTemplatePath(QString::fromLatin1(folder), QString::fromLatin1(name)), std::exception)
            << folder << " " << name;
    // LoadReport reports a bad name with the module as sender and answers false.
    Dialogs::expectMessage();
    EXPECT_FALSE(kit::LoadReport(m_form->RMI, m_form->rep(), QStringLiteral(".."), QStringLiteral("x")));
    ASSERT_FALSE(Systools::Protocol::instance().lines().isEmpty());
    EXPECT_TRUE(Systools::Protocol::instance().lines().last().context.startsWith(QStringLiteral("LoadReport()")));
}

TEST(ReportCommand, AReportThatIsNotInstalledIsNamedAndFails)
{
    QTemporaryDir home;
    QProcess p;
    // The built program runs in its own process with a fresh home, and asking for a report that
    // does not exist must fail without writing the PDF.
    p.start(QStringLiteral(FD_TEST_PROGRAM), {QStringLiteral("--home"), home.path(), QStringLiteral("--report"),
                                              QStringLiteral("Gibt es nicht"), QStringLiteral("--pdf"),
                                              QDir(home.path()).filePath(QStringLiteral("x.pdf"))});
    // The process gets up to 60 seconds.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Bericht \u201EGibt es nicht\u201C ist nicht installiert."))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("x.pdf"))));

    QProcess q;
    // Personenliste exists, so this run fails only on the non-numeric --select value.
    q.start(QStringLiteral(FD_TEST_PROGRAM), {QStringLiteral("--home"), home.path(), QStringLiteral("--report"),
                                              QStringLiteral("Personenliste"), QStringLiteral("--pdf"),
                                              QDir(home.path()).filePath(QStringLiteral("x.pdf")),
                                              QStringLiteral("--select"), QStringLiteral("zwölf")});
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_NE(q.exitCode(), 0);
    const QString err2 = QString::fromUtf8(q.readAllStandardError());
    EXPECT_TRUE(err2.contains(QStringLiteral("Die Auswahl \u201Ezwölf\u201C ist keine Nummer."))) << err2.toStdString();
}

#include "reportkit_test.moc"
