/*
 * Defines four forms that a host loads from this test module, each registered with the address of
 * its global instance pointer, or nullptr for the settings page. Each form fills its module info
 * through a static Describe and keeps what the host does to it in counters and strings that the
 * header exposes as Qt properties. The record form counts lookup loads and executions and keeps
 * the last argument list and caller. The dialog keeps its first argument, the report keeps every
 * action code and a selected id, and the settings page reopens its own dataset whenever a database
 * is handed to it.
 */
#include "testforms.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "kit/registration.h"
#include "kit/setupdatabase.h"
#include "ui_testrecordform.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/dbwidgets/fieldbinder.h"
#include "platform/db/transaction.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Global instance pointers passed to the registration macros below; they start as null, and
// TTestRecordForm also hands its own to UseFormVariable.
TTestRecordForm *TestRecordForm = nullptr;
TTestDialogForm *TestDialogForm = nullptr;
TTestReportForm *TestReportForm = nullptr;

FD_REGISTER_FORM(TTestRecordForm, &TestRecordForm);
// The settings page registers with nullptr, so it has no global instance variable.
FD_REGISTER_FORM(TTestPageForm, nullptr);
FD_REGISTER_FORM(TTestDialogForm, &TestDialogForm);
FD_REGISTER_REPORT(TTestReportForm, &TestReportForm);

// ---- record form ----

void TTestRecordForm::Describe(TModuleInfo &m)
{
    // Fills the shared module info; the constructor calls it on FMI before any dataset is built.
    m.Description = QStringLiteral("Testfirmen");
    m.Hint = QStringLiteral("Firmen zum Testen bearbeiten");
    m.Security = fsReadOnly;
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Level = {QStringLiteral("CanDelete: Firmen löschen=1")};
}

// The ui object is created at once, but setupUi runs only after the datasets are configured;
// ToolsToolbar exists only after setupUi, so the extra action is added after it.
TTestRecordForm::TTestRecordForm(QWidget *parent) : kit::RecordForm(parent), ui(std::make_unique<Ui::TestRecordForm>())
{
    Describe(*FMI);
    UseFormVariable(TestRecordForm);
    // Eight columns for the record dataset, while the list dataset reads only ID and
    // KURZBEZEICHNUNG of rows whose DD is NULL, sorted by name and then by ID.
    const QString columns = QStringLiteral("ID, KURZBEZEICHNUNG, ZUSATZ1, ZUSATZ2, TYP, DC, DM, DD");
    FirmenList = new db::DataSet(this);
    FirmenList->setObjectName(QStringLiteral("FirmenList"));
    FirmenList->setSelectSql(QStringLiteral("select ID, KURZBEZEICHNUNG from FIRMEN where DD is NULL order by KURZBEZEICHNUNG, ID"));
    Firmen = kit::RecordDataSet(this, QStringLiteral("Firmen"), QStringLiteral("FIRMEN"), columns,
                                QStringLiteral("@@Where@ order by ID"));
    // The list dataset goes first and the record dataset second; the search field is a column of
    // the list query.
    setDataSets(FirmenList, Firmen);
    setMaintenance(true);
    setGenerator(QStringLiteral("GEN_FIRMEN_ID"));
    setSearchField(QStringLiteral("KURZBEZEICHNUNG"));

    ui->setupUi(this);
    ui->ToolsToolbar->addAction(QStringLiteral("Testaktion"));
    AdoptUi();
}

TTestRecordForm::~TTestRecordForm() = default;

// Only empties FirmenTypen; LoadLookups fills it again.
void TTestRecordForm::CreateLists() { FirmenTypen.Clear(); }

void TTestRecordForm::LoadLookups()
{
    // m_lookupLoads counts the calls for the LookupLoads property. After GetStrings fills
    // FirmenTypen, an extra entry with object -1 goes in front, so index 0 stands apart from the
    // loaded types.
    ++m_lookupLoads;
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$Firmentyp"), FirmenTypen, 0);
    FirmenTypen.InsertObject(0, QStringLiteral("< alle Firmen >"), -1);
}

