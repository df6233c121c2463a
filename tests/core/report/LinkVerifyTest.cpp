/*
 * Exercises the dead link check at two levels: the plain functions that turn an analysis into rows
 * and a reply code into a status, and the run that sends requests and reports through signals. The
 * run tests use HTTP servers started by the test, build their rows from the servers' addresses and
 * attach their listeners before start(). Results are then read by index, because the run keeps its
 * rows in the order given. Permission to reach local addresses is set outside any object, so the
 * server fixture grants it when built and takes it back when destroyed.
 */
#include "WaitFor.h"
#include "LocalHttpServer.h"
#include "PrivateNetwork.h"

#include "core/base/AddressAdmission.h"
#include "core/report/LinkVerify.h"
#include "core/report/LinkVerifyRun.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

using ProjectAnalysis::LinkVerifyResult;
using Status = ProjectAnalysis::LinkVerifyResult::Status;

// The file name matters only where the title is empty, since collectLinks() then uses it as the
// row's title.
MatchedSource source(const QString &url, const QString &title, const QString &filename = QStringLiteral("f.mp4"))
{
    MatchedSource made;
    made.sourceURL = url;
    made.fullTitle = title;
    made.filename = filename;
    return made;
}

// Builds a row by hand, past collectLinks() and its filtering, so a test can feed the run
// addresses that collecting would have dropped.
LinkVerifyResult row(const QString &url)
{
    LinkVerifyResult made;
    made.url = url;
    made.title = url;
    return made;
}

// The routes every answer of the check is tried against, on a server of the test's own.
class LinkVerifyServer
{
public:
    LinkVerifyServer()
    {
        // The check refuses this computer's addresses unless a test allows them.
        AddressAdmission::setLocalAddressesAllowed(true);
        // No route is set for /404, although a test asks for it and expects Dead: that case rests
        // on the server's own reply to an unknown path.
        server.setFile(QStringLiteral("/200"), "ok", 200, "text/html");
        server.setFile(QStringLiteral("/204"), {}, 204, "text/html");
        server.setRedirect(QStringLiteral("/301"), server.address(QStringLiteral("/200")), 301);
        server.setFile(QStringLiteral("/399"), {}, 399, "text/html");
        server.setFile(QStringLiteral("/400"), {}, 400, "text/html");
        server.setFile(QStringLiteral("/500"), {}, 500, "text/html");
        // A server that takes GET but refuses HEAD.
        server.setHandler(QStringLiteral("/405"), [](const LocalHttpServer::Request &request) {
            LocalHttpServer::Response answer;
            // A check that tried again with GET after the refusal would see 200 and report Live.
            // The expected Dead for this route therefore pins that the answer to HEAD is final.
            answer.status = request.method == QStringLiteral("HEAD") ? 405 : 200;
            answer.contentType = "text/html";
            return answer;
        });
        // A row for this path can only end through the run's time limit.
        server.setSilent(QStringLiteral("/never"));
    }

    // Takes the permission back so that later tests start with local addresses refused. Two of
    // these fixtures must not overlap, because the first to go would withdraw it from the other.
    ~LinkVerifyServer() { AddressAdmission::setLocalAddressesAllowed(false); }

    LocalHttpServer server;
};

