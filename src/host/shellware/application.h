#pragma once
// The program's application object: one safety net for every event handler and slot, German
// formats for dates, times and numbers and Qt's own texts in German whatever the machine's locale
// is, and the focus back where it was when a modal dialog closes.
//
// Qt delivers every event (key presses, clicks, timers, queued slot calls) through notify(); an
// exception that leaves a handler is caught there, written to the protocol and shown to the user
// as its German message, and the program goes on with the next event. Without it the exception
// would unwind into Qt's event loop and end the process.

#include "shellware_global.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QIcon>

namespace Shell {

class FD_SHELLWARE_EXPORT Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // SIGTERM, SIGINT and SIGHUP (a session that ends, Strg+C, `kill`) become terminationRequested()
    // in the event loop, so that the program can close its windows in order (asking about
    // pending edits) instead of being stopped in the middle of a save. A second signal while the
    // first is being handled ends the program at once.
    void catchTerminationSignals();

    // The context text a failure in an event handler of `receiver` is recorded with: the class
    // of the form it belongs to, the receiver's name and the event ("TPersonForm.Vorname.KeyPress").
    static QString handlerContext(QObject *receiver, QEvent *event);

signals:
    void terminationRequested(int signal);

private:
    // A modal dialog (a message, a question, a modal form) that closes gives the focus back to
    // the widget that had it when the dialog opened.
    void followModalWindows(QObject *receiver, QEvent *event);
    QHash<QObject *, QPointer<QWidget>> m_modalOrigins;
};

// The program's icon (a sheet with a red mark), drawn for the usual sizes.
FD_SHELLWARE_EXPORT QIcon AppIcon();

// German (de_DE) as the default locale of every widget and every QLocale() the program makes.
FD_SHELLWARE_EXPORT void UseGermanFormats();

// A hint may have the form "short|long": the tool tip shows the short part, the status line the
// long one. A hint without "|" is both.
FD_SHELLWARE_EXPORT QString ShortHint(const QString &hint);
FD_SHELLWARE_EXPORT QString LongHint(const QString &hint);

} // namespace Shell
