#pragma once
// The guarded handler: a control's handler runs, and a failure becomes the German message of
// Systools::HandleException under the handler's context ("TPersonForm.sbNameClick") instead of
// leaving the event loop; `onError` first undoes the control's own change.

#include <QString>
#include <functional>

class QObject;
namespace db { class Transaction; }

namespace kit {

void Guarded(QObject *owner, const QString &context, const std::function<void()> &fn,
             const std::function<void()> &onError = {});

// The same for background steps the user did not ask for (saving settings, ending a page): a
// failure goes to the protocol under `context` without a message.
void GuardedQuietly(QObject *owner, const QString &context, const std::function<void()> &fn);

// Ends a transaction as a form goes: committed; when that fails, rolled back and the failure
// written to the protocol under `context` (no message: the form is closing). Nothing when the
// transaction is not active.
void EndTransaction(QObject *owner, const QString &context, db::Transaction *tr);

// The same as a slot: connect(button, &QToolButton::clicked, this, kit::Guard(this, "T.btnClick", [this] { ... }));
template <class F>
auto Guard(QObject *owner, const char *context, F fn)
{
    return [owner, context, fn](auto &&...) { Guarded(owner, QString::fromLatin1(context), fn); };
}

} // namespace kit
