/*
 * Person management: a record form whose list dataset PersonenList and record dataset Personen
 * show the persons, with the company list Firmen as a lookup and queries for the CSV export, for
 * finding the head-office company and for assigning it to employees without a company. The type
 * filter, the sort mode and the company restriction feed ApplyMacros, which sets the macros both
 * datasets reopen with. The record's signals call typeChanged and showCompany, so captions,
 * read-only states and the company field follow the current person. BeforePost checks, trims and
 * numbers a record. Sweep repairs or deletes every row of the register, with m_sweep lifting the
 * deleted-row filter and the company check while it runs.
 */
#include "personform.h"
#include "personexport.h"
#include "ui_personform.h"

#include "kit/entry/dateentry.h"
#include "kit/entry/telefon.h"
#include "kit/entry/weblinks.h"
#include "kit/fileerror.h"
#include "kit/formfit.h"
#include "kit/guarded.h"
#include "kit/moduleicons.h"
#include "kit/numbers/uzaehlringe.h"
#include "kit/registration.h"
#include "kit/scoped.h"
#include "kit/uiform.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/suchtool.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dbwidgets/fieldbinder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QSet>
#include <QToolBar>

TPersonForm *PersonForm = nullptr;

FD_REGISTER_FORM(TPersonForm, &PersonForm);

namespace {

// DD is among the record columns because Sweep tells deleted rows from live ones by it.
const char *const kRecordColumns =
    "ID, NACHNAME, VORNAME, ANREDE, IDENTNR, TELEFON1, TELEFON2, MOBIL, TELEFAX, EMAIL, STRASSE, LAND, PLZ, ORT, "
    "ADRESSENZUSATZ, TYP, FUNKTION, FIRMEN_ID, GEBOREN_AM, NATIONALITAET, ZUSATZ1, ZUSATZ2, BANK, BLZ, KONTO, "
    "BEMERKUNGEN, GESCHLECHT, ARZT_BSNR, ARZT_NR, DC, DM, DD";

// The caption of the unfiltered entry of the type filter.
const QString kAllPersons = QStringLiteral("< alle Personen >");
// The trailing blanks go onto the sort button only; typeChanged trims them for the label.
const QString kNumberCaption = QStringLiteral("Nummer    ");
const QString kIkCaption = QStringLiteral("IK-Nummer");
// The lookup list of cbTyp (its "lookup" property in the .ui file).
const QString kTypeLookup = QStringLiteral("Personentyp");

// Person types whose persons belong to a branch and draw their number automatically.
bool isBranchType(int typ) { return typ == 1 || typ == 2 || typ == -1 || typ == -2; }
// Doctors (types 3 and -3) get the "IK-Nummer" caption in place of "Nummer".
bool isDoctorType(int typ) { return typ == 3 || typ == -3; }

QString capitalized(const QString &s)
{
    // Trims and uppercases only the first character, leaving the rest as it is. Example: " müller"
    // becomes "Müller", and an empty or blank text becomes empty. In Sweep the trimming alone
    // already counts as a change.
    QString t = s.trimmed();
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

QString typeClause(std::optional<int> type)
{
    // Example: type 2 gives " and (Typ = 2)", and no type gives an empty text, that is no
    // restriction.
    return type ? QStringLiteral(" and (Typ = %1)").arg(*type) : QString();
}

} // namespace

QString TPersonForm::DeleteQuestion()
{
    // An employee who discovered defects, or the contact person of a complaint.
    const QString nachname = Personen->fieldByName(QStringLiteral("NACHNAME")).asString().trimmed();
    const QString vorname = Personen->fieldByName(QStringLiteral("VORNAME")).asString().trimmed();
    // The display name is the surname alone when there is no first name, and otherwise the
    // surname, a comma and the first name. The condition names the two columns in which this
    // person's ID can be referenced.
    return DeleteQuestionNamingDefects(vorname.isEmpty() ? nachname : nachname + QStringLiteral(", ") + vorname,
                                       QStringLiteral("MITARBEITER_ID = :ID or KUNDENPERS_ID = :ID"));
}

void TPersonForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Personenverwaltung");
    m.Hint = QStringLiteral("Mitarbeiter, Kontaktpersonen und Vertreter verwalten");
    m.Security = fsReadOnly;
    // The tools name matches the object name that buildUi gives the toolbar.
    m.LinkedTools = QStringLiteral("ToolsToolbar");
}

TPersonForm::TPersonForm(QWidget *parent) : kit::RecordForm(parent), ui(std::make_unique<Ui::TPersonForm>())
{
    setObjectName(QStringLiteral("PersonForm"));
    // The datasets are set up before buildUi because buildUi connects to signals of Personen.
    Describe(*FMI);
    UseFormVariable(PersonForm);
    setupDataSets();
    buildUi();
}

TPersonForm::~TPersonForm() = default;

