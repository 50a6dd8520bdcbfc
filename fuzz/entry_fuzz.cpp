// What users type into the entry fields of the registers must be taken without crashing or
// hanging, and every result must stay within the rules of its field: dates, times, telephone
// numbers, the key filters of the address, bank and date edits, e-mail and web links, and the
// number mask language of the number ranges. Seeds: fuzz/corpus/fuzz_entry/.
#include "kit/entry/dateentry.h"
#include "kit/entry/inputfilter.h"
#include "kit/entry/telefon.h"
#include "kit/entry/timeentry.h"
#include "kit/entry/weblinks.h"
#include "kit/numbermask.h"

#include <QDateTime>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints the broken rule with the input and then aborts, so the run stops at the first broken rule
// and a fuzzer keeps that input as a crash.
[[noreturn]] void fail(const char *what, const QString &text)
{
    // Long inputs are cut to 120 characters plus an ellipsis, while the full length is still
    // printed.
    const QString shown = text.size() > 120 ? text.left(120) + QStringLiteral("…") : text;
    std::fprintf(stderr, "fuzz_entry: %s for \"%s\" (%lld characters)\n", what, shown.toUtf8().constData(),
                 static_cast<long long>(text.size()));
    std::abort();
}

// True when c equals one of the ASCII characters of the null-terminated set.
bool ascii(QChar c, const char *set)
{
    for (const char *p = set; *p; ++p)
        if (c == QLatin1Char(*p))
            return true;
    return false;
}

// True when every character of s is in set; an empty string passes.
bool onlyFrom(const QString &s, const char *set)
{
    for (QChar c : s)
        if (!ascii(c, set))
            return false;
    return true;
}

constexpr char kDigits[] = "0123456789";

void checkDate(const QString &text)
{
    bool ok = false;
    const QString date = kit::NormalizeDateText(text, QDate(2026, 12, 11), &ok);
    if (ok && !QDate::fromString(date, QStringLiteral("dd.MM.yyyy")).isValid())
        fail("date accepted but not dd.MM.yyyy", text);
    if (!ok && !date.isEmpty())
        fail("date refused but text returned", text);
    if (ok && kit::NormalizeDateText(date, QDate(2026, 12, 11)) != date)
        fail("normalised date does not read back the same", text);
}

void checkTime(const QString &text)
{
    if (const auto m = kit::ParseMinutes(text)) {
        // A parsed time must lie between 0 and kMinutesPerDay, both ends allowed, and formatting
        // then parsing it must give the same minutes.
        if (*m < 0 || *m > kit::kMinutesPerDay)
            fail("minutes outside one day", text);
        if (kit::ParseMinutes(kit::FormatMinutes(*m)) != m)
            fail("written time does not read back the same", text);
    }
}

void checkTelephone(const QString &text)
{
    const QString tel = kit::NormalizeTelephone(text);
    // The normalised number may never grow and must keep its shape: only digits, '+' and '-', a
    // '+' only in front, at most one '-', never a leading '-' or "+-"; normalising it again must
    // change nothing.
    if (tel.size() > text.size())
        fail("telephone longer than typed", text);
    if (!onlyFrom(tel, "0123456789+-") || tel.lastIndexOf(QLatin1Char('+')) > 0 || tel.count(QLatin1Char('-')) > 1
        || tel.startsWith(QLatin1Char('-')) || tel.startsWith(QLatin1String("+-")))
        fail("telephone breaks its form", text);
    if (kit::NormalizeTelephone(tel) != tel)
        fail("telephone not stable", text);
}

void checkInputFilters(const QString &text)
{
    struct Rule
    {
        kit::InputKind kind;
        const char *allowed; // nullptr: any character
        QString land;
        kit::InputOptions options;
    };
    // Each rule pairs a key filter with the characters its output may hold. The two postal-code
    // rules with a set are also held to five characters; the one with land CH has no set and is
    // only checked for length and stability.
    const Rule rules[] = {
        {kit::InputKind::Land, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {}, {}},
        {kit::InputKind::Plz, kDigits, QStringLiteral("D"), {}},
        {kit::InputKind::Plz, kDigits, QString(), {true, false, false}},
        {kit::InputKind::Plz, nullptr, QStringLiteral("CH"), {}},
        {kit::InputKind::Telefon, "0123456789-", {}, {}},
        {kit::InputKind::TelefonBlank, "0123456789- ", {}, {}},
        {kit::InputKind::Bank, "0123456789 ", {}, {}},
        {kit::InputKind::Datum, "0123456789.", {}, {}},
        {kit::InputKind::Datum, "0123456789.:", {}, {false, true, false}},
    };
    for (const Rule &r : rules) {
        const QString clean = kit::CleanInput(r.kind, text, r.land, r.options);
        // Every filter may only drop characters, never add them, and must leave its own output
        // unchanged.
        if (clean.size() > text.size())
            fail("key filter added characters", text);
        if (r.allowed && !onlyFrom(clean, r.allowed))
            fail("key filter let a character through", text);
        if (r.kind == kit::InputKind::Plz && r.allowed && clean.size() > 5)
            fail("German postal code longer than five digits", text);
        if (kit::CleanInput(r.kind, clean, r.land, r.options) != clean)
            fail("key filter not stable", text);
    }
}

void checkLinks(const QString &text)
{
    // A web link, when one is made, must be http or https; a mail link must exist exactly when the
    // text is not blank and carry only the mailto address, with no query or fragment.
    const QUrl web = kit::WebUrl(text);
    if (!web.isEmpty() && web.scheme() != QLatin1String("http") && web.scheme() != QLatin1String("https"))
        fail("web link with another scheme", text);
    const QUrl mail = kit::MailUrl(text);
    if (mail.isEmpty() != text.trimmed().isEmpty())
        fail("mail link empty for a typed address or not empty for a blank one", text);
    if (!mail.isEmpty() && (mail.scheme() != QLatin1String("mailto") || mail.hasQuery() || mail.hasFragment()))
        fail("mail link can carry more than the address", text);
}

void checkNumberMask(const QString &text)
{
    // The number lands in a VARCHAR(100) column: the mask must never make it longer.
    const QString nr = kit::EvaluateNumberMask(text, 1234, QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    if (nr.size() > kit::NumberMaskMaxLength)
        fail("number longer than NumberMaskMaxLength", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bytes are read as UTF-8, so invalid sequences still become a string, and every check then
    // runs on the same text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkDate(text);
    checkTime(text);
    checkTelephone(text);
    checkInputFilters(text);
    checkLinks(text);
    checkNumberMask(text);
    return 0;
}
