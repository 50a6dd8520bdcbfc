/*
 * Base form for a list dataset and a record dataset. Both read through TransRead, and the record
 * writes through TransWrite with auto-commit. setDataSets hooks the datasets' events, and AdoptUi
 * wires widgets marked by the "kit" property. FormCreate then runs fixed steps and opens the
 * datasets. List and record follow each other's moves inside FormLock, and GetLocked keeps the
 * handlers from re-entering during reopens. In keyed mode the record's select is wrapped to fetch
 * one row by KIT_KEY, and navigation moves the list instead. Deleting goes through DeleteRecord or
 * SoftDelete, which sets DD so that the Where macro hides the row. FormDestroy ends both
 * transactions.
 */
#include "recordform.h"
#include "scoped.h"

#include "griddelegate.h"
#include "guarded.h"
#include "formfit.h"
#include "platform/db/datasetmodel.h"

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
#include "platform/dbwidgets/fieldbinder.h"
#include "platform/db/transaction.h"

#include <QDateTime>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace kit {

RecordForm::RecordForm(QWidget *parent) : TWin95Form(parent)
{
    // The module info calls back into the form for executing with arguments and for global
    // changes.
    FMI = new TFormModuleInfo(this);
    FMI->OnExecute = [this](TFormModuleInfo *s, QWidget *f, const QVariantList &a, int last) { FMIExecute(s, f, a, last); };
    FMI->OnGlobalChanged = [this](TFormModuleInfo *s, int flags) { FMIGlobalChanged(s, flags); };
    // Both transactions are children of the form. FormDestroy ends them explicitly.
    TransRead = new db::Transaction(nullptr, db::Transaction::readParams(), this);
    TransRead->setObjectName(QStringLiteral("TransRead"));
    TransWrite = new db::Transaction(nullptr, db::Transaction::writeParams(), this);
    TransWrite->setObjectName(QStringLiteral("TransWrite"));
}

RecordForm::~RecordForm() = default;

void RecordForm::setDataSets(db::DataSet *list, db::DataSet *record)
{
    m_list = list;
    m_record = record;
    // The kit's handlers come first; a form adds its own to the same events after this call.
    if (list) {
        // The list only reads, so it needs no write transaction.
        list->setTransaction(TransRead);
        // List moves drive the record only while m_recordFollowsList is set.
        list->afterScroll += [this](db::DataSet &) {
            if (m_recordFollowsList)
                listScrolled();
        };
    }
    if (record) {
        record->setTransaction(TransRead);
        // The record reads with TransRead but posts through TransWrite, committing each post.
        record->setUpdateTransaction(TransWrite);
        record->setAutoCommit(true);
        record->afterScroll += [this](db::DataSet &) {
            if (m_listFollowsRecord)
                recordScrolled();
        };
        // SoftDelete reopens list and record itself, and the form's own reopens hold the lock, so
        // AfterPost is skipped in both cases.
        record->afterPost += [this](db::DataSet &) {
            if (!m_inSoftDelete && !GetLocked())
                AfterPost();
        };
        record->onNewRecord += [this](db::DataSet &ds) { newRecord(ds); };
        // Kept so setKeyedRecord can wrap this select and later restore it.
        m_plainSelect = record->selectSql();
        record->beforePost += [this](db::DataSet &ds) { beforePost(ds); };
        // Every dataset delete goes to the form's DeleteRecord. The Abort throw then stops the
        // dataset's own delete SQL.
        record->beforeDelete += [this](db::DataSet &) {
            DeleteRecord();
            throw db::Abort();
        };
    }
}

