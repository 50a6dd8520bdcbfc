// The two company pages as the dossier embeds them: created into a parent widget, the company set
// through the published Firmen_ID.

#include "articlesfixture.h"

#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/systools.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {
// Runs `script` on the next modal dialog as soon as it shows; the script closes it.
void onNextDialog(std::function<void(QDialog *)> script)
{
    // The zero-delay shot fires on the first turn of an event loop, which is the modal loop of the
    // dialog the next call opens, so the dialog is the active modal widget by then. It fires only
    // once: a dialog that opens later is never seen, and the test fails with "no dialog".
    QTimer::singleShot(0, [script]() {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        script(dlg);
        // A script that leaves its dialog open counts as a failure. The reject ends that dialog's
        // modal loop, so the call that opened it returns instead of hanging the test.
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dlg->reject();
        }
    });
}

void pickArticle(QDialog *dlg, const QString &startOfName)
{
    // The input reply is queued before the click because the picker asks for the start of the name
    // while the click runs. The reply carries Ok and the typed start, so the article whose name
    // begins with it is taken.
    Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, startOfName}, QStringLiteral("Auswahl"));
    dlg->findChild<QToolButton *>(QStringLiteral("btnedArtikel"))->click();
}

void chooseRep(QDialog *dlg, const QString &text)
{
    // When the text is not in the list, findText returns -1, and setting index -1 leaves the combo
    // with no selection.
    auto *c = dlg->findChild<QComboBox *>(QStringLiteral("cbVertreter"));
    c->setCurrentIndex(c->findText(text));
}

// Clicking OK only asks the dialog to save; whether it closes depends on its own checks, as the
// refusal tests show.
void ok(QDialog *dlg) { dlg->findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); }

// Runs `script` once on the modal dialog that shows next, even when it shows only after other
// steps (a dialog shown again after a refused save); `ran` tells that it did. Deleting the
// returned timer drops the script.
QTimer *whenDialogShows(std::function<void(QDialog *)> script, bool *ran)
{
    // The timer has no parent and keeps polling every 5 ms until a visible modal dialog exists,
    // across any number of nested modal loops. Once it has fired it deletes itself, so a caller
    // that may delete it later has to hold it through a QPointer.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, script, ran]() {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A modal widget that is not yet visible, or no modal widget at all, leaves the timer
        // running for the next tick.
        if (!dlg || !dlg->isVisible())
            return;
        // The timer stops before the script runs because the script may start new modal loops, for
        // example by clicking OK on a dialog that comes back. A running poll would then hand the
        // same dialog to the script a second time.
        poll->stop();
        poll->deleteLater();
        *ran = true;
        script(dlg);
    });
    poll->start();
    return poll;
}

// Replaces an editor's text key by key, as typed.
void typeText(QLineEdit *e, const QString &text)
{
    // Select-all plus Backspace empties the editor. keyClicks then sends each character as a key
    // press, so any input filter on the editor judges it, which setText would not do.
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}
} // namespace

