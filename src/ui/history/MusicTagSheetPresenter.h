#pragma once

#include "core/records/LoggedNames.h"
#include "core/records/HistoryEntry.h"
#include "core/sources/MusicBrainzService.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class DownloadLog;

// The state and actions of the music tag sheet: the four tags, the music-database search that
// can fill them, and the write into the entry's file. Each sheet makes its own presenter, and with
// it its own search service, whose one-request-a-second pacing applies to this sheet alone.
//
// The file is the row's own: the copy found elsewhere for the entry, else the library folder's
// (findFile); no machine-wide search by name, which could rewrite an unrelated file of the same
// name. "done" shows only when the writer says the tags were written.
//
// GUI thread; owned by its sheet. A search or a write still running when the sheet goes runs to
// its end (a write still replaces the file); its result is then dropped.
class MusicTagSheetPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MusicTagSheetPresenter)

public:
    using TrackResult = MusicBrainzService::TrackResult;

    static constexpr int searchLimit = 12;
    static constexpr int listedResults = 6;

    // locatedFile: the file found elsewhere for the entry, if any; libraryFolder: where the
    // entry's file is looked for otherwise; loggedNames: the names the log's rows give their
    // files, none of which is this entry's renamed file.
    MusicTagSheetPresenter(const HistoryEntry &entry, const std::optional<QString> &locatedFile,
                       const QString &libraryFolder, const LoggedNames &loggedNames, DownloadLog &log,
                           QObject *parent = nullptr);

    const HistoryEntry &entry() const { return m_entry; }
    QString title() const { return m_title; }
    QString artist() const { return m_artist; }
    QString album() const { return m_album; }
    QString year() const { return m_year; }
    QString searchText() const { return m_searchText; }
    void setTitle(const QString &text);
    void setArtist(const QString &text);
    void setAlbum(const QString &text);
    void setYear(const QString &text);
    void setSearchText(const QString &text);

    const QList<TrackResult> &results() const { return m_results; }
    // The first six results, in the service's order: what the list shows.
    QList<TrackResult> listedTracks() const { return m_results.mid(0, listedResults); }
    bool isSearching() const { return m_isSearching; }
    QString searchError() const { return m_searchError; }
    bool isWriting() const { return m_isWriting; }
    QString writeStatus() const { return m_writeStatus; }
    // "search" is offered while no search runs and the field holds more than spaces and tabs.
    bool canSearch() const;
    // "write tags" is offered while no write runs and any field holds anything, a blank included.
    bool canWrite() const;
    MusicBrainzService &service() { return m_service; }

    // The sheet appears: title and search field from the entry's title, artist from its display
    // name; album and year stay empty. No search starts.
    void appear();
    // Searches for the field's text without its leading and trailing spaces and tabs; nothing
    // for an empty query. Does not wait for a search already running.
    void runSearch();
    // Takes the listed recording's title, artist, album and year (an empty one empties its
    // field) and closes the list. Nothing is written.
    void pick(int index);
    // Writes the four tags as typed into the entry's file; an empty one is left out.
    void writeTags();
    // The entry's file now: the located copy when it is still there, else the library folder's.
    std::optional<QString> fileURL() const;

    // The line under a listed title: artist, album and year, the empty ones left out, joined by
    // a middle dot.
    static QString subtitle(const TrackResult &track);
    // The query: spaces and tabs trimmed from both ends, line breaks kept.
    static QString trimmedQuery(const QString &text);

Q_SIGNALS:
    void changed();
    void searchFinished();
    void writeFinished();

private:
    void setField(QString &field, const QString &text);

    HistoryEntry m_entry;
    std::optional<QString> m_locatedFile;
    QString m_libraryFolder;
    DownloadLog &m_log;
    LoggedNames m_loggedNames;
    QString m_title;
    QString m_artist;
    QString m_album;
    QString m_year;
    QString m_searchText;
    QList<TrackResult> m_results;
    bool m_isSearching = false;
    QString m_searchError;
    bool m_isWriting = false;
    QString m_writeStatus;
    MusicBrainzService m_service;
};
