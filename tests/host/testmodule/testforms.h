/*
 * Declares the test module's forms and the globals that their registration refers to. Each form
 * pairs a static Describe, which fills a module info, with read-only Qt properties over the state
 * it records, and the record and settings forms override hooks of kit::RecordForm and
 * kit::SettingsPage.
 */
#pragma once
// Forms of the test module library: a record form on FIRMEN, a settings page, a modal dialog and
// a report linked to the record form.

#include "host/shellware/moduleinfo.h"
#include "host/shellware/tstrings.h"
#include "host/shellware/win95form.h"
#include "kit/embeddedpage.h"
#include "kit/recordform.h"

#include <QPointer>
#include <memory>

namespace Ui { class TestRecordForm; }

class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class TExtNavigator;
namespace db { class Database; class DataSet; class FieldBinder; class Transaction; }

class TTestRecordForm : public kit::RecordForm
{
    Q_OBJECT
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
    Q_PROPERTY(QString LastArgs READ LastArgs)
    Q_PROPERTY(int LookupLoads READ LookupLoads)
    Q_PROPERTY(int Executes READ Executes)
    Q_PROPERTY(QString Caller READ Caller)
public:
    explicit TTestRecordForm(QWidget *parent = nullptr);
    // Defined out of line so that the unique_ptr to the forward-declared Ui::TestRecordForm is
    // destroyed where that type is complete.
    ~TTestRecordForm() override;
    static void Describe(TModuleInfo &m);

    // Firmen_ID is the only writable property: reading gives CurrentID, writing a negative id runs
    // the default execution, and writing a positive id moves to that record.
    qint64 Firmen_ID() const { return CurrentID(); }
    void setFirmen_ID(qint64 id);
    QString LastArgs() const { return m_lastArgs; }
    int LookupLoads() const { return m_lookupLoads; }
    int Executes() const { return m_executes; }
    QString Caller() const { return m_caller; }

    db::DataSet *Firmen = nullptr;      // record dataset
    db::DataSet *FirmenList = nullptr;  // list dataset
    // Holds the APP$Firmentyp strings behind an entry with object -1 at index 0; CreateLists
    // empties it.
    TStrings FirmenTypen;

protected:
    void CreateLists() override;
    void LoadLookups() override;
    void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) override;

private:
    std::unique_ptr<Ui::TestRecordForm> ui;
    QString m_lastArgs;
    // Both counters start at zero and only grow, one per LoadLookups call and one per FMIExecute
    // call.
    int m_lookupLoads = 0;
    int m_executes = 0;
    QString m_caller;
};

// Serves both as a form and as a kit::SettingsPage, which Q_INTERFACES declares to Qt so
// qobject_cast can find the interface.
class TTestPageForm : public TWin95Form, public kit::SettingsPage
{
    Q_OBJECT
    Q_INTERFACES(kit::SettingsPage)
    Q_PROPERTY(QObject *BoundDatabase READ boundDatabase)
public:
    explicit TTestPageForm(QWidget *parent = nullptr);
    void setDatabase(db::Database *d) override;
    static void Describe(TModuleInfo &m);
    QObject *boundDatabase() const;
    // All three are created in the constructor and stay for the page's lifetime.
    TFormModuleInfo *FMI;
    db::Transaction *Trans;
    db::DataSet *Tabelle;
    // Last non-null database passed to setDatabase; null until then.
    db::Database *m_db = nullptr;
};

class TTestDialogForm : public TWin95Form
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text)
public:
    explicit TTestDialogForm(QWidget *parent = nullptr);
    static void Describe(TModuleInfo &m);
    QString text() const { return m_text; }
    // Set by the OnExecute handler to the first argument of the call.
    QString m_text;
};

class TTestReportForm : public TWin95Form
{
    Q_OBJECT
    Q_PROPERTY(QString Actions READ Actions)
    Q_PROPERTY(qint64 Selection READ Selection)
public:
    explicit TTestReportForm(QWidget *parent = nullptr);
    static void Describe(TModuleInfo &m);
    QString Actions() const { return m_actions.join(QLatin1Char(',')); }
    qint64 Selection() const { return m_selection; }
    // Created in the constructor; its OnAction handler fills m_actions and m_selection.
    TReportModuleInfo *RMI;

private:
    // Codes as text in arrival order; Actions joins them with commas, so codes 4 then 8 read
    // "4,8".
    QStringList m_actions;
    qint64 m_selection = 0;
};

// Defined in testforms.cpp and handed to the registration macros there.
extern TTestRecordForm *TestRecordForm;
extern TTestDialogForm *TestDialogForm;
extern TTestReportForm *TestReportForm;
