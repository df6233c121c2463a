/*
 * Checks that a bus signal posted from a worker is emitted on the GUI thread, and that endpoint
 * addresses can be replaced through an environment variable or from a test.
 */
#include "WaitFor.h"
#include "TempHome.h"

#include "core/base/AppBus.h"
#include "core/base/Endpoints.h"

#include <QSignalSpy>
#include <QThread>

TEST(AppBus, PostsFromAWorkerArriveOnTheGuiThread)
{
    auto &bus = AppBus::shared();
    QThread *emittedOn = nullptr;
    int count = -1;
    QObject context;
    QObject::connect(&bus, &AppBus::metadataTaggingComplete, &context, [&](int n) {
        emittedOn = QThread::currentThread();
        count = n;
    });
    QSignalSpy spy(&bus, &AppBus::metadataTaggingComplete);
    QThread *worker = QThread::create([&] { bus.postMetadataTaggingComplete(3); });
    worker->start();
    // This thread is blocked until the worker ends, so the post can only be delivered once
    // spy.wait() runs the event loop.
    worker->wait();
    delete worker;
    ASSERT_TRUE(spy.wait(kEventLimitMs));
    EXPECT_EQ(emittedOn, QThread::currentThread());
    EXPECT_EQ(count, 3);
}

TEST(Endpoints, OverridesComeFromTheEnvironmentOrATest)
{
    Endpoints::clearOverrides();
    qunsetenv("CORVANTIS_ENDPOINTS");
    EXPECT_EQ(Endpoints::host(Endpoint::CodeHostApi), QStringLiteral("api.github.com"));

    // Entries are split at the semicolon, spaces around them don't matter, and a base's own path
    // is kept before the one asked for.
    qputenv("CORVANTIS_ENDPOINTS", "wikidata=http://127.0.0.1:8080/w; codeHostApi=http://127.0.0.1:9");
    EXPECT_EQ(Endpoints::url(Endpoint::Wikidata, QStringLiteral("/api.php")).toString(),
              QStringLiteral("http://127.0.0.1:8080/w/api.php"));
    EXPECT_EQ(Endpoints::base(Endpoint::CodeHostApi).port(), 9);
    EXPECT_EQ(Endpoints::host(Endpoint::MusicBrainz), QStringLiteral("musicbrainz.org"));

    // An override set in code wins over the environment, which still names port 8080.
    Endpoints::setOverride(Endpoint::Wikidata, QUrl(QStringLiteral("http://127.0.0.1:1")));
    EXPECT_EQ(Endpoints::base(Endpoint::Wikidata).port(), 1);
    Endpoints::clearOverrides();
    qunsetenv("CORVANTIS_ENDPOINTS");
}
