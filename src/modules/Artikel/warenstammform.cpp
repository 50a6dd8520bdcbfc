/*
 * The article master form: a list of active articles narrowed by two toolbar filters, an editor
 * for the current article read by its ID, and two detail pages (bill of materials and customer
 * prices) of which only the visible tab is open. The constructor builds the datasets first and the
 * window second; the list itself is first read in AttachSearch. A list row becomes the edited
 * article through the MasterDetail once the list settles, and then the active page loads. Saving
 * and the soft delete reopen the list under a FormLock and resynchronise through FollowList. The
 * lookup lists are read in the read transaction and feed the filters, the article combos and the
 * calculated grid columns.
 */
#include "warenstammform.h"
#include "ui_warenstammform.h"

#include "kit/navigatormenu.h"
#include "kit/dbgrid.h"
#include "kit/formfit.h"
#include "kit/guarded.h"
#include "kit/masterdetail.h"
#include "kit/registration.h"
#include "kit/scoped.h"
#include "kit/typefilter.h"
#include "kit/uiform.h"

#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>

#include <utility>

TWarenstammForm *WarenstammForm = nullptr;

FD_REGISTER_FORM(TWarenstammForm, &WarenstammForm);

namespace {

// OpenList appends filter conditions and an order to this text, and the count query takes
// everything after the first " where ": with the short designation filter on 5 it counts "from
// ARTIKEL A where A.AKTIV = 1 and KurzB_ID = 5 ".
const char *const kListBase = "select A.ID, A.BEZEICHNUNG, A.DIZEVAVO from ARTIKEL A where A.AKTIV = 1";
// The columns the article record reads and writes; DIZEVAVO is rebuilt by BeforePost and AKTIV is
// set by NewRecord and DeleteRecord.
const char *const kArtikelColumns =
    "ID, BEZEICHNUNG, DIZEVAVO, BEMERKUNG, DC, DM, AKTIV, AFFORM, AFQUAL, AFFB, FARBE_ID, KURZB_ID";
const QString kAllKurzbez = QStringLiteral("< alle Kurzbez. >");
const QString kAllFarben = QStringLiteral("< alle Farben >");

// Sort clauses of the two detail grids, by the index of the clicked column title.
const char *const kStListeOrder[] = {"S.Pos, S.VERBRAUCH, s.FERTIGUNGSART", "1", "VARBEZ", "POS", "MATNUMMER",
                                     "F.BEZEICHNUNG", "VERBRAUCH", "FERTIGUNGSART",
                                     "S.Pos, S.VERBRAUCH, s.FERTIGUNGSART"};
// Entry i orders by column i of the grid with the same columns; StListe has nine entries for nine
// columns, Kunden eight for eight, and entry 0 is also the default.
const char *const kKundenOrder[] = {"F.BEZEICHNUNG", "F.NUMMER", "PREIS", "VT_ID", "GR_VON", "GR_BIS", "ARMM",
                                    "F.BEZEICHNUNG"};

// An index outside the table falls back to entry 0: StListe column 4 descending gives "order by
// MATNUMMER DESC", and column 12 gives "order by S.Pos, S.VERBRAUCH, s.FERTIGUNGSART".
template <std::size_t N>
QString orderClause(const char *const (&table)[N], int column, bool desc)
{
    const QString clause = QString::fromLatin1(table[(column >= 0 && column < int(N)) ? column : 0]);
    return QStringLiteral("order by ") + clause + (desc ? QStringLiteral(" DESC") : QString());
}

// The list of an article combo: the filter's "all" entry first, as the filter shows it.
TStrings withAllEntry(const QString &all, TStrings list)
{
    // The "all" entry goes to index 0 with ID -1, so the other entries keep the same index as in
    // the filter, which FMIExecute relies on.
    list.InsertObject(0, all, -1);
    return list;
}

// The dataset of a detail page: its select reads the rows of the article ":AID" in the order
// "@@Order@" of the page's grid; `titles` are the grid's column titles.
db::DataSet *pageDataSet(QObject *parent, const char *name, const char *select,
                         std::initializer_list<std::pair<const char *, const char *>> titles)
{
    // The select must contain :AID and @@Order@; LoadActivePage sets both before each open. The
    // dataset belongs to `parent`.
    auto *ds = new db::DataSet(parent);
    ds->setObjectName(QString::fromLatin1(name));
    ds->setSelectSql(QString::fromLatin1(select));
    for (const auto &[field, title] : titles)
        ds->props(QString::fromLatin1(field)).label = QString::fromUtf8(title);
    return ds;
}

// A closed, empty or unpositioned dataset gives 0, so callers open a form only for an ID above 0.
qint64 currentValue(db::DataSet *ds, const char *field)
{
    if (!ds->isOpen() || ds->recordCount() == 0 || ds->recNo() < 0)
        return 0;
    return ds->fieldByName(QString::fromLatin1(field)).value().toLongLong();
}

} // namespace

