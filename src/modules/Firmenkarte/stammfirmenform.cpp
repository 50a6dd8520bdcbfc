/*
 * Edits one company's master data as a page of the dossier. Firma holds the single row for
 * m_firmenId, joined with the names of its contact person and its representative. setSubject and
 * setFirmen_ID choose the company: each first saves pending edits through Save, then reopen reads
 * the row again. Because the database assigns a new row's key, Save finds a new company again
 * through SqlSave and passes the ID to the container. Deleting only archives the company by making
 * its TYP negative. PickPerson fills the contact person or the representative from a popup list of
 * persons of the matching type.
 */
#include "stammfirmenform.h"
#include "ui_stammfirmenform.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/suchtool.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "kit/companyname.h"
#include "kit/entry/dateentry.h"
#include "kit/entry/weblinks.h"
#include "kit/formfit.h"
#include "kit/guarded.h"
#include "kit/numbers/uzaehlringe.h"
#include "kit/registration.h"
#include "kit/scoped.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dbwidgets/fieldbinder.h"

#include <QScopeGuard>

// A page of the dossier: registered without form variable.
FD_REGISTER_FORM(TStammFirmenForm, nullptr);

using kit::FormLock;
using kit::WaitCursor;

namespace {

// The columns of FIRMEN the page writes. BEZEICHNUNG, the name the other modules read, follows
// the name lines.
const char *const kWritten =
    "KURZBEZEICHNUNG, NAME1, NAME2, NAME3, BEZEICHNUNG, LAND, PLZ, ORT, STRASSE, ADRESSENZUSATZ, TELEFON1, TELEFON2, "
    "TELEFAX, BEMERKUNGEN, EMAIL, NUMMER, HOMEPAGE, PERSON_ID, DC, DM, DD, ZUSATZ1, ZUSATZ2, VERTRETER_ID, "
    "KUNDE_SEIT, TYP, KENNZEICHEN";

} // namespace

// LinkedTools names the toolbar that the constructor fills with the navigator.
void TStammFirmenForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Betriebsmappe - Stammdaten");
    m.Hint = QStringLiteral("Öffnet das Formular zur Verwaltung der Stammdaten");
    m.Security = fsAll;
    m.LinkedTools = QStringLiteral("ToolsToolbar");
}

// Describe fills the form's own module info before anything else, and the data sets exist before
// the generated UI is set up and adopted with the lookups.
TStammFirmenForm::TStammFirmenForm(QWidget *parent) : kit::RecordForm(parent), ui(std::make_unique<Ui::StammFirmenForm>())
{
    Describe(*FMI);
    setupDataSets();
    ui->setupUi(this);
    AdoptUi(lookups());
    // The navigator stands in the tools the main window shows for the page.
    ui->ToolsToolbar->addWidget(ui->Navigator);
    connectControls();
    kit::KeepFieldsReadable(this);
}

TStammFirmenForm::~TStammFirmenForm() = default;