void TPersonForm::setupDataSets()
{
    const QString cols = QString::fromLatin1(kRecordColumns);
    // The record dataset's "@@Where@" carries the whole where clause; ApplyMacros fills it.
    Personen = kit::RecordDataSet(this, QStringLiteral("Personen"), QStringLiteral("PERSON"), cols, QStringLiteral("@@Where@"));

    PersonenList = new db::DataSet(this);
    PersonenList->setObjectName(QStringLiteral("PersonenList"));
    // The list's select has its own "DD is NULL", so its Where macro only adds conditions starting
    // with "and".
    PersonenList->setSelectSql(QStringLiteral("select NACHNAME, VORNAME, PLZ, ORT, STRASSE, IDENTNR, GEBOREN_AM, ID, TYP "
                                              "from PERSON where DD is NULL @@Where@ @@Order@"));

    Firmen = new db::DataSet(this);
    Firmen->setObjectName(QStringLiteral("Firmen"));
    // "order by 1" sorts by KURZBEZEICHNUNG, the first column, which is also the column the
    // company search pops up with.
    Firmen->setSelectSql(QStringLiteral("select KURZBEZEICHNUNG, BEZEICHNUNG as NAME, ORT, STRASSE, PLZ, TELEFON1, "
                                        "TELEFAX, TYP, ID from FIRMEN where DD is NULL @@Where@ order by 1"));
    // Every opening of Firmen, including each reopen in PickCompany, rebuilds the company cache
    // through companiesOpened.
    Firmen->afterOpen += [this](db::DataSet &) { companiesOpened(); };

    QPersonExport = new db::Query(nullptr, TransRead, this);
    QPersonExport->setObjectName(QStringLiteral("QPersonExport"));
    QPersonExport->setSql(Personen::ExportSql());
    dtsGetZentrale = new db::Query(nullptr, TransRead, this);
    dtsGetZentrale->setObjectName(QStringLiteral("dtsGetZentrale"));
    // Finds the company whose branch is marked as head office (ZENTRALE = 1); AssignBranch uses
    // its first row only.
    dtsGetZentrale->setSql(QStringLiteral("select FIRMEN_ID from FILIALE where ZENTRALE = 1"));
    // Runs on the writing transaction, which AssignBranch commits or rolls back itself.
    QSetStammFiliale = new db::Query(nullptr, TransWrite, this);
    QSetStammFiliale->setObjectName(QStringLiteral("QSetStammFiliale"));
    // The assignment is a change like any other: DM moves on, so a user who has one of these
    // persons open gets the conflict on saving instead of writing the empty company back.
    QSetStammFiliale->setSql(QStringLiteral(
        "update PERSON set FIRMEN_ID = :FID, DM = current_timestamp where TYP in (-1, 1) and FIRMEN_ID is NULL"));

    setDataSets(PersonenList, Personen);
    addLookupDataSet(Firmen);
    setKeyedRecord(true);
    setMaintenance(true); // "Wartung": the maintenance sweep of the person register
    setGenerator(QStringLiteral("GEN_PERSON_ID"));
    // SetSortMode switches the search to IDENTNR in number order and back to NACHNAME in name
    // order.
    setSearchField(QStringLiteral("NACHNAME"));

    struct Col { const char *field; const char *label; } listCols[] = {
        {"NACHNAME", "Nachname"}, {"VORNAME", "Vorname"}, {"PLZ", "PLZ"}, {"ORT", "Ort"},
        {"STRASSE", "Straße"}, {"IDENTNR", "Nummer"}, {"GEBOREN_AM", "Geboren am"},
    };
    // Gives the list grid its captions by field; IDENTNR is shown as "Nummer".
    for (const Col &c : listCols)
        PersonenList->props(QString::fromLatin1(c.field)).label = QString::fromUtf8(c.label);
}

void TPersonForm::buildUi()
{
    // The toolbar the host takes over; beside the form's own widgets when it runs alone.
    ToolsToolbar = new QToolBar(this);
    ToolsToolbar->setObjectName(QStringLiteral("ToolsToolbar"));
    ToolsToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    acExport = ToolsToolbar->addAction(kit::icons::Icon(kit::icons::Meaning::CsvExport, this),
                                       QStringLiteral("Personendaten exportieren (CSV-Format)"));
    acExport->setObjectName(QStringLiteral("sbExport"));
    connect(acExport, &QAction::triggered, this, &TPersonForm::ExportPerson);
    acFiliale = ToolsToolbar->addAction(kit::icons::Icon(kit::icons::Meaning::StammFiliale, this), QStringLiteral("Filial"));
    acFiliale->setObjectName(QStringLiteral("nbFiliale"));
    acFiliale->setToolTip(QStringLiteral("Mitarbeiter ohne Filiale der Firma des Mandanten zuordnen"));
    connect(acFiliale, &QAction::triggered, this, &TPersonForm::AssignBranch);

    ui->setupUi(this);
    // The toolbar goes into the root layout only after setupUi, which creates that layout, and
    // takes the first place in it.
    ui->rootLayout->insertWidget(0, ToolsToolbar);
    AdoptUi({{kTypeLookup, &PersonenTypen}});
    ui->Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    kit::SplitByHints(ui->Splitter);

    // At the window's minimum size every field still shows a value whole; telephone numbers and
    // the time stamps need more than most, the number's label has room for "IK-Nummer".
    ui->lbNummer->setMinimumWidth(ui->lbNummer->fontMetrics().horizontalAdvance(kIkCaption) + 8);
    kit::KeepFieldsReadable(this);
    for (QLineEdit *e : {ui->edTelefon1, ui->edTelefon2, ui->edMobil, ui->edTelefax})
        kit::SetMinimumChars(e, 14);
    for (QLineEdit *e : {ui->edDC, ui->edDM})
        kit::SetMinimumChars(e, 16);

    // Type filter and sort buttons
    connect(ui->cbTypWahl, &kit::TypeFilter::typeChosen, this, [this]() {
        // Input that blocks the change stays; so does the old filter.
        kit::Guarded(
            this, QStringLiteral("TPersonForm.cbTypWahlChange"),
            [this]() {
                applyFilter();
                // The filter box accepts its new type only after applyFilter has succeeded; when
                // applyFilter throws, the failure handler reverts the box instead.
                ui->cbTypWahl->accept();
            },
            [this]() { ui->cbTypWahl->revert(); });
    });
    // Mode 0 sorts by name and mode 1 by number.
    connect(ui->sbName, &QToolButton::clicked, this, kit::Guard(this, "TPersonForm.sbNameClick", [this]() { SetSortMode(0); }));
    connect(ui->sbNummer, &QToolButton::clicked, this, kit::Guard(this, "TPersonForm.sbNummerClick", [this]() { SetSortMode(1); }));

    // Lookup combos write their code at once, so that the rules that depend on them follow.
    connect(ui->cbTyp, &QComboBox::activated, this, [this](int i) {
        kit::Guarded(this, QStringLiteral("TPersonForm.cbTypChange"), [this, i]() {
            // The type is written only while the record is edited; otherwise typeChanged sets the
            // combo back to the stored type on the next record signal. The item data is the type
            // code.
            if (Personen->isEditing())
                Personen->fieldByName(QStringLiteral("TYP")).setValue(ui->cbTyp->itemData(i));
        });
    });
    connect(ui->cbAnrede, &QComboBox::activated, this, kit::Guard(this, "TPersonForm.cbAnredeChange", [this]() { salutationChosen(); }));
    connect(ui->edGeboren, &QLineEdit::editingFinished, this, &TPersonForm::birthDateLeft);

    // Mail and company
    connect(ui->sbEmail, &QToolButton::clicked, this, kit::Guard(this, "TPersonForm.sbEmailClick", [this]() { SendMail(); }));
    connect(ui->sbFirma, &QToolButton::clicked, this, kit::Guard(this, "TPersonForm.sbFirmaClick", [this]() { OpenCompany(); }));
    connect(ui->sbFirmaWaehlen, &QToolButton::clicked, this,
            kit::Guard(this, "TPersonForm.sbFirmaWaehlenClick", [this]() { PickCompany(); }));
    // textEdited is emitted only for typing, not for setText, so the flag marks user input alone.
    connect(ui->edFirma, &QLineEdit::textEdited, this, [this]() { ui->edFirma->setModified(true); });
    connect(ui->edFirma, &QLineEdit::editingFinished, this, [this]() {
        if (!ui->edFirma->isModified())
            return;
        // The flag is cleared before the lookup, so a second editingFinished, for example on focus
        // loss after Return, does not run it again.
        ui->edFirma->setModified(false);
        kit::Guarded(this, QStringLiteral("TPersonForm.edFirmaExit"), [this]() { CompanyNameEntered(ui->edFirma->text()); });
    });

    // Type rules and the company name follow the record.
    auto follow = [this]() {
        // Both run on each change of the current row, each reset and each state change, so a
        // cancelled edit also shows the stored type and company again.
        typeChanged();
        showCompany();
    };
    connect(Personen, &db::DataSet::currentChanged, this, follow);
    connect(Personen, &db::DataSet::reset, this, follow);
    connect(Personen, &db::DataSet::stateChanged, this, follow);
    connect(Personen, &db::DataSet::fieldChanged, this, [this](int index) {
        const QString name = Personen->columns().value(index).name;
        if (name == QLatin1String("TYP"))
            typeChanged();
        // The company field depends on the type as well: a branch type without a typed company
        // shows the caption "Filiale".
        if (name == QLatin1String("FIRMEN_ID") || name == QLatin1String("TYP"))
            showCompany();
    });
}