void RecordForm::AdoptUi(const Lookups &lookups, const QList<db::FieldBinder *> &more)
{
    // The binder for the record is created once, on the first call.
    if (!m_binder && m_record)
        m_binder = new db::FieldBinder(m_record, this);
    QList<db::FieldBinder *> binders;
    if (m_binder)
        binders << m_binder;
    for (db::FieldBinder *b : more)
        binders << b;
    QWidget *caption1 = nullptr, *edit1 = nullptr, *caption2 = nullptr, *edit2 = nullptr;
    // Each child with a non-empty "kit" property takes a role. Unknown roles are ignored.
    for (QWidget *w : findChildren<QWidget *>()) {
        const QString role = w->property("kit").toString();
        if (role.isEmpty())
            continue;
        if (role == QLatin1String("navigator"))
            setNavigator(qobject_cast<TExtNavigator *>(w));
        else if (role == QLatin1String("pages"))
            setPages(qobject_cast<QTabWidget *>(w));
        else if (role == QLatin1String("pick"))
            addPickButton(w);
        else if (role == QLatin1String("privileged"))
            addPrivilegedWidget(w);
        else if (role == QLatin1String("caption1"))
            caption1 = w;
        else if (role == QLatin1String("edit1"))
            edit1 = w;
        else if (role == QLatin1String("caption2"))
            caption2 = w;
        else if (role == QLatin1String("edit2"))
            edit2 = w;
        else if (role == QLatin1String("list")) {
            auto *view = qobject_cast<QTableView *>(w);
            // A "list" widget that is not a table view, or a form without a list dataset, is
            // skipped.
            if (!view || !m_list)
                continue;
            auto *model = new db::DataSetModel(m_list, view);
            // Column names come from a comma-separated property, trimmed and upper-cased, e.g.
            // "name, id" becomes NAME and ID. Without the property the model keeps its default
            // columns.
            const QStringList columns = w->property("columns").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            QStringList fields;
            for (const QString &c : columns)
                fields << c.trimmed().toUpper();
            if (!fields.isEmpty())
                model->setColumns(fields);
            view->setModel(model);
            QList<int> widths;
            // For example, "20,0,8" gives widths of 20 and 8 average characters. The 0 lets that
            // column take its heading's width.
            for (const QString &c : w->property("widths").toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
                widths << c.trimmed().toInt();
            if (!widths.isEmpty())
                FitColumns(view, widths);
            setListView(view);
        }
    }
    // The characteristic fields are set when either caption exists, and missing widgets are passed
    // as null.
    if (caption1 || caption2)
        setCharacteristicFields(qobject_cast<QLabel *>(caption1), edit1, qobject_cast<QLabel *>(caption2), edit2);
    if (!binders.isEmpty())
        BindFields(this, binders, lookups);
}

void RecordForm::setNavigator(TExtNavigator *nav)
{
    m_nav = nav;
    if (!nav)
        return;
    if (m_record)
        nav->setDataSet(m_record);
    // Navigator clicks go through NavigatorClick first, which can take over delete, maintenance,
    // refresh and keyed moves.
    nav->OnButtonClick = [this](TExtNavigator *, int button, bool &handled) { NavigatorClick(button, handled); };
}

void RecordForm::setKeyedRecord(bool on)
{
    // Returns without a record or when the mode is unchanged, so the select is never wrapped
    // twice.
    if (!m_record || on == m_keyed)
        return;
    m_keyed = on;
    if (on) {
        m_plainSelect = m_record->selectSql();
        // For example, "select * from T" becomes "select * from (select * from T) KIT_REC where
        // KIT_REC.ID = :KIT_KEY". The null key matches nothing until syncRecordToList sets it.
        m_record->setSelectSql(QStringLiteral("select * from (") + m_plainSelect
                               + QStringLiteral(") KIT_REC where KIT_REC.ID = :KIT_KEY"));
        m_record->setParam(QStringLiteral("KIT_KEY"), QVariant());
    } else {
        // Restores the select saved when the keyed mode was turned on.
        m_record->setSelectSql(m_plainSelect);
    }
}

void RecordForm::setListView(QTableView *view)
{
    m_view = view;
    if (!view || !m_list)
        return;
    // The list's cells are plain one-line texts: the quick cell painter draws them.
    if (view->itemDelegate() && view->itemDelegate()->metaObject() == &QStyledItemDelegate::staticMetaObject)
        view->setItemDelegate(new GridDelegate(view));
    // The view's current row moves the list; the list's moves select the row in the view.
    auto follow = [this]() {
        // Moves the view's current row to the list's row.
        if (!m_view || !m_list || !m_list->isOpen() || !m_view->selectionModel())
            return;
        const int row = m_list->recNo();
        const QModelIndex cur = m_view->selectionModel()->currentIndex();
        // Returns when the view already stands on that row. This also stops the loop with the
        // currentRowChanged handler below.
        if (row < 0 || (cur.isValid() && cur.row() == row))
            return;
        // The current column is kept, so horizontal position survives the move.
        const QModelIndex idx = m_view->model()->index(row, qMax(0, cur.column()));
        m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(idx);
    };
    connect(m_list, &db::DataSet::currentChanged, view, follow);
    // Queued, the call runs after the reset has been handled and the rows exist again.
    connect(m_list, &db::DataSet::reset, view, follow, Qt::QueuedConnection);
    auto hook = [this]() {
        if (!m_view || !m_view->selectionModel())
            return;
        connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &cur) {
                    // Ignores changes that the follow lambda made itself, where the row already
                    // equals recNo.
                    if (!cur.isValid() || !m_list || !m_list->isOpen() || cur.row() == m_list->recNo())
                        return;
                    try {
                        // A failing move, such as a failed save, is reported under ".ListMove",
                        // because a slot must not throw into the view.
                        m_list->moveTo(cur.row());
                    } catch (...) {
                        Systools::HandleException(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".ListMove"), this, false);
                    }
                });
    };
    // The selection model is hooked once, as it stands now.
    hook();
}

