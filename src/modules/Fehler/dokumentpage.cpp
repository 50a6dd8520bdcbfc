/*
 * Shows the files of one defect's folder, lets the user open, add, delete, copy, paste and rename
 * them, and keeps the DATEIEN rows of that defect in step with the folder. TDokumentModel holds
 * name, time and size entries; a QListView (large icons, small icons, list) and a QTreeView
 * (details) show the same model through one shared selection model, and a stacked widget shows one
 * of them. setFehlerId forgets the folder, enterPage derives and creates it and scans it, and
 * every rescan restores the selection and the current item by file name, because a model reset
 * loses them. Files come in through copyIn, which writes each one through QSaveFile under a modal
 * progress dialog. ScanListDocs, given the defect dataset and a write transaction, rescans the
 * folder, matches its files to DATEIEN rows, revives, inserts or stamps rows, and writes the file
 * count into the defect's DATEIEN field.
 */
#include "dokumentpage.h"
#include "ui_dokumentpage.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/user.h"
#include "kit/fileerror.h"
#include "kit/guarded.h"
#include "kit/scoped.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// MIME type that GNOME file managers read for copied files: the text "copy" followed by one
// encoded URL per line, as copyDocuments builds it.
const QString kGnomeCopied = QStringLiteral("x-special/gnome-copied-files");
// 1 << 20 = 1 048 576 bytes; this is also the size of the copy buffer in copyIn.
constexpr qint64 kChunk = 1 << 20; // bytes copied between two looks at the progress dialog

// Names the list does not show: hidden files and the folder's own ".dir" files.
bool NotListed(const QString &name)
{
    // The lower-cased name is searched anywhere, so "Plan.DIR.txt" and "a.dir" are both left out,
    // as is every name starting with ".".
    return name.startsWith(QLatin1Char('.')) || name.toLower().contains(QLatin1String(".dir"));
}

// The name as DATEIEN can hold it: the database keeps western European characters only, so any
// other character is stored as "?" (the same file then always gets the same row).
QString StoredName(const QString &name)
{
    // Each character above 0xFF becomes "?" and the result is cut to 255 characters. Two names
    // that differ only in such characters therefore store alike; ScanListDocs then gives the
    // second file a row of its own, because each row is claimed once.
    QString s = name;
    for (QChar &c : s)
        if (c.unicode() > 0xFF)
            c = QLatin1Char('?');
    return s.left(255);
}

QString Quoted(const QString &s)
{
    // Wraps the text in the German low and high quotation marks „…“ that the messages use.
    return QStringLiteral("\u201E%1\u201C").arg(s);
}

// A tool bar icon of the desktop's theme, else one of the style's.
QIcon ThemeIcon(const QWidget *w, const char *name, QStyle::StandardPixmap fallback)
{
    // The theme is tried first with the plain name and then with the "-symbolic" variant.
    // SP_CustomBase as `fallback` means there is no style icon to fall back on, so the result may
    // stay null.
    const QString n = QString::fromLatin1(name);
    QIcon icon = QIcon::fromTheme(n);
    if (icon.isNull())
        icon = QIcon::fromTheme(n + QStringLiteral("-symbolic"));
    if (icon.isNull() && fallback != QStyle::SP_CustomBase)
        icon = w->style()->standardIcon(fallback, nullptr, w);
    return icon;
}

// The four view styles drawn as the usual pictograms: big tiles, small tiles, a column of lines,
// lines with columns.
QIcon ViewIcon(int style, const QPalette &pal)
{
    // A 16×16 transparent pixmap filled in the palette's window text colour; styles 0 to 2 match
    // the view styles, and every other value draws the details pictogram.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor ink = pal.color(QPalette::WindowText);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (style) {
    // Four 6×6 squares in a 2×2 grid.
    case 0:
        for (int x : {1, 9})
            for (int y : {1, 9})
                p.drawRect(x, y, 6, 6);
        break;
    // Nine 3×3 squares in a 3×3 grid.
    case 1:
        for (int x : {1, 6, 11})
            for (int y : {2, 7, 12})
                p.drawRect(x, y, 3, 3);
        break;
    case 2:
        // Two columns of three lines, each line a 2×2 dot followed by a 3×2 bar.
        for (int x : {1, 9})
            for (int y : {2, 7, 12}) {
                p.drawRect(x, y, 2, 2);
                p.drawRect(x + 3, y, 3, 2);
            }
        break;
    default:
        // Three rows, each a dot followed by two bars, like a table with columns.
        for (int y : {2, 7, 12}) {
            p.drawRect(1, y, 2, 2);
            p.drawRect(4, y, 5, 2);
            p.drawRect(11, y, 4, 2);
        }
        break;
    }
    return QIcon(pm);
}

// Pictograms for the file commands the style has none of: a sheet with a plus (insert from a
// dialog), two sheets (copy), a clipboard (paste).
QIcon DrawnIcon(const char *what, const QPalette &pal)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Coloured like the style's own file icons, so that a disabled command looks disabled.
    const QColor ink(40, 80, 150);
    // Only the paper comes from the palette; the ink and the plus keep fixed colours.
    const QColor paper = pal.color(QPalette::Base);
    auto sheet = [&](int x, int y, int w, int h) {
        p.setPen(ink);
        p.setBrush(paper);
        p.drawRect(x, y, w, h);
        p.drawLine(x + 2, y + 3, x + w - 2, y + 3);
        p.drawLine(x + 2, y + 5, x + w - 2, y + 5);
    };
    // Every value other than "insert" or "copy" draws the clipboard used for paste.
    const QByteArray w(what);
    if (w == "insert") {
        sheet(1, 1, 9, 12);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(12, 8, 12, 15);
        p.drawLine(9, 12, 15, 12);
    } else if (w == "copy") {
        sheet(1, 1, 8, 10);
        sheet(6, 4, 8, 11);
    } else {
        p.setPen(ink);
        p.setBrush(QColor(176, 128, 64));
        p.drawRect(2, 2, 11, 13);
        p.setBrush(pal.color(QPalette::Mid));
        p.drawRect(5, 1, 5, 3);
        sheet(5, 6, 9, 9);
    }
    return QIcon(pm);
}

// Every tile of the icon views has the size of the grid cell: the name gets the whole width and
// the layout never measures the 5 000 names one by one.
class TileDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // An invalid size, which is the default, hands the size hint to the base delegate;
    // applyViewStyle sets a valid tile only for the large icon style.
    QSize tile;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return tile.isValid() ? tile : QStyledItemDelegate::sizeHint(option, index);
    }
};

} // namespace

// The files of the folder: name, modification time, size. Icons are the desktop's, asked once
// per kind of file and only for the items in sight.
class TDokumentModel : public QAbstractTableModel
{
public:
    // One file of the folder as the last scan found it; only `name` changes afterwards, through
    // renamed().
    struct Entry
    {
        QString name;
        QDateTime modified;
        qint64 size = 0;
    };

