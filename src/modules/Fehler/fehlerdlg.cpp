/*
 * Edits one FEHLER row in a modal dialog, together with its defect kinds (FE_ART), its cost rows
 * per kind (FKOSTEN), a notes page and a documents page. QFehler, QFeArt and QFKosten read through
 * ReadTr and write into WriteTr with auto-commit off, so the kinds, the cost rows, a new contact
 * person and the row itself are committed together by okClicked and dropped together by
 * cancelClicked or the destructor. The caller supplies the kind list (setFehlerArten) and the type
 * (setFehlerTyp) before setFehler_ID opens the data sets and loads the row. Ticking kinds in a
 * two-column popup regenerates cost rows priced by each kind's factor; money is held in m_costs as
 * ten-thousandths and the total is capped by price times pieces. Companies, articles and materials
 * are picked in search popups over QFirmen, QArtikel and QMaterial.
 */
#include "fehlerdlg.h"
#include "ui_fehlerdlg.h"

#include "datepopup.h"
#include "dokumentpage.h"
#include "notizpage.h"
#include "newfehlerdlg.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/checklist.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/suchtool.h"
#include "kit/dbgrid.h"
#include "kit/guarded.h"
#include "kit/scoped.h"
#include "kit/uiform.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dberror.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dbwidgets/fieldbinder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The joined columns (MITARBEITER, MNAME, FIRMA, KUNDE, MATLIEFERANT, KPNAME, FEHLERARTEN and the
// like) are for display only: kDefectUpdate does not write them, and the pickers set them by hand
// so the edits show a new choice before saving.
const QString kDefectSelect = QStringLiteral(
    "select F.ID, F.FEHLERTYP, F.FIRMEN_ID, F.CK_FIRMEN, F.KUNDEN_ID, F.CK_KUNDEN, F.KUNDENPERS_ID, "
    "F.MAT_LIEFERANT_ID, F.CK_MATLIEFERANT, F.ARTIKEL_ID, F.MATERIAL_ID, F.ARTIKELANZAHL, F.FEHLERANZAHL, "
    "F.KOSTENARTIKEL, F.BERECHNET, F.URSACHE, F.PANUMMER, F.DATUM, F.FEHLERDATUM, F.MITARBEITER_ID, "
    "F.BESCHREIBUNG, F.BEMERKUNG, F.ERLEDIGT, F.ERLEDIGT_DATUM, F.DATEIEN, F.DM, "
    "case when MA.ANREDE is null then MA.PERSONEN_NAME when MA.PERSONEN_NAME is null then MA.ANREDE "
    "     else MA.ANREDE || ' ' || MA.PERSONEN_NAME end as MITARBEITER, "
    "M.NAME1 || ', ' || M.NAME2 as MNAME, M.MATNUMMER, A.BEZEICHNUNG as ABEZEICHNUNG, A.DIZEVAVO, "
    "FI.BEZEICHNUNG as FIRMA, KU.BEZEICHNUNG as KUNDE, ML.BEZEICHNUNG as MATLIEFERANT, "
    "KP.PERSONEN_NAME as KPNAME, KP.ANREDE as KPANREDE, FA.FEHLERARTEN "
    "from FEHLER F "
    "left join PERSON MA on MA.ID = F.MITARBEITER_ID "
    "left join MATERIAL M on M.ID = F.MATERIAL_ID "
    "left join ARTIKEL A on A.ID = F.ARTIKEL_ID "
    "left join FIRMEN FI on FI.ID = F.FIRMEN_ID "
    "left join FIRMEN KU on KU.ID = F.KUNDEN_ID "
    "left join FIRMEN ML on ML.ID = F.MAT_LIEFERANT_ID "
    "left join PERSON KP on KP.ID = F.KUNDENPERS_ID "
    "left join SP_GET_FEHLERARTEN(F.ID) FA on 1=1 "
    "where F.ID = :FID");

// Every FEHLER column but DD; the DM stamp guards against overwriting another user's save.
const QString kDefectUpdate = QStringLiteral(
    "update FEHLER set FEHLERTYP = :FEHLERTYP, FIRMEN_ID = :FIRMEN_ID, CK_FIRMEN = :CK_FIRMEN, "
    "KUNDEN_ID = :KUNDEN_ID, CK_KUNDEN = :CK_KUNDEN, KUNDENPERS_ID = :KUNDENPERS_ID, "
    "MAT_LIEFERANT_ID = :MAT_LIEFERANT_ID, CK_MATLIEFERANT = :CK_MATLIEFERANT, ARTIKEL_ID = :ARTIKEL_ID, "
    "MATERIAL_ID = :MATERIAL_ID, ARTIKELANZAHL = :ARTIKELANZAHL, FEHLERANZAHL = :FEHLERANZAHL, "
    "KOSTENARTIKEL = :KOSTENARTIKEL, BERECHNET = :BERECHNET, URSACHE = :URSACHE, PANUMMER = :PANUMMER, "
    "DATUM = :DATUM, FEHLERDATUM = :FEHLERDATUM, MITARBEITER_ID = :MITARBEITER_ID, "
    "BESCHREIBUNG = :BESCHREIBUNG, BEMERKUNG = :BEMERKUNG, ERLEDIGT = :ERLEDIGT, "
    "ERLEDIGT_DATUM = :ERLEDIGT_DATUM, DATEIEN = :DATEIEN, DM = :DM "
    "where ID = :OLD_ID and DM is not distinct from :OLD_DM");

// The money format used for the cost grid, the price edit and the total label.
const QString kMoney = QStringLiteral("#,##0.00 \u20AC");
const QColor kRequired(0xff, 0xf3, 0xb8); // the pale yellow of required fields
// Scaled values are ten-thousandths, so 10 is 0.001 €; a price whose magnitude is at most this
// counts as no price, and no cap applies.
constexpr qint64 kTolerance = 10; // 0.001 in ten-thousandths

