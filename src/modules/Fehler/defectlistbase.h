#pragma once
// What the card lists of this library share: the defect list, the notes list and the defects by
// contact person. Each is a list form on kit::CardList over one dataset whose select has the
// macro "@@Filter@"; the form builds the filter clauses (one per line) and the base reads the list
// with them, keeps the card that was current, carries the filter tools (the filter toggle, the
// toggle for closed entries, the filter dialog button, the type combo and the two period edits
// that show "<offen>" for an open bound), the navigator and its menu, the expanded view saved in
// the configuration, the status picture and the company of the dossier.
//
// A list form derives from TDefectListBase, creates its dataset, lays its window out in Designer
// and hands the parts to setupList(); it implements FilterLines(), CardText() and its status
// text, and overrides what differs (navigator buttons, company mode).

#include "host/shellware/tstrings.h"
#include "kit/embeddedpage.h"
#include "kit/recordform.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QBoxLayout;
class QComboBox;
class QLineEdit;
class QMenu;
class QPainter;
class QToolBar;
class QToolButton;
class TExtNavigator;
class TFrmFilter;
namespace kit { class CardList; }

namespace defectlist {

// "dd.MM.yyyy" as the lists write dates into their clauses and edits.
QString DateText(const QDate &d);
// The end of a day as the lists filter it: the day + 0.99999, as date and time.
QString DayEndText(const QDate &d);
// A period text of an edit or of the filter dialog: blank and "<offen>" are an open bound.
QDate PeriodDate(const QString &text);
// The period clause on `column`: both bounds "and ( col between 'von' and 'bis+0.99999')", the
// start only "and ( col >= 'von')", the end only "and ( col <= 'bis+0.99999')"; none: nothing.
QStringList PeriodLines(const QString &column, const QDate &von, const QDate &bis);
// The clauses of the defects charged to a company through one of the three check boxes.
QStringList ChargedLines(qint64 firma);
// The status picture of a defect: 0 open (an empty ring), 20 and above closed (a tick).
QPixmap StatusPicture(int erledigt);
// The filter button's picture: an outlined funnel, filled while criteria are set.
QIcon FilterPicture(bool active);
// The colour of a defect type's name on the cards (1 navy, 2 maroon, 3 teal).
QColor TypeColor(int typ);
// The lines "Name=Text" of CardText as a map.
QHash<QString, QString> CardFields(const QStringList &lines);
// An element of an argument list as a number; `current` when it is missing or no number.
qint64 ArgNumber(const QVariantList &args, int last, int index, qint64 current);

// Draws the lines of a card: text left (bold, italic, elided to its room) and right-aligned.
class CardCanvas
{
public:
    // `indent` leaves room for the status picture left of the text.
    CardCanvas(QPainter &p, const QRect &card, int indent);
    int lineHeight() const { return m_lh; }
    // Right-aligned text on line `n`; returns the room it takes (text width + gap).
    int right(int n, const QString &s, const QColor &color = QColor());
    // Left-aligned text on line `n`, elided to `room` pixels.
    void left(int n, const QString &s, int room, bool bold = false, bool italic = false,
              const QColor &color = QColor());
    // Left-aligned text from `offset` pixels on line `n`.
    void at(int n, int offset, const QString &s, int room);
    // A picture at the left edge of line `n`.
    void picture(int n, const QPixmap &pm);
    // A picture at `offset` pixels into the text of line `n`.
    void pictureAt(int n, int offset, const QPixmap &pm);
    int width() const { return m_w; }
    // The head of a defect card: the status picture, `title` (bold) left and the date right on
    // the first line, `second` left and the type name in the type's colour right on the second,
    // the number right on the third. Returns the room the number takes on the third line.
    int defectHead(const QHash<QString, QString> &t, int typ, const QString &title, const QString &second);

private:
    QRect line(int n, int offset, int room) const;
    QPainter &m_p;
    QRect m_card;
    int m_x, m_w, m_lh;
    QPen m_pen;
    QFont m_font;
};

} // namespace defectlist

