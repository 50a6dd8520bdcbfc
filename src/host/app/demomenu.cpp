/*
 * Adds the "Beispieldaten anlegen" entry to the file menu and carries out what it does: create the
 * sample tenant, then switch the running program to it. CreateDemoAndOpen first refuses a tenant
 * that is already open and only offers to open one whose folder exists, so existing data are never
 * written to. Otherwise createWithProgress runs CreateDemoTenant on a std::thread while a nested
 * event loop polls its progress, and the result is logged and shown. SwitchTenant then closes
 * every window and opens the tenant through a new Startup session, restoring the saved session
 * state when that fails; g_switched holds the session of the last successful switch until the next
 * one replaces it.
 */
#include "demomenu.h"

#include "demodata.h"
#include "mainwindow.h"
#include "startup.h"

#include "host/core/appoptions.h"
#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "host/shellware/win95form.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <atomic>
#include <thread>

namespace hostapp {

namespace {

// The session opened by the last switch (the program's first one belongs to main()). It goes
// when the next switch has succeeded.
QPointer<Startup> g_switched;

// Only the installation folder and the tenant name are set; every other field keeps the value of a
// default-constructed host::AppOptions.
host::AppOptions optionsFor(const QString &tenant)
{
    host::AppOptions o;
    o.home = Cfg::InstallDir();
    o.tenant = tenant;
    return o;
}

QString schemaFolder() { return host::schemaDir(QCoreApplication::applicationDirPath()); }

// Runs the creation on a worker thread while a progress dialog shows how far it is; its cancel
// button is read while the data are written. Returns when the worker is done.
DemoTenantResult createWithProgress(MainWindow *window)
{
    QProgressDialog dialog(QStringLiteral("Beispieldaten werden angelegt \u2026"), QStringLiteral("Abbrechen"), 0, 100, window);
    dialog.setObjectName(QStringLiteral("BeispieldatenFortschritt"));
    dialog.setWindowTitle(QStringLiteral("Beispieldaten anlegen"));
    dialog.setWindowModality(Qt::WindowModal);
    // A minimum duration of 0 shows the dialog at once. With autoClose and autoReset off, reaching
    // the maximum neither hides nor resets it; it is closed explicitly once the worker has ended.
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);

    // State shared by the worker and the GUI thread. The numbers and flags are atomics, and the
    // step text is a QString guarded by stepLock. result is written only by the worker and read
    // only after join.
    std::atomic<int> percent{0};
    std::atomic<bool> cancel{false}, done{false};
    QMutex stepLock;
    QString step;
    DemoTenantResult result;
    const host::AppOptions opts = optionsFor(DemoTenantName());
    const QString schema = schemaFolder();
    // The lambdas capture locals by reference; this is only valid because the worker is joined
    // before this function returns.
    std::thread worker([&]() {
        result = CreateDemoTenant(opts, schema, DemoOptions{}, [&](int p, const QString &what) {
            percent = p;
            {
                QMutexLocker l(&stepLock);
                step = what;
            }
            // Once the cancel button has been pressed, the callback returns false, which
            // DemoProgress defines as a cancel.
            return !cancel.load();
        });
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    // The worker sees the flag only at its next progress call. Until it returns, the label says
    // that it is cancelling, and the poll below stops overwriting that label.
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&]() {
        cancel = true;
        dialog.setLabelText(QStringLiteral("Wird abgebrochen \u2026"));
    });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (done) {
            loop.quit();
            return;
        }
        if (!cancel) {
            QMutexLocker l(&stepLock);
            dialog.setLabelText(QStringLiteral("Beispieldaten werden angelegt: %1 \u2026").arg(step));
        }
        dialog.setValue(std::min(99, percent.load()));
    });
    poll.start(50);
    // If the worker finished before this point, the loop is skipped. If it finishes just after
    // this check, the next 50 ms tick sees done and quits the loop.
    if (!done)
        loop.exec();
    // done is set as the worker's last step, so join waits only for the thread to exit before
    // result is read.
    worker.join();
    dialog.setValue(100);
    dialog.close();
    return result;
}

} // namespace

QAction *AddDemoEntry(MainWindow *window, QMenu *fileMenu)
{
    QAction *a = fileMenu->addAction(QStringLiteral("Beispieldaten &anlegen\u2026"), window,
                                     [window]() { CreateDemoAndOpen(window); });
    a->setObjectName(QStringLiteral("Beispieldaten"));
    a->setStatusTip(QStringLiteral("Den Mandanten \u201EBeispiel\u201C mit den Daten einer Textilfirma anlegen und öffnen"));
    // Only a logged-in program switches tenants: while it connects, the start owns the session.
    auto update = [window, a]() {
        // Evaluated on every aboutToShow, so the entry's state is recomputed each time the menu
        // opens. It needs an attached database and an enabled module menu.
        a->setEnabled(Dm::DatenModul()->Database() && window->moduleMenu()
                      && window->moduleMenu()->menuAction()->isEnabled());
    };
    QObject::connect(fileMenu, &QMenu::aboutToShow, a, update);
    return a;
}

