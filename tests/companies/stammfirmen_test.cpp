// The master page of the dossier on its own: created into a parent widget as the dossier does,
// told the company through its published properties.

#include "companiesfixture.h"
#include "support/postalrules.h"

#include "host/shellware/dialogs.h"
#include "kit/embeddedpage.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {
// Each test gets its own 800 by 500 parent widget, so pages are created into a container as the
// dossier does; teardown destroys the forms through Modinfo before it releases that parent widget.
class StammTest : public CompaniesTest
{
protected:
    void SetUp() override
    {
        CompaniesTest::SetUp();
        parent = std::make_unique<QWidget>();
        parent->resize(800, 500);
    }
    void TearDown() override
    {
        Modinfo::DestroyAllForms();
        parent.reset();
        CompaniesTest::TearDown();
    }
    TWin95Form *page(const QVariantList &args)
    {
        // The third argument is the index of the last argument: two arguments {id, type} give 1,
        // one argument gives 0, and an empty list gives -1, the value the container test passes by
        // hand.
        TWin95Form *f = Modinfo::CreateForm(QStringLiteral("TStammFirmenForm"), args, int(args.size()) - 1, parent.get());
        EXPECT_NE(f, nullptr);
        return f;
    }
    // The local firma reads the page's "Firma" dataset. The using-declaration keeps
    // CompaniesTest::firma callable too, which creates company rows from a name and an optional
    // type; without it, a member of the same name in the derived class would hide it.
    static db::DataSet *firma(TWin95Form *f) { return ds(f, "Firma"); }
    using CompaniesTest::firma;
    std::unique_ptr<QWidget> parent;
};

// A container with the page contract: it records what its page tells it.
class Host : public QWidget, public kit::PageHost
{
    Q_OBJECT
    Q_INTERFACES(kit::PageHost)
public:
    // Appends one description per notification, so a test can check both how often the page
    // reported and with which subject.
    void pageSaved(kit::EmbeddedPage *, const kit::Subject &subject) override { saved << subject.describe(); }
    QStringList saved;
};
} // namespace

TEST_F(StammTest, OpenedWithCompanyAndTypeShowsItAndNewCompaniesTakeTheType)
{
    const qint64 id = CompaniesTest::firma(QStringLiteral("Weberei"), 4);
    const qint64 meier = person(QStringLiteral("Meier"), QStringLiteral("Hans"), 3);
    // The company is linked to the person Meier; the contact field is then expected to show
    // surname, comma and given name.
    exec(QStringLiteral("update FIRMEN set PERSON_ID = %1 where ID = %2").arg(meier).arg(id));
    // Company ID and type 4; the page publishes both back through Firmen_ID and Firmen_Typ.
    TWin95Form *f = page({QVariant(int(id)), QVariant(4)});
    EXPECT_EQ(f->property("Firmen_ID").toLongLong(), id);
    EXPECT_EQ(f->property("Firmen_Typ").toInt(), 4);
    EXPECT_EQ(child<QLineEdit>(f, "edKurzname")->text(), QStringLiteral("Weberei"));
    EXPECT_EQ(child<QLineEdit>(f, "edAnsprechpartner")->text(), QStringLiteral("Meier, Hans"));
    EXPECT_EQ(child<QLineEdit>(f, "edDurchwahl")->text(), QStringLiteral("030-77"));

    // The number is drawn before anything is typed; dropping the company does not return it.
    nav(f)->click(TExtNavigator::nbInsert);
    ASSERT_EQ(firma(f)->state(), db::DataSet::Insert);
    const QString first = firma(f)->fieldByName(QStringLiteral("NUMMER")).asString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(first).hasMatch()) << first.toStdString();
    // The new row takes the page's type 4 without any input.
    EXPECT_EQ(firma(f)->fieldByName(QStringLiteral("TYP")).value().toInt(), 4);
    nav(f)->click(TExtNavigator::nbCancel);
    nav(f)->click(TExtNavigator::nbInsert);
    const QString second = firma(f)->fieldByName(QStringLiteral("NUMMER")).asString();
    EXPECT_GT(second.toInt(), first.toInt());
    QTest::keyClicks(child<QLineEdit>(f, "edKurzname"), QStringLiteral("NEU"));
    QTest::keyClicks(child<QLineEdit>(f, "edName1"), QStringLiteral("Neue Spinnerei"));
    nav(f)->click(TExtNavigator::nbPost);
    // The new row is found again and becomes the page's company.
    const qint64 neu = f->property("Firmen_ID").toLongLong();
    // Posting moves Firmen_ID to the new row, whose ID is above that of the company created first.
    ASSERT_GT(neu, id);
    EXPECT_EQ(sql(QStringLiteral("select NUMMER from FIRMEN where ID = %1").arg(neu)).toString(), second);
    EXPECT_EQ(sql(QStringLiteral("select TYP from FIRMEN where ID = %1").arg(neu)).toInt(), 4);
    EXPECT_EQ(sql(QStringLiteral("select BEZEICHNUNG from FIRMEN where ID = %1").arg(neu)).toString(), QStringLiteral("Neue Spinnerei"));
    // The first, cancelled number must not appear in FIRMEN at all.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from FIRMEN where NUMMER = '%1'").arg(first)).toInt(), 0);
    // After the post the dataset is back in browse state and the editors show the saved row.
    EXPECT_EQ(firma(f)->state(), db::DataSet::Browse);
    EXPECT_EQ(child<QLineEdit>(f, "edName1")->text(), QStringLiteral("Neue Spinnerei"));
}