    explicit TDokumentModel(QObject *parent) : QAbstractTableModel(parent)
    {
        // The locale's short date format with a two-digit year widened to four digits, followed by
        // two spaces and the short time format; for example "dd.MM.yy" gives "dd.MM.yyyy  HH:mm",
        // the shape of the width sample the page measures for the date column.
        const QLocale loc;
        QString df = loc.dateFormat(QLocale::ShortFormat);
        if (!df.contains(QLatin1String("yyyy")))
            df.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        m_dateFormat = df + QStringLiteral("  ") + loc.timeFormat(QLocale::ShortFormat);
    }

    // `renamer` is set by the page to renameDocument and returns true once the file is renamed on
    // disk; `folder` is the folder path with its trailing "/", which iconFor puts before a name to
    // reach the real file.
    std::function<bool(const QString &, const QString &)> renamer;
    QString folder;

    // A flat table: a valid parent has no rows and no columns.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // An index past the end yields an empty value instead of reading outside the entries.
        if (!index.isValid() || index.row() >= int(m_entries.size()))
            return {};
        const Entry &e = m_entries[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0)
                return e.name;
            if (index.column() == 1)
                return QLocale().toString(e.modified.toLocalTime(), m_dateFormat);
            // The size is in bytes with the locale's group separators; for example, 1234567 reads
            // "1.234.567" in a German locale.
            return QLocale().toString(e.size);
        case Qt::EditRole:
            // Only the name has an edit value, so an inline editor opens with the file name.
            return index.column() == 0 ? QVariant(e.name) : QVariant();
        case Qt::DecorationRole:
            return index.column() == 0 ? QVariant(iconFor(e.name)) : QVariant();
        case Qt::TextAlignmentRole:
            // Sizes are right-aligned so that the digits line up in the details view.
            if (index.column() == 2)
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::ToolTipRole:
            return index.column() == 0 ? QVariant(e.name) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole) {
            switch (section) {
            case 0: return QStringLiteral("Name");
            case 1: return QStringLiteral("Datum");
            case 2: return QStringLiteral("Größe");
            default: return {};
            }
        }
        if (role == Qt::TextAlignmentRole && section == 2)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

    // Only the name column is editable, so the page's edit triggers can start nothing but a
    // rename.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.isValid() && index.column() == 0)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The rename is refused without a renamer, outside column 0, or for any role other than
        // EditRole.
        if (!index.isValid() || index.column() != 0 || role != Qt::EditRole || !renamer)
            return false;
        // The entry is not changed here: on success the renamer calls renamed(), which updates the
        // name and emits dataChanged.
        const QString old = m_entries[size_t(index.row())].name;
        if (!renamer(old, value.toString()))
            return false; // refused or failed: the caption stays the old name
        return true;
    }

    // After a rename on disk: the entry's name follows, without a reset (an editor may be closing).
    void renamed(const QString &old, const QString &now)
    {
        // Only the first entry with the old name is changed, and the entries are not sorted again;
        // the page's deferred refresh sorts them afterwards.
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].name == old) {
                m_entries[i].name = now;
                const QModelIndex ix = index(int(i), 0);
                emit dataChanged(ix, ix);
                return;
            }
        }
    }

    void setEntries(std::vector<Entry> entries, int order)
    {
        // The entries are sorted before endResetModel, so the views never see them in scan order.
        // A reset drops the selection, which the page restores by name.
        beginResetModel();
        m_entries = std::move(entries);
        sortEntries(order);
        endResetModel();
    }

    void sortBy(int order)
    {
        beginResetModel();
        sortEntries(order);
        endResetModel();
    }

    // Order 0 is passed only because setEntries needs one; an empty list has nothing to sort.
    void clear() { setEntries({}, 0); }

    const std::vector<Entry> &entries() const { return m_entries; }
    int rowOf(const QString &name) const
    {
        // Linear search with a case-sensitive match; returns -1 when no entry has this name.
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].name == name)
                return int(i);
        return -1;
    }

private:
    void sortEntries(int order)
    {
        // Case-insensitive order, with a case-sensitive comparison as the tie-break, gives
        // std::sort a strict order: "A.txt" sorts before "a.txt" because 'A' (0x41) is below 'a'
        // (0x61).
        auto byName = [](const Entry &a, const Entry &b) {
            const int c = a.name.compare(b.name, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.name < b.name;
        };
        // 1 sorts newest first and 2 largest first, each with ties in name order; 0 and any other
        // value sort by name, ascending.
        switch (order) {
        case 1: // newest first
            std::sort(m_entries.begin(), m_entries.end(), [&](const Entry &a, const Entry &b) {
                return a.modified != b.modified ? a.modified > b.modified : byName(a, b);
            });
            break;
        case 2: // largest first
            std::sort(m_entries.begin(), m_entries.end(), [&](const Entry &a, const Entry &b) {
                return a.size != b.size ? a.size > b.size : byName(a, b);
            });
            break;
        default:
            std::sort(m_entries.begin(), m_entries.end(), byName);
            break;
        }
    }

    QIcon iconFor(const QString &name) const
    {
        // The cache key is the lower-cased suffix, so every ".pdf" shares the icon of the first
        // PDF asked for, and all files without a suffix share the key "".
        const QString key = QFileInfo(name).suffix().toLower();
        auto it = m_icons.constFind(key);
        if (it != m_icons.constEnd())
            return *it;
        // The provider is asked with the real path of the first file of each kind; a null icon
        // falls back to the generic file icon.
        QIcon icon = m_provider.icon(QFileInfo(folder + name));
        if (icon.isNull())
            icon = m_provider.icon(QAbstractFileIconProvider::File);
        m_icons.insert(key, icon);
        return icon;
    }

    std::vector<Entry> m_entries;
    QString m_dateFormat;
    QFileIconProvider m_provider;
    // Mutable because data() is const and fills the cache on demand; entries are only ever added
    // while the model exists.
    mutable QHash<QString, QIcon> m_icons;
};