void CreateDemoAndOpen(MainWindow *window)
{
    const QString name = DemoTenantName();
    // Creating is pointless while the sample tenant is the open one, so only a message is shown.
    if (User::CurMandant_Name() == name && Dm::DatenModul()->Database()) {
        Dialogs::message(window, QStringLiteral("Der Mandant \u201E%1\u201C ist bereits geöffnet.").arg(name));
        return;
    }
    const host::AppOptions opts = optionsFor(name);
    // An existing folder is never filled. The user may only open it, and "No" leaves everything as
    // it was.
    if (QFileInfo::exists(opts.tenantPath())) {
        if (Dialogs::question(window, QStringLiteral("Der Mandant \u201E%1\u201C ist bereits vorhanden. Beispieldaten werden "
                                                     "nur in einen neuen Mandanten geschrieben; der vorhandene bleibt "
                                                     "unverändert.\n\nDen Mandanten \u201E%1\u201C jetzt öffnen?").arg(name))
            == Dialogs::Yes)
            SwitchTenant(window, name);
        return;
    }
    const DemoTenantResult r = createWithProgress(window);
    // Only Created is logged as "Hinweis"; Cancelled, Exists and Failed are all logged as
    // "Fehler".
    Systools::Protocol::instance().add(r.status == DemoTenantResult::Created ? QStringLiteral("Hinweis") : QStringLiteral("Fehler"),
                                       QStringLiteral("Beispieldaten"), r.message);
    switch (r.status) {
    case DemoTenantResult::Created:
        window->statusBar()->showMessage(r.message);
        // A failed switch does not undo the creation. The tenant stays on disk, and the status
        // line says it can be chosen at the next start.
        if (!SwitchTenant(window, name))
            window->statusBar()->showMessage(QStringLiteral("Der Mandant \u201E%1\u201C wurde angelegt; er kann beim "
                                                            "nächsten Start gewählt werden.").arg(name));
        return;
    case DemoTenantResult::Cancelled:
        window->statusBar()->showMessage(r.message);
        return;
    // Failed and Exists both end here with a critical message.
    default:
        Dialogs::message(window, r.message, Dialogs::Icon::Critical);
        return;
    }
}

bool SwitchTenant(MainWindow *window, const QString &tenant)
{
    // Every window goes first, as when the program ends: their data belong to the old tenant.
    window->mdiArea()->closeAllSubWindows();
    // closeAllSubWindows leaves a window open when its close is refused. The switch then stops
    // before any session state has changed.
    if (!window->mdiArea()->subWindowList().isEmpty())
        return false;
    // Visible top-level forms outside the MDI area are closed too; one that refuses ends the
    // switch.
    for (TWin95Form *f : Modinfo::OpenForms())
        if (f->isWindow() && f->isVisible() && !f->close())
            return false;
    Modinfo::DestroyAllForms();

    // The old session stays attached until the new one is ready, so a failed switch keeps it.
    db::Database *before = Dm::DatenModul()->Database();
    // Saved so that a failed or cancelled login can restore the database, tenant, user, title and
    // menu state exactly.
    const QString beforeTenant = User::CurMandant_Name(), beforePath = User::CurMandant_Path();
    const QString beforeUser = User::CurUser_Name(), beforeTitle = window->windowTitle();
    const int beforeType = User::CurUser_Type(), beforeId = User::CurUser_ID();

    // An empty user name means the login asks for the user by dialog, as at an interactive start.
    auto *session = new Startup(optionsFor(tenant), schemaFolder(), QString(), window);
    QEventLoop loop;
    bool ok = false;
    QObject::connect(session, &Startup::ready, &loop, [&]() {
        ok = true;
        loop.quit();
    });
    QObject::connect(session, &Startup::failed, &loop, [&](int) { loop.quit(); });
    session->setWindow(window);
    session->start();
    // The nested loop runs until the session emits ready or failed; either signal quits it.
    loop.exec();
    if (!ok) {
        // The failed session is deleted first, and then the previous database pointer and user
        // data are put back.
        delete session;
        Dm::DatenModul()->setDatabase(before);
        User::SetCurrentMandant(beforeTenant, beforePath);
        User::SetCurrentUser(beforeUser, beforeType, beforeId);
        window->setWindowTitle(beforeTitle);
        window->setDatabaseFunctionsEnabled(before != nullptr);
        window->statusBar()->showMessage(QStringLiteral("Der Mandant \u201E%1\u201C bleibt geöffnet.").arg(beforeTenant));
        return false;
    }
    // Deletes the session of the previous switch. The first session belongs to main() and is never
    // held here; QPointer yields null when nothing is held or the object is already gone, and
    // deleting null does nothing.
    delete g_switched.data();
    g_switched = session;
    Systools::Dbg(QStringLiteral("Mandant gewechselt: %1 \u2192 %2").arg(beforeTenant, tenant));
    return true;
}

} // namespace hostapp