void RecordForm::RunMaintenance()
{
    // Maintenance needs the form's maintenance flag and a system user.
    if (!m_maintenance || !User::IsSystemUser())
        return;
    const QString context = QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Wartung");
    // An edit that cannot be saved stops maintenance before anything is swept.
    if (!SavePending())
        return;
    // The current ID is kept so that the reopen returns to the same record.
    const qint64 keep = CurrentID();
    WaitCursor wait;
    // The sweep and the reopen are guarded separately, so the datasets are reopened even when the
    // sweep fails.
    Guarded(this, context, [this]() {
        FormLock lock(this);
        Sweep();
    });
    Guarded(this, context, [this, keep]() { ReopenDataSets(keep, true); });
}

QString RecordForm::DeleteQuestion()
{
    return QStringLiteral("Datensatz löschen?");
}

QString RecordForm::DeleteQuestionNamingDefects(const QString &name, const QString &condition)
{
    // A record without an ID gets the plain question.
    const qint64 id = CurrentID();
    if (id <= 0)
        return RecordForm::DeleteQuestion();
    // Uses its own short read transaction, committed after the count.
    db::Transaction tr(Dm::DatenModul()->Database(), db::Transaction::readParams());
    tr.start();
    // The caller's condition may refer to :ID, which is bound to the current record's ID. Only
    // defects without DD are counted.
    const int n = db::Query::selectValue(tr, QStringLiteral("select count(*) from FEHLER where DD is NULL and (%1)").arg(condition),
                                         {{QStringLiteral("ID"), id}})
                      .toInt();
    tr.commit();
    if (n == 0)
        return RecordForm::DeleteQuestion();
    // For example, n = 1 reads "... in 1 Fehler eingetragen" and n = 3 reads "... in 3 Fehlern
    // eingetragen".
    return QStringLiteral("\u201E%1\u201C ist in %2 %3 eingetragen. Trotzdem löschen?")
        .arg(name.trimmed())
        .arg(n)
        .arg(n == 1 ? QStringLiteral("Fehler") : QStringLiteral("Fehlern"));
}

void RecordForm::NavigatorClick(int button, bool &handled)
{
    // The form's question replaces the navigator's own, but only for a stored record in browse.
    // Otherwise the navigator handles delete as usual.
    if (button == TExtNavigator::nbDelete && m_record && m_record->isOpen() && m_record->recordCount() > 0
        && !m_record->isEditing()) {
        // The form's own question (which may say what refers to the record), then the delete.
        handled = true;
        // del triggers beforeDelete, which runs DeleteRecord and then aborts the dataset's own
        // delete.
        if (Dialogs::question(window(), DeleteQuestion()) == Dialogs::Yes)
            m_record->del();
        return;
    }
    // The extra button runs maintenance on forms that have it.
    if (button == TExtNavigator::nbExtra && m_maintenance) {
        handled = true;
        RunMaintenance();
        return;
    }
    // Refresh is taken over only in Browse state, so pending input is never dropped by it.
    if (button == TExtNavigator::nbRefresh && m_list && m_record && m_record->state() == db::DataSet::Browse) {
        // Refreshing shows other users' changes in the list as well as in the record.
        ReopenDataSets(CurrentID());
        handled = true;
        return;
    }
    // A keyed record holds one row, so first, prior, next and last move the list, whose
    // afterScroll reopens the record.
    if (!m_keyed || !m_list || !m_list->isOpen())
        return;
    switch (button) {
    case TExtNavigator::nbFirst: m_list->first(); break;
    case TExtNavigator::nbPrior: m_list->prior(); break;
    case TExtNavigator::nbNext: m_list->next(); break;
    case TExtNavigator::nbLast: m_list->last(); break;
    // Other buttons stay with the navigator, and handled is left as it was.
    default: return;
    }
    handled = true;
}

void RecordForm::syncRecordToList()
{
    if (!m_record || !m_list)
        return;
    // The ID of the list's current row, or null when the list is closed, empty or has no current
    // row.
    const QVariant id = m_list->isOpen() && m_list->recordCount() > 0 && m_list->recNo() >= 0
                            ? m_list->fieldByName(QStringLiteral("ID")).value()
                            : QVariant();
    if (m_keyed) {
        // Skips the reopen when the record already shows that ID and is not being edited.
        if (m_record->isOpen() && m_record->recordCount() > 0 && !m_record->isEditing()
            && m_record->fieldByName(QStringLiteral("ID")).value() == id && !id.isNull())
            return;
        m_record->close();
        // A null ID opens the keyed record empty.
        m_record->setParam(QStringLiteral("KIT_KEY"), id);
        m_record->open();
    } else if (m_record->isOpen() && !id.isNull()) {
        // A non-keyed record holds every row, so it only locates the ID.
        m_record->locate(QStringLiteral("ID"), id);
    }
}

