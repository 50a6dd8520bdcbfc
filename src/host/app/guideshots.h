#pragma once
// The pictures of the users' guide ("docs/Erste-Schritte.md"), taken by the program itself on a
// tenant with data (the sample tenant of --demo): the own company and a branch, an employee, a
// supplier marked "Favorit", the defect list, the new-defect dialog, the defect dialog with its
// marked required fields and its follow-up page, and the printed defect form in the preview.

#include <QString>
#include <deque>
#include <functional>

class MainWindow;

namespace hostapp {

// Appends the steps that take the guide's pictures (PNG files "erste-schritte-*.png" in `dir`)
// to `steps`; each step runs after the previous one was laid out and painted.
void AddGuideShots(MainWindow *window, const QString &dir, std::deque<std::function<void()>> &steps);

} // namespace hostapp
