/*
 * Shows one company at a time in a dossier: a header with the company's name, address, phone and
 * number, a left pane that switches between a tree of configured pages and a picker list of
 * companies, and a page area that hosts embedded forms. The picker list is filtered by activity,
 * favourite flag, company type and a saved SQL filter. FMIExecute loads the stored selection,
 * fills the list and calls SetCompany, which is the single entry for changing company: it first
 * asks the shown page to save (pageLetsGo), then reads the header and tells the page its subject
 * through tellPage. Pages are created the first time their node is chosen and live until
 * FormDestroy. All reads run on the one read transaction TransRead, and m_updatingBoxes keeps
 * programmatic changes to the filter boxes from re-entering boxesChanged.
 */
#include "frmbetriebsmappe.h"
#include "kit/guarded.h"
#include "ui_frmbetriebsmappe.h"

#include "pageconfig.h"

#include "kit/moduleicons.h"
#include "kit/scoped.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/checklist.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "kit/registration.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QKeyEvent>
#include <algorithm>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QMetaProperty>
#include <QShortcut>
#include <QTimer>

// Cleared in FormDestroy, but only while it still points to this instance.
TFrmBetriebsmappe *FrmBetriebsmappe = nullptr;

FD_REGISTER_FORM(TFrmBetriebsmappe, &FrmBetriebsmappe);

using kit::WaitCursor;

namespace {

// Prefix of every context passed to quietly and EndTransaction, so protocol entries name the
// dossier.
const QString kCtx = QStringLiteral("Betriebsmappe.");
const QString kArchived = QStringLiteral("Archivierte Firmen");
const QString kActive = QStringLiteral("Aktive Firmen");
const QString kNotLoaded = QStringLiteral("Formular konnte nicht geladen werden");
// Thrown when a page form offers neither the page contract nor a writable integer property
// Firmen_ID, so it could never be told the company.
const QString kNoFirmenId = QStringLiteral("Form muß ein TWin95Form sein und eine published Property \"Firmen_ID: Integer\" besitzen.");

// Milliseconds a picker row must stay current before it becomes the shown company; the single-shot
// timer restarts on every row change, so scrolling with the arrow keys switches only once the user
// stops.
constexpr int kSwitchDelay = 500;
// Milliseconds without a typed key after which the type-ahead prefix starts over.
constexpr int kSearchReset = 1000;

// Runs a step of the dossier; a failure goes into the protocol without a message box: the
// dossier always stays usable.
void quietly(QObject *owner, const QString &context, const std::function<void()> &fn)
{
    kit::GuardedQuietly(owner, kCtx + context, fn);
}

// True only if the property exists, has one of the integer types listed below and is writable;
// tellPage writes Firmen_ID into such forms.
bool hasIntegerProperty(const QObject *o, const char *name)
{
    const int i = o->metaObject()->indexOfProperty(name);
    if (i < 0)
        return false;
    const QMetaProperty p = o->metaObject()->property(i);
    switch (p.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return p.isWritable();
    default:
        return false;
    }
}

// Every page parameter is handed to the page form as a QVariant holding a string.
QVariantList toArgs(const QStringList &params)
{
    QVariantList args;
    for (const QString &p : params)
        args << p;
    return args;
}

} // namespace

// ---- picker model ----

QVariant TCompanyListModel::data(const QModelIndex &index, int role) const
{
    // m_texts and m_ids are only replaced together in setEntries, so checking the row against
    // m_ids covers both.
    if (!index.isValid() || index.row() >= m_ids.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_texts.at(index.row());
    // UserRole carries the company ID of the row.
    if (role == Qt::UserRole)
        return m_ids.at(index.row());
    return QVariant();
}

void TCompanyListModel::setEntries(QVector<QString> texts, QVector<qint64> ids)
{
    // A model reset makes the view drop its current index, which is why RefillList and its callers
    // set the current row again afterwards.
    beginResetModel();
    m_texts = std::move(texts);
    m_ids = std::move(ids);
    endResetModel();
}

// ---- form ----

void TFrmBetriebsmappe::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Betriebsmappe");
    m.Hint = QStringLiteral("Zeigt eine Firma mit ihren Stammdaten, Artikeln, Materialien und Fehlern");
    m.Security = fsAll;
}

// Only builds queries, timers and widgets; nothing is read until FormCreate and FMIExecute.
TFrmBetriebsmappe::TFrmBetriebsmappe(QWidget *parent) : TWin95Form(parent), ui(std::make_unique<Ui::FrmBetriebsmappe>())
{
    setObjectName(QStringLiteral("FrmBetriebsmappe"));
    FMI = new TFormModuleInfo(this);
    Describe(*FMI);
    FMI->OnExecute = [this](TFormModuleInfo *s, QWidget *f, const QVariantList &a, int last) { FMIExecute(s, f, a, last); };
    FMI->OnGlobalChanged = [this](TFormModuleInfo *s, int flags) { FMIGlobalChanged(s, flags); };
    // The single read transaction shared by the list, count, header and filter queries.
    TransRead = new db::Transaction(nullptr, db::Transaction::readParams(), this);
    TransRead->setObjectName(QStringLiteral("TransRead"));

    dtsList = new db::Query(nullptr, TransRead, this);
    dtsList->setObjectName(QStringLiteral("dtsList"));
    // Companies typed with a short name only are listed by it.
    dtsList->setSql(QStringLiteral(
        "select cast(coalesce(nullif(trim(coalesce(F.NAME1, '') || ' ' || coalesce(F.NAME2, '')), ''), F.KURZBEZEICHNUNG) "
        "as varchar(82)) as NAME, F.ID, F.TYP, coalesce(F.KENNZEICHEN, 0) as KENNZEICHEN from FIRMEN F @@where@ order by 1"));
    qryListCount = new db::Query(nullptr, TransRead, this);
    qryListCount->setObjectName(QStringLiteral("qryListCount"));
    // Uses the same where macro as the list, so the count matches the rows it shows.
    qryListCount->setSql(QStringLiteral("select count(*) from FIRMEN F @@where@"));
    sqlSelect = new db::Query(nullptr, TransRead, this);
    sqlSelect->setObjectName(QStringLiteral("sqlSelect"));
    // A company deleted meanwhile counts as gone.
    sqlSelect->setSql(QStringLiteral(
        "select first 1 ID, KURZBEZEICHNUNG, "
        "cast(trim(coalesce(NAME1, '') || ' ' || coalesce(NAME2, '') || ' ' || coalesce(NAME3, '')) as varchar(124)) as BEZEICHNUNG, "
        "LAND, PLZ, ORT, STRASSE, AKTENZEICHEN, TELEFON1, NUMMER, TYP, KENNZEICHEN from FIRMEN where ID = :FID and DD is NULL"));
    dtsFilter = new db::Query(nullptr, TransRead, this);
    dtsFilter->setObjectName(QStringLiteral("dtsFilter"));
    // Active filters of group 1 in their stored order; loadFilterList reads ID, BEZEICHNUNG and
    // SQLTEXT by column index 0, 1 and 2.
    dtsFilter->setSql(QStringLiteral("select ID, BEZEICHNUNG, SQLTEXT, GLYPH from APP$FILTER where AKTIV = 1 and GRUPPE = 1 "
                                     "order by SORTIERUNG"));

    tmSwitch = new QTimer(this);
    tmSwitch->setObjectName(QStringLiteral("tmSwitch"));
    tmSwitch->setSingleShot(true);
    tmSwitch->setInterval(kSwitchDelay);
    connect(tmSwitch, &QTimer::timeout, this, &TFrmBetriebsmappe::switchToSelected);
    tmSearch = new QTimer(this);
    tmSearch->setObjectName(QStringLiteral("tmSearch"));
    tmSearch->setSingleShot(true);
    tmSearch->setInterval(kSearchReset);
    // Clearing the prefix lets the next key start a new type-ahead search.
    connect(tmSearch, &QTimer::timeout, this, [this]() { m_searchPrefix.clear(); });
    setupWidgets();
}

