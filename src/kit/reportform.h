#pragma once
// The report kit: what every print module shares.
//
// The three routines of a report module:
//   LoadReport    loads the module's template file, when there is one, into the report
//   DesignReport  opens the designer and, when the layout was changed and the user agrees, saves it
//   SetupDevice   hands the report's printer setup to the printer and the module's print device
// Template files live in the data folder: <data>/Reporte/<folder>/<name>.RTM.
//
// kit::ReportForm is the base of a print module's report form: it answers the host's report
// actions (0 preview, 1 print, 2 design, 4/5/6 may preview/print/design, 8 chosen from a linked
// form), so a module is its query, its filter rule, its calculated fields and its built-in layout.
#include "host/shellware/win95form.h"
#include "platform/report/document.h"
#include "platform/report/pipeline.h"
#include "platform/report/reportobject.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPrinter;
class TReportModuleInfo;

namespace db {
class DataSet;
class Transaction;
}

namespace kit {

// <data folder>/Reporte/<folder>/<name>.RTM. Throws (German message) for an empty folder or name
// and for names holding "/", "\" or "..", so a template never lies outside "Reporte".
QString ReportTemplatePath(const QString &folder, const QString &name);

// The printer of this run that stands for the system's current printer: SetupDevice chooses it
// and sets orientation and copies, printing goes to it.
QPrinter &CurrentPrinter();

// Loads <folder>/<name>.RTM into `rep` when the file exists (a missing file is no error and keeps
// the layout); a damaged file is reported under "LoadReport(<path>)" and the layout stays. False
// only when the path itself cannot be built.
bool LoadReport(TReportModuleInfo *rmi, report::TppReport *rep, const QString &folder, const QString &name);

// The designer's live preview: a document of a layout over the module's data.
using PreviewFactory = std::function<std::unique_ptr<report::Document>(const report::Report &)>;
// Opens the designer on the report's layout. When the layout was changed it asks
// "Vorlage speichern ?": yes saves the template (folders created) and sets up the device; no and
// cancel keep the changed layout in the report without writing a file. Save failures reach the
// caller. `fields` and `preview` feed the designer's field choice and its preview tab.
void DesignReport(TReportModuleInfo *rmi, report::TppReport *rep, const QString &folder, const QString &name,
                  const QStringList &fields = {}, PreviewFactory preview = {});

// Nothing unless `device` is a TDevice and `report` a report::TppReport: an installed printer
// named by the layout becomes the current printer ("Default" and unknown names keep it), the
// device reads the printer, then the layout's orientation and copies go to the printer.
void SetupDevice(QObject *report, QObject *device);

class ReportForm : public TWin95Form
{
    Q_OBJECT
public:
    // Creates the manifest RMI (its OnAction calls RMIAction) and the transactions; the module's
    // constructor fills the manifest (Describe(*RMI)) and sets Report, TemplateFolder,
    // TemplateName and Data.
    explicit ReportForm(QWidget *parent = nullptr);
    ~ReportForm() override;

    TReportModuleInfo *RMI = nullptr;
    db::Transaction *TransRead = nullptr;
    db::Transaction *TransWrite = nullptr;

    // The selection taken over from a linked form: a record ID, -1 for all rows.
    qint64 Selection = -1;

    // Headless run for `fehlerdoku --report … --pdf FILE [--select ID]`: `selection` (when valid)
    // replaces the selection, the report is written to `file`. Returns an empty text or the German
    // reason; a selected record that does not exist is such a reason, and then no file is written.
    Q_INVOKABLE QString ExportPdf(const QString &file, const QVariant &selection);

    // The host's OnAction handler. A module that answers some codes differently overrides it and
    // hands the rest to this one.
    virtual void RMIAction(QObject *sender, int code, bool &result);

    // Binds the transactions and datasets to the shared connection (the host calls it after the
    // constructor). A module that overrides it calls this one first.
    void FormCreate() override;
    // Closes the dataset and ends the transactions.
    void FormDestroy() override;

protected:
    // Set up by the module's constructor: its report(s), template folder and name, its dataset
    // (read-only, select ending in "@@FILTER@"; read through TransRead unless it names another).
    report::TppReport *Report = nullptr;
    QString TemplateFolder, TemplateName;
    db::DataSet *Data = nullptr;
    // The published property of the linked form that code 8 reads into Selection (the default
    // TakeSelection), e.g. "Firmen_ID".
    QString SelectionProperty;
    // The table whose ID the selection is, where the report lists rows that belong to that record
    // (the customers of an article): --select of an ID above 0 that the table does not hold is
    // refused; a record without rows prints its empty list. Empty: the report's rows are the
    // selected record itself, and a selection without rows is refused.
    QString SelectionTable;
    // Codes 0 and 1 turn the page to portrait before the run (the person list does not).
    bool ForcePortrait = true;

    // The module's rules.
    virtual QString FilterText() const = 0;                // the "@@FILTER@" macro for the selection
    virtual void TakeSelection(QObject *caller);           // code 8: read the linked form's property
    virtual void AddCalculated(report::DataSetPipeline &) {}
    // Further datasets for sub-reports by pipeline name (e.g. the cost rows of a defect): a
    // sub-report element naming the pipeline hands the value of its parameter field to the
    // dataset's parameter and reopens it for every row it prints; the calculated fields of such a
    // dataset come from AddSubCalculated.
    std::map<QString, db::DataSet *> SubData;
    virtual void AddSubCalculated(const QString &pipeline, report::DataSetPipeline &) { Q_UNUSED(pipeline); }
    // The report that runs (modules with several layouts pick one; LoadReport is called on it).
    virtual report::TppReport *CurrentReport() { return Report; }
    // Whether an action loads the template first (all codes by default).
    virtual bool LoadsTemplateFor(int code) const { Q_UNUSED(code); return true; }

    // Codes 0 and 1: opens the dataset, shows the preview or prints, closes the dataset.
    virtual void RunReport(bool preview);
    // Code 2: the designer over the module's data (the dataset is opened for its preview when it
    // is not open, and closed again afterwards).
    virtual void Design();
    // A document over the opened dataset, for the preview, the printer, PDF and the designer. Its
    // pipeline lives until the run ends (the dataset is closed).
    std::unique_ptr<report::Document> MakeDocument(const report::Report &layout);

    // Sets the "@@FILTER@" macro and opens the dataset anew; closes it (and drops the run's
    // pipelines) again.
    void OpenData();
    void CloseData();

private:
    struct DataCloser;
    std::vector<std::unique_ptr<report::DataSetPipeline>> m_pipelines;
};

} // namespace kit
