/*
 * Implements the new-defect dialog. The constructor sets date and time to now, installs the entry
 * filters, wires the buttons and reads the employee list. The employee list is read again before
 * each drop-down, and the chosen ID is kept. setTypes must run before setFirma: setFirma finds its
 * preset by searching the list's item data, and setTypes clears any choice. OK runs checkInput,
 * then insertDefect, then closes with result 1. insertDefect builds the discovery time, decides
 * which company column and charge flag the row gets, and inserts the row in its own write
 * transaction.
 */
#include "newfehlerdlg.h"
#include "ui_newfehlerdlg.h"

#include "datepopup.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/dialogs.h"
#include "kit/entry/dateentry.h"
#include "kit/entry/timeentry.h"
#include "kit/guarded.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

namespace {

// The party a defect is charged to, by company type and by defect type.
enum class Party { None, MaterialSupplier, Customer, ArticleSupplier };

// Maps a company's absolute TYP to its party. Only 2, 3 and 4 name one; any other code, including
// the -1 setFirma stores for a missing company, gives None.
Party PartyOfCompanyType(int firmenTyp)
{
    switch (firmenTyp) {
    case 2: return Party::MaterialSupplier;
    case 3: return Party::Customer;
    case 4: return Party::ArticleSupplier;
    default: return Party::None;
    }
}

// Maps a defect type code to its party. For codes 1 to 3 it is the inverse of DefectTypeOf: 2
// gives ArticleSupplier, and DefectTypeOf(ArticleSupplier) gives 2.
Party PartyOfDefectType(int fehlerTyp)
{
    switch (fehlerTyp) {
    case 1: return Party::MaterialSupplier;
    case 2: return Party::ArticleSupplier;
    case 3: return Party::Customer;
    default: return Party::None;
    }
}

// Returns 0 for None, which setFirma reads as "nothing to preset".
int DefectTypeOf(Party p)
{
    switch (p) {
    case Party::MaterialSupplier: return 1;
    case Party::ArticleSupplier: return 2;
    case Party::Customer: return 3;
    case Party::None: break;
    }
    return 0;
}

db::Database *SharedDb()
{
    return Dm::DatenModul()->Database();
}

// Why the list of employees is empty, and what to do about it.
const char *const kNoEmployees =
    "Es ist noch kein Mitarbeiter erfasst. Als \u201EBearbeiter\u201C stehen die Personen vom Typ "
    "\u201EMitarbeiter\u201C zur Wahl: Legen Sie in der Personenverwaltung (Men\u00FC \u201EModule\u201C) "
    "eine Person mit diesem Typ an. Ihre \u201EFiliale\u201C ist eine Firma vom Firmentyp \u201EFiliale\u201C "
    "(Firmenverwaltung).";

} // namespace

TNewFehlerDlg::TNewFehlerDlg(QWidget *parent)
    : TWin95Form(parent), ui(std::make_unique<Ui::NewFehlerDlg>())
{
    ui->setupUi(this);
    cbFehlerTyp = ui->cbFehlerTyp;
    edFehlerAm = ui->edFehlerAm;
    edZeit = ui->edZeit;
    cbBearbeiter = ui->cbBearbeiter;

    // The discovery defaults to the moment the dialog is built, as dd.MM.yyyy and HH:mm.
    const QDateTime now = QDateTime::currentDateTime();
    edFehlerAm->setText(now.date().toString(QStringLiteral("dd.MM.yyyy")));
    edZeit->setText(now.time().toString(QStringLiteral("HH:mm")));
    auto *dateEntry = kit::DateEntryFilter::install(edFehlerAm);
    // A discovery day without a time is at midnight.
    connect(dateEntry, &kit::DateEntryFilter::normalized, this, [this](bool) {
        // Only an empty time is filled in, so a time the user typed survives a re-normalised date.
        if (edZeit->text().trimmed().isEmpty())
            edZeit->setText(QStringLiteral("00:00"));
    });
    kit::TimeEntryFilter::install(edZeit);

    // When the refill finds nobody, the message explains why, and TDropDownCombo then skips the
    // empty popup.
    connect(ui->cbBearbeiter, &TDropDownCombo::aboutToDropDown, this,
            kit::Guard(this, "TNewFehlerDlg.cbBearbeiterDropDown", [this] {
                fillEmployees();
                if (cbBearbeiter->count() == 0)
                    Dialogs::message(this, QString::fromUtf8(kNoEmployees), Dialogs::Icon::Information);
            }));
    connect(ui->btnKalender, &QToolButton::clicked, this, [this] {
        // A date picked from the calendar gets the same midnight default as a typed date.
        ShowDatePopup(ui->btnKalender, edFehlerAm, [this] {
            if (edZeit->text().trimmed().isEmpty())
                edZeit->setText(QStringLiteral("00:00"));
        });
    });
    // closeModal(1) follows insertDefect, so an exception thrown while storing leaves the dialog
    // open with everything typed.
    connect(ui->btnOK, &QPushButton::clicked, this, kit::Guard(this, "TNewFehlerDlg.BtnOkClick", [this] { okClick(); }));
    // Result 2 stores nothing; newId() stays 0.
    connect(ui->btnAbbrechen, &QPushButton::clicked, this, [this] { closeModal(2); });

    // A choice exists from the start; the list is read again on every drop-down.
    kit::Guarded(this, QStringLiteral("TNewFehlerDlg.FormCreate"), [this] { fillEmployees(); });
}

