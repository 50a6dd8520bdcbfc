// The notes of a defect: the note editor TFrmFehlerNotizEdit (a form of Fehler.mdl, reached through
// the registry as the program reaches it), the notes page of the defect dialog and the mail
// address a note is sent with.

#include "defectsfixture.h"

#include "host/shellware/checklist.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/user.h"
#include "host/shellware/win95form.h"
#include "kit/cardlist.h"
#include "modules/Fehler/mailto.h"
#include "modules/Fehler/notizpage.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Class name under which the editor is registered; the tests use it to look the editor up, create
// it, list its open forms and catch it when it shows modally.
const QString kEditor = QStringLiteral("TFrmFehlerNotizEdit");




// Types into a text editor as the user does (the binder takes typed text only).
void typeInto(QWidget *w, const QString &text)
{
    // The widget gets focus first so the key clicks reach it as they would after a user clicked
    // into it.
    w->setFocus();
    QTest::keyClicks(w, text);
}

// Records the addresses handed to the system's mail program.
class MailCatcher : public QObject
{
    Q_OBJECT
public:
    // Registers this object for mailto URLs, so QDesktopServices::openUrl calls the slot "open"
    // instead of starting a mail program. The destructor removes the registration so no later call
    // reaches a destroyed catcher.
    MailCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    ~MailCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    // Every URL received, in arrival order; a test that sends one mail expects exactly one entry.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Each test starts with the Fehler module loaded, two persons and defect 10 assigned to person
// 501. Person 501 has a mail address and 502 has none, which the mail test relies on.
class NotesTest : public DefectsTest
{
protected:
    void SetUp() override
    {
        DefectsTest::SetUp();
        loadFehler();
        exec("insert into PERSON (ID, NACHNAME, VORNAME, ANREDE, TYP, EMAIL) values (501, 'Zeller', 'Udo', 'Herr', 1, 'udo.zeller@example.de')");
        exec("insert into PERSON (ID, NACHNAME, VORNAME, ANREDE, TYP) values (502, 'Ohnemail', 'Olga', 'Frau', 1)");
        exec("insert into FEHLER (ID, FEHLERTYP, DATUM, FEHLERDATUM, ERLEDIGT, MITARBEITER_ID, BESCHREIBUNG) "
             "values (10, 2, '2008-03-01 09:00:00', '2008-03-01 08:30:00', 0, 501, 'Naht offen')");
    }
    void TearDown() override
    {
        // Forms created through editor() stay registered until destroyed here, so editors from one
        // test do not remain open into the next.
        Modinfo::DestroyAllForms();
        DefectsTest::TearDown();
    }

