// "Material der Firma": the materials a supplier delivers, one group per company. It has a
// template of its own ("Mappe/FiMaterial"); "Mappe/FiArtikel" is the customer's articles'.
#include "listlayout.h"

using namespace printlist;

// Builds the print setup for suppliers' material lists from one braced initialiser.
static Setup setup(void (*describe)(TModuleInfo &))
{
    // The same title serves as the list's title and as its group caption.
    const QString title = QStringLiteral("Lieferanten - Sortiment");
    // NAME gives NAME2 when NAME1 is missing, NAME1 when NAME2 is missing, and otherwise "NAME1,
    // NAME2". Only companies whose DD is null are listed.
    return {describe, QStringLiteral(R"sql(
        select F.ID, F.BEZEICHNUNG as FIRMA, F.LAND, trim(coalesce(F.PLZ, '') || ' ' || coalesce(F.ORT, '')) as STADT,
          F.STRASSE, F.ADRESSENZUSATZ, M.MATNUMMER, M.VARBEZ,
          case when M.NAME1 is null then M.NAME2 when M.NAME2 is null then M.NAME1 else M.NAME1 || ', ' || M.NAME2 end as NAME
        from FIRMEN F join MATERIAL M on M.LIEFERER_ID = F.ID
        where F.DD is null @@FILTER@)sql"),
            layout({title, QStringLiteral("FiMaterial"), title, QStringLiteral("ID"), companyHead(QStringLiteral("FIRMA")),
                    {text("Artikel", "NAME", 85, true), text("MaterialNummer", "MATNUMMER", 40),
                     text("Variantenbezeichnung", "VARBEZ", 50)},
                    QStringLiteral("Anzahl der Artikel:")}),
            QStringLiteral("Mappe"), QStringLiteral("FiMaterial"), QStringLiteral("Firmen_ID"), QStringLiteral(" and F.ID = %1 "),
            QStringLiteral(" order by F.Bezeichnung, F.ID, M.Name1, M.Name2 ")};
}

FD_PRINT_LIST(TBetriebsstoffForm, BetriebsstoffForm, "Material der Firma", "\\Betriebsmappe\\Material", "TMaterialListForm=")

#include "betriebsstoffform.moc"