bool RecordForm::ReopenDataSets(qint64 id, bool withLookups)
{
    // The lock keeps the scroll handlers from reacting to each close and open below.
    FormLock lock(this);
    // Unsaved record input is dropped. Callers save first when it matters.
    if (m_record && m_record->isEditing())
        m_record->cancel();
    if (withLookups)
        for (const auto &ds : std::as_const(m_lookups))
            if (ds) {
                ds->close();
                ds->open();
            }
    // Macros are applied again before the selects run.
    ApplyMacros();
    if (m_list)
        m_list->close();
    if (m_record) {
        m_record->close();
        // A keyed record is opened later by syncRecordToList, with the list's key.
        if (!m_keyed)
            m_record->open();
    }
    bool found = false;
    if (m_list) {
        m_list->open();
        // An ID of 0 means no target, so the list falls back to its first row.
        found = id != 0 && m_list->locate(QStringLiteral("ID"), id);
        if (!found && m_list->recordCount() > 0)
            m_list->first();
        syncRecordToList();
    } else if (m_record && m_keyed) {
        // Without a list, a keyed record is opened straight for the ID. An ID of 0 gives a null
        // key and an empty record.
        m_record->setParam(QStringLiteral("KIT_KEY"), id ? QVariant(qlonglong(id)) : QVariant());
        m_record->open();
        found = m_record->recordCount() > 0;
    }
    return found;
}

void RecordForm::ShowPage(int index)
{
    if (!m_pages)
        return;
    // The guard keeps pageChanging from posting for a switch made in code.
    m_pageGuard = true;
    m_pages->setCurrentIndex(index);
    // The index is read back, because setCurrentIndex ignores an index that is out of range.
    m_lastPage = m_pages->currentIndex();
    m_pageGuard = false;
}

void RecordForm::ReattachSearch(const QString &field)
{
    m_searchField = field;
    if (!m_list || field.isEmpty())
        return;
    // The old box stays in place until the new one has taken its spot.
    QLineEdit *old = m_search;
    QLineEdit *edit = Suchtool::CreateSuchForm(this, m_list, field);
    if (old) {
        edit->setMaximumWidth(old->maximumWidth());
        if (QWidget *p = old->parentWidget())
            if (QLayout *l = p->layout()) {
                if (auto *box = qobject_cast<QBoxLayout *>(l)) {
                    // In a box layout the new edit goes in at the old one's position. The old one
                    // then leaves the layout when it is deleted.
                    const int at = box->indexOf(old);
                    if (at >= 0) {
                        box->insertWidget(at, edit);
                        edit->setParent(p);
                    }
                } else {
                    l->replaceWidget(old, edit);
                }
            }
        // Visibility is taken relative to the parent, so a hidden page does not hide the new box.
        edit->setVisible(old->isVisibleTo(old->parentWidget()));
        old->deleteLater();
        // The old box lives until deleteLater runs. Clearing its name keeps lookups by name from
        // finding it.
        old->setObjectName(QString());
    } else {
        // Without an old box, the new one is placed like the first one.
        placeSearch(edit);
    }
    m_search = edit;
}

void RecordForm::setPages(QTabWidget *pages)
{
    m_pages = pages;
    if (pages)
        connect(pages, &QTabWidget::currentChanged, this, &RecordForm::pageChanging);
}

void RecordForm::setCharacteristicFields(QLabel *caption1, QWidget *edit1, QLabel *caption2, QWidget *edit2)
{
    m_cap1 = caption1;
    m_edit1 = edit1;
    m_cap2 = caption2;
    m_edit2 = edit2;
}

qint64 RecordForm::CurrentID() const
{
    // Returns 0 for no record: closed, empty or without a current row.
    if (!m_record || !m_record->isOpen() || m_record->recordCount() == 0 || m_record->recNo() < 0)
        return 0;
    return m_record->fieldByName(QStringLiteral("ID")).value().toLongLong();
}

bool RecordForm::MoveTo(qint64 id)
{
    if (!m_list || !m_list->isOpen())
        return false;
    bool found = false;
    {
        // The lock keeps the scroll handlers quiet during the save and reopen.
        FormLock lock(this);
        if (m_record && m_record->isEditing()) {
            // A failing post throws out of MoveTo, and the lock is released on the way.
            m_record->post();
            // The list shows what was just saved.
            ApplyMacros();
            // The list is reopened so that the saved values show in it.
            m_list->close();
            m_list->open();
        }
        found = m_list->locate(QStringLiteral("ID"), id);
        // The record follows only when the list found the ID.
        if (found)
            syncRecordToList();
    }
    return found;
}

