#include "WaitFor.h"
#include "StepFixture.h"

#include "core/download/EngineRun.h"
#include "core/tools/DownloadErrorClassifier.h"

#include <QDir>

#include <gtest/gtest.h>

class EngineRunTest : public StepTest
{
protected:
    void SetUp() override
    {
        StepTest::SetUp();
        m_library = homePath(QStringLiteral("Videos/Corvantis"));
        QDir().mkpath(m_library);
    }

    // A stand-in engine running the script body; "$LIB" is the library folder.
    EngineRun::Result download(const QByteArray &body,
                               const QString &videoId = QStringLiteral("abc"))
    {
        EngineRun::Request request;
        request.enginePath =
            script(QStringLiteral("yt-dlp"), "LIB='" + m_library.toUtf8() + "'\n" + body);
        request.plan.outputBase = QStringLiteral("m - t [abc] (2024-01-01)");
        request.videoId = videoId;
        request.outputDir = m_library;
        ProcessRunner runner;
        return settle(EngineRun::run(&runner, request, context()));
    }

    QString m_library;
};

TEST_F(EngineRunTest, ProgressAndMergeLinesMoveTheItem)
{
    const EngineRun::Result result = download("echo '[download] Destination: x.f137.mp4'\n"
                                              "echo '[download]  50.0% of 1.00MiB'\n"
                                              "echo '[download] Destination: x.f140.m4a'\n"
                                              "echo '[download] 100% of 1.00MiB'\n"
                                              "echo '[Merger] Merging formats into x.mp4'\n"
                                              "echo '[download]  1.2.3% of 1.00MiB'\n"
                                              "echo '[download] 100% of 1.00MiB'\n"
                                              "touch \"$LIB/m - t [abc] (2024-01-01).mp4\"\n");

    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.filename, QStringLiteral("m - t [abc] (2024-01-01).mp4"));
    EXPECT_EQ(result.path, m_library + QStringLiteral("/m - t [abc] (2024-01-01).mp4"));
    ASSERT_EQ(m_changes.size(), 4);
    EXPECT_EQ(m_changes[0].progress, 35);
    EXPECT_EQ(m_changes[0].statusMessage, QStringLiteral("Downloading..."));
    EXPECT_EQ(m_changes[1].progress, 95);
    EXPECT_EQ(m_changes[2].state, DownloadState::merging());
    EXPECT_EQ(
        m_changes[2].statusMessage,
        QStringLiteral("Combining audio and video... this can take a bit for longer videos."));
    EXPECT_FALSE(m_changes[2].progress);
    // After the merge notice a progress line shows "Downloading..." again; the state stays.
    EXPECT_EQ(m_changes[3].statusMessage, QStringLiteral("Downloading..."));
    EXPECT_FALSE(m_changes[3].state);
    EXPECT_EQ(m_item.state, DownloadState::merging());
    EXPECT_TRUE(events().isEmpty());
}

