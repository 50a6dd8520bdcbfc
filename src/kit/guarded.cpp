/*
 * Runs a callable and turns any exception it throws into Systools::HandleException under the given
 * context, so the exception never leaves the event loop. The last argument there is true for a
 * quiet protocol entry and false for a shown message. EndTransaction commits and, when that fails,
 * rolls back before reporting quietly.
 */
#include "guarded.h"

#include "host/shellware/systools.h"
#include "platform/db/transaction.h"

#include <QWidget>

namespace kit {

void Guarded(QObject *owner, const QString &context, const std::function<void()> &fn, const std::function<void()> &onError)
{
    try {
        fn();
    } catch (...) {
        // onError runs before the report. Its own exception is swallowed so that the report names
        // the first failure.
        if (onError) {
            try {
                onError();
            } catch (...) {
                // The message below names the first failure.
            }
        }
        Systools::HandleException(context, owner, false);
    }
}

void GuardedQuietly(QObject *owner, const QString &context, const std::function<void()> &fn)
{
    try {
        fn();
    } catch (...) {
        Systools::HandleException(context, owner, true);
    }
}

void EndTransaction(QObject *owner, const QString &context, db::Transaction *tr)
{
    // Does nothing for a null or inactive transaction.
    if (!tr || !tr->isActive())
        return;
    try {
        tr->commit();
    } catch (...) {
        try {
            tr->rollback();
        } catch (...) {
            // The connection is gone; the engine rolls back on its own.
        }
        Systools::HandleException(context, owner, true);
    }
}

} // namespace kit
