#pragma once
// Sample data: the tenant "Beispiel" with the data of a German clothing maker as a new user meets
// it in the windows - the own company with its two branches, employees, material and article
// suppliers, customers with their contact persons (some of each marked "Favorit"), articles with
// colours, customer prices and bills of materials, materials, defects of the three defect types
// with their kinds, cost rows, notes and a few documents, spread over the twelve months before a
// given day.
//
// The data depend only on the options: the day the twelve months end on and the seed of the
// random choices. Everything goes into the database in one transaction; a failure or a cancel
// leaves neither rows nor files behind, and creating the tenant removes its half-made folder.

#include "host/core/appoptions.h"

#include <QDate>
#include <QString>
#include <exception>
#include <functional>

namespace db { class Database; }

namespace hostapp {

// The name of the sample tenant.
QString DemoTenantName();

struct DemoOptions
{
    QDate today;              // the twelve months end the day before; invalid: the current date
    quint64 seed = 2301;      // of the random choices
    int defects = 200;        // of the three types together
    int firstDefectNumber = 1001; // the numbers of a company that has documented defects for years
    int documentDefects = 12; // defects with files in their document folder
};

// What was written.
struct DemoCounts
{
    int companies = 0, favourites = 0, branches = 0, employees = 0, contacts = 0;
    int articles = 0, materials = 0, billLines = 0, prices = 0;
    int defects = 0, defectsByType[4] = {0, 0, 0, 0}, kinds = 0, costs = 0, notes = 0, files = 0;
};

// Called between steps with the share done (0..100) and what is being written; false cancels.
using DemoProgress = std::function<bool(int percent, const QString &step)>;

// Thrown when the progress callback cancelled; nothing was kept.
struct DemoCancelled : std::exception
{
    const char *what() const noexcept override { return "cancelled"; }
};

// The documents folder of a tenant's defects, as the defect dialog's document page finds it:
// <data folder>/Fehlerdok/<name of the folder that holds the tenant's folder>/ (with "/").
QString DefectDocumentRoot(const QString &dataFolder, const QString &tenantPath);

// Writes the sample data into `database` (a new tenant database: the schema and the seed lists of
// a new database, nothing else) and the documents into `documentRoot`/<defect number>/. A folder
// that already holds files (another tenant's defect of the same number) gets none. Throws
// db::DbError or DemoCancelled; then nothing is committed and the files written are gone again.
DemoCounts FillDemoData(db::Database &database, const QString &documentRoot, const DemoOptions &options,
                        const DemoProgress &progress = {});

struct DemoTenantResult
{
    enum Status { Created, Exists, Failed, Cancelled };
    Status status = Failed;
    QString message;          // German: what happened (for every status)
    QString tenantPath;
    DemoCounts counts;
};

// Creates the tenant "Beispiel" in the data folder `base.home` (its embedded database with the
// schema, the seed lists and the users of a new database) and fills it. An existing tenant of
// that name (its folder) is never touched: the result is Exists. After a failure or a cancel the
// tenant's folder is removed again.
DemoTenantResult CreateDemoTenant(const host::AppOptions &base, const QString &schemaFolder,
                                  const DemoOptions &options = {}, const DemoProgress &progress = {});

// `fehlerdoku --demo [--home DIR]`: creates the tenant without a window. Messages in German;
// 0 when it was created, 1 when it exists already or could not be created.
int runDemoCommand(int &argc, char **argv, const host::AppOptions &opts, const QString &executableDir);

} // namespace hostapp