TEST_F(StammTest, DeletingArchivesByNegativeType)
{
    // Positive types are archived by negating them (2 to -2, 3 to -3); a type that is already
    // negative, -4, stays -4.
    struct Case { int typ; int archived; } cases[] = {{2, -2}, {3, -3}, {-4, -4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typ);
        // The suffix c.typ + 10 gives Archiv12, Archiv13 and Archiv6, so each case gets a distinct
        // company.
        const qint64 id = CompaniesTest::firma(QStringLiteral("Archiv%1").arg(c.typ + 10), c.typ);
        TWin95Form *f = page({QVariant(int(id))});
        ASSERT_EQ(firma(f)->recordCount(), 1);
        // The Yes answer is queued before the delete click, which asks for confirmation.
        Dialogs::expectQuestion(Dialogs::Yes);
        nav(f)->click(TExtNavigator::nbDelete);
        EXPECT_EQ(sql(QStringLiteral("select TYP from FIRMEN where ID = %1").arg(id)).toInt(), c.archived);
        // Archiving changes only the type; DD stays null, so no deletion time stamp is written.
        EXPECT_TRUE(sql(QStringLiteral("select DD from FIRMEN where ID = %1").arg(id)).isNull());
        // After archiving, the page stands on no company, which it publishes as Firmen_ID 0.
        EXPECT_EQ(f->property("Firmen_ID").toLongLong(), 0);
        // Each case destroys its page, so the next case opens a fresh one.
        Modinfo::DestroyForm(f);
    }
}

TEST_F(StammTest, NamePropertiesSplitIntoShortNameAndName)
{
    const qint64 id = CompaniesTest::firma(QStringLiteral("Vorher"));
    TWin95Form *f = page({QVariant(int(id))});
    // The cases run in order on one record. "  MH, Modehaus Berlin " gives MH and Modehaus Berlin,
    // and "Schulz Anna Maria" gives Schulz and Anna Maria. A single word only sets NAME1, so
    // KURZBEZEICHNUNG keeps "Schulz" from the case before.
    struct Case { const char *prop; const char *text; const char *kurz; const char *name1; } cases[] = {
        {"Firma_Name", "  MH, Modehaus Berlin ", "MH", "Modehaus Berlin"},
        {"Patient_Name", "Schulz Anna Maria", "Schulz", "Anna Maria"},
        {"Personal_Name", "Einwort", "Schulz", "Einwort"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prop);
        f->setProperty(c.prop, QString::fromLatin1(c.text));
        // Setting any of the three properties puts the Firma dataset into edit state.
        EXPECT_TRUE(firma(f)->isEditing());
        EXPECT_EQ(firma(f)->fieldByName(QStringLiteral("KURZBEZEICHNUNG")).asString(), QString::fromLatin1(c.kurz));
        EXPECT_EQ(firma(f)->fieldByName(QStringLiteral("NAME1")).asString(), QString::fromLatin1(c.name1));
    }
    nav(f)->click(TExtNavigator::nbPost);
    // The post stores the last value set, Einwort, in NAME1.
    EXPECT_EQ(sql(QStringLiteral("select NAME1 from FIRMEN where ID = %1").arg(id)).toString(), QStringLiteral("Einwort"));
}

