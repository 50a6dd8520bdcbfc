#include "notizdlg.h"
#include "ui_notizdlg.h"

#include "datepopup.h"
#include "notizpage.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/checklist.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/moduleinfo.h"
#include "host/shellware/suchtool.h"
#include "host/shellware/user.h"
#include "kit/entry/dateentry.h"
#include "kit/entry/inputfilter.h"
#include "kit/entry/timeentry.h"
#include "kit/guarded.h"
#include "kit/needscaller.h"
#include "kit/registration.h"
#include "kit/scoped.h"
#include "kit/uiform.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"
#include "platform/dbwidgets/fieldbinder.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

// No form variable: the editor is modal and created per use.
FD_REGISTER_FORM(TFrmFehlerNotizEdit, nullptr);

namespace {

const QString kNoteSelect = QStringLiteral(
    "select N.ID, N.FEHLER_ID, N.FIRMEN_ID, N.STATUS, N.PERSONALID, N.TERMIN, N.BETREFF, N.TEXT, N.FLAG, "
    "N.ANGELEGT_VON, N.DC, N.DM, P.PERSONEN_NAME as PERSONALNAME "
    "from FENOTIZ N left join PERSON P on P.ID = N.PERSONALID where N.ID = :NID");

const QString kNoteInsert = QStringLiteral(
    "insert into FENOTIZ (ID, FEHLER_ID, FIRMEN_ID, STATUS, PERSONALID, TERMIN, BETREFF, TEXT, FLAG, ANGELEGT_VON, DC, DM) "
    "values (:ID, :FEHLER_ID, :FIRMEN_ID, :STATUS, :PERSONALID, :TERMIN, :BETREFF, :TEXT, :FLAG, :ANGELEGT_VON, :DC, :DM)");

// The DM stamp guards against overwriting another user's save of the same note.
const QString kNoteUpdate = QStringLiteral(
    "update FENOTIZ set STATUS = :STATUS, PERSONALID = :PERSONALID, TERMIN = :TERMIN, BETREFF = :BETREFF, "
    "TEXT = :TEXT, FLAG = :FLAG, DM = :DM where ID = :OLD_ID and DM is not distinct from :OLD_DM");

// The employees: persons of type 1, with their address.
const QString kEmployees = QStringLiteral(
    "select P.ID, "
    "case when P.NACHNAME is null then P.VORNAME when P.VORNAME is null then P.NACHNAME "
    "     else P.NACHNAME || ', ' || P.VORNAME end as NAME, "
    "trim(coalesce(P.PLZ || ' ', '') || coalesce(P.ORT || ' ', '') || coalesce(P.STRASSE, '')) as ADRESSE "
    "from PERSON P where P.DD is NULL and P.TYP = 1 order by 2");

// A due date "above 0": the zero day of the old date type counts as none.
bool HasTermin(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return false;
    const QDateTime dt = v.toDateTime();
    return dt.isValid() && dt.date() > QDate(1899, 12, 30);
}

} // namespace

void TFrmFehlerNotizEdit::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Fehlernotitz");
    m.Hint = QStringLiteral("Öffnet den Dialog zur Bearbeitung der Fehlerverfolgung");
    m.Flags = ffModal | ffOnlyOneCanRunning;
    m.Security = fsAll;
}

