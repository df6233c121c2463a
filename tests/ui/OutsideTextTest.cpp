// Titles, creators, labels, file and project names come from pages, logs and timelines: no window
// may take them for markup.
#include "WaitFor.h"
#include "HandedServices.h"
#include "core/base/DiagnosticsManager.h"
#include "report/FakeReportServices.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/playlist/PlaylistDialogModel.h"
#include "ui/settings/UntrackedClipsModel.h"
#include "ui/stats/StatsWindowController.h"
#include "ui/widgets/SearchResultListModel.h"

#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

const QString hostile = QStringLiteral("<img src=\"/usr/share/icons/hicolor/48x48/apps/x.png\" width=300>"
                                       "<font size=7 color=red>SPOOF</font>");

struct Walk
{
    int shown = 0;          // labels and tool tips that carry the hostile text
    QStringList rendered;   // those that would draw its markup
};

// Every label and tool tip under `root`, as Qt would draw it.
Walk walk(QWidget *root)
{
    Walk result;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    const auto note = [&result](const QString &where, const QString &text, bool asMarkup) {
        if (!text.contains(QStringLiteral("SPOOF")))
            return;
        ++result.shown;
        // Markup of the widget's own may surround the text; the outside part must be escaped.
        if (asMarkup && (text.contains(QStringLiteral("<img")) || text.contains(QStringLiteral("<font"))))
            result.rendered << where + QStringLiteral(": ") + text;
    };
    for (QWidget *widget : std::as_const(widgets)) {
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const Qt::TextFormat format = label->textFormat();
            note(QStringLiteral("label ") + label->objectName(), label->text(),
                 format == Qt::RichText || format == Qt::MarkdownText
                     || (format == Qt::AutoText && Qt::mightBeRichText(label->text())));
        }
        note(QStringLiteral("tool tip of ") + QString::fromLatin1(widget->metaObject()->className()),
             widget->toolTip(), Qt::mightBeRichText(widget->toolTip()));
    }
    return result;
}

class OutsideTextTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        settings().setDownloadFolderPath(homePath(QStringLiteral("library")));
    }

    void TearDown() override
    {
        if (QWidget *window = StatsWindowController::shared().window())
            window->close();
        m_handed.reset();
        m_watcher.reset();
        m_library.reset();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    // A log whose every outside field is the hostile text, and the file it names.
    void startHostileLibrary()
    {
        const QString filename = QStringLiteral("clip <font size=7>SPOOF</font>.mp4");
        writeFile(QStringLiteral("library/") + filename, "data");
        const QString row = CSVLogger::formatRow({.downloadDate = QStringLiteral("2024-01-02 10:00"),
                                                  .row = {.handle = hostile,
                                                          .displayName = hostile,
                                                          .title = hostile,
                                                          .url = QStringLiteral("https://example.com/v/1?q=<font>SPOOF</font>"),
                                                          .uploadDate = QStringLiteral("2024-01-01"),
                                                          .filename = filename,
                                                          .projectTag = hostile}});
        writeFile(QStringLiteral("library/_library/Corvantis_downloads.csv"),
                  (QString(CSVLogger::header) + u'\n' + row + u'\n').toUtf8());
        m_library = std::make_unique<Library>(settings());
        m_watcher = std::make_unique<LibraryWatcher>(*m_library);
        m_handed.emplace(HandedServices::over(*m_library, *m_watcher));
    }

    // Waits until the window shows the hostile text somewhere, then walks it.
    static Walk walkOnceShown(QWidget *window)
    {
        // Whether it ever does is the caller's first check.
        static_cast<void>(QTest::qWaitFor([window] { return walk(window).shown > 0; }, kEventLimitMs));
        return walk(window);
    }

    std::unique_ptr<LibraryWatcher> m_watcher;
    std::optional<HandedServices> m_handed;
};

TEST_F(OutsideTextTest, TheLibraryStatsShowLoggedTextAsText)
{
    startHostileLibrary();
    StatsWindowController::shared().showWindow();
    for (QWidget *window : {StatsWindowController::shared().window()}) {
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(window->windowTitle().toStdString());
        const Walk seen = walkOnceShown(window);
        EXPECT_GT(seen.shown, 0) << "the window never showed the logged text";
        EXPECT_TRUE(seen.rendered.isEmpty()) << seen.rendered.join(u'\n').toStdString();
    }
}

TEST_F(OutsideTextTest, TheReportShowsTimelineTextAsText)
{
    FakeReportServices fake;
    fake.result.projectName = hostile;
    MatchedSource source = matchedSource(hostile + QStringLiteral(".mp4"), QStringLiteral("id1"),
                                         QStringLiteral("https://example.com/<font>SPOOF</font>"));
    source.fullTitle = hostile;
    source.displayName = hostile;
    source.label = hostile;
    fake.result.sources = {source};
    fake.result.unidentifiedFiles = {hostile + QStringLiteral(".mov")};
    fake.result.totalFiles = 2;
    // A file name holds no "/", so its markup is left unclosed.
    const QString timeline = QStringLiteral("<img src=x width=300><font size=7 color=red>SPOOF.fcpxml");
    auto *model = new ProjectAnalysisPresenter(homePath(timeline), false, library(), settings(), DiagnosticsManager::shared(), fake.services());
    ProjectAnalysisView view(model);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->hasAnalyzed(); }, kEventLimitMs));
    const Walk seen = walkOnceShown(&view);
    EXPECT_GT(seen.shown, 0) << "the report never showed the timeline's text";
    EXPECT_TRUE(seen.rendered.isEmpty()) << seen.rendered.join(u'\n').toStdString();
}

} // namespace

// A list's tool tip is drawn as rich text when it looks like markup, whatever the list's delegate
// draws: a playlist entry's title, an untracked clip's file name and a Wikidata description
// must arrive as plain text.
TEST_F(OutsideTextTest, ListToolTipsShowOutsideTextAsText)
{
    PlaylistDialogModel playlist({PlaylistItem{QStringLiteral("a"), hostile, QStringLiteral("https://x.example/a"), true}},
                                 std::nullopt, {});
    UntrackedClipsModel untracked(UntrackedScanResults{QStringLiteral("/lib"), {}, {QStringLiteral("/lib/") + hostile}});
    SearchResultListModel search;
    search.setEntries({WikidataSearchResult{QStringLiteral("Q1"), QStringLiteral("film"), hostile}}, {});
    const std::pair<const char *, QModelIndex> tips[] = {
        {"playlist", playlist.index(0)},
        {"untracked clip", untracked.index(untracked.rowCount() - 1)},
        {"search result", search.index(0)},
    };
    for (const auto &[where, index] : tips) {
        const QString tip = index.data(Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.contains(QStringLiteral("SPOOF"))) << where;
        EXPECT_FALSE(tip.contains(QStringLiteral("<img")) || tip.contains(QStringLiteral("<font"))) << where << ": "
                                                                                                     << tip.toStdString();
    }
}
