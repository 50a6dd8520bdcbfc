#include "fehlerlist.h"
#include "ui_fehlerlist.h"

#include "datepopup.h"
#include "fehlerdlg.h"
#include "filterdlg.h"
#include "newfehlerdlg.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "kit/cardlist.h"
#include "kit/entry/dateentry.h"
#include "kit/guarded.h"
#include "kit/navigatormenu.h"
#include "kit/registration.h"
#include "kit/scoped.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <stdexcept>

TFehlerVerwaltungForm *FehlerVerwaltungForm = nullptr;

FD_REGISTER_FORM(TFehlerVerwaltungForm, &FehlerVerwaltungForm);

namespace {

const QString kOpen = QStringLiteral("<offen>");
const QString kAll = QStringLiteral("<alle>");
const QString kContext = QStringLiteral("TFehlerVerwaltungForm");

// The list: every defect that is not deleted, with its three companies, employee and article.
// The kinds text and the cost total come from the database's procedures; they stand in the select
// list, so they are only computed for the rows actually read (the cards the user scrolls to).
// The default order follows the descending index on DATUM, so the first screen needs no sort;
// "DD + 0" keeps the index on DD out of the plan (it would mark every row of the table first).
const char *const kListSql =
    "select F.ID, F.FIRMEN_ID, F.KUNDEN_ID, F.MAT_LIEFERANT_ID, F.PANUMMER, F.DATUM, F.FEHLERDATUM, "
    "F.MITARBEITER_ID, F.FEHLERTYP, F.BESCHREIBUNG, F.ERLEDIGT, F.DD, F.DATEIEN, "
    "Fi.BEZEICHNUNG as FIRMENNAME, Ki.BEZEICHNUNG as KUNDENNAME, Mi.BEZEICHNUNG as MATLIEFERANTNAME, "
    "coalesce(trim(Fi.PLZ), '') || ' ' || coalesce(trim(Fi.ORT), '') || ', ' || coalesce(trim(Fi.STRASSE), '') as FIRMENADRESSE, "
    "coalesce(trim(Ki.PLZ), '') || ' ' || coalesce(trim(Ki.ORT), '') || ', ' || coalesce(trim(Ki.STRASSE), '') as KUNDENADRESSE, "
    "coalesce(trim(Mi.PLZ), '') || ' ' || coalesce(trim(Mi.ORT), '') || ', ' || coalesce(trim(Mi.STRASSE), '') as MATLIEFERANTADRESSE, "
    "M.PERSONEN_NAME as MITARBEITER, A.BEZEICHNUNG as ARTIKEL, "
    "(select first 1 FA.FEHLERARTEN from SP_GET_FEHLERARTEN(F.ID) FA) as FEHLERARTEN, "
    "(select first 1 FK.FEHLERKOSTEN from SP_GET_FKOSTEN(F.ID, F.FEHLERANZAHL, F.KOSTENARTIKEL) FK) as FEHLERKOSTEN "
    "from FEHLER F "
    "left join FIRMEN Fi on Fi.ID = F.FIRMEN_ID "
    "left join FIRMEN Ki on Ki.ID = F.KUNDEN_ID "
    "left join FIRMEN Mi on Mi.ID = F.MAT_LIEFERANT_ID "
    "left join PERSON M on M.ID = F.MITARBEITER_ID "
    "left join ARTIKEL A on A.ID = F.ARTIKEL_ID "
    "where F.DD + 0 is NULL @@Filter@";

// Rows are read a screen at a time: every row read runs the two procedures.
constexpr int kFetchBatch = 24;

const char *const kOrders[] = {
    " order by F.DATUM DESC ",
    " order by F.FehlerTyp, F.DATUM DESC ",
    " order by Fi.BEZEICHNUNG, F.DATUM DESC ",
    " order by M.PERSONEN_NAME, F.DATUM DESC ",
    " order by F.ID, F.DATUM DESC",
    " order by F.PANUMMER, F.DATUM DESC ",
};

QString DateText(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The end of a day as the list filters it: the day + 0.99999.
QString DayEndText(const QDate &d)
{
    const QDateTime end = QDateTime(d, QTime(0, 0)).addMSecs(qint64(0.99999 * 86400000.0));
    return end.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// A period text of the edits or the filter dialog: blank and "<offen>" are an open bound.
QDate PeriodDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == kOpen)
        return QDate();
    return kit::ParseGermanDate(kit::NormalizeDateText(t, QDate::currentDate()));
}

double ToDouble(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().toDouble();
    return v.toDouble();
}

QColor TypeColor(int typ)
{
    switch (typ) {
    case 1: return QColor(0, 0, 128);     // navy
    case 2: return QColor(128, 0, 0);     // maroon
    case 3: return QColor(0, 128, 128);   // teal
    default: return QColor();
    }
}

// The filter button's pictures: 1 a funnel outline (no criteria), 2 a filled funnel.
QIcon FilterPicture(bool active)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    funnel.moveTo(2, 3);
    funnel.lineTo(16, 3);
    funnel.lineTo(10.5, 9.5);
    funnel.lineTo(10.5, 15.5);
    funnel.lineTo(7.5, 13.5);
    funnel.lineTo(7.5, 9.5);
    funnel.closeSubpath();
    if (active)
        p.fillPath(funnel, QColor(30, 110, 200));
    p.setPen(QPen(active ? QColor(20, 70, 140) : QColor(90, 90, 90), 1.3));
    p.drawPath(funnel);
    return QIcon(pm);
}

QIcon DonePicture()
{
    QPixmap pm = TFehlerVerwaltungForm::StatusPicture(20);
    return QIcon(pm);
}

} // namespace