TFrmFehlerNotizEdit::TFrmFehlerNotizEdit(QWidget *parent)
    : TWin95Form(parent), ui(std::make_unique<Ui::FrmFehlerNotizEdit>())
{
    FMI = new TFormModuleInfo(this);
    Describe(*FMI);
    FMI->OnExecute = [this](TFormModuleInfo *, QWidget *, const QVariantList &args, int) { execute(args); };
    FMI->OnGlobalChanged = [this](TFormModuleInfo *, int flags) { globalChanged(flags); };

    TransRead = new db::Transaction(nullptr, db::Transaction::readParams(), this);
    TransRead->setObjectName(QStringLiteral("TransRead"));
    TransWrite = new db::Transaction(nullptr, db::Transaction::writeParams(), this);
    TransWrite->setObjectName(QStringLiteral("TransWrite"));

    QNotiz = new db::DataSet(this);
    QNotiz->setObjectName(QStringLiteral("QNotiz"));
    QNotiz->setTransaction(TransRead);
    QNotiz->setUpdateTransaction(TransWrite);
    QNotiz->setSelectSql(kNoteSelect);
    QNotiz->setInsertSql(kNoteInsert);
    QNotiz->setUpdateSql(kNoteUpdate);
    QNotiz->setAllowedUpdateKinds(db::DataSet::ukInsert | db::DataSet::ukModify);
    // The key comes from the database's sequence of the table (the one its insert trigger draws
    // from), drawn just before the insert so that the editor knows the new row.
    QNotiz->setGenerator(QStringLiteral("GEN_FENOTIZ_ID"));
    // Saved and committed at once; a failure rolls back and leaves everything typed in the editor.
    QNotiz->setAutoCommit(true);
    for (const char *f : {"PERSONALNAME", "DC", "ANGELEGT_VON"})
        QNotiz->props(QString::fromLatin1(f)).readOnly = true;
    QNotiz->props(QStringLiteral("TERMIN")).label = QStringLiteral("Termin");
    QNotiz->props(QStringLiteral("BETREFF")).label = QStringLiteral("Betreff");
    QNotiz->props(QStringLiteral("TEXT")).label = QStringLiteral("Notiz");
    QNotiz->onNewRecord += [this](db::DataSet &) { newRecord(); };
    QNotiz->beforePost += [](db::DataSet &ds) {
        ds.fieldByName(QStringLiteral("DM")).setValue(QDateTime::currentDateTime());
    };

    QPersonal = new db::DataSet(this);
    QPersonal->setObjectName(QStringLiteral("QPersonal"));
    QPersonal->setTransaction(TransRead);
    QPersonal->setSelectSql(kEmployees);
    QPersonal->setAllowedUpdateKinds(0);

    ui->setupUi(this);
    m_binder = new db::FieldBinder(QNotiz, this);
    m_binder->setObjectName(QStringLiteral("NotizBinder"));
    kit::BindFields(this, {m_binder});

    // Date and time: digits, "." and ":" only; the date is normalised when left, the time as
    // minutes of a day (an invalid time keeps the focus in its edit).
    kit::DateEntryFilter::install(ui->ETermin);
    kit::InputOptions timeKeys;
    timeKeys.dateAcceptsColon = true;
    kit::InputFilter::install(ui->EZeit, kit::InputKind::Datum, {}, timeKeys);
    kit::TimeEntryFilter::install(ui->EZeit);
    const int dateWidth = ui->ETermin->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 14;
    ui->ETermin->setFixedWidth(dateWidth);
    ui->EZeit->setFixedWidth(ui->EZeit->fontMetrics().horizontalAdvance(QStringLiteral("00:000")) + 14);
    ui->EErstellt->setFixedWidth(ui->EErstellt->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:000")) + 14);
    for (QLineEdit *e : {ui->ETermin, ui->EZeit})
        connect(e, &QLineEdit::textEdited, this, [this] { if (!m_loading) ensureEditing(); });

    ui->CLOptionen->setIconSize(QSize(16, 16));
    connect(ui->CLOptionen, &TCheckList::checkChanged, this, [this](int, bool) {
        if (!m_loading)
            kit::Guarded(this, QStringLiteral("TFrmFehlerNotizEdit.CLOptionenClickCheck"), [this] { optionsChanged(); },
                         [this] { showOptions(); });
    });
    connect(ui->BtnTermin, &QToolButton::clicked, this,
            kit::Guard(this, "TFrmFehlerNotizEdit.BtnTerminClick", [this] { calendarClick(); }));
    connect(ui->BtnPersonal, &QToolButton::clicked, this,
            kit::Guard(this, "TFrmFehlerNotizEdit.BtnPersonalClick", [this] { pickEmployee(); }));
    connect(ui->BtnOK, &QPushButton::clicked, this, kit::Guard(this, "TFrmFehlerNotizEdit.BtnOKClick", [this] { SaveData(); }));
    connect(ui->BtnAbbrechen, &QPushButton::clicked, this,
            kit::Guard(this, "TFrmFehlerNotizEdit.BtnCancelClick", [this] { cancelClick(); }));
    // "&Löschen" is offered for existing notes; deleting is done from the notes page.
}

TFrmFehlerNotizEdit::~TFrmFehlerNotizEdit() = default;

void TFrmFehlerNotizEdit::FormCreate()
{
    Dm::DatenModul()->SetupConnections(this, nullptr);
    // Loads the options list through the form's own handler.
    Modinfo::NotifyGlobalChanged(this, 0xFFFF);
}

void TFrmFehlerNotizEdit::showEvent(QShowEvent *e)
{
    TWin95Form::showEvent(e);
    // The note's text is where the user starts.
    QTimer::singleShot(0, ui->MNotiz, [this] { ui->MNotiz->setFocus(); });
    // A note belongs to a defect: opened on its own from the "Module" menu, the editor says where
    // notes are written instead of offering a note that could not be saved.
    if (m_fehlerId <= 0 && m_notizId <= 0 && kit::StandsAlone(this))
        kit::ExplainAndClose(this,
                             QStringLiteral("Eine Fehlernotiz geh\u00F6rt zu einem Fehler. \u00D6ffnen Sie den Fehler in der "
                                            "Fehlerverwaltung (Men\u00FC \u201EModule\u201C) und legen Sie die Notiz auf der Seite "
                                            "\u201EAblauf zur Fehlerbehebung\u201C an."),
                             [this] { return m_fehlerId <= 0 && m_notizId <= 0; });
}

void TFrmFehlerNotizEdit::globalChanged(int flags)
{
    if (!(flags & 2))
        return;
    kit::Guarded(this, QStringLiteral("TFrmFehlerNotizEdit.FMIGlobalChanged"), [this] {
        Dm::DatenModul()->GetStrings(QStringLiteral("APP$FehlerNotizFlags"), m_flags, 1);
        const bool was = m_loading;
        m_loading = true;
        ui->CLOptionen->setItems(m_flags);
        for (int i = 0; i < ui->CLOptionen->count(); ++i)
            ui->CLOptionen->item(i)->setIcon(NoteFlagPicture(int(ui->CLOptionen->Objects(i))));
        m_loading = was;
        const int rowHeight = qMax(ui->CLOptionen->sizeHintForRow(0), 18);
        ui->CLOptionen->setFixedHeight(qMax(1, ui->CLOptionen->count()) * rowHeight + 2 * ui->CLOptionen->frameWidth() + 2);
        showOptions();
    });
}

void TFrmFehlerNotizEdit::execute(const QVariantList &args)
{
    if (!args.isEmpty()) {
        bool ok = false;
        const qint64 id = args.first().toLongLong(&ok);
        if (ok && id != 0)
            m_notizId = id;
    }
    LoadData();
}

void TFrmFehlerNotizEdit::setNotiz_ID(qint64 id)
{
    if (id == m_notizId)
        return;
    m_notizId = id;
    LoadData();
}

void TFrmFehlerNotizEdit::setFehler_ID(qint64 id)
{
    m_fehlerId = id;
    if (m_insert && QNotiz->state() == db::DataSet::Insert)
        QNotiz->fieldByName(QStringLiteral("FEHLER_ID")).setValue(id > 0 ? QVariant(id) : QVariant());
}

void TFrmFehlerNotizEdit::LoadData()
{
    kit::FormLock lock(this);
    m_loading = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_loading};
    if (QNotiz->isEditing())
        QNotiz->cancel();
    QNotiz->close();
    QNotiz->setParam(QStringLiteral("NID"), m_notizId);
    QNotiz->open();
    m_insert = m_notizId < 0;
    if (m_insert) {
        QNotiz->append();
    } else {
        if (QNotiz->recordCount() == 0)
            throw db::DbError(db::DbError::Kind::General,
                              QStringLiteral("Die Notiz %1 ist nicht (mehr) vorhanden.").arg(m_notizId));
        QNotiz->edit();
    }
    ui->BtnLoeschen->setEnabled(!m_insert);
    showTermin();
    showOptions();
    ui->MNotiz->setFocus();
}