void RecordForm::ApplyReadOnly()
{
    // Read-only comes only from the module info.
    const bool ro = FMI && FMI->ReadOnly();
    if (m_record)
        m_record->setAllowedUpdateKinds(ro ? 0 : db::DataSet::ukAll);
    if (m_list)
        m_list->setAllowedUpdateKinds(ro ? 0 : db::DataSet::ukAll);
    if (m_nav)
        m_nav->setReadOnly(ro);
    for (const auto &w : std::as_const(m_pickButtons))
        if (w)
            w->setEnabled(!ro);
    // The editors keep showing every value but take no typing; the title says why.
    if (m_binder)
        m_binder->setReadOnly(ro);
    // For example, "Artikel" becomes "Artikel (nur Lesezugriff)" and back again. The ends-with
    // checks keep repeated calls from adding the suffix twice.
    static const QString suffix = QStringLiteral(" (nur Lesezugriff)");
    QString title = windowTitle();
    if (ro && !title.endsWith(suffix))
        setWindowTitle(title + suffix);
    else if (!ro && title.endsWith(suffix))
        setWindowTitle(title.left(title.size() - suffix.size()));
    // Records the state that was last applied.
    m_readOnlyApplied = ro;
}

bool RecordForm::SavePending()
{
    if (!m_record || !m_record->isEditing())
        return true;
    try {
        // The binder is flushed first so that a value still in the focused editor reaches the
        // field before the post.
        if (m_binder)
            m_binder->flush();
        m_record->post();
    } catch (const db::Abort &) {
        return false;
    } catch (...) {
        Systools::HandleException(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Speichern"), this, false);
        return false;
    }
    return true;
}

bool RecordForm::CloseQuery()
{
    // Asks only when there is input and the form is writable.
    if (m_record && m_record->isEditing() && !(FMI && FMI->ReadOnly())) {
        // Yes saves, No drops the input, and any other answer keeps the form open.
        switch (Dialogs::question(this, QStringLiteral("Änderungen speichern?"), true)) {
        case Dialogs::Yes:
            if (!SavePending())
                return false; // the error was shown; the typed values stay for correction
            break;
        case Dialogs::No:
            try {
                m_record->cancel();
            } catch (...) {
                // A failing cancel is only written to the protocol, and closing goes on.
                Systools::HandleException(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Verwerfen"), this, true);
            }
            break;
        default:
            return false;
        }
    }
    // The base class still has the last word on closing.
    return TWin95Form::CloseQuery();
}

bool RecordForm::CommandEnabled(int command)
{
    const bool ro = FMI && FMI->ReadOnly();
    const bool open = m_record && m_record->isOpen();
    switch (command) {
    case fcNew:
        // New needs a writable form and a visible insert button. A keyed record may be closed when
        // the list is empty, which is why keyed mode also counts.
        return !ro && m_nav && (m_nav->VisibleButtons() & (1 << TExtNavigator::nbInsert)) && (open || m_keyed);
    case fcSave:
        return !ro && m_record && m_record->isEditing();
    case fcDelete:
        // Delete needs a stored record, meaning a current ID above 0.
        return !ro && m_nav && (m_nav->VisibleButtons() & (1 << TExtNavigator::nbDelete)) && CurrentID() > 0;
    case fcRefresh:
        // Refresh is offered for any form with a list or an open record.
        return m_list || open;
    case fcSearch:
        return m_search && m_search->isVisible();
    default:
        return TWin95Form::CommandEnabled(command);
    }
}

bool RecordForm::RunCommand(int command)
{
    // The same rules as the menu's enabled state, so a shortcut cannot run a disabled command.
    if (!CommandEnabled(command))
        return false;
    switch (command) {
    case fcNew:
        // The navigator's button states are brought up to date before the click, so the click
        // works on the current dataset state.
        m_nav->updateState();
        m_nav->click(TExtNavigator::nbInsert);
        return true;
    case fcSave:
        return SavePending();
    case fcDelete:
        m_nav->updateState();
        m_nav->click(TExtNavigator::nbDelete);
        return true;
    case fcRefresh:
        // Input is saved before a refresh would drop it. A failed save cancels the refresh.
        if (m_record && m_record->isEditing() && !SavePending())
            return false;
        // The navigator's refresh goes through NavigatorClick, which keeps the form's own refresh
        // rules.
        if (m_nav && (m_nav->VisibleButtons() & (1 << TExtNavigator::nbRefresh))) {
            m_nav->updateState();
            m_nav->click(TExtNavigator::nbRefresh); // the form's own refresh rules
        } else {
            // Without a refresh button, the datasets are reopened directly on the current record.
            ReopenDataSets(CurrentID());
        }
        return true;
    case fcSearch:
        // The search box's text is selected, so typing replaces it.
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
        return true;
    default:
        return TWin95Form::RunCommand(command);
    }
}

// The steps run in a fixed order: lists and panels first, then user and INI rules, then the
// connection and lookups, then opening the datasets, and the search box last.
void RecordForm::FormCreate()
{
    // 1 private lists, 2 panels
    CreateLists();
    ArrangePanels();
    // 3 speed-button glyph spacing: Qt's tool buttons lay out icon and text themselves.
    // 4 user-type rules, 5 host INI captions
    ApplyUserType();
    ApplyIniCaptions();
    // 6 the shared connection
    Dm::DatenModul()->SetupConnections(this, nullptr);
    // 7 initial lookup lists through the form's own global-change handler
    Modinfo::NotifyGlobalChanged(this, 0xFFFF);
    // 8 open the datasets, locked and with the controls disabled
    {
        // While the datasets open, the form is locked and the editors are suspended. When opening
        // fails, both are undone before the exception goes on.
        Lock(true);
        setControlsEnabled(false);
        try {
            OpenDataSets();
        } catch (...) {
            setControlsEnabled(true);
            Lock(false);
            throw;
        }
        setControlsEnabled(true);
        Lock(false);
    }
    // 9 search box
    AttachSearch();
}

void RecordForm::ApplyUserType()
{
    // Widgets marked "privileged" are shown only to privileged users.
    const bool privileged = User::IsPrivileged();
    for (const auto &w : std::as_const(m_privileged))
        if (w)
            w->setVisible(privileged);
    // The maintenance button is added only for system users on forms with maintenance.
    if (m_nav && m_maintenance && User::IsSystemUser()) {
        m_nav->setVisibleButtons(m_nav->VisibleButtons() | 0x800);
        if (QToolButton *b = m_nav->button(TExtNavigator::nbExtra))
            b->setFixedWidth(23);
    }
}

void RecordForm::ApplyIniCaptions()
{
    // The INI section is the form's class name. An empty or missing entry hides both the caption
    // and its edit.
    const QString section = QString::fromLatin1(metaObject()->className());
    const QString z1 = Cfg::HostIniValue(section, QStringLiteral("Zusatz1"));
    const QString z2 = Cfg::HostIniValue(section, QStringLiteral("Zusatz2"));
    auto apply = [](QLabel *cap, QWidget *edit, const QString &text) {
        if (cap) {
            cap->setText(text);
            cap->setVisible(!text.isEmpty());
        }
        if (edit)
            edit->setVisible(!text.isEmpty());
    };
    apply(m_cap1, m_edit1, z1);
    apply(m_cap2, m_edit2, z2);
}

void RecordForm::ApplyMacros()
{
    // Soft-deleted rows (DD set) are left out of the record's select.
    if (m_record)
        m_record->setMacro(QStringLiteral("Where"), QStringLiteral("where DD is NULL"));
}

void RecordForm::OpenDataSets()
{
    // Lookup datasets read through the form's read transaction.
    for (const auto &ds : std::as_const(m_lookups))
        if (ds) {
            ds->setTransaction(TransRead);
            ds->open();
        }
    ApplyMacros();
    // A keyed record is left closed here, and syncRecordToList opens it with its key.
    if (m_record && !m_keyed)
        m_record->open();
    if (m_list) {
        m_list->open();
        m_list->first();
    }
    // A keyed record is synced even for an empty list, so it opens empty with a null key.
    if (m_keyed || (m_list && m_list->recordCount() > 0))
        syncRecordToList();
}

void RecordForm::AttachSearch()
{
    if (!m_list || m_searchField.isEmpty())
        return;
    // Only forms with a list and a search field get the box.
    m_search = Suchtool::CreateSuchForm(this, m_list, m_searchField);
    placeSearch(m_search);
}

void RecordForm::placeSearch(QLineEdit *edit)
{
    // Beside the navigator when there is one; otherwise the subclass places it.
    if (m_nav)
        if (auto *row = qobject_cast<QBoxLayout *>(m_nav->layout())) {
            edit->setMaximumWidth(220);
            edit->setMinimumWidth(160);
            row->addWidget(edit);
        }
}

void RecordForm::FormDestroy()
{
    const QString context = QString::fromLatin1(metaObject()->className()) + QStringLiteral(".FormDestroy().");
    // Input is dropped without asking, since the form is going away. Errors are ignored.
    if (m_record && m_record->isEditing()) {
        try {
            m_record->cancel();
        } catch (...) {
        }
    }
    // The write transaction ends first, then the read datasets close, then the read transaction
    // ends.
    EndTransaction(this, context + QStringLiteral("TransWrite"), TransWrite);
    // The datasets go with the form: closing them first spares the read transaction's commit
    // from reading the rest of a long list that nobody will look at any more.
    for (db::DataSet *ds : findChildren<db::DataSet *>())
        if (ds->transaction() == TransRead && !ds->isEditing())
            ds->close();
    EndTransaction(this, context + QStringLiteral("TransRead"), TransRead);
    // The callback is optional and is called only when it is set.
    if (ClearFormVariable)
        ClearFormVariable();
    FreeLists();
}

void RecordForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    ExecuteDefault(args, last, true);
}

void RecordForm::ExecuteDefault(const QVariantList &args, int last, bool negativeStartsNew)
{
    // Without arguments, the form goes to the first row.
    if (last < 0 || args.isEmpty()) {
        if (m_list && m_list->isOpen()) {
            FormLock lock(this);
            m_list->first();
            if (m_list->recordCount() > 0)
                syncRecordToList();
        }
        return;
    }
    bool ok = false;
    const qint64 id = args.at(0).toLongLong(&ok);
    // A first argument that is not a number, or is 0, does nothing.
    if (!ok || id == 0)
        return;
    // A positive ID moves to that record. A negative one, e.g. {-1}, starts a new record when that
    // is allowed.
    if (id > 0) {
        MoveTo(id);
    } else if (negativeStartsNew && m_record && m_record->isOpen() && !(FMI && FMI->ReadOnly())) {
        // Pending input is posted before appending, and a failing post throws out.
        if (m_record->isEditing())
            m_record->post();
        m_record->append();
    }
}

void RecordForm::FMIGlobalChanged(TFormModuleInfo *, int flags)
{
    // Global changes arriving while the form is destroyed are ignored.
    if (isDestroying())
        return;
    // With flag bit 2, lookups are reloaded and a browsed record is refreshed under the lock.
    if (flags & 2) {
        LoadLookups();
        if (m_record && m_record->state() == db::DataSet::Browse && m_record->recordCount() > 0) {
            FormLock lock(this);
            m_record->refresh();
        }
    }
    // Read-only is applied again on every global change.
    ApplyReadOnly();
}

void RecordForm::listScrolled()
{
    // Does nothing while locked, which covers the form's own reopens, or when the list is empty.
    if (GetLocked() || !m_record || !m_list || m_list->recordCount() == 0)
        return;
    if (!m_keyed && !m_record->isOpen())
        return;
    FormLock lock(this);
    if (m_record->isEditing()) {
        // A non-keyed record keeps its edit, and the list move does not take it away.
        if (!m_keyed)
            return;
        // Moving away from a record being edited saves it first; when that fails the list goes
        // back to it and the typed values stay.
        const QVariant target = m_list->fieldByName(QStringLiteral("ID")).value();
        try {
            m_record->post();
        } catch (...) {
            // Only an edited stored row has a list row to return to. A failed insert leaves the
            // list where it is.
            if (m_record->isEditing() && m_record->state() == db::DataSet::Edit)
                m_list->locate(QStringLiteral("ID"), m_record->fieldByName(QStringLiteral("ID")).value());
            Systools::HandleException(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".ListScroll"), this, false);
            return;
        }
        // The list shows what was saved at once (changed names, sort keys), standing on the row
        // the user moved to.
        ApplyMacros();
        // The list is reopened standing on the row the user moved to.
        m_list->reopenAt(target);
    }
    syncRecordToList();
}