class PagesTest : public ArticlesTest
{
protected:
    // The fixture setup gives each test a colour, two companies and four articles. Anorak and
    // Bluse are coloured, active and carry external numbers; Cape has colour 0; Altware has 0 as
    // its last argument.
    void SetUp() override
    {
        ArticlesTest::SetUp();
        rot = farbe(QStringLiteral("Rot"));
        kunde = firma(QStringLiteral("Modehaus"));
        andere = firma(QStringLiteral("Anderswo"));
        anorak = artikel(QStringLiteral("Anorak"), rot, 0, 1, QStringLiteral("000100-0001-0001"));
        bluse = artikel(QStringLiteral("Bluse"), rot, 0, 1, QStringLiteral("000200-0001-0001"));
        ohneFarbe = artikel(QStringLiteral("Cape"), 0);
        inaktiv = artikel(QStringLiteral("Altware"), rot, 0, 0);
        // Meier is kept because every price row made by preis uses him as the rep. Albers is only
        // a second entry for the dialog's rep combo.
        meier = mitarbeiter(QStringLiteral("Meier"), QStringLiteral("Hans"));
        mitarbeiter(QStringLiteral("Albers"), QStringLiteral("Eva"));
        // The parent stands in for the dossier that embeds the pages; each page is created into
        // it.
        parent = std::make_unique<QWidget>();
        parent->resize(800, 500);
    }
    void TearDown() override
    {
        // Forms are destroyed through Modinfo before the parent widget they were created into is
        // released.
        Modinfo::DestroyAllForms();
        parent.reset();
        ArticlesTest::TearDown();
    }
    // preis inserts a PREISE row for the article and company, with Meier as rep, the note 'alt'
    // and AKTIV defaulting to 1, and returns the new ID. The price string is pasted unquoted into
    // the SQL, so it has to be a numeric literal with a dot, such as "49.9".
    qint64 preis(qint64 artikelId, qint64 firmaId, const char *preis, int aktiv = 1)
    {
        return ins(QStringLiteral("insert into PREISE (ARTIKEL_ID, KUNDEN_ID, VT_ID, PREIS, AKTIV, BEMERKUNG) values (%1, %2, %3, %4, %5, 'alt')")
                       .arg(artikelId).arg(firmaId).arg(meier).arg(QLatin1String(preis)).arg(aktiv));
    }
    // page creates the page the way the dossier does: the form is made inside parent, then the
    // company is set through the published Firmen_ID property.
    TWin95Form *page(const char *cls, qint64 firmenId)
    {
        TWin95Form *f = Modinfo::CreateForm(QString::fromLatin1(cls), {}, -1, parent.get());
        EXPECT_NE(f, nullptr);
        Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), firmenId);
        return f;
    }
    std::unique_ptr<QWidget> parent;
    qint64 rot = 0, kunde = 0, andere = 0, anorak = 0, bluse = 0, ohneFarbe = 0, inaktiv = 0, meier = 0;
};

TEST_F(PagesTest, ArticlePageListsTheActiveRowsOfTheCompany)
{
    // Only this row qualifies for the page. The Bluse row is AKTIV 0, Cape has no colour, Altware
    // is the inactive article, and the row priced 14 belongs to the other company.
    const qint64 shown = preis(anorak, kunde, "10");
    preis(bluse, kunde, "11", 0);
    preis(ohneFarbe, kunde, "12");
    preis(inaktiv, kunde, "13");
    preis(bluse, andere, "14");
    TWin95Form *f = page("TArtikelListForm", kunde);
    db::DataSet *list = ds(f, "ArtikelList");
    EXPECT_EQ(f->parentWidget(), parent.get());
    EXPECT_EQ(column(list, "ID"), QStringList{QString::number(shown)});
    // The price comes back in display form, with a comma and two decimals: the stored 10 becomes
    // "10,00".
    EXPECT_EQ(column(list, "PREIS", true), QStringList{QStringLiteral("10,00")});
    EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("Firmen_ID")), kunde);
    // Setting Firmen_ID to 0 or -2 changes nothing: the list stays open and kunde stays stored.
    // Setting -1 closes the list, yet the property still reads kunde. Setting another company
    // reopens the list for that company and stores its ID.
    struct Case { qint64 id; bool open; qint64 stored; } cases[] = {{0, true, kunde}, {-2, true, kunde}, {-1, false, kunde}, {andere, true, andere}};
    for (const Case &c : cases) {
        Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), c.id);
        EXPECT_EQ(list->isOpen(), c.open) << c.id;
        EXPECT_EQ(Systools::GetCompOrdProp(f, QStringLiteral("Firmen_ID")), c.stored) << c.id;
    }
    // After switching to andere, the list holds that company's one row, Bluse priced 14.
    EXPECT_EQ(list->recordCount(), 1);
}

