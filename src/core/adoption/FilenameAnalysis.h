#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// What the name of an outside media file says: an 11-character id of the video platform, a search
// query of its meaningful words, or too little to go on. Single-file and batch adoption both keep
// this verdict with the file; the web-search link uses the search text. Pure functions of the
// name and fixed word sets: no file, setting or network is read; any thread.
namespace ExternalFileAdoption {

struct FilenameAnalysis
{
    enum class Kind {
        YoutubeIdFound, // `text` is the 11-character id
        Searchable,     // `text` is three or more kept words, lower case, joined by one blank
        Unknown,        // not analysed yet; analyzeFilename never gives it
        Garbage,        // fewer than three kept words
    };

    Kind kind = Kind::Unknown;
    QString text;

    static FilenameAnalysis youtubeIdFound(const QString &id) { return {Kind::YoutubeIdFound, id}; }
    static FilenameAnalysis searchable(const QString &query) { return {Kind::Searchable, query}; }
    static FilenameAnalysis garbage() { return {Kind::Garbage, {}}; }

    bool isYoutubeIdFound() const { return kind == Kind::YoutubeIdFound; }
    // The id of a YoutubeIdFound verdict, else empty.
    QString youtubeId() const { return isYoutubeIdFound() ? text : QString(); }

    friend bool operator==(const FilenameAnalysis &, const FilenameAnalysis &) = default;
};

// The name without what follows its last full stop; a name that only starts with one stays whole.
QString withoutExtension(const QString &filename);

// The name's verdict: a bracketed id holding a letter, else a free-standing run of exactly 11 id
// characters holding a letter, else the kept words of the base name.
FilenameAnalysis analyzeFilename(const QString &filename);

// The 59 words that never count as meaningful in a file name (codecs, resolutions, rip sources,
// release groups, site names).
const QSet<QString> &junkTokens();

// The twelve words of downloader sites, in the order they are tested. A name piece that holds one
// of them, or is part of one, is dropped.
const QStringList &downloaderSiteWords();

// A short web-search query from a file name: the lower-case pieces of the base name that are
// neither numbers, junk, downloader-site words, single letters, video ids nor mostly digits,
// joined by one blank. Empty when nothing is left.
QString cleanFilenameForSearch(const QString &filename);

} // namespace ExternalFileAdoption
