/*
 * Builds a queue of steps that open forms and dialogs of the current tenant and save grabs of them
 * as PNG files; the caller runs one step after another. Forms are opened through Modinfo::RunForm,
 * using the first matching row ID read from the tenant's database. A modal dialog is started by a
 * zero timer, so the step that opens it returns first; the following steps find it through
 * QApplication::activeModalWidget and end it. Every picture depends on the step before it, so the
 * order of push_back calls is the order of the pictures.
 */
#include "guideshots.h"

#include "mainwindow.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/win95form.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace hostapp {

namespace {

// The first ID that `select` finds in the tenant's database, 0 when none.
qint64 FirstId(const QString &select)
{
    // Without an attached tenant database there is nothing to read, and the result is 0.
    db::Database *d = Dm::DatenModul()->Database();
    if (!d)
        return 0;
    db::Transaction tr(d, db::Transaction::readParams());
    tr.start();
    const QVariant v = db::Query::selectValue(tr, select);
    tr.commit();
    // A missing row and a NULL value both give 0, which the callers treat as "no record".
    return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
}

void CloseAll(MainWindow *w)
{
    // Each sub window is asked to close. Unlike in SwitchTenant, one that stays open is not
    // checked for.
    for (QMdiSubWindow *sw : w->mdiArea()->subWindowList())
        sw->close();
}

TWin95Form *ActiveForm(MainWindow *w)
{
    QMdiSubWindow *sw = w->mdiArea()->activeSubWindow();
    // Null when there is no active sub window or when its widget is not a TWin95Form.
    return sw ? qobject_cast<TWin95Form *>(sw->widget()) : nullptr;
}

// The modal window the program shows now (a dialog opened by a step before), if any.
QWidget *Modal()
{
    QWidget *m = QApplication::activeModalWidget();
    return m && m->isVisible() ? m : nullptr;
}

void EndModal(QWidget *m)
{
    // A TWin95Form ends its modal run through CancelModal; any other widget is closed, and null is
    // ignored.
    if (auto *f = qobject_cast<TWin95Form *>(m))
        f->CancelModal();
    else if (m)
        m->close();
}

QAction *MenuEntry(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    // Depth-first search through the menu and its submenus. The text, with '&' removed, must match
    // exactly or be followed by " –"; for example, "&Vorschau – Mangelbogen" matches "Vorschau".
    for (QAction *a : menu->actions()) {
        QString t = a->text();
        t.remove(QLatin1Char('&'));
        if (t == text || t.startsWith(text + QLatin1String(" \u2013")))
            return a;
        if (a->menu())
            if (QAction *hit = MenuEntry(a->menu(), text))
                return hit;
    }
    return nullptr;
}

} // namespace

