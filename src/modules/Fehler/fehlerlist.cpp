/*
 * Shows every defect that is not deleted as one card per row, read from a read-only dataset whose
 * calculated fields pick the company charged for the defect by its type. FilterLines turns the
 * status, period, type, company mode and filter-dialog criteria into clauses, with an order clause
 * last, and ReadData reads the list with them. New defects go through the new-defect dialog and
 * then the defect dialog, existing ones are opened in the defect dialog, and deleting only stamps
 * the DD column. The dataset has to exist before the window is built, because setupList receives
 * it; CreateLists then resets the filter, and FMIExecute reads the list only when the form is not
 * embedded.
 */
#include "fehlerlist.h"
#include "ui_fehlerlist.h"

#include "fehlerdlg.h"
#include "filterdlg.h"
#include "newfehlerdlg.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "kit/cardlist.h"
#include "kit/guarded.h"
#include "kit/registration.h"
#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QPainter>
#include <QToolButton>
#include <cmath>

using namespace defectlist;

// Global instance pointer, handed to the registration macro below and to UseFormVariable in the
// constructor.
TFehlerVerwaltungForm *FehlerVerwaltungForm = nullptr;

FD_REGISTER_FORM(TFehlerVerwaltungForm, &FehlerVerwaltungForm);

namespace {

// The list: every defect that is not deleted, with its three companies, employee and article.
// The kinds text and the cost total come from the database's procedures; they stand in the select
// list, so they are only computed for the rows actually read (the cards the user scrolls to).
// The default order follows the descending index on DATUM, so the first screen needs no sort;
// "DD + 0" keeps the index on DD out of the plan (it would mark every row of the table first).
const char *const kListSql =
    "select F.ID, F.FIRMEN_ID, F.KUNDEN_ID, F.MAT_LIEFERANT_ID, F.PANUMMER, F.DATUM, F.FEHLERDATUM, "
    "F.MITARBEITER_ID, F.FEHLERTYP, F.BESCHREIBUNG, F.ERLEDIGT, F.DD, F.DATEIEN, "
    "Fi.BEZEICHNUNG as FIRMENNAME, Ki.BEZEICHNUNG as KUNDENNAME, Mi.BEZEICHNUNG as MATLIEFERANTNAME, "
    "coalesce(trim(Fi.PLZ), '') || ' ' || coalesce(trim(Fi.ORT), '') || ', ' || coalesce(trim(Fi.STRASSE), '') as FIRMENADRESSE, "
    "coalesce(trim(Ki.PLZ), '') || ' ' || coalesce(trim(Ki.ORT), '') || ', ' || coalesce(trim(Ki.STRASSE), '') as KUNDENADRESSE, "
    "coalesce(trim(Mi.PLZ), '') || ' ' || coalesce(trim(Mi.ORT), '') || ', ' || coalesce(trim(Mi.STRASSE), '') as MATLIEFERANTADRESSE, "
    "M.PERSONEN_NAME as MITARBEITER, A.BEZEICHNUNG as ARTIKEL, "
    "(select first 1 FA.FEHLERARTEN from SP_GET_FEHLERARTEN(F.ID) FA) as FEHLERARTEN, "
    "(select first 1 FK.FEHLERKOSTEN from SP_GET_FKOSTEN(F.ID, F.FEHLERANZAHL, F.KOSTENARTIKEL) FK) as FEHLERKOSTEN "
    "from FEHLER F "
    "left join FIRMEN Fi on Fi.ID = F.FIRMEN_ID "
    "left join FIRMEN Ki on Ki.ID = F.KUNDEN_ID "
    "left join FIRMEN Mi on Mi.ID = F.MAT_LIEFERANT_ID "
    "left join PERSON M on M.ID = F.MITARBEITER_ID "
    "left join ARTIKEL A on A.ID = F.ARTIKEL_ID "
    "where F.DD + 0 is NULL @@Filter@";

// Rows are read a screen at a time: every row read runs the two procedures.
constexpr int kFetchBatch = 24;

// Indexed by FiSortierung, which FilterLines clamps to 0..5, so a new order needs both a new entry
// here and a wider clamp.
const char *const kOrders[] = {
    " order by F.DATUM DESC ",
    " order by F.FehlerTyp, F.DATUM DESC ",
    " order by Fi.BEZEICHNUNG, F.DATUM DESC ",
    " order by M.PERSONEN_NAME, F.DATUM DESC ",
    " order by F.ID, F.DATUM DESC",
    " order by F.PANUMMER, F.DATUM DESC ",
};


double ToDouble(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().toDouble();
    return v.toDouble();
}

} // namespace

