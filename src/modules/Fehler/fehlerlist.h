#pragma once
// "Fehler - Verwaltung": the list of all defects that are not deleted, one card per defect,
// filtered by status, period, type and the criteria of the filter dialog. New defects are
// recorded from here (new-defect dialog, then the defect dialog), defects are opened in the defect
// dialog and deleted softly. Inside the company dossier it is the company's defect page and shows
// only the defects charged to that company. The defect-form report reads Fehler_ID and
// FehlerTyp of the current card; FilterStr holds the filter clauses of the last reading.

#include "defectlistbase.h"

#include <memory>

class QPainter;
class TNewFehlerDlg;
namespace Ui { class FehlerVerwaltungForm; }

class TFehlerVerwaltungForm : public TDefectListBase
{
    Q_OBJECT
    Q_PROPERTY(qint64 FiMitarbeiter_ID MEMBER FiMitarbeiter_ID)
    Q_PROPERTY(qint64 FiArtikel_ID MEMBER FiArtikel_ID)
    Q_PROPERTY(qint64 FiMaterial_ID MEMBER FiMaterial_ID)
    Q_PROPERTY(qint64 FiFirmen_ID MEMBER FiFirmen_ID)
    Q_PROPERTY(qint64 FiPANummer MEMBER FiPANummer)
    Q_PROPERTY(int FiFirmen_Checked MEMBER FiFirmen_Checked)
public:
    explicit TFehlerVerwaltungForm(QWidget *parent = nullptr);
    ~TFehlerVerwaltungForm() override;
    static void Describe(TModuleInfo &m);

    // The dossier's company: above 0 company mode, 0 all defects; other values change nothing.
    void setFirmen_ID(qint64 id) override;

    // The filter clauses, one per line, the order clause last (what FilterStr gets).
    QStringList FilterLines() const override;
    // What the card of `row` shows, as "Name=Text" lines in the card's order (the painter draws
    // exactly these): Firma, Adresse, Datum, Fehlerarten, Status, Mitarbeiter, Typ, Nummer, and
    // in the expanded view Artikel, Anhang, Beschreibung, PANummer, Kosten.
    QStringList CardText(int row) const override;
    Q_INVOKABLE bool companyMode() const { return m_firmenId > 0; }

    db::DataSet *qryFehler = nullptr;   // the list

    qint64 FiMitarbeiter_ID = -1, FiArtikel_ID = -1, FiMaterial_ID = -1, FiFirmen_ID = -1, FiPANummer = -1;
    int FiFirmen_Checked = 1;

protected:
    void CreateLists() override;
    void OpenDataSets() override;
    void FreeLists() override;
    void LoadLookups() override;
    void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) override;
    void NavigatorClick(int button, bool &handled) override;
    bool CommandEnabled(int command) override;
    bool RunCommand(int command) override;
    void updateNavigator(int &bits) override;
    void filterDialog() override;
    void prepareMenu() override;
    void editRow() override;

private:
    void buildDataSet();
    void buildWindow();
    void calcFields(db::DataSet &ds);
    void paintCard(QPainter &p, const QRect &r, int row, bool expanded) const;
    void updateFilterState();
    // Navigator actions
    void InsertDefect();
    void DeleteDefect();
    void OpenBetriebsmappe();

    std::unique_ptr<Ui::FehlerVerwaltungForm> ui;
    std::unique_ptr<TNewFehlerDlg> m_newDlg;   // kept for the next new defect
    TStrings m_types, m_statusList, m_causes;
};

extern TFehlerVerwaltungForm *FehlerVerwaltungForm;