void RecordForm::recordScrolled()
{
    // Only a browsing record with rows drives the list.
    if (GetLocked() || !m_list || !m_record || m_record->state() != db::DataSet::Browse || m_record->recordCount() == 0)
        return;
    FormLock lock(this);
    const QVariant id = m_record->fieldByName(QStringLiteral("ID")).value();
    // When the list lacks the row, it is reopened once and the ID is located again.
    if (!m_list->isOpen() || !m_list->locate(QStringLiteral("ID"), id)) {
        m_list->close();
        m_list->open();
        m_list->locate(QStringLiteral("ID"), id);
    }
}

void RecordForm::AfterPost()
{
    if (!m_list || !m_record)
        return;
    FormLock lock(this);
    // ID and row are taken before the list closes.
    const QVariant id = m_record->fieldByName(QStringLiteral("ID")).value();
    const int oldRow = m_list->recNo();
    ApplyMacros();
    m_list->close();
    m_list->open();
    // When the saved row is no longer in the list, for example filtered out, and m_followOld is
    // set, the list stays near the old row. For example, old row 5 with 3 rows left gives row 2.
    if (!m_list->locate(QStringLiteral("ID"), id) && m_followOld && m_list->recordCount() > 0) {
        m_list->moveTo(qBound(0, oldRow, m_list->recordCount() - 1));
        if (m_keyed)
            syncRecordToList();
    }
}

