// "Notizenliste": the notes of the defects that are not deleted, filtered and ordered as the
// notes window shows them, each with its defect.
#include "listlayout.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/systools.h"
#include "host/shellware/tstrings.h"
#include "platform/report/pipeline.h"

using printlist::body;
using printlist::field;
using printlist::kLine;
using printlist::label;

namespace {

// A block per note: date, employee, subject, options and the text on the left; when it was
// written and the defect on the right. The text grows the block.
report::Report notesLayout()
{
    report::Report r = printlist::page(QStringLiteral("Notizenliste"), QStringLiteral("NotizenListe"),
                                       QStringLiteral("Fehlerverfolgung - Notizen"));
    const double top = 2.0;
    auto y = [top](int line) { return top + line * kLine; };
    const double capW = 17, valL = capW, wL = 93;   // left column
    const double xR = 114, wR = printlist::kWidth - xR;   // right column

    report::Band d = printlist::band(report::BandKind::Detail, y(5) + 2);
    d.keepTogether = true;
    d.elements.push_back(printlist::rule(0.6, 0.15));
    d.elements.push_back(label(QStringLiteral("Termin:"), 0, y(0), capW, body(true)));
    d.elements.push_back(field(QStringLiteral("TERMIN"), valL, y(0), 24, body(), QStringLiteral("dd.mm.yyyy")));
    d.elements.push_back(field(QStringLiteral("MITARBEITER"), valL + 26, y(0), wL - 26));
    d.elements.push_back(label(QStringLiteral("Betreff:"), 0, y(1), capW, body(true)));
    d.elements.push_back(field(QStringLiteral("BETREFF"), valL, y(1), wL, body(true)));
    report::Font italic = body();
    italic.italic = true;
    d.elements.push_back(field(QStringLiteral("FLAGTEXT"), valL, y(2), wL, italic));
    d.elements.push_back(field(QStringLiteral("TEXT"), valL, y(3), wL, body(), {}, report::Alignment::Left, 0));

    d.elements.push_back(field(QStringLiteral("DC"), xR, y(0), wR, body(), QStringLiteral("dd.mm.yyyy hh:nn"),
                               report::Alignment::Right));
    d.elements.push_back(label(QStringLiteral("Notiz für:"), xR, y(1), 20));
    d.elements.push_back(label(QStringLiteral("Fehler"), xR + 20, y(1), 13));
    d.elements.push_back(field(QStringLiteral("FEHLER_ID"), xR + 33, y(1), wR - 33));
    d.elements.push_back(field(QStringLiteral("BESCHREIBUNG"), xR, y(2), wR));
    d.elements.push_back(label(QStringLiteral("Fehler:"), xR, y(3), 14));
    d.elements.push_back(field(QStringLiteral("FEHLERTYPTEXT"), xR + 14, y(3), wR - 14));
    d.elements.push_back(field(QStringLiteral("FEHLERARTEN"), xR, y(4), wR));
    r.bands.push_back(d);

    r.bands.push_back(printlist::footer());
    return r;
}

} // namespace

static printlist::Setup setup(void (*describe)(TModuleInfo &))
{
    printlist::Setup s{describe, {}, notesLayout(), QStringLiteral("Fehler"), QStringLiteral("NotizenListe"), {},
                       // Headless with a number (--select): the notes of that defect.
                       QStringLiteral(" and F.ID = %1 "), QStringLiteral(" order by N.DC ")};
    s.sql = QStringLiteral(R"sql(
        select N.ID, N.STATUS, N.TERMIN, N.BETREFF, N.TEXT, N.FLAG, N.DC, N.ANGELEGT_VON,
          M.PERSONEN_NAME as MITARBEITER, M.EMAIL,
          F.ARTIKEL_ID, F.MATERIAL_ID, F.BESCHREIBUNG, F.FEHLERTYP, F.ID as FEHLER_ID, F.DATUM as FEHLERDATUM, F.URSACHE,
          A.BEZEICHNUNG as ARTIKEL, A.DIZEVAVO, Ma.MATNUMMER, K.FEHLERARTEN,
          case when Ma.NAME1 is null then Ma.NAME2 when Ma.NAME2 is null then Ma.NAME1 else Ma.NAME1 || ', ' || Ma.NAME2 end as MATNAME
        from FENOTIZ N
          left outer join PERSON M on M.ID = N.PERSONALID
          join FEHLER F on F.ID = N.FEHLER_ID
          left outer join ARTIKEL A on A.ID = F.ARTIKEL_ID
          left outer join MATERIAL Ma on Ma.ID = F.MATERIAL_ID
          left outer join SP_GET_FEHLERARTEN(F.ID) K on 1 = 1
        where F.DD is null @@FILTER@)sql");
    return s;
}

