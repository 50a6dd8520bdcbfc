#pragma once
// The article master "Warenstammdaten": the list of active articles drives one article record,
// with its bill of materials and its customers on two read-only pages.

#include "host/shellware/tstrings.h"
#include "kit/recordform.h"

#include <memory>

class QToolBar;
class TDBGrid;
namespace Ui { class WarenstammForm; }
namespace kit { class MasterDetail; class TypeFilter; }

class TWarenstammForm : public kit::RecordForm
{
    Q_OBJECT
    Q_PROPERTY(qint64 Artikel_ID READ Artikel_ID WRITE setArtikel_ID)
public:
    explicit TWarenstammForm(QWidget *parent = nullptr);
    ~TWarenstammForm() override;
    static void Describe(TModuleInfo &m);

    qint64 Artikel_ID() const { return CurrentID(); }
    void setArtikel_ID(qint64 id);
    // Reopens the list and stands on the current article.
    Q_INVOKABLE void ReadData();

    db::DataSet *ArtikelList = nullptr;  // navigation list
    db::DataSet *Artikel = nullptr;      // the current article, all columns
    db::DataSet *StListe = nullptr;      // bill of materials of the current article
    db::DataSet *Kunden = nullptr;       // customers and prices of the current article
    QToolBar *ToolsToolbar = nullptr;
    kit::TypeFilter *cbFarbFilter = nullptr, *cbKurzbFilter = nullptr;
    TDBGrid *StListeGrid = nullptr, *KundenGrid = nullptr;

protected:
    void OpenDataSets() override;
    void AttachSearch() override;
    void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) override;
    void LoadLookups() override;
    void NewRecord(db::DataSet &ds) override;
    void BeforePost(db::DataSet &ds) override;
    void AfterPost() override;
    void DeleteRecord() override;
    void NavigatorClick(int button, bool &handled) override;
    QString DeleteQuestion() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildDataSets();
    void buildWindow();
    void ReadList(qint64 target);
    void OpenList();
    void FollowList();
    void LoadActivePage();
    void SearchButtonClick(int tag);
    void FilterSelected();
    void DetailTitleClick(int page, int column);
    TStrings ReadLookup(const QString &sql);
    kit::Lookups LookupLists() const;

    std::unique_ptr<Ui::WarenstammForm> ui;
    // The article and its pages follow the list after it stood still for a moment.
    kit::MasterDetail *m_article = nullptr;
    // The lookup lists of the article's combos ("all" entry first, as the filters show them),
    // the sales representatives and the material short names of the pages.
    TStrings Farben, Kurzbez, Mitarbeiter, MatKurzNamen;
    int m_order = 1;
    int m_stSort = 0, m_kdSort = 0;
    bool m_stDesc = false, m_kdDesc = false;
    bool m_inDelete = false;
    int m_listGeneration = 0;
};

extern TWarenstammForm *WarenstammForm;

// The external article number: model, quality and colour number as "%.6d-%.4d-%.4d", an empty part
// counting as 0. Throws a German error when a part is negative or longer than its digits.
QString BuildDizevavo(const QVariant &afform, const QVariant &afqual, const QVariant &affb);
