/*
 * Keeps a register of companies: a list dataset fills the grid, and a keyed record dataset holds
 * the company being shown and edited. The site row and the employees are detail datasets that
 * follow the current record. Both selects share a type-filter macro that the type combo sets. The
 * sort buttons reorder only the list. The widgets write into the record through the field binder,
 * and BeforePost trims the input, checks it and draws a number before anything is saved. Actions
 * that open other forms, re-read the data or need the company's key post any pending input first.
 * A maintenance sweep repairs or removes rows, and a query exports the filtered companies as CSV.
 */
#include "firmaform.h"
#include "ui_firmaform.h"

#include "firmencsv.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/suchtool.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "kit/companyname.h"
#include "kit/csv.h"
#include "kit/checkedwrite.h"
#include "kit/entry/dateentry.h"
#include "kit/entry/telefon.h"
#include "kit/entry/weblinks.h"
#include "kit/fileerror.h"
#include "kit/formfit.h"
#include "kit/guarded.h"
#include "kit/masterdetail.h"
#include "kit/moduleicons.h"
#include "kit/numbers/uzaehlringe.h"
#include "kit/registration.h"
#include "kit/scoped.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dbwidgets/fieldbinder.h"

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QToolBar>

// The form's global instance pointer; its address goes to the registration below, and the
// constructor passes it to UseFormVariable.
TFirmaForm *FirmaForm = nullptr;

// Registers the form class with the host, so other modules can open it by the name
// "TFirmaForm"-style class lookup through Modinfo.
FD_REGISTER_FORM(TFirmaForm, &FirmaForm);

namespace {

// Every select on FIRMEN in this form adds "DD is Null", so a row with DD set is never shown; the
// sweep is the only reader of such rows.
const char *const kColumns =
    "ID, KURZBEZEICHNUNG, NAME1, NAME2, NAME3, BEZEICHNUNG, LAND, PLZ, POST_PLZ, ORT, STRASSE, POST_FACH, "
    "AKTENZEICHEN, TYP, BLZ, BANK, KONTO, TELEFON1, TELEFON2, TELEFAX, ADRESSENZUSATZ, BEMERKUNGEN, EMAIL, "
    "HOMEPAGE, NUMMER, IKNUMMER, FOTO, PERSON_ID, VERTRETER_ID, KUNDE_SEIT, KNUMMER, TARIFGEBIET, TYP_KTR, "
    "IMPORT_ID, FIBUKONTO, FIBUSTATUS, KOSTST, ZUSATZ1, ZUSATZ2, KENNZEICHEN, GLOBAL_ID, DC, DM, DD";

// Listed without ID: the site select prepends "ID, " itself, and the same list serves as the write
// columns of FILIALE.
const char *const kSiteColumns =
    "FIRMEN_ID, RECH_ABSENDER_ID, FOTO, ABRECHNUNGSCODE302, ABRECHNUNGSCODE105, STEUERNUMMER, HR_NUMMER, "
    "AMTSGERICHT, GESCHAEFTSFUEHRER, ABSENDERZEILE, ZENTRALE, DC, DM";

// Text of the type combo's entry that stands for no filter; handed to setTypes together with the
// type texts.
const QString kAllCompanies = QStringLiteral("< alle Firmen >");

// The condition of the type filter in the selects; none for all companies.
QString typeCondition(const std::optional<int> &type)
{
    // For type 2 this gives " and (Typ = 2)"; with no type the "@@FILTER@" macro expands to
    // nothing. Type 0 still filters, because the test is on presence, not value.
    return type ? QStringLiteral(" and (Typ = %1)").arg(*type) : QString();
}

// The name lines of a company joined with blanks: what the other modules read as its name.
// The picture as the logo column keeps it: drawn onto a 24-bit bitmap of the same size.
QByteArray toBitmap24(const QImage &img)
{
    // RGB888 has no alpha channel: filling with white first makes the transparent parts of the
    // source come out white.
    QImage bmp(img.size(), QImage::Format_RGB888);
    bmp.fill(Qt::white);
    {
        // The painter lives in its own scope so that all drawing is finished before the bitmap is
        // saved.
        QPainter p(&bmp);
        p.drawImage(0, 0, img);
    }
    QByteArray data;
    // The buffer writes into `data`, so the returned bytes are a complete BMP file.
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    bmp.save(&buf, "BMP");
    return data;
}

} // namespace

// Fills the module info read by the host. LinkedTools names the toolbar object that setupUi
// creates under the same name "ToolsToolbar".
void TFirmaForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Firmenverwaltung");
    m.Hint = QStringLiteral("Lieferanten, Kunden und die eigene Firma verwalten");
    m.Security = fsAll;
    m.LinkedTools = QStringLiteral("ToolsToolbar");
}

TFirmaForm::TFirmaForm(QWidget *parent) : kit::RecordForm(parent), ui(std::make_unique<Ui::FirmaForm>())
{
    // Datasets are set up before the UI because the models, binder and navigators built in setupUi
    // attach to them.
    Describe(*FMI);
    UseFormVariable(FirmaForm);
    setupDataSets();
    setupUi();
}

TFirmaForm::~TFirmaForm() = default;