void TStammFirmenForm::setupDataSets()
{
    Firma = new db::DataSet(this);
    Firma->setObjectName(QStringLiteral("Firma"));
    // PERSON is joined twice, as P for the contact person and V for the representative. PERSNAME,
    // DURCHWAHL and VERTRETER are not in kWritten, so they are shown but never written.
    const QString select = QStringLiteral(
        "select F.ID, F.KURZBEZEICHNUNG, F.NAME1, F.NAME2, F.NAME3, F.BEZEICHNUNG, F.LAND, F.PLZ, F.ORT, F.STRASSE, "
        "F.ADRESSENZUSATZ, F.TELEFON1, F.TELEFON2, F.TELEFAX, F.BEMERKUNGEN, F.EMAIL, F.NUMMER, F.HOMEPAGE, F.PERSON_ID, "
        "F.DC, F.DM, F.DD, F.ZUSATZ1, F.ZUSATZ2, F.VERTRETER_ID, F.KUNDE_SEIT, F.TYP, F.KENNZEICHEN, "
        "P.PERSONEN_NAME as PERSNAME, P.TELEFON1 as DURCHWAHL, V.PERSONEN_NAME as VERTRETER "
        "from FIRMEN F left join PERSON P on P.ID = F.PERSON_ID left join PERSON V on V.ID = F.VERTRETER_ID ");
    // Opening finds the company only while DD is NULL, but the refresh after a post reads the row
    // by its ID whatever DD holds.
    Firma->setSelectSql(select + QStringLiteral("where F.ID = :FID and F.DD is NULL"));
    Firma->setRefreshSql(select + QStringLiteral("where F.ID = :ID"));
    // A new row goes in without key: the database assigns it and the page finds the row again.
    kit::SetWriteSql(Firma, QStringLiteral("FIRMEN"), QString::fromLatin1(kWritten));
    // FID stays 0 until OpenDataSets or reopen sets it to m_firmenId.
    Firma->setParam(QStringLiteral("FID"), QVariant(qlonglong(0)));

    // Save uses this to find a just-inserted row. It takes the newest FIRMEN row with the same
    // NUMMER (a NULL number matches NULL through "is not distinct from"), the same DC and the same
    // TYP.
    SqlSave = new db::Query(nullptr, TransRead, this);
    SqlSave->setObjectName(QStringLiteral("SqlSave"));
    SqlSave->setSql(QStringLiteral("select first 1 ID from FIRMEN where NUMMER is not distinct from :NUMMER and DC = :DC "
                                   "and TYP = :TYP order by ID desc"));
    // Matches a number under a type or under its negated, archived form.
    SqlCheck = new db::Query(nullptr, TransRead, this);
    SqlCheck->setObjectName(QStringLiteral("SqlCheck"));
    SqlCheck->setSql(QStringLiteral("select ID from FIRMEN where NUMMER = :NUMMER and (TYP = :TYP or TYP = -:TYP)"));

    // Lists the undeleted persons of one TYP, sorted by name (column 2), with PLZ, ORT and STRASSE
    // joined into one address column. PickPerson sets TYP to 3 for contact persons and 1 for
    // representatives.
    QAnsprechPartner = new db::DataSet(this);
    QAnsprechPartner->setObjectName(QStringLiteral("QAnsprechPartner"));
    QAnsprechPartner->setSelectSql(QStringLiteral(
        "select ID, cast(PERSONEN_NAME as varchar(82)) as NAME, "
        "cast(coalesce(PLZ, '') || ' ' || coalesce(ORT, '') || ', ' || coalesce(STRASSE, '') as varchar(90)) as ADRESSE "
        "from PERSON where TYP = :TYP and DD is NULL order by 2"));
    QAnsprechPartner->setParam(QStringLiteral("TYP"), QVariant(qlonglong(3)));

    setDataSets(nullptr, Firma);
    // Each row change or reset sets the postal code's length again, so the limit follows the
    // country of the row being shown.
    connect(Firma, &db::DataSet::currentChanged, this, [this] { setupPostalCode(); });
    connect(Firma, &db::DataSet::reset, this, [this] { setupPostalCode(); });
}

// The single name-to-list pair serves both AdoptUi in the constructor and RefillLookups in
// LoadLookups.
kit::Lookups TStammFirmenForm::lookups() const
{
    return {{QStringLiteral("Firmentypen"), &FirmenTypen}};
}

void TStammFirmenForm::connectControls()
{
    // The postal code's length follows the country.
    connect(ui->edLand, &QLineEdit::textEdited, this, [this] { setupPostalCode(); });
    // A date that is none is reported and the stored one shown again.
    connect(ui->edKundeSeit, &QLineEdit::editingFinished, this, [this] {
        // An empty field or one that FormatDatum accepts is left as it is. Any other text is
        // thrown away by refreshing the controls from the fields.
        if (ui->edKundeSeit->text().trimmed().isEmpty() || kit::FormatDatum(ui->edKundeSeit))
            return;
        binder()->refresh();
    });
    // The chosen type is the company's at once.
    connect(ui->cbFirmentyp, &QComboBox::activated, this, [this](int i) {
        // Nothing happens without a current row. Otherwise the row goes into edit mode and TYP
        // takes the item's data, not its text.
        if (!Firma->isOpen() || Firma->recNo() < 0)
            return;
        if (!Firma->isEditing())
            Firma->edit();
        Firma->fieldByName(QStringLiteral("TYP")).setValue(ui->cbFirmentyp->itemData(i));
    });
    // Person type 3 is the contact person and 1 the representative, matching the TYP filter of
    // QAnsprechPartner.
    connect(ui->sbAnsprechpWahl, &QToolButton::clicked, this, kit::Guard(this, "TStammFirmenForm.sbAnsprechpWahlClick", [this] { PickPerson(3); }));
    connect(ui->sbVertreterWahl, &QToolButton::clicked, this, kit::Guard(this, "TStammFirmenForm.sbVertreterWahlClick", [this] { PickPerson(1); }));
    connect(ui->sbAnsprechp, &QToolButton::clicked, this,
            kit::Guard(this, "TStammFirmenForm.sbAnsprechpClick", [this] { OpenPerson(QStringLiteral("PERSON_ID")); }));
    connect(ui->sbVertreter, &QToolButton::clicked, this,
            kit::Guard(this, "TStammFirmenForm.sbVertreterClick", [this] { OpenPerson(QStringLiteral("VERTRETER_ID")); }));
    connect(ui->sbEmail, &QToolButton::clicked, this, &TStammFirmenForm::SendMail);
    connect(ui->sbHomepage, &QToolButton::clicked, this, &TStammFirmenForm::OpenHomepage);
}

