#pragma once
// The new-contact dialog: a contact person typed into the defect dialog that is not yet stored is
// collected here; the defect dialog keeps it pending and writes it to PERSON when the defect is
// saved.

#include "host/shellware/win95form.h"

#include <QDate>
#include <QString>
#include <memory>

class QComboBox;
class QLineEdit;
namespace Ui { class NewPersonDlg; }

// The pending new contact person of a defect.
struct TNewPerson
{
    int typ = 2;                 // person type; 2 (contact) asks for the date of birth
    QString nachname;
    QString vorname;
    QString anrede;
    QString plz;
    QString ort;
    QString strasse;
    QString telefon1;
    QDate geboren;               // invalid when none (or no date) was typed
    bool anredeAusListe = false; // the salutation is an entry of the global list "Anrede"
    bool pending = false;        // to be written when the defect is saved
};

class TNewPersonDlg : public TWin95Form
{
    Q_OBJECT
public:
    // A typed name split into its parts: "meier, anna frau" is Meier / Anna / Frau, "müller herr"
    // is Müller / - / Herr, anything else is the surname.
    struct Name
    {
        QString nachname, vorname, anrede;
    };
    static Name SplitName(const QString &typed);

    explicit TNewPersonDlg(QWidget *parent = nullptr);
    ~TNewPersonDlg() override;
    void CancelModal() override { cancelClick(); }

    // Fills the controls from the typed text (name parts) and the record (everything else). The
    // record is filled on OK; Cancel after a change clears its pending flag.
    void setup(const QString &typed, TNewPerson *record);

    // Runs the dialog modally; true on OK (the record then holds the person and is pending).
    static bool Execute(const QString &typed, TNewPerson &record, QWidget *parent = nullptr);

    QLineEdit *edNachname = nullptr;
    QLineEdit *edVorname = nullptr;
    QComboBox *cbAnrede = nullptr;
    QLineEdit *edPlz = nullptr;
    QLineEdit *edOrt = nullptr;
    QLineEdit *edStrasse = nullptr;
    QLineEdit *edTelefon = nullptr;
    QLineEdit *edGeboren = nullptr;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void okClick();
    void cancelClick();
    // Completes the typed salutation to the first entry of the list that starts with it.
    void completeAnrede(const QString &typed);

    std::unique_ptr<Ui::NewPersonDlg> ui;
    TNewPerson *m_record = nullptr;
    QStringList m_anreden;
    bool m_changed = false;
    int m_anredeTyped = 0;
};