void TFirmaForm::setupDataSets()
{
    const QString cols = QString::fromLatin1(kColumns);
    // "@@FILTER@" is filled by ApplyMacros with the type condition.
    Firmen = kit::RecordDataSet(this, QStringLiteral("Firmen"), QStringLiteral("FIRMEN"), cols,
                                QStringLiteral("where DD is Null @@FILTER@"));
    // The key is drawn when a new company is saved.
    Firmen->setGenerator(QStringLiteral("GEN_FIRMEN_ID"));

    FirmenList = new db::DataSet(this);
    FirmenList->setObjectName(QStringLiteral("FirmenList"));
    FirmenList->setSelectSql(QStringLiteral("select ID, KURZBEZEICHNUNG, NUMMER, NAME1, NAME2, NAME3, ORT, STRASSE "
                                            "from FIRMEN where DD is Null @@FILTER@ order by @@Order@"));
    // Every row is fetched first, so the count covers the whole list and not only the rows fetched
    // so far.
    FirmenList->afterOpen += [this](db::DataSet &ds) {
        // The count of listed companies for the host's status line.
        ds.fetchAll();
        setStatusHint(QStringLiteral("|%1 Firmen ausgewählt").arg(ds.recordCount()));
    };
    // Display labels of the list columns; the grid shows four of them, set in setupUi.
    const struct { const char *f; const char *l; } listCols[] = {
        {"NAME1", "Bezeichnung"}, {"KURZBEZEICHNUNG", "Kurzbez."}, {"NUMMER", "Nummer"}, {"ORT", "Ort"}, {"STRASSE", "Straße"}};
    for (const auto &c : listCols)
        FirmenList->props(QString::fromLatin1(c.f)).label = QString::fromUtf8(c.l);

    // Lookup list of persons for the contact field; PickContact narrows it to one company through
    // the "Filter" macro and widens it again afterwards.
    Personen = new db::DataSet(this);
    Personen->setObjectName(QStringLiteral("Personen"));
    Personen->setSelectSql(QStringLiteral("select P.ID, P.PERSONEN_NAME as NAME, P.TELEFON1 as TELEFON from PERSON P "
                                          "where P.DD is NULL @@Filter@ order by P.PERSONEN_NAME"));

    PersonAP = new db::DataSet(this);
    PersonAP->setObjectName(QStringLiteral("PersonAP"));
    // ":FID" is bound by the employees' master-detail link to the current company's key.
    PersonAP->setSelectSql(QStringLiteral("select ID, PERSONEN_NAME as NAME, TELEFON1 as TELEFON, TELEFON2, EMAIL, "
                                          "FUNKTION, FIRMEN_ID from PERSON where FIRMEN_ID = :FID and DD is NULL "
                                          "order by PERSONEN_NAME"));
    PersonAP->setTransaction(TransRead);
    const struct { const char *f; const char *l; } apCols[] = {
        {"NAME", "Name"}, {"TELEFON2", "Telefon dienstl."}, {"EMAIL", "E-Mail"}, {"FUNKTION", "Funktion"}};
    for (const auto &c : apCols)
        PersonAP->props(QString::fromLatin1(c.f)).label = QString::fromUtf8(c.l);

    const QString site = QString::fromLatin1(kSiteColumns);
    // The site row is read in the read transaction and written in the write transaction. With
    // auto-commit, each post is committed at once.
    QFiliale = new db::DataSet(this);
    QFiliale->setObjectName(QStringLiteral("QFiliale"));
    QFiliale->setSelectSql(QStringLiteral("select ID, ") + site + QStringLiteral(" from FILIALE where FIRMEN_ID = :FID"));
    // The database assigns the key of a new site row.
    kit::SetWriteSql(QFiliale, QStringLiteral("FILIALE"), site);
    QFiliale->setTransaction(TransRead);
    QFiliale->setUpdateTransaction(TransWrite);
    QFiliale->setAutoCommit(true);
    // Each post of a site row stamps its modification time.
    QFiliale->beforePost += [](db::DataSet &ds) { ds.fieldByName(QStringLiteral("DM")).setValue(QDateTime::currentDateTime()); };

    // A plain query with no parent dataset, opened only during an export; its own "@@FILTER@"
    // macro gets the type condition of the moment of export.
    QFirmenExport = new db::Query(nullptr, TransRead, this);
    QFirmenExport->setObjectName(QStringLiteral("QFirmenExport"));
    QFirmenExport->setSql(QStringLiteral(
        "select ID, KURZBEZEICHNUNG, BEZEICHNUNG, LAND, PLZ, ORT, STRASSE, POST_PLZ, POST_FACH, AKTENZEICHEN, BLZ, "
        "BANK, KONTO, TELEFON1, TELEFON2, TELEFAX, ADRESSENZUSATZ, EMAIL, NUMMER, HOMEPAGE from FIRMEN where DD is Null@@FILTER@"));

    setDataSets(FirmenList, Firmen);
    addLookupDataSet(Personen);
    // Keyed record: the record dataset follows the list by ID; MoveTo and ReopenDataSets take such
    // an ID.
    setKeyedRecord(true);
    setMaintenance(true); // "Wartung": the maintenance sweep of the company register
    setSearchField(QStringLiteral("NAME1"));

    // The site row (the tenant marking) and the employees follow the current company; the site
    // row is saved and read-only with it.
    m_site = new kit::MasterDetail(Firmen, this);
    // Two separate links on the same master, so the site row and the employees can be set
    // read-only and reloaded independently.
    m_site->addDetail(QFiliale, QStringLiteral("FID"));
    m_employees = new kit::MasterDetail(Firmen, this);
    m_employees->addDetail(PersonAP, QStringLiteral("FID"));
    // Once the site row has been read for a company, the tenant controls are brought up to date
    // from it.
    connect(m_site, &kit::MasterDetail::settled, this, [this]() { showSite(); });
}

