/*
 * Settings page for number ranges. It shows a grid and detail editors over dtsZaehlring, which
 * reads ZAEHLRING on TransRead and writes through TransWrite; its N column is what
 * SP_GET_NUMMER_INTERN returns for each range's GEN_NUMMER_<ID> generator. Read-only catalogue
 * datasets feed the table, text-field and sub-range-field combo boxes. A user choice in a combo
 * writes the chosen name into the record, and scrolling or state changes refill and reselect the
 * combos. Nothing opens until FMI's execute call hands a database to setDatabase, and Activate
 * opens the lists under a form lock and then the ranges. After a posted update, SP_SET_NUMMER is
 * run and the dataset is reopened at the saved ID; FormDestroy posts pending edits and ends both
 * transactions.
 */
#include "zaehlringform.h"
#include "ui_zaehlringform.h"

#include "nummaskdlg.h"

#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/moduleinfo.h"
#include "host/shellware/systools.h"
#include "kit/entry/dateentry.h"
#include "kit/entry/gridfit.h"
#include "kit/formfit.h"
#include "kit/guarded.h"
#include "kit/recordform.h"
#include "kit/registration.h"
#include "kit/scoped.h"
#include "kit/setupdatabase.h"
#include "kit/uiform.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dbwidgets/fieldbinder.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QToolBar>
#include <stdexcept>

FD_REGISTER_FORM(TZaehlringForm, nullptr);

namespace {

// Shared by the list select and the one-row refresh; N is the value SP_GET_NUMMER_INTERN returns
// with argument 0 for the generator named GEN_NUMMER_ plus the ID, e.g. GEN_NUMMER_7 for ID 7.
const QString kSelect = QStringLiteral(
    "select Z.ID, Z.IDENT, Z.SUB_IDENT, Z.RELATION_NAME, Z.FIELD_NAME, Z.SUB_IDENT_FIELD, Z.STARTWERT, "
    "Z.GUELTIG_VON, Z.GUELTIG_BIS, Z.EINDEUTIG, Z.NUR_LESEN, Z.FORMAT_MASKE, Z.DC, Z.DM, "
    "(select N from SP_GET_NUMMER_INTERN('GEN_NUMMER_' || Z.ID, 0)) as N "
    "from ZAEHLRING Z ");

// The columns a range is written with.
const QString kColumns = QStringLiteral("ID, IDENT, SUB_IDENT, RELATION_NAME, FIELD_NAME, SUB_IDENT_FIELD, STARTWERT, "
                                        "GUELTIG_VON, GUELTIG_BIS, EINDEUTIG, NUR_LESEN, FORMAT_MASKE, DC, DM");

// Builds a list dataset that allows no update kinds (ApplyReadOnly uses 0 the same way for
// read-only) and reads on the given transaction.
db::DataSet *catalogue(QObject *parent, const char *name, db::Transaction *tr, const QString &select)
{
    auto *ds = new db::DataSet(parent);
    ds->setObjectName(QLatin1String(name));
    ds->setTransaction(tr);
    ds->setAllowedUpdateKinds(0);
    ds->setSelectSql(select);
    return ds;
}

} // namespace

// Module metadata for the host: description, flags, read-only security level and the linked
// settings form entry.
void TZaehlringForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Systemeinstellungen - Nummernkreise");
    m.Flags = ffNoMDIChild | ffNoReference;
    m.Security = fsReadOnly;
    m.LinkedForms = {QStringLiteral("TSystemEinstellungForm.PC=Nummernkreise")};
}

// Accepts ASCII digits and letters plus backspace, tab, LF and CR; umlauts, '-', '_' and spaces
// are refused.
bool TZaehlringForm::IdentCharAllowed(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '\b' || u == '\t'
           || u == '\n' || u == '\r';
}

