#pragma once
// "Datei › Beispieldaten anlegen…": creates the sample tenant "Beispiel" in the data folder as a
// long job (progress dialog with a cancel button that works while the data are written) and then
// switches the program to it; an existing one is never written to but offered to be opened.

#include <QString>

class MainWindow;
class QMenu;
class QAction;

namespace hostapp {

// Adds the entry to the window's "Datei" menu; it is on while the program is logged in.
QAction *AddDemoEntry(MainWindow *window, QMenu *fileMenu);

// What the entry does.
void CreateDemoAndOpen(MainWindow *window);

// Switches the program to another tenant of the data folder: every window is closed (asking about
// unsaved input as when the program ends), then the tenant's database is opened and the user logs
// in as at the start. False when a window stayed open because the user kept it, or when the new
// tenant could not be opened or the login was cancelled (the program then stays with the
// tenant it had).
bool SwitchTenant(MainWindow *window, const QString &tenant);

} // namespace hostapp
