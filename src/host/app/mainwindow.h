#pragma once
// The main window: the module menu built from the form manifests, the report menu from the report
// manifests, MDI windows, the "Fenster" menu, the merged tool bar of the active form and its hint
// in the status line.

#include "host/shellware/modinfo.h"

#include <QMainWindow>
#include <QHash>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
#include <QToolBar>
class ProtocolWindow;

class MainWindow : public QMainWindow, public Modinfo::Host
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Modinfo::Host
    void showForm(TWin95Form *form, const Modinfo::ClassEntry &entry) override;
    void activateForm(TWin95Form *form) override;
    QWidget *activeForm() const override;

    // Rebuilds the module and report menus from the registry.
    void buildMenus();
    QMdiArea *mdiArea() const { return m_mdi; }
    QMenu *moduleMenu() const { return m_modules; }
    QMenu *reportMenu() const { return m_reports; }
    QMenu *windowMenu() const { return m_window; }
    // The active form's tool bar, shown in the main window's tool area while the form is active
    // (null when the active form has none).
    QToolBar *formTools() const { return m_mergedSource; }
    // The "Datensatz" menu: its commands go to the active form.
    QMenu *recordMenu() const { return m_record; }
    QAction *commandAction(int command) const { return m_commands.value(command); }
    // Shows the window with the size, position and maximised state it had when it was last
    // closed (a size that fits the screen the first time).
    void restoreWindowState();
    // Tells the user that no module library was found and where the program looked.
    void setNoModulesNote(const QString &text);
    // Tiles the windows so that each keeps at least its minimum size and none leaves the area.
    void tileWindows();
    // The action of a menu entry by its text path ("Module/Testfirmen").
    QAction *findAction(const QString &path) const;

    // Everything that needs the database (settings, modules, reports, reloading the lookups); off
    // while the program is still connecting.
    void setDatabaseFunctionsEnabled(bool on);

    void openSettings();
    void reloadLookups();
    void showProtocol();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void subWindowActivated(QMdiSubWindow *w);
    void fillWindowMenu();
    void mergeTools(TWin95Form *form);
    void addReport(const Modinfo::ClassEntry &e);
    void updateCommands(bool exact);
    void fitIntoArea(QMdiSubWindow *sw);
    // Shows a new sub-window and makes it the active one, maximised when `maximized`.
    void showSubWindow(QMdiSubWindow *sw, bool maximized);
    void leaveCloseKeysToWindowMenu(QMdiSubWindow *sw);
    void runCommand(int command);
    TWin95Form *activeModuleForm() const;

    QMdiArea *m_mdi;
    QMenu *m_modules = nullptr;
    QMenu *m_reports = nullptr;
    QMenu *m_window = nullptr;
    QMenu *m_record = nullptr;
    QAction *m_closeWindow = nullptr;
    QHash<int, QAction *> m_commands;
    QString m_noModules;
    QAction *m_settings = nullptr;
    QAction *m_reload = nullptr;
    bool m_dbFunctions = true;
    QPointer<TWin95Form> m_merged;
    QPointer<QToolBar> m_mergedSource;
    QToolBar *m_toolRow = nullptr;
    QPointer<ProtocolWindow> m_protocol;
    QMetaObject::Connection m_hintConn;
};
