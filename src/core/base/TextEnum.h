#pragma once

#include <QString>

#include <optional>
#include <utility>

// Text enumerations are stored and exchanged as their text, never as their number. Each one
// offers toString(value) and a specialisation of fromString, which accepts only an exact,
// case-sensitive match of the whole text.
template <typename Enum>
std::optional<Enum> fromString(const QString &text);

// A (value, text) table row, for enumerations whose text lives in a table.
template <typename Enum>
using TextRow = std::pair<Enum, const char *>;

template <typename Enum, typename Table>
QString textOf(const Table &table, Enum value)
{
    for (const auto &[candidate, text] : table) {
        if (candidate == value)
            return QString::fromUtf8(text);
    }
    return {};
}

template <typename Enum, typename Table>
std::optional<Enum> valueOf(const Table &table, const QString &text)
{
    for (const auto &[candidate, name] : table) {
        if (text == QString::fromUtf8(name))
            return candidate;
    }
    return std::nullopt;
}

// The case of `cases` whose toString is exactly `text`.
template <typename Cases>
auto caseWithText(const Cases &cases, const QString &text) -> std::optional<std::decay_t<decltype(*std::begin(cases))>>
{
    for (const auto value : cases) {
        if (toString(value) == text)
            return value;
    }
    return std::nullopt;
}
