/*
 * A data-aware table view whose model is the dataset's model behind a proxy that supplies column
 * titles before the dataset first opens. The grid's current row and the dataset's record are kept
 * in step both ways, and the m_syncing flag stops each direction from echoing the other. Free
 * helpers format numbers in German notation and look up the name a company is shown with.
 */
#include "dbgrid.h"

#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include "kit/formfit.h"

#include <QAction>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPointer>

namespace {
// The dataset's model learns its columns when the dataset first opens; until then this shows the
// wanted fields' titles over an empty grid, so that a page without data still says what it lists.
class TitledModel : public QIdentityProxyModel
{
public:
    TitledModel(db::DataSet *ds, const QStringList &fields, QObject *parent)
        : QIdentityProxyModel(parent), m_ds(ds), m_fields(fields)
    {
    }
    // Child indexes have no columns. While the source has none (the dataset was never opened), the
    // wanted fields count, so ["ID","NAME"] shows two empty columns.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        const int n = QIdentityProxyModel::columnCount(parent);
        return n > 0 ? n : int(m_fields.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        // Applies only while the source has no columns: the field's label, else the field name
        // itself.
        if (orientation == Qt::Horizontal && sourceModel() && sourceModel()->columnCount() == 0) {
            if (role != Qt::DisplayRole || section < 0 || section >= m_fields.size())
                return QVariant();
            // The QPointer turns a deleted dataset into an empty label, so the field name is shown
            // instead.
            const QString label = m_ds ? m_ds->props(m_fields.at(section)).label : QString();
            return label.isEmpty() ? m_fields.at(section) : label;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    QPointer<db::DataSet> m_ds;
    QStringList m_fields;
};
} // namespace

TDBGrid::TDBGrid(db::DataSet *ds, const QStringList &fields, QWidget *parent) : QTableView(parent), m_ds(ds)
{
    m_model = new db::DataSetModel(ds, this);
    m_model->setColumns(fields);
    m_view = new TitledModel(ds, fields, this);
    m_view->setSourceModel(m_model);
    setModel(m_view);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // Row height is the font height plus 6 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // A title click is passed on as titleClicked with the header section's index.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::titleClicked);
    kit::FitColumns(this);
    connect(ds, &db::DataSet::currentChanged, this, &TDBGrid::followDataSet);
    connect(ds, &db::DataSet::reset, this, &TDBGrid::followDataSet);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        // Skips moves made by followDataSet itself (m_syncing), invalid indexes, a closed dataset
        // and a row the dataset already stands on, so moveTo runs only for a real user choice.
        if (m_syncing || !cur.isValid() || !m_ds->isOpen() || cur.row() == m_ds->recNo())
            return;
        m_ds->moveTo(cur.row());
    });
}

QSize TDBGrid::sizeHint() const
{
    const QSize base = QTableView::sizeHint();
    // At least the width all columns need side by side.
    return QSize(qMax(base.width(), kit::FullWidth(this)), base.height());
}

QAction *TDBGrid::addMenuEntry(const QString &text)
{
    auto *a = new QAction(text, this);
    addAction(a);
    return a;
}

void TDBGrid::followDataSet()
{
    // While set, the current-row handler ignores this selection change, so the dataset is not
    // moved back to where it came from.
    m_syncing = true;
    const int row = m_ds->isOpen() ? m_ds->recNo() : -1;
    if (row >= 0 && row < m_view->rowCount()) {
        // Keeps the user's column; column 0 when none is current.
        const int col = qMax(0, currentIndex().column());
        selectionModel()->setCurrentIndex(m_view->index(row, col),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}

QString formatNumber(const QVariant &v, int places, const QString &suffix)
{
    // NULL and invalid values give an empty text.
    if (v.isNull() || !v.isValid())
        return QString();
    const QLocale german(QLocale::German, QLocale::Germany);
    QString text;
    // Only a true Decimal takes the exact path; if rescaling fails it falls back to its double
    // value.
    if (v.canConvert<db::Decimal>() && v.userType() == qMetaTypeId<db::Decimal>()) {
        bool ok = false;
        const db::Decimal d = v.value<db::Decimal>().rescaled(places, &ok);
        text = ok ? d.toString(german) : german.toString(v.value<db::Decimal>().toDouble(), 'f', places);
    } else {
        // Example: 1234.5 with 2 places and suffix " EUR" gives "1.234,50 EUR"; the suffix is
        // appended as given, blank included.
        text = german.toString(v.toDouble(), 'f', places);
    }
    return suffix.isEmpty() ? text : text + suffix;
}

QString CompanyName(db::Transaction *tr, qint64 id)
{
    // Without a transaction, without a database or with an ID of 0 or less, no query runs.
    if (!tr || !tr->database() || id <= 0)
        return QString();
    tr->ensureStarted();
    // Takes the trimmed full name if it is not blank, else the first name line, else the short
    // name; simplified() folds inner runs of blanks into one.
    return db::Query::selectValue(*tr,
                                  QStringLiteral("select coalesce(nullif(trim(BEZEICHNUNG), ''), nullif(trim(NAME1), ''), "
                                                 "KURZBEZEICHNUNG) from FIRMEN where ID = :ID"),
                                  {{QStringLiteral("ID"), QVariant(qlonglong(id))}})
        .toString()
        .simplified();
}

QString CompanyCaption(db::Transaction *tr, qint64 id)
{
    if (id <= 0)
        return QStringLiteral("Keine Firma gewählt");
    const QString name = CompanyName(tr, id);
    // An empty name, for example when no transaction was given, gives "Firma 17" for ID 17.
    return name.isEmpty() ? QStringLiteral("Firma %1").arg(id) : name;
}