TEST_F(PagesTest, DialogSavesThePriceReadInGermanNotation)
{
    // German notation is read with the dot as a thousands separator and the comma as the decimal
    // mark. "1.000,50" becomes 1000.5, and the stored value has four decimals.
    struct Case { const char *typed; const char *stored; } cases[] = {
        {"12,5", "12.5000"}, {"1.000,50", "1000.5000"}, {"7", "7.0000"}, {"0,0001", "0.0001"},
    };
    TWin95Form *f = page("TArtikelListForm", kunde);
    auto *nav = f->findChild<TExtNavigator *>(QStringLiteral("Navigator"));
    db::DataSet *list = ds(f, "ArtikelList");
    for (const Case &c : cases) {
        QString caption;
        // The script is armed before the insert click because the dialog runs modally inside that
        // click. It captures caption and c by reference, and both are still alive while it runs.
        onNextDialog([&](QDialog *dlg) {
            caption = dlg->windowTitle();
            pickArticle(dlg, QStringLiteral("Blu"));
            chooseRep(dlg, QStringLiteral("Meier, Hans Herr"));
            dlg->findChild<QLineEdit *>(QStringLiteral("edPreis"))->setText(QLatin1String(c.typed));
            dlg->findChild<QLineEdit *>(QStringLiteral("edBemerkung"))->setText(QStringLiteral("Sonderpreis"));
            ok(dlg);
        });
        nav->click(TExtNavigator::nbInsert);
        EXPECT_EQ(caption, QStringLiteral("Firmenartikel - anlegen"));
        // After the save the list stands on the new row, so its ID selects exactly the row this
        // pass inserted.
        const qint64 id = idOf(list);
        // Joining every column into one string checks them all in a single comparison. The cast
        // shows the stored scale, so 7 reads "7.0000".
        EXPECT_EQ(sql(QStringLiteral("select cast(PREIS as varchar(30)) || '|' || ARTIKEL_ID || '|' || VT_ID || '|' || KUNDEN_ID "
                                     "|| '|' || AKTIV || '|' || BEMERKUNG from PREISE where ID = %1").arg(id)).toString(),
                  QStringLiteral("%1|%2|%3|%4|1|Sonderpreis").arg(QLatin1String(c.stored)).arg(bluse).arg(meier).arg(kunde))
            << c.typed;
    }
    // Each of the four passes added one row, so the list holds four.
    EXPECT_EQ(list->recordCount(), 4);
}

TEST_F(PagesTest, DialogRefusesIncompleteOrBadInputAndKeepsIt)
{
    TWin95Form *f = page("TArtikelListForm", kunde);
    auto *nav = f->findChild<TExtNavigator *>(QStringLiteral("Navigator"));
    // An empty list: the edit button creates a row as well.
    ASSERT_TRUE(nav->enabledBits() & (1 << TExtNavigator::nbEdit));
    QStringList messages;
    onNextDialog([&](QDialog *dlg) {
        auto *price = dlg->findChild<QLineEdit *>(QStringLiteral("edPreis"));
        // A new row's price shows as "0,00" before anything is typed.
        EXPECT_EQ(price->text(), QStringLiteral("0,00"));
        // Each step changes one input and names the message that OK must raise next: no article,
        // then no rep, then the malformed "12,5,3", then an empty price. Each fix in turn moves
        // the refusal on to the next check.
        struct Step { std::function<void()> change; const char *message; } steps[] = {
            {[] {}, "Bitte Artikel auswählen"},
            {[&] { pickArticle(dlg, QStringLiteral("Ano")); }, "Bitte Vertreter eingeben"},
            {[&] { chooseRep(dlg, QStringLiteral("Albers, Eva Herr")); price->setText(QStringLiteral("12,5,3")); }, "kein gültiger Preis"},
            {[&] { price->setText(QString()); }, "kein gültiger Preis"},
        };
        for (const Step &s : steps) {
            s.change();
            // The expected message is queued before OK, because the refusal is shown while OK is
            // being handled.
            Dialogs::expectMessage(QString::fromUtf8(s.message));
            ok(dlg);
            EXPECT_TRUE(dlg->isVisible()) << s.message;
            // No pending expectation means the queued message really appeared. The visible dialog
            // means the input was kept instead of being discarded.
            EXPECT_EQ(Dialogs::pendingExpectations(), 0) << s.message;
        }
        // After four refusals the picked article and its external number are still shown, so a
        // refused OK does not reset the dialog.
        EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("edArtikel"))->text(), QStringLiteral("Anorak"));
        EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("edVelora"))->text(), QStringLiteral("000100-0001-0001"));
        // Only digits and the comma reach the price edit.
        price->setFocus();
        // The keys go through QTest so the price filter sees each one. From "8a.-,5" only 8, the
        // comma and 5 survive. setText above bypassed that filter, which is how "12,5,3" got in.
        QTest::keyClicks(price, QStringLiteral("8a.-,5"));
        EXPECT_EQ(price->text(), QStringLiteral("8,5"));
        ok(dlg);
    });
    nav->click(TExtNavigator::nbEdit);
    // "8,5" is stored as 8.5000 on the row the edit button created.
    EXPECT_EQ(sql(QStringLiteral("select cast(PREIS as varchar(30)) from PREISE where KUNDEN_ID = %1").arg(kunde)).toString(), QStringLiteral("8.5000"));
    // Cancel changes nothing.
    onNextDialog([](QDialog *dlg) { dlg->reject(); });
    // Rejecting the insert dialog leaves the table with its single row.
    nav->click(TExtNavigator::nbInsert);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PREISE")).toInt(), 1);
}