// Builds the external number from three parts, zero-padded and joined by "-": 123, 45 and 7 give
// "000123-0045-0007". A null or invalid part counts as 0; text that is no number becomes -1 and is
// refused like a value over the maximum.
QString BuildDizevavo(const QVariant &afform, const QVariant &afqual, const QVariant &affb)
{
    // Each part holds a reference to the caller's variant, so the array must not outlive the call.
    struct Part { const QVariant &value; qint64 max; int digits; const char *name; };
    const Part parts[] = {{afform, 999999, 6, "Modellnummer"}, {afqual, 9999, 4, "Qualitätsnummer"},
                          {affb, 9999, 4, "Farbnummer"}};
    QStringList out;
    for (const Part &p : parts) {
        qint64 v = 0;
        if (!p.value.isNull() && p.value.isValid()) {
            bool ok = false;
            v = p.value.toLongLong(&ok);
            if (!ok)
                v = -1;
        }
        // Each maximum is the largest number of its digit count, so the padded part never grows
        // wider than `digits`.
        if (v < 0 || v > p.max)
            throw db::DbError(db::DbError::Kind::Conversion,
                              QStringLiteral("Die %1 muss eine Zahl von 0 bis %2 sein (höchstens %3 Ziffern).")
                                  .arg(QString::fromUtf8(p.name))
                                  .arg(p.max)
                                  .arg(p.digits));
        out << QStringLiteral("%1").arg(v, p.digits, 10, QLatin1Char('0'));
    }
    return out.join(QLatin1Char('-'));
}

// LinkedTools names the toolbar by the objectName "ToolsToolbar", which buildWindow gives it.
void TWarenstammForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Artikelverwaltung");
    m.Hint = QStringLiteral("Öffnet das Formular zur Verwaltung der allgemeinen Artikelverwaltung");
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Security = fsAll;
}

// The datasets must exist before the window, because the grids and the field binder are created on
// StListe and Kunden.
TWarenstammForm::TWarenstammForm(QWidget *parent) : kit::RecordForm(parent), ui(std::make_unique<Ui::WarenstammForm>())
{
    Describe(*FMI);
    UseFormVariable(WarenstammForm);
    buildDataSets();
    buildWindow();
}

TWarenstammForm::~TWarenstammForm() = default;

