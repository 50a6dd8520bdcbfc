#pragma once
// The cost factors of the defect kinds: a small modal table of APP$FEARTEN in which the percentage
// of an article's price that a defect of each kind costs is maintained. Changed rows wait in the
// form's write transaction until OK saves them; Abbrechen drops them.

#include "host/shellware/win95form.h"

#include <memory>

class TFormModuleInfo;
class TModuleInfo;
class TDBGrid;
class TExtNavigator;
namespace db { class DataSet; class Transaction; }
namespace Ui { class FehlerAnteilForm; }

class TFehlerAnteilForm : public TWin95Form
{
    Q_OBJECT
public:
    explicit TFehlerAnteilForm(QWidget *parent = nullptr);
    ~TFehlerAnteilForm() override;
    void CancelModal() override;
    static void Describe(TModuleInfo &m);

    void FormCreate() override;
    void FormDestroy() override;

    TFormModuleInfo *FMI = nullptr;
    db::Transaction *TransRead = nullptr;
    db::Transaction *TransWrite = nullptr;
    db::DataSet *FehlerArten = nullptr;
    TDBGrid *Grid = nullptr;
    TExtNavigator *Navigator = nullptr;
    // A row was posted since the form opened.
    bool isChanged() const { return m_changed; }

private:
    void okClick();
    void cancelClick();
    // Drops every change: the row being edited and the posted rows in the write transaction.
    void discard();
    void fitGrid();

    std::unique_ptr<Ui::FehlerAnteilForm> ui;
    bool m_changed = false;
};