// ---- manifest and construction ----

void TFehlerVerwaltungForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Fehler - Verwaltung");
    m.Hint = QStringLiteral("Öffnet die Liste der Fehler und Reklamationen");
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Security = fsAll;
}

TFehlerVerwaltungForm::TFehlerVerwaltungForm(QWidget *parent)
    : kit::RecordForm(parent), ui(std::make_unique<Ui::FehlerVerwaltungForm>())
{
    Describe(*FMI);
    UseFormVariable(FehlerVerwaltungForm);
    buildDataSet();
    buildWindow();
}

TFehlerVerwaltungForm::~TFehlerVerwaltungForm() = default;

void TFehlerVerwaltungForm::buildDataSet()
{
    qryFehler = new db::DataSet(this);
    qryFehler->setObjectName(QStringLiteral("qryFehler"));
    qryFehler->setSelectSql(QString::fromLatin1(kListSql));
    qryFehler->setFetchBatch(kFetchBatch);
    qryFehler->setAllowedUpdateKinds(0); // the list is never edited in place
    for (const char *f : {"Firma_ID", "Firma", "FirmaAdr", "AnhangZeichen"})
        qryFehler->addCalculatedField(QString::fromLatin1(f));
    qryFehler->onCalcFields += [this](db::DataSet &ds) { calcFields(ds); };
    // The list only: the form has no record of its own.
    setDataSets(qryFehler, nullptr);
    qryFehler->afterScroll += [this](db::DataSet &) { afterScroll(); };
    // The count in the status line grows as the user scrolls further rows in (a long list is
    // never read to its end just to count it).
    connect(qryFehler, &db::DataSet::rowsAppended, this, [this]() { updateStatusText(); });
}

void TFehlerVerwaltungForm::calcFields(db::DataSet &ds)
{
    auto value = [&ds](const char *f) { return ds.fieldByName(QString::fromLatin1(f)).value(); };
    QVariant id, name, adr;
    switch (value("FEHLERTYP").toInt()) {
    case 1:
        id = value("MAT_LIEFERANT_ID");
        name = value("MATLIEFERANTNAME");
        adr = value("MATLIEFERANTADRESSE");
        break;
    case 2:
        id = value("FIRMEN_ID");
        name = value("FIRMENNAME");
        adr = value("FIRMENADRESSE");
        break;
    case 3:
        id = value("KUNDEN_ID");
        name = value("KUNDENNAME");
        adr = value("KUNDENADRESSE");
        break;
    default:
        break;
    }
    QString address = adr.toString().trimmed();
    if (address == QLatin1String(","))
        address.clear();
    ds.fieldByName(QStringLiteral("Firma_ID")).setValue(id);
    ds.fieldByName(QStringLiteral("Firma")).setValue(Systools::DelReturns(name.toString()));
    ds.fieldByName(QStringLiteral("FirmaAdr")).setValue(address);
    ds.fieldByName(QStringLiteral("AnhangZeichen"))
        .setValue(value("DATEIEN").toInt() > 0 ? QStringLiteral("*") : QString());
}

void TFehlerVerwaltungForm::buildWindow()
{
    ui->setupUi(this);
    Cards = ui->Cards;
    Cards->setPlaceholderText(QStringLiteral("Keine Daten vorhanden."));
    Cards->setPainter([this](QPainter &p, const QRect &r, const QStyleOptionViewItem &o, const db::DataSet &ds, int row,
                             bool expanded) { paintCard(p, r, o, ds, row, expanded); });
    Cards->addLegend(StatusPicture(0), QStringLiteral("offen"));
    Cards->addLegend(StatusPicture(20), QStringLiteral("abgeschlossen"));
    Cards->setDataSet(qryFehler);
    cardHeights();
    Cards->setExpanded(ui->ArtikelMitarbeiter1->isChecked());

    // The filter tools move into the host's tool area while the window is active.
    ToolsToolbar = new QToolBar(QStringLiteral("Filtertools (Fehler - Verwaltung)"), this);
    ToolsToolbar->setObjectName(QStringLiteral("ToolsToolbar"));
    ui->rootLayout->removeWidget(ui->pnFilter);
    ToolsToolbar->addWidget(ui->pnFilter);
    ui->rootLayout->insertWidget(0, ToolsToolbar);
    ui->tbFilter->setIcon(FilterPicture(false));
    ui->tbErledigt->setIcon(DonePicture());
    ui->tbErledigt->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->tbFilter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const int dateWidth = ui->edVon->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12;
    for (QLineEdit *e : {ui->edVon, ui->edBis}) {
        e->setFixedWidth(dateWidth);
        e->setText(kOpen);
        e->installEventFilter(this);
    }

    kit::NavigatorMenu(this, ui->Navigator,
                       {TExtNavigator::nbFirst, TExtNavigator::nbPrior, TExtNavigator::nbNext, TExtNavigator::nbLast, -1,
                        TExtNavigator::nbInsert, TExtNavigator::nbDelete, TExtNavigator::nbEdit, TExtNavigator::nbPost,
                        TExtNavigator::nbCancel, -1, TExtNavigator::nbRefresh});
    AdoptUi();
    ui->Navigator->setDataSet(qryFehler);
    ui->Navigator->setToolTip(QStringLiteral("Fehler"));
    ui->Navigator->OnGetState = [this](TExtNavigator *, int &bits) { updateNavigator(bits); };

    CardMenu = new QMenu(this);
    CardMenu->setObjectName(QStringLiteral("CardMenu"));
    CardMenu->addAction(ui->Betriebsmappe1);
    CardMenu->addAction(ui->ArtikelMitarbeiter1);
    connect(Cards, &kit::CardList::contextMenuRequested, this, [this](int, const QPoint &at) {
        ui->Betriebsmappe1->setEnabled(qryFehler->isOpen() && qryFehler->recordCount() > 0);
        CardMenu->popup(at);
    });
    connect(ui->Betriebsmappe1, &QAction::triggered, this,
            kit::Guard(this, "TFehlerVerwaltungForm.Betriebsmappe1Click", [this] { OpenBetriebsmappe(); }));
    connect(ui->ArtikelMitarbeiter1, &QAction::toggled, this, [this](bool on) { setExpanded(on); });

    connect(Cards, &kit::CardList::activated, this,
            kit::Guard(this, "TFehlerVerwaltungForm.DBCtrlGrid1DblClick", [this] { ui->Navigator->click(TExtNavigator::nbEdit); }));
    connect(Cards, &kit::CardList::deleteRequested, this,
            kit::Guard(this, "TFehlerVerwaltungForm.DBCtrlGrid1KeyPress", [this] { ui->Navigator->click(TExtNavigator::nbDelete); }));

    connect(ui->tbFilter, &QToolButton::clicked, this, kit::Guard(this, "TFehlerVerwaltungForm.tbFilterClick", [this] { ReadData(m_fehlerId); }));
    connect(ui->tbErledigt, &QToolButton::clicked, this, kit::Guard(this, "TFehlerVerwaltungForm.tbErledigtClick", [this] { ReadData(m_fehlerId); }));
    connect(ui->tbFilterDlg, &QToolButton::clicked, this, kit::Guard(this, "TFehlerVerwaltungForm.tbFilterDlgClick", [this] { FilterDialog(); }));
    connect(ui->cbTyp, &QComboBox::activated, this, kit::Guard(this, "TFehlerVerwaltungForm.cbTypChange", [this] { TypeChosen(); }));
    connect(ui->btnVon, &QToolButton::clicked, this, [this]() {
        ShowDatePopup(ui->btnVon, ui->edVon, [this]() { DateLeft(ui->edVon, FiVonDatum); });
    });
    connect(ui->btnBis, &QToolButton::clicked, this, [this]() {
        ShowDatePopup(ui->btnBis, ui->edBis, [this]() { DateLeft(ui->edBis, FiBisDatum); });
    });
    setMinimumSize(680, 400);
}