// ---- manifest and construction ----

void TFehlerVerwaltungForm::Describe(TModuleInfo &m)
{
    // The module manifest, filled again in the constructor through Describe(*FMI).
    m.Description = QStringLiteral("Fehler - Verwaltung");
    m.Hint = QStringLiteral("Öffnet die Liste der Fehler und Reklamationen");
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Security = fsAll;
}

TFehlerVerwaltungForm::TFehlerVerwaltungForm(QWidget *parent)
    : TDefectListBase(parent), ui(std::make_unique<Ui::FehlerVerwaltungForm>())
{
    // buildDataSet runs before buildWindow because setupList in buildWindow takes qryFehler.
    Describe(*FMI);
    UseFormVariable(FehlerVerwaltungForm);
    buildDataSet();
    buildWindow();
}

TFehlerVerwaltungForm::~TFehlerVerwaltungForm() = default;

void TFehlerVerwaltungForm::buildDataSet()
{
    // Parented to the form, so Qt deletes the dataset along with it.
    qryFehler = new db::DataSet(this);
    qryFehler->setObjectName(QStringLiteral("qryFehler"));
    qryFehler->setSelectSql(QString::fromLatin1(kListSql));
    qryFehler->setFetchBatch(kFetchBatch);
    qryFehler->setAllowedUpdateKinds(0); // the list is never edited in place
    // Values for these four fields come only from calcFields, once per row read.
    for (const char *f : {"Firma_ID", "Firma", "FirmaAdr", "AnhangZeichen"})
        qryFehler->addCalculatedField(QString::fromLatin1(f));
    qryFehler->onCalcFields += [this](db::DataSet &ds) { calcFields(ds); };
}

// FEHLERTYP chooses the company shown on the card: 1 takes the material supplier, 2 the own
// company, 3 the customer. Any other type leaves id, name and address null, so Firma_ID is null
// and OpenBetriebsmappe opens nothing.
void TFehlerVerwaltungForm::calcFields(db::DataSet &ds)
{
    auto value = [&ds](const char *f) { return ds.fieldByName(QString::fromLatin1(f)).value(); };
    QVariant id, name, adr;
    switch (value("FEHLERTYP").toInt()) {
    case 1:
        id = value("MAT_LIEFERANT_ID");
        name = value("MATLIEFERANTNAME");
        adr = value("MATLIEFERANTADRESSE");
        break;
    case 2:
        id = value("FIRMEN_ID");
        name = value("FIRMENNAME");
        adr = value("FIRMENADRESSE");
        break;
    case 3:
        id = value("KUNDEN_ID");
        name = value("KUNDENNAME");
        adr = value("KUNDENADRESSE");
        break;
    default:
        break;
    }
    // With PLZ, ORT and STRASSE all empty, the SQL builds '' || ' ' || '' || ', ' || '', which is
    // " , " and trims to ","; that case becomes an empty address. "Ort," with a missing street
    // stays as it is.
    QString address = adr.toString().trimmed();
    if (address == QLatin1String(","))
        address.clear();
    ds.fieldByName(QStringLiteral("Firma_ID")).setValue(id);
    ds.fieldByName(QStringLiteral("Firma")).setValue(Systools::DelReturns(name.toString()));
    ds.fieldByName(QStringLiteral("FirmaAdr")).setValue(address);
    // A null or zero DATEIEN gives toInt 0, so only rows with files get the "*" mark.
    ds.fieldByName(QStringLiteral("AnhangZeichen"))
        .setValue(value("DATEIEN").toInt() > 0 ? QStringLiteral("*") : QString());
}