// ---- lifecycle ----

void TPersonForm::CreateLists()
{
    // Only clears the four lookup lists; LoadLookups fills them again.
    Anreden.Clear();
    Nationalitaeten.Clear();
    FirmenTypen.Clear();
    PersonenTypen.Clear();
}

void TPersonForm::FreeLists()
{
    // Clears the same lists as CreateLists and also drops the company cache.
    CreateLists();
    m_companies.clear();
}

void TPersonForm::ApplyUserType()
{
    kit::RecordForm::ApplyUserType();
    // The branch assignment is offered only to privileged users.
    acFiliale->setVisible(User::IsPrivileged());
}

void TPersonForm::OpenDataSets()
{
    kit::RecordForm::OpenDataSets();
    // The lookups of the creation's global change have filled the type boxes already.
    if (ui->cbTypWahl->count() == 0)
        fillTypeCombos();
}

void TPersonForm::ApplyMacros()
{
    const QString types = typeClause(filterType());
    // During a sweep the record dataset gets no where clause at all, so deleted rows are read too.
    // Otherwise only live rows of the filtered type are read, for example " where (DD is NULL)
    // and (Typ = 2)".
    Personen->setMacro(QStringLiteral("Where"), m_sweep > 0 ? QString() : QStringLiteral(" where (DD is NULL) %1").arg(types));
    // The company restriction narrows the list only: a person moved to another company meanwhile
    // stays readable on the record side.
    const qint64 company = Firmen_ID();
    // Example: type 2 with company 7 makes the list's Where " and (Typ = 2) and (FIRMEN_ID = 7)";
    // a company ID of 0 or below adds nothing.
    const QString companyClause = company > 0 ? QStringLiteral(" and (FIRMEN_ID = %1)").arg(company) : QString();
    PersonenList->setMacro(QStringLiteral("Where"), types + companyClause);
    // Number order sorts by IdentNr first, with the name as the tie-breaker.
    PersonenList->setMacro(QStringLiteral("Order"),
                           QStringLiteral("order by ")
                               + (m_sortMode == 1 ? QStringLiteral("IdentNr, Nachname, Vorname")
                                                  : QStringLiteral("Nachname, Vorname")));
}

void TPersonForm::LoadLookups()
{
    auto *dm = Dm::DatenModul();
    dm->GetGlobalStrings(QStringLiteral("Nationalität"), Nationalitaeten, 2);
    dm->GetGlobalStrings(QStringLiteral("Anrede"), Anreden, 0);
    dm->GetStrings(QStringLiteral("APP$Firmentyp"), FirmenTypen, 0);
    dm->GetStrings(QStringLiteral("APP$Personentyp"), PersonenTypen, 0);
    // Salutation and nationality are stored as their texts.
    for (auto [combo, list] : {std::pair{ui->cbNationalitaet, &Nationalitaeten}, std::pair{ui->cbAnrede, &Anreden}}) {
        combo->clear();
        for (int i = 0; i < list->Count(); ++i)
            combo->addItem(list->Strings(i), list->Strings(i));
    }
    fillTypeCombos();
}

void TPersonForm::fillTypeCombos()
{
    kit::RefillLookups(this, {{kTypeLookup, &PersonenTypen}});
    // The filter keeps its type when that type is still in the list; otherwise it shows all persons.
    if (!ui->cbTypWahl->setTypes(kAllPersons, PersonenTypen) && Personen->isOpen())
        applyFilter();
    // The bound fields are refreshed so their lookup texts match the refilled lists.
    binder()->refresh();
}

