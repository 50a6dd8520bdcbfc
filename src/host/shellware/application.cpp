#include "application.h"

#include "dialogs.h"
#include "systools.h"
#include "win95form.h"

#include "platform/db/dberror.h"

#include <QEvent>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLocale>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QPainterPath>
#include <QPixmap>
#include <QMetaEnum>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Shell {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    UseGermanFormats();
    // Qt's own texts (dialog buttons, context menus, the titles of file dialogs) in German.
    auto *qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    setWindowIcon(AppIcon());
    // Qt's own file dialogs rather than the desktop's: they show German dates, sizes and titles on
    // every machine (see Dialogs::prepareFileDialog).
    setAttribute(Qt::AA_DontUseNativeDialogs);
}

namespace {
int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signalPending = 0;

void onTerminationSignal(int sig)
{
    if (g_signalPending) {
        // Asked twice: the user or the session does not wait any longer.
        ::_exit(128 + sig);
    }
    g_signalPending = 1;
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &c, 1);
}
} // namespace

void Application::catchTerminationSignals()
{
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this]() {
        char c = 0;
        if (::read(g_signalPipe[1], &c, 1) == 1) {
            emit terminationRequested(int(c));
            g_signalPending = 0; // handled: the next signal asks again
        }
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

QString Application::handlerContext(QObject *receiver, QEvent *event)
{
    QString ctx;
    if (receiver) {
        // The form the receiver belongs to names the context, as in the modules' own reports.
        QObject *form = nullptr;
        for (QObject *o = receiver; o; o = o->parent())
            if (qobject_cast<TWin95Form *>(o)) {
                form = o;
                break;
            }
        if (form)
            ctx = QString::fromLatin1(form->metaObject()->className());
        if (receiver != form) {
            const QString name = receiver->objectName().isEmpty()
                                     ? QString::fromLatin1(receiver->metaObject()->className())
                                     : receiver->objectName();
            ctx += ctx.isEmpty() ? name : QLatin1Char('.') + name;
        }
    }
    if (event) {
        const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        ctx += QLatin1Char('.') + (type ? QString::fromLatin1(type) : QString::number(int(event->type())));
    }
    return ctx;
}

void Application::followModalWindows(QObject *receiver, QEvent *event)
{
    if (!receiver->isWidgetType())
        return;
    auto *window = static_cast<QWidget *>(receiver);
    if (!window->isWindow() || window->windowModality() == Qt::NonModal)
        return;
    if (event->type() == QEvent::Show) {
        // The show event comes before the dialog takes the focus: this is where the user was.
        QWidget *from = QApplication::focusWidget();
        if (from && from->window() != window)
            m_modalOrigins.insert(window, QPointer<QWidget>(from));
        return;
    }
    const QPointer<QWidget> from = m_modalOrigins.take(window);
    if (!from || !from->isVisible() || !from->isEnabled())
        return;
    // The window the dialog came from becomes active again with the focus where it was, even
    // when the window manager would hand the focus to another window.
    from->window()->activateWindow();
    from->setFocus(Qt::ActiveWindowFocusReason);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        if (event->type() == QEvent::Show)
            if (auto *files = qobject_cast<QFileDialog *>(receiver))
                Dialogs::prepareFileDialog(files);
        followModalWindows(receiver, event);
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Abort &) {
        // The silent abort ends an operation without a word.
        return true;
    } catch (...) {
        // A report that itself fails (while its message box runs, say) goes to the protocol only.
        static int depth = 0;
        ++depth;
        try {
            Systools::HandleException(handlerContext(receiver, event), nullptr, depth > 1);
        } catch (...) {
        }
        --depth;
        return true;
    }
}

namespace {
// Draws the program's icon at any size when a window first needs it, so that the start of the
// program pays nothing for sizes nobody shows.
void paintAppIcon(QPainter &p, const QRect &r)
{
    p.save();
    p.translate(r.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = qMin(r.width(), r.height()) / 16.0;
    // The sheet with a folded corner and three lines of text.
    QPainterPath sheet;
    sheet.moveTo(2.5 * u, 0.5 * u);
    sheet.lineTo(10 * u, 0.5 * u);
    sheet.lineTo(13.5 * u, 4 * u);
    sheet.lineTo(13.5 * u, 15.5 * u);
    sheet.lineTo(2.5 * u, 15.5 * u);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x2f, 0x4f, 0x6f), qMax(1.0, 0.8 * u)));
    p.setBrush(QColor(0xfb, 0xfb, 0xf6));
    p.drawPath(sheet);
    p.setBrush(QColor(0xd8, 0xe0, 0xe8));
    p.drawPolygon(QPolygonF({QPointF(10 * u, 0.5 * u), QPointF(10 * u, 4 * u), QPointF(13.5 * u, 4 * u)}));
    p.setPen(QPen(QColor(0x6a, 0x84, 0x9c), qMax(1.0, 0.9 * u), Qt::SolidLine, Qt::RoundCap));
    for (qreal y : {6.0, 8.5, 11.0})
        p.drawLine(QPointF(4.5 * u, y * u), QPointF((y > 10 ? 7.5 : 11.5) * u, y * u));
    // The red mark of a complaint.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    p.drawEllipse(QPointF(11.5 * u, 11.5 * u), 4.2 * u, 4.2 * u);
    p.setPen(QPen(Qt::white, qMax(1.0, 1.5 * u), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.5 * u, 9.2 * u), QPointF(11.5 * u, 11.9 * u));
    p.drawPoint(QPointF(11.5 * u, 14.0 * u));
    p.restore();
}

class AppIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override { paintAppIcon(*painter, rect); }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QString key = QStringLiteral("fd-appicon-%1x%2").arg(size.width()).arg(size.height());
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        pm = QPixmap(size);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256)};
    }
    QIconEngine *clone() const override { return new AppIconEngine; }
};
} // namespace

QIcon AppIcon()
{
    static const QIcon icon(new AppIconEngine);
    return icon;
}

void UseGermanFormats()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

QString ShortHint(const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return hint;
    const QString tail = hint.mid(bar + 1);
    return tail.isEmpty() ? hint.left(bar) : tail;
}

} // namespace Shell