void TWarenstammForm::buildDataSets()
{
    // Its select is replaced by OpenList on every read, with the filters and the order.
    ArtikelList = new db::DataSet(this);
    ArtikelList->setObjectName(QStringLiteral("ArtikelList"));
    ArtikelList->setSelectSql(QString::fromLatin1(kListBase));

    const QString cols = QString::fromLatin1(kArtikelColumns);
    // An article saved by someone else (or an import) since it was read is not overwritten: the
    // update finds no row with the DM it was read with, and the dataset reports the conflict.
    Artikel = kit::RecordDataSet(this, QStringLiteral("Artikel"), QStringLiteral("ARTIKEL"), cols, QStringLiteral("where ID = :AID"));
    // The database's generator gives the new key before the insert, so the saved article can be found again.
    Artikel->setGenerator(QStringLiteral("GEN_ARTIKEL_ID"));
    StListe = pageDataSet(this, "StListe",
                          "select cast(case when M.NAME1 is null then M.NAME2 when M.NAME2 is null then M.NAME1 "
                          "else M.NAME1 || ' ' || M.NAME2 end as varchar(101)) as NAME, "
                          "S.POS, S.DATUM, S.MSTGROESSE, S.BEMERKUNG, S.VARIANTE, S.BEZEICHNUNG, S.VERBRAUCH, S.FERTIGUNGSART, "
                          "S.SAISON, M.ID as MATID, M.MATNUMMER, M.VARBEZ, M.KURZNAME_ID, F.BEZEICHNUNG as FIRMA "
                          "from STLISTE S join MATERIAL M on M.ID = S.MATERIAL_ID join FIRMEN F on F.ID = M.LIEFERER_ID "
                          "where S.ARTIKEL_ID = :AID @@Order@",
                          {{"Kurzname", "Kurzbezeichnung"}, {"NAME", "Name"}, {"VARBEZ", "var. Bezeichnung"}, {"POS", "Pos."},
                           {"MATNUMMER", "Material-Nr."}, {"FIRMA", "Firma"}, {"VERBRAUCH", "Verbrauch"},
                           {"FERTIGUNGSART", "Fertigungsart"}, {"SAISON", "Saison"}});
    // Kurzname is taken from MatKurzNamen by KURZNAME_ID, so it stays empty until LoadLookups has
    // read that list, and a null ID gives an empty text.
    StListe->addCalculatedField(QStringLiteral("Kurzname"));
    StListe->onCalcFields += [this](db::DataSet &ds) {
        const QVariant id = ds.fieldByName(QStringLiteral("KURZNAME_ID")).value();
        ds.fieldByName(QStringLiteral("Kurzname")).setValue(id.isNull() ? QString() : MatKurzNamen.TextOf(id.toLongLong()));
    };
    StListe->props(QStringLiteral("FIRMA")).getText = [](const QVariant &v) { return Systools::DelReturns(v.toString()); };
    // The consumption is shown with three decimals; the price of the customer page uses two.
    StListe->props(QStringLiteral("VERBRAUCH")).getText = [](const QVariant &v) { return formatNumber(v, 3); };

    Kunden = pageDataSet(this, "Kunden",
                         "select P.PREIS, P.VT_ID, P.GR_VON, P.GR_BIS, P.VARIANTE, P.ARMM, F.ID as FIRMA_ID, "
                         "F.BEZEICHNUNG as FIRMA, cast(F.NUMMER as varchar(10)) as FIRMENNUMMER "
                         "from PREISE P left outer join FIRMEN F on F.ID = P.KUNDEN_ID "
                         "where P.AKTIV = 1 and P.ARTIKEL_ID = :AID @@Order@",
                         {{"FIRMA", "Firma"}, {"FIRMENNUMMER", "Firmennummer"}, {"PREIS", "Preis"}, {"Mitarbeiter", "Vertreter"},
                          {"GR_VON", "Größe von"}, {"GR_BIS", "Größe bis"}, {"ARMM", "Modellnummer"}, {"Bemerkung", "Bemerkung"}});
    Kunden->addCalculatedField(QStringLiteral("Mitarbeiter"));
    Kunden->addCalculatedField(QStringLiteral("Bemerkung"));
    // Mitarbeiter is the name of VT_ID in the Mitarbeiter lookup, and Bemerkung is " Variante: N"
    // when VARIANTE is set, empty otherwise.
    Kunden->onCalcFields += [this](db::DataSet &ds) {
        const QVariant vt = ds.fieldByName(QStringLiteral("VT_ID")).value();
        ds.fieldByName(QStringLiteral("Mitarbeiter")).setValue(vt.isNull() ? QString() : Mitarbeiter.TextOf(vt.toLongLong()));
        const QVariant var = ds.fieldByName(QStringLiteral("VARIANTE")).value();
        ds.fieldByName(QStringLiteral("Bemerkung"))
            .setValue(var.isNull() ? QString() : QStringLiteral(" Variante: %1").arg(var.toLongLong()));
    };
    for (const char *f : {"FIRMA", "FIRMENNUMMER", "GR_VON", "GR_BIS", "ARMM"})
        Kunden->props(QString::fromLatin1(f)).getText = [](const QVariant &v) { return Systools::DelReturns(v.toString()); };
    Kunden->props(QStringLiteral("PREIS")).getText = [](const QVariant &v) { return formatNumber(v, 2); };

    setDataSets(ArtikelList, Artikel);
    // The detail pages only read, in the read transaction.
    for (db::DataSet *page : {StListe, Kunden})
        page->setTransaction(TransRead);
    setSearchField(QStringLiteral("BEZEICHNUNG"));

    // The article is read by its ID once the list has stood still for a moment (one read after a
    // held arrow key), then the page shown; it is deleted softly through AKTIV (the hooks
    // NewRecord, BeforePost, AfterPost and DeleteRecord below).
    setRecordFollowsList(false);
    // The list and the record are kept in step here instead, by the MasterDetail, FollowList and
    // the locate after each save.
    setListFollowsRecord(false);
    // When the list has stood still for 100 ms, the MasterDetail reopens Artikel with AID set to
    // the list's key and then emits settled, which loads the active page.
    m_article = new kit::MasterDetail(ArtikelList, this);
    m_article->setSettleDelay(100);
    m_article->settleTimer()->setObjectName(QStringLiteral("ArtikelTimer"));
    m_article->setContext(this, QStringLiteral("TWarenstammForm.ArtikelTimerTimer"));
    m_article->addDetail(Artikel, QStringLiteral("AID"));
    connect(m_article, &kit::MasterDetail::settled, this, &TWarenstammForm::LoadActivePage);
}

