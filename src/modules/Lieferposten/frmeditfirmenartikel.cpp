/*
 * A dialog for one price row of a customer. The user picks an article from a search popup by name
 * or by number, picks a representative from a list of employees, types a price with a decimal
 * comma, and adds a remark. The caller fills the dialog through the setters, runs it, and reads
 * the results through artikelId, vertreterId, preis and bemerkung. accept keeps the dialog open
 * until article, representative and price are valid. Articles and representatives are read through
 * the transaction given to the constructor, which must stay usable while the dialog exists.
 */
#include "frmeditfirmenartikel.h"
#include "ui_frmeditfirmenartikel.h"

#include "host/shellware/dialogs.h"
#include "host/shellware/suchtool.h"
#include "host/shellware/systools.h"
#include "kit/guarded.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>

TFrmEditFirmenArtikel::TFrmEditFirmenArtikel(db::Transaction *read, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmEditFirmenArtikel>()), m_read(read)
{
    ui->setupUi(this);
    // The buttons of a button box have no names in Designer.
    ui->buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    ui->buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    ui->buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // Lets eventFilter drop keys that the price field does not take.
    ui->edPreis->installEventFilter(this);

    QArtikel = new db::DataSet(this);
    QArtikel->setObjectName(QStringLiteral("QArtikel"));
    QArtikel->setSelectSql(QStringLiteral("select A.ID, A.BEZEICHNUNG, A.DIZEVAVO from ARTIKEL A where A.AKTIV = 1 @@Order@"));
    QArtikel->setTransaction(read);
    // The article list is only read for picking; it allows no kind of update.
    QArtikel->setAllowedUpdateKinds(0);
    // Both buttons run PickArtikel, the first by name and the second by number.
    connect(ui->btnedArtikel, &QToolButton::clicked, this, kit::Guard(this, "TFrmEditFirmenArtikel.PickArtikel", [this] { PickArtikel(false); }));
    connect(ui->btnedVelora, &QToolButton::clicked, this, kit::Guard(this, "TFrmEditFirmenArtikel.PickArtikel", [this] { PickArtikel(true); }));
    LoadVertreter();
}

TFrmEditFirmenArtikel::~TFrmEditFirmenArtikel() = default;

void TFrmEditFirmenArtikel::LoadVertreter()
{
    // The representatives: employees not deleted, "Nachname, Vorname Anrede".
    try {
        // Starts the read transaction if needed before the query uses it.
        m_read->ensureStarted();
        db::Query q(m_read->database(), m_read);
        // Each part carries its separator inside the coalesce, so a missing part drops its
        // separator too: without a last name the text begins at the first name. Trimming removes
        // the trailing space left when ANREDE is empty. order by 2 sorts by this text.
        q.setSql(QStringLiteral(
            "select ID, cast(coalesce(NACHNAME || ', ', '') || coalesce(VORNAME || ' ', '') || coalesce(ANREDE, '') "
            "as varchar(110)) as NAME from PERSON where TYP = 1 and DD is NULL order by 2"));
        q.open();
        while (!q.eof()) {
            // Each item keeps the person ID as its data; setVertreter finds it there and
            // vertreterId returns it.
            ui->cbVertreter->addItem(q.fieldValue(1).toString().trimmed(), QVariant(q.fieldValue(0).toLongLong()));
            q.next();
        }
    } catch (...) {
        // The dialog still opens; the protocol names the failure.
        Systools::HandleException(QStringLiteral("TFrmEditFirmenArtikel.FormCreate"), this, true);
    }
    // Nothing is preselected, so a new row must get a representative before accept passes.
    ui->cbVertreter->setCurrentIndex(-1);
}

void TFrmEditFirmenArtikel::setArtikel(qint64 id, const QString &bezeichnung, const QString &dizevavo)
{
    m_artikelId = id;
    ui->edArtikel->setText(bezeichnung);
    // Shows the start of a long article name.
    ui->edArtikel->setCursorPosition(0);
    ui->edVelora->setText(dizevavo);
}

