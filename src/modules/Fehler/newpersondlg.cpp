/*
 * Implements the new-contact dialog. setup splits the typed text into surname, first name and
 * salutation, and copies the address fields from the record. Edited name and place fields are
 * capitalised when left, and the salutation completes from the global "Anrede" list. OK checks the
 * three required names and, for contacts, the date of birth, then writes everything back to the
 * record and marks it pending. Nothing is stored in the database here. Execute runs the dialog
 * modally and returns true for result 1.
 */
#include "newpersondlg.h"
#include "ui_newpersondlg.h"

#include "datepopup.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/dialogs.h"
#include "kit/entry/dateentry.h"
#include "kit/entry/inputfilter.h"
#include "kit/guarded.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Trimmed, first letter upper case.
QString Capitalised(const QString &text)
{
    // Only the first character changes case: "  mcDonald " becomes "McDonald".
    QString t = text.trimmed();
    if (!t.isEmpty())
        t[0] = t.at(0).toUpper();
    return t;
}

} // namespace

TNewPersonDlg::Name TNewPersonDlg::SplitName(const QString &typed)
{
    const QString text = Capitalised(typed);
    Name n;
    // With a comma, the surname is the text before it; after it, the first word is the first name
    // and the rest is the salutation. For example, "schmidt, karl" gives Schmidt / Karl / empty.
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        n.nachname = text.left(comma);
        const QString rest = text.mid(comma + 1).trimmed();
        const int blank = rest.indexOf(QLatin1Char(' '));
        n.vorname = blank < 0 ? rest : rest.left(blank);
        n.anrede = blank < 0 ? QString() : rest.mid(blank + 1);
    } else if (const int blank = text.indexOf(QLatin1Char(' ')); blank >= 0) {
        n.nachname = text.left(blank);
        n.anrede = text.mid(blank + 1);
    } else {
        n.nachname = text;
    }
    // Each part is capitalised again because the text as a whole only had its first letter raised.
    n.nachname = Capitalised(n.nachname);
    n.vorname = Capitalised(n.vorname);
    n.anrede = Capitalised(n.anrede);
    return n;
}

TNewPersonDlg::TNewPersonDlg(QWidget *parent)
    : TWin95Form(parent), ui(std::make_unique<Ui::NewPersonDlg>())
{
    ui->setupUi(this);
    edNachname = ui->edNachname;
    edVorname = ui->edVorname;
    cbAnrede = ui->cbAnrede;
    edPlz = ui->edPlz;
    edOrt = ui->edOrt;
    edStrasse = ui->edStrasse;
    edTelefon = ui->edTelefon;
    edGeboren = ui->edGeboren;
    cbAnrede->lineEdit()->setMaxLength(20);

    kit::InputFilter::install(edPlz, kit::InputKind::Plz, [] { return QStringLiteral("D"); });
    kit::InputFilter::install(edTelefon, kit::InputKind::TelefonBlank);
    kit::DateEntryFilter::install(edGeboren);
    // Only these fields are capitalised on focus-out; postcode, telephone and date of birth stay
    // as typed.
    for (QWidget *w : {static_cast<QWidget *>(edNachname), static_cast<QWidget *>(edVorname),
                       static_cast<QWidget *>(edOrt), static_cast<QWidget *>(edStrasse),
                       static_cast<QWidget *>(cbAnrede->lineEdit())})
        w->installEventFilter(this);
    // The salutation's line edit is a child too, so typing there counts as a change. setText does
    // not emit textEdited, so filling the fields in setup marks nothing.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textEdited, this, [this] { m_changed = true; });

    // The salutations of the global list; typing completes to the first one that fits.
    kit::Guarded(this, QStringLiteral("TNewPersonDlg.FormCreate"), [this] {
        TStrings list;
        Dm::DatenModul()->GetGlobalStrings(QStringLiteral("Anrede"), list);
        m_anreden = list.Texts();
    });
    cbAnrede->addItems(m_anreden);
    cbAnrede->setCurrentIndex(-1);
    // The built-in completer is turned off so that only completeAnrede completes.
    cbAnrede->setCompleter(nullptr);
    connect(cbAnrede->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &typed) { completeAnrede(typed); });

    connect(ui->btnKalender, &QToolButton::clicked, this,
            [this] { ShowDatePopup(ui->btnKalender, edGeboren, [this] { m_changed = true; }); });
    connect(ui->btnOK, &QPushButton::clicked, this, kit::Guard(this, "TNewPersonDlg.btnOKClick", [this] { okClick(); }));
    connect(ui->btnAbbrechen, &QPushButton::clicked, this, [this] { cancelClick(); });
}

TNewPersonDlg::~TNewPersonDlg() = default;

