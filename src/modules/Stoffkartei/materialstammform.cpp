/*
 * A window that shows materials read-only: a list of materials with their supplier's name,
 * filtered by a short-name combo in its own toolbar and sorted by one of three search buttons, and
 * beside it a grid of the articles whose parts lists use the current material. The list statement
 * is rebuilt in OpenList each time ReadList runs, and ReadData rereads it while keeping the
 * material held in m_materialId. A kit::MasterDetail reloads the article grid for the current
 * material after the list comes to rest and then writes the settled ID back into m_materialId. The
 * short names are loaded in LoadLookups, and the list first opens in AttachSearch.
 */
#include "materialstammform.h"
#include "ui_materialstammform.h"

#include "kit/navigatormenu.h"
#include "kit/dbgrid.h"
#include "kit/formfit.h"
#include "kit/guarded.h"
#include "kit/masterdetail.h"
#include "kit/registration.h"
#include "kit/scoped.h"
#include "kit/typefilter.h"

#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QToolBar>

TMaterialstammForm *MaterialstammForm = nullptr;

FD_REGISTER_FORM(TMaterialstammForm, &MaterialstammForm);

namespace {

// The trailing "where 1=1" lets OpenList append " and …" conditions without checking for a where
// clause. NAME joins the two name columns with ", " or takes whichever is not null, e.g. NAME1
// "Acryl" with NAME2 null gives "Acryl". As the fourth column it is what "order by 4" sorts on.
const char *const kMaterialBase =
    "select M.ID, M.MATNUMMER, M.KURZNAME_ID, "
    "cast(case when M.NAME1 is null then M.NAME2 when M.NAME2 is null then M.NAME1 "
    "else M.NAME1 || ', ' || M.NAME2 end as varchar(102)) as NAME, "
    "M.VARBEZ, M.EKPREIS, M.DM, F.BEZEICHNUNG as FIRMA "
    "from MATERIAL M left outer join FIRMEN F on F.ID = M.LIEFERER_ID where 1=1";

} // namespace

QString TMaterialstammForm::DeleteQuestion()
{
    return DeleteQuestionNamingDefects(Material->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("MATERIAL_ID = :ID"));
}

// LinkedTools names the toolbar by the object name that buildWindow gives it, so the two strings
// must stay equal.
void TMaterialstammForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Materialverwaltung");
    m.Hint = QStringLiteral("Öffnet das Formular zur Verwaltung der allgemeinen Materialverwaltung");
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Security = fsAll;
}

