#pragma once
// A page of the company dossier that lists rows of one company (the articles a customer buys,
// the materials a supplier delivers): a read-write or read-only list under a header naming the
// company, sorted by a click on a column title. The list is the page's record; it opens when the
// page is given a company and closes when the dossier takes the company away.
//
//   ArtikelList = new db::DataSet(this);   // "select ... where P.KUNDEN_ID = :FID @@Order@"
//   ui->setupUi(this);
//   TDBGrid *grid = setCompanyList({.list = ArtikelList,
//                                   .columns = {{u"BEZEICHNUNG"_s, u"A.BEZEICHNUNG"_s}, {u"PREIS"_s, u"P.PREIS"_s}},
//                                   .fallbackOrder = u"A.BEZEICHNUNG"_s, .gridPlace = ui->gridPlace,
//                                   .navigator = ui->Navigator, .header = ui->lbFirma, .rows = u"Artikel"_s});
//
// A page overrides LeaveCompany (keep typed input) and Resort (another way to read the list in
// its new order) where its rules differ.

#include "embeddedpage.h"
#include "recordform.h"

#include <QList>
#include <QString>
#include <utility>

class QLabel;
class QLayout;
class TDBGrid;
class TExtNavigator;

namespace kit {

class CompanyListPage : public RecordForm, public EmbeddedPage
{
    Q_OBJECT
    Q_INTERFACES(kit::EmbeddedPage)
    // The dossier's face: above 0 a company, -1 none; the other values change nothing.
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
public:
    // A dossier page has no execute or global-change handler of its own.
    explicit CompanyListPage(QWidget *parent = nullptr);
    ~CompanyListPage() override;

    // A company shows its name and its rows; without one the list closes (LeaveCompany first;
    // the company stays remembered). A failure goes to the protocol only: the dossier goes on.
    void setSubject(const Subject &subject) override;
    // The company while its rows are shown, else none.
    Subject subject() const override;
    // A row being typed is saved; a failure is shown and the row keeps its input.
    bool savePage() override;
    qint64 Firmen_ID() const { return m_firmenId; }
    void setFirmen_ID(qint64 id);

    struct CompanyList
    {
        db::DataSet *list = nullptr;          // selects with the parameter :FID and the macro @@Order@
        // The grid's columns in order: each field with the order clause a click on its title sorts by.
        QList<std::pair<QString, QString>> columns = {};
        QString fallbackOrder = {};           // the order when the sorted column is none of them
        QLayout *gridPlace = nullptr;         // where the grid ("DBGrid1") goes
        TExtNavigator *navigator = nullptr;   // moves the list; the grid follows it in the tab order
        QLabel *header = nullptr;             // "Keine Firma gewählt" or "<rows> der Firma: <name>"
        QString rows = {};                    // what the rows are: "Artikel", "Material"
        // The protocol's context of a failed setSubject; default "<Class>.SetFirmen_ID".
        QString subjectContext = {};
    };

protected:
    // Takes over the list (after ui->setupUi): the list becomes the page's list without a record
    // dataset, the grid is made and placed, the list's fields below the form are bound to it and
    // the form's Designer parts adopted (AdoptUi), the navigator moves the list, a title click
    // sorts, and the header tells that no company is chosen yet. Returns the grid.
    TDBGrid *setCompanyList(const CompanyList &c);

    // The list opens when the page is given a company.
    void OpenDataSets() override {}
    // Opened on its own (the "Module" menu) without a company: says where the list is found and
    // closes again.
    void showEvent(QShowEvent *e) override;
    // Before the list closes because the dossier took the company away: the default drops an edit.
    virtual void LeaveCompany();
    // After a title click changed the order of an open list (guarded under
    // "<Class>.DBGrid1TitleClick"): the default reads the list again on the row that was current.
    virtual void Resort();

    // Reads the company's rows in the current order: "order by <clause>[ DESC]".
    void OpenList();
    // Reads the rows again and stands on the row `id` (the first row when it is 0 or gone).
    void ReopenAt(qint64 id);
    // A value of the list's current row as an ID (0 without a row).
    qint64 RowId(const char *field = "ID") const;
    TDBGrid *grid() const { return m_grid; }
    // The binder of the list's fields below the form.
    db::FieldBinder *rowBinder() const { return m_rowBinder; }

private:
    void ShowCompany();
    void TitleClick(int column);

    CompanyList m_c;
    TDBGrid *m_grid = nullptr;
    db::FieldBinder *m_rowBinder = nullptr;
    qint64 m_firmenId = 0;
    int m_sortCol = 0;
    bool m_desc = false;
};

} // namespace kit
