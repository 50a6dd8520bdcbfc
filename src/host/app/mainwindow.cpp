#include "mainwindow.h"

#include "demomenu.h"
#include "protocolwindow.h"
#include "reports.h"
#include "systemeinstellung.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/application.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <map>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // The tool bar row is always there, as high as a tool bar with buttons and fields, whether
    // the active window brings tools or not: the work area and the windows in it never move
    // when another window becomes active.
    m_toolRow = new QToolBar(QStringLiteral("Werkzeugleiste"), this);
    m_toolRow->setObjectName(QStringLiteral("ToolRow"));
    m_toolRow->setMovable(false);
    m_toolRow->setFloatable(false);
    m_toolRow->toggleViewAction()->setVisible(false);
    m_toolRow->setContextMenuPolicy(Qt::PreventContextMenu);
    {
        QToolBar probe;
        probe.addAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("X"));
        probe.addWidget(new QComboBox);
        probe.addWidget(new QLineEdit);
        m_toolRow->setMinimumHeight(probe.sizeHint().height());
    }
    addToolBar(Qt::TopToolBarArea, m_toolRow);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MainWindow::subWindowActivated);
    statusBar()->showMessage(QStringLiteral("Bereit."));
    setWindowIcon(Shell::AppIcon());
    buildMenus();
    Modinfo::SetHost(this);
    resize(1024, 700);
}

void MainWindow::restoreWindowState()
{
    const QRect saved = Cfg::GetGlobalValue(QStringLiteral("MainWindow/Geometry")).toRect();
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    if (saved.isValid() && avail.intersects(saved)) {
        setGeometry(QRect(saved.topLeft(), saved.size().boundedTo(avail.size())));
    } else {
        // The first time: most of the screen, so that the windows of the modules fit side by side.
        const QSize size = (avail.size() * 0.9).expandedTo(QSize(1024, 700)).boundedTo(avail.size());
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, avail));
    }
    if (Cfg::GetGlobalValue(QStringLiteral("MainWindow/Maximized"), false).toBool())
        showMaximized();
    else
        show();
}

void MainWindow::setNoModulesNote(const QString &text)
{
    m_noModules = text;
    buildMenus();
    statusBar()->showMessage(text);
}

MainWindow::~MainWindow()
{
    // The windows and tool bars go with the main window; nothing is merged any more.
    disconnect(m_mdi, nullptr, this, nullptr);
    m_merged = nullptr;
    m_mergedSource = nullptr;
    if (Modinfo::CurrentHost() == this)
        Modinfo::SetHost(nullptr);
}

static QString menuGroupOf(const QString &description)
{
    const int dash = description.indexOf(QStringLiteral(" - "));
    return dash > 0 ? description.left(dash).trimmed() : QString();
}

