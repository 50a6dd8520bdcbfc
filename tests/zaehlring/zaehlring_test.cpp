// The number-range page "Nummernkreise" as the settings dialog shows it: the real library is
// loaded through the host registry, the page works on a fresh database and every check reads the
// rows back with plain SQL.

#include "host/app/systemeinstellung.h"
#include "host/recordware/datenmodul.h"
#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "host/shellware/user.h"
#include "host/shellware/win95form.h"
#include "kit/numbermask.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Loads the library under test once per test program. The static folder outlives every test, and
// the flag is set before the assertions, so a load that failed is not tried again by later tests.
// The folder holds a copy named Zaehlring.mdl, and the last assertion requires that exactly this
// one library was loaded.
void loadModuleOnce()
{
    static QTemporaryDir dir;
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // The host loads every library of a folder; this folder holds only the library under test.
    const QString target = QDir(dir.path()).filePath(QStringLiteral("Zaehlring.mdl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FD_ZAEHLRING_MODULE), target));
    const Modinfo::LoadResult r = Modinfo::LoadModules(dir.path(), true);
    ASSERT_TRUE(r.failed.isEmpty()) << r.failed.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(r.loaded, QStringList{QStringLiteral("Zaehlring.mdl")});
}

// Each test gets a fresh TestDb handed to the host's data module, a private home folder for
// configuration and protocol, and an administrator. Pages are opened on demand by openPage; m_dlg
// owns the dialog, and m_page points to the page inside it.
class ZaehlringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<testing_fd::TestDb>();
        Dm::DatenModul()->setDatabase(&m_db->db());
        Cfg::SetConfigDir(QDir(m_home.path()).filePath(QStringLiteral("config")));
        Cfg::SetInstallDir(m_home.path());
        Systools::Protocol::instance().setDirectory(QDir(m_home.path()).filePath(QStringLiteral("Protokoll")));
        Systools::Protocol::instance().clear();
        // Level 200 is the administrator the editing tests need. Tests of ordinary users switch to
        // level 1 before they open the page.
        User::SetCurrentUser(QStringLiteral("admin"), 200, 1);
        // Expectations and history are emptied so that nothing a previous test registered or saw
        // counts here.
        Dialogs::clearExpectations();
        Dialogs::clearHistory();
        // Runs after database, folders and user are set up; only the first test's call actually
        // loads.
        loadModuleOnce();
    }

    // The order matters. The dialog is closed with done(0) while the database is still attached,
    // because closing can save a pending edit. Then the dialog and any forms the registry still
    // holds are destroyed, and only after that is the data module detached and the database
    // dropped. The pending-expectation check fails a test whose expected message never appeared.
    void TearDown() override
    {
        if (m_dlg)
            m_dlg->done(0);
        m_dlg.reset();
        Modinfo::DestroyAllForms();
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << "an expected dialog did not appear";
        Dialogs::clearExpectations();
        Dm::DatenModul()->setDatabase(nullptr);
        m_db.reset();
    }

    // Opens the settings dialog and returns the page "Nummernkreise".
    TWin95Form *openPage()
    {
        // A new settings dialog on the test database. Its pages are matched by meta-object class
        // name, because the test knows the page class only through the loaded library.
        m_dlg = std::make_unique<TSystemEinstellungForm>(&m_db->db());
        m_dlg->show();
        for (TWin95Form *p : m_dlg->pages())
            if (QString::fromLatin1(p->metaObject()->className()) == QLatin1String("TZaehlringForm"))
                m_page = p;
        EXPECT_NE(m_page, nullptr);
        return m_page;
    }
    // Looks the named child up below the current page on every call, so it follows a newly opened
    // dialog. A missing widget is reported as a non-fatal failure naming it, and null is returned.
    template<class T> T *child(const char *name)
    {
        T *w = m_page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    db::DataSet *ranges() { return child<db::DataSet>("dtsZaehlring"); }
    TExtNavigator *nav() { return child<TExtNavigator>("Navigator"); }
    // Clicks a navigator button by its index, one of the TExtNavigator::nb values, so the page's
    // own handlers run as they would for a user.
    void press(int button) { nav()->click(button); }
    // Stands on the range with this ID.
    void standOn(int id) { ASSERT_TRUE(ranges()->locate(QStringLiteral("ID"), id)); }
    // Selects everything first so that the typed text replaces the old text. Empty text becomes a
    // single Backspace, which deletes the selection. Keys are sent one by one, so the editor's
    // input filter and the dataset's switch to Edit see real key events.
    void type(const char *edit, const QString &text)
    {
        QLineEdit *e = child<QLineEdit>(edit);
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, text);
    }
    // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice.
    // Emitting it by hand runs the page's handlers as a user's pick would.
    void choose(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    // Reads one value in a new read transaction on the test's own attachment, so a check sees only
    // what the page has committed.
    QVariant sql(const QString &select)
    {
        db::Transaction tr(&m_db->db(), db::Transaction::readParams());
        tr.start();
        const QVariant v = db::Query::selectValue(tr, select);
        tr.commit();
        return v;
    }
    void exec(const QString &statement) { m_db->db().executeImmediate(statement); }
    // A step of 0 reads the range's counter without drawing a number. With a step of 1 the next
    // number is drawn: after SP_SET_NUMMER sets 7, the draw returns 8.
    qint64 counter(int id)
    {
        return sql(QStringLiteral("select N from SP_GET_NUMMER_INTERN('GEN_NUMMER_%1', 0)").arg(id)).toLongLong();
    }

    // Runs `inDialog` on the mask dialog opened by the mask button, then closes it with `accept`.
    void withMaskDialog(const std::function<void(QDialog *)> &inDialog, bool accept)
    {
        // click() on the mask button returns only after the dialog has closed, so the zero-time
        // single shot runs inside the dialog's own event loop. It finds the visible top-level
        // window named NumMaskDlg, runs the checks and closes the dialog. The assertion on seen
        // passes only if the timer found the dialog during the click.
        bool seen = false;
        QTimer::singleShot(0, [&]() {
            QDialog *d = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("NumMaskDlg") && w->isVisible())
                    d = qobject_cast<QDialog *>(w);
            if (!d)
                return;
            seen = true;
            inDialog(d);
            // OK takes the mask into the page, while reject leaves range and mask alone.
            if (accept)
                d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            else
                d->reject();
        });
        child<QToolButton>("btnFormatMaske")->click();
        ASSERT_TRUE(seen) << "the mask dialog did not open";
    }

    std::unique_ptr<testing_fd::TestDb> m_db;
    QTemporaryDir m_home;
    std::unique_ptr<TSystemEinstellungForm> m_dlg;
    TWin95Form *m_page = nullptr;
};

} // namespace

