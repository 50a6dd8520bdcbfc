#pragma once
// The company register: suppliers, customers and the tenant's own company, with a type filter,
// in-memory sorting, the contact person, the employees of a company, the tenant marking of the
// site row, the logo, the maintenance sweep of the system user and the CSV export. The window is
// laid out in firmaform.ui.

#include "host/shellware/moduleinfo.h"
#include "host/shellware/tstrings.h"
#include "kit/recordform.h"
#include "kit/uiform.h"

#include <memory>
#include <optional>

class QMenu;
namespace db { class DataSet; class Query; }
namespace kit { class MasterDetail; }
namespace Ui { class FirmaForm; }

class TFirmaForm : public kit::RecordForm
{
    Q_OBJECT
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
    Q_PROPERTY(int Zentrale READ Zentrale)
public:
    explicit TFirmaForm(QWidget *parent = nullptr);
    ~TFirmaForm() override;
    static void Describe(TModuleInfo &m);

    qint64 Firmen_ID() const { return CurrentID(); }
    void setFirmen_ID(qint64 id);
    // 1 when the current company is the tenant's own company and marked as such.
    int Zentrale() const;

    // The type filter: the chosen company type, nullopt for "< alle Firmen >".
    std::optional<int> FilterType() const;
    void SelectFilter(std::optional<int> type);
    // The header buttons: sort the open list in memory by `field`.
    void SortBy(const QString &field);
    // "Firma in Mandant wandeln!"
    void MarkAsTenant();
    // "Logo": an empty path asks with the picture dialog.
    void LoadLogo(const QString &path = QString());
    void ClearLogo();
    // The CSV export of the button "Firmendaten exportieren (CSV-Format)".
    void ExportFirmen();
    // The navigator's extra button for the system user.
    // The contact person: typed name, pick button, "Ansprechp." button.
    void ContactNameEntered(const QString &text);
    void PickContact();
    void OpenContact();
    // The employees page: opens the person form on the selected employee.
    void OpenEmployee();
    // Pop-up menu "Betriebsmappe".
    void OpenDossier();
    void SendMail();
    void OpenHomepage();
    // The text the contact field shows and the telephone beside it.
    QString ContactText() const;
    QString ContactPhone() const;

protected:
    void CreateLists() override;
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
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void FormDestroy() override;

private:
    void setupDataSets();
    void setupUi();
    void applyFilter();
    void recordShown();
    void showContact();
    void showSite();
    void drawLogo();
    void writeExport();
    int currentType() const;

    std::unique_ptr<Ui::FirmaForm> ui;
    db::DataSet *Firmen = nullptr, *FirmenList = nullptr, *Personen = nullptr, *PersonAP = nullptr,
                *QFiliale = nullptr;
    db::Query *QFirmenExport = nullptr;
    // The site row and the employees follow the current company.
    kit::MasterDetail *m_site = nullptr, *m_employees = nullptr;
    QMenu *PopupMenu = nullptr;

    TStrings FirmenTypen;
    kit::Lookups m_lookups{{QStringLiteral("FirmenTypen"), &FirmenTypen}};
};

extern TFirmaForm *FirmaForm;
