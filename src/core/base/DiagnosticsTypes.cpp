#include "core/base/DiagnosticsTypes.h"

#include <utility>

namespace {

constexpr TextRow<DiagnosticsLevel> kLevels[] = {
    {DiagnosticsLevel::Debug, "debug"},
    {DiagnosticsLevel::Info, "info"},
    {DiagnosticsLevel::Warning, "warning"},
    {DiagnosticsLevel::Error, "error"},
};

constexpr TextRow<DiagnosticsCategory> kCategories[] = {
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
