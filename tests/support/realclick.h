#pragma once
// A mouse click as the window system delivers it: queued with the platform's own events and
// handed to the program only when its event loop reads them. A loop that holds back user input
// (QEventLoop::ExcludeUserInputEvents) holds this click back too, as it would a user's; QTest's
// clicks are sent straight to the widget and cannot show that.

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace testing_fd {

inline void QueueRealClick(QWidget *w, QPoint pos = QPoint(-1, -1))
{
    if (pos.x() < 0)
        pos = w->rect().center();
    QWidget *top = w->window();
    QWindow *win = top->windowHandle();
    const QPointF local = w->mapTo(top, QPointF(pos));
    const QPointF global = w->mapToGlobal(QPointF(pos));
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Async>(win, local, global, Qt::LeftButton, Qt::LeftButton,
                                                    QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Async>(win, local, global, Qt::NoButton, Qt::LeftButton,
                                                    QEvent::MouseButtonRelease);
}

} // namespace testing_fd