void TFirmaForm::setupUi()
{
    // The generated UI comes first; the toolbar is then inserted at the top of its root layout.
    ui->setupUi(this);

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolsToolbar"));
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *acExport = tools->addAction(kit::icons::Icon(kit::icons::Meaning::CsvExport, this),
                                         QStringLiteral("Firmendaten exportieren (CSV-Format)"));
    acExport->setObjectName(QStringLiteral("sbExport"));
    connect(acExport, &QAction::triggered, this, &TFirmaForm::ExportFirmen);
    ui->rootLayout->insertWidget(0, tools);

    // The list with its type filter and sort buttons
    auto *listModel = new db::DataSetModel(FirmenList, this);
    listModel->setColumns({QStringLiteral("NAME1"), QStringLiteral("KURZBEZEICHNUNG"), QStringLiteral("NUMMER"),
                           QStringLiteral("ORT")});
    ui->Grid->setModel(listModel);
    // Row height of the company list: one text line plus 6 pixels.
    ui->Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Name, short name, number and town side by side when the window opens at its size.
    kit::FitColumns(ui->Grid, {16, 10, 7, 12});
    setListView(ui->Grid);
    // The combo's choice is accepted only when the filter was applied. On failure the second
    // lambda returns the combo to the type it showed before.
    connect(ui->cbTypWahl, &kit::TypeFilter::typeChosen, this, [this]() {
        kit::Guarded(this, QStringLiteral("TFirmaForm.cbTypWahlChange"), [this]() {
            applyFilter();
            ui->cbTypWahl->accept();
        }, [this]() { ui->cbTypWahl->revert(); });
    });
    connect(ui->sbBezeichnung, &QToolButton::clicked, this,
            kit::Guard(this, "TFirmaForm.sbBezeichnungClick", [this]() { SortBy(QStringLiteral("NAME1")); }));
    connect(ui->sbKurzbez, &QToolButton::clicked, this,
            kit::Guard(this, "TFirmaForm.sbKurzbezClick", [this]() { SortBy(QStringLiteral("KURZBEZEICHNUNG")); }));
    connect(ui->sbNummer, &QToolButton::clicked, this,
            kit::Guard(this, "TFirmaForm.sbNummerClick", [this]() { SortBy(QStringLiteral("NUMMER")); }));

    // The employees page
    ui->NavMitarbeiter->setVisibleButtons((1 << TExtNavigator::nbFirst) | (1 << TExtNavigator::nbPrior)
                                          | (1 << TExtNavigator::nbNext) | (1 << TExtNavigator::nbLast)
                                          | (1 << TExtNavigator::nbEdit) | (1 << TExtNavigator::nbRefresh));
    ui->NavMitarbeiter->setDataSet(PersonAP);
    // Only Edit and Refresh are taken over here. Any other button leaves `handled` unset, so the
    // navigator does its own step.
    ui->NavMitarbeiter->OnButtonClick = [this](TExtNavigator *, int b, bool &handled) {
        if (b == TExtNavigator::nbEdit) {
            handled = true;
            OpenEmployee();
        } else if (b == TExtNavigator::nbRefresh) {
            handled = true;
            // Reads the employees of the current company again, without touching the company
            // record.
            m_employees->reload();
        }
    };
    auto *employeeModel = new db::DataSetModel(PersonAP, this);
    employeeModel->setColumns({QStringLiteral("NAME"), QStringLiteral("TELEFON2"), QStringLiteral("EMAIL"), QStringLiteral("FUNKTION")});
    ui->GridMitarbeiter->setModel(employeeModel);
    kit::FitColumns(ui->GridMitarbeiter, {22, 14, 20, 12});
    // Keeps the employee cursor on the selected row. The row check skips a move to the row that is
    // already current.
    connect(ui->GridMitarbeiter->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid() && PersonAP->isOpen() && i.row() != PersonAP->recNo())
            PersonAP->moveTo(i.row());
    });
    // A double click on a row opens that employee; one outside the rows opens the employee that is
    // already current.
    connect(ui->GridMitarbeiter, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            PersonAP->moveTo(i.row());
        OpenEmployee();
    });

    kit::SplitByHints(ui->split);
    // At the window's minimum size every field still shows a value whole; a telephone number
    // needs more than most.
    kit::KeepFieldsReadable(this);
    for (QLineEdit *e : {ui->edTelefon1, ui->edTelefon2, ui->edTelefax})
        kit::SetMinimumChars(e, 14);

    // `m_lookups` is filled while binding and refilled by LoadLookups when the host's lists
    // change.
    auto *binder = new db::FieldBinder(Firmen, this);
    kit::BindFields(this, {binder}, m_lookups);
    // On leaving the field, the typed date is brought into its display form.
    connect(ui->edKundeSeit, &QLineEdit::editingFinished, this, [this]() { kit::FormatDatum(ui->edKundeSeit); });
    // The type combo writes its code at once: the address rules and the site controls follow it.
    connect(ui->cbTyp, &QComboBox::activated, this, kit::Guard(this, "TFirmaForm.cbTypChange", [this]() {
                // With no current company nothing is written. Otherwise the record goes into edit,
                // so the field change also runs showSite through fieldChanged.
                if (!Firmen->isOpen() || Firmen->recNo() < 0)
                    return;
                if (!Firmen->isEditing())
                    Firmen->edit();
                Firmen->fieldByName(QStringLiteral("TYP")).setValue(ui->cbTyp->currentData());
            }));

    connect(ui->edAnsprechpartner, &QLineEdit::editingFinished, this,
            kit::Guard(this, "TFirmaForm.edAnsprechpartnerExit", [this]() {
                // Only text the user changed counts. The flag is cleared before the search, so a
                // second editingFinished with the same text does nothing.
                if (!ui->edAnsprechpartner->isModified())
                    return;
                ui->edAnsprechpartner->setModified(false);
                ContactNameEntered(ui->edAnsprechpartner->text());
            }));
    connect(ui->sbEmail, &QToolButton::clicked, this, &TFirmaForm::SendMail);
    connect(ui->sbHomepage, &QToolButton::clicked, this, &TFirmaForm::OpenHomepage);
    connect(ui->sbAnsprechp, &QToolButton::clicked, this, kit::Guard(this, "TFirmaForm.sbAnsprechpClick", [this]() { OpenContact(); }));
    connect(ui->sbAnsprechpartner, &QToolButton::clicked, this,
            kit::Guard(this, "TFirmaForm.sbAnsprechpartnerClick", [this]() { PickContact(); }));
    connect(ui->btnMandant, &QPushButton::clicked, this, kit::Guard(this, "TFirmaForm.btnMandantClick", [this]() { MarkAsTenant(); }));
    connect(ui->sbLogo, &QToolButton::clicked, this, kit::Guard(this, "TFirmaForm.sbLogoClick", [this]() { LoadLogo(); }));
    // The logo panel's events are caught in eventFilter: double click loads, Delete clears, and a
    // resize redraws.
    ui->pnLogo->installEventFilter(this);
    // The logo is drawn again when its page becomes current, so it is scaled to the panel's size
    // as laid out on that page.
    connect(ui->PageControl, &QTabWidget::currentChanged, this, [this](int i) {
        if (ui->PageControl->widget(i) == ui->pgBankLogo)
            drawLogo();
    });

    // Moving, re-reading and a change of edit state all refresh the contact, site controls and
    // logo together.
    connect(Firmen, &db::DataSet::currentChanged, this, &TFirmaForm::recordShown);
    connect(Firmen, &db::DataSet::reset, this, &TFirmaForm::recordShown);
    connect(Firmen, &db::DataSet::stateChanged, this, &TFirmaForm::recordShown);
    // Field changes refresh only the part that depends on that field; other fields need no redraw
    // here.
    connect(Firmen, &db::DataSet::fieldChanged, this, [this](int index) {
        const QString name = Firmen->columns().value(index).name;
        if (name == QLatin1String("TYP"))
            showSite();
        else if (name == QLatin1String("PERSON_ID"))
            showContact();
        else if (name == QLatin1String("FOTO"))
            drawLogo();
    });

    // Context menu of the list and the header panel, shown from eventFilter.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QAction *acMappe = PopupMenu->addAction(QStringLiteral("Betriebsmappe"));
    acMappe->setObjectName(QStringLiteral("miBetriebsmappe"));
    connect(acMappe, &QAction::triggered, this, kit::Guard(this, "TFirmaForm.miBetriebsmappeClick", [this]() { OpenDossier(); }));
    QAction *acAp = PopupMenu->addAction(QStringLiteral("Ansprechpartner"));
    acAp->setObjectName(QStringLiteral("miAnsprechpartner"));
    connect(acAp, &QAction::triggered, this, kit::Guard(this, "TFirmaForm.miAnsprechpartnerClick", [this]() { OpenContact(); }));
    ui->Grid->installEventFilter(this);
    ui->HeaderPanel->installEventFilter(this);

    // Hands the binder, navigator, pages, characteristic fields and pick buttons to the base form,
    // which drives record handling with them.
    setBinder(binder);
    setNavigator(ui->Navigator);
    setPages(ui->PageControl);
    setCharacteristicFields(ui->lbZusatz1, ui->edZusatz1, ui->lbZusatz2, ui->edZusatz2);
    addPickButton(ui->sbAnsprechpartner);
    addPickButton(ui->sbLogo);
}