TEST_F(StammTest, PostalCodeFollowsTheCountry)
{
    const qint64 id = CompaniesTest::firma(QStringLiteral("PLZ"));
    TWin95Form *f = page({QVariant(int(id))});
    // The common rule; here an empty country counts as Germany, 7 characters fit the column.
    const testing_fd::PostalWiring wiring{"edLand", "edPlz", true, 7};
    for (const testing_fd::PostalCase &c : testing_fd::kPostalCases) {
        SCOPED_TRACE(std::string(c.land) + " " + c.typed);
        // The country is retyped before the code in each case, so the code is judged under that
        // case's country.
        testing_fd::retype(child<QLineEdit>(f, wiring.landEdit), QString::fromUtf8(c.land));
        testing_fd::retype(child<QLineEdit>(f, wiring.plzEdit), QString::fromUtf8(c.typed));
        EXPECT_EQ(child<QLineEdit>(f, wiring.plzEdit)->text(), testing_fd::expectedPostalCode(c, wiring));
    }
    // Cancel leaves the test company as it was.
    nav(f)->click(TExtNavigator::nbCancel);
}

TEST_F(StammTest, AsAPageItTakesTheContainersTypeAndTellsItWhatItSavedAndArchived)
{
    const qint64 alt = CompaniesTest::firma(QStringLiteral("Alt"), 4);
    Host host;
    // The form is created with no arguments (last index -1) directly into the Host, so its
    // notifications land in host.saved.
    TWin95Form *f = Modinfo::CreateForm(QStringLiteral("TStammFirmenForm"), {}, -1, &host);
    // The form must offer the page contract; without it the rest of the test cannot run.
    kit::EmbeddedPage *page = kit::AsPage(f);
    ASSERT_NE(page, nullptr);
    page->setSubject(kit::Subject::company(alt, 4));
    EXPECT_EQ(page->subject().describe(), kit::Subject::company(alt, 4).describe());
    EXPECT_EQ(child<QLineEdit>(f, "edKurzname")->text(), QStringLiteral("Alt"));

    // The new company takes the type the container stands on; saved, the container learns its ID.
    page->setSubject(kit::Subject::newCompany(4));
    ASSERT_EQ(firma(f)->state(), db::DataSet::Insert);
    EXPECT_EQ(firma(f)->fieldByName(QStringLiteral("TYP")).value().toInt(), 4);
    QTest::keyClicks(child<QLineEdit>(f, "edKurzname"), QStringLiteral("NEU"));
    // savePage posts the new row and must report success.
    ASSERT_TRUE(page->savePage());
    const qint64 neu = f->property("Firmen_ID").toLongLong();
    ASSERT_GT(neu, alt);
    EXPECT_EQ(sql(QStringLiteral("select TYP from FIRMEN where ID = %1").arg(neu)).toInt(), 4);
    // The single notification carries the new ID as a company subject built without the type.
    EXPECT_EQ(host.saved, QStringList{kit::Subject::company(neu).describe()});

    // Archived, the company is told once more and the page stands on none.
    Dialogs::expectQuestion(Dialogs::Yes);
    nav(f)->click(TExtNavigator::nbDelete);
    EXPECT_EQ(sql(QStringLiteral("select TYP from FIRMEN where ID = %1").arg(neu)).toInt(), -4);
    // Archiving sends a second notification with the same subject, so the list now holds it twice.
    EXPECT_EQ(host.saved, (QStringList{kit::Subject::company(neu).describe(), kit::Subject::company(neu).describe()}));
    EXPECT_TRUE(page->subject().isNone());
    // The form is destroyed before the Host on the stack goes out of scope.
    Modinfo::DestroyForm(f);
}

#include "stammfirmen_test.moc"
