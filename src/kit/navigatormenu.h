#pragma once
// The menu bar of a form with a navigator: one menu ("&Bearbeiten") whose entries press the
// navigator's buttons as the user would, named by the buttons' hints ("Erster Datensatz", ...).

#include <QList>
#include <QString>

class QMenu;
class QWidget;
class TExtNavigator;

namespace kit {

// Sets the menu bar on `form`'s layout and returns its menu: one entry a button of `buttons`
// (TExtNavigator::nbFirst, ...), in that order, -1 a separator.
QMenu *NavigatorMenu(QWidget *form, TExtNavigator *nav, const QList<int> &buttons,
                     const QString &title = QStringLiteral("&Bearbeiten"));

} // namespace kit