void TTestRecordForm::FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last)
{
    // Records each argument up to index last as typename:value joined by '|'; the loop also stops
    // at the end of args, so a last beyond the list is harmless. Example: args {42, "X"} with last
    // 1 give "int:42|QString:X". The caller's class name is empty for a null form, and then the
    // base class handles the call.
    ++m_executes;
    QStringList parts;
    for (int i = 0; i <= last && i < args.size(); ++i)
        parts << QString::fromLatin1(args.at(i).typeName()) + QLatin1Char(':') + Systools::GetVarString(args, last, i);
    m_lastArgs = parts.join(QLatin1Char('|'));
    m_caller = form ? QString::fromLatin1(form->metaObject()->className()) : QString();
    kit::RecordForm::FMIExecute(sender, form, args, last);
}

void TTestRecordForm::setFirmen_ID(qint64 id)
{
    // A negative id runs ExecuteDefault with the id as its only argument and last index 0, a
    // positive id moves to that record, and zero does nothing.
    if (id < 0)
        ExecuteDefault({QVariant(qlonglong(id))}, 0, true);
    else if (id > 0)
        MoveTo(id);
}

// ---- settings page ----

void TTestPageForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Systemeinstellungen - Testseite");
    m.Flags = ffNoMDIChild | ffNoReference;
    m.LinkedForms = {QStringLiteral("TSystemEinstellungForm.PC=Testseite")};
}

TTestPageForm::TTestPageForm(QWidget *parent) : TWin95Form(parent)
{
    // Unlike the record form, this page creates its own FMI before Describe fills it.
    FMI = new TFormModuleInfo(this);
    Describe(*FMI);
    // The transaction starts with no database, and Tabelle reads through it; boundDatabase reports
    // whatever database Tabelle ends up with.
    Trans = new db::Transaction(nullptr, db::Transaction::readParams(), this);
    Trans->setObjectName(QStringLiteral("Trans"));
    Tabelle = new db::DataSet(this);
    Tabelle->setObjectName(QStringLiteral("Tabelle"));
    Tabelle->setTransaction(Trans);
    Tabelle->setSelectSql(QStringLiteral("select ID, BEZEICHNUNG from APP$FIRMENTYP order by SORTIERUNG"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Testseite der Systemeinstellungen"), this));
}

void TTestPageForm::setDatabase(db::Database *d)
{
    // A null database is ignored and leaves any earlier one in place. Otherwise the page is set up
    // on it, m_db remembers it, and Tabelle is closed and reopened so it reads again even if it
    // was already open.
    if (!d)
        return;
    kit::SetupDatabase(this, d, nullptr);
    m_db = d;
    Tabelle->close();
    Tabelle->open();
}

QObject *TTestPageForm::boundDatabase() const { return Tabelle->database(); }

// ---- modal dialog ----

void TTestDialogForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Testdialog");
    m.Flags = ffModal | ffOnlyOneCanRunning;
}

TTestDialogForm::TTestDialogForm(QWidget *parent) : TWin95Form(parent)
{
    // No member holds this module info; the form owns it as parent. OnExecute keeps the first
    // argument as text, which is empty when last is -1.
    auto *fmi = new TFormModuleInfo(this);
    Describe(*fmi);
    fmi->OnExecute = [this](TFormModuleInfo *, QWidget *, const QVariantList &args, int last) {
        m_text = Systools::GetVarString(args, last, 0);
    };
}

// ---- report ----

void TTestReportForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Testfirmenliste");
    m.LinkedForms = {QStringLiteral("TTestRecordForm=")};
    // qobject_cast yields null when m is a plain module info, so Ident is set only for report
    // infos and Describe works on either kind.
    if (auto *r = qobject_cast<TReportModuleInfo *>(&m))
        r->Ident = QStringLiteral("\\Test\\Firmenliste");
}

TTestReportForm::TTestReportForm(QWidget *parent) : TWin95Form(parent)
{
    RMI = new TReportModuleInfo(this);
    Describe(*RMI);
    // Every code is logged before the switch. Codes 4 and 5 set result to true, and 6 sets it to
    // the opposite of ReadOnly. Code 8 reads the sender's Firmen_ID, which is 0 when the sender
    // lacks that property, and then calls SelectAction with an empty name and 0. Any other code
    // leaves result untouched.
    RMI->OnAction = [this](QObject *sender, int code, bool &result) {
        m_actions << QString::number(code);
        switch (code) {
        case 4:
        case 5:
            result = true;
            break;
        case 6:
            result = !RMI->ReadOnly();
            break;
        case 8:
            m_selection = Systools::GetCompOrdProp(sender, QStringLiteral("Firmen_ID"));
            RMI->SelectAction(QString(), 0);
            break;
        default:
            break;
        }
    };
}