// Deleting archives the company instead.
void TStammFirmenForm::DeleteRecord()
{
    // A locked form neither deletes nor archives.
    if (!GetLocked())
        archive();
}

// ---- lifecycle ----

void TStammFirmenForm::OpenDataSets()
{
    // m_firmenId may have been stored by setSubject before the form was created. Opening now reads
    // that company.
    Firma->setParam(QStringLiteral("FID"), QVariant(qlonglong(m_firmenId)));
    Firma->open();
    QAnsprechPartner->setTransaction(TransRead);
}

void TStammFirmenForm::LoadLookups()
{
    // The refill and the refresh make the combo boxes show the current row's value against the new
    // type list.
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$FIRMENTYP"), FirmenTypen, 0);
    kit::RefillLookups(this, lookups());
    binder()->refresh();
}

void TStammFirmenForm::FMIGlobalChanged(TFormModuleInfo *sender, int flags)
{
    kit::RecordForm::FMIGlobalChanged(sender, flags);
    // Only privileged users may change the company number. The field is both made read-only and
    // disabled for everyone else.
    ui->edNummer->setReadOnly(!User::IsPrivileged());
    ui->edNummer->setEnabled(User::IsPrivileged());
}

// args[0] is the company ID and args[1] the type, and last is the index of the last argument
// given. The type is applied first. With arguments (-3, 2), m_typSet is already true when
// setFirmen_ID appends, so NewCompanyType yields 2 for the new row.
void TStammFirmenForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    // Only integer variant types count; an argument of any other type is ignored.
    auto isInt = [](const QVariant &v) {
        return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt
               || v.typeId() == QMetaType::ULongLong;
    };
    if (last >= 1 && args.size() > 1 && isInt(args.at(1)))
        setFirmen_Typ(args.at(1).toInt());
    if (last >= 0 && !args.isEmpty() && isInt(args.at(0)))
        setFirmen_ID(args.at(0).toLongLong());
}

void TStammFirmenForm::showEvent(QShowEvent *e)
{
    kit::RecordForm::showEvent(e);
    // Sends the global change notice on show only when no type was given and the form is created.
    if (!m_typSet && isCreated())
        Modinfo::NotifyGlobalChanged(this, 0xFFFF);
}

// ---- company ----

QWidget *TStammFirmenForm::container() const
{
    // Returns the nearest enclosing TWin95Form, or nullptr when the page sits in none.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<TWin95Form *>(w))
            return w;
    return nullptr;
}

int TStammFirmenForm::NewCompanyType() const
{
    // One type for the number's sub-range and for TYP: the page's own type when it was given,
    // else the type the container stands on (told with the subject, or its FirmenTyp).
    if (m_typSet)
        return qAbs(m_firmenTyp);
    // qAbs drops the sign that archiving gives a type, so a subject type of -2 yields 2.
    if (m_subjectType != 0)
        return qAbs(m_subjectType);
    if (QWidget *c = container())
        if (Systools::HasProperty(c, QStringLiteral("FirmenTyp")))
            return int(qAbs(Systools::GetCompOrdProp(c, QStringLiteral("FirmenTyp"))));
    return qAbs(m_firmenTyp);
}

