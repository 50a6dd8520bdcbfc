/*
 * The filter dialog's behaviour: it sets up the controls, reads the drop-down lists from the
 * database only when they are needed, keeps the period and order number edits to valid input, and
 * copies the chosen criteria back into its members on OK. Each setter stores its criterion and
 * selects the matching entry through selectCriterion. A drop-down goes through dropDown with the
 * same stored id. Both read a list through readList and a fill method only while it holds nothing
 * but "<alle>". ReadRows runs each select in a read transaction of its own. okClick checks both
 * period edits before it copies anything, then closes with 1; Cancel closes with 2.
 */
#include "filterdlg.h"
#include "ui_filterdlg.h"

#include "datepopup.h"
#include "newfehlerdlg.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/checklist.h"
#include "host/shellware/tstrings.h"
#include "kit/entry/dateentry.h"
#include "kit/entry/inputfilter.h"
#include "kit/guarded.h"
#include "kit/scoped.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QCheckBox>
#include <QColor>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QToolButton>
#include <functional>

namespace {

const QString kAlle = QStringLiteral("<alle>");
const QString kOffen = QStringLiteral("<offen>");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
// Most digits the order number edit takes; both the key filter and the textEdited handler enforce
// it.
constexpr int kPaNummerLength = 5;

// The order lists; the index is the caller's sort value.
const char *const kSortDefects[] = {"Datum", "Fehlertyp", "Firma", "Mitarbeiter", "Fehlernummer", "PA-Nummer"};
// The notes list has no company or order number sort, so the same index means different columns:
// index 2 is "Mitarbeiter" here but "Firma" for the defect list.
const char *const kSortNotes[] = {"Datum", "Fehlertyp", "Mitarbeiter", "Fehlernummer"};

// Every list select gives the object id in column 0 and the shown text in column 1, the order the
// fill lambdas read them in.
const QString kSqlMitarbeiter = QStringLiteral(
    "select distinct P.ID, P.PERSONEN_NAME from PERSON P where P.DD is NULL and P.TYP = 1 "
    "order by P.PERSONEN_NAME");
const QString kSqlArtikel = QStringLiteral(
    "select distinct A.ID, A.BEZEICHNUNG from ARTIKEL A where A.AKTIV = 1 order by A.BEZEICHNUNG");
// A missing second name line must not blank the whole entry.
const QString kSqlMaterial = QStringLiteral(
    "select distinct M.ID, trim(coalesce(M.NAME1, '') || ' ' || coalesce(M.NAME2, '')) as NAME "
    "from MATERIAL M order by 2");
// CR and LF are removed from the name, so a name of several lines fits one combo entry; fillFirma
// sets the Filter macro only for a company type of 1 or more.
const QString kSqlFirma = QStringLiteral(
    "select distinct F.ID, replace(replace(coalesce(F.BEZEICHNUNG, '') || ', ' || coalesce(F.KURZBEZEICHNUNG, ''), "
    "ascii_char(13), ''), ascii_char(10), '') as NAME "
    "from FIRMEN F where F.DD is NULL @@Filter@ order by 2");
// Only numbers above 0; fillPANummer sets FILTER from the selected company.
const QString kSqlPANummer = QStringLiteral(
    "select F.PANUMMER from FEHLER F where F.DD is NULL and F.PANUMMER > 0 @@FILTER@ order by F.PANUMMER");

// Reads a select on the shared connection row by row; `row` sees each row as it comes.
void ReadRows(const QString &sql, const QHash<QString, QString> &macros, const std::function<void(db::Query &)> &row)
{
    // A fresh read transaction for each call, committed only after the last row has been handed to
    // `row`.
    db::Database *database = Dm::DatenModul()->Database();
    db::Transaction tr(database, db::Transaction::readParams());
    tr.start();
    db::Query q(database, &tr);
    q.setSql(sql);
    // Macros must be set before open, since they change the SQL text.
    for (auto it = macros.cbegin(); it != macros.cend(); ++it)
        q.setMacro(it.key(), it.value());
    for (q.open(); !q.eof(); q.next())
        row(q);
    q.close();
    tr.commit();
}

// Empties a list down to its "<alle>" entry.
void ResetToAlle(QComboBox *combo)
{
    combo->clear();
    combo->addItem(kAlle, qint64(-1));
}

// Puts "<alle>" back at the top only when no entry carries -1, so a list that was already read
// keeps its rows and gets no second "<alle>".
void EnsureAlle(QComboBox *combo)
{
    if (combo->findData(qint64(-1)) < 0)
        combo->insertItem(0, kAlle, qint64(-1));
}

// No current entry gives -1, the same as "<alle>", so okClick treats both as no restriction.
qint64 SelectedObject(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toLongLong();
}

// The picture of a note option: a coloured mark with the option's number.
QIcon OptionPicture(qint64 number)
{
    // The colour is the number modulo 6, with qAbs keeping negative numbers in range: 7 gives the
    // blue at index 1, -2 the green at index 2.
    static const QColor colours[] = {QColor(200, 40, 40), QColor(40, 120, 200), QColor(40, 150, 60),
                                     QColor(220, 140, 20), QColor(130, 60, 170), QColor(90, 90, 90)};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colours[qAbs(number) % std::size(colours)]);
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(number));
    return QIcon(pm);
}

