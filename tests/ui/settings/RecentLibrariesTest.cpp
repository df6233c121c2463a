#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "ui/settings/FolderText.h"
#include "ui/settings/LibraryPanePresenter.h"

#include "LibraryPaneSpy.h"
#include "TempHome.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Folders are letters, each a folder below the temporary home.
struct RecentCase
{
    const char *name;
    const char *storedBefore; // the recent list as found, raw
    QStringList switches;     // the first is the folder in force at the start
    QString storedAfter;      // letters joined with "|||", or raw
    QStringList listed;
};

void PrintTo(const RecentCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecentLibrariesTest : public TempHomeTest, public ::testing::WithParamInterface<RecentCase>
{
protected:
    QString folderOf(const QString &letter) const { return homePath(QStringLiteral("libraries/") + letter); }
    QStringList foldersOf(const QStringList &letters) const
    {
        QStringList folders;
        for (const QString &letter : letters)
            folders.append(letter.startsWith(QLatin1Char('/')) ? letter : folderOf(letter));
        return folders;
    }
};

TEST_P(RecentLibrariesTest, SwitchesRecordTheFolderLeftOnceNewestFirst)
{
    const RecentCase &c = GetParam();
    Library library{settings()};
    LibraryPaneSpy backend(library);
    LibraryPanePresenter model(backend, settings());
    settings().setRecentLibraryFolders(QString::fromUtf8(c.storedBefore));
    if (!c.switches.isEmpty())
        library.setFolder(folderOf(c.switches.first()));
    for (const QString &letter : c.switches.mid(1)) {
        model.switchFolder(folderOf(letter));
        // The switch's merges end before the next switch may start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isBusy(); }, kEventLimitMs));
    }

    // Letters name folders below the home; a text with slashes is compared as it stands.
    const QString stored = c.storedAfter.contains(QLatin1Char('/'))
        ? c.storedAfter
        : foldersOf(c.storedAfter.split(QStringLiteral("|||"), Qt::SkipEmptyParts)).join(QStringLiteral("|||"));
    EXPECT_EQ(settings().recentLibraryFolders(), stored);
    EXPECT_EQ(model.recentFoldersExcludingCurrent(), foldersOf(c.listed));
}

INSTANTIATE_TEST_SUITE_P(
    Switches, RecentLibrariesTest,
    ::testing::Values(
        RecentCase{"AToBToC", "", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("B|||A"), {QStringLiteral("B"), QStringLiteral("A")}},
        RecentCase{"BackToAFromTheList", "", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}, QStringLiteral("C|||B|||A"), {QStringLiteral("C"), QStringLiteral("B")}},
        RecentCase{"BackAndForthKeepsEachOnce", "", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A|||B"), {QStringLiteral("A")}},
        RecentCase{"SixFoldersKeepTheFiveNewest", "", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")}, QStringLiteral("F|||E|||D|||C|||B"),
                   {QStringLiteral("F"), QStringLiteral("E"), QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B")}},
        RecentCase{"EmptyPiecesAreDropped", "|||/x||||||/y", {}, QStringLiteral("|||/x||||||/y"), {QStringLiteral("/x"), QStringLiteral("/y")}},
        // A path holding the separator cannot be stored whole: it is never stored, so no piece of
        // it is ever offered as a folder of its own.
        RecentCase{"AFolderNamedWithTheSeparatorIsNotStored", "", {QStringLiteral("A|||B"), QStringLiteral("C"), QStringLiteral("D")}, QStringLiteral("C"), {QStringLiteral("C")}},
        RecentCase{"RelativePiecesAreDropped", "/x|||rel/y|||/z", {}, QStringLiteral("/x|||rel/y|||/z"), {QStringLiteral("/x"), QStringLiteral("/z")}}),
    [](const ::testing::TestParamInfo<RecentCase> &info) { return std::string(info.param.name); });

struct HomeCase
{
    const char *name;
    QString path;
    QString home;
    QString shown;
};

void PrintTo(const HomeCase &c, std::ostream *os)
{
    *os << c.name;
}

class FolderTextTest : public ::testing::TestWithParam<HomeCase>
{
};

TEST_P(FolderTextTest, OnlyALeadingHomeFolderReadsAsTilde)
{
    const HomeCase &c = GetParam();
    EXPECT_EQ(FolderText::withTilde(c.path, c.home), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Homes, FolderTextTest,
    ::testing::Values(HomeCase{"UnderHome", QStringLiteral("/home/ed/Movies/Clips"), QStringLiteral("/home/ed"), QStringLiteral("~/Movies/Clips")},
                      HomeCase{"HomeItself", QStringLiteral("/home/ed"), QStringLiteral("/home/ed"), QStringLiteral("~")},
                      HomeCase{"HomeWrittenWithASlash", QStringLiteral("/home/ed/Videos"), QStringLiteral("/home/ed/"), QStringLiteral("~/Videos")},
                      HomeCase{"ALongerNameIsNotHome", QStringLiteral("/home/edward/Movies"), QStringLiteral("/home/ed"), QStringLiteral("/home/edward/Movies")},
                      HomeCase{"OutsideHome", QStringLiteral("/mnt/nas/home/ed/Clips"), QStringLiteral("/home/ed"), QStringLiteral("/mnt/nas/home/ed/Clips")}),
    [](const ::testing::TestParamInfo<HomeCase> &info) { return std::string(info.param.name); });

// A folder's name may hold a line break or a tab: its row stays one line, the name still readable.
TEST(FolderTextOneLineTest, ControlCharactersShowAsVisibleSigns)
{
    EXPECT_EQ(FolderText::oneLine(QStringLiteral("~/Clips\nnight\tcut\r\x1b")),
              QStringLiteral("~/Clips\u21B5night\u21E5cut\u21B5\u241B"));
    EXPECT_EQ(FolderText::oneLine(QStringLiteral("~/Vidéos/été_2024")), QStringLiteral("~/Vidéos/été_2024"));
}

} // namespace