TDokumentPage::TDokumentPage(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::DokumentPage>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DokumentPage"));
    m_list = ui->ListDocs;
    m_details = ui->ListDocsDetails;
    // The model is a child of the page and is deleted with it.
    m_model = new TDokumentModel(this);
    m_model->setObjectName(QStringLiteral("DokumentModel"));
    m_model->renamer = [this](const QString &old, const QString &now) { return renameDocument(old, now); };
    m_list->setModel(m_model);
    m_details->setModel(m_model);
    // setSelectionModel does not delete the view's old selection model, so it is deleted here by
    // hand. From here on, m_list->selectionModel() is the selection of both views, and every
    // method of the page reads it.
    QItemSelectionModel *own = m_details->selectionModel();
    m_details->setSelectionModel(m_list->selectionModel()); // one selection for every view
    delete own;

    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_list), static_cast<QAbstractItemView *>(m_details)}) {
        // A rename starts with the edit key or with a click on an item that is already selected;
        // activation (a double click or Enter) opens the document instead.
        v->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        v->setTextElideMode(Qt::ElideRight);
        connect(v, &QAbstractItemView::activated, this, kit::Guard(this, "TFormFehler.ListDocsDblClick", [this] { openDocument(); }));
        connect(v, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) { contextMenu(pos); });
    }
    // Items keep their places and are laid out again when the view is resized; Batched lays out
    // 400 items per batch, and uniform item sizes let the layout measure a single item.
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(400);
    m_list->setUniformItemSizes(true);
    m_list->setWrapping(true);
    // The delegate is a child of the list and lives as long as it does.
    m_list->setItemDelegate(new TileDelegate(m_list));

    QHeaderView *h = m_details->header();
    // The name column takes the free width; the date and size columns get fixed widths from sample
    // texts plus 24 pixels of padding.
    h->setStretchLastSection(false);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics fm(m_details->font());
    h->resizeSection(1, fm.horizontalAdvance(QStringLiteral("00.00.0000  00:00")) + 24);
    h->resizeSection(2, fm.horizontalAdvance(QStringLiteral("000.000.000")) + 24);
    // A header click passes the column number as the sort order: 0 name, 1 date and 2 size match
    // setSortView's orders.
    connect(h, &QHeaderView::sectionClicked, this,
            [this](int section) { kit::Guarded(this, QStringLiteral("TFormFehler.ListDocsColumnClick"), [this, section] { setSortView(section); }); });

    // The enabled state follows the selection and the clipboard, which another program may change
    // at any time.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    if (QClipboard *cb = QGuiApplication::clipboard())
        connect(cb, &QClipboard::dataChanged, this, [this] { updateActions(); });

    // buildActions must come first: applyViewStyle and applySort check the menu actions it
    // creates, and updateActions does nothing while aOpen is still null.
    buildActions();
    applyViewStyle();
    applySort();
    showCount();
    updateActions();
}

TDokumentPage::~TDokumentPage() = default;

