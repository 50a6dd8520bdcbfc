// "Material und deren Artikel": the chosen material (all materials before a choice) with its
// supplier and the articles that use it, ordered like the article grid of the material window.
#include "listlayout.h"

#include "host/shellware/systools.h"

using namespace printlist;

static Setup setup(void (*describe)(TModuleInfo &))
{
    // The material (name and number) over its supplier and address.
    std::vector<HeadItem> head{{0, 0, {}, 0, QStringLiteral("MATNAME"), 130, true},
                               {0, 130, {}, 0, QStringLiteral("MATNUMMER"), 45, true},
                               {1, 0, QStringLiteral("Lieferant:"), 22, QStringLiteral("FIRMA"), 153},
                               {2, 22, {}, 0, QStringLiteral("ADRESSE"), 153}};
    const report::Report r =
        layout({QStringLiteral("Material und deren Artikel"), QStringLiteral("MatArtikel"),
                QStringLiteral("Artikel mit dem gewählten Material"), QStringLiteral("ID"), std::move(head),
                {text("Artikel", "BEZEICHNUNG", 95, true), text("MaterialNummer", "DIZEVAVO", 40), text("Farbe", "FARBE", 40)},
                QStringLiteral("Anzahl der Artikel:")});
    return {describe, QStringLiteral(R"sql(
        select M.ID, M.MATNUMMER, M.VARBEZ, A.BEZEICHNUNG, A.DIZEVAVO, Fb.FARBE,
          case when M.NAME1 is null then M.NAME2 when M.NAME2 is null then M.NAME1 else M.NAME1 || ', ' || M.NAME2 end as MATNAME,
          F.BEZEICHNUNG as FIRMA, F.LAND, F.ADRESSENZUSATZ,
          coalesce(trim(F.STRASSE) || ', ', '') || coalesce(trim(F.PLZ) || ' ', '') || coalesce(trim(F.ORT), '') as ADRESSE
        from MATERIAL M
          left outer join FIRMEN F on F.ID = M.LIEFERER_ID
          left outer join STLISTE S on S.MATERIAL_ID = M.ID
          left outer join ARTIKEL A on A.ID = S.ARTIKEL_ID
          left outer join APP$FARBEN Fb on Fb.ID = A.FARBE_ID
        where 1=1 @@FILTER@)sql"),
            r, QStringLiteral("Stammdaten"), QStringLiteral("MatArtikel"), QStringLiteral("Material_ID"),
            QStringLiteral(" and M.ID = %1 "), {}};
}

// The material window's class is TMaterialstammForm; the host compares class names without
// regard to case, as the manifest has always spelt it this way.
FD_PRINT_LIST_BEGIN(TStoffpostenForm, "Material und deren Artikel", "\\Stammdaten\\Material", "TMaterialStammForm=")

protected:
    // Code 8: the material and the order of the window's article grid.
    void TakeSelection(QObject *caller) override
    {
        ListForm::TakeSelection(caller);
        m_orderArtikel = int(Systools::GetCompOrdProp(caller, QStringLiteral("OrderArtikel")));
        m_orderDir = int(Systools::GetCompOrdProp(caller, QStringLiteral("OrderDir")));
    }
    // The materials by name, within each material the articles as the grid showed them: 1 by
    // colour, 2 by number, else by name; descending when the grid was.
    QString OrderClause() const override
    {
        const QString column = m_orderArtikel == 1   ? QStringLiteral("Fb.FARBE")
                               : m_orderArtikel == 2 ? QStringLiteral("A.DIZEVAVO")
                                                     : QStringLiteral("A.BEZEICHNUNG");
        return QStringLiteral(" order by M.NAME1, M.NAME2, M.ID, ") + column
               + (m_orderDir != 0 ? QStringLiteral(" DESC") : QString()) + QLatin1Char(' ');
    }

private:
    int m_orderArtikel = 0;
    int m_orderDir = 0;
FD_PRINT_LIST_END(TStoffpostenForm, StoffpostenForm)

#include "stoffpostenform.moc"
