// The print preview: the first page shows before the rest is counted, the count then finishes in
// the background, the page buttons and the page box move through the pages, and "save as PDF"
// writes every page with the final page count.
#include "platform/report/document.h"
#include "platform/report/pipeline.h"
#include "platform/report/preview.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Enough rows for several pages; the first test asserts at least five.
constexpr int kRows = 500;

Report listLayout()
{
    Report r;
    r.name = QStringLiteral("Vorschauliste");
    r.pipeline = QStringLiteral("Personen");

    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 5;
    Element name;
    name.kind = ElementKind::DataField;
    name.name = QStringLiteral("Name");
    name.field = QStringLiteral("NAME");
    name.width = 80;
    detail.elements.push_back(name);

    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.height = 6;
    Element page;
    page.kind = ElementKind::SystemVariable;
    page.name = QStringLiteral("Seite");
    page.systemVariable = SystemVariable::PageNOfM;
    page.text = QStringLiteral("Seite %1 von %2");
    page.x = 120;
    page.width = 50;
    page.alignment = Alignment::Right;
    footer.elements.push_back(page);

    r.bands = {detail, footer};
    return r;
}

std::unique_ptr<MemoryPipeline> persons()
{
    auto p = std::make_unique<MemoryPipeline>(QStringList{QStringLiteral("NAME")});
    for (int i = 1; i <= kRows; ++i)
        p->addRow({QStringLiteral("Person %1").arg(i, 4, 10, QLatin1Char('0'))});
    return p;
}

// The page count of the same layout over the same rows, laid out on its own.
int expectedPages()
{
    // A separate Document over its own pipeline counts the pages without touching the pipeline
    // that the dialog reads.
    auto pipe = persons();
    Document doc(listLayout(), pipe.get());
    return doc.pageCount();
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished also returns false when the program could not be started. The empty result
    // then makes the text checks fail.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PreviewFixture : ::testing::Test
{
    // pipe is declared before dlg, so it is built first and destroyed last. The Document inside
    // the dialog holds only pipe.get().
    std::unique_ptr<MemoryPipeline> pipe = persons();
    std::unique_ptr<PreviewDialog> dlg = std::make_unique<PreviewDialog>(
        std::make_unique<Document>(listLayout(), pipe.get()), QStringLiteral("Personenliste"));

    QString label() const { return dlg->findChild<QLabel *>(QStringLiteral("pageLabel"))->text(); }
    QSpinBox *spin() const { return dlg->findChild<QSpinBox *>(QStringLiteral("pageSpin")); }
    void trigger(const char *action) const
    {
        QAction *a = dlg->findChild<QAction *>(QString::fromLatin1(action));
        // An ASSERT inside this helper ends only the helper; the test goes on after reporting the
        // missing action.
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    void finishCount() const
    {
        // Pumps the event loop until the background count finishes, at most 100000 rounds, then
        // fails if it has not.
        for (int i = 0; i < 100000 && !dlg->countFinished(); ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(dlg->countFinished());
    }
};

} // namespace

TEST_F(PreviewFixture, ShowsTheFirstPageBeforeCountingTheRestInTheBackground)
{
    const int pages = expectedPages();
    ASSERT_GE(pages, 5);

    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Druckvorschau - Personenliste"));
    EXPECT_EQ(dlg->currentPage(), 0);
    // At opening only part of the pages is laid out, at least one and fewer than all. The label
    // marks the unfinished total with an ellipsis.
    const int known = dlg->document().pagesKnown();
    EXPECT_GE(known, 1);
    EXPECT_LT(known, pages);
    EXPECT_FALSE(dlg->countFinished());
    EXPECT_EQ(label(), QStringLiteral("Seite 1 von %1 …").arg(known));

    finishCount();
    EXPECT_EQ(dlg->document().pagesKnown(), pages);
    EXPECT_EQ(label(), QStringLiteral("Seite 1 von %1").arg(pages));
    EXPECT_EQ(spin()->maximum(), pages);
    EXPECT_EQ(dlg->currentPage(), 0);

    // A look at the window, for whoever asks for it.
    const QString shots = qEnvironmentVariable("FD_PREVIEW_SHOT");
    if (!shots.isEmpty()) {
        dlg->resize(1100, 760);
        dlg->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->grab().save(shots));
        trigger("actFitWidth");
        trigger("actNext");
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->grab().save(QString(shots).replace(QStringLiteral(".png"), QStringLiteral("-breite.png"))));
    }
}

