/*
 * Builds and prints the person list, in a short or a long layout, and acts as its own options
 * dialog for sort order, format and person types. The dataset reads every person not marked
 * deleted (DD is NULL), with the short and long name of their company by left join. The two combos
 * store their index per component through Cfg, and restoreChoices reads both back before every
 * report action. pickReport sets Report and TemplateName from the format index. FilterText
 * supplies the type restriction and the order clause, shaped to follow the where clause of the
 * select. AddCalculated adds the type name and the cleaned print fields that the layouts use.
 */
#include "namenslisteform.h"

#include "personlayouts.h"
#include "ui_namenslisteform.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/moduleinfo.h"
#include "kit/guarded.h"
#include "kit/registration.h"
#include "platform/db/dataset.h"

#include <QPushButton>

TNamenslisteForm *NamenslisteForm = nullptr;
FD_REGISTER_REPORT(TNamenslisteForm, &NamenslisteForm);

namespace {
// Both keys are written only by the combo handlers and read only in restoreChoices. A stored index
// outside a combo's range is ignored there.
const QString kSortKey = QStringLiteral("Sortierung");
const QString kFormatKey = QStringLiteral("Format");
} // namespace

void TNamenslisteForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Personenliste");
    m.Security = fsAll;
    m.LinkedForms = {QStringLiteral("TPersonForm=")};
    // The report entries (Ident, Pages) are set only when m really is a TReportModuleInfo; any
    // other module info gets the description, the security and the linked form alone.
    if (auto *r = qobject_cast<TReportModuleInfo *>(&m)) {
        r->Ident = QStringLiteral("\\Stammdaten\\Personenliste");
        r->Pages = {QStringLiteral("BP1=")};
    }
}

TNamenslisteForm::TNamenslisteForm(QWidget *parent)
    : kit::ReportForm(parent), ui(std::make_unique<Ui::NamenslisteForm>())
{
    Describe(*RMI);
    // The layouts keep the orientation they were designed with.
    ForcePortrait = false;

    // Both reports are children of the form and are built once. The short one is the current
    // report, with its template name, until pickReport runs.
    m_kurz = new report::TppReport(personlist::ShortList(), this);
    m_kurz->setObjectName(QStringLiteral("ppKurz"));
    m_lang = new report::TppReport(personlist::LongList(), this);
    m_lang->setObjectName(QStringLiteral("ppLang"));
    Report = m_kurz;
    TemplateFolder = QStringLiteral("Stammdat");
    TemplateName = QStringLiteral("PersonenK");

    Data = new db::DataSet(this);
    Data->setObjectName(QStringLiteral("Personen"));
    Data->setFetchBatch(2000);
    // The left outer join keeps persons without a company, whose BEZEICHNUNG and KURZBEZEICHNUNG
    // then come back null. The aliases NAME and STADT are the column names the layouts and
    // kCleaned refer to.
    Data->setSelectSql(QStringLiteral(
        "select P.ID, P.IDENTNR, P.AKTENZEICHEN, P.PERSONEN_NAME as NAME, P.ANREDE, "
        "P.PLZ || ' ' || P.ORT as STADT, P.STRASSE, P.ADRESSENZUSATZ, P.TITEL, P.BERUF, P.FUNKTION, "
        "P.EMAIL, P.STATUS, P.FAMILIENSTAND, P.NATIONALITAET, P.RELIGION, P.KINDER, P.GESCHLECHT, "
        "P.GEBOREN_AM, P.GEBOREN_IN, P.GEBURTSNAME, P.TELEFON1, P.TELEFON2, P.MOBIL, P.TELEFAX, "
        "P.BEMERKUNGEN, P.ZUSATZ1, P.ZUSATZ2, P.ZUSATZ3, P.TYP, "
        "F.BEZEICHNUNG as BEZEICHNUNG, F.KURZBEZEICHNUNG as KURZBEZEICHNUNG "
        "from PERSON P left outer join FIRMEN F on P.FIRMEN_ID = F.ID "
        "where P.DD is NULL @@FILTER@"));

    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Personenlisten"));

    // QComboBox::activated fires only on a user's choice, so the setCurrentIndex calls in
    // FormCreate and restoreChoices store nothing. The sort index takes effect only when
    // FilterText reads the combo.
    connect(ui->cbSortierung, &QComboBox::activated, this,
            kit::Guard(this, "TNamenslisteForm.cbSortierungChange",
                       [this] { Cfg::SetCompValue(this, kSortKey, ui->cbSortierung->currentIndex()); }));
    connect(ui->cbFormat, &QComboBox::activated, this,
            kit::Guard(this, "TNamenslisteForm.cbFormatChange", [this] {
                // Unlike the sort choice, the format switches the report at once, so Report and
                // TemplateName match the combo before any print.
                Cfg::SetCompValue(this, kFormatKey, ui->cbFormat->currentIndex());
                pickReport();
            }));
    // Preview and print share one handler; the action code is the button's "Tag" property, and a
    // button without it yields 0 through toInt.
    for (QPushButton *b : {ui->btnVorschau, ui->btnDrucken})
        connect(b, &QPushButton::clicked, this,
                kit::Guard(this, "TNamenslisteForm.btnVorschauClick", [this, b] { buttonAction(b->property("Tag").toInt()); }));
    connect(ui->btnSchliessen, &QPushButton::clicked, this, [this] {
        closeModal(2);
        hide();
    });
}

TNamenslisteForm::~TNamenslisteForm() = default;