void MainWindow::buildMenus()
{
    menuBar()->clear();
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Datei"));
    QAction *settings = file->addAction(QStringLiteral("&Systemeinstellungen\u2026"), this, &MainWindow::openSettings);
    m_settings = settings;
    settings->setStatusTip(QStringLiteral("Nummernkreise, Tabellen, Protokoll und Datenbankverbindung einstellen"));
    hostapp::AddDemoEntry(this, file);
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("&Beenden"), this, &QWidget::close);
    quit->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Q")), QKeySequence(QStringLiteral("Alt+F4"))});
    quit->setStatusTip(QStringLiteral("Programm beenden"));

    // Module menu: one entry per form manifest; forms that live only as pages of the settings dialog
    // or of the company dossier are left out. Descriptions "Gruppe - Titel" sharing a group form a
    // submenu.
    m_modules = menuBar()->addMenu(QStringLiteral("&Module"));
    m_modules->setObjectName(QStringLiteral("Module"));
    std::map<QString, QList<const Modinfo::ClassEntry *>> groups;
    QList<const Modinfo::ClassEntry *> forms;
    for (const Modinfo::ClassEntry *e : Modinfo::Classes()) {
        if (e->report)
            continue;
        const TModuleInfo &m = *e->manifest;
        bool page = false;
        for (const QString &l : m.LinkedForms)
            if (l.startsWith(QLatin1String("TSystemEinstellungForm."), Qt::CaseInsensitive))
                page = true;
        if (page || (m.Flags & ffHidding) || (!e->hasVar() && !(m.Flags & ffModal) && !(m.Flags & ffNoMDIChild)))
            continue; // pages embedded by others
        forms << e;
        groups[menuGroupOf(m.Description)] << e;
    }
    std::sort(forms.begin(), forms.end(), [](auto *a, auto *b) {
        return QString::localeAwareCompare(a->manifest->Description, b->manifest->Description) < 0;
    });
    QHash<QString, QMenu *> sub;
    for (const Modinfo::ClassEntry *e : forms) {
        const TModuleInfo &m = *e->manifest;
        const QString group = menuGroupOf(m.Description);
        QMenu *into = m_modules;
        QString text = m.Description.trimmed();
        if (!group.isEmpty() && groups[group].size() > 1) {
            if (!sub.contains(group))
                sub.insert(group, m_modules->addMenu(group));
            into = sub.value(group);
            text = text.mid(text.indexOf(QStringLiteral(" - ")) + 3).trimmed();
        }
        QAction *a = into->addAction(m.Icon, text);
        a->setObjectName(e->className);
        a->setStatusTip(m.Hint.isEmpty() ? m.Description.trimmed() : Shell::LongHint(m.Hint));
        a->setToolTip(Shell::ShortHint(m.Hint));
        const QString cls = e->className;
        connect(a, &QAction::triggered, this, [cls]() { Modinfo::RunForm(cls, {}, -1, nullptr); });
    }
    if (forms.isEmpty()) {
        QAction *none = m_modules->addAction(QStringLiteral("(keine Module installiert)"));
        none->setEnabled(false);
        none->setStatusTip(m_noModules);
        none->setToolTip(m_noModules);
    }

    // The record commands of the active form, with the usual keys.
    m_record = menuBar()->addMenu(QStringLiteral("&Datensatz"));
    m_record->setObjectName(QStringLiteral("Datensatz"));
    m_commands.clear();
    const struct { int command; const char *text; QKeySequence key; const char *tip; } commands[] = {
        {fcNew, "&Neu", QKeySequence::New, "Einen neuen Datensatz anlegen"},
        {fcSave, "&Speichern", QKeySequence::Save, "Die Änderungen des Datensatzes speichern"},
        {fcDelete, "&Löschen\u2026", QKeySequence(Qt::Key_Delete), "Den Datensatz nach Rückfrage löschen"},
        {fcRefresh, "&Aktualisieren", QKeySequence(Qt::Key_F5), "Die Liste neu aus der Datenbank lesen"},
        {fcSearch, "S&uchen", QKeySequence::Find, "In das Suchfeld der Liste wechseln"},
    };
    for (const auto &c : commands) {
        QAction *a = m_record->addAction(QString::fromUtf8(c.text));
        a->setShortcut(c.key);
        a->setStatusTip(QString::fromUtf8(c.tip));
        const int command = c.command;
        connect(a, &QAction::triggered, this, [this, command]() { runCommand(command); });
        m_commands.insert(command, a);
        if (command == fcDelete || command == fcSearch)
            m_record->insertSeparator(a);
    }
    // The open menu shows which commands the form can run now; while it is closed every command
    // stays on, so that its key reaches the form, which then decides.
    connect(m_record, &QMenu::aboutToShow, this, [this]() { updateCommands(true); });
    connect(m_record, &QMenu::aboutToHide, this, [this]() { updateCommands(false); });

    m_reports = menuBar()->addMenu(QStringLiteral("&Berichte"));
    m_reports->setObjectName(QStringLiteral("Berichte"));
    bool anyReport = false;
    for (const Modinfo::ClassEntry *e : Modinfo::Classes())
        if (e->report) {
            addReport(*e);
            anyReport = true;
        }
    if (!anyReport)
        m_reports->addAction(QStringLiteral("(keine Berichte installiert)"))->setEnabled(false);

    QMenu *extras = menuBar()->addMenu(QStringLiteral("E&xtras"));
    QAction *reload = extras->addAction(QStringLiteral("Nachschlagelisten neu laden"), this, &MainWindow::reloadLookups);
    m_reload = reload;
    reload->setStatusTip(QStringLiteral("Alle offenen Fenster laden ihre Auswahllisten neu aus der Datenbank"));
    QAction *proto = extras->addAction(QStringLiteral("Protokoll anzeigen"), this, &MainWindow::showProtocol);
    proto->setStatusTip(QStringLiteral("Fehlermeldungen und Hinweise dieser Sitzung"));

    m_window = menuBar()->addMenu(QStringLiteral("&Fenster"));
    m_window->setObjectName(QStringLiteral("Fenster"));
    connect(m_window, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);
    fillWindowMenu();

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("Ü&ber Fehlerdoku\u2026"), this, [this]() {
        Dialogs::message(this, QStringLiteral("Fehlerdoku %1\nDokumentation von Fehlern und Reklamationen\n\n"
                                              "Benutzer: %2\nMandant: %3")
                                   .arg(QStringLiteral(FD_VERSION), User::CurUser_Name(), User::CurMandant_Name()),
                         Dialogs::Icon::Information, QStringLiteral("Über Fehlerdoku"));
    });
    setDatabaseFunctionsEnabled(m_dbFunctions);
}