// Only ASCII 0 to 9, unlike QChar::isDigit, which also accepts the digits of other scripts.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

TFrmFilter::TFrmFilter(QWidget *parent) : TWin95Form(parent), ui(std::make_unique<Ui::FrmFilter>())
{
    ui->setupUi(this);
    // The public pointers alias the form's widgets, so the caller fills and reads them directly.
    EvonDat = ui->EvonDat;
    EbisDat = ui->EbisDat;
    cbErledigt = ui->cbErledigt;
    CBFTyp = ui->CBFTyp;
    CBSortierung = ui->CBSortierung;
    CBMitarbeiter = ui->CBMitarbeiter;
    CBArtikel = ui->CBArtikel;
    CBMaterial = ui->CBMaterial;
    CBFirma = ui->CBFirma;
    cbFirmentyp = ui->cbFirmentyp;
    cbPANummer = ui->cbPANummer;
    cbCheck = ui->cbCheck;
    m_options = ui->clOptionen;

    // A list holding only "<alle>" counts as unread (count <= 1) and is read on its first
    // drop-down.
    for (QComboBox *c : {CBMitarbeiter, CBArtikel, CBMaterial, CBFirma, cbPANummer})
        ResetToAlle(c);
    cbPANummer->setCompleter(nullptr);
    cbPANummer->lineEdit()->installEventFilter(this);
    // Pasted or dropped text keeps only what could have been typed.
    connect(cbPANummer->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
        // "<alle>" itself is left alone. Otherwise non-digits are dropped and the rest is cut to
        // five places: pasting "12-345-6" leaves "12345".
        if (t == kAlle)
            return;
        QString digits;
        for (QChar c : t)
            if (IsDigit(c) && digits.size() < kPaNummerLength)
                digits += c;
        if (digits != t)
            cbPANummer->lineEdit()->setText(digits);
    });

    // Both ends of the period start open.
    EvonDat->setText(kOffen);
    EbisDat->setText(kOffen);
    for (QLineEdit *e : {EvonDat, EbisDat}) {
        kit::InputFilter::install(e, kit::InputKind::Datum);
        e->installEventFilter(this);
    }
    connect(ui->btnVonKalender, &QToolButton::clicked, this, [this] { ShowDatePopup(ui->btnVonKalender, EvonDat); });
    connect(ui->btnBisKalender, &QToolButton::clicked, this, [this] { ShowDatePopup(ui->btnBisKalender, EbisDat); });
    const QList<QPushButton *> quick = {ui->btnSeitGestern, ui->btnNaechste7Tage, ui->btnAktuellerMonat,
                                        ui->btnLetzterMonat};
    // A button's position in `quick` is the QuickPeriod choice it passes, so this list order must
    // match that switch.
    for (int i = 0; i < quick.size(); ++i)
        connect(quick[i], &QPushButton::clicked, this, [this, i] { setQuickPeriod(i); });

    connect(ui->CBMitarbeiter, &TDropDownCombo::aboutToDropDown, this, [this] {
        // The drop-down selects the stored id. Only the employee list keeps the previous selection
        // when that id is missing; the others fall back to "<alle>".
        dropDown(CBMitarbeiter, "TFrmFilter..CBMitarbeiterDropDown", &TFrmFilter::fillMitarbeiter, m_mitarbeiterId, true);
    });
    connect(ui->CBArtikel, &TDropDownCombo::aboutToDropDown, this, [this] {
        dropDown(CBArtikel, "TFrmFilter..CBArtikelDropDown", &TFrmFilter::fillArtikel, m_artikelId, false);
    });
    connect(ui->CBMaterial, &TDropDownCombo::aboutToDropDown, this, [this] {
        dropDown(CBMaterial, "TFrmFilter..CBMaterialDropDown", &TFrmFilter::fillMaterial, m_materialId, false);
    });
    connect(ui->CBFirma, &TDropDownCombo::aboutToDropDown, this, [this] {
        dropDown(CBFirma, "TFrmFilter..CBFirmaDropDown", &TFrmFilter::fillFirma, m_firmenId, false);
    });
    connect(ui->cbPANummer, &TDropDownCombo::aboutToDropDown, this, [this] {
        // Order numbers are read once and nothing is selected from an id, since setPANummer writes
        // only the edit text.
        if (cbPANummer->count() <= 1)
            kit::Guarded(this, QStringLiteral("TFrmFilter..cbPANummerDropDown"), [this] { fillPANummer(); });
    });

    // A failure inside okClick is reported under this context.
    connect(ui->btnOK, &QPushButton::clicked, this, kit::Guard(this, "TFrmFilter.BtnOKClick", [this] { okClick(); }));
    // Cancel closes with 2 and leaves every member as it was.
    connect(ui->btnAbbrechen, &QPushButton::clicked, this, [this] { closeModal(2); });

    // If reading the company types or the note options fails, it is reported under this context
    // and the dialog is still built.
    kit::Guarded(this, QStringLiteral("TFrmFilter.FormCreate"), [this] {
        loadFirmentypen();
        loadNoteOptions();
    });
    // The dialog starts in the defect list layout until the caller sets another.
    setCallerForm(1);
}

