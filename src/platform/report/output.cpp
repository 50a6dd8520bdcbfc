/*
 * Sends a laid out Document to a PDF file or to a printer, both through paintAll, which scales a
 * painter from millimetres to device dots and paints page after page, starting a new sheet between
 * pages. Both outputs set the device's page layout from the layout's PageSetup with zero margins,
 * so page coordinates start at the sheet's corner. WritePdf writes through a save file committed
 * only after painting ends. PrintDocument expects a printer already chosen; ApplyPageSetup
 * prepares one before the print dialog. Failures return a German message, success an empty string.
 */
#include "platform/report/output.h"

#include "platform/report/fileerror.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace report {

namespace {

QPageSize pageSizeOf(const PageSetup &setup)
{
    switch (setup.paper) {
    case Paper::A5: return QPageSize(QPageSize::A5);
    case Paper::A3: return QPageSize(QPageSize::A3);
    case Paper::Letter: return QPageSize(QPageSize::Letter);
    case Paper::Legal: return QPageSize(QPageSize::Legal);
    // A4 breaks out to the shared return below, which also serves any value the switch does not
    // list.
    case Paper::A4: break;
    }
    return QPageSize(QPageSize::A4);
}

QPageLayout::Orientation orientationOf(const PageSetup &setup)
{
    return setup.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Paints all pages onto a device whose page is the whole sheet; `newPage` starts the next sheet.
template<class NewPage>
void paintAll(Document &doc, QPainter &painter, double dotsPerMm, NewPage newPage)
{
    // The page count is read once before painting; the preview calls pageCount() in the same way
    // to finish counting.
    const int n = doc.pageCount();
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            newPage();
        painter.save();
        // Scaling by dots per mm lets paintPage draw in millimetres; save and restore keep the
        // scale from compounding across pages.
        painter.scale(dotsPerMm, dotsPerMm);
        doc.paintPage(i, painter);
        painter.restore();
    }
}

} // namespace

QString WritePdf(Document &doc, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Die PDF-Datei „%1“ kann nicht geschrieben werden: %2.")
            .arg(QFileInfo(path).fileName(), FileErrorReason(file, FileAccess::Write));
    {
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("Fehlerdoku"));
        pdf.setTitle(doc.layout().name);
        // 1200 dpi gives about 47.24 dots per mm (1200 / 25.4).
        pdf.setResolution(1200);
        const PageSetup &setup = doc.layout().page;
        pdf.setPageLayout(QPageLayout(pageSizeOf(setup), orientationOf(setup), QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        // Returning here leaves the save file uncommitted, so the target file is not replaced.
        if (!painter.begin(&pdf))
            return QStringLiteral("Die PDF-Datei „%1“ kann nicht angelegt werden.").arg(QFileInfo(path).fileName());
        const double dpmm = pdf.resolution() / 25.4;
        paintAll(doc, painter, dpmm, [&] { pdf.newPage(); });
        painter.end();
    }
    // commit() replaces the target with the written temporary file; on failure the reason comes
    // from the file's error.
    if (!file.commit())
        return QStringLiteral("Die PDF-Datei „%1“ kann nicht gespeichert werden: %2.")
            .arg(QFileInfo(path).fileName(), FileErrorReason(file, FileAccess::Write));
    return QString();
}

QString PrintDocument(Document &doc, QPrinter &printer)
{
    const PageSetup &setup = doc.layout().page;
    // Full page mode with zero margins puts the painter's origin at the sheet corner, matching the
    // PDF path.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(pageSizeOf(setup), orientationOf(setup), QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("Der Drucker „%1“ kann nicht angesprochen werden.").arg(printer.printerName());
    const double dpmm = printer.resolution() / 25.4;
    bool ok = true;
    // newPage() is evaluated before ok, so every page is still painted after a failed page break,
    // while ok stays false.
    paintAll(doc, painter, dpmm, [&] { ok = printer.newPage() && ok; });
    painter.end();
    // A printer left in its error state counts as a failure even when every page break succeeded.
    if (!ok || printer.printerState() == QPrinter::Error)
        return QStringLiteral("Der Druck auf „%1“ ist fehlgeschlagen.").arg(printer.printerName());
    return QString();
}

bool ApplyPageSetup(const PageSetup &setup, QPrinter &printer)
{
    bool found = false;
    // Empty names, "Default" in any letter case and names not installed leave the printer as it
    // is; the installed-name check itself is case-sensitive.
    if (!setup.printerName.isEmpty() && setup.printerName.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0
        && QPrinterInfo::availablePrinterNames().contains(setup.printerName)) {
        printer.setPrinterName(setup.printerName);
        found = true;
    }
    printer.setPageOrientation(orientationOf(setup));
    // Copy counts below 1, such as 0, become 1.
    printer.setCopyCount(std::max(1, setup.copies));
    return found;
}

} // namespace report
