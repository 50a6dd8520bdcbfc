/*
 * Keeps Qt editor widgets in step with the current record of a DataSet, in both directions. The
 * constructor subscribes to the dataset's signals, so moves, resets, state changes and values set
 * by the program repaint editors through show(). Typing reaches userEdited(), which marks the
 * binding dirty and puts a browsing dataset into edit state. Before a post, aboutToPost triggers
 * flush(), and write() copies each dirty editor into its field. The shared m_updating flag is set
 * while the binder itself writes to an editor or a field, so the signals those writes raise are
 * ignored.
 */
#include "fieldbinder.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace db {

// Every connection uses `this` as context, so it ends with the binder; the dataset is held only as
// a raw pointer.
FieldBinder::FieldBinder(DataSet *ds, QObject *parent) : QObject(parent), m_ds(ds)
{
    connect(ds, &DataSet::currentChanged, this, &FieldBinder::refresh);
    connect(ds, &DataSet::reset, this, &FieldBinder::refresh);
    // The current row read again (another user's change after a refresh) shows at once.
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        // Only the row on screen, and only while browsing, so a reread during an edit does not
        // overwrite what is being typed.
        if (row == m_ds->recNo() && m_ds->state() == DataSet::Browse)
            refresh();
    });
    connect(ds, &DataSet::stateChanged, this, [this](DataSet::State s) {
        // A new record, a saved or cancelled one: every editor shows the record as it now is.
        if (s == DataSet::Browse || s == DataSet::Insert || s == DataSet::Inactive)
            showAll(false);
    });
    connect(ds, &DataSet::fieldChanged, this, [this](int index) {
        // write() sets fields with m_updating raised; without this guard the binder's own write
        // would clear the dirty flag and reshow the formatted value while flush is still running.
        if (m_updating)
            return;
        // A value the program sets (a pick, a rule) replaces what was typed into that field's
        // editor; the other editors keep their typing.
        const QString name = m_ds->columns().value(index).name;
        // Field names match case-insensitively, and every editor bound to that field is reset.
        for (Binding &b : m_bindings)
            if (b.field.compare(name, Qt::CaseInsensitive) == 0) {
                b.dirty = false;
                show(b);
            }
    });
    // Connected so typed texts are in the fields before the dataset posts; a throw from write()
    // propagates into the post.
    connect(ds, &DataSet::aboutToPost, this, &FieldBinder::flush);
}

void FieldBinder::bind(QWidget *editor, const QString &field)
{
    // A read-only state the form gave a text editor is recorded before the binder applies its own,
    // so setReadOnly(false) later leaves that editor read-only.
    bool own = false;
    if (auto *le = qobject_cast<QLineEdit *>(editor))
        own = le->isReadOnly();
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(editor))
        own = pe->isReadOnly();
    m_bindings.push_back({editor, field, false, own});
    // textEdited and clicked fire only on user input, but QPlainTextEdit::textChanged and
    // QComboBox::editTextChanged also fire when show() sets the text; userEdited ignores those
    // because m_updating is set then.
    if (auto *le = qobject_cast<QLineEdit *>(editor))
        connect(le, &QLineEdit::textEdited, this, [this, le] { userEdited(le); });
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(editor))
        connect(pe, &QPlainTextEdit::textChanged, this, [this, pe] { userEdited(pe); });
    else if (auto *cb = qobject_cast<QCheckBox *>(editor))
        connect(cb, &QCheckBox::clicked, this, [this, cb] { userEdited(cb); });
    else if (auto *co = qobject_cast<QComboBox *>(editor)) {
        connect(co, &QComboBox::activated, this, [this, co] { userEdited(co); });
        if (co->isEditable())
            connect(co, &QComboBox::editTextChanged, this, [this, co] { userEdited(co); });
    }
    // An editor bound while the binder is read-only gets the same treatment as the ones already
    // bound.
    if (m_readOnly)
        applyReadOnly(m_bindings.back());
    show(m_bindings.back());
}

void FieldBinder::unbind(QWidget *editor)
{
    // Removes every binding of that editor; its signals still arrive, but no binding matches, so
    // userEdited changes nothing.
    m_bindings.erase(std::remove_if(m_bindings.begin(), m_bindings.end(),
                                    [editor](const Binding &b) { return b.editor == editor; }),
                     m_bindings.end());
}

void FieldBinder::setEnabled(bool on)
{
    m_enabled = on;
    for (Binding &b : m_bindings)
        if (b.editor) {
            // Enabling every editor also switches on combos and check boxes that read-only mode
            // had switched off, so applyReadOnly runs again after it.
            b.editor->setEnabled(on);
            if (on && m_readOnly)
                applyReadOnly(b);
        }
    // showAll skips its work while disabled, so re-enabling repaints the record that may have
    // moved meanwhile.
    if (on)
        refresh();
}

void FieldBinder::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return; // editors the form switched off itself stay as they are
    m_readOnly = on;
    for (Binding &b : m_bindings)
        applyReadOnly(b);
}