// A money value in ten-thousandths.
qint64 Scaled(const QVariant &v)
{
    // Null or invalid counts as 0, so an empty price or cost behaves like zero in every comparison
    // and sum.
    if (v.isNull() || !v.isValid())
        return 0;
    // A Decimal is brought to four places first: 12.5 becomes 125000.
    if (v.typeId() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().rescaled(4).scaledValue();
    // Any other numeric value is rounded: 3.14159 becomes 31416.
    return qRound64(v.toDouble() * 10000.0);
}

QVariant Money(qint64 scaled)
{
    // The reverse of Scaled: 125000 becomes a Decimal of 12.5000.
    return QVariant::fromValue(db::Decimal(scaled, 4));
}

QString MoneyText(qint64 scaled)
{
    return kit::FormatNumber(Money(scaled), kMoney);
}

qint64 IdOf(const QVariant &v)
{
    // Null becomes 0, so callers testing "<= 0" treat a missing reference and an ID of 0 alike.
    return v.isNull() ? 0 : v.toLongLong();
}

QString NameOfKind(const QString &entry)
{
    // A kind entry may carry "name=value"; only the part before the last '=' is the name, so
    // "A=B=C" gives "A=B" and an entry without '=' is returned whole.
    const int eq = entry.lastIndexOf(QLatin1Char('='));
    return eq < 0 ? entry : entry.left(eq);
}

QString Compose(const QString &first, const QString &second)
{
    // Joins two comma lists, skipping an empty one: ("", "x") gives "x", ("a,b", "c") gives
    // "a,b,c".
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QLatin1Char(',') + second;
}

QString Bulleted(const QString &kinds)
{
    QString s = kinds;
    // For display in EFehler: "a,b" becomes "a • b".
    return s.replace(QLatin1Char(','), QStringLiteral(" \u2022 "));
}

QString OneLine(QString s)
{
    // CRLF is replaced first so it yields one space, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// The material's name as shown: nothing when it is only the separator.
QString MaterialName(const QVariant &v)
{
    const QString s = OneLine(v.toString()).trimmed();
    // MNAME is NAME1 || ', ' || NAME2; with both names empty the select yields ", ", which trims
    // to "," and is shown as nothing.
    return (s == QLatin1String(",") || s.isEmpty()) ? QString() : s;
}

bool CtrlHeld()
{
    return QApplication::keyboardModifiers() & Qt::ControlModifier;
}

// The "Aktion" column: a drop-down of the cost actions.
class ActionDelegate : public QStyledItemDelegate
{
public:
    // The list is held, not copied; here it is the form's m_costKinds, which lives as long as the
    // grid that owns the delegate.
    ActionDelegate(const TStrings *actions, QObject *parent) : QStyledItemDelegate(parent), m_actions(actions) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *c = new QComboBox(parent);
        c->addItems(m_actions->Texts());
        return c;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *c = static_cast<QComboBox *>(editor);
        // The combo starts on the entry whose text the cell shows; an unknown text gives index -1
        // and no selection.
        c->setCurrentIndex(c->findText(index.data(Qt::DisplayRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The action's text is written; the TYP field's setText turns it back into the code stored
        // in the list's object.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    const TStrings *m_actions;
};

// Amounts and counts stand right-aligned in the cost grid.
class RightAligned : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

} // namespace

TFormFehler::TFormFehler(QWidget *parent)
    : TWin95Form(parent), ui(std::make_unique<Ui::FormFehler>())
{
    setObjectName(QStringLiteral("FormFehler"));
    // Two transactions: ReadTr for every select, WriteTr for every change made while the dialog is
    // open.
    ReadTr = new db::Transaction(nullptr, db::Transaction::readParams(), this);
    ReadTr->setObjectName(QStringLiteral("ReadTr"));
    WriteTr = new db::Transaction(nullptr, db::Transaction::writeParams(), this);
    WriteTr->setObjectName(QStringLiteral("WriteTr"));

    QFehler = new db::DataSet(this);
    QFehler->setObjectName(QStringLiteral("QFehler"));
    QFehler->setSelectSql(kDefectSelect);
    QFehler->setUpdateSql(kDefectUpdate);
    // The defect row itself is only modified here, never inserted or deleted.
    QFehler->setAllowedUpdateKinds(db::DataSet::ukModify);

    // The kinds and cost rows are written with the defect row: all or nothing on OK.
    QFeArt = new db::DataSet(this);
    QFeArt->setObjectName(QStringLiteral("QFeArt"));
    QFeArt->setSelectSql(QStringLiteral(
        "select ID, FEHLER_ID, FEHLART_ID from FE_ART where FEHLER_ID = :FID and DD is NULL order by ID"));
    QFeArt->setInsertSql(QStringLiteral(
        "insert into FE_ART (ID, FEHLER_ID, FEHLART_ID, DC) values (:ID, :FEHLER_ID, :FEHLART_ID, current_timestamp)"));
    QFeArt->setDeleteSql(QStringLiteral("delete from FE_ART where ID = :OLD_ID"));
    // A defect's kinds are only added or removed, never changed in place; SetFehlerArt does both.
    QFeArt->setAllowedUpdateKinds(db::DataSet::ukInsert | db::DataSet::ukDelete);

    QFKosten = new db::DataSet(this);
    QFKosten->setObjectName(QStringLiteral("QFKosten"));
    // SUMME is computed by the select and read-only; ChangeFKosten only sets it for display while
    // a row is edited.
    QFKosten->setSelectSql(QStringLiteral(
        "select ID, FEHLER_ID, BEZEICHNUNG, ANZAHL, EINHEIT, KOSTEN, TYP, FART_ID, ANZAHL * KOSTEN as SUMME "
        "from FKOSTEN where FEHLER_ID = :FID order by FART_ID, EINHEIT"));
    QFKosten->setInsertSql(QStringLiteral(
        "insert into FKOSTEN (ID, FEHLER_ID, BEZEICHNUNG, ANZAHL, EINHEIT, KOSTEN, TYP, FART_ID) "
        "values (:ID, :FEHLER_ID, :BEZEICHNUNG, :ANZAHL, :EINHEIT, :KOSTEN, :TYP, :FART_ID)"));
    // The update writes only pieces, price and action; name, kind and unit are fixed once the row
    // is inserted.
    QFKosten->setUpdateSql(QStringLiteral(
        "update FKOSTEN set ANZAHL = :ANZAHL, KOSTEN = :KOSTEN, TYP = :TYP where ID = :OLD_ID"));
    QFKosten->setDeleteSql(QStringLiteral("delete from FKOSTEN where ID = :OLD_ID"));
    // All three sets share the transactions and never commit on their own, which is what makes OK
    // all or nothing.
    for (db::DataSet *ds : {QFehler, QFeArt, QFKosten}) {
        ds->setTransaction(ReadTr);
        ds->setUpdateTransaction(WriteTr);
        ds->setAutoCommit(false);
    }
    // Kept so UpdateState can give the row its rights back after a closed defect set them to 0.
    m_defaultAllowed = QFehler->allowedUpdateKinds();

    // The pickers' lists.
    QFirmen = new db::DataSet(this);
    QFirmen->setObjectName(QStringLiteral("QFirmen"));
    QFirmen->setTransaction(ReadTr);
    // @@FILTER@ is filled by openCompanyList with the favourite and type condition.
    QFirmen->setSelectSql(QStringLiteral(
        "select F.ID, F.BEZEICHNUNG, F.NUMMER, F.KURZBEZEICHNUNG from FIRMEN F where F.DD is NULL @@FILTER@ "
        "order by F.BEZEICHNUNG, F.KURZBEZEICHNUNG"));
    QArtikel = new db::DataSet(this);
    QArtikel->setObjectName(QStringLiteral("QArtikel"));
    QArtikel->setTransaction(ReadTr);
    // The left join keeps articles without a price for :KID; @@Filter@ and @@ORDER@ are set by
    // articlePick before each open.
    QArtikel->setSelectSql(QStringLiteral(
        "select A.ID, A.BEZEICHNUNG, A.DIZEVAVO, min(P.PREIS) as PREIS from ARTIKEL A "
        "left join PREISE P on (P.ARTIKEL_ID = A.ID and P.KUNDEN_ID = :KID) "
        "where A.AKTIV = 1 @@Filter@ group by A.ID, A.BEZEICHNUNG, A.DIZEVAVO order by @@ORDER@"));
    QMaterial = new db::DataSet(this);
    QMaterial->setObjectName(QStringLiteral("QMaterial"));
    QMaterial->setTransaction(ReadTr);
    // @@FILTER@ may add a join on the bill of material or a where clause on the supplier;
    // materialPick sets it before each open.
    QMaterial->setSelectSql(QStringLiteral(
        "select M.ID, M.MATNUMMER, M.KURZNAME_ID, "
        "case when M.NAME1 is null then M.NAME2 when M.NAME2 is null then M.NAME1 else M.NAME1 || ', ' || M.NAME2 end as NAME, "
        "M.VARBEZ, M.LIEFERER_ID, L.BEZEICHNUNG from MATERIAL M left join FIRMEN L on L.ID = M.LIEFERER_ID "
        "@@FILTER@ order by @@ORDER@"));

    Dm::DatenModul()->SetupConnections(this, nullptr);

    ui->setupUi(this);
    // Required fields (marked per defect type) are pale yellow; the legend beside OK says so.
    // Palettes rather than a style sheet: a sheet on the dialog would restyle every child.
    {
        // Only the legend label gets the colour through its own palette; markRequired colours the
        // fields themselves.
        QPalette legend = ui->lblPflicht->palette();
        legend.setColor(QPalette::Window, kRequired);
        ui->lblPflicht->setPalette(legend);
        ui->lblPflicht->setAutoFillBackground(true);
        ui->lblPflicht->setContentsMargins(6, 2, 6, 2);
    }
    // The follow-up notes and the defect's folder, each a page of its own.
    m_notesPage = new TNotizPage(ui->TS2);
    m_notesPage->setObjectName(QStringLiteral("NotizPage"));
    ui->TS2Layout->addWidget(m_notesPage);
    m_docsPage = new TDokumentPage(ui->TS3);
    m_docsPage->setObjectName(QStringLiteral("DokumentPage"));
    ui->TS3Layout->addWidget(m_docsPage);
    // The documents page is entered on every switch to its tab, and only once a defect ID above 0
    // is set.
    connect(ui->PC, &QTabWidget::currentChanged, this, [this](int) {
        if (ui->PC->currentWidget() == ui->TS3 && m_fehlerId > 0)
            kit::Guarded(this, QStringLiteral("TFormFehler.DokumentenExecute"), [this] { m_docsPage->enterPage(); });
    });
    // The money and count edits and the memo write through the form's binder.
    auto *binder = new db::FieldBinder(QFehler, this);
    binder->setObjectName(QStringLiteral("FehlerBinder"));
    // Fields bound to APP$FEHLERURSACHE take their entries from m_causes, which the block below
    // fills before BindFields reads it.
    kit::Lookups lookups;
    lookups.insert(QStringLiteral("APP$FEHLERURSACHE"), &m_causes);

    // Each failure to read a list is reported and leaves that list empty; the dialog still opens.
    kit::Guarded(this, QStringLiteral("TFormFehler..FormCreate"), [this] {
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERTYPEN"), m_types);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERSTATUS"), m_statusList);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERURSACHE"), m_causes);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEKOSTENART"), m_costKinds);
    });
    kit::BindFields(ui->TS1, {binder}, lookups);
    kit::FillCombo(ui->cbStatus, m_statusList);
    // Factors are read once per dialog; a kind's factor changed elsewhere later is not seen by
    // this dialog.
    kit::Guarded(this, QStringLiteral("TFormFehler..FormCreate"), [this] { readFactors(); });

    // The captions the user knows the defect's fields by, for messages.
    const std::pair<const char *, const char *> labels[] = {
        {"FEHLERANZAHL", "Fehleranzahl"}, {"ARTIKELANZAHL", "von"}, {"KOSTENARTIKEL", "Preis"},
        {"BERECHNET", "berechnet"}, {"PANUMMER", "PA-Nummer"}, {"ERLEDIGT_DATUM", "erledigt am"}};
    // These labels name the fields in messages raised while editing them.
    for (const auto &[fieldName, label] : labels)
        QFehler->props(QString::fromLatin1(fieldName)).label = QString::fromUtf8(label);

    // The cost rows: name read-only, pieces, price and action edited in the grid.
    db::FieldProps &name = QFKosten->props(QStringLiteral("BEZEICHNUNG"));
    name.label = QStringLiteral("Fehlerart");
    name.readOnly = true;
    QFKosten->props(QStringLiteral("ANZAHL")).label = QStringLiteral("Anzahl");
    db::FieldProps &kosten = QFKosten->props(QStringLiteral("KOSTEN"));
    kosten.label = QStringLiteral("Preis");
    // Shown in the money format; an empty cost cell stays empty.
    kosten.getText = [](const QVariant &v) { return v.isNull() ? QString() : kit::FormatNumber(v, kMoney); };
    // Typing back the shown text works: "12,50 €" becomes "12,50" and then 12.5000; empty text
    // stores null.
    kosten.setText = [](const QString &text) -> QVariant {
        QString t = text;
        t.remove(QChar(0x20AC)).remove(QLatin1Char(' '));
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const db::Decimal d = db::Decimal::parse(t, 4, &ok, QLocale(QLocale::German, QLocale::Germany));
        // Text that does not parse as a German number is stored as 0, not rejected.
        return QVariant::fromValue(ok ? d : db::Decimal(0, 4)); // unreadable is 0
    };
    db::FieldProps &typ = QFKosten->props(QStringLiteral("TYP"));
    typ.label = QStringLiteral("Aktion");
    // TYP holds an action code; the text comes from m_costKinds, looked up by that code.
    typ.getText = [this](const QVariant &v) { return v.isNull() ? QString() : m_costKinds.TextOf(v.toLongLong()); };
    // A text not in the list stores null; otherwise the list entry's object becomes the code.
    typ.setText = [this](const QString &text) -> QVariant {
        const int i = m_costKinds.IndexOf(text);
        return i < 0 ? QVariant() : QVariant(int(m_costKinds.Objects(i)));
    };
    db::FieldProps &summe = QFKosten->props(QStringLiteral("SUMME"));
    summe.label = QStringLiteral("Summe");
    summe.readOnly = true;
    summe.getText = [](const QVariant &v) { return v.isNull() ? QString() : kit::FormatNumber(v, kMoney); };
    // Hidden fields stay in the data set so inserts, locate by FART_ID and the rebuild still use
    // them.
    for (const char *hidden : {"ID", "FEHLER_ID", "EINHEIT", "FART_ID"})
        QFKosten->props(QString::fromLatin1(hidden)).visible = false;

    Grid = new TDBGrid(QFKosten,
                       {QStringLiteral("BEZEICHNUNG"), QStringLiteral("ANZAHL"), QStringLiteral("KOSTEN"),
                        QStringLiteral("TYP"), QStringLiteral("SUMME")},
                       this);
    Grid->setObjectName(QStringLiteral("GridKosten"));
    Grid->setAlternatingRowColors(true);
    Grid->setMinimumHeight(110);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Only pieces, price and action can be typed; name and sum stay read-only.
    Grid->dataModel()->setEditableFields({QStringLiteral("ANZAHL"), QStringLiteral("KOSTEN"), QStringLiteral("TYP")});
    // Every grid edit runs inside kit::Guarded: an exception is reported and the runner answers
    // false to the grid model.
    Grid->dataModel()->setEditRunner([this](const std::function<void()> &edit) {
        bool ok = true;
        kit::Guarded(this, QStringLiteral("TFormFehler.GridKostenSetText"), edit, [&ok] { ok = false; });
        return ok;
    });
    // Column 3 of the grid's list is TYP, edited through the drop-down of cost actions.
    Grid->setItemDelegateForColumn(3, new ActionDelegate(&m_costKinds, Grid));
    auto *right = new RightAligned(Grid);
    // Columns 1, 2 and 4 are ANZAHL, KOSTEN and SUMME.
    for (int c : {1, 2, 4})
        Grid->setItemDelegateForColumn(c, right);
    ui->gridPlace->addWidget(Grid);
    setTabOrder(ui->EArtikelanzahl, Grid);
    setTabOrder(Grid, ui->cbStatus);

    // Every change of a cost field goes to costFieldChanged, which decides whether the totals are
    // recomputed.
    connect(QFKosten, &db::DataSet::fieldChanged, this, [this](int index) { costFieldChanged(index); });
    // Whenever the defect row changes, the coloured header and the contact person's text are
    // refreshed.
    QFehler->afterScroll += [this](db::DataSet &) { showTypeHeader(); setPersonText(); };
    // A failed save leaves the row in the write transaction; the next OK stamps it again.
    QFehler->beforePost += [](db::DataSet &ds) {
        // Each post stamps DM anew; kDefectUpdate compares the old stamp, so a row saved by
        // someone else in between makes the update fail.
        ds.fieldByName(QStringLiteral("DM")).setValue(QDateTime::currentDateTime());
    };

    // The company, article and material pickers.
    connect(ui->BtnFirma, &QToolButton::clicked, this, kit::Guard(this, "TFormFehler.TFormFehler.FirmenButtonClick", [this] { companyPick(1); }));
    connect(ui->BtnKunde, &QToolButton::clicked, this, kit::Guard(this, "TFormFehler.TFormFehler.FirmenButtonClick", [this] { companyPick(2); }));
    connect(ui->BtnMatLieferant, &QToolButton::clicked, this, kit::Guard(this, "TFormFehler.TFormFehler.FirmenButtonClick", [this] { companyPick(3); }));
    // Holding Ctrl while clicking lifts the customer or article filter of the picker.
    connect(ui->BtnArtikel, &QToolButton::clicked, this, kit::Guard(this, "TFormFehler.ArtikelButtonClick", [this] { articlePick(false, CtrlHeld()); }));
    connect(ui->BtnDizevavo, &QToolButton::clicked, this, kit::Guard(this, "TFormFehler.ArtikelButtonClick", [this] { articlePick(true, CtrlHeld()); }));
    connect(ui->BtnMaterial, &QToolButton::clicked, this, kit::Guard(this, "TFormFehler.MaterialButtonClick", [this] { materialPick(false, CtrlHeld()); }));
    connect(ui->BtnMatNummer, &QToolButton::clicked, this, kit::Guard(this, "TFormFehler.MaterialButtonClick", [this] { materialPick(true, CtrlHeld()); }));
    connect(ui->NBFehlerArt, &QToolButton::clicked, this, kit::Guard(this, "TFormFehler..NBFehlerArtClick", [this] { openKindPanel(); }));
    // No calendar for a closed defect.
    connect(ui->BtnErledigtKalender, &QToolButton::clicked, this, [this] {
        if (!m_closed)
            ShowDatePopup(ui->BtnErledigtKalender, ui->EErledigtDatum);
    });
    // When setFStatus throws, the combo is set back to the status held in m_status.
    connect(ui->cbStatus, qOverload<int>(&QComboBox::activated), this, [this] {
        kit::Guarded(this, QStringLiteral("TFormFehler.cbStatusChange"),
                     [this] { setFStatus(int(ui->cbStatus->currentData().toLongLong())); },
                     [this] { ui->cbStatus->setCurrentIndex(ui->cbStatus->findData(qint64(m_status))); });
    });
    connect(ui->EKPerson, &TDropDownCombo::aboutToDropDown, this,
            kit::Guard(this, "TFormFehler.EKPersonDropDown", [this] { fillPersons(); }));

    // Leaving a blank company or article edit drops the reference; the others show the name again.
    for (QLineEdit *e : {ui->EKunde, ui->EFirma, ui->EMatLieferant, ui->EArtikel, ui->EFehleranzahl,
                         ui->EArtikelanzahl, ui->EPreis, ui->EErledigtDatum})
        e->installEventFilter(this);
    ui->EKPerson->installEventFilter(this);
    // Both the combo and its line edit are watched, as either can hold the focus.
    ui->EKPerson->lineEdit()->installEventFilter(this);

    connect(ui->BtnOK, &QPushButton::clicked, this, kit::Guard(this, "TFormFehler.BtnOKClick", [this] { okClicked(); }));
    // Not wrapped by kit::Guard: cancelClicked guards its own work and closes the dialog even when
    // the rollback fails.
    connect(ui->BtnAbbruch, &QPushButton::clicked, this, [this] { cancelClicked(); });

    ui->pnlHeader->setAutoFillBackground(true);
    QFont big = ui->lblNummer->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    ui->lblNummer->setFont(big);
    ui->lblTyp->setFont(big);
    // Rights and enabled states are set before any defect is loaded.
    UpdateState();
}

