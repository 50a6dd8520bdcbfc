/*
 * Lets the user edit a number mask while watching its result. The constructor fills the example
 * list from kit::NumberMaskExamples. After that, every change of the mask text or the test counter
 * reruns evaluate, which passes both values and the current date and time to
 * kit::EvaluateNumberMask and shows the returned text. A double-click, Enter or space on an
 * example copies its mask into the editor through TakeExample. Reset puts back the mask the dialog
 * was opened with, and OK stays disabled while the text equals that mask.
 */
#include "nummaskdlg.h"
#include "ui_nummaskdlg.h"

#include "kit/numbermask.h"

#include <QDateTime>
#include <QKeyEvent>

TNumMaskDlg::TNumMaskDlg(const QString &mask, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::NumMaskDlg>()), m_original(mask)
{
    ui->setupUi(this);
    edFormat = ui->edFormat;
    btnReset = ui->btnReset;
    lbBeispiele = ui->lbBeispiele;
    seTestzaehler = ui->seTestzaehler;
    edResultat = ui->edResultat;
    // Named buttons with German captions, in the order the platform puts OK and Cancel.
    btnOK = ui->buttonBox->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = ui->buttonBox->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    edFormat->setText(mask);
    // Each line is split at its first '=': "A=B" shows the caption "A" and keeps the mask "B" in
    // UserRole and in the tooltip.
    for (const QString &line : kit::NumberMaskExamples()) {
        const int eq = line.indexOf(QLatin1Char('='));
        auto *item = new QListWidgetItem(line.left(eq), lbBeispiele);
        item->setData(Qt::UserRole, line.mid(eq + 1));
        item->setToolTip(line.mid(eq + 1));
    }
    lbBeispiele->installEventFilter(this);

    connect(btnReset, &QPushButton::clicked, this, [this] { edFormat->setText(m_original); });
    connect(edFormat, &QLineEdit::textChanged, this, &TNumMaskDlg::evaluate);
    connect(seTestzaehler, &QSpinBox::valueChanged, this, &TNumMaskDlg::evaluate);
    connect(lbBeispiele, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { TakeExample(lbBeispiele->row(item)); });

    // Run once here so the preview and the disabled OK button match the opening mask.
    evaluate();
    // Every example in sight; the dialog as short as that allows.
    lbBeispiele->setMinimumHeight(lbBeispiele->sizeHintForRow(0) * lbBeispiele->count() + 2 * lbBeispiele->frameWidth() + 4);
    resize(width(), 0);
}

TNumMaskDlg::~TNumMaskDlg() = default;

QString TNumMaskDlg::Mask() const { return edFormat->text(); }

void TNumMaskDlg::TakeExample(int row)
{
    QListWidgetItem *item = lbBeispiele->item(row);
    if (item)
        edFormat->setText(item->data(Qt::UserRole).toString());
}

bool TNumMaskDlg::eventFilter(QObject *obj, QEvent *ev)
{
    // Enter or space on an example takes it, as a double-click does.
    if (obj == lbBeispiele && ev->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(ev)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (lbBeispiele->currentRow() >= 0)
                TakeExample(lbBeispiele->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void TNumMaskDlg::evaluate()
{
    edResultat->setText(kit::EvaluateNumberMask(edFormat->text(), seTestzaehler->value(), QDateTime::currentDateTime()));
    edResultat->setCursorPosition(0);
    // Reset therefore disables OK again, and so does typing the original text back.
    btnOK->setEnabled(edFormat->text() != m_original);
}
