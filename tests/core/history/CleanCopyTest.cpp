#include "core/history/CleanCopy.h"

#include <gtest/gtest.h>

namespace {

TEST(CleanCopyTest, ProposedNamesKeepTheExtension)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/lib/clip.mp4", "clip_clean.mp4"},
        {"/lib/interview.final.mov", "interview.final_clean.mov"},
        {"/lib/notes", "notes_clean."},
    };
    for (const auto &[source, proposed] : cases)
        EXPECT_EQ(CleanCopy::proposedName(QString::fromUtf8(source)), QString::fromUtf8(proposed)) << source;
    EXPECT_EQ(CleanCopy::arguments(QStringLiteral("/lib/a b.mov"), QStringLiteral("/out/.a.partial.mov")),
              (QStringList{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("/lib/a b.mov"), QStringLiteral("-map_metadata"), QStringLiteral("-1"), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("/out/.a.partial.mov")}));
}

} // namespace