TFrmBetriebsmappe::~TFrmBetriebsmappe() = default;

void TFrmBetriebsmappe::setupWidgets()
{
    // The generated UI must exist before its widgets are copied into the members below.
    ui->setupUi(this);
    pnHeader = ui->pnHeader;
    lbBezeichnung = ui->lbBezeichnung;
    lbAdresse = ui->lbAdresse;
    lbTelefon = ui->lbTelefon;
    lbNummer = ui->lbNummer;
    Splitter = ui->Splitter;
    pnLeft = ui->pnLeft;
    gbFirmen = ui->gbFirmen;
    btnFirma = ui->btnFirma;
    btnWaehlen = ui->btnWaehlen;
    btnNeu = ui->btnNeu;
    btnOptionen = ui->btnOptionen;
    pnOptionen = ui->pnOptionen;
    clKennzeichen = ui->clKennzeichen;
    cbFavorit = ui->cbFavorit;
    cbNotFavorit = ui->cbNotFavorit;
    clFirmenTyp = ui->clFirmenTyp;
    lbFilter = ui->lbFilter;
    stLeft = ui->stLeft;
    tvOptionen = ui->tvOptionen;
    lvFirmen = ui->lvFirmen;
    pnPage = ui->pnPage;

    // The company's name a size above the window's font.
    QFont big = lbBezeichnung->font();
    // For example a 10 point window font gives a 13 point name.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lbBezeichnung->setFont(big);

    // WhereText and updateCompanyButton read the entries by row, so row 0 must stay "archived" and
    // row 1 "active".
    TStrings kennz;
    kennz.AddObject(kArchived, 0);
    kennz.AddObject(kActive, 1);
    clKennzeichen->setItems(kennz);
    // By default only active companies are listed.
    clKennzeichen->SetChecked(1, true);
    // Exactly two rows high plus a small margin.
    clKennzeichen->setFixedHeight(2 * clKennzeichen->sizeHintForRow(0) + 6);
    FirmenModel = new TCompanyListModel(this);
    lvFirmen->setModel(FirmenModel);
    lvFirmen->installEventFilter(this);
    Splitter->setSizes({240, 760});

    connect(btnFirma, &QToolButton::clicked, this, [this]() {
        // Only a real company is opened in the company form; the ID is passed as an int.
        if (m_firmenId > 0)
            Modinfo::CreateAndRunForm(QStringLiteral("TFirmaForm"), {QVariant(int(m_firmenId))}, 0);
    });
    connect(btnWaehlen, &QToolButton::clicked, this, [this](bool on) { ShowPicker(on); });
    // -3 is the code SetCompany uses for "start a new company".
    connect(btnNeu, &QToolButton::clicked, this, [this]() { SetCompany(-3); });
    connect(btnOptionen, &QToolButton::clicked, this, [this](bool on) { ShowOptions(on); });
    connect(clKennzeichen, &TCheckList::checkChanged, this, [this]() { boxesChanged(); });
    connect(cbFavorit, &QCheckBox::toggled, this, [this]() { boxesChanged(); });
    connect(cbNotFavorit, &QCheckBox::toggled, this, [this]() { boxesChanged(); });
    connect(clFirmenTyp, &TCheckList::checkChanged, this, [this]() { boxesChanged(); });
    connect(lbFilter, &QListWidget::currentRowChanged, this, [this]() { boxesChanged(); });
    connect(tvOptionen, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur) {
        if (TOptionsNode *n = nodeOf(cur))
            setCurrentNode(n);
    });
    connect(lvFirmen, &QListView::clicked, this, [this](const QModelIndex &i) { pickerRowChosen(i.row(), false); });
    connect(lvFirmen, &QListView::doubleClicked, this, [this](const QModelIndex &i) { pickerRowChosen(i.row(), true); });
    // A row change started by the user only schedules a switch while the picker is shown;
    // programmatic moves elsewhere are wrapped in QSignalBlocker so they do not start the timer.
    connect(lvFirmen->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid() && PickerVisible())
            tmSwitch->start();
    });

    // F8 toggles the picker and F9 the options panel, only while focus is within the dossier.
    auto *f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    f8->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f8, &QShortcut::activated, this, [this]() { ShowPicker(!PickerVisible()); });
    auto *f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    f9->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f9, &QShortcut::activated, this, [this]() { ShowOptions(!OptionsVisible()); });
}

// ---- lifecycle ----

