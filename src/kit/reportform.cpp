#include "reportform.h"
#include "scoped.h"

#include "guarded.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/moduleinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/designer.h"
#include "platform/report/output.h"
#include "platform/report/preview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace kit {

namespace {

// Where the templates live below the data folder, and their file extension.
const QString kReportDir = QStringLiteral("/Reporte/");
const QString kTemplateExt = QStringLiteral(".RTM");

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

bool validPart(const QString &part)
{
    return !part.trimmed().isEmpty() && !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\'))
           && !part.contains(QStringLiteral(".."));
}

// The device takes over what the current printer holds.
void readPrinter(TDevice &device)
{
    QPrinter &printer = CurrentPrinter();
    device.PrinterName = printer.printerName();
    device.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    device.Copies = printer.copyCount();
}

} // namespace

QString ReportTemplatePath(const QString &folder, const QString &name)
{
    for (const QString &part : {folder, name})
        if (!validPart(part))
            fail(QStringLiteral("Der Name \u201E%1\u201C taugt nicht f\u00FCr eine Berichtsvorlage.").arg(part));
    return Cfg::InstallDir() + kReportDir + folder + QLatin1Char('/') + name + kTemplateExt;
}

QPrinter &CurrentPrinter()
{
    // One printer for the whole run, like the system's current printer; it lives as long as the
    // program (never destroyed, so no printer plug-in is touched after the application is gone).
    static QPrinter *const printer = [] {
        TDevice::SetPrinterReader(&readPrinter);
        return new QPrinter(QPrinter::HighResolution);
    }();
    return *printer;
}

bool LoadReport(TReportModuleInfo *rmi, report::TppReport *rep, const QString &folder, const QString &name)
{
    bool result = true;
    try {
        if (!rep)
            fail(QStringLiteral("Es ist kein Bericht angegeben."));
        const QString path = ReportTemplatePath(folder, name);
        if (!QFileInfo(path).isFile())
            return result; // the report keeps the layout it has
        try {
            rep->setTemplateFileName(path);
            // On failure the engine leaves the layout as it was.
            const QString error = rep->loadFromFile();
            if (!error.isEmpty())
                fail(error);
            SetupDevice(rep, rmi ? rmi->GetDevice() : nullptr);
        } catch (...) {
            Systools::HandleException(QStringLiteral("LoadReport(") + path + QLatin1Char(')'), nullptr, true);
        }
    } catch (...) {
        Systools::HandleException(QStringLiteral("LoadReport()"), rmi, false);
        result = false;
    }
    return result;
}

void DesignReport(TReportModuleInfo *rmi, report::TppReport *rep, const QString &folder, const QString &name,
                  const QStringList &fields, PreviewFactory preview)
{
    if (!rep)
        return;
    // The layout becomes the report's and goes to its template file; the German reason when not.
    const auto save = [&](const report::Report &layout) -> QString {
        rep->setLayout(layout);
        try {
            const QString path = ReportTemplatePath(folder, name);
            const QString dir = QFileInfo(path).absolutePath();
            if (!QDir().mkpath(dir))
                return QStringLiteral("Der Ordner \u201E%1\u201C kann nicht angelegt werden.").arg(QDir::toNativeSeparators(dir));
            rep->setTemplateFileName(path);
            const QString error = rep->saveToFile();
            if (!error.isEmpty())
                return error;
        } catch (const std::exception &e) {
            return QString::fromStdString(e.what());
        }
        SetupDevice(rep, rmi ? rmi->GetDevice() : nullptr);
        return QString();
    };
    // On the stack: the designer goes in every case, also when saving fails.
    report::DesignerDialog designer(rep->layout(), fields, std::move(preview), QApplication::activeWindow());
    designer.setSaveFunction(save);
    designer.exec();
    if (!designer.modified())
        return;   // untouched, or saved with "Speichern" as it stands
    const int answer = Systools::MsgBox({QStringLiteral("Vorlage speichern ?"), 3, 3});
    // No and cancel keep the changed layout for this run; the next LoadReport of an existing file
    // replaces it.
    rep->setLayout(designer.report());
    if (answer != 6)
        return;
    const QString error = save(designer.report());
    if (!error.isEmpty())
        fail(error);
}