void TDokumentPage::buildActions()
{
    // `slot` receives the created action; `hint` holds "tooltip|status tip"; `button` is the tool
    // button that shows the action.
    struct Def { QAction **slot; const char *name; const char *text; QKeySequence key; const char *hint;
                 const char *icon; QStyle::StandardPixmap fallback; QToolButton *button; };
    const Def defs[] = {
        {&aOpen, "aDokOeffnen", "&Dokument öffnen", QKeySequence(Qt::CTRL | Qt::Key_O),
         "Dokument öffnen (Strg-O)|Öffnet das ausgewählte Dokument", "document-open", QStyle::SP_DialogOpenButton, ui->tbOeffnen},
        {&aInsert, "aDokEinfuegen", "Dokument einfügen", QKeySequence(Qt::CTRL | Qt::Key_I),
         "Dokument einfügen (Strg-I)|Dialog zum kopieren von Dokumenten öffnen", "document-new", QStyle::SP_CustomBase, ui->tbDokEinfuegen},
        {&aDelete, "aLoeschen", "&Löschen", QKeySequence(Qt::CTRL | Qt::Key_Delete),
         "Löschen (Strg-Entf)|Löscht die ausgewählten Dokumente", "edit-delete", QStyle::SP_TrashIcon, ui->tbLoeschen},
        {&aCopy, "aKopieren", "&Kopieren", QKeySequence(Qt::CTRL | Qt::Key_C),
         "Kopieren (Strg-C)|Kopiert ausgewählte Dokumente", "edit-copy", QStyle::SP_CustomBase, ui->tbKopieren},
        {&aPaste, "aEinfuegen", "&Einfügen", QKeySequence(Qt::CTRL | Qt::Key_V),
         "Einfügen (Strg-V)|Fügt Dokumente im aktuellen Verzeichnis ein", "edit-paste", QStyle::SP_CustomBase, ui->tbEinfuegen},
        {&aRefresh, "aAktualisieren", "A&ktualisieren", QKeySequence(Qt::CTRL | Qt::Key_R),
         "Aktualisieren (Strg-R)|Aktualisiert die Dateiliste", "view-refresh", QStyle::SP_BrowserReload, ui->tbAktualisieren},
    };
    for (const Def &d : defs) {
        auto *a = new QAction(QString::fromUtf8(d.text), this);
        a->setObjectName(QString::fromLatin1(d.name));
        a->setShortcut(d.key);
        // The shortcuts work only while the focus is inside the page, so Strg-C or Strg-V
        // elsewhere in the program do not reach these actions.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const QString hint = QString::fromUtf8(d.hint);
        // For example, "Löschen (Strg-Entf)|Löscht die ausgewählten Dokumente" gives the tooltip
        // "Löschen (Strg-Entf)" and the rest as the status tip.
        a->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        a->setStatusTip(hint.section(QLatin1Char('|'), 1));
        QIcon icon = ThemeIcon(this, d.icon, d.fallback);
        // Insert, copy and paste ask the theme for the exact name only, with no "-symbolic"
        // variant and no style icon; without a theme icon they get a pictogram drawn by DrawnIcon.
        if (d.slot == &aInsert || d.slot == &aCopy || d.slot == &aPaste) {
            icon = QIcon::fromTheme(QString::fromLatin1(d.icon));
            if (icon.isNull())
                icon = DrawnIcon(d.slot == &aInsert ? "insert" : d.slot == &aCopy ? "copy" : "paste", palette());
        }
        a->setIcon(icon);
        addAction(a);
        d.button->setDefaultAction(a);
        // A button whose action has no icon shows its text instead, so it never shows up empty.
        d.button->setToolButtonStyle(a->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        *d.slot = a;
    }
    connect(aOpen, &QAction::triggered, this, kit::Guard(this, "TFormFehler.DokOeffnenExecute", [this] { openDocument(); }));
    connect(aInsert, &QAction::triggered, this, kit::Guard(this, "TFormFehler.DokEinfuegenExecute", [this] { insertDocuments(); }));
    connect(aDelete, &QAction::triggered, this, kit::Guard(this, "TFormFehler.LoeschenExecute", [this] { deleteDocuments(); }));
    connect(aCopy, &QAction::triggered, this, kit::Guard(this, "TFormFehler.KopierenExecute", [this] { copyDocuments(); }));
    connect(aPaste, &QAction::triggered, this, kit::Guard(this, "TFormFehler.EinfuegenExecute", [this] { pasteDocuments(); }));
    connect(aRefresh, &QAction::triggered, this, kit::Guard(this, "TFormFehler.AktualisierenExecute", [this] { refresh(); }));

    // Menu "&Ansicht": the four styles (shared with the toggle buttons) and the sort orders.
    auto *bar = new QMenuBar(this);
    // The menu bar stays inside the page, even on desktops that move menu bars into a global one.
    bar->setObjectName(QStringLiteral("MenuDokumente"));
    bar->setNativeMenuBar(false);
    QMenu *view = bar->addMenu(QStringLiteral("&Ansicht"));
    view->setObjectName(QStringLiteral("mnuAnsicht"));
    // A QActionGroup is exclusive by default, so exactly one style is checked, and the style
    // buttons share these actions with the menu.
    auto *styles = new QActionGroup(this);
    const char *styleNames[] = {"aGrosseSymbole", "aKleineSymbole", "aListe", "aDetails"};
    const char *styleTexts[] = {"&Große Symbole", "&Kleine Symbole", "&Liste", "&Details"};
    QToolButton *styleButtons[] = {ui->tbGrosseSymbole, ui->tbKleineSymbole, ui->tbListe, ui->tbDetails};
    for (int i = 0; i < 4; ++i) {
        auto *a = new QAction(QString::fromUtf8(styleTexts[i]), styles);
        a->setObjectName(QString::fromLatin1(styleNames[i]));
        a->setCheckable(true);
        // "tag" counts from 1; the style handler passes `i` itself, and the sort handler below
        // subtracts 1 from its tag.
        a->setProperty("tag", i + 1);
        a->setIcon(ViewIcon(i, palette()));
        QString tip = a->text();
        tip.remove(QLatin1Char('&'));
        a->setToolTip(tip);
        view->addAction(a);
        styleButtons[i]->setDefaultAction(a);
        styleButtons[i]->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_viewActions[i] = a;
        connect(a, &QAction::triggered, this, [this, i] {
            kit::Guarded(this, QStringLiteral("TFormFehler.AnsichtClick"), [this, i] { setDocViewStyle(i); });
        });
    }
    view->addSeparator();
    QMenu *arrange = view->addMenu(QStringLiteral("Sy&mbole anordnen"));
    arrange->setObjectName(QStringLiteral("mnuAnordnen"));
    auto *orders = new QActionGroup(this);
    const char *sortNames[] = {"aNachName", "aNachDatum", "aNachGroesse"};
    const char *sortTexts[] = {"Nach &Name", "Nach &Datum", "Nach &Größe"};
    for (int i = 0; i < 3; ++i) {
        auto *a = new QAction(QString::fromUtf8(sortTexts[i]), orders);
        a->setObjectName(QString::fromLatin1(sortNames[i]));
        a->setCheckable(true);
        a->setProperty("tag", i + 1);
        arrange->addAction(a);
        m_sortActions[i] = a;
        connect(a, &QAction::triggered, this, [this, a] {
            kit::Guarded(this, QStringLiteral("TFormFehler.SortierenClick"), [this, a] { setSortView(a->property("tag").toInt() - 1); });
        });
    }
    // As the layout's menu bar, the menu sits above all the page's contents.
    ui->pageLayout->setMenuBar(bar);
}

// ---- the folder ----

QString TDokumentPage::rootDirectory() const { return m_root; }
QString TDokumentPage::path() const { return m_path; }
// True only once a folder is known and the last scan could read it; ScanListDocs does nothing
// otherwise.
bool TDokumentPage::visited() const { return !m_root.isEmpty() && !m_path.isEmpty() && m_listed; }

QString TDokumentPage::folder() const
{
    // Empty until enterPage succeeds; otherwise it always ends in "/", because m_path does.
    return (m_root.isEmpty() || m_path.isEmpty()) ? QString() : m_root + m_path;
}

void TDokumentPage::setFehlerId(qint64 id)
{
    // The same defect keeps its folder and its list.
    if (id == m_fehlerId)
        return;
    m_fehlerId = id;
    // Another defect: its folder is found on the next entering of the page.
    m_root.clear();
    m_path.clear();
    m_listed = false;
    m_model->folder.clear();
    m_model->clear();
    ui->lblPfad->clear();
    showCount();
    updateActions();
}

void TDokumentPage::enterPage()
{
    // Without a positive defect ID there is no folder to show, and the page stays empty.
    if (m_fehlerId <= 0)
        return;
    // The root: the program's data directory + "Fehlerdok" + the name of the directory that holds
    // the tenant's directory.
    const QString tenant = QDir::cleanPath(User::CurMandant_Path());
    // For example, the tenant path "/data/firmen/m01" gives "firmen", and the root becomes
    // Cfg::InstallDir() + "/Fehlerdok/firmen/".
    QString parentName = tenant.isEmpty() ? QString() : QFileInfo(tenant).absoluteDir().dirName();
    // A directory name of "." is dropped, so the root is then Fehlerdok itself.
    if (parentName == QLatin1String("."))
        parentName.clear();
    QString root = QDir::cleanPath(Cfg::InstallDir() + QStringLiteral("/Fehlerdok/") + parentName);
    // cleanPath removes a trailing "/", so it is added back: folder() simply joins m_root and
    // m_path.
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    m_root = root;
    // For example, defect 4711 gives the path "4711/".
    m_path = QString::number(m_fehlerId) + QLatin1Char('/');
    const QString dir = m_root + m_path;
    // The folder is created on the first visit. If that fails, the path is cleared so that
    // folder() is empty and every file action stays disabled; the root is kept.
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir)) {
        m_path.clear();
        m_listed = false;
        m_model->folder.clear();
        m_model->clear();
        ui->lblPfad->clear();
        showCount();
        updateActions();
        Dialogs::message(this, QStringLiteral("Das Verzeichnis ") + QDir::toNativeSeparators(dir) +
                                   QStringLiteral(" konnte nicht angelegt werden."),
                         Dialogs::Icon::Critical);
        return;
    }
    ui->lblPfad->setText(QDir::toNativeSeparators(dir));
    ui->lblPfad->setToolTip(ui->lblPfad->text());
    scanFiles();
    if (!m_entered)
        setDocViewStyle(0); // the first visit shows large icons; later visits keep the user's choice
    m_entered = true;
    // Puts the keyboard focus on the visible view, so the page's shortcuts work right away.
    currentView()->setFocus();
}

bool TDokumentPage::ensureFolder()
{
    // False when no folder is known or it cannot be created; a folder deleted outside the program
    // is created again.
    const QString dir = folder();
    if (dir.isEmpty())
        return false;
    if (QFileInfo(dir).isDir() || QDir().mkpath(dir))
        return true;
    Dialogs::message(this, QStringLiteral("Das Verzeichnis ") + QDir::toNativeSeparators(dir) +
                               QStringLiteral(" konnte nicht angelegt werden."),
                     Dialogs::Icon::Critical);
    return false;
}

void TDokumentPage::scanFiles()
{
    const QString dir = folder();
    // The model needs the folder too, for the icons of its files.
    m_model->folder = dir;
    std::vector<TDokumentModel::Entry> entries;
    if (!dir.isEmpty()) {
        const QFileInfo di(dir);
        // An unreadable or missing folder gives an empty list with m_listed false; this keeps
        // ScanListDocs from taking the empty list as "all files gone".
        m_listed = di.isDir() && di.isReadable();
        // Plain files only: no hidden files, no folders; the ".dir" files belong to the folder.
        QDirIterator it(dir, QDir::Files | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            const QString name = fi.fileName();
            if (NotListed(name))
                continue;
            entries.push_back({name, fi.lastModified(), fi.size()});
        }
    } else {
        m_listed = false;
    }
    // Sorted in the page's current order.
    m_model->setEntries(std::move(entries), m_sortView);
    showCount();
    updateActions();
}

