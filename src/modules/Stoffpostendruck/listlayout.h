#pragma once
// What the master-data print modules share (material, supplier, article, customer, bill of
// materials and the notes list): the report form that is a query, a filter rule and a layout, and
// the building blocks of their A4 lists. Compiled into each module (header only), so the modules
// stay separate libraries.
//
// The look: A4 portrait, 10 pt body, bold column captions over a thin rule, the group's subject in
// bold, amounts right aligned, a footer with the print date and time and "Seite n von m".
#include "host/shellware/moduleinfo.h"
#include "kit/registration.h"
#include "kit/reportform.h"
#include "platform/db/dataset.h"
#include "platform/report/layoutbuilder.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportobject.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace printlist {

// A text line at 10 pt takes 4.6 mm.
inline constexpr double kLine = 4.6;
// The printable width of A4 portrait between the margins (20 mm left, 15 mm right).
inline constexpr double kWidth = report::kA4PortraitWidth;
// The lists' elements: 10 pt labels and values on lines of kLine.
inline const report::LayoutBuilder kLayout(kLine, kWidth);

// The shorthands the lists' code builds with, all over kLayout.
inline report::Font body(bool bold = false, double size = 10.0)
{
    return report::LayoutBuilder::font(size, bold);
}
inline report::Element label(const QString &text, double x, double y, double w, const report::Font &font = body(),
                             report::Alignment a = report::Alignment::Left)
{
    return kLayout.label(text, x, y, w, font, a);
}
// A data field; `lines` as for report::LayoutBuilder::field().
inline report::Element field(const QString &name, double x, double y, double w, const report::Font &font = body(),
                             const QString &format = {}, report::Alignment a = report::Alignment::Left, int lines = 1)
{
    return kLayout.field(name, x, y, w, font, format, a, lines);
}
inline report::Element rule(double y, double width = 0.25)
{
    return kLayout.rule(y, width);
}
inline report::Band band(report::BandKind kind, double height, const QString &breakField = {})
{
    return report::LayoutBuilder::band(kind, height, breakField);
}

// Footer: print date and time on the left, "Seite n von m" on the right, a rule above.
inline report::Band footer()
{
    return kLayout.pageFooter(QStringLiteral("Gedruckt am %1"), QStringLiteral("dd.mm.yyyy hh:nn"), 90);
}

// A4 portrait with the title band; the module adds its bands, the footer comes last.
inline report::Report page(const QString &name, const QString &pipeline, const QString &title)
{
    report::Report r = report::LayoutBuilder::a4Report(name, pipeline);
    r.bands.push_back(kLayout.titleBand(title, kWidth));
    return r;
}

// ---- the grouped list: a group per subject (a material, a company, an article) ----

// One item of the group header: on text line `line`, at `x`, an optional caption of
// `captionWidth` followed by the field. `lines` as for field().
struct HeadItem
{
    int line;
    double x;
    QString caption;
    double captionWidth;
    QString field;
    double width;
    bool bold = false;
    int lines = 1;
};

// A column of the detail lines: caption, field, width; `wraps` lets long texts wrap.
struct Column
{
    QString caption;
    QString field;
    double width;
    QString format = {};
    bool amount = false;   // right aligned
    bool wraps = false;
};

inline Column text(const char *caption, const char *field, double width, bool wraps = false)
{
    return {QString::fromUtf8(caption), QString::fromLatin1(field), width, {}, false, wraps};
}

// A right-aligned number, e.g. a price with the format "#0.00 EUR".
inline Column amount(const char *caption, const char *field, double width, const char *format = "")
{
    return {QString::fromUtf8(caption), QString::fromLatin1(field), width, QString::fromUtf8(format), true};
}

// The space after a column: more after an amount, so it stands apart from the next text; none
// after the last, so it ends at the right margin.
inline double gap(const std::vector<Column> &columns, const Column &c)
{
    return &c == &columns.back() ? 0 : c.amount ? 6 : 2;
}

struct GroupList
{
    QString name, pipeline, title;
    QString breakField;
    std::vector<HeadItem> head;
    std::vector<Column> columns;
    QString countCaption;   // the summary, "Anzahl der …:" with the count of rows
};

// The group header of a company: name, street, city, and the address supplement beside them.
inline std::vector<HeadItem> companyHead(const QString &name)
{
    return {{0, 0, {}, 0, name, kWidth, true},
            {1, 0, {}, 0, QStringLiteral("STRASSE"), 90},
            {2, 0, {}, 0, QStringLiteral("STADT"), 90},
            {1, 95, {}, 0, QStringLiteral("ADRESSENZUSATZ"), kWidth - 95, false, 2}};
}

// The group header of an article: name, number and colour.
inline std::vector<HeadItem> articleHead(const QString &name)
{
    return {{0, 0, {}, 0, name, kWidth, true},
            {1, 0, QStringLiteral("VeloraNummer:"), 27, QStringLiteral("DIZEVAVO"), 50},
            {1, 85, QStringLiteral("Farbe:"), 13, QStringLiteral("FARBE"), kWidth - 98}};
}

