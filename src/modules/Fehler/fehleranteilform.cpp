/*
 * Maintains the cost factor of each defect kind in APP$FEARTEN in a modal grid where only the
 * factor column can be edited, as a whole number from 0 to 100. Rows are read through TransRead
 * and posted into TransWrite with auto-commit off, so every posted row waits there and afterPost
 * sets m_changed. OK asks once and commits; a "no" answer, Abbrechen, CancelModal and FormDestroy
 * all go through discard, which cancels the open edit and rolls TransWrite back. FormCreate must
 * run after the constructor: it applies the read-only right, opens the data set and sizes the
 * grid.
 */
#include "fehleranteilform.h"
#include "ui_fehleranteilform.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/moduleinfo.h"
#include "kit/dbgrid.h"
#include "kit/guarded.h"
#include "kit/registration.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"

#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>

// No form variable: the dialog is modal and nobody refers to it (ffNoReference).
FD_REGISTER_FORM(TFehlerAnteilForm, nullptr);

namespace {
const QString kFaktor = QStringLiteral("KOSTENFAKTOR");
constexpr int kNameMinWidth = 170;

// The factor as typed: a whole number from 0 to 100 (an empty cell stays empty).
QVariant FaktorFromText(const QString &text)
{
    // The percent sign is stripped so that the text getText shows, such as "25 %", can be typed
    // back unchanged: " 25 % " becomes "25".
    const QString t = text.trimmed().remove(QLatin1Char('%')).trimmed();
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    // A conversion failure throws db::DbError; the grid's edit runner catches it through
    // kit::Guarded and reports the edit as failed instead of storing a value.
    const int v = QLocale(QLocale::German, QLocale::Germany).toInt(t, &ok);
    if (!ok)
        throw db::DbError(db::DbError::Kind::Conversion,
                          QStringLiteral("\u201E%1\u201C ist keine ganze Zahl.").arg(text));
    // Both ends are allowed: 0 and 100 are stored, -1 and 101 throw.
    if (v < 0 || v > 100)
        throw db::DbError(db::DbError::Kind::Conversion,
                          QStringLiteral("Der Kostenfaktor muss zwischen 0 und 100 liegen."));
    return v;
}
} // namespace

void TFehlerAnteilForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Kostenanteile - Fehlerarten");
    m.Hint = QStringLiteral("Kostenanteile der Fehlerarten festlegen");
    // Modal, never an MDI child, at most one instance, and no form variable refers to it.
    m.Flags = ffModal | ffNoMDIChild | ffOnlyOneCanRunning | ffNoReference;
    m.LinkedForms = {QStringLiteral("TFehlerVerwaltungForm")};
    m.Security = fsAll;
}

TFehlerAnteilForm::TFehlerAnteilForm(QWidget *parent)
    : TWin95Form(parent), ui(std::make_unique<Ui::FehlerAnteilForm>())
{
    FMI = new TFormModuleInfo(this);
    Describe(*FMI);
    TransRead = new db::Transaction(nullptr, db::Transaction::readParams(), this);
    TransRead->setObjectName(QStringLiteral("TransRead"));
    TransWrite = new db::Transaction(nullptr, db::Transaction::writeParams(), this);
    TransWrite->setObjectName(QStringLiteral("TransWrite"));

    FehlerArten = new db::DataSet(this);
    FehlerArten->setObjectName(QStringLiteral("FehlerArten"));
    FehlerArten->setTransaction(TransRead);
    FehlerArten->setUpdateTransaction(TransWrite);
    // With auto-commit off, a posted row is only written into TransWrite; it reaches the database
    // when okClick commits and is gone when discard rolls back.
    FehlerArten->setAutoCommit(false);
    FehlerArten->setSelectSql(QStringLiteral(
        "select ID, NUMMER, BEZEICHNUNG, KOSTENFAKTOR, SORTIERUNG from APP$FEARTEN order by SORTIERUNG, ID"));
    FehlerArten->setUpdateSql(QStringLiteral(
        "update APP$FEARTEN set NUMMER = :NUMMER, BEZEICHNUNG = :BEZEICHNUNG, KOSTENFAKTOR = :KOSTENFAKTOR, "
        "SORTIERUNG = :SORTIERUNG where ID = :OLD_ID"));
    // Only updates are allowed: the grid cannot insert or delete kinds, and the update statement
    // writes the row back by OLD_ID.
    FehlerArten->setAllowedUpdateKinds(db::DataSet::ukModify);
    db::FieldProps &name = FehlerArten->props(QStringLiteral("BEZEICHNUNG"));
    name.label = QStringLiteral("Fehleranteil");
    name.readOnly = true;
    db::FieldProps &faktor = FehlerArten->props(kFaktor);
    faktor.label = QStringLiteral("Kostenfaktor in %");
    faktor.getText = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toInt()) + QStringLiteral(" %"); };
    faktor.setText = FaktorFromText;
    // Set on every post, so okClick still asks to save when the rows are posted but none is in
    // edit state any more.
    FehlerArten->afterPost += [this](db::DataSet &) { m_changed = true; };

    ui->setupUi(this);
    Navigator = ui->Navigator;
    Navigator->setDataSet(FehlerArten);

    Grid = new TDBGrid(FehlerArten, {QStringLiteral("BEZEICHNUNG"), kFaktor}, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAlternatingRowColors(true);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Only KOSTENFAKTOR is editable; the BEZEICHNUNG column also carries readOnly in its field
    // props.
    Grid->dataModel()->setEditableFields({kFaktor});
    // The grid's edit runs inside kit::Guarded; an exception is reported there and the runner
    // returns false to the grid model instead of letting it escape.
    Grid->dataModel()->setEditRunner([this](const std::function<void()> &edit) {
        bool ok = true;
        kit::Guarded(this, QStringLiteral("TFehlerAnteilForm.GridSetText"), edit, [&ok] { ok = false; });
        return ok;
    });
    ui->gridPlace->addWidget(Grid);
    setTabOrder(Navigator, Grid);
    setTabOrder(Grid, ui->btnOK);

    connect(ui->btnOK, &QPushButton::clicked, this, kit::Guard(this, "TFehlerAnteilForm.btnOKClick", [this] { okClick(); }));
    connect(ui->btnAbbrechen, &QPushButton::clicked, this,
            kit::Guard(this, "TFehlerAnteilForm.btnAbbrechenClick", [this] { cancelClick(); }));
}