// Text editors stay enabled, so their values can still be selected and read, and only refuse
// typing; combos and check boxes are disabled instead. Those two also respect m_enabled, so
// leaving read-only mode does not enable them while the binder is disabled.
void FieldBinder::applyReadOnly(Binding &b)
{
    QWidget *editor = b.editor;
    if (auto *le = qobject_cast<QLineEdit *>(editor))
        le->setReadOnly(m_readOnly || b.ownReadOnly);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(editor))
        pe->setReadOnly(m_readOnly || b.ownReadOnly);
    else if (auto *co = qobject_cast<QComboBox *>(editor))
        co->setEnabled(!m_readOnly && m_enabled);
    else if (auto *cb = qobject_cast<QCheckBox *>(editor))
        cb->setEnabled(!m_readOnly && m_enabled);
}

void FieldBinder::setSuspended(bool on)
{
    if (on == m_suspended)
        return;
    m_suspended = on;
    if (!on)
        refresh();
}

void FieldBinder::userEdited(QWidget *editor)
{
    // Signals raised by show() writing into the editor are not user input.
    if (m_updating)
        return;
    // The editor's stored value is shown again, which undoes the keystroke.
    if (m_readOnly) {
        // Nothing typed into a read-only form reaches the dataset.
        for (Binding &b : m_bindings)
            if (b.editor == editor)
                show(b);
        return;
    }
    for (Binding &b : m_bindings) {
        if (b.editor != editor)
            continue;
        // The flag is set before edit(), and the loop continues, so each binding of this editor is
        // marked.
        b.dirty = true;
        if (m_ds->state() == DataSet::Browse) {
            // edit() can emit signals that refresh the editors; with m_updating set, showAll and
            // the fieldChanged handler skip them, so the first keystroke is not wiped out.
            m_updating = true;
            try {
                m_ds->edit();
            } catch (...) {
                // If edit() fails, the binding is made clean and shows the stored value again
                // before the exception goes on to the caller.
                m_updating = false;
                b.dirty = false;
                show(b);
                throw;
            }
            m_updating = false;
        }
    }
}

void FieldBinder::refresh()
{
    // Lists reloaded under a record being entered (a global change, a lookup refilled) must not
    // take back what the user typed and has not yet written into the fields.
    showAll(m_ds->state() == DataSet::Edit || m_ds->state() == DataSet::Insert);
}

// keepTyped skips dirty bindings; every other binding is made clean and repainted. Nothing runs
// while updating, disabled or suspended.
void FieldBinder::showAll(bool keepTyped)
{
    if (m_updating || !m_enabled || m_suspended)
        return;
    for (Binding &b : m_bindings) {
        if (keepTyped && b.dirty)
            continue;
        b.dirty = false;
        show(b);
    }
}

void FieldBinder::show(Binding &b)
{
    if (!b.editor)
        return;
    // Set so the signals the editors emit while being filled are not taken as typing.
    m_updating = true;
    // With no open dataset, no current row or an unknown field, the editor is cleared: empty text,
    // unchecked box, combo index -1.
    const bool open = m_ds->isOpen() && m_ds->recNo() >= 0 && m_ds->hasField(b.field);
    QString text;
    QVariant value;
    if (open) {
        Field f = m_ds->fieldByName(b.field);
        text = f.displayText();
        value = f.value();
    }
    if (auto *le = qobject_cast<QLineEdit *>(b.editor)) {
        le->setText(text);
        // Puts the start of a long text in view instead of its end.
        le->setCursorPosition(0);
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(b.editor)) {
        // The plain-text editor gets the raw value, while the line edit gets the field's display
        // text.
        pe->setPlainText(value.toString());
    } else if (auto *cb = qobject_cast<QCheckBox *>(b.editor)) {
        cb->setChecked(open && value.toLongLong() != 0);
    } else if (auto *co = qobject_cast<QComboBox *>(b.editor)) {
        // Looks up the combo item in three steps: item data as an integer, then the value as it
        // is, then (non-editable combos only) the display text. A NULL value gives index -1.
        // Example: value 7 selects the item whose data is 7.
        int i = value.isNull() ? -1 : co->findData(value.toLongLong());
        if (i < 0 && !value.isNull())
            i = co->findData(value);
        if (i < 0 && !text.isEmpty() && !co->isEditable())
            i = co->findText(text);
        co->setCurrentIndex(i);
        // An editable combo with no matching item shows an empty text instead of what was there
        // before.
        if (i < 0 && co->isEditable())
            co->setEditText(QString());
    }
    m_updating = false;
}