void TFehlerVerwaltungForm::cardHeights()
{
    const int lh = fontMetrics().height() + 2;
    const int frame = 4 + 8 + 4; // gaps, padding
    Cards->setCardHeights(3 * lh + frame, 5 * lh + frame);
}

bool TFehlerVerwaltungForm::embedded() const
{
    QWidget *p = parentWidget();
    return p && !qobject_cast<QMdiSubWindow *>(p);
}

// ---- creation and destruction ----

void TFehlerVerwaltungForm::CreateLists()
{
    // The filter starts reset: all types, open period, no criteria, only charged companies, by date.
    {
        const QSignalBlocker block(ui->cbTyp);
        ui->cbTyp->setCurrentIndex(0);
    }
    m_filter = 0;
    FiVonDatum = FiBisDatum = QDate();
    showDate(ui->edVon, FiVonDatum);
    showDate(ui->edBis, FiBisDatum);
    FiMitarbeiter_ID = FiArtikel_ID = FiMaterial_ID = FiFirmen_ID = FiPANummer = -1;
    FiFirmen_Checked = 1;
    FiSortierung = 0;
    updateFilterButton();
    // The expanded view as the user left it (default on).
    const bool expanded = Cfg::GetCompValue(this, ui->ArtikelMitarbeiter1->objectName(), true).toBool();
    const QSignalBlocker block(ui->ArtikelMitarbeiter1);
    ui->ArtikelMitarbeiter1->setChecked(expanded);
    Cards->setExpanded(expanded);
}

void TFehlerVerwaltungForm::readKinds()
{
    m_kinds.Clear();
    kit::Guarded(this, QStringLiteral("TFehlerVerwaltungForm.FormCreate"), [this] {
        TransRead->ensureStarted();
        db::Query q(TransRead->database(), TransRead);
        q.setSql(QStringLiteral("select ID, NUMMER, BEZEICHNUNG, SORTIERUNG, GRUPPE from APP$FEARTEN "
                                "where AKTIV = 1 order by SORTIERUNG, ID"));
        for (q.open(); !q.eof(); q.next())
            m_kinds.AddObject(q.value(QStringLiteral("BEZEICHNUNG")).toString() + QLatin1Char('=')
                                  + q.value(QStringLiteral("ID")).toString(),
                              q.value(QStringLiteral("ID")).toLongLong());
    });
}

void TFehlerVerwaltungForm::OpenDataSets()
{
    // The defect kinds for the defect dialog. The list itself is read by FMIExecute (own window)
    // or when the dossier names the company.
    readKinds();
}

void TFehlerVerwaltungForm::FreeLists()
{
    m_newDlg.reset();
    m_types.Clear();
    m_statusList.Clear();
    m_causes.Clear();
    m_kinds.Clear();
}