TZaehlringForm::TZaehlringForm(QWidget *parent) : TWin95Form(parent), ui(std::make_unique<Ui::ZaehlringForm>())
{
    FMI = new TFormModuleInfo(this);
    Describe(*FMI);
    // FMI forwards the host's execute call to FMIExecute, which is where the database arrives.
    FMI->OnExecute = [this](TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) {
        FMIExecute(sender, form, args, last);
    };

    // ---- data ----
    TransRead = new db::Transaction(nullptr, db::Transaction::readParams(), this);
    TransRead->setObjectName(QStringLiteral("TransRead"));
    TransWrite = new db::Transaction(nullptr, db::Transaction::writeParams(), this);
    TransWrite->setObjectName(QStringLiteral("TransWrite"));

    dtsZaehlring = new db::DataSet(this);
    dtsZaehlring->setObjectName(QStringLiteral("dtsZaehlring"));
    // Reads run on TransRead, while changes go through TransWrite.
    dtsZaehlring->setTransaction(TransRead);
    dtsZaehlring->setUpdateTransaction(TransWrite);
    dtsZaehlring->setAutoCommit(true);
    // Empty text is kept as an empty string rather than turned into NULL.
    dtsZaehlring->setEmptyStringAsNull(false);
    // New rows take their ID from GEN_ZAEHLRING_ID; ZaehlringBeforePost clears an ID of 0 so that
    // happens.
    dtsZaehlring->setGenerator(QStringLiteral("GEN_ZAEHLRING_ID"));
    // The trailing ID fixes the order of ranges that are equal in all the other keys.
    dtsZaehlring->setSelectSql(kSelect + QStringLiteral("order by Z.IDENT, Z.SUB_IDENT, Z.GUELTIG_VON, Z.GUELTIG_BIS, Z.ID"));
    // Rereads a single row by ID, so a refreshed row also brings its current N.
    dtsZaehlring->setRefreshSql(kSelect + QStringLiteral("where Z.ID = :ID"));
    // A range another administrator saved since it was read is not overwritten: the update
    // carries the DM it was read with; the dataset reports the conflict.
    kit::SetWriteSql(dtsZaehlring, QStringLiteral("ZAEHLRING"), kColumns);
    dtsZaehlring->setDeleteSql(QStringLiteral("delete from ZAEHLRING where ID = :OLD_ID"));
    dtsZaehlring->props(QStringLiteral("IDENT")).label = QStringLiteral("Bezeichnung");
    // FitGrid later overwrites this tag with the identifier column's minimum width.
    dtsZaehlring->props(QStringLiteral("IDENT")).tag = 60;
    dtsZaehlring->props(QStringLiteral("GUELTIG_VON")).label = QStringLiteral("gültig von");
    dtsZaehlring->props(QStringLiteral("GUELTIG_BIS")).label = QStringLiteral("gültig bis");

    updZaehlring = new db::Query(nullptr, TransWrite, this);
    updZaehlring->setObjectName(QStringLiteral("updZaehlring"));
    // Run by ZaehlringAfterPost after each posted update, with the range's generator name and
    // m_neuerWert.
    updZaehlring->setSql(QStringLiteral("EXECUTE PROCEDURE SP_SET_NUMMER (:GENNAME, :NEUER_WERT)"));

    // Tables offered for a range: only names without '$', never ZAEHLRING itself, and no views
    // (those have a view BLR).
    dtsTables = catalogue(this, "dtsTables", TransRead, QStringLiteral(
        "select trim(R.RDB$RELATION_NAME) as RELATION_NAME, R.RDB$DESCRIPTION as DESCRIPTION "
        "from RDB$RELATIONS R "
        "where R.RDB$RELATION_NAME not containing '$' and R.RDB$RELATION_NAME <> 'ZAEHLRING' "
        "and R.RDB$VIEW_BLR is null "
        "order by R.RDB$RELATION_NAME"));
    // Columns of the chosen table whose field source has one of the listed type codes and subtype
    // 0.
    dtsCharFields = catalogue(this, "dtsCharFields", TransRead, QStringLiteral(
        "select trim(RF.RDB$FIELD_NAME) as FIELD_NAME "
        "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "where RF.RDB$RELATION_NAME = :RELATION_NAME and F.RDB$FIELD_TYPE in (14, 37) "
        "and coalesce(F.RDB$FIELD_SUB_TYPE, 0) = 0 "
        "order by RF.RDB$FIELD_NAME"));
    // RELATION_NAME starts empty, so the list stays empty until a table is known.
    dtsCharFields->setParam(QStringLiteral("RELATION_NAME"), QString());
    // Sub-range field choices: one row with an empty name, which FillCombo shows as <kein>, united
    // with the columns that APP$ZAEHLRING_SUBIDENT lists for the identifier (compared
    // case-insensitively) whose type is one of the listed codes.
    dtsIntegerFields = catalogue(this, "dtsIntegerFields", TransRead, QStringLiteral(
        "select cast('' as varchar(63)) as FIELD_NAME from RDB$DATABASE "
        "union "
        "select trim(RF.RDB$FIELD_NAME) "
        "from APP$ZAEHLRING_SUBIDENT S "
        "join RDB$RELATION_FIELDS RF on RF.RDB$RELATION_NAME = upper(trim(S.TABELLE)) "
        "and RF.RDB$FIELD_NAME = upper(trim(S.SUB_IDENT_FIELD)) "
        "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "where upper(S.IDENT) = upper(cast(:IDENT as varchar(60))) and F.RDB$FIELD_TYPE in (7, 8) "
        "and coalesce(F.RDB$FIELD_SUB_TYPE, 0) = 0 "
        "order by 1"));
    dtsIntegerFields->setParam(QStringLiteral("IDENT"), QString());

    // ---- widgets ----
    ui->setupUi(this);
    ToolsToolbar = new QToolBar(this);
    ToolsToolbar->setObjectName(QStringLiteral("ToolsToolbar"));
    Navigator = new TExtNavigator(ToolsToolbar);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setDataSet(dtsZaehlring);
    ToolsToolbar->addWidget(Navigator);
    ui->layToolbar->addWidget(ToolsToolbar);
    lbNurLesen = ui->lbNurLesen;
    dbgZaehlring = ui->dbgZaehlring;
    edIdent = ui->edIdent;
    edSubIdent = ui->edSubIdent;
    edGueltigVon = ui->edGueltigVon;
    edGueltigBis = ui->edGueltigBis;
    edStartwert = ui->edStartwert;
    edFormatMaske = ui->edFormatMaske;
    btnFormatMaske = ui->btnFormatMaske;
    cbEindeutig = ui->cbEindeutig;
    cbNurLesen = ui->cbNurLesen;
    cbTabelle = ui->cbTabelle;
    cbFeld = ui->cbFeld;
    cbFilterfeld = ui->cbFilterfeld;
    edGenerator = ui->edGenerator;
    edLetzterWert = ui->edLetzterWert;

    // The grid shows three columns; FitGrid sets initial widths only when exactly these three are
    // present.
    ZaehlringModel = new db::DataSetModel(dtsZaehlring, this);
    ZaehlringModel->setColumns({QStringLiteral("IDENT"), QStringLiteral("GUELTIG_VON"), QStringLiteral("GUELTIG_BIS")});
    dbgZaehlring->setModel(ZaehlringModel);
    dbgZaehlring->verticalHeader()->setDefaultSectionSize(dbgZaehlring->fontMetrics().height() + 6);
    // Viewport resizes refit the columns in eventFilter, and key presses in edIdent are checked
    // there too.
    dbgZaehlring->viewport()->installEventFilter(this);
    edIdent->installEventFilter(this);
    kit::DateEntryFilter::install(edGueltigVon);
    kit::DateEntryFilter::install(edGueltigBis);
    // One binder links the detail panel's editors to dtsZaehlring; ApplyReadOnly switches it
    // between editable and read-only.
    Binder = new db::FieldBinder(dtsZaehlring, this);
    kit::BindFields(ui->pnlDetail, {Binder});
    kit::KeepFieldsReadable(ui->pnlDetail);

    // ---- events ----
    dtsZaehlring->onNewRecord += [this](db::DataSet &ds) { ZaehlringNewRecord(ds); };
    // beforePost records whether the post is an update and which counter value to set; afterPost
    // consumes and resets both.
    dtsZaehlring->beforePost += [this](db::DataSet &ds) { ZaehlringBeforePost(ds); };
    dtsZaehlring->afterPost += [this](db::DataSet &ds) { ZaehlringAfterPost(ds); };
    dtsZaehlring->afterScroll += [this](db::DataSet &) { ZaehlringAfterScroll(); };
    // m_showing breaks the loop between this handler and the grid's currentRowChanged handler
    // below, since selecting the row here would otherwise move the dataset again.
    connect(dtsZaehlring, &db::DataSet::currentChanged, this, [this](int row) {
        if (m_showing)
            return;
        m_showing = true;
        if (row >= 0)
            dbgZaehlring->selectRow(row);
        else
            dbgZaehlring->clearSelection();
        m_showing = false;
    });
    connect(dtsZaehlring, &db::DataSet::stateChanged, this, [this](db::DataSet::State s) {
        // A new record has neither table nor identifier yet, so both field lists are reopened for
        // empty values.
        if (s == db::DataSet::Insert) {
            OpenCharFields(QString());
            OpenIntegerFields(QString());
        }
        if (s == db::DataSet::Browse && !GetLocked()) {
            // After a cancel: the lists of the record shown again.
            const QString table = dtsZaehlring->fieldByName(QStringLiteral("RELATION_NAME")).asString();
            // Reopening only when the table differs spares a query on each post or cancel that
            // keeps the same table.
            if (table != dtsCharFields->param(QStringLiteral("RELATION_NAME")).toString())
                OpenCharFields(table);
        }
        ShowChoices();
        ShowGenerator();
    });
    connect(dtsZaehlring, &db::DataSet::reset, this, [this] {
        ShowChoices();
        ShowGenerator();
    });
    connect(dbgZaehlring->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                // Ignored while the form itself sets the selection, for an invalid index, before
                // the data is open, or when the row already is the current record.
                if (m_showing || !cur.isValid() || !dtsZaehlring->isOpen() || cur.row() == dtsZaehlring->recNo())
                    return;
                // If moveTo throws, the second lambda reselects the current record under
                // m_showing, so the grid does not trigger another move.
                kit::Guarded(
                    this, QStringLiteral("TZaehlringForm.dbgZaehlringCellClick"), [&] { dtsZaehlring->moveTo(cur.row()); },
                    [this] {
                        // The grid goes back to the range still shown.
                        m_showing = true;
                        dbgZaehlring->selectRow(dtsZaehlring->recNo());
                        m_showing = false;
                    });
            });
    Navigator->OnButtonClick = [this](TExtNavigator *, int button, bool &handled) {
        // Only Insert is handled here: it appends a row, focuses the identifier and sets handled.
        if (button != TExtNavigator::nbInsert)
            return;
        dtsZaehlring->append();
        edIdent->setFocus();
        handled = true;
    };
    connect(btnFormatMaske, &QToolButton::clicked, this, &TZaehlringForm::EditMask);
    // activated fires only for user choices, so ShowChoices setting indexes in code never reaches
    // ChoiceEdited.
    connect(cbTabelle, &QComboBox::activated, this, [this] { ChoiceEdited(cbTabelle, QStringLiteral("RELATION_NAME")); });
    connect(cbFeld, &QComboBox::activated, this, [this] { ChoiceEdited(cbFeld, QStringLiteral("FIELD_NAME")); });
    connect(cbFilterfeld, &QComboBox::activated, this,
            [this] { ChoiceEdited(cbFilterfeld, QStringLiteral("SUB_IDENT_FIELD")); });
    // A typed identifier offers its own sub-range fields at once.
    connect(edIdent, &QLineEdit::editingFinished, this, [this] {
        // A changed identifier reloads the sub-range fields only while editing; in Browse the
        // scroll handler already loaded them.
        if (!dtsZaehlring->isOpen() || !dtsZaehlring->isEditing())
            return;
        // Comparing with the current parameter skips the reload when the text is unchanged.
        if (edIdent->text() != dtsIntegerFields->param(QStringLiteral("IDENT")).toString()) {
            OpenIntegerFields(edIdent->text());
            ShowChoices();
        }
    });
}

