#pragma once
// The print preview: one page at a time as white paper on grey, zoom, page navigation, printing
// and saving as PDF.
//
// The preview opens as soon as the first page is laid out; the remaining pages are counted in the
// background while the user reads (a 0 ms timer lays out a few pages per turn of the event loop),
// so a list of 100 000 rows shows its first page as fast as a list of ten. Only the visible page
// is painted, into an image cached at the current zoom; turning the page or zooming paints again.
#include "platform/report/document.h"

#include <QDialog>
#include <QString>
#include <memory>

class QAction;
class QLabel;
class QSpinBox;
class QTimer;
class QToolBar;

namespace report {

class PageView;

class FD_REPORT_EXPORT PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // Takes the document over; it is laid out up to its first page here.
    PreviewDialog(std::unique_ptr<Document> doc, const QString &title, QWidget *parent = nullptr);
    ~PreviewDialog() override;

    Document &document() const { return *m_doc; }
    // The page shown, 0-based.
    int currentPage() const { return m_page; }
    // 1.0 is the paper's real size on the screen.
    double zoom() const { return m_zoom; }
    // Whether the background count of the pages has come to the end.
    bool countFinished() const;

    // Writes every page to `path` as PDF; an empty text or the German reason. The "Als PDF
    // speichern…" button asks for the file and comes here.
    QString savePdf(const QString &path);

public slots:
    void showPage(int index);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void setZoom(double zoom);   // leaves the fit modes
    void fitPage();
    void fitWidth();
    void print();
    void saveAsPdf();

private:
    enum class Fit { None, Page, Width };

    void countMore();
    void applyFit();
    void applyZoom(double zoom);
    void updateState();
    // The screen's pixels per mm at zoom 1.0.
    double screenPxPerMm() const;

    std::unique_ptr<Document> m_doc;
    QString m_title;
    int m_page = 0;
    double m_zoom = 1.0;
    Fit m_fit = Fit::Page;

    PageView *m_view = nullptr;
    QToolBar *m_toolBar = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QSpinBox *m_pageSpin = nullptr;
    QTimer *m_countTimer = nullptr;
    QAction *m_actPrint = nullptr;
    QAction *m_actPdf = nullptr;
    QAction *m_actFirst = nullptr;
    QAction *m_actPrior = nullptr;
    QAction *m_actNext = nullptr;
    QAction *m_actLast = nullptr;
    QAction *m_actZoomIn = nullptr;
    QAction *m_actZoomOut = nullptr;
    QAction *m_actFitPage = nullptr;
    QAction *m_actFitWidth = nullptr;
    QAction *m_act100 = nullptr;
    QAction *m_actClose = nullptr;
};

} // namespace report