TFormFehler::~TFormFehler()
{
    // Closed without OK: nothing typed here is saved.
    kit::GuardedQuietly(this, QStringLiteral("TFormFehler.FormDestroy"), [this] {
        // Pending edits are cancelled before the rollback so nothing is left half posted.
        for (db::DataSet *ds : {QFeArt, QFKosten, QFehler})
            if (ds->isEditing())
                ds->cancel();
        if (WriteTr->isActive())
            WriteTr->rollback();
    });
    // The read transaction is ended after the write transaction is settled.
    kit::EndTransaction(this, QStringLiteral("TFormFehler.FormDestroy.ReadTr"), ReadTr);
}

// The generator name is placed into the statement as text; callers pass fixed generator names
// only.
qint64 TFormFehler::nextId(const char *generator)
{
    // Drawn in the save's own transaction: no transaction of its own per new row (a generator
    // value is never given back, whatever becomes of the transaction).
    db::Query q(Dm::DatenModul()->Database(), WriteTr);
    q.setReusePrepared(true);
    q.setSql(QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(generator)));
    q.open();
    return q.value(0).toLongLong();
}

void TFormFehler::readFactors()
{
    // The factor of each active kind, keyed by the kind's ID (the kind lists carry IDs).
    m_factors.clear();
    // Read through ReadTr into m_factors, keyed by kind ID, for SetFKostensaetze to price new cost
    // rows.
    db::Query q(Dm::DatenModul()->Database(), ReadTr);
    q.setSql(QStringLiteral(
        "select ID, BEZEICHNUNG, NUMMER, KOSTENFAKTOR from APP$FEARTEN where AKTIV = 1 order by SORTIERUNG, ID"));
    for (q.open(); !q.eof(); q.next())
        m_factors.insert(q.value(0).toLongLong(), q.value(3).isNull() ? 0.0 : q.value(3).toDouble());
}

// 1 opens on the data page, 2 on the notes page; any other value leaves the current tab.
void TFormFehler::setCallerForm(int v)
{
    m_callerForm = v;
    if (v == 1)
        ui->PC->setCurrentWidget(ui->TS1);
    else if (v == 2)
        ui->PC->setCurrentWidget(ui->TS2);
}

void TFormFehler::setFehlerArten(const TStrings &kinds)
{
    // Only stored; the columns are built from it in setFehler_ID.
    m_kinds = kinds;
}

void TFormFehler::buildKindColumns()
{
    // The panel is built once; m_col1 being set is the sign that it exists.
    if (!m_col1) {
        // As a Qt::Popup the frame closes when the user clicks outside it, which openKindPanel
        // treats as not accepted.
        m_kindPanel = new QFrame(this, Qt::Popup);
        m_kindPanel->setObjectName(QStringLiteral("KindPanel"));
        m_kindPanel->setFrameShape(QFrame::Box);
        auto *lay = new QHBoxLayout(m_kindPanel);
        lay->setContentsMargins(1, 1, 1, 1);
        lay->setSpacing(0);
        m_col1 = new TCheckList(m_kindPanel);
        m_col1->setObjectName(QStringLiteral("CLFehlerArten"));
        m_col2 = new TCheckList(m_kindPanel);
        m_col2->setObjectName(QStringLiteral("CLFehlerArten2"));
        lay->addWidget(m_col1);
        lay->addWidget(m_col2);
        for (TCheckList *c : {m_col1, m_col2}) {
            c->installEventFilter(this);
            c->setFrameShape(QFrame::NoFrame);
            c->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // A double click accepts the panel as it stands and closes it.
            connect(c, &QListWidget::itemDoubleClicked, m_kindPanel, [this] { m_kindPanel->setProperty("accepted", true); m_kindPanel->hide(); });
        }
    }
    // First column: the first ceil(n/2) kinds in list order, the second the rest. The split is by
    // list position, so kinds whose IDs do not rise with the order still land in their column.
    const int n = m_kinds.Count();
    // Worked example: 7 kinds give a split of 4, so positions 0 to 3 go into the first column and
    // 4 to 6 into the second.
    m_splitIndex = (n + 1) / 2;
    TStrings first, second;
    for (int i = 0; i < n; ++i)
        (i < m_splitIndex ? first : second).AddObject(NameOfKind(m_kinds.Strings(i)), m_kinds.Objects(i));
    m_col1->setItems(first);
    m_col2->setItems(second);
}

void TFormFehler::setFehlerTyp(int typ)
{
    m_fehlerTyp = typ;
    applyTypeLayout();
    showTypeHeader();
}

void TFormFehler::applyTypeLayout()
{
    auto show = [](std::initializer_list<QWidget *> ws, bool on) {
        for (QWidget *w : ws)
            w->setVisible(on);
    };
    const QList<QWidget *> customer = {ui->lblKunde, ui->EKunde, ui->BtnKunde, ui->CKKunde};
    const QList<QWidget *> person = {ui->lblPerson, ui->EKPerson};
    const QList<QWidget *> article = {ui->lblArtikel, ui->EArtikel, ui->BtnArtikel, ui->lblDizevavo,
                                      ui->EDizevavo, ui->BtnDizevavo};
    auto setAll = [](const QList<QWidget *> &ws, bool on) {
        for (QWidget *w : ws)
            w->setVisible(on);
    };
    // Type 1 hides customer, contact and article; type 2 shows customer and article but not the
    // contact; type 3 shows all; any other type leaves the widgets as they are.
    switch (m_fehlerTyp) {
    case 1:
        setAll(customer, false);
        setAll(person, false);
        setAll(article, false);
        break;
    case 2:
        setAll(customer, true);
        setAll(person, false);
        setAll(article, true);
        break;
    case 3:
        setAll(customer, true);
        setAll(person, true);
        setAll(article, true);
        break;
    default:
        break;
    }
    Q_UNUSED(show);
    markRequired();
}

void TFormFehler::markRequired()
{
    // What OK checks is marked before the user presses it: the company and the article or
    // material the type is about, the kinds, the order number of finished goods, the pieces and
    // the description.
    QWidget *company = m_fehlerTyp == 1 ? ui->EMatLieferant : m_fehlerTyp == 3 ? ui->EKunde : ui->EFirma;
    QWidget *goods = m_fehlerTyp == 1 ? ui->EMaterial : ui->EArtikel;
    const QList<QWidget *> required = {company, goods, ui->EFehler, ui->EFehleranzahl, ui->EBeschreibung};
    const QList<QWidget *> candidates = {ui->EMatLieferant, ui->EKunde, ui->EFirma, ui->EMaterial, ui->EArtikel,
                                         ui->EFehler, ui->EPANummer, ui->EFehleranzahl, ui->EBeschreibung};
    for (QWidget *w : candidates) {
        // The order number is required only for type 2.
        const bool on = required.contains(w) || (w == ui->EPANummer && m_fehlerTyp == 2);
        // A widget whose "required" property is already set to the same value is left alone; on
        // the first call the property is invalid, so every candidate is set once.
        if (w->property("required").toBool() == on && w->property("required").isValid())
            continue;
        w->setProperty("required", on);
        w->setToolTip(on ? QStringLiteral("Pflichtfeld") : QString());
        QPalette p = w->palette();
        // A field no longer required gets the dialog's own base colour back.
        p.setColor(QPalette::Base, on ? kRequired : palette().color(QPalette::Base));
        w->setPalette(p);
    }
}

void TFormFehler::showTypeHeader()
{
    // Types other than 1 to 3 keep the palette's mid colour.
    QColor c = palette().color(QPalette::Mid);
    switch (m_fehlerTyp) {
    case 1: c = QColor(0, 0, 128); break;   // navy
    case 2: c = QColor(128, 0, 0); break;   // maroon
    case 3: c = QColor(0, 128, 128); break; // teal
    default: break;
    }
    QPalette p = ui->pnlHeader->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::WindowText, Qt::white);
    ui->pnlHeader->setPalette(p);
    for (QLabel *l : {ui->lblFehlernummer, ui->lblNummer, ui->lblTyp})
        l->setPalette(p);
    // No number is shown before a defect ID above 0 is set.
    ui->lblNummer->setText(m_fehlerId > 0 ? QString::number(m_fehlerId) : QString());
    ui->lblTyp->setText(m_types.TextOf(m_fehlerTyp));
}