void TWarenstammForm::buildWindow()
{
    // Everything below uses widgets of the .ui, so setupUi comes first.
    ui->setupUi(this);

    kit::NavigatorMenu(this, ui->Navigator,
                       {TExtNavigator::nbFirst, TExtNavigator::nbPrior, TExtNavigator::nbNext, TExtNavigator::nbLast, -1,
                        TExtNavigator::nbInsert, TExtNavigator::nbDelete, TExtNavigator::nbEdit, TExtNavigator::nbPost,
                        TExtNavigator::nbCancel, -1, TExtNavigator::nbRefresh});

    // The filters, in the toolbar the host shows beside its own.
    ToolsToolbar = new QToolBar(QStringLiteral("Tools (Warenstammdaten)"), this);
    ToolsToolbar->setObjectName(QStringLiteral("ToolsToolbar"));
    cbFarbFilter = new kit::TypeFilter(ToolsToolbar);
    cbFarbFilter->setObjectName(QStringLiteral("cbFarbFilter"));
    cbKurzbFilter = new kit::TypeFilter(ToolsToolbar);
    cbKurzbFilter->setObjectName(QStringLiteral("cbKurzbFilter"));
    for (kit::TypeFilter *c : {cbFarbFilter, cbKurzbFilter}) {
        c->setToolTip(QStringLiteral("Kurzbezeichnungen"));
        c->setMinimumContentsLength(18);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // A choice in either filter posts a pending edit and reads the list again.
        connect(c, &kit::TypeFilter::typeChosen, this, kit::Guard(this, "TWarenstammForm.FilterChange", [this]() { FilterSelected(); }));
        ToolsToolbar->addWidget(c);
    }
    // The toolbar goes above everything else in the root layout.
    ui->rootLayout->insertWidget(0, ToolsToolbar);

    // The detail grids, in their places on the pages.
    StListeGrid = new TDBGrid(StListe, {QStringLiteral("Kurzname"), QStringLiteral("NAME"), QStringLiteral("VARBEZ"),
                                        QStringLiteral("POS"), QStringLiteral("MATNUMMER"), QStringLiteral("FIRMA"),
                                        QStringLiteral("VERBRAUCH"), QStringLiteral("FERTIGUNGSART"),
                                        QStringLiteral("SAISON")},
                              ui->tsStueckliste);
    StListeGrid->setObjectName(QStringLiteral("StListeGrid"));
    ui->stListeGridPlace->addWidget(StListeGrid);
    // Tab moves from the page control straight into the bill-of-materials grid.
    setTabOrder(ui->PageControl, StListeGrid);
    KundenGrid = new TDBGrid(Kunden, {QStringLiteral("FIRMA"), QStringLiteral("FIRMENNUMMER"), QStringLiteral("PREIS"),
                                      QStringLiteral("Mitarbeiter"), QStringLiteral("GR_VON"), QStringLiteral("GR_BIS"),
                                      QStringLiteral("ARMM"), QStringLiteral("Bemerkung")},
                             ui->tsKunden);
    KundenGrid->setObjectName(QStringLiteral("KundenGrid"));
    ui->kundenGridPlace->addWidget(KundenGrid);
    // Opens the material form only when the current row has a material ID above 0.
    connect(StListeGrid->addMenuEntry(QStringLiteral("Materialstamm")), &QAction::triggered, this, [this]() {
        if (const qint64 id = currentValue(StListe, "MATID"); id > 0)
            Modinfo::CreateAndRunForm(QStringLiteral("TMaterialstammForm"), {QVariant(qlonglong(id))}, 0);
    });
    connect(KundenGrid->addMenuEntry(QStringLiteral("Kundenstamm")), &QAction::triggered, this, [this]() {
        if (const qint64 id = currentValue(Kunden, "FIRMA_ID"); id > 0)
            Modinfo::CreateAndRunForm(QStringLiteral("TFirmaForm"), {QVariant(qlonglong(id))}, 0);
    });
    // Page 0 is the bill of materials and page 1 the customer prices, as DetailTitleClick expects.
    connect(StListeGrid, &TDBGrid::titleClicked, this, [this](int c) { DetailTitleClick(0, c); });
    connect(KundenGrid, &TDBGrid::titleClicked, this, [this](int c) { DetailTitleClick(1, c); });

    for (QToolButton *b : {ui->btnArtikel, ui->btnVelora})
        connect(b, &QToolButton::clicked, this, kit::Guard(this, "TWarenstammForm.SearchButtonClick", [this, b]() {
                    // The "Tag" property of each button comes from the .ui file; 2 orders and
                    // searches by DIZEVAVO, any other value by BEZEICHNUNG.
                    SearchButtonClick(b->property("Tag").toInt());
                }));
    // The parts of the external number take digits only, as many as the part has.
    for (QLineEdit *e : {ui->AFFORM, ui->AFQUAL, ui->AFFB}) {
        // The upper bound is as many nines as the field's maximum length: with maxLength 4 the
        // range is 0 to 9999. The event filter moves focus on when the part is full.
        e->setValidator(new QIntValidator(0, QString(e->maxLength(), QLatin1Char('9')).toInt(), e));
        e->installEventFilter(this);
    }

    // The lookup pointers point to the members Kurzbez and Farben, which live as long as the form;
    // the extra binder binds the declared widgets of the StListe dataset.
    AdoptUi(LookupLists(), {new db::FieldBinder(StListe, this)});
    // A change of tab closes the hidden page and opens the shown one for the current article.
    connect(ui->PageControl, &QTabWidget::currentChanged, this,
            kit::Guard(this, "TWarenstammForm.PageControlChange", [this]() { LoadActivePage(); }));
    kit::KeepFieldsReadable(this);
}