// Seven entries go in and four rows come out, in the order sources, audio, stock. White space
// around an address is trimmed, while an empty address, a file path and a scheme in capitals give
// no row.
TEST(LinkVerifyTest, CollectingKeepsTheWebAddressesOfEverySourceInListOrder)
{
    AnalysisResult result;
    result.sources = {
        source(QStringLiteral("  https://a.example/one \n"), QStringLiteral("One")),
        source(QString(), QStringLiteral("no address")),
        source(QStringLiteral("/Volumes/Footage/clip.mov"), QStringLiteral("a path")),
        source(QStringLiteral("HTTPS://upper.example"), QStringLiteral("capital scheme")),
        source(QStringLiteral("https://same.example/x"), QStringLiteral("first use")),
    };
    // Repeats an address of the video sources on purpose: equal addresses are not merged, and each
    // use keeps a row with its own title.
    result.audioSources = {source(QStringLiteral("https://same.example/x"), QString(), QStringLiteral("song.mp3"))};
    result.stockSources = {source(QStringLiteral("\thttp://stock.example/9"), QStringLiteral("Stock"))};

    const QList<LinkVerifyResult> rows = ProjectAnalysis::collectLinks(result);
    struct Expected
    {
        QString url;
        QString title;
    };
    const QList<Expected> expected = {
        {QStringLiteral("https://a.example/one"), QStringLiteral("One")},
        {QStringLiteral("https://same.example/x"), QStringLiteral("first use")},
        {QStringLiteral("https://same.example/x"), QStringLiteral("song.mp3")}, // empty title: the file name
        {QStringLiteral("http://stock.example/9"), QStringLiteral("Stock")},
    };
    // Has to stop the test on a mismatch, because the loop indexes the expected list by the row
    // count.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.at(i).url, expected.at(i).url);
        EXPECT_EQ(rows.at(i).title, expected.at(i).title);
        EXPECT_EQ(rows.at(i).status, Status::Checking);
    }
    // These two rows share one address, so only the id can tell them apart.
    EXPECT_NE(rows.at(1).id, rows.at(2).id);
    EXPECT_NE(ProjectAnalysis::collectLinks(result).first().id, rows.first().id) << "every run makes fresh rows";
}

TEST(LinkVerifyTest, AnswersAndTextsMapToTheirStatus)
{
    struct Case
    {
        // No value means that no HTTP status arrived at all. Zero is treated the same way, as
        // Unknown and not as Dead.
        std::optional<int> status;
        Status expected;
    };
    // Live covers 200 to 399, and both edges are tested from each side: 199 and 400 are Dead, 200
    // and 399 are Live. A code below 200 still counts as an answer, so 100 is Dead.
    const QList<Case> cases = {
        {std::nullopt, Status::Unknown}, {0, Status::Unknown}, {100, Status::Dead}, {199, Status::Dead},
        {200, Status::Live},             {204, Status::Live},  {301, Status::Live}, {399, Status::Live},
        {400, Status::Dead},             {405, Status::Dead},  {500, Status::Dead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.value_or(-1));
        EXPECT_EQ(ProjectAnalysis::linkStatus(c.status), c.expected);
    }
    EXPECT_EQ(ProjectAnalysis::deadLinkLine(1), QStringLiteral("1 dead link found"));
    EXPECT_EQ(ProjectAnalysis::deadLinkLine(3), QStringLiteral("3 dead links found"));
    EXPECT_EQ(ProjectAnalysis::toString(Status::Checking), QStringLiteral("checking..."));

    // In turn: a relative path that merely begins with the letters http, a space inside the host,
    // no host at all, and a third slash that leaves the host empty and makes nohost part of the
    // path.
    for (const char *unusable : {"httpdocs/index.html", "http://exa mple.com/", "http://", "https:///nohost"})
        EXPECT_FALSE(ProjectAnalysis::requestableLink(QString::fromLatin1(unusable))) << unusable;
    EXPECT_TRUE(ProjectAnalysis::requestableLink(QStringLiteral("https://example.com/a?b=c")));
}

