// "Artikel der Firma": the active articles a customer (a company of type 3) buys at an active
// price, one group per company.
#include "listlayout.h"

using namespace printlist;

// Builds the print setup for customers' article lists; `describe` is passed through unchanged.
static Setup setup(void (*describe)(TModuleInfo &))
{
    GroupList list{QStringLiteral("Kunden - Sortiment"), QStringLiteral("FiArtikel"), QStringLiteral("Kunden - Sortiment"),
                   QStringLiteral("ID"), companyHead(QStringLiteral("BEZEICHNUNG")), {}, QStringLiteral("Anzahl der Artikel:")};
    list.columns = {text("Artikel", "ARTIKELBEZEICH", 75, true), text("VeloraNummer", "DIZEVAVO", 33),
                    amount("Preis", "PREIS", 32, "#0.00 EUR"), text("Farbe", "FARBE", 35)};
    // " and F.ID = %1 " narrows the list to one company. Ordering by ID after the name keeps each
    // company's rows together even when two companies share a name.
    Setup s{describe, {}, layout(list), QStringLiteral("Mappe"), QStringLiteral("FiArtikel"), QStringLiteral("Firmen_ID"),
            QStringLiteral(" and F.ID = %1 "), QStringLiteral(" order by F.Bezeichnung, F.ID, A.Bezeichnung ")};
    // Only type 3 companies, active articles and active prices are listed. The left join keeps
    // articles without a colour, and trim drops the stray space when PLZ or ORT is missing.
    s.sql = QStringLiteral(R"sql(
        select F.ID, F.BEZEICHNUNG, F.LAND, trim(coalesce(F.PLZ, '') || ' ' || coalesce(F.ORT, '')) as STADT,
          F.STRASSE, F.ADRESSENZUSATZ, PR.PREIS, PR.BEMERKUNG as PREISBEM,
          A.BEZEICHNUNG as ARTIKELBEZEICH, A.DIZEVAVO, A.BEMERKUNG as ARTIKELBEM, Fb.FARBE
        from FIRMEN F
          join PREISE PR on F.ID = PR.KUNDEN_ID
          join ARTIKEL A on A.ID = PR.ARTIKEL_ID
          left outer join APP$FARBEN Fb on Fb.ID = A.FARBE_ID
        where F.TYP = 3 and A.AKTIV = 1 and PR.AKTIV = 1 @@FILTER@)sql");
    return s;
}

FD_PRINT_LIST(TBetriebspostendruckForm, BetriebspostendruckForm, "Artikel der Firma", "\\Betriebsmappe\\Artikel",
              "TArtikelListForm=")

#include "betriebspostendruckform.moc"