void TStammFirmenForm::setFirmen_Typ(int typ)
{
    // The type counts as given even when it equals the current one. Before creation it is only
    // stored. Afterwards, pending edits are saved and the row is read again.
    m_typSet = true;
    if (typ == m_firmenTyp)
        return;
    m_firmenTyp = typ;
    if (!isCreated())
        return;
    Save();
    reopen();
}

void TStammFirmenForm::setFirmen_ID(qint64 id)
{
    // A positive ID selects that company and -3 starts a new one. Any other value, such as 0 or
    // -4, gives no subject.
    if (id > 0)
        setSubject(kit::Subject::company(id));
    else if (id == -3)
        setSubject(kit::Subject::newCompany(0));
    else
        setSubject(kit::Subject::none());
}

void TStammFirmenForm::setSubject(const kit::Subject &subject)
{
    // The container answering the page's own news.
    if (m_telling && subject.isCompany() && subject.id == m_firmenId)
        return;
    // The subject's type is kept even when the form is not created yet, because NewCompanyType and
    // tellContainer read it.
    m_subjectType = subject.type;
    if (!isCreated()) {
        if (subject.isCompany())
            m_firmenId = subject.id;
        return;
    }
    WaitCursor wait;
    setEnabled(false);
    // The page stays disabled during the save and the reopen, and the guard enables it again
    // however the block is left.
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    Save();
    if (subject.isCompany())
        m_firmenId = subject.id;
    else if (subject.isNew())
        m_firmenId = 0;
    reopen();
    // On a read-only form no row is appended. Otherwise append runs NewRecord, which draws the
    // number and sets the type and country.
    if (subject.isNew() && !FMI->ReadOnly())
        Firma->append();
    ui->edKurzname->setFocus();
}

kit::Subject TStammFirmenForm::subject() const
{
    // While a row is being inserted, the subject is a new company of the type that Save will give
    // it.
    if (Firma->state() == db::DataSet::Insert)
        return kit::Subject::newCompany(NewCompanyType());
    return kit::Subject::company(m_firmenId, m_subjectType);
}

bool TStammFirmenForm::savePage()
{
    bool saved = false;
    // saved turns true only after Save returns normally, so a failure inside the guarded call
    // reports false.
    kit::Guarded(this, QStringLiteral("TStammFirmenForm.Save"), [this, &saved] {
        Save();
        saved = true;
    });
    return saved;
}

void TStammFirmenForm::reopen()
{
    // Unsaved edits are cancelled here, so callers that want to keep them run Save first.
    FormLock lock(this);
    if (Firma->isEditing())
        Firma->cancel();
    Firma->close();
    Firma->setParam(QStringLiteral("FID"), QVariant(qlonglong(m_firmenId)));
    Firma->open();
    setupPostalCode();
}

void TStammFirmenForm::Save()
{
    // Without an open data set in edit or insert mode there is nothing to save.
    if (!Firma->isOpen() || !Firma->isEditing())
        return;
    WaitCursor wait;
    // flush moves the controls' pending input into the fields before post reads them.
    binder()->flush();
    if (Firma->state() == db::DataSet::Edit) {
        Firma->post();
        return;
    }
    // For an insert, the creation time and the type are set just before posting. They are the
    // values SqlSave later matches on.
    const QDateTime dc = QDateTime::currentDateTime();
    Firma->fieldByName(QStringLiteral("DC")).setValue(dc);
    Firma->fieldByName(QStringLiteral("TYP")).setValue(QVariant(qlonglong(NewCompanyType())));
    Firma->post();
    // The posted row carries no database-assigned ID. NUMMER, TYP and DC are read back before
    // closing so the row can be found again.
    const QVariant nummer = Firma->fieldByName(QStringLiteral("NUMMER")).value();
    const QVariant typ = Firma->fieldByName(QStringLiteral("TYP")).value();
    const QVariant savedDc = Firma->fieldByName(QStringLiteral("DC")).value();
    Firma->close();
    // SqlSave runs on TransRead, which must be started before the query opens.
    TransRead->ensureStarted();
    SqlSave->close();
    SqlSave->setParam(QStringLiteral("NUMMER"), nummer);
    SqlSave->setParam(QStringLiteral("DC"), savedDc);
    SqlSave->setParam(QStringLiteral("TYP"), typ);
    SqlSave->open();
    // If no row matches, the ID becomes 0 and the reopen shows no company.
    const qint64 id = SqlSave->eof() ? 0 : SqlSave->value(0).toLongLong();
    SqlSave->close();
    m_firmenId = id;
    reopen();
    tellContainer(id, true);
}

