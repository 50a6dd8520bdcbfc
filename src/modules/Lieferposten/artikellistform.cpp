/*
 * Shows the active price rows of the company the dossier has chosen, joined with their active
 * articles and colors, and lets the user add or change them. CompanyListPage drives the grid
 * through setCompanyList. Insert and edit, from the navigator or a double-click, run through
 * EditInsert: it fills TFrmEditFirmenArtikel, lets SaveRow post the returned values into
 * ArtikelList, and loops when saving fails. Posts go through the form's write transaction and
 * commit at once. Refresh then reopens the list at the posted row kept in m_lastPosted.
 */
#include "artikellistform.h"
#include "ui_artikellistform.h"

#include "frmeditfirmenartikel.h"

#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "kit/checkedwrite.h"
#include "kit/dbgrid.h"
#include "kit/guarded.h"
#include "kit/navigatormenu.h"
#include "kit/registration.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

#include <QAction>
#include <exception>

TArtikelListForm *ArtikelListForm = nullptr;

FD_REGISTER_FORM(TArtikelListForm, &ArtikelListForm);

void TArtikelListForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Artikel der gewählten Firma");
    m.Hint = QStringLiteral("Öffnet das Formular zur Anzeige der Artikel der gewählten Firma");
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Security = fsAll;
}

