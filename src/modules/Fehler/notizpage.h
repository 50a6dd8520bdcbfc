#pragma once
// The notes of one defect as cards: the page "Ablauf zur Fehlerbehebung" of the defect dialog.
// Above the cards the defect's employee, description and date; under them the legend of the
// note options. The navigator "Notiz" opens the note editor (a module form, created through the
// host's registry) for a new note or the current one; the page reads the notes again afterwards
// and stands on the edited note. Delete asks, removes the note for good and reads again.
//
// The page reads through a read-committed transaction of its own; notes are written only by the
// editor (and the delete here), each committed at once.

#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QRect;
class TExtNavigator;
namespace db { class DataSet; class Transaction; }
namespace kit { class CardList; }

// The picture of note option `bit` (the option's object in "APP$FehlerNotizFlags"), 16 x 16:
// the cards, the editor's option list and the legends draw the same pictures.
QPixmap NoteFlagPicture(int bit);
// The picture of a note's STATUS: 0 open ("offen"), 1 done ("erledigt").
QPixmap NoteStatusPicture(int status);
// The hint of a status picture.
QString NoteStatusHint(int status);
// The set bits of a FLAG mask, lowest first (the order the pictures are drawn in).
QList<int> NoteFlagBits(qint64 flag);

class TNotizPage : public QWidget
{
    Q_OBJECT
public:
    explicit TNotizPage(QWidget *parent = nullptr);
    ~TNotizPage() override;

    // The defect whose notes are shown and the header above the cards.
    void setDefect(qint64 fehlerId, const QString &mitarbeiter, const QString &beschreibung,
                   const QDateTime &datum);
    // Reads the notes again and stands on `notizId` (0 or less, or not found: the first note).
    void ReadNotiz(qint64 notizId);
    // A closed defect: no new, changed or deleted notes.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    kit::CardList *cards() const { return m_cards; }
    db::DataSet *notes() const { return m_notes; }
    qint64 fehlerId() const { return m_fehlerId; }

    // What the card of `row` says, one "Name=value" line per item (the card draws exactly this):
    // Status, Termin, Betreff, Erzeugt, Text, Person, Flags (the set bits, "0,2").
    QStringList CardText(int row) const;

private:
    void buildUi();
    void navigatorClick(int button, bool &handled);
    void navigatorState(int &bits) const;
    // Opens the note editor on `notizId` (-1: a new note); true when it was saved, `savedId`
    // then names the saved note.
    bool openEditor(qint64 notizId, qint64 *savedId);
    void deleteNote();
    void sendMail();
    void updateMailAction();
    qint64 currentId() const;
    void paintCard(QPainter &p, const QRect &r, int row) const;
    bool eventFilter(QObject *o, QEvent *e) override;

    db::Transaction *m_readTr = nullptr;
    db::DataSet *m_notes = nullptr;
    kit::CardList *m_cards = nullptr;
    TExtNavigator *m_navigator = nullptr;
    QLabel *m_lblMitarbeiter = nullptr;
    QLabel *m_lblBeschreibung = nullptr;
    QLabel *m_lblDatum = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_mail = nullptr;
    qint64 m_fehlerId = 0;
    bool m_readOnly = false;
};