// ---- lifecycle ----

void TFirmaForm::CreateLists() { FirmenTypen.Clear(); }

// Freeing the lists only empties them again, which is what CreateLists does.
void TFirmaForm::FreeLists() { CreateLists(); }

void TFirmaForm::FormDestroy()
{
    // Pending input is saved before the form goes (the site row with its company); a failure
    // keeps nothing open.
    if (Firmen->isEditing()) {
        try {
            Firmen->post();
        } catch (...) {
            Systools::HandleException(QStringLiteral("TFirmaForm.FormDestroy"), this, true);
            // An error while cancelling is dropped, so the base FormDestroy below still runs.
            try {
                Firmen->cancel();
            } catch (...) {
            }
        }
    }
    kit::RecordForm::FormDestroy();
}

void TFirmaForm::ApplyMacros()
{
    // The record and the list get the same type condition, so a company outside the filter is in
    // neither.
    const QString condition = typeCondition(FilterType());
    Firmen->setMacro(QStringLiteral("FILTER"), condition);
    // The list's condition gets one trailing blank, for example " and (Typ = 1) "; no filter stays
    // empty.
    FirmenList->setMacro(QStringLiteral("FILTER"), condition.isEmpty() ? condition : condition + QLatin1Char(' '));
    // The list is first ordered by NAME1, matching the name sort button that applyFilter checks.
    FirmenList->setMacro(QStringLiteral("Order"), QStringLiteral(" Name1 "));
}

void TFirmaForm::LoadLookups()
{
    // Reads the company type texts into FirmenTypen, which also supplies the type name in
    // BeforePost's message.
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$FIRMENTYP"), FirmenTypen, 0);
    kit::RefillLookups(this, m_lookups);
    // New types: the register starts again with all companies, unless a company is being
    // entered or changed: a reload of the lists never saves or drops what is typed.
    ui->cbTypWahl->setTypes(kAllCompanies, FirmenTypen);
    if (!Firmen->isEditing())
        SelectFilter(std::nullopt);
}

void TFirmaForm::FMIGlobalChanged(TFormModuleInfo *sender, int flags)
{
    kit::RecordForm::FMIGlobalChanged(sender, flags);
    // The base handling runs first, then the read-only state is passed to the parts this form
    // adds: the detail links, the contact field and the tenant button.
    const bool ro = FMI->ReadOnly();
    m_site->setReadOnly(ro);
    m_employees->setReadOnly(ro);
    ui->edAnsprechpartner->setReadOnly(ro);
    ui->btnMandant->setEnabled(!ro);
}

void TFirmaForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    // With no arguments the host's default execution runs.
    if (last < 0 || args.isEmpty()) {
        ExecuteDefault({}, -1, true);
        return;
    }
    const QVariant a0 = args.at(0);
    // Only an integer first argument is taken. For example, {42} moves to company 42, {-1} starts
    // a new company, and {"42"} or {0} does nothing.
    const bool isInt = a0.typeId() == QMetaType::Int || a0.typeId() == QMetaType::LongLong
                       || a0.typeId() == QMetaType::UInt || a0.typeId() == QMetaType::ULongLong;
    if (isInt && a0.toLongLong() != 0)
        setFirmen_ID(a0.toLongLong());
}

// A negative ID starts a new company (unless read-only), a positive one is looked up, and 0 or a
// closed dataset leaves everything as it is.
void TFirmaForm::setFirmen_ID(qint64 id)
{
    if (id == 0 || !Firmen->isOpen())
        return;
    if (id < 0) {
        if (FMI->ReadOnly())
            return;
        // Pending input is saved before the new row is appended.
        if (Firmen->isEditing())
            Firmen->post();
        Firmen->append();
        return;
    }
    if (MoveTo(id))
        return;
    // A company of another type than the filter's: the filter steps back to all companies.
    if (FilterType()) {
        SelectFilter(std::nullopt);
        MoveTo(id);
    }
}

// Gives 1 only for the own company (type 0) whose current site row has ZENTRALE = 1. It gives 0
// for any other type, for a missing site row, or for any other ZENTRALE value.
int TFirmaForm::Zentrale() const
{
    if (currentType() != 0 || !QFiliale->isOpen() || QFiliale->recNo() < 0 || QFiliale->recordCount() == 0)
        return 0;
    return QFiliale->fieldByName(QStringLiteral("ZENTRALE")).value().toInt() == 1 ? 1 : 0;
}