void TFehlerVerwaltungForm::LoadLookups()
{
    kit::Guarded(this, QStringLiteral("TFehlerVerwaltungForm.FMIGlobalChanged"), [this] {
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERTYPEN"), m_types);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERSTATUS"), m_statusList);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERURSACHE"), m_causes);
        const QVariant keep = ui->cbTyp->currentData();
        const QSignalBlocker block(ui->cbTyp);
        ui->cbTyp->clear();
        ui->cbTyp->addItem(kAll, 0);
        for (int i = 0; i < m_types.Count(); ++i)
            ui->cbTyp->addItem(m_types.Strings(i), m_types.Objects(i));
        const int at = ui->cbTyp->findData(keep);
        ui->cbTyp->setCurrentIndex(at >= 0 ? at : 0);
        Cards->redraw();
    });
}

void TFehlerVerwaltungForm::FMIGlobalChanged(TFormModuleInfo *sender, int flags)
{
    if (isDestroying())
        return;
    if (flags & 2)
        LoadLookups();
    ApplyReadOnly();
    ui->Navigator->updateState();
}

void TFehlerVerwaltungForm::FMIExecute(TFormModuleInfo *, QWidget *, const QVariantList &args, int last)
{
    auto number = [&](int i, qint64 current) {
        if (i > last || i >= args.size())
            return current;
        bool ok = false;
        const qint64 v = Systools::GetVarString(args, last, i).trimmed().toLongLong(&ok);
        return ok ? v : current;
    };
    const qint64 target = number(0, 0);
    m_firmenId = number(1, m_firmenId);
    FirmenTyp = int(number(2, FirmenTyp));
    if (!embedded())
        ReadData(target);
}

bool TFehlerVerwaltungForm::CloseQuery()
{
    if (Modified)
        ui->Navigator->click(TExtNavigator::nbPost);
    return kit::RecordForm::CloseQuery();
}

// ---- company mode ----

void TFehlerVerwaltungForm::setFirmen_ID(qint64 id)
{
    if (id < 0 || id == m_firmenId)
        return;
    const bool leaving = m_firmenId > 0 && id == 0;
    m_firmenId = id;
    if (leaving) {
        if (m_filter < 0)
            ui->cbTyp->show();
        m_filter = -1;
    }
    ReadData(0);
}

void TFehlerVerwaltungForm::setSubject(const kit::Subject &subject)
{
    // Without a company (the dossier shows another page, or a new company is being entered)
    // the list stays as it is; the next company reads it again.
    if (!subject.isCompany())
        return;
    FirmenTyp = subject.type;
    if (subject.id == m_firmenId && m_listed)
        ReadData(m_fehlerId); // the dossier refreshes
    else
        setFirmen_ID(subject.id);
}

kit::Subject TFehlerVerwaltungForm::subject() const { return kit::Subject::company(m_firmenId, FirmenTyp); }

// ---- filter and reading ----

void TFehlerVerwaltungForm::setFilter(int typ)
{
    m_filter = typ;
    const QSignalBlocker block(ui->cbTyp);
    const int at = ui->cbTyp->findData(typ);
    ui->cbTyp->setCurrentIndex(at >= 0 ? at : 0);
}

QStringList TFehlerVerwaltungForm::FilterLines() const
{
    QStringList lines;
    if (!ui->tbErledigt->isChecked())
        lines << QStringLiteral(" and F.Erledigt = 0 ");
    if (FiVonDatum.isValid() && FiBisDatum.isValid())
        lines << QStringLiteral("and ( F.FehlerDatum between '%1' and '%2')").arg(DateText(FiVonDatum), DayEndText(FiBisDatum));
    else if (FiVonDatum.isValid())
        lines << QStringLiteral("and ( F.FehlerDatum >= '%1')").arg(DateText(FiVonDatum));
    else if (FiBisDatum.isValid())
        lines << QStringLiteral("and ( F.FehlerDatum <= '%1')").arg(DayEndText(FiBisDatum));
    if (m_filter > 0)
        lines << QStringLiteral(" and F.FehlerTyp = %1 ").arg(m_filter);
    const bool filtered = ui->tbFilter->isChecked();
    auto charged = [&lines](qint64 id) {
        lines << QStringLiteral(" and  ((F.Firmen_ID = %1 and F.CK_Firmen = 1) ").arg(id)
              << QStringLiteral(" or (F.Kunden_ID = %1 and F.CK_Kunden = 1) ").arg(id)
              << QStringLiteral(" or (F.Mat_Lieferant_ID = %1 and F.CK_Matlieferant = 1)) ").arg(id);
    };
    if (m_firmenId > 0) {
        charged(m_firmenId);
    } else if (filtered && FiFirmen_ID > 0) {
        if (FiFirmen_Checked == 1)
            charged(FiFirmen_ID);
        else
            lines << QStringLiteral(" and  ((F.Firmen_ID = %1) ").arg(FiFirmen_ID)
                  << QStringLiteral(" or (F.Kunden_ID = %1) ").arg(FiFirmen_ID)
                  << QStringLiteral(" or (F.Mat_Lieferant_ID = %1 )) ").arg(FiFirmen_ID);
    }
    if (filtered) {
        if (FiMitarbeiter_ID > 0)
            lines << QStringLiteral(" and  F.Mitarbeiter_ID = %1 ").arg(FiMitarbeiter_ID);
        if (FiArtikel_ID > 0)
            lines << QStringLiteral(" and  F.Artikel_ID = %1 ").arg(FiArtikel_ID);
        if (FiMaterial_ID > 0)
            lines << QStringLiteral(" and  F.Material_ID = %1 ").arg(FiMaterial_ID);
        if (FiPANummer > 0)
            lines << QStringLiteral(" and  F.PANummer = %1 ").arg(FiPANummer);
    }
    lines << QString::fromLatin1(kOrders[qBound(0, FiSortierung, 5)]);
    return lines;
}