void TFehlerVerwaltungForm::buildWindow()
{
    // setupUi must come first so the ui widgets exist when they are collected into Parts.
    ui->setupUi(this);
    Parts parts = CommonParts(ui.get());
    parts.tbFilter = ui->tbFilter;
    parts.tbFilterDlg = ui->tbFilterDlg;
    parts.cbTyp = ui->cbTyp;
    // ArtikelMitarbeiter1 is both the expand action and a context-menu entry, next to the dossier
    // entry.
    parts.expand = ui->ArtikelMitarbeiter1;
    parts.menu = {ui->Betriebsmappe1, ui->ArtikelMitarbeiter1};
    setupList(parts, qryFehler, QStringLiteral("Filtertools (Fehler - Verwaltung)"),
              {TExtNavigator::nbFirst, TExtNavigator::nbPrior, TExtNavigator::nbNext, TExtNavigator::nbLast, -1,
               TExtNavigator::nbInsert, TExtNavigator::nbDelete, TExtNavigator::nbEdit, TExtNavigator::nbPost,
               TExtNavigator::nbCancel, -1, TExtNavigator::nbRefresh},
              QStringLiteral("Fehler"), 3, 5);
    // The painter ignores the style option and the dataset and draws the card only from the row,
    // through paintCard.
    Cards->setPainter([this](QPainter &p, const QRect &r, const QStyleOptionViewItem &, const db::DataSet &, int row,
                             bool expanded) { paintCard(p, r, row, expanded); });
    Cards->addLegend(StatusPicture(0), QStringLiteral("offen"));
    Cards->addLegend(StatusPicture(20), QStringLiteral("abgeschlossen"));
    // The dossier action's handler runs wrapped by kit::Guard under the named context.
    connect(ui->Betriebsmappe1, &QAction::triggered, this,
            kit::Guard(this, "TFehlerVerwaltungForm.Betriebsmappe1Click", [this] { OpenBetriebsmappe(); }));
    setMinimumSize(680, 400);
}

void TFehlerVerwaltungForm::prepareMenu()
{
    // The dossier entry is enabled only while the list has cards, because OpenBetriebsmappe reads
    // the current row.
    ui->Betriebsmappe1->setEnabled(!listEmpty());
}

// ---- creation and destruction ----

void TFehlerVerwaltungForm::CreateLists()
{
    // The filter starts reset: all types, open period, no criteria, only charged companies, by date.
    {
        // The blocker keeps the reset from emitting the combo's change signals while the other
        // filter fields still hold their old values.
        const QSignalBlocker block(ui->cbTyp);
        ui->cbTyp->setCurrentIndex(0);
    }
    m_filter = 0;
    resetPeriod();
    // -1 means no criterion. FilterLines adds a clause only above 0, while updateFilterState
    // already counts 0 and up as set.
    FiMitarbeiter_ID = FiArtikel_ID = FiMaterial_ID = FiFirmen_ID = FiPANummer = -1;
    // 1 filters a dialog company with ChargedLines; any other value matches it in any of the three
    // company columns.
    FiFirmen_Checked = 1;
    FiSortierung = 0;
    // With every criterion at -1 the filter button is shown as inactive.
    updateFilterState();
    restoreExpanded();
}

// Reading the list is left to FMIExecute or the dossier; here only the kinds are read.
void TFehlerVerwaltungForm::OpenDataSets()
{
    // The defect kinds for the defect dialog. The list itself is read by FMIExecute (own window)
    // or when the dossier names the company.
    readKinds(QStringLiteral("TFehlerVerwaltungForm.FormCreate"));
}

// Resetting m_newDlg frees the new-defect dialog that InsertDefect keeps between calls.
void TFehlerVerwaltungForm::FreeLists()
{
    m_newDlg.reset();
    m_types.Clear();
    m_statusList.Clear();
    m_causes.Clear();
    m_kinds.Clear();
}

// The cards' Typ text comes from m_types through TextOf, so the cards are redrawn after the lists
// and the type combo are filled again.
void TFehlerVerwaltungForm::LoadLookups()
{
    kit::Guarded(this, QStringLiteral("TFehlerVerwaltungForm.FMIGlobalChanged"), [this] {
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERTYPEN"), m_types);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERSTATUS"), m_statusList);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERURSACHE"), m_causes);
        fillTypeCombo(m_types);
        Cards->redraw();
    });
}