void TFrmBetriebsmappe::FormCreate()
{
    // The order matters: the filter list must be loaded before FMIGlobalChanged builds lbFilter
    // from FilterListe, and the pages are parsed before the splitter width is restored.
    m_filterId = -1;
    FirmenTypen.Clear();
    quietly(this, QStringLiteral("FormCreate"), [this] { Dm::DatenModul()->SetupConnections(this, nullptr); });
    loadFilterList();
    // Announces a global change with all low sixteen flag bits set, among them bit 2, the one
    // FMIGlobalChanged reacts to.
    Modinfo::NotifyGlobalChanged(this, 0xFFFF);
    parseAndCreate();
    // A stored width of 0 keeps the default sizes; otherwise the second pane gets at least 300
    // pixels, e.g. width 800 and left 240 give 240 and 560, width 400 and left 240 give 240 and
    // 300.
    const int left = Cfg::GetCompValue(this, QStringLiteral("BPLeftWidth"), 0).toInt();
    if (left > 0) {
        const int total = qMax(width(), left + 300);
        Splitter->setSizes({left, total - left});
    }
    updateCompanyButton();
}

void TFrmBetriebsmappe::FormDestroy()
{
    // Settings are written first, quietly, so a failure there does not stop the pages and the
    // transaction from being torn down.
    quietly(this, QStringLiteral("FormDestroy"), [this] { saveSettings(); });
    tmSwitch->stop();
    tmSearch->stop();
    FilterListe.Clear();
    FirmenTypen.Clear();
    // The pages go with the dossier, each through its own destroy handler. They are deleted
    // once control is back in the event loop: whoever is walking the list of open forms right
    // now (the host closing all windows) still holds them.
    for (TOptionsNode *n : std::as_const(m_nodes)) {
        if (n->Form) {
            // n->Form is cleared before runDestroy, so CurrentPage and tellPage no longer reach
            // the page while it shuts down; unparenting takes it out of pnPage.
            QPointer<TWin95Form> f = n->Form;
            n->Form = nullptr;
            f->runDestroy();
            f->hide();
            f->setParent(nullptr);
            f->deleteLater();
        }
    }
    // Cleared before the nodes are deleted so no pointer to a deleted node remains.
    m_currentNode = nullptr;
    // The tree items hold node pointers in their UserRole data, so they go before the nodes.
    tvOptionen->clear();
    qDeleteAll(m_nodes);
    m_nodes.clear();
    // The read transaction ends here; one whose commit fails is rolled back when it goes.
    kit::EndTransaction(this, kCtx + QStringLiteral("FormDestroy().TransRead"), TransRead);
    // Only the registered instance clears the global pointer.
    if (FrmBetriebsmappe == this)
        FrmBetriebsmappe = nullptr;
}

void TFrmBetriebsmappe::saveSettings()
{
    // The last company is stored per client name, and only as a positive ID.
    if (m_firmenId > 0)
        Cfg::SetCompValue(this, QStringLiteral("Firmen_ID") + User::CurMandant_Name(), m_firmenId);
    Cfg::SetCompValue(this, QStringLiteral("BPLeftWidth"), pnLeft->width());
    // Ticked items are stored by their text, not by row; loadSelectionSettings matches by text
    // again.
    auto ticked = [](TCheckList *cl) {
        QStringList out;
        for (int i = 0; i < cl->Count(); ++i)
            if (cl->Checked(i))
                out << cl->item(i)->text();
        return out;
    };
    Cfg::SetCompValue(this, QStringLiteral("CLKennzeichenCheck"), ticked(clKennzeichen));
    Cfg::SetCompValue(this, QStringLiteral("CLFirmenTypCheck"), ticked(clFirmenTyp));
    Cfg::SetCompValue(this, QStringLiteral("cbFavorit"), cbFavorit->isChecked());
    Cfg::SetCompValue(this, QStringLiteral("cbNotFavorit"), cbNotFavorit->isChecked());
}

void TFrmBetriebsmappe::loadSelectionSettings()
{
    // Each SetChecked below would otherwise call boxesChanged and refill the list.
    m_updatingBoxes = true;
    auto tick = [](TCheckList *cl, const QVariant &v) {
        // With nothing stored, the boxes keep their current state.
        if (!v.isValid())
            return;
        const QStringList texts = v.toStringList();
        for (int i = 0; i < cl->Count(); ++i)
            cl->SetChecked(i, texts.contains(cl->item(i)->text()));
    };
    tick(clKennzeichen, Cfg::GetCompValue(this, QStringLiteral("CLKennzeichenCheck")));
    tick(clFirmenTyp, Cfg::GetCompValue(this, QStringLiteral("CLFirmenTypCheck")));
    // Both favourite boxes default to ticked, which means no favourite clause in WhereText.
    cbFavorit->setChecked(Cfg::GetCompValue(this, QStringLiteral("cbFavorit"), true).toBool());
    cbNotFavorit->setChecked(Cfg::GetCompValue(this, QStringLiteral("cbNotFavorit"), true).toBool());
    m_updatingBoxes = false;
    // The rules for boxes that are all unticked hold for stored states as well; the list is read
    // by the caller.
    m_loadingSettings = true;
    boxesChanged();
    m_loadingSettings = false;
}

void TFrmBetriebsmappe::loadFilterList()
{
    // m_filterIds, m_filterSqls and FilterListe are filled in step: entry i of each is the same
    // filter, shown in lbFilter at row i + 1.
    m_filterIds.clear();
    m_filterSqls.clear();
    FilterListe.Clear();
    quietly(this, QStringLiteral("LoadFilterList()"), [&] {
        TransRead->ensureStarted();
        dtsFilter->close();
        for (dtsFilter->open(); !dtsFilter->eof(); dtsFilter->next()) {
            const QString sql = dtsFilter->value(2).toString();
            // A filter with a blank SQL text is not offered at all.
            if (sql.trimmed().isEmpty())
                continue;
            FilterListe.AddObject(dtsFilter->value(1).toString(), dtsFilter->value(0).toLongLong());
            m_filterIds << dtsFilter->value(0).toLongLong();
            m_filterSqls << sql;
        }
        dtsFilter->close();
    });
}

