/*
 * Provides the notes page of the defect dialog and the note drawings that the notes list shares:
 * option pictures, the status picture and hint, and splitting FLAG into bits. TNotizPage has its
 * own read transaction and a data set of one defect's notes that is never edited in place.
 * setDefect must set the defect before ReadNotiz, because the query parameter comes from
 * m_fehlerId. The navigator's buttons go through navigatorClick: insert and edit open the note
 * editor through the host's registry, delete runs its own write transaction, and each path reads
 * again with ReadNotiz positioned on a chosen note. CardText flattens a row into "Key=value" lines
 * that paintCard parses back, and eventFilter adds double-click editing and status tooltips.
 */
#include "notizpage.h"

#include "defectlistbase.h"

#include "mailto.h"

#include "host/recordware/datenmodul.h"
#include "host/shellware/dialogs.h"
#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "kit/cardlist.h"
#include "kit/guarded.h"
#include "kit/scoped.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Must match the note editor's class name, or openEditor reports the module as missing.
const QString kEditorClass = QStringLiteral("TFrmFehlerNotizEdit");

// The notes of the defect in the order they were written, each with its person's mail address.
const char *const kNotesSql =
    "select N.ID, N.FEHLER_ID, N.STATUS, N.PERSONALID, N.TERMIN, N.BETREFF, N.TEXT, N.FLAG, N.ANGELEGT_VON, N.DC, "
    "P.PERSONEN_NAME, P.ANREDE, P.EMAIL "
    "from FENOTIZ N left join PERSON P on P.ID = N.PERSONALID "
    "where N.FEHLER_ID = :FeID order by N.DC, N.ID";

// The legend under the cards: the first six options.
const char *const kLegend[] = {"eilig", "Produktion Berlin", "Mail an", "Sachverhalt weitergegeben",
                               "zurück an Hersteller", "GF informieren"};

// The side in pixels of each option picture. paintCard also uses it to place and centre the status
// picture.
constexpr int kPicture = 16;

// A transparent square, so only the drawn shape shows on the card's background.
QPixmap Blank()
{
    QPixmap pm(kPicture, kPicture);
    pm.fill(Qt::transparent);
    return pm;
}

// Draws the picture of one option bit into a 16-pixel square. Coordinates on .5 put 1-pixel lines
// on pixel centres under antialiasing. Bits 0 to 5 have their own shapes; any other bit gets the
// numbered square.
void DrawFlag(QPainter &p, int bit)
{
    const QRectF box(1.5, 1.5, 13, 13);
    switch (bit) {
    case 0: { // eilig: a red exclamation mark in a red disc
        p.setBrush(QColor(210, 40, 40));
        p.setPen(QPen(QColor(150, 20, 20), 1.0));
        p.drawEllipse(box);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(7, 3.5, 2, 6.5), 1, 1);
        p.drawEllipse(QRectF(7, 11, 2, 2));
        break;
    }
    case 1: { // Produktion Berlin: a factory with a saw-tooth roof
        QPainterPath f;
        f.moveTo(1.5, 14.5);
        f.lineTo(1.5, 7.5);
        f.lineTo(5.5, 4.5);
        f.lineTo(5.5, 7.5);
        f.lineTo(9.5, 4.5);
        f.lineTo(9.5, 7.5);
        f.lineTo(11.5, 7.5);
        f.lineTo(11.5, 1.5);
        f.lineTo(14.5, 1.5);
        f.lineTo(14.5, 14.5);
        f.closeSubpath();
        p.setBrush(QColor(70, 110, 170));
        p.setPen(QPen(QColor(35, 60, 110), 1.0));
        p.drawPath(f);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 230, 140));
        for (int x : {3, 7})
            p.drawRect(QRectF(x, 10, 2, 2));
        break;
    }
    case 2: { // Mail an: an envelope
        p.setBrush(QColor(255, 250, 225));
        p.setPen(QPen(QColor(150, 110, 30), 1.1));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
        break;
    }
    case 3: { // Sachverhalt weitergegeben: an arrow forward
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 70));
        QPainterPath a;
        a.moveTo(1.5, 6);
        a.lineTo(8.5, 6);
        a.lineTo(8.5, 2.5);
        a.lineTo(14.5, 8);
        a.lineTo(8.5, 13.5);
        a.lineTo(8.5, 10);
        a.lineTo(1.5, 10);
        a.closeSubpath();
        p.drawPath(a);
        break;
    }
    case 4: { // zurück an Hersteller: a turning arrow back
        QPen pen(QColor(200, 110, 0), 2.0);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(5, 5);
        arc.lineTo(10, 5);
        arc.cubicTo(15, 5, 15, 13, 10, 13);
        arc.lineTo(4, 13);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 110, 0));
        p.drawPolygon(QPolygonF({QPointF(1, 5), QPointF(6, 1.5), QPointF(6, 8.5)}));
        break;
    }
    case 5: { // GF informieren: a person
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 60, 160));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        QPainterPath body;
        body.moveTo(2, 14.5);
        body.cubicTo(2, 8, 14, 8, 14, 14.5);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    // For example, bit 7 draws a grey square with "7" in it.
    default: { // further options: their number in a grey square
        p.setBrush(QColor(235, 235, 235));
        p.setPen(QPen(QColor(110, 110, 110), 1.0));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(60, 60, 60));
        p.drawText(QRectF(0, 0, kPicture, kPicture), Qt::AlignCenter, QString::number(bit));
        break;
    }
    }
}

