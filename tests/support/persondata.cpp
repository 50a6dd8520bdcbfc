/*
 * Writes the bulk person data in two EXECUTE BLOCK loops run by the server: first o.companies
 * FIRMEN rows, then o.persons PERSON rows whose every value is derived from the loop counter.
 * Generator values are read without advancing them, before the companies and around the persons,
 * to give the company base ID and the person ID range. The soft-delete and type totals are then
 * recomputed on the client with the same modulo rules the SQL uses, so no query reads them back.
 */
#include "support/persondata.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace testing_fd {

namespace {

// Runs one select in a read transaction of its own and returns the first column of the first row
// as a 64-bit integer, or 0 when the select yields no row. The transaction is committed before the
// value is returned.
qint64 scalar(db::Database &d, const QString &sql)
{
    db::Transaction tr(&d, db::Transaction::readParams());
    tr.start();
    db::Query q(&d, &tr);
    q.setSql(sql);
    q.open();
    const qint64 v = q.eof() ? 0 : q.value(0).toLongLong();
    q.close();
    tr.commit();
    return v;
}

} // namespace

PersonDataInfo FillPersons(db::Database &d, const PersonDataOptions &o)
{
    PersonDataInfo info;
    // gen_id with a step of 0 reads GEN_FIRMEN_ID without advancing it. One more is taken as the
    // ID of the first company the loop below inserts, and it becomes the base of the persons'
    // FIRMEN_ID.
    const qint64 firstCompany = scalar(d, QStringLiteral("select gen_id(GEN_FIRMEN_ID, 0) + 1 from RDB$DATABASE"));
    // Short names cycle through six base names by mod(i, 6). From row 6 on, a space and i / 6 + 1
    // are appended, so i = 7 gets the second base name followed by ' 2'. Every company gets TYP 2,
    // and its BEZEICHNUNG carries the row number.
    d.executeImmediate(QStringLiteral(
        "execute block as declare i integer = 0; begin "
        "while (i < %1) do begin "
        "  insert into FIRMEN (KURZBEZEICHNUNG, BEZEICHNUNG, TYP, DC, DM) values ("
        "    decode(mod(:i, 6), 0, 'Filiale Nord', 1, 'Filiale S' || ascii_char(252) || 'd', 2, 'Zentrale', "
        "      3, 'Werk Ost', 4, 'Praxis am Markt', 'Lager West') || iif(:i >= 6, ' ' || (:i / 6 + 1), ''), "
        "    'Firma ' || :i, 2, current_timestamp, current_timestamp); "
        "  i = i + 1; "
        "end end").arg(o.companies));
    // Read the same way, before the person loop runs, as the first person ID.
    info.firstPersonId = scalar(d, QStringLiteral("select gen_id(GEN_PERSON_ID, 0) + 1 from RDB$DATABASE"));
    // Surnames and first names from short lists, combined so that few repeat; the IdentNr runs in
    // another order than the names.
    const QString block = QStringLiteral(
        "execute block as "
        "declare i integer = 0; declare k integer; declare ort varchar(40); declare str varchar(40); "
        "declare bem varchar(2000); "
        "begin "
        "while (i < %1) do begin "
        "  k = mod(i * 7919, 104729); "
        "  ort = decode(mod(i, 12), 0, 'Berlin', 1, 'Hamburg', 2, 'M' || ascii_char(252) || 'nchen', 3, 'K' || ascii_char(246) || 'ln', "
        "    4, 'Frankfurt am Main', 5, 'Stuttgart', 6, 'D' || ascii_char(252) || 'sseldorf', 7, 'Leipzig', 8, 'Dortmund', "
        "    9, 'Essen', 10, 'Bremen', 'Dresden'); "
        "  str = decode(mod(i * 5, 14), 0, 'Hauptstra' || ascii_char(223) || 'e', 1, 'Bahnhofstra' || ascii_char(223) || 'e', "
        "    2, 'Gartenweg', 3, 'Schillerstra' || ascii_char(223) || 'e', 4, 'Am Lindenhof', 5, 'Goethestra' || ascii_char(223) || 'e', "
        "    6, 'Kirchplatz', 7, 'Friedrich-Ebert-Stra' || ascii_char(223) || 'e', 8, 'Wiesenweg', 9, 'Ringstra' || ascii_char(223) || 'e', "
        "    10, 'Berliner Allee', 11, 'Lessingstra' || ascii_char(223) || 'e', 12, 'Rosenweg', 'Industriestra' || ascii_char(223) || 'e') "
        "    || ' ' || (mod(i, 140) + 1); "
        "  bem = null; "
        "  if (mod(i, 6) = 0) then bem = 'R' || ascii_char(252) || 'ckruf erbeten' || ascii_char(13) || ascii_char(10) || "
        "    'nur vormittags erreichbar'; "
        "  if (mod(i, 50) = 0) then bem = 'Langj' || ascii_char(228) || 'hriger Ansprechpartner f' || ascii_char(252) || 'r alle Fragen der "
        "Qualit' || ascii_char(228) || 'tssicherung. Termine bitte immer schriftlich best' || ascii_char(228) || 'tigen, Unterlagen gehen an die "
        "Zentrale. Bei R' || ascii_char(252) || 'ckfragen zu Reklamationen zuerst die Abteilung Wareneingang einbeziehen, danach "
        "die Gesch' || ascii_char(228) || 'ftsleitung. Urlaubsvertretung siehe Aushang im Besprechungsraum.'; "
        "  insert into PERSON (NACHNAME, VORNAME, ANREDE, TITEL, TYP, PLZ, ORT, STRASSE, IDENTNR, GEBOREN_AM, GEBOREN_IN, LAND, "
        "    TELEFON1, TELEFON2, MOBIL, TELEFAX, EMAIL, FIRMEN_ID, BEMERKUNGEN, GESCHLECHT, DC, DM, DD) values ("
        "    decode(mod(:k, 24), 0, 'M' || ascii_char(252) || 'ller', 1, 'Schmidt', 2, 'Schneider', 3, 'Fischer', 4, 'Weber', "
        "      5, 'Meyer', 6, 'Wagner', 7, 'Becker', 8, 'Schulz', 9, 'Hoffmann', 10, 'Sch' || ascii_char(228) || 'fer', "
        "      11, 'Koch', 12, 'Bauer', 13, 'Richter', 14, 'Klein', 15, 'Wolf', 16, 'Schr' || ascii_char(246) || 'der', "
        "      17, 'Neumann', 18, 'Schwarz', 19, 'Zimmermann', 20, 'Braun', 21, 'Kr' || ascii_char(252) || 'ger', "
        "      22, 'Hofmann-Wilhelmsen', 'Hartmann') || iif(mod(:k / 24, 5) = 0, '', '-' || "
        "      decode(mod(:k / 24, 5), 1, 'Lange', 2, 'Schmitt', 3, 'Werner', 'Krause')), "
        "    decode(mod(:k / 120, 16), 0, 'Anna', 1, 'Peter', 2, 'Maria', 3, 'Thomas', 4, 'Sabine', 5, 'Michael', "
        "      6, 'J' || ascii_char(252) || 'rgen', 7, 'Claudia', 8, 'Stefan', 9, 'Andrea', 10, 'Karl-Heinz', "
        "      11, 'Ursula', 12, 'Wolfgang', 13, 'Monika', 14, 'Hans-Peter', 'Gabriele'), "
        "    iif(mod(:i, 2) = 0, 'Herr', 'Frau'), iif(mod(:i, 9) = 0, 'Dr.', iif(mod(:i, 31) = 0, 'Prof. Dr.', null)), "
        "    mod(:i, 3) + 1, iif(mod(:i, 17) = 0, '', lpad(10000 + mod(:i * 37, 89999), 5, '0')), "
        "    iif(mod(:i, 17) = 0, ascii_char(10) || ', ' || :ort || ' ', :ort), "
        "    iif(mod(:i, 23) = 0, ', ' || :str || ascii_char(13) || ascii_char(10), :str), "
        "    lpad(mod(:i * 4241, 1000000), 6, '0'), dateadd(-mod(:i * 13, 20000) day to date '2004-01-01'), "
        "    iif(mod(:i, 4) = 0, null, decode(mod(:i, 5), 0, 'Hannover', 1, 'Kiel', 2, 'N' || ascii_char(252) || 'rnberg', 3, 'Rostock', 'Bonn')), "
        "    'D', '0' || (30 + mod(:i, 60)) || ' ' || (100000 + mod(:i * 7, 899999)), "
        "    iif(mod(:i, 3) = 0, '0' || (30 + mod(:i, 60)) || ' ' || (200000 + mod(:i * 11, 799999)), null), "
        "    iif(mod(:i, 2) = 0, '0171 ' || (1000000 + mod(:i * 13, 8999999)), null), "
        "    iif(mod(:i, 5) = 0, '0' || (30 + mod(:i, 60)) || ' ' || (300000 + mod(:i, 699999)), null), "
        "    'p' || :i || '@example.de', iif(mod(:i, 4) = 0, %2 + mod(:i / 4, %3), null), :bem, mod(:i, 2), "
        "    current_timestamp, current_timestamp, iif(%4 > 0 and mod(:i + 1, %4) = 0, current_timestamp, null)); "
        "  i = i + 1; "
        "end end");
    // The four placeholders are filled in order: row count, first company ID, company count and
    // deletedEvery. qMax keeps the modulus at least 1 when companies is 0. Every fourth person
    // gets FIRMEN_ID = first + mod(i / 4, companies): with 6 companies, i = 0, 4, ..., 20 link
    // companies 0 to 5, and i = 24 links the first again. DD is set when deletedEvery > 0 and i +
    // 1 is a multiple of it.
    d.executeImmediate(block.arg(o.persons).arg(firstCompany).arg(qMax(1, o.companies)).arg(o.deletedEvery));
    // Read after the loop, the generator's current value is taken as the last person ID.
    info.lastPersonId = scalar(d, QStringLiteral("select gen_id(GEN_PERSON_ID, 0) from RDB$DATABASE"));
    info.persons = o.persons;
    // Replays the SQL's rules. The same (i + 1) % deletedEvery test counts deleted rows, and every
    // other row counts under TYP i % 3 + 1, as mod(:i, 3) + 1 does in the insert, so byType[0]
    // stays 0. With the defaults of 300 persons and 29, rows 28, 57, ..., 289 are deleted: ten
    // rows.
    for (int i = 0; i < o.persons; ++i) {
        if (o.deletedEvery > 0 && (i + 1) % o.deletedEvery == 0)
            ++info.deleted;
        else
            ++info.byType[i % 3 + 1];
    }
    return info;
}

} // namespace testing_fd
