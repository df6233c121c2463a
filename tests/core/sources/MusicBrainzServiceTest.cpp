#include "sources/MusicBrainzService.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using std::chrono::milliseconds;

TEST(MusicBrainzServiceTest, PacesItsOwnRequestsToOneASecond)
{
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'000'000, QTimeZone::utc());
    MusicBrainzService service;
    EXPECT_EQ(service.network().transferTimeout(), 20000);
    EXPECT_EQ(service.reserveRequest(t0), milliseconds(0));
    EXPECT_EQ(service.reserveRequest(t0.addMSecs(300)), milliseconds(700));
    // a third request at the same moment queues behind the second
    EXPECT_EQ(service.reserveRequest(t0.addMSecs(300)), milliseconds(1700));
    EXPECT_EQ(service.reserveRequest(t0.addMSecs(5000)), milliseconds(0));

    // another instance has its own pacing
    MusicBrainzService other;
    EXPECT_EQ(other.reserveRequest(t0.addMSecs(5000)), milliseconds(0));
}
