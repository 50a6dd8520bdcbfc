#pragma once
// The defect dialog: the modal editor of one existing defect (created beforehand by the new-defect
// dialog). The caller sets, in this order, CallerForm, the list of active defect kinds, FehlerTyp
// and Fehler_ID, then runs ShowModal(); the result is 1 when the defect was saved and committed.
//
// Page "Fehlerdaten" edits the FEHLER row, its kinds (FE_ART) and its cost rows (FKOSTEN); all
// three are held in the dialog's write transaction and committed together on OK, after the row's
// stamp showed that nobody else saved the defect meanwhile. A closed defect (status
// 20 and above) is read-only until the user sets an open status again.

#include "host/shellware/tstrings.h"
#include "newpersondlg.h"
#include "host/shellware/win95form.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QPlainTextEdit;
class TDBGrid;
namespace db {
class DataSet;
class Transaction;
}
namespace Ui { class FormFehler; }

class TDropDownCombo;

class TFormFehler : public TWin95Form
{
    Q_OBJECT
    Q_PROPERTY(int CallerForm READ CallerForm WRITE setCallerForm)
    Q_PROPERTY(int FehlerTyp READ FehlerTyp WRITE setFehlerTyp)
    Q_PROPERTY(qint64 Fehler_ID READ Fehler_ID WRITE setFehler_ID)
    Q_PROPERTY(int FStatus READ FStatus WRITE setFStatus)
    Q_PROPERTY(QString RootDirectory READ RootDirectory)
    Q_PROPERTY(QString Path READ Path)
    Q_PROPERTY(int DocViewStyle READ DocViewStyle WRITE setDocViewStyle)
    Q_PROPERTY(int SortView READ SortView WRITE setSortView)
public:
    explicit TFormFehler(QWidget *parent = nullptr);
    ~TFormFehler() override;
    void CancelModal() override { cancelClicked(); }

    // 1 opens page "Fehlerdaten", 2 page "Ablauf zur Fehlerbehebung"; other values leave the page.
    int CallerForm() const { return m_callerForm; }
    void setCallerForm(int v);
    // The active defect kinds in SORTIERUNG order: text BEZEICHNUNG + "=" + ID, object ID.
    void setFehlerArten(const TStrings &kinds);
    int FehlerTyp() const { return m_fehlerTyp; }
    void setFehlerTyp(int typ);
    qint64 Fehler_ID() const { return m_fehlerId; }
    void setFehler_ID(qint64 id);
    int FStatus() const { return m_status; }
    void setFStatus(int code);

    // The document page's folder (set once the page was visited) and view.
    QString RootDirectory() const;
    QString Path() const;
    int DocViewStyle() const;
    void setDocViewStyle(int style);
    int SortView() const;
    void setSortView(int order);

    // What the dialog holds, for its callers and tests.
    db::DataSet *QFehler = nullptr;     // the defect row
    db::DataSet *QFeArt = nullptr;      // its kinds (FE_ART)
    db::DataSet *QFKosten = nullptr;    // its cost rows (FKOSTEN)
    db::Transaction *WriteTr = nullptr; // the defect row and cost rows until OK
    bool closed() const { return m_closed; }
    bool followsCostRows() const { return m_follow; }
    QString kindText() const;           // the stored form: first column + "," + second column
    QString totalText() const;          // the "Kosten" label
    qint64 total() const { return m_total; } // SummeKosten's value in ten-thousandths

    // Regenerates the cost rows from the ticked kinds (also run after the kind panel closes).
    void SetFKostensaetze();
    // Ticks (or clears) one kind by name, as the kind panel does, and applies it like the panel's
    // close: the kind text and the cost rows follow.
    void tickKind(const QString &name, bool on);

    // The pages "Ablauf zur Fehlerbehebung" (notes) and "Dokumente" (the defect's folder).
    class TNotizPage *notesPage() const { return m_notesPage; }
    class TDokumentPage *documentsPage() const { return m_docsPage; }

    // The pending new contact (filled by the new-person dialog, written only on OK).
    bool hasPendingContact() const { return m_pendingContact; }

private:
    friend class FehlerDlgAccess;
    void buildKindColumns();
    void GetFehlerArt();
    void SetFehlerArt();
    void applyKindText(const QString &first, const QString &second);
    void ChangeFKosten();
    void rebuildCostEntries();
    void SummeKosten();
    void UpdateState();
    void applyTypeLayout();
    void loadDefect();
    void readFactors();
    qint64 nextId(const char *generator);
    struct CompanyTarget { const char *idField; const char *nameField; int firmenTyp; QLineEdit *edit; QWidget *next; };
    CompanyTarget companyTarget(int tag) const;
    void openCompanyList(int firmenTyp);
    QString emptyCompanyListText(int firmenTyp);
    void companyPick(int tag);
    void companyTyped(int tag);
    void takeCompany(int tag);
    void markRequired();
    void articlePick(bool byNumber, bool noFilter);
    void materialPick(bool byNumber, bool noFilter);
    void fillPersons();
    void personLeft();
    void SetKundenPerson();
    void clearOnBlank(QLineEdit *edit, const char *idField);
    void okClicked();
    void openKindPanel();
    void fitCostGrid();
    void costFieldChanged(int index);
    void cancelClicked();
    void showTypeHeader();
    void setPersonText();
    bool eventFilter(QObject *o, QEvent *e) override;
    QString composedFromColumns() const;
    void tickColumns();
    TDBGrid *Grid = nullptr;
    TStrings m_persons;

    std::unique_ptr<Ui::FormFehler> ui;
    int m_callerForm = 0;
    int m_fehlerTyp = 0;
    qint64 m_fehlerId = -1;
    int m_status = 0;
    bool m_closed = false;
    bool m_follow = false;
    bool m_generating = false;
    qint64 m_total = 0;
    QString m_firstText, m_secondText; // the two column texts (names joined by ",")
    QString m_storedKinds;             // the kinds as stored in FE_ART (composed)
    class QFrame *m_kindPanel = nullptr;
    class TCheckList *m_col1 = nullptr, *m_col2 = nullptr;
    db::DataSet *QFirmen = nullptr, *QArtikel = nullptr, *QMaterial = nullptr;
    db::Transaction *ReadTr = nullptr;
    int m_defaultAllowed = 0;

    class TNotizPage *m_notesPage = nullptr;
    class TDokumentPage *m_docsPage = nullptr;
    void showNotes();
    TStrings m_kinds;          // BEZEICHNUNG=ID, object ID
    int m_splitIndex = 0;      // list position of the first kind of the second column
    QHash<qint64, double> m_factors; // cost factor (percent) per kind ID

    // Money in ten-thousandths (the columns' four places), never through double.
    struct CostEntry { qint64 id = 0; QString name; qint64 kosten = 0; int anzahl = 0; qint64 amount = 0; };
    QList<CostEntry> m_costs;

    TNewPerson m_contact;
    bool m_pendingContact = false;

    TStrings m_types, m_statusList, m_causes, m_costKinds;
};