// Argument 0 is the defect to stand on, 1 the company and 2 the company type; the current values
// are passed as fallbacks for 1 and 2.
void TFehlerVerwaltungForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    const qint64 target = ArgNumber(args, last, 0, 0);
    m_firmenId = ArgNumber(args, last, 1, m_firmenId);
    FirmenTyp = int(ArgNumber(args, last, 2, FirmenTyp));
    // An embedded list is read when the dossier names the company, through setFirmen_ID.
    if (!embedded())
        ReadData(target);
}

// ---- company mode ----

void TFehlerVerwaltungForm::setFirmen_ID(qint64 id)
{
    // Negative ids and the id already set are ignored, so setting the same company twice does not
    // read again.
    if (id < 0 || id == m_firmenId)
        return;
    // Leaving means going from a company back to 0; a switch from one company to another is not
    // leaving.
    const bool leaving = m_firmenId > 0 && id == 0;
    m_firmenId = id;
    if (id > 0) {
        // Company mode lists the company's defects of every type: the type filter is off and
        // its combo hidden until the list leaves company mode.
        ui->cbTyp->hide();
        m_filter = -1;
    }
    // m_filter -1 adds no type clause in FilterLines. Traced: 0 to 5 hides the combo and sets -1;
    // 5 to 0 shows it again and keeps -1; 5 to 7 hides it again.
    if (leaving) {
        if (m_filter < 0)
            ui->cbTyp->show();
        m_filter = -1;
    }
    // ReadData(0) passes 0 as the defect to stand on, because a defect of the old list may not be
    // in the new one.
    ReadData(0);
}

// ---- filter and reading ----

QStringList TFehlerVerwaltungForm::FilterLines() const
{
    // Every clause starts with " and " so it can follow the "DD + 0 is NULL" condition that ends
    // kListSql.
    QStringList lines;
    if (!showClosed())
        lines << QStringLiteral(" and F.Erledigt = 0 ");
    lines << PeriodLines(QStringLiteral("F.FehlerDatum"), FiVonDatum, FiBisDatum);
    if (m_filter > 0)
        lines << QStringLiteral(" and F.FehlerTyp = %1 ").arg(m_filter);
    const bool filtered = filterDown();
    // In company mode the dossier's company replaces any company chosen in the filter dialog.
    if (m_firmenId > 0) {
        lines << ChargedLines(m_firmenId);
    } else if (filtered && FiFirmen_ID > 0) {
        // The three strings open and close one parenthesised OR group, so they have to stay
        // together and in this order.
        if (FiFirmen_Checked == 1)
            lines << ChargedLines(FiFirmen_ID);
        else
            lines << QStringLiteral(" and  ((F.Firmen_ID = %1) ").arg(FiFirmen_ID)
                  << QStringLiteral(" or (F.Kunden_ID = %1) ").arg(FiFirmen_ID)
                  << QStringLiteral(" or (F.Mat_Lieferant_ID = %1 )) ").arg(FiFirmen_ID);
    }
    // The dialog's criteria count only while filterDown is on; they are kept while it is off.
    if (filtered) {
        if (FiMitarbeiter_ID > 0)
            lines << QStringLiteral(" and  F.Mitarbeiter_ID = %1 ").arg(FiMitarbeiter_ID);
        if (FiArtikel_ID > 0)
            lines << QStringLiteral(" and  F.Artikel_ID = %1 ").arg(FiArtikel_ID);
        if (FiMaterial_ID > 0)
            lines << QStringLiteral(" and  F.Material_ID = %1 ").arg(FiMaterial_ID);
        if (FiPANummer > 0)
            lines << QStringLiteral(" and  F.PANummer = %1 ").arg(FiPANummer);
    }
    // The order clause has to come last, after every condition.
    lines << QString::fromLatin1(kOrders[qBound(0, FiSortierung, 5)]);
    return lines;
}

void TFehlerVerwaltungForm::updateFilterState()
{
    // The button is active when any dialog criterion is 0 or more.
    updateFilterButton(FiMitarbeiter_ID >= 0 || FiArtikel_ID >= 0 || FiMaterial_ID >= 0 || FiFirmen_ID >= 0
                       || FiPANummer >= 0);
}

// ---- the filter dialog ----