void TFormFehler::setFehler_ID(qint64 id)
{
    kit::WaitCursor wait;
    kit::FormLock lock(this);
    // Without a kind list no columns are built, and openKindPanel then does nothing.
    if (m_kinds.Count() > 0)
        buildKindColumns();
    // The sets are reopened only for a new ID; the same ID again only refreshes kinds and grid
    // width.
    if (id != m_fehlerId) {
        QFeArt->close();
        QFKosten->close();
        QFehler->close();
        // An ID of 0 or below does not replace m_fehlerId; the sets then reopen with the current
        // one.
        if (id > 0)
            m_fehlerId = id;
        m_docsPage->setFehlerId(m_fehlerId);
        for (db::DataSet *ds : {QFeArt, QFehler, QFKosten})
            ds->setParam(QStringLiteral("FID"), m_fehlerId);
        QFeArt->open();
        // All rows are fetched because GetFehlerArt and rebuildCostEntries walk the rows by
        // recordCount.
        QFeArt->fetchAll();
        QFehler->open();
        QFKosten->open();
        QFKosten->fetchAll();
        // Status, dates, names, cost entries, header, contact, total and notes are all taken from
        // the freshly opened rows.
        loadDefect();
    }
    kit::Guarded(this, QStringLiteral("TFormFehler. GetFehlerArt"), [this] { GetFehlerArt(); });
    fitCostGrid();
    // A defect without any company starts at the company its type is about.
    auto none = [this](const char *f) { return IdOf(QFehler->fieldByName(QString::fromLatin1(f)).value()) <= 0; };
    // Focus goes to the company field the type requires, the same choice markRequired makes.
    if (QFehler->isOpen() && QFehler->recordCount() > 0 && none("FIRMEN_ID") && none("KUNDEN_ID") && none("MAT_LIEFERANT_ID"))
        (m_fehlerTyp == 1 ? ui->EMatLieferant : m_fehlerTyp == 3 ? ui->EKunde : ui->EFirma)->setFocus();
}

void TFormFehler::loadDefect()
{
    const QVariant erledigt = QFehler->fieldByName(QStringLiteral("ERLEDIGT")).value();
    // A null ERLEDIGT reads as 0; from 20 up the defect counts as closed and UpdateState locks it.
    m_status = erledigt.toInt();
    m_closed = m_status >= 20;
    ui->cbStatus->setCurrentIndex(ui->cbStatus->findData(qint64(m_status)));
    const QVariant am = QFehler->fieldByName(QStringLiteral("FEHLERDATUM")).value();
    // Shown as weekday abbreviation plus dd.MM.yyyy, in German.
    ui->EFehlerDatum->setText(am.isNull() ? QString()
                                          : QLocale(QLocale::German, QLocale::Germany).toString(am.toDateTime().date(), QStringLiteral("ddd, dd.MM.yyyy")));
    // Company names may contain line breaks; the edits show them on one line.
    for (QLineEdit *e : {ui->EKunde, ui->EFirma, ui->EMatLieferant})
        e->setText(OneLine(e->text()));
    ui->EMaterial->setText(MaterialName(QFehler->fieldByName(QStringLiteral("MNAME")).value()));
    UpdateState();
    rebuildCostEntries();
    int pieces = 0;
    for (const CostEntry &c : m_costs)
        pieces += c.anzahl;
    // The defect's piece count follows the cost rows only when it equals their sum at load: costs
    // with 2 and 3 pieces and FEHLERANZAHL 5 follow, 7 does not.
    m_follow = QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).value().toInt() == pieces;
    showTypeHeader();
    setPersonText();
    SummeKosten();
    showNotes();
}

void TFormFehler::showNotes()
{
    kit::Guarded(this, QStringLiteral("TFormFehler.ReadNotiz"), [this] {
        m_notesPage->setDefect(m_fehlerId, QFehler->fieldByName(QStringLiteral("MITARBEITER")).asString(),
                               QFehler->fieldByName(QStringLiteral("BESCHREIBUNG")).asString(),
                               QFehler->fieldByName(QStringLiteral("FEHLERDATUM")).value().toDateTime());
        m_notesPage->ReadNotiz(0);
    });
}

QString TFormFehler::RootDirectory() const { return m_docsPage->rootDirectory(); }
QString TFormFehler::Path() const { return m_docsPage->path(); }
int TFormFehler::DocViewStyle() const { return m_docsPage->docViewStyle(); }
void TFormFehler::setDocViewStyle(int style) { m_docsPage->setDocViewStyle(style); }
int TFormFehler::SortView() const { return m_docsPage->sortView(); }
void TFormFehler::setSortView(int order) { m_docsPage->setSortView(order); }

void TFormFehler::setPersonText()
{
    // While a new contact waits to be saved, its pending text stays in the combo instead of the
    // stored contact.
    if (m_pendingContact || !QFehler->isOpen() || QFehler->recordCount() == 0)
        return;
    const QString name = QFehler->fieldByName(QStringLiteral("KPNAME")).asString();
    const QString anrede = QFehler->fieldByName(QStringLiteral("KPANREDE")).asString();
    // Shown as "name anrede"; without a name the combo is cleared.
    ui->EKPerson->setEditText(name.isEmpty() ? QString() : (anrede.isEmpty() ? name : name + QLatin1Char(' ') + anrede));
}

// Rebuilds the two kind texts from the FE_ART rows: each row's FEHLART_ID is turned into its
// position in m_kinds, duplicates dropped, and the positions sorted so the names stand in list
// order.
void TFormFehler::GetFehlerArt()
{
    m_firstText.clear();
    m_secondText.clear();
    if (!QFeArt->isOpen())
        return;
    QList<int> ticked;
    for (int r = 0; r < QFeArt->recordCount(); ++r) {
        // Kinds no longer in m_kinds give -1 and are left out of the text.
        const int pos = m_kinds.IndexOfObject(QFeArt->rowValue(r, QFeArt->fieldIndex(QStringLiteral("FEHLART_ID"))).toLongLong());
        if (pos >= 0 && !ticked.contains(pos))
            ticked << pos;
    }
    std::sort(ticked.begin(), ticked.end());
    QStringList first, second;
    for (int pos : ticked)
        (pos < m_splitIndex ? first : second) << NameOfKind(m_kinds.Strings(pos));
    m_firstText = first.join(QLatin1Char(','));
    m_secondText = second.join(QLatin1Char(','));
    tickColumns();
    // What FE_ART holds now; okClicked compares it with kindText to decide whether SetFehlerArt
    // must run.
    m_storedKinds = Compose(m_firstText, m_secondText);
    ui->EFehler->setText(Bulleted(m_storedKinds));
}

// Ticks the column items whose names appear in the two stored texts; nothing happens before the
// columns exist.
void TFormFehler::tickColumns()
{
    if (!m_col1)
        return;
    const QStringList first = m_firstText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList second = m_secondText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < m_col1->Count(); ++i)
        m_col1->SetChecked(i, first.contains(m_col1->item(i)->text()));
    for (int i = 0; i < m_col2->Count(); ++i)
        m_col2->SetChecked(i, second.contains(m_col2->item(i)->text()));
}

// Returns the ticked names as "first\nsecond", for example "A,B\nC", so callers split at the
// newline and keep the columns apart.
QString TFormFehler::composedFromColumns() const
{
    QStringList first, second;
    if (m_col1) {
        for (int i = 0; i < m_col1->Count(); ++i)
            if (m_col1->Checked(i))
                first << m_col1->item(i)->text();
        for (int i = 0; i < m_col2->Count(); ++i)
            if (m_col2->Checked(i))
                second << m_col2->item(i)->text();
    }
    return first.join(QLatin1Char(',')) + QLatin1Char('\n') + second.join(QLatin1Char(','));
}

QString TFormFehler::kindText() const
{
    return Compose(m_firstText, m_secondText);
}

void TFormFehler::applyKindText(const QString &first, const QString &second)
{
    // The same combined list means nothing changed: the cost rows are not regenerated.
    if (Compose(first, second) == Compose(m_firstText, m_secondText))
        return;
    m_firstText = first;
    m_secondText = second;
    ui->EFehler->setText(Bulleted(Compose(first, second)));
    // Cost rows follow the new kinds at once, inside WriteTr.
    SetFKostensaetze();
}

void TFormFehler::openKindPanel()
{
    // A closed defect or a missing kind list opens no panel.
    if (m_closed || !m_col1)
        return;
    tickColumns();
    // Worked example: an edit 301 pixels wide gives columns of 150 and 152 pixels and a panel of
    // 302.
    const int w = ui->EFehler->width();
    const int rows = std::max(m_col1->Count(), 1);
    const int rowH = m_col1->sizeHintForRow(0) > 0 ? m_col1->sizeHintForRow(0) : fontMetrics().height() + 4;
    m_col1->setFixedWidth(w / 2);
    m_col2->setFixedWidth(w - w / 2 + 1);
    // Height follows the first column, which has the larger half of the kinds, plus 4 pixels for
    // frame and margins.
    m_kindPanel->setFixedSize(w + 1, rows * rowH + 2 + 2);
    m_kindPanel->move(ui->EFehler->mapToGlobal(QPoint(0, ui->EFehler->height())));
    m_kindPanel->setProperty("accepted", false);
    m_kindPanel->show();
    m_col1->setFocus();
    // The panel is a popup: wait until it closes, then take the ticks when it was accepted.
    QEventLoop loop;
    auto conn = connect(qApp, &QApplication::focusChanged, &loop, [this, &loop] {
        if (!m_kindPanel->isVisible())
            loop.quit();
    });
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (!m_kindPanel->isVisible())
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    disconnect(conn);
    // Accepted ticks become the kind text; otherwise the columns are ticked from the stored text
    // again, dropping what the user ticked.
    if (m_kindPanel->property("accepted").toBool()) {
        const QStringList parts = composedFromColumns().split(QLatin1Char('\n'));
        applyKindText(parts.value(0), parts.value(1));
    } else {
        tickColumns();
    }
}

// Ticks or unticks every item of that name in both columns and applies the result as if the panel
// had been accepted.
void TFormFehler::tickKind(const QString &name, bool on)
{
    if (!m_col1)
        buildKindColumns();
    for (TCheckList *c : {m_col1, m_col2})
        for (int i = 0; i < c->Count(); ++i)
            if (c->item(i)->text() == name)
                c->SetChecked(i, on);
    const QStringList parts = composedFromColumns().split(QLatin1Char('\n'));
    kit::Guarded(this, QStringLiteral("TFormFehler..NBFehlerArtClick"), [&] { applyKindText(parts.value(0), parts.value(1)); });
}