void TFrmBetriebsmappe::FMIGlobalChanged(TFormModuleInfo *, int flags)
{
    // Only flag 2 concerns the dossier, and nothing is done while it is being destroyed.
    if (isDestroying() || !(flags & 2))
        return;
    quietly(this, QStringLiteral("FMIGlobalChanged"), [&] {
        TStrings types;
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FIRMENTYP"), types, 1);
        FirmenTypen.Clear();
        // Types with a negative object are left out of the type list.
        for (int i = 0; i < types.Count(); ++i)
            if (types.Objects(i) >= 0)
                FirmenTypen.AddObject(types.Strings(i), types.Objects(i));
        // The ticked types are kept by their object value across the reload.
        const QList<qint64> keep = clFirmenTyp->CheckedObjects();
        m_updatingBoxes = true;
        clFirmenTyp->setItems(FirmenTypen);
        clFirmenTyp->SetCheckedObjects(keep);
        // One row per type, at least one row and at least 16 pixels a row, plus a margin.
        clFirmenTyp->setFixedHeight(qMax(1, FirmenTypen.Count()) * qMax(16, clFirmenTyp->sizeHintForRow(0)) + 6);
        // "ohne Filter" first, then the saved filters.
        lbFilter->clear();
        auto *none = new QListWidgetItem(QStringLiteral("ohne Filter"), lbFilter);
        none->setData(Qt::UserRole, qlonglong(-1));
        for (int i = 0; i < FilterListe.Count(); ++i) {
            auto *it = new QListWidgetItem(FilterListe.Strings(i), lbFilter);
            it->setData(Qt::UserRole, FilterListe.Objects(i));
        }
        // Rebuilding the filter list always falls back to "ohne Filter", so the stored filter ID
        // and SQL are reset to match.
        lbFilter->setCurrentRow(0);
        const int rows = qMin(lbFilter->count(), 5);
        lbFilter->setFixedHeight(rows * qMax(16, lbFilter->sizeHintForRow(0)) + 6);
        // The filter list is hidden when it holds only "ohne Filter".
        lbFilter->setVisible(lbFilter->count() >= 2);
        m_filterId = -1;
        m_filterSql.clear();
        m_updatingBoxes = false;
        updateCompanyButton();
        // The header is read again so the type name on btnOptionen uses the new type texts.
        if (m_firmenId > 0)
            readCompany(m_firmenId);
    });
    // Reset again outside quietly because an exception inside may skip the inner reset.
    m_updatingBoxes = false;
}

void TFrmBetriebsmappe::parseAndCreate()
{
    quietly(this, QStringLiteral("ParseAndCreate"), [&] {
        TStrings lines;
        // The page configuration comes from the global strings "Betriebsmappe"; the predicate lets
        // the parser ask whether a form class is present.
        Dm::DatenModul()->GetGlobalStrings(QStringLiteral("Betriebsmappe"), lines, 5);
        const Betriebsmappe::PageConfig cfg =
            Betriebsmappe::ParsePageConfig(lines.Texts(), [](const QString &cls) { return Modinfo::IsFormPresent(cls); });
        m_addClass = cfg.addClass;
        // Keeps currentItemChanged from opening pages while the tree is built.
        QSignalBlocker block(tvOptionen);
        for (const Betriebsmappe::GroupDef &g : cfg.groups) {
            auto *group = new TOptionsNode(this);
            group->Group = true;
            group->Caption = g.caption;
            group->ImageIndex = g.picture;
            group->FormClassName = g.name();
            // A group node carries the parameters of its first page.
            group->ParamsString = g.pages.first().params;
            group->Params = g.pages.first().args;
            // m_nodes keeps each group directly before its pages; setCurrentNode relies on that
            // order to open a group's first page.
            m_nodes << group;
            auto *gi = new QTreeWidgetItem(tvOptionen, {g.caption});
            // The node pointer is stored in the item so nodeOf can map a tree item back to its
            // node.
            gi->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(group));
            gi->setIcon(0, kit::icons::Icon(kit::icons::Meaning::DossierGroup, this));
            for (const Betriebsmappe::PageDef &p : g.pages) {
                auto *page = new TOptionsNode(this);
                page->Caption = p.caption;
                page->FormClassName = p.className;
                page->ParamsString = p.params;
                page->Params = p.args;
                page->ImageIndex = g.picture;
                m_nodes << page;
                auto *pi = new QTreeWidgetItem(gi, {p.caption});
                pi->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(page));
                pi->setIcon(0, kit::icons::Icon(kit::icons::Meaning::DossierPage, this));
            }
            gi->setExpanded(true);
        }
    });
}

QList<TOptionsNode *> TFrmBetriebsmappe::Nodes() const { return m_nodes; }

TOptionsNode *TFrmBetriebsmappe::nodeOf(QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    // Yields null for an item whose data holds no TOptionsNode.
    return qobject_cast<TOptionsNode *>(item->data(0, Qt::UserRole).value<QObject *>());
}

// ---- arguments and properties ----

void TFrmBetriebsmappe::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    // At most the first two arguments up to last are read: a string names the page class, anything
    // convertible to an integer is the company ID; e.g. (42, "TArtikel") shows company 42 on that
    // page.
    qint64 id = 0;
    bool haveId = false;
    QString page;
    for (int i = 0; i <= last && i < args.size() && i < 2; ++i) {
        const QVariant &a = args.at(i);
        if (a.typeId() == QMetaType::QString) {
            page = a.toString().trimmed();
        } else if (a.canConvert<qlonglong>()) {
            id = a.toLongLong();
            haveId = true;
        }
    }
    // Opened for a given positive company, the dossier keeps its default boxes instead of loading
    // the stored ones.
    m_forCompany = haveId && id > 0;
    // Read before SetCompany stores a new value under the same key.
    const qint64 lastId = Cfg::GetCompValue(this, QStringLiteral("Firmen_ID") + User::CurMandant_Name(), 0).toLongLong();
    if (!m_forCompany)
        loadSelectionSettings();
    RefillList();
    if (!m_forCompany)
        id = lastId > 0 ? lastId : firstCompany();
    SetCompany(id);
    if (!page.isEmpty())
        SearchAndExecute(page);
    else if (!m_currentNode && tvOptionen->topLevelItemCount() > 0)
        setCurrentNode(nodeOf(tvOptionen->topLevelItem(0)));
}

void TFrmBetriebsmappe::setFirmen_ID(qint64 id) { SetCompany(id); }

// The same type changes nothing; another type refills the list and shows its first company.
void TFrmBetriebsmappe::setFirmenTyp(int typ)
{
    if (typ == m_typ)
        return;
    m_typ = typ;
    RefillList();
    SetCompany(firstCompany());
}

// Archived companies have types of 0 or less in WhereText; qAbs maps them onto the type texts.
QString TFrmBetriebsmappe::FirmenTyp_Name() const { return FirmenTypen.TextOf(qAbs(m_typ)); }

// 1 ticks only favourites, 0 only non-favourites, any other value both, which boxesChanged turns
// into no favourite clause.
void TFrmBetriebsmappe::setFavorit(int value)
{
    m_updatingBoxes = true;
    cbFavorit->setChecked(value != 0);
    cbNotFavorit->setChecked(value != 1);
    m_updatingBoxes = false;
    boxesChanged();
}

