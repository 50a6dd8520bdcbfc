#pragma once
// The record form every master-data module builds on: a list dataset beside a record dataset, one
// read and one write transaction on the shared attachment, and the fixed order of steps when the
// form is created and destroyed. A subclass creates its widgets and datasets in its constructor,
// hands them over with the set... calls and overrides the hooks it needs.

#include "host/shellware/moduleinfo.h"
#include "host/shellware/win95form.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "host/shellware/extnavigator.h"
#include "platform/db/dataset.h"
#include "platform/dbwidgets/fieldbinder.h"
#include "platform/db/transaction.h"
#include "uiform.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

class QTableView;

namespace kit {

class RecordForm : public TWin95Form
{
    Q_OBJECT
public:
    explicit RecordForm(QWidget *parent = nullptr);
    ~RecordForm() override;

    TFormModuleInfo *FMI = nullptr;
    db::Transaction *TransRead = nullptr;
    db::Transaction *TransWrite = nullptr;

    // ---- set up by the subclass (constructor) ----
    // The list (few columns, "where DD is NULL", sorted) and the record dataset (all columns, macro
    // "@@Where@"). Both read through TransRead; the record writes through TransWrite with commit
    // after each post.
    void setDataSets(db::DataSet *list, db::DataSet *record);
    void addLookupDataSet(db::DataSet *ds) { m_lookups << ds; }
    void setBinder(db::FieldBinder *b) { m_binder = b; }
    void setNavigator(TExtNavigator *nav);
    void setPages(QTabWidget *pages);
    // The two free characteristic fields, named by the host INI keys "Zusatz1" / "Zusatz2".
    void setCharacteristicFields(QLabel *caption1, QWidget *edit1, QLabel *caption2, QWidget *edit2);
    void addPickButton(QWidget *w) { m_pickButtons << w; }
    void addPrivilegedWidget(QWidget *w) { m_privileged << w; }
    // Generator for new IDs ("GEN_FIRMEN_ID"); DC and DM are set on new records, DM on every post.
    void setGenerator(const QString &generator) { m_generator = generator; }
    // The field the search box searches (the list's default sort field).
    void setSearchField(const QString &field) { m_searchField = field; }
    // The navigator's extra button ("Wartung") for the system user: only on forms that have a
    // maintenance sweep behind it (Sweep()).
    void setMaintenance(bool on) { m_maintenance = on; }
    // The maintenance sweep as the extra button runs it: for the system user only; pending input
    // is saved first (nothing runs when that fails); Sweep() runs under the wait cursor and the
    // form lock, a failure shown under "<Class>.Wartung"; list and record are then read again,
    // standing on the record that was current.
    void RunMaintenance();
    // After a post whose record is not in the list any more: stand on the row that followed.
    void setFollowOldPosition(bool on) { m_followOld = on; }
    // For long tables: the record dataset reads only the row of the list's current ID instead of
    // a full copy of the table that would be searched on every move. Its select is wrapped as
    // "select * from (<select>) where ID = :KIT_KEY"; the navigator's move buttons then move the
    // list. Switched off, the record dataset holds every row of its select again.
    void setKeyedRecord(bool on);
    bool keyedRecord() const { return m_keyed; }
    // Whether the record follows the list's moves (default) and the list the record's; a form
    // that loads its record itself (after a settle delay, with pages of its own) turns these off
    // and moves them through MoveTo / its own loading.
    void setRecordFollowsList(bool on) { m_recordFollowsList = on; }
    void setListFollowsRecord(bool on) { m_listFollowsRecord = on; }
    // A grid showing the list: its current row and the list's current row follow each other.
    void setListView(QTableView *view);
    // Takes over a form laid out in a Designer file (after ui->setupUi(this) and setDataSets):
    // binds every declared field below the form to the record dataset (kit::BindFields; a binder
    // is made when the form has none) and hands the kit its parts, found by the dynamic property
    // "kit" on the widgets:
    //   navigator   the TExtNavigator        pages       the page control (QTabWidget)
    //   list        the grid of the list: "columns" names the list's fields ("NACHNAME,VORNAME"),
    //               "widths" their widths in characters ("14,12")
    //   pick        a pick button (off while read-only)   privileged  a widget for the system user
    //   caption1 / edit1 / caption2 / edit2   the two free characteristic fields
    // Further binders (detail datasets) are passed in `more`; `lookups` fill the lookup combos.
    void AdoptUi(const Lookups &lookups = {}, const QList<db::FieldBinder *> &more = {});
    db::FieldBinder *binder() const { return m_binder; }
    // Called to clear the module's form variable when it points at this form.
    std::function<void()> ClearFormVariable;
    // The usual case: the module's global pointer to its running form.
    template <class F>
    void UseFormVariable(F *&variable)
    {
        ClearFormVariable = [this, &variable]() {
            if (variable == this)
                variable = nullptr;
        };
    }

    db::DataSet *List() const { return m_list; }
    db::DataSet *Record() const { return m_record; }
    QLineEdit *SearchBox() const { return m_search; }
    // The current record's ID (0 when the record dataset is closed or empty).
    qint64 CurrentID() const;
    // Moves list and record to `id`; false when it is not in the list.
    bool MoveTo(qint64 id);
    // The read-only state of the manifest applied to datasets, navigator and pick buttons.
    void ApplyReadOnly();
    bool isReadOnlyApplied() const { return m_readOnlyApplied; }

