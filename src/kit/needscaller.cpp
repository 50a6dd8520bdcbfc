/*
 * Lets a form that needs a subject from its caller detect that it stands on its own. If it was
 * opened without the subject, the form shows a message and closes itself. The check is deferred to
 * the event loop, so a caller that hands over the subject right after showing it wins.
 */
#include "needscaller.h"

#include "host/shellware/dialogs.h"
#include "host/shellware/win95form.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace kit {

bool StandsAlone(const TWin95Form *form)
{
    QWidget *p = form->parentWidget();
    // A form inside an MDI subwindow, a top-level form and a form without a parent count as
    // standing alone.
    return !p || qobject_cast<QMdiSubWindow *>(p) || form->isWindow();
}

void ExplainAndClose(TWin95Form *form, const QString &what, std::function<bool()> missing)
{
    QPointer<TWin95Form> f(form);
    // Deferred by a zero timer until the event loop runs again. The QPointer catches a form
    // deleted before then.
    QTimer::singleShot(0, form, [f, what, missing] {
        if (!f || !missing())
            return;
        Dialogs::message(f, what, Dialogs::Icon::Information);
        // The message box runs its own event loop, during which the form may have been deleted.
        if (!f)
            return;
        // Any modal run is ended first, then the MDI subwindow or the form's own window is closed.
        f->closeModal(2);
        if (auto *sw = qobject_cast<QMdiSubWindow *>(f->parentWidget()))
            sw->close();
        else if (f->isWindow())
            f->close();
    });
}

} // namespace kit
