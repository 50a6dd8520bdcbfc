#pragma once
// A report run: a layout and its data, paginated on demand.
//
// Pages are laid out in order and only as far as somebody asks: the preview shows the first page
// after laying out one page and counts the rest while the user reads; the PDF writer lays out all
// pages once to know their count, then paints them. Only a small state per page is kept (the row
// and band it starts with, the running totals), so a page is laid out again from there when it is
// painted, and 100 000 rows cost the same memory per page as 10.
//
// Pagination rules: the title opens the first page, the page header tops every page (below the
// title), the page footer sits at the bottom of every page; a band that does not fit on the rest
// of a page moves to the next page whole, unless it is taller than a whole page, then it is split
// between two lines of text (a text line is never cut); a group header with keepTogether moves its
// whole group to the next page when the group does not fit on the rest but fits on a fresh page;
// startOnNewPage starts each group (or the summary) on a page of its own; a group header with
// reprintOnNewPage is printed again below the page header of every page its group goes on to.
//
// Units: millimetres on the page, top left corner at 0,0.
#include "platform/report/pipeline.h"
#include "platform/report/reportmodel.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <map>
#include <memory>

class QPainter;

namespace report {

// What the report prints about its run.
struct FD_REPORT_EXPORT Environment
{
    QDateTime printTime = QDateTime::currentDateTime();
    QString userName;
};

class FD_REPORT_EXPORT Document
{
public:
    // `main` feeds the report's bands; `sub` the sub-reports by pipeline name. The pipelines stay
    // the caller's and must outlive the document; they are opened here.
    Document(const Report &layout, Pipeline *main, std::map<QString, Pipeline *> sub = {},
             Environment env = {});
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    const Report &layout() const;
    QSizeF pageSize() const;   // mm, orientation applied

    // Lays out pages until page `index` (0-based) exists; false when the report has fewer pages.
    bool hasPage(int index);
    // Lays out at most `pages` further pages (for counting in the background).
    void layoutMore(int pages);
    // Pages laid out so far, and whether that is all of them.
    int pagesKnown() const;
    bool finished() const;
    // Lays out to the end and returns the number of pages (at least 1).
    int pageCount();

    // Paints page `index` onto a painter whose unit is 1 mm and whose origin is the page's top
    // left corner. The page count shown on the page is the count known so far when the layout
    // is not finished ("Seite 1 von 3…" is avoided by finishing first where it matters: the PDF
    // writer and the printer always do).
    void paintPage(int index, QPainter &painter);

    // Every text the page shows, top to bottom (for tests and the designer's field check).
    QStringList pageTexts(int index);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
