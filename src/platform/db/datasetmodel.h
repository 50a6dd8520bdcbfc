#pragma once
// A DataSet as a table model for grids. Rows arrive as the view asks for them (canFetchMore /
// fetchMore), so a long list shows at once.

#include "db_global.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace db {

class DataSet;

class FD_DB_EXPORT DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *ds, QObject *parent = nullptr);

    // The fields shown, in order; empty shows every visible field.
    void setColumns(const QStringList &fields);
    QString columnField(int column) const;
    int columnIndexOf(const QString &field) const;
    DataSet *dataSet() const { return m_ds; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Cells the user may edit (opt-in; by default the model is read-only): the columns of these
    // fields, while the dataset allows changes and the field is not read-only. An edit moves the
    // dataset to the row (posting a pending edit of another row), puts it into edit state and sets
    // the field through its text conversion (Field::setText, so the field's own set-text rule
    // validates). A failing edit leaves the field as it was (the edit state is undone when the
    // edit started it) and returns false.
    void setEditableFields(const QStringList &fields);
    QStringList editableFields() const { return m_editable; }
    // Runs each cell edit; returns false when it failed. The runner reports the failure (a form
    // shows it as a message); the default one swallows it and only returns false.
    using EditRunner = std::function<bool(const std::function<void()> &edit)>;
    void setEditRunner(EditRunner runner) { m_runner = std::move(runner); }

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void rebuildColumns();
    QPointer<DataSet> m_ds;
    QStringList m_wanted;
    QVector<int> m_cols;
    bool m_inReset = false;
    QStringList m_editable;
    EditRunner m_runner;
};

} // namespace db
