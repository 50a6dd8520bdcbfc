/*
 * Lists the follow-up notes of every defect that is not deleted as cards, built on
 * TDefectListBase. The constructor builds a data set that is never edited, over kListSql, and then
 * the window that hands it to setupList. The base's hooks (CreateLists, OpenDataSets, LoadLookups,
 * FreeLists, FMIExecute) are filled in here. FilterLines turns the filter fields (m_filter, the
 * period, FiFlags, m_firmenId, FiMitarbeiter_ID, FiSortierung) into SQL fragments that end with an
 * order clause, and ReadData reads the list again positioned on a note id. CardText flattens one
 * row into "Key=value" lines that paintCard reads back through CardFields, so both must agree on
 * the keys. Editing opens the defect dialog or the note editor and reads the list again after OK.
 */
#include "notizlist.h"
#include "ui_notizlist.h"

#include "filterdlg.h"
#include "mailto.h"
#include "notizpage.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "kit/cardlist.h"
#include "kit/guarded.h"
#include "kit/registration.h"
#include "platform/db/dataset.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

using namespace defectlist;

// The form's global pointer; it is registered with the class below and handed to UseFormVariable
// in the constructor.
TNotizVerwaltungForm *NotizVerwaltungForm = nullptr;

FD_REGISTER_FORM(TNotizVerwaltungForm, &NotizVerwaltungForm);

namespace {

// The class name under which EditNote asks the host's registry for the note editor; it must match
// the editor's class name exactly.
const QString kEditorClass = QStringLiteral("TFrmFehlerNotizEdit");

// The notes of every defect that is not deleted, with the note's person and the defect's data.
// The notes drive the reading: the defect is joined to each note (a left join, so the optimiser
// keeps the notes first and the default order walks the descending index on DC without a sort),
// and a note whose defect is missing or deleted is left out by the where clause.
const char *const kListSql =
    "select N.ID, N.STATUS, N.TERMIN, N.BETREFF, N.TEXT, N.FLAG, N.DC, N.ANGELEGT_VON, N.PERSONALID, "
    "M.PERSONEN_NAME as MITARBEITER, M.EMAIL, "
    "F.ARTIKEL_ID, F.MATERIAL_ID, F.BESCHREIBUNG, F.FEHLERTYP, F.ID as FEHLER_ID, F.DATUM as FEHLERDATUM "
    "from FENOTIZ N "
    "left join FEHLER F on F.ID = N.FEHLER_ID "
    "left join PERSON M on M.ID = N.PERSONALID "
    "where F.ID is not NULL and F.DD + 0 is NULL @@Filter@";

// Rows fetched per batch, so the list is read in portions; CardText returns nothing for rows not
// read yet.
constexpr int kFetchBatch = 40;

// Indexed by FiSortierung. FilterLines clamps the index to 0..3, so an out-of-range value falls
// back to an end entry: for example, 7 gives " order by F.ID ".
const char *const kOrders[] = {
    " order by N.DC DESC ",
    " order by F.FehlerTyp ",
    " order by M.PERSONEN_NAME ",
    " order by F.ID ",
};

// The legend captions for option bits 0 to 5, in bit order. buildWindow pairs entry i with
// NoteFlagPicture(i) and reads the text as UTF-8 because of the umlaut.
const char *const kOptions[] = {"eilig", "Produktion Berlin", "Mail an", "Sachverhalt weitergegeben",
                                "zurück an Hersteller", "GF informieren"};

// "ddd, dd.mm.yyyy" with the German short day names.
QString DueText(const QDateTime &t)
{
    // Monday first, because QDate::dayOfWeek returns 1 for Monday up to 7 for Sunday, hence the "-
    // 1" below.
    static const char *const days[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    // A null or invalid due date shows as "-" instead of an empty field.
    if (!t.isValid())
        return QStringLiteral("-");
    return QString::fromLatin1(days[t.date().dayOfWeek() - 1]) + QStringLiteral(", ") + DateText(t.date());
}

} // namespace

// ---- manifest and construction ----

void TNotizVerwaltungForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Notizen - Verwaltung");
    m.Hint = QStringLiteral("Öffnet die Liste der Notizen zu den Fehlern");
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Security = fsAll;
}

