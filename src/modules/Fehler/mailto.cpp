#include "mailto.h"

#include <QByteArray>
#include <QDesktopServices>

namespace {

// Every line break as CRLF, as mail bodies carry them.
QString CrLf(const QString &text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s;
}

// Only the unreserved characters stay as they are (and "@" in the address); everything else,
// the delimiters "&", "?", "#", "=", "%" included, is encoded from UTF-8.
QByteArray Encoded(const QString &part, const QByteArray &keep = QByteArray())
{
    return part.toUtf8().toPercentEncoding(keep);
}

} // namespace

QUrl NoteMailUrl(const QString &address, const QString &subject, const QString &text)
{
    const QByteArray url = QByteArrayLiteral("mailto:") + Encoded(address.trimmed(), QByteArrayLiteral("@"))
                           + QByteArrayLiteral("?subject=") + Encoded(CrLf(subject))
                           + QByteArrayLiteral("&body=") + Encoded(CrLf(text));
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

bool OpenNoteMail(const QString &address, const QString &subject, const QString &text)
{
    return QDesktopServices::openUrl(NoteMailUrl(address, subject, text));
}