void MainWindow::setDatabaseFunctionsEnabled(bool on)
{
    m_dbFunctions = on;
    for (QAction *a : {m_settings, m_reload, m_modules ? m_modules->menuAction() : nullptr,
                       m_reports ? m_reports->menuAction() : nullptr, m_record ? m_record->menuAction() : nullptr})
        if (a)
            a->setEnabled(on);
}

void MainWindow::addReport(const Modinfo::ClassEntry &e)
{
    const auto *rm = static_cast<const TReportModuleInfo *>(e.manifest.get());
    QStringList path = rm->Ident.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (path.isEmpty())
        path << (rm->Description.isEmpty() ? e.className : rm->Description.trimmed());
    QMenu *into = m_reports;
    for (int i = 0; i + 1 < path.size(); ++i) {
        QMenu *found = nullptr;
        for (QAction *a : into->actions())
            if (a->menu() && a->text() == path.at(i))
                found = a->menu();
        into = found ? found : into->addMenu(path.at(i));
    }
    // Two reports under the same menu path (e.g. the customers and the bill of materials of an
    // article) are told apart by their descriptions.
    QString title = path.last();
    for (QAction *a : into->actions())
        if (a->menu() && !a->menu()->objectName().isEmpty() && a->property("reportTitle").toString() == title) {
            a->setText(title + QStringLiteral(" – ") + a->data().toString());
            title += QStringLiteral(" – ") + rm->Description;
        }
    QMenu *report = into->addMenu(title);
    report->menuAction()->setProperty("reportTitle", path.last());
    report->menuAction()->setData(rm->Description);
    report->setObjectName(e.className);
    report->menuAction()->setStatusTip(rm->Hint.isEmpty() ? rm->Description : Shell::LongHint(rm->Hint));
    const QString cls = e.className;
    const char *names[] = {"Vorschau", "Drucken", "Entwerfen"};
    const char *tips[] = {"Bericht am Bildschirm ansehen", "Bericht drucken", "Berichtsvorlage bearbeiten"};
    for (int action = 0; action < 3; ++action) {
        QAction *a = report->addAction(QString::fromUtf8(names[action]));
        a->setStatusTip(QString::fromUtf8(tips[action]));
        connect(a, &QAction::triggered, this, [this, cls, action]() {
            hostapp::runReport(cls, action, activeForm());
        });
    }
    connect(report, &QMenu::aboutToShow, this, [this, report, cls]() {
        const QList<QAction *> acts = report->actions();
        for (int action = 0; action < acts.size() && action < 3; ++action)
            acts.at(action)->setEnabled(hostapp::reportAllows(cls, action, activeForm()));
    });
}

QAction *MainWindow::findAction(const QString &path) const
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QList<QAction *> level = menuBar()->actions();
    QAction *hit = nullptr;
    for (const QString &p : parts) {
        hit = nullptr;
        for (QAction *a : level) {
            QString t = a->text();
            t.remove(QLatin1Char('&'));
            if (t == p) {
                hit = a;
                break;
            }
        }
        if (!hit)
            return nullptr;
        level = hit->menu() ? hit->menu()->actions() : QList<QAction *>();
    }
    return hit;
}

