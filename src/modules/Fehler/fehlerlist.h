#pragma once
// "Fehler - Verwaltung": the list of all defects that are not deleted, one card per defect,
// filtered by status, period, type and the criteria of the filter dialog. New defects are
// recorded from here (new-defect dialog, then the defect dialog), defects are opened in the defect
// dialog and deleted softly. Inside the company dossier it is the company's defect page and shows
// only the defects charged to that company. The defect-form report reads Fehler_ID and
// FehlerTyp of the current card; FilterStr holds the filter clauses of the last reading.

#include "host/shellware/tstrings.h"
#include "kit/embeddedpage.h"
#include "kit/recordform.h"

#include <QDate>
#include <QPixmap>
#include <QStringList>
#include <memory>

class QPainter;
class QStyleOptionViewItem;
class QToolBar;
class QMenu;
class QLineEdit;
class TNewFehlerDlg;
namespace Ui { class FehlerVerwaltungForm; }
namespace kit { class CardList; }

class TFehlerVerwaltungForm : public kit::RecordForm, public kit::EmbeddedPage
{
    Q_OBJECT
    Q_INTERFACES(kit::EmbeddedPage)
    Q_PROPERTY(int Filter READ Filter WRITE setFilter)
    Q_PROPERTY(QDate FiVonDatum MEMBER FiVonDatum)
    Q_PROPERTY(QDate FiBisDatum MEMBER FiBisDatum)
    Q_PROPERTY(int FiSortierung MEMBER FiSortierung)
    Q_PROPERTY(qint64 FiMitarbeiter_ID MEMBER FiMitarbeiter_ID)
    Q_PROPERTY(qint64 FiArtikel_ID MEMBER FiArtikel_ID)
    Q_PROPERTY(qint64 FiMaterial_ID MEMBER FiMaterial_ID)
    Q_PROPERTY(qint64 FiFirmen_ID MEMBER FiFirmen_ID)
    Q_PROPERTY(qint64 FiPANummer MEMBER FiPANummer)
    Q_PROPERTY(int FiFirmen_Checked MEMBER FiFirmen_Checked)
    Q_PROPERTY(QString FilterStr READ FilterStr)
    Q_PROPERTY(qint64 Fehler_ID READ Fehler_ID)
    Q_PROPERTY(int FehlerTyp READ FehlerTyp)
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
    Q_PROPERTY(int FirmenTyp MEMBER FirmenTyp)
    Q_PROPERTY(bool Modified MEMBER Modified)
public:
    explicit TFehlerVerwaltungForm(QWidget *parent = nullptr);
    ~TFehlerVerwaltungForm() override;
    static void Describe(TModuleInfo &m);

    // The type filter: 0 all, otherwise the FEHLERTYP code (-1 after leaving company mode).
    int Filter() const { return m_filter; }
    void setFilter(int typ);
    QString FilterStr() const { return m_filterStr; }
    qint64 Fehler_ID() const { return m_fehlerId; }
    int FehlerTyp() const { return m_fehlerTyp; }
    // The dossier's company: above 0 company mode, 0 all defects; other values change nothing.
    qint64 Firmen_ID() const { return m_firmenId; }
    void setFirmen_ID(qint64 id);

    // kit::EmbeddedPage: the dossier's company.
    void setSubject(const kit::Subject &subject) override;
    kit::Subject subject() const override;

    // Reads the list again and stands on the defect `target` (the first card when it is 0 or not
    // listed).
    Q_INVOKABLE void ReadData(qint64 target = 0);
    // The filter clauses, one per line, the order clause last (what FilterStr gets).
    Q_INVOKABLE QStringList FilterLines() const;
    // What the card of `row` shows, as "Name=Text" lines in the card's order (the painter draws
    // exactly these): Firma, Adresse, Datum, Fehlerarten, Status, Mitarbeiter, Typ, Nummer, and
    // in the expanded view Artikel, Anhang, Beschreibung, PANummer, Kosten.
    Q_INVOKABLE QStringList CardText(int row) const;
    Q_INVOKABLE bool expandedView() const;
    Q_INVOKABLE bool companyMode() const { return m_firmenId > 0; }

    // The status picture of a status code (0 open, 20 and above closed).
    static QPixmap StatusPicture(int erledigt);

    db::DataSet *qryFehler = nullptr;   // the list
    QToolBar *ToolsToolbar = nullptr;   // "Filtertools (Fehler - Verwaltung)"
    kit::CardList *Cards = nullptr;
    QMenu *CardMenu = nullptr;

    QDate FiVonDatum, FiBisDatum;       // null: open
    int FiSortierung = 0;
    qint64 FiMitarbeiter_ID = -1, FiArtikel_ID = -1, FiMaterial_ID = -1, FiFirmen_ID = -1, FiPANummer = -1;
    int FiFirmen_Checked = 1;
    int FirmenTyp = 0;
    bool Modified = false;

protected:
    void CreateLists() override;
    void OpenDataSets() override;
    void FreeLists() override;
    void LoadLookups() override;
    void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) override;
    void FMIGlobalChanged(TFormModuleInfo *sender, int flags) override;
    void NavigatorClick(int button, bool &handled) override;
    bool CloseQuery() override;
    bool CommandEnabled(int command) override;
    bool RunCommand(int command) override;
    // The keys and the leaving of the period edits.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildDataSet();
    void buildWindow();
    void calcFields(db::DataSet &ds);
    void paintCard(QPainter &p, const QRect &r, const QStyleOptionViewItem &option, const db::DataSet &ds, int row,
                   bool expanded) const;
    void cardHeights();
    bool embedded() const;
    void afterScroll();
    void updateStatusText();
    void updateFilterButton();
    void updateNavigator(int &bits);
    void readKinds();
    // Navigator actions
    void InsertDefect();
    void DeleteDefect();
    void EditDefect();
    bool askModified(const QString &question);
    int runDefectDialog(qint64 id, int typ);
    bool targetListed(qint64 id);
    // Toolbar
    void FilterDialog();
    void TypeChosen();
    bool DateLeft(QLineEdit *edit, QDate &bound);
    void showDate(QLineEdit *edit, const QDate &d);
    void OpenBetriebsmappe();
    void setExpanded(bool on);
    qint64 rowId(int row) const;

    std::unique_ptr<Ui::FehlerVerwaltungForm> ui;
    std::unique_ptr<TNewFehlerDlg> m_newDlg;   // kept for the next new defect
    TStrings m_types, m_statusList, m_causes, m_kinds;
    int m_filter = 0;
    QString m_filterStr;
    qint64 m_fehlerId = 0;
    int m_fehlerTyp = 0;
    qint64 m_firmenId = 0;
    bool m_reading = false;
    bool m_listed = false;     // the list was read at least once
    int m_dateGuard = 0;
};

extern TFehlerVerwaltungForm *FehlerVerwaltungForm;