void TNewPersonDlg::setup(const QString &typed, TNewPerson *record)
{
    m_record = record;
    const Name n = SplitName(typed);
    edNachname->setText(n.nachname);
    edVorname->setText(n.vorname);
    cbAnrede->setEditText(n.anrede);
    // The typed-length counter starts at the prefilled salutation's length, so only a longer text
    // triggers completion.
    m_anredeTyped = int(n.anrede.size());
    edPlz->setText(record->plz);
    edOrt->setText(record->ort);
    edStrasse->setText(record->strasse);
    edTelefon->setText(record->telefon1);
    edGeboren->setText(record->geboren.isValid() ? record->geboren.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    // Only a contact person is asked for the date of birth.
    const bool geboren = record->typ == 2;
    ui->lblGeboren->setVisible(geboren);
    edGeboren->setVisible(geboren);
    ui->btnKalender->setVisible(geboren);
    // Resetting here means only edits made after setup count as changes.
    m_changed = false;
}

bool TNewPersonDlg::Execute(const QString &typed, TNewPerson &record, QWidget *parent)
{
    TNewPersonDlg dlg(parent);
    dlg.setup(typed, &record);
    return dlg.ShowModal() == 1;
}

void TNewPersonDlg::completeAnrede(const QString &typed)
{
    // Only while typing on: a deleted character is not completed again.
    const bool grown = typed.size() > m_anredeTyped;
    // The completion below uses setText, which does not emit textEdited, so the counter stays at
    // the typed length. Typing "fr" completes to "Frau" and the counter stays at 2.
    m_anredeTyped = int(typed.size());
    if (!grown)
        return;
    for (const QString &a : std::as_const(m_anreden))
        if (a.startsWith(typed, Qt::CaseInsensitive)) {
            QLineEdit *e = cbAnrede->lineEdit();
            e->setText(a);
            // The completed tail is selected, so the next keystroke replaces it.
            e->setSelection(int(typed.size()), int(a.size() - typed.size()));
            return;
        }
}

bool TNewPersonDlg::eventFilter(QObject *obj, QEvent *ev)
{
    if (ev->type() == QEvent::FocusOut)
        if (auto *e = qobject_cast<QLineEdit *>(obj)) {
            const QString t = Capitalised(e->text());
            if (t != e->text())
                e->setText(t);
        }
    return TWin95Form::eventFilter(obj, ev);
}

void TNewPersonDlg::okClick()
{
    // The required fields are checked in this order, and the first empty one gets the focus and
    // the message.
    const struct
    {
        QWidget *control;
        QString text;
        const char *caption;
    } required[] = {
        {edNachname, edNachname->text(), "Nachname"},
        {edVorname, edVorname->text(), "Vorname"},
        {cbAnrede, cbAnrede->currentText(), "Anrede"},
    };
    for (const auto &r : required)
        if (r.text.trimmed().isEmpty()) {
            r.control->setFocus();
            Dialogs::message(this, QStringLiteral("%1 benötigt einen Wert").arg(QLatin1String(r.caption)),
                             Dialogs::Icon::Critical);
            return;
        }
    // An impossible date of birth ("31.02.1970") is refused naming the field, as the defect
    // dialog refuses its dates; the dialog stays open with everything typed.
    QDate geboren;
    // The date is checked only for a contact person who has typed something; an empty field leaves
    // the date invalid.
    if (m_record && m_record->typ == 2 && !edGeboren->text().trimmed().isEmpty()) {
        try {
            geboren = kit::DateFieldSetter(QStringLiteral("Geboren am"))(edGeboren->text()).toDate();
        } catch (...) {
            edGeboren->setFocus();
            edGeboren->selectAll();
            // Rethrown so that closeModal is not reached and the dialog stays open.
            throw;
        }
    }
    if (m_record) {
        TNewPerson &p = *m_record;
        p.nachname = Capitalised(edNachname->text());
        p.vorname = Capitalised(edVorname->text());
        p.anrede = Capitalised(cbAnrede->currentText());
        // The list test ignores case, so "frau" matches an entry "Frau".
        p.anredeAusListe = m_anreden.contains(p.anrede, Qt::CaseInsensitive);
        p.plz = edPlz->text().trimmed();
        p.ort = Capitalised(edOrt->text());
        p.strasse = Capitalised(edStrasse->text());
        p.telefon1 = edTelefon->text().trimmed();
        // For any other person type the date is cleared, whatever the record held.
        p.geboren = p.typ == 2 ? geboren : QDate();
        p.pending = true;
    }
    closeModal(1);
}

void TNewPersonDlg::cancelClick()
{
    // Cancel without an edit leaves the pending flag as it was, so a person accepted earlier stays
    // pending.
    if (m_changed && m_record)
        m_record->pending = false;
    closeModal(2);
}
