/*
 * Holds what the music tag sheet shows and carries out its search and its write. Each change of
 * state ends in changed(), on which the sheet redraws. Searching and writing run asynchronously: a
 * busy flag is set and announced first, and a continuation later clears it, stores the outcome and
 * emits the matching finished signal. A search only offers recordings; pick() copies one into the
 * tag fields, and writeTags() is the separate step that touches the file.
 */
#include "ui/history/MusicTagSheetPresenter.h"

#include "core/history/HistoryFileLookup.h"
#include "core/media/MusicTagWriter.h"
#include "core/records/DownloadLog.h"
#include "core/tools/BinaryManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

// The log is kept by reference and must outlive the presenter, while the entry, folder and names
// are held as members of its own. The tag texts stay empty until appear().
MusicTagSheetPresenter::MusicTagSheetPresenter(const HistoryEntry &entry, const std::optional<QString> &locatedFile,
                                               const QString &libraryFolder, const LoggedNames &loggedNames,
                                               DownloadLog &log, QObject *parent)
    : QObject(parent)
    , m_entry(entry)
    , m_locatedFile(locatedFile)
    , m_libraryFolder(libraryFolder)
    , m_log(log)
    , m_loggedNames(loggedNames)
{
}

void MusicTagSheetPresenter::setField(QString &field, const QString &text)
{
    // Setting an equal text emits nothing, so a redraw that ends up calling a setter with the
    // current text cannot start another round.
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void MusicTagSheetPresenter::setTitle(const QString &text)
{
    setField(m_title, text);
}

void MusicTagSheetPresenter::setArtist(const QString &text)
{
    setField(m_artist, text);
}

void MusicTagSheetPresenter::setAlbum(const QString &text)
{
    setField(m_album, text);
}

void MusicTagSheetPresenter::setYear(const QString &text)
{
    setField(m_year, text);
}

void MusicTagSheetPresenter::setSearchText(const QString &text)
{
    setField(m_searchText, text);
}

QString MusicTagSheetPresenter::trimmedQuery(const QString &text)
{
    // Only these two characters count as blank; QString::trimmed() would remove line breaks as
    // well.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    // For a tab, a space, "ab" and a space, start stops at 2 and end at 4, which gives "ab". When
    // everything is blank, start has already reached end and the result is empty.
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool MusicTagSheetPresenter::canSearch() const
{
    return !m_isSearching && !trimmedQuery(m_searchText).isEmpty();
}

bool MusicTagSheetPresenter::canWrite() const
{
    return !m_isWriting && !(m_title.isEmpty() && m_artist.isEmpty() && m_album.isEmpty() && m_year.isEmpty());
}

void MusicTagSheetPresenter::appear()
{
    // Assigned directly instead of through the setters, so the sheet redraws once, with all three
    // texts in place.
    m_title = m_entry.title;
    m_artist = m_entry.displayName;
    m_searchText = m_entry.title;
    Q_EMIT changed();
}

void MusicTagSheetPresenter::runSearch()
{
    const QString query = trimmedQuery(m_searchText);
    if (query.isEmpty())
        return;
    // The old error and results go before the signal, so the sheet shows the running search and no
    // outdated recordings.
    m_isSearching = true;
    m_searchError.clear();
    m_results.clear();
    Q_EMIT changed();
    // The sheet may be closed before the answer arrives. The continuations are bound to the
    // application object, which lives on, so each must check this pointer before using the
    // presenter.
    QPointer<MusicTagSheetPresenter> self(this);
    // The artist field is not a hint: a half-typed artist would hide the recording looked for.
    m_service.searchTracks(query, QString(), searchLimit)
        .then(QCoreApplication::instance(),
              [self](const QList<TrackResult> &tracks) {
                  if (!self)
                      return;
                  self->m_results = tracks;
                  self->m_isSearching = false;
                  // A search that succeeds without a match is reported through the error text too,
                  // so the sheet shows it in place of the list.
                  if (tracks.isEmpty())
                      self->m_searchError = QStringLiteral("no results");
                  Q_EMIT self->changed();
                  Q_EMIT self->searchFinished();
              })
        .onFailed(QCoreApplication::instance(), [self] {
            if (!self)
                return;
            self->m_isSearching = false;
            self->m_searchError = QStringLiteral("search failed");
            Q_EMIT self->changed();
            Q_EMIT self->searchFinished();
        });
}

void MusicTagSheetPresenter::pick(int index)
{
    if (index < 0 || index >= m_results.size())
        return;
    const TrackResult track = m_results.at(index);
    m_title = track.title;
    m_artist = track.artist;
    m_album = track.album;
    m_year = track.year;
    // With no results left, the sheet removes its buttons on the next signal and hides the list.
    m_results.clear();
    Q_EMIT changed();
}

std::optional<QString> MusicTagSheetPresenter::fileURL() const
{
    // Checked at each call, as the file may have been moved or deleted since the sheet was opened;
    // a folder at that path does not count.
    if (m_locatedFile && QFileInfo(*m_locatedFile).isFile())
        return m_locatedFile;
    return HistoryFileLookup::findFile(m_entry, m_libraryFolder, m_loggedNames);
}

void MusicTagSheetPresenter::writeTags()
{
    const std::optional<QString> file = fileURL();
    // Returns before the busy flag is set, so the button stays available for another try.
    // writeFinished() is emitted here as well, so a listener hears of this outcome too.
    if (!file) {
        m_writeStatus = QStringLiteral("file not found");
        Q_EMIT changed();
        Q_EMIT writeFinished();
        return;
    }
    m_isWriting = true;
    m_writeStatus.clear();
    Q_EMIT changed();
    QPointer<MusicTagSheetPresenter> self(this);
    writeID3Tags(m_log, MusicTagInfo{m_title, m_artist, m_album, m_year}, *file)
        .then(QCoreApplication::instance(), [self](bool written) {
            if (!self)
                return;
            // The flag is cleared whatever the result. Only after a failed write is the ffmpeg
            // path looked up, to tell a missing tool from another failure.
            self->m_isWriting = false;
            // A write that did not happen is never shown as done.
            if (written)
                self->m_writeStatus = QStringLiteral("done");
            else if (BinaryManager::resolvedFFmpegPath().isEmpty())
                self->m_writeStatus = QStringLiteral("ffmpeg not found");
            else
                self->m_writeStatus = QStringLiteral("write failed");
            Q_EMIT self->changed();
            Q_EMIT self->writeFinished();
        });
}

QString MusicTagSheetPresenter::subtitle(const TrackResult &track)
{
    QStringList parts;
    // An artist "A" with no album and the year "1999" gives "A · 1999", without a doubled
    // separator; three empty parts give an empty line.
    for (const QString &part : {track.artist, track.album, track.year}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}