void TFrmEditFirmenArtikel::setVertreter(qint64 personId)
{
    // A person not in the list makes findData return -1, which leaves no selection; accept then
    // asks for one.
    ui->cbVertreter->setCurrentIndex(ui->cbVertreter->findData(QVariant(personId)));
}

qint64 TFrmEditFirmenArtikel::vertreterId() const
{
    // 0 stands for no selection.
    return ui->cbVertreter->currentIndex() >= 0 ? ui->cbVertreter->currentData().toLongLong() : 0;
}

void TFrmEditFirmenArtikel::setPreisText(const QString &text) { ui->edPreis->setText(text); }
QString TFrmEditFirmenArtikel::preisText() const { return ui->edPreis->text(); }

bool TFrmEditFirmenArtikel::preis(db::Decimal *value) const
{
    bool ok = false;
    // Parses with the German locale, so the comma is the decimal separator: "12,50" gives 12.50.
    // The value is written only when parsing succeeds; a null pointer just checks the text.
    const db::Decimal d = db::Decimal::parse(ui->edPreis->text(), 4, &ok, QLocale(QLocale::German, QLocale::Germany));
    if (ok && value)
        *value = d;
    return ok;
}

// The remark is cut to 80 characters.
void TFrmEditFirmenArtikel::setBemerkung(const QString &text) { ui->edBemerkung->setText(text.left(80)); }
QString TFrmEditFirmenArtikel::bemerkung() const { return ui->edBemerkung->text(); }

void TFrmEditFirmenArtikel::PickArtikel(bool byNumber)
{
    // Closed first so that the new order macro applies when it opens again: by number sorts by
    // DizevaVo, by name by Bezeichnung.
    QArtikel->close();
    QArtikel->setMacro(QStringLiteral("Order"),
                       byNumber ? QStringLiteral("order by A.DizevaVo ") : QStringLiteral("order by A.Bezeichnung "));
    QArtikel->open();
    // The popup starts on the article already chosen.
    if (m_artikelId > 0)
        QArtikel->locate(QStringLiteral("ID"), m_artikelId);
    QLineEdit *at = byNumber ? ui->edVelora : ui->edArtikel;
    // The article is taken only when the popup returns true and a record is current; otherwise the
    // fields stay as they were.
    if (Suchtool::PopupSuchForm(0, at->height(), at, 0, QArtikel, byNumber ? QStringLiteral("DIZEVAVO") : QStringLiteral("BEZEICHNUNG"), 5)
        && QArtikel->recNo() >= 0) {
        setArtikel(QArtikel->fieldByName(QStringLiteral("ID")).value().toLongLong(),
                   QArtikel->fieldByName(QStringLiteral("BEZEICHNUNG")).value().toString(),
                   QArtikel->fieldByName(QStringLiteral("DIZEVAVO")).value().toString());
    }
}

void TFrmEditFirmenArtikel::accept()
{
    // Checks article, then representative, then price. The first field that fails gets the focus,
    // and the dialog stays open.
    if (m_artikelId <= 0) {
        ui->edArtikel->setFocus();
        Dialogs::message(this, QStringLiteral("Bitte Artikel auswählen"));
        return;
    }
    if (vertreterId() == 0) {
        ui->cbVertreter->setFocus();
        Dialogs::message(this, QStringLiteral("Bitte Vertreter eingeben"));
        return;
    }
    if (!preis(nullptr)) {
        ui->edPreis->setFocus();
        ui->edPreis->selectAll();
        Dialogs::message(this,
                         QStringLiteral("\u201E%1\u201C ist kein gültiger Preis. Bitte den Preis mit Komma eingeben, z. B. 12,50.")
                             .arg(ui->edPreis->text()),
                         Dialogs::Icon::Warning);
        return;
    }
    QDialog::accept();
}

bool TFrmEditFirmenArtikel::eventFilter(QObject *watched, QEvent *event)
{
    // The price takes digits, the comma and backspace; other typed characters are dropped.
    if (watched == ui->edPreis && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QString t = k->text();
        // Only printable text typed without Ctrl or Alt is checked, so backspace, arrows and
        // shortcuts pass. Text that arrives another way is still checked by preis() in accept.
        if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            for (QChar c : t)
                if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(','))
                    return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
