/*
 * Pins the value behaviour of DownloadState: which states compare equal and which of them carry an
 * error message. States are made through the named factory functions and compared by kind and, for
 * errors, by message too.
 */
#include "core/records/DownloadState.h"

#include <gtest/gtest.h>

TEST(DownloadStateTest, Equality)
{
    // An error with an empty message still differs from idle, so the kind counts even when both
    // messages are empty. A default-constructed state equals idle.
    const struct
    {
        const char *what;
        DownloadState a;
        DownloadState b;
        bool equal;
    } cases[] = {
        {"same message", DownloadState::error(QStringLiteral("Download failed")),
         DownloadState::error(QStringLiteral("Download failed")), true},
        {"other message", DownloadState::error(QStringLiteral("Download failed")),
         DownloadState::error(QStringLiteral("Download timed out")), false},
        {"empty error against idle", DownloadState::error(QString()), DownloadState::idle(), false},
        {"error against complete", DownloadState::error(QStringLiteral("x")), DownloadState::complete(), false},
        {"default is idle", DownloadState(), DownloadState::idle(), true},
        {"plain cases", DownloadState::merging(), DownloadState::merging(), true},
        {"different plain cases", DownloadState::downloading(), DownloadState::encoding(), false},
        {"fetching against idle", DownloadState::fetchingMetadata(), DownloadState::idle(), false},
    };
    // Compares in both directions, so equality must be symmetric.
    for (const auto &c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.b == c.a, c.equal) << c.what;
    }
}

TEST(DownloadStateTest, OnlyAnErrorCarriesItsMessage)
{
    const DownloadState failed = DownloadState::error(QStringLiteral("Download failed"));
    EXPECT_TRUE(failed.isError());
    EXPECT_EQ(failed.kind(), DownloadState::Kind::Error);
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("Download failed"));
    EXPECT_FALSE(DownloadState::complete().isError());
    // Asking a state that is no error for its message is allowed and gives an empty string.
    EXPECT_TRUE(DownloadState::complete().errorMessage().isEmpty());
}
