/*
 * Implements two row sources for the layout engine. DataSetPipeline reads through a dataset,
 * fetching further rows in batches until the asked row exists, and appends module-computed columns
 * after the dataset's own: an index at or beyond the dataset's field count selects a Calc by its
 * offset. MemoryPipeline keeps all rows and on open() builds the list of row numbers passing an
 * optional key filter; value() maps a visible row through that list. For a sub-report
 * setParameter() comes before open(), so the filter or dataset parameter holds the outer row's
 * value.
 */
#include "platform/report/pipeline.h"

#include "platform/db/dataset.h"

namespace report {

Pipeline::~Pipeline() = default;

void Pipeline::setParameter(const QString &, const QVariant &) {}

// ---------------------------------------------------------------------------------------------

DataSetPipeline::DataSetPipeline(db::DataSet *dataset, bool closeAfter) : m_ds(dataset), m_closeAfter(closeAfter) {}

DataSetPipeline::~DataSetPipeline() = default;

void DataSetPipeline::calculated(const QString &name, Calc fn)
{
    // Names are stored upper-cased; column() compares them case-insensitively anyway.
    m_calc.emplace_back(name.toUpper(), std::move(fn));
}

QVariant DataSetPipeline::valueOf(int row, const QString &field) const
{
    return value(row, column(field));
}

void DataSetPipeline::open()
{
    // An already open dataset is not opened again.
    if (!m_ds->isOpen())
        m_ds->open();
}

void DataSetPipeline::close()
{
    if (m_closeAfter)
        m_ds->close();
}

void DataSetPipeline::setParameter(const QString &name, const QVariant &value)
{
    // A sub-report's dataset is reopened with the outer row's value.
    m_ds->close();
    // open() skips an open dataset, so the close above is what makes the next open() run with this
    // value.
    m_ds->setParam(name, value);
}

bool DataSetPipeline::fetch(int row)
{
    if (row < 0)
        return false;
    // Fetches at least 512 rows at a time until the row exists or everything is read; e.g. row
    // 1000 from 0 records with a batch of 100 takes two fetches of 512 if each adds the full
    // amount.
    while (m_ds->recordCount() <= row && !m_ds->allFetched())
        m_ds->fetchMore(std::max(m_ds->fetchBatch(), 512));
    return row < m_ds->recordCount();
}

int DataSetPipeline::column(const QString &field) const
{
    // A dataset field wins over a calculated field of the same name.
    const int c = m_ds->fieldIndex(field);
    if (c >= 0)
        return c;
    for (size_t i = 0; i < m_calc.size(); ++i)
        if (m_calc[i].first.compare(field, Qt::CaseInsensitive) == 0)
            return m_ds->fieldCount() + int(i);
    return -1;
}

QVariant DataSetPipeline::value(int row, int column) const
{
    if (column < 0)
        return QVariant();
    const int n = m_ds->fieldCount();
    if (column < n)
        return m_ds->rowValue(row, column);
    const size_t i = size_t(column - n);
    // The Calc runs on every read; indices past the calculated fields give an invalid value.
    return i < m_calc.size() ? m_calc[i].second(*this, row) : QVariant();
}

QStringList DataSetPipeline::fieldNames() const
{
    // Calculated names follow the dataset's, in the order added and upper-cased.
    QStringList out = m_ds->fieldNames();
    for (const auto &c : m_calc)
        out << c.first;
    return out;
}

// ---------------------------------------------------------------------------------------------

MemoryPipeline::MemoryPipeline(QStringList fields, std::vector<std::vector<QVariant>> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

void MemoryPipeline::filterBy(const QString &parameter, const QString &keyField)
{
    m_param = parameter;
    m_keyField = keyField;
}

void MemoryPipeline::open()
{
    m_visible.clear();
    // Without a key field, or with one not among the fields, every row is visible.
    const int key = m_keyField.isEmpty() ? -1 : column(m_keyField);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (key >= 0) {
            const auto &r = m_rows[i];
            // A row too short for the key column is hidden, as is one whose key differs from the
            // parameter value; before any setParameter() that value is an invalid QVariant.
            if (size_t(key) >= r.size() || r[size_t(key)] != m_paramValue)
                continue;
        }
        m_visible.push_back(int(i));
    }
}

void MemoryPipeline::setParameter(const QString &name, const QVariant &value)
{
    // Other parameter names are ignored; the value takes effect only at the next open().
    if (name.compare(m_param, Qt::CaseInsensitive) == 0)
        m_paramValue = value;
}

bool MemoryPipeline::fetch(int row)
{
    // Only rows visible since the last open() count, so before open() no row can be fetched.
    return row >= 0 && size_t(row) < m_visible.size();
}

int MemoryPipeline::column(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant MemoryPipeline::value(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_visible.size() || column < 0)
        return QVariant();
    const auto &r = m_rows[size_t(m_visible[size_t(row)])];
    // Rows shorter than the column give an invalid value.
    return size_t(column) < r.size() ? r[size_t(column)] : QVariant();
}

} // namespace report