void TFehlerVerwaltungForm::filterDialog()
{
    // The dialog is given the current criteria; on accept they are read back from its properties.
    auto dlg = newFilterDialog(1, FiMitarbeiter_ID, FiArtikel_ID, FiMaterial_ID);
    if (m_firmenId > 0) {
        dlg->setProperty("Firmen_ID", m_firmenId);
        dlg->setProperty("HasBetriebsmappe", true);
    } else {
        dlg->setProperty("Firmen_ID", FiFirmen_ID);
    }
    dlg->setProperty("PANummer", FiPANummer);
    dlg->setProperty("Firmen_Check", FiFirmen_Checked);
    // Only a result of 1 takes the dialog's values; any other result keeps the old filter.
    if (dlg->ShowModal() == 1) {
        takeFilterDialog(*dlg, 5);
        FiMitarbeiter_ID = dlg->property("Mitarbeiter_ID").toLongLong();
        FiArtikel_ID = dlg->property("Artikel_ID").toLongLong();
        FiMaterial_ID = dlg->property("Material_ID").toLongLong();
        if (m_firmenId <= 0) {
            FiFirmen_ID = dlg->property("Firmen_ID").toLongLong();
            FiFirmen_Checked = dlg->property("Firmen_Check").toInt();
        }
        FiPANummer = dlg->property("PANummer").toLongLong();
    }
    // The dialog is freed before the list is read again.
    dlg.reset();
    updateFilterState();
    // The list is read again even when the dialog was cancelled, and stays on the current defect
    // if it is still listed.
    ReadData(m_fehlerId);
}

// ---- navigator ----

void TFehlerVerwaltungForm::updateNavigator(int &bits)
{
    // Post and Cancel follow Modified, Insert needs a writable module, Delete and Edit also need a
    // card, and Refresh is always on.
    const bool ro = FMI && FMI->ReadOnly();
    const bool empty = listEmpty();
    SetBit(bits, TExtNavigator::nbPost, Modified);
    SetBit(bits, TExtNavigator::nbCancel, Modified);
    SetBit(bits, TExtNavigator::nbInsert, !ro);
    SetBit(bits, TExtNavigator::nbDelete, !ro && !empty);
    SetBit(bits, TExtNavigator::nbEdit, !ro && !empty);
    SetBit(bits, TExtNavigator::nbRefresh, true);
}

// Setting handled keeps the base class from acting on these buttons as well; every other button
// goes to the base class.
void TFehlerVerwaltungForm::NavigatorClick(int button, bool &handled)
{
    switch (button) {
    case TExtNavigator::nbInsert:
        handled = true;
        InsertDefect();
        break;
    case TExtNavigator::nbDelete:
        handled = true;
        DeleteDefect();
        break;
    case TExtNavigator::nbRefresh:
        handled = true;
        ReadData(m_fehlerId);
        // Refresh also drops the kept new-defect dialog, so the next insert builds it again with
        // the current types.
        m_newDlg.reset();
        break;
    default:
        TDefectListBase::NavigatorClick(button, handled);
        break;
    }
}

void TFehlerVerwaltungForm::InsertDefect()
{
    // Pending changes are either posted through the navigator or thrown away by reading again,
    // before the new-defect dialog opens.
    if (Modified) {
        if (Dialogs::question(this, QStringLiteral("Änderungen speichern ?")) == Dialogs::Yes)
            ui->Navigator->click(TExtNavigator::nbPost);
        else
            ReadData(m_fehlerId);
    }
    // The dialog is kept for the next new defect, as long as it is for the same company.
    if (m_newDlg && m_newDlg->firmenId() != qMax<qint64>(0, m_firmenId))
        m_newDlg.reset();
    if (!m_newDlg) {
        m_newDlg = std::make_unique<TNewFehlerDlg>();
        QList<QPair<QString, int>> types;
        // Each type name is paired with its number, which is stored as the list entry's object.
        for (int i = 0; i < m_types.Count(); ++i)
            types << qMakePair(m_types.Strings(i), int(m_types.Objects(i)));
        m_newDlg->setTypes(types);
    }
    if (m_firmenId > 0)
        m_newDlg->setFirma(m_firmenId);
    // A cancelled dialog or one without a new id leaves the list unchanged.
    if (m_newDlg->ShowModal() != 1 || m_newDlg->newId() <= 0)
        return;
    const qint64 id = m_newDlg->newId();
    const int typ = m_newDlg->fehlerTyp();
    // The new defect is committed: whatever the defect dialog returns, the list stands on it.
    struct Reload
    {
        TFehlerVerwaltungForm *f;
        qint64 id;
        ~Reload() { f->ReadData(id); }
    } reload{this, id};
    runDefectDialog(1, id, typ);
}


