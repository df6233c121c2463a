/*
 * Checks that the connectivity probe reports online for status 204 and offline for other answers,
 * for silence and for a refused connection. The fixture points the Connectivity endpoint at a
 * local server, so the results do not depend on the machine's real network. The override is
 * global, so TearDown must clear it for later tests.
 */
#include "WaitFor.h"
#include "core/adoption/ConnectivityProbe.h"
#include "core/base/Endpoints.h"

#include "AdoptionTestSupport.h"
#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using ConnectivityProbe::checkConnectivity;

class ConnectivityProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Endpoints::setOverride(Endpoint::Connectivity, m_server.url(QStringLiteral("/generate_204")));
    }
    void TearDown() override { Endpoints::clearOverrides(); }

    LocalHttpServer m_server;
    QNetworkAccessManager m_network;
};

TEST_F(ConnectivityProbeTest, OnlineOnlyFor204)
{
    for (const auto &[status, online] : {std::pair{204, true}, {200, false}, {404, false}, {500, false}}) {
        // Registers the same path again with the next status, so one server serves all four cases.
        m_server.setFile(QStringLiteral("/generate_204"), {}, status);
        EXPECT_EQ(awaitResult(checkConnectivity(m_network)), online) << status;
    }
    EXPECT_EQ(m_server.requests().first(), QStringLiteral("GET /generate_204"));
}

TEST_F(ConnectivityProbeTest, ASilentOrUnreachableEndpointIsOffline)
{
    m_server.setSilent(QStringLiteral("/generate_204"));
    QElapsedTimer clock;
    clock.start();
    // The probe gives up at its own limit, long before the wait here would.
    EXPECT_FALSE(awaitResult(checkConnectivity(m_network), kEventLimitMs));
    // The lower bound shows that the probe really waited for an answer instead of failing at once.
    EXPECT_GE(clock.elapsed(), 2500);
    EXPECT_LT(clock.elapsed(), 15000);

    Endpoints::setOverride(Endpoint::Connectivity, QUrl(QStringLiteral("http://127.0.0.1:1/generate_204")));
    EXPECT_FALSE(awaitResult(checkConnectivity(m_network)));
}
