#pragma once
// Dossier page "Artikel der gewählten Firma": the price rows of a customer company with their
// articles; rows are added and changed through the dialog TFrmEditFirmenArtikel.

#include "kit/companypage.h"

#include <memory>

class TFrmEditFirmenArtikel;
namespace Ui { class ArtikelListForm; }

class TArtikelListForm : public kit::CompanyListPage
{
    Q_OBJECT
public:
    explicit TArtikelListForm(QWidget *parent = nullptr);
    ~TArtikelListForm() override;
    static void Describe(TModuleInfo &m);

    // Opens the dialog for a new row (insert) or for the current one and saves what it returns.
    Q_INVOKABLE void EditInsert(bool insert);

    db::DataSet *ArtikelList = nullptr;

protected:
    void NavigatorClick(int button, bool &handled) override;
    // Typed input is kept when the dossier takes the company away.
    void LeaveCompany() override;

private:
    void Refresh();
    void OpenWarenstamm();
    // Writes what the dialog returned into a new row (insert) or the current one and posts it.
    void SaveRow(const TFrmEditFirmenArtikel &dlg, bool insert);

    std::unique_ptr<Ui::ArtikelListForm> ui;
    qint64 m_lastPosted = 0;
};

extern TArtikelListForm *ArtikelListForm;
