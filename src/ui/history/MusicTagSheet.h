#pragma once

#include "core/records/LoggedNames.h"
#include "ui/history/MusicTagSheetPresenter.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The music tag sheet over one history entry: the entry's file name, a music-database search
// whose first six recordings can be picked, the four tags (title, artist, album, year) and
// "write tags". It only shows its presenter; every opening builds a fresh sheet, which fills itself
// from the entry each time it is shown.
// GUI thread; owned by the history tab while it is shown.
class MusicTagSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MusicTagSheet)

public:
    MusicTagSheet(const HistoryEntry &entry, const std::optional<QString> &locatedFile, const QString &libraryFolder,
                  const LoggedNames &loggedNames, DownloadLog &log, QWidget *parent = nullptr);

    MusicTagSheetPresenter *presenter() const { return m_presenter; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *searchButton() const { return m_searchButton; }
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *artistField() const { return m_artist; }
    QLineEdit *albumField() const { return m_album; }
    QLineEdit *yearField() const { return m_year; }
    QPushButton *writeButton() const { return m_write; }
    // The buttons of the listed recordings, top to bottom.
    QList<QPushButton *> resultButtons() const { return m_resultButtons; }
    QLabel *searchMessage() const { return m_searchMessage; }
    QLabel *writeMessage() const { return m_status; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildResults();

    MusicTagSheetPresenter *m_presenter;
    QLineEdit *m_search;
    QPushButton *m_searchButton;
    QLabel *m_searchMessage;
    QWidget *m_resultList;
    QVBoxLayout *m_resultLayout;
    QList<QPushButton *> m_resultButtons;
    QList<MusicTagSheetPresenter::TrackResult> m_shownResults;
    QLineEdit *m_title;
    QLineEdit *m_artist;
    QLineEdit *m_album;
    QLineEdit *m_year;
    QLabel *m_status;
    QPushButton *m_write;
};