TEST(LinkVerifyTest, EveryRowEndsInTheStateOfItsAnswer)
{
    LinkVerifyServer fixture;
    struct Case
    {
        QString path;
        Status expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("/200"), Status::Live},  {QStringLiteral("/204"), Status::Live},
        {QStringLiteral("/301"), Status::Live},  {QStringLiteral("/399"), Status::Live},
        {QStringLiteral("/404"), Status::Dead},  {QStringLiteral("/400"), Status::Dead},
        {QStringLiteral("/405"), Status::Dead},  {QStringLiteral("/500"), Status::Dead},
        {QStringLiteral("/never"), Status::Unknown},
    };
    // Rows follow the order of the cases, so one index serves both lists. The refused address is
    // added after them and is checked separately through last().
    QList<LinkVerifyResult> rows;
    for (const Case &c : cases)
        rows << row(fixture.server.address(c.path));
    // Nobody listens on port 9 of this machine: refused, no answer at all.
    rows << row(QStringLiteral("http://127.0.0.1:9/closed"));

    // Long enough for every answering row on a loaded machine; the silent one takes all of it.
    LinkVerifyRun run(rows, 3000);
    // The run stays busy until the very last row, the one that never hears back, has timed out.
    QList<bool> runningAtEachAnswer;
    QObject::connect(&run, &LinkVerifyRun::resultChanged, &run, [&] { runningAtEachAnswer << run.isRunning(); });
    // The spy and the listener above must exist before start(), or early signals would be missed.
    QSignalSpy finished(&run, &LinkVerifyRun::finished);
    run.start();
    EXPECT_TRUE(run.isRunning());
    ASSERT_TRUE(finished.wait(kEventLimitMs));
    // Ten rows must give exactly ten entries, all true. This checks at once that each row reports
    // a single change and that the run is still busy during the last one.
    EXPECT_EQ(runningAtEachAnswer, QList<bool>(rows.size(), true));
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(finished.size(), 1);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases.at(i).path.toStdString());
        EXPECT_EQ(run.results().at(i).status, cases.at(i).expected);
    }
    EXPECT_EQ(run.results().last().status, Status::Unknown);
    // The four are /404, /400, /405 and /500. Rows that end as Unknown, here the silent and the
    // refused one, are not counted as dead.
    EXPECT_EQ(ProjectAnalysis::deadLinkCount(run.results()), 4);

    for (const QString &request : fixture.server.requests())
        EXPECT_TRUE(request.startsWith(QStringLiteral("HEAD "))) << request.toStdString();
    EXPECT_TRUE(fixture.server.requests().contains(QStringLiteral("HEAD /200"))) << "the redirect was followed";
}

TEST(LinkVerifyTest, NoLinkReachesTheLocalNetworkAndARedirectThatLeadsNowhereIsNoAnswer)
{
    CORVANTIS_IN_PRIVATE_NETWORK();
    PrivateNetwork::Hosts hosts;
    // Seven of the eight cases expect Unknown, which a server that is not listening would give as
    // well, so that cause is ruled out first.
    ASSERT_TRUE(hosts.listening());
    LocalHttpServer &site = hosts.site;
    LocalHttpServer &lan = hosts.lan;
    // This page would answer 200, so a request that got through would show up as Live.
    lan.setFile(QStringLiteral("/admin"), "router", 200, "text/html");
    site.setFile(QStringLiteral("/ok"), "ok", 200, "text/html");
    site.setRedirect(QStringLiteral("/to-lan"), lan.address(QStringLiteral("/admin")));
    site.setRedirect(QStringLiteral("/to-loopback"), QStringLiteral("http://127.0.0.1:%1/admin").arg(lan.port()));
    site.setRedirect(QStringLiteral("/to-closed-port"), QStringLiteral("http://93.184.216.34:9/gone"));
    // Redirects to itself, so following it never reaches a final answer.
    site.setRedirect(QStringLiteral("/loop"), site.address(QStringLiteral("/loop")));
    site.setRedirect(QStringLiteral("/to-file"), QStringLiteral("file:///etc/passwd"));
    site.setRedirect(QStringLiteral("/to-script"), QStringLiteral("javascript:alert(1)"));
    struct Case
    {
        QString url;
        Status expected;
    };
    // The first case is the control: its Live shows that the check works here, which gives the
    // Unknown of the others a meaning.
    const QList<Case> cases = {
        {site.address(QStringLiteral("/ok")), Status::Live},
        {lan.address(QStringLiteral("/admin")), Status::Unknown},
        {site.address(QStringLiteral("/to-lan")), Status::Unknown},
        {site.address(QStringLiteral("/to-loopback")), Status::Unknown},
        {site.address(QStringLiteral("/to-closed-port")), Status::Unknown},
        {site.address(QStringLiteral("/loop")), Status::Unknown},
        {site.address(QStringLiteral("/to-file")), Status::Unknown},
        {site.address(QStringLiteral("/to-script")), Status::Unknown},
    };
    QList<LinkVerifyResult> rows;
    for (const Case &c : cases)
        rows << row(c.url);
    LinkVerifyRun run(rows, 2000);
    QSignalSpy finished(&run, &LinkVerifyRun::finished);
    run.start();
    ASSERT_TRUE(finished.wait(kEventLimitMs));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases.at(i).url.toStdString());
        EXPECT_EQ(run.results().at(i).status, cases.at(i).expected);
    }
    // The statuses alone cannot prove this, since a request that reached the server and was then
    // discarded could also end as Unknown. Counting accepted connections catches even one that
    // sent nothing.
    EXPECT_EQ(lan.acceptedConnections(), 0) << lan.requests().join(u',').toStdString();
}