// A null or invalid value, or one that does not convert to a valid date and time, gives an empty
// string, so the card leaves that field blank.
QString DateTimeText(const QVariant &v, const char *format)
{
    if (v.isNull() || !v.isValid())
        return QString();
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.toString(QString::fromLatin1(format)) : QString();
}

} // namespace

QPixmap NoteFlagPicture(int bit)
{
    // A function-local cache: each bit's picture is drawn once and then reused for every card and
    // legend.
    static QHash<int, QPixmap> cache;
    auto it = cache.constFind(bit);
    if (it != cache.constEnd())
        return it.value();
    QPixmap pm = Blank();
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        DrawFlag(p, bit);
    }
    cache.insert(bit, pm);
    return pm;
}

QPixmap NoteStatusPicture(int status)
{
    // A hidden note looks like a closed defect, an open one like an open defect.
    return defectlist::StatusPicture(status == 1 ? 20 : 0);
}

QString NoteStatusHint(int status)
{
    // Same rule as the picture: only 1 is "erledigt".
    return status == 1 ? QStringLiteral("erledigt") : QStringLiteral("offen");
}

QList<int> NoteFlagBits(qint64 flag)
{
    QList<int> bits;
    // Only bits 0 to 30 are examined; higher bits of the value are ignored. Flag 5 gives {0, 2}.
    for (int b = 0; b < 31; ++b)
        if (flag & (qint64(1) << b))
            bits << b;
    return bits;
}

// ---- the page ----

TNotizPage::TNotizPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NotizPage"));
    // The read transaction and the data set are children of the page, and the data set reads
    // within m_readTr.
    m_readTr = new db::Transaction(nullptr, db::Transaction::readParams(), this);
    m_readTr->setObjectName(QStringLiteral("NotizReadTr"));
    m_notes = new db::DataSet(this);
    m_notes->setObjectName(QStringLiteral("QFeNotiz"));
    m_notes->setTransaction(m_readTr);
    m_notes->setSelectSql(QString::fromLatin1(kNotesSql));
    m_notes->setAllowedUpdateKinds(0); // notes are written by the editor only
    Dm::DatenModul()->SetupConnections(this, nullptr);
    buildUi();
    // The mail action depends on the current note's address, so it is refreshed on every scroll.
    m_notes->afterScroll += [this](db::DataSet &) { updateMailAction(); };
}

