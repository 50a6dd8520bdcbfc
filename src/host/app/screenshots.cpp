#include "screenshots.h"

#include "guideshots.h"
#include "mainwindow.h"
#include "systemeinstellung.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

namespace hostapp {

namespace {

struct Run
{
    QPointer<MainWindow> w;
    QDir dir;
    std::deque<std::function<void()>> steps;

    // Each step runs after the previous one had time to be laid out and painted.
    void next(const std::shared_ptr<Run> &self)
    {
        if (steps.empty() || !w) {
            QApplication::quit();
            return;
        }
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
        QTimer::singleShot(400, w, [self]() { self->next(self); });
    }
    void saveScreen(const QString &name)
    {
        if (QScreen *scr = w->screen())
            scr->grabWindow(0).save(dir.filePath(name));
    }
};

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
    r->steps.push_back([r, w]() { w->grab().save(r->dir.filePath(QStringLiteral("hauptfenster.png"))); });
    r->steps.push_back([w]() { w->moduleMenu()->popup(w->mapToGlobal(QPoint(60, 24))); });
    r->steps.push_back([r]() {
        r->saveScreen(QStringLiteral("menue.png"));
        if (QWidget *pop = QApplication::activePopupWidget())
            pop->close();
    });
    // The settings dialog, page by page.
    r->steps.push_back([r, w]() {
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
    for (QAction *a : w->moduleMenu()->actions()) {
        QList<QAction *> entries{a};
        if (a->menu())
            entries = a->menu()->actions();
        for (QAction *e : entries)
            if (const Modinfo::ClassEntry *c = Modinfo::FindClass(e->objectName()); c && !(c->manifest->Flags & ffModal))
                classes << c->className;
    }
    for (const QString &cls : classes) {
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
        r->steps.push_back([r, w]() { w->grab().save(r->dir.filePath(QStringLiteral("nebeneinander.png"))); });
        r->steps.push_back([w]() {
            for (QMdiSubWindow *sw : w->mdiArea()->subWindowList())
                sw->close();
        });
    }
    // The pictures of the users' guide.
    AddGuideShots(w, dirPath, r->steps);
    QTimer::singleShot(300, w, [run]() { run->next(run); });
}

} // namespace hostapp