void TStammFirmenForm::tellContainer(qint64 id, bool isNew)
{
    // While the container is told, setSubject ignores a call back for this same company.
    m_telling = true;
    const auto done = qScopeGuard([this] { m_telling = false; });
    if (kit::PageHost *host = kit::FindPageHost(this)) {
        host->pageSaved(this, kit::Subject::company(id, m_subjectType));
        return;
    }
    // A container without the page contract takes the new company's ID, or -4 ("read the
    // company you show again"), through its Firmen_ID.
    QWidget *c = container();
    if (c && Systools::HasProperty(c, QStringLiteral("Firmen_ID")))
        Systools::SetCompOrdProp(c, QStringLiteral("Firmen_ID"), isNew ? id : -4);
}

void TStammFirmenForm::archive()
{
    // An empty data set or an unsaved insert has nothing to archive.
    if (!Firma->isOpen() || Firma->recordCount() == 0 || Firma->state() == db::DataSet::Insert)
        return;
    if (!Firma->isEditing())
        Firma->edit();
    db::Field typ = Firma->fieldByName(QStringLiteral("TYP"));
    // TYP is negated by its absolute value, so 2 becomes -2 and -2 stays -2.
    typ.setValue(QVariant(qlonglong(-qAbs(typ.value().toLongLong()))));
    Firma->post();
    Firma->close();
    const qint64 archived = m_firmenId;
    m_firmenId = 0;
    // isNew false makes a container without the page contract receive -4 rather than the archived
    // ID.
    tellContainer(archived, false);
}

void TStammFirmenForm::NewRecord(db::DataSet &ds)
{
    const int typ = NewCompanyType();
    // The number is drawn at once and stays used when the new company is dropped.
    const QString nr = TDMZaehlringe::instance()->GetNumber(QStringLiteral("firmen"), true, QDateTime::currentDateTime(), typ);
    if (!nr.isEmpty())
        ds.fieldByName(QStringLiteral("NUMMER")).setValue(nr);
    // An empty number from the number ring leaves NUMMER unset. LAND "D" makes setupPostalCode
    // allow 5 digits.
    ds.fieldByName(QStringLiteral("TYP")).setValue(QVariant(qlonglong(typ)));
    ds.fieldByName(QStringLiteral("LAND")).setValue(QStringLiteral("D"));
}

void TStammFirmenForm::BeforePost(db::DataSet &ds)
{
    auto f = [&ds](const char *n) { return ds.fieldByName(QString::fromLatin1(n)); };
    // Leading and trailing blanks are cut from the name and address fields. A field of blanks only
    // becomes NULL, and an unchanged field is not written: " Müller " becomes "Müller", "   "
    // becomes NULL.
    for (const char *n : {"KURZBEZEICHNUNG", "NAME1", "NAME2", "NAME3", "STRASSE", "ORT"}) {
        db::Field fld = f(n);
        const QString t = fld.asString().trimmed();
        if (t != fld.asString())
            fld.setValue(t.isEmpty() ? QVariant() : QVariant(t));
    }
    // Runs on the trimmed values, so BEZEICHNUNG follows the cleaned name lines.
    kit::FollowCompanyName(ds);
}

void TStammFirmenForm::NavigatorClick(int button, bool &handled)
{
    switch (button) {
    case TExtNavigator::nbInsert:
        handled = true;
        // The new subject goes through setSubject, which saves pending edits before appending the
        // new row.
        setSubject(kit::Subject::newCompany(m_subjectType));
        return;
    case TExtNavigator::nbEdit:
        // Edit mode only starts on an existing row that is not already being edited.
        if (Firma->isOpen() && Firma->recordCount() > 0 && !Firma->isEditing())
            Firma->edit();
        handled = true;
        ui->edKurzname->setFocus();
        return;
    case TExtNavigator::nbPost:
        handled = true;
        Save();
        // After an insert, Save has already told the container the new ID. This second notice
        // passes m_firmenId with isNew false.
        tellContainer(m_firmenId, false);
        return;
    case TExtNavigator::nbRefresh:
        handled = true;
        // Pending edits are saved before the row is read again, so the refresh does not discard
        // them.
        Save();
        reopen();
        return;
    default:
        return;
    }
}