TEST_F(PreviewFixture, PageButtonsAndPageBoxMoveThroughThePages)
{
    const int pages = expectedPages();
    struct Step
    {
        const char *action;   // or nullptr: type `page` into the page box
        int page;             // 1-based page shown afterwards
    };
    const Step steps[] = {
        {"actNext", 2}, {"actNext", 3}, {"actPrior", 2}, {nullptr, 4}, {"actFirst", 1},
        {"actPrior", 1}, {"actLast", pages},   // the last page finishes the count at once
        {"actNext", pages}, {nullptr, 2},
    };
    for (const Step &s : steps) {
        if (s.action)
            trigger(s.action);
        else
            spin()->setValue(s.page);
        const QString what = s.action ? QString::fromLatin1(s.action) : QStringLiteral("pageSpin");
        EXPECT_EQ(dlg->currentPage(), s.page - 1) << what.toStdString();
        EXPECT_EQ(spin()->value(), s.page) << what.toStdString();
        // The total is only final once the count has finished, so the label is compared only then.
        if (dlg->countFinished()) {
            EXPECT_EQ(label(), QStringLiteral("Seite %1 von %2").arg(s.page).arg(pages)) << what.toStdString();
        }
    }
    EXPECT_TRUE(dlg->countFinished());

    const double zoom = dlg->zoom();
    trigger("actZoomIn");
    EXPECT_GT(dlg->zoom(), zoom);
    trigger("actZoomOut");
    // Zooming in and then out must come back to exactly the starting zoom.
    EXPECT_DOUBLE_EQ(dlg->zoom(), zoom);

    // Ctrl+wheel zooms; the wheel beyond the page's end turns the page.
    dlg->show();
    QCoreApplication::processEvents();
    QWidget *paper = dlg->findChild<QAbstractScrollArea *>(QStringLiteral("pageView"))->viewport();
    auto wheel = [paper](int delta, Qt::KeyboardModifiers mods) {
        // A delta of 120 is one wheel notch; a positive value scrolls up, a negative one down.
        QWheelEvent ev(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(paper, &ev);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_GT(dlg->zoom(), zoom);
    trigger("actFitPage");   // the whole page: nothing to scroll
    trigger("actFirst");
    // With the whole page in view there is nothing to scroll, so one notch down turns to the
    // second page and one notch up turns back.
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(dlg->currentPage(), 1);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(dlg->currentPage(), 0);
}

TEST_F(PreviewFixture, SavePdfWritesEveryPageWithTheFinalCount)
{
    const int pages = expectedPages();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vorschau.pdf"));
    // Saving straight after opening has to finish the count first, because the footers print "of
    // N" with the final N.
    ASSERT_EQ(dlg->savePdf(path), QString());   // straight after opening, while still counting
    EXPECT_TRUE(dlg->countFinished());
    EXPECT_EQ(label(), QStringLiteral("Seite 1 von %1").arg(pages));

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von %1").arg(pages))) << text.left(2000).toStdString();
    // The last page must read "Seite N von N", so every page was laid out with the same final
    // count.
    EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("Person %1").arg(kRows, 4, 10, QLatin1Char('0'))));
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), pages);

    // A folder that does not exist: a German reason, no file.
    const QString bad = dir.filePath(QStringLiteral("fehlt/Vorschau.pdf"));
    EXPECT_FALSE(dlg->savePdf(bad).isEmpty());
    // A refused save into a missing folder gives a reason and creates no file.
    EXPECT_FALSE(QFile::exists(bad));
}