TEST_F(PagesTest, EditingChangesTheRowAndDeleteRemovesIt)
{
    // Two rows are listed. The Bluse row at 20 stays for the company until the end, when the
    // delete removes it.
    const qint64 row = preis(anorak, kunde, "10");
    preis(bluse, kunde, "20");
    TWin95Form *f = page("TArtikelListForm", kunde);
    auto *nav = f->findChild<TExtNavigator *>(QStringLiteral("Navigator"));
    db::DataSet *list = ds(f, "ArtikelList");
    ASSERT_TRUE(list->locate(QStringLiteral("ID"), row));
    onNextDialog([&](QDialog *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Firmenartikel - editieren"));
        EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("edArtikel"))->text(), QStringLiteral("Anorak"));
        EXPECT_EQ(dlg->findChild<QComboBox *>(QStringLiteral("cbVertreter"))->currentText(), QStringLiteral("Meier, Hans Herr"));
        EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("edPreis"))->text(), QStringLiteral("10,00"));
        EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("edBemerkung"))->text(), QStringLiteral("alt"));
        // The picker on the external number finds the same article again.
        Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QStringLiteral("000")}, QStringLiteral("Auswahl"));
        dlg->findChild<QToolButton *>(QStringLiteral("btnedVelora"))->click();
        EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("edArtikel"))->text(), QStringLiteral("Anorak"));
        typeText(dlg->findChild<QLineEdit *>(QStringLiteral("edPreis")), QStringLiteral("11,25"));
        ok(dlg);
    });
    // The grid's double-click signal is emitted with an empty index. The edit works on the list's
    // current row, which was located above, not on the index.
    emit f->findChild<QTableView *>(QStringLiteral("DBGrid1"))->doubleClicked(QModelIndex());
    // The retyped "11,25" is stored as 11.2500, and the list stays on the edited row.
    EXPECT_EQ(sql(QStringLiteral("select cast(PREIS as varchar(30)) from PREISE where ID = %1").arg(row)).toString(), QStringLiteral("11.2500"));
    EXPECT_EQ(idOf(list), row);

    // Another user gives the row a size range while the dialog is open. The save does not write
    // the size range read before over it: it is refused with the German message, the dialog
    // comes back with what was typed, and its next OK saves that onto the row as it is now.
    bool first = false, again = false, third = false;
    // A QPointer is used because the watcher deletes itself once it fires. The delete after the
    // edit click is then a no-op, or, if the watcher never fired, it stops the watcher before
    // later steps open dialogs.
    QPointer<QTimer> noThird;
    whenDialogShows(
        [&](QDialog *dlg) {
            typeText(dlg->findChild<QLineEdit *>(QStringLiteral("edPreis")), QStringLiteral("12,75"));
            typeText(dlg->findChild<QLineEdit *>(QStringLiteral("edBemerkung")), QStringLiteral("neu"));
            // A second attachment with its own committed transaction changes GR_VON behind the
            // open dialog, as another user would.
            auto other = m_db->attachAgain();
            db::Transaction tr(other.get(), db::Transaction::writeParams());
            tr.start();
            db::Query q(other.get(), &tr);
            q.setSql(QStringLiteral("update PREISE set GR_VON = '38' where ID = %1").arg(row));
            q.exec();
            tr.commit();
            Dialogs::expectMessage(QStringLiteral("anderen Benutzer"));
            // The second watcher is armed before OK, because the refused save brings the dialog up
            // again within that click. The first watcher stopped itself before its script ran, so
            // it cannot catch the second showing.
            whenDialogShows(
                [&](QDialog *dlg) {
                    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
                    // When the dialog is back, the row still holds the old price and note next to
                    // the other user's GR_VON. Nothing from the refused save was written.
                    EXPECT_EQ(sql(QStringLiteral("select cast(PREIS as varchar(30)) || '|' || GR_VON || '|' || BEMERKUNG "
                                                 "from PREISE where ID = %1").arg(row)).toString(),
                              QStringLiteral("11.2500|38|alt"));
                    EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("edPreis"))->text(), QStringLiteral("12,75"));
                    EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("edBemerkung"))->text(), QStringLiteral("neu"));
                    // The third watcher only catches a third showing, which would mean the second
                    // save was refused as well. It rejects that dialog so the test ends instead of
                    // waiting.
                    noThird = whenDialogShows([](QDialog *d) { d->reject(); }, &third);
                    ok(dlg);
                },
                &again);
            ok(dlg);
        },
        &first);
    nav->click(TExtNavigator::nbEdit);
    delete noThird;
    EXPECT_TRUE(first);
    EXPECT_TRUE(again);
    EXPECT_FALSE(third) << "the second save was refused as well";
    // The second save writes the typed price and note and keeps the other user's GR_VON of 38.
    EXPECT_EQ(sql(QStringLiteral("select cast(PREIS as varchar(30)) || '|' || GR_VON || '|' || BEMERKUNG from PREISE where ID = %1")
                      .arg(row)).toString(),
              QStringLiteral("12.7500|38|neu"));
    EXPECT_EQ(idOf(list), row);
    // The row is moved to the colourless Cape, which the page does not list, so after a refresh
    // locate cannot find it.
    exec(QStringLiteral("update PREISE set ARTIKEL_ID = %1 where ID = %2").arg(ohneFarbe).arg(row));
    nav->click(TExtNavigator::nbRefresh);
    EXPECT_FALSE(list->locate(QStringLiteral("ID"), row));
    // Delete removes the row from the table.
    Dialogs::expectQuestion(Dialogs::Yes, QStringLiteral("löschen"));
    nav->click(TExtNavigator::nbDelete);
    // The delete removes the Bluse row at 20. What remains for the company is the row moved to
    // Cape, which is unlisted, so the list is empty while the table keeps one row.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from PREISE where KUNDEN_ID = %1").arg(kunde)).toInt(), 1);
    EXPECT_EQ(list->recordCount(), 0);
}