// ---- creation ----

void TWarenstammForm::OpenDataSets()
{
    // Nothing opens inside the creation lock: the list and the article open in AttachSearch.
}

void TWarenstammForm::AttachSearch()
{
    // After the lock is released: read the list, then the search box on the designation.
    ReadData();
    // ReadData runs first, so the list is open before the base class attaches the search box to
    // it.
    kit::RecordForm::AttachSearch();
}

// ---- lookups ----

TStrings TWarenstammForm::ReadLookup(const QString &sql)
{
    // Column 0 is the ID and column 1 the text; rows whose text is blank after trimming are left
    // out.
    TStrings list;
    // The transaction is started before the query is created on it.
    TransRead->ensureStarted();
    db::Query q(TransRead->database(), TransRead);
    q.setReusePrepared(true);
    q.setSql(sql);
    for (q.open(); !q.eof(); q.next()) {
        const QString name = q.fieldValue(1).toString();
        if (!name.trimmed().isEmpty())
            list.AddObject(name, q.fieldValue(0).toLongLong());
    }
    return list;
}

// The lists of the article's combos, by the names their "lookup" properties give.
kit::Lookups TWarenstammForm::LookupLists() const
{
    return {{QStringLiteral("Kurzbez"), &Kurzbez}, {QStringLiteral("Farben"), &Farben}};
}

void TWarenstammForm::LoadLookups()
{
    // The filters take the lists without the "all" entry plus its text, while the combos get
    // copies with it at index 0. RefillLookups comes last so the combos are refilled from the new
    // lists.
    kit::Guarded(this, QStringLiteral("TWarenstammForm.FMIGlobalChanged"), [this]() {
        const TStrings kurzb = ReadLookup(QStringLiteral("select ID, KURZBEZ from APP$ARTKURB where AKTIV = 1 order by KURZBEZ"));
        const TStrings farben = ReadLookup(QStringLiteral("select ID, FARBE from APP$FARBEN where AKTIV = 1 order by FARBE"));
        Mitarbeiter = ReadLookup(QStringLiteral("select ID, cast(substring(PERSONEN_NAME from 1 for 50) as varchar(50)) "
                                                "as MITARBEITER from PERSON where TYP = 1 order by PERSONEN_NAME"));
        MatKurzNamen = ReadLookup(QStringLiteral("select ID, KURZNAME from APP$MATKURZN"));
        cbKurzbFilter->setTypes(kAllKurzbez, kurzb);
        cbFarbFilter->setTypes(kAllFarben, farben);
        Kurzbez = withAllEntry(kAllKurzbez, kurzb);
        Farben = withAllEntry(kAllFarben, farben);
        kit::RefillLookups(this, LookupLists());
    });
}

