/*
 * Checks links from the report screen against a local server whose paths answer in fixed ways.
 * screen() builds a view with analysed sources, a click on the verify button starts the check, and
 * the presenter's result rows feed the sheet. Answers arrive through the event loop, so the tests
 * wait on the presenter's state and not on the sheet. Closing the sheet leaves the check running,
 * while destroying the screen ends its requests.
 */
#include "WaitFor.h"
#include "FakeReportServices.h"
#include "LocalHttpServer.h"
#include "TempHome.h"

#include "core/base/AddressAdmission.h"
#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/Library.h"
#include "ui/report/LinkVerifyRows.h"
#include "ui/report/LinkVerifySheet.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportResultsView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Status = ProjectAnalysis::LinkVerifyResult::Status;

class LinkVerifySheetTest : public TempHomeTest
{
protected:
    LocalHttpServer server;

    void TearDown() override
    {
        // The permission is process-wide, so it is withdrawn before the next test can inherit it.
        AddressAdmission::setLocalAddressesAllowed(false);
        TempHomeTest::TearDown();
    }

    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The links point at a server on this computer, which only a test may check.
        AddressAdmission::setLocalAddressesAllowed(true);
        server.setFile(QStringLiteral("/200"), "ok", 200, "text/html");
        // Ends at "/200", so a check that follows the redirect finds the link live.
        server.setRedirect(QStringLiteral("/301"), server.address(QStringLiteral("/200")), 301);
        server.setFile(QStringLiteral("/500"), {}, 500, "text/html");
        // Refuses HEAD but would answer GET with 200. The first test expects this link to be dead,
        // so the answer to HEAD is final.
        server.setHandler(QStringLiteral("/405"), [](const LocalHttpServer::Request &request) {
            LocalHttpServer::Response answer;
            answer.status = request.method == QStringLiteral("HEAD") ? 405 : 200;
            return answer;
        });
        // Takes the request and gives no answer, so the link stays at "checking..." until the
        // timeout settles it as unknown.
        server.setSilent(QStringLiteral("/never"));
    }

    // A report screen that has analysed sources citing `paths` of the server (a path that does
    // not begin with "/" is taken as the whole address), shown.
    std::unique_ptr<ProjectAnalysisView> screen(const QStringList &paths, int timeoutMs = 10000)
    {
        // May end with this function, because the services made from it hold their own copies and
        // a share of the log.
        FakeReportServices fake;
        for (const QString &path : paths) {
            const QString url = path.startsWith(u'/') ? server.address(path) : path;
            // Numbered by the sources added so far: clip0.mp4, clip1.mp4 and so on.
            fake.result.sources << matchedSource(QStringLiteral("clip") + QString::number(fake.result.sources.size())
                                                     + QStringLiteral(".mp4"),
                                                 {}, url);
        }
        // Taken after the sources are filled in, since services() copies the result as it stands.
        ProjectAnalysisPresenter::Services services = fake.services();
        services.linkTimeoutMs = timeoutMs;
        auto view = std::make_unique<ProjectAnalysisView>(
            new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared(), services));
        // No such file is written; the fake analysis uses just its name.
        view->presenter()->analyzeFile(homePath(QStringLiteral("cut.xml")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->presenter()->hasAnalyzed(); }, kEventLimitMs));
        view->resize(900, 600);
        view->show();
        return view;
    }

    // Row order is source order, so a list of statuses can be compared with the paths given to
    // screen().
    static QList<Status> statuses(const ProjectAnalysisPresenter &model)
    {
        QList<Status> made;
        for (const ProjectAnalysis::LinkVerifyResult &row : model.verifyResults())
            made << row.status;
        return made;
    }
};