// ---- filter and sort ----

std::optional<int> TFirmaForm::FilterType() const { return ui->cbTypWahl->type(); }

void TFirmaForm::SelectFilter(std::optional<int> type)
{
    ui->cbTypWahl->setType(type);
    // Accepting makes this type the one a later failed choice reverts to.
    ui->cbTypWahl->accept();
    applyFilter();
}

void TFirmaForm::applyFilter()
{
    // Before the list is open there is nothing to filter; ApplyMacros supplies the condition when
    // the datasets open.
    if (!FirmenList->isOpen())
        return;
    // Pending input is saved first, because reopening would otherwise lose it.
    if (Firmen->isEditing())
        Firmen->post();
    {
        kit::WaitCursor wait;
        // Reopens list and record with the new macros and stays on the current company if the
        // filter still includes it.
        ReopenDataSets(CurrentID());
    }
    // After a reopen the list is in name order again, so the name button and the name search are
    // restored with it.
    ui->sbBezeichnung->setChecked(true);
    ReattachSearch(QStringLiteral("NAME1"));
}

void TFirmaForm::SortBy(const QString &field)
{
    if (!FirmenList->isOpen())
        return;
    {
        // The form stays locked while the list is re-sorted.
        kit::FormLock lock(this);
        FirmenList->sort({field});
    }
    // Exactly one of the three buttons ends up checked, the one of `field`.
    ui->sbBezeichnung->setChecked(field == QLatin1String("NAME1"));
    ui->sbKurzbez->setChecked(field == QLatin1String("KURZBEZEICHNUNG"));
    ui->sbNummer->setChecked(field == QLatin1String("NUMMER"));
    ReattachSearch(field);
    if (SearchBox())
        SearchBox()->raise();
}

// Gives -1 when there is no current company or TYP is null; otherwise the type code. The code uses
// 0 for the own company, 2 for the type with required address, and 3 as the default for new rows.
int TFirmaForm::currentType() const
{
    if (!Firmen->isOpen() || Firmen->recNo() < 0 || Firmen->recordCount() == 0)
        return -1;
    const QVariant v = Firmen->fieldByName(QStringLiteral("TYP")).value();
    return v.isNull() ? -1 : v.toInt();
}

// ---- record events ----

void TFirmaForm::NewRecord(db::DataSet &ds)
{
    ds.fieldByName(QStringLiteral("LAND")).setValue(QStringLiteral("D"));
    // A new company takes the filter's type, for example type 1 under a type-1 filter, or 3 when
    // all companies are listed.
    ds.fieldByName(QStringLiteral("TYP")).setValue(QVariant(qlonglong(FilterType().value_or(3))));
    ShowPage(0);
}

// Runs before each save of a company; throwing a DbError stops the save and leaves the record in
// edit.
void TFirmaForm::BeforePost(db::DataSet &ds)
{
    auto f = [&ds](const char *n) { return ds.fieldByName(QString::fromLatin1(n)); };
    for (const char *n : {"KURZBEZEICHNUNG", "BEZEICHNUNG", "STRASSE", "ORT", "BANK"}) {
        db::Field fld = f(n);
        // Surrounding blanks are removed, and a field left blank by that becomes null rather than
        // an empty string.
        if (!fld.isNull()) {
            const QString t = fld.asString().trimmed();
            fld.setValue(t.isEmpty() ? QVariant() : QVariant(t));
        }
    }
    // The full name follows the name lines: this form has no field of its own for it.
    kit::FollowCompanyName(ds);
    // Checked after FollowCompanyName, so a company with only name lines filled in passes.
    if (f("BEZEICHNUNG").asString().isEmpty())
        throw db::DbError(db::DbError::Kind::General,
                          QStringLiteral("Bitte den Namen oder die Kurzbezeichnung der Firma eingeben."));
    // Type 2 requires a full address. For example, with PLZ and Ort empty the message ends with
    // "Es fehlt: PLZ, Ort".
    if (f("TYP").value().toInt() == 2 && !f("TYP").isNull()) {
        QStringList missing;
        const struct { const char *field; const char *label; } required[] = {
            {"STRASSE", "Straße"}, {"LAND", "Land"}, {"PLZ", "PLZ"}, {"ORT", "Ort"}};
        for (const auto &r : required)
            if (f(r.field).asString().trimmed().isEmpty())
                missing << QString::fromUtf8(r.label);
        if (!missing.isEmpty())
            throw db::DbError(db::DbError::Kind::General,
                              QStringLiteral("Für Firmen vom Typ \u201E%1\u201C sind Straße, Land, PLZ und Ort Pflicht.\n"
                                             "Es fehlt: %2")
                                  .arg(FirmenTypen.TextOf(2), missing.join(QStringLiteral(", "))));
    }
    db::Field nr = f("NUMMER");
    const QString number = nr.asString().trimmed();
    // The number is written back only when trimming changed it, so an untouched number does not
    // mark the field changed.
    if (number != nr.asString())
        nr.setValue(number.isEmpty() ? QVariant() : QVariant(number));
    if (number.isEmpty()) {
        // A company with no number gets one from the "firmen" counter, passed the absolute value
        // of the type code. If the counter gives an empty text, the number stays null.
        const QString drawn = TDMZaehlringe::instance()->GetNumber(QStringLiteral("firmen"), true, QDateTime::currentDateTime(),
                                                                   qAbs(f("TYP").value().toInt()));
        if (!drawn.isEmpty())
            nr.setValue(drawn);
    }
}

// ---- the company shown ----

void TFirmaForm::recordShown()
{
    // While the form is being destroyed, the dataset signals no longer redraw anything.
    if (isDestroying())
        return;
    showContact();
    showSite();
    drawLogo();
}