TNewFehlerDlg::~TNewFehlerDlg() = default;

void TNewFehlerDlg::showEvent(QShowEvent *e)
{
    TWin95Form::showEvent(e);
    // The zero-delay timer sets the focus after the current show processing has finished.
    QTimer::singleShot(0, cbBearbeiter, [this] { cbBearbeiter->setFocus(); });
}

void TNewFehlerDlg::setTypes(const QList<QPair<QString, int>> &types)
{
    cbFehlerTyp->clear();
    for (const auto &t : types)
        cbFehlerTyp->addItem(t.first, t.second);
    // Nothing is chosen after filling, so checkInput demands a type unless setFirma presets one.
    cbFehlerTyp->setCurrentIndex(-1);
}

int TNewFehlerDlg::fehlerTyp() const
{
    return cbFehlerTyp->currentIndex() < 0 ? 0 : cbFehlerTyp->currentData().toInt();
}

void TNewFehlerDlg::setFirma(qint64 firmenId)
{
    // Zero or negative means no company: m_firmenId and m_firmenTyp keep their values (0 by
    // default).
    if (firmenId <= 0)
        return;
    m_firmenId = firmenId;
    db::Transaction tr(SharedDb(), db::Transaction::readParams());
    tr.start();
    const QVariant typ = db::Query::selectValue(tr, QStringLiteral("select TYP from FIRMEN where ID = :ID"),
                                                {{QStringLiteral("ID"), firmenId}});
    tr.commit();
    // A missing row gives an invalid value and so -1, which insertDefect treats as no company. The
    // sign is dropped, so a TYP of -3 counts as customer.
    m_firmenTyp = typ.isValid() ? std::abs(typ.toInt()) : -1;
    const int preset = DefectTypeOf(PartyOfCompanyType(m_firmenTyp));
    // findData yields -1, meaning no choice, when setTypes did not offer that code.
    if (preset != 0)
        cbFehlerTyp->setCurrentIndex(cbFehlerTyp->findData(preset));
}

void TNewFehlerDlg::fillEmployees()
{
    // If the remembered ID is no longer in the refreshed list, findData gives -1 and nothing is
    // chosen.
    const QVariant chosen = cbBearbeiter->currentIndex() < 0 ? QVariant() : cbBearbeiter->currentData();
    db::Transaction tr(SharedDb(), db::Transaction::readParams());
    tr.start();
    db::Query q(SharedDb(), &tr);
    q.setSql(QStringLiteral("select ID, PERSONEN_NAME from PERSON where TYP = 1 and DD is NULL "
                            "order by PERSONEN_NAME"));
    QList<QPair<QString, qint64>> rows;
    // The rows are collected and the read transaction committed before the combo box is cleared
    // and refilled.
    for (q.open(); !q.eof(); q.next())
        rows.append({q.value(1).toString(), q.value(0).toLongLong()});
    q.close();
    tr.commit();

    cbBearbeiter->clear();
    for (const auto &r : rows)
        cbBearbeiter->addItem(r.first, r.second);
    cbBearbeiter->setCurrentIndex(chosen.isValid() ? cbBearbeiter->findData(chosen) : -1);
    // An empty list explains itself through its placeholder and tooltip, without a click.
    cbBearbeiter->setPlaceholderText(rows.isEmpty() ? QStringLiteral("(noch kein Mitarbeiter erfasst)") : QString());
    cbBearbeiter->setToolTip(rows.isEmpty() ? QString::fromUtf8(kNoEmployees) : QString());
}

bool TNewFehlerDlg::checkInput()
{
    struct Check
    {
        bool blank;
        QWidget *control;
        const char *message;
    };
    // The checks run in this order and the first blank one wins. With neither a date nor an
    // employee, only the date message appears.
    const Check checks[] = {
        {edFehlerAm->text().trimmed().isEmpty(), edFehlerAm,
         "Sie müssen den Zeitpunkt der Fehlerentdeckung festlegen"},
        {cbBearbeiter->currentIndex() < 0, cbBearbeiter,
         cbBearbeiter->count() == 0 ? kNoEmployees : "Wählen Sie die Person welche den Fehler entdeckt hat"},
        {cbFehlerTyp->currentIndex() < 0, cbFehlerTyp, "Sie müssen einen Fehlertyp auswählen"},
    };
    for (const Check &c : checks)
        if (c.blank) {
            c.control->setFocus();
            Dialogs::message(this, QString::fromUtf8(c.message), Dialogs::Icon::Critical);
            return false;
        }
    return true;
}