void TFehlerVerwaltungForm::ReadData(qint64 target)
{
    if (GetLocked())
        return;
    {
        kit::FormLock lock(this);
        kit::WaitCursor wait;
        ui->pnFilter->setEnabled(false);
        ui->Navigator->setEnabled(false);
        m_reading = true;
        try {
            m_filterStr = FilterLines().join(QLatin1Char('\n'));
            qryFehler->setMacro(QStringLiteral("FILTER"), m_filterStr);
            qryFehler->close();
            qryFehler->open();
            // A defect that the filter leaves out is not searched for through the whole list.
            if (target > 0 && targetListed(target))
                qryFehler->locate(QStringLiteral("ID"), target);
        } catch (...) {
            qryFehler->close();
            m_reading = false;
            ui->pnFilter->setEnabled(true);
            ui->Navigator->setEnabled(true);
            Systools::HandleException(QStringLiteral("TFehlerVerwaltungForm..ReadData"), this, false);
        }
        m_reading = false;
        m_listed = true;
        Cfg::SetCompValue(this, QStringLiteral("Filter"), m_filter);
        ui->pnFilter->setEnabled(true);
        ui->Navigator->setEnabled(true);
        Modified = false;
    }
    afterScroll();
    ui->Navigator->updateState();
}

bool TFehlerVerwaltungForm::targetListed(qint64 id)
{
    // The filter's clauses without the order: only columns of FEHLER F.
    QStringList lines = FilterLines();
    lines.removeLast();
    TransRead->ensureStarted();
    db::Query q(TransRead->database(), TransRead);
    q.setSql(QStringLiteral("select count(*) from FEHLER F where F.ID = %1 and F.DD is NULL ").arg(id)
             + lines.join(QLatin1Char('\n')));
    q.open();
    return !q.eof() && q.fieldValue(0).toLongLong() > 0;
}

void TFehlerVerwaltungForm::afterScroll()
{
    const bool row = qryFehler->isOpen() && qryFehler->recordCount() > 0 && qryFehler->recNo() >= 0;
    m_fehlerId = row ? qryFehler->fieldByName(QStringLiteral("ID")).value().toLongLong() : 0;
    m_fehlerTyp = row ? qryFehler->fieldByName(QStringLiteral("FEHLERTYP")).value().toInt() : 0;
    updateStatusText();
}

void TFehlerVerwaltungForm::updateStatusText()
{
    const int count = qryFehler->isOpen() ? qryFehler->recordCount() : 0;
    QString text = QStringLiteral("|%1 Fehler angezeigt").arg(count);
    if (count > 0 && qryFehler->recNo() >= 0) {
        const QDateTime datum = qryFehler->fieldByName(QStringLiteral("DATUM")).value().toDateTime();
        text = QStringLiteral("%1, erfasst: %2 ").arg(text, DateText(datum.date()));
    }
    setStatusHint(text);
}

void TFehlerVerwaltungForm::updateFilterButton()
{
    const bool any = FiMitarbeiter_ID >= 0 || FiArtikel_ID >= 0 || FiMaterial_ID >= 0 || FiFirmen_ID >= 0 || FiPANummer >= 0;
    ui->tbFilter->setEnabled(any);
    ui->tbFilter->setChecked(any);
    ui->tbFilter->setIcon(FilterPicture(any));
}

void TFehlerVerwaltungForm::TypeChosen()
{
    m_filter = ui->cbTyp->currentData().toInt();
    ReadData(m_fehlerId);
}

void TFehlerVerwaltungForm::showDate(QLineEdit *edit, const QDate &d)
{
    edit->setText(d.isValid() ? DateText(d) : kOpen);
}

// Leaving a period edit or Enter: blank or "<offen>" opens the bound, a date sets it; a text
// that is no date is emptied, reported and keeps the focus. True when the bound was taken.
bool TFehlerVerwaltungForm::DateLeft(QLineEdit *edit, QDate &bound)
{
    if (m_dateGuard > 0)
        return false;
    ++m_dateGuard;
    struct Release { int &g; ~Release() { --g; } } release{m_dateGuard};
    const QString text = edit->text().trimmed();
    QDate d;
    if (!text.isEmpty() && text != kOpen) {
        bool ok = false;
        const QString normal = kit::NormalizeDateText(text, QDate::currentDate(), &ok);
        edit->setText(normal);
        d = kit::ParseGermanDate(normal);
        if (!d.isValid()) {
            try {
                throw std::runtime_error((edit->text() + QStringLiteral(" ist kein gültiges Datum")).toStdString());
            } catch (...) {
                Systools::HandleException(kContext + QStringLiteral(".") + edit->objectName() + QStringLiteral("Exit"), this, false);
            }
            edit->setFocus();
            return false;
        }
    }
    bound = d;
    showDate(edit, bound);
    ReadData(m_fehlerId);
    return true;
}

bool TFehlerVerwaltungForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && (edit == ui->edVon || edit == ui->edBis)) {
        QDate &bound = edit == ui->edVon ? FiVonDatum : FiBisDatum;
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                kit::Guarded(this, kContext + QStringLiteral(".DateKeyPress"), [&] { DateLeft(edit, bound); });
                return true;
            }
            // Only digits, "." and Backspace are typed; moving in the edit and leaving it still work.
            const QString text = k->text();
            if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit() && text != QLatin1String("."))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            // The period edit is left: the window closing or a popup of its own does not count.
            auto *f = static_cast<QFocusEvent *>(event);
            if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason && isVisible())
                kit::Guarded(this, kContext + QStringLiteral(".DateExit"), [&] { DateLeft(edit, bound); });
        }
    }
    return kit::RecordForm::eventFilter(watched, event);
}

