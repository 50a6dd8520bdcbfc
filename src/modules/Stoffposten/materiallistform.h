#pragma once
// Dossier page "Material der gewählten Firma": the materials a supplier company delivers.

#include "kit/companypage.h"

#include <memory>

namespace Ui { class MaterialListForm; }

class TMaterialListForm : public kit::CompanyListPage
{
    Q_OBJECT
public:
    explicit TMaterialListForm(QWidget *parent = nullptr);
    ~TMaterialListForm() override;
    static void Describe(TModuleInfo &m);

    db::DataSet *MaterialList = nullptr;

protected:
    // The list is read again in the new order, starting at its first row.
    void Resort() override;

private:
    void OpenMaterialstamm();

    std::unique_ptr<Ui::MaterialListForm> ui;
};

extern TMaterialListForm *MaterialListForm;