TEST_F(ZaehlringTest, RegisteredAsSettingsPageWithoutFormVariable)
{
    // The registry entry must describe a settings page: no form variable, no report, read-only
    // security, and a link that puts it on the tab "Nummernkreise" of TSystemEinstellungForm.
    const Modinfo::ClassEntry *e = Modinfo::FindClass(QStringLiteral("TZaehlringForm"));
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->hasVar());
    EXPECT_FALSE(e->report);
    EXPECT_EQ(e->manifest->Description, QStringLiteral("Systemeinstellungen - Nummernkreise"));
    EXPECT_EQ(e->manifest->Flags, ffNoMDIChild | ffNoReference);
    EXPECT_EQ(e->manifest->Security, fsReadOnly);
    EXPECT_EQ(e->manifest->LinkedForms, QStringList{QStringLiteral("TSystemEinstellungForm.PC=Nummernkreise")});

    openPage();
    ASSERT_NE(m_page, nullptr);
    // The tab is found by its text, and then the page must lie below that tab's widget.
    int tab = -1;
    for (int i = 0; i < m_dlg->PC->count(); ++i)
        if (m_dlg->PC->tabText(i) == QLatin1String("Nummernkreise"))
            tab = i;
    ASSERT_GE(tab, 0);
    EXPECT_TRUE(m_dlg->PC->widget(tab)->isAncestorOf(m_page));
    // Bound to the dialog's database and showing the seeded ranges in their order.
    EXPECT_EQ(ranges()->database(), &m_db->db());
    ASSERT_TRUE(ranges()->isOpen());
    // Everything is fetched first, so the loop covers all rows. Each row is shown as IDENT and
    // SUB_IDENT joined by a slash, and an empty SUB_IDENT leaves "firmen/".
    ranges()->fetchAll();
    QStringList shown;
    for (int r = 0; r < ranges()->recordCount(); ++r)
        shown << ranges()->rowValue(r, ranges()->fieldIndex(QStringLiteral("IDENT"))).toString() + QLatin1Char('/')
                     + ranges()->rowValue(r, ranges()->fieldIndex(QStringLiteral("SUB_IDENT"))).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("firmen/"), QStringLiteral("person/1"), QStringLiteral("person/2")}));

    auto *grid = child<QTableView>("dbgZaehlring");
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Bezeichnung"), QStringLiteral("gültig von"), QStringLiteral("gültig bis")}));
    // The identifier column takes the free width and never gets narrower than 60 pixels; the grid
    // is never narrower than its columns, so at any size the three columns fill it exactly. The
    // page is shown, so that it follows the dialog's size.
    m_dlg->PC->setCurrentIndex(tab);
    // Two dialog widths, each 200 pixels wider than the grid width being tested. The narrow one
    // reaches the 60-pixel floor of the first column. processEvents lets the layout apply each
    // resize before the widths are measured, and the sum of the three columns may differ from the
    // viewport by 3 pixels at most.
    for (int width : {700, 260}) {
        m_dlg->resize(width + 200, 520);
        QApplication::processEvents();
        EXPECT_GE(grid->columnWidth(0), 60) << width;
        const int used = grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2);
        EXPECT_NEAR(used, grid->viewport()->width(), 3) << "viewport " << grid->viewport()->width() << " at " << width;
    }
    // The grid follows the dataset and the dataset follows the grid.
    standOn(2);
    // standOn(2) moves the dataset, and the grid's current row must follow. Setting the grid's
    // index to row 0 must then move the dataset back.
    EXPECT_EQ(grid->currentIndex().row(), ranges()->recNo());
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_EQ(ranges()->recNo(), 0);
    // The generator name is GEN_NUMMER_ followed by the range's ID. Row 0 is the firmen range with
    // ID 3, so the editor shows GEN_NUMMER_3.
    EXPECT_EQ(child<QLineEdit>("edGenerator")->text(), QStringLiteral("GEN_NUMMER_%1").arg(ranges()->fieldByName(QStringLiteral("ID")).asInt64()));
}