TZaehlringForm::~TZaehlringForm() = default;

// Applied before any database arrives, so the controls match the rights from the start.
void TZaehlringForm::FormCreate() { ApplyReadOnly(); }

void TZaehlringForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    // A negative last means there are no arguments; setDatabase(nullptr) then does nothing.
    setDatabase(last >= 0 ? kit::DatabaseArg(args, 0) : nullptr);
}

void TZaehlringForm::setDatabase(db::Database *d)
{
    // Told again about the same database (the module protocol and the page contract both
    // reach here when the settings dialog opens), the page stays as it is.
    if (!d || (d == m_db && dtsZaehlring->isOpen()))
        return;
    // Stored before Activate, which returns at once when m_db is null.
    m_db = d;
    Activate();
}

void TZaehlringForm::Activate()
{
    if (!m_db)
        return;
    kit::SetupDatabase(this, m_db, nullptr);
    ApplyReadOnly();
    {
        // The choice lists open without the range handlers following them.
        kit::FormLock lock(this);
        // fetchAll loads every table before FillCombo, which walks recordCount rows.
        if (!dtsTables->isOpen()) {
            dtsTables->open();
            dtsTables->fetchAll();
        }
        FillCombo(cbTabelle, dtsTables, QStringLiteral("RELATION_NAME"), false);
        if (!dtsCharFields->isOpen())
            dtsCharFields->open();
        if (!dtsIntegerFields->isOpen())
            dtsIntegerFields->open();
    }
    // Opened outside the lock, so its first afterScroll loads the field lists for the first range.
    if (!dtsZaehlring->isOpen())
        dtsZaehlring->open();
    ShowChoices();
    ShowGenerator();
    FitGrid();
}