void TFirmaForm::showContact()
{
    QString name, phone;
    const qint64 pid = Firmen->isOpen() && Firmen->recNo() >= 0 && Firmen->recordCount() > 0
                           ? Firmen->fieldByName(QStringLiteral("PERSON_ID")).value().toLongLong()
                           : 0;
    // Without a contact person the name and phone are shown empty.
    if (pid > 0) {
        // The lookup always answers for the contact person shown, also for persons the lookup
        // list would have to read completely to find.
        try {
            // The person is read directly by ID, and only while it is not marked deleted; a
            // deleted contact shows as empty.
            TransRead->ensureStarted();
            db::Query q(TransRead->database(), TransRead);
            q.setSql(QStringLiteral("select PERSONEN_NAME, TELEFON1 from PERSON where ID = :ID and DD is NULL"));
            q.setParam(QStringLiteral("ID"), QVariant(qlonglong(pid)));
            q.open();
            if (!q.eof()) {
                name = q.value(0).toString();
                phone = q.value(1).toString();
            }
        } catch (...) {
            // A read error is reported and the name and phone stay empty.
            Systools::HandleException(QStringLiteral("TFirmaForm.Ansprechpartner"), this, true);
        }
    }
    // Text the user is typing is not overwritten, but the direct-dial phone always follows the
    // stored contact.
    if (!ui->edAnsprechpartner->isModified())
        ui->edAnsprechpartner->setText(name);
    ui->lbDurchwahl->setText(phone);
}

QString TFirmaForm::ContactText() const { return ui->edAnsprechpartner->text(); }
QString TFirmaForm::ContactPhone() const { return ui->lbDurchwahl->text(); }

void TFirmaForm::showSite()
{
    // Only the tenant's own company (type 0) has a site row to mark.
    const bool own = currentType() == 0;
    // For any other type, a pending change of the site row is dropped, so changing the type away
    // from 0 saves no site marking.
    if (!own && QFiliale->isEditing())
        QFiliale->cancel();
    ui->gbMandant->setVisible(own);
    const bool tenant = Zentrale() == 1;
    ui->lbIstMandant->setVisible(tenant);
    ui->btnMandant->setVisible(!tenant);
}

void TFirmaForm::MarkAsTenant()
{
    // Only the own company can be marked, and only while the form may write.
    if (FMI->ReadOnly() || currentType() != 0)
        return;
    // The site row needs the company's key: a new company is saved first.
    if (Firmen->state() == db::DataSet::Insert) {
        Firmen->post();
        // The record goes back into edit after the save, so the site row below is saved with the
        // next save of the company.
        Firmen->edit();
    }
    const qint64 id = CurrentID();
    if (id <= 0)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // The first marking creates the site row with its company and both timestamps; an existing row
    // is only edited.
    if (QFiliale->recordCount() == 0) {
        QFiliale->append();
        QFiliale->fieldByName(QStringLiteral("FIRMEN_ID")).setValue(QVariant(qlonglong(id)));
        QFiliale->fieldByName(QStringLiteral("DC")).setValue(now);
        QFiliale->fieldByName(QStringLiteral("DM")).setValue(now);
    } else if (!QFiliale->isEditing()) {
        QFiliale->edit();
    }
    QFiliale->fieldByName(QStringLiteral("ZENTRALE")).setValue(QVariant(qlonglong(1)));
    // Saving the company saves the site row.
    if (!Firmen->isEditing())
        Firmen->edit();
    // The controls switch at once instead of waiting for the site row to be read again.
    ui->lbIstMandant->setVisible(true);
    ui->btnMandant->setVisible(false);
}

// ---- logo ----

void TFirmaForm::LoadLogo(const QString &path)
{
    if (FMI->ReadOnly() || !Firmen->isOpen() || Firmen->recNo() < 0)
        return;
    QString file = path;
    if (file.isEmpty()) {
        QStringList patterns;
        // One pattern per format the image reader supports; a format "png" gives "*.png".
        for (const QByteArray &fmt : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(fmt);
        file = Dialogs::openFile(this, QStringLiteral("Logo laden"), QString(),
                                 QStringLiteral("Bilder (%1);;alle Dateien (*)").arg(patterns.join(QLatin1Char(' '))));
        if (file.isEmpty())
            return;
    }
    QImageReader reader(file);
    const QImage img = reader.read();
    // An unreadable file leaves the stored logo and the record untouched.
    if (img.isNull()) {
        Dialogs::message(this,
                         QStringLiteral("Die Datei \u201E%1\u201C ist kein lesbares Bild.").arg(QFileInfo(file).fileName()),
                         Dialogs::Icon::Warning);
        return;
    }
    if (!Firmen->isEditing())
        Firmen->edit();
    // Whatever the file's format, the column receives BMP bytes.
    Firmen->fieldByName(QStringLiteral("FOTO")).setValue(toBitmap24(img));
    drawLogo();
}

void TFirmaForm::ClearLogo()
{
    if (FMI->ReadOnly() || !Firmen->isOpen() || Firmen->recNo() < 0)
        return;
    // An empty logo stays as it is, without putting the record into edit.
    if (Firmen->fieldByName(QStringLiteral("FOTO")).isNull())
        return;
    if (!Firmen->isEditing())
        Firmen->edit();
    Firmen->fieldByName(QStringLiteral("FOTO")).setValue(QVariant());
    drawLogo();
}

void TFirmaForm::drawLogo()
{
    QPixmap pm;
    // With no current company the label is cleared.
    if (Firmen->isOpen() && Firmen->recNo() >= 0 && Firmen->recordCount() > 0) {
        const QByteArray data = Firmen->fieldByName(QStringLiteral("FOTO")).asBytes();
        if (!data.isEmpty())
            pm.loadFromData(data);
    }
    if (pm.isNull()) {
        ui->lbLogo->clear();
        return;
    }
    // At its own size when it fits the panel less 8 pixels each way, else scaled to fit.
    const QSize room = ui->pnLogo->size() - QSize(8, 8);
    if (pm.width() > room.width() || pm.height() > room.height())
        pm = pm.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ui->lbLogo->setPixmap(pm);
}

bool TFirmaForm::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == ui->pnLogo) {
        if (ev->type() == QEvent::MouseButtonDblClick) {
            kit::Guarded(this, QStringLiteral("TFirmaForm.pnLogoDblClick"), [this]() { LoadLogo(); });
            return true;
        }
        if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Delete) {
            kit::Guarded(this, QStringLiteral("TFirmaForm.pnLogoKeyDown"), [this]() { ClearLogo(); });
            return true;
        }
        // A resize redraws the logo but is not consumed, so the panel still handles it.
        if (ev->type() == QEvent::Resize)
            drawLogo();
    }
    // The grid and the header panel share one context menu.
    if (ev->type() == QEvent::ContextMenu && (obj == ui->Grid || obj == ui->HeaderPanel)) {
        PopupMenu->popup(static_cast<QContextMenuEvent *>(ev)->globalPos());
        return true;
    }
    return kit::RecordForm::eventFilter(obj, ev);
}

