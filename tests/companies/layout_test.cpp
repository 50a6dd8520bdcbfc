// The module windows at the sizes they ask for: every caption, field and column
// heading shows whole, and each icon stands for one thing only.

#include "companiesfixture.h"

#include "host/shellware/checklist.h"
#include "host/shellware/user.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The names of the widgets of `form` that do not show whole: captions and buttons smaller than
// their text needs, fields too narrow for a few digits, grid columns narrower than their heading
// and, with `allColumns`, grid columns outside the grid's visible width.
QStringList clipped(QWidget *form, bool allColumns)
{
    QStringList out;
    // Builds the failure entry: class, object name, shown text and current size.
    auto name = [](QWidget *w) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        return QStringLiteral("%1 %2 \"%3\" (%4x%5)")
            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
            .arg(w->width())
            .arg(w->height());
    };
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(form))
            continue;
        // The smallest size at which the widget's own content still fits.
        const QSize need = w->minimumSizeHint();
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)) {
            if (w->width() < need.width() || w->height() < need.height())
                out << name(w);
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // Room for up to eight zeros, or fewer when maxLength is smaller: a length of 5
            // measures "00000", while the default of 32767 measures eight.
            const int digits = e->fontMetrics().horizontalAdvance(QString(qMin(e->maxLength(), 8), QLatin1Char('0')));
            // The 8 pixels leave space for the frame and margins around the digits.
            if (e->width() < digits + 8 || e->height() < e->fontMetrics().height())
                out << name(w);
        } else if (auto *t = qobject_cast<QTableView *>(w)) {
            QHeaderView *h = t->horizontalHeader();
            // A grid with no columns is reported, since none of its headings could be checked.
            if (h->count() == 0)
                out << name(w) + QStringLiteral(" without headings");
            for (int c = 0; c < h->count(); ++c) {
                if (h->isSectionHidden(c))
                    continue;
                const QString heading = t->model()->headerData(c, Qt::Horizontal).toString();
                // A section narrower than its size hint cuts its heading; a column is out of sight
                // when its right edge passes the viewport's width.
                if (h->sectionSize(c) < h->sectionSizeHint(c))
                    out << name(w) + QStringLiteral(" heading \"%1\" cut").arg(heading);
                else if (allColumns && h->sectionViewportPosition(c) + h->sectionSize(c) > t->viewport()->width())
                    out << name(w) + QStringLiteral(" column \"%1\" out of sight").arg(heading);
            }
        }
    }
    return out;
}

// The smallest size a window can be given: its minimum size where it set one, else its layout's.
QSize smallest(QWidget *w)
{
    // E.g. a window with a minimum width of 300 and a layout hint of 250 by 200 yields 300 by 200.
    QSize s = w->minimumSizeHint();
    if (w->minimumWidth() > 0)
        s.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0)
        s.setHeight(w->minimumHeight());
    return s;
}

// Rendered at one size and in one format, so icons from different sources compare pixel by pixel.
QImage picture(const QIcon &icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }

