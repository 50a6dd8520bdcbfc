// The company register driven through the host registry and checked with plain SQL.

#include "companiesfixture.h"
#include "support/postalrules.h"

#include "host/shellware/cfg.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/user.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QToolButton>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Fixture for the company window: opens TFirmaForm through the host registry and reads or types
// into its widgets and its "Firmen" dataset.
class FirmaTest : public CompaniesTest
{
protected:
    // Returns null when the form cannot be created; EXPECT is used because gtest's ASSERT only
    // works in functions returning void, so each caller must check the pointer itself.
    TWin95Form *open(const QVariantList &args = {})
    {
        // The last argument is the index of the last entry in args: -1 with no arguments, 0 when a
        // single company ID is passed.
        TWin95Form *f = Modinfo::CreateAndRunForm(QStringLiteral("TFirmaForm"), args, int(args.size()) - 1);
        EXPECT_NE(f, nullptr);
        return f;
    }
    // The dataset bound to the company being shown or edited.
    static db::DataSet *record(TWin95Form *f) { return ds(f, "Firmen"); }
    // Reads one column of the dataset's current row, which may still be unposted, unlike the SQL
    // checks that read the table.
    static QVariant field(TWin95Form *f, const char *name) { return record(f)->fieldByName(QString::fromLatin1(name)).value(); }
    // Types into the editor `name` as a user does, replacing its text.
    static void type(TWin95Form *f, const char *name, const QString &text)
    {
        auto *e = child<QLineEdit>(f, name);
        // A missing editor ends only this helper, not the calling test, which then goes on and
        // fails on its own checks.
        ASSERT_NE(e, nullptr) << name;
        testing_fd::retype(e, text);
    }
    // The ID of the shown company; TenantMarking also sets this property to move the form to
    // another company.
    static qint64 current(TWin95Form *f) { return f->property("Firmen_ID").toLongLong(); }
};
} // namespace

// Under the "all companies" filter, a new row defaults to TYP 3 and LAND "D", and posting gives it
// a six-digit NUMMER and a joined BEZEICHNUNG.
TEST_F(FirmaTest, NewCompanyUnderAllGetsCustomerTypeAndFirmenNumber)
{
    // The only existing row has type 4, so the TYP 3 expected after insert is not the current
    // row's type.
    firma(QStringLiteral("Alt"), 4);
    TWin95Form *f = open();
    EXPECT_EQ(child<QComboBox>(f, "cbTypWahl")->currentText(), QStringLiteral("< alle Firmen >"));
    nav(f)->click(TExtNavigator::nbInsert);
    ASSERT_EQ(record(f)->state(), db::DataSet::Insert);
    EXPECT_EQ(field(f, "TYP").toInt(), 3);
    EXPECT_EQ(field(f, "LAND").toString(), QStringLiteral("D"));
    QTest::keyClicks(child<QLineEdit>(f, "edKurzbez"), QStringLiteral("MODE"));
    QTest::keyClicks(child<QLineEdit>(f, "edName1"), QStringLiteral("Modehaus"));
    QTest::keyClicks(child<QLineEdit>(f, "edName2"), QStringLiteral("Berlin GmbH"));
    nav(f)->click(TExtNavigator::nbPost);
    ASSERT_EQ(record(f)->state(), db::DataSet::Browse);
    const qint64 id = current(f);
    ASSERT_GT(id, 0);
    // Each check goes through SQL so it sees what the post wrote to FIRMEN, not the dataset's
    // cached values.
    EXPECT_EQ(sql(QStringLiteral("select TYP from FIRMEN where ID = %1").arg(id)).toInt(), 3);
    const QString nr = sql(QStringLiteral("select NUMMER from FIRMEN where ID = %1").arg(id)).toString();
    // Exactly six digits and nothing else, e.g. "000123" matches and "12345" or "1234567" do not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(nr).hasMatch()) << nr.toStdString();
    // The full name other modules read follows the name lines.
    EXPECT_EQ(sql(QStringLiteral("select BEZEICHNUNG from FIRMEN where ID = %1").arg(id)).toString(),
              QStringLiteral("Modehaus Berlin GmbH"));
    // The saved company is the list's current row.
    EXPECT_EQ(ds(f, "FirmenList")->fieldByName(QStringLiteral("ID")).value().toLongLong(), id);
}