void TFrmBetriebsmappe::setFilter_ID(qint64 id)
{
    // An unknown ID selects row 0 "ohne Filter"; a known one is shifted by one for that row.
    const int row = int(m_filterIds.indexOf(id));
    m_updatingBoxes = true;
    lbFilter->setCurrentRow(row >= 0 ? row + 1 : 0);
    m_updatingBoxes = false;
    boxesChanged();
}

// ---- company list ----

QString TFrmBetriebsmappe::WhereText() const
{
    // Deleted companies are always left out.
    QString w = QStringLiteral("where (F.DD is Null)");
    // Both or neither box ticked adds no TYP clause; boxesChanged never leaves both unticked.
    const bool archived = clKennzeichen->Checked(0);
    const bool active = clKennzeichen->Checked(1);
    if (archived && !active)
        w += QStringLiteral(" and (F.TYP <= 0)");
    else if (active && !archived)
        w += QStringLiteral(" and (F.TYP > 0)");
    // m_favorit is 1 or 0 here; -1 adds no clause.
    if (m_favorit != -1)
        w += QStringLiteral(" and (COALESCE(F.KENNZEICHEN,0) = %1) ").arg(m_favorit);
    QStringList types;
    // No ticked type adds no type clause, so all types are listed.
    for (qint64 t : clFirmenTyp->CheckedObjects())
        types << QString::number(t);
    if (!types.isEmpty())
        w += QStringLiteral(" and (F.Typ in (%1)) ").arg(types.join(QLatin1Char(',')));
    // The stored filter SQL is appended as it is and continues the where clause built so far.
    if (!m_filterSql.trimmed().isEmpty())
        w += QLatin1Char(' ') + m_filterSql.trimmed();
    return w;
}

// If a query fails, the model still receives the rows read until then.
void TFrmBetriebsmappe::RefillList()
{
    QVector<QString> texts;
    QVector<qint64> ids;
    int count = 0;
    quietly(this, QStringLiteral("RefillList"), [&] {
        const QString where = WhereText();
        TransRead->ensureStarted();
        qryListCount->close();
        qryListCount->setMacro(QStringLiteral("where"), where);
        qryListCount->open();
        // The count comes from its own query; it sizes the vectors and the group box title.
        count = qryListCount->eof() ? 0 : qryListCount->value(0).toInt();
        qryListCount->close();
        texts.reserve(count);
        ids.reserve(count);
        dtsList->close();
        dtsList->setMacro(QStringLiteral("where"), where);
        for (dtsList->open(); !dtsList->eof(); dtsList->next()) {
            QString name = dtsList->value(0).toString();
            const int typ = dtsList->value(2).toInt();
            const qint64 kz = dtsList->value(3).toLongLong();
            QStringList flags;
            // A negative type adds "A" and bit 4 of KENNZEICHEN adds "37", e.g. "Name (A;37)".
            if (typ < 0)
                flags << QStringLiteral("A");
            if (kz & 4)
                flags << QStringLiteral("37");
            if (!flags.isEmpty())
                name += QStringLiteral(" (") + flags.join(QLatin1Char(';')) + QLatin1Char(')');
            texts.append(name);
            ids.append(dtsList->value(1).toLongLong());
        }
        dtsList->close();
    });
    FirmenModel->setEntries(std::move(texts), std::move(ids));
    // The title shows the counted rows.
    gbFirmen->setTitle(QStringLiteral("Firmen (%1)").arg(count));
    // Lets firstCompany use the list without reading it again.
    m_listLoaded = true;
    const int row = FirmenModel->rowOf(m_firmenId);
    if (row >= 0) {
        QSignalBlocker b(lvFirmen->selectionModel());
        // The reset lost the current row; it is set again silently so the switch timer does not
        // start.
        lvFirmen->setCurrentIndex(FirmenModel->index(row));
    }
}

// Returns 0 when the list is empty.
qint64 TFrmBetriebsmappe::firstCompany()
{
    if (!m_listLoaded)
        RefillList();
    return FirmenModel->rowCount() > 0 ? FirmenModel->idAt(0) : 0;
}

void TFrmBetriebsmappe::boxesChanged()
{
    // Guards against the box changes made below and by callers that set boxes programmatically.
    if (m_updatingBoxes)
        return;
    m_updatingBoxes = true;
    // Neither activity box: active companies. Neither favourite box: favourites.
    if (!clKennzeichen->Checked(0) && !clKennzeichen->Checked(1))
        clKennzeichen->SetChecked(1, true);
    if (!cbFavorit->isChecked() && !cbNotFavorit->isChecked())
        cbFavorit->setChecked(true);
    m_updatingBoxes = false;
    const bool fav = cbFavorit->isChecked(), notFav = cbNotFavorit->isChecked();
    // Both boxes give -1 (no clause), only favourites 1, only non-favourites 0.
    m_favorit = fav && notFav ? -1 : (fav ? 1 : 0);
    const int frow = lbFilter->currentRow();
    // Row 0 is "ohne Filter" and gives -1 and an empty SQL; row k uses filter k - 1.
    m_filterId = frow > 0 ? m_filterIds.value(frow - 1, -1) : -1;
    m_filterSql = frow > 0 ? m_filterSqls.value(frow - 1) : QString();
    // Before the form is created, while it is destroyed or while settings load, only the state
    // above is updated.
    if (!isCreated() || isDestroying() || m_loadingSettings)
        return;
    ApplySelection();
}

// After a selection change the shown company moves to the first listed one when it is no longer
// listed; with no company shown and an empty list nothing is shown.
void TFrmBetriebsmappe::ApplySelection()
{
    updateCompanyButton();
    RefillList();
    if (FirmenModel->rowOf(m_firmenId) < 0 && (m_firmenId > 0 || FirmenModel->rowCount() > 0))
        SetCompany(firstCompany());
}

void TFrmBetriebsmappe::updateCompanyButton()
{
    const bool archived = clKennzeichen->Checked(0);
    const bool active = clKennzeichen->Checked(1);
    // Icon and Glyph follow the activity boxes: 200 for active only, 201 for archived only, 202
    // for both.
    kit::icons::Meaning m = kit::icons::Meaning::CompaniesActive;
    if (archived && active)
        m = kit::icons::Meaning::CompaniesAll;
    else if (archived)
        m = kit::icons::Meaning::CompaniesArchived;
    btnFirma->setIcon(kit::icons::Icon(m, this));
    btnFirma->setProperty("Glyph", archived && active ? 202 : (archived ? 201 : 200));
}