void RecordForm::newRecord(db::DataSet &ds)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The ID is taken one step from the named generator, but only when a generator is set and the
    // field exists.
    if (!m_generator.isEmpty() && ds.hasField(QStringLiteral("ID")))
        ds.fieldByName(QStringLiteral("ID")).setValue(Dm::DatenModul()->Generator(m_generator, 1));
    // Creation and change times both start at now.
    for (const char *f : {"DC", "DM"})
        if (ds.hasField(QString::fromLatin1(f)))
            ds.fieldByName(QString::fromLatin1(f)).setValue(now);
    // The subclass hook runs last, so it can override these defaults.
    NewRecord(ds);
}

void RecordForm::beforePost(db::DataSet &ds)
{
    BeforePost(ds);
    // DM is set after the subclass hook, so it always ends up as the time of this post.
    if (ds.hasField(QStringLiteral("DM")))
        ds.fieldByName(QStringLiteral("DM")).setValue(QDateTime::currentDateTime());
}

void RecordForm::SoftDelete()
{
    if (!m_record || !m_record->isOpen() || m_record->recordCount() == 0)
        return;
    // The list row is kept to land near it after the reopen.
    const int oldRow = m_list ? m_list->recNo() : -1;
    // The flag keeps the afterPost handler from running AfterPost during this post.
    m_inSoftDelete = true;
    try {
        const QDateTime now = QDateTime::currentDateTime();
        if (!m_record->isEditing())
            m_record->edit();
        m_record->fieldByName(QStringLiteral("DD")).setValue(now);
        m_record->fieldByName(QStringLiteral("DM")).setValue(now);
        m_record->post();
    } catch (...) {
        // On failure the flag is cleared and the edit dropped before the exception goes on.
        m_inSoftDelete = false;
        if (m_record->isEditing())
            m_record->cancel();
        throw;
    }
    m_inSoftDelete = false;
    FormLock lock(this);
    // The reopen under the Where macro drops the row that now has DD set.
    ApplyMacros();
    m_record->close();
    if (!m_keyed)
        m_record->open();
    if (m_list) {
        m_list->close();
        m_list->open();
        // The row is clamped to the shorter list. For example, old row 4 with 4 rows left lands on
        // row 3.
        if (m_list->recordCount() > 0)
            m_list->moveTo(qBound(0, oldRow, m_list->recordCount() - 1));
        if (m_keyed || m_list->recordCount() > 0)
            syncRecordToList();
    } else if (m_keyed) {
        m_record->open();
    }
}