TArtikelListForm::TArtikelListForm(QWidget *parent) : kit::CompanyListPage(parent), ui(std::make_unique<Ui::ArtikelListForm>())
{
    Describe(*FMI);
    UseFormVariable(ArtikelListForm);

    ArtikelList = new db::DataSet(this);
    ArtikelList->setObjectName(QStringLiteral("ArtikelList"));
    // Lists only rows whose article and price are both active and whose KUNDEN_ID is the page's
    // company (:FID). @@Order@ takes the sort order. The plain join with APP$FARBEN also leaves
    // out any article whose color row is not found.
    ArtikelList->setSelectSql(QStringLiteral(
        "select P.ID, P.VT_ID, P.PREIS, P.BEMERKUNG as PREISBEM, P.ARTIKEL_ID, P.AKTIV, P.ARMM, P.GR_VON, P.GR_BIS, "
        "P.VARIANTE, P.KUNDEN_ID, A.BEZEICHNUNG, A.KURZB_ID, A.FARBE_ID, A.DIZEVAVO, A.BEMERKUNG as ARTIKELBEM, F.FARBE "
        "from PREISE P join ARTIKEL A on A.ID = P.ARTIKEL_ID join APP$FARBEN F on F.ID = A.FARBE_ID "
        "where A.AKTIV = 1 and P.AKTIV = 1 and P.KUNDEN_ID = :FID @@Order@"));
    // The price remark is read as PREISBEM, so insert and update bind :PREISBEM to BEMERKUNG of
    // PREISE. Only PREISE columns are written; the article and color columns are for display.
    ArtikelList->setInsertSql(QStringLiteral(
        "insert into PREISE (ID, VT_ID, PREIS, BEMERKUNG, ARTIKEL_ID, AKTIV, ARMM, GR_VON, GR_BIS, VARIANTE, KUNDEN_ID) "
        "values (:ID, :VT_ID, :PREIS, :PREISBEM, :ARTIKEL_ID, :AKTIV, :ARMM, :GR_VON, :GR_BIS, :VARIANTE, :KUNDEN_ID)"));
    // A row changed by someone else since it was read is not overwritten: PREISE has no DM, so
    // the update carries every column it writes as it was read and finds no row when any of
    // them changed meanwhile; the dataset reports the conflict.
    ArtikelList->setUpdateSql(QStringLiteral(
        "update PREISE set VT_ID = :VT_ID, PREIS = :PREIS, BEMERKUNG = :PREISBEM, ARTIKEL_ID = :ARTIKEL_ID, "
        "AKTIV = :AKTIV, ARMM = :ARMM, GR_VON = :GR_VON, GR_BIS = :GR_BIS, VARIANTE = :VARIANTE, KUNDEN_ID = :KUNDEN_ID "
        "where ID = :OLD_ID and VT_ID is not distinct from :OLD_VT_ID and PREIS is not distinct from :OLD_PREIS "
        "and BEMERKUNG is not distinct from :OLD_PREISBEM and ARTIKEL_ID is not distinct from :OLD_ARTIKEL_ID "
        "and AKTIV is not distinct from :OLD_AKTIV and ARMM is not distinct from :OLD_ARMM "
        "and GR_VON is not distinct from :OLD_GR_VON and GR_BIS is not distinct from :OLD_GR_BIS "
        "and VARIANTE is not distinct from :OLD_VARIANTE and KUNDEN_ID is not distinct from :OLD_KUNDEN_ID"));
    ArtikelList->setDeleteSql(QStringLiteral("delete from PREISE where ID = :OLD_ID"));
    // New rows take their ID from GEN_PREISE_ID, which the insert binds as :ID.
    ArtikelList->setGenerator(QStringLiteral("GEN_PREISE_ID"));
    const struct { const char *field; const char *label; } labels[] = {
        {"BEZEICHNUNG", " Bezeichnung"}, {"DIZEVAVO", "Velora-Nr."}, {"FARBE", "Farbe"}, {"PREIS", "Preis"},
        {"GR_VON", "Größe von"}, {"GR_BIS", "Größe bis"}, {"ARMM", "Modellnummer"}};
    for (const auto &l : labels)
        ArtikelList->props(QString::fromLatin1(l.field)).label = QString::fromUtf8(l.label);
    // The grid shows prices with two decimals.
    ArtikelList->props(QStringLiteral("PREIS")).getText = [](const QVariant &v) { return formatNumber(v, 2); };
    // The list is the page's record: it is written through the form's write transaction.
    ArtikelList->setUpdateTransaction(TransWrite);
    // Each post is committed at once, so a saved row is stored before Refresh reopens the list.
    ArtikelList->setAutoCommit(true);
    // Closing the list while a row is being edited posts it instead of dropping the input.
    ArtikelList->beforeClose += [](db::DataSet &ds) {
        if (ds.isEditing())
            ds.post();
    };

    ui->setupUi(this);
    // Each column pairs a dataset field with the SQL expression used to sort by it. A.BEZEICHNUNG
    // is the order when no sort is chosen.
    TDBGrid *grid = setCompanyList({.list = ArtikelList,
                                    .columns = {{QStringLiteral("BEZEICHNUNG"), QStringLiteral("A.BEZEICHNUNG")},
                                                {QStringLiteral("DIZEVAVO"), QStringLiteral("A.DIZEVAVO")},
                                                {QStringLiteral("FARBE"), QStringLiteral("F.FARBE")},
                                                {QStringLiteral("PREIS"), QStringLiteral("P.PREIS")},
                                                {QStringLiteral("GR_VON"), QStringLiteral("P.GR_VON")},
                                                {QStringLiteral("GR_BIS"), QStringLiteral("P.GR_BIS")},
                                                {QStringLiteral("ARMM"), QStringLiteral("P.ARMM")}},
                                    .fallbackOrder = QStringLiteral("A.BEZEICHNUNG"),
                                    .gridPlace = ui->gridPlace,
                                    .navigator = ui->Navigator,
                                    .header = ui->lbFirma,
                                    .rows = QStringLiteral("Artikel"),
                                    .subjectContext = QStringLiteral("TTArtikelListForm. SetFirma_ID")});
    // Insert is added whenever the list is open. In an empty list, delete and edit are added as
    // well: EditInsert turns edit into an insert, and NavigatorClick swallows delete.
    ui->Navigator->OnGetState = [this](TExtNavigator *, int &bits) {
        if (!ArtikelList->isOpen())
            return;
        bits |= 1 << TExtNavigator::nbInsert;
        if (ArtikelList->recordCount() == 0)
            bits |= (1 << TExtNavigator::nbDelete) | (1 << TExtNavigator::nbEdit);
    };
    kit::NavigatorMenu(this, ui->Navigator,
                       {TExtNavigator::nbFirst, TExtNavigator::nbPrior, TExtNavigator::nbNext, TExtNavigator::nbLast,
                        TExtNavigator::nbInsert, TExtNavigator::nbDelete, TExtNavigator::nbEdit, TExtNavigator::nbRefresh},
                       QStringLiteral("Bearbeiten"));

    // A double-click edits the current row; in an empty list EditInsert makes it an insert.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { EditInsert(false); });
    connect(grid->addMenuEntry(QStringLiteral("Warenstamm")), &QAction::triggered, this, &TArtikelListForm::OpenWarenstamm);
}

TArtikelListForm::~TArtikelListForm() = default;

// Insert, edit and refresh are taken over here and marked handled. Delete is left to the
// navigator's own handling unless the list is empty, and other buttons are always left to it.
void TArtikelListForm::NavigatorClick(int button, bool &handled)
{
    switch (button) {
    case TExtNavigator::nbInsert:
    case TExtNavigator::nbEdit:
        handled = true;
        EditInsert(button == TExtNavigator::nbInsert);
        break;
    case TExtNavigator::nbRefresh:
        handled = true;
        Refresh();
        break;
    case TExtNavigator::nbDelete:
        // Nothing to delete in an empty list (the button stays usable there, see the state above).
        handled = ArtikelList->isOpen() && ArtikelList->recordCount() == 0;
        break;
    default:
        break;
    }
}

void TArtikelListForm::LeaveCompany()
{
    // Posts an open edit before the company changes, so the row is written for the company it was
    // typed for.
    if (ArtikelList->isEditing())
        ArtikelList->post();
}