// Brings the cost rows in line with the ticked kinds: a row whose kind was unticked is deleted, a
// newly ticked kind gets a new row, and rows of kinds ticked before are kept with their edited
// pieces and prices.
void TFormFehler::SetFKostensaetze()
{
    kit::Guarded(this, QStringLiteral("TFormFehler..SetFKostensaetze"), [this] {
        if (!QFKosten->isOpen())
            return;
        kit::FormLock lock(this);
        Grid->setEnabled(false);
        Grid->setUpdatesEnabled(false);
        m_generating = true;
        // Inserts are allowed only here; the scope guard withdraws them and re-enables the grid
        // even when a step below throws.
        QFKosten->setAllowedUpdateKinds(QFKosten->allowedUpdateKinds() | db::DataSet::ukInsert);
        auto done = qScopeGuard([this] {
            QFKosten->setAllowedUpdateKinds(QFKosten->allowedUpdateKinds() & ~db::DataSet::ukInsert);
            m_generating = false;
            Grid->setUpdatesEnabled(true);
            Grid->setEnabled(!m_closed);
        });
        // A pending edit is posted before the loop moves the cursor with locate.
        if (QFKosten->isEditing())
            QFKosten->post();
        // The row the user was on is found again by ID at the end.
        const QVariant current = QFKosten->recordCount() > 0 ? QFKosten->fieldByName(QStringLiteral("ID")).value() : QVariant();
        const QStringList ticked = (m_firstText + QLatin1Char(',') + m_secondText).split(QLatin1Char(','), Qt::SkipEmptyParts);
        const qint64 price = Scaled(QFehler->fieldByName(QStringLiteral("KOSTENARTIKEL")).value());
        for (int i = 0; i < m_kinds.Count(); ++i) {
            const qint64 kindId = m_kinds.Objects(i);
            const QString name = NameOfKind(m_kinds.Strings(i));
            const bool on = ticked.contains(name);
            // Kinds are matched to rows by FART_ID, to the ticked names by name.
            const bool found = QFKosten->locate(QStringLiteral("FART_ID"), kindId);
            if (found && !on) {
                QFKosten->del();
            } else if (!found && on) {
                const double factor = m_factors.value(kindId, 0.0);
                QFKosten->append();
                QFKosten->fieldByName(QStringLiteral("ID")).setValue(nextId("GEN_FKOSTEN_ID"));
                QFKosten->fieldByName(QStringLiteral("FEHLER_ID")).setValue(m_fehlerId);
                QFKosten->fieldByName(QStringLiteral("FART_ID")).setValue(kindId);
                // The name is cut to 40 characters.
                QFKosten->fieldByName(QStringLiteral("BEZEICHNUNG")).setValue(name.left(40));
                // Each new row starts with action code 3.
                QFKosten->fieldByName(QStringLiteral("TYP")).setValue(3);
                // Worked example: a price of 12.50 € (125000) with factor 40 gives 50000, that is
                // 5.00 €; with no price or a zero factor KOSTEN stays null.
                if (price != 0 && factor != 0)
                    QFKosten->fieldByName(QStringLiteral("KOSTEN")).setValue(Money(qRound64(double(price) * factor / 100.0)));
                QFKosten->post();
            }
        }
        // m_costs and the total are rebuilt from all rows after the changes.
        rebuildCostEntries();
        SummeKosten();
        if (current.isValid() && !current.isNull())
            QFKosten->locate(QStringLiteral("ID"), current);
    });
}

// Reloads m_costs from the rows; amount is price times pieces in ten-thousandths, so 5.00 € times
// 3 pieces gives 150000.
void TFormFehler::rebuildCostEntries()
{
    m_costs.clear();
    if (!QFKosten->isOpen())
        return;
    const int iId = QFKosten->fieldIndex(QStringLiteral("ID"));
    const int iName = QFKosten->fieldIndex(QStringLiteral("BEZEICHNUNG"));
    const int iK = QFKosten->fieldIndex(QStringLiteral("KOSTEN"));
    const int iA = QFKosten->fieldIndex(QStringLiteral("ANZAHL"));
    for (int r = 0; r < QFKosten->recordCount(); ++r) {
        CostEntry e;
        e.id = IdOf(QFKosten->rowValue(r, iId));
        e.name = QFKosten->rowValue(r, iName).toString();
        e.kosten = Scaled(QFKosten->rowValue(r, iK));
        e.anzahl = QFKosten->rowValue(r, iA).toInt();
        e.amount = e.kosten * e.anzahl;
        m_costs << e;
    }
}

void TFormFehler::costFieldChanged(int index)
{
    // Ignored while locked, while SetFKostensaetze generates rows, and outside an edit of a cost
    // row.
    if (GetLocked() || m_generating || !QFKosten->isEditing())
        return;
    const QString field = QFKosten->columns().at(index).name;
    if (field == QLatin1String("TYP")) {
        const QVariant code = QFKosten->fieldByName(QStringLiteral("TYP")).value();
        const qint64 price = Scaled(QFehler->fieldByName(QStringLiteral("KOSTENARTIKEL")).value());
        // Action code 4 sets the row's price to the article price, when it differs.
        if (!code.isNull() && code.toInt() == 4 && Scaled(QFKosten->fieldByName(QStringLiteral("KOSTEN")).value()) != price) {
            kit::FormLock lock(this);
            QFKosten->fieldByName(QStringLiteral("KOSTEN")).setValue(Money(price));
        }
    } else if (field != QLatin1String("ANZAHL") && field != QLatin1String("KOSTEN")) {
        // Changes of fields other than pieces, price and action leave the totals alone.
        return;
    }
    ChangeFKosten();
}

// Applies the limits to the edited cost row, updates its entry in m_costs and the total, and lets
// the defect's piece count follow when m_follow is set.
void TFormFehler::ChangeFKosten()
{
    if (GetLocked())
        return;
    kit::FormLock lock(this);
    db::Field anzahl = QFKosten->fieldByName(QStringLiteral("ANZAHL"));
    db::Field kosten = QFKosten->fieldByName(QStringLiteral("KOSTEN"));
    if (QFKosten->isEditing()) {
        const int total = QFehler->fieldByName(QStringLiteral("ARTIKELANZAHL")).value().toInt();
        // For type 2 the pieces are capped at the defect's article count: 12 pieces out of 10
        // articles become 10, after a message.
        if (m_fehlerTyp == 2 && anzahl.value().toInt() > total) {
            Dialogs::message(this, QStringLiteral("Die Anzahl der fehlerhaften Teile kann die Gesamtzahl der Artikel nicht übersteigen!"));
            anzahl.setValue(total);
        }
        const qint64 price = Scaled(QFehler->fieldByName(QStringLiteral("KOSTENARTIKEL")).value());
        // With a price set, a cost above it is capped: 12.00 € against a price of 10.00 € becomes
        // 10.00 €.
        if (std::llabs(price) > kTolerance && Scaled(kosten.value()) > price) {
            Dialogs::message(this, QStringLiteral("Die Kosten für einen Fehler kann den Preis des Artikels nicht übersteigen!"));
            kosten.setValue(Money(price));
        }
        // SUMME is set only when pieces and price are both non-zero; otherwise it keeps its value.
        if (anzahl.value().toInt() != 0 && Scaled(kosten.value()) != 0)
            QFKosten->fieldByName(QStringLiteral("SUMME")).setValue(Money(Scaled(kosten.value()) * anzahl.value().toInt()));
    }
    // The entry is found by the row's ID; failing that an entry with ID 0 is reused, or a new one
    // is appended.
    const qint64 id = IdOf(QFKosten->fieldByName(QStringLiteral("ID")).value());
    CostEntry *entry = nullptr;
    for (CostEntry &c : m_costs)
        if (c.id == id)
            entry = &c;
    if (!entry) {
        for (CostEntry &c : m_costs)
            if (c.id == 0)
                entry = &c;
        if (!entry) {
            m_costs.append(CostEntry());
            entry = &m_costs.last();
        }
        entry->id = id;
        entry->name = QFKosten->fieldByName(QStringLiteral("BEZEICHNUNG")).asString();
    }
    entry->kosten = Scaled(kosten.value());
    entry->anzahl = anzahl.value().toInt();
    entry->amount = entry->kosten * entry->anzahl;
    SummeKosten();
    // The defect row is put into edit state so that OK posts it, and with it the DM check, even
    // when only costs changed.
    if (!QFehler->isEditing())
        QFehler->edit();
    // Worked example: rows with 2 and 4 pieces set FEHLERANZAHL and its edit to 6.
    if (m_follow) {
        int pieces = 0;
        for (const CostEntry &c : m_costs)
            pieces += c.anzahl;
        QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).setValue(pieces);
        ui->EFehleranzahl->setText(QString::number(pieces));
        SummeKosten(); // the cap follows the pieces
    }
}

// Adds up every cost entry and caps the total at price times pieces: 40.00 € of costs with a price
// of 10.00 € and 3 pieces shows 30.00 €.
void TFormFehler::SummeKosten()
{
    qint64 sum = 0;
    for (const CostEntry &c : m_costs)
        sum += c.amount;
    if (QFehler->isOpen() && QFehler->recordCount() > 0) {
        const qint64 price = Scaled(QFehler->fieldByName(QStringLiteral("KOSTENARTIKEL")).value());
        const qint64 pieces = QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).value().toLongLong();
        // Without a price there is no cap.
        if (std::llabs(price) > kTolerance && sum > price * pieces)
            sum = price * pieces;
    }
    m_total = sum;
    ui->lblKosten->setText(MoneyText(sum));
}

QString TFormFehler::totalText() const
{
    // The total as the label shows it, formatted by SummeKosten.
    return ui->lblKosten->text();
}

void TFormFehler::UpdateState()
{
    // Everything follows m_closed: buttons, contact, order number, cause, notes and the grid are
    // enabled or not, and the data sets get their rights or none.
    const bool open = !m_closed;
    ui->BtnOK->setEnabled(open);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->BtnArtikel, ui->BtnMaterial, ui->BtnKunde, ui->BtnDizevavo,
                                                      ui->BtnMatNummer, ui->BtnFirma, ui->BtnMatLieferant, ui->NBFehlerArt,
                                                      ui->EKPerson, ui->EPANummer, ui->EUrsache})
        w->setEnabled(open);
    if (m_notesPage)
        m_notesPage->setReadOnly(!open);
    // A closed defect gets no update rights at all; an open one gets those saved in the
    // constructor.
    QFehler->setAllowedUpdateKinds(open ? m_defaultAllowed : 0);
    QFeArt->setAllowedUpdateKinds(open ? (db::DataSet::ukInsert | db::DataSet::ukDelete) : 0);
    // Cost rows may be changed and deleted but not inserted; SetFKostensaetze adds inserts only
    // while it runs.
    QFKosten->setAllowedUpdateKinds(open ? (db::DataSet::ukModify | db::DataSet::ukDelete) : 0);
    Grid ? Grid->setEnabled(open) : void();
}

