/*
 * Drops a calendar below the button, preselecting the edit's date if it parses, and writes the
 * clicked day into the edit.
 */
#include "datepopup.h"

#include "kit/entry/dateentry.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QToolButton>

void ShowDatePopup(QToolButton *button, QLineEdit *edit, const std::function<void()> &picked)
{
    auto *cal = new QCalendarWidget(button);
    cal->setObjectName(QStringLiteral("Kalender"));
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    const QDate typed = kit::ParseGermanDate(edit->text());
    if (typed.isValid())
        cal->setSelectedDate(typed);
    // The edit is the connection's context; the popup deletes itself when it closes.
    QObject::connect(cal, &QCalendarWidget::clicked, edit, [edit, cal, picked](const QDate &d) {
        edit->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
        if (picked)
            picked();
        cal->close();
    });
    cal->move(button->mapToGlobal(QPoint(0, button->height())));
    cal->show();
}