void TZaehlringForm::ApplyReadOnly()
{
    const bool ro = FMI->ReadOnly();
    // 0 allows no update kinds at all; ukAll allows every kind.
    dtsZaehlring->setAllowedUpdateKinds(ro ? 0 : db::DataSet::ukAll);
    Navigator->setReadOnly(ro);
    // Read-only editors keep showing every value; they only refuse typing.
    Binder->setReadOnly(ro);
    // These four write through EditMask and ChoiceEdited rather than the binder, so they are
    // disabled directly.
    for (QWidget *w : {static_cast<QWidget *>(btnFormatMaske), static_cast<QWidget *>(cbTabelle),
                       static_cast<QWidget *>(cbFeld), static_cast<QWidget *>(cbFilterfeld)})
        w->setEnabled(!ro);
    lbNurLesen->setVisible(ro);
    setWindowTitle(ro ? QStringLiteral("Nummernkreise (nur Lesezugriff)") : QStringLiteral("Nummernkreise"));
    setStatusHint(ro ? QStringLiteral("Nummernkreise (nur Lesezugriff)") : QString());
    Navigator->updateState();
}

void TZaehlringForm::FitGrid()
{
    QHeaderView *h = dbgZaehlring->horizontalHeader();
    // The identifier column never becomes narrower than its heading.
    const int identMin = std::max(60, h->count() > 0 ? h->sectionSizeHint(0) : 0);
    // The initial widths are set once, and only when the model reports exactly three columns.
    if (!m_widthsSet && dbgZaehlring->model()->columnCount() == 3) {
        // The dates take what they need (or their heading); the identifier gets the rest.
        const int date = dbgZaehlring->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 14;
        const int von = std::max(date, h->sectionSizeHint(1)), bis = std::max(date, h->sectionSizeHint(2));
        dbgZaehlring->setColumnWidth(0, identMin);
        dbgZaehlring->setColumnWidth(1, von);
        dbgZaehlring->setColumnWidth(2, bis);
        // The grid has no horizontal scroll bar: it is never narrower than its three columns.
        const int all = identMin + von + bis + 2 * dbgZaehlring->frameWidth()
                        + dbgZaehlring->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dbgZaehlring);
        // Example: 60 + 80 + 90 + 2 for the frame + 16 for the scroll bar = 248, which is above
        // the 220 floor.
        dbgZaehlring->setMinimumWidth(std::max(220, all));
        m_widthsSet = true;
    }
    // The free width goes to the identifier, which never becomes narrower than its heading.
    dtsZaehlring->props(QStringLiteral("IDENT")).tag = identMin;
    if (dbgZaehlring->columnWidth(0) < identMin)
        dbgZaehlring->setColumnWidth(0, identMin);
    kit::FitGridColumns(dbgZaehlring);
}