// Changes the status in the defect row; reopening a closed defect must be confirmed, and a refusal
// sets the combo back to the stored status.
void TFormFehler::setFStatus(int code)
{
    if (code == m_status)
        return;
    if (m_closed && m_status >= 20 && code < 20) {
        if (Dialogs::question(this, QStringLiteral("Wollen Sie einen abgeschlossenen Fehler wieder bearbeiten?")) != Dialogs::Yes) {
            ui->cbStatus->setCurrentIndex(ui->cbStatus->findData(QFehler->fieldByName(QStringLiteral("ERLEDIGT")).value().toLongLong()));
            return;
        }
    }
    m_status = code;
    // The dialog stays editable even when the new status is 20 or more; the lock comes with the
    // next load.
    m_closed = false;
    UpdateState();
    if (!QFehler->isEditing())
        QFehler->edit();
    QFehler->fieldByName(QStringLiteral("ERLEDIGT")).setValue(code);
    ui->cbStatus->setCurrentIndex(ui->cbStatus->findData(qint64(code)));
    // Setting a finished status fills an empty or invalid finishing date with today.
    if (code >= 20) {
        const QVariant d = QFehler->fieldByName(QStringLiteral("ERLEDIGT_DATUM")).value();
        if (d.isNull() || !d.toDate().isValid()) {
            QFehler->fieldByName(QStringLiteral("ERLEDIGT_DATUM")).setValue(QDate::currentDate());
            ui->EErledigtDatum->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
}

// Tag 1 is the company (company type 4), tag 2 the customer (type 3), any other tag the material
// supplier (type 2); each names the ID field, the display field, the edit and the widget that gets
// the focus after a pick.
TFormFehler::CompanyTarget TFormFehler::companyTarget(int tag) const
{
    return tag == 1 ? CompanyTarget{"FIRMEN_ID", "FIRMA", 4, ui->EFirma, ui->CKFirma}
         : tag == 2 ? CompanyTarget{"KUNDEN_ID", "KUNDE", 3, ui->EKunde, ui->CKKunde}
                    : CompanyTarget{"MAT_LIEFERANT_ID", "MATLIEFERANT", 2, ui->EMatLieferant, ui->CKMatLieferant};
}

// Tells the user why the picker is empty: no company of the type exists, or none of them is marked
// as favourite.
QString TFormFehler::emptyCompanyListText(int firmenTyp)
{
    // Why the picker has nothing to offer: no company of the type at all, or none marked.
    TStrings types;
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$FIRMENTYP"), types, 0);
    const QString typeName = types.IndexOfObject(firmenTyp) >= 0 ? types.TextOf(firmenTyp) : QString::number(firmenTyp);
    // The transaction is started before selectValue uses it.
    ReadTr->ensureStarted();
    const int all = db::Query::selectValue(*ReadTr, QStringLiteral("select count(*) from FIRMEN where DD is NULL and TYP = :T"),
                                           {{QStringLiteral("T"), firmenTyp}})
                        .toInt();
    if (all == 0)
        return QStringLiteral("Es gibt noch keine Firma vom Typ \u201E%1\u201C. Legen Sie sie in der Firmenverwaltung "
                              "(Men\u00FC \u201EModule\u201C) an und kreuzen Sie dort \u201EFavorit\u201C an: Hier stehen "
                              "nur die Favoriten zur Wahl.")
            .arg(typeName);
    return QStringLiteral("Keine der %1 Firmen vom Typ \u201E%2\u201C ist als \u201EFavorit\u201C markiert. Hier stehen nur "
                          "die Favoriten zur Wahl: Kreuzen Sie in der Firmenverwaltung (Men\u00FC \u201EModule\u201C) bei "
                          "den Firmen, mit denen Sie Fehler erfassen, \u201EFavorit\u201C an.")
        .arg(all)
        .arg(typeName);
}

void TFormFehler::openCompanyList(int firmenTyp)
{
    QFirmen->close();
    // Only favourites (KENNZEICHEN 1) of the given type are listed; the type is placed into the
    // filter as a number.
    QFirmen->setMacro(QStringLiteral("FILTER"),
                      QStringLiteral("%1 and (F.Typ = %2) ").arg(QStringLiteral(" and (COALESCE(F.KENNZEICHEN,0) = 1) ")).arg(firmenTyp));
    QFirmen->open();
}

void TFormFehler::companyPick(int tag)
{
    if (m_closed)
        return;
    const CompanyTarget t = companyTarget(tag);
    openCompanyList(t.firmenTyp);
    const QVariant current = QFehler->fieldByName(QString::fromLatin1(t.idField)).value();
    if (!current.isNull())
        QFirmen->locate(QStringLiteral("ID"), current);
    // The explanation is only built when the list is empty, as it needs extra queries.
    const QString whenEmpty = QFirmen->recordCount() == 0 ? emptyCompanyListText(t.firmenTyp) : QString();
    // A cancelled picker changes nothing.
    if (!Suchtool::PopupSuchForm(0, t.edit->height(), t.edit, 0, QFirmen, QStringLiteral("Bezeichnung"), 5, whenEmpty))
        return;
    takeCompany(tag);
    t.next->setFocus();
}

// Called when a company edit loses the focus to anything but its picker, Cancel or another window.
void TFormFehler::companyTyped(int tag)
{
    // A name typed into a company field is taken when it names one company of the picker's list:
    // the one of that name (ignoring case), else the only one whose name starts with it. Otherwise
    // the picker opens on the typed text, so the field never shows a name it does not store.
    if (m_closed || !QFehler->isOpen() || QFehler->recordCount() == 0)
        return;
    const CompanyTarget t = companyTarget(tag);
    const QString typed = t.edit->text().trimmed();
    const QString stored = OneLine(QFehler->fieldByName(QString::fromLatin1(t.nameField)).asString());
    // An empty edit is left to clearOnBlank; an unchanged name needs no lookup.
    if (typed.isEmpty() || typed == stored.trimmed())
        return;
    openCompanyList(t.firmenTyp);
    // All rows are fetched so the loop below sees every company of the list.
    QFirmen->fetchAll();
    int exact = -1, prefix = -1, prefixes = 0;
    for (int row = 0; row < QFirmen->recordCount(); ++row) {
        QFirmen->moveTo(row);
        const QString name = OneLine(QFirmen->fieldByName(QStringLiteral("BEZEICHNUNG")).asString()).trimmed();
        if (name.compare(typed, Qt::CaseInsensitive) == 0 && exact < 0)
            exact = row;
        if (name.startsWith(typed, Qt::CaseInsensitive)) {
            ++prefixes;
            if (prefix < 0)
                prefix = row;
        }
    }
    // Worked example: typing "Mei" with "Meier" and "Meissner" listed gives two prefixes and no
    // exact name, so the picker opens; typing "Meier" takes "Meier" even if "Meier GmbH" is listed
    // too.
    const int row = exact >= 0 ? exact : prefixes == 1 ? prefix : -1;
    if (row >= 0) {
        QFirmen->moveTo(row);
        takeCompany(tag);
        return;
    }
    // The picker opens once the focus has moved (not inside the focus change itself).
    QTimer::singleShot(0, this, kit::Guard(this, "TFormFehler.TFormFehler.FirmenButtonClick", [this, tag, typed, stored] {
        const CompanyTarget t = companyTarget(tag);
        // The queued call does nothing when the dialog was closed or the text was changed again in
        // between.
        if (m_closed || t.edit->text().trimmed() != typed)
            return;
        openCompanyList(t.firmenTyp);
        QFirmen->locate(QStringLiteral("BEZEICHNUNG"), typed, db::DataSet::LocateCaseInsensitive | db::DataSet::LocatePartialKey);
        const QString whenEmpty = QFirmen->recordCount() == 0 ? emptyCompanyListText(t.firmenTyp) : QString();
        if (!Suchtool::PopupSuchForm(0, t.edit->height(), t.edit, 0, QFirmen, QStringLiteral("Bezeichnung"), 5, whenEmpty)) {
            // A cancelled picker restores the stored name, so the edit never shows an unstored
            // name.
            t.edit->setText(stored);
            return;
        }
        takeCompany(tag);
    }));
}

void TFormFehler::takeCompany(int tag)
{
    const CompanyTarget t = companyTarget(tag);
    if (!QFehler->isEditing())
        QFehler->edit();
    const QVariant id = QFirmen->fieldByName(QStringLiteral("ID")).value();
    const QString name = OneLine(QFirmen->fieldByName(QStringLiteral("BEZEICHNUNG")).asString());
    QFehler->fieldByName(QString::fromLatin1(t.idField)).setValue(id);
    // The display field is set too, so the name stays after a scroll re-reads it from the row
    // buffer.
    QFehler->fieldByName(QString::fromLatin1(t.nameField)).setValue(name);
    t.edit->setText(name);
    // A new customer whose contact belongs to another company: the user is asked whether to move
    // the contact.
    if (tag == 2) {
        const QVariant person = QFehler->fieldByName(QStringLiteral("KUNDENPERS_ID")).value();
        if (!person.isNull() && person.toLongLong() > 0) {
            db::Query q(Dm::DatenModul()->Database(), ReadTr);
            q.setSql(QStringLiteral("select FIRMEN_ID, PERSONEN_NAME from PERSON where ID = :ID"));
            q.setParam(QStringLiteral("ID"), person);
            q.open();
            // A contact without company gives 0 and also counts as belonging elsewhere.
            if (!q.eof() && IdOf(q.value(0)) != id.toLongLong()) {
                const QString who = q.value(1).toString();
                q.close();
                if (Dialogs::question(this, QStringLiteral("Der Kunde wurde geändert! Soll %1 der neuen Firma zugeordnet werden?").arg(who)) == Dialogs::Yes) {
                    // Saved with the defect (or dropped with it on Cancel).
                    db::Query u(Dm::DatenModul()->Database(), WriteTr);
                    u.setSql(QStringLiteral("update PERSON set FIRMEN_ID = :FID, DM = current_timestamp where ID = :ID"));
                    u.setParam(QStringLiteral("FID"), id);
                    u.setParam(QStringLiteral("ID"), person);
                    u.exec();
                }
            }
        }
    }
}

void TFormFehler::articlePick(bool byNumber, bool noFilter)
{
    if (m_closed)
        return;
    const qint64 kunde = IdOf(QFehler->fieldByName(QStringLiteral("KUNDEN_ID")).value());
    QArtikel->close();
    // Without filter, and without a customer, all active articles are listed with :KID 0.
    if (noFilter) {
        QArtikel->setMacro(QStringLiteral("Filter"), QString());
        QArtikel->setParam(QStringLiteral("KID"), 0);
    } else if (kunde > 0) {
        // With a customer only articles priced for him are listed; the ID is placed in the filter
        // and also bound to :KID for the price join.
        QArtikel->setMacro(QStringLiteral("Filter"), QStringLiteral(" and P.Kunden_ID = %1 ").arg(kunde));
        QArtikel->setParam(QStringLiteral("KID"), kunde);
    } else {
        QArtikel->setMacro(QStringLiteral("Filter"), QString());
        QArtikel->setParam(QStringLiteral("KID"), 0);
    }
    QArtikel->setMacro(QStringLiteral("ORDER"), byNumber ? QStringLiteral("A.DizevaVo") : QStringLiteral("A.BEZEICHNUNG"));
    QArtikel->open();
    // An empty customer list offers to show all articles; the recursive call passes noFilter, so
    // it does not ask again.
    if (QArtikel->recordCount() == 0 && !noFilter && kunde > 0) {
        // Only the customer's articles (those with a price for him) are offered; say so and
        // offer all of them rather than an empty list.
        if (Dialogs::question(this, QStringLiteral("Für den Kunden „%1“ ist noch kein Artikel mit Preis erfasst "
                                                   "(Preise je Kunde in der Artikelverwaltung). Hier stehen sonst nur seine "
                                                   "Artikel zur Wahl; mit gedrückter Strg-Taste alle.\n\nAlle aktiven "
                                                   "Artikel anzeigen?")
                                        .arg(ui->EKunde->text())) == Dialogs::Yes)
            articlePick(byNumber, true);
        return;
    }
    const QVariant current = QFehler->fieldByName(QStringLiteral("ARTIKEL_ID")).value();
    if (!current.isNull())
        QArtikel->locate(QStringLiteral("ID"), current);
    QLineEdit *edit = byNumber ? ui->EDizevavo : ui->EArtikel;
    if (!Suchtool::PopupSuchForm(0, edit->height(), edit, 0, QArtikel, byNumber ? QStringLiteral("DizevaVo") : QStringLiteral("Bezeichnung"), 5,
                                 QStringLiteral("Es ist noch kein aktiver Artikel erfasst. Legen Sie Artikel in der "
                                                "Artikelverwaltung (Menü „Module“) an.")))
        return;
    if (!QFehler->isEditing())
        QFehler->edit();
    QFehler->fieldByName(QStringLiteral("ARTIKEL_ID")).setValue(QArtikel->fieldByName(QStringLiteral("ID")).value());
    QFehler->fieldByName(QStringLiteral("ABEZEICHNUNG")).setValue(QArtikel->fieldByName(QStringLiteral("BEZEICHNUNG")).value());
    QFehler->fieldByName(QStringLiteral("DIZEVAVO")).setValue(QArtikel->fieldByName(QStringLiteral("DIZEVAVO")).value());
    ui->EArtikel->setText(QArtikel->fieldByName(QStringLiteral("BEZEICHNUNG")).asString());
    ui->EDizevavo->setText(QArtikel->fieldByName(QStringLiteral("DIZEVAVO")).asString());
    const qint64 price = Scaled(QFehler->fieldByName(QStringLiteral("KOSTENARTIKEL")).value());
    const qint64 articlePrice = Scaled(QArtikel->fieldByName(QStringLiteral("PREIS")).value());
    // The article's price is taken only when the defect has no price yet, the article has one, and
    // the pick was by number or the type is 3.
    if (std::llabs(price) <= kTolerance && std::llabs(articlePrice) > kTolerance && (byNumber || m_fehlerTyp == 3)) {
        QFehler->fieldByName(QStringLiteral("KOSTENARTIKEL")).setValue(Money(articlePrice));
        ui->EPreis->setText(kit::FormatNumber(Money(articlePrice), kMoney));
        SummeKosten();
    }
}

void TFormFehler::materialPick(bool byNumber, bool noFilter)
{
    if (m_closed)
        return;
    const qint64 artikel = IdOf(QFehler->fieldByName(QStringLiteral("ARTIKEL_ID")).value());
    const qint64 lieferant = IdOf(QFehler->fieldByName(QStringLiteral("MAT_LIEFERANT_ID")).value());
    QMaterial->close();
    QString filter;
    if (!noFilter) {
        // With an article the list is its bill of material; else, with a supplier, that supplier's
        // materials; else all.
        if (artikel > 0)
            filter = QStringLiteral(" inner join Stliste S on (M.ID = S.Material_ID)") +
                     QStringLiteral(" where S.Artikel_ID = %1 ").arg(artikel);
        else if (lieferant > 0)
            filter = QStringLiteral(" Where M.Lieferer_ID = %1 ").arg(lieferant);
    }
    QMaterial->setMacro(QStringLiteral("FILTER"), filter);
    // Sorted by number, or by the select's fourth column, the composed NAME.
    QMaterial->setMacro(QStringLiteral("ORDER"), byNumber ? QStringLiteral(" M.MatNummer ") : QStringLiteral(" 4 "));
    QMaterial->open();
    // An empty filtered list offers all materials; the recursive call has no filter and does not
    // ask again.
    if (QMaterial->recordCount() == 0 && !filter.isEmpty()) {
        const QString why = artikel > 0 ? QStringLiteral("Die Stückliste des Artikels enthält noch kein Material.")
                                        : QStringLiteral("Vom Materiallieferanten ist noch kein Material erfasst.");
        if (Dialogs::question(this, why + QStringLiteral(" Hier steht sonst nur dieses Material zur Wahl; mit gedrückter "
                                                         "Strg-Taste alles.\n\nAlle Materialien anzeigen?")) == Dialogs::Yes)
            materialPick(byNumber, true);
        return;
    }
    const QVariant current = QFehler->fieldByName(QStringLiteral("MATERIAL_ID")).value();
    if (!current.isNull())
        QMaterial->locate(QStringLiteral("ID"), current);
    QLineEdit *edit = byNumber ? ui->EMatNummer : ui->EMaterial;
    if (!Suchtool::PopupSuchForm(0, edit->height(), edit, 0, QMaterial, byNumber ? QStringLiteral("MatNummer") : QStringLiteral("Name"), 5,
                                 QStringLiteral("Es ist noch kein Material erfasst. Legen Sie es in der Materialverwaltung "
                                                "(Menü „Module“) an.")))
        return;
    if (!QFehler->isEditing())
        QFehler->edit();
    const QString name = QMaterial->fieldByName(QStringLiteral("NAME")).asString();
    QFehler->fieldByName(QStringLiteral("MATERIAL_ID")).setValue(QMaterial->fieldByName(QStringLiteral("ID")).value());
    QFehler->fieldByName(QStringLiteral("MNAME")).setValue(name);
    QFehler->fieldByName(QStringLiteral("MATNUMMER")).setValue(QMaterial->fieldByName(QStringLiteral("MATNUMMER")).value());
    ui->EMaterial->setText(MaterialName(name));
    ui->EMatNummer->setText(QMaterial->fieldByName(QStringLiteral("MATNUMMER")).asString());
    const QVariant supplier = QMaterial->fieldByName(QStringLiteral("LIEFERER_ID")).value();
    // The material's supplier fills the defect's supplier only when that is still empty.
    if (IdOf(supplier) > 0 && QFehler->fieldByName(QStringLiteral("MAT_LIEFERANT_ID")).isNull()) {
        const QString supplierName = OneLine(QMaterial->fieldByName(QStringLiteral("BEZEICHNUNG")).asString());
        QFehler->fieldByName(QStringLiteral("MAT_LIEFERANT_ID")).setValue(supplier);
        QFehler->fieldByName(QStringLiteral("MATLIEFERANT")).setValue(supplierName);
        ui->EMatLieferant->setText(supplierName);
    }
}

// Refills the contact list with the customer's persons, or all persons when there is no customer;
// signals are blocked and the typed text is put back.
void TFormFehler::fillPersons()
{
    const QString current = ui->EKPerson->currentText();
    m_persons.Clear();
    const qint64 kunde = IdOf(QFehler->fieldByName(QStringLiteral("KUNDEN_ID")).value());
    db::Query q(Dm::DatenModul()->Database(), ReadTr);
    q.setSql(QStringLiteral("select P.PERSONEN_NAME, P.ANREDE, P.ID from PERSON P where P.DD is NULL @@FILTER@ order by P.PERSONEN_NAME"));
    q.setMacro(QStringLiteral("FILTER"), kunde > 0 ? QStringLiteral(" and P.Firmen_ID = %1 ").arg(kunde) : QString());
    for (q.open(); !q.eof(); q.next()) {
        const QString name = q.value(0).toString();
        const QString anrede = q.value(1).toString();
        m_persons.AddObject(anrede.isEmpty() ? name : name + QLatin1Char(' ') + anrede, q.value(2).toLongLong());
    }
    ui->EKPerson->blockSignals(true);
    ui->EKPerson->clear();
    ui->EKPerson->addItems(m_persons.Texts());
    ui->EKPerson->setCurrentIndex(-1);
    ui->EKPerson->setEditText(current);
    ui->EKPerson->blockSignals(false);
}

// Called when the contact combo loses the focus: an empty text clears the contact, a listed name
// sets its ID, and an unknown name opens the new-person dialog.
void TFormFehler::personLeft()
{
    if (m_closed || !QFehler->isOpen())
        return;
    const QString text = ui->EKPerson->currentText().trimmed();
    const QVariant currentId = QFehler->fieldByName(QStringLiteral("KUNDENPERS_ID")).value();
    if (text.isEmpty()) {
        m_pendingContact = false;
        if (!currentId.isNull()) {
            if (!QFehler->isEditing())
                QFehler->edit();
            QFehler->fieldByName(QStringLiteral("KUNDENPERS_ID")).setValue(QVariant());
        }
        return;
    }
    // The list is filled on first use when the user never opened the drop-down.
    if (m_persons.Count() == 0)
        fillPersons();
    const int i = m_persons.IndexOf(text);
    if (i >= 0) {
        m_pendingContact = false;
        if (IdOf(currentId) != m_persons.Objects(i)) {
            if (!QFehler->isEditing())
                QFehler->edit();
            QFehler->fieldByName(QStringLiteral("KUNDENPERS_ID")).setValue(m_persons.Objects(i));
        }
        return;
    }
    // The shown text of the current contact (or of the pending one) is no new name.
    const QString name = QFehler->fieldByName(QStringLiteral("KPNAME")).asString();
    const QString anrede = QFehler->fieldByName(QStringLiteral("KPANREDE")).asString();
    const QString shown = anrede.isEmpty() ? name : name + QLatin1Char(' ') + anrede;
    // The text already shown for the stored or pending contact is no new name and opens no dialog.
    if ((!m_pendingContact && text == shown) || (m_pendingContact && text == ui->EKPerson->property("pendingText").toString()))
        return;
    TNewPerson record;
    record.typ = 2;
    if (TNewPersonDlg::Execute(text, record, this)) {
        m_contact = record;
        m_pendingContact = true;
        // Shown as "Nachname, Vorname Anrede", or "Nachname Anrede" without a first name.
        const QString pendingText = record.vorname.isEmpty()
                                        ? record.nachname + QLatin1Char(' ') + record.anrede
                                        : record.nachname + QStringLiteral(", ") + record.vorname + QLatin1Char(' ') + record.anrede;
        ui->EKPerson->setProperty("pendingText", pendingText.trimmed());
        ui->EKPerson->setEditText(pendingText.trimmed());
        if (!QFehler->isEditing())
            QFehler->edit();
        // The contact's ID stays null until OK inserts the person through SetKundenPerson.
        QFehler->fieldByName(QStringLiteral("KUNDENPERS_ID")).setValue(QVariant());
    } else {
        m_pendingContact = false;
        ui->EKPerson->setEditText(shown);
    }
}

// Inserts the pending contact as a person of type 2 for the current customer, in WriteTr, and
// links it to the defect; on failure the guard reports it and m_pendingContact stays set.
void TFormFehler::SetKundenPerson()
{
    kit::Guarded(this, QStringLiteral("TFormFehler.SetKundenPerson"), [this] {
        const qint64 id = nextId("GEN_PERSON_ID");
        const qint64 kunde = IdOf(QFehler->fieldByName(QStringLiteral("KUNDEN_ID")).value());
        db::Query q(Dm::DatenModul()->Database(), WriteTr);
        q.setSql(QStringLiteral(
            "insert into PERSON (ID, NACHNAME, VORNAME, GEBOREN_AM, STRASSE, PLZ, ORT, TELEFON1, ANREDE, TYP, FIRMEN_ID, DC, DM) "
            "values (:ID, :NACHNAME, :VORNAME, :GEBOREN_AM, :STRASSE, :PLZ, :ORT, :TELEFON1, :ANREDE, 2, :FIRMEN_ID, "
            "current_timestamp, current_timestamp)"));
        // Blank texts are stored as null, others trimmed.
        auto text = [](const QString &s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed()); };
        q.setParam(QStringLiteral("ID"), id);
        q.setParam(QStringLiteral("NACHNAME"), text(m_contact.nachname));
        q.setParam(QStringLiteral("VORNAME"), text(m_contact.vorname));
        q.setParam(QStringLiteral("GEBOREN_AM"), m_contact.geboren.isValid() ? QVariant(m_contact.geboren) : QVariant());
        q.setParam(QStringLiteral("STRASSE"), text(m_contact.strasse));
        q.setParam(QStringLiteral("PLZ"), text(m_contact.plz));
        q.setParam(QStringLiteral("ORT"), text(m_contact.ort));
        q.setParam(QStringLiteral("TELEFON1"), text(m_contact.telefon1));
        q.setParam(QStringLiteral("ANREDE"), text(m_contact.anrede));
        q.setParam(QStringLiteral("FIRMEN_ID"), kunde > 0 ? QVariant(kunde) : QVariant());
        q.exec();
        if (!QFehler->isEditing())
            QFehler->edit();
        QFehler->fieldByName(QStringLiteral("KUNDENPERS_ID")).setValue(id);
        // Written into the save's transaction: the contact is kept only with the defect.
        m_pendingContact = false;
    });
}

// A blank edit drops the reference the field names; only the ID is cleared, the display field
// stays.
void TFormFehler::clearOnBlank(QLineEdit *edit, const char *idField)
{
    if (m_closed || !QFehler->isOpen() || QFehler->recordCount() == 0)
        return;
    db::Field id = QFehler->fieldByName(QString::fromLatin1(idField));
    if (edit->text().trimmed().isEmpty()) {
        if (id.value().toLongLong() > 0) {
            if (!QFehler->isEditing())
                QFehler->edit();
            id.setValue(QVariant());
        }
    }
}

bool TFormFehler::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        kit::Guarded(this, QStringLiteral("TFormFehler.EditExit"), [&] {
            // Leaving a company field for its picker, for Cancel or for another window is no
            // leaving with a typed name.
            const QWidget *to = QApplication::focusWidget();
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
            // Leaving for a picker button, Cancel, another window or a popup does not count as
            // leaving with a typed name.
            const bool toPicker = to == ui->BtnKunde || to == ui->BtnFirma || to == ui->BtnMatLieferant || to == ui->BtnAbbruch ||
                                  (to && !isAncestorOf(to)) || reason == Qt::ActiveWindowFocusReason ||
                                  reason == Qt::PopupFocusReason;
            if (o == ui->EKunde) {
                clearOnBlank(ui->EKunde, "KUNDEN_ID");
                if (!toPicker)
                    companyTyped(2);
            } else if (o == ui->EFirma) {
                clearOnBlank(ui->EFirma, "FIRMEN_ID");
                if (!toPicker)
                    companyTyped(1);
            } else if (o == ui->EMatLieferant) {
                clearOnBlank(ui->EMatLieferant, "MAT_LIEFERANT_ID");
                if (!toPicker)
                    companyTyped(3);
            }
            else if (o == ui->EArtikel)
                clearOnBlank(ui->EArtikel, "ARTIKEL_ID");
            else if (o == ui->EFehleranzahl || o == ui->EArtikelanzahl || o == ui->EPreis || o == ui->EErledigtDatum) {
                // The binder's values are flushed first, so FEHLERANZAHL and the price hold what
                // was typed before the total is recomputed.
                qobject_cast<db::FieldBinder *>(findChild<db::FieldBinder *>(QStringLiteral("FehlerBinder")))->flush();
                if (o == ui->EFehleranzahl) {
                    int pieces = 0;
                    for (const CostEntry &c : m_costs)
                        pieces += c.anzahl;
                    const QVariant n = QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).value();
                    // Worked example: cost rows with 2 and 3 pieces; typing 5 keeps following,
                    // typing 7 stops it, and emptying the field or typing 0 starts it again.
                    m_follow = n.toInt() == pieces || n.isNull() || n.toInt() == 0;
                }
                SummeKosten();
            }
        });
        // The combo's own drop-down or another window taking the focus is no leaving.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
        // Leaving the contact combo for its own drop-down, for a popup or for another window runs
        // no check.
        if ((o == ui->EKPerson || o == ui->EKPerson->lineEdit()) && why != Qt::PopupFocusReason &&
            why != Qt::ActiveWindowFocusReason && !ui->EKPerson->isAncestorOf(QApplication::focusWidget()) &&
            QApplication::focusWidget() != ui->EKPerson)
            kit::Guarded(this, QStringLiteral("TFormFehler. QFehlerCalcFields Kundenperson"), [this] { personLeft(); });
    } else if (e->type() == QEvent::KeyPress && m_col1 && (o == m_col1 || o == m_col2)) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_kindPanel->setProperty("accepted", true);
            m_kindPanel->hide();
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_kindPanel->setProperty("accepted", false);
            m_kindPanel->hide();
            return true;
        }
        if (key == Qt::Key_Right && o == m_col1) {
            m_col2->setFocus();
            return true;
        }
        if (key == Qt::Key_Left && o == m_col2) {
            m_col1->setFocus();
            return true;
        }
    }
    return TWin95Form::eventFilter(o, e);
}

