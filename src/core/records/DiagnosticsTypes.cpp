/*
 * Converts diagnostics levels and categories to lowercase text and back, with one table per enum
 * serving both directions, so the two cannot drift apart. The public functions only pick the
 * table; the two templates search it from the top.
 */
#include "DiagnosticsTypes.h"

#include <utility>

namespace {

using LevelText = std::pair<DiagnosticsLevel, const char *>;
// An enumerator without a row here still compiles, but turns into an empty string and cannot be
// parsed back.
constexpr LevelText kLevels[] = {
    {DiagnosticsLevel::Debug, "debug"},
    {DiagnosticsLevel::Info, "info"},
    {DiagnosticsLevel::Warning, "warning"},
    {DiagnosticsLevel::Error, "error"},
};

using CategoryText = std::pair<DiagnosticsCategory, const char *>;
// Texts must stay distinct: parsing takes the first match, so a repeated one would come back as
// the earlier category.
constexpr CategoryText kCategories[] = {
    {DiagnosticsCategory::App, "app"},
    {DiagnosticsCategory::Window, "window"},
    {DiagnosticsCategory::Ui, "ui"},
    {DiagnosticsCategory::Diagnostics, "diagnostics"},
    {DiagnosticsCategory::Download, "download"},
    {DiagnosticsCategory::Proxy, "proxy"},
    {DiagnosticsCategory::Binary, "binary"},
    {DiagnosticsCategory::Report, "report"},
    {DiagnosticsCategory::Metadata, "metadata"},
    {DiagnosticsCategory::History, "history"},
    {DiagnosticsCategory::Network, "network"},
    {DiagnosticsCategory::Library, "library"},
    {DiagnosticsCategory::Legacy, "legacy"},
};

template <typename Enum, typename Table>
QString textOf(const Table &table, Enum value)
{
    for (const auto &[candidate, text] : table) {
        if (candidate == value)
            return QString::fromLatin1(text);
    }
    return {};
}

// Enum appears only in the return type, so callers must name it.
template <typename Enum, typename Table>
std::optional<Enum> valueOf(const Table &table, const QString &text)
{
    for (const auto &[candidate, name] : table) {
        // The match is exact, case and spaces included: "info" gives Info, while "Info" or "info "
        // gives nullopt.
        if (text == QLatin1String(name))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

QString toString(DiagnosticsLevel level)
{
    return textOf(kLevels, level);
}

QString toString(DiagnosticsCategory category)
{
    return textOf(kCategories, category);
}

template <>
std::optional<DiagnosticsLevel> fromString<DiagnosticsLevel>(const QString &text)
{
    return valueOf<DiagnosticsLevel>(kLevels, text);
}

template <>
std::optional<DiagnosticsCategory> fromString<DiagnosticsCategory>(const QString &text)
{
    return valueOf<DiagnosticsCategory>(kCategories, text);
}