    // Inserts a note on defect 10 with status 0. termin is put into the SQL as it stands, so
    // callers pass "NULL" or a quoted literal such as "'2008-03-20 15:45:00'". Subject and text
    // are placed between single quotes unescaped. flag is the stored bit set, e.g. 5 for bits 0
    // and 2.
    void note(int id, const char *dc, int flag = 0, int personal = 501, const char *termin = "NULL",
              const char *betreff = "Betreff", const char *text = "Text")
    {
        m_db->db().executeImmediate(
            QStringLiteral("insert into FENOTIZ (ID, FEHLER_ID, STATUS, PERSONALID, TERMIN, BETREFF, TEXT, FLAG, ANGELEGT_VON, DC) "
                           "values (%1, 10, 0, %2, %3, '%4', '%5', %6, 'chefin', '%7')")
                .arg(id)
                .arg(personal)
                .arg(QString::fromLatin1(termin), QString::fromUtf8(betreff), QString::fromUtf8(text))
                .arg(flag)
                .arg(QString::fromLatin1(dc)));
    }
    // Reads one value in its own read transaction, begun after the code under test has committed,
    // so the check sees what reached the database. A NULL column comes back as a null QVariant,
    // which the due-date test checks with isNull.
    QVariant stored(const QString &sql)
    {
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        const QVariant v = db::Query::selectValue(tr, sql);
        tr.commit();
        return v;
    }
    // The editor as a caller creates it: element 0 names the note (-1 a new one).
    TWin95Form *editor(qint64 notizId, qint64 fehlerId = 10)
    {
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void; callers assert on the returned pointer themselves.
        TWin95Form *f = Modinfo::CreateForm(kEditor, {QVariant(notizId)}, -1, nullptr, false);
        EXPECT_NE(f, nullptr);
        // Only a new note gets its defect from the caller. Passing fehlerId 0 leaves the editor
        // without a defect, as when it is opened from the module menu.
        if (f && notizId < 0)
            f->setProperty("Fehler_ID", fehlerId);
        return f;
    }
    // Builds a notes page for defect 10 with the heading values and loads its notes. The tests
    // expect the first note to be current after loading. The fixed size keeps the cards' layout
    // the same for every run and for the screenshots.
    std::unique_ptr<TNotizPage> page()
    {
        auto p = std::make_unique<TNotizPage>();
        p->setDefect(10, QStringLiteral("Herr Zeller, Udo"), QStringLiteral("Naht offen"),
                     QDateTime(QDate(2008, 3, 1), QTime(8, 30)));
        p->ReadNotiz(0);
        p->resize(760, 520);
        return p;
    }
    // ID of the record the dataset stands on, read through recNo and the field index rather than a
    // cached value.
    static qint64 current(TNotizPage *p)
    {
        db::DataSet *n = p->notes();
        return n->rowValue(n->recNo(), n->fieldIndex(QStringLiteral("ID"))).toLongLong();
    }
    // updateState runs before the click so the navigator's enabled buttons match the current
    // record and the read-only state.
    static void press(TNotizPage *p, int button)
    {
        auto *nav = p->findChild<TExtNavigator *>(QStringLiteral("NavNotiz"));
        ASSERT_NE(nav, nullptr);
        nav->updateState();
        nav->click(button);
    }
};

TEST_F(NotesTest, ManifestOfTheEditor)
{
    const Modinfo::ClassEntry *e = Modinfo::FindClass(kEditor);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->manifest->Description, QStringLiteral("Fehlernotitz"));
    EXPECT_EQ(e->manifest->Hint, QStringLiteral("Öffnet den Dialog zur Bearbeitung der Fehlerverfolgung"));
    EXPECT_EQ(e->manifest->Flags, ffModal | ffOnlyOneCanRunning);
    EXPECT_EQ(e->manifest->Security, int(fsAll));
}

// A 25-character user name shows the cut to 20 characters in ANGELEGT_VON. With the sequence
// restarted at 40, the note is expected to get 41, which shows that the id comes from the
// database's sequence.
TEST_F(NotesTest, ANewNoteTakesTheFirst20CharactersOfTheUserStatus0AndItsIdFromTheDatabase)
{
    const QString name25 = QStringLiteral("Annegret Mustermann-Hoffm");
    ASSERT_EQ(name25.size(), 25);
    User::SetCurrentUser(name25, 128, 3);
    m_db->db().executeImmediate(QStringLiteral("alter sequence GEN_FENOTIZ_ID restart with 40"));
    TWin95Form *f = editor(-1);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->property("IsInsert").toBool());
    // A new note has nothing to delete, so the delete button is disabled.
    EXPECT_TRUE(child<QPushButton>(f, "BtnLoeschen") && !child<QPushButton>(f, "BtnLoeschen")->isEnabled());
    f->show();
    typeInto(child<QLineEdit>(f, "EBetreff"), QStringLiteral("Lieferant anrufen"));
    typeInto(child<QPlainTextEdit>(f, "MNotiz"), QStringLiteral("Wegen der Naht"));
    child<QPushButton>(f, "BtnOK")->click();
    // ModalResult 1 is OK. 2 is the editor closing itself without a defect. 0 means the editor is
    // still open.
    EXPECT_EQ(f->ModalResult, 1);
    const qint64 id = f->property("Notiz_ID").toLongLong();
    EXPECT_EQ(id, 41);
    // After the first save the editor is no longer inserting, so a second OK would update this
    // row.
    EXPECT_FALSE(f->property("IsInsert").toBool());
    const QString where = QStringLiteral(" from FENOTIZ where ID = %1").arg(id);
    EXPECT_EQ(stored(QStringLiteral("select ANGELEGT_VON") + where).toString(), name25.left(20));
    EXPECT_EQ(stored(QStringLiteral("select STATUS") + where).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("select FEHLER_ID") + where).toLongLong(), 10);
    EXPECT_EQ(stored(QStringLiteral("select BETREFF") + where).toString(), QStringLiteral("Lieferant anrufen"));
    EXPECT_EQ(stored(QStringLiteral("select TEXT") + where).toString(), QStringLiteral("Wegen der Naht"));
    // DC is filled by the save even though the user types nothing into it.
    EXPECT_FALSE(stored(QStringLiteral("select DC") + where).isNull());

    // Opened on its own (the module menu) the editor has no defect: it says where notes are
    // written and closes, instead of offering a note that no list would ever show.
    TWin95Form *alone = editor(-1, 0);
    ASSERT_NE(alone, nullptr);
    Dialogs::expectMessage(QStringLiteral("Eine Fehlernotiz gehört zu einem Fehler"));
    alone->show();
    // The message comes after show, not during it, so the test waits until the expected message
    // has been consumed.
    EXPECT_TRUE(QTest::qWaitFor([] { return Dialogs::pendingExpectations() == 0; }));
    EXPECT_EQ(alone->ModalResult, 2);
    // No note without a valid defect may have been written by either run.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FENOTIZ where FEHLER_ID is null or FEHLER_ID <= 0")).toInt(), 0);
}

