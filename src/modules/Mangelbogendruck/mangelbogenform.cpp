/*
 * Builds the three defect-form layouts once and, for each print, picks the one that matches the
 * selected defect's type. The defect data comes as one row per note; the cost rows are a second
 * dataset, keyed by the defect's ID through the FID parameter, that feeds the cost sub-report.
 * TakeSelection stores the defect and its type from the calling list. CurrentReport reads the type
 * from the database only when the selection changed without a type. FormCreate loads the lookup
 * lists that the calculated fields in AddCalculated read, so it must run before the report is
 * filled.
 */
#include "mangelbogenform.h"

#include "defectlayouts.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/moduleinfo.h"
#include "host/shellware/systools.h"
#include "kit/registration.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

TMangelbogenForm *MangelbogenForm = nullptr;
FD_REGISTER_REPORT(TMangelbogenForm, &MangelbogenForm);

namespace {

// A company's address: PLZ and a blank, ORT and a comma and a blank, STRASSE; a missing part
// is left out with its separator, blanks typed around a part are not printed.
QString address(const QString &alias)
{
    // In SQL, concatenating NULL gives NULL, so each coalesce drops a missing part together with
    // its separator. For example, PLZ '12345 ', a NULL ORT and STRASSE 'Weg 1' give '12345 Weg 1'.
    return QStringLiteral("coalesce(trim(%1.PLZ) || ' ', '') || coalesce(trim(%1.ORT) || ', ', '') || coalesce(trim(%1.STRASSE), '')")
        .arg(alias);
}

} // namespace

void TMangelbogenForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Fehlerformular");
    m.Security = fsAll;
    m.LinkedForms = {QStringLiteral("TFehlerVerwaltungForm="), QStringLiteral("TNotizVerwaltungForm="),
                     QStringLiteral("TFehlerPersVerwaltungForm=")};
    // The report identifier is set only when the module info really is a report module info.
    if (auto *r = qobject_cast<TReportModuleInfo *>(&m))
        r->Ident = QStringLiteral("\\Fehlerdoku\\Fehlerformular");
}