TNotizPage::~TNotizPage()
{
    // The data set is closed before its transaction is ended.
    m_notes->close();
    kit::EndTransaction(this, QStringLiteral("TNotizPage.Destroy.ReadTr"), m_readTr);
}

void TNotizPage::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // The defect the notes belong to.
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("pnlNotizKopf"));
    header->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // Captions are drawn in the placeholder colour to set them apart from the values.
    auto caption = [header](const QString &text) {
        auto *l = new QLabel(text, header);
        l->setForegroundRole(QPalette::PlaceholderText);
        return l;
    };
    m_lblMitarbeiter = new QLabel(header);
    m_lblMitarbeiter->setObjectName(QStringLiteral("lblNotizMitarbeiter"));
    m_lblDatum = new QLabel(header);
    m_lblDatum->setObjectName(QStringLiteral("lblNotizDatum"));
    m_lblBeschreibung = new QLabel(header);
    m_lblBeschreibung->setObjectName(QStringLiteral("lblNotizBeschreibung"));
    // The description stays on one line, and the Ignored policy keeps a long text from widening
    // the dialog. setDefect puts the full line into the tooltip.
    m_lblBeschreibung->setWordWrap(false);
    m_lblBeschreibung->setMinimumWidth(40);
    m_lblBeschreibung->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont bold = m_lblBeschreibung->font();
    bold.setBold(true);
    m_lblBeschreibung->setFont(bold);
    grid->addWidget(caption(QStringLiteral("entdeckt von")), 0, 0);
    grid->addWidget(m_lblMitarbeiter, 0, 1);
    grid->addWidget(caption(QStringLiteral("am")), 0, 2, Qt::AlignRight);
    grid->addWidget(m_lblDatum, 0, 3);
    grid->addWidget(caption(QStringLiteral("Beschreibung")), 1, 0);
    grid->addWidget(m_lblBeschreibung, 1, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    root->addWidget(header);

    m_navigator = new TExtNavigator(this);
    m_navigator->setObjectName(QStringLiteral("NavNotiz"));
    m_navigator->setToolTip(QStringLiteral("Notiz"));
    m_navigator->setDataSet(m_notes);
    m_navigator->OnButtonClick = [this](TExtNavigator *, int b, bool &handled) { navigatorClick(b, handled); };
    m_navigator->OnGetState = [this](TExtNavigator *, int &bits) { navigatorState(bits); };
    root->addWidget(m_navigator);

    m_cards = new kit::CardList(this);
    m_cards->setObjectName(QStringLiteral("NotizCards"));
    m_cards->setPlaceholderText(QStringLiteral("Keine Daten vorhanden"));
    // The line height is the font height plus 2, the same lh that paintCard uses. frame adds the
    // gaps and padding around a card.
    const int lh = fontMetrics().height() + 2;
    const int frame = 4 + 8 + 4; // gaps, padding
    // Both heights are equal, two lines plus frame, because this page has no expanded view and
    // paintCard ignores that flag.
    m_cards->setCardHeights(2 * lh + frame, 2 * lh + frame);
    m_cards->setPainter([this](QPainter &p, const QRect &r, const QStyleOptionViewItem &, const db::DataSet &, int row,
                               bool) { paintCard(p, r, row); });
    for (int i = 0; i < 6; ++i)
        m_cards->addLegend(NoteFlagPicture(i), QString::fromUtf8(kLegend[i]));
    m_cards->setDataSet(m_notes);
    // Eight cards in sight at the defect dialog's size; never fewer than four.
    m_cards->view()->setMinimumHeight(4 * (2 * lh + frame) + 4);
    root->addWidget(m_cards, 1);

    // Double-click edits; Enter and space do nothing on this page; "." deletes through the navigator.
    m_cards->view()->viewport()->installEventFilter(this);
    // The navigator state is refreshed first, so the delete button reflects the current card
    // before it is clicked.
    connect(m_cards, &kit::CardList::deleteRequested, this, [this](int) {
        m_navigator->updateState();
        m_navigator->click(TExtNavigator::nbDelete);
    });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("NotizMenu"));
    m_mail = m_menu->addAction(QStringLiteral("Notiz als e-mail senden"));
    m_mail->setObjectName(QStringLiteral("NotizMail"));
    m_mail->setEnabled(false);
    connect(m_mail, &QAction::triggered, this, kit::Guard(this, "TFormFehler.NotizMailClick", [this] { sendMail(); }));
    // The mail action is refreshed before the menu opens, so it matches the card under the click.
    connect(m_cards, &kit::CardList::contextMenuRequested, this, [this](int, const QPoint &at) {
        updateMailAction();
        m_menu->popup(at);
    });
}

