/*
 * Binds a form's child widgets to dataset fields through their dynamic properties "field",
 * "dataset", "lookup", "format" and "input". BindFields walks every child of the root, picks the
 * binder whose dataset has the named object name (else the first binder), installs lookup and
 * format text conversions in the dataset's field props and an input filter on line edits, then
 * binds. RefillLookups reloads the lookup combos later while keeping their chosen ID. FormatNumber
 * and FieldCaption serve formatting and message captions.
 */
#include "uiform.h"

#include "entry/dateentry.h"
#include "entry/inputfilter.h"
#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "platform/dbwidgets/fieldbinder.h"
#include "platform/report/format.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QWidget>

namespace kit {

namespace {

// Values are trimmed, so a property holding only spaces counts as absent, as does a missing one.
QString prop(const QWidget *w, const char *name) { return w->property(name).toString().trimmed(); }

// "date", "datetime" and "time" use fixed German patterns and show NULL as empty text; any other
// format text goes to the pattern lambda below.
std::function<QString(const QVariant &)> formatter(const QString &format)
{
    if (format == QLatin1String("date"))
        return [](const QVariant &v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy")); };
    if (format == QLatin1String("datetime"))
        return [](const QVariant &v) {
            return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        };
    if (format == QLatin1String("time"))
        return [](const QVariant &v) { return v.isNull() ? QString() : v.toTime().toString(QStringLiteral("HH:mm")); };
    // A date or time column shown through a pattern such as "dd/mm/yyyy hh:nn" ("/" and ":" the
    // German separators); every other column through a number format.
    return [format](const QVariant &v) {
        // The choice is made per value, so one format text can serve date and number columns
        // alike.
        const int type = v.typeId();
        if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime)
            return report::FormatValue(v, format);
        return FormatNumber(v, format);
    };
}

// Maps a shown text back to the object stored for it in the list; a text the list does not hold
// gives an invalid QVariant. Only the pointer is captured, so the list must outlive the dataset's
// props.
std::function<QVariant(const QString &)> lookupSetter(const TStrings *list)
{
    return [list](const QString &t) {
        const int i = list->IndexOf(t);
        return i < 0 ? QVariant() : QVariant(qlonglong(list->Objects(i)));
    };
}

void installInput(QLineEdit *edit, const QString &rule, QWidget *root, db::DataSet *ds, const QString &field)
{
    // The first word picks the input kind; later words are options switched on by their presence,
    // e.g. "Datum colon clear" sets dateAcceptsColon and deleteClearsDate.
    const QStringList words = rule.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    static const QHash<QString, InputKind> kinds = {
        {QStringLiteral("Land"), InputKind::Land},       {QStringLiteral("Plz"), InputKind::Plz},
        {QStringLiteral("Telefon"), InputKind::Telefon}, {QStringLiteral("TelefonBlank"), InputKind::TelefonBlank},
        {QStringLiteral("Bank"), InputKind::Bank},       {QStringLiteral("Datum"), InputKind::Datum},
    };
    const auto kind = kinds.find(words.first());
    // An unknown first word installs nothing.
    if (kind == kinds.end())
        return;
    InputOptions options;
    options.dateAcceptsColon = words.contains(QLatin1String("colon"));
    options.deleteClearsDate = words.contains(QLatin1String("clear"));
    options.emptyCountryIsGermany = words.contains(QLatin1String("germany"));
    std::function<QString()> land;
    const QString landName = prop(edit, "land");
    // The "land" property names another line edit below the root whose text the filter reads each
    // time it asks; when no such child exists, land stays empty.
    if (!landName.isEmpty())
        if (auto *landEdit = root->findChild<QLineEdit *>(landName))
            land = [landEdit]() { return landEdit->text(); };
    InputFilter::install(edit, *kind, land, options);
    // Date inputs also get a text setter labelled with the widget's caption, but only when the
    // widget has a dataset.
    if (*kind == InputKind::Datum && ds)
        ds->props(field).setText = DateFieldSetter(FieldCaption(edit));
}

} // namespace

QString FormatNumber(const QVariant &value, const QString &format)
{
    // The report engine's number format; a format without digits shows two places.
    const bool pattern = format.contains(QLatin1Char('#')) || format.contains(QLatin1Char('0'));
    // The test only looks for '#' or '0', so e.g. "9.9" also falls back to "0.00".
    return report::FormatNumber(value, pattern ? format : QStringLiteral("0.00"));
}

QString FieldCaption(QWidget *widget)
{
    // Order: the "caption" property, then the editor caption, then the "field" property; e.g.
    // "&Name: " becomes "Name".
    QString caption = prop(widget, "caption");
    if (caption.isEmpty())
        caption = db::EditorCaption(widget);
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.isEmpty() ? prop(widget, "field") : caption;
}

void FillCombo(QComboBox *combo, const TStrings &list)
{
    // Signals stay blocked while clearing and refilling so index-change handlers do not fire; the
    // blocker lifts on return.
    QSignalBlocker block(combo);
    combo->clear();
    for (int i = 0; i < list.Count(); ++i)
        combo->addItem(list.Strings(i), list.Objects(i));
}

QList<QWidget *> BindFields(QWidget *root, const QList<db::FieldBinder *> &binders, const Lookups &lookups)
{
    QList<QWidget *> bound;
    if (!root || binders.isEmpty())
        return bound;
    db::FieldBinder *fallback = binders.first();
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Field names are upper-cased before they key the dataset props and the binding.
        const QString field = prop(w, "field").toUpper();
        if (field.isEmpty())
            continue;
        db::FieldBinder *binder = fallback;
        const QString dsName = prop(w, "dataset");
        if (!dsName.isEmpty()) {
            binder = nullptr;
            // When several binders share the dataset name, the last one wins.
            for (db::FieldBinder *b : binders)
                if (b->dataSet() && b->dataSet()->objectName() == dsName)
                    binder = b;
            if (!binder)
                throw std::logic_error(("no binder for dataset " + dsName + " of " + w->objectName()).toStdString());
        }
        db::DataSet *ds = binder->dataSet();
        const QString lookup = prop(w, "lookup");
        if (!lookup.isEmpty()) {
            const TStrings *list = lookups.value(lookup);
            if (!list)
                throw std::logic_error(("no lookup list " + lookup + " for " + w->objectName()).toStdString());
            if (auto *combo = qobject_cast<QComboBox *>(w))
                FillCombo(combo, *list);
            if (ds) {
                // The column's text is the list's text for the stored ID (grids, messages, line
                // edits); a text that is not in the list stores NULL.
                ds->props(field).getText = [list](const QVariant &v) {
                    return v.isNull() ? QString() : list->TextOf(v.toLongLong());
                };
                ds->props(field).setText = lookupSetter(list);
            }
        }
        const QString format = prop(w, "format");
        // Set after the lookup's getText, a format replaces it, so a widget with both shows the
        // formatted stored value rather than the list text.
        if (!format.isEmpty() && ds)
            ds->props(field).getText = formatter(format);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            installInput(edit, prop(w, "input"), root, ds, field);
        // Every widget with a field is bound, also when its binder has no dataset and no props
        // were set.
        binder->bind(w, field);
        bound << w;
    }
    return bound;
}

void RefillLookups(QWidget *root, const Lookups &lookups)
{
    for (QComboBox *combo : root->findChildren<QComboBox *>()) {
        const QString lookup = prop(combo, "lookup");
        // Only combos that carry both a lookup and a field are refilled; lookup names missing from
        // the map leave the combo as it is.
        if (lookup.isEmpty() || prop(combo, "field").isEmpty())
            continue;
        if (const TStrings *list = lookups.value(lookup)) {
            const QVariant keep = combo->currentData();
            FillCombo(combo, *list);
            QSignalBlocker block(combo);
            // The selection is restored by stored ID; an ID no longer in the list, or a combo that
            // had no data, gives -1 and shows no entry.
            combo->setCurrentIndex(keep.isValid() ? combo->findData(keep) : -1);
        }
    }
}

} // namespace kit