// ---- contact person and employees ----

void TFirmaForm::ContactNameEntered(const QString &text)
{
    if (!Firmen->isOpen() || Firmen->recNo() < 0 || FMI->ReadOnly())
        return;
    const QString t = text.trimmed();
    QVariant found;
    const qint64 id = CurrentID();
    // A new company without a key, or an empty text, matches no one, so the contact is cleared.
    if (!t.isEmpty() && id > 0) {
        TransRead->ensureStarted();
        db::Query q(TransRead->database(), TransRead);
        // The first match in name order is taken, compared case-insensitively. For example, "schm"
        // picks "Schmidt" before "Schmitz".
        q.setSql(QStringLiteral("select first 1 ID from PERSON where FIRMEN_ID = :FID and DD is NULL "
                                "and upper(PERSONEN_NAME) starting with upper(:T) order by PERSONEN_NAME"));
        q.setParam(QStringLiteral("FID"), QVariant(qlonglong(id)));
        q.setParam(QStringLiteral("T"), t);
        q.open();
        if (!q.eof())
            found = q.value(0);
    }
    if (!Firmen->isEditing())
        Firmen->edit();
    Firmen->fieldByName(QStringLiteral("PERSON_ID")).setValue(found);
    showContact();
}

void TFirmaForm::PickContact()
{
    if (FMI->ReadOnly() || !Firmen->isOpen() || Firmen->recNo() < 0)
        return;
    // A new company is saved first; the person search below is limited by its key.
    if (Firmen->state() == db::DataSet::Insert)
        Firmen->post();
    const qint64 id = CurrentID();
    if (id <= 0)
        return;
    auto reopen = [this](const QString &filter) {
        Personen->close();
        Personen->setMacro(QStringLiteral("Filter"), filter);
        Personen->setTransaction(TransRead);
        Personen->open();
    };
    // The lookup list is narrowed to the persons of this company for the popup.
    reopen(QStringLiteral(" and (P.Firmen_ID = %1)").arg(id));
    const qint64 current = Firmen->fieldByName(QStringLiteral("PERSON_ID")).value().toLongLong();
    // The popup starts on the current contact when there is one.
    if (current > 0)
        Personen->locate(QStringLiteral("ID"), current);
    bool picked = false;
    QVariant pickedId;
    try {
        picked = Suchtool::PopupSuchForm(0, ui->edAnsprechpartner->height(), ui->edAnsprechpartner, 0, Personen,
                                         QStringLiteral("NAME"), 5);
        if (picked && Personen->recNo() >= 0)
            pickedId = Personen->fieldByName(QStringLiteral("ID")).value();
    } catch (...) {
        // The lookup list is widened again on every path, and the error is passed on.
        reopen(QString());
        throw;
    }
    reopen(QString());
    if (!picked || pickedId.isNull())
        return;
    if (!Firmen->isEditing())
        Firmen->edit();
    Firmen->fieldByName(QStringLiteral("PERSON_ID")).setValue(pickedId);
    // Clearing the modified flag keeps the field's editingFinished handler from replacing the pick
    // with a name search.
    ui->edAnsprechpartner->setModified(false);
    showContact();
}

void TFirmaForm::OpenContact()
{
    if (!Firmen->isOpen() || Firmen->recNo() < 0)
        return;
    // Pending input is saved before another form is opened on this company's data.
    if (Firmen->isEditing())
        Firmen->post();
    qint64 pid = Firmen->fieldByName(QStringLiteral("PERSON_ID")).value().toLongLong();
    // Without a stored contact, the employee current on the employees page is opened.
    if (pid <= 0 && PersonAP->isOpen() && PersonAP->recNo() >= 0 && PersonAP->recordCount() > 0)
        pid = PersonAP->fieldByName(QStringLiteral("ID")).value().toLongLong();
    Modinfo::CreateAndRunForm(QStringLiteral("TPersonForm"), {QVariant(int(pid)), QVariant(currentType() == 2 ? 1 : -1)}, 1);
}

void TFirmaForm::OpenEmployee()
{
    // With no employee row nothing is opened.
    if (!PersonAP->isOpen() || PersonAP->recNo() < 0 || PersonAP->recordCount() == 0)
        return;
    const qint64 pid = PersonAP->fieldByName(QStringLiteral("ID")).value().toLongLong();
    if (pid > 0)
        Modinfo::CreateAndRunForm(QStringLiteral("TPersonForm"), {QVariant(int(pid))}, 0);
}

void TFirmaForm::OpenDossier()
{
    if (!Firmen->isOpen())
        return;
    if (Firmen->isEditing())
        Firmen->post();
    const qint64 id = CurrentID();
    // A company without a key, such as one whose save failed, opens no dossier.
    if (id > 0)
        Modinfo::CreateAndRunForm(QStringLiteral("TFrmBetriebsmappe"), {QVariant(int(id))}, 0);
}

void TFirmaForm::SendMail() { kit::OpenMail(ui->edEmail->text()); }

void TFirmaForm::OpenHomepage() { kit::OpenWeb(ui->edHomepage->text()); }

// ---- navigator ----

void TFirmaForm::NavigatorClick(int button, bool &handled)
{
    switch (button) {
    // Insert saves pending input, then starts a new company with the cursor in the short name.
    case TExtNavigator::nbInsert:
        handled = true;
        if (Firmen->isEditing())
            Firmen->post();
        Firmen->append();
        ui->edKurzbez->setFocus();
        return;
    case TExtNavigator::nbEdit:
        handled = true;
        Firmen->edit();
        ui->edKurzbez->setFocus();
        return;
    // The company's ID is taken after the save, so a new company is found again by the key it just
    // got.
    case TExtNavigator::nbRefresh:
        // Pending input is saved first; then list, company and its details are read again.
        handled = true;
        if (Firmen->isEditing())
            Firmen->post();
        ReopenDataSets(CurrentID());
        return;
    default:
        kit::RecordForm::NavigatorClick(button, handled);
    }
}