TEST_F(ZaehlringTest, NewRangeTakesItsIdFromTheGeneratorAndGetsItsCounter)
{
    openPage();
    // The generator is read without advancing before and after the insert. Exactly one step shows
    // that the new row took its ID from GEN_ZAEHLRING_ID.
    const qint64 before = sql(QStringLiteral("select gen_id(GEN_ZAEHLRING_ID, 0) from rdb$database")).toLongLong();
    press(TExtNavigator::nbInsert);
    ASSERT_EQ(ranges()->state(), db::DataSet::Insert);
    EXPECT_EQ(m_page->focusWidget(), child<QLineEdit>("edIdent")) << "insert focuses the identifier";
    EXPECT_TRUE(child<QLineEdit>("edLetzterWert")->isReadOnly()) << "a new range has no counter to edit yet";
    // The identifier is still empty, so no sub-range field is offered beyond "<kein>".
    EXPECT_EQ(items(child<QComboBox>("cbFilterfeld")), QStringList{QStringLiteral("<kein>")});
    type("edIdent", QStringLiteral("rechnung"));
    type("edStartwert", QStringLiteral("100"));
    type("edGueltigVon", QStringLiteral("01.01.2024"));
    choose(child<QComboBox>("cbTabelle"), QStringLiteral("FIRMEN"));
    choose(child<QComboBox>("cbFeld"), QStringLiteral("NUMMER"));
    press(TExtNavigator::nbPost);
    ASSERT_EQ(ranges()->state(), db::DataSet::Browse);

    const qint64 id = sql(QStringLiteral("select gen_id(GEN_ZAEHLRING_ID, 0) from rdb$database")).toLongLong();
    EXPECT_EQ(id, before + 1);
    // The flags that were never set must be 0, and DC and DM must be filled. The date typed as
    // 01.01.2024 arrives as 2024-01-01.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from ZAEHLRING where ID = %1 and IDENT = 'rechnung' and STARTWERT = 100 "
                                 "and GUELTIG_VON = DATE '2024-01-01' and RELATION_NAME = 'FIRMEN' and FIELD_NAME = 'NUMMER' "
                                 "and EINDEUTIG = 0 and NUR_LESEN = 0 and DC is not null and DM is not null").arg(id))
                  .toInt(),
              1);
    // Saving a range also creates its own generator GEN_NUMMER_<id>, whose counter reads 0.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_NUMMER_%1'").arg(id)).toInt(), 1);
    EXPECT_EQ(counter(int(id)), 0);
    // The page stands on the saved range and names its generator.
    EXPECT_EQ(ranges()->fieldByName(QStringLiteral("ID")).asInt64(), id);
    EXPECT_EQ(child<QLineEdit>("edGenerator")->text(), QStringLiteral("GEN_NUMMER_%1").arg(id));
    // Once the range is saved, its counter can be edited, unlike during the insert.
    EXPECT_FALSE(child<QLineEdit>("edLetzterWert")->isReadOnly());
}

TEST_F(ZaehlringTest, LastValueSetsTheCounterOnlyWhenEdited)
{
    struct Case
    {
        const char *what;
        QString typed;   // into "letzter Wert"; null: untouched, only the end date changes
        qint64 expected;
    };
    // Only a value the user typed, 0 included, replaces the counter. A typed -1 and an untouched
    // field both keep it at 8, the value left by the draw in the loop.
    const Case cases[] = {
        {"edited", QStringLiteral("500"), 500},
        {"edited to zero", QStringLiteral("0"), 0},
        {"-1 leaves the counter", QStringLiteral("-1"), 8},
        {"only dates changed", QString(), 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from counter 7 and a new dialog, so what an earlier case saved does not
        // carry over.
        exec(QStringLiteral("execute procedure SP_SET_NUMMER('GEN_NUMMER_1', 7)"));
        openPage();
        standOn(1);
        EXPECT_EQ(child<QLineEdit>("edLetzterWert")->text(), QStringLiteral("7"));
        // Meanwhile somebody draws a number: a counter the user did not edit must not go back.
        EXPECT_EQ(sql(QStringLiteral("select N from SP_GET_NUMMER_INTERN('GEN_NUMMER_1', 1)")).toLongLong(), 8);
        if (c.typed.isNull())
            type("edGueltigBis", QStringLiteral("30.06.2031"));
        else
            type("edLetzterWert", c.typed);
        press(TExtNavigator::nbPost);
        EXPECT_EQ(ranges()->state(), db::DataSet::Browse);
        EXPECT_EQ(counter(1), c.expected);
        EXPECT_EQ(ranges()->fieldByName(QStringLiteral("N")).asInt64(), c.expected) << "the page shows the counter as stored";
        if (c.typed.isNull()) {
            EXPECT_EQ(sql(QStringLiteral("select GUELTIG_BIS from ZAEHLRING where ID = 1")).toDate(), QDate(2031, 6, 30));
        }
        // The dialog is closed and destroyed so that the next case's openPage builds a new one.
        m_dlg->done(0);
        m_dlg.reset();
    }
}

TEST_F(ZaehlringTest, CounterBelowMinusOneIsRefusedAndTheEditStays)
{
    exec(QStringLiteral("execute procedure SP_SET_NUMMER('GEN_NUMMER_1', 7)"));
    openPage();
    standOn(1);
    type("edLetzterWert", QStringLiteral("-5"));
    // The refused post must show this message, and TearDown fails the test if it never appears.
    Dialogs::expectMessage(QStringLiteral("nicht kleiner als -1"));
    press(TExtNavigator::nbPost);
    // The refused post stays in Edit and leaves the counter at 7. Cancel discards the edit, so
    // TearDown's done(0) has nothing to save.
    EXPECT_EQ(ranges()->state(), db::DataSet::Edit);
    EXPECT_EQ(counter(1), 7);
    press(TExtNavigator::nbCancel);
}

TEST_F(ZaehlringTest, EmptyTextsAreStoredAsEmptyStrings)
{
    openPage();
    standOn(1);   // person 1: mask "Zahl(.6)", sub-range field "TYP"
    // Clearing the mask and choosing "<kein>" must store '' in both columns. The second count
    // checks that no NULL was stored instead.
    type("edFormatMaske", QString());
    choose(child<QComboBox>("cbFilterfeld"), QStringLiteral("<kein>"));
    press(TExtNavigator::nbPost);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from ZAEHLRING where ID = 1 and FORMAT_MASKE = '' "
                                 "and SUB_IDENT_FIELD = ''"))
                  .toInt(),
              1);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from ZAEHLRING where ID = 1 and (FORMAT_MASKE is null or SUB_IDENT_FIELD is null)")).toInt(), 0);
}