TFehlerAnteilForm::~TFehlerAnteilForm() = default;

void TFehlerAnteilForm::FormCreate()
{
    Dm::DatenModul()->SetupConnections(this, nullptr);
    if (FMI->ReadOnly()) {
        // Without modify rights the data set refuses updates, and the navigator is put into
        // read-only state to match.
        FehlerArten->setAllowedUpdateKinds(0);
        Navigator->setReadOnly(true);
    }
    FehlerArten->open();
    fitGrid();
}

void TFehlerAnteilForm::fitGrid()
{
    // The name takes the free width, never less than its minimum; the factor keeps its heading's.
    QHeaderView *h = Grid->horizontalHeader();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    h->setSectionResizeMode(1, QHeaderView::Interactive);
    const QString title = Grid->model()->headerData(1, Qt::Horizontal).toString();
    // The factor column is at least its heading's text width plus 24 pixels: a heading 100 pixels
    // wide gives 124, unless the section is already wider.
    const int faktorWidth = std::max(h->sectionSize(1), h->fontMetrics().horizontalAdvance(title) + 24);
    h->resizeSection(1, faktorWidth);
    // The grid never gets narrower than the name's 170 pixels plus the factor column, both frame
    // edges and a vertical scroll bar, so the name cannot be squeezed below its minimum.
    Grid->setMinimumWidth(kNameMinWidth + faktorWidth + 2 * Grid->frameWidth() +
                          Grid->verticalScrollBar()->sizeHint().width());
}

void TFehlerAnteilForm::okClick()
{
    // Nothing in edit state and nothing posted: the dialog closes with result 1 without asking.
    if (!FehlerArten->isEditing() && !m_changed) {
        closeModal(1);
        return;
    }
    // Answering anything but Yes drops every change and closes with result 2.
    if (Dialogs::question(this, QStringLiteral("Wollen Sie die Kostenanteile speichern?")) != Dialogs::Yes) {
        discard();
        closeModal(2);
        return;
    }
    // A failing post or commit leaves the dialog open with everything typed still there: the row
    // stays in edit state, posted rows stay in the still active write transaction.
    if (FehlerArten->isEditing())
        FehlerArten->post();
    // Throws on failure; the button's guard reports it and closeModal below is not reached.
    TransWrite->commit();
    m_changed = false;
    // Saved: the read transaction only ends, a failure there is no reason to keep the dialog.
    kit::EndTransaction(this, QStringLiteral("TFehlerAnteilForm.btnOKClick().TransRead"), TransRead);
    closeModal(1);
}

void TFehlerAnteilForm::CancelModal()
{
    // Runs the same path as Abbrechen, with any exception reported under the cancel button's name.
    kit::Guarded(this, QStringLiteral("TFehlerAnteilForm.btnAbbrechenClick"), [this] { cancelClick(); });
}

void TFehlerAnteilForm::cancelClick()
{
    discard();
    closeModal(2);
}

void TFehlerAnteilForm::discard()
{
    if (FehlerArten->isEditing())
        FehlerArten->cancel();
    // Rolled back only when active: nothing was posted when the transaction never started.
    if (TransWrite->isActive())
        TransWrite->rollback();
    m_changed = false;
}

void TFehlerAnteilForm::FormDestroy()
{
    // Closed without OK (window closed): nothing typed here is saved.
    kit::GuardedQuietly(this, QStringLiteral("TFehlerAnteilForm.FormDestroy().TransWrite"), [this] { discard(); });
    FehlerArten->close();
    kit::EndTransaction(this, QStringLiteral("TFehlerAnteilForm.FormDestroy().TransRead"), TransRead);
}
