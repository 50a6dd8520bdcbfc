/*
 * Routes every modal dialog through show() and answer(). answer() records each request in a
 * history, then either opens a real Qt dialog (runReal) or, in scripted mode, replies from a queue
 * of expectations. For file and folder choices, show() first computes a start path. On Ok it
 * stores the chosen folder per form and per purpose through Cfg's component values.
 * prepareFileDialog reshapes Qt's own file dialog: it adds a proxy with fixed size and date
 * formats, sizes the columns and enlarges the window. The small wrappers build a Request and turn
 * the Reply into their own return type.
 */
#include "dialogs.h"

#include "cfg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

namespace Dialogs {

namespace {

// The queue is consumed from the front. The history grows for real dialogs as well as scripted
// ones, until it is cleared.
struct State
{
    bool scripted = false;
    std::function<void(const QString &)> onUnexpected;
    QList<Expectation> queue;
    QList<Request> history;
};

State &state()
{
    static State s;
    return s;
}

QString defaultTitle() { return QStringLiteral("Fehlerdoku"); }

// Only these kinds get a computed start path and a remembered folder in show().
bool isFileKind(Kind k) { return k == Kind::OpenFile || k == Kind::SaveFile || k == Kind::Directory; }

// The size and date columns of a file dialog in the program's German formats; Qt writes them in
// the machine's locale ("13 Dec", "1.18 KiB" on an English one).
class GermanFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // QFileSystemModel's column 1 is the size and column 3 the modification time. Folders show no
    // size. Sizes use the default QLocale with one decimal and 1024-based units. Dates always use
    // the pattern day.month.year hours:minutes. A source model that is not a QFileSystemModel
    // falls through unchanged.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid() && (index.column() == 1 || index.column() == 3))
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == 1)
                    return files->isDir(source) ? QString()
                                                : QLocale().formattedDataSize(files->size(source), 1,
                                                                              QLocale::DataSizeTraditionalFormat);
                const QDateTime changed = files->lastModified(source);
                return changed.isValid() ? QLocale().toString(changed, QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// Where the folder last chosen for a purpose is kept (per form, in the user's settings).
QString folderKey(const Request &r)
{
    // Without a purpose, only the letters of the title are kept: "Import 2 Dateien" becomes
    // "ImportDateien", and the key is "Dateiordner/Oeffnen_ImportDateien".
    QString purpose = r.purpose;
    if (purpose.isEmpty())
        for (const QChar c : r.title)
            if (c.isLetter())
                purpose += c;
    const char *kind = r.kind == Kind::SaveFile ? "Speichern" : (r.kind == Kind::Directory ? "Ordner" : "Oeffnen");
    return QStringLiteral("Dateiordner/%1_%2").arg(QLatin1String(kind), purpose);
}

// The start of a file dialog: what the caller gave when its folder exists (a bare file name goes
// into the folder below), else the folder last used for the purpose, else the user's home.
QString startPath(QWidget *parent, const Request &r)
{
    // A remembered folder is used only while it still exists as a directory.
    const QString last = Cfg::GetCompValue(parent, folderKey(r)).toString();
    const QString folder = !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
    if (r.value.isEmpty())
        return folder;
    const QFileInfo given(r.value);
    // A relative value goes into the fallback folder: "x.csv" with a remembered "/data/out" gives
    // "/data/out/x.csv".
    if (!given.isAbsolute())
        return QDir(folder).filePath(r.value);
    // An absolute path is kept when it is an existing folder, or, for file kinds, when its parent
    // folder exists.
    if (given.isDir() || (r.kind != Kind::Directory && given.dir().exists()))
        return r.value;
    // Otherwise a folder choice starts in the fallback folder, and a file choice keeps its name
    // there: "/gone/x.csv" becomes "<folder>/x.csv".
    return r.kind == Kind::Directory ? folder : QDir(folder).filePath(given.fileName());
}

void rememberFolder(QWidget *parent, const Request &r, const QString &chosen)
{
    // With several files, the value holds one path per line, and the first path decides. A folder
    // choice stores the folder itself; a file choice stores the file's parent folder.
    const QString first = chosen.section(QLatin1Char('\n'), 0, 0);
    if (first.isEmpty())
        return;
    const QFileInfo fi(first);
    Cfg::SetCompValue(parent, folderKey(r), r.kind == Kind::Directory ? fi.absoluteFilePath() : fi.absolutePath());
}

Reply runReal(QWidget *parent, const Request &r)
{
    Reply rep;
    const QString title = r.title.isEmpty() ? defaultTitle() : r.title;
    switch (r.kind) {
    case Kind::Message: {
        QMessageBox::Icon icon = QMessageBox::Information;
        if (r.icon == Icon::Warning)
            icon = QMessageBox::Warning;
        else if (r.icon == Icon::Critical)
            icon = QMessageBox::Critical;
        // A message always replies Ok, whatever closed the box.
        QMessageBox box(icon, title, r.text, QMessageBox::Ok, parent);
        box.exec();
        rep.button = Ok;
        break;
    }
    case Kind::Question: {
        // NoButton followed by addButton gives labelled buttons with roles. Closing the box
        // without Ja or Nein yields Cancel, which becomes No when no cancel button was offered.
        QMessageBox box(QMessageBox::Question, title, r.text, QMessageBox::NoButton, parent);
        QAbstractButton *yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
        QAbstractButton *no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
        if (r.withCancel)
            box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        box.setDefaultButton(static_cast<QPushButton *>(yes));
        box.exec();
        rep.button = box.clickedButton() == yes ? Yes : (box.clickedButton() == no ? No : Cancel);
        if (!r.withCancel && rep.button == Cancel)
            rep.button = No;
        break;
    }
    case Kind::Input:
    case Kind::Choice: {
        QInputDialog dlg(parent);
        dlg.setWindowTitle(title);
        dlg.setLabelText(r.text);
        if (r.kind == Kind::Choice) {
            dlg.setComboBoxItems(r.items);
            dlg.setComboBoxEditable(false);
            // An initial value that is not in the list gives indexOf -1, which is clamped to 0, so
            // the first item is preselected. An empty list gives an empty preselection.
            dlg.setTextValue(r.items.value(qMax(0, int(r.items.indexOf(r.value)))));
        } else {
            dlg.setTextEchoMode(r.password ? QLineEdit::Password : QLineEdit::Normal);
            dlg.setTextValue(r.value);
        }
        // Wide enough for its title and its texts: a login or tenant choice is never a sliver.
        int want = 360;
        // The width is 360 or the widest title, text line or item plus 140, capped at 720. A
        // 500-pixel line gives 640.
        for (const QString &t : QStringList{title} + r.text.split(QLatin1Char('\n')) + r.items)
            want = qMax(want, dlg.fontMetrics().horizontalAdvance(t) + 140);
        dlg.resize(qMin(want, 720), dlg.sizeHint().height());
        dlg.setMinimumWidth(qMin(want, 720));
        const bool ok = dlg.exec() == QDialog::Accepted;
        rep.value = ok ? dlg.textValue() : QString();
        rep.button = ok ? Ok : Cancel;
        break;
    }
    case Kind::OpenFile:
    case Kind::SaveFile:
    case Kind::Directory: {
        // Qt's own dialog, not the desktop's: it speaks German on every machine.
        QFileDialog dlg(parent, title);
        // The non-native dialog is required: prepareFileDialog looks for its "treeView" child, and
        // the native dialog has none.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        if (!r.filter.isEmpty())
            dlg.setNameFilter(r.filter);
        if (r.kind == Kind::SaveFile) {
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setFileMode(QFileDialog::AnyFile);
        } else if (r.kind == Kind::Directory) {
            dlg.setFileMode(QFileDialog::Directory);
            dlg.setOption(QFileDialog::ShowDirsOnly);
        } else {
            dlg.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        }
        // Here r.value is already the start path computed by startPath in show().
        const QFileInfo start(r.value);
        if (start.isDir()) {
            dlg.setDirectory(start.absoluteFilePath());
        } else {
            dlg.setDirectory(start.absolutePath());
            dlg.selectFile(start.fileName());
        }
        prepareFileDialog(&dlg);
        const QStringList chosen = dlg.exec() == QDialog::Accepted ? dlg.selectedFiles() : QStringList();
        // Several files are joined one per line. An accepted dialog with no selection still counts
        // as Cancel.
        rep.value = r.multiple ? chosen.join(QLatin1Char('\n')) : chosen.value(0);
        rep.button = rep.value.isEmpty() ? Cancel : Ok;
        break;
    }
    }
    return rep;
}

} // namespace

QString kindName(Kind k)
{
    switch (k) {
    case Kind::Message: return QStringLiteral("Meldung");
    case Kind::Question: return QStringLiteral("Frage");
    case Kind::Input: return QStringLiteral("Eingabe");
    case Kind::OpenFile: return QStringLiteral("Datei öffnen");
    case Kind::SaveFile: return QStringLiteral("Datei speichern");
    case Kind::Directory: return QStringLiteral("Ordner wählen");
    case Kind::Choice: return QStringLiteral("Auswahl");
    }
    return QString();
}

static Reply answer(QWidget *parent, const Request &r)
{
    State &s = state();
    // Recorded before either path, so scripted and real dialogs both appear. For file kinds,
    // show() passes the copy that holds the computed start.
    s.history.append(r);
    if (!s.scripted)
        return runReal(parent, r);
    // Only the head of the queue is looked at, because the loop breaks after the first entry. A
    // non-matching head stays queued, and the dialog counts as unexpected.
    for (int i = 0; i < s.queue.size(); ++i) {
        const Expectation &e = s.queue.at(i);
        if (e.kind == r.kind && (e.textContains.isEmpty() || r.text.contains(e.textContains))) {
            Reply rep = e.reply;
            s.queue.removeAt(i);
            return rep;
        }
        break; // expectations are answered in order
    }
    const QString what = QStringLiteral("unexpected dialog (%1): %2").arg(kindName(r.kind), r.text);
    if (s.onUnexpected)
        s.onUnexpected(what);
    Reply rep;
    // The fallback reply never blocks: Ok for messages, Cancel for everything else.
    rep.button = r.kind == Kind::Message ? Ok : Cancel;
    return rep;
}

Reply show(QWidget *parent, const Request &request)
{
    if (!isFileKind(request.kind))
        return answer(parent, request);
    // The caller's request is copied so that its start value is left untouched.
    Request r = request;
    r.value = startPath(parent, r);
    const Reply rep = answer(parent, r);
    // Only an Ok reply stores the folder; a cancelled choice leaves the remembered folder as it
    // was.
    if (rep.button == Ok)
        rememberFolder(parent, r, rep.value);
    return rep;
}

void prepareFileDialog(QFileDialog *dialog)
{
    auto *tree = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
    // The fdPrepared property makes repeated calls on the same dialog do nothing.
    if (!tree || dialog->property("fdPrepared").toBool())
        return; // the desktop's own dialog, or done before
    dialog->setProperty("fdPrepared", true);
    // The proxy is parented to the dialog, so it is deleted along with it.
    dialog->setProxyModel(new GermanFileColumns(dialog));
    // Size, type and date as wide as their titles and their longest usual values; the name takes
    // the rest.
    QHeaderView *header = tree->header();
    const QFontMetrics cells(tree->font());
    // Indexed by column number. Index 0 is the name column, which stretches, so its sample is
    // unused.
    const QString samples[] = {QString(), QStringLiteral("999,9 MB"), QStringLiteral("Verzeichnis"),
                               QStringLiteral("00.00.0000 00:00")};
    int columns = 0;
    for (int col = 1; col < 4 && col < header->count(); ++col) {
        // Each of columns 1 to 3 gets the larger of its header hint plus 8 and its sample text
        // plus 24.
        const int width = qMax(header->sectionSizeHint(col) + 8, cells.horizontalAdvance(samples[col]) + 24);
        header->setSectionResizeMode(col, QHeaderView::Interactive);
        header->resizeSection(col, width);
        columns += width;
    }
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setMinimumSectionSize(qMax(header->minimumSectionSize(), header->sectionSizeHint(0)));
    // Room for the places on the left, a name of some length and the columns.
    const int want = columns + cells.horizontalAdvance(QLatin1Char('x')) * 40 + 220;
    QScreen *screen = dialog->screen();
    const QSize avail = screen ? screen->availableGeometry().size() : QSize(1280, 800);
    dialog->resize(qMin(qMax(dialog->width(), want), avail.width() * 9 / 10),
                   qMin(qMax(dialog->height(), 480), avail.height() * 9 / 10));
}

int message(QWidget *parent, const QString &text, Icon icon, const QString &title)
{
    Request r;
    r.kind = Kind::Message;
    r.text = text;
    r.icon = icon;
    r.title = title;
    show(parent, r);
    // Always returns Ok, whatever the reply was.
    return Ok;
}

int question(QWidget *parent, const QString &text, bool withCancel, const QString &title)
{
    Request r;
    r.kind = Kind::Question;
    r.text = text;
    r.icon = Icon::Question;
    r.withCancel = withCancel;
    r.title = title;
    const Reply rep = show(parent, r);
    // Any other reply, including an odd scripted value, becomes Cancel only when cancel was
    // offered, and No otherwise.
    if (rep.button == Yes || rep.button == No)
        return rep.button;
    return withCancel ? Cancel : No;
}

std::optional<QString> input(QWidget *parent, const QString &label, const QString &value, const QString &title)
{
    Request r;
    r.kind = Kind::Input;
    r.text = label;
    r.value = value;
    r.title = title;
    const Reply rep = show(parent, r);
    if (rep.button != Ok)
        return std::nullopt;
    return rep.value;
}

std::optional<QString> choose(QWidget *parent, const QString &label, const QStringList &items, const QString &current,
                              const QString &title)
{
    Request r;
    r.kind = Kind::Choice;
    r.text = label;
    r.items = items;
    r.value = current;
    r.title = title;
    const Reply rep = show(parent, r);
    if (rep.button != Ok)
        return std::nullopt;
    return rep.value;
}

std::optional<QString> password(QWidget *parent, const QString &label, const QString &title)
{
    Request r;
    r.kind = Kind::Input;
    r.text = label;
    r.title = title;
    r.password = true;
    const Reply rep = show(parent, r);
    if (rep.button != Ok)
        return std::nullopt;
    return rep.value;
}

static QString fileDialog(Kind k, QWidget *parent, const QString &title, const QString &start, const QString &filter)
{
    Request r;
    r.kind = k;
    // The title doubles as the text, so scripted expectations for file dialogs match on the title.
    r.text = title;
    r.title = title;
    r.value = start;
    r.filter = filter;
    const Reply rep = show(parent, r);
    return rep.button == Ok ? rep.value : QString();
}

QString openFile(QWidget *parent, const QString &title, const QString &start, const QString &filter)
{
    return fileDialog(Kind::OpenFile, parent, title, start, filter);
}

QStringList openFiles(QWidget *parent, const QString &title, const QString &start, const QString &filter)
{
    Request r;
    r.kind = Kind::OpenFile;
    r.text = title;
    r.title = title;
    r.value = start;
    r.filter = filter;
    r.multiple = true;
    const Reply rep = show(parent, r);
    // Empty lines are skipped, so an empty or trailing-newline reply adds no empty paths.
    return rep.button == Ok ? rep.value.split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

QString saveFile(QWidget *parent, const QString &title, const QString &start, const QString &filter)
{
    return fileDialog(Kind::SaveFile, parent, title, start, filter);
}

QString directory(QWidget *parent, const QString &title, const QString &start)
{
    return fileDialog(Kind::Directory, parent, title, start, QString());
}

void setScripted(bool on, std::function<void(const QString &)> onUnexpected)
{
    State &s = state();
    // Turning scripted mode either on or off also empties the queue and the history.
    s.scripted = on;
    s.onUnexpected = std::move(onUnexpected);
    s.queue.clear();
    s.history.clear();
}

bool isScripted() { return state().scripted; }

void expect(Kind kind, const Reply &reply, const QString &textContains)
{
    // Appended at the back, so expectations are answered in the order they were queued.
    state().queue.append(Expectation{kind, textContains, reply});
}

void expectMessage(const QString &textContains) { expect(Kind::Message, Reply{Ok, QString()}, textContains); }

void expectQuestion(int answer, const QString &textContains)
{
    expect(Kind::Question, Reply{answer, QString()}, textContains);
}

int pendingExpectations() { return state().queue.size(); }
void clearExpectations() { state().queue.clear(); }
QList<Request> history() { return state().history; }
void clearHistory() { state().history.clear(); }

} // namespace Dialogs
