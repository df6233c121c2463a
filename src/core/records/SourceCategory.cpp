#include "core/records/SourceCategory.h"

QString toString(SourceCategory category)
{
    switch (category) {
    case SourceCategory::FilmTV:
        return QStringLiteral("film_tv");
    case SourceCategory::TV:
        return QStringLiteral("tv");
    case SourceCategory::Game:
        return QStringLiteral("game");
    case SourceCategory::Stock:
        return QStringLiteral("stock");
    case SourceCategory::Music:
        return QStringLiteral("music");
    case SourceCategory::Manual:
        return QStringLiteral("manual");
    case SourceCategory::OriginalFootage:
        return QStringLiteral("original_footage");
    }
    return {};
}

QString displayName(SourceCategory category)
{
    switch (category) {
    case SourceCategory::FilmTV:
        return QStringLiteral("Film");
    case SourceCategory::TV:
        return QStringLiteral("TV");
    case SourceCategory::Game:
        return QStringLiteral("Game");
    case SourceCategory::Stock:
        return QStringLiteral("Stock");
    case SourceCategory::Music:
        return QStringLiteral("Music");
    case SourceCategory::Manual:
        return QStringLiteral("Other");
    case SourceCategory::OriginalFootage:
        return QStringLiteral("Original");
    }
    return {};
}

template <>
std::optional<SourceCategory> fromString<SourceCategory>(const QString &text)
{
    return caseWithText(allSourceCategories, text);
}

SourceCategory sourceCategoryFromStored(const QString &text)
{
    if (text == QLatin1String("photo"))
        return SourceCategory::Stock;
    return fromString<SourceCategory>(text).value_or(SourceCategory::Manual);
}