void TStammFirmenForm::setupPostalCode()
{
    const QString land = ui->edLand->text().trimmed();
    // An empty country or "D" in any case allows 5 characters; any other country, such as "AT",
    // allows 7.
    const bool german = land.isEmpty() || land.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
    ui->edPlz->setMaxLength(german ? 5 : 7);
}

void TStammFirmenForm::SetName(const QString &text)
{
    if (!Firma->isOpen() || (Firma->recordCount() == 0 && !Firma->isEditing()) || FMI->ReadOnly())
        return;
    if (!Firma->isEditing())
        Firma->edit();
    const QString t = text.trimmed();
    // The text is split at the first comma, or else at the first blank. "Meier, Bau GmbH" gives
    // KURZBEZEICHNUNG "Meier" and NAME1 "Bau GmbH". "Meierbau" fills only NAME1. Every part is cut
    // to 40 characters.
    int at = t.indexOf(QLatin1Char(','));
    if (at < 0)
        at = t.indexOf(QLatin1Char(' '));
    if (at >= 0) {
        Firma->fieldByName(QStringLiteral("KURZBEZEICHNUNG")).setValue(t.left(at).trimmed().left(40));
        Firma->fieldByName(QStringLiteral("NAME1")).setValue(t.mid(at + 1).trimmed().left(40));
    } else {
        Firma->fieldByName(QStringLiteral("NAME1")).setValue(t.left(40));
    }
    binder()->refresh();
}

// ---- persons ----

void TStammFirmenForm::PickPerson(int personTyp)
{
    if (FMI->ReadOnly() || !Firma->isOpen() || (Firma->recordCount() == 0 && !Firma->isEditing()))
        return;
    const bool contact = personTyp == 3;
    const QString idField = contact ? QStringLiteral("PERSON_ID") : QStringLiteral("VERTRETER_ID");
    // The list is reopened for the requested person type, and the current person is located so the
    // popup starts on that person.
    QAnsprechPartner->close();
    QAnsprechPartner->setTransaction(TransRead);
    QAnsprechPartner->setParam(QStringLiteral("TYP"), QVariant(qlonglong(personTyp)));
    QAnsprechPartner->open();
    const QVariant current = Firma->fieldByName(idField).value();
    if (!current.isNull())
        QAnsprechPartner->locate(QStringLiteral("ID"), current);
    QWidget *at = contact ? ui->edAnsprechpartner : ui->edVertreter;
    // The popup returns false when nothing is chosen, and a missing current row is checked just
    // below.
    if (!Suchtool::PopupSuchForm(0, at->height(), at, 0, QAnsprechPartner, QStringLiteral("NAME"), 5))
        return;
    if (QAnsprechPartner->recNo() < 0)
        return;
    if (!Firma->isEditing())
        Firma->edit();
    Firma->fieldByName(idField).setValue(QAnsprechPartner->fieldByName(QStringLiteral("ID")).value());
    // The joined name column is set as well, so the field shows the chosen person without reading
    // the row again.
    Firma->fieldByName(contact ? QStringLiteral("PERSNAME") : QStringLiteral("VERTRETER"))
        .setValue(QAnsprechPartner->fieldByName(QStringLiteral("NAME")).value());
    binder()->refresh();
}

void TStammFirmenForm::OpenPerson(const QString &field)
{
    if (!Firma->isOpen() || Firma->recNo() < 0 || Firma->recordCount() == 0)
        return;
    const qint64 id = Firma->fieldByName(field).value().toLongLong();
    // A NULL or 0 person ID opens nothing. Otherwise the person form opens on that person.
    if (id > 0)
        Modinfo::CreateAndRunForm(QStringLiteral("TPersonForm"), {QVariant(int(id))}, 0);
}

void TStammFirmenForm::SendMail()
{
    // Uses the text in the field, which may hold unsaved input, rather than the stored EMAIL
    // column.
    kit::OpenMail(ui->edEmail->text());
}

void TStammFirmenForm::OpenHomepage()
{
    // Uses the field's current text, which may hold unsaved input, rather than the stored HOMEPAGE
    // column.
    kit::OpenWeb(ui->edHomepage->text());
}