void TNamenslisteForm::FormCreate()
{
    kit::ReportForm::FormCreate();
    TStrings types;
    // The check list is filled with the variant 1 of the type list, while m_typen below gets
    // variant 0 and serves only the TYPNAME lookup.
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$PERSONENTYP"), types, 1);
    // A first entry containing '<' is taken out of the check list. The list is rebuilt from the
    // remaining entries with their objects, so the checked objects stay the type codes that
    // FilterText reads.
    if (types.Count() > 0 && types.Strings(0).contains(QLatin1Char('<'))) {
        TStrings rest;
        for (int i = 1; i < types.Count(); ++i)
            rest.AddObject(types.Strings(i), types.Objects(i));
        types = rest;
    }
    ui->clPersonentyp->setItems(types);
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$PERSONENTYP"), m_typen, 0);
    // Both combos start at their first entry; the stored choices return only in restoreChoices,
    // before a report action.
    ui->cbSortierung->setCurrentIndex(0);
    ui->cbFormat->setCurrentIndex(0);
}

QString TNamenslisteForm::CleanText(const QString &s)
{
    // Example: "\r\n, Hauptstr. 5 " loses CR and LF to ", Hauptstr. 5 ", is trimmed to ",
    // Hauptstr. 5", loses the comma to " Hauptstr. 5", and is trimmed to "Hauptstr. 5". Only one
    // comma goes: ",,x" gives ",x".
    QString t = s;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    t = t.trimmed();
    if (t.startsWith(QLatin1Char(',')))
        t.remove(0, 1);
    return t.trimmed();
}

void TNamenslisteForm::restoreChoices()
{
    // Nothing stored yields 0 for both, the first sort order and the short list.
    const int sort = Cfg::GetCompValue(this, kSortKey, 0).toInt();
    const int format = Cfg::GetCompValue(this, kFormatKey, 0).toInt();
    if (sort >= 0 && sort < ui->cbSortierung->count())
        ui->cbSortierung->setCurrentIndex(sort);
    if (format >= 0 && format < ui->cbFormat->count())
        ui->cbFormat->setCurrentIndex(format);
    // pickReport runs even when no stored value was usable, so Report always follows the format
    // combo as it now stands.
    pickReport();
}

void TNamenslisteForm::pickReport()
{
    // Only index 1 picks the long list; index 0, and -1 for a combo without a current item, pick
    // the short one.
    const bool lang = ui->cbFormat->currentIndex() == 1;
    Report = lang ? m_lang : m_kurz;
    TemplateName = lang ? QStringLiteral("PersonenL") : QStringLiteral("PersonenK");
}

report::TppReport *TNamenslisteForm::CurrentReport()
{
    // Picking again here keeps the returned report in step with the format combo even when nothing
    // else has called pickReport.
    pickReport();
    return Report;
}

bool TNamenslisteForm::LoadsTemplateFor(int code) const
{
    // True for exactly the four codes 0, 1, 2 and 8, false for every other code.
    return code == 0 || code == 1 || code == 2 || code == 8;
}

void TNamenslisteForm::RMIAction(QObject *sender, int code, bool &result)
{
    // The stored choices are restored before the base action, so an action reaching the form
    // through its module info uses the last saved sort and format, just as a button click does.
    restoreChoices();
    kit::ReportForm::RMIAction(sender, code, result);
}

void TNamenslisteForm::buttonAction(int code)
{
    // The result of the action is not looked at here.
    bool result = false;
    RMIAction(RMI, code, result);
}

void TNamenslisteForm::TakeSelection(QObject *)
{
    // The person list takes no record from the person window: it asks for its options instead.
    ShowModal();
}

QString TNamenslisteForm::FilterText() const
{
    // Example: types 1 and 3 checked with sort index 0 give " and P.Typ in (1,3)  Order By  P.Typ,
    // P.PERSONEN_NAME". With no type checked there is no restriction and every type is listed.
    // Each order starts with P.Typ, so the rows arrive grouped for the TYP group bands.
    QString filter;
    QStringList ids;
    for (qint64 id : ui->clPersonentyp->CheckedObjects())
        ids << QString::number(id);
    if (!ids.isEmpty())
        filter = QStringLiteral(" and P.Typ in (") + ids.join(QLatin1Char(',')) + QStringLiteral(") ");
    filter += QStringLiteral(" Order By ");
    // Sort index 1 orders by ident number within each type, and then by name; every other index
    // orders by name alone.
    filter += ui->cbSortierung->currentIndex() == 1 ? QStringLiteral(" P.Typ, P.IdentNr, P.PERSONEN_NAME")
                                                     : QStringLiteral(" P.Typ, P.PERSONEN_NAME");
    return filter;
}

void TNamenslisteForm::AddCalculated(report::DataSetPipeline &p)
{
    p.calculated(QStringLiteral("TYPNAME"), [this](const report::DataSetPipeline &pl, int row) -> QVariant {
        const QVariant typ = pl.valueOf(row, QStringLiteral("TYP"));
        // A null TYP prints as an empty type name, with no lookup in m_typen.
        return typ.isNull() ? QString() : m_typen.TextOf(typ.toLongLong());
    });
    // Each kCleaned entry becomes one calculated field holding its column's text passed through
    // CleanText. The column name is captured by value, so each lambda keeps its own name after the
    // loop ends.
    for (const personlist::CleanedField &c : personlist::kCleaned) {
        const QString column = QString::fromLatin1(c.column);
        p.calculated(QString::fromLatin1(c.printed), [column](const report::DataSetPipeline &pl, int row) -> QVariant {
            return CleanText(pl.valueOf(row, column).toString());
        });
    }
}