TEST_F(ZaehlringTest, TableAndColumnChoicesComeFromTheCatalogue)
{
    // A listed column that is text, not integer, is no sub-range field.
    exec(QStringLiteral("insert into APP$ZAEHLRING_SUBIDENT (IDENT, TABELLE, SUB_IDENT_FIELD) values ('PERSON', 'PERSON', 'IDENTNR')"));
    openPage();
    auto *tabelle = child<QComboBox>("cbTabelle");
    auto *feld = child<QComboBox>("cbFeld");
    auto *filter = child<QComboBox>("cbFilterfeld");
    const QStringList tables = items(tabelle);
    EXPECT_TRUE(tables.contains(QStringLiteral("PERSON")));
    EXPECT_TRUE(tables.contains(QStringLiteral("FIRMEN")));
    // ZAEHLRING is not offered, and no name contains '$', which keeps out RDB$ and APP$ tables.
    // The list must be sorted.
    EXPECT_FALSE(tables.contains(QStringLiteral("ZAEHLRING")));
    for (const QString &t : tables)
        EXPECT_FALSE(t.contains(QLatin1Char('$'))) << t.toStdString();
    QStringList sorted = tables;
    sorted.sort();
    EXPECT_EQ(tables, sorted);

    standOn(1);   // person, table PERSON
    EXPECT_EQ(tabelle->currentText(), QStringLiteral("PERSON"));
    EXPECT_EQ(feld->currentText(), QStringLiteral("IDENTNR"));
    // Exactly the plain text columns of the table.
    db::Transaction tr(&m_db->db(), db::Transaction::readParams());
    db::Query q(&m_db->db(), &tr);
    q.setSql(QStringLiteral("select trim(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, coalesce(F.RDB$FIELD_SUB_TYPE, 0) "
                            "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "where RF.RDB$RELATION_NAME = 'PERSON'"));
    QStringList text, other;
    // Columns are split by their RDB$FIELDS type. Type codes 14 and 37 with sub type 0 count as
    // text, and everything else as other. cbFeld must list exactly the sorted text names.
    for (q.open(); !q.eof(); q.next())
        ((q.value(1).toInt() == 14 || q.value(1).toInt() == 37) && q.value(2).toInt() == 0 ? text : other) << q.value(0).toString();
    q.close();
    tr.commit();
    text.sort();
    EXPECT_EQ(items(feld), text);
    ASSERT_TRUE(other.contains(QStringLiteral("TYP")));
    // TYP, a non-text column, is the only sub-range field offered besides "<kein>", and range 1
    // stands on it.
    EXPECT_EQ(items(filter), (QStringList{QStringLiteral("<kein>"), QStringLiteral("TYP")}));
    EXPECT_EQ(filter->currentText(), QStringLiteral("TYP"));

    // The firmen range (ID 3) stores '' as its sub-range field: "<kein>" is shown.
    standOn(3);
    EXPECT_EQ(filter->currentText(), QStringLiteral("<kein>"));
    EXPECT_EQ(items(filter), (QStringList{QStringLiteral("<kein>"), QStringLiteral("TYP")}));

    // Another table offers its own text columns; a column it does not have is dropped.
    standOn(1);
    // Switching range 1 to FIRMEN replaces the field list. IDENTNR disappears and no field is
    // selected until one is chosen; the save then stores FIRMEN.NUMMER.
    choose(tabelle, QStringLiteral("FIRMEN"));
    EXPECT_TRUE(items(feld).contains(QStringLiteral("NUMMER")));
    EXPECT_FALSE(items(feld).contains(QStringLiteral("IDENTNR")));
    EXPECT_EQ(feld->currentIndex(), -1);
    choose(feld, QStringLiteral("NUMMER"));
    press(TExtNavigator::nbPost);
    EXPECT_EQ(sql(QStringLiteral("select RELATION_NAME || '.' || FIELD_NAME from ZAEHLRING where ID = 1")).toString(),
              QStringLiteral("FIRMEN.NUMMER"));

    // An identifier without entries offers only "<kein>".
    exec(QStringLiteral("insert into ZAEHLRING (ID, IDENT) values (50, 'auftrag')"));
    // The row was inserted behind the page's back, so a refresh is needed before the page can
    // stand on it.
    press(TExtNavigator::nbRefresh);
    standOn(50);
    EXPECT_EQ(items(filter), QStringList{QStringLiteral("<kein>")});
}

TEST_F(ZaehlringTest, IdentifierTakesOnlyLettersAndDigits)
{
    struct Case
    {
        QString typed;
        QString expected;
    };
    // Only ASCII letters and digits survive. "Äuftrag.ß%s" loses Ä, the dot, ß and the percent
    // sign, leaving "uftrags"; in the last case the dollar sign, quote, semicolon and spaces are
    // dropped.
    const Case cases[] = {
        {QStringLiteral("person2"), QStringLiteral("person2")},
        {QStringLiteral("re-ch_nung 24"), QStringLiteral("rechnung24")},
        {QStringLiteral("Äuftrag.ß%s"), QStringLiteral("uftrags")},
        {QStringLiteral("$GEN'; drop"), QStringLiteral("GENdrop")},
    };
    openPage();
    standOn(1);
    auto *ident = child<QLineEdit>("edIdent");
    for (const Case &c : cases) {
        ident->clear();
        QTest::keyClicks(ident, c.typed);
        EXPECT_EQ(ident->text(), c.expected) << c.typed.toStdString();
    }
    // Backspace and the cursor keys still work.
    QTest::keyClick(ident, Qt::Key_Left);
    QTest::keyClick(ident, Qt::Key_Backspace);
    EXPECT_EQ(ident->text(), QStringLiteral("GENdrp"));
    // Pasted text is filtered the same way.
    ident->clear();
    // Ctrl+V pastes "ab-c d", and the filter drops the hyphen and the space.
    QApplication::clipboard()->setText(QStringLiteral("ab-c d"));
    QTest::keyClick(ident, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ident->text(), QStringLiteral("abcd"));
    // Cancel discards the edit that the typing began.
    press(TExtNavigator::nbCancel);
}

TEST_F(ZaehlringTest, MaskDialogPreviewsAndTakesTheMask)
{
    openPage();
    standOn(1);
    const QString original = QStringLiteral("Zahl(.6)");
    ASSERT_EQ(child<QLineEdit>("edFormatMaske")->text(), original);
    withMaskDialog(
        [&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Maskenformat bearbeiten"));
            auto *format = d->findChild<QLineEdit *>(QStringLiteral("edFormat"));
            auto *result = d->findChild<QLineEdit *>(QStringLiteral("edResultat"));
            auto *counter = d->findChild<QSpinBox *>(QStringLiteral("seTestzaehler"));
            auto *examples = d->findChild<QListWidget *>(QStringLiteral("lbBeispiele"));
            auto *ok = d->findChild<QPushButton *>(QStringLiteral("btnOK"));
            auto *reset = d->findChild<QPushButton *>(QStringLiteral("btnReset"));
            EXPECT_EQ(format->text(), original);
            EXPECT_TRUE(result->isReadOnly());
            // The preview uses a test counter of 1234, so "Zahl(.6)" gives six zero-padded digits,
            // "001234".
            EXPECT_EQ(counter->value(), 1234);
            EXPECT_EQ(counter->minimum(), -1000000);
            EXPECT_EQ(counter->maximum(), 1000000);
            EXPECT_EQ(result->text(), QStringLiteral("001234"));
            EXPECT_FALSE(ok->isEnabled()) << "nothing changed yet";

            // The examples by name; double-click, Enter and space take the mask.
            const QStringList ex = kit::NumberMaskExamples();
            ASSERT_EQ(examples->count(), ex.size());
            for (int i = 0; i < ex.size(); ++i)
                EXPECT_EQ(examples->item(i)->text(), ex[i].section(QLatin1Char('='), 0, 0));
            const int rechnung = 2;   // "Rechnungsnummer mit Datum"
            emit examples->itemDoubleClicked(examples->item(rechnung));
            EXPECT_EQ(format->text(), QStringLiteral("Text(R) Datum(JJMM) Zahl(.6)"));
            // The expected preview takes the year and month from the clock at the moment of the
            // check.
            EXPECT_EQ(result->text(), QStringLiteral("R") + QDate::currentDate().toString(QStringLiteral("yyMM")) + QStringLiteral("001234"));
            EXPECT_TRUE(ok->isEnabled());
            // Return and Space take example 0, "Zahl(.8)", as the double-click did, and the dialog
            // stays open for each key.
            for (int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
                format->setText(original);
                examples->setCurrentRow(0);   // "Standard 8 stellig"
                QTest::keyClick(examples, Qt::Key(key));
                EXPECT_EQ(format->text(), QStringLiteral("Zahl(.8)")) << key;
                EXPECT_TRUE(d->isVisible()) << "Enter on an example does not close the dialog";
            }
            // The test counter drives the result.
            counter->setValue(-42);
            // For -42 the expected text comes from kit::EvaluateNumberMask, the evaluator the
            // preview is compared with.
            EXPECT_EQ(result->text(), kit::EvaluateNumberMask(format->text(), -42, QDateTime::currentDateTime()));
            counter->setValue(1234);
            // Reset restores the mask the dialog came with; OK is off again.
            reset->click();
            EXPECT_EQ(format->text(), original);
            EXPECT_FALSE(ok->isEnabled());
            format->setText(QStringLiteral("Text(A) Zahl(.4)"));
            EXPECT_EQ(result->text(), QStringLiteral("A1234"));
        },
        true);
    // Taking the mask puts the range into Edit, and the post stores the mask.
    EXPECT_EQ(ranges()->state(), db::DataSet::Edit);
    EXPECT_EQ(child<QLineEdit>("edFormatMaske")->text(), QStringLiteral("Text(A) Zahl(.4)"));
    press(TExtNavigator::nbPost);
    EXPECT_EQ(sql(QStringLiteral("select FORMAT_MASKE from ZAEHLRING where ID = 1")).toString(), QStringLiteral("Text(A) Zahl(.4)"));

    // Cancel leaves range and mask alone.
    withMaskDialog([](QDialog *d) { d->findChild<QLineEdit *>(QStringLiteral("edFormat"))->setText(QStringLiteral("Zahl()")); }, false);
    EXPECT_EQ(ranges()->state(), db::DataSet::Browse);
    EXPECT_EQ(child<QLineEdit>("edFormatMaske")->text(), QStringLiteral("Text(A) Zahl(.4)"));
}

TEST_F(ZaehlringTest, MaskDialogShowsBadMasksLikeTheDatabase)
{
    // Masks without date parts, so the current time cannot make client and database differ.
    const QStringList masks = {
        QStringLiteral("Text(A) Zahl(.6"),
        QStringLiteral("Text(A Zahl(.6)"),
        QStringLiteral("Text(A)) Zahl(.6)"),
        QStringLiteral("((("),
        QStringLiteral(")))"),
        QStringLiteral("Zahl(.500)"),
        QStringLiteral("Zahl(%500d)"),
        QStringLiteral("Text(A)Zahl(%n)"),
        QStringLiteral("Text(A)Zahl(%s)"),
        QStringLiteral("Text(A)Zahl(%s%s%s%s)"),
        QStringLiteral("Text(A)Zahl(%d%d)"),
        QStringLiteral("Text(A)Zahl(100%)"),
        QStringLiteral("Txet(A) Zahl(.4)"),
        QStringLiteral("Zahll(.4) Text(B)"),
        QStringLiteral("Text(A) Dtum(JJ)"),
        QStringLiteral("Text(R) (x) Zahl(.4)"),
    };
    openPage();
    standOn(1);
    db::Transaction tr(&m_db->db(), db::Transaction::readParams());
    db::Query q(&m_db->db(), &tr);
    // One query with parameter M evaluates each mask in SP_FORMAT_NUMMER. The dialog's preview,
    // the client evaluator and the server must agree for every mask, and the preview never exceeds
    // NumberMaskMaxLength.
    q.setSql(QStringLiteral("select NR from SP_FORMAT_NUMMER(:M, 1234, current_timestamp)"));
    withMaskDialog(
        [&](QDialog *d) {
            auto *format = d->findChild<QLineEdit *>(QStringLiteral("edFormat"));
            auto *result = d->findChild<QLineEdit *>(QStringLiteral("edResultat"));
            for (const QString &m : masks) {
                format->setText(m);
                const QString client = kit::EvaluateNumberMask(m, 1234, QDateTime::currentDateTime());
                EXPECT_EQ(result->text(), client) << m.toStdString();
                q.setParam(QStringLiteral("M"), m);
                q.open();
                EXPECT_EQ(q.value(0).toString(), client) << m.toStdString();
                q.close();
                EXPECT_LE(result->text().size(), kit::NumberMaskMaxLength);
            }
        },
        false);
    tr.commit();
}

TEST_F(ZaehlringTest, ClosingTheDialogSavesTheTypedChangeAndCommits)
{
    openPage();
    standOn(2);
    type("edStartwert", QStringLiteral("4711"));
    ASSERT_EQ(ranges()->state(), db::DataSet::Edit);
    // TransRead and TransWrite are the page's own transactions. After done(0) neither is active,
    // and a second attachment reads STARTWERT 4711, so the typed change was saved and committed.
    auto *read = child<db::Transaction>("TransRead");
    auto *write = child<db::Transaction>("TransWrite");
    EXPECT_TRUE(read->isActive());
    m_dlg->done(0);
    EXPECT_FALSE(read->isActive());
    EXPECT_FALSE(write->isActive());
    // Another attachment sees the change.
    auto other = m_db->attachAgain();
    db::Transaction tr(other.get(), db::Transaction::readParams());
    EXPECT_EQ(db::Query::selectValue(tr, QStringLiteral("select STARTWERT from ZAEHLRING where ID = 2")).toInt(), 4711);
    tr.commit();
    m_dlg.reset();
}

TEST_F(ZaehlringTest, ReadOnlyForOrdinaryUsers)
{
    // Level 1 is an ordinary user, for whom the page must be read-only.
    User::SetCurrentUser(QStringLiteral("benutzer"), 1, 2);
    openPage();
    standOn(1);
    EXPECT_TRUE(m_page->formInfo()->ReadOnly());
    EXPECT_TRUE(nav()->readOnly());
    // enabledBits holds one bit per button index. Insert, Edit, Delete and Post must be off, while
    // Next stays on so the ranges can still be browsed.
    for (int b : {TExtNavigator::nbInsert, TExtNavigator::nbEdit, TExtNavigator::nbDelete, TExtNavigator::nbPost})
        EXPECT_FALSE(nav()->enabledBits() & (1 << b)) << b;
    EXPECT_TRUE(nav()->enabledBits() & (1 << TExtNavigator::nbNext));
    // The page says so, and shows every value readable: the text fields refuse what is typed.
    EXPECT_TRUE(child<QLabel>("lbNurLesen")->isVisibleTo(m_page));
    EXPECT_TRUE(m_page->windowTitle().endsWith(QStringLiteral(" (nur Lesezugriff)"))) << m_page->windowTitle().toStdString();
    struct Shown { const char *edit; const char *text; } shown[] = {
        {"edIdent", "person"}, {"edSubIdent", "1"}, {"edGueltigVon", "01.01.2000"}, {"edGueltigBis", "31.12.2099"},
        {"edStartwert", "1"}, {"edFormatMaske", "Zahl(.6)"}, {"edLetzterWert", "0"}, {"edGenerator", "GEN_NUMMER_1"},
    };
    // Every editor stays enabled but read-only, so its value remains readable. Typing "7a" must
    // change neither the text nor the dataset's state.
    for (const Shown &s : shown) {
        QLineEdit *e = child<QLineEdit>(s.edit);
        EXPECT_TRUE(e->isEnabled()) << s.edit;
        EXPECT_TRUE(e->isReadOnly()) << s.edit;
        EXPECT_EQ(e->text(), QLatin1String(s.text)) << s.edit;
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("7a"));
        EXPECT_EQ(e->text(), QLatin1String(s.text)) << s.edit;
        EXPECT_EQ(ranges()->state(), db::DataSet::Browse) << s.edit;
    }
    struct Choice { const char *combo; const char *text; } choices[] = {
        {"cbTabelle", "PERSON"}, {"cbFeld", "IDENTNR"}, {"cbFilterfeld", "TYP"}};
    for (const Choice &c : choices) {
        EXPECT_FALSE(child<QComboBox>(c.combo)->isEnabled()) << c.combo;
        EXPECT_EQ(child<QComboBox>(c.combo)->currentText(), QLatin1String(c.text)) << c.combo;
    }
    EXPECT_FALSE(child<QWidget>("btnFormatMaske")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("cbEindeutig")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("cbEindeutig")->isChecked());
    // The dataset itself refuses to edit, and the navigator's Insert does nothing.
    EXPECT_THROW(ranges()->edit(), db::DbError);
    press(TExtNavigator::nbInsert);
    EXPECT_EQ(ranges()->state(), db::DataSet::Browse);
    // Deleting keys, pasting, a space on the check boxes: nothing changes.
    for (const char *edit : {"edIdent", "edStartwert", "edLetzterWert"}) {
        QLineEdit *e = child<QLineEdit>(edit);
        e->setFocus();
        e->end(false);
        QTest::keyClick(e, Qt::Key_Backspace);
        e->home(false);
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    }
    for (const char *box : {"cbEindeutig", "cbNurLesen"})
        QTest::keyClick(child<QCheckBox>(box), Qt::Key_Space);
    EXPECT_EQ(child<QLineEdit>("edIdent")->text(), QStringLiteral("person"));
    EXPECT_TRUE(child<QCheckBox>("cbEindeutig")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("cbNurLesen")->isChecked());
    EXPECT_EQ(ranges()->state(), db::DataSet::Browse);
    // Closing the dialog saves nothing and asks nothing; every range is as it was.
    const QString before = sql(QStringLiteral("select list(ID || IDENT || coalesce(SUB_IDENT, '') || STARTWERT || EINDEUTIG || NUR_LESEN "
                                              "|| FORMAT_MASKE || coalesce(DM, ''), ',') from ZAEHLRING")).toString();
    m_dlg->done(0);
    m_dlg.reset();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from ZAEHLRING")).toInt(), 3);
    EXPECT_EQ(sql(QStringLiteral("select list(ID || IDENT || coalesce(SUB_IDENT, '') || STARTWERT || EINDEUTIG || NUR_LESEN "
                                 "|| FORMAT_MASKE || coalesce(DM, ''), ',') from ZAEHLRING")).toString(),
              before);
    EXPECT_EQ(counter(1), 0);
}

TEST_F(ZaehlringTest, AnotherAdministratorsSaveIsNotOverwrittenAndTheInputStays)
{
    // Another administrator saves range 2 on an attachment of their own.
    auto otherSaves = [this](const char *set) {
        auto other = m_db->attachAgain();
        db::Transaction tr(other.get(), db::Transaction::writeParams());
        tr.start();
        db::Query q(other.get(), &tr);
        q.setSql(QStringLiteral("update ZAEHLRING set %1, DM = dateadd(1 second to coalesce(DM, current_timestamp)) "
                                "where ID = 2").arg(QLatin1String(set)));
        q.exec();
        tr.commit();
    };
    openPage();
    standOn(2);
    type("edStartwert", QStringLiteral("4711"));
    ASSERT_EQ(ranges()->state(), db::DataSet::Edit);
    otherSaves("GUELTIG_BIS = DATE '2040-12-31'");
    Dialogs::expectMessage(QStringLiteral("anderen Benutzer"));
    // The post is refused with a message containing "anderen Benutzer". The dataset stays in Edit
    // with 4711 typed, and the database keeps 1|2040-12-31.
    press(TExtNavigator::nbPost);
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    // The typed value stays for the user; the other change is kept.
    EXPECT_EQ(ranges()->state(), db::DataSet::Edit);
    EXPECT_EQ(child<QLineEdit>("edStartwert")->text(), QStringLiteral("4711"));
    EXPECT_EQ(sql(QStringLiteral("select STARTWERT || '|' || GUELTIG_BIS from ZAEHLRING where ID = 2")).toString(),
              QStringLiteral("1|2040-12-31"));
    // Read again, the range shows the other change and takes the typed value.
    press(TExtNavigator::nbCancel);
    // Cancel and a refresh read the new DM, so the same input now saves.
    press(TExtNavigator::nbRefresh);
    standOn(2);
    EXPECT_EQ(child<QLineEdit>("edGueltigBis")->text(), QStringLiteral("31.12.2040"));
    type("edStartwert", QStringLiteral("4711"));
    press(TExtNavigator::nbPost);
    EXPECT_EQ(ranges()->state(), db::DataSet::Browse);
    EXPECT_EQ(sql(QStringLiteral("select STARTWERT || '|' || GUELTIG_BIS from ZAEHLRING where ID = 2")).toString(),
              QStringLiteral("4711|2040-12-31"));
    // A change still pending when the dialog closes is saved then; if someone saved the range
    // meanwhile, the user is told instead of the other change being overwritten.
    type("edStartwert", QStringLiteral("99"));
    // Range 2 is saved elsewhere while "99" is still pending. Closing the dialog shows the message
    // and writes nothing, leaving 4711|Zahl(.8).
    otherSaves("FORMAT_MASKE = 'Zahl(.8)'");
    Dialogs::expectMessage(QStringLiteral("Ihre Änderung wurde nicht gespeichert"));
    m_dlg->done(0);
    m_dlg.reset();
    EXPECT_EQ(sql(QStringLiteral("select STARTWERT || '|' || FORMAT_MASKE from ZAEHLRING where ID = 2")).toString(),
              QStringLiteral("4711|Zahl(.8)"));
}

TEST_F(ZaehlringTest, ConflictWritesNeitherTheRangeNorItsCounter)
{
    exec(QStringLiteral("execute procedure SP_SET_NUMMER('GEN_NUMMER_1', 7)"));
    openPage();
    standOn(1);
    type("edStartwert", QStringLiteral("4711"));
    type("edLetzterWert", QStringLiteral("500"));
    ASSERT_EQ(ranges()->state(), db::DataSet::Edit);
    // Another administrator saves range 1 unchanged: only its DM moves on.
    {
        auto other = m_db->attachAgain();
        db::Transaction tr(other.get(), db::Transaction::writeParams());
        tr.start();
        db::Query q(other.get(), &tr);
        // Only DM moves, so the conflict is found even though no visible value differs.
        q.setSql(QStringLiteral("update ZAEHLRING set DM = dateadd(1 second to coalesce(DM, current_timestamp)) where ID = 1"));
        q.exec();
        tr.commit();
    }
    Dialogs::expectMessage(QStringLiteral("anderen Benutzer"));
    press(TExtNavigator::nbPost);
    EXPECT_EQ(Dialogs::pendingExpectations(), 0);
    // Nothing was written, not even the counter; the input stays for the user.
    EXPECT_EQ(ranges()->state(), db::DataSet::Edit);
    EXPECT_EQ(child<QLineEdit>("edStartwert")->text(), QStringLiteral("4711"));
    EXPECT_EQ(child<QLineEdit>("edLetzterWert")->text(), QStringLiteral("500"));
    EXPECT_EQ(sql(QStringLiteral("select STARTWERT from ZAEHLRING where ID = 1")).toInt(), 1);
    // The counter also stays at 7, so a refused range does not write its counter either.
    EXPECT_EQ(counter(1), 7);
    press(TExtNavigator::nbCancel);
}

TEST_F(ZaehlringTest, ListShowsItsThreeHeadingsWhole)
{
    for (const char *user : {"admin", "benutzer"}) {
        // Runs for an administrator with level 200 and for an ordinary user with level 1.
        User::SetCurrentUser(QString::fromLatin1(user), QLatin1String(user) == QLatin1String("admin") ? 200 : 1, 2);
        openPage();
        // The tab holding the page is made current so that the page is shown and laid out.
        for (int i = 0; i < m_dlg->PC->count(); ++i)
            if (m_dlg->PC->widget(i)->isAncestorOf(m_page))
                m_dlg->PC->setCurrentIndex(i);
        ASSERT_TRUE(m_page->isVisible());
        auto *grid = child<QTableView>("dbgZaehlring");
        // The narrowest the page can become.
        m_dlg->resize(m_dlg->minimumSizeHint());
        QApplication::processEvents();
        QHeaderView *h = grid->horizontalHeader();
        ASSERT_EQ(h->count(), 3);
        for (int c = 0; c < h->count(); ++c) {
            const std::string heading = grid->model()->headerData(c, Qt::Horizontal).toString().toStdString();
            // Each section must be at least its size hint, so no heading is cut, and must end
            // inside the viewport.
            EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << heading << " " << user;
            // The grid has no horizontal scroll bar: every column lies inside it.
            EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), grid->viewport()->width()) << heading << " " << user;
        }
        // Read-only or not, the admin sees no read-only note.
        EXPECT_EQ(child<QLabel>("lbNurLesen")->isVisibleTo(m_page), QLatin1String(user) == QLatin1String("benutzer")) << user;
        m_dlg.reset();
        // m_page belongs to the destroyed dialog, so it is cleared before the next user's
        // openPage.
        m_page = nullptr;
    }
}
