/*
 * Lists one company's defects next to a check list of that company's persons, each shown with the
 * number of defects that name them as contact person. A company arrives through FMIExecute or
 * setFirmen_ID, and takeCompany fills the person list and sets FiFirmen_ID, which FilterLines uses
 * to limit the list. Ticking persons narrows the list to defects naming them and reads it again.
 * The navigator offers no insert or delete, and editing opens the defect dialog only when the
 * module is writable.
 */
#include "fehlerperslist.h"
#include "ui_fehlerperslist.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/checklist.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/systools.h"
#include "kit/cardlist.h"
#include "kit/guarded.h"
#include "kit/registration.h"
#include "kit/scoped.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QDateTime>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>

using namespace defectlist;

TFehlerPersVerwaltungForm *FehlerPersVerwaltungForm = nullptr;

FD_REGISTER_FORM(TFehlerPersVerwaltungForm, &FehlerPersVerwaltungForm);

namespace {

// The defects with their contact person, article and kinds text (from the database's procedure,
// computed only for the rows read). "DD + 0" keeps the index on DD out of the plan.
const char *const kListSql =
    "select F.ID, F.FIRMEN_ID, F.ARTIKEL_ID, F.KUNDEN_ID, F.KUNDENPERS_ID, F.ARTIKELANZAHL, F.PANUMMER, F.DATUM, "
    "F.FEHLERDATUM, F.FEHLERTYP, F.BESCHREIBUNG, F.ERLEDIGT, "
    "P.PERSONEN_NAME as KUNDENPERSON, A.BEZEICHNUNG as ARTIKEL, "
    "(select first 1 FA.FEHLERARTEN from SP_GET_FEHLERARTEN(F.ID) FA) as FEHLERARTEN "
    "from FEHLER F "
    "left join PERSON P on P.ID = F.KUNDENPERS_ID "
    "left join ARTIKEL A on A.ID = F.ARTIKEL_ID "
    "where F.DD + 0 is NULL @@Filter@";

// Rows are read a screen at a time because each row read runs the kinds procedure.
constexpr int kFetchBatch = 24;

// The company's persons with the number of (not deleted) defects naming them as contact person,
// most defects first.
const char *const kPersonSql =
    "select P.ID, P.PERSONEN_NAME, "
    "(select count(*) from FEHLER F where F.KUNDENPERS_ID = P.ID and F.DD is NULL) as ANZAHL "
    "from PERSON P where P.FIRMEN_ID = :FID and P.DD is NULL "
    "order by 3 desc, 2";

} // namespace

// ---- manifest and construction ----

void TFehlerPersVerwaltungForm::Describe(TModuleInfo &m)
{
    // The module manifest, filled again in the constructor through Describe(*FMI).
    m.Description = QStringLiteral("Fehler - Personenverwaltung");
    m.Hint = QStringLiteral("Öffnet die Fehler einer Firma nach ihren Ansprechpartnern");
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Security = fsAll;
}

TFehlerPersVerwaltungForm::TFehlerPersVerwaltungForm(QWidget *parent)
    : TDefectListBase(parent), ui(std::make_unique<Ui::FehlerPersVerwaltungForm>())
{
    Describe(*FMI);
    UseFormVariable(FehlerPersVerwaltungForm);
    setReadContext(QStringLiteral("TFehlerVerwaltungForm..ReadData"));
    buildDataSet();
    buildWindow();
}

TFehlerPersVerwaltungForm::~TFehlerPersVerwaltungForm() = default;

void TFehlerPersVerwaltungForm::buildDataSet()
{
    // Unlike the main list, this dataset has no calculated fields; the cards read only columns of
    // the query.
    qryFehler = new db::DataSet(this);
    qryFehler->setObjectName(QStringLiteral("qryFehler"));
    qryFehler->setSelectSql(QString::fromLatin1(kListSql));
    qryFehler->setFetchBatch(kFetchBatch);
    qryFehler->setAllowedUpdateKinds(0); // the list is never edited in place
}