// ---- the list and the current article ----

void TWarenstammForm::setArtikel_ID(qint64 id)
{
    // Nothing happens for the ID already shown; otherwise a pending edit is posted, the article is
    // reopened with the new ID, and the active page follows.
    kit::Guarded(this, QStringLiteral("TWarenstammForm.SetArtikel_ID"), [this, id]() {
        if (id == CurrentID())
            return;
        // A pending change of the article shown so far is saved, not dropped.
        if (Artikel->isEditing())
            Artikel->post();
        kit::WaitCursor wait;
        Artikel->close();
        Artikel->setParam(QStringLiteral("AID"), id);
        Artikel->open();
        LoadActivePage();
    });
}

void TWarenstammForm::LoadActivePage()
{
    // Only the page of the current tab is open, so a hidden page never shows rows of an earlier
    // article; any tab other than the bill of materials loads the customer page.
    const bool bom = ui->PageControl->currentWidget() == ui->tsStueckliste;
    db::DataSet *show = bom ? StListe : Kunden;
    (bom ? Kunden : StListe)->close();
    show->close();
    show->setParam(QStringLiteral("AID"), CurrentID());
    // The order comes from the page's last title click, through orderClause.
    show->setMacro(QStringLiteral("Order"), bom ? orderClause(kStListeOrder, m_stSort, m_stDesc)
                                                : orderClause(kKundenOrder, m_kdSort, m_kdDesc));
    show->open();
}

void TWarenstammForm::OpenList()
{
    // The filter IDs are written into the select as numbers; a filter with no type adds nothing.
    QString sql = QString::fromLatin1(kListBase);
    if (const auto kurzb = cbKurzbFilter->type())
        sql += QStringLiteral(" and KurzB_ID = %1 ").arg(*kurzb);
    if (const auto farbe = cbFarbFilter->type())
        sql += QStringLiteral(" and Farbe_ID = %1 ").arg(*farbe);
    // The conditions are kept without the order clause for the count query below.
    const QString where = sql;
    // m_order 2 sorts by the external number, anything else by designation.
    sql += m_order == 2 ? QStringLiteral(" order by A.DizevaVo ") : QStringLiteral(" order by A.Bezeichnung ");
    ArtikelList->close();
    ArtikelList->setSelectSql(sql);
    ArtikelList->open();
    // Each open gets a new generation, so a count queued by an earlier open is dropped.
    const int generation = ++m_listGeneration;
    if (ArtikelList->allFetched()) {
        setStatusHint(QStringLiteral("%1 Artikel").arg(ArtikelList->recordCount()));
        return;
    }
    // A long list is counted by the database once the window has shown its first rows; a count
    // that fails only goes to the protocol.
    QPointer<TWarenstammForm> self(this);
    QTimer::singleShot(0, this, [self, generation, where]() {
        // The queued count runs only while the form still exists, no newer list was opened and the
        // read transaction is still active.
        if (!self || generation != self->m_listGeneration || !self->TransRead->isActive())
            return;
        kit::GuardedQuietly(self, QStringLiteral("TWarenstammForm.ArtikelListCount"), [&]() {
            const QVariant n = db::Query::selectValue(
                *self->TransRead, QStringLiteral("select count(*) from ARTIKEL A where ") + where.section(QStringLiteral(" where "), 1));
            self->setStatusHint(QStringLiteral("%1 Artikel").arg(n.toLongLong()));
        });
    });
}

// The article and its page follow the list's current row now instead of after the settle delay;
// an article read by its ID meanwhile (Artikel_ID) gives way to the listed one as well.
void TWarenstammForm::FollowList()
{
    // The pending settle is run at once; if the article shown is still not the list's, it is read
    // again.
    m_article->settleNow();
    if (CurrentID() != m_article->key().toLongLong())
        m_article->reload();
}

