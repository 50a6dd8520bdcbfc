#pragma once
// The guarded handler: a control's handler runs, and a failure becomes the German message of
// Systools::HandleException under the handler's context ("TPersonForm.sbNameClick") instead of
// leaving the event loop; `onError` first undoes the control's own change.

#include <QString>
#include <functional>

class QWidget;

namespace kit {

void Guarded(QWidget *owner, const QString &context, const std::function<void()> &fn,
             const std::function<void()> &onError = {});

// The same as a slot: connect(button, &QToolButton::clicked, this, kit::Guard(this, "T.btnClick", [this] { ... }));
template <class F>
auto Guard(QWidget *owner, const char *context, F fn)
{
    return [owner, context, fn](auto &&...) { Guarded(owner, QString::fromLatin1(context), fn); };
}

} // namespace kit