void TPersonForm::FMIGlobalChanged(TFormModuleInfo *sender, int flags)
{
    kit::RecordForm::FMIGlobalChanged(sender, flags);
    // The company field is no bound field: read-only users only read it.
    ui->edFirma->setReadOnly(FMI->ReadOnly());
}

// ---- filter and sort ----

int TPersonForm::TypWahl() const { return ui->cbTypWahl->currentIndex(); }

void TPersonForm::setTypWahl(int index)
{
    // An index outside the filter box is ignored, with no reopen.
    if (index < 0 || index >= ui->cbTypWahl->count())
        return;
    ui->cbTypWahl->setEntry(index);
    applyFilter();
    ui->cbTypWahl->accept();
}

std::optional<int> TPersonForm::filterType() const { return ui->cbTypWahl->type(); }

void TPersonForm::selectFilter(std::optional<int> type)
{
    ui->cbTypWahl->setType(type);
    applyFilter();
    ui->cbTypWahl->accept();
}

void TPersonForm::applyFilter()
{
    // Nothing happens while the list is closed; ApplyMacros picks up the filter when the datasets
    // open.
    if (!PersonenList->isOpen())
        return;
    // Pending input is saved before the lists change under it.
    if (Personen->isEditing())
        Personen->post();
    const qint64 id = currentOrListID();
    const std::optional<int> ft = filterType();
    // A person of another type is not in the filtered list: no need to search for it.
    const bool keep = id > 0 && (!ft || currentType() == *ft);
    kit::WaitCursor wait;
    ReopenDataSets(keep ? id : 0);
}

void TPersonForm::SetSortMode(int mode)
{
    // Any mode other than 1 becomes 0.
    m_sortMode = mode == 1 ? 1 : 0;
    ui->sbName->setChecked(m_sortMode == 0);
    ui->sbNummer->setChecked(m_sortMode == 1);
    if (PersonenList->isOpen()) {
        if (Personen->isEditing())
            Personen->post();
        const qint64 id = currentOrListID();
        kit::FormLock lock(this);
        ApplyMacros();
        // Only the list is reopened with the new order; the record dataset keeps its row. The list
        // then goes back to the same ID, or to its first row when the ID is 0 or is no longer
        // found.
        PersonenList->close();
        PersonenList->open();
        if (id <= 0 || !PersonenList->locate(QStringLiteral("ID"), id))
            PersonenList->first();
    }
    // The search field is switched even when the list is closed, so it matches the sort buttons.
    ReattachSearch(m_sortMode == 1 ? QStringLiteral("IDENTNR") : QStringLiteral("NACHNAME"));
}

qint64 TPersonForm::currentOrListID() const
{
    // A record being inserted has no ID yet, so the list row's ID is taken instead. The result is
    // 0 when neither dataset has a usable row.
    if (Personen->isOpen() && Personen->state() != db::DataSet::Insert) {
        const qint64 id = CurrentID();
        if (id > 0)
            return id;
    }
    if (PersonenList->isOpen() && PersonenList->recordCount() > 0 && PersonenList->recNo() >= 0)
        return PersonenList->fieldByName(QStringLiteral("ID")).value().toLongLong();
    return 0;
}

int TPersonForm::currentType() const
{
    // 0 when no record is shown; every type rule treats 0 as no special type.
    if (!Personen->isOpen() || Personen->recNo() < 0)
        return 0;
    return Personen->fieldByName(QStringLiteral("TYP")).value().toInt();
}

// ---- arguments, properties and the dossier page ----

void TPersonForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    // last below 0 or an empty list counts as a call without arguments.
    const bool withArgs = last >= 0 && !args.isEmpty();
    qint64 personId = 0;
    // A type named by the arguments fixes the filter: the filter box is hidden, the type of a
    // person cannot be changed.
    std::optional<int> fixed;
    if (withArgs) {
        QString typeText;
        const QVariant a0 = args.at(0);
        // Only an integer first argument is a person ID; any other first argument is read as a
        // type text.
        const bool a0IsInt = a0.typeId() == QMetaType::Int || a0.typeId() == QMetaType::LongLong
                             || a0.typeId() == QMetaType::UInt || a0.typeId() == QMetaType::ULongLong;
        if (a0IsInt)
            personId = a0.toLongLong();
        else
            typeText = Systools::GetVarString(args, last, 0);
        if (last >= 1 && args.size() > 1) {
            const QVariant a1 = args.at(1);
            // A string second argument replaces the type text; any other second argument goes to
            // m_typ.
            if (a1.typeId() == QMetaType::QString)
                typeText = a1.toString();
            else
                m_typ = a1.toInt();
        }
        bool isNumber = false;
        const int typeValue = typeText.trimmed().toInt(&isNumber);
        // A text that parses as a number of 0 or more is looked up by its type code, and any other
        // text by its name. Example: "2" finds the entry with object 2, while "-1" is searched for
        // as the name "-1".
        const int at = isNumber && typeValue >= 0 ? PersonenTypen.IndexOfObject(typeValue)
                                                  : PersonenTypen.IndexOf(typeText.trimmed());
        if (at >= 0)
            fixed = int(PersonenTypen.Objects(at));
    }
    // A fixed type hides the filter box and locks the type combo; without one both become usable
    // again.
    ui->cbTypWahl->setVisible(!fixed);
    ui->cbTyp->setEnabled(!fixed);
    // The filter is refiltered only when it differs. A call without a type after a fixed one also
    // resets the filter to all persons.
    if (fixed != filterType())
        selectFilter(fixed);
    ShowPage(0);
    // Without arguments the default execution runs with none; with a person ID it shows that
    // person; a type alone shows the refiltered list and nothing more.
    if (!withArgs)
        ExecuteDefault({}, -1, true);
    else if (personId != 0)
        ExecuteDefault({QVariant(qlonglong(personId))}, 0, true);
}

void TPersonForm::setPerson_ID(qint64 id)
{
    // An ID of 0 is ignored.
    if (id != 0)
        ExecuteDefault({QVariant(qlonglong(id))}, 0, true);
}

