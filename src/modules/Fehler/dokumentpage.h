#pragma once
// Page "Dokumente" of the defect dialog: the defect's own folder below the program's data
// directory (Fehlerdok/<name of the folder that holds the tenant's folder>/<defect ID>/) shown as
// a file list. Open, insert, delete, copy, paste and rename change the file system at once,
// whatever becomes of the dialog; only the DATEIEN rows and FEHLER.DATEIEN wait for the dialog's
// OK (ScanListDocs).

#include <QIcon>
#include <QStringList>
#include <QWidget>
#include <memory>

class QAbstractItemView;
class QAction;
class QActionGroup;
class QListView;
class QMimeData;
class QTreeView;
namespace db {
class DataSet;
class Transaction;
}
namespace Ui { class DokumentPage; }

class TDokumentModel;

class TDokumentPage : public QWidget
{
    Q_OBJECT
public:
    explicit TDokumentPage(QWidget *parent = nullptr);
    ~TDokumentPage() override;

    void setFehlerId(qint64 id);          // the defect
    void enterPage();                     // every time the tab becomes active (DokumentenExecute)
    // The folder was entered and listed while the dialog was open. A folder that could not be
    // created or read is never "visited": its file rows must not be stamped as gone.
    bool visited() const;
    QString rootDirectory() const;        // with trailing "/"
    QString path() const;                 // root-relative folder, with trailing "/"
    int docViewStyle() const;             // 0 large icons, 1 small icons, 2 list, 3 details
    void setDocViewStyle(int style);
    int sortView() const;                 // 0 name, 1 date (newest first), 2 size (largest first)
    void setSortView(int order);
    QStringList fileNames() const;        // the listed files

    // On OK of the defect dialog, before the defect row is posted: the DATEIEN rows follow the
    // folder and FEHLER.DATEIEN gets the number of files (NULL for none). `fehler` is the dialog's
    // defect row (put into edit state here), the rows go into `writeTr`. Throws on failure.
    void ScanListDocs(db::DataSet *fehler, db::Transaction *writeTr);

    // The defect's folder, absolute, with trailing "/" (empty before enterPage or when it failed).
    QString folder() const;
    // Copies `files` into the defect's folder under their own names (the paste and insert step):
    // a progress dialog for long runs, a warning naming the files that could not be copied, the
    // list refreshed afterwards. Returns the number of files copied.
    int copyIn(const QStringList &files);

private:
    void buildActions();
    void applyViewStyle();
    void applySort();
    void scanFiles();
    void refresh();
    bool ensureFolder();
    void showCount();
    void updateActions();
    QStringList selectedNames() const;
    void selectNames(const QStringList &names);
    QAbstractItemView *currentView() const;
    void openDocument();
    void insertDocuments();
    void deleteDocuments();
    void copyDocuments();
    void pasteDocuments();
    bool renameDocument(const QString &oldName, const QString &newName);
    void contextMenu(const QPoint &pos);
    static bool clipboardHasFiles(const QMimeData *mime);

    std::unique_ptr<Ui::DokumentPage> ui;
    TDokumentModel *m_model = nullptr;
    QListView *m_list = nullptr;       // large and small icons, list
    QTreeView *m_details = nullptr;    // details
    qint64 m_fehlerId = -1;
    QString m_root;                    // absolute, trailing "/"; set on entering the page
    QString m_path;                    // root-relative, trailing "/"; empty when the folder failed
    bool m_listed = false;             // the folder was read at least once
    bool m_entered = false;
    bool m_renaming = false;
    int m_viewStyle = 0;
    int m_sortView = 0;
    QAction *aOpen = nullptr, *aInsert = nullptr, *aDelete = nullptr, *aCopy = nullptr, *aPaste = nullptr,
            *aRefresh = nullptr;
    QAction *m_viewActions[4] = {};
    QAction *m_sortActions[3] = {};
};
