#pragma once
// The new-defect dialog: the user picks the defect type, the time of discovery and the employee
// who found it; OK stores a new FEHLER row with its defaults (committed at once) and hands its ID
// and the type back to the caller, which then opens the defect dialog on it. Not a module form:
// the defect list creates it, fills the types, optionally names the company and runs it modally.

#include "host/shellware/win95form.h"

#include <QComboBox>
#include <QList>
#include <QPair>
#include <memory>

class QLineEdit;
namespace Ui { class NewFehlerDlg; }

// A drop-down list that tells before it drops down (the employees are read again each time).
class TDropDownCombo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        emit aboutToDropDown();
        // An empty list has said why it is empty; an empty drop-down would say nothing.
        if (count() > 0)
            QComboBox::showPopup();
    }

signals:
    void aboutToDropDown();
};

class TNewFehlerDlg : public TWin95Form
{
    Q_OBJECT
public:
    explicit TNewFehlerDlg(QWidget *parent = nullptr);
    ~TNewFehlerDlg() override;

    // The defect types offered: name and code, in the caller's order.
    void setTypes(const QList<QPair<QString, int>> &types);
    // The company the defect is recorded for (ignored unless above 0): its type presets the defect
    // type and decides which company column and charge flag the new row gets.
    void setFirma(qint64 firmenId);
    qint64 firmenId() const { return m_firmenId; }
    // Absolute company type of the preset; -1 when the company was not found, 0 without one.
    int firmenTyp() const { return m_firmenTyp; }

    // After OK: the ID of the stored defect (0 until a row was stored) and its type code.
    qint64 newId() const { return m_newId; }
    int fehlerTyp() const;

    // Reads the employees again (every drop-down of "Bearbeiter"); the choice is kept.
    void fillEmployees();

    QComboBox *cbFehlerTyp = nullptr;
    QLineEdit *edFehlerAm = nullptr;
    QLineEdit *edZeit = nullptr;
    QComboBox *cbBearbeiter = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void okClick();
    // The first failing check focuses its control and shows its message; false then.
    bool checkInput();
    // Stores the row; m_newId is only set once it is committed.
    void insertDefect();

    std::unique_ptr<Ui::NewFehlerDlg> ui;
    qint64 m_firmenId = 0;
    int m_firmenTyp = 0;
    qint64 m_newId = 0;
};
