// The report engine's file errors: a PDF or a template that cannot be written or read says why
// in German words, never in the system's English.
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace report;

namespace {

// The file system's rights hold for the administrator too: a test run as root acts as the user
// "nobody" while it tries, so a write-protected folder refuses as it does for everybody else.
class AsOrdinaryUser
{
public:
    // Drops privileges only when the effective user is root. The group is switched first, because
    // a process that is no longer root may not change its group. The saved ids stay 0, which lets
    // the destructor return to root.
    AsOrdinaryUser()
    {
        // For an ordinary user nothing changes and m_switched stays false, so the destructor does
        // nothing either.
        if (geteuid() != 0)
            return;
        // The && tries the user switch only after the group switch succeeded, so m_switched is
        // true only when both did.
        m_switched = setresgid(65534, 65534, 0) == 0 && setresuid(65534, 65534, 0) == 0;
    }
    // Restores the user before the group, the reverse of the constructor, since only root may set
    // the group back to 0.
    ~AsOrdinaryUser()
    {
        if (m_switched) {
            (void)setresuid(0, 0, 0);
            (void)setresgid(0, 0, 0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

private:
    bool m_switched = false;
};

} // namespace

TEST(ReportFiles, AFileThatCannotBeWrittenOrReadSaysWhyInGerman)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    // The temporary folder may be created for its owner alone. Opening it lets each case, run as
    // "nobody", reach its own file and fail for its own reason rather than on the top folder.
    ASSERT_EQ(chmod(QFile::encodeName(root).constData(), 0755), 0);
    const QString locked = root + QStringLiteral("/gesperrt");
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_TRUE(QDir().mkdir(root + QStringLiteral("/Ordner.pdf")));
    Report layout;
    layout.name = QStringLiteral("Liste");
    const QString secret = root + QStringLiteral("/geheim.RTM");
    ASSERT_EQ(WriteTemplate(layout, secret), QString());
    // 0555 leaves the folder enterable but not writable. The template is written before its rights
    // go to 0000.
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(secret).constData(), 0000), 0);

    MemoryPipeline data({QStringLiteral("NAME")}, {{QStringLiteral("Erika")}});
    Document doc(layout, &data);
    // PDF messages name only the file, plus the missing folder's full path. Template messages name
    // the template's full path.
    const struct
    {
        const char *what;
        std::function<QString()> run;
        QString expected;
    } cases[] = {
        {"PDF in a missing folder", [&] { return WritePdf(doc, root + QStringLiteral("/fehlt/x.pdf")); },
         QStringLiteral("Die PDF-Datei „x.pdf“ kann nicht geschrieben werden: der Ordner „%1/fehlt“ existiert nicht.").arg(root)},
        {"PDF in a write-protected folder", [&] { return WritePdf(doc, locked + QStringLiteral("/x.pdf")); },
         QStringLiteral("Die PDF-Datei „x.pdf“ kann nicht geschrieben werden: Zugriff verweigert.")},
        {"PDF over a folder", [&] { return WritePdf(doc, root + QStringLiteral("/Ordner.pdf")); },
         QStringLiteral("Die PDF-Datei „Ordner.pdf“ kann nicht geschrieben werden: unter diesem Namen gibt es einen Ordner.")},
        {"template in a write-protected folder", [&] { return WriteTemplate(layout, locked + QStringLiteral("/Liste.RTM")); },
         QStringLiteral("Die Vorlage „%1/Liste.RTM“ kann nicht gespeichert werden: Zugriff verweigert.").arg(locked)},
        {"missing template", [&] { return ReadTemplate(root + QStringLiteral("/fehlt.RTM")).error; },
         QStringLiteral("Die Vorlage „%1/fehlt.RTM“ kann nicht geöffnet werden: die Datei existiert nicht.").arg(root)},
        {"unreadable template", [&] { return ReadTemplate(secret).error; },
         QStringLiteral("Die Vorlage „%1“ kann nicht geöffnet werden: Zugriff verweigert.").arg(secret)},
    };
    for (const auto &c : cases) {
        QString message;
        {
            // The inner block ends the switch before the check, so every case starts and ends as
            // the original user.
            const AsOrdinaryUser user;
            message = c.run();
        }
        EXPECT_EQ(message, c.expected) << c.what;
    }
    // The refused write into the locked folder leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/x.pdf")));
    // Gives the rights back before QTemporaryDir removes the tree at the end of the test.
    chmod(QFile::encodeName(locked).constData(), 0755);
    chmod(QFile::encodeName(secret).constData(), 0644);
}
