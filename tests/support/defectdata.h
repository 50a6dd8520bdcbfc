#pragma once
// Defect test data in bulk: companies of the three defect roles, employees and contact persons,
// articles with customer prices and bills of materials, materials, defect kinds with cost factors
// and any number of defects with their kinds (FE_ART), cost rows (FKOSTEN) and notes (FENOTIZ).
//
// Everything is written by EXECUTE BLOCK loops inside the server, so a million defects take
// seconds rather than minutes. The data depend only on the options and on the rows already in
// the database (IDs are reserved from the generators), never on the clock or on random numbers:
// two runs on equal databases give equal rows.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db { class Database; }

namespace testing_fd {

// Bump when the rows FillDefects writes change, so cached databases are built again.
constexpr int kDefectDataVersion = 2;

struct DefectDataOptions
{
    int defects = 1000;          // FEHLER rows
    int kindsPerDefect = 2;      // FE_ART rows per defect (at most the number of active kinds)
    int costsPerDefect = 2;      // FKOSTEN rows per defect (at most the number of active kinds)
    // FENOTIZ rows per defect (soft-deleted defects have theirs too). Each note has a subject, a
    // text of several lines with umlauts, quotes and ";", options over bits 0..5, STATUS 1 for
    // every fourth, a due date for two of three (every other one of them at 00:00), an employee as
    // PERSONALID and a creation time spread over the defect's first weeks. With notes, every third
    // employee has no e-mail address.
    int notesPerDefect = 0;
    int companiesPerType = 40;   // material suppliers (2), customers (3), article suppliers (4) each
    int contactsPerCustomer = 2; // contact persons (type 2) of each customer
    int employees = 30;          // persons of type 1 who discover defects
    int articles = 300;          // with one price per customer of a few customers and a bill of materials
    int materials = 200;
    int extraKinds = 8;          // active kinds added to the six of a new database (IDs fall with SORTIERUNG)
    int years = 6;               // DATUM spread over this many years up to `lastDay`
    QDate lastDay = QDate(2026, 6, 30);
    bool protocol = false;       // keep the change protocol trigger of FEHLER running while filling
    int batch = 50000;           // defects per EXECUTE BLOCK (each committed on its own)
};

// What FillDefects wrote (all ID ranges are contiguous).
struct DefectDataInfo
{
    qint64 firstDefectId = 0, lastDefectId = 0;
    qint64 firstCompanyId = 0;   // companiesPerType material suppliers, then customers, then article suppliers, then the own company
    qint64 firstEmployeeId = 0;  // employees, then the contacts (customer by customer)
    qint64 firstContactId = 0;
    qint64 firstArticleId = 0, firstMaterialId = 0;
    qint64 firstNoteId = 0, lastNoteId = 0; // note j (0-based) of defect i: firstNoteId + i * notesPerDefect + j
    QVector<qint64> kindIds;     // the active kinds in SORTIERUNG order
    QStringList kindNames;       // their BEZEICHNUNG, same order
    // Counts of the defects by status code in the data written (0, 10, 20).
    qint64 open = 0, inProgress = 0, closed = 0;
    // Notes: all written, those of soft-deleted defects, and the hidden ones (STATUS 1) among the
    // notes of defects that are not deleted.
    qint64 notes = 0, notesOfDeleted = 0, hiddenNotes = 0;
    double seconds = 0;          // wall time of the whole fill
    double defectSeconds = 0;    // of the defect loops alone (notes included)
    double noteSeconds = 0;      // of the note loops alone
};

// Fills `db` (a database with the full schema) and commits. Throws db::DbError on failure.
DefectDataInfo FillDefects(db::Database &db, const DefectDataOptions &options = {});

// The defect kinds' list as the defect list and the defect dialog expect it: "BEZEICHNUNG=ID"
// of the active kinds in SORTIERUNG order.
QStringList DefectKindList(db::Database &db);

// A short hash of the schema scripts in `schemaDir` (file names and contents), for naming
// cached databases that must be rebuilt when the schema changes.
QString SchemaHash(const QString &schemaDir);

} // namespace testing_fd