void TPersonForm::setSubject(const kit::Subject &subject)
{
    // A subject that is no company lifts the company restriction.
    const qint64 company = subject.isCompany() ? subject.id : 0;
    // When there was no company restriction and still is none, or when the list is closed, the
    // subject is only stored and nothing reopens.
    if ((company == 0 && Firmen_ID() == 0) || !PersonenList->isOpen()) {
        m_subject = subject;
        return;
    }
    // Pending input is saved before the list changes under it; a failing post keeps the old
    // restriction together with the input.
    if (Personen->isEditing())
        Personen->post();
    // Lifting the restriction keeps the person; a company shows its first person.
    const qint64 keepId = company == 0 ? currentOrListID() : 0;
    m_subject = subject;
    kit::WaitCursor wait;
    ReopenDataSets(keepId);
}

// ---- record events ----

void TPersonForm::NewRecord(db::DataSet &ds)
{
    // A locked form gets no defaults at all.
    if (GetLocked())
        return;
    ds.fieldByName(QStringLiteral("LAND")).setValue(QStringLiteral("D"));
    // A new person takes the filter's type, or 0 without a filter, and the restricting company
    // when there is one.
    ds.fieldByName(QStringLiteral("TYP")).setValue(QVariant(qlonglong(filterType().value_or(0))));
    ds.fieldByName(QStringLiteral("GESCHLECHT")).setValue(QVariant(qlonglong(0)));
    if (Firmen_ID() > 0)
        ds.fieldByName(QStringLiteral("FIRMEN_ID")).setValue(QVariant(qlonglong(Firmen_ID())));
    if (Nationalitaeten.Count() > 0)
        ds.fieldByName(QStringLiteral("NATIONALITAET")).setValue(Nationalitaeten.Strings(0));
    ShowPage(0);
}

void TPersonForm::BeforePost(db::DataSet &ds)
{
    // The seven text fields are trimmed before saving; null fields are skipped.
    for (const char *f : {"ANREDE", "VORNAME", "NACHNAME", "ORT", "STRASSE", "FUNKTION", "BANK"}) {
        db::Field fld = ds.fieldByName(QString::fromLatin1(f));
        if (!fld.isNull())
            fld.setValue(fld.asString().trimmed());
    }
    // The surname check comes after the trimming.
    if (ds.fieldByName(QStringLiteral("NACHNAME")).isNull())
        throw db::DbError(db::DbError::Kind::General, QStringLiteral("Bitte den Nachnamen eingeben."));
    const int typ = ds.fieldByName(QStringLiteral("TYP")).value().toInt();
    // Types 1, 2, -1 and -2 need a company, except during a sweep, where Sweep itself may clear
    // the company of a deleted one.
    if (m_sweep == 0 && isBranchType(typ) && ds.fieldByName(QStringLiteral("FIRMEN_ID")).value().toLongLong() <= 0)
        throw db::DbError(db::DbError::Kind::General, QStringLiteral("Bitte die Filiale angeben."));
    db::Field ident = ds.fieldByName(QStringLiteral("IDENTNR"));
    const QString nr = ident.asString().trimmed();
    // The ident number is written back only when trimming changed it.
    if (nr != ident.asString())
        ident.setValue(nr);
    const int absTyp = qAbs(typ);
    // An empty ident number of a type 1 or 2 person, in either sign, is drawn from the "person"
    // counter for that type. An empty result from the counter leaves the field empty.
    if (nr.isEmpty() && (absTyp == 1 || absTyp == 2)) {
        const QString number = TDMZaehlringe::instance()->GetNumber(QStringLiteral("person"), true,
                                                                    QDateTime::currentDateTime(), absTyp, QString(), 0, true);
        if (!number.isEmpty())
            ident.setValue(number);
    }
}

void TPersonForm::typeChanged()
{
    const int typ = currentType();
    const QString numberCaption = isDoctorType(typ) ? kIkCaption : kNumberCaption;
    ui->sbNummer->setText(numberCaption);
    ui->lbNummer->setText(numberCaption.trimmed());
    // Branch persons draw their numbers automatically, so only privileged users may edit them.
    ui->edIdentNr->setReadOnly(isBranchType(typ) && !User::IsPrivileged());
    // The blocker keeps cbTyp from emitting any signal while its index is set.
    QSignalBlocker block(ui->cbTyp);
    const int i = ui->cbTyp->findData(qlonglong(typ));
    // The item data is tried as a qlonglong first and then as an int. A type found neither way
    // gives -1, which leaves the combo without a current item.
    ui->cbTyp->setCurrentIndex(i >= 0 ? i : ui->cbTyp->findData(typ));
}

void TPersonForm::salutationChosen()
{
    if (!Personen->isEditing())
        return;
    const int i = Anreden.IndexOf(ui->cbAnrede->currentText());
    if (i < 0)
        return;
    // A salutation whose object is nonzero sets GESCHLECHT to 1, and any other to 0. An unknown
    // text changes nothing, and neither does a record that is not being edited.
    Personen->fieldByName(QStringLiteral("GESCHLECHT")).setValue(QVariant(qlonglong(Anreden.Objects(i) != 0 ? 1 : 0)));
}

void TPersonForm::birthDateLeft()
{
    // No date: the user is told, and the typed text stays for correction (saving it as it is
    // is refused with the same message, so nothing wrong is stored).
    kit::FormatDatum(ui->edGeboren, this, QStringLiteral("TPersonForm.GEBOREN_AM"));
}

// ---- company ----

void TPersonForm::companiesOpened()
{
    // Names for the company field come from the unfiltered list only.
    if (!Firmen->macro(QStringLiteral("Where")).isEmpty())
        return;
    Firmen->fetchAll();
    m_companies.clear();
    const int cName = Firmen->fieldIndex(QStringLiteral("NAME"));
    const int cShort = Firmen->fieldIndex(QStringLiteral("KURZBEZEICHNUNG"));
    const int cTyp = Firmen->fieldIndex(QStringLiteral("TYP"));
    const int cId = Firmen->fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < Firmen->recordCount(); ++r) {
        // Each company is cached by ID: its name without line breaks, its short name, and whether
        // a type is set. A row with the same ID as an earlier one replaces it.
        Company c;
        c.name = Systools::DelReturns(Firmen->rowValue(r, cName).toString()).trimmed();
        c.shortName = Firmen->rowValue(r, cShort).toString();
        const QVariant t = Firmen->rowValue(r, cTyp);
        c.hasTyp = !t.isNull();
        c.typ = t.toInt();
        m_companies.insert(Firmen->rowValue(r, cId).toLongLong(), c);
    }
    // Called here so the current person's company name appears as soon as the cache is filled.
    showCompany();
}

