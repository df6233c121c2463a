/*
 * Turns an identification method into its text and back through one table, so rewording an entry
 * changes writing and reading together, and a text stored under the old wording is no longer
 * recognised.
 */
#include "core/timeline/IdentificationMethod.h"

#include <array>

namespace {

constexpr std::array<TextRow<IdentificationMethod>, 6> kTexts{{
    {IdentificationMethod::Filename, "filename"},
    {IdentificationMethod::FileTag, "embedded tag"},
    {IdentificationMethod::Stock, "stock"},
    {IdentificationMethod::Sidecar, "tagged"},
    {IdentificationMethod::Rescued, "rescued"},
    {IdentificationMethod::VisualMatch, "visual match"},
}};

} // namespace

QString toString(IdentificationMethod method)
{
    return textOf(kTexts, method);
}

template <>
std::optional<IdentificationMethod> fromString<IdentificationMethod>(const QString &text)
{
    return valueOf<IdentificationMethod>(kTexts, text);
}