TFrmFilter::~TFrmFilter() = default;

// ---- caller and criteria ----

void TFrmFilter::setCallerForm(int caller)
{
    m_callerForm = caller;
    // Any caller other than 2 gets the defect layout.
    const bool notes = caller == 2;
    CBSortierung->clear();
    if (notes)
        for (const char *s : kSortNotes)
            CBSortierung->addItem(QString::fromUtf8(s));
    else
        for (const char *s : kSortDefects)
            CBSortierung->addItem(QString::fromUtf8(s));
    // Rebuilding the order list always resets the sort to "Datum".
    CBSortierung->setCurrentIndex(0);
    cbErledigt->setText(notes ? QStringLiteral("ausgeblendete anzeigen") : QStringLiteral("erledigte anzeigen"));

    const QList<QWidget *> defectOnly = {ui->lblMitarbeiter, CBMitarbeiter, ui->lblArtikel, CBArtikel,
                                         ui->lblMaterial, CBMaterial, ui->lblFirma, CBFirma,
                                         ui->lblFirmentyp, cbFirmentyp, cbCheck, ui->lblPANummer, cbPANummer};
    for (QWidget *w : defectOnly)
        w->setVisible(!notes);
    // The note options are only offered to the notes list; the defect list sees page "Filter" alone.
    ui->pcFilter->setTabVisible(ui->pcFilter->indexOf(ui->tsNotizoptionen), notes);
    // The tab bar is hidden along with the tab, so the defect list's single page shows no tab.
    ui->pcFilter->tabBar()->setVisible(notes);
    ui->pcFilter->setCurrentWidget(ui->tsFilter);
}

void TFrmFilter::readList(QComboBox *combo, const char *context, void (TFrmFilter::*fill)())
{
    if (combo->count() <= 1)
        kit::Guarded(this, QString::fromLatin1(context), [this, fill] { (this->*fill)(); });
}