TMaterialstammForm::TMaterialstammForm(QWidget *parent)
    : kit::RecordForm(parent), ui(std::make_unique<Ui::MaterialstammForm>())
{
    Describe(*FMI);
    UseFormVariable(MaterialstammForm);
    setStatusHint(QStringLiteral("Materialstammdaten werden hier nur angezeigt (nur Lesezugriff)"));

    Material = new db::DataSet(this);
    Material->setObjectName(QStringLiteral("Material"));
    Material->setSelectSql(QString::fromLatin1(kMaterialBase));
    // The window edits nothing (materials come from the imports), but the statement the list
    // carries never overwrites a material changed since it was read: it carries the DM it read.
    Material->setUpdateSql(QStringLiteral("update MATERIAL set MATNUMMER = :MATNUMMER, KURZNAME_ID = :KURZNAME_ID, "
                                          "VARBEZ = :VARBEZ, EKPREIS = :EKPREIS, DM = :DM "
                                          "where ID = :OLD_ID and DM is not distinct from :OLD_DM"));
    // Only modifications pass through this dataset, no inserts or deletes.
    Material->setAllowedUpdateKinds(db::DataSet::ukModify);
    // DM is stamped just before each post. Because the update's where clause compares DM with
    // OLD_DM, a row changed by someone else after it was read matches no row.
    Material->beforePost += [](db::DataSet &ds) { ds.fieldByName(QStringLiteral("DM")).setValue(QDateTime::currentDateTime()); };
    Material->props(QStringLiteral("FIRMA")).getText = [](const QVariant &v) { return Systools::DelReturns(v.toString()); };

    Artikel = new db::DataSet(this);
    Artikel->setObjectName(QStringLiteral("Artikel"));
    // @@Order@ is the macro that ApplyArtikelOrder fills, and :MID is bound by the MasterDetail or
    // by setMaterial_ID. The outer join keeps a parts-list row even when its article is missing.
    Artikel->setSelectSql(QStringLiteral(
        "select A.ID, A.BEZEICHNUNG, A.DIZEVAVO, A.BEMERKUNG, F.FARBE from STLISTE S "
        "left outer join ARTIKEL A on A.ID = S.ARTIKEL_ID left outer join APP$FARBEN F on F.ID = A.FARBE_ID "
        "where S.MATERIAL_ID = :MID @@Order@"));
    Artikel->props(QStringLiteral("BEZEICHNUNG")).label = QStringLiteral("Bezeichnung");
    Artikel->props(QStringLiteral("FARBE")).label = QStringLiteral("Farbe");
    Artikel->props(QStringLiteral("DIZEVAVO")).label = QStringLiteral("Velora-Nr.");
    // The order macro has to be set before the dataset first opens.
    ApplyArtikelOrder();

    setDataSets(Material, nullptr);
    Artikel->setTransaction(TransRead);
    setSearchField(QStringLiteral("NAME"));
    // Fast navigation through the list is merged into one reload of the article grid.
    m_articles = new kit::MasterDetail(Material, this);
    m_articles->setSettleDelay(80);
    m_articles->settleTimer()->setObjectName(QStringLiteral("MaterialTimer"));
    m_articles->setContext(this, QStringLiteral("TMaterialstammForm.MaterialTimerTimer"));
    m_articles->addDetail(Artikel, QStringLiteral("MID"));
    // The settled master key becomes m_materialId, so a later ReadData relocates to it.
    connect(m_articles, &kit::MasterDetail::settled, this, [this](const QVariant &id) { m_materialId = id.toLongLong(); });

    buildWindow();
}

TMaterialstammForm::~TMaterialstammForm() = default;

void TMaterialstammForm::buildWindow()
{
    ui->setupUi(this);

    // Only the moving buttons and post are offered, with no insert or delete.
    kit::NavigatorMenu(this, ui->Navigator,
                       {TExtNavigator::nbFirst, TExtNavigator::nbPrior, TExtNavigator::nbNext, TExtNavigator::nbLast, TExtNavigator::nbPost});

    // The short-name filter, in the toolbar the host shows beside its own.
    ToolsToolbar = new QToolBar(QStringLiteral("Tools (Materialstammdaten)"), this);
    ToolsToolbar->setObjectName(QStringLiteral("ToolsToolbar"));
    cbKurzFilter = new kit::TypeFilter(ToolsToolbar);
    cbKurzFilter->setObjectName(QStringLiteral("cbKurzFilter"));
    cbKurzFilter->setToolTip(QStringLiteral("Kurzbezeichnungen"));
    cbKurzFilter->setMinimumContentsLength(18);
    cbKurzFilter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ToolsToolbar->addWidget(cbKurzFilter);
    ui->rootLayout->insertWidget(0, ToolsToolbar);
    // Choosing a short name rereads the list and keeps the current material where it is still
    // listed.
    connect(cbKurzFilter, &kit::TypeFilter::typeChosen, this, kit::Guard(this, "TMaterialstammForm.FilterChange", [this]() { ReadData(); }));

    ArtikelGrid = new TDBGrid(Artikel, {QStringLiteral("BEZEICHNUNG"), QStringLiteral("FARBE"), QStringLiteral("DIZEVAVO")}, ui->tsArtikel);
    ArtikelGrid->setObjectName(QStringLiteral("ArtikelGrid"));
    ui->artikelGridPlace->addWidget(ArtikelGrid);
    setTabOrder(ui->PageControl, ArtikelGrid);
    connect(ArtikelGrid, &TDBGrid::titleClicked, this, &TMaterialstammForm::ArtikelTitleClick);
    connect(ArtikelGrid->addMenuEntry(QStringLiteral("Warenstamm")), &QAction::triggered, this, [this]() {
        // The ID is 0 when the grid is closed or empty, and only a positive ID opens the goods
        // form.
        const qint64 id = Artikel->isOpen() && Artikel->recordCount() > 0 ? Artikel->fieldByName(QStringLiteral("ID")).asInt64() : 0;
        if (id > 0)
            Modinfo::CreateAndRunForm(QStringLiteral("TWarenstammForm"), {QVariant(qlonglong(id))}, 0);
    });

    // Ctrl+F belongs to the name button alone: Qt fires no shortcut that two buttons share.
    for (QToolButton *b : {ui->btnName, ui->btnMatNummer, ui->btnFirma})
        connect(b, &QToolButton::clicked, this, kit::Guard(this, "TMaterialstammForm.SearchButtonClick", [this, b]() {
                    // The Tag picks the list order: 2 sorts by material number, 3 by company, and
                    // anything else by name.
                    SearchButtonClick(b->property("Tag").toInt());
                }));

    setBinder(new db::FieldBinder(Material, this));
    AdoptUi({{QStringLiteral("KurzNamen"), &KurzNamen}}, {new db::FieldBinder(Artikel, this)});
    ui->Navigator->setDataSet(Material);
    kit::KeepFieldsReadable(this);
}