void TNewFehlerDlg::okClick()
{
    // A failed check keeps the dialog open and stores nothing.
    if (!checkInput())
        return;
    insertDefect();
    closeModal(1);
}

void TNewFehlerDlg::insertDefect()
{
    // The discovery: date and time as typed (no time is midnight); a wrong text is refused here.
    const QDate day = kit::DateFieldSetter(QStringLiteral("Fehler am"))(edFehlerAm->text()).toDate();
    const QString zeit = edZeit->text().trimmed().isEmpty() ? QStringLiteral("00:00") : edZeit->text();
    const std::optional<int> minutes = kit::ParseMinutes(zeit);
    if (!minutes) {
        edZeit->setFocus();
        throw db::DbError(db::DbError::Kind::Conversion, kit::InvalidTimeMessage(zeit));
    }
    // For example, 870 minutes (14:30) adds 52200 seconds to midnight of the chosen day.
    const QDateTime fehlerDatum = QDateTime(day, QTime(0, 0)).addSecs(qint64(*minutes) * 60);

    const int typ = fehlerTyp();
    // A company of a type that names no party (the own company, a branch, a type of the
    // administrator's) takes the part that the chosen defect type gives it, so it is not lost.
    // A company that no longer exists is no company: only the flag of the defect type is set.
    const bool known = m_firmenId > 0 && m_firmenTyp >= 0;
    // For example, company type 3 with defect type 1 gives Customer. Company type 1 with defect
    // type 2 gives ArticleSupplier, with the company in FIRMEN_ID. No company with defect type 3
    // gives CK_KUNDEN 1 and a null KUNDEN_ID.
    const Party byCompany = known ? PartyOfCompanyType(m_firmenTyp) : Party::None;
    const Party party = byCompany != Party::None ? byCompany : PartyOfDefectType(typ);
    const QVariant firma = known ? QVariant(m_firmenId) : QVariant();
    // At most one of the three company columns receives the ID, and at most one flag is 1; the
    // others are null and 0.
    auto companyOf = [&](Party p) { return party == p ? firma : QVariant(); };
    auto flagOf = [&](Party p) { return party == p ? 1 : 0; };

    // The ID is drawn before the transaction so that it can be handed back after the commit.
    const qint64 id = Dm::DatenModul()->Generator(QStringLiteral("GEN_FEHLER_ID"));
    db::Transaction tr(SharedDb(), db::Transaction::writeParams());
    tr.start();
    try {
        db::Query q(SharedDb(), &tr);
        // ERLEDIGT is written as 0, so a new defect starts as not done.
        q.setSql(QStringLiteral(
            "insert into FEHLER (ID, MITARBEITER_ID, FEHLERTYP, FEHLERDATUM, DATUM, ERLEDIGT, "
            "MAT_LIEFERANT_ID, CK_MATLIEFERANT, KUNDEN_ID, CK_KUNDEN, FIRMEN_ID, CK_FIRMEN) "
            "values (:ID, :MITARBEITER_ID, :FEHLERTYP, :FEHLERDATUM, :DATUM, 0, "
            ":MAT_LIEFERANT_ID, :CK_MATLIEFERANT, :KUNDEN_ID, :CK_KUNDEN, :FIRMEN_ID, :CK_FIRMEN)"));
        q.setParam(QStringLiteral("ID"), id);
        q.setParam(QStringLiteral("MITARBEITER_ID"), cbBearbeiter->currentData());
        q.setParam(QStringLiteral("FEHLERTYP"), typ);
        q.setParam(QStringLiteral("FEHLERDATUM"), fehlerDatum);
        // DATUM records when the row was stored; FEHLERDATUM holds the discovery time built above.
        q.setParam(QStringLiteral("DATUM"), QDateTime::currentDateTime());
        q.setParam(QStringLiteral("MAT_LIEFERANT_ID"), companyOf(Party::MaterialSupplier));
        q.setParam(QStringLiteral("CK_MATLIEFERANT"), flagOf(Party::MaterialSupplier));
        q.setParam(QStringLiteral("KUNDEN_ID"), companyOf(Party::Customer));
        q.setParam(QStringLiteral("CK_KUNDEN"), flagOf(Party::Customer));
        q.setParam(QStringLiteral("FIRMEN_ID"), companyOf(Party::ArticleSupplier));
        q.setParam(QStringLiteral("CK_FIRMEN"), flagOf(Party::ArticleSupplier));
        q.exec();
        tr.commit();
    } catch (...) {
        if (tr.isActive())
            tr.rollback();
        throw;
    }
    // Only a stored row is handed back; a failed insert leaves no ID behind.
    m_newId = id;
}