bool TZaehlringForm::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == dbgZaehlring->viewport() && ev->type() == QEvent::Resize) {
        FitGrid();
        // Returning false lets the viewport handle its own resize as well.
        return false;
    }
    if (obj == edIdent && ev->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(ev);
        // Paste inserts the clipboard text with every refused or control character removed: "Re-24
        // a" becomes "Re24a".
        if (ke->matches(QKeySequence::Paste)) {
            QString text = QApplication::clipboard()->text();
            text.removeIf([](QChar c) { return !IdentCharAllowed(c) || c.unicode() < 0x20; });
            // In a read-only editor the paste is still swallowed, but nothing is inserted.
            if (!edIdent->isReadOnly())
                edIdent->insert(text);
            return true;
        }
        // Keys without a printable character (navigation, shortcuts) pass.
        for (QChar c : ke->text())
            if (c.unicode() >= 0x20 && c.unicode() != 0x7f && !IdentCharAllowed(c))
                return true;
        return false;
    }
    return TWin95Form::eventFilter(obj, ev);
}

void TZaehlringForm::resizeEvent(QResizeEvent *e)
{
    TWin95Form::resizeEvent(e);
    FitGrid();
}

void TZaehlringForm::showEvent(QShowEvent *e)
{
    TWin95Form::showEvent(e);
    FitGrid();
}