void MainWindow::showForm(TWin95Form *form, const Modinfo::ClassEntry &entry)
{
    const int flags = entry.manifest->Flags;
    if (flags & ffHidding)
        return;
    if (flags & ffNoMDIChild) {
        form->setParent(this, Qt::Window);
        form->show();
        form->activateWindow();
        return;
    }
    // Windows of the host remember their size, position and maximised state.
    if (!form->Options)
        form->Options = woLoadSize | woLoadPosition | woLoadWindowState;
    // While the active window is maximised, a new one opens maximised as well (the usual rule of
    // windows inside a main window): it covers the others whole instead of standing at its
    // normal size in front of them.
    const bool maximized = m_mdi->currentSubWindow() && m_mdi->currentSubWindow()->isMaximized();
    QMdiSubWindow *sw = m_mdi->addSubWindow(form);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    sw->installEventFilter(this);
    leaveCloseKeysToWindowMenu(sw);
    sw->setWindowIcon(entry.manifest->Icon.isNull() ? windowIcon() : entry.manifest->Icon);
    if (form->windowTitle().isEmpty())
        form->setWindowTitle(entry.manifest->Description.trimmed());
    // The first time at the size that shows the form's content, never below its minimum and, as
    // far as the minimum allows, inside the work area.
    const QSize area = m_mdi->viewport()->size();
    QSize size = sw->sizeHint().expandedTo(sw->minimumSizeHint()).expandedTo(QSize(360, 240));
    if (area.width() > 100 && area.height() > 100)
        size = size.boundedTo(area).expandedTo(sw->minimumSizeHint());
    sw->resize(size);
    showSubWindow(sw, maximized);
    // Its tool bar may have taken room from the work area: the window stays inside it.
    fitIntoArea(sw);
    // A form that builds part of its content when it is run (pages, lists) asks for more room
    // afterwards: the first time it gets it; later it keeps the size the user gave it.
    const bool saved = Cfg::GetCompValue(form, QStringLiteral("Geometry")).isValid();
    QPointer<QMdiSubWindow> guard(sw);
    QTimer::singleShot(0, this, [this, guard, saved]() {
        if (!guard || guard->isMaximized() || guard->isMinimized())
            return;
        QSize want = guard->size().expandedTo(guard->minimumSizeHint());
        if (!saved)
            want = want.expandedTo(guard->sizeHint());
        if (want != guard->size()) {
            guard->resize(want);
            fitIntoArea(guard);
        }
    });
}

void MainWindow::showSubWindow(QMdiSubWindow *sw, bool maximized)
{
    if (maximized)
        sw->showMaximized();
    else
        sw->show();
    m_mdi->setActiveSubWindow(sw);
    subWindowActivated(sw);
}

