/*
 * Writes deterministic bulk test data into a database and reports what it wrote. FillDefects
 * reserves contiguous ID ranges from generators with reserve, then sends EXECUTE BLOCK scripts so
 * the server loops over companies, persons, materials, articles with prices and bill lines, and
 * defects with their kinds, cost rows and notes. Every column is a function of a row's index and
 * the reserved bases, so statusOf, deletedOf and hiddenNoteOf recount in C++ what the SQL wrote
 * without reading it back. Before the defect batches the protocol trigger and the user indexes may
 * be switched off, and the restore lambda switches them on again after success or an exception.
 */
#include "defectdata.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace testing_fd {

namespace {

// All rows carry this creation stamp, so the data never depend on the clock.
const char *const kStamp = "timestamp '2020-01-02 08:00:00'";

// Quotes a string as an SQL literal by doubling each single quote, so O'Connor becomes
// 'O''Connor'; used for kind names spliced into decode expressions.
QString sqlText(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Runs one value-returning select in its own write transaction and commits before returning;
// reserve relies on this, since gen_id advances a generator.
qint64 scalar(db::Database &d, const QString &sql)
{
    db::Transaction tr(&d, db::Transaction::writeParams());
    tr.start();
    const qint64 v = db::Query::selectValue(tr, sql).toLongLong();
    tr.commit();
    return v;
}

// Reserves `n` values of a generator; returns the value before the first reserved one.
qint64 reserve(db::Database &d, const char *generator, qint64 n)
{
    // gen_id adds n and returns the new value, so subtracting n gives the base and the reserved
    // IDs are base+1..base+n; a generator at 100 with n = 5 returns 105, base 100, IDs 101..105.
    // With n = 0 nothing is reserved and the base is the current value.
    return scalar(d, QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(QLatin1String(generator)).arg(n)) - n;
}

// The name is compared for equality against the catalogue, so it must be passed exactly as stored.
bool triggerExists(db::Database &d, const char *name)
{
    return scalar(d, QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = '%1'")
                         .arg(QLatin1String(name))) > 0;
}

// decode(<index>, 0, v0, 1, v1, ...) over a list of SQL values.
QString decodeExpr(const QString &index, const QStringList &values)
{
    // With a single value the index can only be 0, so the value is returned bare; two values give
    // "decode(:k, 0, v0, 1, v1)". Callers pass a non-empty list and use a fixed fallback when
    // there are no kinds.
    if (values.size() == 1)
        return values.first();
    QString s = QStringLiteral("decode(") + index;
    for (int i = 0; i < values.size(); ++i)
        s += QStringLiteral(", %1, %2").arg(i).arg(values.at(i));
    return s + QLatin1Char(')');
}

// The status code of defect number i (0-based); mirrored by the defect loop below.
int statusOf(qint64 i)
{
    // Must match the st formula in the defect loop; i = 0 gives h = 0, open (0); i = 2 gives 14 %
    // 10 = 4, in progress (10); i = 5 gives 35 + 1 + 1 = 37, h = 7, closed (20).
    const qint64 h = (i * 7 + i / 3 + i / 5) % 10;
    return h < 4 ? 0 : (h == 4 ? 10 : 20);
}

// Matches the loop's DD column, which stamps every fiftieth defect (i = 49, 99, ...).
bool deletedOf(qint64 i) { return i % 50 == 49; }

// Whether note j of defect i is hidden (STATUS 1); mirrored by the note loop below.
bool hiddenNoteOf(qint64 i, qint64 j) { return (i * 3 + j) % 4 == 3; }

// The active user-defined indexes of the defect tables and of the notes (not those of keys and foreign keys).
QStringList defectIndexes(db::Database &d)
{
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    db::Query q(&d, &tr);
    // trim strips the padded names so they can be spliced into alter index; the filters leave out
    // inactive, system and RDB$ indexes, foreign-key indexes and any index named by a relation
    // constraint, and only what remains is switched off and on.
    q.setSql(QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$RELATION_NAME in ('FEHLER', 'FE_ART', "
                            "'FKOSTEN', 'FENOTIZ') and coalesce(RDB$INDEX_INACTIVE, 0) = 0 and coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                            "and RDB$INDEX_NAME not starting with 'RDB$' and RDB$FOREIGN_KEY is null "
                            "and not exists (select 1 from RDB$RELATION_CONSTRAINTS C "
                            "  where C.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME)"));
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.value(0).toString();
    q.close();
    tr.commit();
    return out;
}

} // namespace

QString SchemaHash(const QString &schemaDir)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    const QDir dir(schemaDir);
    // Sorting by name keeps the hash independent of directory order.
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        QFile file(dir.filePath(f));
        // An unreadable script is skipped and so adds nothing to the hash.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The file name is hashed before the contents, so renaming a script changes the hash too.
        h.addData(f.toUtf8());
        h.addData(file.readAll());
    }
    // The first 12 hex digits of the SHA-1, i.e. 48 bits.
    return QString::fromLatin1(h.result().toHex().left(12));
}