class TDefectListBase : public kit::RecordForm, public kit::EmbeddedPage
{
    Q_OBJECT
    Q_INTERFACES(kit::EmbeddedPage)
    Q_PROPERTY(int Filter READ Filter WRITE setFilter)
    Q_PROPERTY(QDate FiVonDatum MEMBER FiVonDatum)
    Q_PROPERTY(QDate FiBisDatum MEMBER FiBisDatum)
    Q_PROPERTY(int FiSortierung MEMBER FiSortierung)
    Q_PROPERTY(QString FilterStr READ FilterStr)
    Q_PROPERTY(qint64 Fehler_ID READ Fehler_ID)
    Q_PROPERTY(int FehlerTyp READ FehlerTyp)
    Q_PROPERTY(qint64 Firmen_ID READ Firmen_ID WRITE setFirmen_ID)
    Q_PROPERTY(int FirmenTyp MEMBER FirmenTyp)
    Q_PROPERTY(bool Modified MEMBER Modified)
public:
    explicit TDefectListBase(QWidget *parent = nullptr);
    ~TDefectListBase() override;

    // The type filter: 0 all, otherwise the FEHLERTYP code.
    int Filter() const { return m_filter; }
    void setFilter(int typ);
    QString FilterStr() const { return m_filterStr; }
    qint64 Fehler_ID() const { return m_fehlerId; }
    int FehlerTyp() const { return m_fehlerTyp; }
    qint64 Firmen_ID() const { return m_firmenId; }
    virtual void setFirmen_ID(qint64 id) = 0;

    // kit::EmbeddedPage: the dossier's company.
    void setSubject(const kit::Subject &subject) override;
    kit::Subject subject() const override;

    // Reads the list again and stands on the row whose ID is `target` (the first card when it is
    // 0 or not listed).
    Q_INVOKABLE void ReadData(qint64 target = 0);
    // The filter clauses, one per line, the order clause last (what FilterStr gets).
    Q_INVOKABLE virtual QStringList FilterLines() const = 0;
    // What the card of `row` shows, as "Name=Text" lines in the card's order (the painter draws
    // exactly these).
    Q_INVOKABLE virtual QStringList CardText(int row) const = 0;
    Q_INVOKABLE bool expandedView() const;

    QDate FiVonDatum, FiBisDatum;       // null: open
    int FiSortierung = 0;
    int FirmenTyp = 0;
    bool Modified = false;

    QToolBar *ToolsToolbar = nullptr;   // "Filtertools (...)"
    kit::CardList *Cards = nullptr;
    QMenu *CardMenu = nullptr;

protected:
    // The parts of the window the base wires (the buttons and the combo may be missing).
    struct Parts
    {
        QBoxLayout *root = nullptr;        // the form's layout; the filter panel moves into the tool bar
        QWidget *pnFilter = nullptr;
        QToolButton *tbFilter = nullptr;
        QToolButton *tbErledigt = nullptr;
        QToolButton *tbFilterDlg = nullptr;
        QComboBox *cbTyp = nullptr;
        QLineEdit *edVon = nullptr, *edBis = nullptr;
        QToolButton *btnVon = nullptr, *btnBis = nullptr;
        TExtNavigator *navigator = nullptr;
        kit::CardList *cards = nullptr;
        QAction *expand = nullptr;         // the expanded-view toggle of the context menu
        QList<QAction *> menu;             // the context menu's entries
    };
    // The parts every list's Designer file names alike.
    template <class Ui>
    static Parts CommonParts(Ui *ui)
    {
        Parts p;
        p.root = ui->rootLayout;
        p.pnFilter = ui->pnFilter;
        p.tbErledigt = ui->tbErledigt;
        p.edVon = ui->edVon;
        p.edBis = ui->edBis;
        p.btnVon = ui->btnVon;
        p.btnBis = ui->btnBis;
        p.navigator = ui->Navigator;
        p.cards = ui->Cards;
        return p;
    }
    // Wires the parts: the tool bar titled `toolsTitle`, the period edits, the navigator showing
    // the buttons of `buttons` (its menu in that order, -1 a separator) with hint `navHint`, the cards
    // (`normalLines` and `expandedLines` text lines high), the context menu. Calls AdoptUi().
    void setupList(const Parts &parts, db::DataSet *list, const QString &toolsTitle, const QList<int> &buttons,
                   const QString &navHint, int normalLines, int expandedLines);
    // The field of the list that holds the defect's ID ("ID" in the defect lists).
    void setDefectIdField(const QString &field) { m_defectIdField = field; }
    // The protocol context of a failed reading (default "<class>..ReadData").
    void setReadContext(const QString &context) { m_readContext = context; }

