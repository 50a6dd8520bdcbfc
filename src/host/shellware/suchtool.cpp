/*
 * Builds two search aids over a db::DataSet: a line edit that moves the dataset as the user types,
 * and a modal popup list that moves it to the chosen row. Both search one field with a
 * case-insensitive partial-key locate, so the dataset's current row is both the shared state and
 * the visible result. The popup shows the dataset through a temporary DataSetModel and, in
 * scripted mode, is answered like an input dialog.
 */
#include "suchtool.h"

#include "dialogs.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dberror.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QHeaderView>
#include <QVBoxLayout>

namespace Suchtool {

QLineEdit *CreateSuchForm(QWidget *form, db::DataSet *dataset, const QString &field)
{
    auto *edit = new QLineEdit(form);
    edit->setObjectName(QStringLiteral("SuchEdit"));
    edit->setPlaceholderText(QStringLiteral("Suchen\u2026"));
    edit->setToolTip(QStringLiteral("Schnellsuche: Anfang des Eintrags eintippen"));
    edit->setClearButtonEnabled(true);
    // A guarded pointer, so once the dataset is gone the lambda sees null and does nothing.
    QPointer<db::DataSet> ds(dataset);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [ds, field](const QString &text) {
        // An empty text leaves the dataset where it is, and nothing moves while a record is being
        // edited.
        if (!ds || !ds->isOpen() || text.isEmpty() || ds->isEditing())
            return;
        ds->locate(field, text, db::DataSet::LocateCaseInsensitive | db::DataSet::LocatePartialKey);
    });
    return edit;
}

bool PopupSuchForm(int x, int y, QWidget *control, int, db::DataSet *dataset, const QString &field, int,
                   const QString &whenEmpty)
{
    if (!dataset || !dataset->isOpen())
        return false;
    // An empty dataset shows the message and returns false without opening a picker.
    if (dataset->recordCount() == 0) {
        Dialogs::message(control,
                         whenEmpty.isEmpty() ? QStringLiteral("Die Auswahlliste ist leer: Es gibt noch keinen passenden Eintrag.")
                                             : whenEmpty,
                         Dialogs::Icon::Information);
        return false;
    }
    if (Dialogs::isScripted()) {
        Dialogs::Request r;
        r.kind = Dialogs::Kind::Input;
        r.text = QStringLiteral("Auswahl: ") + field;
        const Dialogs::Reply rep = Dialogs::show(control, r);
        if (rep.button != Dialogs::Ok)
            return false;
        // The answered text is located directly; the result is whether a matching row was found.
        return dataset->locate(field, rep.value, db::DataSet::LocateCaseInsensitive | db::DataSet::LocatePartialKey);
    }
    QDialog dlg(control, Qt::Popup);
    auto *lay = new QVBoxLayout(&dlg);
    lay->setContentsMargins(2, 2, 2, 2);
    auto *edit = new QLineEdit(&dlg);
    auto *view = new QTableView(&dlg);
    // Model and dialog live on the stack for the length of exec(), which lets the lambdas below
    // capture them by reference.
    db::DataSetModel model(dataset);
    model.setColumns({field});
    view->setModel(&model);
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(edit);
    lay->addWidget(view);
    // View rows are used as record numbers in both directions: selectRow(recNo()) here and
    // moveTo(row()) when picking.
    if (dataset->recNo() >= 0)
        view->selectRow(dataset->recNo());
    QObject::connect(edit, &QLineEdit::textEdited, &dlg, [&](const QString &t) {
        // Each keystroke moves the dataset itself; only a successful locate moves the selection.
        if (dataset->locate(field, t, db::DataSet::LocateCaseInsensitive | db::DataSet::LocatePartialKey))
            view->selectRow(dataset->recNo());
    });
    QObject::connect(view, &QTableView::activated, &dlg, [&](const QModelIndex &i) {
        dataset->moveTo(i.row());
        dlg.accept();
    });
    // Enter accepts even with no current index, leaving the dataset on the last located row and
    // returning true.
    QObject::connect(edit, &QLineEdit::returnPressed, &dlg, [&]() {
        const QModelIndex i = view->currentIndex();
        if (i.isValid())
            dataset->moveTo(i.row());
        dlg.accept();
    });
    // At least 200 pixels wide, or the control's width when wider; always 240 high.
    dlg.resize(qMax(200, control ? control->width() : 200), 240);
    // (x, y) is relative to the control; without a control it is taken as a screen position.
    dlg.move(control ? control->mapToGlobal(QPoint(x, y)) : QPoint(x, y));
    edit->setFocus();
    return dlg.exec() == QDialog::Accepted;
}

} // namespace Suchtool
