#pragma once
// "Notiz - Verwaltung": the follow-up notes of all defects that are not deleted, one card per
// note, filtered by defect type, period of creation, hidden state, options, company and employee.
// From a card the user opens the defect on its notes page, opens the note in the note editor or
// sends it as an e-mail. The list never edits notes itself. The note report reads FilterStr; the
// defect-form report reads Fehler_ID and FehlerTyp of the current card.

#include "defectlistbase.h"

#include <memory>

class QPainter;
namespace Ui { class NotizVerwaltungForm; }

class TNotizVerwaltungForm : public TDefectListBase
{
    Q_OBJECT
    Q_PROPERTY(qint64 FiMitarbeiter_ID MEMBER FiMitarbeiter_ID)
    Q_PROPERTY(qint64 FiArtikel_ID MEMBER FiArtikel_ID)
    Q_PROPERTY(qint64 FiMaterial_ID MEMBER FiMaterial_ID)
    Q_PROPERTY(qint64 FiFirmen_ID MEMBER FiFirmen_ID)
    Q_PROPERTY(int FiFlags MEMBER FiFlags)
    Q_PROPERTY(qint64 Notiz_ID READ Notiz_ID)
public:
    explicit TNotizVerwaltungForm(QWidget *parent = nullptr);
    ~TNotizVerwaltungForm() override;
    static void Describe(TModuleInfo &m);

    qint64 Notiz_ID() const { return m_rowId; }
    // The company of a host page: a new value of 0 or more reads the list again; above 0 the
    // filter keeps the notes of that company's defects.
    void setFirmen_ID(qint64 id) override;

    QStringList FilterLines() const override;
    // Status, Nummer, Betreff, Termin, Person, Flags (the set bits, "0,2"), Erzeugt, Text, and in
    // the expanded view Typ, Beschreibung, Fehlerdatum.
    QStringList CardText(int row) const override;

    db::DataSet *qryNotiz = nullptr;    // the list

    qint64 FiMitarbeiter_ID = -1, FiArtikel_ID = -1, FiMaterial_ID = -1, FiFirmen_ID = -1;
    int FiFlags = 0;                    // option bits, 0: no restriction

protected:
    void CreateLists() override;
    void OpenDataSets() override;
    void FreeLists() override;
    void LoadLookups() override;
    void FMIExecute(TFormModuleInfo *sender, QWidget *form, const QVariantList &args, int last) override;
    QString targetCountSql(qint64 id) const override;
    void updateStatusText() override;
    void filterDialog() override;
    void prepareMenu() override;
    void editRow() override;

private:
    void buildDataSet();
    void buildWindow();
    void paintCard(QPainter &p, const QRect &r, int row, bool expanded) const;
    void updateFilterState();
    void EditNote();
    void MailNote();
    QString mailAddress() const;

    std::unique_ptr<Ui::NotizVerwaltungForm> ui;
    TStrings m_types;
};

extern TNotizVerwaltungForm *NotizVerwaltungForm;