// ---- the filter dialog ----

void TFehlerVerwaltungForm::FilterDialog()
{
    auto dlg = std::make_unique<TFrmFilter>();
    dlg->setProperty("CallerForm", 1);
    dlg->EvonDat->setText(FiVonDatum.isValid() ? DateText(FiVonDatum) : ui->edVon->text());
    dlg->EbisDat->setText(FiBisDatum.isValid() ? DateText(FiBisDatum) : ui->edBis->text());
    dlg->CBSortierung->setCurrentIndex(FiSortierung);
    dlg->cbErledigt->setChecked(ui->tbErledigt->isChecked());
    dlg->setProperty("Mitarbeiter_ID", FiMitarbeiter_ID);
    dlg->setProperty("Artikel_ID", FiArtikel_ID);
    dlg->setProperty("Material_ID", FiMaterial_ID);
    if (m_firmenId > 0) {
        dlg->setProperty("Firmen_ID", m_firmenId);
        dlg->setProperty("HasBetriebsmappe", true);
    } else {
        dlg->setProperty("Firmen_ID", FiFirmen_ID);
    }
    dlg->setProperty("PANummer", FiPANummer);
    dlg->setProperty("Firmen_Check", FiFirmen_Checked);
    dlg->CBFTyp->clear();
    for (int i = 0; i < ui->cbTyp->count(); ++i)
        dlg->CBFTyp->addItem(ui->cbTyp->itemText(i), ui->cbTyp->itemData(i));
    dlg->CBFTyp->setCurrentIndex(ui->cbTyp->currentIndex());
    if (dlg->ShowModal() == 1) {
        FiVonDatum = PeriodDate(dlg->EvonDat->text());
        FiBisDatum = PeriodDate(dlg->EbisDat->text());
        showDate(ui->edVon, FiVonDatum);
        showDate(ui->edBis, FiBisDatum);
        FiSortierung = qBound(0, dlg->CBSortierung->currentIndex(), 5);
        ui->tbErledigt->setChecked(dlg->cbErledigt->isChecked());
        {
            const QSignalBlocker block(ui->cbTyp);
            ui->cbTyp->setCurrentIndex(qMax(0, dlg->CBFTyp->currentIndex()));
        }
        m_filter = ui->cbTyp->currentData().toInt();
        FiMitarbeiter_ID = dlg->property("Mitarbeiter_ID").toLongLong();
        FiArtikel_ID = dlg->property("Artikel_ID").toLongLong();
        FiMaterial_ID = dlg->property("Material_ID").toLongLong();
        if (m_firmenId <= 0) {
            FiFirmen_ID = dlg->property("Firmen_ID").toLongLong();
            FiFirmen_Checked = dlg->property("Firmen_Check").toInt();
        }
        FiPANummer = dlg->property("PANummer").toLongLong();
    }
    dlg.reset();
    updateFilterButton();
    ReadData(m_fehlerId);
}

// ---- navigator ----

void TFehlerVerwaltungForm::updateNavigator(int &bits)
{
    const bool ro = FMI && FMI->ReadOnly();
    const bool open = qryFehler->isOpen();
    const bool empty = !open || qryFehler->recordCount() == 0;
    auto set = [&bits](int b, bool on) {
        if (on)
            bits |= 1 << b;
        else
            bits &= ~(1 << b);
    };
    set(TExtNavigator::nbPost, Modified);
    set(TExtNavigator::nbCancel, Modified);
    set(TExtNavigator::nbInsert, !ro);
    set(TExtNavigator::nbDelete, !ro && !empty);
    set(TExtNavigator::nbEdit, !ro && !empty);
    set(TExtNavigator::nbRefresh, true);
}

void TFehlerVerwaltungForm::NavigatorClick(int button, bool &handled)
{
    switch (button) {
    case TExtNavigator::nbInsert:
        handled = true;
        InsertDefect();
        break;
    case TExtNavigator::nbDelete:
        handled = true;
        DeleteDefect();
        break;
    case TExtNavigator::nbEdit:
        handled = true;
        EditDefect();
        break;
    case TExtNavigator::nbPost:
        handled = true;
        ReadData(m_fehlerId);
        break;
    case TExtNavigator::nbCancel:
        handled = true;
        askModified(QStringLiteral("Änderungen verwerfen ?"));
        ReadData(m_fehlerId);
        break;
    case TExtNavigator::nbRefresh:
        handled = true;
        ReadData(m_fehlerId);
        m_newDlg.reset();
        break;
    default:
        break;
    }
}

bool TFehlerVerwaltungForm::askModified(const QString &question)
{
    if (!Modified)
        return true;
    return Dialogs::question(this, question) == Dialogs::Yes;
}

void TFehlerVerwaltungForm::InsertDefect()
{
    if (Modified) {
        if (Dialogs::question(this, QStringLiteral("Änderungen speichern ?")) == Dialogs::Yes)
            ui->Navigator->click(TExtNavigator::nbPost);
        else
            ReadData(m_fehlerId);
    }
    // The dialog is kept for the next new defect, as long as it is for the same company.
    if (m_newDlg && m_newDlg->firmenId() != qMax<qint64>(0, m_firmenId))
        m_newDlg.reset();
    if (!m_newDlg) {
        m_newDlg = std::make_unique<TNewFehlerDlg>();
        QList<QPair<QString, int>> types;
        for (int i = 0; i < m_types.Count(); ++i)
            types << qMakePair(m_types.Strings(i), int(m_types.Objects(i)));
        m_newDlg->setTypes(types);
    }
    if (m_firmenId > 0)
        m_newDlg->setFirma(m_firmenId);
    if (m_newDlg->ShowModal() != 1 || m_newDlg->newId() <= 0)
        return;
    const qint64 id = m_newDlg->newId();
    const int typ = m_newDlg->fehlerTyp();
    // The new defect is committed: whatever the defect dialog returns, the list stands on it.
    struct Reload
    {
        TFehlerVerwaltungForm *f;
        qint64 id;
        ~Reload() { f->ReadData(id); }
    } reload{this, id};
    runDefectDialog(id, typ);
}

