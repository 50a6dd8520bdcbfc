#pragma once
// Display formats of data fields and variables, written as users know them from their office
// programs:
//   numbers  "#0.00 EUR", "#,##0.00 €", "0", "0.000": the part from the first to the last '#' or
//            '0' is the number ("." the decimal point, "," anywhere in it switches on thousands
//            separators, the digits after "." the decimal places); text before and after is kept.
//            Numbers are printed the German way ("1.234,50"). Exact decimals are rounded exactly.
//   dates    "dd.mm.yyyy", "dd/mm/yyyy hh:nn", "d.m.yy", "hh:nn:ss": d/dd day (ddd, dddd German
//            day names), m/mm month (mmm, mmmm German month names; m/mm right after an hour are
//            minutes), yy/yyyy year, h/hh hour, n/nn minute, s/ss second, z/zzz milliseconds;
//            ddddd the short date, dddddd the long date, t the short time, tt the long time, c
//            the short date and the long time. "/" is the date separator and ":" the time
//            separator of the locale, so "dd/mm/yyyy hh:nn" prints "13.12.2026 12:11". "am/pm",
//            "a/p" and "ampm" ask for a 12-hour clock: German time has 24 hours, so they print
//            nothing. Any other character stands as written, text in quotes too.
//            Dates and times are always German, whatever the machine's locale is.
// An empty format gives the value's plain text (dates "dd.mm.yyyy", date-times
// "dd.mm.yyyy hh:nn", numbers without grouping).
#include "platform/report/reportmodel.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace report {

FD_REPORT_EXPORT QString FormatValue(const QVariant &value, const QString &format);
FD_REPORT_EXPORT QString FormatNumber(const QVariant &value, const QString &format);
FD_REPORT_EXPORT QString FormatDateTime(const QDateTime &value, const QString &format);

} // namespace report