void TFrmFehlerNotizEdit::newRecord()
{
    QNotiz->fieldByName(QStringLiteral("ANGELEGT_VON")).setValue(User::CurUser_Name().left(20));
    QNotiz->fieldByName(QStringLiteral("DC")).setValue(QDateTime::currentDateTime());
    QNotiz->fieldByName(QStringLiteral("FEHLER_ID")).setValue(m_fehlerId > 0 ? QVariant(m_fehlerId) : QVariant());
    QNotiz->fieldByName(QStringLiteral("STATUS")).setValue(0);
    QNotiz->fieldByName(QStringLiteral("FLAG")).setValue(0);
}

void TFrmFehlerNotizEdit::showTermin()
{
    const QVariant termin = QNotiz->isOpen() ? QNotiz->fieldByName(QStringLiteral("TERMIN")).value() : QVariant();
    if (HasTermin(termin)) {
        const QDateTime dt = termin.toDateTime();
        ui->ETermin->setText(dt.date().toString(QStringLiteral("dd.MM.yyyy")));
        ui->EZeit->setText(dt.time().toString(QStringLiteral("HH:mm")));
    } else {
        ui->ETermin->clear();
        ui->EZeit->clear();
    }
}

void TFrmFehlerNotizEdit::showOptions()
{
    const qint64 flag = QNotiz->isOpen() && QNotiz->recordCount() > 0
                            ? QNotiz->fieldByName(QStringLiteral("FLAG")).value().toLongLong()
                            : 0;
    QList<qint64> on;
    for (int b : NoteFlagBits(flag))
        on << b;
    const bool was = m_loading;
    m_loading = true;
    ui->CLOptionen->SetCheckedObjects(on);
    m_loading = was;
}

