#pragma once
// Person test data in bulk: persons of the three seeded types with names, addresses, telephone
// numbers, birth data, titles, company links and remarks of one, two or many lines, as an office
// keeps them (some cities and streets carry the stray line breaks and leading commas of old
// imports). Written by EXECUTE BLOCK loops inside the server; the rows depend only on the options
// and on the rows already there, never on the clock or on random numbers.

#include <QString>

namespace db { class Database; }

namespace testing_fd {

// Bump when the rows FillPersons writes change, so cached databases are built again.
constexpr int kPersonDataVersion = 1;

struct PersonDataOptions
{
    int persons = 300;        // PERSON rows, every `deletedEvery`-th soft-deleted
    int deletedEvery = 29;    // 0: none deleted
    int companies = 6;        // FIRMEN rows the persons work for (every fourth person)
};

struct PersonDataInfo
{
    qint64 firstPersonId = 0, lastPersonId = 0;   // contiguous
    int persons = 0;          // written
    int deleted = 0;          // of them soft-deleted
    int byType[4] = {0, 0, 0, 0};   // not deleted, by TYP 1..3
};

// Fills `db` (a database with the full schema) and commits. Throws db::DbError on failure.
PersonDataInfo FillPersons(db::Database &db, const PersonDataOptions &options = {});

} // namespace testing_fd
