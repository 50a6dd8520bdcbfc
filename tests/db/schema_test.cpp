/*
 * Checks the schema a new test database is built from and how older databases are upgraded. It
 * covers the tables, ID generators and procedures a new database must contain, the values the
 * database fills in for a new person, and the protocol rows written for changes to PERSON. It also
 * covers the in-place upgrade of a database created at an earlier script version, including lookup
 * texts that are replaced only where an administrator had not already changed them.
 */
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "support/testdb.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;
using testing_fd::TestDb;

TEST(Schema, NewDatabaseHasEveryTableGeneratorAndProcedure)
{
    TestDb t;
    Transaction r(&t.db(), Transaction::readParams());
    // Looks a name up in a system table: selectValue binds it to :N, and any count above zero
    // means it exists.
    auto exists = [&](const QString &sql, const QString &name) {
        return Query::selectValue(r, sql, {{QStringLiteral("N"), name}}).toInt() > 0;
    };
    const QString rel = QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = :N");
    for (const char *table :
         {"PERSON", "FIRMEN", "FILIALE", "ZAEHLRING", "APP$ZAEHLRING_SUBIDENT", "FEHLER", "FE_ART", "FKOSTEN", "DATEIEN",
          "FENOTIZ", "APP$FEARTEN", "APP$FILTER", "DOKUMENTE", "ARTIKEL", "STLISTE", "PREISE", "APP$FARBEN",
          "APP$ARTKURB", "MATERIAL", "APP$MATKURZN", "APP$KONFIGURATION", "APP$PERSONENTYP", "APP$FIRMENTYP",
          "APP$FEHLERTYPEN", "APP$FEHLERSTATUS", "APP$FEHLERURSACHE", "APP$FEHLERNOTIZFLAGS", "APP$FEKOSTENART",
          "APP$KOSTENTRAEGERTYP", "APP$FUNKTIONENPERSON", "ARTIKELMDB", "PREISMDB", "MATERIALMDB", "STLISTEMDB",
          "PERSONAL", "BEDARF", "FEFOLGEN", "LOG$PROTOKOLL", "SYS$LOCK", "APP$BENUTZER", "PAT_KONT", "PATIENT",
          "KTKLIENT", "QUALIFIK", "SYS$SCHEMA_VERSION"})
        EXPECT_TRUE(exists(rel, QString::fromLatin1(table))) << table;

    // Every user table with an ID column has its generator.
    Query q(&t.db(), &r);
    // Lists every non-system table that is not a view (rdb$view_blr null) and has a column named
    // ID. trim strips the blank padding of the system name so the generator name can be built from
    // it.
    q.setSql(QStringLiteral(
        "select trim(r.rdb$relation_name) from rdb$relations r join rdb$relation_fields f "
        "on f.rdb$relation_name = r.rdb$relation_name and f.rdb$field_name = 'ID' "
        "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null"));
    int tables = 0;
    for (q.open(); !q.eof(); q.next()) {
        ++tables;
        // For PERSON the name built is GEN_PERSON_ID.
        const QString gen = QStringLiteral("GEN_") + q.value(0).toString() + QStringLiteral("_ID");
        EXPECT_TRUE(exists(QStringLiteral("select count(*) from rdb$generators where rdb$generator_name = :N"), gen)) << gen.toStdString();
    }
    // Guards against the join finding almost nothing, which would let the loop pass with only a
    // few checks.
    EXPECT_GT(tables, 30);

    const QString proc = QStringLiteral("select count(*) from rdb$procedures where rdb$procedure_name = :N");
    for (const char *p : {"SP_GET_NUMMER", "SP_GET_NUMMER_INTERN", "SP_SET_NUMMER", "SP_GET_FEHLERARTEN", "SP_GET_FKOSTEN",
                          "SP_IMPORT_ARTIKEL", "SP_IMPORT_MATERIAL", "SP_SET_GEN_TO_MAX_ID", "SP_GET_KTKLIENT",
                          "SP_GET_AVERTRAG"})
        EXPECT_TRUE(exists(proc, QString::fromLatin1(p))) << p;
}

TEST(Schema, DatabaseAssignsIdsAndKeepsThePersonName)
{
    TestDb t;
    Transaction w(&t.db());
    Query q(&t.db(), &w);
    struct Case { QVariant last, first; QString expected; } cases[] = {
        {QStringLiteral("Müller"), QStringLiteral("Anna"), QStringLiteral("Müller, Anna")},
        {QStringLiteral("Müller"), QVariant(), QStringLiteral("Müller")},
        {QVariant(), QStringLiteral("Anna"), QStringLiteral("Anna")},
    };
    for (const Case &c : cases) {
        // RETURNING makes exec hand back the new row, which is read through value(0) and value(1)
        // on the same query.
        q.setSql(QStringLiteral("insert into PERSON (NACHNAME, VORNAME) values (:L, :F) returning ID, PERSONEN_NAME"));
        q.setParam(QStringLiteral("L"), c.last);
        q.setParam(QStringLiteral("F"), c.first);
        q.exec();
        // ID is left out of the insert, so a positive value shows that the database assigned it.
        EXPECT_GT(q.value(0).toInt(), 0);
        // With both names the result is "last, first"; with one missing, the comma goes and only
        // the other name remains.
        EXPECT_EQ(q.value(1).toString(), c.expected);
    }
    w.commit();
}