void TFrmFilter::selectEntry(QComboBox *combo, qint64 id, bool keepWhenMissing, const QVariant &before)
{
    // Example: id 42 is not in the list, keepWhenMissing is set and `before` was 7, so entry 7 is
    // selected. If 7 is missing too, findData gives -1 and qMax turns it into index 0.
    int index = combo->findData(id);
    if (index < 0)
        index = keepWhenMissing && before.isValid() ? combo->findData(before) : 0;
    combo->setCurrentIndex(qMax(index, 0));
}

void TFrmFilter::selectCriterion(QComboBox *combo, const char *context, void (TFrmFilter::*fill)(), qint64 id,
                                 bool keepWhenMissing)
{
    // -1 needs no database read: "<alle>" is put back if missing and selected, and the list stays
    // unread.
    if (id == -1) {
        EnsureAlle(combo);
        combo->setCurrentIndex(combo->findData(qint64(-1)));
        return;
    }
    // `before` is taken before the read, because the fill method clears the list.
    const QVariant before = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    readList(combo, context, fill);
    selectEntry(combo, id, keepWhenMissing, before);
}

void TFrmFilter::dropDown(QComboBox *combo, const char *context, void (TFrmFilter::*fill)(), qint64 id,
                          bool keepWhenMissing)
{
    // Read once; afterwards the user's choice in the list is left alone.
    if (combo->count() > 1)
        return;
    const QVariant before = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    readList(combo, context, fill);
    selectEntry(combo, id, keepWhenMissing, before);
}

void TFrmFilter::setMitarbeiter_ID(qint64 id)
{
    m_mitarbeiterId = id;
    selectCriterion(CBMitarbeiter, "TFrmFilter..CBMitarbeiterDropDown", &TFrmFilter::fillMitarbeiter, id, true);
}

void TFrmFilter::setArtikel_ID(qint64 id)
{
    m_artikelId = id;
    selectCriterion(CBArtikel, "TFrmFilter..CBArtikelDropDown", &TFrmFilter::fillArtikel, id, false);
}

void TFrmFilter::setMaterial_ID(qint64 id)
{
    m_materialId = id;
    selectCriterion(CBMaterial, "TFrmFilter..CBMaterialDropDown", &TFrmFilter::fillMaterial, id, false);
}

void TFrmFilter::setFirmen_ID(qint64 id)
{
    m_firmenId = id;
    selectCriterion(CBFirma, "TFrmFilter..CBFirmaDropDown", &TFrmFilter::fillFirma, id, false);
}

void TFrmFilter::setFirmen_Check(int check)
{
    // Only 1 ticks the box. The member keeps the value given here until OK writes 0 or 1.
    m_firmenCheck = check;
    cbCheck->setChecked(check == 1);
}

void TFrmFilter::setPANummer(qint64 nummer)
{
    m_paNummer = nummer;
    // -1 selects "<alle>" and also writes it into the edit. Any other number only writes the edit
    // text and leaves the list unread.
    if (nummer == -1) {
        EnsureAlle(cbPANummer);
        cbPANummer->setCurrentIndex(cbPANummer->findData(qint64(-1)));
        cbPANummer->setEditText(kAlle);
        return;
    }
    cbPANummer->setEditText(QString::number(nummer));
}

void TFrmFilter::setFlags(int flags)
{
    m_flags = flags;
    // The bit comes from each option's object. Objects outside 0 to 30 are never ticked, which
    // keeps 1 << bit within an int. Example: flags 5 (binary 101) ticks the options whose objects
    // are 0 and 2.
    for (int i = 0; i < m_options->Count(); ++i) {
        const qint64 bit = m_options->Objects(i);
        m_options->SetChecked(i, bit >= 0 && bit < 31 && (flags & (1 << bit)) != 0);
    }
}

void TFrmFilter::setHasBetriebsmappe(bool on)
{
    m_hasBetriebsmappe = on;
    // In company mode these controls are disabled rather than hidden, so the values the caller set
    // stay visible.
    for (QWidget *w : {static_cast<QWidget *>(ui->lblFirma), static_cast<QWidget *>(CBFirma),
                       static_cast<QWidget *>(ui->lblFirmentyp), static_cast<QWidget *>(cbFirmentyp),
                       static_cast<QWidget *>(cbCheck), static_cast<QWidget *>(ui->lblPANummer),
                       static_cast<QWidget *>(cbPANummer)})
        w->setEnabled(!on);
}