// The cases run in order on the same note 1, so each case's loaded value is the previous case's
// result. Case one loads 20.03.2008 15:45 and stores midnight of the 21st. Case two loads
// 21.03.2008 00:00 and stores 07:15 on the 22nd. Case three loads that value, and its empty date
// stores NULL although a time is typed.
TEST_F(NotesTest, TheDueDateIsStoredAsTypedMidnightWithoutTimeAndNullWhenCleared)
{
    note(1, "2008-03-03 10:00:00", 0, 501, "'2008-03-20 15:45:00'");
    struct Case
    {
        const char *date;
        const char *time;
        // An invalid QDateTime stands for an expected NULL.
        QDateTime expected; // invalid: NULL
    };
    const Case cases[] = {
        {"21.03.2008", "", QDateTime(QDate(2008, 3, 21), QTime(0, 0))},
        {"22.03.2008", "07:15", QDateTime(QDate(2008, 3, 22), QTime(7, 15))},
        {"", "09:00", QDateTime()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        TWin95Form *f = editor(1);
        ASSERT_NE(f, nullptr);
        f->show();
        auto *date = child<QLineEdit>(f, "ETermin");
        auto *time = child<QLineEdit>(f, "EZeit");
        // The stored due date shows in both edits when the note loads.
        const QVariant before = stored(QStringLiteral("select TERMIN from FENOTIZ where ID = 1"));
        if (!before.isNull()) {
            EXPECT_EQ(date->text(), before.toDateTime().toString(QStringLiteral("dd.MM.yyyy")));
            EXPECT_EQ(time->text(), before.toDateTime().toString(QStringLiteral("HH:mm")));
        } else {
            EXPECT_TRUE(date->text().isEmpty());
            EXPECT_TRUE(time->text().isEmpty());
        }
        date->setText(QString::fromLatin1(c.date));
        time->setText(QString::fromLatin1(c.time));
        child<QPushButton>(f, "BtnOK")->click();
        EXPECT_EQ(f->ModalResult, 1);
        const QVariant v = stored(QStringLiteral("select TERMIN from FENOTIZ where ID = 1"));
        if (c.expected.isValid())
            EXPECT_EQ(v.toDateTime(), c.expected);
        else
            EXPECT_TRUE(v.isNull());
        // Each case destroys its editor, so the next editor(1) is a new form that loads the value
        // just stored.
        Modinfo::DestroyForm(f);
    }
}

TEST_F(NotesTest, FlagFiveShowsThePicturesOfBitsZeroAndTwoOnTheCardAndTicksBothOptions)
{
    // Flag 5 is 1 + 4, which is bits 0 and 2.
    note(1, "2008-03-03 10:00:00", 5);
    auto p = page();
    const QStringList card = p->CardText(0);
    EXPECT_TRUE(card.contains(QStringLiteral("Flags=0,2"))) << card.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(NoteFlagBits(5), (QList<int>{0, 2}));

    TWin95Form *f = editor(1);
    ASSERT_NE(f, nullptr);
    auto *options = child<TCheckList>(f, "CLOptionen");
    // The option list needs at least six entries because the test checks options up to bit 5.
    ASSERT_GE(options->Count(), 6);
    QStringList ticked;
    for (int i = 0; i < options->Count(); ++i)
        if (options->Checked(i))
            ticked << options->item(i)->text();
    // The ticked options appear in list order: "eilig" and "Mail an" are the options for bits 0
    // and 2.
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("eilig"), QStringLiteral("Mail an")}));
    // Ticking "GF informieren" as well stores bit 5 with the others.
    for (int i = 0; i < options->Count(); ++i)
        if (options->item(i)->text() == QStringLiteral("GF informieren"))
            options->item(i)->setCheckState(Qt::Checked);
    child<QPushButton>(f, "BtnOK")->click();
    // Bits 0, 2 and 5 give 1 + 4 + 32 = 37.
    EXPECT_EQ(stored(QStringLiteral("select FLAG from FENOTIZ where ID = 1")).toInt(), 1 + 4 + 32);
}

