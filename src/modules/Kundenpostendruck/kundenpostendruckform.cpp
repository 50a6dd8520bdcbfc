// "Kundenliste eines Artikels": the customers with an active price for an article, one group
// per article. Inactive articles are listed as well.
#include "listlayout.h"

using namespace printlist;

static Setup setup(void (*describe)(TModuleInfo &))
{
    // Groups on ID, which the query fills from A.ID. The price column shows two decimals followed
    // by EUR.
    report::Report r = layout({QStringLiteral("Artikel - Kundenliste"), QStringLiteral("ArtKunden"),
                               QStringLiteral("Artikel - Kundenliste"), QStringLiteral("ID"),
                               articleHead(QStringLiteral("ARTIKEL")),
                               {text("Kunde", "FIRMA", 90, true), amount("Preis", "PREIS", 35, "#0.00 EUR"),
                                text("Vertreter", "VERTRETER", 50)},
                               QStringLiteral("Anzahl der Kunden:")});
    // The condition PR.AKTIV = 1 drops rows where the outer join found no price, so articles
    // without an active price do not appear. There is no condition on A.AKTIV, so inactive
    // articles stay. Ordering by A.ID and then by company name keeps each article's rows together
    // with its customers sorted by name.
    return {describe, QStringLiteral(R"sql(
        select A.ID, A.BEZEICHNUNG as ARTIKEL, A.DIZEVAVO, Fb.FARBE, PR.ARTIKEL_ID, PR.KUNDEN_ID,
          F.BEZEICHNUNG as FIRMA, PR.VT_ID, P.PERSONEN_NAME as VERTRETER, PR.PREIS, PR.AKTIV, PR.BEMERKUNG, PR.DC
        from ARTIKEL A
          left outer join APP$FARBEN Fb on Fb.ID = A.FARBE_ID
          left outer join PREISE PR on PR.ARTIKEL_ID = A.ID
          left outer join PERSON P on P.ID = PR.VT_ID
          left outer join FIRMEN F on F.ID = PR.KUNDEN_ID
        where PR.AKTIV = 1 @@FILTER@)sql"),
            r, QStringLiteral("Stammdaten"), QStringLiteral("ArtKunden"), QStringLiteral("Artikel_ID"),
            QStringLiteral(" and A.ID = %1 "), QStringLiteral(" order by A.ID , F.Bezeichnung ")};
}

// Same menu place and linked form as the bill-of-materials list.
FD_PRINT_LIST(TKundenpostendruckForm, KundenpostendruckForm, "Kundenliste eines Artikels", "\\Stammdaten\\Artikel",
              "TWarenstammForm=")

#include "kundenpostendruckform.moc"