// ---- maintenance sweep ----

QString TFirmaForm::DeleteQuestion()
{
    // The question names the defects that refer to this company as company, customer or material
    // supplier.
    return DeleteQuestionNamingDefects(Firmen->fieldByName(QStringLiteral("KURZBEZEICHNUNG")).asString(),
                                       QStringLiteral("FIRMEN_ID = :ID or KUNDEN_ID = :ID or MAT_LIEFERANT_ID = :ID"));
}

void TFirmaForm::Sweep()
{
    int repaired = 0, removed = 0;
    kit::Guarded(this, QStringLiteral("TFirmaForm.Wartung"), [&]() {
        TransRead->ensureStarted();
        db::Query all(TransRead->database(), TransRead);
        // Every row is read, also those marked deleted, newest ID first, and collected before any
        // write.
        all.setSql(QStringLiteral("select ID, DD, BEZEICHNUNG, KURZBEZEICHNUNG, NAME1, NAME2, NAME3, DC, DM, TELEFON1, TELEFAX "
                                  "from FIRMEN order by ID desc"));
        struct Row { QVariant id, dd; QString bez, kurz, n1, n2, n3, t1, fax; QVariant dc, dm; };
        QList<Row> rows;
        for (all.open(); !all.eof(); all.next())
            rows.append({all.value(0), all.value(1), all.value(2).toString(), all.value(3).toString(), all.value(4).toString(),
                         all.value(5).toString(), all.value(6).toString(), all.value(9).toString(), all.value(10).toString(),
                         all.value(7), all.value(8)});
        all.close();
        // A company saved by a user since the sweep read it keeps that user's values: the repair
        // carries the DM it read and skips the row when it misses.
        db::Query upd(TransWrite->database(), TransWrite);
        upd.setSql(kit::CheckedUpdateSql(QStringLiteral("update FIRMEN set BEZEICHNUNG = :B, KURZBEZEICHNUNG = :K, DC = :DC, "
                                                        "TELEFON1 = :T1, TELEFAX = :FAX where ID = :ID")));
        db::Query del(TransWrite->database(), TransWrite);
        del.setSql(QStringLiteral("delete from FIRMEN where ID = :ID"));
        auto orNull = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        for (const Row &r : std::as_const(rows)) {
            // A row typed here before its full name was kept carries its name in the name lines.
            QString bez = r.bez.trimmed();
            // For example, empty BEZEICHNUNG with NAME1 "Müller" and NAME2 "GmbH" takes the joined
            // name lines.
            if (bez.isEmpty())
                bez = kit::JoinedNames(r.n1, r.n2, r.n3);
            TransWrite->ensureStarted();
            // Rows marked deleted, and rows with no name at all, are removed for good. Every other
            // row is repaired where it needs it.
            if (r.dd.isNull() && !bez.isEmpty()) {
                // A missing short name becomes the name in capitals, cut to 40 characters. For
                // example, "Müller GmbH" gives "MÜLLER GMBH".
                const QString kurz = r.kurz.isEmpty() ? bez.toUpper().left(40) : r.kurz;
                const QString t1 = kit::NormalizeTelephone(r.t1);
                const QString fax = kit::NormalizeTelephone(r.fax);
                // The row is written only when a value changes or a timestamp is missing; an
                // already correct row costs no update.
                if (bez != r.bez || kurz != r.kurz || r.dc.isNull() || r.dm.isNull() || t1 != r.t1 || fax != r.fax) {
                    upd.setParam(QStringLiteral("B"), bez);
                    upd.setParam(QStringLiteral("K"), orNull(kurz));
                    upd.setParam(QStringLiteral("DC"), r.dc.isNull() ? QVariant(QDateTime::currentDateTime()) : r.dc);
                    upd.setParam(QStringLiteral("T1"), orNull(t1));
                    upd.setParam(QStringLiteral("FAX"), orNull(fax));
                    upd.setParam(QStringLiteral("ID"), r.id);
                    try {
                        kit::ExecChecked(upd, r.dm);
                        ++repaired;
                    } catch (const db::DbError &e) {
                        if (e.kind() != db::DbError::Kind::UpdateConflict)
                            throw;
                    }
                }
            } else {
                del.setParam(QStringLiteral("ID"), r.id);
                del.exec();
                ++removed;
            }
            // Each row is committed on its own, so rows finished before an error stay saved; the
            // failure lambda rolls back only the row in progress.
            TransWrite->commit();
        }
    }, [this]() {
        if (TransWrite->isActive())
            TransWrite->rollback();
    });
    // Logged in either case, so after an error the counts cover only the rows committed so far.
    Systools::Dbg(QStringLiteral("Firmen-Wartung: %1 repariert, %2 entfernt").arg(repaired).arg(removed));
}

// ---- export ----

void TFirmaForm::ExportFirmen()
{
    // The type is read before the query opens, so the export and its file name follow the filter
    // shown now.
    const std::optional<int> type = FilterType();
    bool opened = false;
    kit::Guarded(this, QStringLiteral("FirmaForm.FirmenExport"), [&]() {
        kit::WaitCursor wait;
        TransRead->ensureStarted();
        QFirmenExport->close();
        QFirmenExport->setMacro(QStringLiteral("FILTER"), typeCondition(type));
        QFirmenExport->open();
        opened = true;
    });
    // The file is written only after the query opened; if writing fails, the second lambda closes
    // the query.
    if (opened)
        kit::Guarded(this, QStringLiteral("FirmaForm.FirmenExport Datei"), [&]() { writeExport(); },
                     [this]() { QFirmenExport->close(); });
}

void TFirmaForm::writeExport()
{
    // The suggested file name comes from the type combo, with "Firmen" as its base.
    kit::SaveCsvFile(this, QStringLiteral("Firmendaten exportieren"), ui->cbTypWahl->fileBaseName(QStringLiteral("Firmen")),
                     [this](QIODevice &file) {
                         kit::WaitCursor wait;
                         FirmenEntry::WriteCsv(*QFirmenExport, file);
                     });
    // The query is closed again once the file has been written.
    QFirmenExport->close();
}