// The type filter decides the list count shown in the status line and the TYP a new company starts
// with.
TEST_F(FirmaTest, FilteredTypeIsTheNewCompanysTypeAndTheStatusLineCounts)
{
    firma(QStringLiteral("A1"), 2);
    firma(QStringLiteral("A2"), 2);
    firma(QStringLiteral("K1"), 3);
    TWin95Form *f = open();
    // The count covers all three companies of types 2, 2 and 3; the status text begins with a "|".
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|3 Firmen ausgewählt"));
    // "Materiallieferant" leaves the two type-2 rows, "Kunde" the one type-3 row.
    choose(child<QComboBox>(f, "cbTypWahl"), QStringLiteral("Materiallieferant"));
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|2 Firmen ausgewählt"));
    choose(child<QComboBox>(f, "cbTypWahl"), QStringLiteral("Kunde"));
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|1 Firmen ausgewählt"));
    nav(f)->click(TExtNavigator::nbInsert);
    EXPECT_EQ(field(f, "TYP").toInt(), 3);
    // Cancel drops the unposted row, so the count after the next filter change is not affected by
    // it.
    nav(f)->click(TExtNavigator::nbCancel);
    choose(child<QComboBox>(f, "cbTypWahl"), QStringLiteral("Artikellieferant"));
    // A filter matching no company still allows an insert, which takes type 4 from the filter.
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|0 Firmen ausgewählt"));
    nav(f)->click(TExtNavigator::nbInsert);
    EXPECT_EQ(field(f, "TYP").toInt(), 4);
}

// For a type-2 company each of street, country, postal code and city must be filled before a post;
// the last case posts with all four present.
TEST_F(FirmaTest, MaterialSupplierNeedsTheFullAddress)
{
    // The editor cleared, and the word the message names for it; none cleared: the save goes through.
    struct Case { const char *cleared; const char *named; } cases[] = {
        {"edStrasse", "Straße"}, {"edLand", "Land"}, {"edPlz", "PLZ"}, {"edOrt", "Ort"}, {nullptr, nullptr},
    };
    // The fixture's address for this company is the one read back at the end: Hauptstr. 1, D,
    // 10115, Berlin.
    const qint64 id = firma(QStringLiteral("Stoffe"), 2);
    TWin95Form *f = open({QVariant(int(id))});
    ASSERT_EQ(current(f), id);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cleared ? c.cleared : "complete");
        // Every round starts a fresh edit, because the previous round ended in Cancel or a
        // successful post.
        type(f, "edName2", QStringLiteral("Zweig"));
        EXPECT_EQ(record(f)->state(), db::DataSet::Edit);
        if (c.cleared) {
            // The expected message is queued before the post that raises it.
            type(f, c.cleared, QString());
            Dialogs::expectMessage(QStringLiteral("Es fehlt: ") + QString::fromUtf8(c.named));
        }
        nav(f)->click(TExtNavigator::nbPost);
        // Zero pending means every queued dialog was actually shown.
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
        if (c.cleared) {
            // The input stays for a correction; nothing reached the table.
            EXPECT_EQ(record(f)->state(), db::DataSet::Edit);
            EXPECT_EQ(child<QLineEdit>(f, "edName2")->text(), QStringLiteral("Zweig"));
            EXPECT_TRUE(child<QLineEdit>(f, c.cleared)->text().isEmpty());
            // NAME2 is still NULL in the table, so the refused post wrote nothing.
            EXPECT_TRUE(sql(QStringLiteral("select NAME2 from FIRMEN where ID = %1").arg(id)).isNull());
            nav(f)->click(TExtNavigator::nbCancel);
            // Cancel brings back the stored value of the cleared editor, so the next case starts
            // from a complete address.
            EXPECT_FALSE(child<QLineEdit>(f, c.cleared)->text().isEmpty());
        } else {
            EXPECT_EQ(record(f)->state(), db::DataSet::Browse);
        }
    }
    // Only the last, complete case stored NAME2; the address columns keep the fixture's values.
    EXPECT_EQ(sql(QStringLiteral("select NAME2 || '|' || STRASSE || '|' || LAND || '|' || PLZ || '|' || ORT from FIRMEN where ID = %1").arg(id))
                  .toString(),
              QStringLiteral("Zweig|Hauptstr. 1|D|10115|Berlin"));
}