TNotizVerwaltungForm::TNotizVerwaltungForm(QWidget *parent)
    : TDefectListBase(parent), ui(std::make_unique<Ui::NotizVerwaltungForm>())
{
    // The form's own module info receives the same description, hint, tools and security as the
    // static manifest.
    Describe(*FMI);
    UseFormVariable(NotizVerwaltungForm);
    // -1 means no company. setFirmen_ID ignores negative values, and updateFilterState counts any
    // value of 0 or more as an active filter.
    m_firmenId = -1;
    // The base reads the defect of the current card from this column, which is the alias of F.ID
    // in kListSql.
    setDefectIdField(QStringLiteral("FEHLER_ID"));
    setEditWhileReadOnly(true); // the list itself changes nothing
    // The data set must exist before buildWindow, which passes it to setupList and the card
    // painter.
    buildDataSet();
    buildWindow();
}

TNotizVerwaltungForm::~TNotizVerwaltungForm() = default;

void TNotizVerwaltungForm::buildDataSet()
{
    qryNotiz = new db::DataSet(this);
    qryNotiz->setObjectName(QStringLiteral("qryNotiz"));
    qryNotiz->setSelectSql(QString::fromLatin1(kListSql));
    qryNotiz->setFetchBatch(kFetchBatch);
    qryNotiz->setAllowedUpdateKinds(0); // the list is never edited in place
    // TextString holds the note text with its line breaks removed and trimmed, so a card shows it
    // on one line. onCalcFields computes it for each row.
    qryNotiz->addCalculatedField(QStringLiteral("TextString"));
    qryNotiz->onCalcFields += [](db::DataSet &ds) {
        ds.fieldByName(QStringLiteral("TextString"))
            .setValue(Systools::DelReturns(ds.fieldByName(QStringLiteral("TEXT")).value().toString()).trimmed());
    };
}

void TNotizVerwaltungForm::buildWindow()
{
    ui->setupUi(this);
    Parts parts = CommonParts(ui.get());
    parts.tbFilter = ui->tbFilter;
    parts.tbFilterDlg = ui->tbFilterDlg;
    parts.cbTyp = ui->cbTyp;
    parts.expand = ui->Fehlerdaten1;
    parts.menu = {ui->FehlerBearbeiten1, ui->NotizBearbeiten1, ui->NotizMail1, ui->Fehlerdaten1};
    const QList<int> buttons = {TExtNavigator::nbFirst, TExtNavigator::nbPrior, TExtNavigator::nbNext,
                                TExtNavigator::nbLast, -1, TExtNavigator::nbEdit, -1, TExtNavigator::nbRefresh};
    setupList(parts, qryNotiz, QStringLiteral("Filtertools (Notiz - Verwaltung)"), buttons, QStringLiteral("Notiz"), 3, 5);
    // The painter ignores the style option and the data set it is given; paintCard takes
    // everything from the row number.
    Cards->setPainter([this](QPainter &p, const QRect &r, const QStyleOptionViewItem &, const db::DataSet &, int row,
                             bool expanded) { paintCard(p, r, row, expanded); });
    // One legend entry for each option bit that has its own picture.
    for (int bit = 0; bit < 6; ++bit)
        Cards->addLegend(NoteFlagPicture(bit), QString::fromUtf8(kOptions[bit]));
    // The menu item behaves like the navigator's edit button, so both go the same way.
    connect(ui->FehlerBearbeiten1, &QAction::triggered, this,
            kit::Guard(this, "TNotizVerwaltungForm.FehlerBearbeiten1Click", [this] { ui->Navigator->click(TExtNavigator::nbEdit); }));
    connect(ui->NotizBearbeiten1, &QAction::triggered, this,
            kit::Guard(this, "TNotizVerwaltungForm.NotizBearbeiten1Click", [this] { EditNote(); }));
    connect(ui->NotizMail1, &QAction::triggered, this,
            kit::Guard(this, "TNotizVerwaltungForm.NotizMail1Click", [this] { MailNote(); }));
    setMinimumSize(600, 400);
}

