#pragma once

#include <QWidget>

class ExternalFileAdoptionPresenter;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The adoption sheet's hint area under the address field: what the file name offers towards
// finding the source. A video id gives the title look-up's spinner, its possible match with
// "preview" and "use this", or a small search link; meaningful words give a web search and,
// once searched, the reminder to paste the address found (with the clipboard hint); a name that
// says nothing says so. Shows its presenter's state only. GUI thread; a child of the sheet.
class FilenameHintView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilenameHintView)

public:
    explicit FilenameHintView(ExternalFileAdoptionPresenter *presenter, QWidget *parent = nullptr);

    void refresh();

private:
    QWidget *buildChecking();
    QWidget *buildSearchLink();
    QWidget *buildMatch();
    QWidget *buildSearchable();
    QWidget *buildNothing();
    // Only `page` of the five shows, so the area is as tall as what it shows.
    void showPage(QWidget *page);

    ExternalFileAdoptionPresenter *m_presenter;
    QVBoxLayout *m_pages;
    QWidget *m_checking = nullptr;
    QWidget *m_searchLink = nullptr;
    QWidget *m_match = nullptr;
    QLabel *m_matchTitle = nullptr;
    QWidget *m_searchable = nullptr;
    QLabel *m_searchHint = nullptr;
    QPushButton *m_search = nullptr;
    QWidget *m_pasteReminder = nullptr;
    QLabel *m_clipboardHint = nullptr;
    QWidget *m_nothing = nullptr;
    QLabel *m_nothingText = nullptr;
};