TEST_F(LinkVerifySheetTest, TheSheetShowsTheCheckLiveAndClosingItLeavesTheCheckRunning)
{
    // "/404" has no entry on the server. The last address has a space in its host and cannot be
    // requested. The four-second timeout keeps the silent link open while the sheet is closed,
    // then lets the check end.
    auto view = screen({QStringLiteral("/200"), QStringLiteral("/301"), QStringLiteral("/405"),
                        QStringLiteral("/500"), QStringLiteral("/404"), QStringLiteral("/never"),
                        QStringLiteral("http://exa mple.com/")},
                       4000);
    ProjectAnalysisPresenter *model = view->presenter();
    QPushButton *verify = view->resultsView()->verifyButton();
    ASSERT_TRUE(verify->isEnabled());
    QTest::mouseClick(verify, Qt::LeftButton);

    ASSERT_TRUE(model->isVerifying());
    EXPECT_EQ(verify->text(), QStringLiteral("verifying..."));
    EXPECT_FALSE(verify->isEnabled());
    LinkVerifySheet *sheet = view->linkSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("checking links..."));
    EXPECT_EQ(sheet->rows()->rowCount(), 7);
    EXPECT_EQ(sheet->rows()->index(6).data(LinkVerifyRows::StatusTextRole).toString(), QStringLiteral("unknown"))
        << "an address that cannot be requested is settled at once";
    EXPECT_EQ(sheet->rows()->index(0).data(LinkVerifyRows::StatusTextRole).toString(), QStringLiteral("checking..."));

    // Every answer but the silent one arrives; the line waits for the last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return statuses(*model).count(Status::Checking) == 1; }, kEventLimitMs));
    // The malformed address was settled at the start and five answers have come in, so of seven
    // rows just the silent one is open.
    EXPECT_TRUE(model->isVerifying());
    EXPECT_FALSE(sheet->deadLinkLine()->isVisibleTo(sheet));

    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(model->showVerifyLinks());
    // Deletion comes later through the event loop. The local `sheet` must not be used from here
    // until it is set again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->linkSheet() == nullptr; }, kEventLimitMs)) << "closed and deleted";
    EXPECT_TRUE(model->isVerifying()) << "closing the sheet does not stop the check";
    EXPECT_FALSE(verify->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isVerifying(); }, kEventLimitMs));
    // In the order of the paths: 200 and the followed 301 are live; 405, 500 and 404 are dead,
    // which makes the three of the line checked at the end; the timeout and the malformed address
    // are unknown.
    EXPECT_EQ(statuses(*model), (QList<Status>{Status::Live, Status::Live, Status::Dead, Status::Dead, Status::Dead,
                                               Status::Unknown, Status::Unknown}));
    EXPECT_EQ(verify->text(), QStringLiteral("verify links"));
    EXPECT_TRUE(verify->isEnabled());

    // A fresh check: every row back at "checking...", new ids, the sheet open again; at its end
    // the dead-link line.
    const QUuid firstId = model->verifyResults().first().id;
    QTest::mouseClick(verify, Qt::LeftButton);
    EXPECT_NE(model->verifyResults().first().id, firstId);
    // Six and not seven, because the malformed address is again settled at once.
    EXPECT_EQ(statuses(*model).count(Status::Checking), 6);
    sheet = view->linkSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isVerifying(); }, kEventLimitMs));
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("link check results"));
    EXPECT_TRUE(sheet->deadLinkLine()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->deadLinkLabel()->text(), QStringLiteral("3 dead links found"));
}

TEST_F(LinkVerifySheetTest, OneDeadLinkAndAddressesThatAreNotChecked)
{
    auto one = screen({QStringLiteral("/200"), QStringLiteral("/500")});
    QTest::mouseClick(one->resultsView()->verifyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !one->presenter()->isVerifying(); }, kEventLimitMs));
    ASSERT_NE(one->linkSheet(), nullptr);
    EXPECT_EQ(one->linkSheet()->deadLinkLabel()->text(), QStringLiteral("1 dead link found"));

    // Only a file path: the button is there to press, and pressing it opens nothing.
    auto path = screen({QStringLiteral("file:///Volumes/Footage/clip.mov")});
    EXPECT_TRUE(path->resultsView()->verifyButton()->isEnabled());
    QTest::mouseClick(path->resultsView()->verifyButton(), Qt::LeftButton);
    EXPECT_EQ(path->linkSheet(), nullptr);
    EXPECT_TRUE(path->presenter()->verifyResults().isEmpty());
    EXPECT_FALSE(path->presenter()->isVerifying());

    // With no address at all the button is disabled, unlike the file path above.
    auto none = screen({QString()});
    EXPECT_FALSE(none->resultsView()->verifyButton()->isEnabled());
}

TEST_F(LinkVerifySheetTest, DestroyingTheScreenMidCheckClosesEveryRequest)
{
    // The long timeout makes sure that it is the screen's end, and not the clock, that closes the
    // silent requests. The repeated address is requested twice.
    auto view = screen({QStringLiteral("/never"), QStringLiteral("/never"), QStringLiteral("/200")}, 60000);
    QTest::mouseClick(view->resultsView()->verifyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 3; }, kEventLimitMs));
    // Three requests less the answered one leave two connections. Waiting for them first keeps the
    // later zero from being met before they were open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 2; }, kEventLimitMs));
    view.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, kEventLimitMs))
        << server.openConnections() << " connections still open";
}

} // namespace
