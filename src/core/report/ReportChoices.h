#pragma once

#include "core/base/TextEnum.h"

#include <QString>

#include <array>
#include <optional>

// The three choices of the source report screen: which report is shown, copied and saved, the
// style of the citations, and the "show:" filter of the map and the table preview. The text of
// each case is also its label on screen (and, for a citation style, the style word of a saved
// citations file's name). Constant tables only: any thread.
namespace ProjectAnalysis {

enum class ReportFormat {
    Detailed,
    Compact,
    Csv,
    Html,
    Citations,
    TimelineMap,
};

inline constexpr std::array<ReportFormat, 6> allReportFormats{
    ReportFormat::Detailed, ReportFormat::Compact,   ReportFormat::Csv,
    ReportFormat::Html,     ReportFormat::Citations, ReportFormat::TimelineMap};

enum class CitationStyle {
    Mla,
    Chicago,
    Apa,
    Plain,
};

inline constexpr std::array<CitationStyle, 4> allCitationStyles{
    CitationStyle::Mla, CitationStyle::Chicago, CitationStyle::Apa, CitationStyle::Plain};

enum class ConfidenceFilter {
    All,
    Exact,
    Rescued,
    VisualMatch,
    Unidentified,
};

inline constexpr std::array<ConfidenceFilter, 5> allConfidenceFilters{
    ConfidenceFilter::All, ConfidenceFilter::Exact, ConfidenceFilter::Rescued,
    ConfidenceFilter::VisualMatch, ConfidenceFilter::Unidentified};

// "detailed", "compact", "csv", "html", "citations", "map".
QString toString(ReportFormat format);
// "MLA", "Chicago", "APA", "Plain".
QString toString(CitationStyle style);
// "all", "exact", "rescued", "visual", "unidentified".
QString toString(ConfidenceFilter filter);

// The line (or two lines) under the format picker that says what the format is for.
QString formatDescription(ReportFormat format);

} // namespace ProjectAnalysis

// Exactly the texts above, case-sensitive; nothing for any other text.
template <>
std::optional<ProjectAnalysis::ReportFormat> fromString<ProjectAnalysis::ReportFormat>(const QString &text);
template <>
std::optional<ProjectAnalysis::CitationStyle> fromString<ProjectAnalysis::CitationStyle>(const QString &text);
template <>
std::optional<ProjectAnalysis::ConfidenceFilter> fromString<ProjectAnalysis::ConfidenceFilter>(const QString &text);