void TNotizPage::setDefect(qint64 fehlerId, const QString &mitarbeiter, const QString &beschreibung,
                           const QDateTime &datum)
{
    m_fehlerId = fehlerId;
    m_lblMitarbeiter->setText(mitarbeiter);
    // One line without breaks, trimmed, used for both the label and its tooltip.
    const QString one = Systools::DelReturns(beschreibung).trimmed();
    m_lblBeschreibung->setText(one);
    m_lblBeschreibung->setToolTip(one);
    // The German locale gives German day names. An invalid date leaves the label empty.
    m_lblDatum->setText(datum.isValid() ? QLocale(QLocale::German, QLocale::Germany).toString(datum.date(), QStringLiteral("ddd, dd.MM.yyyy"))
                                     : QString());
}

void TNotizPage::ReadNotiz(qint64 notizId)
{
    // The page is disabled while reading. The Enable guard enables it again on every way out,
    // including an exception from open or fetchAll.
    setEnabled(false);
    struct Enable
    {
        QWidget *w;
        ~Enable() { w->setEnabled(true); }
    } enable{this};
    m_notes->close();
    m_notes->setParam(QStringLiteral("FeID"), m_fehlerId);
    m_notes->open();
    m_notes->fetchAll(); // a defect has a handful of notes
    // If no note is named, or the named one is not among this defect's notes, the first note
    // becomes current: after deleting the only note, the neighbour 0 lands here.
    if (notizId <= 0 || !m_notes->locate(QStringLiteral("ID"), notizId))
        m_notes->first();
    updateMailAction();
    // The navigator is updated so its buttons match the new row count and position.
    m_navigator->updateState();
}

void TNotizPage::setReadOnly(bool on)
{
    // navigatorState then turns off insert, edit and delete, and deleteNote refuses to delete.
    m_readOnly = on;
    m_navigator->setReadOnly(on);
}

qint64 TNotizPage::currentId() const
{
    // 0 means "no current note"; callers treat only ids above 0 as real notes.
    if (!m_notes->isOpen() || m_notes->recordCount() == 0 || m_notes->recNo() < 0)
        return 0;
    return m_notes->rowValue(m_notes->recNo(), m_notes->fieldIndex(QStringLiteral("ID"))).toLongLong();
}

void TNotizPage::navigatorState(int &bits) const
{
    // A closed data set counts as empty.
    const bool empty = !m_notes->isOpen() || m_notes->recordCount() == 0;
    auto set = [&bits](int b, bool on) {
        if (on)
            bits |= 1 << b;
        else
            bits &= ~(1 << b);
    };
    set(TExtNavigator::nbPost, false);
    set(TExtNavigator::nbCancel, false);
    set(TExtNavigator::nbInsert, !m_readOnly && m_fehlerId > 0);
    set(TExtNavigator::nbDelete, !m_readOnly && !empty);
    set(TExtNavigator::nbEdit, !m_readOnly && !empty);
    set(TExtNavigator::nbRefresh, m_fehlerId > 0);
}

