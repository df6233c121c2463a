#pragma once

#include "core/records/OriginalSource.h"
#include "core/report/ReportChoices.h"

#include <QSet>
#include <QString>

#include <optional>

// The pieces that the source report's bibliography and the history's credits export both cite
// with: the split date, the shortened address, the platform name, the online-video form, the
// original-source entry and the footage note. The two builders differ in a few fixed points;
// CitationRules holds those, so each builder is these pieces plus its own rules.
// Pure functions; any thread.
namespace ProjectAnalysis {

// Where the two builders part ways.
struct CitationRules
{
    bool stockAgencyAddresses = true; // the platform name also tests the stock-agency domains
    bool imageFallback = true;        // an unnamed image file is an "Online image", not a video
    bool stockAssetId = true;         // stock entries carry ", ID " and the asset id
    bool chicagoMusicLicense = true;  // music entries in Chicago carry the license
    bool noteMusicProvider = true;    // the footage note of music names the provider
    bool noteManualBy = true;         // the footage note of other sources says ", by " the creator
    bool creatorOfOnlyAtSigns = true; // a name made only of "@" signs stays whole; else it empties
    bool creatorTrailingPeriods = true; // "Jr." keeps its period; else trailing periods go
    bool mediumByPlatform = true;     // "Image"/"Audio"/"Video" by platform; else "Video" unless
                                      // an original source is attached
    bool chicagoMediumIsMedium = true; // Chicago writes the medium in lower case; else "video"
};

// The bibliography of the source report screen.
const CitationRules &sourceReportRules();
// The citations of the history's credits export.
const CitationRules &creditsExportRules();

struct DateParts
{
    QString year;
    QString monthShort; // "Jan." ... "Dec.", "May" without a period
    QString monthLong;
    QString day;        // without leading zeros

    friend bool operator==(const DateParts &, const DateParts &) = default;
};

// The first ten characters cut at "-": year, month and day. Fewer than three pieces give none;
// a month that is not a number reads 1 and is clamped to 1..12; a day that is not a number reads 1.
std::optional<DateParts> parseDateComponents(const QString &date);

// An address of 121 characters or more loses its port, user, fragment and every query item but
// "v", "id" and "p"; a shorter one, or one without scheme or host, comes back unchanged.
QString cleanURLForCitation(const QString &url);

// Lower-case names of the platforms whose items are audio.
const QSet<QString> &citationAudioPlatforms();

// The platform an address names: the social (and, by the rules, stock-agency) domains, then the
// brand of its host; otherwise "Online image" for an image file (by the rules) or "Online video".
QString citationPlatformName(const QString &url, const QString &filename, const CitationRules &rules);

// The name without its leading "@" signs; by the rules, a name of "@" signs alone stays whole
// (or empties) and trailing periods are kept (or removed).
QString citationCreator(const QString &name, const CitationRules &rules);

// "Image", "Audio" or "Video" for the APA brackets.
QString citationMedium(const QString &platform, bool hasOriginalSource, const CitationRules &rules);

// The values of an online-video entry.
struct OnlineCitation
{
    QString creator;
    QString title;
    QString platform;
    QString medium; // APA's bracket; Chicago writes it in lower case, or "video", by the rules
    QString url;
    std::optional<DateParts> date;
};

QString formatOnlineCitation(const OnlineCitation &citation, CitationStyle style, const CitationRules &rules);

// The entry of the work a clip comes from; `obtainedURL` is written as given.
QString formatOriginalSourceEntry(const OriginalSource &os, const QString &obtainedURL, CitationStyle style,
                                  const CitationRules &rules);

// "Contains footage from " the title and the category's telling values in parentheses; the same
// text for every style.
QString formatFootageNote(const OriginalSource &os, const CitationRules &rules);

} // namespace ProjectAnalysis