TEST_F(NotesTest, TheCardsSayWhatTheNoteSays)
{
    // The text holds a CRLF and trailing blanks; the card is expected to show it on one line with
    // a single space between the lines and no trailing blanks.
    note(1, "2008-03-03 10:05:00", 0, 501, "'2008-03-20 15:45:00'", "Anruf", "Zeile eins\r\nZeile zwei  ");
    auto p = page();
    const QStringList card = p->CardText(0);
    // Termin shows only the date of 20.03.2008 15:45. "Erzeugt" is built from DC, 03.03.2008
    // 10:05. Flag 0 gives an empty Flags entry.
    const QStringList expected = {QStringLiteral("Status=0"), QStringLiteral("Termin=20.03.2008"),
                                  QStringLiteral("Betreff=Anruf"), QStringLiteral("Erzeugt=  erzeugt: 03.03.2008  10:05"),
                                  QStringLiteral("Text=Zeile eins Zeile zwei"), QStringLiteral("Person=Herr Zeller, Udo"),
                                  QStringLiteral("Flags=")};
    EXPECT_EQ(card, expected);
    exec("delete from FENOTIZ");
    // After all notes are deleted, reloading shows the placeholder instead of an empty card list.
    p->ReadNotiz(0);
    EXPECT_TRUE(p->cards()->placeholderShown());
    EXPECT_EQ(p->cards()->placeholderText(), QStringLiteral("Keine Daten vorhanden"));
}

TEST_F(NotesTest, TheMailActionNeedsAnAddressAndSendsTheEncodedNote)
{
    // Note 1's subject holds "&" and "?" and its text a bare LF; note 2 belongs to person 502, who
    // has no address.
    note(1, "2008-03-03 10:00:00", 0, 501, "NULL", "Naht & Saum?", "Bitte prüfen\nDanke");
    note(2, "2008-03-04 10:00:00", 0, 502);
    auto p = page();
    auto *mail = p->findChild<QAction *>(QStringLiteral("NotizMail"));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->text(), QStringLiteral("Notiz als e-mail senden"));
    ASSERT_EQ(current(p.get()), 1);
    EXPECT_TRUE(mail->isEnabled());
    // The mail action follows the current record, so it turns off on note 2 and on again after
    // first().
    p->notes()->next();
    ASSERT_EQ(current(p.get()), 2);
    EXPECT_FALSE(mail->isEnabled()) << "a person without e-mail address";
    p->notes()->first();
    MailCatcher catcher;
    mail->trigger();
    ASSERT_EQ(catcher.urls.size(), 1);
    // The LF in the text is sent as %0D%0A, "ü" as its UTF-8 bytes, and "&" and "?" in the subject
    // as %26 and %3F, so they cannot split the query.
    EXPECT_EQ(catcher.urls.first().toEncoded(),
              QByteArray("mailto:udo.zeller@example.de?subject=Naht%20%26%20Saum%3F&body=Bitte%20pr%C3%BCfen%0D%0ADanke"));
}

TEST_F(NotesTest, TheMailAddressEncodesEveryPartSoANoteAddsNoHeaders)
{
    // The inputs hold every character that could end a query value or start a fragment: "&", "=",
    // "?", "#", "%" and "@" inside the body.
    const QUrl url = NoteMailUrl(QStringLiteral("qs@firma.de"), QStringLiteral("Größe & Form? #12 100%"),
                                 QStringLiteral("Zeile 1\nÄrger&cc=boss@x.de\r\nEnde"));
    const QByteArray expected =
        "mailto:qs@firma.de?subject=Gr%C3%B6%C3%9Fe%20%26%20Form%3F%20%2312%20100%25"
        "&body=Zeile%201%0D%0A%C3%84rger%26cc%3Dboss%40x.de%0D%0AEnde";
    EXPECT_EQ(url.toEncoded(), expected);
    // toString(FullyEncoded) gives the same bytes as toEncoded, so either form can be handed on.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded).toLatin1(), expected);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_FALSE(url.hasFragment());
    // The address cannot start a query of its own either.
    EXPECT_EQ(NoteMailUrl(QStringLiteral("a@b.de?bcc=c@d.de"), QString(), QString()).toEncoded(),
              QByteArray("mailto:a@b.de%3Fbcc%3Dc@d.de?subject=&body="));
}