// The tenant panel appears only for the type-0 company; marking it as tenant adds a FILIALE row
// with ZENTRALE 1 only when the edit is posted.
TEST_F(FirmaTest, TenantMarkingCreatesTheSiteRowOnPostAndCancelDropsIt)
{
    const qint64 eigen = firma(QStringLiteral("Eigen"), 0);
    const qint64 kunde = firma(QStringLiteral("Kunde"), 3);
    TWin95Form *f = open({QVariant(int(kunde))});
    // The panel is hidden for the type-3 company the form opened on.
    EXPECT_TRUE(child<QWidget>(f, "gbMandant")->isHidden());
    // Setting the property moves the form to the type-0 company, which shows the panel.
    f->setProperty("Firmen_ID", eigen);
    ASSERT_EQ(current(f), eigen);
    ASSERT_FALSE(child<QWidget>(f, "gbMandant")->isHidden());
    auto *btn = child<QPushButton>(f, "btnMandant");
    ASSERT_FALSE(btn->isHidden());
    // Cancelled: no site row.
    btn->click();
    EXPECT_EQ(record(f)->state(), db::DataSet::Edit);
    nav(f)->click(TExtNavigator::nbCancel);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from FILIALE")).toInt(), 0);
    // Without a posted row the form's Zentrale property stays 0.
    EXPECT_EQ(f->property("Zentrale").toInt(), 0);
    // Posted: the row exists with ZENTRALE 1 and the panel says so.
    btn->click();
    nav(f)->click(TExtNavigator::nbPost);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from FILIALE where FIRMEN_ID = %1 and ZENTRALE = 1").arg(eigen)).toInt(), 1);
    EXPECT_EQ(f->property("Zentrale").toInt(), 1);
    EXPECT_FALSE(child<QLabel>(f, "lbIstMandant")->isHidden());
    // Once the company is a tenant, the label replaces the button.
    EXPECT_TRUE(btn->isHidden());
}

TEST_F(FirmaTest, DeleteIsSoftAndTheListMovesOn)
{
    const qint64 a = firma(QStringLiteral("Anton"));
    const qint64 b = firma(QStringLiteral("Berta"));
    TWin95Form *f = open({QVariant(int(a))});
    // The Yes reply must be queued before the click, because the question is asked during the
    // delete.
    Dialogs::expectQuestion(Dialogs::Yes);
    nav(f)->click(TExtNavigator::nbDelete);
    // DD is filled rather than the row removed, so the company stays in FIRMEN.
    EXPECT_FALSE(sql(QStringLiteral("select DD from FIRMEN where ID = %1").arg(a)).isNull());
    // The form moves to the remaining company, and the count leaves the marked row out.
    EXPECT_EQ(current(f), b);
    EXPECT_EQ(f->StatusHint(), QStringLiteral("|1 Firmen ausgewählt"));
}

// The contact person is shown as "Surname, First name", can be typed as a prefix and picked in a
// dialog, always among this company's persons.
TEST_F(FirmaTest, ContactPersonIsShownTypedAndPicked)
{
    const qint64 fid = firma(QStringLiteral("Hemden"));
    const qint64 meier = person(QStringLiteral("Meier"), QStringLiteral("Hans"), 1, fid);
    const qint64 mueller = person(QStringLiteral("Müller"), QStringLiteral("Eva"), 1, fid);
    // Created without a company ID, so it does not belong to "Hemden".
    person(QStringLiteral("Maus"), QStringLiteral("Max"), 1); // another company's person
    // Set directly in the table before opening, so the form shows the contact on load.
    exec(QStringLiteral("update FIRMEN set PERSON_ID = %1 where ID = %2").arg(meier).arg(fid));
    auto *ff = qobject_cast<TWin95Form *>(open({QVariant(int(fid))}));
    auto *edAp = child<QLineEdit>(ff, "edAnsprechpartner");
    EXPECT_EQ(edAp->text(), QStringLiteral("Meier, Hans"));
    EXPECT_EQ(child<QLabel>(ff, "lbDurchwahl")->text(), QStringLiteral("030-77"));
    // Typing: the first of this company's persons whose name begins with the text.
    struct Case { const char *typed; qint64 expected; } cases[] = {{"mü", mueller}, {"MA", 0}, {"me", meier}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        testing_fd::retype(edAp, QString::fromUtf8(c.typed));
        // Return commits the typed text to PERSON_ID.
        QTest::keyClick(edAp, Qt::Key_Return);
        EXPECT_EQ(field(ff, "PERSON_ID").toLongLong(), c.expected);
    }
    // The picker offers the company's persons only.
    Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QStringLiteral("Mü")}, QStringLiteral("Auswahl"));
    child<QToolButton>(ff, "sbAnsprechpartner")->click();
    EXPECT_EQ(field(ff, "PERSON_ID").toLongLong(), mueller);
    nav(ff)->click(TExtNavigator::nbPost);
    EXPECT_EQ(sql(QStringLiteral("select PERSON_ID from FIRMEN where ID = %1").arg(fid)).toLongLong(), mueller);
    // The employees page lists both persons of the company.
    EXPECT_EQ(ds(ff, "PersonAP")->recordCount(), 2);
}

