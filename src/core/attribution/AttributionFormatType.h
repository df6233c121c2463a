#pragma once

#include "core/attribution/AttributionTokens.h"
#include "core/base/TextEnum.h"
#include "core/records/SourceCategory.h"

#include <QString>

#include <array>
#include <optional>

// The seven kinds of credit, each with a template of its own that the user can edit. The text of
// a type is what names its template in the settings ("attributionFormat." + text) and in the
// overlay script's format block. Constant tables only: any thread.
namespace AttributionFormatter {

enum class FormatType {
    social,
    film,
    tv,
    game,
    music,
    stock,
    other,
};

inline constexpr std::array<FormatType, 7> allFormatTypes{
    FormatType::social, FormatType::film,  FormatType::tv,   FormatType::game,
    FormatType::music,  FormatType::stock, FormatType::other};

// "social", "film", "tv", "game", "music", "stock", "other".
QString toString(FormatType type);

// The template a type uses while the user has stored none, such as "{title} ({year}) — {studio}".
QString standardTemplate(FormatType type);

// The type whose template credits an original source of the category: film and TV works as film,
// manual and original footage as other, the rest as their namesake.
FormatType formatType(SourceCategory category);

// Demonstration values for the settings preview: only the keys the type's templates use, in a
// fixed order.
Tokens sampleTokens(FormatType type);

} // namespace AttributionFormatter

// Exactly the seven texts, case-sensitive; nothing for any other text.
template <>
std::optional<AttributionFormatter::FormatType> fromString<AttributionFormatter::FormatType>(const QString &text);
