#pragma once

#include "core/base/TextEnum.h"

#include <QString>

#include <array>
#include <optional>

// What kind of work a clip originally comes from. The text is what the original-source store
// keeps on disk; the display name is what the windows show.
enum class SourceCategory {
    FilmTV,
    TV,
    Game,
    Stock,
    Music,
    Manual,
    OriginalFootage,
};

inline constexpr std::array<SourceCategory, 7> allSourceCategories{
    SourceCategory::FilmTV, SourceCategory::TV,     SourceCategory::Game,
    SourceCategory::Stock,  SourceCategory::Music,  SourceCategory::Manual,
    SourceCategory::OriginalFootage};

// The stored text: "film_tv", "tv", "game", "stock", "music", "manual", "original_footage".
QString toString(SourceCategory category);

// "Film", "TV", "Game", "Stock", "Music", "Other", "Original".
QString displayName(SourceCategory category);


template <>
std::optional<SourceCategory> fromString<SourceCategory>(const QString &text);

// Reads a category from a stored record. Stores written by earlier versions hold categories
// that were folded into others since ("photo" is stock; "online" and "news" are manual), and a
// record must never become unreadable over its category, so any other unknown text is manual.
SourceCategory sourceCategoryFromStored(const QString &text);
