/*
 * Checks how something dropped on the window becomes a single decision. The DropDecision functions
 * are tested first as plain rules: pick one item from the drop, then judge it as a file, a folder,
 * a web address or text. DropHandler is then tested as the part that applies those rules and
 * reports through its decided signal. A file or address is decided before handleDrop() returns,
 * whereas a folder is scanned in the background and its decision arrives later through the event
 * loop. The return value says only that the drop was taken, so the tests check it separately from
 * the number of decisions.
 */
#include "WaitFor.h"

#include "core/support/DropDecision.h"
#include "core/support/DropHandler.h"

#include "TempHome.h"

#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>

using DropDecision::Action;
using DropDecision::Decision;
using DropDecision::DroppedItem;

namespace {

// The caller owns the result. The default text is a null string, which leaves the text format out
// altogether, while an empty but non-null string would still set it.
QMimeData *mime(const QList<QUrl> &urls, const QString &text = {})
{
    auto *data = new QMimeData;
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!text.isNull())
        data->setText(text);
    return data;
}

// Looks only at a lower-case ending, so an address with anything after .jpg, such as a query, does
// not count as an image here.
bool isImage(const QString &address)
{
    return address.endsWith(QLatin1String(".jpg"));
}

} // namespace

TEST(DropDecisionTest, OnlyTheFirstItemOfADropCounts)
{
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/m/a.mp4"));
    const QUrl second = QUrl::fromLocalFile(QStringLiteral("/m/b.mp4"));
    const QUrl web(QStringLiteral("https://example.org/watch?v=1&t=2"));
    // The first address wins over later ones and over any text that comes with it. The web address
    // is kept in its fully encoded form. Text is passed on untouched, so " x " keeps its spaces at
    // this stage and is trimmed only when it is examined as an address.
    const struct
    {
        const char *name;
        std::unique_ptr<QMimeData> data;
        std::optional<DroppedItem> item;
    } cases[] = {
        {"two files", std::unique_ptr<QMimeData>(mime({file, second})), DroppedItem{DroppedItem::Kind::File, QStringLiteral("/m/a.mp4")}},
        {"a web address with its text", std::unique_ptr<QMimeData>(mime({web}, web.toString())), DroppedItem{DroppedItem::Kind::WebAddress, web.toString(QUrl::FullyEncoded)}},
        {"text only", std::unique_ptr<QMimeData>(mime({}, QStringLiteral(" x "))), DroppedItem{DroppedItem::Kind::Text, QStringLiteral(" x ")}},
        {"nothing usable", std::unique_ptr<QMimeData>(mime({})), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DropDecision::firstItem(*c.data), c.item) << c.name;
}

class DropFileTest : public TempHomeTest
{
};

TEST_F(DropFileTest, FilesAndFoldersAreDecidedByTheirKindAndExtension)
{
    const QString clip = writeFile(QStringLiteral("in/clip.MOV"), "x");
    const QString notes = writeFile(QStringLiteral("in/notes.txt"), "x");
    const QString aiff = writeFile(QStringLiteral("in/take.aiff"), "x");
    const QString timeline = writeFile(QStringLiteral("in/cut.FCPXML"), "x");
    const QString reaper = writeFile(QStringLiteral("in/mix.rpp"), "x");
    // A bundle is a folder on disk, so its extension has to be checked before the folder rule, or
    // it would be scanned like any other folder. The form with a trailing slash needs care as
    // well, because QFileInfo sees an empty file name there. The decision keeps the path as it was
    // given.
    const QString bundle = homePath(QStringLiteral("in/edit.fcpxmld"));
    QDir().mkpath(bundle + QStringLiteral("/Media"));
    const QString folder = homePath(QStringLiteral("in"));
    // The members of a decision are the action, a single path, a list of paths and an address. An
    // empty decision means that the file is refused. Extensions match in either case, as clip.MOV
    // and cut.FCPXML show.
    const struct
    {
        QString path;
        Decision decision;
    } cases[] = {
        {clip, {Action::AdoptFile, clip, {}, {}}},
        {notes, {}},
        {aiff, {}},
        {timeline, {Action::OpenReport, timeline, {}, {}}},
        {reaper, {Action::OpenReport, reaper, {}, {}}},
        {bundle, {Action::OpenReport, bundle, {}, {}}},
        {bundle + QLatin1Char('/'), {Action::OpenReport, bundle + QLatin1Char('/'), {}, {}}},
        {folder, {Action::ScanFolder, folder, {}, {}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DropDecision::forFile(c.path), c.decision) << qPrintable(c.path);

    // Here the number of files decides: none gives an empty decision, one is adopted alone and two
    // or more form a batch, which fills the list and leaves the single path empty. The list is not
    // filtered again, so take.aiff passes here although it is refused when dropped by itself.
    EXPECT_EQ(DropDecision::forFolderScan({}), Decision{});
    EXPECT_EQ(DropDecision::forFolderScan({clip}), (Decision{Action::AdoptFile, clip, {}, {}}));
    EXPECT_EQ(DropDecision::forFolderScan({clip, aiff}), (Decision{Action::AdoptBatch, {}, {clip, aiff}, {}}));
}

TEST(DropDecisionTest, TextCountsOnlyWhenItBeginsWithHttp)
{
    // White space is trimmed from both ends, line breaks included. What is left must start with
    // http in lower case, so an address in the middle of a sentence and one in capitals both give
    // nothing.
    const struct
    {
        const char *text;
        std::optional<QString> address;
    } cases[] = {
        {"  \n https://example.org/v/1 \r\n", QStringLiteral("https://example.org/v/1")},
        {"http://example.org", QStringLiteral("http://example.org")},
        {"HTTP://EXAMPLE.ORG", std::nullopt},
        {"see https://example.org", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DropDecision::webAddressFromText(QString::fromUtf8(c.text)), c.address) << c.text;

    // Whether the address is an image is passed in by the caller. This rule only turns that flag
    // into an action.
    EXPECT_EQ(DropDecision::forWebAddress(QStringLiteral("https://i.example/a.jpg"), true).action, Action::DownloadImage);
    EXPECT_EQ(DropDecision::forWebAddress(QStringLiteral("https://example.org/v"), false).action, Action::FillAddress);
}

TEST(DropDecisionTest, ThePickerOffersItsOwnListNotTheDropFilter)
{
    const QString filter = DropDecision::pickerNameFilter();
    // contains() is case-sensitive here, so the filter itself has to spell out the upper-case
    // *.MOV. *.aiff is offered although the drop rule refuses such a file.
    for (const char *offered : {"*.mkv", "*.webm", "*.aiff", "*.MOV", "*.m2v"})
        EXPECT_TRUE(filter.contains(QLatin1String(offered))) << offered;
    for (const char *notOffered : {"*.jpg", "*.mxf", "*.aac", "*.png"})
        EXPECT_FALSE(filter.contains(QLatin1String(notOffered))) << notOffered;
}

class DropHandlerTest : public TempHomeTest
{
protected:
    // The handler calls back for this value on each drop instead of keeping a copy, so a test can
    // change it at any time. Members are built in the order written: the flag before the handler
    // that reads it, and the handler before the spy that connects to it.
    bool accepting = true;
    DropHandler handler{[this] { return accepting; }, isImage};
    QSignalSpy decisions{&handler, &DropHandler::decided};

    // Needs at least one recorded signal, because last() must not be called on an empty list.
    Decision lastDecision() const { return decisions.last().at(0).value<Decision>(); }
};

TEST_F(DropHandlerTest, ADropIsTakenBeforeItsItemIsExamined)
{
    const QString notes = writeFile(QStringLiteral("notes.txt"), "x");
    std::unique_ptr<QMimeData> data(mime({QUrl::fromLocalFile(notes)}));
    // The text file is refused by its extension, yet the drop counts as taken: true comes back and
    // no decision follows.
    EXPECT_TRUE(handler.handleDrop(*data));
    EXPECT_EQ(decisions.count(), 0);

    std::unique_ptr<QMimeData> empty(mime({}));
    EXPECT_FALSE(handler.handleDrop(*empty));

    accepting = false; // a stop of the guided tour is on screen
    const QString clip = writeFile(QStringLiteral("clip.mp4"), "x");
    std::unique_ptr<QMimeData> media(mime({QUrl::fromLocalFile(clip)}));
    // The file would be adopted at any other time, so false here comes from the flag alone.
    EXPECT_FALSE(handler.handleDrop(*media));
    EXPECT_EQ(decisions.count(), 0);
}

TEST_F(DropHandlerTest, WebAddressesStartImageDownloadsOrFillTheField)
{
    std::unique_ptr<QMimeData> image(mime({QUrl(QStringLiteral("https://cdn.example/p.jpg"))}));
    ASSERT_TRUE(handler.handleDrop(*image));
    EXPECT_EQ(lastDecision(), (Decision{Action::DownloadImage, {}, {}, QStringLiteral("https://cdn.example/p.jpg")}));

    std::unique_ptr<QMimeData> text(mime({}, QStringLiteral("\n  https://example.org/watch?v=abc  \n")));
    ASSERT_TRUE(handler.handleDrop(*text));
    EXPECT_EQ(lastDecision(), (Decision{Action::FillAddress, {}, {}, QStringLiteral("https://example.org/watch?v=abc")}));

    std::unique_ptr<QMimeData> shouting(mime({}, QStringLiteral("HTTPS://EXAMPLE.ORG")));
    EXPECT_TRUE(handler.handleDrop(*shouting));
    // Text in capitals is taken but leads to no decision, so the count stays at the two from the
    // image and the trimmed address.
    EXPECT_EQ(decisions.count(), 2);
}

TEST_F(DropHandlerTest, AFolderIsScannedAndDecidedByWhatItHolds)
{
    const QString only = writeFile(QStringLiteral("one/deep/clip.mp4"), "x");
    // The scan goes into subfolders but skips hidden files. If this one were counted, two files
    // would be found and the decision would be a batch instead of a single file.
    writeFile(QStringLiteral("one/.hidden.mp4"), "x");
    std::unique_ptr<QMimeData> one(mime({QUrl::fromLocalFile(homePath(QStringLiteral("one")))}));
    ASSERT_TRUE(handler.handleDrop(*one));
    // wait() looks for the next signal, so it relies on the scan reporting through the event loop
    // and not during handleDrop().
    ASSERT_TRUE(decisions.wait(kEventLimitMs));
    EXPECT_EQ(lastDecision(), (Decision{Action::AdoptFile, only, {}, {}}));

    const QString a = writeFile(QStringLiteral("two/a.mov"), "x");
    // The mixed case tests the order of the list. By character code B comes before a, so the
    // expected a.mov, B.wav needs a comparison that ignores case.
    const QString b = writeFile(QStringLiteral("two/B.wav"), "x");
    std::unique_ptr<QMimeData> two(mime({QUrl::fromLocalFile(homePath(QStringLiteral("two")))}));
    ASSERT_TRUE(handler.handleDrop(*two));
    ASSERT_TRUE(decisions.wait(kEventLimitMs));
    EXPECT_EQ(lastDecision(), (Decision{Action::AdoptBatch, {}, {a, b}, {}}));
}

TEST_F(DropHandlerTest, AScanOvertakenByANewerDropIsDropped)
{
    writeFile(QStringLiteral("slow/a.mov"), "x");
    const QString clip = writeFile(QStringLiteral("clip.mp4"), "x");
    std::unique_ptr<QMimeData> folder(mime({QUrl::fromLocalFile(homePath(QStringLiteral("slow")))}));
    std::unique_ptr<QMimeData> file(mime({QUrl::fromLocalFile(clip)}));
    ASSERT_TRUE(handler.handleDrop(*folder));
    ASSERT_TRUE(handler.handleDrop(*file));
    // The event loop has not run since the folder was dropped, so the one decision so far has to
    // be the file's.
    ASSERT_EQ(decisions.count(), 1);
    drainSharedPool(); // the overtaken scan has ended
    // If the scan still reported after being overtaken, the count would be two and the folder's
    // clip would replace the newer choice.
    EXPECT_EQ(decisions.count(), 1);
    EXPECT_EQ(lastDecision(), (Decision{Action::AdoptFile, clip, {}, {}}));
}
