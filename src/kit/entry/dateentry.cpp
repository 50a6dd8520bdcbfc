/*
 * Turns typed short dates into German dates. ParseGermanDate reads d.m.y against a reference day,
 * and NormalizeDateText first expands undotted and year-less input before formatting the result.
 * FormatDatum applies this to a line edit and reports failures, DateEntryFilter limits keys and
 * normalises on leaving or Enter, and DateFieldSetter converts field text into a QDate or a
 * conversion error.
 */
#include "dateentry.h"

#include "host/shellware/systools.h"
#include "platform/db/dberror.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <stdexcept>

namespace kit {

QDate ParseGermanDate(const QString &text, const QDate &today)
{
    // Day and month take one or two digits and the year zero to four, with blanks allowed around
    // the date; a three-digit year is rejected below.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{0,4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return QDate();
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const QString y = m.captured(3);
    int year;
    // "25.03." with no year takes the year of today.
    if (y.isEmpty()) {
        year = today.year();
    } else if (y.size() <= 2) {
        // Two digits: the century that puts the date nearest to today (within 80 years back and
        // 20 ahead), as people mean it when they type "1.3.24" or "12.5.48".
        const int yy = y.toInt();
        // With today in 2026 the century is 2000: "24" gives 2024, "46" gives 2046, and "48" first
        // gives 2048, which is past 2046, so it becomes 1948.
        const int century = today.year() / 100 * 100;
        year = century + yy;
        if (year > today.year() + 20)
            year -= 100;
    } else if (y.size() == 4) {
        year = y.toInt();
    } else {
        return QDate();
    }
    const QDate d(year, month, day);
    // Impossible dates such as 31.02. give a null date.
    return d.isValid() ? d : QDate();
}

QString NormalizeDateText(const QString &input, const QDate &today, bool *ok)
{
    if (ok)
        *ok = false;
    QString t = input.trimmed();
    if (t.isEmpty())
        return QString();
    // Split by position: "010324" becomes "01.03.24". Input that does not split into valid parts
    // fails in the parse below.
    if (!t.contains(QLatin1Char('.'))) {
        // "0103" → "01.03.", "010324" → "01.03.24"
        t = t.left(2) + QLatin1Char('.') + t.mid(2, 2) + QLatin1Char('.') + t.mid(4);
    }
    // Only text with exactly two dots that ends in a dot gets the year: "0103" becomes "01.03."
    // and then "01.03.2026", while "01.03.24" keeps its year.
    if (t.endsWith(QLatin1Char('.')) && t.count(QLatin1Char('.')) == 2)
        t += QString::number(today.year());
    const QDate d = ParseGermanDate(t, today);
    if (!d.isValid())
        return QString();
    if (ok)
        *ok = true;
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

bool FormatDatum(QLineEdit *edit) { return FormatDatum(edit, edit, QStringLiteral("FormatDatum")); }

bool FormatDatum(QLineEdit *edit, QObject *owner, const QString &context)
{
    // A null edit or blank text counts as success and is left untouched.
    if (!edit || edit->text().trimmed().isEmpty())
        return true;
    bool ok = false;
    const QString text = edit->text();
    const QString normal = NormalizeDateText(text, QDate::currentDate(), &ok);
    if (ok) {
        // The edit is rewritten only when the normalised text differs.
        if (normal != text)
            edit->setText(normal);
        return true;
    }
    // The typed text stays for correction, and the user is told why.
    try {
        throw std::runtime_error(QStringLiteral("\u201E%1\u201C ist kein gültiges Datum.").arg(text).toStdString());
    } catch (...) {
        Systools::HandleException(context, owner, false);
    }
    return false;
}

// The filter is a child of the edit and so is deleted together with it.
DateEntryFilter::DateEntryFilter(QLineEdit *edit, bool acceptEnter) : QObject(edit), m_edit(edit), m_enter(acceptEnter)
{
    edit->installEventFilter(this);
}

DateEntryFilter *DateEntryFilter::install(QLineEdit *edit, bool acceptEnter)
{
    return new DateEntryFilter(edit, acceptEnter);
}

bool DateEntryFilter::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj != m_edit)
        return false;
    if (ev->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (m_enter) {
                // Normalises and reports the result, yet returns false, so the key still reaches
                // the edit.
                emit normalized(FormatDatum(m_edit));
                return false;
            }
            return false; // Enter belongs to the dialog's default button
        }
        // Ctrl and Alt combinations pass unfiltered.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false; // shortcuts, copy and paste
        const QString t = k->text();
        // Keys that yield no printable text pass unfiltered.
        if (t.isEmpty() || !t.at(0).isPrint())
            return false; // navigation, Backspace, Delete, Tab
        const QChar c = t.at(0);
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(':'))
            return false;
        // Any other printable character, such as "a" or ",", never reaches the edit.
        return true; // swallowed
    }
    if (ev->type() == QEvent::FocusOut && !m_edit->text().trimmed().isEmpty()) {
        // Another window or a menu taking the focus is no leaving of the edit.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(ev)->reason();
        // Tab, mouse clicks and other reasons for leaving normalise the text; a blank edit is
        // never touched.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            emit normalized(FormatDatum(m_edit));
    }
    return false;
}

std::function<QVariant(const QString &)> DateFieldSetter(const QString &fieldCaption)
{
    // Blank text gives a null QVariant. The error message quotes the text as typed, untrimmed.
    return [fieldCaption](const QString &text) -> QVariant {
        if (text.trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        const QString norm = NormalizeDateText(text.trimmed(), QDate::currentDate(), &ok);
        if (!ok)
            throw db::DbError(db::DbError::Kind::Conversion,
                              QStringLiteral("\u201E%1\u201C ist kein gültiges Datum (%2).").arg(text, fieldCaption));
        // The normalised text is always in dd.MM.yyyy, so reading it back with the same format
        // gives the date.
        return QDate::fromString(norm, QStringLiteral("dd.MM.yyyy"));
    };
}

} // namespace kit
