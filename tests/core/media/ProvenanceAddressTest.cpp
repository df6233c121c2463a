/*
 * Runs a table of cases through the choice between a page's address and the queued one. `choose`
 * takes the page address if it starts with a lower-case http scheme once trimmed, and the queued
 * address otherwise; whichever is taken loses its control characters and the engine's fragment. A
 * long page address is cut at 2048 characters. The tag functions put a fixed prefix before their
 * text.
 */
#include "../download/QStringPrinter.h"
#include "core/media/ProvenanceAddress.h"

#include <gtest/gtest.h>

TEST(ProvenanceAddress, PageAddressOrQueuedAddressCleaned)
{
    const QString queued = QStringLiteral("https://short.example/x");
    struct Case
    {
        const char *name;
        QString page;
        QString expected;
    };
    const QString astral = QString::fromUcs4(U"\U0001F600");
    // The fixed start of the long addresses is 18 characters, so 2048 - 18 = 2030 remain for the
    // rest. With the astral character that is 2030 of them but 4060 code units, since each takes
    // two.
    const Case cases[] = {
        {"page address", QStringLiteral("  https://video.example.org/w?v=1\n"),
         QStringLiteral("https://video.example.org/w?v=1")},
        {"not http", QStringLiteral("ftp://video.example.org/w"), queued},
        {"capital scheme", QStringLiteral("HTTPS://video.example.org/w"), queued},
        {"empty", QString(), queued},
        {"NA", QStringLiteral("NA"), queued},
        {"tab inside", QStringLiteral("https://a.example/\tb"), QStringLiteral("https://a.example/b")},
        {"format characters", QStringLiteral("https://a.example/\u200Bb\u202Ec"),
         QStringLiteral("https://a.example/bc")},
        {"3000 characters", QStringLiteral("https://a.example/") + QString(2982, QLatin1Char('a')),
         QStringLiteral("https://a.example/") + QString(2048 - 18, QLatin1Char('a'))},
        {"scalars, not code units", QStringLiteral("https://a.example/") + astral.repeated(2100),
         QStringLiteral("https://a.example/") + astral.repeated(2048 - 18)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProvenanceAddress::choose(c.page, queued), c.expected) << c.name;

    // The engine hands an entry of a listing to itself with data in a fragment; the page's own
    // address is what a file is known by.
    const QString smuggled = QStringLiteral(
        "http://127.0.0.1:8000/red.mp4#__youtubedl_smuggle=%7B%22force_videoid%22%3A+%22red%22%7D");
    EXPECT_EQ(ProvenanceAddress::choose(smuggled, queued), QStringLiteral("http://127.0.0.1:8000/red.mp4"));
    EXPECT_EQ(ProvenanceAddress::choose(QString(), smuggled), QStringLiteral("http://127.0.0.1:8000/red.mp4"));
    // Only the engine's own fragment goes; a plain one such as a start time stays part of the
    // address.
    EXPECT_EQ(ProvenanceAddress::withoutEngineData(QStringLiteral("https://a.example/v#t=10")),
              QStringLiteral("https://a.example/v#t=10"));

    EXPECT_EQ(ProvenanceAddress::choose(QString(), QStringLiteral("https://q.example/\x01x")),
              QStringLiteral("https://q.example/x"));
    EXPECT_EQ(ProvenanceAddress::commentTag(queued),
              QStringLiteral("crvt-src:https://short.example/x"));
    EXPECT_EQ(ProvenanceAddress::descriptionTag(QStringLiteral("abc")),
              QStringLiteral("crvt-src:abc"));
}
