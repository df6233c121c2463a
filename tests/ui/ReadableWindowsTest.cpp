// Every window and sheet, at its least and its first size, filled with texts that cut layouts:
// nothing a reader needs may be clipped, shortened or pushed out of reach, and the window fits the
// screen, title bar and all. CTest runs the suite at 100 %, 150 % and 200 % on a 1920x1080 screen.
#include "WaitFor.h"
#include "HandedServices.h"
#include "LayoutFaults.h"
#include "core/base/DiagnosticsManager.h"
#include "main/FakeQueue.h"
#include "main/NamedItem.h"
#include "report/FakeReportServices.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolInstallFlow.h"
#include "ui/adoption/AdoptionSheets.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/debug/DebugWindowController.h"
#include "ui/help/HelpWindowController.h"
#include "ui/history/HistoryAndReportsView.h"
#include "ui/history/HistoryWindowController.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindowController.h"
#include "ui/stats/LibraryStatsPresenter.h"
#include "ui/stats/LibraryStatsView.h"
#include "ui/stats/StatsWindowController.h"
#include "ui/widgets/OriginalSourceEditor.h"
#include "ui/widgets/OriginalSourceEditorPresenter.h"
#include "ui/widgets/TitleSearchServices.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

class ReadableWindows;

struct WindowCase
{
    const char *name;
    // Opens the window, filled, and gives it back; null when it could not be opened.
    std::function<QWidget *(ReadableWindows &)> open;
    QSet<QString> elidedByDesign;
    // Turns the window to its next view (a tab, an open section) and says whether there was one.
    std::function<bool(QWidget *, int)> turnTo = nullptr;
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadableWindows : public TempHomeTest, public ::testing::WithParamInterface<WindowCase>
{
public:
    using TempHomeTest::library;
    using TempHomeTest::settings;
    using TempHomeTest::writeFile;

    void SetUp() override
    {
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        installStandInTools();
        settings().setAutoYouTubeLookupAsked(true);
        settings().setAutoYouTubeLookupEnabled(false);
        // A folder name with a line break, as a user can make one.
        const QString folder = QStringLiteral("library\nsecond_line_gjpqy");
        settings().setDownloadFolderPath(homePath(folder));
        settings().setRecentLibraryFolders(homePath(QStringLiteral("old\nlibrary_gjpqy")) + QStringLiteral("|||")
                                                   + homePath(HardTexts::unbroken()));
        writeLog(folder);
        m_library = std::make_unique<Library>(settings());
        m_watcher = std::make_unique<LibraryWatcher>(*m_library);
        m_handed.emplace(HandedServices::over(*m_library, *m_watcher));
    }

    void TearDown() override
    {
        // The windows go with the test's library, which their models hold: the next case builds its
        // own.
        m_handed.reset();
        m_owned.reset();
        m_mainModel = nullptr;
        m_watcher.reset();
        m_library.reset();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    // Rows over fourteen months in the library `folder` below the home, whose titles, creators,
    // labels and names are the hard texts.
    void writeLog(const QString &folder) const
    {
        QStringList rows{QString(CSVLogger::header)};
        const QStringList texts{HardTexts::descenders(), HardTexts::unbroken(), HardTexts::wide(),
                                HardTexts::rightToLeft()};
        for (int n = 0; n < 28; ++n) {
            const QString text = texts.at(n % texts.size());
            const QString filename = QStringLiteral("%1_%2.mp4").arg(text.left(120)).arg(n);
            writeFile(folder + u'/' + filename, "data");
            const QString date = QStringLiteral("%1-%2-%3 10:00")
                                     .arg(2023 + (n / 2) / 12)
                                     .arg(1 + (n / 2) % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + n % 27, 2, 10, QLatin1Char('0'));
            rows << CSVLogger::formatRow({.downloadDate = date,
                                          .row = {.handle = text,
                                                  .displayName = text,
                                                  .title = text,
                                                  .url = QStringLiteral("https://example.com/v/%1").arg(n),
                                                  .uploadDate = QStringLiteral("2024-01-01"),
                                                  .filename = filename,
                                                  .projectTag = text}});
        }
        writeFile(folder + QStringLiteral("/_library/Corvantis_downloads.csv"), rows.join(u'\n').toUtf8() + '\n');
    }

    // Takes a window the test made itself.
    QWidget *own(QWidget *window)
    {
        m_owned.reset(window);
        window->show();
        return window;
    }

    // The main window over a queue of hard titles, with the back-fill message showing.
    QWidget *openMain()
    {
        m_library->reloadEntries();
        if (!QTest::qWaitFor([this] { return m_library->entriesReady(); }, kEventLimitMs))
            return nullptr;
        // The model takes the queue as its child.
        m_queue = new FakeQueue;
        m_mainModel = new MainWindowPresenter(m_queue, &m_tools, *m_library, settings());
        auto *view = new MainWindow(m_mainModel, HandedServices::navigator());
        QList<QueueItem> items;
        for (const QString &title : {HardTexts::descenders(), HardTexts::unbroken(), HardTexts::rightToLeft()}) {
            QueueItem item = namedItem(title, DownloadState::idle());
            item.fullTitle = title;
            items << item;
        }
        m_queue->setList(items);
        m_mainModel->handleMetadataTagging(2);
        return own(view);
    }

    std::unique_ptr<LibraryWatcher> m_watcher;
    std::optional<HandedServices> m_handed;
    FakeQueue *m_queue = nullptr;
    ToolInstallFlow m_tools{ToolLocator::process(), settings(), [this] { return library().folder(); }};
    MainWindowPresenter *m_mainModel = nullptr;
    std::unique_ptr<QWidget> m_owned;
};

// A template of three lines and more, typed into the attribution pane's editor.
void typeLongTemplate(QWidget *settings)
{
    if (auto *editor = settings->findChild<QPlainTextEdit *>(QStringLiteral("templateEditor"))) {
        editor->setFocus();
        editor->setPlainText(QStringLiteral("{creator} - {title}\n{platform_gjpqy} ({year})\n{url}\n{license}"));
    }
}

// Lets the loads end and the layout passes they ask for run, then lists the faults.
QStringList settledFaults(QWidget *window, const QSet<QString> &elidedByDesign)
{
    drainSharedPool();
    // Loads of their own (the folder's scan, the thumbnails) answer at their own pace: the window
    // is judged once it shows no fault, and its faults are told when it never comes to that.
    QStringList faults;
    if (waitFor([&] {
            faults = layoutFaults(window, elidedByDesign);
            return faults.isEmpty();
        }))
        return {};
    return faults;
}

TEST_P(ReadableWindows, NothingIsCutAtTheLeastOrTheFirstSize)
{
    const WindowCase &c = GetParam();
    QWidget *window = c.open(*this);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kEventLimitMs));
    const QSize first = window->size();
    // On screen whole, with room above it for a window manager's title bar, at any scale.
    const QRect free = window->screen()->availableGeometry();
    constexpr int titleBar = 30;
    EXPECT_TRUE(free.contains(window->frameGeometry()))
        << "the window's frame at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " leaves the screen's "
        << free.width() << "x" << free.height();
    EXPECT_LE(window->height() + titleBar, free.height()) << "no room for the title bar";
    EXPECT_LE(window->minimumHeight() + titleBar, free.height()) << "its least size is taller than the screen";
    EXPECT_LE(window->minimumWidth(), free.width()) << "its least size is wider than the screen";
    // A window that sets its least size can be made that small, whatever its content asks.
    QSize least = window->minimumSize();
    if (least.isEmpty())
        least = window->minimumSizeHint();
    if (!least.isValid() || least.isEmpty())
        least = first;
    for (int view = 0; view == 0 || (c.turnTo && c.turnTo(window, view)); ++view) {
        for (const QSize size : {least, first}) {
            window->resize(size);
            SCOPED_TRACE(QStringLiteral("%1, view %2, at %3x%4")
                             .arg(QString::fromLatin1(c.name))
                             .arg(view)
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            const QStringList faults = settledFaults(window, c.elidedByDesign);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            // Kept for a person to look at when CORVANTIS_SCREENSHOT_DIR names a folder.
            if (const QString folder = qEnvironmentVariable("CORVANTIS_SCREENSHOT_DIR"); !folder.isEmpty())
                window->grab().save(QStringLiteral("%1/%2-%3-%4x%5.png")
                                        .arg(folder, QString::fromLatin1(c.name))
                                        .arg(view)
                                        .arg(size.width())
                                        .arg(size.height()));
            EXPECT_LE(window->width(), std::max(size.width(), window->minimumWidth()))
                << "the content pushes the window wider";
        }
    }
}

ProjectAnalysisView *reportView(ReadableWindows &fixture)
{
    FakeReportServices fake;
    fake.result.projectName = HardTexts::rightToLeft();
    QList<MatchedSource> sources;
    for (const QString &text : {HardTexts::descenders(), HardTexts::unbroken(), HardTexts::rightToLeft()}) {
        MatchedSource source = matchedSource(text + QStringLiteral(".mp4"), QStringLiteral("id_gjpqy"),
                                             QStringLiteral("https://example.com/") + text);
        source.fullTitle = text;
        source.displayName = text;
        source.label = text;
        sources << source;
    }
    fake.result.sources = sources;
    fake.result.unidentifiedFiles = {QStringLiteral("interview_raw.mov"), HardTexts::unbroken()};
    fake.result.totalFiles = 5;
    auto *model = new ProjectAnalysisPresenter(QStringLiteral("/nowhere/") + HardTexts::descenders() + QStringLiteral(".fcpxml"),
                                           false, fixture.library(), fixture.settings(), DiagnosticsManager::shared(), fake.services());
    auto *view = new ProjectAnalysisView(model);
    // The history window's least width.
    view->setMinimumSize(600, 400);
    fixture.own(view);
    if (!QTest::qWaitFor([&] { return model->hasAnalyzed(); }, kEventLimitMs))
        return nullptr;
    return view;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ReadableWindows,
    ::testing::Values(
        WindowCase{"Stats",
                   [](ReadableWindows &) -> QWidget * {
                       StatsWindowController::shared().showWindow();
                       auto *view = qobject_cast<LibraryStatsView *>(StatsWindowController::shared().window());
                       if (!view || !QTest::qWaitFor([view] { return view->presenter()->isLoaded() && view->isFilled(); }, kEventLimitMs))
                           return nullptr;
                       return view;
                   },
                   // Source and project names fade or shorten to their row, whole in their tips.
                   {QStringLiteral("name")}},
        WindowCase{"AdoptionSheet",
                   [](ReadableWindows &fixture) -> QWidget * {
                       const QString path = fixture.writeFile(QStringLiteral("outside/") + HardTexts::unbroken(), "x");
                       return fixture.own(new ExternalFileAdoptionView(HardTexts::unbroken(), path, QString(), [] {}, fixture.library(), fixture.settings()));
                   },
                   // The header's name stops after two lines, and the search button's query at the end
                   // of its line; both are whole in their tips.
                   {QStringLiteral("filename"), QStringLiteral("searchQuery")}},
        WindowCase{"AdoptionSheetOpened",
                   [](ReadableWindows &fixture) -> QWidget * {
                       const QString path = fixture.writeFile(QStringLiteral("outside/clip_gjpqy.mov"), "x");
                       auto *sheet = new ExternalFileAdoptionView(QStringLiteral("clip_gjpqy.mov"), path, QString(), [] {}, fixture.library(), fixture.settings());
                       fixture.own(sheet);
                       // The rename block, the original-source section and its open result list.
                       sheet->presenter()->update([](ExternalFileAdoptionPresenter::State &s) {
                           s.suggestedRename = HardTexts::unbroken();
                           s.renameWarning = HardTexts::wide();
                       });
                       sheet->presenter()->toggleOriginalSource();
                       TitleSearchServices services;
                       services.searchWikidata = [](const QString &, SourceCategory) {
                           QList<WikidataSearchResult> found;
                           for (int n = 0; n < 6; ++n)
                               found.append({QStringLiteral("Q%1").arg(n + 1), HardTexts::descenders(), HardTexts::wide()});
                           return QtFuture::makeReadyFuture(found);
                       };
                       OriginalSourceEditor *editor = sheet->editor();
                       editor->presenter()->setSearchServices(services);
                       editor->chooseCategory(SourceCategory::FilmTV);
                       editor->presenter()->setText(&OriginalSourceDraft::title, QStringLiteral("Lantern"));
                       editor->presenter()->performSearch();
                       return sheet;
                   },
                   {QStringLiteral("filename"), QStringLiteral("suggestedRename"), QStringLiteral("searchQuery")}},
        WindowCase{"Report", [](ReadableWindows &fixture) -> QWidget * { return reportView(fixture); },
                   // The timeline's file name gives way in its middle to the counts beside it.
                   {QStringLiteral("timelineName")},
                   [](QWidget *window, int view) {
                       // The formats with rows or bodies of their own: the citation styles, the table
                       // and the map.
                       const QStringList formats{QStringLiteral("citations"), QStringLiteral("csv"),
                                                 QStringLiteral("map")};
                       if (view > formats.size())
                           return false;
                       for (QPushButton *button : window->findChildren<QPushButton *>()) {
                           if (button->text() == formats.at(view - 1)) {
                               button->click();
                               return true;
                           }
                       }
                       return false;
                   }},
        WindowCase{"Main", [](ReadableWindows &fixture) { return fixture.openMain(); },
                   // A row's title is one line, shortened in its middle.
                   {QStringLiteral("rowTitle")}},
        WindowCase{"Settings",
                   [](ReadableWindows &) {
                       SettingsWindowController::shared().showWindow();
                       return SettingsWindowController::shared().window();
                   },
                   // The folder row and the recent libraries shorten their paths in the middle.
                   {QStringLiteral("folderPath"), QStringLiteral("recentLibraries")},
                   [](QWidget *window, int view) {
                       auto *settings = qobject_cast<SettingsView *>(window);
                       if (!settings || view >= settings->tabs()->count())
                           return false;
                       settings->tabs()->setCurrentIndex(view);
                       if (view == SettingsView::Attribution)
                           typeLongTemplate(window);
                       return true;
                   }},
        WindowCase{"Help",
                   [](ReadableWindows &) {
                       HelpWindowController::shared().showWindow();
                       return HelpWindowController::shared().window();
                   },
                   {}},
        WindowCase{"History",
                   [](ReadableWindows &) {
                       HistoryWindowController::shared().showWindow(HistoryTab::History);
                       return HistoryWindowController::shared().window();
                   },
                   {},
                   [](QWidget *window, int view) {
                       auto *history = qobject_cast<HistoryAndReportsView *>(window);
                       if (!history || view > 1)
                           return false;
                       history->tabButton(HistoryTab::SourceReport)->click();
                       return true;
                   }},
        WindowCase{"Debug",
                   [](ReadableWindows &) {
                       DebugWindowController::shared().showWindow();
                       return DebugWindowController::shared().window();
                   },
                   {}}),
    [](const ::testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

} // namespace
