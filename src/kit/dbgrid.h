#pragma once
// The kit's data-aware grid (article, material and list forms): a table view on a DataSet whose
// current row follows the dataset and moves it when the user picks a row. Column titles come from
// the fields' labels, also before the dataset was first opened, and each column is at least as
// wide as its title; a click on a title is reported with the column index.

#include <QStringList>
#include <QTableView>

class QAbstractProxyModel;
namespace db { class DataSet; class DataSetModel; class Transaction; }

class TDBGrid : public QTableView
{
    Q_OBJECT
public:
    TDBGrid(db::DataSet *ds, const QStringList &fields, QWidget *parent = nullptr);

    db::DataSet *dataSet() const { return m_ds; }
    db::DataSetModel *dataModel() const { return m_model; }
    // Adds an entry to the grid's context menu.
    QAction *addMenuEntry(const QString &text);
    // Room for all columns side by side.
    QSize sizeHint() const override;

signals:
    void titleClicked(int column);

private:
    void followDataSet();
    db::DataSet *m_ds;
    db::DataSetModel *m_model;
    QAbstractProxyModel *m_view;   // what the grid shows: the model, with its titles while it has no columns
    bool m_syncing = false;
};

// Formats shared by the forms: "#0.00", "#0.000" and "#0.00 EUR" in German notation.
QString formatNumber(const QVariant &v, int places, const QString &suffix = QString());

// The name a company is shown with (its full name, else the first name line, else the short
// name); empty when there is no such company.
QString CompanyName(db::Transaction *tr, qint64 id);
// What a company page shows for its company: "Keine Firma gewählt" without one, else its name
// (or "Firma <ID>" when it has none).
QString CompanyCaption(db::Transaction *tr, qint64 id);