void MainWindow::leaveCloseKeysToWindowMenu(QMdiSubWindow *sw)
{
    // "Fenster schließen" of the main window closes a sub-window; the sub-window's own menu entry
    // with the same keys would make them ambiguous, so that neither works.
    if (QMenu *sys = sw->systemMenu())
        for (QAction *a : sys->actions())
            for (const QKeySequence &k : m_closeWindow ? m_closeWindow->shortcuts() : QList<QKeySequence>())
                if (a->shortcuts().contains(k))
                    a->setShortcuts({});
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A form whose content asks for more room (a dossier showing a larger page) gets it: a
    // window inside the main window is not held to its content's minimum by Qt.
    if (event->type() == QEvent::LayoutRequest)
        if (auto *sw = qobject_cast<QMdiSubWindow *>(watched); sw && sw->isVisible() && !sw->isMaximized() && !sw->isMinimized()) {
            const QSize need = sw->size().expandedTo(sw->minimumSizeHint());
            if (need != sw->size())
                sw->resize(need);
        }
    // A window that grows by itself stays inside the work area; a size the user drags is left
    // alone.
    if (event->type() == QEvent::Resize && QApplication::mouseButtons() == Qt::NoButton)
        if (auto *sw = qobject_cast<QMdiSubWindow *>(watched)) {
            const auto *re = static_cast<QResizeEvent *>(event);
            if (re->oldSize().isValid() && sw->isVisible()
                && (re->size().width() > re->oldSize().width() || re->size().height() > re->oldSize().height()))
                fitIntoArea(sw);
        }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::fitIntoArea(QMdiSubWindow *sw)
{
    if (sw->isMaximized() || sw->isMinimized())
        return;
    const QRect area = m_mdi->viewport()->rect();
    if (area.width() < 100 || area.height() < 100)
        return;
    const QSize min = sw->minimumSizeHint().expandedTo(sw->minimumSize());
    const QSize size = sw->size().boundedTo(area.size()).expandedTo(min);
    QPoint p = sw->pos();
    p.setX(qMax(area.left(), qMin(p.x(), area.right() + 1 - size.width())));
    p.setY(qMax(area.top(), qMin(p.y(), area.bottom() + 1 - size.height())));
    sw->setGeometry(QRect(p, size));
}

void MainWindow::activateForm(TWin95Form *form)
{
    for (QMdiSubWindow *sw : m_mdi->subWindowList())
        if (sw->widget() == form) {
            if (sw->isMinimized())
                sw->showNormal();
            m_mdi->setActiveSubWindow(sw);
            subWindowActivated(sw);
            return;
        }
    form->show();
    form->raise();
    form->activateWindow();
}

QWidget *MainWindow::activeForm() const
{
    if (QMdiSubWindow *sw = m_mdi->currentSubWindow())
        if (auto *f = qobject_cast<TWin95Form *>(sw->widget()))
            return f;
    if (auto *f = qobject_cast<TWin95Form *>(QApplication::activeWindow()))
        return f;
    return nullptr;
}

void MainWindow::subWindowActivated(QMdiSubWindow *w)
{
    auto *form = w ? qobject_cast<TWin95Form *>(w->widget()) : nullptr;
    if (form == m_merged)
        return;
    mergeTools(form);
    disconnect(m_hintConn);
    if (form) {
        m_hintConn = connect(form, &TWin95Form::statusHintChanged, this, [this](const QString &h) {
            statusBar()->showMessage(Shell::LongHint(h));
        });
        statusBar()->showMessage(form->StatusHint().isEmpty() ? form->windowTitle() : Shell::LongHint(form->StatusHint()));
    } else {
        statusBar()->showMessage(m_noModules.isEmpty() ? QStringLiteral("Bereit.") : m_noModules);
    }
    updateCommands(false);
}

TWin95Form *MainWindow::activeModuleForm() const
{
    return qobject_cast<TWin95Form *>(activeForm());
}

void MainWindow::updateCommands(bool exact)
{
    TWin95Form *f = activeModuleForm();
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it)
        it.value()->setEnabled(f && (!exact || f->CommandEnabled(it.key())));
}

void MainWindow::runCommand(int command)
{
    TWin95Form *f = activeModuleForm();
    if (!f || !f->CommandEnabled(command) || !f->RunCommand(command))
        QApplication::beep();
}

void MainWindow::mergeTools(TWin95Form *form)
{
    // The active form's tool bar moves into the main window's tool area; when another form
    // becomes active it goes back, hidden, into its own form. So a form never shows its tool bar
    // itself while it sits in the main window, and nothing jumps when the active window changes.
    if (m_mergedSource) {
        QToolBar *old = m_mergedSource;
        removeToolBar(old);
        if (m_merged) {
            old->setParent(m_merged);
            old->hide();
        } else {
            old->deleteLater(); // its form is gone
        }
    }
    m_mergedSource = nullptr;
    m_merged = form;
    if (!form)
        return;
    QToolBar *source = form->property("fdMergedTools").value<QToolBar *>();
    if (!source)
        if (TFormModuleInfo *fmi = form->formInfo())
            if (!fmi->LinkedTools.isEmpty())
                source = form->findChild<QToolBar *>(fmi->LinkedTools);
    if (!source)
        return;
    if (!form->property("fdMergedTools").isValid()) {
        form->setProperty("fdMergedTools", QVariant::fromValue(source));
        // A form that goes while its tools are in the main window takes them along.
        connect(form, &QObject::destroyed, source, &QObject::deleteLater);
    }
    addToolBar(Qt::TopToolBarArea, source);
    source->setMovable(false);
    source->show();
    m_mergedSource = source;
    // A taller tool bar makes the row taller once; it does not shrink again for a lower one.
    const int height = source->sizeHint().height();
    if (height > m_toolRow->minimumHeight())
        m_toolRow->setMinimumHeight(height);
}

