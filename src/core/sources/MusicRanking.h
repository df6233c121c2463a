#pragma once

#include "core/sources/WikidataSearchResult.h"

#include <QList>
#include <QString>
#include <QStringList>

// Orders the music items that passed the gate against the typed title, drops those whose label
// does not match the title's words, and prefers track-like items; albums never come out of it.
// A plain value over one query; pure, any thread.
class MusicRanking
{
public:
    // `query` as typed; it is trimmed and normalized here.
    explicit MusicRanking(const QString &query);

    // Lower case, every run of characters outside a-z and 0-9 made one space, trimmed.
    static QString normalizedLabel(const QString &text);
    // The lower-cased description names an album, an extended play or a mixtape.
    static bool isAlbumLike(const QString &description);
    // Names a song, track, recording or spoken work, and is no list or disambiguation page.
    static bool isTrackLike(const QString &description);

    QString normalizedQuery() const { return m_normalizedQuery; }
    // The query's words without stop words; all of its words when only stop words remain.
    QStringList tokens() const { return m_tokens; }

    // How many tokens the normalized label contains; 0 without tokens or label.
    int titleTokenHits(const QString &label) const;
    // One token: any hit; two: the label begins with the whole normalized query; three or more:
    // every token in the label; none: always.
    bool isTokenMatch(const QString &label) const;
    int score(const WikidataSearchResult &result) const;

    // Single filter, stable sort by score (equal scores: shorter label first, counted in
    // user-perceived characters), then the track-like matches, or else every non-album match.
    QList<WikidataSearchResult> rank(const QList<WikidataSearchResult> &results) const;

private:
    QString m_normalizedQuery;
    QStringList m_tokens;
};

// MusicRanking(query).rank(results).
QList<WikidataSearchResult> rankMusicResults(const QList<WikidataSearchResult> &results,
                                             const QString &query);
