/*
 * Exports the person register as CSV. A fixed column list drives both the select and the file
 * order. CsvText turns each value into the text that goes between the quotes, and WriteCsv passes
 * every value through it to kit::WriteCsv, with one exception for the date of birth. ExportSql and
 * WriteCsv are linked only through the query built from the select.
 */
#include "personexport.h"

#include "host/shellware/systools.h"
#include "platform/db/query.h"

#include <QDateTime>
#include <QIODevice>

namespace Personen {

// The list is built once on the first call and shared by every later caller. Its order is both the
// order of the select and the order of the columns in the file.
const QStringList &ExportColumns()
{
    // FOTO (picture data) has no text form and stays out of the file.
    static const QStringList cols = {
        QStringLiteral("ID"), QStringLiteral("NACHNAME"), QStringLiteral("VORNAME"), QStringLiteral("PERSONEN_NAME"),
        QStringLiteral("ANREDE"), QStringLiteral("TITEL"), QStringLiteral("IDENTNR"), QStringLiteral("TYP"),
        QStringLiteral("FUNKTION"), QStringLiteral("FIRMEN_ID"), QStringLiteral("STRASSE"), QStringLiteral("LAND"),
        QStringLiteral("PLZ"), QStringLiteral("ORT"), QStringLiteral("ADRESSENZUSATZ"), QStringLiteral("TELEFON1"),
        QStringLiteral("TELEFON2"), QStringLiteral("MOBIL"), QStringLiteral("TELEFAX"), QStringLiteral("EMAIL"),
        QStringLiteral("GEBOREN_AM"), QStringLiteral("GEBOREN_IN"), QStringLiteral("GEBURTSNAME"),
        QStringLiteral("NATIONALITAET"), QStringLiteral("GESCHLECHT"), QStringLiteral("FAMILIENSTAND"),
        QStringLiteral("KINDER"), QStringLiteral("RELIGION"), QStringLiteral("BERUF"), QStringLiteral("AKTENZEICHEN"),
        QStringLiteral("ZUSATZ1"), QStringLiteral("ZUSATZ2"), QStringLiteral("ZUSATZ3"), QStringLiteral("BANK"),
        QStringLiteral("BLZ"), QStringLiteral("KONTO"), QStringLiteral("LASTSCHRIFTEINZUG"), QStringLiteral("FIBUKONTO"),
        QStringLiteral("FIBUSTATUS"), QStringLiteral("KOSTST"), QStringLiteral("ARZT_BSNR"), QStringLiteral("ARZT_NR"),
        QStringLiteral("STATUS"), QStringLiteral("KENNZEICHEN"), QStringLiteral("BEMERKUNGEN"), QStringLiteral("DC"),
        QStringLiteral("DM"),
    };
    return cols;
}

QString ExportSql()
{
    // Persons marked deleted are left out. The "@@FILTER@" macro sits between the where condition
    // and the order clause, so a filter text must be a further condition starting with "and", or
    // empty.
    return QStringLiteral("select ") + ExportColumns().join(QStringLiteral(", "))
           + QStringLiteral(" from PERSON where DD is Null @@FILTER@ order by NACHNAME, VORNAME");
}

QString CsvText(const QVariant &v)
{
    // Null and invalid values give an empty field.
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // Byte arrays also give an empty field, so any binary value writes no text.
    case QMetaType::QByteArray:
        return QString();
    default:
        break;
    }
    // Every other type goes through toString, with its line breaks handled by DelReturns.
    return Systools::DelReturns(v.toString());
}

int WriteCsv(db::Query &q, QIODevice &out)
{
    // The date-of-birth column is found by name, in any case. It stays -1 when the query has no
    // such column, and then no column gets the blank, because column indexes are never negative.
    int birth = -1;
    for (int i = 0; i < q.fieldCount(); ++i)
        if (q.columns().at(i).name.compare(QLatin1String("GEBOREN_AM"), Qt::CaseInsensitive) == 0)
            birth = i;
    // An unknown date of birth is written as one blank, as the earlier program did.
    return kit::WriteCsv(q, out, [birth](int column, const QVariant &v) {
        const QString t = CsvText(v);
        // Only an empty date of birth becomes " "; empty values in every other column stay empty.
        return column == birth && t.isEmpty() ? QStringLiteral(" ") : t;
    });
}

} // namespace Personen