    // Closes and reopens list and record (and the lookup datasets when asked), then stands on `id`
    // (the first row when the list does not hold it). Pending edits are dropped. True when found.
    bool ReopenDataSets(qint64 id, bool withLookups = false);
    // Shows a page without the page-change rule (no post of a new record).
    void ShowPage(int index);
    // Lets the search box search `field` from now on (the sort modes of a list).
    void ReattachSearch(const QString &field);

    // The soft delete of the current record: DD and DM set, posted, the delete aborted silently;
    // list and record then stand on the next row (the previous one at the end).
    void SoftDelete();

    void FormCreate() override;
    void FormDestroy() override;
    // A pending edit asks "Änderungen speichern?" (Ja / Nein / Abbrechen) before the form closes.
    bool CloseQuery() override;
    // New, save, delete, refresh and search through the navigator and the search box.
    bool CommandEnabled(int command) override;
    bool RunCommand(int command) override;
    // Saves a pending edit (typed texts included); false, with the error shown, when that fails.
    bool SavePending();

protected:
    // Hooks, in the order FormCreate calls them.
    virtual void CreateLists() {}                 // step 1: private lists
    virtual void ArrangePanels() {}               // step 2
    virtual void ApplyUserType();                 // step 4
    virtual void ApplyIniCaptions();              // step 5
    virtual void OpenDataSets();                  // step 8 (inside the lock)
    virtual void AttachSearch();                  // step 9
    virtual void FreeLists() {}                   // FormDestroy
    // Sets the macros of list and record before they open; the default gives the record
    // "where DD is NULL".
    virtual void ApplyMacros();
    // Called after the kit's defaults for a new record (ID, DC, DM) and before the kit sets DM
    // on a post.
    virtual void NewRecord(db::DataSet &) {}
    virtual void BeforePost(db::DataSet &) {}
    // After a post of the record (not during a soft delete or while the form is locked): the
    // default reads the list again and stands on the saved record.
    virtual void AfterPost();
    // The navigator's delete: the default is SoftDelete(); the row itself is never deleted.
    virtual void DeleteRecord() { SoftDelete(); }
    // The question asked before the delete; the default is "Datensatz löschen?".
    virtual QString DeleteQuestion();
    // A delete question that says how many defects (not deleted) name the current record as
    // `name`: `condition` is a condition on FEHLER with the parameter :ID (for example
    // "ARTIKEL_ID = :ID"). "„Hemd Lino“ ist in 3 Fehlern eingetragen. Trotzdem löschen?";
    // with no such defect the default question.
    QString DeleteQuestionNamingDefects(const QString &name, const QString &condition);
    // A navigator button before its default action; set `handled` to skip that. The default moves
    // the list for the move buttons when the record dataset is keyed.
    virtual void NavigatorClick(int button, bool &handled);

    // The manifest's handlers. The default global-change handler reloads the lookups on bit 2
    // (LoadLookups, then refreshes the browsed record) and always re-applies the read-only state.
    virtual void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last);
    virtual void FMIGlobalChanged(TFormModuleInfo *sender, int flags);
    virtual void LoadLookups() {}
    // The form's maintenance sweep (see RunMaintenance).
    virtual void Sweep() {}

    // The default argument rule: element 0 an ID (integer, or a text that is a number); above 0
    // moves to it, below 0 starts a new record, 0 changes nothing.
    void ExecuteDefault(const QVariantList &args, int last, bool negativeStartsNew);

private:
    void listScrolled();
    void recordScrolled();
    void newRecord(db::DataSet &ds);
    void beforePost(db::DataSet &ds);
    void pageChanging(int index);
    void setControlsEnabled(bool on);
    void syncRecordToList();
    void placeSearch(QLineEdit *edit);

    QPointer<db::DataSet> m_list, m_record;
    QList<QPointer<db::DataSet>> m_lookups;
    QPointer<db::FieldBinder> m_binder;
    QPointer<TExtNavigator> m_nav;
    QPointer<QTabWidget> m_pages;
    int m_lastPage = 0;
    bool m_pageGuard = false;
    QPointer<QLabel> m_cap1, m_cap2;
    QPointer<QWidget> m_edit1, m_edit2;
    QList<QPointer<QWidget>> m_pickButtons, m_privileged;
    QString m_generator;
    QString m_searchField;
    QPointer<QLineEdit> m_search;
    bool m_followOld = true;
    bool m_inSoftDelete = false;
    bool m_readOnlyApplied = false;
    bool m_keyed = false;
    bool m_maintenance = false;
    bool m_recordFollowsList = true;
    bool m_listFollowsRecord = true;
    QString m_plainSelect;
    QPointer<QTableView> m_view;
};

// Insert and update statements of `table` for the columns `columns` ("A, B, C"): every column is
// written (ID only when inserting), and the update carries the DM the row was read with, so that
// another user's save in between makes it miss and the dataset reports the conflict instead of
// overwriting it.
void SetWriteSql(db::DataSet *ds, const QString &table, const QString &columns);

// The record dataset of a table, named `name`: "select <columns> from <table> <selectTail>"
// (the tail gives the where clause and macros, e.g. "@@Where@"), the statements of SetWriteSql,
// and delete and refresh by ID.
db::DataSet *RecordDataSet(QObject *parent, const QString &name, const QString &table, const QString &columns,
                           const QString &selectTail);

} // namespace kit