// ---- ranges ----

void TZaehlringForm::ZaehlringNewRecord(db::DataSet &ds)
{
    // A new range starts not unique and not read-only, with creation and change time both set to
    // now.
    const QDateTime now = QDateTime::currentDateTime();
    ds.fieldByName(QStringLiteral("EINDEUTIG")).setInteger(0);
    ds.fieldByName(QStringLiteral("NUR_LESEN")).setInteger(0);
    ds.fieldByName(QStringLiteral("DC")).setDateTime(now);
    ds.fieldByName(QStringLiteral("DM")).setDateTime(now);
}

void TZaehlringForm::ZaehlringBeforePost(db::DataSet &ds)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Stored for ZaehlringAfterPost, which runs when the dataset has already left Edit.
    m_postIsUpdate = ds.state() == db::DataSet::Edit;
    m_neuerWert = -1;
    if (!m_postIsUpdate) {
        // A range without ID gets the next value of GEN_ZAEHLRING_ID (drawn by the dataset).
        db::Field id = ds.fieldByName(QStringLiteral("ID"));
        // An ID of 0 counts as none and is cleared so the generator fills it; any other ID is
        // kept.
        if (!id.isNull() && id.asInt64() == 0)
            id.clear();
        // A DC already set by the new-record handler is kept; only an empty DC gets now.
        if (ds.fieldByName(QStringLiteral("DC")).isNull())
            ds.fieldByName(QStringLiteral("DC")).setDateTime(now);
    } else {
        const db::Field n = ds.fieldByName(QStringLiteral("N"));
        // N counts as changed when its nullness changed or the values differ: 41 to 41 is no
        // change, null to 5 is a change.
        const bool changed = n.isNull() != n.oldValue().isNull()
                             || (!n.isNull() && n.value().toLongLong() != n.oldValue().toLongLong());
        // A value changed to null is not passed on, and m_neuerWert stays -1.
        if (changed && !n.isNull()) {
            const qint64 v = n.value().toLongLong();
            // -1 is the lowest value accepted; throwing here stops the post.
            if (v < -1)
                throw std::runtime_error(
                    QStringLiteral("Der letzte Wert eines Nummernkreises darf nicht kleiner als -1 sein.").toStdString());
            m_neuerWert = v;
        }
    }
    // DM is stamped on every post, whether insert or update.
    ds.fieldByName(QStringLiteral("DM")).setDateTime(now);
}

void TZaehlringForm::ZaehlringAfterPost(db::DataSet &ds)
{
    // Read before reopenAt, which replaces the current row.
    const qint64 id = ds.fieldByName(QStringLiteral("ID")).asInt64();
    // Inserts skip the procedure call; every update runs it with m_neuerWert, which is -1 when N
    // was not changed.
    if (m_postIsUpdate)
        kit::Guarded(
            this, QStringLiteral("TZaehlringForm.dtsZaehlringAfterPost"),
            [&] {
                // Runs on TransWrite and commits it; if that fails, the second lambda rolls back
                // whatever is still active.
                TransWrite->ensureStarted();
                updZaehlring->setParam(QStringLiteral("GENNAME"), QStringLiteral("GEN_NUMMER_%1").arg(id));
                updZaehlring->setParam(QStringLiteral("NEUER_WERT"), QVariant(qlonglong(m_neuerWert)));
                updZaehlring->exec();
                TransWrite->commit();
            },
            [this] {
                if (TransWrite->isActive())
                    TransWrite->rollback();
            });
    // Cleared so the next post starts from the defaults.
    m_postIsUpdate = false;
    m_neuerWert = -1;
    // Sort order and counter as stored.
    ds.reopenAt(QVariant(qlonglong(id)));
}