void TMaterialstammForm::CreateLists()
{
    // Materials are looked at here, never changed, whoever the user is: as a read-only form the
    // window says so in its title and its editors show every value but take no typing; the
    // article grid is read-only with the list.
    FMI->setReadOnly(true);
    // The article grid takes the form's read-only state.
    m_articles->setReadOnly(FMI->ReadOnly());
}

void TMaterialstammForm::LoadLookups()
{
    // Short names that are blank after trimming are skipped. Each entry carries its ID as its
    // object, and that ID is what the filter hands to OpenList.
    kit::Guarded(this, QStringLiteral("TMaterialstammForm.FMIGlobalChanged"), [this]() {
        KurzNamen.Clear();
        TransRead->ensureStarted();
        db::Query q(TransRead->database(), TransRead);
        q.setSql(QStringLiteral("select ID, KURZNAME from APP$MATKURZN order by KURZNAME"));
        for (q.open(); !q.eof(); q.next())
            if (!q.fieldValue(1).toString().trimmed().isEmpty())
                KurzNamen.AddObject(q.fieldValue(1).toString(), q.fieldValue(0).toLongLong());
    });
    // The "< alle Kurzname >" entry stands for no filter.
    cbKurzFilter->setTypes(QStringLiteral("< alle Kurzname >"), KurzNamen);
    binder()->refresh();
}

void TMaterialstammForm::OpenDataSets()
{
    // Nothing opens inside the creation lock: the list and the article grid open in AttachSearch.
}

// The base attachment comes first so that the search field exists before the list is read.
void TMaterialstammForm::AttachSearch()
{
    kit::RecordForm::AttachSearch();
    ReadData();
}

void TMaterialstammForm::OpenList()
{
    QString sql = QString::fromLatin1(kMaterialBase);
    if (const auto kurzname = cbKurzFilter->type())
        sql += QStringLiteral(" and M.Kurzname_ID = %1 ").arg(*kurzname);
    // m_order comes from the search button's Tag. For example, the company button (Tag 3) sorts by
    // F.BEZEICHNUNG, while an unknown tag falls back to the NAME column.
    if (m_order == 2)
        sql += QStringLiteral(" order by M.MatNummer ");
    else if (m_order == 3)
        sql += QStringLiteral(" order by F.BEZEICHNUNG ");
    else
        sql += QStringLiteral(" order by 4 ");
    // The statement may only be swapped while the dataset is closed.
    Material->close();
    Material->setSelectSql(sql);
    Material->open();
}

