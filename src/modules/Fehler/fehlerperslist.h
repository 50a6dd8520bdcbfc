#pragma once
// "Fehler - Personen": the defects charged to one company, narrowed to the company's contact
// persons the user ticks in the list left of the cards ("Name (number of defects)"). Meant as a
// page of the company dossier, which names the company; with no person ticked every defect
// charged to the company is listed. Defects are opened in the defect dialog from here; they are
// recorded and deleted in the defect list.

#include "defectlistbase.h"

#include <memory>

class QPainter;
class TCheckList;
namespace Ui { class FehlerPersVerwaltungForm; }

class TFehlerPersVerwaltungForm : public TDefectListBase
{
    Q_OBJECT
    Q_PROPERTY(qint64 FiFirmen_ID MEMBER FiFirmen_ID)
    Q_PROPERTY(qint64 FiKunden_ID MEMBER FiKunden_ID)
public:
    explicit TFehlerPersVerwaltungForm(QWidget *parent = nullptr);
    ~TFehlerPersVerwaltungForm() override;
    static void Describe(TModuleInfo &m);

    // The dossier's company: a new value of 0 or more fills the person list for it and reads the
    // list again.
    void setFirmen_ID(qint64 id) override;

    QStringList FilterLines() const override;
    // Datum, Fehlerarten, Status, Typ, Nummer, Person, and in the expanded view Artikel,
    // Beschreibung.
    QStringList CardText(int row) const override;
    // The person list's entries as shown ("Name (3)").
    Q_INVOKABLE QStringList PersonTexts() const;

    db::DataSet *qryFehler = nullptr;   // the list
    TCheckList *clPerson = nullptr;     // the company's persons

    qint64 FiFirmen_ID = -1, FiKunden_ID = -1;

protected:
    void CreateLists() override;
    void OpenDataSets() override;
    void FreeLists() override;
    void LoadLookups() override;
    void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) override;
    void prepareMenu() override;
    void editRow() override;

private:
    void buildDataSet();
    void buildWindow();
    void paintCard(QPainter &p, const QRect &r, int row, bool expanded) const;
    // Stores the company and fills the person list for it (no reading of the list).
    void takeCompany(qint64 id);
    void fillPersons();

    std::unique_ptr<Ui::FehlerPersVerwaltungForm> ui;
    TStrings m_types;
};

extern TFehlerPersVerwaltungForm *FehlerPersVerwaltungForm;