void AddGuideShots(MainWindow *w, const QString &dirPath, std::deque<std::function<void()>> &steps)
{
    const QDir dir(dirPath);
    // A null widget saves nothing. Otherwise the file is named "erste-schritte-<name>.png" in the
    // folder; for example, name "2-filiale" gives "erste-schritte-2-filiale.png".
    auto save = [dir](QWidget *what, const QString &name) {
        if (what)
            what->grab().save(dir.filePath(QStringLiteral("erste-schritte-%1.png").arg(name)));
    };
    // Returns a step rather than running now. `where` is inserted as-is into the select. Without a
    // matching row the form is opened with an empty argument list and -1 instead of the ID and 0.
    auto openCompany = [w](const char *where) {
        return [w, where] {
            CloseAll(w);
            const qint64 id = FirstId(QStringLiteral("select first 1 ID from FIRMEN where DD is NULL and %1 order by ID")
                                          .arg(QLatin1String(where)));
            Modinfo::RunForm(QStringLiteral("TFirmaForm"), id > 0 ? QVariantList{id} : QVariantList{}, id > 0 ? 0 : -1, nullptr);
            // The form is maximized, so the grab of the main window shows it filling the MDI area.
            if (QMdiSubWindow *sw = w->mdiArea()->activeSubWindow())
                sw->showMaximized();
        };
    };
    // The own company, a branch, an employee with the branch, a supplier marked "Favorit".
    steps.push_back(openCompany("TYP = 0"));
    steps.push_back([w, save] { save(w, QStringLiteral("1-eigene-firma")); });
    steps.push_back(openCompany("TYP = 1"));
    steps.push_back([w, save] { save(w, QStringLiteral("2-filiale")); });
    steps.push_back([w] {
        CloseAll(w);
        const qint64 id = FirstId(QStringLiteral("select first 1 ID from PERSON where DD is NULL and TYP = 1 and FIRMEN_ID is not NULL order by ID"));
        Modinfo::RunForm(QStringLiteral("TPersonForm"), id > 0 ? QVariantList{id} : QVariantList{}, id > 0 ? 0 : -1, nullptr);
        if (QMdiSubWindow *sw = w->mdiArea()->activeSubWindow())
            sw->showMaximized();
    });
    steps.push_back([w, save] { save(w, QStringLiteral("3-mitarbeiter")); });
    steps.push_back(openCompany("TYP in (2, 4) and KENNZEICHEN = 1"));
    steps.push_back([w, save] { save(w, QStringLiteral("4-favorit")); });

    // The defect list, then a new defect and the defect dialog on its two pages.
    steps.push_back([w] {
        CloseAll(w);
        Modinfo::RunForm(QStringLiteral("TFehlerVerwaltungForm"), {}, -1, nullptr);
        if (QMdiSubWindow *sw = w->mdiArea()->activeSubWindow())
            sw->showMaximized();
    });
    steps.push_back([w, save] { save(w, QStringLiteral("5-fehlerliste")); });
    // The dialogs are modal: each opens from the event loop after its step has returned, and the
    // next steps run inside its own loop until one of them ends it.
    steps.push_back([w] {
        // RunCommand opens a modal dialog whose own loop would block this step; the zero timer
        // starts it after the step has returned.
        if (TWin95Form *f = ActiveForm(w))
            QTimer::singleShot(0, f, [f] { f->RunCommand(fcNew); });
    });
    // The dialog was opened by the previous step. It is grabbed and then ended, so the next step
    // again sees the defect list.
    steps.push_back([save] {
        QWidget *m = Modal();
        save(m, QStringLiteral("6-neuer-fehler"));
        EndModal(m);
    });
    steps.push_back([w] {
        if (TWin95Form *f = ActiveForm(w))
            if (auto *nav = f->findChild<TExtNavigator *>())
                QTimer::singleShot(0, nav, [nav] { nav->click(TExtNavigator::nbEdit); });
    });
    // The dialog is left open, because the next two steps switch its page and grab it again.
    steps.push_back([save] { save(Modal(), QStringLiteral("7-fehlerdialog")); });
    steps.push_back([save] {
        QWidget *m = Modal();
        // The tab widget is found by its object name "PC"; index 1 is its second page.
        if (auto *pages = m ? m->findChild<QTabWidget *>(QStringLiteral("PC")) : nullptr)
            pages->setCurrentIndex(1);
    });
    steps.push_back([save] {
        QWidget *m = Modal();
        save(m, QStringLiteral("8-ablauf"));
        EndModal(m);
    });
    // The defect form of the current defect in the print preview.
    steps.push_back([w] {
        // The report submenu is found by its object name, and the preview entry is found by its
        // text through MenuEntry; the trigger is deferred for the same reason as above.
        if (auto *report = w->reportMenu()->findChild<QMenu *>(QStringLiteral("TMangelbogenForm")))
            if (QAction *preview = MenuEntry(report, QStringLiteral("Vorschau")))
                QTimer::singleShot(0, preview, [preview] { preview->trigger(); });
    });
    steps.push_back([w, save] {
        QWidget *m = Modal();
        // If no preview came up modally, the main window is grabbed instead, so a picture is
        // always written.
        save(m ? m : w, QStringLiteral("9-druckvorschau"));
        if (m)
            EndModal(m);
    });
    // The queue ends with every sub window closed.
    steps.push_back([w] { CloseAll(w); });
}

} // namespace hostapp
