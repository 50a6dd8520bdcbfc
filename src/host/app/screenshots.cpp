/*
 * Takes pictures of what a user sees by running a queue of steps, each one started by a timer 400
 * ms after the previous one so that windows are laid out and painted first; once the queue is
 * empty or the main window is gone, the application quits. TakeScreenshots fills the queue in
 * order: main window, module menu, settings pages, each non-modal module alone, all of them tiled,
 * one maximised with a second one opened from the menu, the dossier pages, a file dialog, then the
 * guide pictures. Dialogs are scripted to answer Cancel and print their text to stderr. The Run
 * lives in a shared_ptr held by the pending timer lambda, while the step lambdas hold raw Run and
 * MainWindow pointers.
 */
#include "screenshots.h"

#include "guideshots.h"
#include "mainwindow.h"
#include "systemeinstellung.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/win95form.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <cstdio>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <memory>

namespace hostapp {

namespace {

struct Run
{
    // A QPointer, so next() notices when the main window has been destroyed.
    QPointer<MainWindow> w;
    QDir dir;
    // A deque because a step may push further steps to the front while the queue runs.
    std::deque<std::function<void()>> steps;

    // Each step runs after the previous one had time to be laid out and painted.
    void next(const std::shared_ptr<Run> &self)
    {
        if (steps.empty() || !w) {
            QApplication::quit();
            return;
        }
        // The step is taken off before it runs, so steps it pushes to the front come ahead of all
        // remaining ones.
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
        // The copy of `self` in the timer lambda keeps the Run alive across the wait.
        QTimer::singleShot(400, w, [self]() { self->next(self); });
    }
    void saveScreen(const QString &name)
    {
        // Grabs the whole screen rather than one widget, so popup menus and separate dialogs
        // appear in the picture.
        if (QScreen *scr = w->screen())
            scr->grabWindow(0).save(dir.filePath(name));
    }
};

// Replaces each character that is no letter or digit: "Drucker 1/2" becomes "Drucker_1_2".
QString safeName(const QString &s)
{
    QString out;
    for (QChar c : s)
        out += c.isLetterOrNumber() ? c : QLatin1Char('_');
    return out;
}

} // namespace

void TakeScreenshots(MainWindow *window, const QString &dirPath)
{
    QDir().mkpath(dirPath);
    // Nobody sits at a picture run: every message and question a window asks on the way is
    // answered with Cancel and written to standard error.
    Dialogs::setScripted(true, [](const QString &what) { fprintf(stderr, "%s\n", qPrintable(what)); });
    auto run = std::make_shared<Run>();
    run->w = window;
    run->dir = QDir(dirPath);
    MainWindow *w = window;
    Run *r = run.get();
    // Only this first picture grabs the main window widget itself.
    r->steps.push_back([r, w]() { w->grab().save(r->dir.filePath(QStringLiteral("hauptfenster.png"))); });
    // The menu is opened in one step and pictured in the next, so it has been painted by then.
    r->steps.push_back([w]() { w->moduleMenu()->popup(w->mapToGlobal(QPoint(60, 24))); });
    r->steps.push_back([r]() {
        r->saveScreen(QStringLiteral("menue.png"));
        if (QWidget *pop = QApplication::activePopupWidget())
            pop->close();
    });
    // The settings dialog, page by page.
    r->steps.push_back([r, w]() {
        // The dialog exists only within this step; processEvents after show and after each tab
        // change lets it lay out before each grab.
        TSystemEinstellungForm dlg(Dm::DatenModul()->Database(), w);
        dlg.show();
        QApplication::processEvents();
        if (auto *tabs = dlg.findChild<QTabWidget *>(QStringLiteral("PC"))) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                dlg.grab().save(r->dir.filePath(QStringLiteral("systemeinstellungen-%1.png").arg(safeName(tabs->tabText(i)))));
            }
        } else {
            dlg.grab().save(r->dir.filePath(QStringLiteral("systemeinstellungen.png")));
        }
        dlg.done(0);
    });
    // Every module window alone, then all of them side by side.
    QStringList classes;
    // Looks at the module menu as it is now, so it must already be built: each top-level entry, or
    // the entries of its submenu, is looked up by object name, and classes flagged ffModal are
    // left out.
    for (QAction *a : w->moduleMenu()->actions()) {
        QList<QAction *> entries{a};
        if (a->menu())
            entries = a->menu()->actions();
        for (QAction *e : entries)
            if (const Modinfo::ClassEntry *c = Modinfo::FindClass(e->objectName()); c && !(c->manifest->Flags & ffModal))
                classes << c->className;
    }
    for (const QString &cls : classes) {
        // Two steps per class: open it, then picture it and close all sub-windows before the next
        // class.
        r->steps.push_back([cls]() { Modinfo::RunForm(cls, {}, -1, nullptr); });
        r->steps.push_back([r, w, cls]() {
            w->grab().save(r->dir.filePath(QStringLiteral("modul-%1.png").arg(cls)));
            for (QMdiSubWindow *sw : w->mdiArea()->subWindowList())
                sw->close();
        });
    }
    if (!classes.isEmpty()) {
        r->steps.push_back([classes]() {
            for (const QString &cls : classes)
                Modinfo::RunForm(cls, {}, -1, nullptr);
        });
        r->steps.push_back([w]() { w->tileWindows(); });
        r->steps.push_back([r, w]() {
            w->grab().save(r->dir.filePath(QStringLiteral("nebeneinander.png")));
            for (QMdiSubWindow *sw : w->mdiArea()->subWindowList())
                sw->close();
        });
    }
    // One window maximised, a second one opened from the menu.
    if (classes.size() >= 2) {
        // Two windows that stand on their own (the company lists close again without a company).
        auto pick = [&classes](const QString &wanted, const QString &otherwise) {
            return classes.contains(wanted) ? wanted : otherwise;
        };
        // The named classes are preferred when present; otherwise the first and last collected
        // class are used.
        const QString first = pick(QStringLiteral("TFehlerVerwaltungForm"), classes.first());
        const QString second = pick(QStringLiteral("TPersonForm"), classes.last());
        r->steps.push_back([w, first]() {
            Modinfo::RunForm(first, {}, -1, nullptr);
            if (QMdiSubWindow *sw = w->mdiArea()->activeSubWindow())
                sw->showMaximized();
        });
        r->steps.push_back([w, second]() {
            // Opens the second window through its menu entry, as a user would; only without such
            // an entry is RunForm called directly.
            if (QAction *a = w->findAction(QStringLiteral("Module/") + Modinfo::FindClass(second)->manifest->Description.trimmed()))
                a->trigger();
            else
                Modinfo::RunForm(second, {}, -1, nullptr);
        });
        r->steps.push_back([r, w]() {
            w->grab().save(r->dir.filePath(QStringLiteral("maximiert-zweites-fenster.png")));
            for (QMdiSubWindow *sw : w->mdiArea()->subWindowList())
                sw->close();
        });
    }
    // The company dossier on every page.
    if (Modinfo::FindClass(QStringLiteral("TFrmBetriebsmappe"))) {
        // Looks the tree up again on each call through the open dossier forms, by the object name
        // "tvOptionen".
        auto dossierTree = []() -> QTreeWidget * {
            for (TWin95Form *f : Modinfo::OpenForms(QStringLiteral("TFrmBetriebsmappe")))
                if (auto *tree = f->findChild<QTreeWidget *>(QStringLiteral("tvOptionen")))
                    return tree;
            return nullptr;
        };
        r->steps.push_back([]() { Modinfo::RunForm(QStringLiteral("TFrmBetriebsmappe"), {}, -1, nullptr); });
        r->steps.push_back([r, w, dossierTree]() {
            QTreeWidget *tree = dossierTree();
            if (!tree)
                return;
            // Only items with a parent count as pages.
            QList<QTreeWidgetItem *> pages;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->parent())
                    pages << *it;
            // Each page a step of its own, so that it is laid out and painted before the picture.
            for (int i = int(pages.size()) - 1; i >= 0; --i) {
                const QString caption = pages.at(i)->text(0);
                r->steps.push_front([r, w, dossierTree, caption]() {
                    QTreeWidget *t = dossierTree();
                    if (!t)
                        return;
                    for (QTreeWidgetItemIterator it(t); *it; ++it)
                        if ((*it)->parent() && (*it)->text(0) == caption)
                            t->setCurrentItem(*it);
                    // The picture is taken 300 ms after the page is selected, within the 400 ms
                    // before the next step starts.
                    QTimer::singleShot(300, w, [r, w, caption]() {
                        if (w)
                            w->grab().save(r->dir.filePath(QStringLiteral("betriebsmappe-%1.png").arg(safeName(caption))));
                    });
                });
            }
        });
        r->steps.push_back([w]() {
            for (QMdiSubWindow *sw : w->mdiArea()->subWindowList())
                sw->close();
        });
    }
    // A file dialog, as every part of the program shows one.
    r->steps.push_back([r, w]() {
        // The data folder: it holds files and folders to show.
        auto *dlg = new QFileDialog(w, QStringLiteral("Datei öffnen"), Cfg::InstallDir());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        // The object name lets the next step find the dialog among the main window's children.
        dlg->setObjectName(QStringLiteral("ScreenshotFileDialog"));
        dlg->setViewMode(QFileDialog::Detail);
        dlg->show();
    });
    r->steps.push_back([r, w]() {
        if (auto *dlg = w->findChild<QFileDialog *>(QStringLiteral("ScreenshotFileDialog"))) {
            r->saveScreen(QStringLiteral("dateidialog.png"));
            dlg->close();
        }
    });
    // The pictures of the users' guide.
    AddGuideShots(w, dirPath, r->steps);
    // The first step starts 300 ms after the call; the captured `run` holds the Run alive until
    // then.
    QTimer::singleShot(300, w, [run]() { run->next(run); });
}

} // namespace hostapp