// ---- the lists ----

void TFrmFilter::fillMitarbeiter()
{
    ResetToAlle(CBMitarbeiter);
    ReadRows(kSqlMitarbeiter, {}, [this](db::Query &q) { CBMitarbeiter->addItem(q.value(1).toString(), q.value(0).toLongLong()); });
}

void TFrmFilter::fillArtikel()
{
    ResetToAlle(CBArtikel);
    ReadRows(kSqlArtikel, {}, [this](db::Query &q) { CBArtikel->addItem(q.value(1).toString(), q.value(0).toLongLong()); });
}

void TFrmFilter::fillMaterial()
{
    ResetToAlle(CBMaterial);
    ReadRows(kSqlMaterial, {}, [this](db::Query &q) { CBMaterial->addItem(q.value(1).toString(), q.value(0).toLongLong()); });
}

void TFrmFilter::fillFirma()
{
    ResetToAlle(CBFirma);
    QHash<QString, QString> macros;
    // "<alle>" (-1) and type 0 add no condition.
    const qint64 typ = SelectedObject(cbFirmentyp);
    if (typ >= 1)
        macros.insert(QStringLiteral("Filter"), QStringLiteral(" and (F.Typ = %1)").arg(typ));
    ReadRows(kSqlFirma, macros, [this](db::Query &q) { CBFirma->addItem(q.value(1).toString(), q.value(0).toLongLong()); });
}

void TFrmFilter::fillPANummer()
{
    // The typed or preset number stays in the edit while the list is read.
    const QString typed = cbPANummer->currentText();
    // Signals are blocked while the list is cleared and refilled, so the changing edit text fires
    // no handlers.
    const QSignalBlocker block(cbPANummer);
    ResetToAlle(cbPANummer);
    QHash<QString, QString> macros;
    const qint64 firma = SelectedObject(CBFirma);
    // A company of 1 or more matches the company, customer or material supplier column.
    if (firma >= 1)
        macros.insert(QStringLiteral("FILTER"),
                      QStringLiteral(" and ((F.FIRMEN_ID = %1) or (F.KUNDEN_ID = %1) or (MAT_LIEFERANT_ID = %1)) ").arg(firma));
    // The scope guard runs even when ReadRows throws. The typed "123" comes back into the edit,
    // and if "123" is in the list, that entry is selected as well.
    auto restore = qScopeGuard([this, typed] {
        const int index = cbPANummer->findText(typed);
        if (index >= 0)
            cbPANummer->setCurrentIndex(index);
        cbPANummer->setEditText(typed);
    });
    ReadRows(kSqlPANummer, macros, [this](db::Query &q) {
        const qint64 nr = q.value(0).toLongLong();
        cbPANummer->addItem(QString::number(nr), nr);
    });
}

void TFrmFilter::loadFirmentypen()
{
    TStrings typen;
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$FIRMENTYP"), typen);
    cbFirmentyp->clear();
    cbFirmentyp->addItem(kAlle, qint64(-1));
    for (int i = 0; i < typen.Count(); ++i)
        cbFirmentyp->addItem(typen.Strings(i), typen.Objects(i));
    // "<alle>" is the initial company type.
    cbFirmentyp->setCurrentIndex(0);
}

void TFrmFilter::loadNoteOptions()
{
    TStrings flags;
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$FehlerNotizFlags"), flags, 1);
    m_options->setItems(flags);
    for (int i = 0; i < m_options->Count(); ++i)
        m_options->item(i)->setIcon(OptionPicture(m_options->Objects(i)));
}

// ---- period ----

