#pragma once
// Reading produced PDFs back in tests through poppler's tools: their text and their page count,
// never their pixels.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testing_fd {

// Standard output of a tool, empty when it does not finish within two minutes.
inline QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages (pdfinfo), -1 when the file is no readable PDF.
inline int pdfPageCount(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of one page (1-based) or of all pages (0), in the page's layout or in reading order.
inline QString pdfText(const QString &pdf, int page = 0, bool layout = true)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), args);
}

} // namespace testing_fd
