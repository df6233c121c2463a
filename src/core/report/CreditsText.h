#pragma once

#include "core/base/TextEnum.h"
#include "core/records/HistoryEntry.h"
#include "core/records/OriginalSource.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The texts of the history's credits export for the rows the user ticked: a "Sources:" list for
// video descriptions, a source attribution report, or citations in MLA, Chicago or APA. The
// citations share the source report's citation pieces under the export's own rules
// (CitationParts.h). Pure functions of their arguments; the original-source look-up and the
// clock are handed in. Any thread.
namespace CreditsText {

enum class CreditFormat {
    Youtube,
    Formal,
    Academic,
};

inline constexpr std::array<CreditFormat, 3> allCreditFormats{CreditFormat::Youtube, CreditFormat::Formal,
                                                              CreditFormat::Academic};

enum class CitStyle {
    Mla,
    Chicago,
    Apa,
};

inline constexpr std::array<CitStyle, 3> allCitStyles{CitStyle::Mla, CitStyle::Chicago, CitStyle::Apa};

// "youtube / social", "formal / news", "academic": the labels of the sheet's format picker.
QString toString(CreditFormat format);
// "MLA", "Chicago", "APA".
QString toString(CitStyle style);

// The original-source record of a logged file, by video id and file name.
using SourceLookup = std::function<std::optional<OriginalSource>(const QString &videoId, const QString &filename)>;

// "Sources:" and one line a row: "- " the quoted title, " by " the user name (a doubled "@"
// written once) and the address in parentheses.
QString formatYouTube(const QList<HistoryEntry> &entries);

// "SOURCE ATTRIBUTION REPORT", the time of `now` and the count, then one block a row, separated
// by "---" lines.
QString formatFormal(const QList<HistoryEntry> &entries, const QDateTime &now);

// One citation a row, dated by the upload date, separated by blank lines. A row whose address
// shortens to nothing and which has an original source cites that work; otherwise the online
// video, followed by the footage note when a record exists.
QString formatCitations(const QList<HistoryEntry> &entries, CitStyle style, const SourceLookup &lookup);

// One original-source entry: no stock asset id, no license in Chicago music entries.
QString formatOriginalSource(const OriginalSource &os, const QString &obtainedURL, CitStyle style);

// The platform of an address: the three social domains, then the brand of its host, else
// "Online video".
QString platformName(const QString &url);

// The chosen text; empty for no rows.
QString preview(const QList<HistoryEntry> &entries, CreditFormat format, CitStyle style,
                const SourceLookup &lookup, const QDateTime &now);

} // namespace CreditsText

template <>
std::optional<CreditsText::CreditFormat> fromString<CreditsText::CreditFormat>(const QString &text);
template <>
std::optional<CreditsText::CitStyle> fromString<CreditsText::CitStyle>(const QString &text);
