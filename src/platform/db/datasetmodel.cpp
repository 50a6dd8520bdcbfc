/*
 * Presents a DataSet as a flat table model for Qt views. The constructor turns the dataset's
 * reset, append, insert, remove and change signals into the model's matching begin/end
 * notifications. m_cols maps each model column to a dataset field index and is rebuilt on every
 * dataset reset and on setColumns. rowCount follows the rows read so far, so the grid grows as
 * canFetchMore/fetchMore read further batches. setData moves the dataset to the row, puts it into
 * edit state and sets the field from text, optionally inside a runner the caller supplies.
 */
#include "datasetmodel.h"

#include "dataset.h"
#include "decimal.h"

namespace db {

DataSetModel::DataSetModel(DataSet *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds)
{
    connect(ds, &DataSet::aboutToReset, this, [this] {
        // m_inReset keeps a second aboutToReset that arrives before its reset from nesting
        // beginResetModel.
        if (!m_inReset) {
            m_inReset = true;
            beginResetModel();
        }
    });
    connect(ds, &DataSet::reset, this, [this] {
        // Columns are rebuilt before endResetModel so views see the new field layout;
        // endResetModel runs only when a matching begin was made.
        rebuildColumns();
        if (m_inReset) {
            m_inReset = false;
            endResetModel();
        }
    });
    connect(ds, &DataSet::aboutToAppendRows, this, [this](int first, int last) {
        // Batches appended while a reset is open are covered by that reset, so no separate insert
        // notification is sent.
        if (!m_inReset)
            beginInsertRows(QModelIndex(), first, last);
    });
    connect(ds, &DataSet::rowsAppended, this, [this] {
        if (!m_inReset)
            endInsertRows();
    });
    connect(ds, &DataSet::aboutToInsertRow, this, [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(ds, &DataSet::rowInserted, this, [this](int) { endInsertRows(); });
    connect(ds, &DataSet::aboutToRemoveRow, this, [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(ds, &DataSet::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        // Skipped for row -1 or when no column is shown; otherwise every shown column of the row
        // is reported.
        if (row >= 0 && !m_cols.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_cols.size()) - 1));
    });
    rebuildColumns();
}

void DataSetModel::setColumns(const QStringList &fields)
{
    beginResetModel();
    m_wanted = fields;
    rebuildColumns();
    endResetModel();
}

void DataSetModel::rebuildColumns()
{
    m_cols.clear();
    if (!m_ds)
        return;
    // Without an explicit list, a field is shown when it has no FieldProps or its props say
    // visible, in dataset order.
    if (m_wanted.isEmpty()) {
        for (int i = 0; i < m_ds->fieldCount(); ++i) {
            const FieldProps *p = m_ds->fieldProps(i);
            if (!p || p->visible)
                m_cols << i;
        }
    } else {
        for (const QString &f : m_wanted) {
            const int i = m_ds->fieldIndex(f);
            // Names the dataset does not know are skipped, so there can be fewer columns than
            // names in the list.
            if (i >= 0)
                m_cols << i;
        }
    }
}

QString DataSetModel::columnField(int column) const
{
    if (!m_ds || column < 0 || column >= m_cols.size())
        return QString();
    return m_ds->columns().at(m_cols[column]).name;
}

int DataSetModel::columnIndexOf(const QString &field) const
{
    // Linear scan over the shown columns, compared case-insensitively; -1 when the field is not
    // shown.
    for (int c = 0; c < m_cols.size(); ++c)
        if (columnField(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    // Only the rows read so far; canFetchMore tells the view that more exist.
    return m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_cols.size();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || index.column() >= m_cols.size())
        return QVariant();
    const int col = m_cols[index.column()];
    if (role == Qt::DisplayRole)
        return m_ds->rowDisplayText(index.row(), col);
    if (role == Qt::EditRole) {
        // An editable cell is edited as the plain text of its value (no display format).
        if (!m_editable.isEmpty() && (flags(index) & Qt::ItemIsEditable))
            return formatValue(m_ds->rowValue(index.row(), col));
        return m_ds->rowValue(index.row(), col);
    }
    if (role == Qt::TextAlignmentRole) {
        const ColumnInfo &c = m_ds->columns().at(col);
        // Integer and decimal columns are right-aligned only when the field has no FieldProps.
        if ((c.isInteger() || c.isDecimal()) && !m_ds->fieldProps(col))
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_ds)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_cols.size())
        return QVariant();
    const int col = m_cols[section];
    const FieldProps *p = m_ds->fieldProps(col);
    if (p && !p->label.isEmpty())
        return p->label;
    return m_ds->columns().at(col).name;
}

void DataSetModel::setEditableFields(const QStringList &fields)
{
    m_editable = fields;
    // Every cell is reported changed because the editable flags may have changed in any row.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_ds || !index.isValid() || index.column() >= m_cols.size() || m_editable.isEmpty())
        return f;
    // A dataset that does not allow modifying keeps every cell read-only, whatever the editable
    // list says.
    if (!(m_ds->allowedUpdateKinds() & DataSet::ukModify))
        return f;
    const int col = m_cols[index.column()];
    const FieldProps *p = m_ds->fieldProps(col);
    if (p && p->readOnly)
        return f;
    if (m_editable.contains(m_ds->columns().at(col).name, Qt::CaseInsensitive))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_ds || !m_ds->isOpen())
        return false;
    const int col = m_cols[index.column()];
    const int row = index.row();
    // A cell confirmed as it was changes nothing (no edit state for an unchanged row).
    if (value.toString() == formatValue(m_ds->rowValue(row, col)) && !(m_ds->isEditing() && m_ds->recNo() == row))
        return true;
    bool startedEdit = false;
    auto edit = [&] {
        // In insert state the dataset is moved even when the row index matches the current one.
        if (m_ds->recNo() != row || m_ds->state() == DataSet::Insert) {
            // Moving on posts the pending edit of the other row; a failure stops here.
            if (!m_ds->moveTo(row))
                return;
        }
        if (!m_ds->isEditing()) {
            m_ds->edit();
            startedEdit = true;
        }
        // Only an edit state this call started is cancelled, so an edit already in progress on the
        // row stays open; the error is then rethrown to the runner or the default catch.
        try {
            m_ds->field(col).setText(value.toString());
        } catch (...) {
            if (startedEdit) {
                startedEdit = false;
                m_ds->cancel();
            }
            throw;
        }
    };
    bool ok;
    if (m_runner) {
        // The runner runs the edit, reports any failure itself and returns whether it succeeded.
        ok = m_runner(edit);
    } else {
        try {
            edit();
            ok = true;
        } catch (...) {
            ok = false;
        }
    }
    // The row is redrawn whatever the outcome, so a rejected edit shows the old value again;
    // guarded in case the row count dropped meanwhile.
    if (row < rowCount())
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return ok;
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    // Only the top level has rows, and only an open dataset that has not read everything can fetch
    // more.
    return !parent.isValid() && m_ds && m_ds->isOpen() && !m_ds->allFetched();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_ds->fetchMore();
}

} // namespace db
