#pragma once
// The filter dialog of the defect list (caller 1) and of the notes list (caller 2). It only
// collects values: the caller sets the properties and fills the controls before running it
// modally, and after OK reads them back and builds its own SQL. The dialog stores nothing.
// The lists of employees, articles, materials, companies and order numbers start with "<alle>"
// (object -1) and are read from the database on their first drop-down only.

#include "host/shellware/win95form.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TCheckList;
namespace Ui { class FrmFilter; }

class TFrmFilter : public TWin95Form
{
    Q_OBJECT
    Q_PROPERTY(int CallerForm READ CallerForm WRITE setCallerForm)
    Q_PROPERTY(qint64 Mitarbeiter_ID READ Mitarbeiter_ID WRITE setMitarbeiter_ID)
    Q_PROPERTY(qint64 Artikel_ID READ Artikel_ID WRITE setArtikel_ID)
    Q_PROPERTY(qint64 Material_ID READ Material_ID WRITE setMaterial_ID)
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
    Q_PROPERTY(int Firmen_Check READ Firmen_Check WRITE setFirmen_Check)
    Q_PROPERTY(qint64 PANummer READ PANummer WRITE setPANummer)
    Q_PROPERTY(int Flags READ Flags WRITE setFlags)
    Q_PROPERTY(bool HasBetriebsmappe READ HasBetriebsmappe WRITE setHasBetriebsmappe)
public:
    explicit TFrmFilter(QWidget *parent = nullptr);
    ~TFrmFilter() override;

    // 1 defect list, 2 notes list: the order list, the label of the check box and which controls
    // and pages are offered.
    int CallerForm() const { return m_callerForm; }
    void setCallerForm(int caller);

    // -1: no restriction. Setting another value reads the list and selects its entry.
    qint64 Mitarbeiter_ID() const { return m_mitarbeiterId; }
    void setMitarbeiter_ID(qint64 id);
    qint64 Artikel_ID() const { return m_artikelId; }
    void setArtikel_ID(qint64 id);
    qint64 Material_ID() const { return m_materialId; }
    void setMaterial_ID(qint64 id);
    qint64 Firmen_ID() const { return m_firmenId; }
    void setFirmen_ID(qint64 id);
    // 1: only the defects charged to the company ("mark. Firmen"), 0: any role.
    int Firmen_Check() const { return m_firmenCheck; }
    void setFirmen_Check(int check);
    // The production order number; -1 no restriction.
    qint64 PANummer() const { return m_paNummer; }
    void setPANummer(qint64 nummer);
    // The note options as a bit mask (bit n = the option whose object is n).
    int Flags() const { return m_flags; }
    void setFlags(int flags);
    // The caller shows one company (company mode): the company controls are not to be changed.
    bool HasBetriebsmappe() const { return m_hasBetriebsmappe; }
    void setHasBetriebsmappe(bool on);

    // The controls the caller fills and reads.
    QLineEdit *EvonDat = nullptr;
    QLineEdit *EbisDat = nullptr;
    QCheckBox *cbErledigt = nullptr;
    QComboBox *CBFTyp = nullptr;
    QComboBox *CBSortierung = nullptr;
    QComboBox *CBMitarbeiter = nullptr;
    QComboBox *CBArtikel = nullptr;
    QComboBox *CBMaterial = nullptr;
    QComboBox *CBFirma = nullptr;
    QComboBox *cbFirmentyp = nullptr;
    QComboBox *cbPANummer = nullptr;
    QCheckBox *cbCheck = nullptr;

    // The quick periods for `today`: 0 "seit gestern", 1 "die nächsten 7 Tage", 2 "aktueller
    // Monat", 3 "letzter Monat" (the whole previous month, also across the turn of the year).
    // An unknown choice gives two invalid dates.
    static QPair<QDate, QDate> QuickPeriod(int choice, const QDate &today);

protected:
    // The keys of the order number and the leaving of the period edits.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The list readers: each starts with "<alle>" and adds rows as they are read, so a failure
    // leaves the list as far as it got.
    void fillMitarbeiter();
    void fillArtikel();
    void fillMaterial();
    void fillFirma();
    void fillPANummer();
    // Reads a list that holds no more than "<alle>"; a failure is reported under `context`.
    void readList(QComboBox *combo, const char *context, void (TFrmFilter::*fill)());
    // Selects the entry of `id`; when there is none the first entry, or with `keepWhenMissing`
    // the entry that was selected `before`.
    void selectEntry(QComboBox *combo, qint64 id, bool keepWhenMissing, const QVariant &before);
    // The drop-down handler of a list: reads it unless it was read already, then selects `id`.
    void dropDown(QComboBox *combo, const char *context, void (TFrmFilter::*fill)(), qint64 id, bool keepWhenMissing);
    // Setting a criterion: -1 shows "<alle>", another value reads the list and selects its entry.
    void selectCriterion(QComboBox *combo, const char *context, void (TFrmFilter::*fill)(), qint64 id,
                         bool keepWhenMissing);
    void loadNoteOptions();
    void loadFirmentypen();
    void setQuickPeriod(int choice);
    void periodLeft(QLineEdit *edit, const QString &context);
    bool periodValid(QLineEdit *edit, const QString &context);
    void okClick();

    std::unique_ptr<Ui::FrmFilter> ui;
    TCheckList *m_options = nullptr;
    int m_callerForm = 0;
    qint64 m_mitarbeiterId = -1;
    qint64 m_artikelId = -1;
    qint64 m_materialId = -1;
    qint64 m_firmenId = -1;
    int m_firmenCheck = 1;
    qint64 m_paNummer = -1;
    int m_flags = 0;
    bool m_hasBetriebsmappe = false;
};
