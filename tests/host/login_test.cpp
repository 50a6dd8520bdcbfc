// Start of a session: the program user from APP$BENUTZER.

#include "hostfixture.h"

#include "host/app/login.h"
#include "host/shellware/dialogs.h"

using LoginTest = HostTest;

TEST_F(LoginTest, UsersLogInByNameAndPassword)
{
    // Only admin gets a hash here, for "geheim"; the cases for benutzer and chef expect no
    // password question.
    exec(QStringLiteral("update APP$BENUTZER set PASSWORT_HASH = '%1' where NAME = 'admin'")
             .arg(hostapp::passwordHash(QStringLiteral("geheim"))));
    // chef is inserted without PASSWORT_HASH and with type 128; the case for chef expects that
    // type back.
    exec(QStringLiteral("insert into APP$BENUTZER (ID, NAME, TYP) values (3, 'chef', 128)"));
    struct Case
    {
        const char *preset;
        const char *chosen;      // answer to the user choice (none when preset)
        const char *password;    // answer to the password question (none when not asked)
        bool ok;
        int type;
    } cases[] = {
        {"benutzer", nullptr, nullptr, true, 1},
        {"chef", nullptr, nullptr, true, 128},
        {"admin", nullptr, "geheim", true, 255},
        {"admin", nullptr, "falsch", false, 0},
        {"niemand", nullptr, nullptr, false, 0},
        {"", "admin", "geheim", true, 255},
    };
    // Replies are queued before the call and matched to dialogs by a text fragment; a case with an
    // empty preset name gets the user choice instead.
    for (const Case &c : cases) {
        if (c.chosen)
            Dialogs::expect(Dialogs::Kind::Choice, Dialogs::Reply{Dialogs::Ok, QString::fromUtf8(c.chosen)}, QStringLiteral("Benutzer"));
        if (c.password)
            Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QString::fromUtf8(c.password)}, QStringLiteral("Kennwort"));
        const hostapp::LoginResult r = hostapp::login(m_db->db(), QString::fromUtf8(c.preset));
        EXPECT_EQ(r.ok, c.ok) << c.preset << " " << r.error.toStdString();
        // A count of zero proves that every queued reply was used. For example, the "falsch" case
        // must still ask for the password once.
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << c.preset;
        if (c.ok) {
            EXPECT_EQ(r.type, c.type);
            // A successful login stamps the row with the current connection and with LAST_LOGIN.
            EXPECT_EQ(sql(QStringLiteral("select count(*) from APP$BENUTZER where ID = %1 and CONNECT_ID = current_connection "
                                         "and LAST_LOGIN is not null").arg(r.id)).toInt(), 1);
        } else {
            EXPECT_FALSE(r.error.isEmpty());
        }
    }
}

TEST_F(LoginTest, AUserWithoutPasswordMaySetOneAtTheFirstInteractiveLogin)
{
    // An empty first entry stores nothing; two different entries show the mismatch message and
    // store nothing; two equal entries store the hash of "neu1".
    struct Case { const char *first; const char *second; bool stored; bool mismatchMessage; } cases[] = {
        {"", nullptr, false, false}, {"neu1", "neu2", false, true}, {"neu1", "neu1", true, false},
    };
    for (const Case &c : cases) {
        // The hash is cleared in every iteration, because the third case stores one that would
        // otherwise stop the next case from offering to set a password.
        exec(QStringLiteral("update APP$BENUTZER set PASSWORT_HASH = NULL where NAME = 'benutzer'"));
        Dialogs::expect(Dialogs::Kind::Choice, Dialogs::Reply{Dialogs::Ok, QStringLiteral("benutzer")});
        Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QString::fromUtf8(c.first)}, QStringLiteral("kein Kennwort"));
        if (c.second)
            Dialogs::expect(Dialogs::Kind::Input, Dialogs::Reply{Dialogs::Ok, QString::fromUtf8(c.second)}, QStringLiteral("wiederholen"));
        if (c.mismatchMessage)
            Dialogs::expectMessage(QStringLiteral("stimmen nicht"));
        // The login succeeds in all three cases, so declining a password or mistyping its
        // repetition does not block the session.
        EXPECT_TRUE(hostapp::login(m_db->db(), QString()).ok);
        EXPECT_EQ(Dialogs::pendingExpectations(), 0) << c.first;
        const QVariant hash = sql(QStringLiteral("select PASSWORT_HASH from APP$BENUTZER where NAME = 'benutzer'"));
        EXPECT_EQ(!hash.isNull(), c.stored) << c.first;
        if (c.stored) {
            EXPECT_EQ(hash.toString(), hostapp::passwordHash(QStringLiteral("neu1")));
        }
    }
}