void TNotizVerwaltungForm::prepareMenu()
{
    // Both edit items need a current row. The mail item also needs a non-empty address on the
    // current note.
    const bool rows = !listEmpty();
    ui->FehlerBearbeiten1->setEnabled(rows);
    ui->NotizBearbeiten1->setEnabled(rows);
    ui->NotizMail1->setEnabled(rows && !mailAddress().isEmpty());
}

// ---- creation and destruction ----

void TNotizVerwaltungForm::CreateLists()
{
    // The filter starts reset: all types, open period, no criteria, by date of the note.
    {
        // The blocker keeps the combo from signalling a change while the other filter fields still
        // hold their old values.
        const QSignalBlocker block(ui->cbTyp);
        ui->cbTyp->setCurrentIndex(0);
    }
    m_filter = 0;
    resetPeriod();
    // -1 means "no restriction" for each of these ids. updateFilterState tests them with >= 0.
    FiMitarbeiter_ID = FiArtikel_ID = FiMaterial_ID = FiFirmen_ID = -1;
    FiSortierung = 0;
    FiFlags = 0;
    updateFilterState();
    restoreExpanded();
}

void TNotizVerwaltungForm::OpenDataSets() { readKinds(QStringLiteral("TNotizVerwaltungForm.FormCreate")); }

void TNotizVerwaltungForm::FreeLists()
{
    m_types.Clear();
    m_kinds.Clear();
}

void TNotizVerwaltungForm::LoadLookups()
{
    kit::Guarded(this, QStringLiteral("TNotizVerwaltungForm.FMIGlobalChanged"), [this] {
        // The defect types feed both the type combo and the Typ line of expanded cards, so the
        // cards are redrawn once the types are loaded.
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERTYPEN"), m_types);
        fillTypeCombo(m_types);
        Cards->redraw();
    });
}

void TNotizVerwaltungForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    // The note to stand on, taken from the arguments; the current row is passed as the fallback.
    const qint64 target = ArgNumber(args, last, 0, m_rowId);
    // Only a list that is not embedded reads here.
    if (!embedded())
        ReadData(target);
}

void TNotizVerwaltungForm::setFirmen_ID(qint64 id)
{
    // A negative id, or the same id again, changes nothing. An id of 0 still reads the list again
    // and lights the filter button, but FilterLines adds a company clause only above 0.
    if (id < 0 || id == m_firmenId)
        return;
    m_firmenId = id;
    updateFilterState();
    // 0: there is no particular note to return to after a change of company.
    ReadData(0);
}

// ---- filter and reading ----

QStringList TNotizVerwaltungForm::FilterLines() const
{
    QStringList lines;
    // m_filter 0 stands for all types; CreateLists resets the combo to index 0 and m_filter to 0.
    if (m_filter > 0)
        lines << QStringLiteral(" and F.FehlerTyp = %1 ").arg(m_filter);
    // Unless closed notes are shown, only notes with STATUS 0 remain.
    if (!showClosed())
        lines << QStringLiteral(" and N.Status = 0 ");
    // The period restricts the note's creation stamp N.DC, not the defect's date.
    lines << PeriodLines(QStringLiteral("N.DC"), FiVonDatum, FiBisDatum);
    // The options, the company and the employee restrict the list only while filterDown() is true.
    if (filterDown()) {
        // A bitwise AND of N.FLAG with FiFlags keeps a note that has at least one selected option.
        // For example, FiFlags 5 (bits 0 and 2) keeps FLAG 4 but drops FLAG 2.
        if (FiFlags > 0)
            lines << QStringLiteral(" and ( F_BIN_AND( N.FLAG, %1) > 0) ").arg(FiFlags);
        // The company's notes are those of every defect it is in: as article supplier, as
        // customer or as material supplier.
        if (m_firmenId > 0)
            lines << QStringLiteral(" and  (F.Firmen_ID = %1 or F.Kunden_ID = %1 or F.Mat_Lieferant_ID = %1) ").arg(m_firmenId);
        if (FiMitarbeiter_ID > 0)
            lines << QStringLiteral(" and  N.PersonalID = %1 ").arg(FiMitarbeiter_ID);
    }
    // The order clause always comes last, after all " and ..." fragments.
    lines << QString::fromLatin1(kOrders[qBound(0, FiSortierung, 3)]);
    return lines;
}

