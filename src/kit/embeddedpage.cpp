/*
 * Builds the protocol text of a subject, finds a page's container by walking up its parent widgets
 * to the first one that implements PageHost, and gets a form's page side through qobject_cast.
 */
#include "embeddedpage.h"

#include <QWidget>

namespace kit {

QString Subject::describe() const
{
    switch (kind) {
    case Kind::Company:
        return QStringLiteral("company %1").arg(id);
    case Kind::NewCompany:
        return QStringLiteral("new company of type %1").arg(type);
    case Kind::None:
        break;
    }
    return QStringLiteral("no company");
}

PageHost *FindPageHost(QWidget *page)
{
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *host = qobject_cast<PageHost *>(w))
            return host;
    return nullptr;
}

EmbeddedPage *AsPage(QObject *form) { return qobject_cast<EmbeddedPage *>(form); }

} // namespace kit
