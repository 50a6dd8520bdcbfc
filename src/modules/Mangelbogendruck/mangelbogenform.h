#pragma once
// The defect form ("Fehlerformular"): a page per defect with its data, evaluation, notes and
// cost table, in the layout of the defect's type (raw-material receipt, finished-goods receipt,
// customer complaint). Chosen from the defect lists, it prints the list's current defect.
#include "host/shellware/tstrings.h"
#include "kit/reportform.h"

class TModuleInfo;

class TMangelbogenForm : public kit::ReportForm
{
    Q_OBJECT
public:
    explicit TMangelbogenForm(QWidget *parent = nullptr);
    ~TMangelbogenForm() override;
    static void Describe(TModuleInfo &m);

    void FormCreate() override;
    void FormDestroy() override;

    // The report actions: preview and print are offered only for a chosen defect.
    void RMIAction(QObject *sender, int code, bool &result) override;

    // The selected defect (also in the kit's Selection) and its type; -1 before a defect is chosen.
    qint64 Fehler_ID = -1;
    int FehlerTyp = -1;

    // The option texts of the set bits of `flag`, lowest bit first, taken from `options` by the
    // bit's position and joined by ", "; bits beyond the list are skipped.
    static QString FlagText(qint64 flag, const QStringList &options);

protected:
    QString FilterText() const override;
    void TakeSelection(QObject *caller) override;
    void AddCalculated(report::DataSetPipeline &p) override;
    report::TppReport *CurrentReport() override;

private:
    // The defect's type from the database when the selection came without one (--select ID).
    void readType();

    report::TppReport *m_rohw = nullptr;
    report::TppReport *m_fertig = nullptr;
    report::TppReport *m_rekl = nullptr;
    db::DataSet *m_kosten = nullptr;
    // The defect whose type FehlerTyp is.
    qint64 m_typeOf = -1;
    TStrings m_typen;    // APP$FEHLERTYPEN
    TStrings m_status;   // APP$FEHLERSTATUS
    TStrings m_flags;    // APP$FEHLERNOTIZFLAGS
};

extern TMangelbogenForm *MangelbogenForm;