void TDokumentPage::refresh()
{
    // The selection and the current item are remembered by name, because the rescan resets the
    // model and row numbers can change.
    const QStringList selected = selectedNames();
    const QModelIndex cur = currentView()->currentIndex();
    const QString current = cur.isValid() ? m_model->entries()[size_t(cur.row())].name : QString();
    // The folder is known but no longer on disk, so it is created again before the scan.
    if (!folder().isEmpty() && !QFileInfo(folder()).isDir())
        ensureFolder(); // deleted outside the program meanwhile
    scanFiles();
    selectNames(selected);
    const int row = m_model->rowOf(current);
    // NoUpdate moves the current item without changing the restored selection.
    if (row >= 0)
        m_list->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
}

void TDokumentPage::showCount()
{
    ui->lblAnzahl->setText(QStringLiteral("Dokumente: ") + QString::number(m_model->rowCount()));
}

// The names in the model's current order.
QStringList TDokumentPage::fileNames() const
{
    QStringList names;
    names.reserve(int(m_model->entries().size()));
    for (const auto &e : m_model->entries())
        names << e.name;
    return names;
}

QStringList TDokumentPage::selectedNames() const
{
    QStringList names;
    // One name for each selected row, read from column 0 of the shared selection.
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(0);
    for (const QModelIndex &ix : rows)
        names << m_model->entries()[size_t(ix.row())].name;
    return names;
}

void TDokumentPage::selectNames(const QStringList &names)
{
    // Names that are no longer listed are skipped.
    QItemSelection sel;
    QModelIndex first;
    for (const QString &n : names) {
        const int row = m_model->rowOf(n);
        if (row < 0)
            continue;
        // Each row is selected across all three columns, so it counts as a selected row in both
        // views.
        sel.select(m_model->index(row, 0), m_model->index(row, 2));
        if (!first.isValid())
            first = m_model->index(row, 0);
    }
    QItemSelectionModel *sm = m_list->selectionModel();
    // ClearAndSelect: an empty list clears the selection.
    sm->select(sel, QItemSelectionModel::ClearAndSelect);
    if (first.isValid()) {
        // The first name found becomes the current item and is scrolled into view.
        sm->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        currentView()->scrollTo(first);
    }
    updateActions();
}

QAbstractItemView *TDokumentPage::currentView() const
{
    // Style 3 (details) shows the tree, and styles 0 to 2 show the list view.
    return m_viewStyle == 3 ? static_cast<QAbstractItemView *>(m_details) : static_cast<QAbstractItemView *>(m_list);
}

void TDokumentPage::updateActions()
{
    // Called before buildActions has created the actions (for example, by a selection change):
    // there is nothing to enable yet.
    if (!aOpen)
        return;
    const bool ok = !folder().isEmpty();
    // Open, copy and delete need a folder and a selection; insert and refresh need a folder only.
    const bool any = ok && m_list->selectionModel()->hasSelection();
    aOpen->setEnabled(any);
    aCopy->setEnabled(any);
    aDelete->setEnabled(any);
    aInsert->setEnabled(ok);
    aRefresh->setEnabled(ok);
    const QClipboard *cb = QGuiApplication::clipboard();
    // Paste also needs at least one local file URL on the clipboard.
    aPaste->setEnabled(ok && cb && clipboardHasFiles(cb->mimeData()));
}

bool TDokumentPage::clipboardHasFiles(const QMimeData *mime)
{
    // Only URLs of local files count; for example, a clipboard holding web links enables nothing.
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &u) { return u.isLocalFile(); });
}

// ---- view and sort ----

int TDokumentPage::docViewStyle() const { return m_viewStyle; }

void TDokumentPage::setDocViewStyle(int style)
{
    // A style outside 0 to 3 is ignored.
    if (style < 0 || style > 3)
        return;
    // The focus is checked on the view about to be hidden and carried over to the newly shown
    // view.
    const bool hadFocus = currentView()->hasFocus();
    m_viewStyle = style;
    applyViewStyle();
    if (hadFocus)
        currentView()->setFocus();
}

void TDokumentPage::applyViewStyle()
{
    const QFontMetrics fm(m_list->font());
    const int line = fm.height();
    switch (m_viewStyle) {
    case 0: // large icons: tiles with the name under the icon, wrapped in rows
        m_list->setViewMode(QListView::IconMode);
        m_list->setFlow(QListView::LeftToRight);
        m_list->setIconSize(QSize(32, 32));
        // For example, with an average character width of 7 and a line height of 16, the grid is
        // max(112, 119) × (32 + 32 + 12) = 119 × 76.
        m_list->setGridSize(QSize(std::max(112, fm.averageCharWidth() * 17), 32 + 2 * line + 12));
        m_list->setWordWrap(true);
        m_list->setSpacing(0);
        break;
    case 1: // small icons: rows from left to right
        // List mode with a left-to-right flow and wrapping lays the items out in rows.
        m_list->setViewMode(QListView::ListMode);
        m_list->setFlow(QListView::LeftToRight);
        m_list->setIconSize(QSize(16, 16));
        m_list->setGridSize(QSize(std::max(160, fm.averageCharWidth() * 24), std::max(18, line + 4)));
        m_list->setWordWrap(false);
        m_list->setSpacing(0);
        break;
    case 2: // list: columns from top to bottom
        // A top-to-bottom flow with wrapping lays the items out in columns.
        m_list->setViewMode(QListView::ListMode);
        m_list->setFlow(QListView::TopToBottom);
        m_list->setIconSize(QSize(16, 16));
        m_list->setGridSize(QSize(std::max(200, fm.averageCharWidth() * 30), std::max(18, line + 4)));
        m_list->setWordWrap(false);
        m_list->setSpacing(0);
        break;
    default:
        // Details: the list view stays as it was, since it is hidden.
        break;
    }
    // These are set after the view mode, so that every style ends with wrapping, items fixed in
    // place and a new layout on resize.
    m_list->setWrapping(true);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    if (auto *tiles = dynamic_cast<TileDelegate *>(m_list->itemDelegate()))
        tiles->tile = m_viewStyle == 0 ? m_list->gridSize() - QSize(6, 4) : QSize();
    ui->stackViews->setCurrentWidget(m_viewStyle == 3 ? static_cast<QWidget *>(m_details) : static_cast<QWidget *>(m_list));
    for (int i = 0; i < 4; ++i)
        if (m_viewActions[i])
            m_viewActions[i]->setChecked(i == m_viewStyle);
    // Keeps the current item in sight after the new layout.
    const QModelIndex cur = m_list->selectionModel()->currentIndex();
    if (cur.isValid())
        currentView()->scrollTo(cur);
}