void TPersonForm::showCompany()
{
    const qint64 id = Personen->isOpen() && Personen->recNo() >= 0
                          ? Personen->fieldByName(QStringLiteral("FIRMEN_ID")).value().toLongLong()
                          : 0;
    const int typ = currentType();
    QString name, button;
    auto it = m_companies.constFind(id);
    if (id > 0 && it != m_companies.constEnd()) {
        // The full name is preferred and the short name used when it is empty; the button shows
        // the company type's text when the company has a type.
        name = it->name.isEmpty() ? it->shortName : it->name;
        button = it->hasTyp ? FirmenTypen.TextOf(it->typ) : QString();
    }
    // A company deleted meanwhile shows no name; the button then offers the plain caption.
    if (button.isEmpty())
        button = isBranchType(typ) ? QStringLiteral("Filiale") : QStringLiteral("Firma");
    ui->sbFirma->setText(button);
    // While the user is typing a company name, the field keeps that text and only the button
    // changes.
    if (!ui->edFirma->isModified())
        ui->edFirma->setText(name);
}

void TPersonForm::CompanyNameEntered(const QString &text)
{
    if (!Personen->isOpen() || Personen->recNo() < 0)
        return;
    const QString t = text.trimmed();
    const int typ = currentType();
    // Only types 1 and 2 themselves count here, not -1 and -2.
    const bool branch = typ == 1 || typ == 2;
    QVariant found;
    if (!t.isEmpty()) {
        const int cName = Firmen->fieldIndex(QStringLiteral("NAME"));
        const int cShort = Firmen->fieldIndex(QStringLiteral("KURZBEZEICHNUNG"));
        const int cTyp = Firmen->fieldIndex(QStringLiteral("TYP"));
        const int cId = Firmen->fieldIndex(QStringLiteral("ID"));
        Firmen->fetchAll();
        // The first company whose name, or short name when the name is empty, starts with the text
        // in any case wins, in the order of Firmen. For types 1 and 2, only companies of type 2
        // qualify.
        for (int r = 0; r < Firmen->recordCount() && found.isNull(); ++r) {
            QString name = Systools::DelReturns(Firmen->rowValue(r, cName).toString()).trimmed();
            if (name.isEmpty())
                name = Firmen->rowValue(r, cShort).toString();
            if (!name.startsWith(t, Qt::CaseInsensitive))
                continue;
            if (branch && Firmen->rowValue(r, cTyp).toInt() != 2)
                continue;
            found = Firmen->rowValue(r, cId);
        }
    }
    if (!Personen->isEditing())
        Personen->edit();
    // An empty text or no match writes a null FIRMEN_ID, which clears the company.
    Personen->fieldByName(QStringLiteral("FIRMEN_ID")).setValue(found);
    showCompany();
}

bool TPersonForm::companyAlive(qint64 id)
{
    TransRead->ensureStarted();
    // A company counts as alive when the select returns a valid value, that is a row not marked
    // deleted.
    return db::Query::selectValue(*TransRead, QStringLiteral("select ID from FIRMEN where ID = %1 and DD is NULL").arg(id)).isValid();
}

void TPersonForm::PickCompany()
{
    // Read-only users and a form without a record get no popup.
    if (FMI->ReadOnly() || !Personen->isOpen() || Personen->recNo() < 0)
        return;
    const int absTyp = qAbs(currentType());
    // Employees (type 1 in either sign) pick from companies of type 1 and contact persons (type 2
    // in either sign) from type 3; every other type picks from all companies.
    const int only = absTyp == 1 ? 1 : (absTyp == 2 ? 3 : -1);
    const qint64 current = Personen->fieldByName(QStringLiteral("FIRMEN_ID")).value().toLongLong();
    auto reopenFirmen = [this](const QString &where) {
        Firmen->close();
        Firmen->setMacro(QStringLiteral("Where"), where);
        Firmen->open();
    };
    if (only > 0)
        reopenFirmen(QStringLiteral(" and (TYP = %1)").arg(only));
    // Preselects the person's current company in the popup, when it is in the list.
    if (current > 0)
        Firmen->locate(QStringLiteral("ID"), current);
    bool picked = false;
    qint64 pickedId = 0;
    try {
        QString whenEmpty;
        // The explaining message is built only when the restricted list is empty.
        if (only > 0 && Firmen->recordCount() == 0) {
            // The branch of an employee is a company of type 1, that of a contact person a customer.
            TStrings types;
            Dm::DatenModul()->GetStrings(QStringLiteral("APP$FIRMENTYP"), types, 0);
            const QString typeName = types.IndexOfObject(only) >= 0 ? types.TextOf(only) : QString::number(only);
            whenEmpty = only == 1 ? QStringLiteral("Es gibt noch keine Firma vom Typ \u201E%1\u201C. Ein Mitarbeiter geh\u00F6rt zu "
                                                   "einer Filiale Ihrer Firma: Legen Sie Ihre Filialen in der Firmenverwaltung "
                                                   "(Men\u00FC \u201EModule\u201C) mit dem Firmentyp \u201E%1\u201C an.")
                                        .arg(typeName)
                                  : QStringLiteral("Es gibt noch keine Firma vom Typ \u201E%1\u201C. Eine Kontaktperson geh\u00F6rt "
                                                   "zu einem Kunden: Legen Sie ihn in der Firmenverwaltung (Men\u00FC \u201EModule\u201C) "
                                                   "mit dem Firmentyp \u201E%1\u201C an.")
                                        .arg(typeName);
        }
        picked = Suchtool::PopupSuchForm(0, ui->edFirma->height(), ui->edFirma, 0, Firmen, QStringLiteral("KURZBEZEICHNUNG"), 5, whenEmpty);
        if (picked && Firmen->recNo() >= 0)
            pickedId = Firmen->fieldByName(QStringLiteral("ID")).value().toLongLong();
    } catch (...) {
        // Firmen is reopened without a filter on every path, including a failing popup whose
        // exception is rethrown. companiesOpened ignores a filtered list, so only then is the
        // company cache complete again.
        if (only > 0)
            reopenFirmen(QString());
        throw;
    }
    if (only > 0)
        reopenFirmen(QString());
    if (!picked || pickedId <= 0)
        return;
    // The popup list may be older than the database, so the choice is checked once more. A company
    // deleted meanwhile gets a warning and a fresh list, and the person keeps their old company.
    if (!companyAlive(pickedId)) {
        Dialogs::message(this, QStringLiteral("Die gewählte Firma wurde inzwischen gelöscht."), Dialogs::Icon::Warning);
        reopenFirmen(QString());
        return;
    }
    if (!Personen->isEditing())
        Personen->edit();
    Personen->fieldByName(QStringLiteral("FIRMEN_ID")).setValue(QVariant(qlonglong(pickedId)));
    // Clearing the flag lets showCompany replace the typed text with the picked company's name.
    ui->edFirma->setModified(false);
    showCompany();
}