void RecordForm::pageChanging(int index)
{
    // Switches made in code, or made without pages, are not checked.
    if (m_pageGuard || !m_pages)
        return;
    // A new record is saved before the page changes and then kept in Edit, so input goes on. When
    // saving fails, the tab goes back to the last page.
    if (m_record && m_record->state() == db::DataSet::Insert) {
        try {
            if (m_binder)
                m_binder->flush();
            m_record->post();
            m_record->edit();
        } catch (...) {
            Systools::HandleException(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".PageChange"), this, false);
            // The guard keeps the switch back from running this handler again.
            m_pageGuard = true;
            m_pages->setCurrentIndex(m_lastPage);
            m_pageGuard = false;
            return;
        }
    }
    m_lastPage = index;
}

void RecordForm::setControlsEnabled(bool on)
{
    // The datasets open synchronously, so no input reaches the editors meanwhile: they are only
    // kept from following every move and show the record once at the end. Disabling and
    // enabling each editor would restyle the whole form twice.
    if (m_binder)
        m_binder->setSuspended(!on);
}

void SetWriteSql(db::DataSet *ds, const QString &table, const QString &columns)
{
    // For example, table T with columns "ID,NAME" gives "insert into T (ID,NAME) values (:ID,
    // :NAME)" and "update T set NAME = :NAME where ID = :OLD_ID and DM is not distinct from
    // :OLD_DM".
    QStringList params, sets;
    for (const QString &c : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = c.trimmed();
        params << QLatin1Char(':') + n;
        // ID is written on insert but never set by an update.
        if (n.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            sets << n + QStringLiteral(" = :") + n;
    }
    ds->setInsertSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, params.join(QStringLiteral(", "))));
    // The DM condition makes the update match no row when DM changed since the row was read. It
    // also matches a row whose DM was null and still is.
    ds->setUpdateSql(QStringLiteral("update %1 set %2 where ID = :OLD_ID and DM is not distinct from :OLD_DM")
                         .arg(table, sets.join(QStringLiteral(", "))));
}

db::DataSet *RecordDataSet(QObject *parent, const QString &name, const QString &table, const QString &columns,
                           const QString &selectTail)
{
    auto *ds = new db::DataSet(parent);
    ds->setObjectName(name);
    // For example, columns "ID,NAME", table T and tail "order by NAME" give "select ID,NAME from T
    // order by NAME".
    ds->setSelectSql(QStringLiteral("select %1 from %2 %3").arg(columns, table, selectTail));
    SetWriteSql(ds, table, columns);
    ds->setDeleteSql(QStringLiteral("delete from %1 where ID = :OLD_ID").arg(table));
    // The refresh reads a single row by its ID with the same columns.
    ds->setRefreshSql(QStringLiteral("select %1 from %2 where ID = :ID").arg(columns, table));
    return ds;
}

} // namespace kit
