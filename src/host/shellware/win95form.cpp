#include "win95form.h"

#include "cfg.h"
#include "moduleinfo.h"
#include "systools.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

TWin95Form::TWin95Form(QWidget *parent) : QWidget(parent) {}

TWin95Form::~TWin95Form()
{
    runDestroy();
}

void TWin95Form::Lock(bool on)
{
    if (on)
        ++m_lock;
    else if (m_lock > 0)
        --m_lock;
}

TFormModuleInfo *TWin95Form::formInfo() const
{
    return findChild<TFormModuleInfo *>(QStringLiteral("FMI"), Qt::FindDirectChildrenOnly);
}

TReportModuleInfo *TWin95Form::reportInfo() const
{
    return findChild<TReportModuleInfo *>(QStringLiteral("RMI"), Qt::FindDirectChildrenOnly);
}

TModuleInfo *TWin95Form::moduleInfo() const
{
    if (auto *f = formInfo())
        return f;
    return reportInfo();
}

void TWin95Form::runCreate()
{
    if (m_created)
        return;
    m_created = true;
    FormCreate();
}

void TWin95Form::runDestroy()
{
    if (!m_created || m_destroying)
        return;
    m_destroying = true;
    try {
        FormDestroy();
    } catch (...) {
        Systools::HandleException(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".FormDestroy()"), this, true);
    }
}

bool TWin95Form::CloseQuery()
{
    for (TWin95Form *page : findChildren<TWin95Form *>())
        if (!page->isDestroying() && !page->CloseQuery())
            return false;
    return true;
}

TWin95Form *TWin95Form::commandTarget() const
{
    // The nearest embedded form around the focus; else the first embedded form on view.
    if (QWidget *focus = QApplication::focusWidget())
        for (QWidget *w = focus; w && w != this; w = w->parentWidget())
            if (auto *f = qobject_cast<TWin95Form *>(w))
                if (isAncestorOf(f))
                    return f;
    for (TWin95Form *f : findChildren<TWin95Form *>())
        if (f->isVisible() && !f->isDestroying())
            return f;
    return nullptr;
}

bool TWin95Form::CommandEnabled(int command)
{
    TWin95Form *t = commandTarget();
    return t && t->CommandEnabled(command);
}

bool TWin95Form::RunCommand(int command)
{
    TWin95Form *t = commandTarget();
    return t && t->RunCommand(command);
}

void TWin95Form::setStatusHint(const QString &h)
{
    if (h == m_hint)
        return;
    m_hint = h;
    emit statusHintChanged(h);
}

int TWin95Form::ShowModal()
{
    ModalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Run modally, a form is a dialog window over its parent even when it was created as a child.
    if (!isWindow())
        setWindowFlag(Qt::Dialog, true);
    // A dialog of its own stands over the window it was opened from, not in a screen corner.
    if (isWindow() && !(Options & woLoadPosition)) {
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        // The active window, else the parent's, else the program's main window (a form started
        // from a menu may find no window active yet).
        QWidget *anchor = QApplication::activeWindow();
        if (!anchor && parentWidget())
            anchor = parentWidget()->window();
        if (!anchor)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != this && w->isVisible() && w->inherits("QMainWindow")) {
                    anchor = w;
                    break;
                }
        if (anchor && anchor != this) {
            QPoint topLeft = anchor->frameGeometry().center() - QPoint(width() / 2, height() / 2);
            if (QScreen *screen = anchor->screen()) {
                const QRect avail = screen->availableGeometry();
                topLeft.setX(std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() - width())));
                topLeft.setY(std::clamp(topLeft.y(), avail.top(), std::max(avail.top(), avail.bottom() - height())));
            }
            move(topLeft);
        }
    }
    show();
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec();
    m_modalLoop = nullptr;
    hide();
    return ModalResult;
}

void TWin95Form::closeModal(int result)
{
    ModalResult = result;
    if (m_modalLoop)
        m_modalLoop->quit();
}

namespace {
// The window that carries the form: its MDI sub-window, or the form itself when it is a window of
// its own. Forms embedded in another form (pages) have none and keep no geometry.
QWidget *carrier(TWin95Form *f)
{
    if (qobject_cast<QMdiSubWindow *>(f->parentWidget()))
        return f->parentWidget();
    return f->isWindow() ? f : nullptr;
}
} // namespace

void TWin95Form::saveWindowOptions()
{
    QWidget *w = carrier(this);
    if (!Options || !w)
        return;
    const bool special = w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
    // A maximised window keeps the size it had before, so that it comes back to it.
    if ((Options & (woLoadSize | woLoadPosition)) && (!special || !(Options & woLoadWindowState)))
        Cfg::SetCompValue(this, QStringLiteral("Geometry"), w->geometry());
    if (Options & woLoadWindowState)
        Cfg::SetCompValue(this, QStringLiteral("WindowState"), int(w->windowState() & Qt::WindowMaximized));
}

void TWin95Form::restoreWindowOptions()
{
    QWidget *w = carrier(this);
    if (!Options || m_restored || !w)
        return;
    m_restored = true;
    const QRect g = Cfg::GetCompValue(this, QStringLiteral("Geometry"), QRect()).toRect();
    if (g.isValid()) {
        // Never below the window's minimum, and on the area it lives in.
        QRect area;
        if (auto *sw = qobject_cast<QMdiSubWindow *>(w)) {
            if (sw->mdiArea())
                area = sw->mdiArea()->viewport()->rect();
        } else if (QScreen *scr = w->screen()) {
            area = scr->availableGeometry();
        }
        QSize size = (Options & woLoadSize) ? g.size() : w->size();
        size = size.expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
        if (area.isValid())
            size = size.boundedTo(area.size().expandedTo(w->minimumSize()));
        w->resize(size);
        if (Options & woLoadPosition) {
            QPoint p = g.topLeft();
            if (area.isValid()) {
                p.setX(qBound(area.left(), p.x(), qMax(area.left(), area.right() + 1 - size.width())));
                p.setY(qBound(area.top(), p.y(), qMax(area.top(), area.bottom() + 1 - size.height())));
            }
            w->move(p);
        }
    }
    if (Options & woLoadWindowState) {
        const int st = Cfg::GetCompValue(this, QStringLiteral("WindowState"), 0).toInt();
        if (st & Qt::WindowMaximized)
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
}

void TWin95Form::showEvent(QShowEvent *e)
{
    restoreWindowOptions();
    QWidget::showEvent(e);
}

void TWin95Form::keyPressEvent(QKeyEvent *e)
{
    // Esc reaches the form when no control wanted it (an open drop-down closes itself first).
    if (m_modalLoop && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        CancelModal();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TWin95Form::closeEvent(QCloseEvent *e)
{
    if (!m_destroying && !CloseQuery()) {
        e->ignore();
        return;
    }
    saveWindowOptions();
    if (m_modalLoop) {
        if (!ModalResult)
            ModalResult = 2;
        m_modalLoop->quit();
    }
    QWidget::closeEvent(e);
    // A form that goes away with its window runs its destroy handler while it is still whole.
    if (e->isAccepted() && testAttribute(Qt::WA_DeleteOnClose))
        runDestroy();
}