TEST_F(NotesTest, AFailedCommitIsReportedAndKeepsTheEditorOpenWithTheText)
{
    // The database refuses to commit a transaction that wrote a note with this subject.
    exec("create exception E_NOTIZ_TEST 'Commit abgelehnt'");
    // The trigger raises the exception at commit whenever a note with the subject "Scheitert"
    // exists, so the insert itself succeeds and only the commit fails.
    exec("create trigger T_NOTIZ_COMMIT on transaction commit as begin "
         "if (exists(select 1 from FENOTIZ where BETREFF = 'Scheitert')) then exception E_NOTIZ_TEST; end");
    TWin95Form *f = editor(-1);
    ASSERT_NE(f, nullptr);
    f->show();
    auto *betreff = child<QLineEdit>(f, "EBetreff");
    auto *text = child<QPlainTextEdit>(f, "MNotiz");
    typeInto(betreff, QStringLiteral("Scheitert"));
    typeInto(text, QStringLiteral("Wichtiger Text"));
    Dialogs::expectMessage(QStringLiteral("Commit abgelehnt"));
    child<QPushButton>(f, "BtnOK")->click();
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    // After the failed commit the editor is still open (ModalResult 0), still in insert mode, and
    // keeps both texts. No row remains.
    EXPECT_EQ(f->ModalResult, 0) << "the editor closed";
    EXPECT_TRUE(f->property("IsInsert").toBool());
    EXPECT_EQ(betreff->text(), QStringLiteral("Scheitert"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Wichtiger Text"));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FENOTIZ")).toInt(), 0);
    // Corrected, the same note is saved.
    betreff->selectAll();
    typeInto(betreff, QStringLiteral("Klappt"));
    child<QPushButton>(f, "BtnOK")->click();
    EXPECT_EQ(f->ModalResult, 1);
    const qint64 id = f->property("Notiz_ID").toLongLong();
    EXPECT_GT(id, 0);
    EXPECT_EQ(stored(QStringLiteral("select TEXT from FENOTIZ where ID = %1").arg(id)).toString(), QStringLiteral("Wichtiger Text"));
    exec("drop trigger T_NOTIZ_COMMIT");
}

TEST_F(NotesTest, DeleteAsksThenRemovesTheNoteForGoodAndStandsOnTheNext)
{
    note(1, "2008-03-03 10:00:00");
    note(2, "2008-03-04 10:00:00");
    note(3, "2008-03-05 10:00:00");
    auto p = page();
    // moveTo counts from zero, so position 1 is the note with ID 2.
    p->notes()->moveTo(1);
    ASSERT_EQ(current(p.get()), 2);
    const QString question = QStringLiteral("Soll diese Notiz wirklich gelöscht werden?");
    Dialogs::expectQuestion(Dialogs::No, question);
    press(p.get(), TExtNavigator::nbDelete);
    // Answering No leaves all three rows and the current record unchanged.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FENOTIZ")).toInt(), 3);
    EXPECT_EQ(current(p.get()), 2);

    Dialogs::expectQuestion(Dialogs::Yes, question);
    press(p.get(), TExtNavigator::nbDelete);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FENOTIZ where ID = 2")).toInt(), 0);
    EXPECT_EQ(p->notes()->recordCount(), 2);
    // After deleting, the dataset holds two rows and stands on the note that followed the deleted
    // one, ID 3.
    EXPECT_EQ(current(p.get()), 3);

    // "." on the cards is the navigator's delete.
    Dialogs::expectQuestion(Dialogs::Yes, question);
    // The period key sends the same delete, with the same question, and removes note 3, leaving
    // note 1 as current.
    QTest::keyClick(p->cards()->view(), Qt::Key_Period);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FENOTIZ")).toInt(), 1);
    EXPECT_EQ(current(p.get()), 1);

    // A closed defect: nothing to insert, edit or delete.
    p->setReadOnly(true);
    auto *nav = p->findChild<TExtNavigator *>(QStringLiteral("NavNotiz"));
    nav->updateState();
    // enabledBits has one bit per navigator button, indexed by the button's enum value.
    for (int b : {TExtNavigator::nbInsert, TExtNavigator::nbDelete, TExtNavigator::nbEdit, TExtNavigator::nbPost,
                  TExtNavigator::nbCancel})
        EXPECT_FALSE(nav->enabledBits() & (1 << b)) << b;
}