void TNotizPage::navigatorClick(int button, bool &handled)
{
    switch (button) {
    case TExtNavigator::nbInsert: {
        handled = true;
        // The current note is kept so that the page returns to it when no new note is saved.
        const qint64 before = currentId();
        qint64 saved = 0;
        // The editor names the new note after OK; the page then stands on it.
        if (!openEditor(-1, &saved))
            saved = 0;
        // The page reads again in both cases, on the new note or on the previous one.
        ReadNotiz(saved > 0 ? saved : before);
        break;
    }
    case TExtNavigator::nbEdit: {
        handled = true;
        const qint64 id = currentId();
        // Reads again only after OK, staying on the edited note.
        if (id > 0 && openEditor(id, nullptr))
            ReadNotiz(id);
        break;
    }
    case TExtNavigator::nbDelete:
        handled = true;
        deleteNote();
        break;
    case TExtNavigator::nbPost:
    case TExtNavigator::nbCancel:
    // All three simply read again, staying on the current note.
    case TExtNavigator::nbRefresh:
        handled = true;
        ReadNotiz(currentId());
        break;
    default:
        break;
    }
}

bool TNotizPage::openEditor(qint64 notizId, qint64 *savedId)
{
    // The editor is a form of this library's module, reached through the host's registry as
    // every caller reaches it; element 0 names the note (-1 a new one).
    TWin95Form *f = Modinfo::CreateForm(kEditorClass, {QVariant(notizId)}, -1, nullptr, false);
    if (!f) {
        Dialogs::message(this, QStringLiteral("Das Modul \u201E%1\u201C ist nicht installiert.").arg(kEditorClass),
                         Dialogs::Icon::Warning);
        return false;
    }
    QPointer<TWin95Form> editor(f);
    // For a new note, Fehler_ID is set before Notiz_ID so that the editor knows the defect when
    // loading the new note. An existing note is named by element 0 only.
    if (notizId < 0) {
        f->setProperty("Fehler_ID", m_fehlerId);
        f->setProperty("Notiz_ID", notizId);
    }
    const int result = f->ShowModal();
    // If the editor was destroyed during its modal loop, nothing is reported and savedId stays
    // untouched.
    if (!editor)
        return false;
    if (savedId)
        *savedId = editor->property("Notiz_ID").toLongLong();
    Modinfo::DestroyForm(editor);
    return result == 1;
}

void TNotizPage::deleteNote()
{
    const qint64 id = currentId();
    if (id <= 0 || m_readOnly)
        return;
    if (Dialogs::question(this, QStringLiteral("Soll diese Notiz wirklich gelöscht werden?")) != Dialogs::Yes)
        return;
    // The neighbour the page stands on afterwards: the next note, else the one before.
    const int row = m_notes->recNo();
    const int idCol = m_notes->fieldIndex(QStringLiteral("ID"));
    qint64 neighbour = 0;
    if (row + 1 < m_notes->recordCount())
        neighbour = m_notes->rowValue(row + 1, idCol).toLongLong();
    else if (row > 0)
        neighbour = m_notes->rowValue(row - 1, idCol).toLongLong();

    // The delete runs in its own write transaction on the stack, apart from the page's read
    // transaction.
    db::Transaction tr(Dm::DatenModul()->Database(), db::Transaction::writeParams());
    tr.start();
    try {
        db::Query q(Dm::DatenModul()->Database(), &tr);
        q.setSql(QStringLiteral("delete from FENOTIZ where ID = :ID"));
        q.setParam(QStringLiteral("ID"), id);
        q.exec();
        tr.commit();
    } catch (...) {
        if (tr.isActive())
            tr.rollback();
        ReadNotiz(id);
        throw;
    }
    // After the commit, the page reads again on the chosen neighbour.
    ReadNotiz(neighbour);
}

void TNotizPage::updateMailAction()
{
    // A closed data set has no current row, so the action stays off.
    const int row = m_notes->isOpen() ? m_notes->recNo() : -1;
    bool on = false;
    if (row >= 0 && row < m_notes->recordCount())
        on = !m_notes->rowValue(row, m_notes->fieldIndex(QStringLiteral("EMAIL"))).toString().trimmed().isEmpty();
    m_mail->setEnabled(on);
}