class LayoutTest : public CompaniesTest
{
protected:
    // Like the company fixture's open, with the class name added to the failure.
    TWin95Form *run(const char *cls, const QVariantList &args = {})
    {
        TWin95Form *f = Modinfo::CreateAndRunForm(QString::fromLatin1(cls), args, int(args.size()) - 1);
        EXPECT_NE(f, nullptr) << cls;
        return f;
    }
    // Pictures for a look by eye, when COMPANIES_SHOTS names a folder.
    static void shot(QWidget *w, const QString &name)
    {
        // Without the variable, no files are written.
        const QString dir = qEnvironmentVariable("COMPANIES_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

} // namespace

// Each window is checked at its size hint with all grid columns in view, then at its smallest size
// where only captions, fields and headings must fit.
TEST_F(LayoutTest, WindowsShowTheirContentWholeAtTheirSizeAndAtTheirMinimum)
{
    // A type-3 company with a person, so the folder pages have rows to show.
    const qint64 nord = firma(QStringLiteral("Nordwind Textil"), 3, 0, QStringLiteral("000123"));
    person(QStringLiteral("Zorn"), QStringLiteral("Zita"), 3, nord);
    User::SetCurrentUser(QStringLiteral("admin"), 200, 1);
    // Betriebsmappe gets the company ID and the class of the page it opens on.
    struct Case { const char *cls; QVariantList args; const char *shot; } cases[] = {
        {"TFirmaForm", {}, "firma"},
        {"TPersonForm", {}, "person"},
        {"TFrmBetriebsmappe", {QVariant(int(nord)), QStringLiteral("TStammFirmenForm")}, "mappe-stamm"},
        {"TFrmBetriebsmappe", {QVariant(int(nord)), QStringLiteral("TArtikelListForm")}, "mappe-artikel"},
        {"TFrmBetriebsmappe", {QVariant(int(nord)), QStringLiteral("TMaterialListForm")}, "mappe-material"},
        {"TWarenstammForm", {}, "warenstamm"},
        {"TMaterialstammForm", {}, "materialstamm"},
    };
    for (const Case &c : cases) {
        TWin95Form *f = run(c.cls, c.args);
        ASSERT_NE(f, nullptr);
        f->show();
        // Lets the layouts run after showing, so widget sizes are final before they are measured.
        QApplication::processEvents();
        // A window's size hint is never below its minimum.
        const QSize hint = f->sizeHint(), least = smallest(f);
        EXPECT_GE(hint.width(), least.width()) << c.shot;
        EXPECT_GE(hint.height(), least.height()) << c.shot;
        f->resize(hint);
        QApplication::processEvents();
        shot(f, QString::fromLatin1(c.shot) + QStringLiteral("-hint"));
        // Joined into one string, so a failure lists every clipped widget at once.
        EXPECT_EQ(clipped(f, true).join(QLatin1Char('\n')).toStdString(), "") << c.shot << " at its size hint";
        f->resize(least);
        QApplication::processEvents();
        shot(f, QString::fromLatin1(c.shot) + QStringLiteral("-min"));
        EXPECT_EQ(clipped(f, false).join(QLatin1Char('\n')).toStdString(), "") << c.shot << " at its minimum";
        // Each window is destroyed before the next one opens.
        Modinfo::DestroyForm(f);
    }
}

// Each meaning must use one picture in every window, and no two meanings may share a picture.
TEST_F(LayoutTest, OneIconMeansOneThing)
{
    firma(QStringLiteral("Nordwind Textil"));
    User::SetCurrentUser(QStringLiteral("admin"), 200, 1);
    // Each meaning with the pictures the windows show for it.
    QMap<QString, QList<QImage>> shown;
    TWin95Form *firmen = run("TFirmaForm");
    TWin95Form *personen = run("TPersonForm");
    ASSERT_TRUE(firmen && personen);
    // Both windows add pictures under the same navigator meanings, so these must match across the
    // two.
    for (TWin95Form *f : {firmen, personen}) {
        for (int b : {TExtNavigator::nbFirst, TExtNavigator::nbPrior, TExtNavigator::nbNext, TExtNavigator::nbLast,
                      TExtNavigator::nbInsert, TExtNavigator::nbDelete, TExtNavigator::nbEdit, TExtNavigator::nbPost,
                      TExtNavigator::nbCancel, TExtNavigator::nbExtra, TExtNavigator::nbRefresh})
            shown[TExtNavigator::hintName(b)] << picture(nav(f)->button(b)->icon());
        shown[QStringLiteral("CSV-Export")] << picture(child<QAction>(f, "sbExport")->icon());
    }
    shown[QStringLiteral("Filiale")] << picture(child<QAction>(personen, "nbFiliale")->icon());

    TWin95Form *mappe = run("TFrmBetriebsmappe");
    ASSERT_NE(mappe, nullptr);
    auto *kennzeichen = child<TCheckList>(mappe, "clKennzeichen");
    // Item 0 of the check list is archived and item 1 active; each combination gives the company
    // button one meaning.
    struct Selection { bool archived, active; const char *meaning; } selections[] = {
        {false, true, "aktive Firmen"}, {true, false, "archivierte Firmen"}, {true, true, "alle Firmen"}};
    for (const Selection &s : selections) {
        kennzeichen->SetChecked(0, s.archived);
        kennzeichen->SetChecked(1, s.active);
        // Called through the meta-object by name, so the button icon follows the new selection.
        QMetaObject::invokeMethod(mappe, "ApplySelection");
        shown[QString::fromLatin1(s.meaning)] << picture(child<QToolButton>(mappe, "btnFirma")->icon());
    }
    // Child items are pages of the folder and top-level items groups; all pages share one meaning
    // and all groups another.
    for (QTreeWidgetItemIterator it(child<QTreeWidget>(mappe, "tvOptionen")); *it; ++it)
        shown[(*it)->parent() ? QStringLiteral("Seite der Mappe") : QStringLiteral("Gruppe der Mappe")] << picture((*it)->icon(0));

    // The first picture stands for the meaning; later meanings are compared only forward, so each
    // pair is checked once.
    for (auto a = shown.cbegin(); a != shown.cend(); ++a) {
        ASSERT_FALSE(a.value().isEmpty()) << a.key().toStdString();
        EXPECT_FALSE(a.value().first().isNull()) << a.key().toStdString() << " has no icon";
        for (const QImage &img : a.value())
            EXPECT_EQ(img, a.value().first()) << a.key().toStdString() << " is shown with two icons";
        for (auto b = std::next(a); b != shown.cend(); ++b)
            EXPECT_NE(a.value().first(), b.value().first())
                << a.key().toStdString() << " and " << b.key().toStdString() << " share an icon";
    }
}
