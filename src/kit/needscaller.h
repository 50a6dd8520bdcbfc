#pragma once
// A window that only works when another window hands it its subject (the note editor needs a
// defect, the company lists need a company) but was opened on its own from the "Module" menu:
// instead of an empty window the user reads what it needs and where to open it, and the window
// closes again.

#include <QString>
#include <functional>

class TWin95Form;

namespace kit {

// True when `form` stands on its own (an MDI window, a window or modal dialog of its own), not
// embedded in another form such as the dossier.
bool StandsAlone(const TWin95Form *form);

// Once the form is shown, and only while `missing` still says so (a caller may hand the subject
// over right after showing it): tells the user `what` and closes the form (a modal form ends
// with Cancel).
void ExplainAndClose(TWin95Form *form, const QString &what, std::function<bool()> missing);

} // namespace kit