TEST_F(PagesTest, ArticlePageSortsByTheClickedTitleAndStaysOnItsRow)
{
    // A second Cape is made with a colour and an external number, because the fixture's Cape has
    // no colour and would not be listed.
    const qint64 cape = artikel(QStringLiteral("Cape"), rot, 0, 1, QStringLiteral("000300-0001-0001"));
    const qint64 a = preis(anorak, kunde, "20"), b = preis(bluse, kunde, "30"), c = preis(cape, kunde, "10");
    TWin95Form *f = page("TArtikelListForm", kunde);
    db::DataSet *list = ds(f, "ArtikelList");
    // ids turns IDs into the strings that column returns, so orders can be compared directly.
    auto ids = [](std::initializer_list<qint64> l) {
        QStringList out;
        for (qint64 id : l)
            out << QString::number(id);
        return out;
    };
    EXPECT_EQ(column(list, "ID"), ids({a, b, c}));
    ASSERT_TRUE(list->locate(QStringLiteral("ID"), b));
    auto *header = f->findChild<QTableView *>(QStringLiteral("DBGrid1"))->horizontalHeader();
    // Column 3 is the price: ascending, then descending on a second click.
    struct Step { int column; QStringList order; } steps[] = {{3, ids({c, a, b})}, {3, ids({b, a, c})}, {0, ids({a, b, c})}};
    for (const Step &s : steps) {
        emit header->sectionClicked(s.column);
        EXPECT_EQ(column(list, "ID"), s.order) << s.column;
        // After every re-sort the list is back on b, the row it stood on before.
        EXPECT_EQ(idOf(list), b) << s.column;
    }
}

