/*
 * Checks how a draft's texts and category turn into an OriginalSource, and when a draft counts as
 * populated. The field tests walk the DraftTexts table, which pairs a pointer to a draft member
 * with its key in the record's JSON, so one loop covers each listed field. The time of adding is
 * passed in, which keeps the expected dates independent of the clock.
 */
#include "core/records/OriginalSourceDraft.h"
#include "DraftTexts.h"

#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

namespace {

// Local time, as no zone is given: 9:05:59 must come out as 09:05, zero-padded and with the
// seconds dropped, not rounded up.
const QDateTime Noonish(QDate(2026, 12, 11), QTime(9, 5, 59));

} // namespace

TEST(OriginalSourceDraftTest, AFreshDraftIsAnEmptyFilmDraft)
{
    const OriginalSourceDraft draft;
    EXPECT_EQ(draft.category, SourceCategory::FilmTV);
    EXPECT_FALSE(draft.isPopulated());
    for (const auto &field : DraftTexts)
        EXPECT_TRUE((draft.*field.member).isEmpty()) << field.recordKey;
}

TEST(OriginalSourceDraftTest, OnlyTitleNotesOrCreatorPopulate)
{
    for (const auto &field : DraftTexts) {
        OriginalSourceDraft draft;
        // Three blanks are enough to populate a draft, so the check must not trim.
        draft.*field.member = QStringLiteral("   ");
        const std::string key = field.recordKey;
        const bool expected = key == "title" || key == "notes" || key == "creator";
        EXPECT_EQ(draft.isPopulated(), expected) << key;
    }
}

TEST(OriginalSourceDraftTest, EveryTextGoesToTheFieldOfItsName)
{
    OriginalSourceDraft draft;
    draft.category = SourceCategory::Music;
    // Each field gets a different text, so two fields swapped in the conversion would show.
    for (const auto &field : DraftTexts)
        draft.*field.member = QLatin1String(field.recordKey) + QStringLiteral(" text");

    const OriginalSource source = draft.toOriginalSource(QStringLiteral("filename"), Noonish);
    const QJsonObject json = source.toJson();
    for (const auto &field : DraftTexts)
        EXPECT_EQ(json.value(QLatin1String(field.recordKey)).toString(),
                  QLatin1String(field.recordKey) + QStringLiteral(" text"))
            << field.recordKey;
    EXPECT_EQ(source.keyType, QStringLiteral("filename"));
    EXPECT_EQ(source.sourceType, SourceCategory::Music);
    EXPECT_EQ(source.obtainedURL, std::nullopt);
    EXPECT_EQ(source.addedDate, QStringLiteral("2026-12-11 09:05"));
}

TEST(OriginalSourceDraftTest, EmptyTextsStayOutAndBlanksAreKept)
{
    OriginalSourceDraft draft;
    draft.title = QStringLiteral("   ");
    draft.notes = QStringLiteral(" a note ");
    ASSERT_TRUE(draft.isPopulated());

    const OriginalSource source = draft.toOriginalSource(QStringLiteral("video_id"), Noonish);
    EXPECT_EQ(source.title, QStringLiteral("   "));
    EXPECT_EQ(source.notes, QStringLiteral(" a note "));
    QStringList keys = source.toJson().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("addedDate"), QStringLiteral("keyType"),
                                 QStringLiteral("notes"), QStringLiteral("sourceType"),
                                 QStringLiteral("title")}));
    // An empty title is still written.
    EXPECT_TRUE(OriginalSourceDraft().toOriginalSource(QStringLiteral("video_id"), Noonish)
                    .toJson().contains(QLatin1String("title")));
}

TEST(OriginalSourceDraftTest, AddedDateIsLocalTime)
{
    // A null value means TZ was unset, an empty one that it was set to nothing; the restore below
    // keeps them apart.
    const QByteArray previous = qgetenv("TZ");
    // POSIX counts the offset westward, so JST-9 is nine hours ahead of UTC: 23:30 on 31 December
    // becomes 08:30 on 1 January.
    qputenv("TZ", "JST-9");
    tzset();
    const QDateTime utc(QDate(2026, 12, 31), QTime(23, 30), QTimeZone::utc());
    const OriginalSource source = OriginalSourceDraft().toOriginalSource(QStringLiteral("video_id"), utc);
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
    EXPECT_EQ(source.addedDate, QStringLiteral("2027-01-01 08:30"));
}
