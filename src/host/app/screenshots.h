#pragma once
// --screenshots DIR: pictures of what a user sees, taken one after another once the program is
// ready, then the program ends. For looking at the windows under a virtual display
// (xvfb-run -a -s "-screen 0 1280x800x24").

#include <QString>

class MainWindow;

namespace hostapp {

// The main window, its module menu, each page of the settings dialog, each module window alone
// and all of them side by side ("Fenster › Nebeneinander"); PNG files in `dir`.
void TakeScreenshots(MainWindow *window, const QString &dir);

} // namespace hostapp
