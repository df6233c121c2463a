/*
 * Runs the help page's tool update from the press of the button to the closing of the log box, and
 * once while another flow is already busy. The fixture publishes the releases first, page() then
 * builds a visible page over the fixture's locator and library folder, and shownLines() reads the
 * log as the user sees it. The flow moves on only while events are processed, so the tests wait
 * with qWaitFor before they look at a finished run.
 */
#include "WaitFor.h"
#include "../../core/tools/ToolFlowFixture.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpView.h"
#include "ui/help/UpdateCoreSection.h"
#include "ui/widgets/BusySpinner.h"
#include "ui/widgets/UpdateLogSection.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QPushButton>

namespace {

// Reads the labels afresh on every call, so the result is a snapshot of the log at that moment.
QStringList shownLines(UpdateCoreSection *section)
{
    QStringList lines;
    for (const QLabel *label : section->log()->findChildren<QLabel *>())
        lines << label->text();
    return lines;
}

} // namespace

// The help page's own flow against the release server on 127.0.0.1.
class HelpUpdateCoreTest : public ToolFlowTest
{
protected:
    std::unique_ptr<HelpView> page()
    {
        auto *model = new HelpPagePresenter(library(), settings(), {&m_locator, m_libraryFolder, QStringLiteral("unknown")});
        // Set before any press: the time must be long enough for the checks after the run to find
        // the box still open, and short enough for it to close within the last wait.
        model->tools()->setResultDuration(600);
        auto view = std::make_unique<HelpView>(model);
        view->resize(440, 560);
        view->show();
        return view;
    }
};

TEST_F(HelpUpdateCoreTest, PressRunsThePagesFlowAndShowsItsLinesUntilTheResultTimeEnds)
{
    publishEngine(QStringLiteral("2024.05.01"));
    publishFFmpeg(QStringLiteral("7.1"));
    auto view = page();
    UpdateCoreSection *section = view->updateCore();
    EXPECT_FALSE(section->logBox()->isVisible());
    EXPECT_EQ(section->button()->text(), QStringLiteral("Update Core (yt-dlp)"));
    EXPECT_EQ(view->toolsLine()->text(), QStringLiteral("yt-dlp n/a  \u00b7  ffmpeg n/a (system or managed)"));

    QStringList seen;
    // Connected once the page is built. Qt calls slots in the order they were connected, so a slot
    // the section connected to this signal earlier has already updated the labels.
    QObject::connect(view->presenter()->tools(), &ToolInstallFlow::updateLogChanged, section,
                     [&] { seen << shownLines(section).join(QLatin1Char('|')); });
    // Pressed from the keyboard: the page stays where it is while the button turns disabled.
    ASSERT_TRUE(view->scrollToAnchor(QStringLiteral("Update Core (yt-dlp)")));
    // Disabling a focused widget passes the focus on, and a scroll area may scroll to bring the
    // next widget into view. The noted position shows that this does not happen.
    const int scrolled = view->verticalScrollBar()->value();
    // A widget gets the keyboard focus only inside the active window.
    QApplication::setActiveWindow(view.get());
    section->button()->setFocus();
    QTest::keyClick(section->button(), Qt::Key_Space);
    // No wait stands between the key and these checks, so the button and box must change during
    // the press itself.
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(section->button()->text(), QStringLiteral("updating..."));
    EXPECT_FALSE(section->button()->isEnabled());
    EXPECT_TRUE(section->button()->property("tinted").toBool());
    EXPECT_TRUE(section->logBox()->isVisible());
    EXPECT_TRUE(section->log()->spinner()->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->presenter()->tools()->isInstalling(); }, kEventLimitMs));
    // The lines showed as they arrived: the box opened on the first one.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("installing yt-dlp..."));
    // The finished run: its last four lines, the button back, the spinner gone.
    EXPECT_EQ(shownLines(section), (QStringList{QStringLiteral("Fetching ffmpeg release info..."),
                                                QStringLiteral("Downloading ffmpeg..."),
                                                QStringLiteral("ffmpeg installed!"), QStringLiteral("All done!")}));
    EXPECT_TRUE(section->logBox()->isVisible());
    EXPECT_FALSE(section->log()->spinner()->isVisible());
    EXPECT_EQ(section->button()->text(), QStringLiteral("Update Core (yt-dlp)"));
    EXPECT_TRUE(section->button()->isEnabled());
    EXPECT_FALSE(section->button()->property("tinted").toBool());
    EXPECT_EQ(view->toolsLine()->text(), QStringLiteral("yt-dlp 2024.05.01  \u00b7  ffmpeg 7.1 (system or managed)"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !section->logBox()->isVisible(); }, kEventLimitMs));
    EXPECT_EQ(section->button()->text(), QStringLiteral("Update Core (yt-dlp)"));
}

TEST_F(HelpUpdateCoreTest, APressWhileAnotherWindowsFlowRunsSaysSoInTheBox)
{
    publishEngine(QStringLiteral("2024.05.01"));
    publishFFmpeg(QStringLiteral("7.1"));
    // Declared before the page, so it outlives it; the future is waited for at the end so that the
    // flow is not destroyed in the middle of its run.
    ToolInstallFlow setup(m_locator, settings(), m_libraryFolder);
    QFuture<void> running = setup.installOrUpdate();
    ASSERT_TRUE(setup.isInstalling());

    auto view = page();
    UpdateCoreSection *section = view->updateCore();
    section->button()->click();
    EXPECT_EQ(shownLines(section),
              QStringList{QStringLiteral("Another tool install or update is running -- try again when it has finished.")});
    EXPECT_TRUE(section->logBox()->isVisible());
    // The page's own flow never started, so the button is not held disabled.
    EXPECT_TRUE(section->button()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.isFinished(); }, kEventLimitMs));
}
