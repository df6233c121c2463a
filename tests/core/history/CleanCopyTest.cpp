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
    EXPECT_EQ(CleanCopy::arguments("/lib/a b.mov", "/out/.a.partial.mov"),
              (QStringList{"-y", "-i", "/lib/a b.mov", "-map_metadata", "-1", "-c", "copy", "/out/.a.partial.mov"}));
}

} // namespace