namespace {
// The caption a user sees for an editor: its accessible name, the label that names it as buddy,
// the label of its form row, or the label to its left in a grid; empty when there is none.
QString captionOf(QWidget *editor)
{
    if (!editor->accessibleName().isEmpty())
        return editor->accessibleName();
    QWidget *parent = editor->parentWidget();
    if (!parent)
        return QString();
    // Searches the whole window, because a buddy label can sit in any layout.
    for (QLabel *l : editor->window()->findChildren<QLabel *>())
        if (l->buddy() == editor)
            return l->text();
    if (auto *form = qobject_cast<QFormLayout *>(parent->layout()))
        if (auto *l = qobject_cast<QLabel *>(form->labelForField(editor)))
            return l->text();
    // The parent's own layout is tried first, then any nested layouts.
    QList<QLayout *> layouts = parent->findChildren<QLayout *>();
    if (parent->layout())
        layouts.prepend(parent->layout());
    for (QLayout *lay : std::as_const(layouts)) {
        auto *grid = qobject_cast<QGridLayout *>(lay);
        if (!grid)
            continue;
        const int at = grid->indexOf(editor);
        if (at < 0)
            continue;
        int row, col, rs, cs;
        grid->getItemPosition(at, &row, &col, &rs, &cs);
        // Scans the same grid row leftwards, nearest cell first: an editor in column 3 tries
        // columns 2, 1 and 0.
        for (int c = col - 1; c >= 0; --c)
            if (QLayoutItem *it = grid->itemAtPosition(row, c))
                if (auto *l = qobject_cast<QLabel *>(it->widget()))
                    return l->text();
    }
    return QString();
}
} // namespace

void FieldBinder::write(Binding &b)
{
    // Clean bindings, deleted editors and fields the dataset lacks are skipped.
    if (!b.editor || !b.dirty || !m_ds->hasField(b.field))
        return;
    Field f = m_ds->fieldByName(b.field);
    // A character the database cannot hold is refused here, naming the field as the user knows
    // it; the typed text stays in the editor for correction.
    QString typed;
    // Only editors that take free text are checked; a check box or a non-editable combo leaves
    // `typed` empty.
    if (auto *le = qobject_cast<QLineEdit *>(b.editor))
        typed = le->text();
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(b.editor))
        typed = pe->toPlainText();
    else if (auto *co = qobject_cast<QComboBox *>(b.editor); co && co->isEditable())
        typed = co->currentText();
    // Any UTF-16 unit above 0xFF lies outside Latin-1. The throw comes before any field is set and
    // the binding stays dirty, so the next post checks it again.
    for (qsizetype i = 0; i < typed.size(); ++i)
        if (typed.at(i).unicode() > 0xFF) {
            QString caption = captionOf(b.editor);
            // Removes the mnemonic marker of a label such as "&Name".
            caption.remove(QLatin1Char('&'));
            if (caption.isEmpty()) {
                // With no visible caption, the field's configured label is used, and failing that
                // the field name.
                const FieldProps *p = m_ds->fieldProps(m_ds->fieldIndex(b.field));
                caption = p && !p->label.isEmpty() ? p->label.trimmed() : b.field;
            }
            // A high surrogate starts a pair, so two units are taken to show the whole character.
            const QString ch = typed.mid(i, typed.at(i).isHighSurrogate() ? 2 : 1);
            throw DbError(DbError::Kind::Charset,
                          QStringLiteral("Das Zeichen \u201E%1\u201C im Feld \u201E%2\u201C kann nicht gespeichert werden: "
                                         "die Datenbank speichert nur westeuropäische Zeichen (ISO 8859-1).")
                              .arg(ch, caption),
                          QStringLiteral("character U+%1 not in ISO8859_1 (%2)").arg(int(typed.at(i).unicode()), 4, 16, QLatin1Char('0')).arg(b.field));
        }
    // Keeps the fieldChanged handler from resetting and repainting this binding while its own
    // value is written.
    m_updating = true;
    try {
        // A line edit's text goes through setText, which leaves parsing to the field; the other
        // editors pass a value.
        if (auto *le = qobject_cast<QLineEdit *>(b.editor))
            f.setText(le->text());
        else if (auto *pe = qobject_cast<QPlainTextEdit *>(b.editor))
            f.setValue(pe->toPlainText());
        else if (auto *cb = qobject_cast<QCheckBox *>(b.editor))
            f.setValue(QVariant(qlonglong(cb->isChecked() ? 1 : 0)));
        else if (auto *co = qobject_cast<QComboBox *>(b.editor)) {
            int i = co->currentIndex();
            // When an editable combo's text no longer equals the current item's text, an exact
            // case-insensitive text match is looked up; with none, the field gets NULL.
            if (co->isEditable() && (i < 0 || co->itemText(i) != co->currentText()))
                i = co->findText(co->currentText(), Qt::MatchFixedString);
            f.setValue(i >= 0 ? co->itemData(i) : QVariant());
        }
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
    // Cleared only after a successful write, so a failed write keeps the editor's text pending.
    b.dirty = false;
}

void FieldBinder::flush()
{
    // A throw stops the loop: bindings already written are clean, and the rest stay dirty for the
    // next try.
    for (Binding &b : m_bindings)
        write(b);
}

// A null editor gives an empty caption.
QString EditorCaption(QWidget *editor) { return editor ? captionOf(editor) : QString(); }

} // namespace db