void TFormFehler::okClicked()
{
    // A cost row still in edit state is posted so it lies in WriteTr before the commit.
    if (QFKosten->isEditing())
        QFKosten->post();
    // With the focus still in the contact combo no focus-out has happened; its check runs here
    // instead.
    if (ui->EKPerson->hasFocus() || ui->EKPerson->lineEdit()->hasFocus())
        kit::Guarded(this, QStringLiteral("TFormFehler. QFehlerCalcFields Kundenperson"), [this] { personLeft(); });
    if (auto *b = findChild<db::FieldBinder *>(QStringLiteral("FehlerBinder")))
        b->flush();
    auto fail = [this](const QString &text, QWidget *focus, bool switchPage = true) {
        if (switchPage)
            ui->PC->setCurrentWidget(ui->TS1);
        if (focus)
            focus->setFocus();
        Dialogs::message(this, text, Dialogs::Icon::Critical);
    };
    // A field counts as empty when null or 0.
    auto isNull = [this](const char *f) { return QFehler->fieldByName(QString::fromLatin1(f)).value().isNull() || IdOf(QFehler->fieldByName(QString::fromLatin1(f)).value()) == 0; };

    // A pending contact is inserted first, so its ID is set before the checks and the save.
    if (m_pendingContact && IdOf(QFehler->fieldByName(QStringLiteral("KUNDENPERS_ID")).value()) <= 0) {
        SetKundenPerson();
        if (m_pendingContact)
            return; // the insert failed and was reported; the contact stays pending
    }
    // Every check runs; the user is told all that is missing at once, in the order of the checks,
    // and the first missing field takes the focus.
    QStringList missing;
    QWidget *firstFocus = nullptr;
    bool firstSwitches = true;
    auto miss = [&](const QString &text, QWidget *focus, bool switchPage = true) {
        missing << text;
        if (!firstFocus) {
            firstFocus = focus;
            firstSwitches = switchPage;
        }
    };
    if (isNull("FIRMEN_ID") && isNull("KUNDEN_ID") && isNull("MAT_LIEFERANT_ID"))
        miss(QStringLiteral("Bitte Firma eingeben"), m_fehlerTyp == 1 ? ui->EMatLieferant : m_fehlerTyp == 3 ? ui->EKunde : ui->EFirma);
    if (isNull("ARTIKEL_ID") && isNull("MATERIAL_ID"))
        miss(QStringLiteral("Bitte Artikel bzw. Material des Fehlers eingeben"),
             ui->EArtikel->isVisible() || m_fehlerTyp != 1 ? static_cast<QWidget *>(ui->EArtikel) : ui->EMaterial);
    // The kinds are written only when company and article are set; the kind text is checked
    // afterwards either way.
    if (missing.isEmpty() && kindText() != m_storedKinds)
        SetFehlerArt();
    if (ui->EFehler->text().trimmed().isEmpty())
        miss(QStringLiteral("Bitte Fehlergruppe auswahlen"), ui->NBFehlerArt);
    if (m_fehlerTyp == 2 && QFehler->fieldByName(QStringLiteral("PANUMMER")).value().isNull())
        miss(QStringLiteral("Bitte PA-Nummer eingeben"), ui->EPANummer);
    if (QFehler->fieldByName(QStringLiteral("FEHLERANZAHL")).value().toInt() == 0)
        miss(QStringLiteral("Bitte die Fehleranzahl eingeben"), ui->EFehleranzahl);
    if (QFehler->fieldByName(QStringLiteral("BESCHREIBUNG")).asString().trimmed().isEmpty())
        miss(QStringLiteral("Bitte Beschreibung des Fehlers eingeben"), ui->EBeschreibung, false);
    if (!missing.isEmpty()) {
        fail(missing.join(QLatin1Char('\n')), firstFocus, firstSwitches);
        return;
    }
    // A failing write or commit (another user saved this defect meanwhile, the server went away)
    // is reported by the button's guard; the dialog stays open with everything typed, and the
    // write transaction keeps what was already written until OK succeeds or Cancel drops it.
    // The folder's files into DATEIEN and FEHLER.DATEIEN, only when the page was visited.
    if (m_docsPage->visited()) {
        bool synced = true;
        kit::Guarded(this, QStringLiteral("TFormFehler..ScanListDocs"),
                     [this] { m_docsPage->ScanListDocs(QFehler, WriteTr); }, [&synced] { synced = false; });
        if (!synced)
            return;
    }
    // Cost rows, kinds or a contact written without a change of the row itself still go through
    // the row's stamp: a second user's save of this defect meanwhile is refused, not overwritten.
    if (WriteTr->isActive() && !QFehler->isEditing())
        QFehler->edit();
    if (QFehler->isEditing())
        QFehler->post();
    if (WriteTr->isActive())
        WriteTr->commit();
    closeModal(1);
}