QPair<QDate, QDate> TFrmFilter::QuickPeriod(int choice, const QDate &today)
{
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (choice) {
    // "Since yesterday" covers yesterday and today.
    case 0: return {today.addDays(-1), today};
    // Today plus 7 covers eight days, both ends included.
    case 1: return {today, today.addDays(7)};
    // The first of the next month minus one day is the last day, whatever the month's length from
    // 28 to 31.
    case 2: return {firstOfMonth, firstOfMonth.addMonths(1).addDays(-1)};
    // addMonths crosses the turn of the year: in January this is December of the year before.
    case 3: return {firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    default: return {QDate(), QDate()};
    }
}

void TFrmFilter::setQuickPeriod(int choice)
{
    const QPair<QDate, QDate> period = QuickPeriod(choice, QDate::currentDate());
    // eventFilter handles a focus-out of a period edit only when GetLocked() is false; the lock is
    // held while both texts are written.
    kit::FormLock lock(this);
    EvonDat->setText(period.first.toString(kDateFormat));
    EbisDat->setText(period.second.toString(kDateFormat));
}

// Leaving a period edit: blank is open, "<offen>" stays, anything else becomes a proper date (a
// text that is none is reported and stays for correction).
void TFrmFilter::periodLeft(QLineEdit *edit, const QString &context)
{
    const QString t = edit->text().trimmed();
    if (t.isEmpty())
        edit->setText(kOffen);
    else if (t != kOffen)
        kit::FormatDatum(edit, this, context);
}

bool TFrmFilter::periodValid(QLineEdit *edit, const QString &context)
{
    const QString t = edit->text().trimmed();
    if (t.isEmpty() || t == kOffen)
        return true;
    if (kit::FormatDatum(edit, this, context))
        return true;
    // The focus goes back to the faulty edit, so the user lands on what to correct.
    edit->setFocus();
    return false;
}

bool TFrmFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbPANummer->lineEdit() && event->type() == QEvent::KeyPress) {
        // Digits up to five places and Backspace; navigation and shortcuts keep their meaning.
        const auto *k = static_cast<QKeyEvent *>(event);
        // Keys with Ctrl, Alt or Meta pass through, so shortcuts such as paste still work.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString t = k->text();
        // Empty text, control characters (Backspace, Tab, Enter) and Delete pass through.
        if (t.isEmpty() || t.at(0).unicode() < 0x20 || t.at(0).unicode() == 0x7f)
            return false;
        QLineEdit *edit = cbPANummer->lineEdit();
        // "<alle>" gives way to the first digit.
        const int kept = edit->text() == kAlle ? 0 : int(edit->text().size()) - int(edit->selectedText().size());
        // Returning true swallows the key: any single digit beyond five places, and every other
        // printable text.
        return !(t.size() == 1 && IsDigit(t.at(0)) && kept < kPaNummerLength);
    }
    if ((watched == EvonDat || watched == EbisDat) && event->type() == QEvent::FocusOut && !GetLocked()) {
        // Another window or a menu taking the focus is no leaving of the edit.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
            auto *edit = static_cast<QLineEdit *>(watched);
            // The context names the edit whose date check failed.
            periodLeft(edit, edit == EvonDat ? QStringLiteral("TFrmFilter.EvonDatExit")
                                             : QStringLiteral("TFrmFilter.EbisDatExit"));
        }
    }
    // Events not swallowed above go on to the base class, a handled focus-out included.
    return TWin95Form::eventFilter(watched, event);
}

// ---- OK ----

void TFrmFilter::okClick()
{
    // If either date is invalid, OK stops there with the focus on the first invalid edit, and no
    // member changes.
    if (!periodValid(EvonDat, QStringLiteral("TFrmFilter.EvonDatExit")) ||
        !periodValid(EbisDat, QStringLiteral("TFrmFilter.EbisDatExit")))
        return;
    m_mitarbeiterId = SelectedObject(CBMitarbeiter);
    m_artikelId = SelectedObject(CBArtikel);
    m_materialId = SelectedObject(CBMaterial);
    m_firmenId = SelectedObject(CBFirma);
    m_firmenCheck = cbCheck->isChecked() ? 1 : 0;
    bool ok = false;
    // Text that is no number, such as "<alle>" or an empty edit, gives -1; "00123" gives 123.
    const qint64 nr = cbPANummer->currentText().trimmed().toLongLong(&ok);
    m_paNummer = ok ? nr : -1;
    int flags = 0;
    // The reverse of setFlags: each ticked option with an object from 0 to 30 sets its bit.
    for (int i = 0; i < m_options->Count(); ++i) {
        const qint64 bit = m_options->Objects(i);
        if (m_options->Checked(i) && bit >= 0 && bit < 31)
            flags |= 1 << bit;
    }
    m_flags = flags;
    closeModal(1);
}