void TPersonForm::OpenCompany()
{
    if (!Personen->isOpen() || Personen->recNo() < 0)
        return;
    const qint64 id = Personen->fieldByName(QStringLiteral("FIRMEN_ID")).value().toLongLong();
    if (id <= 0)
        return;
    TransRead->ensureStarted();
    const QVariant typ = db::Query::selectValue(
        *TransRead, QStringLiteral("select TYP from FIRMEN where ID = %1 and DD is NULL").arg(id));
    // A company of type 1 opens in TFrmKostenTr; every other company, and one that is deleted or
    // not found, opens in TFirmaForm.
    const QString cls = typ.isValid() && !typ.isNull() && typ.toInt() == 1 ? QStringLiteral("TFrmKostenTr")
                                                                            : QStringLiteral("TFirmaForm");
    Modinfo::CreateAndRunForm(cls, {QVariant(int(id))}, 0);
}

// ---- navigator ----

void TPersonForm::NavigatorClick(int button, bool &handled)
{
    switch (button) {
    case TExtNavigator::nbInsert:
        handled = true;
        Personen->append();
        // Insert and edit both put the focus on the surname, the one field BeforePost requires.
        ui->edNachname->setFocus();
        return;
    case TExtNavigator::nbEdit:
        handled = true;
        Personen->edit();
        ui->edNachname->setFocus();
        return;
    case TExtNavigator::nbCancel:
    case TExtNavigator::nbRefresh: {
        handled = true;
        // The ID is taken before cancelling, so the refresh comes back to the same person. The
        // company field's flag is cleared so the reopened record shows its stored company.
        const qint64 id = currentOrListID();
        if (Personen->isEditing())
            Personen->cancel();
        ui->edFirma->setModified(false);
        ReopenDataSets(id, true);
        return;
    }
    default:
        kit::RecordForm::NavigatorClick(button, handled);
    }
}

// ---- maintenance sweep ----

