#include "moduleicons.h"

#include <QHash>
#include <QPair>
#include <QStyle>
#include <QWidget>

namespace kit::icons {

namespace {
struct Def
{
    Meaning meaning;
    const char *theme;   // icon of the desktop's theme when it has one
    QStyle::StandardPixmap fallback;
};
// Keep the fallbacks apart from each other and from the navigator's pixmaps (media skip/seek,
// file, trash, detailed view, save, cancel, reset, reload).
const Def kIcons[] = {
    {Meaning::CsvExport, "document-export", QStyle::SP_FileLinkIcon},
    {Meaning::StammFiliale, "go-home", QStyle::SP_FileDialogToParent},
    {Meaning::CompaniesActive, nullptr, QStyle::SP_DialogYesButton},
    {Meaning::CompaniesArchived, nullptr, QStyle::SP_DialogNoButton},
    {Meaning::CompaniesAll, nullptr, QStyle::SP_FileDialogListView},
    {Meaning::DossierGroup, nullptr, QStyle::SP_DirIcon},
    {Meaning::DossierPage, nullptr, QStyle::SP_FileDialogContentsView},
};
} // namespace

QIcon Icon(Meaning m, const QWidget *w)
{
    // The style reads its icons from image files on every request; windows ask for the same few
    // each time they open, so each is read once per style.
    static QHash<QPair<const QStyle *, int>, QIcon> cache;
    QStyle *st = w->style();
    QIcon &icon = cache[qMakePair(static_cast<const QStyle *>(st), int(m))];
    if (!icon.isNull())
        return icon;
    for (const Def &d : kIcons) {
        if (d.meaning != m)
            continue;
        if (d.theme)
            icon = QIcon::fromTheme(QString::fromLatin1(d.theme));
        if (icon.isNull())
            icon = st->standardIcon(d.fallback, nullptr, w);
        break;
    }
    return icon;
}

} // namespace kit::icons