int TFehlerVerwaltungForm::runDefectDialog(qint64 id, int typ)
{
    auto dlg = std::make_unique<TFormFehler>();
    dlg->setCallerForm(1);
    dlg->setFehlerArten(m_kinds);
    dlg->setFehlerTyp(typ);
    dlg->setFehler_ID(id);
    return dlg->ShowModal();
}

void TFehlerVerwaltungForm::EditDefect()
{
    if (!qryFehler->isOpen() || qryFehler->recordCount() == 0 || m_fehlerId <= 0)
        return;
    const qint64 id = m_fehlerId;
    if (runDefectDialog(id, m_fehlerTyp) == 1)
        ReadData(id);
}

void TFehlerVerwaltungForm::DeleteDefect()
{
    if (!qryFehler->isOpen() || qryFehler->recordCount() == 0 || m_fehlerId <= 0)
        return;
    const qint64 id = m_fehlerId;
    // The list stands on the neighbour afterwards: the next card, at the end the one before.
    const int row = qryFehler->recNo();
    qint64 neighbour = rowId(row + 1);
    if (neighbour == 0 && row + 1 >= qryFehler->recordCount() && !qryFehler->allFetched()) {
        qryFehler->fetchMore(1);
        neighbour = rowId(row + 1);
    }
    if (neighbour == 0)
        neighbour = rowId(row - 1);
    try {
        db::DataSet q;
        q.setObjectName(QStringLiteral("qryDelete"));
        q.setTransaction(TransRead);
        q.setUpdateTransaction(TransWrite);
        q.setAutoCommit(true);
        q.setSelectSql(QStringLiteral("select ID, DD from FEHLER where ID = :ID"));
        q.setUpdateSql(QStringLiteral("update FEHLER set DD = :DD where ID = :OLD_ID"));
        q.setParam(QStringLiteral("ID"), id);
        q.open();
        if (q.recordCount() > 0) {
            q.edit();
            q.fieldByName(QStringLiteral("DD")).setValue(QDateTime::currentDateTime());
            q.post();
        }
        q.close();
    } catch (...) {
        Systools::HandleException(QStringLiteral("TFehlerVerwaltungForm. Navigator Delete"), this, false);
        ReadData(id);
        return;
    }
    ReadData(neighbour);
}

qint64 TFehlerVerwaltungForm::rowId(int row) const
{
    if (row < 0 || row >= qryFehler->recordCount())
        return 0;
    return qryFehler->rowValue(row, qryFehler->fieldIndex(QStringLiteral("ID"))).toLongLong();
}

bool TFehlerVerwaltungForm::CommandEnabled(int command)
{
    const bool ro = FMI && FMI->ReadOnly();
    const bool rows = qryFehler->isOpen() && qryFehler->recordCount() > 0;
    switch (command) {
    case fcNew: return !ro;
    case fcSave: return Modified;
    case fcDelete: return !ro && rows;
    case fcRefresh: return true;
    default: return false;
    }
}

bool TFehlerVerwaltungForm::RunCommand(int command)
{
    if (!CommandEnabled(command))
        return false;
    const int button = command == fcNew      ? TExtNavigator::nbInsert
                       : command == fcSave   ? TExtNavigator::nbPost
                       : command == fcDelete ? TExtNavigator::nbDelete
                                             : TExtNavigator::nbRefresh;
    ui->Navigator->updateState();
    ui->Navigator->click(button);
    return true;
}

// ---- context menu and view ----

void TFehlerVerwaltungForm::OpenBetriebsmappe()
{
    if (!qryFehler->isOpen() || qryFehler->recordCount() == 0)
        return;
    const qint64 firma = qryFehler->fieldByName(QStringLiteral("Firma_ID")).value().toLongLong();
    if (firma > 0)
        Modinfo::CreateAndRunForm(QStringLiteral("TFrmBetriebsmappe"), {QVariant(qlonglong(firma))}, 0);
}

void TFehlerVerwaltungForm::setExpanded(bool on)
{
    Cards->setExpanded(on);
    kit::GuardedQuietly(this, QStringLiteral("TFehlerVerwaltungForm.ArtikelMitarbeiter1Click"),
                        [this, on] { Cfg::SetCompValue(this, ui->ArtikelMitarbeiter1->objectName(), on); });
}

bool TFehlerVerwaltungForm::expandedView() const { return Cards->expanded(); }

// ---- the cards ----

QPixmap TFehlerVerwaltungForm::StatusPicture(int erledigt)
{
    const int size = 16;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1.5, 1.5, size - 3, size - 3);
    if (erledigt >= 20) {
        p.setBrush(QColor(46, 139, 87));
        p.setPen(QPen(QColor(30, 100, 60), 1.2));
        p.drawEllipse(circle);
        QPen tick(Qt::white, 2.0);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7.0, 11.0), QPointF(11.5, 5.5)}));
    } else {
        p.setBrush(erledigt > 0 ? QColor(255, 215, 130) : QColor(255, 255, 255));
        p.setPen(QPen(QColor(200, 120, 0), 1.6));
        p.drawEllipse(circle);
    }
    return pm;
}

