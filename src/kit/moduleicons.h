#pragma once
// The icons of the module windows, one for each meaning. The record navigator has its own for
// its buttons (first, prior, next, last, insert, delete, edit, post, cancel, maintenance,
// refresh); none of these is used here for anything else.

#include <QIcon>

class QWidget;

namespace kit::icons {

enum class Meaning {
    CsvExport,          // write the listed records to a CSV file
    StammFiliale,       // assign to the tenant's own company
    CompaniesActive,    // the dossier lists active companies
    CompaniesArchived,  // the dossier lists archived companies
    CompaniesAll,       // the dossier lists active and archived companies
    DossierGroup,       // a group of pages in the dossier's page tree
    DossierPage,        // a page in the dossier's page tree
};

QIcon Icon(Meaning m, const QWidget *w);

} // namespace kit::icons
