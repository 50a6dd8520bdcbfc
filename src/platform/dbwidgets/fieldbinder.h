#pragma once
// Connects fields of a DataSet to editors: the editors show the current record, typing puts the
// dataset into edit state, and before a post the typed texts go into the fields.
// Supported editors: QLineEdit, QPlainTextEdit, QCheckBox (0/1), QComboBox (a lookup: item text
// shown, item data stored; an editable combo with a text not in its list stores NULL).

#include "platform/db/db_global.h"

#include <QObject>
#include <QPointer>
#include <QVector>

class QWidget;

namespace db {

class DataSet;

class FD_DB_EXPORT FieldBinder : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinder(DataSet *ds, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_ds; }
    void bind(QWidget *editor, const QString &field);
    void unbind(QWidget *editor);
    // Shows the current record in every editor; while the record is being edited, an editor
    // whose typed text is not yet written into its field keeps that text.
    void refresh();
    // Writes the editors that the user changed into the fields (done before each post).
    void flush();
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Read-only editors still show every value, readable: text editors refuse typing, check
    // boxes and lookups are switched off. Also applies to editors bound later.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // While suspended the editors are not refreshed (a dataset being opened moves many times);
    // resuming shows the current record once. The editors keep their enabled state.
    void setSuspended(bool on);
    bool isSuspended() const { return m_suspended; }

private:
    struct Binding
    {
        QPointer<QWidget> editor;
        QString field;
        bool dirty = false;
        bool ownReadOnly = false; // read-only by the form's own choice (computed columns)
    };
    void show(Binding &b);
    void showAll(bool keepTyped);
    void applyReadOnly(Binding &b);
    void write(Binding &b);
    void userEdited(QWidget *editor);

    DataSet *m_ds;
    QVector<Binding> m_bindings;
    bool m_updating = false;
    bool m_enabled = true;
    bool m_suspended = false;
    bool m_readOnly = false;
};

// The caption a user sees for an editor: its accessible name, the label that names it as buddy,
// the label of its form row, or the label to its left in a grid; empty when there is none.
FD_DB_EXPORT QString EditorCaption(QWidget *editor);

} // namespace db
