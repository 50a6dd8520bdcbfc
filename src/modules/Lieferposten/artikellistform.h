#pragma once
// Dossier page "Artikel der gewählten Firma": the price rows of a customer company with their
// articles; rows are added and changed through the dialog TFrmEditFirmenArtikel.

#include "kit/embeddedpage.h"
#include "kit/recordform.h"

#include <memory>

class TDBGrid;
class TFrmEditFirmenArtikel;
namespace Ui { class ArtikelListForm; }

class TArtikelListForm : public kit::RecordForm, public kit::EmbeddedPage
{
    Q_OBJECT
    Q_INTERFACES(kit::EmbeddedPage)
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
public:
    explicit TArtikelListForm(QWidget *parent = nullptr);
    ~TArtikelListForm() override;
    static void Describe(TModuleInfo &m);

    // A company shows its rows; without one the list closes (the company stays remembered).
    void setSubject(const kit::Subject &subject) override;
    kit::Subject subject() const override;
    // The dossier's values: above 0 a company, -1 none; the others change nothing.
    qint64 Firmen_ID() const { return m_firmenId; }
    void setFirmen_ID(qint64 id);
    // Opens the dialog for a new row (insert) or for the current one and saves what it returns.
    Q_INVOKABLE void EditInsert(bool insert);

    db::DataSet *ArtikelList = nullptr;

protected:
    // The list opens when the page is given a company.
    void OpenDataSets() override {}
    void NavigatorClick(int button, bool &handled) override;

private:
    void OpenList();
    void ShowCompany();
    void Refresh();
    void TitleClick(int column);
    void OpenWarenstamm();
    // Writes what the dialog returned into a new row (insert) or the current one and posts it.
    void SaveRow(const TFrmEditFirmenArtikel &dlg, bool insert);

    std::unique_ptr<Ui::ArtikelListForm> ui;
    TDBGrid *DBGrid1 = nullptr;
    qint64 m_firmenId = 0;
    int m_sortCol = 0;
    bool m_desc = false;
    qint64 m_lastPosted = 0;
};

extern TArtikelListForm *ArtikelListForm;