int TDokumentPage::sortView() const { return m_sortView; }

void TDokumentPage::setSortView(int order)
{
    // An order outside 0 to 2 is ignored.
    if (order < 0 || order > 2)
        return;
    m_sortView = order;
    applySort();
}

void TDokumentPage::applySort()
{
    // As in refresh, the selection and the current item are kept by name across the model reset
    // that sorting causes.
    const QStringList selected = selectedNames();
    const QModelIndex cur = m_list->selectionModel()->currentIndex();
    const QString current = cur.isValid() ? m_model->entries()[size_t(cur.row())].name : QString();
    m_model->sortBy(m_sortView);
    selectNames(selected);
    const int row = m_model->rowOf(current);
    if (row >= 0)
        m_list->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    for (int i = 0; i < 3; ++i)
        if (m_sortActions[i])
            m_sortActions[i]->setChecked(i == m_sortView);
    // The indicator column equals the order; names sort ascending, while dates and sizes sort
    // descending, as sortEntries does.
    m_details->header()->setSortIndicator(m_sortView, m_sortView == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- the six actions ----

void TDokumentPage::openDocument()
{
    const QModelIndex cur = m_list->selectionModel()->currentIndex();
    QString name;
    // The current item when it is selected, else the first selected name; with nothing selected,
    // nothing opens.
    if (cur.isValid() && m_list->selectionModel()->isRowSelected(cur.row(), {}))
        name = m_model->entries()[size_t(cur.row())].name;
    else if (!selectedNames().isEmpty())
        name = selectedNames().constFirst();
    if (name.isEmpty())
        return;
    const QString file = folder() + name;
    QFile f(file);
    // Opening the file for reading first checks that it still exists and can be read; it is closed
    // again before the desktop opens it.
    if (!f.open(QIODevice::ReadOnly)) {
        // Gone or locked meanwhile: say why, and show the folder as it is.
        const QString why = kit::FileErrorText(f);
        Dialogs::message(this, QStringLiteral("Die Datei ") + name + QStringLiteral(" konnte nicht geöffnet werden.") +
                                   QStringLiteral("\n\nGrund: ") + why,
                         Dialogs::Icon::Warning);
        refresh();
        return;
    }
    f.close();
    bool opened = false;
    {
        // The wait cursor lasts only while openUrl runs.
        kit::WaitCursor wait;
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
    // openUrl returns false when the desktop could not open the file; this is reported as no
    // application being assigned to it.
    if (!opened)
        Dialogs::message(this, QStringLiteral("Der Datei ") + name + QStringLiteral(" ist keine Anwendung zugeordnet."),
                         Dialogs::Icon::Warning);
}

void TDokumentPage::deleteDocuments()
{
    const QStringList names = selectedNames();
    // Needs a selection and a known folder.
    if (names.isEmpty() || folder().isEmpty())
        return;
    const QString question = names.size() == 1
                                 ? QStringLiteral("Soll dieses Dokument wirklich gelöscht werden?")
                                 : QStringLiteral("Sollen diese %1 Dokumente wirklich gelöscht werden?").arg(names.size());
    if (Dialogs::question(this, question) != Dialogs::Yes)
        return;
    QStringList failed;
    // Each file is removed on its own; failures are collected with their reasons and shown in one
    // message after the rescan.
    for (const QString &n : names) {
        QFile f(folder() + n);
        if (!f.remove())
            failed << QStringLiteral("Das Dokument ") + n + QStringLiteral(" konnte nicht gelöscht werden! (") +
                          kit::FileErrorText(f) + QLatin1Char(')');
    }
    refresh();
    if (!failed.isEmpty())
        Dialogs::message(this, failed.join(QLatin1Char('\n')), Dialogs::Icon::Warning);
}

void TDokumentPage::copyDocuments()
{
    const QStringList names = selectedNames();
    if (names.isEmpty())
        return;
    // The desktop's file list: file managers paste it, and their copies paste here.
    QList<QUrl> urls;
    QStringList paths;
    for (const QString &n : names) {
        urls << QUrl::fromLocalFile(folder() + n);
        paths << QDir::toNativeSeparators(folder() + n);
    }
    // The clipboard takes ownership of the QMimeData it is given.
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    QByteArray gnome("copy");
    for (const QUrl &u : urls)
        gnome += '\n' + u.toEncoded();
    mime->setData(kGnomeCopied, gnome);
    // Native paths one per line, for programs that paste plain text.
    mime->setText(paths.join(QLatin1Char('\n')));
    QGuiApplication::clipboard()->setMimeData(mime);
    // Paste may become possible now that the clipboard holds files.
    updateActions();
}

void TDokumentPage::pasteDocuments()
{
    const QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *mime = cb ? cb->mimeData() : nullptr;
    if (!clipboardHasFiles(mime))
        return;
    QStringList files;
    // Only local file URLs are passed on; copyIn checks each one.
    for (const QUrl &u : mime->urls())
        if (u.isLocalFile())
            files << u.toLocalFile();
    copyIn(files);
}

void TDokumentPage::insertDocuments()
{
    if (folder().isEmpty())
        return;
    // Example: defect 4711 gives "Datei für Fehlernummer 4711 kopieren ...".
    const QString title = QString::asprintf("Datei für Fehlernummer %lld kopieren ...", static_cast<long long>(m_fehlerId));
    // The dialog starts in the folder last copied from, which is kept in the component's
    // configuration under "DokumentQuelle" and set to the folder of the first chosen file.
    const QString start = Cfg::GetCompValue(this, QStringLiteral("DokumentQuelle")).toString();
    const QStringList files = Dialogs::openFiles(this, title, start);
    if (files.isEmpty())
        return;
    Cfg::SetCompValue(this, QStringLiteral("DokumentQuelle"), QFileInfo(files.constFirst()).absolutePath());
    copyIn(files);
}

int TDokumentPage::copyIn(const QStringList &files)
{
    // Returns the number of files copied; 0 when the folder cannot be had.
    if (!ensureFolder())
        return 0;
    const QString dir = folder();
    // The target folder's canonical path, so that a source that already is this folder's own file
    // is recognised even through links.
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath() + QLatin1Char('/');

    struct Job { QString source; QString name; qint64 size; };
    std::vector<Job> jobs;
    QStringList failed;
    auto fail = [&failed](const QString &name, const QString &why) {
        failed << QStringLiteral("Das Dokument ") + name + QStringLiteral(" konnte nicht kopiert werden! (") + why + QLatin1Char(')');
    };
    qint64 total = 0;
    // Each source is checked before any copying starts: a valid name, it exists, it is no folder,
    // the list would show it; a source that fails is reported and left out.
    for (const QString &file : files) {
        const QFileInfo src(file);
        const QString name = src.fileName();
        // Only a plain name ever reaches the folder: nothing that points above or beside it.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))) {
            fail(QDir::toNativeSeparators(file), QStringLiteral("kein gültiger Dateiname"));
            continue;
        }
        if (!src.exists()) {
            fail(name, QStringLiteral("die Datei existiert nicht"));
            continue;
        }
        if (src.isDir()) {
            fail(name, QStringLiteral("das ist ein Ordner"));
            continue;
        }
        if (NotListed(name)) {
            fail(name, QStringLiteral("Dateien, deren Name mit „.“ beginnt oder „.dir“ enthält, zeigt die Liste nicht"));
            continue;
        }
        // Copying a file onto itself is skipped silently and is neither a failure nor a copy.
        if (src.canonicalFilePath() == canonicalDir + name)
            continue; // the folder's own file: already there
        jobs.push_back({file, name, src.size()});
        // The total bytes of all jobs give the progress scale.
        total += src.size();
    }

    int copied = 0;
    QStringList done;
    if (!jobs.empty()) {
        kit::WaitCursor wait;
        // The progress runs from 0 to 1000, in thousandths of all bytes.
        QProgressDialog progress(QStringLiteral("Dokumente werden kopiert ..."), QStringLiteral("Abbrechen"), 0, 1000, this);
        progress.setObjectName(QStringLiteral("KopierFortschritt"));
        progress.setWindowTitle(QStringLiteral("Dokumente einfügen"));
        // Modal for the whole program: while the copy runs, the only input the program takes is
        // the click on "Abbrechen" (no window can close under the copy).
        progress.setWindowModality(Qt::ApplicationModal);
        // The dialog appears only when the copy lasts longer than 400 ms.
        progress.setMinimumDuration(400);
        // The dialog is neither reset nor closed when it reaches its maximum, so wasCanceled stays
        // readable until the end.
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.setValue(0);
        qint64 bytes = 0;
        // At least 1, so that jobs of empty files only do not divide by zero.
        const qint64 scale = std::max<qint64>(total, 1);
        QByteArray buffer;
        buffer.resize(kChunk);
        bool cancelled = false;
        // After a cancel, the loop stops; the remaining jobs are not tried and not reported.
        for (size_t i = 0; i < jobs.size() && !cancelled; ++i) {
            const Job &job = jobs[i];
            // For example, "Kopiere „a.pdf“ (2 von 5)".
            progress.setLabelText(QStringLiteral("Kopiere %1 (%2 von %3)").arg(Quoted(job.name)).arg(i + 1).arg(jobs.size()));
            QFile in(job.source);
            if (!in.open(QIODevice::ReadOnly)) {
                fail(job.name, kit::FileErrorText(in));
                continue;
            }
            // Written beside the target and put in its place only when complete: a failed or
            // cancelled copy leaves no half file, and a file it replaces stays whole until then.
            QSaveFile out(dir + job.name);
            if (!out.open(QIODevice::WriteOnly)) {
                fail(job.name, kit::FileErrorText(out));
                continue;
            }
            bool ok = true;
            for (;;) {
                // Reads up to one chunk at a time: a negative count is a read error, and 0 is the
                // end of the file.
                const qint64 n = in.read(buffer.data(), kChunk);
                if (n < 0) {
                    fail(job.name, kit::FileErrorText(in));
                    ok = false;
                    break;
                }
                if (n == 0)
                    break;
                if (out.write(buffer.constData(), n) != n) {
                    fail(job.name, kit::FileErrorText(out));
                    ok = false;
                    break;
                }
                bytes += n;
                // For example, 3 MiB copied of 12 MiB gives 250; the value stays at 999 or below
                // until every job is done, and only the end sets 1000.
                progress.setValue(int(std::min<qint64>(999, bytes * 1000 / scale)));
                // Paint and let a click on "Abbrechen" through (the dialog is modal, so nothing
                // else the user does reaches the program meanwhile).
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                if (progress.wasCanceled()) {
                    cancelled = true;
                    ok = false;
                    break;
                }
            }
            // An empty file never passes the look at the dialog inside the read loop, so it gets
            // one here.
            if (job.size == 0) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                if (progress.wasCanceled()) {
                    cancelled = true;
                    ok = false;
                }
            }
            if (!ok) {
                // After cancelWriting, commit writes nothing into place and discards the temporary
                // file.
                out.cancelWriting();
                out.commit(); // removes the partial copy; the old file, if any, stays as it was
                continue;
            }
            // A failed commit, for example because the finished file cannot be put in place, is
            // reported like any other failure.
            if (!out.commit()) {
                fail(job.name, kit::FileErrorText(out));
                continue;
            }
            // A copy keeps the time of its original, as the desktop's copy does.
            QFile stamp(dir + job.name);
            if (stamp.open(QIODevice::ReadWrite))
                stamp.setFileTime(QFileInfo(job.source).lastModified(), QFileDevice::FileModificationTime);
            ++copied;
            done << job.name;
        }
        progress.setValue(1000);
        progress.close();
    }
    // Rescans first, then selects the copied files; failures are shown last, in one message.
    refresh();
    if (!done.isEmpty())
        selectNames(done);
    if (!failed.isEmpty())
        Dialogs::message(this, failed.join(QLatin1Char('\n')), Dialogs::Icon::Warning);
    return copied;
}

bool TDokumentPage::renameDocument(const QString &oldName, const QString &typed)
{
    // Surrounding spaces are dropped, so " a.pdf " for "a.pdf" changes nothing.
    const QString name = typed.trimmed();
    if (name == oldName || m_renaming)
        return false; // a message of this rename took the focus and the editor commits once more
    m_renaming = true;
    // Clears m_renaming again on every return path.
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_renaming};
    // Shows the warning and returns false, so that setData keeps the old caption.
    auto refuse = [this](const QString &text) {
        Dialogs::message(this, text, Dialogs::Icon::Warning);
        return false;
    };
    // The new name stays a plain name inside the defect's folder.
    if (name.isEmpty())
        return refuse(QStringLiteral("Bitte einen Namen für das Dokument eingeben."));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return refuse(QStringLiteral("Der Name %1 ist für ein Dokument nicht erlaubt.").arg(Quoted(name)));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return refuse(QStringLiteral("Der Name eines Dokuments darf die Zeichen „/“ und „\\“ nicht enthalten."));
    if (NotListed(name))
        return refuse(QStringLiteral("Ein Dokument mit dem Namen %1 würde in der Liste nicht angezeigt: "
                                     "der Name darf nicht mit „.“ beginnen und „.dir“ nicht enthalten.")
                          .arg(Quoted(name)));
    const QString dir = folder();
    // A change in case only, such as "bericht.pdf" to "Bericht.pdf", skips the disk check, because
    // on a disk that ignores case the old file itself would be found.
    const bool sameFile = name.compare(oldName, Qt::CaseInsensitive) == 0;
    bool taken = !sameFile && QFileInfo::exists(dir + name);
    // Another entry that differs only in case counts as taken; for example, with "A.txt" listed,
    // "b.txt" cannot become "a.txt".
    for (const auto &e : m_model->entries())
        if (!taken && e.name != oldName && e.name.compare(name, Qt::CaseInsensitive) == 0)
            taken = true; // the saved file list tells names apart without regard to case
    if (taken)
        return refuse(QStringLiteral("Ein Dokument mit dem Namen %1 gibt es schon.").arg(Quoted(name)));
    QFile f(dir + oldName);
    // The reason is the file's error, or that the file no longer exists. The rescan is deferred so
    // that the model is not reset while the editor is still committing.
    if (!f.rename(dir + name)) {
        const QString why = QFileInfo::exists(dir + oldName) ? kit::FileErrorText(f) : QStringLiteral("die Datei existiert nicht");
        refuse(QStringLiteral("Das Dokument ") + oldName + QStringLiteral(" konnte nicht umbenannt werden. (") + why + QLatin1Char(')'));
        QTimer::singleShot(0, this, [this] { refresh(); });
        return false;
    }
    // The caption follows at once; the new sort order waits for the deferred refresh below.
    m_model->renamed(oldName, name);
    // Sorted again once the editor has closed.
    QPointer<TDokumentPage> self(this);
    // The deferred call first checks that the page still exists, then rescans and selects the
    // renamed file.
    QTimer::singleShot(0, this, [self, name] {
        if (!self)
            return;
        self->refresh();
        self->selectNames({name});
    });
    return true;
}

