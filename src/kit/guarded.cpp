#include "guarded.h"

#include "host/shellware/systools.h"

#include <QWidget>

namespace kit {

void Guarded(QWidget *owner, const QString &context, const std::function<void()> &fn, const std::function<void()> &onError)
{
    try {
        fn();
    } catch (...) {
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

} // namespace kit
