#pragma once

#include "core/records/SourceCategory.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Where a clip in the library ultimately comes from (a film, a broadcast, a game, a stock
// agency, a music release, the user's own footage, anything else). One per library file, kept
// by the original-source store under the file's video id or file name.
struct OriginalSource
{
    QString keyType;                      // "video_id" or "filename": how the store keys it
    SourceCategory sourceType = SourceCategory::FilmTV;
    QString title;                        // may be empty
    std::optional<QString> year;
    std::optional<QString> director;
    std::optional<QString> studio;
    std::optional<QString> developer;
    std::optional<QString> platform;
    std::optional<QString> season;
    std::optional<QString> episode;
    std::optional<QString> episodeTitle;
    std::optional<QString> outlet;
    std::optional<QString> provider;
    std::optional<QString> agency;
    std::optional<QString> creator;
    std::optional<QString> album;
    std::optional<QString> sourceDescription;
    std::optional<QString> assetId;
    std::optional<QString> wikidataId;
    std::optional<QString> license;
    std::optional<QString> notes;
    std::optional<QString> obtainedURL;
    QString addedDate;                    // local time, "yyyy-MM-dd HH:mm"

    // The one-line summary the history shows: the title, then the year and the category's
    // telling fields in parentheses.
    QString displayLine() const;

    // Keys are the field names; an absent field is left out, a present one is written even when
    // empty. The category is written as its stored text.
    QJsonObject toJson() const;
    // Nothing when keyType, sourceType, title or addedDate is missing or any value is not a
    // string; a missing or null optional field reads as absent and unknown keys are ignored.
    static std::optional<OriginalSource> fromJson(const QJsonObject &object);

    friend bool operator==(const OriginalSource &, const OriginalSource &) = default;
};