TEST_F(PagesTest, MaterialPageListsTheSuppliersMaterials)
{
    // The supplier is created with 2 as the company type, unlike the fixture's companies.
    const qint64 lieferer = firma(QStringLiteral("Weberei"), 2);
    const qint64 futter = matKurz(QStringLiteral("Futter"));
    const qint64 weg = matKurz(QStringLiteral("Entfernt"));
    material(QStringLiteral("Köper"), QStringLiteral("breit"), lieferer, futter, QStringLiteral("B"));
    material(QStringLiteral("Atlas"), QString(), lieferer, weg, QStringLiteral("C"));
    material(QStringLiteral("Batist"), QString(), lieferer, 0, QStringLiteral("A"));
    material(QStringLiteral("Fremd"), QString(), andere, futter);
    // The short name is deleted after Atlas refers to it. Atlas is still listed, with an empty
    // KURZNAME, just like Batist, which has short name 0.
    exec(QStringLiteral("delete from APP$MATKURZN where ID = %1").arg(weg));
    TWin95Form *f = page("TMaterialListForm", lieferer);
    db::DataSet *list = ds(f, "MaterialList");
    // Fremd belongs to another company and is left out. Name and addition are joined with a space,
    // giving "Köper breit".
    EXPECT_EQ(column(list, "NAME"), (QStringList{QStringLiteral("Atlas"), QStringLiteral("Batist"), QStringLiteral("Köper breit")}));
    EXPECT_EQ(column(list, "KURZNAME"), (QStringList{QString(), QString(), QStringLiteral("Futter")}));
    auto *grid = f->findChild<QTableView *>(QStringLiteral("DBGrid1"));
    // Column 1 is the variant text: the first click gives A, B, C and the second gives C, B, A.
    emit grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(list, "VARBEZ"), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    emit grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(list, "VARBEZ"), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    // A customer delivers no material.
    Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), kunde);
    EXPECT_EQ(list->recordCount(), 0);
    Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), -1);
    EXPECT_FALSE(list->isOpen());
}

TEST_F(PagesTest, OpenedWithoutCompanyTheyShowItAndKeepTheirHeadings)
{
    preis(anorak, kunde, "10");
    struct Case { const char *cls; const char *list; const char *what; QStringList headings; } cases[] = {
        {"TArtikelListForm", "ArtikelList", "Artikel",
         {QStringLiteral(" Bezeichnung"), QStringLiteral("Velora-Nr."), QStringLiteral("Farbe"), QStringLiteral("Preis"),
          QStringLiteral("Größe von"), QStringLiteral("Größe bis"), QStringLiteral("Modellnummer")}},
        {"TMaterialListForm", "MaterialList", "Material",
         {QStringLiteral(" Bezeichnung"), QStringLiteral("var. Bezeichnung"), QStringLiteral("Nummer")}},
    };
    // headings reads each heading from the model and checks that the section is at least as wide
    // as its size hint, so no title is cut off.
    auto headings = [](QTableView *grid) {
        QStringList out;
        for (int c = 0; c < grid->horizontalHeader()->count(); ++c) {
            out << grid->model()->headerData(c, Qt::Horizontal).toString();
            // Each heading shows whole.
            EXPECT_GE(grid->horizontalHeader()->sectionSize(c), grid->horizontalHeader()->sectionSizeHint(c)) << out.last().toStdString();
        }
        return out;
    };
    for (const Case &c : cases) {
        const QString what = QString::fromLatin1(c.what);
        // Opened alone, as from the menu: no company yet.
        TWin95Form *f = Modinfo::CreateForm(QString::fromLatin1(c.cls), {}, -1, nullptr);
        ASSERT_NE(f, nullptr) << c.cls;
        auto *grid = f->findChild<QTableView *>(QStringLiteral("DBGrid1"));
        auto *label = f->findChild<QLabel *>(QStringLiteral("lbFirma"));
        f->show();
        // Without a company the list stays closed, while the grid still shows its header with
        // every heading.
        EXPECT_FALSE(ds(f, c.list)->isOpen()) << c.cls;
        EXPECT_EQ(label->text(), QStringLiteral("Keine Firma gewählt")) << c.cls;
        EXPECT_TRUE(label->isVisible()) << c.cls;
        EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("Keine Firma gewählt"))) << f->windowTitle().toStdString();
        EXPECT_TRUE(grid->horizontalHeader()->isVisible()) << c.cls;
        EXPECT_EQ(headings(grid), c.headings) << c.cls;
        // A company without rows: its name, and the same headings over the empty grid.
        Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), andere);
        EXPECT_EQ(ds(f, c.list)->recordCount(), 0) << c.cls;
        EXPECT_EQ(label->text(), what + QStringLiteral(" der Firma: Anderswo")) << c.cls;
        EXPECT_EQ(f->windowTitle(), what + QStringLiteral(" der gewählten Firma - Anderswo")) << c.cls;
        EXPECT_EQ(headings(grid), c.headings) << c.cls;
        // The dossier takes the company away when it shows another page.
        Systools::SetCompOrdProp(f, QStringLiteral("Firmen_ID"), -1);
        EXPECT_EQ(headings(grid), c.headings) << c.cls;
        // Each pass destroys its own form, so the next class starts without it.
        Modinfo::DestroyForm(f);
    }
}

