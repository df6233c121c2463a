#pragma once

#include "records/HistoryEntry.h"
#include "sources/MusicBrainzService.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

// Writes title, artist, album and year into one history entry's audio file. Every opening builds
// a fresh sheet with empty fields and its own music-database service, so the one-request-a-second
// pacing applies to this sheet alone. The least form: the four fields and "write tags", which
// runs the media processor off the GUI thread and says whether the file was changed.
// GUI thread; owned by the history tab while it is shown.
class MusicTagSheet : public QDialog
{
    Q_OBJECT

public:
    // libraryFolder: where the entry's file is looked for.
    MusicTagSheet(const HistoryEntry &entry, const QString &libraryFolder, QWidget *parent = nullptr);

    const HistoryEntry &entry() const { return m_entry; }
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *artistField() const { return m_artist; }
    QLineEdit *albumField() const { return m_album; }
    QLineEdit *yearField() const { return m_year; }
    QPushButton *writeButton() const { return m_write; }
    QString writeStatus() const { return m_writeStatus; }
    bool isWriting() const { return m_isWriting; }
    QString searchText() const { return m_searchText; }
    const QList<MusicBrainzService::TrackResult> &results() const { return m_results; }
    bool isSearching() const { return m_isSearching; }
    QString searchError() const { return m_searchError; }
    MusicBrainzService &service() { return m_service; }

    void writeTags();

Q_SIGNALS:
    void writeFinished();

private:
    void setWriteStatus(const QString &status);

    HistoryEntry m_entry;
    QString m_libraryFolder;
    QString m_searchText;
    QList<MusicBrainzService::TrackResult> m_results;
    bool m_isSearching = false;
    QString m_searchError;
    bool m_isWriting = false;
    QString m_writeStatus;
    MusicBrainzService m_service;
    QLineEdit *m_title;
    QLineEdit *m_artist;
    QLineEdit *m_album;
    QLineEdit *m_year;
    QPushButton *m_write;
    QLabel *m_status;
};