void TFrmFehlerNotizEdit::optionsChanged()
{
    ensureEditing();
    qint64 mask = 0;
    for (qint64 bit : ui->CLOptionen->CheckedObjects())
        if (bit >= 0 && bit < 31)
            mask |= qint64(1) << bit;
    QNotiz->fieldByName(QStringLiteral("FLAG")).setValue(mask);
}

void TFrmFehlerNotizEdit::ensureEditing()
{
    if (QNotiz->isOpen() && !QNotiz->isEditing())
        QNotiz->edit();
}

void TFrmFehlerNotizEdit::calendarClick()
{
    // No valid date in the edit: the calendar starts from today, written into the edit first.
    if (!kit::ParseGermanDate(ui->ETermin->text()).isValid()) {
        ui->ETermin->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        ensureEditing();
    }
    ShowDatePopup(ui->BtnTermin, ui->ETermin, [this] { ensureEditing(); });
}

void TFrmFehlerNotizEdit::pickEmployee()
{
    QPersonal->close();
    QPersonal->open();
    const QVariant current = QNotiz->fieldByName(QStringLiteral("PERSONALID")).value();
    if (!current.isNull())
        QPersonal->locate(QStringLiteral("ID"), current);
    if (!Suchtool::PopupSuchForm(0, ui->EPersonal->height(), ui->EPersonal, 0, QPersonal, QStringLiteral("Name")))
        return;
    ensureEditing();
    QNotiz->fieldByName(QStringLiteral("PERSONALID")).setValue(QPersonal->fieldByName(QStringLiteral("ID")).value());
    QNotiz->fieldByName(QStringLiteral("PERSONALNAME")).setValue(QPersonal->fieldByName(QStringLiteral("NAME")).value());
    m_binder->refresh();
}

void TFrmFehlerNotizEdit::SaveData()
{
    // The due date as typed, with its time (none is midnight); no date is no due date. A text
    // that is no date or time is refused and stays in its edit for correction.
    QVariant termin;
    const QString dateText = ui->ETermin->text().trimmed();
    if (!dateText.isEmpty()) {
        const QVariant day = kit::DateFieldSetter(QStringLiteral("Termin"))(dateText);
        const QString zeit = ui->EZeit->text().trimmed().isEmpty() ? QStringLiteral("00:00") : ui->EZeit->text();
        const std::optional<int> minutes = kit::ParseMinutes(zeit);
        if (!minutes) {
            ui->EZeit->setFocus();
            throw db::DbError(db::DbError::Kind::Conversion, kit::InvalidTimeMessage(zeit));
        }
        termin = QDateTime(day.toDate(), QTime(0, 0)).addSecs(qint64(*minutes) * 60);
    }
    // A note belongs to a defect: one written without would be listed nowhere (the editor opened
    // from the module menu on its own has none).
    if (QNotiz->fieldByName(QStringLiteral("FEHLER_ID")).value().toLongLong() <= 0)
        throw db::DbError(db::DbError::Kind::Conversion,
                          QStringLiteral("Die Notiz gehört zu keinem Fehler und kann so nicht gespeichert werden. "
                                         "Bitte legen Sie Notizen im Fehlerdialog auf der Seite "
                                         "\u201EAblauf zur Fehlerbehebung\u201C an."));
    ensureEditing();
    QNotiz->fieldByName(QStringLiteral("TERMIN")).setValue(termin);
    // Written and committed; a failure (of the write or of its commit) is rolled back by the
    // dataset, keeps the note in edit state and reaches the user through the guard.
    QNotiz->post();
    m_notizId = QNotiz->fieldByName(QStringLiteral("ID")).value().toLongLong();
    m_insert = false;
    closeModal(1);
}

void TFrmFehlerNotizEdit::CancelModal()
{
    kit::Guarded(this, QStringLiteral("TFrmFehlerNotizEdit.BtnCancelClick"), [this] { cancelClick(); });
}

void TFrmFehlerNotizEdit::cancelClick()
{
    if (QNotiz->isEditing())
        QNotiz->cancel();
    closeModal(2);
}

void TFrmFehlerNotizEdit::FormDestroy()
{
    kit::GuardedQuietly(this, QStringLiteral("TFrmFehlerNotizEdit.FormDestroy().TransWrite"), [this] {
        if (QNotiz->isEditing())
            QNotiz->cancel();
        if (TransWrite->isActive())
            TransWrite->rollback();
    });
    QNotiz->close();
    QPersonal->close();
    kit::EndTransaction(this, QStringLiteral("TFrmFehlerNotizEdit.FormDestroy().TransRead"), TransRead);
}