void MainWindow::tileWindows()
{
    QList<QMdiSubWindow *> wins;
    for (QMdiSubWindow *sw : m_mdi->subWindowList())
        if (sw->isVisible() && !sw->isMinimized())
            wins << sw;
    if (wins.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(wins.size());
    int cols = 1;
    while (cols * cols < n)
        ++cols;
    const int rows = (n + cols - 1) / cols;
    const int w = area.width() / cols, h = area.height() / rows;
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sw = wins.at(i);
        if (sw->isMaximized())
            sw->showNormal();
        QSize size = QSize(w, h).expandedTo(sw->minimumSizeHint()).expandedTo(sw->minimumSize());
        QPoint p(area.left() + (i % cols) * w, area.top() + (i / cols) * h);
        // A window whose minimum is larger than its tile moves back so that it stays inside.
        p.setX(qMax(area.left(), qMin(p.x(), area.right() + 1 - size.width())));
        p.setY(qMax(area.top(), qMin(p.y(), area.bottom() + 1 - size.height())));
        sw->setGeometry(QRect(p, size));
    }
}

void MainWindow::fillWindowMenu()
{
    if (!m_closeWindow) {
        // Kept outside the menu, which is refilled each time it opens, so that its keys always work.
        m_closeWindow = new QAction(QStringLiteral("Fenster s&chließen"), this);
        m_closeWindow->setShortcuts({QKeySequence(QStringLiteral("Ctrl+F4")), QKeySequence(QStringLiteral("Ctrl+W"))});
        m_closeWindow->setShortcutContext(Qt::WindowShortcut);
        m_closeWindow->setStatusTip(QStringLiteral("Das aktive Fenster schließen"));
        connect(m_closeWindow, &QAction::triggered, m_mdi, &QMdiArea::closeActiveSubWindow);
        addAction(m_closeWindow);
    }
    m_window->clear();
    m_window->addAction(m_closeWindow);
    m_window->addSeparator();
    m_window->addAction(QStringLiteral("Ü&berlappend"), m_mdi, &QMdiArea::cascadeSubWindows);
    m_window->addAction(QStringLiteral("&Nebeneinander"), this, &MainWindow::tileWindows);
    m_window->addAction(QStringLiteral("&Nächstes Fenster"), m_mdi, &QMdiArea::activateNextSubWindow);
    m_window->addAction(QStringLiteral("Alle &schließen"), m_mdi, &QMdiArea::closeAllSubWindows);
    const QList<QMdiSubWindow *> wins = m_mdi->subWindowList();
    if (!wins.isEmpty())
        m_window->addSeparator();
    int n = 0;
    for (QMdiSubWindow *sw : wins) {
        ++n;
        QAction *a = m_window->addAction(QStringLiteral("&%1 %2").arg(n).arg(sw->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sw == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sw]() { m_mdi->setActiveSubWindow(sw); });
    }
}

void MainWindow::openSettings()
{
    TSystemEinstellungForm dlg(Dm::DatenModul()->Database(), this);
    dlg.exec();
}

void MainWindow::reloadLookups()
{
    Modinfo::BroadcastGlobalChanged(2);
    statusBar()->showMessage(QStringLiteral("Nachschlagelisten neu geladen."), 4000);
}

void MainWindow::showProtocol()
{
    if (!m_protocol) {
        const bool maximized = m_mdi->currentSubWindow() && m_mdi->currentSubWindow()->isMaximized();
        m_protocol = new ProtocolWindow;
        QMdiSubWindow *sw = m_mdi->addSubWindow(m_protocol);
        sw->setAttribute(Qt::WA_DeleteOnClose);
        leaveCloseKeysToWindowMenu(sw);
        sw->resize(760, 360);
        showSubWindow(sw, maximized);
        return;
    }
    for (QMdiSubWindow *sw : m_mdi->subWindowList())
        if (sw->widget() == m_protocol) {
            sw->show();
            m_mdi->setActiveSubWindow(sw);
        }
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // Every window is asked first: one that keeps a pending edit (the user cancelled the save
    // question) keeps the program open.
    m_mdi->closeAllSubWindows();
    bool refused = !m_mdi->subWindowList().isEmpty();
    if (!refused)
        for (TWin95Form *f : Modinfo::OpenForms())
            if (f->isWindow() && f->isVisible() && !f->close())
                refused = true;
    if (refused) {
        e->ignore();
        return;
    }
    Cfg::SetGlobalValue(QStringLiteral("MainWindow/Geometry"), normalGeometry());
    Cfg::SetGlobalValue(QStringLiteral("MainWindow/Maximized"), isMaximized());
    Modinfo::DestroyAllForms();
    QMainWindow::closeEvent(e);
}