void TWarenstammForm::ReadList(qint64 target)
{
    // A read while the form is locked is skipped. The lock ends before FollowList, so the article
    // and page load unlocked.
    if (GetLocked())
        return;
    {
        kit::FormLock lock(this);
        OpenList();
        // A target of 0 or less leaves the list where opening put it.
        if (target > 0)
            ArtikelList->locate(QStringLiteral("ID"), target);
    }
    FollowList();
}

void TWarenstammForm::ReadData() { ReadList(CurrentID()); }

// ---- user actions ----

void TWarenstammForm::SearchButtonClick(int tag)
{
    // Nothing happens until both the list and the article are open.
    if (!Artikel->isOpen() || !ArtikelList->isOpen())
        return;
    if (Artikel->isEditing())
        Artikel->post();
    // The order is stored before the list is read, and the search box moves to the matching
    // column.
    m_order = tag;
    ReattachSearch(tag == 2 ? QStringLiteral("DIZEVAVO") : QStringLiteral("BEZEICHNUNG"));
    ReadData();
    SearchBox()->setFocus();
}

void TWarenstammForm::FilterSelected()
{
    if (Artikel->isEditing())
        Artikel->post();
    ReadData();
}

void TWarenstammForm::NavigatorClick(int button, bool &handled)
{
    switch (button) {
    case TExtNavigator::nbFirst:
    case TExtNavigator::nbPrior:
    case TExtNavigator::nbNext:
    case TExtNavigator::nbLast:
        // The move buttons act on the list, not the record; the MasterDetail then brings the
        // article along.
        handled = true;
        if (Artikel->isEditing())
            Artikel->post();
        if (!ArtikelList->isOpen())
            return;
        if (button == TExtNavigator::nbFirst)
            ArtikelList->first();
        else if (button == TExtNavigator::nbPrior)
            ArtikelList->prior();
        else if (button == TExtNavigator::nbNext)
            ArtikelList->next();
        else
            ArtikelList->last();
        break;
    case TExtNavigator::nbRefresh:
        handled = true;
        // Refresh only works on a record that is not being edited.
        if (Artikel->state() != db::DataSet::Browse)
            return;
        // The editors show what another user or an import saved meanwhile.
        if (Artikel->recordCount() > 0)
            Artikel->refresh();
        ReadData();
        LoadActivePage();
        break;
    case TExtNavigator::nbDelete:
        // Delete goes to the base class; all other buttons leave `handled` as it is.
        kit::RecordForm::NavigatorClick(button, handled);
        break;
    default:
        break;
    }
}

QString TWarenstammForm::DeleteQuestion()
{
    return DeleteQuestionNamingDefects(Artikel->fieldByName(QStringLiteral("BEZEICHNUNG")).asString(),
                                       QStringLiteral("ARTIKEL_ID = :ID"));
}

void TWarenstammForm::NewRecord(db::DataSet &ds)
{
    // A new article is active and takes the filters' chosen short designation and colour, so after
    // AfterPost it is in the filtered list and can be located there.
    ds.fieldByName(QStringLiteral("AKTIV")).setValue(1);
    if (const auto kurzb = cbKurzbFilter->type())
        ds.fieldByName(QStringLiteral("KURZB_ID")).setValue(qlonglong(*kurzb));
    if (const auto farbe = cbFarbFilter->type())
        ds.fieldByName(QStringLiteral("FARBE_ID")).setValue(qlonglong(*farbe));
}

void TWarenstammForm::BeforePost(db::DataSet &ds)
{
    // DIZEVAVO is rebuilt on every post, including the one DeleteRecord makes; a part out of range
    // throws from here.
    ds.fieldByName(QStringLiteral("DIZEVAVO"))
        .setValue(BuildDizevavo(ds.fieldByName(QStringLiteral("AFFORM")).value(),
                                ds.fieldByName(QStringLiteral("AFQUAL")).value(),
                                ds.fieldByName(QStringLiteral("AFFB")).value()));
}

void TWarenstammForm::AfterPost()
{
    // During DeleteRecord the list is reopened there, not here.
    if (m_inDelete)
        return;
    const qint64 id = CurrentID();
    {
        kit::FormLock lock(this);
        OpenList();
        ArtikelList->locate(QStringLiteral("ID"), id);
    }
    FollowList();
}