// Brings FE_ART in line with the ticked kind names in WriteTr: unticked kinds lose their row,
// newly ticked ones get one with a generated ID; m_storedKinds records the result.
void TFormFehler::SetFehlerArt()
{
    kit::Guarded(this, QStringLiteral("TFormFehler..SetFehlerArt"), [this] {
        const QStringList ticked = (m_firstText + QLatin1Char(',') + m_secondText).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < m_kinds.Count(); ++i) {
            const qint64 kindId = m_kinds.Objects(i);
            const bool on = ticked.contains(NameOfKind(m_kinds.Strings(i)));
            const bool found = QFeArt->locate(QStringLiteral("FEHLART_ID"), kindId);
            if (found && !on) {
                QFeArt->del();
            } else if (!found && on) {
                QFeArt->append();
                QFeArt->fieldByName(QStringLiteral("ID")).setValue(nextId("GEN_FE_ART_ID"));
                QFeArt->fieldByName(QStringLiteral("FEHLER_ID")).setValue(m_fehlerId);
                QFeArt->fieldByName(QStringLiteral("FEHLART_ID")).setValue(kindId);
                QFeArt->post();
            }
        }
        m_storedKinds = kindText();
    });
}

// Drops pending edits and everything in WriteTr, then closes with result 2 even when the rollback
// failed.
void TFormFehler::cancelClicked()
{
    kit::Guarded(this, QStringLiteral("TFormFehler.BtnAbbruchClick"), [this] {
        for (db::DataSet *ds : {QFeArt, QFKosten, QFehler})
            if (ds->isEditing())
                ds->cancel();
        if (WriteTr->isActive())
            WriteTr->rollback();
    });
    closeModal(2);
}

void TFormFehler::fitCostGrid()
{
    // "Fehlerart" takes the free width, at least 230 pixels.
    QHeaderView *h = Grid->horizontalHeader();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    const int min = 230;
    int others = 0;
    for (int c = 1; c < h->count(); ++c) {
        h->setSectionResizeMode(c, QHeaderView::Interactive);
        const QString title = Grid->model()->headerData(c, Qt::Horizontal).toString();
        // Column 3 (the action) gets at least 150 pixels, the others at least 90, or their
        // heading's width plus 24 if larger.
        const int w = std::max(h->fontMetrics().horizontalAdvance(title) + 24, c == 3 ? 150 : 90);
        h->resizeSection(c, w);
        others += w;
    }
    // Worked example: sections of 90, 90, 150 and 90 pixels give a minimum of 230 + 420 plus frame
    // and scroll bar.
    Grid->setMinimumWidth(min + others + 2 * Grid->frameWidth() + Grid->verticalScrollBar()->sizeHint().width());
}