// The current id is copied first, so the reread stands on the edited defect; it runs only when the
// dialog returns 1.
void TFehlerVerwaltungForm::editRow()
{
    if (listEmpty() || m_fehlerId <= 0)
        return;
    const qint64 id = m_fehlerId;
    if (runDefectDialog(1, id, m_fehlerTyp) == 1)
        ReadData(id);
}

// Deleting only sets DD, and kListSql drops rows with a DD set.
void TFehlerVerwaltungForm::DeleteDefect()
{
    if (!qryFehler->isOpen() || qryFehler->recordCount() == 0 || m_fehlerId <= 0)
        return;
    const qint64 id = m_fehlerId;
    // The list stands on the neighbour afterwards: the next card, at the end the one before.
    const int row = qryFehler->recNo();
    // rowId gives 0 where there is no row. If the current card is the last one fetched and more
    // rows are waiting, one more is fetched, so the next card is found instead of stepping back.
    qint64 neighbour = rowId(row + 1);
    if (neighbour == 0 && row + 1 >= qryFehler->recordCount() && !qryFehler->allFetched()) {
        qryFehler->fetchMore(1);
        neighbour = rowId(row + 1);
    }
    // At the end of the list the previous card is taken; with neither, ReadData gets 0.
    if (neighbour == 0)
        neighbour = rowId(row - 1);
    // The delete runs on its own dataset with the read and write transactions and autocommit, so
    // the stamp is committed at post.
    try {
        db::DataSet q;
        q.setObjectName(QStringLiteral("qryDelete"));
        q.setTransaction(TransRead);
        q.setUpdateTransaction(TransWrite);
        q.setAutoCommit(true);
        q.setSelectSql(QStringLiteral("select ID, DD from FEHLER where ID = :ID"));
        q.setUpdateSql(QStringLiteral("update FEHLER set DD = :DD where ID = :OLD_ID"));
        q.setParam(QStringLiteral("ID"), id);
        q.open();
        // If the row is already gone, nothing is written and the list still moves to the
        // neighbour.
        if (q.recordCount() > 0) {
            q.edit();
            q.fieldByName(QStringLiteral("DD")).setValue(QDateTime::currentDateTime());
            q.post();
        }
        q.close();
    } catch (...) {
        Systools::HandleException(QStringLiteral("TFehlerVerwaltungForm. Navigator Delete"), this, false);
        ReadData(id);
        return;
    }
    ReadData(neighbour);
}


// Mirrors updateNavigator's rules, but checks the open dataset's record count instead of
// listEmpty.
bool TFehlerVerwaltungForm::CommandEnabled(int command)
{
    const bool ro = FMI && FMI->ReadOnly();
    const bool rows = qryFehler->isOpen() && qryFehler->recordCount() > 0;
    switch (command) {
    case fcNew: return !ro;
    case fcSave: return Modified;
    case fcDelete: return !ro && rows;
    case fcRefresh: return true;
    default: return false;
    }
}

// Each command is carried out by clicking the matching navigator button, so it goes through
// NavigatorClick.
bool TFehlerVerwaltungForm::RunCommand(int command)
{
    if (!CommandEnabled(command))
        return false;
    // fcRefresh is the only other command CommandEnabled accepts, so it takes the last branch.
    const int button = command == fcNew      ? TExtNavigator::nbInsert
                       : command == fcSave   ? TExtNavigator::nbPost
                       : command == fcDelete ? TExtNavigator::nbDelete
                                             : TExtNavigator::nbRefresh;
    // The navigator state is updated before the click, so the button to be clicked reflects the
    // current state.
    ui->Navigator->updateState();
    ui->Navigator->click(button);
    return true;
}

// ---- context menu and view ----


// ---- context menu ----