inline report::Report layout(const GroupList &g)
{
    report::Report r = page(g.name, g.pipeline, g.title);

    // The subject's lines, then the column captions over a thin rule; a subject whose lines go on
    // over a page break gets both again at the top of the next page.
    report::Band head = band(report::BandKind::GroupHeader, 0, g.breakField);
    head.keepTogether = true;
    head.reprintOnNewPage = true;
    int lines = 0;
    for (const HeadItem &h : g.head) {
        const double y = 2 + h.line * kLine;
        double x = h.x;
        if (!h.caption.isEmpty()) {
            head.elements.push_back(label(h.caption, x, y, h.captionWidth));
            x += h.captionWidth;
        }
        report::Element f = field(h.field, x, y, h.width, body(h.bold, h.bold ? 11 : 10), {},
                                  report::Alignment::Left, h.lines);
        if (h.bold)
            f.height = 5.5;
        head.elements.push_back(f);
        lines = std::max(lines, h.line + std::max(1, h.lines));
    }
    const double captions = 2 + lines * kLine + 2.5;
    std::vector<report::ColumnCaption> row;
    double x = 0;
    for (const Column &c : g.columns) {
        row.push_back({c.caption, x, c.width - gap(g.columns, c),
                       c.amount ? report::Alignment::Right : report::Alignment::Left});
        x += c.width;
    }
    kLayout.captions(head, captions, body(true), row);
    head.elements.push_back(rule(captions + kLine + 0.6, 0.3));
    head.height = captions + kLine + 1.8;
    r.bands.push_back(head);

    report::Band detail = band(report::BandKind::Detail, kLine + 0.6);
    x = 0;
    for (const Column &c : g.columns) {
        detail.elements.push_back(field(c.field, x, 0.3, c.width - gap(g.columns, c), body(), c.format,
                                        c.amount ? report::Alignment::Right : report::Alignment::Left,
                                        c.wraps ? 0 : 1));
        x += c.width;
    }
    r.bands.push_back(detail);

    r.bands.push_back(band(report::BandKind::GroupFooter, 4, g.breakField));

    report::Band summary = band(report::BandKind::Summary, 9);
    summary.keepTogether = true;
    summary.elements.push_back(rule(1, 0.3));
    summary.elements.push_back(label(g.countCaption, 0, 2.5, 60, body(true)));
    summary.elements.push_back(
        kLayout.total(QStringLiteral("Anzahl"), report::Calculation::Count, {}, 60, 2.5, 25, body(true)));
    r.bands.push_back(summary);

    r.bands.push_back(footer());
    return r;
}

// ---- the report form ----

// The manifest of a print module: menu text, menu path and the window it is linked to.
inline void Describe(TModuleInfo &m, const QString &description, const QString &ident, const QString &linked)
{
    m.Description = description;
    m.Security = fsAll;
    m.LinkedForms = {linked};
    if (auto *r = qobject_cast<TReportModuleInfo *>(&m))
        r->Ident = ident;
}

struct Setup
{
    void (*describe)(TModuleInfo &);   // the module's Describe
    QString sql;           // ends in "@@FILTER@"
    report::Report layout;
    QString folder, name;  // the template <folder>/<name>.RTM; the dataset is named after it
    QString property;      // what code 8 reads from the linked window
    QString condition;     // the filter for a selection, "%1" the record ID
    QString order;         // the order clause, appended in every case
};

// A print module's report form: its query over the selection, in a fixed order.
class ListForm : public kit::ReportForm
{
public:
    ListForm(QWidget *parent, const Setup &s) : kit::ReportForm(parent), m_condition(s.condition), m_order(s.order)
    {
        s.describe(*RMI);
        Data = new db::DataSet(this);
        Data->setObjectName(s.name);
        Data->setSelectSql(s.sql);
        Report = new report::TppReport(s.layout, this);
        Report->setObjectName(QStringLiteral("ppReport"));
        TemplateFolder = s.folder;
        TemplateName = s.name;
        SelectionProperty = s.property;
        // The lists belong to a record: the article, the material, the company.
        SelectionTable = s.property == QLatin1String("Artikel_ID")    ? QStringLiteral("ARTIKEL")
                       : s.property == QLatin1String("Material_ID") ? QStringLiteral("MATERIAL")
                       : s.property == QLatin1String("Firmen_ID")   ? QStringLiteral("FIRMEN")
                                                                    : QString();
    }

protected:
    QString FilterText() const override
    {
        return (Selection >= 0 ? m_condition.arg(Selection) : QString()) + OrderClause();
    }
    virtual QString OrderClause() const { return m_order; }

private:
    QString m_condition, m_order;
};

} // namespace printlist

// Declares a print module's report form `Class` (a printlist::ListForm built from the module's
// `setup(describe)`) with its manifest, and opens the class body for the module's own overrides;
// FD_PRINT_LIST_END closes it and registers the class with its form variable. FD_PRINT_LIST
// does both for a form without overrides. The module's CMakeLists names the macros in
// AUTOMOC_MACRO_NAMES, so moc sees the class.
#define FD_PRINT_LIST_BEGIN(Class, description, ident, linked)                                                   \
    class Class : public printlist::ListForm                                                                   \
    {                                                                                                          \
        Q_OBJECT                                                                                               \
    public:                                                                                                    \
        explicit Class(QWidget *parent = nullptr) : ListForm(parent, setup(&Describe)) {}                      \
        static void Describe(TModuleInfo &m)                                                                   \
        {                                                                                                      \
            printlist::Describe(m, QStringLiteral(description), QStringLiteral(ident), QStringLiteral(linked)); \
        }
#define FD_PRINT_LIST_END(Class, Var) \
    };                                   \
    Class *Var = nullptr;                \
    FD_REGISTER_REPORT(Class, &Var);
#define FD_PRINT_LIST(Class, Var, description, ident, linked) \
    FD_PRINT_LIST_BEGIN(Class, description, ident, linked)    \
    FD_PRINT_LIST_END(Class, Var)