// With nothing to send, start() settles both rows before it returns but leaves finished to the
// event loop. A caller that connects right after start() therefore still hears it.
TEST(LinkVerifyTest, UnrequestableAddressesAreUnknownAtOnceAndTheRunEndsOnTheNextTurn)
{
    LinkVerifyRun run({row(QStringLiteral("httpdocs/a.html")), row(QStringLiteral("http://exa mple.com"))});
    QSignalSpy finished(&run, &LinkVerifyRun::finished);
    run.start();
    EXPECT_EQ(run.results().at(0).status, Status::Unknown);
    EXPECT_EQ(run.results().at(1).status, Status::Unknown);
    // Nothing is pending and yet the run counts as running: isRunning() turns false with the
    // finished signal, not with the last settled row.
    EXPECT_EQ(run.pending(), 0);
    EXPECT_TRUE(run.isRunning());
    EXPECT_TRUE(finished.isEmpty());
    ASSERT_TRUE(finished.wait(kEventLimitMs));
    EXPECT_FALSE(run.isRunning());
}

TEST(LinkVerifyTest, DestroyingTheRunMidwayAbortsItsRequestsAndSaysNothingMore)
{
    LinkVerifyServer fixture;
    // Held by pointer so that the test can destroy the run while two of its three requests are
    // unanswered.
    auto run = std::make_unique<LinkVerifyRun>(
        QList<LinkVerifyResult>{row(fixture.server.address(QStringLiteral("/never"))),
                                row(fixture.server.address(QStringLiteral("/never"))),
                                row(fixture.server.address(QStringLiteral("/200")))});
    // One number records both signals: a changed row adds 1 and the end adds 100, so 1 means a
    // single change and 101 would mean that the run had also finished.
    int heard = 0;
    // The connections last until the QObject part of the run is torn down, so a signal sent while
    // its own destructor aborts the requests would still be counted.
    QObject::connect(run.get(), &LinkVerifyRun::resultChanged, run.get(), [&heard] { ++heard; });
    QObject::connect(run.get(), &LinkVerifyRun::finished, run.get(), [&heard] { heard += 100; });
    run->start();
    // Waits until all three requests have arrived and the /200 row has been answered, which leaves
    // exactly the two silent ones open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.server.requests().size() == 3 && heard == 1; }, kEventLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.server.openConnections() == 2; }, kEventLimitMs))
        << fixture.server.openConnections();
    run.reset();
    // The server learns of a closed connection only through the event loop, so the count has to be
    // waited for and not read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.server.openConnections() == 0; }, kEventLimitMs))
        << "the server still holds " << fixture.server.openConnections() << " connections";
    deliverPending(); // what the closed replies posted finds no run
    EXPECT_EQ(heard, 1);
}

} // namespace
