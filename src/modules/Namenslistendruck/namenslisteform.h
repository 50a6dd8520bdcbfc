#pragma once
// The person list: the persons by type in a short or a long list. The report form is its own
// options dialog ("Personenlisten"): sort order, format and the person types to print.
#include "host/shellware/tstrings.h"
#include "kit/reportform.h"

#include <memory>

namespace Ui {
class NamenslisteForm;
}

class TModuleInfo;

class TNamenslisteForm : public kit::ReportForm
{
    Q_OBJECT
public:
    explicit TNamenslisteForm(QWidget *parent = nullptr);
    ~TNamenslisteForm() override;
    static void Describe(TModuleInfo &m);

    void FormCreate() override;

    // The report actions: the stored choices come back first, the report follows the format.
    void RMIAction(QObject *sender, int code, bool &result) override;

    // The printed text of a city, street or telephone number: line breaks removed, trimmed, one
    // leading comma dropped, trimmed again.
    static QString CleanText(const QString &s);

protected:
    QString FilterText() const override;
    void TakeSelection(QObject *caller) override;
    void AddCalculated(report::DataSetPipeline &p) override;
    report::TppReport *CurrentReport() override;
    bool LoadsTemplateFor(int code) const override;

private:
    void restoreChoices();
    void pickReport();
    void buttonAction(int code);

    std::unique_ptr<Ui::NamenslisteForm> ui;
    report::TppReport *m_kurz = nullptr;
    report::TppReport *m_lang = nullptr;
    TStrings m_typen;   // the type names for TYPNAME
};

extern TNamenslisteForm *NamenslisteForm;
