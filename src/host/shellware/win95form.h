#pragma once
// Base of every module form. The host constructs a form through the registry, sets the manifest's
// read-only state, calls FormCreate(), then FMIExecute; on closing it calls FormDestroy() before the
// form is deleted.

#include "shellware_global.h"

#include <QWidget>

class QEventLoop;

class TFormModuleInfo;
class TReportModuleInfo;
class TModuleInfo;

enum TWindowOption { woLoadSize = 0x1, woLoadPosition = 0x2, woLoadWindowState = 0x4 };

// The record commands of the host's "Datensatz" menu, which it hands to the active form.
enum TFormCommand { fcNew, fcSave, fcDelete, fcRefresh, fcSearch };

class FD_SHELLWARE_EXPORT TWin95Form : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Options MEMBER Options)
    Q_PROPERTY(QString StatusHint READ StatusHint WRITE setStatusHint NOTIFY statusHintChanged)
public:
    explicit TWin95Form(QWidget *parent = nullptr);
    ~TWin95Form() override;

    // Nesting lock tested by the dataset handlers: Lock(true) increments, Lock(false) decrements.
    void Lock(bool on);
    bool GetLocked() const { return m_lock > 0; }

    int Options = 0;   // TWindowOption bits; restored from the settings on first show
    // Modal result after ShowModal: 1 accepted, 2 cancelled (0 while running).
    int ModalResult = 0;
    int ShowModal();
    void closeModal(int result);
    // Esc in a modal run: the form's Cancel. The default closes with result 2; a form whose Cancel
    // does more (drops pending input) overrides it.
    virtual void CancelModal() { closeModal(2); }

    // The manifest (child "FMI" or "RMI"); null for forms without one.
    TFormModuleInfo *formInfo() const;
    TReportModuleInfo *reportInfo() const;
    TModuleInfo *moduleInfo() const;

    // The create and destroy handlers, called by the host.
    virtual void FormCreate() {}
    virtual void FormDestroy() {}
    bool isCreated() const { return m_created; }
    bool isDestroying() const { return m_destroying; }
    // Host side: runs FormCreate / FormDestroy once each.
    void runCreate();
    void runDestroy();

    // Asked before the form's window closes (by the user or with the program): false keeps it
    // open. The default asks the forms embedded in this one (pages), so a pending edit anywhere
    // inside is not lost without a word.
    virtual bool CloseQuery();
    // The record commands: whether `command` can run now, and running it (true when done). The
    // default hands them to the embedded form that holds the focus, else the first one shown.
    virtual bool CommandEnabled(int command);
    virtual bool RunCommand(int command);

    // The hint text the form shows in the host's status line.
    QString StatusHint() const { return m_hint; }
    void setStatusHint(const QString &h);

    // Saves the window geometry (host, on close).
    void saveWindowOptions();
    void restoreWindowOptions();

signals:
    void statusHintChanged(const QString &hint);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TWin95Form *commandTarget() const;
    int m_lock = 0;
    bool m_created = false;
    bool m_destroying = false;
    bool m_restored = false;
    QString m_hint;
    QEventLoop *m_modalLoop = nullptr;
};