void TWarenstammForm::DeleteRecord()
{
    // Articles are never removed (defects, prices and bills of materials point at them): the row
    // is switched inactive and the delete itself is dropped without a message.
    const int row = ArtikelList->isOpen() ? ArtikelList->recNo() : 0;
    {
        // m_inDelete goes back to false even when the post throws.
        QScopedValueRollback<bool> deleting(m_inDelete, true);
        Artikel->edit();
        Artikel->fieldByName(QStringLiteral("AKTIV")).setValue(0);
        try {
            Artikel->post();
        } catch (...) {
            // A failed post leaves the article unedited and passes the error on.
            Artikel->cancel();
            throw;
        }
    }
    {
        kit::FormLock lock(this);
        OpenList();
        // The list goes to the same row number, or to the last row if that row no longer exists:
        // with rows 0 to 9 and row 9 deleted, moveTo(9) fails and last() shows row 8.
        if ((ArtikelList->recordCount() > 0 || !ArtikelList->allFetched()) && !ArtikelList->moveTo(qMax(0, row)))
            ArtikelList->last();
    }
    // The article is read again for the list's new current row.
    m_article->reload();
}

void TWarenstammForm::DetailTitleClick(int page, int column)
{
    int &sort = page == 0 ? m_stSort : m_kdSort;
    bool &desc = page == 0 ? m_stDesc : m_kdDesc;
    // A second click on the same column reverses the order; a click on another column sorts it
    // ascending. Three clicks on column 4 give ascending, descending, ascending.
    desc = column == sort && !desc;
    sort = column;
    kit::Guarded(this, QStringLiteral("TWarenstammForm.DBGridTitleClick"), [this]() { LoadActivePage(); });
}

void TWarenstammForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    // Without an argument nothing changes. Both filters go back to their "all" entry at index 0.
    if (last < 0 || args.isEmpty())
        return;
    cbKurzbFilter->setEntry(0);
    cbFarbFilter->setEntry(0);
    // The colour name given for index 1 is looked up in Farben; its index is the filter's entry
    // index because both lists have the "all" entry first.
    if (last >= 1)
        if (const int i = Farben.IndexOf(Systools::GetVarString(args, last, 1)); i >= 0)
            cbFarbFilter->setEntry(i);
    ui->PageControl->setCurrentWidget(ui->tsStueckliste);
    bool ok = false;
    // An article ID of 0 or one that is no number keeps the current article.
    const qint64 id = args.at(0).toLongLong(&ok);
    ReadList(ok && id != 0 ? id : CurrentID());
}

// ---- keyboard and activation ----

bool TWarenstammForm::eventFilter(QObject *watched, QEvent *event)
{
    // After a digit is typed into a full number part, focus moves to the next enabled, visible
    // widget that takes Tab focus. The search stops if it comes back to the same field. Every
    // event then goes on to the base class.
    if (event->type() == QEvent::KeyRelease) {
        auto *e = qobject_cast<QLineEdit *>(watched);
        auto *k = static_cast<QKeyEvent *>(event);
        // A full number part moves on to the next one (only after typing a digit, not after Tab).
        if (e && (e == ui->AFFORM || e == ui->AFQUAL || e == ui->AFFB) && !k->text().isEmpty() && k->text().at(0).isDigit()
            && e->cursorPosition() >= e->maxLength()) {
            QWidget *n = e->nextInFocusChain();
            while (n && n != e && !((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisibleTo(this)))
                n = n->nextInFocusChain();
            if (n && n != e)
                n->setFocus(Qt::TabFocusReason);
        }
    }
    return kit::RecordForm::eventFilter(watched, event);
}

void TWarenstammForm::changeEvent(QEvent *event)
{
    kit::RecordForm::changeEvent(event);
    // Only the form getting active after its creation puts the focus on the designation.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !isCreated())
        return;
    ui->BEZEICHNUNG->setFocus();
    ui->BEZEICHNUNG->setCursorPosition(0);
    // A short designation that shows empty is read again; a failure only goes to the protocol.
    if (ui->KURZB_ID->currentText().isEmpty() && Artikel->state() == db::DataSet::Browse && Artikel->recordCount() > 0) {
        kit::GuardedQuietly(this, QStringLiteral("TWarenstammForm.FormActivate"), [this]() { Artikel->refresh(); });
    }
}