    // Both period bounds open; the expanded view as the user left it (default on).
    void resetPeriod();
    void restoreExpanded();
    // The type combo: "<alle>" (0) and the types, keeping the current choice.
    void fillTypeCombo(const TStrings &types);
    // The kinds for the defect dialog: "BEZEICHNUNG=ID" of the active kinds in SORTIERUNG order.
    void readKinds(const QString &context);
    // Opens the defect dialog on `id` with page `caller`; its result (1 saved).
    int runDefectDialog(int caller, qint64 id, int typ);
    // The filter dialog for `caller`, filled with the period, order, the closed-entries toggle,
    // employee, article, material and the type combo; takeFilterDialog reads them back.
    std::unique_ptr<TFrmFilter> newFilterDialog(int caller, qint64 mitarbeiter, qint64 artikel, qint64 material);
    void takeFilterDialog(TFrmFilter &dlg, int maxOrder);
    // Enables and presses the filter toggle while criteria are set.
    void updateFilterButton(bool any);
    // When `Modified`, asks `question`; true when there is nothing to ask or the user said yes.
    bool askModified(const QString &question);
    // Standing inside another window (a dossier page) instead of an MDI window of its own.
    bool embedded() const;
    bool listEmpty() const;
    // The ID ("ID") of `row`, 0 when there is none.
    qint64 rowId(int row) const;
    qint64 currentId() const { return m_rowId; }
    bool showClosed() const;
    bool filterDown() const;
    static void SetBit(int &bits, int bit, bool on);
    // The value of `field` in `row` of the list (null when the row is not read).
    QVariant rowValue(int row, const char *field) const;
    bool rowRead(int row) const;

    // Hooks
    // The count query that tells whether `id` is listed under the filter clauses (appended to
    // it); empty: the row is looked for in the list. Default: the defect `id` of FEHLER F.
    virtual QString targetCountSql(qint64 id) const;
    // Default: "|%d Fehler angezeigt", while cards are shown ", erfasst: " and the defect's DATUM.
    virtual void updateStatusText();
    // Default: post and cancel only while Modified, no insert and delete, edit on a list with
    // rows (and not for a read-only user unless setEditWhileReadOnly), refresh always.
    virtual void updateNavigator(int &bits);
    // The navigator: insert and delete do nothing, edit runs editRow(), post and refresh read
    // again, cancel asks "Änderungen verwerfen ?" while Modified and reads again.
    void NavigatorClick(int button, bool &handled) override;
    virtual void editRow() {}
    void setEditWhileReadOnly(bool on) { m_editWhileReadOnly = on; }
    virtual void typeChosen();
    virtual void filterDialog() {}
    // Before the context menu shows (enable its entries).
    virtual void prepareMenu() {}
    // A period edit's bound changed: read again.
    virtual void periodChanged() { ReadData(m_rowId); }

    void FMIGlobalChanged(TFormModuleInfo *sender, int flags) override;
    bool CloseQuery() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    db::DataSet *m_list = nullptr;
    Parts m_parts;
    TStrings m_kinds;
    int m_filter = 0;
    QString m_filterStr;
    qint64 m_fehlerId = 0;
    int m_fehlerTyp = 0;
    qint64 m_rowId = 0;
    qint64 m_firmenId = 0;
    bool m_listed = false;     // the list was read at least once

private:
    void afterScroll();
    void setExpanded(bool on);
    bool DateLeft(QLineEdit *edit, QDate &bound);
    void showDate(QLineEdit *edit, const QDate &d);
    bool targetListed(qint64 id);
    std::function<void()> guard(const QString &handler, std::function<void()> fn);

    QString m_defectIdField = QStringLiteral("ID");
    QString m_readContext;
    int m_dateGuard = 0;
    bool m_editWhileReadOnly = false;
};
