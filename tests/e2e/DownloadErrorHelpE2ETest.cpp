// The real yt-dlp's error lines, from a local server that refuses and lacks what it is asked
// for, lead to the help page's download-error entries.
#include "WaitFor.h"
#include "LocalHttpServer.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/DownloadErrorClassifier.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpTexts.h"
#include "ui/help/HelpView.h"

#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The engine's last "ERROR:" line for the address, run as the queue runs it (no configuration,
// the address after "--"), the test's event loop serving the server meanwhile.
QString engineErrorFor(const QString &engine, const QString &address, const QString &outputFolder)
{
    QProcess process;
    process.setWorkingDirectory(outputFolder);
    process.start(engine, {QStringLiteral("--ignore-config"), QStringLiteral("--no-playlist"), QStringLiteral("--proxy"),
                           QString(), QStringLiteral("--socket-timeout"), QStringLiteral("10"), QStringLiteral("-o"),
                           outputFolder + QStringLiteral("/%(id)s.%(ext)s"), QStringLiteral("--"), address});
    EXPECT_TRUE(process.waitForStarted(kEventLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
    EXPECT_NE(process.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(QStringLiteral("ERROR:")))
            return *line;
    }
    return {};
}

} // namespace

class DownloadErrorHelpE2ETest : public TempHomeTest
{
};

TEST_F(DownloadErrorHelpE2ETest, TheEnginesErrorLinesLeadToTheirHelpEntries)
{
    const QString engine = QStandardPaths::findExecutable(QStringLiteral("yt-dlp"), {QStringLiteral("/usr/bin")});
    if (engine.isEmpty())
        GTEST_SKIP() << "no yt-dlp installed";

    // The engine's line carries the address, and status digits anywhere in a line decide its class:
    // a port such as 34429 would make every line "rate limited". Such a port is passed over.
    const auto holdsStatusDigits = [](quint16 port) {
        const QString digits = QString::number(port);
        return digits.contains(QStringLiteral("403")) || digits.contains(QStringLiteral("429"));
    };
    std::optional<LocalHttpServer> listening;
    do {
        listening.emplace();
        ASSERT_TRUE(listening->isListening());
    } while (holdsStatusDigits(listening->port()));
    LocalHttpServer &server = *listening;
    server.setFile(QStringLiteral("/blocked.mp4"), "no", 403, "text/plain");
    server.setFile(QStringLiteral("/page.html"), "<html><head><title>A page</title></head><body>No media here.</body></html>",
                   200, "text/html");
    // Any other path answers 404.

    HelpView view(new HelpPagePresenter(library(), settings()));
    const struct
    {
        const char *path;
        const char *anchor;
    } cases[] = {
        {"/blocked.mp4", "error-network-blocked"},
        {"/missing.mp4", "error-unavailable"},
        // A page without a video: an engine update would not help, so no help entry is offered.
        {"/page.html", ""},
    };
    for (const auto &c : cases) {
        const QString line = engineErrorFor(engine, server.address(QString::fromLatin1(c.path)), homePath());
        ASSERT_FALSE(line.isEmpty()) << c.path;
        const QString anchor = classifyDownloadError(line).faqAnchor;
        EXPECT_EQ(anchor, QLatin1String(c.anchor)) << line.toStdString();
        if (anchor.isEmpty()) {
            EXPECT_TRUE(classifyDownloadError(line).message.startsWith(QStringLiteral("No video was found")))
                << line.toStdString();
            continue;
        }
        // The entry the line leads to is on the page, under the title the section gives it.
        int titled = 0;
        for (const HelpTexts::ErrorEntry &entry : HelpTexts::errorEntries()) {
            if (entry.anchor == anchor) {
                ++titled;
                auto *title = qobject_cast<QLabel *>(view.anchorWidget(anchor));
                ASSERT_TRUE(title) << line.toStdString();
                EXPECT_EQ(title->text(), entry.title);
            }
        }
        EXPECT_EQ(titled, 1) << line.toStdString();
    }
}