void TMaterialstammForm::ApplyArtikelOrder()
{
    static const char *const order[] = {"A.BEZEICHNUNG", "F.FARBE", "A.DIZEVAVO"};
    // An index outside 0–2 falls back to BEZEICHNUNG. The indices match the grid's column order.
    const QString clause = QString::fromLatin1(order[(m_artSort >= 0 && m_artSort <= 2) ? m_artSort : 0]);
    Artikel->setMacro(QStringLiteral("Order"), QStringLiteral("order by ") + clause + (m_artDesc ? QStringLiteral(" DESC") : QString()));
}

void TMaterialstammForm::setMaterial_ID(qint64 id)
{
    kit::Guarded(this, QStringLiteral("TMaterialstammForm.SetMaterial_ID"), [this, id]() {
        // This does nothing while the list is closed or when the ID is unchanged. Otherwise it
        // loads the articles for that ID directly, without waiting for the list to settle and
        // whether or not the list stands on that material.
        if (!Material->isOpen() || id == m_materialId)
            return;
        m_materialId = id;
        kit::WaitCursor wait;
        Artikel->close();
        Artikel->setParam(QStringLiteral("MID"), id);
        Artikel->open();
    });
}

void TMaterialstammForm::ReadList(qint64 target)
{
    // A read that starts while the form is locked is dropped, which prevents reentry.
    if (GetLocked())
        return;
    {
        kit::FormLock lock(this);
        kit::WaitCursor wait;
        OpenList();
        if (target > 0)
            Material->locate(QStringLiteral("ID"), target);
    }
    // The article grid shows the listed material at once; the settle delay only merges later
    // moves. A material set by its ID meanwhile (Material_ID) gives way to the listed one.
    m_articles->settleNow();
    // If the IDs still differ, the grid was last loaded for another material, for instance through
    // setMaterial_ID, and it is reloaded for the listed one.
    if (m_materialId != m_articles->key().toLongLong())
        m_articles->reload();
}

void TMaterialstammForm::ReadData() { ReadList(m_materialId); }

void TMaterialstammForm::SearchButtonClick(int tag)
{
    // The search field follows the new order, so typing searches the column the list is sorted by.
    m_order = tag;
    ReattachSearch(tag == 2 ? QStringLiteral("MATNUMMER") : tag == 3 ? QStringLiteral("FIRMA") : QStringLiteral("NAME"));
    ReadData();
    SearchBox()->setFocus();
}

void TMaterialstammForm::ArtikelTitleClick(int column)
{
    // Clicking the sorted column again flips the direction, while a new column starts ascending.
    // For example, with column 0 ascending, clicking 0 gives descending, clicking 0 again gives
    // ascending, and clicking 1 then sorts by colour ascending.
    m_artDesc = column == m_artSort && !m_artDesc;
    m_artSort = column;
    kit::Guarded(this, QStringLiteral("TMaterialstammForm.DBGrid1TitleClick"), [this]() {
        ApplyArtikelOrder();
        m_articles->reload();
    });
}

// The first page is always shown. Only when arguments come is the list reread, standing on the
// first argument as an ID; 0 or a non-number keeps the current material.
void TMaterialstammForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    ui->PageControl->setCurrentIndex(0);
    if (last < 0 || args.isEmpty())
        return;
    bool ok = false;
    const qint64 id = args.at(0).toLongLong(&ok);
    ReadList(ok && id != 0 ? id : m_materialId);
    update();
}

void TMaterialstammForm::changeEvent(QEvent *event)
{
    kit::RecordForm::changeEvent(event);
    // After creation, each activation puts the cursor at the start of the name field.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isCreated()) {
        ui->NAME->setFocus();
        ui->NAME->setCursorPosition(0);
    }
}