void TZaehlringForm::ZaehlringAfterScroll()
{
    // While the form is locked, as in Activate, scrolling refreshes nothing.
    if (GetLocked())
        return;
    OpenIntegerFields(dtsZaehlring->fieldByName(QStringLiteral("IDENT")).asString());
    const QString table = dtsZaehlring->fieldByName(QStringLiteral("RELATION_NAME")).asString();
    // The text-field list is reopened only for another table or when it is closed, which spares a
    // query per scroll.
    if (table != dtsCharFields->param(QStringLiteral("RELATION_NAME")).toString() || !dtsCharFields->isOpen())
        OpenCharFields(table);
    ShowChoices();
    ShowGenerator();
}

void TZaehlringForm::OpenCharFields(const QString &table)
{
    // Until the transaction has a database, nothing is opened.
    if (!dtsCharFields->transaction() || !dtsCharFields->transaction()->database())
        return;
    dtsCharFields->close();
    // Trimmed and upper-cased: a stored " kunde" asks for "KUNDE".
    dtsCharFields->setParam(QStringLiteral("RELATION_NAME"), table.trimmed().toUpper());
    dtsCharFields->open();
    dtsCharFields->fetchAll();
}

void TZaehlringForm::OpenIntegerFields(const QString &ident)
{
    if (!dtsIntegerFields->transaction() || !dtsIntegerFields->transaction()->database())
        return;
    dtsIntegerFields->close();
    // Only trimmed, because the query upper-cases both sides of the comparison itself.
    dtsIntegerFields->setParam(QStringLiteral("IDENT"), ident.trimmed());
    dtsIntegerFields->open();
    dtsIntegerFields->fetchAll();
}

void TZaehlringForm::FillCombo(QComboBox *c, db::DataSet *ds, const QString &field, bool withNone)
{
    // The combo's signals are blocked while it is cleared and refilled.
    const QSignalBlocker block(c);
    c->clear();
    // A closed dataset leaves the combo empty.
    if (!ds->isOpen())
        return;
    const int col = ds->fieldIndex(field);
    // Only dtsTables has DESCRIPTION; for the other lists desc is -1 and no tooltips are set.
    const int desc = ds->fieldIndex(QStringLiteral("DESCRIPTION"));
    for (int r = 0; r < ds->recordCount(); ++r) {
        const QString name = ds->rowValue(r, col).toString().trimmed();
        // With withNone, an empty name becomes the <kein> item with empty data; without it, the
        // empty name is added as an ordinary item.
        if (name.isEmpty() && withNone) {
            c->addItem(QStringLiteral("<kein>"), QString());
            continue;
        }
        c->addItem(name, name);
        if (desc >= 0) {
            const QString d = ds->rowValue(r, desc).toString().trimmed();
            if (!d.isEmpty())
                c->setItemData(c->count() - 1, d, Qt::ToolTipRole);
        }
    }
}

void TZaehlringForm::ShowChoices()
{
    FillCombo(cbFeld, dtsCharFields, QStringLiteral("FIELD_NAME"), false);
    FillCombo(cbFilterfeld, dtsIntegerFields, QStringLiteral("FIELD_NAME"), true);
    // has is false when there is no data or no current row, and every combo then shows no
    // selection.
    const bool has = dtsZaehlring->isOpen() && dtsZaehlring->recNo() >= 0;
    auto select = [&](QComboBox *c, const QString &field, bool none) {
        const QSignalBlocker block(c);
        if (!has) {
            c->setCurrentIndex(-1);
            return;
        }
        const QString v = dtsZaehlring->fieldByName(field).asString().trimmed();
        // Lookup by data first, then by text ignoring case: a stored "kunde" finds the item
        // "KUNDE". An empty value selects <kein> where allowed, else nothing, and a name not in
        // the list leaves the combo blank.
        int i = v.isEmpty() ? (none ? c->findData(QString()) : -1) : c->findData(v);
        if (i < 0 && !v.isEmpty())
            i = c->findText(v, Qt::MatchFixedString);
        c->setCurrentIndex(i);
    };
    select(cbTabelle, QStringLiteral("RELATION_NAME"), false);
    select(cbFeld, QStringLiteral("FIELD_NAME"), false);
    select(cbFilterfeld, QStringLiteral("SUB_IDENT_FIELD"), true);
}