FD_PRINT_LIST_BEGIN(TDNotizForm, "Notizenliste", "\\Stammdaten\\Notizenliste", "TNotizVerwaltungForm=")

    void FormCreate() override
    {
        ListForm::FormCreate();
        // A number given headless names a defect; a defect without notes prints an empty list.
        SelectionTable = QStringLiteral("FEHLER");
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERTYPEN"), m_typen, 0);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERSTATUS"), m_status, 0);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERURSACHE"), m_ursachen, 0);
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FEHLERNOTIZFLAGS"), m_flags, 0);
    }
    void FormDestroy() override
    {
        ListForm::FormDestroy();
        for (TStrings *list : {&m_typen, &m_status, &m_ursachen, &m_flags})
            list->Clear();
    }

protected:
    // Code 8: the notes window's filter text, taken as it is.
    void TakeSelection(QObject *caller) override
    {
        m_filter = Systools::GetCompStrProp(caller, QStringLiteral("FilterStr"));
        Selection = -1;
    }
    // The window's filter text behind "F.DD is null" (empty before a choice: all notes). A text
    // without an order of its own prints the notes by their creation, not in whatever order the
    // database happens to return them.
    QString FilterText() const override
    {
        if (Selection >= 0)
            return ListForm::FilterText();
        if (m_filter.contains(QLatin1String("order by"), Qt::CaseInsensitive))
            return m_filter;
        return m_filter + QStringLiteral(" order by N.DC ");
    }

    void AddCalculated(report::DataSetPipeline &p) override
    {
        const std::pair<const char *, std::pair<const char *, const TStrings *>> texts[] = {
            {"FEHLERTYPTEXT", {"FEHLERTYP", &m_typen}},
            {"STATUSTEXT", {"STATUS", &m_status}},
            {"URSACHETEXT", {"URSACHE", &m_ursachen}},
        };
        for (const auto &[name, source] : texts) {
            const QString column = QString::fromLatin1(source.first);
            const TStrings *list = source.second;
            p.calculated(QString::fromLatin1(name), [column, list](const report::DataSetPipeline &pl, int row) -> QVariant {
                const QVariant v = pl.valueOf(row, column);
                return v.isNull() ? QString() : list->TextOf(v.toLongLong()).left(40);
            });
        }
        p.calculated(QStringLiteral("FLAGTEXT"), [this](const report::DataSetPipeline &pl, int row) -> QVariant {
            return FlagText(pl.valueOf(row, QStringLiteral("FLAG")).toLongLong());
        });
    }

private:
    // The option texts of the set bits, lowest bit first; bits beyond the list are skipped.
    QString FlagText(qint64 flag) const
    {
        QStringList parts;
        for (int bit = 0; bit < m_flags.Count() && bit < 63; ++bit)
            if (flag & (qint64(1) << bit))
                parts << m_flags.Strings(bit);
        return parts.join(QStringLiteral(", ")).left(200);
    }

    QString m_filter;
    TStrings m_typen, m_status, m_ursachen, m_flags;
FD_PRINT_LIST_END(TDNotizForm, DNotizForm)

#include "dnotizform.moc"