void TFehlerPersVerwaltungForm::buildWindow()
{
    ui->setupUi(this);
    // clPerson is stored before the signal is connected and before FilterLines can run.
    clPerson = ui->clPerson;
    Parts parts = CommonParts(ui.get());
    parts.expand = ui->ArtikelMitarbeiter1;
    parts.menu = {ui->Betriebsmappe1, ui->ArtikelMitarbeiter1};
    const QList<int> buttons = {TExtNavigator::nbFirst, TExtNavigator::nbPrior, TExtNavigator::nbNext,
                                TExtNavigator::nbLast,  -1,                     TExtNavigator::nbEdit,
                                TExtNavigator::nbPost,  TExtNavigator::nbCancel, -1,
                                TExtNavigator::nbRefresh};
    // No type combo or filter buttons are passed in Parts here, and the button list has no Insert
    // or Delete.
    setupList(parts, qryFehler, QStringLiteral("Filtertools (Fehler - Verwaltung)"), buttons, QStringLiteral("Fehler"), 3, 4);
    Cards->setPainter([this](QPainter &p, const QRect &r, const QStyleOptionViewItem &, const db::DataSet &, int row,
                             bool expanded) { paintCard(p, r, row, expanded); });
    Cards->addLegend(StatusPicture(0), QStringLiteral("offen"));
    Cards->addLegend(StatusPicture(20), QStringLiteral("abgeschlossen"));
    // The persons pane keeps its width when the window grows, and only the list stretches; 180 and
    // 600 are the starting widths.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({180, 600});
    // Ticking or unticking a person reads the list again.
    connect(clPerson, &TCheckList::checkChanged, this,
            kit::Guard(this, "TFehlerPersVerwaltungForm.clPersonClickCheck", [this] { ReadData(m_rowId); }));
    setMinimumSize(680, 400);
}

void TFehlerPersVerwaltungForm::prepareMenu()
{
    // The cards name no company of their own: the dossier entry has nothing to open.
    ui->Betriebsmappe1->setEnabled(false);
}

// ---- creation and destruction ----

void TFehlerPersVerwaltungForm::CreateLists()
{
    // -1 marks company mode as off; takeCompany sets it to 0 when a company comes.
    m_filter = -1; // no type filter while company mode is off
    resetPeriod();
    FiSortierung = 0;
    restoreExpanded();
}

void TFehlerPersVerwaltungForm::OpenDataSets() { readKinds(QStringLiteral("TFehlerPersVerwaltungForm.FormCreate")); }

// This form keeps no new-defect dialog, so only the types and kinds are freed.
void TFehlerPersVerwaltungForm::FreeLists()
{
    m_types.Clear();
    m_kinds.Clear();
}

void TFehlerPersVerwaltungForm::LoadLookups()
{
    kit::Guarded(this, QStringLiteral("TFehlerPersVerwaltungForm.FMIGlobalChanged"), [this] {
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERTYPEN"), m_types);
        Cards->redraw();
    });
}

void TFehlerPersVerwaltungForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    const qint64 target = ArgNumber(args, last, 0, 0);
    const qint64 firma = ArgNumber(args, last, 1, m_firmenId);
    FirmenTyp = int(ArgNumber(args, last, 2, FirmenTyp));
    // Only a different company of 0 or more is taken. Unlike setFirmen_ID, no read happens here,
    // because the read below covers it.
    if (firma >= 0 && firma != m_firmenId)
        takeCompany(firma);
    if (!embedded())
        ReadData(target);
}

// ---- the company and its persons ----

void TFehlerPersVerwaltungForm::setFirmen_ID(qint64 id)
{
    // Negative ids and the id already set are ignored; otherwise the persons are filled and the
    // list is read with no row to stand on.
    if (id < 0 || id == m_firmenId)
        return;
    takeCompany(id);
    ReadData(0);
}

void TFehlerPersVerwaltungForm::takeCompany(qint64 id)
{
    // m_firmenId is set first because fillPersons reads it.
    m_firmenId = id;
    {
        kit::FormLock lock(this);
        kit::Guarded(this, QStringLiteral("TFehlerVerwaltungForm..SetFirmen_ID"), [this] { fillPersons(); });
    }
    // FiFirmen_ID follows the company, so FilterLines adds the company clause only above 0.
    FiFirmen_ID = id;
    // A company of 0 leaves m_filter as it is.
    if (id > 0 && m_filter < 0)
        m_filter = 0; // company mode
}