// ---- picker ----

void TFrmBetriebsmappe::ShowPicker(bool on)
{
    // Closing the picker shows the page tree; opening it hides the options panel, refills the list
    // and centres the current company.
    btnWaehlen->setChecked(on);
    if (!on) {
        stLeft->setCurrentWidget(tvOptionen);
        return;
    }
    ShowOptions(false);
    RefillList();
    stLeft->setCurrentWidget(lvFirmen);
    const int row = FirmenModel->rowOf(m_firmenId);
    if (row >= 0) {
        QSignalBlocker b(lvFirmen->selectionModel());
        lvFirmen->setCurrentIndex(FirmenModel->index(row));
        lvFirmen->scrollTo(FirmenModel->index(row), QAbstractItemView::PositionAtCenter);
    }
    // A new picker session starts type-ahead from nothing.
    m_searchPrefix.clear();
    lvFirmen->setFocus();
}

bool TFrmBetriebsmappe::PickerVisible() const { return stLeft->currentWidget() == lvFirmen; }

// A click switches after the delay; a double-click switches at once and closes the picker.
void TFrmBetriebsmappe::pickerRowChosen(int row, bool now)
{
    if (row < 0)
        return;
    // Moved silently; the delayed branch starts the timer itself.
    if (lvFirmen->currentIndex().row() != row) {
        QSignalBlocker b(lvFirmen->selectionModel());
        lvFirmen->setCurrentIndex(FirmenModel->index(row));
    }
    if (now) {
        tmSwitch->stop();
        switchToSelected();
        ShowPicker(false);
    } else {
        tmSwitch->start();
    }
}

// Only a positive ID other than the shown one changes the company.
void TFrmBetriebsmappe::switchToSelected()
{
    const QModelIndex i = lvFirmen->currentIndex();
    if (!i.isValid())
        return;
    const qint64 id = FirmenModel->idAt(i.row());
    if (id > 0 && id != m_firmenId)
        SetCompany(id);
}

// The typed text extends the prefix and the reset timer restarts on every key.
void TFrmBetriebsmappe::searchKey(const QString &text)
{
    m_searchPrefix += text;
    tmSearch->start();
    const int n = FirmenModel->rowCount();
    if (n == 0)
        return;
    const int cur = qMax(0, lvFirmen->currentIndex().row());
    // The entries after the current one first, then from the start.
    for (int k = 1; k <= n; ++k) {
        // The search starts after the current row and wraps, the current row last; e.g. 5 rows and
        // current 3 check 4, 0, 1, 2, 3.
        const int row = (cur + k) % n;
        if (FirmenModel->textAt(row).startsWith(m_searchPrefix, Qt::CaseInsensitive)) {
            // Not blocked: the row change starts the switch timer like a manual move.
            lvFirmen->setCurrentIndex(FirmenModel->index(row));
            lvFirmen->scrollTo(FirmenModel->index(row));
            return;
        }
    }
    // The current entry may match the longer prefix itself.
    if (FirmenModel->textAt(cur).startsWith(m_searchPrefix, Qt::CaseInsensitive))
        return;
}

bool TFrmBetriebsmappe::eventFilter(QObject *obj, QEvent *ev)
{
    // Only key presses in the picker list are handled here.
    if (obj == lvFirmen && ev->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(ev);
        switch (ke->key()) {
        // Return closes the picker; a pending delayed switch still runs.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ShowPicker(false);
            return true;
        // Escape drops a pending switch before closing; a switch already done stays.
        case Qt::Key_Escape:
            tmSwitch->stop();
            ShowPicker(false);
            return true;
        // Backspace shortens the prefix without searching again.
        case Qt::Key_Backspace:
            m_searchPrefix.chop(1);
            tmSearch->start();
            return true;
        default:
            break;
        }
        const QString t = ke->text();
        // Printable text without Ctrl or Alt becomes type-ahead; other keys such as arrows go on
        // to the list.
        if (!t.isEmpty() && t.at(0).isPrint() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            searchKey(t);
            return true;
        }
    }
    return TWin95Form::eventFilter(obj, ev);
}

void TFrmBetriebsmappe::ShowOptions(bool on)
{
    // Closing a panel that was visible applies the current selection once more.
    const bool was = pnOptionen->isVisibleTo(this);
    btnOptionen->setChecked(on);
    pnOptionen->setVisible(on);
    if (on)
        stLeft->setCurrentWidget(tvOptionen), btnWaehlen->setChecked(false);
    else if (was)
        ApplySelection();
}

bool TFrmBetriebsmappe::OptionsVisible() const { return pnOptionen->isVisibleTo(this); }

// ---- the company shown ----

void TFrmBetriebsmappe::clearHeader()
{
    lbBezeichnung->clear();
    lbAdresse->clear();
    lbTelefon->clear();
    lbNummer->clear();
    lbNummer->setToolTip(QString());
}

bool TFrmBetriebsmappe::readCompany(qint64 id)
{
    // Returns false without touching the header when the company does not exist or is deleted.
    TransRead->ensureStarted();
    sqlSelect->close();
    sqlSelect->setParam(QStringLiteral("FID"), QVariant(qlonglong(id)));
    sqlSelect->open();
    if (sqlSelect->eof()) {
        sqlSelect->close();
        return false;
    }
    auto v = [this](const char *n) { return sqlSelect->value(QString::fromLatin1(n)).toString(); };
    // The full name when it holds more than line breaks and blanks, else the short name.
    lbBezeichnung->setText(Systools::DelReturns(v("BEZEICHNUNG")).trimmed().isEmpty() ? v("KURZBEZEICHNUNG")
                                                                                       : v("BEZEICHNUNG").trimmed());
    // E.g. PLZ 12345, ORT Ort and STRASSE Weg 1 give "12345 Ort, Weg 1"; without ORT it is "12345
    // Weg 1".
    QString addr = v("PLZ") + QLatin1Char(' ') + v("ORT");
    if (!v("ORT").isEmpty() && !v("STRASSE").isEmpty())
        addr += QStringLiteral(", ");
    addr += v("STRASSE");
    lbAdresse->setText(addr.trimmed());
    lbTelefon->setText(v("TELEFON1"));
    lbNummer->setText(v("NUMMER") + QLatin1Char(' '));
    lbNummer->setToolTip(QStringLiteral("Firmen_ID: %1").arg(id));
    const QVariant typ = sqlSelect->value(QStringLiteral("TYP"));
    // m_typ keeps its previous value when the company has no type.
    if (!typ.isNull())
        m_typ = typ.toInt();
    btnOptionen->setText(QStringLiteral("Firmentyp - ") + (typ.isNull() ? QString() : FirmenTypen.TextOf(qAbs(typ.toInt()))));
    sqlSelect->close();
    return true;
}