TEST(Schema, ChangesOfMasterTablesAreProtocolled)
{
    TestDb t;
    Transaction r0(&t.db(), Transaction::readParams());
    // Only the difference is checked, since a new database may already hold protocol rows.
    const int before = Query::selectValue(r0, QStringLiteral("select count(*) from LOG$PROTOKOLL")).toInt();
    r0.commit();
    Transaction w(&t.db());
    Query q(&t.db(), &w);
    q.setSql(QStringLiteral("insert into PERSON (NACHNAME) values ('Protokoll') returning ID"));
    q.exec();
    const int id = q.value(0).toInt();
    // The delete below calls no setParam and runs with :ID still bound from the update.
    q.setSql(QStringLiteral("update PERSON set VORNAME = 'Paul' where ID = :ID"));
    q.setParam(QStringLiteral("ID"), id);
    q.exec();
    q.setSql(QStringLiteral("delete from PERSON where ID = :ID"));
    q.exec();
    w.commit();
    Transaction r(&t.db(), Transaction::readParams());
    // One protocol row each for the insert, the update and the delete.
    EXPECT_EQ(Query::selectValue(r, QStringLiteral("select count(*) from LOG$PROTOKOLL")).toInt(), before + 3);
}

TEST(Schema, OlderDatabaseIsUpgradedInPlaceKeepingItsData)
{
    const auto scripts = Schema::scripts(TestDb::schemaDir());
    // Two scripts are needed so that there is a version below the latest to start from.
    ASSERT_GE(scripts.size(), 2);
    const int latest = scripts.last().version;
    const int previous = scripts[scripts.size() - 2].version;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("alt.fdb"));
    // createAt with a version builds the database only up to that script, here the one before the
    // latest.
    TestDb::createAt(path, previous);
    Database d;
    ConnectionParams p;
    p.database = path;
    d.setParams(p);
    d.open();
    EXPECT_EQ(Schema::currentVersion(d), previous);
    {
        Transaction w(&d);
        Query q(&d, &w);
        // A row written before the upgrade must still be there after it.
        q.setSql(QStringLiteral("insert into PERSON (NACHNAME) values ('Bestand')"));
        q.exec();
        w.commit();
    }
    // upgrade returns the version it reached.
    EXPECT_EQ(Schema::upgrade(d, TestDb::schemaDir()), latest);
    EXPECT_EQ(Schema::currentVersion(d), latest);
    Transaction r(&d, Transaction::readParams());
    EXPECT_EQ(Query::selectValue(r, QStringLiteral("select count(*) from PERSON where NACHNAME = 'Bestand'")).toInt(), 1);
    r.commit();
    // A second run has nothing to do.
    EXPECT_EQ(Schema::upgrade(d, TestDb::schemaDir()), latest);
}

TEST(Schema, LookupTextsForTheTextileTradeReplaceOnlyUntouchedSeedTexts)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("alt.fdb"));
    // Built at schema version 11, so the upgrade then applies the later scripts holding the
    // trade's lookup texts.
    TestDb::createAt(path, 11);
    Database d;
    ConnectionParams p;
    p.database = path;
    d.setParams(p);
    d.open();
    {
        // The administrator had already given person type 3 a name of the firm's own.
        Transaction w(&d);
        Query q(&d, &w);
        q.setSql(QStringLiteral("update APP$PERSONENTYP set BEZEICHNUNG = 'Handelsagentur' where ID = 3"));
        q.exec();
        w.commit();
    }
    // The return value is not checked here, only the texts the upgrade leaves behind.
    Schema::upgrade(d, TestDb::schemaDir());
    Transaction r(&d, Transaction::readParams());
    // Each row gives a table, an ID and the text expected after the upgrade. APP$PERSONENTYP 3
    // must keep the name set above.
    const struct { const char *table; int id; const char *text; } cases[] = {
        {"APP$FIRMENTYP", 1, "Filiale"},
        {"APP$FIRMENTYP", 3, "Kunde"},
        {"APP$PERSONENTYP", 1, "Mitarbeiter"},
        {"APP$PERSONENTYP", 2, "Kontaktperson"},
        {"APP$PERSONENTYP", 3, "Handelsagentur"},
        {"APP$KOSTENTRAEGERTYP", 8, "Verband"},
        {"APP$FUNKTIONENPERSON", 40, "Qualitätssicherung"},
    };
    // The table name is spliced in with arg because SQL cannot bind an identifier as a parameter,
    // while the ID is bound.
    for (const auto &c : cases)
        EXPECT_EQ(Query::selectValue(r, QStringLiteral("select BEZEICHNUNG from %1 where ID = :ID").arg(QLatin1String(c.table)),
                                     {{QStringLiteral("ID"), c.id}})
                      .toString(),
                  QString::fromUtf8(c.text))
            << c.table << " " << c.id;
    r.commit();
}