// Date entry for the customer-since field: short forms get the current year, an invalid date is
// refused with a message and kept in the editor, an empty field stores NULL.
TEST_F(FirmaTest, KundeSeitEntry)
{
    const qint64 id = firma(QStringLiteral("Datum"));
    TWin95Form *f = open({QVariant(int(id))});
    auto *ed = child<QLineEdit>(f, "edKundeSeit");
    const int year = QDate::currentDate().year();
    // The cases run in order and each posts: "0103" is 1 March, "12.3." 12 March, and "31.02."
    // expects 24.12.2019 because the case before stored that value.
    struct Case { const char *typed; QDate expected; } cases[] = {
        {"0103", QDate(year, 3, 1)},
        {"12.3.", QDate(year, 3, 12)},
        {"24.12.2019", QDate(2019, 12, 24)},
        {"31.02.", QDate(2019, 12, 24)},   // no date: said, kept for correction, never stored
        {"", QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const bool bad = QString::fromLatin1(c.typed) == QLatin1String("31.02.");
        // Focus and select all, so the typed text replaces the editor's content.
        ed->setFocus();
        ed->selectAll();
        // The empty case deletes the selection instead of typing.
        if (*c.typed)
            QTest::keyClicks(ed, QString::fromLatin1(c.typed));
        else
            QTest::keyClick(ed, Qt::Key_Delete);
        if (bad)
            Dialogs::expectMessage(QStringLiteral("\u201E31.02.\u201C ist kein gültiges Datum."));
        QTest::keyClick(ed, Qt::Key_Return);
        if (bad) {
            EXPECT_EQ(ed->text(), QStringLiteral("31.02."));
            // The post that follows is expected to raise a second message.
            Dialogs::expectMessage(QStringLiteral("kein gültiges Datum"));
        }
        nav(f)->click(TExtNavigator::nbPost);
        EXPECT_EQ(Dialogs::pendingExpectations(), 0);
        // A NULL column reads as an invalid QDate, which equals QDate() in the empty case.
        EXPECT_EQ(sql(QStringLiteral("select KUNDE_SEIT from FIRMEN where ID = %1").arg(id)).toDate(), c.expected);
        if (bad) {
            EXPECT_EQ(ed->text(), QStringLiteral("31.02."));
            // Cancel ends the refused edit so the next case starts in browse state.
            nav(f)->click(TExtNavigator::nbCancel);
        }
    }
    EXPECT_TRUE(protocolTexts().join(QLatin1Char('\n')).contains(QStringLiteral("FormatDatum")));
}

TEST_F(FirmaTest, InputFiltersOfTheAddressAndBankFields)
{
    const qint64 id = firma(QStringLiteral("Filter"));
    TWin95Form *f = open({QVariant(int(id))});
    // Each editor drops characters it does not accept: the country keeps letters in upper case
    // ("a1t-" to "AT"), the phone digits and hyphens ("+49 (30) 1-2" to "49301-2"), the bank code
    // digits and spaces, the date digits and dots.
    struct Case { const char *edit; const char *typed; const char *shown; } cases[] = {
        {"edLand", "a1t-", "AT"},
        {"edTelefon1", "+49 (30) 1-2", "49301-2"},
        {"edBlz", "100 x500", "100 500"},
        {"edKundeSeit", "1a.2b", "1.2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        type(f, c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(child<QLineEdit>(f, c.edit)->text(), QString::fromLatin1(c.shown));
    }
    // The postal code by the common rule: an empty country is free here, 7 characters fit the column.
    const testing_fd::PostalWiring wiring{"edLand", "edPlz", false, 7};
    // Every shared postal case sets the country first, then types the code, and the shown code
    // must match the rule applied with this wiring.
    for (const testing_fd::PostalCase &c : testing_fd::kPostalCases) {
        SCOPED_TRACE(std::string(c.land) + " " + c.typed);
        type(f, wiring.landEdit, QString::fromUtf8(c.land));
        type(f, wiring.plzEdit, QString::fromUtf8(c.typed));
        EXPECT_EQ(child<QLineEdit>(f, wiring.plzEdit)->text(), testing_fd::expectedPostalCode(c, wiring));
    }
    // Cancel discards all the typed values; nothing of this test is posted.
    nav(f)->click(TExtNavigator::nbCancel);
}

// A chosen picture is stored in FOTO as a 24-bit bitmap, an unreadable file is refused without
// starting an edit, and Delete on the logo panel clears the column.
TEST_F(FirmaTest, LogoIsStoredAs24BitBitmapAndDeleteClearsIt)
{
    const qint64 id = firma(QStringLiteral("Logo"));
    QTemporaryDir dir;
    // Half-transparent red in 40 by 20 pixels, so the stored 24-bit copy has to drop the alpha
    // channel.
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(QColor(200, 10, 10, 128));
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(png));
    // A .png name with plain text inside, which cannot be read as an image.
    const QString bad = dir.filePath(QStringLiteral("kaputt.png"));
    {
        QFile b(bad);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("kein Bild");
    }
    TWin95Form *f = open({QVariant(int(id))});
    Dialogs::expect(Dialogs::Kind::OpenFile, Dialogs::Reply{Dialogs::Ok, bad});
    Dialogs::expectMessage(QStringLiteral("kein lesbares Bild"));
    child<QToolButton>(f, "sbLogo")->click();
    // The refused file leaves the record unedited.
    EXPECT_FALSE(record(f)->isEditing());
    Dialogs::expect(Dialogs::Kind::OpenFile, Dialogs::Reply{Dialogs::Ok, png});
    child<QToolButton>(f, "sbLogo")->click();
    nav(f)->click(TExtNavigator::nbPost);
    const QByteArray stored = sql(QStringLiteral("select FOTO from FIRMEN where ID = %1").arg(id)).toByteArray();
    // A bitmap begins with a 14-byte file header and a 40-byte info header, 54 bytes in all,
    // before any pixels.
    ASSERT_GT(stored.size(), 54);
    // Offset 28 is the bit-count field: 14 file-header bytes plus 14 bytes into the info header.
    EXPECT_EQ(stored.left(2), QByteArray("BM"));
    EXPECT_EQ(quint8(stored.at(28)), 24);   // bits per pixel
    EXPECT_EQ(QImage::fromData(stored).size(), QSize(40, 20));
    auto *panel = child<QWidget>(f, "pnLogo");
    // Delete on the panel empties the logo; the next post writes NULL.
    QTest::keyClick(panel, Qt::Key_Delete);
    nav(f)->click(TExtNavigator::nbPost);
    EXPECT_TRUE(sql(QStringLiteral("select FOTO from FIRMEN where ID = %1").arg(id)).isNull());
}

// The extra navigator action repairs active companies and deletes rows that are marked deleted or
// have no name.
TEST_F(FirmaTest, SweepRepairsActiveRowsAndRemovesTheRest)
{
    User::SetCurrentUser(QStringLiteral("admin"), 255, 1);
    // Names only and no BEZEICHNUNG: the sweep builds "Nur Namen" and turns "+49 (30) 12-3" into
    // "+49-30123".
    const qint64 typed = ins(QStringLiteral("insert into FIRMEN (NAME1, NAME2, TYP, TELEFON1) values ('Nur', 'Namen', 3, '+49 (30) 12-3')"));
    // Padded name: trimmed to "Voll", KURZBEZEICHNUNG filled as "VOLL", "030/55 66" turned into
    // "030-5566", and DC set.
    const qint64 full = ins(QStringLiteral("insert into FIRMEN (BEZEICHNUNG, TYP, TELEFAX) values ('  Voll  ', 3, '030/55 66')"));
    // Already marked deleted through DD.
    const qint64 gone = ins(QStringLiteral("insert into FIRMEN (BEZEICHNUNG, TYP, DD) values ('Weg', 3, current_timestamp)"));
    // A row with nothing but a type.
    const qint64 empty = ins(QStringLiteral("insert into FIRMEN (TYP) values (3)"));
    TWin95Form *f = open();
    ASSERT_TRUE(nav(f)->VisibleButtons() & 0x800);
    nav(f)->click(TExtNavigator::nbExtra);
    EXPECT_EQ(sql(QStringLiteral("select BEZEICHNUNG from FIRMEN where ID = %1").arg(typed)).toString(), QStringLiteral("Nur Namen"));
    EXPECT_EQ(sql(QStringLiteral("select TELEFON1 from FIRMEN where ID = %1").arg(typed)).toString(), QStringLiteral("+49-30123"));
    EXPECT_EQ(sql(QStringLiteral("select BEZEICHNUNG from FIRMEN where ID = %1").arg(full)).toString(), QStringLiteral("Voll"));
    EXPECT_EQ(sql(QStringLiteral("select KURZBEZEICHNUNG from FIRMEN where ID = %1").arg(full)).toString(), QStringLiteral("VOLL"));
    EXPECT_EQ(sql(QStringLiteral("select TELEFAX from FIRMEN where ID = %1").arg(full)).toString(), QStringLiteral("030-5566"));
    EXPECT_FALSE(sql(QStringLiteral("select DC from FIRMEN where ID = %1").arg(full)).isNull());
    EXPECT_EQ(sql(QStringLiteral("select count(*) from FIRMEN where ID in (%1, %2)").arg(gone).arg(empty)).toInt(), 0);
}

// The export writes the companies of the current filter as Latin-1 CSV with CRLF line ends, every
// value quoted, and remembers the file name.
TEST_F(FirmaTest, ExportWritesTheFilteredCompanies)
{
    // The embedded quotes must appear doubled in the file.
    const qint64 kunde = firma(QStringLiteral("Kunde \"A\""), 3);
    firma(QStringLiteral("Lieferant"), 4);
    // Semicolons, a line break and umlauts: one line per company, every value quoted.
    exec(QStringLiteral("update FIRMEN set ORT = 'Köln; Süd', ADRESSENZUSATZ = 'Hof 2' || ascii_char(13) || ascii_char(10) "
                        "|| 'Tor 3' where ID = %1").arg(kunde));
    QTemporaryDir dir;
    TWin95Form *f = open();
    // The Kunde filter leaves only the type-3 company, so the file has a heading line and one data
    // line.
    choose(child<QComboBox>(f, "cbTypWahl"), QStringLiteral("Kunde"));
    const QString path = dir.filePath(QStringLiteral("kunden.csv"));
    Dialogs::expect(Dialogs::Kind::SaveFile, Dialogs::Reply{Dialogs::Ok, path});
    // sbExport is looked up among the QActions, since it is an action and not a widget.
    for (QAction *a : f->findChildren<QAction *>())
        if (a->objectName() == QLatin1String("sbExport"))
            a->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // ISO 8859-1: one byte per umlaut.
    EXPECT_TRUE(bytes.contains("\"K\xf6ln; S\xfc" "d\"")) << bytes.toStdString();
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"ID\";\"KURZBEZEICHNUNG\";\"BEZEICHNUNG\"")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"Kunde \"\"A\"\"\""))) << lines[1].toStdString();
    // The CR LF inside the value becomes one space, keeping the company on one line.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"Hof 2 Tor 3\""))) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(QLatin1Char('\n'))) << lines[1].toStdString();
    // Only the file name is stored, without its folder.
    EXPECT_EQ(Cfg::GetCompValue(f, QStringLiteral("ExportFileName")).toString(), QStringLiteral("kunden.csv"));
}