TMangelbogenForm::TMangelbogenForm(QWidget *parent) : kit::ReportForm(parent)
{
    Describe(*RMI);
    setWindowTitle(QStringLiteral("Fehlerformulare"));

    // The complaint layout is the starting Report, matching the default branch of CurrentReport
    // and the initial TemplateName.
    m_rohw = new report::TppReport(defectform::DefectForm(defectform::Kind::RawMaterial), this);
    m_rohw->setObjectName(QStringLiteral("ppRohw"));
    m_fertig = new report::TppReport(defectform::DefectForm(defectform::Kind::FinishedGoods), this);
    m_fertig->setObjectName(QStringLiteral("ppFertig"));
    m_rekl = new report::TppReport(defectform::DefectForm(defectform::Kind::Complaint), this);
    m_rekl->setObjectName(QStringLiteral("ppRekl"));
    Report = m_rekl;
    TemplateFolder = QStringLiteral("Fehler");
    TemplateName = QStringLiteral("FehlerRekl");

    // One row per note of a defect (one without note data for a defect without notes). DIFFERENZ
    // is the defect's cost total (every cost row, as the cost table sums them) minus the amount
    // charged.
    Data = new db::DataSet(this);
    Data->setObjectName(QStringLiteral("Fehler"));
    // The rows are ordered by F.ID first, so the groups keyed on the defect's ID break once per
    // defect. N.DC then prints each defect's notes in creation order. MATNAME joins both material
    // names with a blank, or takes whichever one is present. DIFFERENZ treats missing counts,
    // prices and charged amounts as zero.
    Data->setSelectSql(QStringLiteral(
        "select F.ID, F.FIRMEN_ID, F.ARTIKEL_ID, F.KUNDEN_ID, F.ARTIKELANZAHL, F.FEHLERANZAHL, F.PANUMMER, "
        "F.DATUM, F.FEHLERDATUM, F.FEHLERTYP, F.BEMERKUNG, F.BESCHREIBUNG, F.ERLEDIGT, F.DATEIEN, F.BERECHNET, "
        "U.BEZEICHNUNG as URSACHETEXT, "
        "Fi.BEZEICHNUNG as FIRMENNAME, %1 as FIRMENADRESSE, "
        "Ki.BEZEICHNUNG as KUNDENNAME, %2 as KUNDENADRESSE, "
        "A.BEZEICHNUNG as ARTIKEL, A.DIZEVAVO, "
        "M.MATNUMMER, case when M.NAME1 is null then M.NAME2 when M.NAME2 is null then M.NAME1 "
        "else M.NAME1 || ' ' || M.NAME2 end as MATNAME, "
        "N.ID as NOTIZID, N.STATUS as NOTIZSTATUS, Np.PERSONEN_NAME as NOTIZPERSONAL, N.TERMIN as NOTIZTERMIN, "
        "N.BETREFF as NOTIZBETREFF, N.TEXT as NOTIZTEXT, N.FLAG as NOTIZFLAG, N.DC as NOTIZDC, "
        "N.ANGELEGT_VON as NOTIZANGELEGT_VON, "
        "FA.FEHLERARTEN, FK.FEHLERKOSTEN, "
        "Mi.PERSONEN_NAME as MITARBEITER, Kp.PERSONEN_NAME as KUNDENPERS, "
        "(select coalesce(sum(coalesce(K.ANZAHL, 0) * coalesce(K.KOSTEN, 0)), 0) from FKOSTEN K "
        "where K.FEHLER_ID = F.ID) - coalesce(F.BERECHNET, 0) as DIFFERENZ "
        "from FEHLER F "
        "left outer join ARTIKEL A on A.ID = F.ARTIKEL_ID "
        "left outer join MATERIAL M on M.ID = F.MATERIAL_ID "
        "left outer join FIRMEN Fi on Fi.ID = F.FIRMEN_ID "
        "left outer join FIRMEN Ki on Ki.ID = F.KUNDEN_ID "
        "left outer join FENOTIZ N on N.FEHLER_ID = F.ID "
        "left outer join PERSON Mi on Mi.ID = F.MITARBEITER_ID "
        "left outer join PERSON Kp on Kp.ID = F.KUNDENPERS_ID "
        "left outer join PERSON Np on Np.ID = N.PERSONALID "
        "left outer join APP$FEHLERURSACHE U on U.NUMMER = F.URSACHE "
        "left outer join SP_GET_FEHLERARTEN(F.ID) FA on 1 = 1 "
        "left outer join SP_GET_FKOSTEN(F.ID, F.FEHLERANZAHL, F.KOSTENARTIKEL) FK on 1 = 1 "
        "where F.DD is null @@FILTER@ "
        "order by F.ID, N.DC, N.ID")
                           .arg(address(QStringLiteral("Fi")), address(QStringLiteral("Ki"))));

    // The cost rows of one defect. Rows whose TYP names no cost kind are listed too (with an
    // empty type), so the rows printed add up to the total below them. SUMME comes as a double:
    // the report's totals add up plain numbers.
    m_kosten = new db::DataSet(this);
    m_kosten->setObjectName(QStringLiteral("Kosten"));
    m_kosten->setSelectSql(QStringLiteral(
        "select K.BEZEICHNUNG, K.ANZAHL, K.KOSTEN, K.EINHEIT, KA.BEZEICHNUNG as FTYP, cast(K.ANZAHL * K.KOSTEN as double precision) as SUMME "
        "from FKOSTEN K left outer join APP$FEKOSTENART KA on KA.NUMMER = K.TYP "
        "where K.FEHLER_ID = :FID order by K.ID"));
    // The key is the pipeline name that the layout's cost sub-report uses. The select's :FID is
    // the parameter that the sub-report fills from the defect's ID.
    SubData[defectform::kCostPipeline] = m_kosten;
}

TMangelbogenForm::~TMangelbogenForm() = default;

void TMangelbogenForm::FormCreate()
{
    kit::ReportForm::FormCreate();
    // A transaction already assigned to the cost rows is kept. Otherwise they read through
    // TransRead.
    if (!m_kosten->transaction())
        m_kosten->setTransaction(TransRead);
    // These lists supply the texts for FEHLERTYPTEXT, ERLEDIGTTEXT and NOTIZFLAGTEXT, which
    // AddCalculated sets up.
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERTYPEN"), m_typen, 0);
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERSTATUS"), m_status, 0);
    Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERNOTIZFLAGS"), m_flags, 0);
}

void TMangelbogenForm::FormDestroy()
{
    // A failure while closing the cost rows is only reported. The base FormDestroy and the
    // clearing of the lists still run.
    try {
        if (m_kosten->isOpen())
            m_kosten->close();
    } catch (...) {
        Systools::HandleException(QStringLiteral("TMangelbogenForm.FormDestroy().Kosten"), this, true);
    }
    kit::ReportForm::FormDestroy();
    for (TStrings *list : {&m_typen, &m_status, &m_flags})
        list->Clear();
}

void TMangelbogenForm::RMIAction(QObject *sender, int code, bool &result)
{
    if (code == 4 || code == 5) {
        // Preview and print need a defect chosen in one of the linked lists.
        kit::LoadReport(RMI, CurrentReport(), TemplateFolder, TemplateName);
        // LoadReport goes through CurrentReport, which copies Selection into Fehler_ID. The result
        // is therefore false exactly when Selection is -1.
        result = Fehler_ID >= 0;
        return;
    }
    kit::ReportForm::RMIAction(sender, code, result);
}