void TZaehlringForm::ShowGenerator()
{
    const bool has = dtsZaehlring->isOpen() && dtsZaehlring->recNo() >= 0;
    const db::Field id = has ? dtsZaehlring->fieldByName(QStringLiteral("ID")) : db::Field(dtsZaehlring, -1);
    // Built the same way as in kSelect and ZaehlringAfterPost: ID 7 shows GEN_NUMMER_7, while a
    // null ID or 0 shows nothing.
    edGenerator->setText(has && !id.isNull() && id.asInt64() != 0 ? QStringLiteral("GEN_NUMMER_%1").arg(id.asInt64())
                                                                   : QString());
    // A new range has no counter yet: its generator comes with the saved row.
    edLetzterWert->setReadOnly(FMI->ReadOnly() || dtsZaehlring->state() == db::DataSet::Insert);
}

void TZaehlringForm::ensureEditing()
{
    // Insert and Edit are left as they are; only Browse starts an edit.
    if (dtsZaehlring->state() == db::DataSet::Browse)
        dtsZaehlring->edit();
}

void TZaehlringForm::ChoiceEdited(QComboBox *c, const QString &field)
{
    kit::Guarded(
        this, QStringLiteral("TZaehlringForm.") + c->objectName() + QStringLiteral("Change"),
        [&] {
            // Without open data or a current record there is nothing to write.
            if (!dtsZaehlring->isOpen() || dtsZaehlring->recNo() < 0)
                return;
            // Taken before the edit starts: entering edit state shows the stored choice again.
            const int i = c->currentIndex();
            // The item data holds the name; the <kein> item and no selection both write an empty
            // string.
            const QString value = i >= 0 ? c->itemData(i).toString() : QString();
            ensureEditing();
            dtsZaehlring->fieldByName(field).setString(value);
            if (field == QLatin1String("RELATION_NAME")) {
                OpenCharFields(value);
                // A column the new table does not have is no choice any more.
                const QString cur = dtsZaehlring->fieldByName(QStringLiteral("FIELD_NAME")).asString().trimmed();
                // Example: switching from table A to table B clears FIELD_NAME "NR" unless B's
                // text-field list has NR.
                if (!cur.isEmpty() && !dtsCharFields->locate(QStringLiteral("FIELD_NAME"), cur))
                    dtsZaehlring->fieldByName(QStringLiteral("FIELD_NAME")).setString(QString());
            }
            ShowChoices();
        },
        [this] { ShowChoices(); });
}

void TZaehlringForm::EditMask()
{
    // Read-only, or no current range: the dialog does not open.
    if (FMI->ReadOnly() || !dtsZaehlring->isOpen() || dtsZaehlring->recNo() < 0)
        return;
    // Opened with the editor's text, so the dialog's Reset and OK compare against what is shown.
    TNumMaskDlg dlg(edFormatMaske->text(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    kit::Guarded(this, QStringLiteral("TZaehlringForm.btnFormatMaskeClick"), [&] {
        ensureEditing();
        const QString mask = dlg.Mask();
        dtsZaehlring->fieldByName(QStringLiteral("FORMAT_MASKE")).setString(mask);
        // The editor is set as well, so the new mask shows at once.
        edFormatMaske->setText(mask);
    });
}

void TZaehlringForm::FormDestroy()
{
    // Typed changes are saved rather than dropped with the page. When that fails, the page is
    // going anyway: the user is told that the change was not saved.
    // Called while the failure is handled: the protocol gets it, the user a message unless the
    // range was saved by someone else (then the message says what happened).
    auto dropPending = [this](bool conflict) {
        Systools::HandleException(QStringLiteral("TZaehlringForm.FormDestroy().dtsZaehlring"), this, conflict);
        if (conflict)
            Dialogs::message(this, QStringLiteral("Der Nummernkreis wurde inzwischen von einem anderen Benutzer "
                                                  "geändert. Ihre Änderung wurde nicht gespeichert."),
                             Dialogs::Icon::Warning);
        // cancel drops the unsaved change so the page can close.
        dtsZaehlring->cancel();
    };
    if (dtsZaehlring->isEditing()) {
        try {
            dtsZaehlring->post();
        } catch (const db::DbError &e) {
            // Only a DbError of kind UpdateConflict counts as a conflict; any other failure just
            // drops the change.
            dropPending(e.kind() == db::DbError::Kind::UpdateConflict);
        } catch (...) {
            dropPending(false);
        }
    }
    // The page's transactions end with it; one whose commit fails is rolled back as it goes.
    for (db::Transaction *tr : {TransWrite, TransRead})
        kit::EndTransaction(this, QStringLiteral("TZaehlringForm.FormDestroy().") + tr->objectName(), tr);
}