QStringList DefectKindList(db::Database &d)
{
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    db::Query q(&d, &tr);
    // Only SORTIERUNG orders the rows, so kinds with equal SORTIERUNG come in the server's order,
    // whereas FillDefects breaks such ties by ID.
    q.setSql(QStringLiteral("select ID, BEZEICHNUNG from APP$FEARTEN where AKTIV = 1 order by SORTIERUNG"));
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.value(1).toString() + QLatin1Char('=') + q.value(0).toString();
    q.close();
    tr.commit();
    return out;
}

DefectDataInfo FillDefects(db::Database &d, const DefectDataOptions &o)
{
    QElapsedTimer total;
    total.start();
    DefectDataInfo info;
    // Counts used as divisors of SQL mod or division are at least 1 so no block divides by zero;
    // contacts and notes may be 0.
    const int P = std::max(1, o.companiesPerType);
    const int CPC = std::max(0, o.contactsPerCustomer);
    const int E = std::max(1, o.employees);
    const int A = std::max(1, o.articles);
    const int M = std::max(1, o.materials);
    const int NT = std::max(0, o.notesPerDefect);

    // ---- companies: P material suppliers (2), P customers (3), P article suppliers (4), the own company (0)
    const qint64 fBase = reserve(d, "GEN_FIRMEN_ID", 3LL * P + 1);
    // Layout: material suppliers fBase+1..fBase+P, customers next, article suppliers next, the own
    // company at fBase+3P+1; with P = 40 the own company is fBase+121.
    info.firstCompanyId = fBase + 1;
    // In the block t = i / P selects the role and TYP, c = i mod P the company within it; c mod 13
    // = 12 leaves the address empty, c mod 10 = 9 gives KENNZEICHEN 0, c mod 17 = 16 puts a CR LF
    // into the name, and left cuts names to 40 characters for the short columns.
    d.executeImmediate(QStringLiteral(
        "execute block as "
        "declare i integer = 0; declare c integer; declare t integer; declare n varchar(128); "
        "begin "
        "  while (i < %1) do begin "
        "    t = i / %2; c = mod(i, %2); "
        "    n = decode(t, 0, 'Stoffe ', 1, 'Modehaus ', 2, 'Näherei ') "
        "        || decode(mod(c, 6), 0, 'Müller', 1, 'Weiß & Söhne', 2, 'Großmann', 3, 'Özdemir', 4, 'O''Connor', 5, 'Bäumer; Nord') "
        "        || ' ' || (c + 1) || decode(mod(c, 3), 0, ' GmbH', 1, ' KG', 2, ' e.K.'); "
        "    if (mod(c, 17) = 16) then n = n || ascii_char(13) || ascii_char(10) || 'Zweigwerk'; "
        "    insert into FIRMEN (ID, KURZBEZEICHNUNG, NAME1, BEZEICHNUNG, PLZ, ORT, STRASSE, TYP, NUMMER, KENNZEICHEN, "
        "      TELEFON1, EMAIL, DC, DM) values (%3 + 1 + :i, left(:n, 40), left(:n, 40), :n, "
        "      iif(mod(:c, 13) = 12, null, lpad(mod(:c * 7919 + :t, 99999), 5, '0')), "
        "      iif(mod(:c, 13) = 12, null, decode(mod(:c, 5), 0, 'Berlin', 1, 'München', 2, 'Köln', 3, 'Düsseldorf', 4, 'Görlitz')), "
        "      iif(mod(:c, 13) = 12, null, 'Hauptstraße ' || (:c + 1)), decode(:t, 0, 2, 1, 3, 2, 4), "
        "      lpad(:i + 1, 6, '0'), iif(mod(:c, 10) = 9, 0, 1), '030-' || (1000 + :i), 'firma' || :i || '@example.de', %4, %4); "
        "    i = i + 1; "
        "  end "
        "  insert into FIRMEN (ID, KURZBEZEICHNUNG, NAME1, BEZEICHNUNG, PLZ, ORT, STRASSE, TYP, NUMMER, KENNZEICHEN, DC, DM) "
        "    values (%3 + 1 + %1, 'Eigene Firma', 'Eigene Firma', 'Eigene Firma Textil GmbH', '10115', 'Berlin', "
        "      'Torstraße 1', 0, lpad(%1 + 1, 6, '0'), 1, %4, %4); "
        "end")
                           .arg(3 * P).arg(P).arg(fBase).arg(QLatin1String(kStamp)));
    // First ID of each role; later blocks add a value mod P to pick a company of that role.
    const qint64 matSupplier0 = fBase + 1, customer0 = fBase + 1 + P, artSupplier0 = fBase + 1 + 2LL * P;

    // ---- persons: E employees (type 1), then CPC contacts (type 2) per customer
    const qint64 nPersons = E + qint64(P) * CPC;
    const qint64 pBase = reserve(d, "GEN_PERSON_ID", nPersons);
    info.firstEmployeeId = pBase + 1;
    info.firstContactId = pBase + 1 + E;
    // For a contact c = (i - E) / CPC is its customer, so each customer's contacts are
    // consecutive; with P = 40, CPC = 2, E = 30, person i = 33 belongs to customer0 + 1. When
    // notes are requested, employees with i mod 3 = 2 get no EMAIL.
    d.executeImmediate(QStringLiteral(
        "execute block as "
        "declare i integer = 0; declare c integer; "
        "begin "
        "  while (i < %1) do begin "
        "    c = iif(:i < %2, null, (:i - %2) / %3); "
        "    insert into PERSON (ID, NACHNAME, VORNAME, ANREDE, TYP, FIRMEN_ID, IDENTNR, PLZ, ORT, STRASSE, TELEFON1, "
        "      EMAIL, GESCHLECHT, NATIONALITAET, DC, DM) values (%4 + 1 + :i, "
        "      decode(mod(:i, 10), 0, 'Müller', 1, 'Schäfer', 2, 'Weiß', 3, 'O''Neill', 4, 'Köhler', 5, 'Schmidt', "
        "        6, 'Groß', 7, 'Bäcker', 8, 'Jürgens', 9, 'Meyer'), "
        "      decode(mod(:i * 3, 7), 0, 'Jörg', 1, 'Anna', 2, 'Günther', 3, 'Sabine', 4, 'René', 5, 'Ute', 6, 'Klaus') || ' ' || (:i + 1), "
        "      iif(mod(:i * 3, 7) in (1, 3, 5), 'Frau', 'Herr'), iif(:i < %2, 1, 2), "
        "      iif(:c is null, null, %5 + :c), lpad(:i + 1, 6, '0'), lpad(mod(:i * 37, 99999), 5, '0'), "
        "      'Ort ' || mod(:i, 40), 'Weg ' || mod(:i, 90), '0170-' || (100000 + :i), "
        "      iif(%7 > 0 and :i < %2 and mod(:i, 3) = 2, null, 'p' || :i || '@example.de'), "
        "      iif(mod(:i * 3, 7) in (1, 3, 5), 0, 1), 'deutsch', %6, %6); "
        "    i = i + 1; "
        "  end "
        "end")
                           .arg(nPersons).arg(E).arg(std::max(1, CPC)).arg(pBase).arg(customer0)
                           .arg(QLatin1String(kStamp)).arg(NT));

    // ---- materials (each with a material supplier), articles with prices of three customers and two BOM lines
    const qint64 mBase = reserve(d, "GEN_MATERIAL_ID", M);
    info.firstMaterialId = mBase + 1;
    // Material m's supplier is matSupplier0 + m mod P, every eleventh material has no NAME2, and
    // EKPREIS = 2 + mod(m*13, 2000)/100 lies in 2.00..21.99; the defect loop reuses this price for
    // material defects.
    d.executeImmediate(QStringLiteral(
        "execute block as declare m integer = 0; "
        "begin "
        "  while (m < %1) do begin "
        "    insert into MATERIAL (ID, MATNUMMER, MATERIALNR, NAME1, NAME2, VARBEZ, LIEFERER_ID, EKPREIS, DC) values ("
        "      %2 + 1 + :m, lpad(:m + 1, 6, '0') || '-' || lpad(mod(:m * 7, 100), 4, '0') || '-' || lpad(mod(:m * 3, 30), 4, '0'), "
        "      :m + 1, decode(mod(:m, 6), 0, 'Baumwolle', 1, 'Wolle', 2, 'Seide', 3, 'Leinen', 4, 'Polyester', 5, 'Viskose'), "
        "      iif(mod(:m, 11) = 10, null, decode(mod(:m / 6, 4), 0, 'Köper', 1, 'Satin', 2, 'Jersey \"fein\"', 3, 'Popeline; gewaschen') "
        "        || ' ' || (:m + 1)), 'Variante ' || mod(:m, 7), %3 + mod(:m, %4), 2 + mod(:m * 13, 2000) / 100.00, %5); "
        "    m = m + 1; "
        "  end "
        "end")
                           .arg(M).arg(mBase).arg(matSupplier0).arg(P).arg(QLatin1String(kStamp)));

    const qint64 aBase = reserve(d, "GEN_ARTIKEL_ID", A);
    const qint64 prBase = reserve(d, "GEN_PREISE_ID", 3LL * A);
    // IDs inside the blocks are computed as base + 1 + a*3 + j and base + 1 + a*2 + j, so each
    // table needs only one generator call.
    const qint64 stBase = reserve(d, "GEN_STLISTE_ID", 2LL * A);
    info.firstArticleId = aBase + 1;
    // Article a gets prices for customers customer0 + (a + 13j) mod P for j = 0..2 and bill lines
    // (j < 2) for materials mBase + 1 + (a*3 + j) mod M; with P = 40, article 0 is priced for
    // customer offsets 0, 13 and 26. Every fiftieth article is inactive.
    d.executeImmediate(QStringLiteral(
        "execute block as declare a integer = 0; declare j integer; "
        "begin "
        "  while (a < %1) do begin "
        "    insert into ARTIKEL (ID, BEZEICHNUNG, DIZEVAVO, AFFORM, AFQUAL, AFFB, AKTIV, DC) values (%2 + 1 + :a, "
        "      decode(mod(:a, 8), 0, 'Bluse', 1, 'Hose', 2, 'Kleid', 3, 'Jacke', 4, 'Rock', 5, 'Mantel', 6, 'Hemd', 7, 'Weste') "
        "      || ' ' || decode(mod(:a / 8, 5), 0, 'Größe 38', 1, 'Blau; \"Premium\"', 2, 'Grün', 3, 'Weiß', 4, 'O''Connor-Schnitt') "
        "      || ' ' || (:a + 1), "
        "      lpad(100 + :a, 6, '0') || '-' || lpad(mod(:a * 7, 50) + 1, 4, '0') || '-' || lpad(mod(:a * 3, 20) + 1, 4, '0'), "
        "      100 + :a, mod(:a * 7, 50) + 1, mod(:a * 3, 20) + 1, iif(mod(:a, 50) = 49, 0, 1), %3); "
        "    j = 0; "
        "    while (j < 3) do begin "
        "      insert into PREISE (ID, ARTIKEL_ID, KUNDEN_ID, PREIS, AKTIV, DC) values (%4 + 1 + :a * 3 + :j, %2 + 1 + :a, "
        "        %5 + mod(:a + :j * 13, %6), 5 + mod(:a * 37 + :j * 11, 9500) / 100.00, 1, %3); "
        "      if (j < 2) then insert into STLISTE (ID, ARTIKEL_ID, MATERIAL_ID, POS, VERBRAUCH, DC) values ("
        "        %7 + 1 + :a * 2 + :j, %2 + 1 + :a, %8 + 1 + mod(:a * 3 + :j, %9), :j + 1, 1.5, %3); "
        "      j = j + 1; "
        "    end "
        "    a = a + 1; "
        "  end "
        "end")
                           .arg(A).arg(aBase).arg(QLatin1String(kStamp)).arg(prBase).arg(customer0).arg(P)
                           .arg(stBase).arg(mBase).arg(M));

    // ---- defect kinds: extra active kinds whose IDs fall while SORTIERUNG rises, and one inactive kind
    if (o.extraKinds > 0) {
        static const char *const names[] = {
            "Knöpfe \"lose\"", "Reißverschluss; klemmt", "Größe falsch", "Etikett fehlt", "Pilling",
            "Verzug", "Glanzstellen", "Schiebefalten", "Ösen ausgerissen", "Druck verwischt", "Futter zu kurz",
            "Geruch", "Falsche Farbe (Übersee)", "Saum offen"};
        // Number of entries in names (14).
        const int nNames = int(sizeof names / sizeof *names);
        // One ID more than extraKinds: the last goes to the inactive kind.
        const qint64 kBase = reserve(d, "GEN_APP$FEARTEN_ID", o.extraKinds + 1);
        // Read before the inserts, so the new SORTIERUNG values all lie at or above the existing
        // maximum.
        const qint64 maxSort = scalar(d, QStringLiteral("select coalesce(max(SORTIERUNG), 0) from APP$FEARTEN"));
        // k = extraKinds is the inactive kind. SORTIERUNG = maxSort + 10*(extraKinds - k) falls as
        // the ID rises; with extraKinds = 8 and maxSort = 60, k = 0 gets 140, k = 7 gets 70, and
        // the inactive kind gets 60. KOSTENFAKTOR (k*15 + 10) % 101 gives 10 for k = 0, 100 for k
        // = 6 and 14 for k = 7.
        for (int k = 0; k <= o.extraKinds; ++k) {
            const bool inactive = k == o.extraKinds;
            const qint64 id = kBase + 1 + k;
            QString name = inactive ? QStringLiteral("Stillgelegt (alt)")
                                    : QString::fromUtf8(names[k % nNames]);
            // Repeated names get a suffix: k = 14 gives the first name plus " 2".
            if (k >= nNames && !inactive)
                name += QStringLiteral(" %1").arg(k / nNames + 1);
            d.executeImmediate(QStringLiteral("insert into APP$FEARTEN (ID, NUMMER, BEZEICHNUNG, KOSTENFAKTOR, SORTIERUNG, "
                                              "GRUPPE, AKTIV) values (%1, %1, %2, %3, %4, %5, %6)")
                                   .arg(id).arg(sqlText(name)).arg((k * 15 + 10) % 101)
                                   .arg(maxSort + 10 * (o.extraKinds - k)).arg(k % 3).arg(inactive ? 0 : 1));
        }
    }

    // The active kinds in SORTIERUNG order, for the defect loop.
    QStringList kindIds, kindNames, kindFactors;
    {
        db::Transaction tr(&d, db::Transaction::readParams());
        tr.start();
        db::Query q(&d, &tr);
        // ID breaks ties in SORTIERUNG; the C++ lists carry the raw values for callers, the string
        // lists the SQL text spliced into decode expressions.
        q.setSql(QStringLiteral("select ID, BEZEICHNUNG, coalesce(KOSTENFAKTOR, 0) from APP$FEARTEN where AKTIV = 1 "
                                "order by SORTIERUNG, ID"));
        for (q.open(); !q.eof(); q.next()) {
            info.kindIds << q.value(0).toLongLong();
            info.kindNames << q.value(1).toString();
            kindIds << q.value(0).toString();
            kindNames << sqlText(q.value(1).toString());
            kindFactors << q.value(2).toString();
        }
        q.close();
        tr.commit();
    }
    const int NK = int(info.kindIds.size());
    // Both counts are capped at the number of active kinds so the kinds of one defect never repeat
    // (see the kind index in the loop).
    const int K = std::clamp(o.kindsPerDefect, 0, NK);
    const int C = std::clamp(o.costsPerDefect, 0, NK);
    // With no active kinds K and C would be 0 and the requested kind and cost rows would silently
    // be missing, so this fails instead.
    if (o.defects > 0 && NK == 0 && (o.kindsPerDefect > 0 || o.costsPerDefect > 0))
        throw std::runtime_error("FillDefects: no active defect kinds");

    // ---- defects
    const qint64 N = std::max(0, o.defects);
    // N is qint64, so products such as N * K cannot overflow int; a product of 0 reserves nothing.
    const qint64 feBase = reserve(d, "GEN_FEHLER_ID", N);
    const qint64 faBase = reserve(d, "GEN_FE_ART_ID", N * K);
    const qint64 fkBase = reserve(d, "GEN_FKOSTEN_ID", N * C);
    const qint64 ntBase = reserve(d, "GEN_FENOTIZ_ID", N * NT);
    info.firstDefectId = feBase + 1;
    info.lastDefectId = feBase + N;
    info.firstNoteId = ntBase + 1;
    // With no notes lastNoteId = ntBase, one below firstNoteId, an empty range.
    info.lastNoteId = ntBase + N * NT;
    // firstDay is the day after the same date years earlier, so the span covers exactly that many
    // years of days. spanSeconds ends at 23:59:59 of lastDay; defect i gets DATUM = firstDay +
    // i*spanSeconds/N seconds, so i = 0 is at midnight and i = N-1 near the end. Example: 10 days,
    // N = 4, spanSeconds = 863999, i = 3 lands at second 647999.
    const QDate firstDay = o.lastDay.addYears(-std::max(1, o.years)).addDays(1);
    const qint64 spanSeconds = qint64(firstDay.daysTo(o.lastDay) + 1) * 86400 - 1;

    // The trigger is paused only when the options leave the protocol off and it exists.
    const bool pauseProtocol = !o.protocol && triggerExists(d, "AIUD_FEHLER_LOG");
    if (pauseProtocol)
        d.executeImmediate(QStringLiteral("alter trigger AIUD_FEHLER_LOG inactive"));
    // Many rows: the indexes are built once at the end instead of row by row.
    const QStringList indexes = N >= 20000 ? defectIndexes(d) : QStringList();
    // Below 20000 defects the list is empty and no index is touched.
    for (const QString &ix : indexes)
        d.executeImmediate(QStringLiteral("alter index %1 inactive").arg(ix));
    // Captures by reference; called after the last batch and in the catch block.
    const auto restore = [&] {
        for (const QString &ix : indexes)
            d.executeImmediate(QStringLiteral("alter index %1 active").arg(ix));
        if (pauseProtocol)
            d.executeImmediate(QStringLiteral("alter trigger AIUD_FEHLER_LOG active"));
    };
    // Covers all batches and restore, so reactivating the indexes is counted too.
    QElapsedTimer defectTimer;
    defectTimer.start();
    // i is the defect's number (0-based); every value below is a function of i alone.
    const QString loop = QStringLiteral(
        "execute block as "
        "declare i integer = %1; declare j integer; declare k integer; declare s integer; declare typ integer; "
        "declare h integer; declare st integer; declare a integer; declare m integer; declare cu integer; "
        "declare preis numeric(18,4); declare anz integer; declare fa integer; declare datum timestamp; "
        "declare fdatum timestamp; declare art_id integer; declare mat_id integer; declare kunde integer; "
        "declare matlief integer; declare pers integer; "
        "begin "
        "  while (i < %2) do begin "
        "    typ = mod(i, 3) + 1; "
        "    h = mod(i * 7 + i / 3 + i / 5, 10); st = iif(h < 4, 0, iif(h = 4, 10, 20)); "
        "    a = mod(i * 17, %3); cu = mod(a + mod(i, 3) * 13, %4); "
        "    datum = dateadd(cast(i as bigint) * %5 / %6 second to timestamp '%7 00:00:00'); "
        "    fdatum = dateadd(-(mod(i * 11, 30) * 1440 + mod(i * 17, 600)) minute to datum); "
        "    if (typ = 1) then begin "
        "      m = mod(i * 19, %8); art_id = null; kunde = null; pers = null; "
        "      preis = 2 + mod(m * 13, 2000) / 100.00; "
        "    end else begin "
        "      art_id = %9 + 1 + a; kunde = %10 + cu; preis = 5 + mod(a * 37 + mod(i, 3) * 11, 9500) / 100.00; "
        "      m = iif(typ = 2, mod(a * 3, %8), null); "
        "      pers = iif(%11 > 0 and (typ = 3 or mod(i, 5) = 0), %12 + cu * %11 + mod(i, %13), null); "
        "    end "
        "    mat_id = iif(m is null, null, %14 + 1 + m); "
        "    matlief = iif(m is null, null, %15 + mod(m, %4)); "
        "    s = mod(i * 5, %16); "
        "    fa = 0; j = 0; "
        "    while (j < %17) do begin fa = fa + 1 + mod(i + j, 5); j = j + 1; end "
        "    insert into FEHLER (ID, FEHLERTYP, FIRMEN_ID, CK_FIRMEN, KUNDEN_ID, CK_KUNDEN, KUNDENPERS_ID, "
        "      MAT_LIEFERANT_ID, CK_MATLIEFERANT, ARTIKEL_ID, MATERIAL_ID, ARTIKELANZAHL, FEHLERANZAHL, KOSTENARTIKEL, "
        "      BERECHNET, URSACHE, PANUMMER, DATUM, FEHLERDATUM, MITARBEITER_ID, BESCHREIBUNG, BEMERKUNG, ERLEDIGT, "
        "      ERLEDIGT_DATUM, DATEIEN, DD) values ("
        "      %18 + 1 + :i, :typ, %19 + mod(:i * 13 + 5, %4), iif(:typ = 2, 1, 0), :kunde, "
        "      iif(:typ = 3 or (:kunde is not null and mod(:i, 10) = 0), 1, 0), :pers, :matlief, iif(:typ = 1, 1, 0), "
        "      :art_id, :mat_id, 10 + mod(:i * 7, 490), :fa, :preis, "
        "      iif(:st = 20, :preis * mod(:i, 4), null), iif(:st = 0, null, decode(mod(:i, 5), 0, 10, 1, 20, 2, 30, 3, 40, 50)), "
        "      iif(:typ = 2 or mod(:i, 4) = 0, 100000 + mod(:i * 7, 900000), null), :datum, :fdatum, "
        "      %20 + 1 + mod(:i * 3, %21), "
        "      decode(mod(:i, 6), 0, 'Naht offen; Ärmel \"links\"', 1, 'Farbe weicht ab, Größe 42', "
        "        2, 'Flecken auf Vorderteil; Kunde verärgert', 3, 'Loch im Stoff (Rückseite)', 4, 'Reißverschluss klemmt', "
        "        5, 'O''Brien meldet: \"zu kurz\"') || ' #' || (:i + 1), "
        "      iif(mod(:i, 50) = 7, 'Zeile 1: Prüfung' || ascii_char(13) || ascii_char(10) || 'Zeile 2; \"bestanden\" ' || :i, null), "
        "      :st, iif(:st = 20, cast(:fdatum as date) + mod(:i, 40), null), iif(mod(:i, 9) = 0, 1 + mod(:i, 4), 0), "
        "      iif(mod(:i, 50) = 49, dateadd(1 day to :datum), null)); "
        "    j = 0; "
        "    while (j < %22) do begin "
        "      k = mod(s + j, %16); "
        "      if (j < %23) then insert into FE_ART (ID, FEHLER_ID, FEHLART_ID, DC) values ("
        "        %24 + 1 + :i * %23 + :j, %18 + 1 + :i, %25, :datum); "
        "      if (j < %17) then insert into FKOSTEN (ID, FEHLER_ID, BEZEICHNUNG, ANZAHL, KOSTEN, TYP, FART_ID) values ("
        "        %26 + 1 + :i * %17 + :j, %18 + 1 + :i, %27, 1 + mod(:i + :j, 5), "
        "        iif(mod(:i + :j, 7) = 0, iif(:preis < 2.5, :preis, 2.5), :preis * %28 / 100), "
        "        iif(mod(:i + :j, 7) = 0, 1, 3), %25); "
        "      j = j + 1; "
        "    end "
        "    i = i + 1; "
        "  end "
        "end");
    // Note j of defect i; the defect's DATUM and company are computed as in the defect loop. The
    // notes of a defect are spread over its first 1 to 45 days, each a few hours into its share.
    const QString noteLoop = QStringLiteral(
        "execute block as "
        "declare i integer = %1; declare j integer; declare life integer; declare datum timestamp; "
        "declare dc timestamp; declare von varchar(20); declare t integer; "
        "begin "
        "  while (i < %2) do begin "
        "    datum = dateadd(cast(i as bigint) * %6 / %7 second to timestamp '%8 00:00:00'); "
        "    life = 1 + mod(i * 13, 45); "
        "    j = 0; "
        "    while (j < %3) do begin "
        "      dc = dateadd(j * life * 1440 / %3 + mod(i * 7 + j * 131, 480) minute to datum); "
        "      von = decode(mod(i + j * 5, 5), 0, 'chefin', 1, 'Jürgen Weiß', 2, 'S. O''Neill', 3, 'Lager; Nord', "
        "        4, 'Sachbearbeitung QS1'); "
        "      t = mod(i + j, 3); "
        "      insert into FENOTIZ (ID, FEHLER_ID, FIRMEN_ID, STATUS, PERSONALID, TERMIN, BETREFF, TEXT, FLAG, "
        "        ANGELEGT_VON, DC) values (%4 + 1 + :i * %3 + :j, %5 + 1 + :i, %9 + mod(:i * 13 + 5, %10), "
        "        iif(mod(:i * 3 + :j, 4) = 3, 1, 0), %11 + 1 + mod(:i * 7 + :j * 11, %12), "
        "        decode(:t, 0, null, 1, cast(cast(:dc as date) + 3 + mod(:i, 10) as timestamp), "
        "          dateadd((8 + mod(:i, 9)) * 60 + 30 minute to cast(cast(:dc as date) + 7 as timestamp))), "
        "        decode(mod(:i * 3 + :j, 8), 0, 'Rückfrage beim Lieferanten', 1, 'Muster \"B\" angefordert', "
        "          2, 'Gutschrift; Kunde informiert', 3, 'O''Brien ruft zurück', 4, 'Nachbesserung prüfen', "
        "          5, 'Fotos an Qualitätssicherung', 6, 'Termin mit Näherei', 7, 'Ware zurück; Größe 42') "
        "          || ' #' || (:i + 1) || '/' || (:j + 1), "
        "        'Notiz ' || (:j + 1) || ' zu Fehler #' || (:i + 1) || ascii_char(13) || ascii_char(10) "
        "          || decode(mod(:i + :j, 5), 0, 'Lieferant sagt: \"bis Freitag\"; bitte nachfassen.', "
        "            1, 'Größe und Farbe geprüft, Abweichung bestätigt.', "
        "            2, 'Rücksprache mit Frau O''Neill; Muster liegt bei.', 3, 'Kunde verärgert: \"so nicht\"!', "
        "            4, 'Ware über Näherei zurück an Hersteller.') "
        "          || iif(mod(:i, 4) = 1, ascii_char(10) || 'Zweite Zeile; nur Zeilenvorschub', '') "
        "          || iif(mod(:i + :j, 6) = 0, ascii_char(13) || ascii_char(10) || ascii_char(13) || ascii_char(10) "
        "            || 'Grüße, ' || :von, '') "
        "          || iif(mod(:i, 10) = 9, '  ' || ascii_char(13) || ascii_char(10), ''), "
        "        mod(:i * 7 + :j * 13 + :i / 7, 64), :von, :dc); "
        "      j = j + 1; "
        "    end "
        "    i = i + 1; "
        "  end "
        "end");
    // Kind index k picks ID, name and cost factor of one kind; with no active kinds the fallbacks
    // are never used, as K = C = 0 makes the inner loop run zero times.
    const QString kindIdExpr = NK ? decodeExpr(QStringLiteral(":k"), kindIds) : QStringLiteral("null");
    const QString kindNameExpr = NK ? decodeExpr(QStringLiteral(":k"), kindNames) : QStringLiteral("null");
    const QString kindFactorExpr = NK ? decodeExpr(QStringLiteral(":k"), kindFactors) : QStringLiteral("0");
    // A batch of at least 1 keeps the loop from stalling. As every value depends only on i, the
    // batch size never changes the data.
    const int batch = std::max(1, o.batch);
    for (qint64 from = 0; from < N; from += batch) {
        // With N = 120000 and batch 50000 the ranges are 0..50000, 50000..100000 and
        // 100000..120000.
        const qint64 to = std::min(N, from + batch);
        // QString::arg fills the lowest remaining marker, so the chain fills %1..%28 in order: %1
        // from, %2 to, %3 A, %4 P, %5 spanSeconds, %6 N, %7 firstDay, %8 M, %9 aBase.
        QString sql = loop;
        // QString::arg takes at most 9 replacements per call with %1..%99 mixed; chain them.
        sql = sql.arg(from).arg(to).arg(A).arg(P).arg(spanSeconds).arg(std::max<qint64>(1, N))
                  .arg(firstDay.toString(QStringLiteral("yyyy-MM-dd"))).arg(M).arg(aBase);
        // %10 customer0, %11 CPC, %12 firstContactId, %13 CPC as divisor, %14 mBase, %15
        // matSupplier0, %16 NK as divisor, %17 C, %18 feBase. typ = i mod 3 + 1; type 1 has only a
        // material, type 2 an article plus its first bill material, type 3 an article; the contact
        // chosen belongs to the defect's customer cu.
        sql = sql.arg(customer0).arg(CPC).arg(info.firstContactId).arg(std::max(1, CPC)).arg(mBase)
                  .arg(matSupplier0).arg(std::max(1, NK)).arg(C).arg(feBase);
        // %19 artSupplier0, %20 pBase, %21 E, %22 max(K, C), %23 K, %24 faBase, %25 kind ID, %26
        // fkBase, %27 kind name. k = (s + j) mod NK with j < max(K, C) ≤ NK, so kinds are
        // distinct; NK = 14 and i = 3 give s = 1 and kinds 1 and 2.
        sql = sql.arg(artSupplier0).arg(pBase).arg(E).arg(std::max(K, C)).arg(K).arg(faBase).arg(kindIdExpr)
                  .arg(fkBase).arg(kindNameExpr);
        // %28 kind factor. FEHLERANZAHL equals the sum of the cost rows' ANZAHL: C = 2 and i = 4
        // give (1+4) + (1+0) = 6. For an article defect the price and customer match the PREISE
        // row j = i mod 3 of its article.
        sql = sql.arg(kindFactorExpr);
        QString notes;
        if (NT > 0) {
            // %1 from, %2 to, %3 NT, %4 ntBase, %5 feBase, %6..%8 recompute the defect's DATUM, %9
            // artSupplier0. With NT = 3 and i = 1, life = 14, so note 2 starts 13440 minutes after
            // DATUM plus 269.
            notes = noteLoop.arg(from).arg(to).arg(NT).arg(ntBase).arg(feBase).arg(spanSeconds)
                        .arg(std::max<qint64>(1, N)).arg(firstDay.toString(QStringLiteral("yyyy-MM-dd")))
                        .arg(artSupplier0);
            // %10 P, %11 pBase, %12 E: notes take the defect's company and an employee as
            // PERSONALID; STATUS follows hiddenNoteOf.
            notes = notes.arg(P).arg(pBase).arg(E);
        }
        try {
            d.executeImmediate(sql);
            if (NT > 0) {
                QElapsedTimer nt;
                nt.start();
                d.executeImmediate(notes);
                // Summed over all batches.
                info.noteSeconds += nt.nsecsElapsed() / 1e9;
            }
        } catch (...) {
            // Reactivates indexes and trigger before the original exception leaves.
            restore();
            throw;
        }
    }
    restore();
    info.defectSeconds = defectTimer.nsecsElapsed() / 1e9;

    // Recounts from the shared formulas instead of querying the rows.
    info.notes = N * NT;
    for (qint64 i = 0; i < N; ++i) {
        // Soft-deleted defects count in no status, and their notes go to notesOfDeleted, never to
        // hiddenNotes; N = 100 gives two such defects, i = 49 and 99.
        if (deletedOf(i)) {
            info.notesOfDeleted += NT;
            continue;
        }
        for (qint64 j = 0; j < NT; ++j)
            info.hiddenNotes += hiddenNoteOf(i, j) ? 1 : 0;
        switch (statusOf(i)) {
        case 0: ++info.open; break;
        case 10: ++info.inProgress; break;
        // Status 20, closed.
        default: ++info.closed; break;
        }
    }
    info.seconds = total.nsecsElapsed() / 1e9;
    return info;
}

} // namespace testing_fd
