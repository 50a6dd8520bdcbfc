#include "host/shellware/application.h"
#include "host/shellware/dialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // An English machine: the program must show German formats all the same.
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LC_ALL", "en_US.UTF-8");
    // The program's own application object: its safety net for event handlers and German formats.
    Shell::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // No test ever waits for a click: every dialog must have been answered in advance.
    Dialogs::setScripted(true, [](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    return RUN_ALL_TESTS();
}
