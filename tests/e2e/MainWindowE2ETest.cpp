// The main window with the real yt-dlp and ffmpeg: an address typed into the field becomes a
// finished row and a logged file.
#include "WaitFor.h"
#include "../ui/HandedServices.h"
#include "LocalMediaServer.h"
#include "TempHome.h"

#include "core/base/AddressAdmission.h"
#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/Paths.h"
#include "core/download/QueueManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "ui/main/ActionButtons.h"
#include "ui/main/AddressField.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/main/QueueListView.h"
#include "ui/main/QueueManagerBackend.h"
#include "ui/main/QueueRow.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// One server and one two-second clip serve the whole suite, while the home folder, library and
// settings are set up for each test. The server is kept in a static pointer and released in
// TearDownTestSuite, so its process ends with the suite and not at some point during static
// destruction.
class MainWindowE2ETest : public TempHomeTest
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<LocalMediaServer>();
        ASSERT_TRUE(s_server->generate(QStringLiteral("clip.mp4"), LocalMediaServer::h264Mp4(), 2, true));
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(s_server);
        // The clip's address is on the loopback interface, so local addresses have to be admitted
        // for this test. The switch is static and would outlast the fixture, which is why TearDown
        // turns it off again.
        AddressAdmission::setLocalAddressesAllowed(true);
    }
    void TearDown() override
    {
        AddressAdmission::setLocalAddressesAllowed(false);
        // Flushed before the base class's TearDown, while the test's home is still in place.
        DiagnosticsManager::shared().flush();
        TempHomeTest::TearDown();
    }

    // The log's rows without its header, or an empty list when the file can't be opened. Rows are
    // split at line breaks, so this counts correctly only while no field contains one.
    QStringList logRows() const
    {
        QFile file(library().log().csvPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        rows.removeAll(QString(CSVLogger::header));
        return rows;
    }

    static inline std::unique_ptr<LocalMediaServer> s_server;
};

TEST_F(MainWindowE2ETest, TypedAddressEndsAsACompleteRowAndALogRow)
{
    // The queue and the install flow are declared before the window because its presenter holds
    // pointers to them: locals are destroyed in reverse order, so both outlive the window.
    QueueManager queue(library());
    ToolInstallFlow tools(ToolLocator::process(), settings(), [this] { return library().folder(); });
    MainWindow window(new MainWindowPresenter(new QueueManagerBackend(&queue), &tools, library(), settings()),
                      HandedServices::navigator());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kEventLimitMs));
    ContentView *content = window.content();
    ASSERT_NE(content, nullptr);
    QLineEdit *field = content->addressField()->lineEdit();
    QPushButton *download = content->actionButtons()->downloadButton();
    const QString address = s_server->url(QStringLiteral("clip.mp4"));

    field->setFocus();
    // Typed key by key, so the field's own edit handling runs as it does for a user. The button is
    // checked without a wait: it must be enabled as soon as the last key is in.
    QTest::keyClicks(field, address);
    ASSERT_TRUE(download->isEnabled());
    QTest::mouseClick(download, Qt::LeftButton);

    // The playlist probe finds a single video, the address is queued and the field empties.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->queueList()->rows().size() == 1; }, 60000));
    EXPECT_TRUE(field->text().isEmpty());
    QueueRow *row = content->queueList()->rows().first();
    EXPECT_EQ(row->item().url, address);
    // An error ends the wait too, so a failed download is reported at once instead of after three
    // minutes. The two assertions then tell the outcomes apart: the first prints the status of a
    // download that never ended, the second the message of one that failed.
    const bool finished = QTest::qWaitFor(
        [&] { return row->item().state.kind() == DownloadState::Kind::Complete || row->item().state.isError(); },
        180000);
    ASSERT_TRUE(finished) << row->item().statusMessage.toStdString();
    ASSERT_EQ(row->item().state, DownloadState::complete()) << row->item().state.errorMessage().toStdString();
    EXPECT_EQ(row->visibleControls(), QStringList{QStringLiteral("copyAttribution")});
    EXPECT_TRUE(content->queueList()->offersClearFinished());

    // Read once, without waiting: the row must already be in the file when the state turns
    // Complete. Exactly one row also shows that the download was not logged twice.
    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().contains(address)) << rows.first().toStdString();
    EXPECT_TRUE(rows.first().contains(row->item().filename)) << rows.first().toStdString();
}