void TDokumentPage::contextMenu(const QPoint &pos)
{
    // The enabled states are brought up to date before the menu shows.
    updateActions();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupDokumente"));
    menu.addAction(aOpen);
    menu.addAction(aInsert);
    menu.addSeparator();
    menu.addAction(aDelete);
    menu.addSeparator();
    menu.addAction(aCopy);
    menu.addAction(aPaste);
    menu.addSeparator();
    menu.addAction(aRefresh);
    QAbstractItemView *v = currentView();
    // `pos` is relative to the viewport of the view that asked for the menu, and that is the
    // visible view.
    menu.exec(v->viewport()->mapToGlobal(pos));
}

// ---- saving: the DATEIEN rows follow the folder ----

void TDokumentPage::ScanListDocs(db::DataSet *fehler, db::Transaction *writeTr)
{
    // Nothing is written unless the folder was listed on this page and both a defect dataset and a
    // write transaction are given.
    if (!visited() || !fehler || !writeTr)
        return;
    // The folder as it is now (files may have come or gone outside the program meanwhile). A
    // folder that cannot be read now (a network share gone) says nothing about its files: the
    // rows stay as they are.
    const QFileInfo di(folder());
    if (!di.isDir() || !di.isReadable())
        return;
    // The rescan sets m_listed again; a folder that cannot be listed now leaves the rows
    // unchanged.
    refresh();
    if (!m_listed)
        return;
    const QStringList names = fileNames();

    // The transaction's database first, then the dataset's, then the data module's.
    db::Database *dbase = writeTr->database() ? writeTr->database()
                          : fehler->database() ? fehler->database() : Dm::DatenModul()->Database();
    // `gone` means that DD is set, which marks the row as stamped missing; `claimed` marks the row
    // as taken by a file during this save.
    struct Row { qint64 id; QString name; bool gone; bool claimed = false; };
    std::vector<Row> rows;
    {
        db::Query q(dbase, writeTr);
        q.setSql(QStringLiteral("select ID, DATEINAME, DD from DATEIEN where FEHLER_ID = :FID order by ID"));
        q.setParam(QStringLiteral("FID"), m_fehlerId);
        for (q.open(); !q.eof(); q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), !q.value(2).isNull()});
    }
    // Candidates per name, rows still present before stamped ones.
    QHash<QString, QList<int>> exact, folded;
    // Two passes put the rows that are still present (DD null) before the stamped ones in each
    // name's candidate list, each pass in ID order.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].gone == (pass == 1)) {
                // `exact` is keyed by the stored name and `folded` by its lower-cased form.
                exact[rows[size_t(i)].name].append(i);
                folded[rows[size_t(i)].name.toLower()].append(i);
            }
    // Returns the first candidate not yet claimed, or -1, so that two files matching the same name
    // take two different rows.
    auto take = [&rows](const QList<int> &candidates) -> int {
        for (int i : candidates)
            if (!rows[size_t(i)].claimed)
                return i;
        return -1;
    };

    // The user's name is cut to 40 characters; an empty name is written as NULL.
    const QString user = User::CurUser_Name().left(40);
    const QDateTime now = QDateTime::currentDateTime();
    db::Query revive(dbase, writeTr), insert(dbase, writeTr), stamp(dbase, writeTr);
    revive.setSql(QStringLiteral("update DATEIEN set DD = NULL, UD = NULL where ID = :ID"));
    insert.setSql(QStringLiteral("insert into DATEIEN (FEHLER_ID, DATEINAME) values (:FEHLER_ID, :DATEINAME)"));
    stamp.setSql(QStringLiteral("update DATEIEN set DD = :DD, UD = :UD where ID = :ID"));

    for (const QString &file : names) {
        const QString stored = StoredName(file);
        // An exact match is tried first, then one that ignores case; for example, the file
        // "Plan.PDF" takes the row "plan.pdf" when no row reads "Plan.PDF".
        int i = take(exact.value(stored));
        if (i < 0)
            i = take(folded.value(stored.toLower()));
        if (i >= 0) {
            Row &r = rows[size_t(i)];
            r.claimed = true;
            // A stamped row that matches a file again gets DD and UD cleared.
            if (r.gone) { // the file is back
                revive.setParam(QStringLiteral("ID"), r.id);
                revive.exec();
            }
            continue;
        }
        // DATEIEN.ID is drawn by the table's insert trigger.
        insert.setParam(QStringLiteral("FEHLER_ID"), m_fehlerId);
        // A new row stores the name as StoredName made it, so the next save finds it exactly.
        insert.setParam(QStringLiteral("DATEINAME"), stored);
        insert.exec();
    }
    // Rows of files no longer in the folder are stamped at every save with the time and the user
    // who saved the defect without them.
    for (const Row &r : rows) {
        // Only unclaimed rows, the files no longer in the folder, are stamped.
        if (r.claimed)
            continue;
        stamp.setParam(QStringLiteral("DD"), now);
        stamp.setParam(QStringLiteral("UD"), user.isEmpty() ? QVariant() : QVariant(user));
        stamp.setParam(QStringLiteral("ID"), r.id);
        stamp.exec();
    }

    // The dataset is put into edit mode, so that the file count is saved with the defect.
    if (!fehler->isEditing())
        fehler->edit();
    // The field holds the number of listed files, or NULL when there are none; for example, 3
    // files give 3.
    fehler->fieldByName(QStringLiteral("DATEIEN")).setValue(names.isEmpty() ? QVariant() : QVariant(int(names.size())));
}
