#pragma once
// The material master "Materialstammdaten": a read-only viewer of all materials with their
// supplier, and the articles whose bill of materials uses the current material.

#include "host/shellware/tstrings.h"
#include "kit/recordform.h"

#include <memory>

class QToolBar;
class TDBGrid;
namespace Ui { class MaterialstammForm; }
namespace kit { class MasterDetail; class TypeFilter; }

class TMaterialstammForm : public kit::RecordForm
{
    Q_OBJECT
    Q_PROPERTY(qint64 Material_ID READ Material_ID WRITE setMaterial_ID)
    Q_PROPERTY(int OrderArtikel READ OrderArtikel)
    Q_PROPERTY(int OrderDir READ OrderDir)
public:
    explicit TMaterialstammForm(QWidget *parent = nullptr);
    ~TMaterialstammForm() override;
    static void Describe(TModuleInfo &m);

    qint64 Material_ID() const { return m_materialId; }
    void setMaterial_ID(qint64 id);
    int OrderArtikel() const { return m_artSort; }
    int OrderDir() const { return m_artDesc ? 1 : 0; }
    // Reopens the list and stands on the current material.
    Q_INVOKABLE void ReadData();

    db::DataSet *Material = nullptr;   // the material list, also the record shown
    db::DataSet *Artikel = nullptr;    // articles with the current material
    QToolBar *ToolsToolbar = nullptr;
    kit::TypeFilter *cbKurzFilter = nullptr;
    TDBGrid *ArtikelGrid = nullptr;

protected:
    void CreateLists() override;
    QString DeleteQuestion() override;
    void OpenDataSets() override;
    void AttachSearch() override;
    void LoadLookups() override;
    void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) override;
    void changeEvent(QEvent *event) override;

private:
    void buildWindow();
    void ReadList(qint64 target);
    void OpenList();
    void SearchButtonClick(int tag);
    void ArtikelTitleClick(int column);
    void ApplyArtikelOrder();

    std::unique_ptr<Ui::MaterialstammForm> ui;
    // The article grid follows the list after it stood still for a moment.
    kit::MasterDetail *m_articles = nullptr;
    TStrings KurzNamen;   // the materials' short names
    int m_order = 1;
    qint64 m_materialId = 0;
    int m_artSort = 0;
    bool m_artDesc = false;
};

extern TMaterialstammForm *MaterialstammForm;
