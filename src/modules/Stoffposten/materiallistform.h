#pragma once
// Dossier page "Material der gewählten Firma": the materials a supplier company delivers.

#include "kit/embeddedpage.h"
#include "kit/recordform.h"

#include <memory>

class TDBGrid;
namespace Ui { class MaterialListForm; }

class TMaterialListForm : public kit::RecordForm, public kit::EmbeddedPage
{
    Q_OBJECT
    Q_INTERFACES(kit::EmbeddedPage)
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
public:
    explicit TMaterialListForm(QWidget *parent = nullptr);
    ~TMaterialListForm() override;
    static void Describe(TModuleInfo &m);

    // A company shows its materials; without one the list closes (the company stays remembered).
    void setSubject(const kit::Subject &subject) override;
    kit::Subject subject() const override;
    // The dossier's values: above 0 a company, -1 none; the others change nothing.
    qint64 Firmen_ID() const { return m_firmenId; }
    void setFirmen_ID(qint64 id);

    db::DataSet *MaterialList = nullptr;

protected:
    // The list opens when the page is given a company.
    void OpenDataSets() override {}

private:
    void OpenList();
    void ShowCompany();
    void TitleClick(int column);
    void OpenMaterialstamm();

    std::unique_ptr<Ui::MaterialListForm> ui;
    TDBGrid *DBGrid1 = nullptr;
    db::FieldBinder *Binder = nullptr;
    qint64 m_firmenId = 0;
    int m_sortCol = 0;
    bool m_desc = false;
};

extern TMaterialListForm *MaterialListForm;