bool TFrmBetriebsmappe::pageLetsGo()
{
    // True when no page is shown, the page lacks the page contract, or its save succeeded.
    kit::EmbeddedPage *page = kit::AsPage(CurrentPage());
    if (!page || page->savePage())
        return true;
    // The page has said why its input could not be saved and keeps it: the dossier stays on the
    // company and the page, and the picker and the page tree show them again.
    tmSwitch->stop();
    // The picker and the tree are set back silently to the company and page still shown.
    const int row = FirmenModel->rowOf(m_firmenId);
    if (row >= 0) {
        QSignalBlocker b(lvFirmen->selectionModel());
        lvFirmen->setCurrentIndex(FirmenModel->index(row));
    }
    for (QTreeWidgetItemIterator it(tvOptionen); *it; ++it)
        if (nodeOf(*it) == m_currentNode) {
            QSignalBlocker b(tvOptionen);
            tvOptionen->setCurrentItem(*it);
            break;
        }
    return false;
}

// The one place where the published values become subjects.
void TFrmBetriebsmappe::SetCompany(qint64 value)
{
    // Another company, none or a new one: the page saves its input first, and a page that cannot
    // keeps the dossier where it is.
    const bool leaving = value == -1 || value == -2 || value == -3 || (value >= 0 && value != m_firmenId);
    // Codes -1, -2 and -3, or a non-negative ID other than the shown one, ask the page to save
    // first; codes below -3 and the same ID do not.
    if (leaving && !pageLetsGo())
        return;
    quietly(this, QStringLiteral("SetCompany"), [&] {
        // -1 tells the page it has no subject; -2 shows no company; -3 starts a new company; below
        // -3 rereads the shown company without telling the page; anything else shows that company.
        if (value == -1) {
            tellPage(m_currentNode, kit::Subject::none(qAbs(m_typ)));
        } else if (value == -2) {
            m_firmenId = 0;
            clearHeader();
            RefillList();
        } else if (value == -3) {
            startNewCompany();
        } else if (value < -3) {
            // A page form without the page contract saved the company.
            showCompany(m_firmenId, false);
        } else {
            showCompany(value, true);
        }
    });
}

void TFrmBetriebsmappe::pageSaved(kit::EmbeddedPage *page, const kit::Subject &subject)
{
    // A page saved: the list is refilled, and the saved company (or the shown one when the subject
    // is no company) is shown, telling the page only when it is not the one that saved.
    quietly(this, QStringLiteral("PageSaved"), [&] {
        // Names, archive flags and the count as saved.
        RefillList();
        // The page that saved stands on its company already; another page shown is told.
        showCompany(subject.isCompany() ? subject.id : m_firmenId, kit::AsPage(CurrentPage()) != page);
    });
}

void TFrmBetriebsmappe::showCompany(qint64 id, bool tell)
{
    // Falls back to the first listed company when the requested one cannot be read, and to none
    // when that fails too.
    m_firmenId = id;
    bool found = m_firmenId > 0 && readCompany(m_firmenId);
    if (!found) {
        // Gone meanwhile: the first company of the list.
        RefillList();
        m_firmenId = firstCompany();
        found = m_firmenId > 0 && readCompany(m_firmenId);
        if (!found) {
            m_firmenId = 0;
            clearHeader();
        }
    } else if (tell && m_listLoaded && FirmenModel->rowOf(m_firmenId) < 0) {
        // A company added since the list was read.
        RefillList();
    }
    // A shown company is stored and the page told only when asked; with no company the page is
    // always told, with ID 0.
    if (m_firmenId > 0) {
        Cfg::SetCompValue(this, QStringLiteral("Firmen_ID") + User::CurMandant_Name(), m_firmenId);
        if (tell)
            tellPage(m_currentNode, shownSubject());
    } else {
        tellPage(m_currentNode, shownSubject());
    }
    // Keeps the picker on the shown company without starting the switch timer.
    const int row = FirmenModel->rowOf(m_firmenId);
    if (row >= 0 && lvFirmen->currentIndex().row() != row) {
        QSignalBlocker b(lvFirmen->selectionModel());
        lvFirmen->setCurrentIndex(FirmenModel->index(row));
    }
}

void TFrmBetriebsmappe::startNewCompany()
{
    // Opens the configured add page, if any, before the page is told to start a new company of the
    // current type.
    ShowPicker(false);
    if (!m_addClass.isEmpty())
        SearchAndExecute(m_addClass);
    clearHeader();
    // The page starts a new company of the current type.
    tellPage(m_currentNode, kit::Subject::newCompany(qAbs(m_typ)));
}

kit::Subject TFrmBetriebsmappe::shownSubject() const { return kit::Subject::company(m_firmenId, qAbs(m_typ)); }

void TFrmBetriebsmappe::tellPage(TOptionsNode *node, const kit::Subject &subject)
{
    // Nodes without a created form are skipped.
    if (!node || !node->Form)
        return;
    quietly(this, QStringLiteral("SetCurrentNode.") + node->FormClassName, [&] {
        TWin95Form *f = node->Form;
        // A page with the page contract gets the subject directly.
        if (kit::EmbeddedPage *page = kit::AsPage(f)) {
            page->setSubject(subject);
            return;
        }
        // A page form without the page contract learns it through its published properties.
        if (Systools::HasProperty(f, QStringLiteral("FirmenTyp")))
            Systools::SetCompOrdProp(f, QStringLiteral("FirmenTyp"), subject.type);
        // Writes the same codes SetCompany uses: the ID for a company, -3 for a new one, -1 for
        // none.
        Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), subject.isCompany() ? subject.id : (subject.isNew() ? -3 : -1));
    });
}

// ---- pages ----

TWin95Form *TFrmBetriebsmappe::CurrentPage() const { return m_currentNode ? m_currentNode->Form.data() : nullptr; }

// Opens the first page, not group, whose class matches case-insensitively; otherwise only a debug
// message is written.
void TFrmBetriebsmappe::SearchAndExecute(const QString &className)
{
    for (TOptionsNode *n : std::as_const(m_nodes))
        if (!n->Group && n->FormClassName.compare(className, Qt::CaseInsensitive) == 0) {
            setCurrentNode(n);
            return;
        }
    Systools::Dbg(QStringLiteral("NGOptionen.FocusedNode ist ungültig."));
}

