#pragma once
// The note editor "Fehlernotizen": one follow-up note of a defect (FENOTIZ) with its due date and
// time, options, responsible employee, subject and text. A module form, modal: the notes page of
// the defect dialog, the notes list and the host open it through the registry.
//
// Notiz_ID names the note (-1 a new one, for the defect in Fehler_ID); setting it loads the note.
// OK writes the note and commits it at once; a note that cannot be saved (the write or its
// commit fails) is reported and the editor stays open with everything typed. After OK of a new
// note Notiz_ID names the new row.

#include "host/shellware/tstrings.h"
#include "host/shellware/win95form.h"

#include <memory>

class TFormModuleInfo;
class TModuleInfo;
namespace db { class DataSet; class FieldBinder; class Transaction; }
namespace Ui { class FrmFehlerNotizEdit; }

class TFrmFehlerNotizEdit : public TWin95Form
{
    Q_OBJECT
    Q_PROPERTY(qint64 Notiz_ID READ Notiz_ID WRITE setNotiz_ID)
    Q_PROPERTY(qint64 Fehler_ID READ Fehler_ID WRITE setFehler_ID)
    Q_PROPERTY(bool IsInsert READ IsInsert)
public:
    explicit TFrmFehlerNotizEdit(QWidget *parent = nullptr);
    ~TFrmFehlerNotizEdit() override;
    static void Describe(TModuleInfo &m);

    void FormCreate() override;
    void FormDestroy() override;
    void CancelModal() override;

    qint64 Notiz_ID() const { return m_notizId; }
    void setNotiz_ID(qint64 id);
    qint64 Fehler_ID() const { return m_fehlerId; }
    // The defect of a new note (also while the new note is already being edited).
    void setFehler_ID(qint64 id);
    bool IsInsert() const { return m_insert; }

    TFormModuleInfo *FMI = nullptr;
    db::Transaction *TransRead = nullptr;
    db::Transaction *TransWrite = nullptr;
    db::DataSet *QNotiz = nullptr;     // the note (parameter NID)
    db::DataSet *QPersonal = nullptr;  // the employees of the picker

protected:
    void showEvent(QShowEvent *e) override;

private:
    void execute(const QVariantList &args);
    void globalChanged(int flags);
    void LoadData();
    void SaveData();
    void cancelClick();
    void newRecord();
    void showOptions();
    void optionsChanged();
    void showTermin();
    void pickEmployee();
    void calendarClick();
    void ensureEditing();

    std::unique_ptr<Ui::FrmFehlerNotizEdit> ui;
    db::FieldBinder *m_binder = nullptr;
    TStrings m_flags;
    qint64 m_notizId = -1;
    qint64 m_fehlerId = 0;
    bool m_insert = false;
    bool m_loading = false;
};