void TNotizPage::sendMail()
{
    // sendMail checks the row and the address again, because it can be reached while the menu's
    // state is stale.
    const int row = m_notes->recNo();
    if (row < 0 || row >= m_notes->recordCount())
        return;
    auto v = [this, row](const char *f) { return m_notes->rowValue(row, m_notes->fieldIndex(QString::fromLatin1(f))).toString(); };
    const QString address = v("EMAIL").trimmed();
    if (address.isEmpty())
        return;
    OpenNoteMail(address, v("BETREFF"), v("TEXT"));
}

QStringList TNotizPage::CardText(int row) const
{
    QStringList out;
    if (!m_notes->isOpen() || row < 0 || row >= m_notes->recordCount())
        return out;
    auto v = [this, row](const char *f) { return m_notes->rowValue(row, m_notes->fieldIndex(QString::fromLatin1(f))); };
    // Salutation and name are joined with a space only when both are present. "A" and "B" give "A
    // B"; if one is empty, the other stands alone.
    const QString anrede = v("ANREDE").toString().trimmed();
    const QString name = v("PERSONEN_NAME").toString().trimmed();
    QStringList bits;
    for (int b : NoteFlagBits(v("FLAG").toLongLong()))
        bits << QString::number(b);
    // A null status reads as 0, the open state.
    out << QStringLiteral("Status=") + QString::number(v("STATUS").toInt())
        << QStringLiteral("Termin=") + DateTimeText(v("TERMIN"), "dd.MM.yyyy")
        << QStringLiteral("Betreff=") + Systools::DelReturns(v("BETREFF").toString()).trimmed()
        << QStringLiteral("Erzeugt=") + DateTimeText(v("DC"), "'  erzeugt: 'dd.MM.yyyy  hh:mm")
        << QStringLiteral("Text=") + Systools::DelReturns(v("TEXT").toString()).trimmed()
        << QStringLiteral("Person=") + (anrede.isEmpty() || name.isEmpty() ? anrede + name : anrede + QLatin1Char(' ') + name)
        << QStringLiteral("Flags=") + bits.join(QLatin1Char(','));
    return out;
}

