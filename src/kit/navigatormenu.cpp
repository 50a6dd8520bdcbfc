/*
 * Puts a non-native menu bar on a form with one menu whose actions click the navigator's buttons,
 * named by the buttons' hints. The menu is returned so the caller can add more.
 */
#include "navigatormenu.h"

#include "host/shellware/extnavigator.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

namespace kit {

QMenu *NavigatorMenu(QWidget *form, TExtNavigator *nav, const QList<int> &buttons, const QString &title)
{
    auto *bar = new QMenuBar(form);
    // Non-native keeps the bar inside the form instead of a platform-wide menu bar.
    bar->setNativeMenuBar(false);
    if (QLayout *l = form->layout())
        l->setMenuBar(bar);
    QMenu *menu = bar->addMenu(title);
    // Any negative value, not only -1, adds a separator.
    for (int b : buttons) {
        if (b < 0)
            menu->addSeparator();
        else
            QObject::connect(menu->addAction(TExtNavigator::hintName(b)), &QAction::triggered, nav, [nav, b] { nav->click(b); });
    }
    return menu;
}

} // namespace kit