void SetupDevice(QObject *report, QObject *device)
{
    if (!Systools::IsObject(device, "TDevice") || !Systools::IsObject(report, "report::TppReport"))
        return;
    const report::PageSetup &page = static_cast<report::TppReport *>(report)->layout().page;
    QPrinter &printer = CurrentPrinter();
    // An installed printer of that name becomes the current printer; "Default" and names of
    // printers not installed here keep it.
    if (!page.printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(page.printerName))
        printer.setPrinterName(page.printerName);
    // The device reads the printer before orientation and copies change.
    static_cast<TDevice *>(device)->ReadFromPrinter();
    printer.setPageOrientation(page.orientation == report::Orientation::Landscape ? QPageLayout::Landscape
                                                                                  : QPageLayout::Portrait);
    printer.setCopyCount(qMax(1, page.copies));
}

// ---- ReportForm ----

ReportForm::ReportForm(QWidget *parent) : TWin95Form(parent)
{
    RMI = new TReportModuleInfo(this);
    RMI->OnAction = [this](QObject *sender, int code, bool &result) { RMIAction(sender, code, result); };
    TransRead = new db::Transaction(nullptr, db::Transaction::readParams(), this);
    TransRead->setObjectName(QStringLiteral("TransRead"));
    TransWrite = new db::Transaction(nullptr, db::Transaction::writeParams(), this);
    TransWrite->setObjectName(QStringLiteral("TransWrite"));
}

ReportForm::~ReportForm()
{
    // The documents' pipelines refer to the dataset, a child of the form that goes after this.
    m_pipelines.clear();
}

void ReportForm::FormCreate()
{
    if (Data && !Data->transaction())
        Data->setTransaction(TransRead);
    Dm::DatenModul()->SetupConnections(this, nullptr);
}

void ReportForm::FormDestroy()
{
    const QString context = QString::fromLatin1(metaObject()->className()) + QStringLiteral(".FormDestroy().");
    try {
        CloseData();
    } catch (...) {
        Systools::HandleException(context + QStringLiteral("Data"), this, true);
    }
    EndTransaction(this, context + QStringLiteral("TransWrite"), TransWrite);
    EndTransaction(this, context + QStringLiteral("TransRead"), TransRead);
}

void ReportForm::RMIAction(QObject *sender, int code, bool &result)
{
    // Every action starts from the current template file.
    if (LoadsTemplateFor(code))
        LoadReport(RMI, CurrentReport(), TemplateFolder, TemplateName);
    switch (code) {
    case 0:
        RunReport(true);
        break;
    case 1:
        RunReport(false);
        break;
    case 2:
        Design();
        break;
    case 4:
    case 5:
        result = true;
        break;
    case 6:
        result = !RMI->ReadOnly();
        break;
    case 8:
        TakeSelection(sender);
        // The host continues with the action the user picked.
        RMI->SelectAction(QString(), 0);
        break;
    default:
        break;
    }
}

void ReportForm::TakeSelection(QObject *caller)
{
    if (!SelectionProperty.isEmpty())
        Selection = Systools::GetCompOrdProp(caller, SelectionProperty);
}

void ReportForm::OpenData()
{
    if (!Data)
        fail(QStringLiteral("Der Bericht hat keine Daten."));
    // The filter belongs to this run's selection, so the dataset is read anew.
    if (Data->isOpen())
        Data->close();
    Data->setMacro(QStringLiteral("FILTER"), FilterText());
    Data->open();
}

void ReportForm::CloseData()
{
    m_pipelines.clear();
    if (Data && Data->isOpen())
        Data->close();
}

std::unique_ptr<report::Document> ReportForm::MakeDocument(const report::Report &layout)
{
    m_pipelines.push_back(std::make_unique<report::DataSetPipeline>(Data));
    report::DataSetPipeline &pipeline = *m_pipelines.back();
    AddCalculated(pipeline);
    std::map<QString, report::Pipeline *> sub;
    for (auto &[name, dataset] : SubData) {
        m_pipelines.push_back(std::make_unique<report::DataSetPipeline>(dataset, true));
        AddSubCalculated(name, *m_pipelines.back());
        sub.emplace(name, m_pipelines.back().get());
    }
    report::Environment env;
    env.userName = User::CurUser_Name();
    return std::make_unique<report::Document>(layout, &pipeline, std::move(sub), env);
}

