/*
 * Holds the fixed wording of the report choices and turns each choice into its text and back. One
 * table per enum serves both directions: the toString overloads find the text by value, the
 * fromString specialisations at the end find the value by text, so an edited row changes what is
 * written and what is accepted together. The format descriptions stand apart in a switch, as
 * nothing here reads them back.
 */
#include "core/report/ReportChoices.h"

namespace ProjectAnalysis {

namespace {

// The row count is part of the type, so a further format needs a larger count as well as its own
// row. Texts within one table must differ, or reading one back could not tell two cases apart.
constexpr std::array<TextRow<ReportFormat>, 6> formatTexts{{
    {ReportFormat::Detailed, "detailed"},
    {ReportFormat::Compact, "compact"},
    {ReportFormat::Csv, "csv"},
    {ReportFormat::Html, "html"},
    {ReportFormat::Citations, "citations"},
    {ReportFormat::TimelineMap, "map"},
}};

constexpr std::array<TextRow<CitationStyle>, 4> styleTexts{{
    {CitationStyle::Mla, "MLA"},
    {CitationStyle::Chicago, "Chicago"},
    {CitationStyle::Apa, "APA"},
    {CitationStyle::Plain, "Plain"},
}};

constexpr std::array<TextRow<ConfidenceFilter>, 5> filterTexts{{
    {ConfidenceFilter::All, "all"},
    {ConfidenceFilter::Exact, "exact"},
    {ConfidenceFilter::Rescued, "rescued"},
    {ConfidenceFilter::VisualMatch, "visual"},
    {ConfidenceFilter::Unidentified, "unidentified"},
}};

// A free generator that formats into the bibliography styles the compact list is pasted into.
constexpr auto bibliographyGenerator = "https://www.mybib.com";

} // namespace

QString toString(ReportFormat format)
{
    return textOf(formatTexts, format);
}

QString toString(CitationStyle style)
{
    return textOf(styleTexts, style);
}

QString toString(ConfidenceFilter filter)
{
    return textOf(filterTexts, filter);
}

QString formatDescription(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Detailed:
        return QStringLiteral("full report with filenames, exact timecodes, and number of appearances.\n"
                              "great for newsrooms with legal requirements, or any accountability/compliance needs.");
    // Joined at run time because the generator's address is a separate constant, which
    // QStringLiteral cannot take in.
    case ReportFormat::Compact:
        return QStringLiteral("clean list for YouTube descriptions or social media posts.\n"
                              "or use the source URLs with a bibliography generator (like ")
            + QLatin1String(bibliographyGenerator)
            + QStringLiteral(") to get AP/Chicago/etc style for a research paper.");
    case ReportFormat::Csv:
        return QStringLiteral("spreadsheet-friendly format. open in Excel, Google Sheets, or any data tool.");
    case ReportFormat::Html:
        return QStringLiteral("self-contained web page. open in any browser, share as a file, or host anywhere.");
    case ReportFormat::Citations:
        return QStringLiteral("formatted bibliography entries. ready to paste into a paper, article, or credits list.");
    case ReportFormat::TimelineMap:
        return QStringLiteral("visual map of where each source appears in your timeline.");
    }
    // Reached only by a value outside the enumerators, since each listed case returns; the
    // description is then empty.
    return {};
}

} // namespace ProjectAnalysis

// The specialisations stand outside ProjectAnalysis because the template they specialise is
// global; they reach the tables of the unnamed namespace only from within this source file.
template <>
std::optional<ProjectAnalysis::ReportFormat> fromString<ProjectAnalysis::ReportFormat>(const QString &text)
{
    return valueOf<ProjectAnalysis::ReportFormat>(ProjectAnalysis::formatTexts, text);
}

template <>
std::optional<ProjectAnalysis::CitationStyle> fromString<ProjectAnalysis::CitationStyle>(const QString &text)
{
    return valueOf<ProjectAnalysis::CitationStyle>(ProjectAnalysis::styleTexts, text);
}

template <>
std::optional<ProjectAnalysis::ConfidenceFilter> fromString<ProjectAnalysis::ConfidenceFilter>(const QString &text)
{
    return valueOf<ProjectAnalysis::ConfidenceFilter>(ProjectAnalysis::filterTexts, text);
}