void TPersonForm::Sweep()
{
    // While the sweep runs, the record dataset reads every row, deleted ones included.
    ++m_sweep;
    struct Restore
    {
        TPersonForm *f;
        // Runs on every way out, including an exception: the counter drops, the record dataset is
        // left closed and keyed access comes back.
        ~Restore()
        {
            --f->m_sweep;
            f->Personen->close();
            f->setKeyedRecord(true);
        }
    } restore{this};
    int repaired = 0, removed = 0;
    {
        // With m_sweep above 0, ApplyMacros gives the record dataset no where clause, and the
        // reopen with fetchAll brings in every row.
        setKeyedRecord(false);
        ApplyMacros();
        Personen->close();
        Personen->open();
        Personen->fetchAll();
        // The IDs of the live companies, against which each person's FIRMEN_ID is checked.
        QSet<qint64> alive;
        {
            db::Query q(TransRead->database(), TransRead);
            TransRead->ensureStarted();
            q.setSql(QStringLiteral("select ID from FIRMEN where DD is NULL"));
            for (q.open(); !q.eof(); q.next())
                alive.insert(q.fieldValue(0).toLongLong());
        }
        db::Query del(TransWrite->database(), TransWrite);
        del.setSql(QStringLiteral("delete from PERSON where ID = :ID"));
        const QDateTime now = QDateTime::currentDateTime();
        // The rows are walked from the last to the first.
        for (int row = Personen->recordCount() - 1; row >= 0; --row) {
            Personen->moveTo(row);
            auto f = [this](const char *n) { return Personen->fieldByName(QString::fromLatin1(n)); };
            const QString surname = f("NACHNAME").asString();
            // A live row with a surname is repaired; a row marked deleted, or one without a
            // surname, is deleted from the table.
            if (f("DD").isNull() && !surname.trimmed().isEmpty()) {
                try {
                    QHash<QString, QVariant> set;
                    // A row without DC gets the current time as both DC and DM; a row with DC but
                    // no DM gets DM = DC.
                    if (f("DC").isNull()) {
                        set.insert(QStringLiteral("DC"), now);
                        set.insert(QStringLiteral("DM"), now);
                    } else if (f("DM").isNull()) {
                        set.insert(QStringLiteral("DM"), f("DC").value());
                    }
                    QString anrede = f("ANREDE").asString().trimmed();
                    if (anrede.isEmpty()) {
                        // An empty salutation is derived from GESCHLECHT: 1 gives "Herr", and
                        // anything else, null included, gives "Frau".
                        anrede = f("GESCHLECHT").asInteger() == 1 ? QStringLiteral("Herr") : QStringLiteral("Frau");
                        set.insert(QStringLiteral("ANREDE"), anrede);
                    }
                    const int ai = Anreden.IndexOf(anrede);
                    if (ai >= 0) {
                        // GESCHLECHT is then set to the salutation's object, nonzero giving 1,
                        // whenever it differs or is null, so the two never disagree after a sweep.
                        const int g = Anreden.Objects(ai) != 0 ? 1 : 0;
                        if (f("GESCHLECHT").isNull() || f("GESCHLECHT").asInteger() != g)
                            set.insert(QStringLiteral("GESCHLECHT"), QVariant(qlonglong(g)));
                    }
                    if (f("LAND").asString().isEmpty())
                        set.insert(QStringLiteral("LAND"), QStringLiteral("D"));
                    if (f("NATIONALITAET").asString().isEmpty() && Nationalitaeten.Count() > 0)
                        set.insert(QStringLiteral("NATIONALITAET"), Nationalitaeten.Strings(0));
                    // A company that is deleted or missing is cleared; BeforePost does not object,
                    // because m_sweep is above 0.
                    if (!f("FIRMEN_ID").isNull() && !alive.contains(f("FIRMEN_ID").asInt64()))
                        set.insert(QStringLiteral("FIRMEN_ID"), QVariant());
                    for (const char *n : {"NACHNAME", "VORNAME"}) {
                        const QString v = f(n).asString();
                        const QString c = capitalized(v);
                        if (c != v)
                            set.insert(QString::fromLatin1(n), c);
                    }
                    for (const char *n : {"TELEFON1", "TELEFON2", "MOBIL", "TELEFAX"}) {
                        const QString v = f(n).asString();
                        const QString c = kit::NormalizeTelephone(v);
                        if (c != v)
                            set.insert(QString::fromLatin1(n), c);
                    }
                    // Only rows that needed a repair are written: the others keep their DM.
                    if (!set.isEmpty()) {
                        Personen->edit();
                        for (auto it = set.cbegin(); it != set.cend(); ++it)
                            Personen->fieldByName(it.key()).setValue(it.value());
                        Personen->post();
                        ++repaired;
                    }
                } catch (...) {
                    // A failing row is cancelled and reported, and the catch does not rethrow, so
                    // the sweep goes on with the next row.
                    if (Personen->isEditing())
                        Personen->cancel();
                    Systools::HandleException(QStringLiteral("TPersonForm.Wartung(ID=%1)").arg(f("ID").asInt64()), this, true);
                }
            } else {
                try {
                    // Each deletion is committed on its own, so a failing row rolls back only
                    // itself.
                    TransWrite->ensureStarted();
                    del.setParam(QStringLiteral("ID"), f("ID").value());
                    del.exec();
                    TransWrite->commit();
                    ++removed;
                } catch (...) {
                    if (TransWrite->isActive())
                        TransWrite->rollback();
                    Systools::HandleException(QStringLiteral("TPersonForm.Wartung(ID=%1)").arg(f("ID").asInt64()), this, true);
                }
            }
        }
    }
    // Only the two counts are logged; failed rows count in neither.
    Systools::Dbg(QStringLiteral("Personen-Wartung: %1 repariert, %2 entfernt").arg(repaired).arg(removed));
}

// ---- branch assignment, e-mail, export ----

void TPersonForm::AssignBranch()
{
    kit::Guarded(this, QStringLiteral("Person.nbFilialeClick"), [this]() {
        // Pending input is saved first, so the reopen below does not lose it.
        if (Personen->isEditing())
            Personen->post();
        TransRead->ensureStarted();
        dtsGetZentrale->close();
        dtsGetZentrale->open();
        const QVariant fid = dtsGetZentrale->eof() ? QVariant() : dtsGetZentrale->fieldValue(0);
        dtsGetZentrale->close();
        // Without a head-office company, nothing is changed and the user is told.
        if (fid.isNull() || !fid.isValid()) {
            Dialogs::message(this, QStringLiteral("Bitte erst Firma als Mandant festlegen!"));
            return;
        }
        TransWrite->ensureStarted();
        try {
            QSetStammFiliale->setParam(QStringLiteral("FID"), fid);
            QSetStammFiliale->exec();
            TransWrite->commit();
        } catch (...) {
            if (TransWrite->isActive())
                TransWrite->rollback();
            // The rollback happens before the exception goes on to the guard, so the transaction
            // is never left open.
            throw;
        }
        // Reopens at the current person, so an employee just assigned shows their new company.
        ReopenDataSets(currentOrListID());
        Dialogs::message(this, QStringLiteral("Offenen Mitarbeiter der Firma des Mandanten zugeordnet."));
    });
}

void TPersonForm::SendMail()
{
    QString address = ui->edEmail->text().trimmed();
    // The typed address comes first, then the stored one; an empty address is passed on as it is.
    if (address.isEmpty() && Personen->isOpen() && Personen->recNo() >= 0)
        address = Personen->fieldByName(QStringLiteral("EMAIL")).asString().trimmed();
    kit::OpenMail(address);
}

void TPersonForm::ExportPerson()
{
    // The filter type is taken before anything runs, so the export matches the list that was
    // shown.
    const std::optional<int> ft = filterType();
    kit::WaitCursor wait;
    bool opened = false;
    kit::Guarded(this, QStringLiteral("Person.ExportPerson2"), [&]() {
        TransRead->ensureStarted();
        QPersonExport->close();
        QPersonExport->setMacro(QStringLiteral("FILTER"), typeClause(ft));
        QPersonExport->open();
        opened = true;
    });
    // When opening the query failed, no file dialog appears.
    if (!opened)
        return;
    kit::Guarded(
        this, QStringLiteral("Person.ExportPerson1"),
        [&]() {
            // The file name is built from the filter box's base name. The query is closed after
            // writing, and the failure handler closes it as well.
            kit::SaveCsvFile(this, QStringLiteral("Personendaten exportieren"), ui->cbTypWahl->fileBaseName(QStringLiteral("Personen")),
                             [this](QIODevice &file) { Personen::WriteCsv(*QPersonExport, file); });
            QPersonExport->close();
        },
        [this]() { QPersonExport->close(); });
}