QString TNotizVerwaltungForm::targetCountSql(qint64 id) const
{
    // Counts the note with this id under the list's fixed condition (its defect exists and is not
    // deleted). The inner join here does the work of the left join plus "F.ID is not NULL".
    return QStringLiteral("select count(*) from FENOTIZ N join FEHLER F on F.ID = N.FEHLER_ID "
                          "left join PERSON M on M.ID = N.PERSONALID where N.ID = %1 and F.DD is NULL ")
        .arg(id);
}

void TNotizVerwaltungForm::updateStatusText()
{
    // A closed data set counts as zero notes.
    const int count = qryNotiz->isOpen() ? qryNotiz->recordCount() : 0;
    QString text = QStringLiteral("|%1 Notizen angezeigt").arg(count);
    // With a current row, the creation date and the creator of that note are added to the count
    // text.
    if (count > 0 && qryNotiz->recNo() >= 0) {
        const QDateTime dc = qryNotiz->fieldByName(QStringLiteral("DC")).value().toDateTime();
        text = QStringLiteral("%1, erfasst: %2 %3")
                   .arg(text, DateText(dc.date()), qryNotiz->fieldByName(QStringLiteral("ANGELEGT_VON")).value().toString());
    }
    setStatusHint(text);
}

void TNotizVerwaltungForm::updateFilterState()
{
    // Only the id and option criteria light the button. Type, period and the hidden state do not.
    updateFilterButton(FiArtikel_ID >= 0 || FiMaterial_ID >= 0 || FiFirmen_ID >= 0 || m_firmenId >= 0
                       || FiMitarbeiter_ID >= 0 || FiFlags > 0);
}

void TNotizVerwaltungForm::filterDialog()
{
    auto dlg = newFilterDialog(2, FiMitarbeiter_ID, FiArtikel_ID, FiMaterial_ID);
    dlg->setProperty("Flags", FiFlags);
    // The dialog's values are taken only on result 1. The list is read again in either case.
    if (dlg->ShowModal() == 1) {
        takeFilterDialog(*dlg, 3);
        FiMitarbeiter_ID = dlg->property("Mitarbeiter_ID").toLongLong();
        FiArtikel_ID = dlg->property("Artikel_ID").toLongLong();
        FiMaterial_ID = dlg->property("Material_ID").toLongLong();
        FiFlags = dlg->property("Flags").toInt();
    }
    // The dialog is freed before reading, since ReadData may take a while and the dialog is no
    // longer needed.
    dlg.reset();
    updateFilterState();
    // Reads again staying on the current note, if the new filter still contains it.
    ReadData(m_rowId);
}

// ---- navigator and context menu ----

void TNotizVerwaltungForm::editRow()
{
    // Needs a current card whose defect id is known.
    if (listEmpty() || m_fehlerId <= 0)
        return;
    // The defect dialog opens on its notes page.
    const qint64 note = m_rowId;
    if (runDefectDialog(2, m_fehlerId, m_fehlerTyp) == 1)
        ReadData(note);
}

void TNotizVerwaltungForm::EditNote()
{
    if (listEmpty() || m_rowId <= 0)
        return;
    const qint64 note = m_rowId;
    // The note editor is a module form: it is reached through the host's registry.
    TWin95Form *f = Modinfo::CreateForm(kEditorClass, {QVariant(note)}, -1, nullptr, false);
    if (!f) {
        Dialogs::message(this, QStringLiteral("Das Modul \u201E%1\u201C ist nicht installiert.").arg(kEditorClass),
                         Dialogs::Icon::Warning);
        return;
    }
    // The QPointer notices if the editor is destroyed during its modal loop, so DestroyForm is
    // called only on a live form.
    QPointer<TWin95Form> editor(f);
    f->setProperty("Fehler_ID", m_fehlerId);
    f->setProperty("Notiz_ID", note);
    const int result = f->ShowModal();
    if (editor)
        Modinfo::DestroyForm(editor);
    // The list is read again only after OK, positioned on the edited note.
    if (result == 1)
        ReadData(note);
}

QString TNotizVerwaltungForm::mailAddress() const
{
    // An empty list, or a person without an address, gives an empty string, which disables the
    // mail item and makes MailNote do nothing.
    return listEmpty() ? QString() : rowValue(qryNotiz->recNo(), "EMAIL").toString().trimmed();
}

