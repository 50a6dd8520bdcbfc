// "Stückliste eines Artikels": the bill of materials of the active articles, one group per
// article, in the order of the positions. It has a template of its own
// ("Stammdaten/ArtStueckliste"); "Mappe/FiArtikel" is the customer's articles'.
#include "listlayout.h"

using namespace printlist;

static const char *const kQuery = R"sql(
    select S.ID, S.ARTIKEL_ID, A.BEZEICHNUNG, A.DIZEVAVO, Fb.FARBE, S.POS, S.MATERIAL_ID, M.MATNUMMER,
      trim(coalesce(M.NAME1, '') || ' ' || coalesce(M.NAME2, '')) as MATERIALBEZEICHNUNG
    from ARTIKEL A
      left outer join APP$FARBEN Fb on Fb.ID = A.FARBE_ID
      left outer join STLISTE S on A.ID = S.ARTIKEL_ID
      left outer join MATERIAL M on M.ID = S.MATERIAL_ID
    where A.AKTIV = 1 @@FILTER@)sql";

static Setup setup(void (*describe)(TModuleInfo &))
{
    const std::vector<Column> columns{text("Materialbezeichnung", "MATERIALBEZEICHNUNG", 95, true),
                                      text("MaterialNummer", "MATNUMMER", 45), amount("Position", "POS", 35)};
    const QString title = QStringLiteral("Artikel - Stückliste");
    return {describe, QString::fromUtf8(kQuery),
            layout({title, QStringLiteral("ArtStueckliste"), title, QStringLiteral("ARTIKEL_ID"),
                    articleHead(QStringLiteral("BEZEICHNUNG")), columns, QStringLiteral("Anzahl der Positionen:")}),
            QStringLiteral("Stammdaten"), QStringLiteral("ArtStueckliste"), QStringLiteral("Artikel_ID"),
            QStringLiteral(" and A.ID = %1 "), QStringLiteral(" order by S.Artikel_ID, S.Pos ")};
}

FD_PRINT_LIST(TGliederungsdruckForm, GliederungsdruckForm, "Stückliste eines Artikels", "\\Stammdaten\\Artikel",
              "TWarenstammForm=")

#include "gliederungsdruckform.moc"