void TArtikelListForm::Refresh()
{
    // Returns only when the list is closed and no company is set.
    if (!ArtikelList->isOpen() && Firmen_ID() <= 0)
        return;
    // Reopens at the row saved last, or else at the current row. Clearing m_lastPosted lets later
    // refreshes follow the cursor again. Example: after SaveRow posts a row with ID 57, Refresh
    // reopens at 57 and sets m_lastPosted back to 0.
    ReopenAt(m_lastPosted != 0 ? m_lastPosted : RowId());
    m_lastPosted = 0;
}

void TArtikelListForm::EditInsert(bool insert)
{
    // Needs an open list and a company; otherwise the dialog does not open.
    if (!ArtikelList->isOpen() || Firmen_ID() <= 0)
        return;
    if (ArtikelList->recordCount() == 0)
        insert = true;
    // The dialog reads articles and representatives through the read transaction; nothing in it
    // writes.
    TFrmEditFirmenArtikel dlg(TransRead, this);
    if (insert) {
        dlg.setWindowTitle(QStringLiteral("Firmenartikel - anlegen"));
        dlg.setPreisText(formatNumber(QVariant(0.0), 2));
    } else {
        dlg.setWindowTitle(QStringLiteral("Firmenartikel - editieren"));
        dlg.setArtikel(RowId("ARTIKEL_ID"), ArtikelList->fieldByName(QStringLiteral("BEZEICHNUNG")).asString(),
                       ArtikelList->fieldByName(QStringLiteral("DIZEVAVO")).asString());
        dlg.setVertreter(RowId("VT_ID"));
        dlg.setBemerkung(ArtikelList->fieldByName(QStringLiteral("PREISBEM")).asString());
        dlg.setPreisText(formatNumber(ArtikelList->fieldByName(QStringLiteral("PREIS")).value(), 2));
    }
    // Kept before the loop because after a conflict the list is reopened and this ID finds the row
    // again. A new row has no ID yet, so 0.
    const qint64 rowId = insert ? 0 : RowId();
    // A failed save reports the error and shows the dialog again with everything typed.
    for (;;) {
        if (dlg.exec() != QDialog::Accepted)
            return;
        bool saved = false, conflict = false;
        // The first part saves. The second runs on failure and reads the current exception to note
        // whether it was an update conflict. It then cancels the half-written row, so the next try
        // starts with a fresh append or edit.
        kit::Guarded(
            this, QStringLiteral("TTArtikelListForm. QPreisInsert-Update"),
            [&] {
                SaveRow(dlg, insert);
                saved = true;
            },
            [&] {
                conflict = kit::IsUpdateConflict(std::current_exception());
                if (ArtikelList->isEditing())
                    ArtikelList->cancel();
            });
        if (saved)
            break;
        // Someone changed the row meanwhile: the list reads it anew, so that the next OK saves the
        // typed values over what is stored now; a row deleted meanwhile is saved as a new one.
        bool reread = !conflict;
        // On a conflict the list is read again and the row is located by its ID. If the row is
        // gone, the next save appends it as a new row.
        if (conflict)
            kit::Guarded(this, QStringLiteral("TArtikelListForm.Neu laden"), [&] {
                OpenList();
                if (!ArtikelList->locate(QStringLiteral("ID"), rowId))
                    insert = true;
                reread = true;
            });
        // Other failures go straight back to the dialog. Only a conflict whose rereading also
        // failed leaves without saving.
        if (!reread)
            return;
    }
    // Reopens the list at the row SaveRow posted.
    Refresh();
}

void TArtikelListForm::SaveRow(const TFrmEditFirmenArtikel &dlg, bool insert)
{
    db::Decimal preis;
    // accept() lets the dialog close only with a valid price, so this parse succeeds.
    dlg.preis(&preis);
    if (insert) {
        ArtikelList->append();
        // A new row gets AKTIV 1 and the page's company, so it meets the list's where clause and
        // shows after the refresh.
        ArtikelList->fieldByName(QStringLiteral("AKTIV")).setValue(1);
        ArtikelList->fieldByName(QStringLiteral("KUNDEN_ID")).setValue(Firmen_ID());
    } else {
        ArtikelList->edit();
    }
    ArtikelList->fieldByName(QStringLiteral("VT_ID")).setValue(dlg.vertreterId());
    ArtikelList->fieldByName(QStringLiteral("PREIS")).setCurrency(preis);
    ArtikelList->fieldByName(QStringLiteral("PREISBEM")).setValue(dlg.bemerkung());
    ArtikelList->fieldByName(QStringLiteral("ARTIKEL_ID")).setValue(dlg.artikelId());
    ArtikelList->post();
    // Remembers the posted row's ID so that Refresh reopens at it.
    m_lastPosted = RowId();
}

void TArtikelListForm::OpenWarenstamm()
{
    const qint64 id = RowId("ARTIKEL_ID");
    // Opens the article form only when the current row has an article, passing its ID.
    if (id > 0)
        Modinfo::CreateAndRunForm(QStringLiteral("TWarenstammForm"), {QVariant(qlonglong(id))}, 0);
}
