#pragma once
// Data pipelines: where a report's rows come from. The layout engine reads rows by number, so a
// page can be laid out again from any earlier row (the preview paints pages in any order, the PDF
// writer counts the pages before it paints them) without reading the database twice.
#include "platform/report/reportmodel.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSet;
}

namespace report {

class FD_REPORT_EXPORT Pipeline
{
public:
    virtual ~Pipeline();

    // (Re)opens the rows from the start. A sub-report's pipeline is opened once per outer row
    // after setParameter() has handed over the outer row's value.
    virtual void open() = 0;
    virtual void close() {}
    virtual void setParameter(const QString &name, const QVariant &value);

    // Makes row `row` readable (0-based, rows are asked for in rising order the first time);
    // false when the data has fewer rows.
    virtual bool fetch(int row) = 0;
    // The column of a field name (case-insensitive), -1 when the pipeline has no such field.
    virtual int column(const QString &field) const = 0;
    // The value of a fetched row; an invalid QVariant for an unknown column.
    virtual QVariant value(int row, int column) const = 0;
    // Field names, for the designer's field lists.
    virtual QStringList fieldNames() const = 0;
};

// A pipeline over a db::DataSet of the print module. The dataset's own calculated fields
// (onCalcFields) are ordinary columns here; calculated() adds fields computed from a row by the
// module (e.g. a type name looked up from the row's type). Opening opens the dataset (its macros
// and parameters set by the module before), fetching reads further rows in batches.
class FD_REPORT_EXPORT DataSetPipeline : public Pipeline
{
public:
    // `dataset` stays the module's; `closeAfter` closes it again on close().
    explicit DataSetPipeline(db::DataSet *dataset, bool closeAfter = false);
    ~DataSetPipeline() override;

    using Calc = std::function<QVariant(const DataSetPipeline &, int row)>;
    void calculated(const QString &name, Calc fn);
    // A column's value of a row, by name, for Calc functions.
    QVariant valueOf(int row, const QString &field) const;

    db::DataSet *dataset() const { return m_ds; }

    void open() override;
    void close() override;
    void setParameter(const QString &name, const QVariant &value) override;
    bool fetch(int row) override;
    int column(const QString &field) const override;
    QVariant value(int row, int column) const override;
    QStringList fieldNames() const override;

private:
    db::DataSet *m_ds;
    bool m_closeAfter;
    std::vector<std::pair<QString, Calc>> m_calc;
};

// Rows held in memory: the designer's sample data, tests, and modules that build their rows in
// code.
class FD_REPORT_EXPORT MemoryPipeline : public Pipeline
{
public:
    explicit MemoryPipeline(QStringList fields, std::vector<std::vector<QVariant>> rows = {});
    void addRow(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    // For a sub-report: only rows whose `keyField` equals the parameter's value are visible.
    void filterBy(const QString &parameter, const QString &keyField);

    void open() override;
    void setParameter(const QString &name, const QVariant &value) override;
    bool fetch(int row) override;
    int column(const QString &field) const override;
    QVariant value(int row, int column) const override;
    QStringList fieldNames() const override { return m_fields; }

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<int> m_visible;   // row numbers passing the filter
    QString m_param, m_keyField;
    QVariant m_paramValue;
};

} // namespace report