void TNotizPage::paintCard(QPainter &p, const QRect &r, int row) const
{
    // The card draws exactly what CardText says:
    //   [status] due date   subject  erzeugt: stamp                       person
    //                       text                                          [flags]
    QHash<QString, QString> t;
    // Each line is split at its first '=', so a value that contains '=' stays whole.
    for (const QString &line : CardText(row)) {
        const int eq = line.indexOf(QLatin1Char('='));
        t.insert(line.left(eq), line.mid(eq + 1));
    }
    const QFontMetrics fm(p.font());
    const int lh = fm.height() + 2;
    const QFont normal = p.font();
    QFont bold = normal;
    bold.setBold(true);
    // The original pen and font are restored after each coloured or bold run.
    const QPen textPen = p.pen();

    // The status picture is centred vertically in the first line.
    p.drawPixmap(r.left(), r.top() + (lh - kPicture) / 2, NoteStatusPicture(t.value(QStringLiteral("Status")).toInt()));
    // A fixed date column, the width of a sample string plus 8, so subjects line up whether or not
    // a due date is set.
    const int dateWidth = fm.horizontalAdvance(QStringLiteral("00.00.00000")) + 8;
    const int x = r.left() + kPicture + 6;
    const QString termin = t.value(QStringLiteral("Termin"));
    // Without a due date, the column stays blank.
    if (!termin.isEmpty()) {
        QFont f = bold;
        p.setFont(f);
        p.setPen(QColor(170, 40, 40));
        p.drawText(QRect(x, r.top(), dateWidth, lh), Qt::AlignLeft | Qt::AlignVCenter, termin);
        p.setPen(textPen);
        p.setFont(normal);
    }
    const int textLeft = x + dateWidth;

    // Line 1: subject and creation stamp, the person on the right.
    const QString person = t.value(QStringLiteral("Person"));
    // The person takes at most a third of the room right of the date column and is elided to fit.
    const int personWidth = qMin(fm.horizontalAdvance(person) + 2, (r.right() - textLeft) / 3);
    p.drawText(QRect(r.right() - personWidth, r.top(), personWidth, lh), Qt::AlignRight | Qt::AlignVCenter,
               fm.elidedText(person, Qt::ElideRight, personWidth));
    // 12 pixels separate the left text from the person.
    int room = r.right() - personWidth - 12 - textLeft;
    const QString betreff = t.value(QStringLiteral("Betreff"));
    const QString stamp = t.value(QStringLiteral("Erzeugt"));
    const QFontMetrics bm(bold);
    const int stampWidth = fm.horizontalAdvance(stamp);
    // The subject leaves room for the stamp. The stamp starts right after the subject's actual
    // width: with room 300 and a stamp of 120, the subject gets at most 180, and a subject 100
    // wide lets the stamp use 200.
    const int subjectRoom = qMax(0, room - stampWidth);
    const QString subject = bm.elidedText(betreff, Qt::ElideRight, subjectRoom);
    p.setFont(bold);
    p.drawText(QRect(textLeft, r.top(), subjectRoom, lh), Qt::AlignLeft | Qt::AlignVCenter, subject);
    p.setFont(normal);
    const int stampLeft = textLeft + bm.horizontalAdvance(subject);
    p.setPen(QColor(110, 110, 110));
    p.drawText(QRect(stampLeft, r.top(), qMax(0, textLeft + room - stampLeft), lh), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(stamp, Qt::ElideRight, qMax(0, textLeft + room - stampLeft)));
    p.setPen(textPen);

    // Line 2: the text, the option pictures on the right.
    const QStringList bits = t.value(QStringLiteral("Flags")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The option pictures are right-aligned, one every 18 pixels: two options start at the right
    // edge minus 34.
    int fx = r.right() - int(bits.size()) * (kPicture + 2) + 2;
    const int flagsLeft = fx;
    for (const QString &b : bits) {
        p.drawPixmap(fx, r.top() + lh + (lh - kPicture) / 2, NoteFlagPicture(b.toInt()));
        fx += kPicture + 2;
    }
    // The text ends 12 pixels before the first picture; with no options, flagsLeft is just past
    // the right edge.
    room = flagsLeft - 12 - textLeft;
    p.drawText(QRect(textLeft, r.top() + lh, qMax(0, room), lh), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(t.value(QStringLiteral("Text")), Qt::ElideRight, qMax(0, room)));
}

bool TNotizPage::eventFilter(QObject *o, QEvent *e)
{
    // Only events of the cards' viewport are handled here.
    if (o == m_cards->view()->viewport()) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            // Double-click edits the note (the card became current with the first click).
            kit::Guarded(this, QStringLiteral("TFormFehler.DBCtrlGrid1DblClick"), [this] {
                m_navigator->updateState();
                m_navigator->click(TExtNavigator::nbEdit);
            });
            // The double-click is consumed, so the view does not handle it further.
            return true;
        }
        if (e->type() == QEvent::ToolTip) {
            // The status picture tells what it means.
            auto *he = static_cast<QHelpEvent *>(e);
            const int row = m_cards->rowAt(he->pos());
            // The tooltip shows only over the status picture's strip at the left edge. Elsewhere
            // any tooltip is hidden, and the event is consumed in both cases.
            if (row >= 0 && he->pos().x() < 8 + kPicture + 8) {
                const int status = m_notes->rowValue(row, m_notes->fieldIndex(QStringLiteral("STATUS"))).toInt();
                QToolTip::showText(he->globalPos(), NoteStatusHint(status), m_cards->view()->viewport());
            } else {
                QToolTip::hideText();
            }
            return true;
        }
    }
    // All other events go the default way.
    return QWidget::eventFilter(o, e);
}