TEST_F(EngineRunTest, FailuresKeepTheEnginesLastWords)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        const char *error;
        const char *status;
        QString record;
        const char *event;
    };
    const Case cases[] = {
        {"exit 1, silent", "exit 1\n", "Download failed. Try Update Core (yt-dlp) in help/faq.",
         "Download failed", QStringLiteral("Download failed"), "download subprocess exited nonzero"},
        {"exit 1 after seven lines",
         "for l in one two '' three '  ' four five six seven; do echo \"$l\" >&2; done\nexit 1\n",
         "Download failed. Try Update Core (yt-dlp) in help/faq.", "Download failed",
         QStringLiteral("three\nfour\nfive\nsix\nseven"), "download subprocess exited nonzero"},
        {"exit 0 without a file", "touch \"$LIB/m - t [abd] (2024-01-01).mp4\"\n",
         "File not found after download", "File not found", QStringLiteral("File not found after download"),
         "download finished but file was not found"},
    };
    for (const Case &c : cases) {
        const EngineRun::Result result = download(c.body);
        ASSERT_EQ(result.end, StepResult::End::Failed) << c.name;
        EXPECT_EQ(result.failure->errorText, QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(result.failure->statusText, QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(result.failure->failedDownloadError, c.record) << c.name;
        EXPECT_EQ(eventMessages().constLast(), QString::fromUtf8(c.event)) << c.name;
    }
    const auto logged = events();
    EXPECT_EQ(logged[0].persisted.details.value(QStringLiteral("exit_code")), QStringLiteral("1"));
    EXPECT_EQ(logged[1].extraDetails.value(QStringLiteral("stderr")),
              QStringLiteral("three\nfour\nfive\nsix\nseven"));
}

TEST_F(EngineRunTest, AnEngineThatCannotStartIsReportedWithItsReason)
{
    EngineRun::Request request;
    request.enginePath = homePath(QStringLiteral("tools/missing-engine"));
    request.videoId = QStringLiteral("abc");
    request.outputDir = m_library;
    ProcessRunner runner;
    const EngineRun::Result result = settle(EngineRun::run(&runner, request, context()));
    ASSERT_EQ(result.end, StepResult::End::Failed);
    EXPECT_EQ(result.failure->statusText, QStringLiteral("Download failed"));
    ASSERT_TRUE(result.failure->failedDownloadError);
    EXPECT_FALSE(result.failure->failedDownloadError->isEmpty());
    EXPECT_EQ(eventMessages(), QStringList{QStringLiteral("download subprocess threw")});
}

TEST_F(EngineRunTest, ACancelledDownloadLeavesNoPartialFiles)
{
    const QString base = QStringLiteral("m - t [abc] (2024-01-01)");
    writeFile(m_library + QLatin1Char('/') + base + QStringLiteral(".mp4"), "earlier download");
    EngineRun::Request request;
    request.enginePath = script(QStringLiteral("yt-dlp"),
                                "cd '" + m_library.toUtf8()
                                    + "'\n"
                                      "echo data > \""
                                    + base.toUtf8()
                                    + ".f137.mp4\"\n"
                                      "echo data > \""
                                    + base.toUtf8()
                                    + ".f140.m4a.part\"\n"
                                      "echo '[download]  10.0% of 1MiB'\n"
                                      "exec sleep 30\n");
    request.plan.outputBase = base;
    request.videoId = QStringLiteral("abc");
    request.outputDir = m_library;
    ProcessRunner runner;
    QFuture<EngineRun::Result> future = EngineRun::run(&runner, request, context());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_changes.isEmpty(); }, kEventLimitMs));

    // What the queue's cancel does: the item stops being current and the engine is stopped.
    m_current = false;
    runner.cancel();
    const EngineRun::Result result = settle(future);

    EXPECT_TRUE(result.cancelled());
    EXPECT_EQ(QDir(m_library).entryList(QDir::Files), QStringList{base + QStringLiteral(".mp4")});
    EXPECT_TRUE(events().isEmpty());
    EXPECT_EQ(m_changes.size(), 1);
}

TEST_F(EngineRunTest, AFailedDownloadLeavesNoFetchedBytes)
{
    const QString base = QStringLiteral("m - t [abc] (2024-01-01)");
    writeFile(m_library + QLatin1Char('/') + base + QStringLiteral(".mp4"), "earlier download");
    const EngineRun::Result result = download("cd \"$LIB\"\n"
                                              "echo data > \"m - t [abc] (2024-01-01).f137.mp4\"\n"
                                              "echo data > \"m - t [abc] (2024-01-01).f140.m4a.part\"\n"
                                              "echo 'ERROR: refused' >&2\nexit 1\n");
    ASSERT_EQ(result.end, StepResult::End::Failed);
    EXPECT_EQ(QDir(m_library).entryList(QDir::Files), QStringList{base + QStringLiteral(".mp4")});
}

// The row's error line and its "more" link are classified from the item's state: a page the
// engine found missing must lead to the help entry for unavailable videos, as the history's
// failed section does, not to the general one that the fixed text gives.
TEST_F(EngineRunTest, TheFailedItemCarriesTheEnginesWordsForItsErrorLine)
{
    const EngineRun::Result result =
        download("echo 'ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found' >&2\nexit 1\n");
    ASSERT_EQ(result.end, StepResult::End::Failed);
    const DownloadState state = *result.failure->itemChange().state;
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Download failed. Try Update Core (yt-dlp) in help/faq."));
    EXPECT_EQ(classifyDownloadError(state.errorCause()).faqAnchor, QStringLiteral("error-unavailable"));
}