void TFehlerPersVerwaltungForm::fillPersons()
{
    // The blocker keeps clear and setItems from emitting checkChanged, which would start a reading
    // for each change.
    const QSignalBlocker block(clPerson);
    clPerson->clear();
    // Without a company the person list stays empty.
    if (m_firmenId <= 0)
        return;
    // The read transaction is started before the query runs on it.
    TransRead->ensureStarted();
    db::Query q(TransRead->database(), TransRead);
    q.setSql(QString::fromLatin1(kPersonSql));
    q.setParam(QStringLiteral("FID"), m_firmenId);
    TStrings persons;
    // Each entry reads as "Name (3)" and keeps the person's ID as its object, which CheckedObjects
    // returns.
    for (q.open(); !q.eof(); q.next())
        persons.AddObject(QStringLiteral("%1 (%2)")
                              .arg(q.value(QStringLiteral("PERSONEN_NAME")).toString())
                              .arg(q.value(QStringLiteral("ANZAHL")).toLongLong()),
                          q.value(QStringLiteral("ID")).toLongLong());
    clPerson->setItems(persons);
}

// Returns the item texts in list order, counts included.
QStringList TFehlerPersVerwaltungForm::PersonTexts() const
{
    QStringList out;
    for (int i = 0; i < clPerson->count(); ++i)
        out << clPerson->item(i)->text();
    return out;
}

// ---- filter and reading ----

QStringList TFehlerPersVerwaltungForm::FilterLines() const
{
    QStringList lines;
    if (!showClosed())
        lines << QStringLiteral(" and F.Erledigt = 0 ");
    lines << PeriodLines(QStringLiteral("F.FehlerDatum"), FiVonDatum, FiBisDatum);
    QStringList ticked;
    // With nothing ticked no person clause is added, so the company's whole list shows; ticking
    // ids 4 and 9 gives "in (4,9)".
    for (qint64 id : clPerson->CheckedObjects())
        ticked << QString::number(id);
    if (!ticked.isEmpty())
        lines << QStringLiteral(" and F.KundenPers_ID in (%1) ").arg(ticked.join(QLatin1Char(',')));
    // The test uses FiFirmen_ID and the clause uses m_firmenId; takeCompany keeps the two equal.
    if (FiFirmen_ID > 0)
        lines << ChargedLines(m_firmenId);
    lines << QStringLiteral(" order by F.DATUM DESC ");
    return lines;
}

// ---- navigator ----

void TFehlerPersVerwaltungForm::editRow()
{
    // This form has no CommandEnabled or updateNavigator of its own, so the read-only check sits
    // here.
    if (listEmpty() || m_fehlerId <= 0 || (FMI && FMI->ReadOnly()))
        return;
    const qint64 id = m_fehlerId;
    if (runDefectDialog(1, id, m_fehlerTyp) == 1)
        ReadData(id);
}

// ---- the cards ----

QStringList TFehlerPersVerwaltungForm::CardText(int row) const
{
    // A row not yet read gives an empty list, so its card shows no texts.
    QStringList out;
    if (!rowRead(row))
        return out;
    auto v = [this, row](const char *f) { return rowValue(row, f); };
    const QVariant status = v("ERLEDIGT");
    out << QStringLiteral("Datum=") + v("FEHLERDATUM").toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))
        << QStringLiteral("Fehlerarten=") + Systools::DelReturns(v("FEHLERARTEN").toString())
        << QStringLiteral("Status=") + (status.isNull() ? QString() : QString::number(status.toInt()))
        << QStringLiteral("Typ=") + m_types.TextOf(v("FEHLERTYP").toInt())
        << QStringLiteral("Nummer=Nr: ") + v("ID").toString()
        << QStringLiteral("Person=") + v("KUNDENPERSON").toString();
    // The extra lines depend on Cards->expanded(), not on the painter's expanded flag.
    if (Cards->expanded())
        out << QStringLiteral("Artikel=") + Systools::DelReturns(v("ARTIKEL").toString())
            << QStringLiteral("Beschreibung=") + Systools::DelReturns(v("BESCHREIBUNG").toString());
    return out;
}

void TFehlerPersVerwaltungForm::paintCard(QPainter &p, const QRect &r, int row, bool expanded) const
{
    // The card draws exactly what CardText says, in three lines (four when expanded):
    //   [status] kinds                                  date of discovery
    //            contact person                         type
    //            article                                Nr: id
    //            description
    const QHash<QString, QString> t = CardFields(CardText(row));
    CardCanvas c(p, r, 22);
    const int w = c.width();
    // Here the head shows the kinds and the contact person instead of a company and address.
    const int used = c.defectHead(t, rowValue(row, "FEHLERTYP").toInt(), QStringLiteral("Fehlerarten"), QStringLiteral("Person"));
    if (!expanded)
        return;
    c.left(2, t.value(QStringLiteral("Artikel")), w - used);
    // The description has no right column beside it, so it gets the full width.
    c.left(3, t.value(QStringLiteral("Beschreibung")), w, false, true);
}