void TFehlerVerwaltungForm::OpenBetriebsmappe()
{
    if (listEmpty())
        return;
    // Firma_ID is the calculated company of the current row; null or 0 gives 0, and nothing opens.
    const qint64 firma = qryFehler->fieldByName(QStringLiteral("Firma_ID")).value().toLongLong();
    if (firma > 0)
        Modinfo::CreateAndRunForm(QStringLiteral("TFrmBetriebsmappe"), {QVariant(qlonglong(firma))}, 0);
}

// ---- the cards ----

QStringList TFehlerVerwaltungForm::CardText(int row) const
{
    // A row not yet read gives an empty list, so its card shows no texts.
    QStringList out;
    if (!rowRead(row))
        return out;
    auto v = [this, row](const char *f) { return rowValue(row, f); };
    const int typ = v("FEHLERTYP").toInt();
    const QVariant status = v("ERLEDIGT");
    out << QStringLiteral("Firma=") + v("Firma").toString()
        << QStringLiteral("Adresse=") + v("FirmaAdr").toString()
        << QStringLiteral("Datum=") + v("FEHLERDATUM").toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))
        << QStringLiteral("Fehlerarten=") + Systools::DelReturns(v("FEHLERARTEN").toString())
        << QStringLiteral("Status=") + (status.isNull() ? QString() : QString::number(status.toInt()))
        << QStringLiteral("Mitarbeiter=") + v("MITARBEITER").toString()
        << QStringLiteral("Typ=") + m_types.TextOf(typ)
        << QStringLiteral("Nummer=Nr: ") + v("ID").toString();
    // The extra lines depend on Cards->expanded(), not on the painter's expanded flag.
    if (Cards->expanded()) {
        const QVariant pa = v("PANUMMER");
        const double kosten = ToDouble(v("FEHLERKOSTEN"));
        out << QStringLiteral("Artikel=") + Systools::DelReturns(v("ARTIKEL").toString())
            << QStringLiteral("Anhang=") + v("AnhangZeichen").toString()
            << QStringLiteral("Beschreibung=") + Systools::DelReturns(v("BESCHREIBUNG").toString())
            << QStringLiteral("PANummer=PA-Nr: ") + (pa.isNull() ? QString() : pa.toString())
            << QStringLiteral("Kosten=")
                   + (std::fabs(kosten) < 0.001 ? QString()
                                                : QLocale(QLocale::German, QLocale::Germany).toCurrencyString(kosten, QStringLiteral("€")));
    }
    return out;
}


void TFehlerVerwaltungForm::paintCard(QPainter &p, const QRect &r, int row, bool expanded) const
{
    // The card draws exactly what CardText says, in three lines (five when expanded):
    //   [status] company                                     date of discovery
    //            address                                     type
    //            kinds                     employee           Nr: id
    //            article *                                   PA-Nr: n
    //            description                                 costs
    const QHash<QString, QString> t = CardFields(CardText(row));
    CardCanvas c(p, r, 22);
    const int w = c.width();
    // defectHead draws the head from the Firma and Adresse entries, and the lines below subtract
    // its returned width from w.
    int used = c.defectHead(t, rowValue(row, "FEHLERTYP").toInt(), QStringLiteral("Firma"), QStringLiteral("Adresse"));
    const QString employee = t.value(QStringLiteral("Mitarbeiter"));
    // The employee column takes the text width plus 2, at most a third of the card. With w = 600,
    // used = 90 and a 250-pixel name, it gets 200 pixels at x = 310 and the kinds get 298.
    const int empWidth = qMin(p.fontMetrics().horizontalAdvance(employee) + 2, w / 3);
    c.at(2, w - used - empWidth, employee, empWidth);
    c.left(2, t.value(QStringLiteral("Fehlerarten")), w - used - empWidth - 12);
    if (!expanded)
        return;
    used = c.right(3, t.value(QStringLiteral("PANummer")));
    QString article = t.value(QStringLiteral("Artikel"));
    const QString mark = t.value(QStringLiteral("Anhang"));
    if (!mark.isEmpty())
        article = article.isEmpty() ? mark : article + QStringLiteral("  ") + mark;
    c.left(3, article, w - used);
    used = c.right(4, t.value(QStringLiteral("Kosten")));
    // The description gets the width left of the costs.
    c.left(4, t.value(QStringLiteral("Beschreibung")), w - used, false, true);
}
