#pragma once
// Forms laid out in Qt Designer files. A field is declared where its widget is, by dynamic
// properties set in the .ui file (Designer: "+" > "String" in the property editor, stdset="0"):
//
//   field    the column of the dataset the widget edits ("NACHNAME")
//   dataset  the objectName of the dataset, when the form binds more than one (default: the first)
//   lookup   a lookup list the form registers under this name: the combo box shows its texts and
//            stores its IDs; the column's display text is the list's text
//   format   how the column is shown: "date" (dd.MM.yyyy), "datetime" (dd.MM.yyyy HH:mm), "time"
//            (HH:mm), a number format such as "#0.00", "#,##0.00 €", "0", or for a date or time
//            column a pattern as the reports write it ("dd/mm/yyyy hh:nn" shows 13.12.2026 12:11,
//            see platform/report/format.h)
//   input    the input rule of a line edit: "Land", "Plz", "Telefon", "TelefonBlank", "Bank" or
//            "Datum", followed by any of the words "colon" (a date takes ":" too), "clear" (Delete
//            empties a date), "germany" (an empty country is Germany for "Plz"); "Datum" also
//            turns typed dates into date values and refuses impossible ones, naming the caption
//   land     for "Plz": the objectName of the line edit with the country code
//   caption  the field's caption in messages (default: the text of the widget's buddy label)
//
// BindFields binds every declared widget below `root` in one call. Captions, sizes, maximum
// lengths and the tab order stay in the .ui file.

#include "host/shellware/tstrings.h"

#include <QHash>
#include <QList>
#include <QString>

class QComboBox;
class QWidget;
namespace db { class DataSet; class FieldBinder; }

namespace kit {

// The lookup lists of a form by name (the "lookup" property); the pointers stay the form's.
using Lookups = QHash<QString, const TStrings *>;

// Binds every widget below `root` that carries a "field" property to the binder of its dataset
// (the "dataset" property, else the first binder), fills lookup combos, and installs formats and
// input rules. Returns the bound widgets in the order they were found. A declared field the
// dataset's select does not have is reported by the binder when it opens, as for any binding.
QList<QWidget *> BindFields(QWidget *root, const QList<db::FieldBinder *> &binders, const Lookups &lookups = {});

// Fills again every lookup combo below `root` from `lookups` (after the lists were reloaded);
// the combos keep showing the current record.
void RefillLookups(QWidget *root, const Lookups &lookups);

// Fills a combo with the texts of `list`, the IDs as item data.
void FillCombo(QComboBox *combo, const TStrings &list);

// The caption of a field's widget for messages: the "caption" property, the buddy label's text
// without "&" and ":", else the field name.
QString FieldCaption(QWidget *widget);

// The display text of `value` in a number format such as "#0.00", "#,##0.00 €" or "0".
QString FormatNumber(const QVariant &value, const QString &format);

} // namespace kit
