#pragma once
// The master data of one company as a page of the company dossier: the dossier tells it the
// company as its subject (or through Firmen_ID); a new company draws its number at once, an
// archived one keeps its row with a negative type.

#include "host/shellware/moduleinfo.h"
#include "host/shellware/tstrings.h"
#include "kit/embeddedpage.h"
#include "kit/recordform.h"
#include "kit/uiform.h"

#include <memory>

namespace db { class DataSet; class Query; }
namespace Ui { class StammFirmenForm; }

class TStammFirmenForm : public kit::RecordForm, public kit::EmbeddedPage
{
    Q_OBJECT
    Q_INTERFACES(kit::EmbeddedPage)
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
    Q_PROPERTY(int Firmen_Typ READ Firmen_Typ WRITE setFirmen_Typ)
    // Write-only: each splits a name text into short name and name.
    Q_PROPERTY(QString Patient_Name READ writeOnlyName WRITE SetName)
    Q_PROPERTY(QString Personal_Name READ writeOnlyName WRITE SetName)
    Q_PROPERTY(QString Firma_Name READ writeOnlyName WRITE SetName)
public:
    explicit TStammFirmenForm(QWidget *parent = nullptr);
    ~TStammFirmenForm() override;
    static void Describe(TModuleInfo &m);

    // Pending input is saved first. A company is shown, a new company starts with its number,
    // and without a company the page reads its current company again.
    void setSubject(const kit::Subject &subject) override;
    kit::Subject subject() const override;
    bool savePage() override;

    // The dossier's values: above 0 a company, -3 a new company, anything else none.
    qint64 Firmen_ID() const { return m_firmenId; }
    void setFirmen_ID(qint64 id);
    int Firmen_Typ() const { return m_firmenTyp; }
    void setFirmen_Typ(int typ);
    QString writeOnlyName() const { return QString(); }
    void SetName(const QString &text);

    // Saves pending input (navigator post, refresh, every change of company).
    void Save();
    // The type a new company gets and whose number sub-range it draws from.
    int NewCompanyType() const;
    // The pick buttons: type 3 the contact person, type 1 the representative.
    void PickPerson(int personTyp);
    void OpenPerson(const QString &field);
    void SendMail();
    void OpenHomepage();

    db::DataSet *Firma = nullptr;
    db::DataSet *QAnsprechPartner = nullptr;
    db::Query *SqlSave = nullptr;
    db::Query *SqlCheck = nullptr;

    TStrings FirmenTypen;

protected:
    void OpenDataSets() override;
    void ApplyMacros() override {}
    void LoadLookups() override;
    void NewRecord(db::DataSet &ds) override;
    void BeforePost(db::DataSet &ds) override;
    void DeleteRecord() override;
    void NavigatorClick(int button, bool &handled) override;
    void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) override;
    void FMIGlobalChanged(TFormModuleInfo *sender, int flags) override;
    void showEvent(QShowEvent *e) override;

private:
    void setupDataSets();
    void connectControls();
    kit::Lookups lookups() const;
    void reopen();
    void archive();
    void setupPostalCode();
    // The container learns that the page saved (`isNew`: a new company got `id`) or archived
    // its company.
    void tellContainer(qint64 id, bool isNew);
    QWidget *container() const;

    std::unique_ptr<Ui::StammFirmenForm> ui;
    qint64 m_firmenId = 0;
    int m_firmenTyp = 0;
    int m_subjectType = 0;
    bool m_typSet = false;
    bool m_telling = false;
};