QStringList TFehlerVerwaltungForm::CardText(int row) const
{
    QStringList out;
    if (!qryFehler->isOpen() || row < 0 || row >= qryFehler->recordCount())
        return out;
    auto v = [this, row](const char *f) { return qryFehler->rowValue(row, qryFehler->fieldIndex(QString::fromLatin1(f))); };
    const int typ = v("FEHLERTYP").toInt();
    const QVariant status = v("ERLEDIGT");
    out << QStringLiteral("Firma=") + v("Firma").toString()
        << QStringLiteral("Adresse=") + v("FirmaAdr").toString()
        << QStringLiteral("Datum=") + v("FEHLERDATUM").toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))
        << QStringLiteral("Fehlerarten=") + Systools::DelReturns(v("FEHLERARTEN").toString())
        << QStringLiteral("Status=") + (status.isNull() ? QString() : QString::number(status.toInt()))
        << QStringLiteral("Mitarbeiter=") + v("MITARBEITER").toString()
        << QStringLiteral("Typ=") + m_types.TextOf(typ)
        << QStringLiteral("Nummer=Nr: ") + v("ID").toString();
    if (Cards->expanded()) {
        const QVariant pa = v("PANUMMER");
        const double kosten = ToDouble(v("FEHLERKOSTEN"));
        out << QStringLiteral("Artikel=") + Systools::DelReturns(v("ARTIKEL").toString())
            << QStringLiteral("Anhang=") + v("AnhangZeichen").toString()
            << QStringLiteral("Beschreibung=") + Systools::DelReturns(v("BESCHREIBUNG").toString())
            << QStringLiteral("PANummer=PA-Nr: ") + (pa.isNull() ? QString() : pa.toString())
            << QStringLiteral("Kosten=")
                   + (std::fabs(kosten) < 0.001 ? QString()
                                                : QLocale(QLocale::German, QLocale::Germany).toCurrencyString(kosten, QStringLiteral("€")));
    }
    return out;
}

void TFehlerVerwaltungForm::paintCard(QPainter &p, const QRect &r, const QStyleOptionViewItem &, const db::DataSet &,
                                      int row, bool expanded) const
{
    // The card draws exactly what CardText says, in three lines (five when expanded):
    //   [status] company                                     date of discovery
    //            address                                     type
    //            kinds                     employee           Nr: id
    //            article *                                   PA-Nr: n
    //            description                                 costs
    QHash<QString, QString> t;
    for (const QString &line : CardText(row)) {
        const int eq = line.indexOf(QLatin1Char('='));
        t.insert(line.left(eq), line.mid(eq + 1));
    }
    const int typ = qryFehler->rowValue(row, qryFehler->fieldIndex(QStringLiteral("FEHLERTYP"))).toInt();
    const QFontMetrics fm(p.font());
    const int lh = fm.height() + 2;
    const int x = r.left() + 22;
    const int w = r.right() - x;
    const QPen textPen = p.pen();
    QFont bold = p.font();
    bold.setBold(true);
    auto lineRect = [&](int n) { return QRect(x, r.top() + n * lh, w, lh); };
    auto right = [&](int n, const QString &s, const QColor &c = QColor()) {
        p.setPen(c.isValid() ? QPen(c) : textPen);
        p.drawText(lineRect(n), Qt::AlignRight | Qt::AlignVCenter, s);
        p.setPen(textPen);
        return fm.horizontalAdvance(s) + 12;
    };
    const QFont normal = p.font();
    auto left = [&](int n, const QString &s, int room, const QFont &f) {
        p.setFont(f);
        const QFontMetrics m(f);
        p.drawText(QRect(x, r.top() + n * lh, qMax(0, room), lh), Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(s, Qt::ElideRight, qMax(0, room)));
        p.setFont(normal);
    };

    const QString statusText = t.value(QStringLiteral("Status"));
    p.drawPixmap(r.left(), r.top() + (lh - 16) / 2, StatusPicture(statusText.toInt()));

    int used = right(0, t.value(QStringLiteral("Datum")));
    left(0, t.value(QStringLiteral("Firma")), w - used, bold);
    p.setFont(normal);
    used = right(1, t.value(QStringLiteral("Typ")), TypeColor(typ));
    left(1, t.value(QStringLiteral("Adresse")), w - used, normal);
    used = right(2, t.value(QStringLiteral("Nummer")));
    const QString employee = t.value(QStringLiteral("Mitarbeiter"));
    const int empWidth = qMin(fm.horizontalAdvance(employee) + 2, w / 3);
    p.drawText(QRect(x + w - used - empWidth, r.top() + 2 * lh, empWidth, lh), Qt::AlignRight | Qt::AlignVCenter,
               fm.elidedText(employee, Qt::ElideRight, empWidth));
    left(2, t.value(QStringLiteral("Fehlerarten")), w - used - empWidth - 12, normal);
    if (!expanded)
        return;
    used = right(3, t.value(QStringLiteral("PANummer")));
    QString article = t.value(QStringLiteral("Artikel"));
    const QString mark = t.value(QStringLiteral("Anhang"));
    if (!mark.isEmpty())
        article = article.isEmpty() ? mark : article + QStringLiteral("  ") + mark;
    left(3, article, w - used, normal);
    used = right(4, t.value(QStringLiteral("Kosten")));
    QFont italic = normal;
    italic.setItalic(true);
    left(4, t.value(QStringLiteral("Beschreibung")), w - used, italic);
    p.setFont(normal);
}