void TFrmBetriebsmappe::setCurrentNode(TOptionsNode *node)
{
    // A group opens the page that follows it in m_nodes, and nothing when no page follows.
    if (!node)
        return;
    // A group opens its first page.
    if (node->Group) {
        const int at = int(m_nodes.indexOf(node));
        if (at < 0 || at + 1 >= m_nodes.size() || m_nodes.at(at + 1)->Group)
            return;
        node = m_nodes.at(at + 1);
    }
    // The page already shown stays as it is.
    if (node == m_currentNode && node->Form)
        return;
    // A page that cannot save keeps the dossier where it is.
    if (m_currentNode && !pageLetsGo())
        return;
    WaitCursor wait;
    setUpdatesEnabled(false);
    // Repainting is switched back on when this scope ends, whichever way the step below finishes.
    struct Updates { QWidget *w; ~Updates() { w->setUpdatesEnabled(true); } } updates{this};
    quietly(this, QStringLiteral("SetCurrentNode(%1)").arg(node->FormClassName), [&] {
        // The page left is told it has no subject before it is hidden.
        if (m_currentNode && m_currentNode != node && m_currentNode->Form) {
            tellPage(m_currentNode, kit::Subject::none(qAbs(m_typ)));
            m_currentNode->Form->hide();
        }
        m_currentNode = node;
        if (!node->Form) {
            // The last argument index is the parameter count less one, -1 without parameters.
            TWin95Form *form = Modinfo::CreateForm(node->FormClassName, toArgs(node->Params), int(node->Params.size()) - 1,
                                                   pnPage, false);
            // A form without module info is destroyed and the failure goes to the protocol through
            // quietly.
            if (!form || !form->formInfo()) {
                if (form)
                    Modinfo::DestroyForm(form);
                throw std::runtime_error(kNotLoaded.toStdString());
            }
            if (!kit::AsPage(form) && !hasIntegerProperty(form, "Firmen_ID")) {
                Modinfo::DestroyForm(form);
                throw std::runtime_error(kNoFirmenId.toStdString());
            }
            // Qt::Widget makes the form a child widget inside pnPage rather than a window of its
            // own.
            form->setWindowFlags(Qt::Widget);
            form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            node->Form = form;
        }
        node->Form->show();
        for (QTreeWidgetItemIterator it(tvOptionen); *it; ++it)
            if (nodeOf(*it) == node) {
                QSignalBlocker b(tvOptionen);
                tvOptionen->setCurrentItem(*it);
                break;
            }
        // Every time a page is shown it is told the current subject.
        tellPage(node, shownSubject());
        updateMinimumSize();
    });
}

void TFrmBetriebsmappe::updateMinimumSize()
{
    // The widest and the highest page made so far: switching pages never changes the dossier's
    // minimum. The room the dossier has bounds it (the work area of the main window, else the
    // screen); a page larger than its frame scrolls there instead of being cut off.
    QSize least(250, 150);
    for (const TOptionsNode *n : std::as_const(m_nodes))
        if (n->Form)
            least = least.expandedTo(pageNeed(n->Form));
    // The page shown never gets less than it needs: a smaller frame scrolls.
    if (TWin95Form *page = CurrentPage())
        pnPage->setMinimumSize(pageNeed(page));
    // The preferred page area is the need plus 6 pixels, at least 575 by 300.
    const QSize liked = (least + QSize(6, 6)).expandedTo(QSize(575, 300));
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int spacing = layout() ? qMax(0, layout()->spacing()) : 0;
    // The company box as wide as the user left it.
    const int left = std::max({pnLeft->minimumWidth(), pnLeft->minimumSizeHint().width(), Splitter->sizes().value(0)});
    const QSize around(margins.left() + margins.right() + left + Splitter->handleWidth(),
                       margins.top() + margins.bottom() + pnHeader->sizeHint().height() + spacing);
    const QSize room = roomAvailable();
    // Never below what the header and the company box need to show whole.
    const QSize frame = layout() ? layout()->totalMinimumSize() : QSize();
    // E.g. pages needing 400 by 200 and 260 by 40 around them give a minimum of 660 by 240 and a
    // preferred 835 by 340, each bounded by the room and never below the layout's own minimum.
    const QSize min = (around + least).boundedTo(room).expandedTo(frame);
    m_preferred = (around + liked).boundedTo(room).expandedTo(min);
    setMinimumSize(min);
    updateGeometry();
}

QSize TFrmBetriebsmappe::pageNeed(TWin95Form *page)
{
    // As wide as the page shows its fields and columns whole, as high as its layout needs at
    // least (lists and notes give up height); its menu bar is not shown.
    const QSize least = page->minimumSizeHint().expandedTo(page->minimumSize());
    // Width is the larger of the hint and the minimum; height only the minimum, less a menu bar.
    QSize need(qMax(page->sizeHint().width(), least.width()), least.height());
    if (QLayout *l = page->layout())
        if (QWidget *menu = l->menuBar())
            need.rheight() -= menu->sizeHint().height();
    return need;
}

QSize TFrmBetriebsmappe::roomAvailable() const
{
    // Uses the nearest MDI subwindow among the ancestors; one without an area falls back to the
    // screen.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *sw = qobject_cast<QMdiSubWindow *>(p)) {
            QMdiArea *area = sw->mdiArea();
            if (!area)
                break;
            // The work area less the window's frame and title.
            const int border = sw->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sw);
            const int title = sw->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sw);
            return area->viewport()->size() - QSize(2 * border, title + 2 * border);
        }
    // A window of its own: the screen less the window manager's frame.
    const QScreen *scr = screen();
    // Without a screen 1280 by 800 is assumed.
    return (scr ? scr->availableGeometry().size() : QSize(1280, 800)) - QSize(16, 48);
}

// Recomputed on show because only then the enclosing window and its room are known.
void TFrmBetriebsmappe::showEvent(QShowEvent *e)
{
    // Shown in a window of the main window now: its work area is the room.
    updateMinimumSize();
    TWin95Form::showEvent(e);
}

QSize TFrmBetriebsmappe::sizeHint() const
{
    // The preferred size once updateMinimumSize has run, never below the minimum.
    const QSize hint = m_preferred.isValid() ? m_preferred : TWin95Form::sizeHint();
    return hint.expandedTo(minimumSize()).expandedTo(minimumSizeHint());
}