void TMangelbogenForm::TakeSelection(QObject *caller)
{
    Fehler_ID = Systools::GetCompOrdProp(caller, QStringLiteral("Fehler_ID"));
    FehlerTyp = int(Systools::GetCompOrdProp(caller, QStringLiteral("FehlerTyp")));
    Selection = Fehler_ID;
    // Marking the handed-in defect as the one whose type is known stops CurrentReport from
    // querying the database for it.
    m_typeOf = Fehler_ID;
}

void TMangelbogenForm::readType()
{
    // A selection handed in without a type (the headless run): the layout follows the stored type.
    FehlerTyp = -1;
    // This is recorded before the query, so later calls for the same selection do not read the
    // type again. If there is no row or the type is NULL, FehlerTyp stays -1, which selects the
    // complaint layout.
    m_typeOf = Selection;
    TransRead->ensureStarted();
    const QVariant typ = db::Query::selectValue(*TransRead, QStringLiteral("select FEHLERTYP from FEHLER where ID = :ID"),
                                                {{QStringLiteral("ID"), Selection}});
    if (typ.isValid() && !typ.isNull())
        FehlerTyp = typ.toInt();
}

report::TppReport *TMangelbogenForm::CurrentReport()
{
    Fehler_ID = Selection;
    // With no selection (-1), the type already held is kept as it is.
    if (Selection >= 0 && m_typeOf != Selection)
        readType();
    // Type 1 selects the raw-material layout and type 2 the finished-goods layout. Every other
    // value, including -1, selects the complaint layout. Each layout is paired with its own
    // template name.
    switch (FehlerTyp) {
    case 1:
        Report = m_rohw;
        TemplateName = QStringLiteral("FehlerRohw");
        break;
    case 2:
        Report = m_fertig;
        TemplateName = QStringLiteral("FehlerFertig");
        break;
    default:
        Report = m_rekl;
        TemplateName = QStringLiteral("FehlerRekl");
        break;
    }
    return Report;
}

QString TMangelbogenForm::FilterText() const
{
    // Selection is inserted as a number. With -1 the text is empty, so no single-defect condition
    // is added.
    return Selection >= 0 ? QStringLiteral(" and F.ID = %1 ").arg(Selection) : QString();
}

QString TMangelbogenForm::FlagText(qint64 flag, const QStringList &options)
{
    QStringList texts;
    // Only bits 0 to 62 are looked at. For example, flag 5 (bits 0 and 2) with options {A, B, C}
    // gives "A, C". Flag 8 with the same list gives an empty text, because bit 3 has no option.
    for (int bit = 0; bit < options.size() && bit < 63; ++bit)
        if (flag & (qint64(1) << bit))
            texts << options.at(bit);
    return texts.join(QStringLiteral(", "));
}

void TMangelbogenForm::AddCalculated(report::DataSetPipeline &p)
{
    // A failing calculation is written to the protocol; the field stays empty.
    auto guarded = [this](report::DataSetPipeline::Calc fn) {
        return [this, fn](const report::DataSetPipeline &pl, int row) -> QVariant {
            try {
                return fn(pl, row);
            } catch (...) {
                Systools::HandleException(QStringLiteral("TMangelbogenForm.FehlerCalcFields"), this, true);
                return QVariant();
            }
        };
    };
    auto lookup = [](const TStrings &list, const QVariant &v) -> QVariant {
        // NULL or invalid values give an empty text. Any other value is looked up by its integer
        // value.
        return v.isNull() || !v.isValid() ? QString() : list.TextOf(v.toLongLong());
    };
    p.calculated(QStringLiteral("FEHLERTYPTEXT"), guarded([this, lookup](const report::DataSetPipeline &pl, int row) {
                     return lookup(m_typen, pl.valueOf(row, QStringLiteral("FEHLERTYP")));
                 }));
    p.calculated(QStringLiteral("ERLEDIGTTEXT"), guarded([this, lookup](const report::DataSetPipeline &pl, int row) {
                     return lookup(m_status, pl.valueOf(row, QStringLiteral("ERLEDIGT")));
                 }));
    p.calculated(QStringLiteral("NOTIZFLAGTEXT"), guarded([this](const report::DataSetPipeline &pl, int row) -> QVariant {
                     return FlagText(pl.valueOf(row, QStringLiteral("NOTIZFLAG")).toLongLong(), m_flags.Texts());
                 }));
    // The groups of the evaluation and of the notes break with the defect.
    for (const QString &group : {defectform::kEvalGroup, defectform::kNotesGroup})
        p.calculated(group, [](const report::DataSetPipeline &pl, int row) { return pl.valueOf(row, QStringLiteral("ID")); });
    // NOTIZID is NULL only on the single row that the left join gives a defect without notes. That
    // row gets the notice, and every note row gets an empty text.
    p.calculated(defectform::kNoNotes, [](const report::DataSetPipeline &pl, int row) -> QVariant {
        return pl.valueOf(row, QStringLiteral("NOTIZID")).isNull() ? QStringLiteral("Keine Notizen vorhanden.") : QString();
    });
}