void TNotizVerwaltungForm::MailNote()
{
    const QString address = mailAddress();
    if (address.isEmpty())
        return;
    OpenNoteMail(address, qryNotiz->fieldByName(QStringLiteral("BETREFF")).value().toString(),
                 qryNotiz->fieldByName(QStringLiteral("TEXT")).value().toString());
}

// ---- the cards ----

QStringList TNotizVerwaltungForm::CardText(int row) const
{
    QStringList out;
    // Rows that are not fetched yet, or do not exist, give an empty list.
    if (!rowRead(row))
        return out;
    auto v = [this, row](const char *f) { return rowValue(row, f); };
    QStringList bits;
    // The set option bits as a comma list: FLAG 5 gives "0,2".
    for (int bit : NoteFlagBits(v("FLAG").toLongLong()))
        bits << QString::number(bit);
    const QVariant status = v("STATUS");
    // A null status gives "Status=" with nothing after it. paintCard's toInt turns that into 0,
    // which shows the open picture.
    out << QStringLiteral("Status=") + (status.isNull() ? QString() : QString::number(status.toInt()))
        << QStringLiteral("Nummer=Nr: ") + v("FEHLER_ID").toString()
        << QStringLiteral("Betreff=Betreff: ") + Systools::DelReturns(v("BETREFF").toString())
        << QStringLiteral("Termin=") + DueText(v("TERMIN").toDateTime())
        << QStringLiteral("Person=") + v("MITARBEITER").toString()
        << QStringLiteral("Flags=") + bits.join(QLatin1Char(','))
        << QStringLiteral("Erzeugt=") + v("DC").toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))
        << QStringLiteral("Text=") + v("TextString").toString();
    // Only the expanded view adds the defect's type text, description and date.
    if (Cards->expanded())
        out << QStringLiteral("Typ=") + m_types.TextOf(v("FEHLERTYP").toInt())
            << QStringLiteral("Beschreibung=") + Systools::DelReturns(v("BESCHREIBUNG").toString())
            << QStringLiteral("Fehlerdatum=") + DateText(v("FEHLERDATUM").toDateTime().date());
    return out;
}

void TNotizVerwaltungForm::paintCard(QPainter &p, const QRect &r, int row, bool expanded) const
{
    // The card draws exactly what CardText says, in three lines (five with the defect's data):
    //   [status] Betreff: subject                                   due date
    //            [options] text                                     person
    //            Nr: defect                                         created
    //            type of the defect                                 defect recorded
    //            description of the defect
    const QHash<QString, QString> t = CardFields(CardText(row));
    CardCanvas c(p, r, 22);
    const int w = c.width();
    c.picture(0, NoteStatusPicture(t.value(QStringLiteral("Status")).toInt()));
    // The right-aligned part is drawn first; its returned width limits the room for the left text
    // on the same line.
    int used = c.right(0, t.value(QStringLiteral("Termin")));
    c.left(0, t.value(QStringLiteral("Betreff")), w - used, true);
    used = c.right(1, t.value(QStringLiteral("Person")));
    int offset = 0;
    // Each option picture advances 18 pixels. The text starts 4 pixels after the last picture, or
    // at 0 without any: two options give offset 36 and the text at 40.
    for (const QString &bit : t.value(QStringLiteral("Flags")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        c.pictureAt(1, offset, NoteFlagPicture(bit.toInt()));
        offset += 18;
    }
    c.at(1, offset + (offset ? 4 : 0), t.value(QStringLiteral("Text")), w - used - offset - 4);
    used = c.right(2, t.value(QStringLiteral("Erzeugt")));
    c.left(2, t.value(QStringLiteral("Nummer")), w - used);
    if (!expanded)
        return;
    // The colour comes from the raw FEHLERTYP of the row, not from the Typ text.
    const int typ = rowValue(row, "FEHLERTYP").toInt();
    used = c.right(3, t.value(QStringLiteral("Fehlerdatum")));
    c.left(3, t.value(QStringLiteral("Typ")), w - used, false, false, TypeColor(typ));
    // The description is on its own fifth line and may use the full width.
    c.left(4, t.value(QStringLiteral("Beschreibung")), w, false, true);
}
