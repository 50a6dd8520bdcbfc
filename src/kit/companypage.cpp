/*
 * Base page for a list of one company's rows, set up once through setCompanyList from a
 * CompanyList bundle (dataset, columns, header, navigator, grid place). setFirmen_ID or setSubject
 * stores the company id and reopens the list with the FID parameter and an Order macro, or cancels
 * the edit and closes the list when there is no company. Clicking a grid title changes the sort
 * and reopens the list at the same row. Opened on its own without a company, the page explains why
 * and closes.
 */
#include "companypage.h"
#include "needscaller.h"

#include "dbgrid.h"
#include "guarded.h"

#include "host/shellware/extnavigator.h"
#include "platform/db/dataset.h"
#include "platform/dbwidgets/fieldbinder.h"

#include <QLabel>
#include <QLayout>

namespace kit {

CompanyListPage::CompanyListPage(QWidget *parent) : RecordForm(parent)
{
    // The manifest's execute and global-change handlers are cleared; the page gets its company
    // only through setFirmen_ID and setSubject.
    FMI->OnExecute = nullptr;
    FMI->OnGlobalChanged = nullptr;
}

CompanyListPage::~CompanyListPage() = default;

void CompanyListPage::showEvent(QShowEvent *e)
{
    RecordForm::showEvent(e);
    // The explanation appears only without a company and when StandsAlone reports the page as not
    // embedded. The predicate passed last lets ExplainAndClose check again whether a company is
    // still missing.
    if (m_firmenId > 0 || !StandsAlone(this))
        return;
    // An empty rows label reads "Daten". "Artikel" and "Material" get an article in the sentence;
    // other labels are used as they stand.
    const QString rows = m_c.rows.isEmpty() ? QStringLiteral("Daten") : m_c.rows;
    ExplainAndClose(this,
                    QStringLiteral("Dieses Fenster zeigt %1 einer Firma und braucht dazu die Firma. \u00D6ffnen Sie die "
                                   "Firma in der Betriebsmappe (Men\u00FC \u201EModule\u201C) und w\u00E4hlen Sie dort "
                                   "die Seite \u201E%2 der Firma\u201C.")
                        .arg(rows == QStringLiteral("Artikel") ? QStringLiteral("die Artikel")
                                                               : rows == QStringLiteral("Material") ? QStringLiteral("das Material")
                                                                                                    : rows,
                             rows),
                    [this] { return m_firmenId <= 0; });
}

TDBGrid *CompanyListPage::setCompanyList(const CompanyList &c)
{
    m_c = c;
    setDataSets(c.list, nullptr);
    setRecordFollowsList(false);
    QStringList fields;
    // The first of each column pair names the grid field; the second is the order clause that
    // OpenList uses for that column.
    for (const auto &column : c.columns)
        fields << column.first;
    // The grid needs the list and its columns when it is made: it goes into the form's place for it.
    m_grid = new TDBGrid(c.list, fields, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    if (c.gridPlace)
        c.gridPlace->addWidget(m_grid);
    if (c.navigator)
        setTabOrder(c.navigator, m_grid);
    m_rowBinder = new db::FieldBinder(c.list, this);
    AdoptUi({}, {m_rowBinder});
    if (c.navigator)
        c.navigator->setDataSet(c.list);
    connect(m_grid, &TDBGrid::titleClicked, this, &CompanyListPage::TitleClick);
    ShowCompany();
    return m_grid;
}

void CompanyListPage::setFirmen_ID(qint64 id)
{
    // A positive id selects that company and -1 selects none. Zero or any other negative id only
    // refreshes the navigator.
    if (id > 0)
        setSubject(Subject::company(id));
    else if (id == -1)
        setSubject(Subject::none());
    else if (m_c.navigator)
        m_c.navigator->updateState();
}

void CompanyListPage::setSubject(const Subject &subject)
{
    // Errors are reported under subjectContext when it is set, else under "<class>.SetFirmen_ID".
    const QString context = !m_c.subjectContext.isEmpty()
                                ? m_c.subjectContext
                                : QString::fromLatin1(metaObject()->className()) + QStringLiteral(".SetFirmen_ID");
    GuardedQuietly(this, context, [&] {
        if (subject.isCompany()) {
            // The id is stored before ShowCompany and OpenList, since both read m_firmenId.
            m_firmenId = subject.id;
            ShowCompany();
            OpenList();
        } else if (subject.isNone()) {
            LeaveCompany();
            m_c.list->close();
        }
    });
    if (m_c.navigator)
        m_c.navigator->updateState();
}

bool CompanyListPage::savePage()
{
    // With nothing being edited there is nothing to post, and the page counts as saved.
    if (!m_c.list || !m_c.list->isEditing())
        return true;
    bool saved = false;
    Guarded(this, QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Speichern"), [this, &saved] {
        m_c.list->post();
        // saved turns true only if post returns; if it throws, the page reports that it was not
        // saved.
        saved = true;
    });
    return saved;
}

Subject CompanyListPage::subject() const
{
    // A closed list gives no subject, even when a company id is still stored.
    return m_c.list && m_c.list->isOpen() ? Subject::company(m_firmenId) : Subject::none();
}

void CompanyListPage::LeaveCompany()
{
    if (m_c.list->isEditing())
        m_c.list->cancel();
}

void CompanyListPage::OpenList()
{
    // A valid sort column gives its clause, else fallbackOrder applies. For columns {("NAME",
    // "f.NAME")}, column 0 sorted descending, the macro becomes "order by f.NAME DESC".
    const QString clause = (m_sortCol >= 0 && m_sortCol < m_c.columns.size()) ? m_c.columns.at(m_sortCol).second
                                                                              : m_c.fallbackOrder;
    // The list is closed first so the new parameter and macro take effect on open.
    m_c.list->close();
    m_c.list->setParam(QStringLiteral("FID"), m_firmenId);
    m_c.list->setMacro(QStringLiteral("Order"),
                       QStringLiteral("order by ") + clause + (m_desc ? QStringLiteral(" DESC") : QString()));
    m_c.list->open();
}

void CompanyListPage::ReopenAt(qint64 id)
{
    OpenList();
    // Id 0 stands for "no row", and no locate is tried.
    if (id != 0)
        m_c.list->locate(QStringLiteral("ID"), id);
}

qint64 CompanyListPage::RowId(const char *field) const
{
    db::DataSet *ds = m_c.list;
    // Gives 0 when the list is closed, empty or has no current row.
    if (!ds || !ds->isOpen() || ds->recNo() < 0 || ds->recordCount() == 0)
        return 0;
    return ds->fieldByName(QString::fromLatin1(field)).value().toLongLong();
}

void CompanyListPage::Resort() { ReopenAt(RowId()); }

void CompanyListPage::ShowCompany()
{
    const QString company = CompanyCaption(TransRead, m_firmenId);
    // Without a company the header shows only the caption, without the rows label.
    if (m_c.header)
        m_c.header->setText(m_firmenId <= 0 ? company : m_c.rows + QStringLiteral(" der Firma: ") + company);
    setWindowTitle(m_c.rows + QStringLiteral(" der gewählten Firma - ") + company);
}

void CompanyListPage::TitleClick(int column)
{
    // Clicking the sorted column again flips its direction; a new column starts ascending.
    if (column == m_sortCol) {
        m_desc = !m_desc;
    } else {
        m_sortCol = column;
        m_desc = false;
    }
    // With the list closed the new sort is only stored and applies at the next OpenList.
    if (!m_c.list->isOpen())
        return;
    Guarded(this, QString::fromLatin1(metaObject()->className()) + QStringLiteral(".DBGrid1TitleClick"), [this] { Resort(); });
}

} // namespace kit