TEST_F(NotesTest, ANewNoteFromThePageGetsItsIdAndThePageStandsOnIt)
{
    note(1, "2008-03-03 10:00:00");
    note(2, "2008-03-04 10:00:00");
    // With the sequence restarted at 70, the new note is expected to get ID 71.
    m_db->db().executeImmediate(QStringLiteral("alter sequence GEN_FENOTIZ_ID restart with 70"));
    auto p = page();
    p->show();
    ASSERT_EQ(current(p.get()), 1);
    bool ran = false;
    // The callback runs when the editor shows modally, which happens inside press(). It checks
    // that the editor got defect 10, types a subject and confirms.
    whenModalShows("TFrmFehlerNotizEdit", [&ran](QWidget *w) {
        ran = true;
        EXPECT_EQ(w->property("Fehler_ID").toLongLong(), 10);
        typeInto(child<QLineEdit>(w, "EBetreff"), QStringLiteral("Neu"));
        child<QPushButton>(w, "BtnOK")->click();
    });
    press(p.get(), TExtNavigator::nbInsert);
    ASSERT_TRUE(ran);
    EXPECT_EQ(stored(QStringLiteral("select FEHLER_ID from FENOTIZ where ID = 71")).toLongLong(), 10);
    // The page reloads its notes after the insert, so it holds three rows and stands on the new
    // one.
    EXPECT_EQ(p->notes()->recordCount(), 3);
    EXPECT_EQ(current(p.get()), 71);

    // Editing the first note and saving stands on it again; cancelling changes nothing.
    p->notes()->first();
    whenModalShows("TFrmFehlerNotizEdit", [](QWidget *w) {
        EXPECT_EQ(w->property("Notiz_ID").toLongLong(), 1);
        // Ticking "CBAusblenden" is expected to store STATUS 1 for the note.
        child<QCheckBox>(w, "CBAusblenden")->click();
        child<QPushButton>(w, "BtnOK")->click();
    });
    press(p.get(), TExtNavigator::nbEdit);
    EXPECT_EQ(stored(QStringLiteral("select STATUS from FENOTIZ where ID = 1")).toInt(), 1);
    EXPECT_EQ(current(p.get()), 1);
    EXPECT_TRUE(p->CardText(0).contains(QStringLiteral("Status=1")));
    // After its modal run the editor is no longer among the open forms.
    EXPECT_TRUE(Modinfo::OpenForms(kEditor).isEmpty()) << "the editor stayed after its run";
}

// Pictures of the page with a few notes and of the editor (written to FD_NOTES_SHOTS when set).
TEST_F(NotesTest, ScreenshotsOfThePageAndTheEditor)
{
    note(1, "2008-03-03 10:00:00", 5, 501, "'2008-03-20 15:45:00'", "Lieferant anrufen",
         "Die Naht am Kragen ist bei allen 40 Teilen offen.\nBitte Rückruf bis Freitag.");
    // The flags 2 + 8 and 16 + 32 and STATUS 1 on note 2 give the screenshots different pictures
    // and states to show.
    note(2, "2008-03-04 11:30:00", 2 + 8, 502, "NULL", "Muster an Hersteller", "Zwei Muster gehen heute raus.");
    note(3, "2008-03-05 09:10:00", 16 + 32, 501, "'2008-03-28 00:00:00'", "Gutschrift", "GF ist informiert.");
    exec("update FENOTIZ set STATUS = 1 where ID = 2");
    auto p = page();
    p->show();
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("FD_NOTES_SHOTS");
    auto save = [&dir](QWidget *w, const char *name) {
        // Pending events are processed before grab() so the picture shows the finished layout.
        QApplication::processEvents();
        const QPixmap pm = w->grab();
        EXPECT_FALSE(pm.isNull());
        // Files are written only when FD_NOTES_SHOTS names a directory, which is created if
        // missing; otherwise only the grab is checked.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            pm.save(QDir(dir).filePath(QString::fromLatin1(name)));
        }
    };
    save(p.get(), "notes-page.png");
    TWin95Form *f = editor(1);
    ASSERT_NE(f, nullptr);
    f->show();
    save(f, "note-editor.png");
    // A second editor, for a new note, shows the empty form next to the loaded one.
    TWin95Form *g = editor(-1);
    ASSERT_NE(g, nullptr);
    g->show();
    save(g, "note-editor-new.png");
}

} // namespace

#include "notes_test.moc"
