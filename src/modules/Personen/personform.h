#pragma once
// The person register: employees, clients, doctors and contact persons, with a type filter, two
// sort modes, the company of a person, the branch assignment, the maintenance sweep of the system
// user and the CSV export. Laid out in personform.ui. In the company dossier it is the page
// "Ansprechpartner": its subject restricts the list to the company's persons.

#include "host/shellware/moduleinfo.h"
#include "host/shellware/tstrings.h"
#include "kit/embeddedpage.h"
#include "kit/recordform.h"

#include <QHash>
#include <memory>
#include <optional>

class QAction;
class QToolBar;
namespace Ui { class TPersonForm; }
namespace db { class DataSet; class Query; }

class TPersonForm : public kit::RecordForm, public kit::EmbeddedPage
{
    Q_OBJECT
    Q_INTERFACES(kit::EmbeddedPage)
    Q_PROPERTY(qint64 Person_ID READ Person_ID WRITE setPerson_ID)
    Q_PROPERTY(int Typ READ Typ WRITE setTyp)
    Q_PROPERTY(int TypWahl READ TypWahl WRITE setTypWahl)
    Q_PROPERTY(int PersTyp READ PersTyp)
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
public:
    explicit TPersonForm(QWidget *parent = nullptr);
    ~TPersonForm() override;
    static void Describe(TModuleInfo &m);

    qint64 Person_ID() const { return CurrentID(); }
    void setPerson_ID(qint64 id);
    int Typ() const { return m_typ; }
    void setTyp(int t) { m_typ = t; }
    int TypWahl() const;
    void setTypWahl(int index);
    int PersTyp() const { return filterType().value_or(0); }
    // The company the form is restricted to (0: none). Writing an ID above 0 shows only that
    // company's persons and stands on the first of them; 0 or below lifts the restriction. New
    // persons get the company while the restriction holds. The same as setSubject.
    qint64 Firmen_ID() const { return m_subject.isCompany() ? m_subject.id : 0; }
    void setFirmen_ID(qint64 id) { setSubject(kit::Subject::company(id)); }

    // The dossier page: a company restricts the list as Firmen_ID does, no company (or one not
    // saved yet) lifts the restriction. Pending input is saved first; when that fails, the
    // error is thrown and the old subject stays together with the input.
    void setSubject(const kit::Subject &subject) override;
    kit::Subject subject() const override { return m_subject; }
    bool savePage() override { return SavePending(); }

    // Sort modes: 0 by name, 1 by person number.
    void SetSortMode(int mode);
    int SortMode() const { return m_sortMode; }
    // The export of the button "Personendaten exportieren (CSV-Format)".
    void ExportPerson();
    // "Filial": persons of type 1 without company get the tenant's own company.
    void AssignBranch();
    // The navigator's extra button for the system user.
    // The e-mail button.
    void SendMail();
    // The "Firma" button: opens the person's company.
    void OpenCompany();
    // The pick button "Firma wählen".
    void PickCompany();
    // A company name typed into the company field.
    void CompanyNameEntered(const QString &text);

    // Datasets
    db::DataSet *Personen = nullptr;
    db::DataSet *PersonenList = nullptr;
    db::DataSet *Firmen = nullptr;
    db::Query *QPersonExport = nullptr;
    db::Query *dtsGetZentrale = nullptr;
    db::Query *QSetStammFiliale = nullptr;

    // The toolbar the host shows while the form is active.
    QToolBar *ToolsToolbar = nullptr;
    QAction *acExport = nullptr, *acFiliale = nullptr;

    TStrings Anreden, Nationalitaeten, FirmenTypen, PersonenTypen;

protected:
    void CreateLists() override;
    void ApplyUserType() override;
    void OpenDataSets() override;
    void FreeLists() override;
    void ApplyMacros() override;
    void LoadLookups() override;
    void NewRecord(db::DataSet &ds) override;
    void BeforePost(db::DataSet &ds) override;
    void NavigatorClick(int button, bool &handled) override;
    QString DeleteQuestion() override;
    void Sweep() override;
    void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) override;
    void FMIGlobalChanged(TFormModuleInfo *sender, int flags) override;

private:
    void setupDataSets();
    void buildUi();
    void fillTypeCombos();
    void selectFilter(std::optional<int> type);
    void applyFilter();
    void typeChanged();
    void showCompany();
    void companiesOpened();
    int currentType() const;
    std::optional<int> filterType() const;
    void salutationChosen();
    void birthDateLeft();
    qint64 currentOrListID() const;
    bool companyAlive(qint64 id);

    std::unique_ptr<Ui::TPersonForm> ui;
    struct Company
    {
        QString name;
        QString shortName;
        int typ = 0;
        bool hasTyp = false;
    };
    QHash<qint64, Company> m_companies;
    int m_sortMode = 0;
    int m_typ = 0;
    int m_sweep = 0;   // while > 0 the record dataset reads all rows, deleted ones included
    kit::Subject m_subject;   // a company restricts the list
};

extern TPersonForm *PersonForm;