// Closes the form's dataset when a run ends, also when it ends with an error (which the run reports
// itself; a second failure while closing would only hide it).
struct ReportForm::DataCloser
{
    ReportForm *form;
    bool close = true;
    ~DataCloser()
    {
        try {
            if (close)
                form->CloseData();
        } catch (...) {
        }
    }
};

void ReportForm::RunReport(bool preview)
{
    report::TppReport *rep = CurrentReport();
    if (!rep)
        fail(QStringLiteral("Es ist kein Bericht angegeben."));
    DataCloser closer{this};
    {
        kit::WaitCursor wait;
        OpenData();
        rep->preview = preview;
    }
    if (ForcePortrait)
        rep->layout().page.orientation = report::Orientation::Portrait;
    std::unique_ptr<report::Document> doc = MakeDocument(rep->layout());
    if (preview) {
        report::PreviewDialog dialog(std::move(doc), RMI->Description, QApplication::activeWindow());
        dialog.exec();
        return;
    }
    const QString error = report::PrintDocument(*doc, CurrentPrinter());
    if (!error.isEmpty())
        fail(error);
}

void ReportForm::Design()
{
    report::TppReport *rep = CurrentReport();
    // The designer's preview runs the layout over the module's data: the dataset is opened for it
    // when it is not, and closed again when the designer is done.
    const bool opened = Data && !Data->isOpen();
    DataCloser closer{this, opened};
    QStringList fields;
    PreviewFactory preview;
    if (Data) {
        if (opened)
            OpenData();
        report::DataSetPipeline probe(Data);
        AddCalculated(probe);
        fields = probe.fieldNames();
        preview = [this](const report::Report &layout) { return MakeDocument(layout); };
    }
    DesignReport(RMI, rep, TemplateFolder, TemplateName, fields, std::move(preview));
}

QString ReportForm::ExportPdf(const QString &file, const QVariant &selection)
{
    try {
        const bool selected = selection.isValid() && !selection.isNull();
        if (selected) {
            bool ok = false;
            const qint64 id = selection.toLongLong(&ok);
            if (!ok)
                return QStringLiteral("Die Auswahl \u201E%1\u201C ist keine Nummer.").arg(selection.toString());
            Selection = id;
        }
        if (LoadsTemplateFor(1))
            LoadReport(RMI, CurrentReport(), TemplateFolder, TemplateName);
        report::TppReport *rep = CurrentReport();
        if (!rep)
            fail(QStringLiteral("Es ist kein Bericht angegeben."));
        QString error;
        {
            DataCloser closer{this};
            OpenData();
            // A record that is not there gives no empty form: the caller learns it and no file is written.
            bool missing = false;
            if (selected && !SelectionTable.isEmpty()) {
                if (Selection > 0) {
                    db::Transaction tr(Dm::DatenModul()->Database(), db::Transaction::readParams());
                    tr.start();
                    missing = !db::Query::selectValue(tr, QStringLiteral("select 1 from %1 where ID = :ID").arg(SelectionTable),
                                                      {{QStringLiteral("ID"), Selection}})
                                   .isValid();
                    tr.commit();
                }
            } else if (selected) {
                missing = !Data->moveTo(0);
            }
            if (missing)
                return QStringLiteral("Der Datensatz mit der Nummer %1 ist nicht vorhanden; der Bericht \u201E%2\u201C "
                                      "wurde nicht geschrieben.")
                    .arg(Selection)
                    .arg(RMI->Description);
            rep->preview = false;
            if (ForcePortrait)
                rep->layout().page.orientation = report::Orientation::Portrait;
            std::unique_ptr<report::Document> doc = MakeDocument(rep->layout());
            error = report::WritePdf(*doc, file);
        }
        return error;
    } catch (...) {
        return Systools::CurrentExceptionText();
    }
}

} // namespace kit