// Pictures of the four forms for a look by eye (run explicitly with --gtest_also_run_disabled_tests
// and ARTICLES_SHOTS set to a folder).
TEST_F(PagesTest, DISABLED_Screenshots)
{
    // The folder comes from ARTICLES_SHOTS, and the test stops at once when the variable is empty.
    const QString dir = qEnvironmentVariable("ARTICLES_SHOTS");
    ASSERT_FALSE(dir.isEmpty());
    const qint64 futter = matKurz(QStringLiteral("Futter"));
    const qint64 weberei = firma(QStringLiteral("Weberei Süd"), 2);
    const qint64 m1 = material(QStringLiteral("Baumwollköper"), QStringLiteral("gewaschen"), weberei, futter, QStringLiteral("dunkel"));
    const qint64 m2 = material(QStringLiteral("Knopf"), QStringLiteral("18 mm"), weberei, futter, QStringLiteral("horn"));
    // Two bill-of-material positions, one per material, give the article master's detail page
    // something to show.
    for (int p = 1; p <= 2; ++p)
        ins(QStringLiteral("insert into STLISTE (ARTIKEL_ID, MATERIAL_ID, POS, VERBRAUCH, MSTGROESSE, DATUM) values (%1, %2, %3, 1.35, '38', current_date)")
                .arg(anorak).arg(p == 1 ? m1 : m2).arg(p));
    // Prices here are SQL literals with a dot, unlike the German notation typed into the dialog.
    preis(anorak, kunde, "49.9");
    preis(bluse, kunde, "19.95");
    exec(QStringLiteral("update ARTIKEL set AFFORM = 100, AFQUAL = 1, AFFB = 1, BEMERKUNG = 'Wasserabweisend, mit Kapuze' where ID = %1").arg(anorak));
    // save shows the widget and waits 50 ms for it to paint before the picture is grabbed.
    auto save = [&](QWidget *w, const char *name) {
        w->show();
        QTest::qWait(50);
        w->grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
    };
    TWin95Form *w = Modinfo::CreateAndRunForm(QStringLiteral("TWarenstammForm"), {QVariant(qlonglong(anorak))}, 0);
    save(w, "warenstamm.png");
    TWin95Form *m = Modinfo::CreateAndRunForm(QStringLiteral("TMaterialstammForm"), {QVariant(qlonglong(m1))}, 0);
    save(m, "materialstamm.png");
    parent->resize(760, 420);
    page("TArtikelListForm", kunde);
    save(parent.get(), "artikelliste.png");
    // The forms are destroyed and a fresh parent is made, so the next picture shows only the
    // material page.
    Modinfo::DestroyAllForms();
    parent = std::make_unique<QWidget>();
    parent->resize(700, 380);
    page("TMaterialListForm", weberei);
    save(parent.get(), "materialliste.png");
    // The script picks the first rep, saves the dialog's picture and rejects it, so nothing is
    // written.
    onNextDialog([&](QDialog *dlg) {
        dlg->findChild<QComboBox *>(QStringLiteral("cbVertreter"))->setCurrentIndex(0);
        dlg->grab().save(QDir(dir).filePath(QStringLiteral("dialog.png")));
        dlg->reject();
    });
    Modinfo::DestroyAllForms();
    parent = std::make_unique<QWidget>();
    parent->resize(760, 420);
    TWin95Form *a = page("TArtikelListForm", kunde);
    // The company has rows here, so edit opens the dialog on the current row, and the script above
    // grabs it.
    a->findChild<TExtNavigator *>(QStringLiteral("Navigator"))->click(TExtNavigator::nbEdit);
}
