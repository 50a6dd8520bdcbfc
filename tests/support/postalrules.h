#pragma once
// The postal-code rule of the address forms as one table. With the country "D" a postal code
// takes ASCII digits only, five at most; any other country takes what is typed. The forms differ
// only in how they read an empty country (German rules or free) and in the width of their
// column: each form's test states that in one PostalWiring row and checks every case, typing
// the country and then the postal code key by key as a user does.

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace testing_fd {

struct PostalCase
{
    const char *land;    // typed into the country field
    const char *typed;   // typed into the postal code field (UTF-8)
    const char *german;  // what remains under the German rule
};

inline constexpr PostalCase kPostalCases[] = {
    {"D", "12a3456", "12345"},
    {"D", "1a2345678", "12345"},
    {"d", "80 33a1-99", "80331"},      // the country field upper-cases what is typed
    {"D", "\uFF11\uFF12345", "345"},   // no digits beyond ASCII
    {"AT", "A-1010 Wien", nullptr},
    {"AT", "AB12345", nullptr},
    {"CH", "CH-8001", nullptr},
    {"", "987654", "98765"},
    {"", "NL 1234 AB", "1234"},
};

// How one form wires the rule.
struct PostalWiring
{
    const char *landEdit;         // object names of the two editors
    const char *plzEdit;
    bool emptyCountryIsGermany;
    int maxLength;                // the column's width
};

inline QString expectedPostalCode(const PostalCase &c, const PostalWiring &w)
{
    const QString land = QString::fromUtf8(c.land).trimmed().toUpper();
    const bool german = land == QLatin1String("D") || (land.isEmpty() && w.emptyCountryIsGermany);
    return QString::fromUtf8(german ? c.german : c.typed).left(w.maxLength);
}

// Replaces the editor's text by `text`, typed key by key (characters beyond ASCII as the key
// event a German keyboard sends for them).
inline void retype(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(e, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

} // namespace testing_fd
